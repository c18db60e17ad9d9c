// The OpenGL ES devices' side of GPU programs: the resolved programs that GraphicsHelper::SetShaders
// hands over, the fog variants they are prepared for, and their application at draw time.
#include <cstring>

#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "Runtime/gfx/SubProgram.h"

bool GfxDeviceGLES::IsShaderActive(int) const
{
    return m_State.activeProgram != nullptr;
}

void GfxDeviceGLES::DestroySubProgram(ShaderLab::SubProgram* subprogram)
{
    // The sub-program frees itself with the label it was made with.
    delete subprogram;
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                                         const GpuProgramParameters* params[kShaderTypeCount],
                                         const uint8_t* paramsBuffer[kShaderTypeCount])
{
    // A GLSL program holds both stages of a pass, so only the vertex slot counts.
    GlslGpuProgramGLES* program = AsGlslGpuProgramGLES(programs[kShaderVertex]);
    const GpuProgramParameters* programParams = params[kShaderVertex];
    if (program == nullptr || programParams == nullptr)
    {
        m_State.activeProgram = nullptr;
        m_State.activeProgramParams = nullptr;
        m_State.programParamBuffer.Clear();
        return;
    }
    m_State.activeProgram = program;
    m_State.activeProgramParams = programParams;
    const uint8_t* values = paramsBuffer[kShaderVertex];
    const uint32_t size = values != nullptr ? uint32_t(programParams->GetValuesSize()) : 0u;
    if (!m_State.programParamBuffer.Assign(values, values + size))
        m_State.programParamBuffer.Clear();
}

void GfxDeviceGLES::PrepareProgramParameters(ShaderLab::SubProgram* variants, int variantIndex)
{
    if (variants == nullptr)
        return;
    GlslGpuProgramGLES* program = AsGlslGpuProgramGLES(variants->GetGpuProgram());
    const int fogMode = variantIndex < 0 ? 0 : variantIndex;
    GpuProgramParameters* params = variants->GetParams(fogMode);
    if (program != nullptr && params != nullptr)
        program->GetFogVariant(fogMode, *params, variants->GetChannels());
}
