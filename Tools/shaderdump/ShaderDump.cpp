// shaderdump: prints the parse tree and the message list of shader files.
// Usage: shaderdump [--renderer N] FILE...   (N: the device's renderer kind, 8, 10 or 11; 11 by default)
// Exit status: 0 when every file parsed without errors, 1 when some did not or could not be read,
// 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Host/app/AtomicFile.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

using namespace ShaderLab;

namespace
{
void Indent(int depth)
{
    for (int i = 0; i < depth; ++i)
        std::fputs("  ", stdout);
}

// The id is put straight into the index, so it must come from a tree parsed in this process. The
// brackets set a property reference apart from a literal value, as in [_Color].
std::string PropertyName(int id)
{
    FastPropertyName name;
    name.index = id;
    return std::string("[") + name.GetName() + "]";
}

// A state value is either a literal or a reference to a material property, and a propertyId of -1
// means literal. With %g a value of 1 prints as 1 and 0.5 as 0.5, well within the 32 characters.
std::string Value(const ParserValue& v)
{
    if (v.propertyId != -1)
        return PropertyName(v.propertyId);
    char text[32];
    std::snprintf(text, sizeof(text), "%g", v.value);
    return text;
}

// A colour can be one property as a whole, or four components that are each a literal or a
// property. The second form can mix them, as in (1, [_Green], 0, 1).
std::string Color(const ParserColorValue& c)
{
    if (c.propertyId != -1)
        return PropertyName(c.propertyId);
    return "(" + Value(c.r) + ", " + Value(c.g) + ", " + Value(c.b) + ", " + Value(c.a) + ")";
}

// Both the key and the value of a tag are stored as ids and turned back into names here. An empty
// map gives "{ }".
std::string Tags(const ParserTagMap& tags)
{
    std::string text = "{";
    for (const auto& tag : tags)
        text += " " + std::string(GetShaderTagName(tag.first).c_str()) + "=" +
                std::string(GetShaderTagName(tag.second).c_str());
    return text + " }";
}

std::string Channels(const ParserChannelBindings& channels)
{
    std::string text = "{";
    // The array is indexed by target and holds the source, with -1 for a target that is not bound.
    // The output turns this round: source[0] = 2 prints as 2->0.
    for (int target = 0; target < ParserChannelBindings::kTargetCount; ++target)
        if (channels.source[target] != -1)
            text += " " + std::to_string(channels.source[target]) + "->" + std::to_string(target);
    return text + " }";
}

// Prints the state in full, with values the shader never set showing whatever default the parser
// gave them. That keeps the lines in the same shape for every pass, so two dumps can be compared
// line by line.
void PrintState(const ParserShaderState& s, int depth)
{
    // Pairs a label with the address of a value inside s. The table is rebuilt on each call
    // because those addresses belong to the state being printed, so it cannot be made static.
    struct Field
    {
        const char* name;
        const ParserValue* value;
    };
    const Field fields[] = {
        {"zTest", &s.zTest},
        {"zWrite", &s.zWrite},
        {"alphaTestFunc", &s.alphaTestFunc},
        {"alphaTestRef", &s.alphaTestRef},
        {"cull", &s.cull},
        {"offsetFactor", &s.offsetFactor},
        {"offsetUnits", &s.offsetUnits},
        {"alphaToMask", &s.alphaToMask},
        {"blendSrc", &s.blendSrc},
        {"blendDst", &s.blendDst},
        {"blendSrcAlpha", &s.blendSrcAlpha},
        {"blendDstAlpha", &s.blendDstAlpha},
        {"blendOp", &s.blendOp},
        {"blendOpAlpha", &s.blendOpAlpha},
        {"colorMask", &s.colorMask},
        {"shininess", &s.shininess},
        {"stencilRef", &s.stencilRef},
        {"stencilReadMask", &s.stencilReadMask},
        {"stencilWriteMask", &s.stencilWriteMask},
        {"stencilComp", &s.stencilComp},
        {"stencilPass", &s.stencilPass},
        {"stencilFail", &s.stencilFail},
        {"stencilZFail", &s.stencilZFail},
        {"stencilCompFront", &s.stencilCompFront},
        {"stencilPassFront", &s.stencilPassFront},
        {"stencilFailFront", &s.stencilFailFront},
        {"stencilZFailFront", &s.stencilZFailFront},
        {"stencilCompBack", &s.stencilCompBack},
        {"stencilPassBack", &s.stencilPassBack},
        {"stencilFailBack", &s.stencilFailBack},
        {"stencilZFailBack", &s.stencilZFailBack},
        {"fogStart", &s.fogStart},
        {"fogEnd", &s.fogEnd},
        {"fogDensity", &s.fogDensity},
    };
    Indent(depth);
    std::printf("name \"%s\" lod %d tags %s\n", s.name.c_str(), s.lod, Tags(s.tags).c_str());
    Indent(depth);
    // The count is taken from the array itself, so a new state value needs just one more row
    // above. The separator is printed before every entry but the first.
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        std::printf("%s%s %s", i == 0 ? "" : ", ", fields[i].name, Value(*fields[i].value).c_str());
    std::printf("\n");
    Indent(depth);
    std::printf("lighting %d, separateSpecular %d, colorMaterial %d, fogMode %d, gpuProgramID %d\n",
                s.lighting, s.separateSpecular, s.colorMaterial, s.fogMode, s.gpuProgramID);
    Indent(depth);
    // Each temporary string lives until the end of the whole printf statement, so the pointers
    // from c_str() stay valid while it prints.
    std::printf("color %s, diffuse %s, ambient %s, specular %s, emission %s, fogColor %s\n",
                Color(s.color).c_str(), Color(s.diffuse).c_str(), Color(s.ambient).c_str(),
                Color(s.specular).c_str(), Color(s.emission).c_str(), Color(s.fogColor).c_str());
    Indent(depth);
    std::printf("channels %s\n", Channels(s.channels).c_str());
}

void PrintSubProgram(const ParserSubProgram& sub, int depth)
{
    Indent(depth);
    // The mask is printed as 16 hex digits, one bit per keyword, so a mask with bits 0 and 2 set
    // ends in 5. The cast makes the argument match %llx on platforms where a 64-bit integer has
    // another type. Of the source only the length is shown.
    std::printf("SubProgram keywords 0x%016llx, channels %s, %zu bytes of source\n",
                static_cast<unsigned long long>(sub.keywordMask.GetMask()), Channels(sub.channels).c_str(),
                sub.source.size());
    for (const ParserVectorParam& p : sub.vectorParams)
    {
        Indent(depth + 1);
        std::printf("Vector %s type %d index %d count %d\n", p.name.c_str(), p.type, p.index, p.count);
    }
    for (const ParserMatrixParam& p : sub.matrixParams)
    {
        Indent(depth + 1);
        std::printf("Matrix %s index %d rows %d\n", p.name.c_str(), p.index, p.rows);
    }
    for (const ParserTextureParam& p : sub.textureParams)
    {
        Indent(depth + 1);
        std::printf("Texture %s index %d sampler %d dimension %d\n", p.name.c_str(), p.index, p.samplerIndex,
                    p.dimension);
    }
    for (const ParserBufferBinding& p : sub.bufferParams)
    {
        Indent(depth + 1);
        std::printf("Buffer %s index %d\n", p.name.c_str(), p.index);
    }
    // A constant buffer is summed up by its size and its number of members. The members are not
    // listed, and the slots the buffers are bound to come from the separate list below.
    for (const ParserConstantBuffer& cb : sub.constantBuffers)
    {
        Indent(depth + 1);
        std::printf("ConstBuffer %s size %d: %zu vectors, %zu matrices\n", cb.name.c_str(), cb.size,
                    cb.vectorParams.size(), cb.matrixParams.size());
    }
    for (const ParserBufferBinding& p : sub.constantBufferBindings)
    {
        Indent(depth + 1);
        std::printf("BindCB %s index %d\n", p.name.c_str(), p.index);
    }
}

// The type field decides which derived class the reference is cast to. The casts are unchecked,
// and whatever is neither a use nor a grab pass is taken for a ParserPass, so a new kind of pass
// needs its own branch before that point.
void PrintPass(const ParserBasePass& base, int depth)
{
    // Indexed by program kind. Entry 0 is a placeholder that the loop below never reads, and each
    // kind below kParserProgramKindCount needs an entry here.
    static const char* const kProgramKinds[] = {"", "vp", "fp", "gp", "hp", "dp"};
    Indent(depth);
    if (base.type == kParserPassUse)
    {
        // The pass is shown by name only; it is not looked up in the other shader.
        std::printf("UsePass \"%s\"\n", static_cast<const ParserUsePass&>(base).name.c_str());
        return;
    }
    if (base.type == kParserPassGrab)
    {
        const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(base);
        std::printf("GrabPass name \"%s\" texture \"%s\" tags %s\n", grab.name.c_str(),
                    grab.textureName.c_str(), Tags(grab.tags).c_str());
        return;
    }
    const ParserPass& pass = static_cast<const ParserPass&>(base);
    std::printf("Pass\n");
    PrintState(pass.state, depth + 1);
    for (const ParserTexEnv& env : pass.texEnvs)
    {
        Indent(depth + 1);
        // A missing matrix or constant shows as "-". The constant is tested in order: none at all,
        // then a property for the whole colour, then four components that may be properties
        // themselves.
        std::printf("SetTexture %s combine 0x%08x, 0x%08x matrix %s constant %s\n",
                    PropertyName(env.textureId).c_str(), env.colorCombiner, env.alphaCombiner,
                    env.matrixId != -1 ? PropertyName(env.matrixId).c_str() : "-",
                    !env.hasConstantColor ? "-"
                    : env.constantColorId != -1
                        ? PropertyName(env.constantColorId).c_str()
                        : ("(" + Value(env.constantColor[0]) + ", " + Value(env.constantColor[1]) + ", " +
                           Value(env.constantColor[2]) + ", " + Value(env.constantColor[3]) + ")")
                              .c_str());
    }
    for (int kind = 1; kind < kParserProgramKindCount; ++kind)
    {
        // A null entry means that the pass has no program of this kind.
        if (pass.programs[kind] == nullptr)
            continue;
        Indent(depth + 1);
        std::printf("Program \"%s\"\n", kProgramKinds[kind]);
        for (const ParserSubProgram* sub : pass.programs[kind]->subPrograms)
            PrintSubProgram(*sub, depth + 2);
    }
}

// Prints the tree from the shader down to its sub-programs, two spaces deeper per level. It only
// reads the tree; main stays the owner and frees it.
void PrintShader(const ParserShader& shader)
{
    std::printf("Shader \"%s\"\n", shader.name.c_str());
    for (const ParserProperty& p : shader.properties)
    {
        Indent(1);
        // Four default numbers are printed whatever the type, so a single-number property shows
        // its unused components as well. The newline is held back because texture details and
        // attributes may follow on the same line.
        std::printf("Property %s \"%s\" type %d flags %d default (%g, %g, %g, %g)", p.name.c_str(),
                    p.description.c_str(), p.type, p.flags, p.defaultValue[0], p.defaultValue[1],
                    p.defaultValue[2], p.defaultValue[3]);
        if (p.type == kParserPropTexture)
            std::printf(" texture \"%s\" dimension %d texgen %d matrix \"%s\"", p.defaultTextureName.c_str(),
                        p.textureDimension, p.texGenMode, p.textureMatrixName.c_str());
        for (const core::string& attribute : p.attributes)
            std::printf(" [%s]", attribute.c_str());
        std::printf("\n");
    }
    for (const ParserSubShader* sub : shader.subShaders)
    {
        Indent(1);
        std::printf("SubShader lod %d tags %s\n", sub->lod, Tags(sub->tags).c_str());
        for (const ParserBasePass* pass : sub->passes)
            PrintPass(*pass, 2);
    }
    // The fallback name and the explicit "Off" are separate fields. When neither line appears, the
    // shader did not mention a fallback.
    if (!shader.fallback.empty())
        std::printf("  Fallback \"%s\"\n", shader.fallback.c_str());
    if (shader.fallbackOff)
        std::printf("  Fallback Off\n");
    if (!shader.customEditor.empty())
        std::printf("  CustomEditor \"%s\"\n", shader.customEditor.c_str());
    for (const auto& dependency : shader.dependencies)
        std::printf("  Dependency \"%s\" = \"%s\"\n", dependency.first.c_str(), dependency.second.c_str());
}

// A folder, a failed open or a failed read: no file, with the reason.
bool ReadFile(const char* path, std::string& text, std::string& reason)
{
    return ReadWholeFile(path, &text, &reason);
}
} // namespace

const char kUsage[] = "usage: shaderdump [--renderer N] FILE...\n";

// Reads all arguments first and only then parses the files, so an option applies to files named
// before it as well: "a.shader --renderer 8 b.shader" uses renderer 8 for both. A file that fails
// does not keep the later ones from being printed.
int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);

    int renderer = 11;
    std::vector<const char*> files;
    tool_usage::Arguments args(kUsage, argc, argv, 1);
    while (args.Next())
    {
        const char* value = nullptr;
        // A path is tried first, then the empty argument gets its own message, and what is left
        // must be the option. The range check lets 8 to 11 through and the extra test takes out 9.
        // A repeated --renderer replaces the earlier value.
        if (tool_usage::IsPath(args.Current()))
            files.push_back(args.Current());
        else if (args.Current()[0] == '\0')
            return args.Wrong(tool_usage::BadValue("a shader file", "", tool_usage::kPathAllowed));
        // The device's renderer kinds: OpenGL ES 2.0, OpenGL ES 2.0 on a desktop, OpenGL ES 3.0.
        else if (!(args.Is("--renderer") && args.Text(value, "a renderer (8, 10 or 11)") &&
                   ((tool_usage::ParseInt(value, 8, 11, renderer) && renderer != 9) ||
                    args.Bad("8, 10 or 11"))))
            return args.Wrong();
    }
    if (files.empty())
        return args.Wrong(tool_usage::Missing("a shader file"));

    int status = 0;
    for (const char* file : files)
    {
        std::string text;
        std::string reason;
        // Reading is reported on standard error, apart from the dump, and the loop moves on to the
        // next file.
        if (!ReadFile(file, text, reason))
        {
            std::fprintf(stderr, "shaderdump: cannot read %s (%s)\n", file, reason.c_str());
            status = 1;
            continue;
        }
        // The heading appears only with several files, so the output for a single file is just its
        // tree and messages.
        if (files.size() > 1)
            std::printf("== %s\n", file);
        ShaderErrors errors;
        // The parser takes its length as an int. A text longer than 0x7FFFFFFF bytes is cut to
        // that length, since a plain cast could turn it negative.
        ParserShader* shader = ParseShaderText(
            text.data(), text.size() > 0x7FFFFFFF ? 0x7FFFFFFF : int(text.size()), renderer, errors);
        if (shader != nullptr)
            PrintShader(*shader);
        else
            std::printf("(no parse tree)\n");
        // Messages are printed whether or not a tree came back, because a shader can parse and
        // still have warnings or errors.
        for (const ShaderError& error : errors)
            std::printf("%s:%d: %s: %s\n", file, error.line, error.warning ? "warning" : "error",
                        error.message.c_str());
        // Warnings alone leave the status at 0. A missing tree counts as a failure even if no
        // error was recorded.
        if ((shader == nullptr || errors.HasErrors()) && status == 0)
            status = 1;
        // Each file's tree is freed before the next one is parsed, so memory use does not grow
        // with the number of files.
        DeleteParserRecord(shader);
    }
    return status;
}
