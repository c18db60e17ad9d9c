/*
 * Checks the text patching that splits one combined GLSL source into vertex and fragment texts,
 * inserts a default precision and adds fog to both stages. Inputs are short literal shaders, and
 * results are compared as exact strings or searched for the inserted pieces, so spaces and line
 * breaks count. Several of the functions change a core::string in place, and S converts the result
 * for comparison. No graphics device is set up here, since only text goes in and out.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/gfx/gles/GlslPatch.h"

namespace
{
std::string S(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// Counts matches that do not overlap, because the search resumes after the whole match: "aa" is
// found once in "aaa". The text searched for must not be empty, or the position would never
// advance and the loop would not end.
int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}
} // namespace

TEST(GlslPatch, SplitKeepsSharedTextAheadOfEachStage)
{
    const core::string body = "#version 100\nuniform vec4 shared;\n#ifdef VERTEX\nvertex code\n#endif\n"
                              "float f();\n#ifdef FRAGMENT\nfragment code\n#endif\n";
    core::string vertex, fragment;
    SplitGLSLText(body, vertex, fragment);
    // The shared text on both sides of the blocks is joined first and the stage's own block
    // follows. A block starts right after its name, so it keeps that line's break, which shows up
    // as the blank line before "vertex code".
    EXPECT_EQ("#version 100\nuniform vec4 shared;\nfloat f();\n\nvertex code\n", S(vertex));
    EXPECT_EQ("#version 100\nuniform vec4 shared;\nfloat f();\n\nfragment code\n", S(fragment));
}

TEST(GlslPatch, WithoutAVertexBlockTheVertexTextIsTheRemainder)
{
    core::string vertex, fragment;
    SplitGLSLText("shared\n#ifdef FRAGMENT\nfrag\n#endif\n", vertex, fragment);
    EXPECT_EQ("shared\n", S(vertex));
    EXPECT_EQ("shared\n\nfrag\n", S(fragment));
}

TEST(GlslPatch, NestedBlocksStayInsideAndUnterminatedBlocksAreEmpty)
{
    core::string remainder = "a\n#ifdef VERTEX\n#if X\nx\n#ifdef Y\ny\n#endif\n#endif\nv\n#endif\nb";
    // The same string serves as source and remainder, so the function must cope with both
    // arguments naming one object. The two inner "#endif" lines close "#ifdef Y" and "#if X", and
    // only the third ends the block. The line break after that "#endif" goes too, which leaves
    // "a\nb".
    const core::string block = ExtractDefineBlock("VERTEX", remainder, remainder);
    EXPECT_EQ("\n#if X\nx\n#ifdef Y\ny\n#endif\n#endif\nv\n", S(block));
    EXPECT_EQ("a\nb", S(remainder));

    const core::string unterminated = "a\n#ifdef VERTEX\n#if X\nv\n#endif\n";
    core::string kept = unterminated;
    // The single "#endif" closes "#if X", so the VERTEX block never ends. The result is then empty
    // and the remainder keeps the whole text.
    EXPECT_EQ("", S(ExtractDefineBlock("VERTEX", unterminated, kept)));
    EXPECT_EQ(S(unterminated), S(kept));
}

TEST(GlslPatch, EndifAtTheVeryEndOfTheText)
{
    // Nothing follows "#endif": the remainder stops at the text's end.
    core::string remainder = "head\n#ifdef VERTEX\nv\n#endif";
    const core::string block = ExtractDefineBlock("VERTEX", remainder, remainder);
    EXPECT_EQ("\nv\n", S(block));
    EXPECT_EQ("head\n", S(remainder));
}

TEST(GlslPatch, DefaultPrecisionGoesAfterTheLeadingDirectives)
{
    EXPECT_EQ("#version 100\n#extension GL_OES_standard_derivatives : enable\nprecision mediump float;\nvoid "
              "main(){}",
              S(AddDefaultPrecision(
                  "#version 100\n#extension GL_OES_standard_derivatives : enable\nvoid main(){}", false)));
    // Leading white space is skipped like a directive, so the precision line lands after the tab,
    // directly before "x".
    EXPECT_EQ("  \n\tprecision highp float;\nx", S(AddDefaultPrecision("  \n\tx", true)));
    EXPECT_EQ("precision mediump float;\n", S(AddDefaultPrecision("", false)));
    // A directive that ends the text keeps its own line.
    EXPECT_EQ("#version 100\nprecision highp float;\n", S(AddDefaultPrecision("#version 100", true)));
}

TEST(GlslPatch, SkipLeadingDirectivesAndVersions)
{
    // The directive with its line break takes 16 characters and " \r\n" three more, so the result
    // is 19, the position of "x".
    EXPECT_EQ(19u, SkipLeadingDirectives("#version 300 es\n \r\nx", 0));
    EXPECT_EQ(5u, SkipLeadingDirectives("# a\n ", 0));
    // The second argument is the starting position. From 2 the directive "#y\n" is skipped up to
    // "z" at 5, while from 0 the "x" stops the skipping at once.
    EXPECT_EQ(5u, SkipLeadingDirectives("x\n#y\nz", 2));
    EXPECT_EQ(0u, SkipLeadingDirectives("x\n#y\nz", 0));
    EXPECT_EQ(2u, SkipLeadingDirectives("#y", 0));

    // Spaces and tabs may surround the parts of the directive, but a comment ahead of it, a longer
    // word such as "#versionx" or a missing directive gives 0.
    const struct
    {
        const char* text;
        int version;
    } versions[] = {
        {"#version 300 es\n", 300}, {"  #  version   150\n", 150},
        {"#version\t100", 100},     {"// comment\n#version 300 es\n", 0},
        {"void main(){}", 0},       {"", 0},
        {"#versionx 1", 0},
    };
    for (const auto& c : versions)
        EXPECT_EQ(c.version, GetGLSLVersion(c.text, 0)) << c.text;
}

TEST(GlslPatch, FindStatementEndNeedsTextAfterTheStatement)
{
    size_t position = 0;
    // The ";" is at 5 and the three line break characters fill 6 to 8, so the position moves to
    // "c" at 9.
    EXPECT_TRUE(FindStatementEnd("a = b;\r\n\nc", position));
    EXPECT_EQ(9u, position);

    position = 0;
    // Line breaks alone after the ";" do not count as following text, so this fails although a
    // statement end exists.
    EXPECT_FALSE(FindStatementEnd("a = b;\n\n", position));
    position = 0;
    EXPECT_FALSE(FindStatementEnd("no statement end", position));
    // With no ";" the position has run to the text's length, which is 16.
    EXPECT_EQ(16u, position);
}

TEST(GlslPatch, ReplaceAllFromContinuesAfterTheInsertedText)
{
    core::string text = "aa aa aa";
    // The replacement contains the searched text, so rescanning it would never finish. Starting at
    // 3 leaves the first "aa" as it was.
    ReplaceAllFrom(text, "aa", "aaa", 3);
    EXPECT_EQ("aa aaa aaa", S(text));
    // An empty search text matches everywhere, and the call must leave the string unchanged.
    ReplaceAllFrom(text, "", "x", 0);
    EXPECT_EQ("aa aaa aaa", S(text));
}

TEST(GlslPatch, FogReplacesEveryOutputWriteAndAddsOneFinalWrite)
{
    core::string vertex = "#version 100\nattribute vec4 v;\nvoid main() {\n  gl_Position = v;\n}\n";
    core::string fragment = "uniform vec4 c;\nvoid f() {}\nvoid main() {\n  gl_FragColor = c;\n"
                            "  gl_FragColor *= 2.0;\n  gl_FragColor.a = 1.0;\n}\n";
    // Mode 1 gives a factor linear in gl_Position.z and clamped to 0..1. It has to be written
    // after gl_Position, whose value it reads. In the final mix a factor of 1 keeps the shader's
    // colour and 0 gives the fog colour.
    ASSERT_TRUE(PatchFogIntoGLSL(vertex, fragment, 1, false));

    const std::string v = S(vertex);
    EXPECT_EQ(
        0u,
        v.find("#version 100\nuniform highp vec4 _velto_FogParams;\nvarying lowp float _velto_FogVar;\n"));
    EXPECT_NE(std::string::npos,
              v.find("gl_Position = v;\n  _velto_FogVar = clamp (_velto_FogParams.z * gl_Position.z + "
                     "_velto_FogParams.w, 0.0, 1.0);\n}"));

    const std::string f = S(fragment);
    EXPECT_EQ(
        0u, f.find("uniform lowp vec4 _velto_FogColor;\nvarying lowp float _velto_FogVar;\nuniform vec4 c;"));
    // The local colour is declared inside main, not at the first "{", which belongs to f.
    EXPECT_NE(std::string::npos, f.find("void main() {\nlowp vec4 _patchFragColor;\n"));
    // Declaration, three rewritten writes and three uses in the final assignment.
    EXPECT_EQ(7, Count(f, "_patchFragColor"));
    EXPECT_EQ(1, Count(f, "gl_FragColor"));
    EXPECT_NE(std::string::npos,
              f.find("  _patchFragColor.a = 1.0;\n  _patchFragColor.rgb = mix (_velto_FogColor.rgb, "
                     "_patchFragColor.rgb, _velto_FogVar); gl_FragColor = _patchFragColor;\n\n}"));
}

TEST(GlslPatch, FogFormsFollowTheVersionAndPerVertexChoice)
{
    core::string vertex = "#version 300 es\nin vec4 v;\nvoid main() {\n  gl_Position = v;\n}\n";
    core::string fragment =
        "#version 300 es\nout lowp vec4 _glesFragColor;\nvoid main() {\n  _glesFragColor = "
        "vec4(1.0);\n}\n";
    // Version 300 texts get "in" and "out" where version 100 has "varying". With the last argument
    // true the vertex stage passes on a premultiplied fog colour, so the fragment stage needs just
    // a multiply and an add. Mode 3 also squares the fog term.
    ASSERT_TRUE(PatchFogIntoGLSL(vertex, fragment, 3, true));
    EXPECT_NE(std::string::npos,
              S(vertex).find("out lowp vec4 _velto_FogColorPreMul;\nout lowp vec4 _velto_FogVar;\n"));
    EXPECT_NE(std::string::npos, S(vertex).find("_patchFog = _patchFog * _patchFog;\n"));
    EXPECT_NE(std::string::npos,
              S(fragment).find("in lowp vec4 _velto_FogColorPreMul;\nin lowp vec4 _velto_FogVar;\n"));
    EXPECT_NE(
        std::string::npos,
        S(fragment).find("\n  _glesFragColor = _patchFragColor * _velto_FogVar + _velto_FogColorPreMul;\n"));
}

TEST(GlslPatch, FogFailsWhereATextLacksWhatThePatchNeeds)
{
    const char* const goodVertex = "void main() {\n  gl_Position = vec4(0.0);\n}\n";
    const char* const goodFragment = "void main() {\n  gl_FragColor = vec4(1.0);\n}\n";
    const struct
    {
        const char* vertex;
        const char* fragment;
    } cases[] = {
        {"void main() {}\n", goodFragment},                              // no gl_Position
        {"void main() {\n  gl_Position = vec4(0.0);\n", goodFragment},   // its statement ends the text
        {"void main() { gl_Position = vec4(0.0) }", goodFragment},       // no ";" at all
        {goodVertex, "void main() {\n  color = vec4(1.0);\n}\n"},        // no known output
        {goodVertex, "gl_FragColor = vec4(1.0);\n"},                     // no "main"
        {goodVertex, "void main() gl_FragColor = vec4(1.0);\n"},         // no "{" after "main"
        {goodVertex, "}\nvoid main() {\n  gl_FragColor = vec4(1.0);\n"}, // no "}" after main's "{"
    };
    for (const auto& c : cases)
    {
        // Fresh copies are made for each case because both texts are passed to be changed in
        // place.
        core::string vertex = c.vertex;
        core::string fragment = c.fragment;
        EXPECT_FALSE(PatchFogIntoGLSL(vertex, fragment, 2, false)) << c.vertex << "|" << c.fragment;
    }
    core::string vertex = goodVertex;
    core::string fragment = goodFragment;
    // Modes 0 and 4 are refused, and the same two strings must still be patchable by the valid
    // call after them.
    EXPECT_FALSE(PatchFogIntoGLSL(vertex, fragment, 0, false));
    EXPECT_FALSE(PatchFogIntoGLSL(vertex, fragment, 4, false));
    EXPECT_TRUE(PatchFogIntoGLSL(vertex, fragment, 2, false));
}

TEST(GlslPatch, FinalWriteDoesNotSplitAStatementRightBeforeTheBrace)
{
    core::string vertex = "void main() {\n  gl_Position = vec4(0.0);\n}\n";
    core::string fragment = "void main() { gl_FragColor = vec4(1.0);}";
    ASSERT_TRUE(PatchFogIntoGLSL(vertex, fragment, 1, false));
    // The "}" follows the ";" directly, so the final write must go between the two and start its
    // own line. Cutting in before the ";" would break the assignment.
    EXPECT_NE(std::string::npos, S(fragment).find("_patchFragColor = vec4(1.0);\n  _patchFragColor.rgb"));
    EXPECT_EQ('}', S(fragment).back());
}
