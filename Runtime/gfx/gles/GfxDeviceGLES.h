#pragma once
// What the two OpenGL ES devices share. They are twins: GfxDeviceGLES20 for an OpenGL ES 2.0
// context and GfxDeviceGLES30 for an OpenGL ES 3.0 context both derive from this class, which
// holds the GL state mirror and the operations that are the same on both.
//
// Device objects live in one block of the "GfxDevice" memory label, aligned to 16; new and delete
// of a device go through that label.
#include <cstddef>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/RenderStateGLES.h"
#include "Runtime/gfx/gles/TransformStateGLES.h"

class FixedFunctionProgramGLES;
struct FixedFunctionStateGLES;
struct GlslUniformCache;

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    ~GfxDeviceGLES() override;

    void AfterPluginEvent() override;
    void SetInvertProjection(bool invert) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;
    void ReservedJ(int value) override;

    bool UsesEndOfFramePresent() const override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;

    void ReservedG() override;
    bool ReservedH() override;
    bool ReservedI() override;

    DeviceStateGLES& GetDeviceState() { return m_State; }
    const DeviceStateGLES& GetDeviceState() const { return m_State; }
    // The two framebuffers that resolve and read-back make when they first need them; 0 until then.
    GLuint GetAuxFramebuffer(int index) const { return m_AuxFramebuffers[index]; }
    void SetAuxFramebuffer(int index, GLuint name) { m_AuxFramebuffers[index] = name; }
    // 2 for the OpenGL ES 2.0 device, 3 for the OpenGL ES 3.0 device.
    int GetAPILevelGLES() const { return m_Renderer == kGfxRendererOpenGLES30 ? 3 : 2; }
    const RenderStateCachesGLES& GetRenderStateCaches() const { return m_StateCaches; }
    const TransformStateGLES& GetTransformState() const { return m_Transforms; }
    // Draw preparation, before any uniform is sent: the world-view matrix, and the material, fog
    // and alpha-test built-ins from the recorded fixed-function state.
    void PrepareFixedFunctionValuesGLES();
    // glActiveTexture only when the unit differs from the cached one.
    void SetActiveTextureUnitGLES(int unit);
    // The texture matrix draw preparation sends for a unit (identity for units not in use).
    void TextureMatrixValue(int unit, const float* worldView, float* value) const;
    // Empties the fixed-function caches of this device kind, deleting their GL objects (a
    // context change, and tests that count cache entries).
    void DeleteFixedFunctionPrograms();

    // ---- Operations of render state, transforms, lighting, texture units, programs, draws,
    // ---- vertex buffers, texture upload, GPU skinning and read-back. They are defined for now in
    // ---- GfxDeviceGLESPending.cpp, where each does nothing or gives the neutral answer; the
    // ---- code that builds one moves its definition into its own file.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetUserBackfaceMode(bool enable) override;

    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override;
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override;
    const float* GetDeviceProjectionMatrix() const override;
    void SetWindingFromType(int scaleType, bool oddNegativeScale) override;
    void SetLightingMode(bool lightingOn, bool separateSpecular, int colorMaterialMode) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;

    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int outRect[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(int outRect[4]) const override;

    TextureCombiners* CreateTextureCombiners(int count, const ShaderLab::TextureStage* stages,
                                             const ShaderLab::PropertySheet* props,
                                             bool hasVertexColorOrLighting, bool separateSpecular) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTextureCombiners(TextureCombiners* combiners, const ShaderLab::PropertySheet* props) override;
    void SetTexture(int shaderStage, int unit, int samplerUnit, int textureID, int dimension,
                    float mipBias) override;
    void SetTextureParams(int textureID, int dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMap) override;
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                             const float matrix[16]) override;

    bool IsShaderActive(int shaderType) const override;
    void DestroySubProgram(ShaderLab::SubProgram* subprogram) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void SetFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const float (*poses)[16]) override;

    void UploadTexture2D(int textureID, int dimension, const uint8_t* srcData, int srcSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(int textureID, const uint8_t* srcData, int srcSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(int textureID, const uint8_t* srcData, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(int textureID, const uint8_t* srcData, int srcSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(int textureID) override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int primitive) override;
    void ImmediateEnd() override;

    void PrepareDraw(bool immediateMode) override;
    bool TexGenUsesPosition(int unit) const override;
    bool TexGenUsesNormal(int unit) const override;
    bool AnyTexGenUsesPosition() const override;
    bool AnyTexGenUsesNormal() const override;
    NativeTexturePtr GetNativeTexturePointer(int textureID) override;

    void ApplyTextureCombiners(TextureCombiners* combiners, const TextureBinding* bindings,
                               const Vector4f* colors) override;
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* paramsBuffer[kShaderTypeCount]) override;
    void PrepareProgramParameters(ShaderLab::SubProgram* variants, int variantIndex) override;

protected:
    explicit GfxDeviceGLES(int renderer);

    // The parts of InvalidateState before and after the render-target step, the same on both
    // devices.
    void InvalidateCachedState();
    void ResetDepthStateAndBuiltins();
    // Clears what the flags ask for, after the device has dropped the colour flag where the
    // target has no colour.
    void ClearBuffers(uint32_t flags, const float color[4], float depth, int stencil);

    // Steps of the frame and of a context change that belong to code built elsewhere; defined
    // for now in GfxDeviceGLESPending.cpp.
    void MarkTransformsChanged();
    // Vertex buffers (VertexBufferDeviceGLES.cpp): after a context change ES 2.0 forgets the GL
    // names of every buffer, ES 3.0 recreates them.
    void ForgetVertexBufferNames(bool recreate);
    void RecreateDynamicVertexBuffer();
    void ReleaseDynamicVertexBuffer();
    // Immediate mode (ImmediateModeGLES.cpp): the quad index buffer dropped, the list emptied and
    // the current vertex zeroed.
    void ResetImmediateMode();
    // Destruction: also frees the quad index pattern.
    void ReleaseImmediateMode();

    // Draw preparation (DrawPrepareGLES.cpp).
    FixedFunctionProgramGLES* GetFixedFunctionProgram(const FixedFunctionStateGLES& key);
    void SendPerDrawValues(const BuiltinShaderParamIndices& indices, const GpuProgramParameters* params,
                           GlslUniformCache* uniformCache);
    void SendPerDrawMatrix(const BuiltinShaderParamIndices::MatrixParamData& slot,
                           const GpuProgramParameters* params, const float* value);
    void ApplyPropertyBlockGLES(const GpuProgramParameters* params, GlslUniformCache* uniformCache);

    // glFrontFace from the user-backface and odd-negative-scale flags.
    void ApplyFrontFaceGLES();
    // The colour mask a blend state's mask becomes on the current colour target.
    int GetBlendColorMaskGLES(int mask, bool identity) const;

    DeviceStateGLES m_State;
    DynamicVBO* m_DynamicVBO; // made on first use
    GLuint m_AuxFramebuffers[2];
    RenderStateCachesGLES m_StateCaches;
    TransformStateGLES m_Transforms;
};
