// Operations of the OpenGL ES devices whose code is built elsewhere and has not landed yet. Each
// does nothing or gives the neutral answer (no state object, no program, no buffer), so that the
// devices can be created, cleared and presented meanwhile. Code that builds one of them deletes
// its definition here and defines it in its own file.
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"

// Fixed-function programs (their caches come with draw preparation).
void GfxDeviceGLES::DeleteFixedFunctionPrograms() {}

// Vertex buffers.
VBO* GfxDeviceGLES::CreateVBO()
{
    return nullptr;
}
void GfxDeviceGLES::DeleteVBO(VBO*) {}
DynamicVBO* GfxDeviceGLES::GetDynamicVBO()
{
    return nullptr;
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

