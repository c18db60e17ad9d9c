#pragma once
// The graphics device: the one object through which the engine renders. The base class keeps the
// state every back-end shares (built-in shader values, fog, frame statistics, a few flags), the id
// counters and the defaults for features the back-ends lack; the back-ends derive from
// GfxThreadableDevice. Every operation runs on the main thread.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/BuiltinShaderParams.h"
#include "Runtime/gfx/GfxDeviceStats.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/gfx/ListElement.h"
#include "Runtime/gfx/SkinMeshInfo.h"
#include "Runtime/gfx/VertexChannelBindings.h"

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();

    virtual void InvalidateState() = 0;
    virtual void BeforePluginEvent();
    virtual void AfterPluginEvent();
    virtual void SetMaxQueuedFrames(int frames);

    // flags: kGfxClearColor, kGfxClearDepth, kGfxClearStencil.
    virtual void Clear(uint32_t flags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjection(bool invert);

    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;

    virtual void RecordBlendState(const DeviceBlendState* state, const ShaderStateValue& alphaRef,
                                  const ShaderLab::PropertySheet* props);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable);
    virtual bool GetSRGBWrite();
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wire);
    virtual bool GetWireframe() const;

    // transformType: TransformType bits (scale kind in bits 0-1, odd negative scale in bit 2).
    virtual void SetWorldMatrixAndType(const float matrix[16], int transformType);
    virtual void SetWorldMatrix(const float matrix[16]) = 0;
    virtual void SetViewMatrix(const float matrix[16]) = 0;
    virtual void SetProjectionMatrix(const float matrix[16]) = 0;
    virtual void GetWorldViewMatrix(float outMatrix[16]) const = 0;
    virtual const float* GetWorldMatrix() const = 0;
    virtual const float* GetViewMatrix() const = 0;
    virtual const float* GetProjectionMatrix() const = 0;
    virtual const float* GetDeviceProjectionMatrix() const = 0;
    virtual void SetObjectScale(float scale);
    virtual void SetWindingFromType(int scaleType, bool oddNegativeScale) = 0;

    virtual void SetLightingMode(bool lightingOn, bool separateSpecular, int colorMaterialMode) = 0;
    virtual void RecordMaterial(const ShaderStateColor& ambient, const ShaderStateColor& diffuse,
                                const ShaderStateColor& specular, const ShaderStateColor& emissive,
                                const ShaderStateValue& shininess, const ShaderLab::PropertySheet* props);
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                             const float emissive[4], float shininess) = 0;
    virtual void RecordColor(const ShaderStateColor& color, const ShaderLab::PropertySheet* props);
    virtual void SetColor(const float color[4]) = 0;

    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int outRect[4]) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int outRect[4]) const = 0;

    // Null makes the shader code report an invalid texture combiner.
    virtual TextureCombiners* CreateTextureCombiners(int count, const ShaderLab::TextureStage* stages,
                                                     const ShaderLab::PropertySheet* props,
                                                     bool hasVertexColorOrLighting,
                                                     bool separateSpecular) = 0;
    // Frees the combiners and nulls the pointer.
    virtual void DeleteTextureCombiners(TextureCombiners*& combiners) = 0;
    virtual void SetTextureCombiners(TextureCombiners* combiners, const ShaderLab::PropertySheet* props) = 0;

    // mipBias +infinity leaves the unit's bias unchanged.
    virtual void SetTexture(int shaderStage, int unit, int samplerUnit, int textureID, int dimension,
                            float mipBias) = 0;
    virtual void SetTextureParams(int textureID, int dimension, int filter, int wrap, int anisoLevel,
                                  bool hasMipMap) = 0;
    virtual void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                     const float matrix[16]) = 0;
    virtual void ReservedJ(int value);

    virtual void SetMaterialProperties(const MaterialPropertyBlock& block);

    virtual GpuProgram* CreateGpuProgram(const core::string& source, CreateGpuProgramOutput& output);
    // Sets the programs of the six program types; a threadable device refuses it.
    virtual void SetShadersMainThread(ShaderLab::SubProgram* programs[kShaderTypeCount],
                                      const ShaderLab::PropertySheet* props) = 0;
    virtual bool IsShaderActive(int shaderType) const = 0;
    virtual void DestroySubProgram(ShaderLab::SubProgram* subprogram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void CreateConstantBuffer(int nameID, int size);

    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;

    virtual void RecordFog(int fogMode, const ShaderStateValue& fogStart, const ShaderStateValue& fogEnd,
                           const ShaderStateValue& fogDensity, const ShaderStateColor& fogColor,
                           const ShaderLab::PropertySheet* props);
    virtual void SetFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    // The device's one dynamic vertex buffer, made on first use.
    virtual DynamicVBO& GetDynamicVBO() = 0;

    // CPU skinning through the job scheduler.
    virtual void BeginSkinning(int expectedCount);
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* destination);
    virtual void EndSkinning();

    // Static and dynamic batching.
    virtual bool BeginStaticBatching(const VertexChannelBindings& channels, int topology);
    virtual int StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndStaticBatching(VBO& sharedBuffer, const float matrix[16], int transformType,
                                   uint32_t sourceChannels);
    virtual bool BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t availableChannels,
                                      uint32_t maxVertices, uint32_t maxIndices, int topology);
    virtual int DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices,
                                 uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                 uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndDynamicBatching(int transformType);
    virtual int DynamicBatchSprite(const float matrix[16], const SpriteVertex* vertices, int vertexCount,
                                   const uint16_t* indices, int indexCount, uint32_t color);
    virtual void AddBatchingStats(int batchedTriangles, int batchedVertices, int batchedDrawCalls);

    // GPU skinning.
    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData,
                                      const BoneInfluence* influences, bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const float (*poses)[16]) = 0;

    // Render surfaces and targets.
    virtual RenderSurfaceHandle CreateRenderColorSurface(int textureID, int width, int height, int samples,
                                                         int depth, int dimension, int format,
                                                         uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(int textureID, int width, int height, int samples,
                                                         int dimension, int depthFormat,
                                                         uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces,
                                  RenderSurfaceHandle depthSurface, int mipLevel, int face) = 0;
    // The flags are not used by these back-ends.
    virtual void SetRenderTarget(int count, RenderSurfaceHandle* colorSurfaces,
                                 RenderSurfaceHandle depthSurface, int mipLevel, int face, uint32_t flags);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void SkipRestoreOfCurrentTarget();
    virtual void MarkSurfaceRestoreExpected(RenderSurfaceHandle surface);
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface();
    virtual RenderSurfaceHandle GetBackBufferDepthSurface();
    virtual void SetBackBufferColorSurface(RenderSurfaceHandle surface);
    virtual void SetBackBufferDepthSurface(RenderSurfaceHandle surface);
    virtual bool IsRenderTextureSizeSupported(int width, int height, int dimension, int format);
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags);

    // Textures.
    virtual int AllocateTextureId();
    virtual void ReleaseTextureId(int textureID);
    virtual NativeTexturePtr AdoptNativeTexture(NativeTexturePtr nativeTex);
    virtual void RegisterNativeTexture(int textureID, NativeTexturePtr nativeTex);
    virtual void UploadTexture2D(int textureID, int dimension, const uint8_t* srcData, int srcSize, int width,
                                 int height, int format, int mipCount, uint32_t uploadFlags,
                                 int skipMipLevels, int usageMode, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(int textureID, const uint8_t* srcData, int srcSize, int mipLevel,
                                        int x, int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(int textureID, const uint8_t* srcData, int faceDataSize, int size,
                                   int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(int textureID, const uint8_t* srcData, int srcSize, int width, int height,
                                 int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(int textureID) = 0;
    virtual SparseTextureInfo CreateSparseTexture(int textureID, int width, int height, int format,
                                                  int mipCount);
    virtual void UploadSparseTextureTile(int textureID, int tileX, int tileY, int mip, const uint8_t* srcData,
                                         int srcSize, int srcPitch);

    // Frame.
    virtual bool UsesEndOfFramePresent() const;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameWithFlags(int flags);
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState();
    virtual void ReservedA();
    virtual void FinishRendering() = 0;
    virtual int CreateSyncPoint();
    virtual int PeekSyncPoint();
    virtual void WaitForSyncPoint(int syncPoint);
    virtual void BeginShellEvent(int value);
    virtual void EndShellEvent(int value);

    // Immediate mode. shape: 0 cube of half-size scale, 1 sphere of radius scale.
    virtual void ImmediateShape(float x, float y, float z, float scale, int shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(int primitive) = 0;
    virtual void ImmediateEnd() = 0;

    // Read-back. rect and positions are {x, y, width, height} / {x, y} in pixels.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageRef& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface,
                                       int x, int y, int width, int height) = 0;

    // Every draw calls it first.
    virtual void PrepareDraw(bool immediateMode) = 0;
    virtual void ReservedB();
    virtual bool TexGenUsesPosition(int unit) const = 0;
    virtual bool TexGenUsesNormal(int unit) const = 0;
    virtual bool AnyTexGenUsesPosition() const = 0;
    virtual bool AnyTexGenUsesNormal() const = 0;
    virtual void ReservedC();

    // Frame statistics.
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void ReservedD();

    virtual void ReloadGraphicsResources() = 0;
    virtual int GetDefaultRenderTextureFormat();
    virtual int GetDefaultHDRRenderTextureFormat();
    virtual int ReservedE();

    virtual NativeTexturePtr GetNativeTexturePointer(int textureID);
    virtual int GetNativeTextureID(int textureID);
    virtual void IssuePluginEvent(int eventID);

    // Compute, random-write targets and procedural draws: nothing on these back-ends.
    virtual int AllocateComputeBufferId();
    virtual void ReleaseComputeBufferId(int bufferID);
    virtual void SetComputeBufferData(int bufferID, const void* data, int size);
    virtual void GetComputeBufferData(int bufferID, void* dest, int size);
    virtual void CopyComputeBufferCount(int srcBufferID, int dstBufferID, int dstOffset);
    virtual void SetRandomWriteTargetTexture(int index, int textureID);
    virtual void SetRandomWriteTargetBuffer(int index, int bufferID);
    virtual void ClearRandomWriteTargets();
    virtual ComputeProgram* CreateComputeProgram(const uint8_t* code, int codeSize);
    virtual void DestroyComputeProgram(ComputeProgram*& program);
    virtual void CreateComputeConstantBuffers(int count, const int32_t* sizes, int32_t* outBufferIDs);
    virtual void DestroyComputeConstantBuffers(int count, const int32_t* bufferIDs);
    virtual void CreateComputeBuffer(int bufferID, int count, int stride, uint32_t flags);
    virtual void DestroyComputeBuffer(int bufferID);
    virtual void UpdateComputeConstantBuffers(int count, const int32_t* bufferIDs, uint32_t dirtyMask,
                                              const int32_t* sizes, const uint8_t* data,
                                              const int32_t* bindPoints);
    virtual void UpdateComputeResources(const ComputeResourceBindings& resources);
    virtual void DispatchComputeProgram(ComputeProgram* program, int threadsX, int threadsY, int threadsZ);
    virtual void DrawProcedural(int topology, int vertexCount, int instanceCount);
    virtual void DrawProceduralIndirect(int topology, int bufferID, int argsOffset);
    virtual void SetStereoEye(int eye);
    virtual int ReservedF();
    virtual int SelectDisplay(int display);

    // Non-virtual access to the shared state.
    bool GetInvertProjection() const { return m_InvertProjection; }
    int GetRenderer() const { return m_Renderer; }
    bool IsThreadable() const { return m_IsThreadable; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    int GetMaxQueuedFrames() const { return m_MaxQueuedFrames; }
    int GetBackBufferSamples() const { return m_BackBufferSamples; }
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* rt) { m_ActiveRenderTexture = rt; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const Vector4f& GetObjectScaleValue() const { return m_ObjectScale; }
    // The LOD fade the render loops put beside the inverse scale (third component).
    void SetObjectScaleFade(float fade) { m_ObjectScale.z = fade; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }

    const BuiltinShaderParamIndices* GetCurrentBuiltinParamIndices(int shaderType) const
    {
        return m_BuiltinParamIndices[shaderType];
    }
    const BuiltinShaderParamIndices& GetDefaultBuiltinParamIndices() const { return m_DefaultParamIndices; }

    // The copy of a renderer's values that SetMaterialProperties keeps for the next draw: vectors
    // only, or entries of every kind over a value array.
    void AssignMaterialProperties(const int32_t* names, const Vector4f* values, int count);
    void AssignMaterialProperties(const int32_t* names, const GfxPropertyEntry* entries, int count,
                                  const Vector4f* values, int valueCount);
    void ClearMaterialProperties();
    const DynamicArray<int32_t>& GetMaterialPropertyNames() const { return m_MaterialPropertyNames; }
    const DynamicArray<Vector4f>& GetMaterialPropertyValues() const { return m_MaterialPropertyValues; }

    // Head of the list of every vertex buffer the device made.
    ListElement& GetVBOList() { return m_VBOList; }

protected:
    // First in the destructor of a concrete device, while the whole device and its context are
    // there: the lifetime hooks hear that the current device goes (once).
    void NotifyDeviceDestroying();

    BuiltinShaderParamValues m_BuiltinParamValues;
    Vector4f m_ObjectScale;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    bool m_IsRecording;
    bool m_IsThreadable;
    RenderTexture* m_ActiveRenderTexture;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    BuiltinShaderParamIndices m_DefaultParamIndices;
    DynamicArray<int32_t> m_MaterialPropertyNames;
    DynamicArray<GfxPropertyEntry> m_MaterialPropertyEntries;
    DynamicArray<Vector4f> m_MaterialPropertyValues;
    bool m_InvertProjection;
    int m_Renderer;
    bool m_UsesOpenGLTextureCoords;
    int m_MaxQueuedFrames;
    int m_BackBufferSamples;
    RenderSurfaceHandle m_BackBufferColor;
    RenderSurfaceHandle m_BackBufferDepth;
    ListElement m_VBOList; // list header, linked to itself when empty

    // Static batches concatenate index ranges of one shared buffer.
    struct StaticBatchState
    {
        bool active;
        uint64_t startTicks;
        VertexChannelBindings channels;
        uint32_t indexCount;
        uint32_t vertexCount;
        int32_t meshCount;
        int32_t topology;
        uint32_t firstVertex;  // smallest first vertex added; all bits set while empty
        uint32_t vertexEnd;    // largest first vertex + vertex count
        uint16_t* indexBuffer; // "BatchedGeometry", made by the first begin, kept until the device goes
        uint32_t indexCapacity;
    };
    // Dynamic batches transform meshes and sprites into one dynamic-buffer chunk.
    struct DynamicBatchState
    {
        uint64_t startTicks;
        VertexChannelBindings channels;
        uint32_t channelMask;
        uint32_t maxVertices;
        uint32_t maxIndices;
        uint32_t vertexCount;
        uint32_t indexCount;
        int32_t meshCount;
        int32_t topology;
        int32_t stride;
        uint8_t* vertexWrite;
        uint16_t* indexWrite;
        bool chunkAcquired;
    };
    struct SkinJobEntry
    {
        SkinMeshInfo info;
        VBO* destination;
    };

    StaticBatchState m_StaticBatch;
    DynamicBatchState m_DynamicBatch;
    // Jobs read their entries while they run, so the list never moves under running jobs.
    DynamicArray<SkinJobEntry> m_SkinJobs;
    int m_SkinJobGroup; // -1 outside BeginSkinning/EndSkinning
    bool m_DestroyingNotified;
};

// Indices one static batch holds before its buffer must grow; the mesh renderer starts a new batch
// before it would exceed it.
int GetStaticBatchIndexCapacity();

// The middle class of both back-ends: shaders and texture combiners arrive already resolved.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Refuses with an error: threadable devices take shaders through GraphicsHelper::SetShaders.
    void SetShadersMainThread(ShaderLab::SubProgram* programs[kShaderTypeCount],
                              const ShaderLab::PropertySheet* props) override;

    virtual void ReservedG() = 0;
    virtual bool ReservedH() = 0;
    // bindings and colors hold one entry per texture stage of the combiners.
    virtual void ApplyTextureCombiners(TextureCombiners* combiners, const TextureBinding* bindings,
                                       const Vector4f* colors) = 0;
    // programs, params and paramsBuffer are indexed by ShaderType.
    virtual void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                                      const GpuProgramParameters* params[kShaderTypeCount],
                                      const uint8_t* paramsBuffer[kShaderTypeCount]) = 0;
    // Makes sure the parameters of one variant of the programs exist.
    virtual void PrepareProgramParameters(ShaderLab::SubProgram* variants, int variantIndex) = 0;
    virtual bool ReservedI() = 0;
};

// The current device; callers never see null after start-up.
GfxDevice& GetGfxDevice();
GfxDevice* GetGfxDeviceUnchecked();
// The real-device pointer when one is set, else the current device.
GfxDevice& GetRealGfxDevice();
bool GfxDeviceExists();
void SetGfxDevice(GfxDevice* device);

// Creates the platform's device and publishes it; false when there is none.
bool InitializeGfxDevice();

// Systems that keep device objects from one device to the next (the shader runtime's programs):
// told when the current device is being destroyed, while its context is still current, and after
// InitializeGfxDevice made a new one. Adding a table twice keeps one entry.
struct GfxDeviceLifetimeHooks
{
    void (*deviceDestroying)();
    void (*deviceCreated)();
};
void AddGfxDeviceLifetimeHooks(const GfxDeviceLifetimeHooks* hooks);

// The shader library, which owns property blocks, installs the reader that copies a block into the
// device (AssignMaterialProperties); without it SetMaterialProperties leaves the copy empty.
typedef void (*GfxPropertyBlockReader)(const MaterialPropertyBlock& block, GfxDevice& device);
void SetGfxPropertyBlockReader(GfxPropertyBlockReader reader);
void RemoveGfxDeviceLifetimeHooks(const GfxDeviceLifetimeHooks* hooks);

// The platform device factory the shell installs (it picks the back-end from the context's API
// level); InitializeGfxDevice calls it once. Without one no device is made.
typedef GfxDevice* (*GfxDeviceFactory)();
void SetPlatformGfxDeviceFactory(GfxDeviceFactory factory);

// The camera projection as the device uses it: unchanged on devices with OpenGL texture
// coordinates; otherwise optionally flipped in y, with depth mapped from -1..1 to 0..1.
void ToDeviceProjectionMatrix(float outMatrix[16], const float source[16], bool invertY);

// The built-in light values behind SetLight for light index 0 to 7.
void SetupVertexLightParams(GfxDevice& device, int light, const GfxVertexLight& data);

// Applies one resolved texture binding on the real device.
void ApplyTextureBinding(int unit, int samplerUnit, const TextureBinding& binding);

// Reloads the resources of the given GfxReloadKinds bits; the shader and texture systems each
// register the reloader of the one kind they own (null removes it).
typedef void (*GfxResourceReloader)();
void SetGfxResourceReloader(uint32_t kind, GfxResourceReloader reloader);
void ReloadResourcesOfKinds(uint32_t kinds);

// A pass's state value: its literal, or the float of its property looked up in the sheet, then the
// global sheet, then the device's built-in values (0 when none has it).
float ResolveShaderStateValue(const ShaderStateValue& value, const ShaderLab::PropertySheet* props);
// A pass's colour: the whole vector property when it names one, else each component resolved.
Vector4f ResolveCombinerColor(const ShaderStateColor& color, const ShaderLab::PropertySheet* props);

// Resolves pass state against property sheets and hands the values to the current device.
namespace GraphicsHelper
{
void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil);
void SetBlendState(const DeviceBlendState* state, const ShaderStateValue& alphaRef,
                   const ShaderLab::PropertySheet* props);
void SetMaterial(const ShaderStateColor& ambient, const ShaderStateColor& diffuse,
                 const ShaderStateColor& specular, const ShaderStateColor& emissive,
                 const ShaderStateValue& shininess, const ShaderLab::PropertySheet* props);
void SetColor(const ShaderStateColor& color, const ShaderLab::PropertySheet* props);
void SetFog(int fogMode, const ShaderStateValue& fogStart, const ShaderStateValue& fogEnd,
            const ShaderStateValue& fogDensity, const ShaderStateColor& fogColor,
            const ShaderLab::PropertySheet* props);
// programs is indexed by ShaderType. A threadable device gets each program's variant for the fog
// mode in force, its parameters (prepared through the device when they are not yet) and their
// values packed from the sheet.
void SetShaders(ShaderLab::SubProgram* programs[kShaderTypeCount], const ShaderLab::PropertySheet* props);
} // namespace GraphicsHelper
