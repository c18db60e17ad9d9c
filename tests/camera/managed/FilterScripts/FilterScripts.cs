using System;
using VeltoEngine;

namespace FilterScripts
{
    // The shared text of the two filters' shaders: _MainTex through one expression of c.
    static class FilterShader
    {
        public static Material Make(string name, string expression)
        {
            string es2 = "\"!!GLES\n#ifdef VERTEX\nattribute highp vec4 _glesVertex;\nattribute mediump vec4 _glesMultiTexCoord0;\n" +
                "uniform highp mat4 glstate_matrix_mvp;\nvarying mediump vec2 uv;\n" +
                "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
                "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying mediump vec2 uv;\n" +
                "void main() { lowp vec4 c = texture2D(_MainTex, uv); gl_FragColor = " + expression + "; }\n#endif\n\"\n";
            string es3 = "\"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nin mediump vec4 _glesMultiTexCoord0;\n" +
                "uniform highp mat4 glstate_matrix_mvp;\nout mediump vec2 uv;\n" +
                "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
                "#ifdef FRAGMENT\nout lowp vec4 _glesFragColor;\nuniform sampler2D _MainTex;\nin mediump vec2 uv;\n" +
                "void main() { lowp vec4 c = texture(_MainTex, uv); _glesFragColor = " + expression + "; }\n#endif\n\"\n";
            string text = "Shader \"" + name + "\" {\nProperties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n" +
                "SubShader {\n    Pass {\n        ZTest Always\n        Cull Off\n        ZWrite Off\n" +
                "        Program \"vp\" {\n            SubProgram \"gles \" {\n" + es2 + "            }\n" +
                "            SubProgram \"gles3 \" {\n" + es3 + "            }\n        }\n" +
                "        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } SubProgram \"gles3 \" { \"!!GLES3\" } }\n" +
                "    }\n}\nFallback Off\n}\n";
            return new Material(text);
        }
    }

    // The first filter of the camera: every channel inverted. Its Start also tries the blits'
    // refusals once.
    public class InvertFilter : MonoBehaviour
    {
        Material m_Material;
        int m_Frames;

        void Start()
        {
            m_Material = FilterShader.Make("Test/Invert", "vec4(1.0 - c.rgb, 1.0)");
            Graphics.Blit(null, null, null);
            Graphics.BlitMultiTap(null, null, null, new Vector2(1, 0));
        }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (m_Frames++ == 0)
                Console.WriteLine("filter: invert " + (source != null) + " " + (destination != null));
            Graphics.Blit(source, destination, m_Material);
        }
    }

    // The second: green halved.
    public class TintFilter : MonoBehaviour
    {
        Material m_Material;
        int m_Frames;

        void Start()
        {
            m_Material = FilterShader.Make("Test/Tint", "vec4(c.r, c.g * 0.5, c.b, 1.0)");
        }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (m_Frames++ == 0)
                Console.WriteLine("filter: tint " + (source != null) + " " + (destination != null));
            Graphics.Blit(source, destination, m_Material);
        }
    }
}
