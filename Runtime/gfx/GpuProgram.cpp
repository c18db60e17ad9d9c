/*
 * Decides from the first characters of a program text whether the current renderer can run it, and
 * builds the program when it can. IsGpuProgramTextSupported and CreateGpuProgramFromText both go
 * through ClassifyText and CurrentRenderer, so they judge a kind by the same prefix tests, but
 * only creation reports empty or unrecognised texts. What creation yields besides the program goes
 * into a CreateGpuProgramOutput, whose Create methods make a member on the first call and return
 * the same one afterwards.
 */
#include "Runtime/gfx/GpuProgram.h"

#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "Runtime/gfx/ShaderErrors.h"

namespace
{
enum TextKind
{
    kTextUnrecognised,
    kTextRefused,    // a kind of another platform or of desktop GL
    kTextRetiredATI, // refused with a message
    kTextGLES,
    kTextGLES3,
};

const char* const kGLES3Prefix = "!!GLES3";
const char* const kGLESPrefix = "!!GLES";
const char* const kATIPrefix = "!!ATIfs1.0";

// The kinds of other platforms, refused without a message.
const char* const kOtherPlatformPrefixes[] = {
    "vs_1_1",         "vs_2_0",     "vs_3_0",     "ps_2_0",  "ps_3_0",  "vs_4_0_level_9",
    "ps_4_0_level_9", "vs_dx11",    "vs_4_0",     "vs_5_0",  "ps_dx11", "ps_4_0",
    "ps_5_0",         "gs_4_0",     "gs_5_0",     "hs_5_0",  "ds_5_0",  "vs_360",
    "ps_360",         "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2",
    "sce_fp_psp2",    "sce_vs",     "sce_ps",     "sce_hs",  "sce_ds",  "sce_gs",
};

// The renderer that accepts every program text.
const int kRendererAcceptsAll = 4;

// The comparison stops at the end of a shorter text, so a text shorter than the prefix fails to
// match and an empty text matches no kind.
bool HasPrefix(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Exact, case-sensitive prefix tests in this order: "!!GLES3" before "!!GLES".
TextKind ClassifyText(const char* text)
{
    if (HasPrefix(text, "!!ARBvp1.0") || HasPrefix(text, "3.0-!!ARBvp1.0") || HasPrefix(text, "!!ARBfp1.0") ||
        HasPrefix(text, "3.0-!!ARBfp1.0") || HasPrefix(text, "!!GLSL"))
        return kTextRefused;
    // A text with the ES 3 prefix also begins with the ES 2 one. With the two tests swapped, an ES
    // 3 program would be taken for ES 2 and keep a stray "3" at the start of its source.
    if (HasPrefix(text, kGLES3Prefix))
        return kTextGLES3;
    if (HasPrefix(text, kGLESPrefix))
        return kTextGLES;
    if (HasPrefix(text, kATIPrefix))
        return kTextRetiredATI;
    for (const char* prefix : kOtherPlatformPrefixes)
    {
        if (HasPrefix(text, prefix))
            return kTextRefused;
    }
    return kTextUnrecognised;
}

int CurrentRenderer()
{
    // Without a device the renderer counts as 0, which differs from kRendererAcceptsAll, so the
    // text is still judged by its prefix.
    GfxDevice* device = GetGfxDeviceUnchecked();
    return device != nullptr ? device->GetRenderer() : 0;
}

bool IsGLES2Renderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Desktop;
}

void PrintRetiredATI()
{
    ConsolePrintf("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
}
} // namespace

GpuProgramGL::GpuProgramGL()
    : m_ProgramType(kGpuProgramTypeUnknown), m_NotSupported(false), m_ReservedFlag(false),
      m_Reserved(0), m_GLPrograms{0, 0, 0, 0}
{
}

CreateGpuProgramOutput::CreateGpuProgramOutput()
    : perFogModeParams(false), params(nullptr), shaderErrors(nullptr), channelAssigns(nullptr),
      propertyNames(nullptr)
{
}

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    // Whoever takes a member over must set its pointer here to null, or it is freed a second time;
    // deleting null does nothing.
    delete params;
    delete shaderErrors;
    delete channelAssigns;
}

GpuProgramParameters& CreateGpuProgramOutput::CreateParams()
{
    if (params == nullptr)
        params = new GpuProgramParameters();
    return *params;
}

ShaderErrors& CreateGpuProgramOutput::CreateShaderErrors()
{
    if (shaderErrors == nullptr)
        shaderErrors = new ShaderErrors();
    return *shaderErrors;
}

VertexChannelBindings& CreateGpuProgramOutput::CreateChannelAssigns()
{
    if (channelAssigns == nullptr)
        channelAssigns = new VertexChannelBindings();
    return *channelAssigns;
}

bool IsGpuProgramTextSupported(const char* text)
{
    if (text == nullptr)
        text = "";
    const int renderer = CurrentRenderer();
    // Answered before the text is classified, so on this renderer even a retired ATI text is
    // accepted and nothing is logged.
    if (renderer == kRendererAcceptsAll)
        return true;
    switch (ClassifyText(text))
    {
    case kTextGLES3:
        return renderer == kGfxRendererOpenGLES30;
    case kTextGLES:
        return IsGLES2Renderer(renderer);
    case kTextRetiredATI:
        PrintRetiredATI();
        return false;
    case kTextRefused:
        return false;
    case kTextUnrecognised:
        break;
    }
    return true;
}

bool IsGpuProgramTextSupported(const core::string& text)
{
    return IsGpuProgramTextSupported(text.c_str());
}

GpuProgram* CreateGpuProgramFromText(const core::string& source, CreateGpuProgramOutput& output)
{
    const int renderer = CurrentRenderer();
    switch (ClassifyText(source.c_str()))
    {
    case kTextGLES3:
        if (renderer != kGfxRendererOpenGLES30)
            return nullptr;
        // The program gets only what follows the prefix: "!!GLES3" has 7 characters, so its source
        // starts at index 7.
        return new GlslGpuProgramGLES(source.substr(std::strlen(kGLES3Prefix)), output);
    case kTextGLES:
        if (!IsGLES2Renderer(renderer))
            return nullptr;
        return new GlslGpuProgramGLES(source.substr(std::strlen(kGLESPrefix)), output);
    case kTextRetiredATI:
        PrintRetiredATI();
        return nullptr;
    case kTextRefused:
        return nullptr;
    case kTextUnrecognised:
        break;
    }

    // Only the exact text is the error marker; "!!error 1" goes on and is reported as
    // unrecognised. The marker is logged but adds nothing to output.shaderErrors.
    if (source == "!!error")
    {
        ConsolePrintf("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (source.empty())
    {
        output.CreateShaderErrors().AddShaderError("Empty program string", -1, false);
        return nullptr;
    }
    // The message quotes the first ten characters, so "vs_6_0 main" is shown as "vs_6_0 mai".
    const core::string start = source.substr(0, 10);
    const std::string message = FormatString("Unrecognized program string: %s ...", start.c_str());
    output.CreateShaderErrors().AddShaderError(message.c_str(), -1, false);
    return nullptr;
}
