using System;
using System.Collections;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace TweenSceneScripts
{
    // The option-table tweens a newcomer would try, printed frame by frame: a value from 0 to 10,
    // a colour on a cube of three materials, a tone faded out in 0.5 s, a clip of 2 s played at
    // pitch 2 after a delay of 0.5 s with a repeat loop (stopped at frame 125, in its second run),
    // a screen fade on the black overlay, and a tween whose object is destroyed before it ends.
    public class HashTweenDemo : MonoBehaviour
    {
        const string TintShader = "Shader \"Test/HashTweenTint\" {\n" +
                                  "Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n" +
                                  "SubShader { Pass { Color [_Color] } }\n" +
                                  "}";

        GameObject m_Cube;
        GameObject m_Clipper;
        GameObject m_Doomed;
        int m_ClipRuns;

        void Start()
        {
            Time.captureFramerate = 60;
            GameObject view = new GameObject("view");
            Camera camera = view.AddComponentOfType<Camera>();
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0F, 0F, 1F, 1F);
            view.AddComponentOfType<GUILayer>();

            Hash.AnimateValue(gameObject, Hash.MakeOptions("from", 0, "to", 10, "time", 1, "onupdate", "ShowValue",
                                                           "oncomplete", "ValueDone"));

            m_Cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            Material[] materials = new Material[3];
            for (int i = 0; i < materials.Length; i++)
            {
                materials[i] = new Material(TintShader);
                materials[i].color = new Color(0F, 0.5F * i, 1F, 1F);
            }
            m_Cube.renderer.materials = materials;
            Hash.AnimateColorTo(m_Cube, new Color(1F, 0F, 0F, 1F), 0.5F);

            AudioClip tone = AudioClip.Create("tone", 88200, 1, 44100, false, false);
            float[] samples = new float[88200];
            for (int i = 0; i < samples.Length; i++)
                samples[i] = 0.5F * Mathf.Sin(i * 0.0627F);
            tone.SetData(samples, 0);
            GameObject speaker = new GameObject("speaker");
            AudioSource source = speaker.AddComponentOfType<AudioSource>();
            source.clip = tone;
            source.loop = true;
            source.Play();
            Hash.AnimateAudioTo(speaker, 0F, 1F, 0.5F);

            m_Clipper = new GameObject("clipper");
            m_Clipper.AddComponentOfType<ClipRunProbe>().demo = this;
            Hash.PlayClipTween(m_Clipper, Hash.MakeOptions("audioclip", tone, "pitch", 2, "delay", 0.5, "loop", "repeat",
                                                           "onstart", "ClipRun"));

            GameObject overlay = Hash.CreateFadeOverlay();
            GUITexture shown = overlay.guiTexture;
            Console.WriteLine("overlay: " + shown.texture.width + "x" + shown.texture.height + " colour " + shown.color +
                              " at " + overlay.transform.position.ToString("R"));
            Console.WriteLine("second overlay: " + (Hash.CreateFadeOverlay() == null ? "none" : "made"));
            Hash.ScreenFadeTo(1F, 0.5F);

            m_Doomed = new GameObject("doomed");
            Hash.AnimateValue(m_Doomed, Hash.MakeOptions("from", 0F, "to", 1F, "time", 5F, "onupdate", "Nothing"));
            Console.WriteLine("launched: " + Hash.CountTweens());
        }

        void ShowValue(float value)
        {
            Console.WriteLine("value: " + Time.frameCount + " " + value.ToString("R"));
        }

        void ValueDone()
        {
            Console.WriteLine("value done: " + Time.frameCount + " tables " + Hash.CountTweens());
        }

        public void ClipRun()
        {
            m_ClipRuns++;
            Console.WriteLine("clip run " + m_ClipRuns + ": " + Time.frameCount);
        }

        void Update()
        {
            if (Time.frameCount == 10)
                Destroy(m_Doomed);
            if (Time.frameCount == 125)
                m_Clipper.GetComponent<Hash>().RetireTween();
            Color tint = m_Cube.renderer.materials[2].color;
            Console.WriteLine("frame: " + Time.frameCount + " count " + Hash.CountTweens() + " tint " + tint.r.ToString("R"));
        }
    }

    public class ClipRunProbe : MonoBehaviour
    {
        public HashTweenDemo demo;

        void ClipRun()
        {
            demo.ClipRun();
        }
    }
}
