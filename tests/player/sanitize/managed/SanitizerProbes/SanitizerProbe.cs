using System;
using System.Collections.Generic;
using VeltoEngine;

namespace SanitizerProbes
{
    // Runs the paths a game takes every frame, for the sanitizer build to watch: each frame spawns
    // a few primitives (renderers and colliders, some with bodies) lit by a directional and a moving
    // point light through base and additive passes, destroys the oldest ones by Destroy and by
    // DestroyImmediate, and now and then plays a short generated clip through an AudioSource,
    // replacing the clip while an older one may still play. Every 30 frames and at the end it prints
    // "sanitizer probe: <frame> <counts>".
    public class SanitizerProbe : MonoBehaviour
    {
        const int kRate = 22050;
        const int kSpawnPerFrame = 3;
        const int kKeepAlive = 15;

        // Diffuse light of the pass's light (a direction when w is 0, a position when 1).
        static string LitProgram(bool es3)
        {
            string input = es3 ? "in" : "attribute", output = es3 ? "out" : "varying", varying = es3 ? "in" : "varying";
            string colour = es3 ? "_glesFragColor" : "gl_FragColor";
            return (es3 ? "!!GLES3#version 300 es\n" : "!!GLES\n") +
                   "#ifdef VERTEX\n" +
                   input + " highp vec4 _glesVertex;\n" + input + " highp vec3 _glesNormal;\n" +
                   "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n" +
                   "uniform highp vec4 _WorldSpaceLightPos0;\n" + output + " highp float lit;\n" +
                   "void main() {\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n" +
                   "    highp vec3 world = (_Object2World * _glesVertex).xyz;\n" +
                   "    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;\n" +
                   "    highp vec3 normal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);\n" +
                   "    lit = max(0.0, dot(normal, normalize(toLight + vec3(0.0, 0.0001, 0.0))));\n}\n#endif\n" +
                   "#ifdef FRAGMENT\n" + (es3 ? "out lowp vec4 _glesFragColor;\n" : "") +
                   "uniform lowp vec4 _Color;\nuniform lowp vec4 _LightColor0;\n" + varying + " highp float lit;\n" +
                   "void main() {\n    " + colour + " = vec4(_Color.rgb * _LightColor0.rgb * lit, _Color.a);\n}\n#endif\n";
        }

        static string Pass(string state)
        {
            return "    Pass {\n" + state +
                   "        Program \"vp\" {\n" +
                   "            SubProgram \"gles \" { \"" + LitProgram(false) + "\" }\n" +
                   "            SubProgram \"gles3 \" { \"" + LitProgram(true) + "\" }\n        }\n" +
                   "        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } SubProgram \"gles3 \" { \"!!GLES3\" } }\n" +
                   "    }\n";
        }

        static readonly string kLitShader =
            "Shader \"Probe/Lit\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
            "SubShader {\n    Tags { \"Queue\"=\"Geometry\" \"RenderType\"=\"Opaque\" }\n" +
            Pass("        Tags { \"LightMode\"=\"ForwardBase\" }\n") +
            Pass("        Tags { \"LightMode\"=\"ForwardAdd\" }\n        Blend One One\n        ZWrite Off\n") +
            "}\nFallback Off\n}\n";

        readonly Queue<GameObject> m_Alive = new Queue<GameObject>();
        Material m_Lit;
        Light m_Point;
        AudioSource m_Speaker;
        AudioClip m_Clip;
        int m_Frame;
        int m_Spawned;
        int m_Destroyed;
        int m_Immediate;
        int m_Played;
        int m_Clips;

        static void Say(string text)
        {
            Console.WriteLine("sanitizer probe: " + text);
        }

        // A short decaying tone; each new clip a little higher.
        AudioClip MakeClip()
        {
            ++m_Clips;
            const int length = kRate / 10;
            AudioClip clip = AudioClip.Create("blip " + m_Clips, length, 1, kRate, false, false);
            float[] samples = new float[length];
            double pitch = 330.0 + 40.0 * (m_Clips % 8);
            for (int i = 0; i < length; ++i)
                samples[i] = (float)(0.4 * Math.Sin(2.0 * Math.PI * pitch * i / kRate) * (1.0 - (double)i / length));
            clip.SetData(samples, 0);
            return clip;
        }

        void Start()
        {
            Camera camera = GameObject.Find("Main Camera").GetComponent<Camera>();
            camera.renderingPath = RenderingPath.Forward;

            GameObject sun = new GameObject("Sun");
            sun.transform.rotation = Quaternion.Euler(50F, -30F, 0F);
            Light sunLight = sun.AddComponentOfType<Light>();
            sunLight.type = LightType.Directional;
            sunLight.intensity = 0.6F;

            GameObject lamp = new GameObject("Lamp");
            m_Point = lamp.AddComponentOfType<Light>();
            m_Point.type = LightType.Point;
            m_Point.range = 8F;
            m_Point.color = new Color(1F, 0.6F, 0.3F, 1F);

            m_Lit = new Material(kLitShader);
            m_Lit.color = new Color(0.8F, 0.8F, 0.9F, 1F);

            m_Speaker = gameObject.AddComponentOfType<AudioSource>();
            m_Clip = MakeClip();
            m_Speaker.clip = m_Clip;
            m_Speaker.Play();
            ++m_Played;
            Say("started " + m_Lit.shader.name);
        }

        void Spawn()
        {
            PrimitiveType type = (m_Spawned % 2) == 0 ? PrimitiveType.Cube : PrimitiveType.Sphere;
            GameObject made = GameObject.CreatePrimitive(type);
            made.name = "Spawn " + m_Spawned;
            float angle = m_Spawned * 0.7F;
            made.transform.position = new Vector3(4F * Mathf.Cos(angle), 1F + (m_Spawned % 5), 4F * Mathf.Sin(angle));
            made.GetComponent<Renderer>().sharedMaterial = m_Lit;
            if (m_Spawned % 3 == 0)
                made.AddComponentOfType<Rigidbody>();
            // Some spawned objects sound as well, so a destroy may meet a playing source.
            if (m_Spawned % 7 == 0)
            {
                AudioSource source = made.AddComponentOfType<AudioSource>();
                source.clip = m_Clip;
                source.Play();
                ++m_Played;
            }
            m_Alive.Enqueue(made);
            ++m_Spawned;
        }

        void Update()
        {
            ++m_Frame;
            m_Point.transform.position = new Vector3(3F * Mathf.Sin(m_Frame * 0.1F), 2F, 3F * Mathf.Cos(m_Frame * 0.1F));

            for (int i = 0; i < kSpawnPerFrame; ++i)
                Spawn();
            while (m_Alive.Count > kKeepAlive)
            {
                GameObject oldest = m_Alive.Dequeue();
                if ((m_Destroyed + m_Immediate) % 2 == 0)
                {
                    Destroy(oldest);
                    ++m_Destroyed;
                }
                else
                {
                    DestroyImmediate(oldest);
                    ++m_Immediate;
                }
            }

            // A fresh clip every 20 frames; the one it replaces goes while sources may still hold it.
            if (m_Frame % 20 == 0)
            {
                AudioClip old = m_Clip;
                m_Clip = MakeClip();
                m_Speaker.clip = m_Clip;
                Destroy(old);
            }
            if (m_Frame % 10 == 0)
            {
                m_Speaker.PlayOneShot(m_Clip);
                ++m_Played;
            }
            if (m_Frame % 30 == 0)
                Report();
        }

        void Report()
        {
            Say(m_Frame + " spawned " + m_Spawned + " destroyed " + m_Destroyed + " immediate " + m_Immediate +
                " played " + m_Played + " clips " + m_Clips);
        }

        void OnApplicationQuit()
        {
            Report();
        }
    }
}
