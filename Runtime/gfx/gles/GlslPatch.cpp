/*
 * Cuts and rewrites GLSL source as plain strings before it goes to the compiler. SplitGLSLText
 * pulls the two stage blocks out of one text with ExtractDefineBlock, while AddDefaultPrecision
 * and PatchFogIntoGLSL add lines to a single stage or to the pair. Their insertions rely on
 * SkipLeadingDirectives, since GLSL wants its #version line ahead of all declarations. There is no
 * parser here: names are found by text search, so a match inside a comment counts like one in
 * code. No state is kept between calls.
 */
#include "Runtime/gfx/gles/GlslPatch.h"

#include <cstring>

namespace
{
const size_t npos = core::string::npos;

// Uses no locale, and a char with a negative value simply counts as not blank.
bool IsBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// Crosses line breaks too. A position at or past the end comes back unchanged, so the result has
// to be tested against the size before it is used as an index.
size_t SkipBlanks(const core::string& text, size_t position)
{
    while (position < text.size() && IsBlank(text[position]))
        ++position;
    return position;
}

// Declarations by [perVertexFog][in/out forms] for the vertex and the fragment stage.
const char* const kVertexDeclarations[2][2] = {
    {"uniform highp vec4 _velto_FogParams;\nvarying lowp float _velto_FogVar;\n",
     "uniform highp vec4 _velto_FogParams;\nout lowp float _velto_FogVar;\n"},
    {"uniform highp vec4 _velto_FogParams;\nuniform lowp vec4 _velto_FogColor;\nvarying lowp vec4 "
     "_velto_FogColorPreMul;\nvarying lowp vec4 _velto_FogVar;\n",
     "uniform highp vec4 _velto_FogParams;\nuniform lowp vec4 _velto_FogColor;\nout lowp vec4 "
     "_velto_FogColorPreMul;\nout lowp vec4 _velto_FogVar;\n"},
};
// Each entry must agree with its vertex counterpart in name, type and in/out form, or the varyings
// do not match at link time. _velto_FogColor is declared only in the stage that reads it: here for
// blending per fragment, in the vertex stage when the colour is multiplied there.
const char* const kFragmentDeclarations[2][2] = {
    {"uniform lowp vec4 _velto_FogColor;\nvarying lowp float _velto_FogVar;\n",
     "uniform lowp vec4 _velto_FogColor;\nin lowp float _velto_FogVar;\n"},
    {"varying lowp vec4 _velto_FogColorPreMul;\nvarying lowp vec4 _velto_FogVar;\n",
     "in lowp vec4 _velto_FogColorPreMul;\nin lowp vec4 _velto_FogVar;\n"},
};

// Fog computations by [mode - 1][perVertexFog], inserted after the "gl_Position" statement.
const char* const kVertexFogCode[3][2] = {
    {"  _velto_FogVar = clamp (_velto_FogParams.z * gl_Position.z + _velto_FogParams.w, 0.0, 1.0);\n",
     "  _velto_FogVar = vec4(clamp (_velto_FogParams.z * gl_Position.z + _velto_FogParams.w, 0.0, 1.0)); "
     "_velto_FogVar.a = 1.0;\n  _velto_FogColorPreMul = _velto_FogColor * (vec4(1.0)-_velto_FogVar);\n"},
    {"  float _patchFog = _velto_FogParams.y * gl_Position.z;\n  _velto_FogVar = clamp (exp2(-_patchFog), "
     "0.0, "
     "1.0);\n",
     "  float _patchFog = _velto_FogParams.y * gl_Position.z;\n  _velto_FogVar = vec4(clamp "
     "(exp2(-_patchFog), "
     "0.0, 1.0)); _velto_FogVar.a = 1.0;\n  _velto_FogColorPreMul = _velto_FogColor * "
     "(vec4(1.0)-_velto_FogVar);\n"},
    {"  float _patchFog = _velto_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
     "_velto_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
     "  float _patchFog = _velto_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
     "_velto_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _velto_FogVar.a = 1.0;\n  "
     "_velto_FogColorPreMul = _velto_FogColor * (vec4(1.0)-_velto_FogVar);\n"},
};

// Fragment outputs, tried in this order.
const char* const kFragmentOutputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]",
                                        "_glesFragColor"};

// PatchFogIntoGLSL also spells this name out in the declaration it inserts and in its final
// writes, so a rename has to cover all of them.
const char* const kPatchColorName = "_patchFragColor";
} // namespace

core::string ExtractDefineBlock(const char* name, const core::string& text, core::string& remainder)
{
    const core::string directive = core::string("#ifdef ") + name;
    const size_t directiveStart = text.find(directive);
    if (directiveStart == npos)
        return core::string();

    const size_t blockStart = directiveStart + directive.size();
    size_t position = blockStart;
    int depth = 1;
    // depth counts open conditionals and starts at 1 for the directive itself. The search for
    // "#if" also catches "#ifdef" and "#ifndef", while "#else" and "#elif" stay plain block text.
    // With one nested "#ifdef" inside, depth runs 1, 2, 1, 0, and the second "#endif" closes the
    // block.
    while (true)
    {
        const size_t endif = text.find("#endif", position);
        if (endif == npos)
            return core::string();
        const size_t nestedIf = text.find("#if", position);
        if (nestedIf != npos && nestedIf < endif)
        {
            ++depth;
            position = nestedIf + 3;
            continue;
        }
        --depth;
        position = endif + 6;
        if (depth == 0)
        {
            // Copied out before remainder is assigned, because SplitGLSLText passes the same
            // string as text and as remainder; after the assignment the positions would no longer
            // fit.
            const core::string block = text.substr(blockStart, endif - blockStart);
            // The character after "#endif" goes with it; at the very end of the text there is none.
            const size_t after = position < text.size() ? position + 1 : text.size();
            remainder = text.substr(0, directiveStart) + text.substr(after);
            return block;
        }
    }
}

void SplitGLSLText(const core::string& body, core::string& vertexText, core::string& fragmentText)
{
    core::string remainder = body;
    const core::string vertexBlock = ExtractDefineBlock("VERTEX", remainder, remainder);
    const core::string fragmentBlock = ExtractDefineBlock("FRAGMENT", remainder, remainder);
    // For "S\n#ifdef VERTEX\nV\n#endif\n#ifdef FRAGMENT\nF\n#endif\n" the shared remainder is
    // "S\n", giving "S\n\nV\n" and "S\n\nF\n". A #version line in the shared part therefore stays
    // at the top of both stages.
    vertexText = remainder + vertexBlock;
    fragmentText = remainder + fragmentBlock;
}

size_t SkipLeadingDirectives(const core::string& text, size_t start)
{
    size_t position = start;
    while (position < text.size())
    {
        const char c = text[position];
        if (IsBlank(c))
        {
            ++position;
        }
        else if (c == '#')
        {
            const size_t lineEnd = text.find('\n', position);
            // Stops on the line break, which the blank branch takes in the next pass. For
            // "#version 300 es\n\nvoid" position goes 0, 15, 16, 17 and 17 is returned.
            position = lineEnd == npos ? text.size() : lineEnd;
        }
        else
        {
            break;
        }
    }
    return position < text.size() ? position : text.size();
}

core::string AddDefaultPrecision(const core::string& fragmentText, bool highp)
{
    const char* const line = highp ? "precision highp float;\n" : "precision mediump float;\n";
    // A leading comment is not a directive and ends the skip, so the precision line then lands
    // above that comment.
    const size_t position = SkipLeadingDirectives(fragmentText, 0);
    core::string result = fragmentText.substr(0, position);
    // A directive that ends the text without a line break must not run into the precision line.
    if (position == fragmentText.size() && !result.empty() && result.back() != '\n')
        result += '\n';
    result += line;
    result.append(fragmentText, position, npos);
    return result;
}

int GetGLSLVersion(const core::string& text, size_t start)
{
    size_t position = SkipBlanks(text, start);
    if (position >= text.size() || text[position] != '#')
        return 0;
    position = SkipBlanks(text, position + 1);
    if (text.compare(position, 7, "version") != 0)
        return 0;
    position = SkipBlanks(text, position + 7);
    int version = 0;
    // The first character that is not a digit ends the number, so "#version 300 es" gives 300 and
    // the "es" is ignored.
    while (position < text.size() && text[position] >= '0' && text[position] <= '9')
    {
        version = version * 10 + (text[position] - '0');
        // Keeps a long run of digits from overflowing the int: the value can reach 1000009 at most
        // before the loop stops.
        if (version > 100000)
            break;
        ++position;
    }
    return version;
}

bool FindStatementEnd(const core::string& text, size_t& position)
{
    const size_t semicolon = text.find(';', position);
    if (semicolon == npos)
    {
        position = text.size();
        return false;
    }
    // Line breaks are skipped so that inserted code starts on a fresh line. For "gl_Position =
    // p;\n}" position lands on the brace and the result is true.
    size_t p = semicolon + 1;
    while (p < text.size() && (text[p] == '\n' || text[p] == '\r'))
        ++p;
    position = p;
    return p < text.size();
}

void ReplaceAllFrom(core::string& text, const char* what, const char* with, size_t start)
{
    const size_t whatLength = std::strlen(what);
    // An empty search text would match at every position and the loop would never end.
    if (whatLength == 0)
        return;
    const size_t withLength = std::strlen(with);
    size_t position = start;
    while ((position = text.find(what, position)) != npos)
    {
        text.replace(position, whatLength, with);
        // Stepping over the inserted text keeps the loop finite even when the replacement contains
        // the search text.
        position += withLength;
    }
}

bool PatchFogIntoGLSL(core::string& vertexText, core::string& fragmentText, int fogMode, bool perVertexFog)
{
    // The mode indexes kVertexFogCode as fogMode - 1, so 0 would read ahead of the table. This is
    // the one failure that leaves both texts as they were.
    if (fogMode < 1 || fogMode > 3)
        return false;
    const int perVertex = perVertexFog ? 1 : 0;

    // 1. Declarations, each at its stage's first line after the directives.
    const int version = perVertexFog ? GetGLSLVersion(vertexText, 0) : GetGLSLVersion(fragmentText, 0);
    // A text without a leading #version counts as 0 and gets varying, as version 100 does; 300
    // gets in and out. One stage's version decides for both, so the two stages must use the same
    // GLSL version.
    const int inOutForms = version >= 150 ? 1 : 0;
    const size_t vertexDeclarationAt = SkipLeadingDirectives(vertexText, 0);
    const size_t fragmentDeclarationAt = SkipLeadingDirectives(fragmentText, 0);
    vertexText.insert(vertexDeclarationAt, kVertexDeclarations[perVertex][inOutForms]);
    fragmentText.insert(fragmentDeclarationAt, kFragmentDeclarations[perVertex][inOutForms]);

    // 2. The fog value, right after the statement that writes gl_Position.
    size_t position = vertexText.find("gl_Position");
    // The first mention of gl_Position counts. The declarations inserted above do not contain that
    // name, so they cannot be what is found.
    if (position == npos || !FindStatementEnd(vertexText, position))
        return false;
    // The code reads gl_Position.z, so it has to follow the write. A factor of 1 means no fog and
    // 0 full fog: in mode 2 with _velto_FogParams.y at 0.5, a z of 2 gives exp2(-1) = 0.5.
    vertexText.insert(position, kVertexFogCode[fogMode - 1][perVertex]);

    // 3. The fragment output.
    const char* output = nullptr;
    // Only the first name found is redirected; in a shader with several outputs, gl_FragData[1]
    // and higher keep their unfogged values.
    for (const char* candidate : kFragmentOutputs)
    {
        if (fragmentText.find(candidate) != npos)
        {
            output = candidate;
            break;
        }
    }
    if (output == nullptr)
        return false;

    // 4. main writes a local colour instead of the output.
    const size_t mainAt = fragmentText.find("main");
    if (mainAt == npos)
        return false;
    const size_t braceAt = fragmentText.find('{', mainAt);
    if (braceAt == npos)
        return false;
    fragmentText.insert(braceAt + 1, "\nlowp vec4 _patchFragColor;\n");
    // Starting behind the brace leaves the text ahead of main alone, so a declaration or #define
    // of the output there still stands for the final write to use.
    ReplaceAllFrom(fragmentText, output, kPatchColorName, braceAt + 1);

    // 5. The fogged colour goes to the output before the last closing brace.
    const size_t lastBrace = fragmentText.rfind('}');
    // Also guarantees a character before lastBrace, so the read at lastBrace - 1 below stays
    // inside the text.
    if (lastBrace == npos || lastBrace <= braceAt)
        return false;
    // Must be inserted after the replacement in step 4, which would otherwise turn the output name
    // in it into the local colour and leave the real output unwritten.
    core::string finalWrite;
    if (perVertexFog)
    {
        // The vertex stage has already multiplied the fog colour by one minus the factor: at 0.25
        // the result is 0.25 of the shaded colour plus 0.75 of the fog colour. The factor's alpha
        // is forced to 1, which makes the added alpha 0, so the shaded alpha passes through.
        finalWrite =
            core::string("\n  ") + output + " = _patchFragColor * _velto_FogVar + _velto_FogColorPreMul;\n";
    }
    else
    {
        // The third argument of mix is the share of the shaded colour, so 1 leaves it unfogged.
        // Only rgb is blended; alpha goes out as main wrote it.
        finalWrite = core::string("\n  _patchFragColor.rgb = mix (_velto_FogColor.rgb, _patchFragColor.rgb, "
                                  "_velto_FogVar); ") +
                     output + " = _patchFragColor;\n";
    }
    // One character before the brace: ahead of the line break that normally precedes it. When the
    // brace follows code directly, the write goes right before the brace instead, so that the
    // statement before it is not split.
    const size_t writeAt = IsBlank(fragmentText[lastBrace - 1]) ? lastBrace - 1 : lastBrace;
    fragmentText.insert(writeAt, finalWrite);
    return true;
}
