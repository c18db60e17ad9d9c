/*
 * Supplies the default behaviour of the graphics device base class and holds the process-wide
 * pointer to the current device. InitializeGfxDevice runs the registered platform factory,
 * publishes the result and then calls the creation hooks; NotifyDeviceDestroying calls the
 * matching destruction hooks while the device is still current, and the destructor clears the
 * pointer. Many defaults do nothing or return a fixed value, so a concrete device overrides just
 * what it supports. The free functions at the end convert projection matrices, write vertex lights
 * into the built-in parameters, bind textures and run the registered resource reloaders.
 */
#include "Runtime/gfx/GfxDevice.h"

#include <cmath>
#include <algorithm>
#include <new>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/AtomicOps.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/RenderPluginEvents.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

namespace
{
GfxDevice* s_GfxDevice = nullptr;
// Nothing in the player sets a separate real device; kept so that GetRealGfxDevice has one rule.
GfxDevice* s_RealGfxDevice = nullptr;
GfxDeviceFactory s_PlatformFactory = nullptr;
// Function-local: tables may be added from other files' static initialisers.
std::vector<const GfxDeviceLifetimeHooks*>& LifetimeHooks()
{
    static std::vector<const GfxDeviceLifetimeHooks*> s_Tables;
    return s_Tables;
}

// The first id handed out is 11; ids below are reserved for the engine's own textures.
volatile int32_t s_TextureIdCounter = 10;
// Counts separately from texture ids, so the same number can name a texture and a compute buffer.
// The first id is 1.
volatile int32_t s_ComputeBufferIdCounter = 0;

GfxPropertyBlockReader s_PropertyBlockReader = nullptr;
GfxResourceReloader s_ReloadTextures = nullptr;
GfxResourceReloader s_ReloadGeometry = nullptr;
GfxResourceReloader s_ReloadShaders = nullptr;
GfxResourceReloader s_ReloadRenderTextures = nullptr;

// Shared by the Record methods, whose defaults log it and drop the call; the line number passed
// along tells which of them it was.
const char* const kRecordingNotSupported = "GfxDevice does not support recording";

void LogError(const char* message, int line)
{
    LogMessage(message, 0, "", line, 1);
}

double GetSecondsNow()
{
    return (double)AbsoluteTimeToNanoseconds(GetAbsoluteTime()) * 1e-9;
}
} // namespace

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    // Vectors and matrices start zero (their own initialisers); lights sit at x = 1.
    for (int i = 0; i < kMaxSupportedVertexLights; ++i)
        m_VectorParams[ShaderLab::kShaderVecLight0Position + i].x = 1.0f;
}

GfxDevice::GfxDevice()
    : m_ObjectScale(), m_FogParams(), m_InsideFrame(false), m_IsRecording(false), m_IsThreadable(false),
      m_ActiveRenderTexture(nullptr), m_MaterialPropertyNames(kMemDynamicArray),
      m_MaterialPropertyEntries(kMemDynamicArray), m_MaterialPropertyValues(kMemDynamicArray),
      m_InvertProjection(false), m_Renderer(0), m_UsesOpenGLTextureCoords(false), m_MaxQueuedFrames(0),
      m_BackBufferSamples(0), m_BackBufferColor(nullptr), m_BackBufferDepth(nullptr), m_StaticBatch(),
      m_DynamicBatch(), m_SkinJobs(kMemDynamicArray), m_SkinJobGroup(-1), m_DestroyingNotified(false)
{
    m_StaticBatch.firstVertex = 0xFFFFFFFFu;
    // Each shader type starts on the shared table whose slots are empty, so the pointers can be
    // followed before a program is bound, and a gpuIndex of -1 means nothing is written.
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_BuiltinParamIndices[i] = &m_DefaultParamIndices;

    TextureIdMap::GetGlobal().Initialize();
}

// Does nothing for a device that is not current, or on a second call. The destructor does not call
// it, so it has to run earlier, while hooks can still reach the device through GetGfxDevice.
void GfxDevice::NotifyDeviceDestroying()
{
    if (s_GfxDevice != this || m_DestroyingNotified)
        return;
    // Set before the hooks run, so a hook that calls back into this method returns at once.
    m_DestroyingNotified = true;
    // Iterates over a copy, because a hook may add or remove tables and so invalidate iterators of
    // the shared vector. A table removed during the loop is still called, so it must stay alive
    // until the loop ends.
    const std::vector<const GfxDeviceLifetimeHooks*> hooks = LifetimeHooks();
    for (const GfxDeviceLifetimeHooks* table : hooks)
        if (table->deviceDestroying != nullptr)
            table->deviceDestroying();
}

GfxDevice::~GfxDevice()
{
    // The buffers belong to their meshes; only unlink them.
    while (m_VBOList.IsInList())
        m_VBOList.GetNext()->RemoveFromList();
    m_MaterialPropertyNames.FreeAndReset();
    m_MaterialPropertyEntries.FreeAndReset();
    m_MaterialPropertyValues.FreeAndReset();
    FreeWithLabel(m_StaticBatch.indexBuffer, kMemBatchedGeometry);
    m_StaticBatch.indexBuffer = nullptr;
    // Skins still queued are dropped without being run; their infos are released while the array
    // that holds the pointers still exists.
    for (SkinJobEntry& entry : m_SkinJobs)
        ReleaseSkinMeshInfo(entry.info);
    m_SkinJobs.FreeAndReset();
    // Destroying a device that has already been replaced must not clear the pointer to its
    // successor.
    if (s_GfxDevice == this)
        s_GfxDevice = nullptr;
}

void GfxDevice::BeforePluginEvent()
{
    InvalidateState();
}

void GfxDevice::AfterPluginEvent()
{
    InvalidateState();
}

void GfxDevice::SetMaxQueuedFrames(int frames)
{
    m_MaxQueuedFrames = frames;
}

// The flip is relative to the current matrix, so the early return is essential: a second call with
// the same value would negate the elements back while m_InvertProjection still said inverted.
// Shaders read the state from x of _ProjectionParams, -1 when inverted and 1 otherwise.
void GfxDevice::SetInvertProjection(bool invert)
{
    if (invert == m_InvertProjection)
        return;
    m_InvertProjection = invert;
    m_BuiltinParamValues.GetWritableVectorParam(ShaderLab::kShaderVecProjectionParams).x =
        invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetWritableMatrixParam(ShaderLab::kShaderMatProj);
    projection.m_Data[5] = -projection.m_Data[5];
    projection.m_Data[13] = -projection.m_Data[13];
}

void GfxDevice::RecordBlendState(const DeviceBlendState*, const ShaderStateValue&,
                                 const ShaderLab::PropertySheet*)
{
    LogError(kRecordingNotSupported, __LINE__);
}

void GfxDevice::SetSRGBWrite(bool) {}

bool GfxDevice::GetSRGBWrite()
{
    return false;
}

void GfxDevice::SetWireframe(bool) {}

bool GfxDevice::GetWireframe() const
{
    return false;
}

// Splits the type into its scale kind and the odd-negative flag. An odd number of negative scale
// axes mirrors the mesh and reverses its triangle winding, which is why the flag goes along.
void GfxDevice::SetWorldMatrixAndType(const float matrix[16], int transformType)
{
    SetWorldMatrix(matrix);
    SetWindingFromType(transformType & kTransformScaleMask,
                       (transformType & kOddNegativeScaleTransform) != 0);
}

// The scale travels in w; x, y and z are zero.
void GfxDevice::SetObjectScale(float scale)
{
    m_ObjectScale = Vector4f(0.0f, 0.0f, 0.0f, scale);
}

void GfxDevice::RecordMaterial(const ShaderStateColor&, const ShaderStateColor&, const ShaderStateColor&,
                               const ShaderStateColor&, const ShaderStateValue&,
                               const ShaderLab::PropertySheet*)
{
    LogError(kRecordingNotSupported, __LINE__);
}

void GfxDevice::RecordColor(const ShaderStateColor&, const ShaderLab::PropertySheet*)
{
    LogError(kRecordingNotSupported, __LINE__);
}

void GfxDevice::ReservedJ(int) {}

void SetGfxPropertyBlockReader(GfxPropertyBlockReader reader)
{
    s_PropertyBlockReader = reader;
}

// With no reader registered the properties are cleared, so those of an earlier draw do not leak
// into this one.
void GfxDevice::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (s_PropertyBlockReader != nullptr)
        s_PropertyBlockReader(block, *this);
    else
        ClearMaterialProperties();
}

// One vector per name: three names give entries with valueIndex 0, 1 and 2. A null array or a
// count of zero or less empties the lists.
void GfxDevice::AssignMaterialProperties(const int32_t* names, const Vector4f* values, int count)
{
    const int n = count > 0 && names && values ? count : 0;
    if (!m_MaterialPropertyNames.Assign(names, names + n) ||
        !m_MaterialPropertyValues.Assign(values, values + n) ||
        !m_MaterialPropertyEntries.ResizeFill(uint32_t(n), GfxPropertyEntry{1, 0, 0, 0}))
    {
        // A failed step can leave the arrays with different lengths. Clearing all three keeps
        // names and entries parallel, at the price of losing the properties.
        ClearMaterialProperties();
        return;
    }
    for (int i = 0; i < n; ++i)
        m_MaterialPropertyEntries[size_t(i)].valueIndex = i;
}

// Names and entries run in parallel and share one count, while the values have their own, so one
// entry need not mean one vector. Entries are copied as given: their value indices are not checked
// against valueCount.
void GfxDevice::AssignMaterialProperties(const int32_t* names, const GfxPropertyEntry* entries, int count,
                                         const Vector4f* values, int valueCount)
{
    const int n = count > 0 && names && entries ? count : 0;
    const int v = valueCount > 0 && values ? valueCount : 0;
    if (!m_MaterialPropertyNames.Assign(names, names + n) ||
        !m_MaterialPropertyEntries.Assign(entries, entries + n) ||
        !m_MaterialPropertyValues.Assign(values, values + v))
        ClearMaterialProperties();
}

void GfxDevice::ClearMaterialProperties()
{
    m_MaterialPropertyNames.Clear();
    m_MaterialPropertyEntries.Clear();
    m_MaterialPropertyValues.Clear();
}

GpuProgram* GfxDevice::CreateGpuProgram(const core::string& source, CreateGpuProgramOutput& output)
{
    return CreateGpuProgramFromText(source, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::CreateConstantBuffer(int, int) {}

void GfxDevice::RecordFog(int, const ShaderStateValue&, const ShaderStateValue&, const ShaderStateValue&,
                          const ShaderStateColor&, const ShaderLab::PropertySheet*)
{
    LogError(kRecordingNotSupported, __LINE__);
}

void GfxDevice::AddBatchingStats(int batchedTriangles, int batchedVertices, int batchedDrawCalls)
{
    m_Stats.AddBatch(batchedTriangles, batchedVertices, batchedDrawCalls, 0);
}

void GfxDevice::SetRenderTarget(int count, RenderSurfaceHandle* colorSurfaces,
                                RenderSurfaceHandle depthSurface, int mipLevel, int face, uint32_t)
{
    SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face);
}

void GfxDevice::SkipRestoreOfCurrentTarget() {}

void GfxDevice::MarkSurfaceRestoreExpected(RenderSurfaceHandle) {}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

void GfxDevice::SetBackBufferColorSurface(RenderSurfaceHandle surface)
{
    m_BackBufferColor = surface;
}

void GfxDevice::SetBackBufferDepthSurface(RenderSurfaceHandle surface)
{
    m_BackBufferDepth = surface;
}

// Only the upper limit is tested, and each side separately; the last two arguments are ignored.
bool GfxDevice::IsRenderTextureSizeSupported(int width, int height, int, int)
{
    return width <= gGraphicsCaps.maxRenderTextureSize && height <= gGraphicsCaps.maxRenderTextureSize;
}

void GfxDevice::SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) {}

// The increment is atomic, so threads calling at once get different ids. The default
// ReleaseTextureId does nothing, so released ids are not reused.
int GfxDevice::AllocateTextureId()
{
    return AtomicIncrement(&s_TextureIdCounter);
}

void GfxDevice::ReleaseTextureId(int) {}

NativeTexturePtr GfxDevice::AdoptNativeTexture(NativeTexturePtr nativeTex)
{
    return nativeTex;
}

// The pointer type carries a native texture number here, not an address, and only its low 32 bits
// are kept. GetNativeTextureID reads the number back from the same map.
void GfxDevice::RegisterNativeTexture(int textureID, NativeTexturePtr nativeTex)
{
    TextureIdMap::GetGlobal().Insert(textureID, (uint32_t)(uintptr_t)nativeTex);
}

SparseTextureInfo GfxDevice::CreateSparseTexture(int, int, int, int, int)
{
    SparseTextureInfo info = {1, 1};
    return info;
}

void GfxDevice::UploadSparseTextureTile(int, int, int, int, const uint8_t*, int, int) {}

VELTO_FRAME_CODE bool GfxDevice::UsesEndOfFramePresent() const
{
    return true;
}

void GfxDevice::PresentFrameWithFlags(int)
{
    PresentFrame();
}

VELTO_FRAME_CODE bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ReservedA() {}

// Goes with the empty WaitForSyncPoint: without sync points, 0 serves as a handle and waiting on
// it returns at once.
int GfxDevice::CreateSyncPoint()
{
    return 0;
}

int GfxDevice::PeekSyncPoint()
{
    return 0;
}

void GfxDevice::WaitForSyncPoint(int) {}

void GfxDevice::BeginShellEvent(int) {}

void GfxDevice::EndShellEvent(int) {}

void GfxDevice::ReservedB() {}

void GfxDevice::ReservedC() {}

VELTO_FRAME_CODE void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameTiming(GetSecondsNow());
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndFrameTiming(GetSecondsNow());
}

// There is one saved copy, so a second save before RestoreStats overwrites the first; the pair
// does not nest.
void GfxDevice::SaveStats()
{
    m_SavedStats.CopyCountersFrom(m_Stats);
}

void GfxDevice::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
}

void GfxDevice::ReservedD() {}

int GfxDevice::GetDefaultRenderTextureFormat()
{
    return 0;
}

int GfxDevice::GetDefaultHDRRenderTextureFormat()
{
    return 2;
}

int GfxDevice::ReservedE()
{
    return 0;
}

NativeTexturePtr GfxDevice::GetNativeTexturePointer(int)
{
    return nullptr;
}

int GfxDevice::GetNativeTextureID(int textureID)
{
    return (int)TextureIdMap::GetGlobal().QueryNativeTexture(textureID);
}

void GfxDevice::IssuePluginEvent(int eventID)
{
    RunPluginRenderEvents(eventID);
}

int GfxDevice::AllocateComputeBufferId()
{
    return AtomicIncrement(&s_ComputeBufferIdCounter);
}

void GfxDevice::ReleaseComputeBufferId(int) {}

void GfxDevice::SetComputeBufferData(int, const void*, int) {}

void GfxDevice::GetComputeBufferData(int, void*, int) {}

void GfxDevice::CopyComputeBufferCount(int, int, int) {}

void GfxDevice::SetRandomWriteTargetTexture(int, int) {}

void GfxDevice::SetRandomWriteTargetBuffer(int, int) {}

void GfxDevice::ClearRandomWriteTargets() {}

ComputeProgram* GfxDevice::CreateComputeProgram(const uint8_t*, int)
{
    return nullptr;
}

void GfxDevice::DestroyComputeProgram(ComputeProgram*&) {}

void GfxDevice::CreateComputeConstantBuffers(int, const int32_t*, int32_t*) {}

void GfxDevice::DestroyComputeConstantBuffers(int, const int32_t*) {}

void GfxDevice::CreateComputeBuffer(int, int, int, uint32_t) {}

void GfxDevice::DestroyComputeBuffer(int) {}

void GfxDevice::UpdateComputeConstantBuffers(int, const int32_t*, uint32_t, const int32_t*, const uint8_t*,
                                             const int32_t*)
{
}

void GfxDevice::UpdateComputeResources(const ComputeResourceBindings&) {}

void GfxDevice::DispatchComputeProgram(ComputeProgram*, int, int, int) {}

void GfxDevice::DrawProcedural(int, int, int) {}

void GfxDevice::DrawProceduralIndirect(int, int, int) {}

void GfxDevice::SetStereoEye(int) {}

int GfxDevice::ReservedF()
{
    return 0;
}

int GfxDevice::SelectDisplay(int)
{
    return 0;
}

void GfxThreadableDevice::SetShadersMainThread(ShaderLab::SubProgram**, const ShaderLab::PropertySheet*)
{
    LogError("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead", __LINE__);
}

// Needs a current device, since null would be dereferenced. Test GfxDeviceExists first, or take
// the pointer from GetGfxDeviceUnchecked.
GfxDevice& GetGfxDevice()
{
    return *s_GfxDevice;
}

VELTO_FRAME_CODE GfxDevice* GetGfxDeviceUnchecked()
{
    return s_GfxDevice;
}

GfxDevice& GetRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? *s_RealGfxDevice : *s_GfxDevice;
}

bool GfxDeviceExists()
{
    return s_GfxDevice != nullptr;
}

// Only swaps the pointer: the previous device is neither deleted nor notified.
void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice = device;
}

// Null and already registered tables are ignored, so hooks do not run twice. Only the pointer is
// kept, so the table must outlive its registration. One added after InitializeGfxDevice gets no
// deviceCreated call for the existing device.
void AddGfxDeviceLifetimeHooks(const GfxDeviceLifetimeHooks* hooks)
{
    std::vector<const GfxDeviceLifetimeHooks*>& tables = LifetimeHooks();
    if (hooks != nullptr && std::find(tables.begin(), tables.end(), hooks) == tables.end())
        tables.push_back(hooks);
}

void RemoveGfxDeviceLifetimeHooks(const GfxDeviceLifetimeHooks* hooks)
{
    std::vector<const GfxDeviceLifetimeHooks*>& tables = LifetimeHooks();
    tables.erase(std::remove(tables.begin(), tables.end(), hooks), tables.end());
}

void SetPlatformGfxDeviceFactory(GfxDeviceFactory factory)
{
    s_PlatformFactory = factory;
}

bool InitializeGfxDevice()
{
    GfxDevice* device = s_PlatformFactory != nullptr ? s_PlatformFactory() : nullptr;
    // Published before the hooks run, so that deviceCreated can already use GetGfxDevice. Without
    // a factory, or when it returns null, the current device becomes null, the hooks are skipped
    // and the result is false.
    SetGfxDevice(device);
    CheckDeferredLightingSupport();
    if (device != nullptr)
    {
        const std::vector<const GfxDeviceLifetimeHooks*> hooks = LifetimeHooks();
        for (const GfxDeviceLifetimeHooks* table : hooks)
            if (table->deviceCreated != nullptr)
                table->deviceCreated();
    }
    return device != nullptr;
}

// Takes a column-major matrix in OpenGL conventions. Elements are copied one by one and only the
// copy is changed, so outMatrix may be the same array as source.
void ToDeviceProjectionMatrix(float outMatrix[16], const float source[16], bool invertY)
{
    for (int i = 0; i < 16; ++i)
        outMatrix[i] = source[i];
    // A device with OpenGL conventions takes the matrix as it is, and invertY is ignored. With no
    // device at all the conversion below still happens.
    if (GfxDeviceExists() && GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    if (invertY)
    {
        // Elements 1, 5, 9 and 13 form the second row, so this negates clip-space y.
        outMatrix[1] = -outMatrix[1];
        outMatrix[5] = -outMatrix[5];
        outMatrix[9] = -outMatrix[9];
        outMatrix[13] = -outMatrix[13];
    }
    // Depth from -1..1 to 0..1: the third row becomes the average of the third and fourth.
    for (int k = 2; k < 16; k += 4)
        outMatrix[k] = 0.5f * outMatrix[k] + 0.5f * outMatrix[k + 1];
}

// Writes one light into four groups of vectors: light 2 fills slots 2, 10, 18 and 26. The results
// are in view space, so the view matrix must be set first, and the lights set again when it
// changes. An index outside 0 to 7 is ignored.
void SetupVertexLightParams(GfxDevice& device, int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxSupportedVertexLights)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const float* v = values.GetMatrixParam(ShaderLab::kShaderMatView).m_Data;

    values.SetVectorParam(ShaderLab::kShaderVecLight0Diffuse + light,
                          Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]));

    const float px = data.position[0], py = data.position[1], pz = data.position[2];
    Vector4f position;
    // For a directional light, position holds the direction in which the light travels. It is
    // rotated without the translation and negated to point towards the light, with w = 0: under an
    // identity view, (0, -1, 0) becomes (0, 1, 0, 0). Other lights are transformed as points, with
    // w = 1.
    if (data.type == kLightDirectional)
        position = Vector4f(-(v[0] * px + v[4] * py + v[8] * pz), -(v[1] * px + v[5] * py + v[9] * pz),
                            -(v[2] * px + v[6] * py + v[10] * pz), 0.0f);
    else
        position =
            Vector4f(v[0] * px + v[4] * py + v[8] * pz + v[12], v[1] * px + v[5] * py + v[9] * pz + v[13],
                     v[2] * px + v[6] * py + v[10] * pz + v[14], 1.0f);
    values.SetVectorParam(ShaderLab::kShaderVecLight0Position + light, position);

    const float rangeSq = data.range * data.range;
    // The angle decides here, not data.type: a positive spotAngle selects the cone.
    if (data.spotAngle > 0.0f)
    {
        const float dx = data.spotDirection[0], dy = data.spotDirection[1], dz = data.spotDirection[2];
        values.SetVectorParam(ShaderLab::kShaderVecLight0SpotDirection + light,
                              Vector4f(-(v[0] * dx + v[4] * dy + v[8] * dz),
                                       -(v[1] * dx + v[5] * dy + v[9] * dz),
                                       -(v[2] * dx + v[6] * dy + v[10] * dz), 0.0f));
        // spotAngle is the full cone in degrees. For 60 the cosines are those of 30 and 15
        // degrees, about 0.866 and 0.966, and the reciprocal of their difference is about 10.01.
        // For a tiny angle both round to 1, so a zero difference is replaced by a factor of 1 to
        // avoid dividing by it.
        const float angle = (data.spotAngle / 360.0f) * 2.0f * 3.14159265358979323846f;
        const float cosHalf = std::cos(angle * 0.5f);
        const float cosQuarter = std::cos(angle * 0.25f);
        const float spread = cosQuarter - cosHalf;
        values.SetVectorParam(
            ShaderLab::kShaderVecLight0Atten + light,
            Vector4f(cosHalf, spread == 0.0f ? 1.0f : 1.0f / spread, data.quadAtten, rangeSq));
    }
    else
    {
        // No cone: a cosine limit of -1 excludes no direction, and the fixed axis gives the shader
        // a unit vector.
        values.SetVectorParam(ShaderLab::kShaderVecLight0SpotDirection + light,
                              Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        values.SetVectorParam(ShaderLab::kShaderVecLight0Atten + light,
                              Vector4f(-1.0f, 1.0f, data.quadAtten, rangeSq));
    }
}

void ApplyTextureBinding(int unit, int samplerUnit, const TextureBinding& binding)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetRealGfxDevice();
    device.SetTexture(kShaderFragment, unit, samplerUnit, binding.textureID, binding.GetDimension(),
                      binding.mipBias);
    // Fixed-function texture matrices exist for units 0 to 7, so higher units get the texture
    // without a transform.
    if (unit < 8)
        device.SetTextureTransform(unit, binding.GetDimension(), binding.GetTexGenMode(),
                                   binding.IsIdentityMatrix(), binding.matrix);
}

// The kind is compared as a whole, so a combination of flags registers nothing. Passing null
// removes a reloader.
void SetGfxResourceReloader(uint32_t kind, GfxResourceReloader reloader)
{
    if (kind == kReloadTextures)
        s_ReloadTextures = reloader;
    else if (kind == kReloadShaders)
        s_ReloadShaders = reloader;
    else if (kind == kReloadRenderTextures)
        s_ReloadRenderTextures = reloader;
    else if (kind == kReloadGeometry)
        s_ReloadGeometry = reloader;
}

// Here kinds is a mask. The order is fixed, whatever the registration order: textures, shaders,
// render textures, then geometry. Kinds without a reloader are skipped silently.
void ReloadResourcesOfKinds(uint32_t kinds)
{
    if ((kinds & kReloadTextures) && s_ReloadTextures)
        s_ReloadTextures();
    if ((kinds & kReloadShaders) && s_ReloadShaders)
        s_ReloadShaders();
    if ((kinds & kReloadRenderTextures) && s_ReloadRenderTextures)
        s_ReloadRenderTextures();
    if ((kinds & kReloadGeometry) && s_ReloadGeometry)
        s_ReloadGeometry();
}
