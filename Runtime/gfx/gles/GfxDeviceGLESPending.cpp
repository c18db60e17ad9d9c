// Operations of the OpenGL ES devices whose code is built elsewhere and has not landed yet. Each
// does nothing or gives the neutral answer (no state object, no program, no buffer), so that the
// devices can be created, cleared and presented meanwhile. Code that builds one of them deletes
// its definition here and defines it in its own file.
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"

// Render state objects.
const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState&)
{
    return nullptr;
}
const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState&)
{
    return nullptr;
}
const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState&)
{
    return nullptr;
}
const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState&)
{
    return nullptr;
}
void GfxDeviceGLES::SetBlendState(const DeviceBlendState*, float) {}
void GfxDeviceGLES::SetRasterState(const DeviceRasterState*) {}
void GfxDeviceGLES::SetDepthState(const DeviceDepthState*) {}
void GfxDeviceGLES::SetStencilState(const DeviceStencilState*, int) {}
void GfxDeviceGLES::SetUserBackfaceMode(bool) {}

// Transforms, lighting, material and fog.
namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
void GfxDeviceGLES::SetWorldMatrix(const float*) {}
void GfxDeviceGLES::SetViewMatrix(const float*) {}
void GfxDeviceGLES::SetProjectionMatrix(const float*) {}
void GfxDeviceGLES::GetWorldViewMatrix(float outMatrix[16]) const
{
    for (int i = 0; i < 16; ++i)
        outMatrix[i] = kIdentity[i];
}
const float* GfxDeviceGLES::GetWorldMatrix() const
{
    return kIdentity;
}
const float* GfxDeviceGLES::GetViewMatrix() const
{
    return kIdentity;
}
const float* GfxDeviceGLES::GetProjectionMatrix() const
{
    return kIdentity;
}
const float* GfxDeviceGLES::GetDeviceProjectionMatrix() const
{
    return kIdentity;
}
void GfxDeviceGLES::SetWindingFromType(int, bool) {}
void GfxDeviceGLES::SetLightingMode(bool, bool, int) {}
void GfxDeviceGLES::SetMaterial(const float*, const float*, const float*, const float*, float) {}
void GfxDeviceGLES::SetColor(const float*) {}
void GfxDeviceGLES::DisableLights(int) {}
void GfxDeviceGLES::SetLight(int, const GfxVertexLight&) {}
void GfxDeviceGLES::SetAmbient(const float*) {}
void GfxDeviceGLES::SetFog(const GfxFogParams&) {}
void GfxDeviceGLES::DisableFog() {}
void GfxDeviceGLES::MarkTransformsChanged() {}

// Viewport, scissor, texture units and combiners.
void GfxDeviceGLES::SetViewport(int, int, int, int) {}
void GfxDeviceGLES::GetViewport(int outRect[4]) const
{
    for (int i = 0; i < 4; ++i)
        outRect[i] = m_State.viewport[i];
}
void GfxDeviceGLES::SetScissorRect(int, int, int, int) {}
void GfxDeviceGLES::DisableScissor() {}
bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_State.scissorEnabled == 1;
}
void GfxDeviceGLES::GetScissorRect(int outRect[4]) const
{
    for (int i = 0; i < 4; ++i)
        outRect[i] = m_State.scissor[i];
}
TextureCombiners* GfxDeviceGLES::CreateTextureCombiners(int, const ShaderLab::TextureStage*,
                                                        const ShaderLab::PropertySheet*, bool, bool)
{
    return nullptr;
}
void GfxDeviceGLES::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    combiners = nullptr;
}
void GfxDeviceGLES::SetTextureCombiners(TextureCombiners*, const ShaderLab::PropertySheet*) {}
void GfxDeviceGLES::ApplyTextureCombiners(TextureCombiners*, const TextureBinding*, const Vector4f*) {}
void GfxDeviceGLES::SetTexture(int, int, int, int, int, float) {}
void GfxDeviceGLES::SetTextureParams(int, int, int, int, int, bool) {}
void GfxDeviceGLES::SetTextureTransform(int, int, int, bool, const float*) {}
bool GfxDeviceGLES::TexGenUsesPosition(int) const
{
    return false;
}
bool GfxDeviceGLES::TexGenUsesNormal(int) const
{
    return false;
}
bool GfxDeviceGLES::AnyTexGenUsesPosition() const
{
    return false;
}
bool GfxDeviceGLES::AnyTexGenUsesNormal() const
{
    return false;
}

// Programs and draw preparation.
bool GfxDeviceGLES::IsShaderActive(int) const
{
    return false;
}
void GfxDeviceGLES::DestroySubProgram(ShaderLab::SubProgram*) {}
void GfxDeviceGLES::SetShadersThreadable(GpuProgram**, const GpuProgramParameters**, const uint8_t**) {}
void GfxDeviceGLES::PrepareProgramParameters(ShaderLab::SubProgram*, int) {}
void GfxDeviceGLES::PrepareDraw(bool) {}
void GfxDeviceGLES::DeleteFixedFunctionPrograms() {}

// Vertex buffers.
VBO* GfxDeviceGLES::CreateVBO()
{
    return nullptr;
}
void GfxDeviceGLES::DeleteVBO(VBO*) {}
DynamicVBO& GfxDeviceGLES::GetDynamicVBO()
{
    // No caller exists before the dynamic vertex buffer does; a call now is a build mistake.
    LogMessage("GetDynamicVBO called before the dynamic vertex buffer exists", 0, __FILE__, __LINE__, 1);
    alignas(16) static unsigned char placeholder[256];
    return *reinterpret_cast<DynamicVBO*>(placeholder);
}
void GfxDeviceGLES::ForgetVertexBufferNames(bool) {}
void GfxDeviceGLES::ReleaseDynamicVertexBuffer() {}

// Immediate mode.
void GfxDeviceGLES::ImmediateVertex(float, float, float) {}
void GfxDeviceGLES::ImmediateNormal(float, float, float) {}
void GfxDeviceGLES::ImmediateColor(float, float, float, float) {}
void GfxDeviceGLES::ImmediateTexCoordAll(float, float, float) {}
void GfxDeviceGLES::ImmediateTexCoord(int, float, float, float) {}
void GfxDeviceGLES::ImmediateBegin(int) {}
void GfxDeviceGLES::ImmediateEnd() {}
void GfxDeviceGLES::ResetImmediateMode() {}

// GPU skinning.
GPUSkinningInfo* GfxDeviceGLES::CreateGPUSkinningInfo()
{
    return nullptr;
}
void GfxDeviceGLES::DeleteGPUSkinningInfo(GPUSkinningInfo*) {}
void GfxDeviceGLES::SkinOnGPU(GPUSkinningInfo*, bool) {}
void GfxDeviceGLES::UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) {}
void GfxDeviceGLES::UpdateSkinBonePoses(GPUSkinningInfo*, int, const float (*)[16]) {}

// Texture upload.
void GfxDeviceGLES::UploadTexture2D(int, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int,
                                    int)
{
}
void GfxDeviceGLES::UploadTextureSubData2D(int, const uint8_t*, int, int, int, int, int, int, int, int) {}
void GfxDeviceGLES::UploadTextureCube(int, const uint8_t*, int, int, int, int, uint32_t, int) {}
void GfxDeviceGLES::UploadTexture3D(int, const uint8_t*, int, int, int, int, int, int, uint32_t) {}
void GfxDeviceGLES::DeleteTexture(int) {}

// Screenshots, read-back and grabs.
bool GfxDeviceGLES::CaptureScreenshot(int, int, int, int, uint8_t*)
{
    return false;
}
bool GfxDeviceGLES::ReadbackImage(ImageReference&, int, int, int, int, int, int)
{
    return false;
}
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) {}

// Data buffers of the ES 3.0 device.
void GfxDeviceGLES30::EndFrameDataBuffersGLES30() {}
void GfxDeviceGLES30::ReleaseDataBuffersGLES30() {}
