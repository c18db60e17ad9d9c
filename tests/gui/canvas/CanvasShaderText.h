/*
 * Builds the text of a ShaderLab shader with a GLES 2 and a GLES 3 variant from one template. The
 * stencil and colour-mask states are read from bracketed properties, so a derived material can
 * change them without another shader.
 */
#pragma once
// A canvas UI shader for the GL tests: vertex colours, with the stencil and colour-mask properties
// that masks derive their materials from.
#include <string>

inline std::string CanvasShaderText()
{
    // Returns one quoted program holding both stages, parted by VERTEX and FRAGMENT; es3 selects
    // the keywords and the output variable.
    auto program = [](bool es3)
    {
        // The fragment stage needs its own keyword: tint is varying in both stages of GLES 2, but
        // out and then in for GLES 3.
        const std::string in = es3 ? "in" : "attribute", out = es3 ? "out" : "varying",
                          fin = es3 ? "in" : "varying";
        std::string text = es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n";
        text += "#ifdef VERTEX\n" + in + " highp vec4 _glesVertex;\n" + in +
                " lowp vec4 _glesColor;\nuniform highp mat4 glstate_matrix_mvp;\n" + out +
                " lowp vec4 tint;\nvoid main() {\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                "    tint = _glesColor;\n}\n#endif\n#ifdef FRAGMENT\n" +
                (es3 ? "out lowp vec4 _glesFragColor;\n" : "") + fin +
                " lowp vec4 tint;\nvoid main() {\n    " + (es3 ? "_glesFragColor" : "gl_FragColor") +
                " = tint;\n}\n#endif\n\"\n";
        return text;
    };
    // The fp programs are bare markers, as the fragment code is already inside the vp text.
    return std::string(
               "Shader \"Test/CanvasUI\" {\nProperties {\n"
               " _Stencil (\"Stencil ID\", Float) = 0\n _StencilComp (\"Stencil Comparison\", Float) = 8\n"
               " _StencilOp (\"Stencil Operation\", Float) = 0\n"
               " _StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n"
               " _StencilReadMask (\"Stencil Read Mask\", Float) = 255\n"
               " _ColorMask (\"Color Mask\", Float) = 15\n}\n"
               "SubShader {\n    Pass {\n        ZTest Always\n        ZWrite Off\n        Cull Off\n"
               "        Stencil {\n            Ref [_Stencil]\n            Comp [_StencilComp]\n"
               "            Pass [_StencilOp]\n            ReadMask [_StencilReadMask]\n"
               "            WriteMask [_StencilWriteMask]\n        }\n        ColorMask [_ColorMask]\n"
               "        Program \"vp\" {\n            SubProgram \"gles \" {\n") +
           program(false) + "            }\n            SubProgram \"gles3 \" {\n" + program(true) +
           "            }\n        }\n        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } "
           "SubProgram \"gles3 \" { \"!!GLES3\" } }\n    }\n}\nFallback Off\n}\n";
}
