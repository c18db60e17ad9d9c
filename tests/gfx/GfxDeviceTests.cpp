/*
 * Exercises what the graphics device base class and the free functions around it do on their own,
 * using test devices that record back-end calls by name in a list. Tests set state through the
 * public interface, then compare the stored shader parameters or the recorded calls with expected
 * values. The current device, the id counters, the texture id map, the plugin callbacks, the
 * device factory and the resource reloaders belong to the process and not to one device. Tests
 * that register callbacks or change limits therefore undo this before they end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/RenderPluginEvents.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
// The only test that takes ids: the counters are process-wide and start where the first device
// finds them.
TEST(GfxDeviceIds, FirstTextureIdIsElevenAndFirstComputeBufferIdIsOne)
{
    // Texture and buffer ids come from separate counters, so taking three textures does not move
    // the first buffer id away from 1.
    TestGfxDevice device;
    EXPECT_EQ(11, device.AllocateTextureId());
    EXPECT_EQ(12, device.AllocateTextureId());
    device.ReleaseTextureId(12); // never reused
    EXPECT_EQ(13, device.AllocateTextureId());
    EXPECT_EQ(1, device.AllocateComputeBufferId());
    EXPECT_EQ(2, device.AllocateComputeBufferId());
}

TEST(GfxDeviceBase, ConstructorStartsFromTheDocumentedState)
{
    TestGfxDevice device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        // The eight light positions start as (1, 0, 0, 0), while the other vectors start at zero.
        const bool isLightPosition =
            i >= ShaderLab::kShaderVecLight0Position && i < ShaderLab::kShaderVecLight0Position + 8;
        EXPECT_EQ(Vector4f(isLightPosition ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f), values.GetVectorParam(i)) << i;
    }
    for (int i = 0; i < kShaderMatCount; ++i)
        for (float element : values.GetMatrixParam(i).m_Data)
            EXPECT_EQ(0.0f, element);
    for (int i = 0; i < kShaderTexEnvCount; ++i)
    {
        const ShaderLab::TexEnv& env = values.GetTexEnvParam(i);
        EXPECT_EQ(0, env.dimension);
        EXPECT_EQ(5, env.declaredDimension);
        EXPECT_EQ(0, env.textureID);
        EXPECT_EQ(0, env.effectiveTextureID);
        EXPECT_EQ(nullptr, env.texture);
        EXPECT_EQ(nullptr, env.ownerSheet);
        EXPECT_EQ(nullptr, env.stValue);
        EXPECT_EQ(1.0f, env.uvScale[0]);
        EXPECT_EQ(1.0f, env.uvScale[1]);
        EXPECT_EQ(0.0f, env.mipBias);
        EXPECT_TRUE(env.matrix.IsIdentity());
        EXPECT_EQ(1, env.identityMatrix);
        EXPECT_EQ(-1, env.matrixProperty);
        EXPECT_EQ(1.0f, env.placement[0]);
        EXPECT_EQ(1.0f, env.placement[1]);
        EXPECT_EQ(0.0f, env.placement[2]);
        EXPECT_EQ(0.0f, env.placement[3]);
        EXPECT_EQ(0, env.texGenMode);
        EXPECT_EQ(-1, env.defaultTexture);
    }
    EXPECT_EQ(Vector4f(), device.GetObjectScaleValue());

    const BuiltinShaderParamIndices& defaults = device.GetDefaultBuiltinParamIndices();
    for (const auto& m : defaults.mat)
    {
        EXPECT_EQ(-1, m.gpuIndex);
        EXPECT_EQ(0, m.rows);
        EXPECT_EQ(0, m.cols);
        EXPECT_EQ(-1, m.cbID);
    }
    EXPECT_EQ(-1, defaults.vec[0].gpuIndex);
    // Compares addresses: each shader type starts out pointing at the one default table, not at a
    // copy of it.
    for (int type = 0; type < kShaderTypeCount; ++type)
        EXPECT_EQ(&defaults, device.GetCurrentBuiltinParamIndices(type));

    EXPECT_FALSE(device.GetInvertProjection());
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_FALSE(device.IsRecording());
    EXPECT_EQ(0, device.GetBackBufferSamples());
    EXPECT_EQ(nullptr, device.GetActiveRenderTexture());
    EXPECT_EQ(nullptr, device.GetBackBufferColorSurface());
    EXPECT_EQ(nullptr, device.GetBackBufferDepthSurface());
    EXPECT_EQ(0u, device.GetMaterialPropertyNames().Size());
    EXPECT_EQ(kMemDynamicArray, device.GetMaterialPropertyNames().Label());
    EXPECT_FALSE(device.GetVBOList().IsInList());
    // The map is global and not a member of the device, but it has to be ready once a device
    // exists, because native textures are registered through it.
    EXPECT_TRUE(TextureIdMap::GetGlobal().IsInitialized());
}

// A back-end that never sets the flag: the base constructor leaves the device not threadable.
TEST(GfxDeviceBase, BaseConstructorLeavesDeviceNotThreadable)
{
    TestMainThreadGfxDevice device;
    EXPECT_FALSE(device.IsThreadable());
}

// The call is repeated with the same value to show that it does nothing the second time; a plain
// sign flip would restore the original matrix and leave the flag wrong.
TEST(GfxDeviceBase, InvertProjectionFlipsOnlyOnChange)
{
    TestGfxDevice device;
    Matrix4x4f& projection = device.GetBuiltinParamValues().GetWritableMatrixParam(ShaderLab::kShaderMatProj);
    // Matrices are column-major, index = column * 4 + row, so 5 and 13 are both in the y row and
    // get negated. Element 0 is in the x row and must stay 3.
    projection.m_Data[5] = 2.0f;
    projection.m_Data[13] = 0.5f;
    projection.m_Data[0] = 3.0f;
    // A reference into the device's values, so the checks below see each change without fetching
    // it again.
    const Vector4f& params =
        device.GetBuiltinParamValues().GetVectorParam(ShaderLab::kShaderVecProjectionParams);

    device.SetInvertProjection(true);
    device.SetInvertProjection(true);
    EXPECT_TRUE(device.GetInvertProjection());
    EXPECT_EQ(-2.0f, projection.m_Data[5]);
    EXPECT_EQ(-0.5f, projection.m_Data[13]);
    EXPECT_EQ(3.0f, projection.m_Data[0]);
    EXPECT_EQ(-1.0f, params.x);

    device.SetInvertProjection(false);
    EXPECT_EQ(2.0f, projection.m_Data[5]);
    EXPECT_EQ(0.5f, projection.m_Data[13]);
    EXPECT_EQ(1.0f, params.x);
}

TEST(GfxDeviceBase, WorldMatrixAndTypeSplitsScaleKindAndMirroring)
{
    struct Case
    {
        int transformType;
        int scaleType;
        bool oddNegative;
    };
    // The low two bits of the type are the kind of scale, and the bit worth 4 marks an odd number
    // of negative axes. Type 5 = 4 + 1 therefore gives scale 1 with mirroring, and 7 = 4 + 3 gives
    // scale 3 with mirroring.
    const Case cases[] = {{5, 1, true}, {2, 2, false}, {0, 0, false}, {4, 0, true}, {7, 3, true}};
    for (const Case& c : cases)
    {
        TestGfxDevice device;
        float matrix[16];
        for (int i = 0; i < 16; ++i)
            matrix[i] = float(i + 1);
        device.SetWorldMatrixAndType(matrix, c.transformType);
        // A fatal check, since the next lines index into the list.
        ASSERT_EQ(2u, device.calls.size());
        EXPECT_EQ("SetWorldMatrix", device.calls[0]);
        EXPECT_EQ("SetWindingFromType", device.calls[1]);
        EXPECT_EQ(c.scaleType, device.windingScaleType) << c.transformType;
        EXPECT_EQ(c.oddNegative, device.windingOddNegative) << c.transformType;
        EXPECT_EQ(16.0f, device.worldMatrix[15]);
    }
}

TEST(GfxDeviceBase, RenderTextureSizeLimitIsInclusive)
{
    TestGfxDevice device;
    // The limits are global, so the old value is put back at the end. The checks in between are
    // non-fatal, so a failure does not skip that step.
    const int saved = gGraphicsCaps.maxRenderTextureSize;
    gGraphicsCaps.maxRenderTextureSize = 64;
    EXPECT_TRUE(device.IsRenderTextureSizeSupported(64, 64, kTexDim2D, 0));
    EXPECT_TRUE(device.IsRenderTextureSizeSupported(1, 64, kTexDim2D, 0));
    EXPECT_FALSE(device.IsRenderTextureSizeSupported(65, 64, kTexDim2D, 0));
    EXPECT_FALSE(device.IsRenderTextureSizeSupported(64, 65, kTexDim2D, 0));
    // Width and height are tested separately against 64: exactly 64 passes, and 65 in either one
    // is refused.
    gGraphicsCaps.maxRenderTextureSize = saved;
}

TEST(GfxDeviceBase, NativeTexturesGoThroughTheTextureIdMap)
{
    TestGfxDevice device;
    const int id = 700001; // far from the ids the counter hands out
    // An id the map does not know reads as 0, not as an error.
    EXPECT_EQ(0, device.GetNativeTextureID(id));
    device.RegisterNativeTexture(id, reinterpret_cast<NativeTexturePtr>(uintptr_t(42)));
    EXPECT_EQ(42, device.GetNativeTextureID(id));
    // Registering the same id again replaces the earlier entry, so 43 takes the place of 42. The
    // pointers are just numbers in pointer form and do not refer to real textures.
    device.RegisterNativeTexture(id, reinterpret_cast<NativeTexturePtr>(uintptr_t(43)));
    EXPECT_EQ(43, device.GetNativeTextureID(id));
    // The base has no native pointers of its own; the back-ends answer from the map.
    EXPECT_EQ(nullptr, device.GetNativeTexturePointer(id));
    // The map outlives this device, so the entry is removed here; otherwise it would still be
    // there for later tests.
    EXPECT_TRUE(TextureIdMap::GetGlobal().Erase(id));
    EXPECT_EQ(0, device.GetNativeTextureID(id));
}

TEST(GfxDeviceBase, DefaultsOfOperationsTheBackEndsLack)
{
    TestGfxDevice device;
    NativeTexturePtr handle = reinterpret_cast<NativeTexturePtr>(uintptr_t(9));
    // The base hands the native handle back unchanged.
    EXPECT_EQ(handle, device.AdoptNativeTexture(handle));
    const SparseTextureInfo tile = device.CreateSparseTexture(20, 256, 256, 4, 1);
    EXPECT_EQ(1, tile.tileWidth);
    EXPECT_EQ(1, tile.tileHeight);
    EXPECT_EQ(0, device.GetDefaultRenderTextureFormat());
    EXPECT_EQ(2, device.GetDefaultHDRRenderTextureFormat());
    EXPECT_TRUE(device.UsesEndOfFramePresent());
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_EQ(0, device.CreateSyncPoint());
    EXPECT_EQ(0, device.PeekSyncPoint());
    EXPECT_EQ(0, device.SelectDisplay(1));
    EXPECT_EQ(0, device.ReservedE());
    EXPECT_EQ(0, device.ReservedF());
    EXPECT_FALSE(device.GetSRGBWrite());
    device.SetWireframe(true);
    // The base ignores the wireframe setting, so the getter still says false after it was switched
    // on.
    EXPECT_FALSE(device.GetWireframe());
    EXPECT_EQ(nullptr, device.CreateComputeProgram(nullptr, 0));

    device.SetMaxQueuedFrames(3);
    EXPECT_EQ(3, device.GetMaxQueuedFrames());
    device.SetObjectScale(2.5f);
    // The scale is stored in w, and the other three components stay zero.
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 2.5f), device.GetObjectScaleValue());

    RenderSurfaceHandle color = reinterpret_cast<RenderSurfaceHandle>(uintptr_t(0x10));
    RenderSurfaceHandle depth = reinterpret_cast<RenderSurfaceHandle>(uintptr_t(0x20));
    device.SetBackBufferColorSurface(color);
    device.SetBackBufferDepthSurface(depth);
    EXPECT_EQ(color, device.GetBackBufferColorSurface());
    EXPECT_EQ(depth, device.GetBackBufferDepthSurface());

    // Drops the calls recorded by the steps above, so the list compared below holds just the next
    // four operations.
    device.calls.clear();
    device.PresentFrameWithFlags(0);
    device.SetRenderTarget(1, &color, depth, 0, 0, 0xFFu);
    device.BeforePluginEvent();
    device.AfterPluginEvent();
    // These base versions forward to simpler operations: the flags are dropped for a plain
    // present, one colour surface becomes a render target list of length 1, and both plugin
    // brackets invalidate the cached state.
    const std::vector<std::string> expected = {"PresentFrame", "SetRenderTargets", "InvalidateState",
                                               "InvalidateState"};
    EXPECT_EQ(expected, device.calls);
    EXPECT_EQ(1, device.renderTargetCount);
}

TEST(GfxDeviceBase, RecordingOperationsReportThatRecordingIsUnsupported)
{
    TestGfxDevice device;
    LogRecorder log;
    const ShaderStateValue value = {1.0f, -1};
    const ShaderStateColor color = {{{0, -1}, {0, -1}, {0, -1}, {1, -1}}, -1};
    device.RecordBlendState(nullptr, value, nullptr);
    device.RecordMaterial(color, color, color, color, value, nullptr);
    device.RecordColor(color, nullptr);
    device.RecordFog(1, value, value, value, color, nullptr);
    // Each of the four operations must log one error of its own and leave the back-end untouched.
    // The count is a fatal check, so the loop cannot pass by running over an empty log.
    ASSERT_EQ(4u, log.entries.size());
    for (const LogRecorder::Entry& entry : log.entries)
    {
        EXPECT_EQ("GfxDevice does not support recording", entry.message);
        EXPECT_EQ(kLogTypeError, entry.logType);
    }
    EXPECT_TRUE(device.calls.empty());
}

TEST(GfxDeviceBase, MainThreadShadersAreRefusedOnAThreadableDevice)
{
    TestGfxDevice device;
    LogRecorder log;
    // The array holds null for each shader type; the call has to be refused without needing a
    // program.
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    device.SetShadersMainThread(programs, nullptr);
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead",
              log.entries[0].message);
    EXPECT_TRUE(device.calls.empty());
}

// Counts destructions through a reference to the test's counter. Its destructor overrides the one
// of GpuProgram, so deleting it through a base pointer reaches this code.
struct CountedProgram : GpuProgram
{
    explicit CountedProgram(int& destroyed) : destroyed(destroyed) {}
    ~CountedProgram() override { ++destroyed; }
    int& destroyed;
};

TEST(GfxDeviceBase, DestroyGpuProgramDeletesThroughTheVirtualDestructor)
{
    TestGfxDevice device;
    int destroyed = 0;
    device.DestroyGpuProgram(new CountedProgram(destroyed));
    EXPECT_EQ(1, destroyed);
    // Null is accepted and destroys nothing, so the count stays at 1.
    device.DestroyGpuProgram(nullptr);
    EXPECT_EQ(1, destroyed);
}

TEST(GfxDeviceBase, DestructionUnlinksVertexBuffersWithoutDeletingThem)
{
    // Declared outside the inner scope so that they outlive the device. The links are stored in
    // the elements themselves, so if the device left them linked, they would point into a list
    // head that no longer exists.
    ListElement first, second;
    {
        TestGfxDevice device;
        // Inserting before the list head appends, so first follows the head and second ends up
        // just before it.
        first.InsertBefore(device.GetVBOList());
        second.InsertBefore(device.GetVBOList());
        EXPECT_EQ(&first, device.GetVBOList().GetNext());
        EXPECT_EQ(&second, device.GetVBOList().GetPrev());
    }
    EXPECT_FALSE(first.IsInList());
    EXPECT_FALSE(second.IsInList());
}

TEST(GfxDeviceGetters, CurrentAndRealDeviceAreTheSame)
{
    TestGfxDevice device;
    {
        // Makes the device current for this block; the getters take no argument and read the
        // process-wide pointer.
        ScopedGfxDevice scope(device);
        EXPECT_TRUE(GfxDeviceExists());
        EXPECT_EQ(&device, GetGfxDeviceUnchecked());
        EXPECT_EQ(&device, &GetGfxDevice());
        EXPECT_EQ(&device, &GetRealGfxDevice());
    }
    SetGfxDevice(nullptr);
    EXPECT_FALSE(GfxDeviceExists());
}

// The factory is a plain function pointer and cannot capture anything, so the device it should
// return is passed through this static. Null stands for a platform that cannot make one.
TestGfxDevice* s_FactoryDevice = nullptr;
GfxDevice* MakeFactoryDevice()
{
    return s_FactoryDevice;
}

TEST(GfxDeviceGetters, InitializeGfxDevicePublishesWhatThePlatformMakes)
{
    // Without a factory, initialization fails and leaves no current device.
    SetPlatformGfxDeviceFactory(nullptr);
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(GfxDeviceExists());

    TestGfxDevice device;
    s_FactoryDevice = &device;
    SetPlatformGfxDeviceFactory(&MakeFactoryDevice);
    EXPECT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(&device, GetGfxDeviceUnchecked());

    // A level the platform cannot serve gives no device, and the old one is not kept.
    s_FactoryDevice = nullptr;
    // This also clears the published pointer, which referred to the local device, before that
    // device goes out of scope.
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(GfxDeviceExists());
    SetPlatformGfxDeviceFactory(nullptr);
}

// Points at the device's own call list while the plugin test runs, so callback entries and device
// calls end up in one sequence and their order can be compared. The callbacks use it without a
// null check, so it must be set before an event is issued.
std::vector<std::string>* s_PluginTrace = nullptr;
void PluginA(int eventID)
{
    s_PluginTrace->push_back("A " + std::to_string(eventID));
}
void PluginB(int eventID)
{
    s_PluginTrace->push_back("B " + std::to_string(eventID));
}

// Each callback gets its own pair of state invalidations, so the second plugin does not start from
// state the first one left behind. A is registered twice but runs once, at its first place.
TEST(GfxDevicePlugins, EventsRunInRegistrationOrderBetweenTheDeviceBrackets)
{
    TestGfxDevice device;
    s_PluginTrace = &device.calls;
    RegisterRenderPluginEventCallback(&PluginA);
    RegisterRenderPluginEventCallback(&PluginB);
    RegisterRenderPluginEventCallback(&PluginA); // entered once

    // No device: nothing runs.
    SetGfxDevice(nullptr);
    device.IssuePluginEvent(3);
    EXPECT_TRUE(device.calls.empty());

    {
        ScopedGfxDevice scope(device);
        device.IssuePluginEvent(7);
    }
    const std::vector<std::string> expected = {"InvalidateState", "A 7", "InvalidateState",
                                               "InvalidateState", "B 7", "InvalidateState"};
    EXPECT_EQ(expected, device.calls);
    // The callbacks are registered for the whole process, so they are removed before the trace
    // pointer they write through is reset.
    ClearRenderPluginEventCallbacks();
    s_PluginTrace = nullptr;
}

// Builds a light at (1, 2, 3) pointing along +z with range 10. The position's w is 0 for a
// directional light, so a translation cannot move it, and 1 otherwise. Attenuation is 25 / range
// squared = 0.25, or 0 for a directional light. The tests pass -1 as the spot angle for lights
// that are not spots.
GfxVertexLight MakeLight(int type, float spotAngle)
{
    GfxVertexLight light = {};
    light.position[0] = 1.0f;
    light.position[1] = 2.0f;
    light.position[2] = 3.0f;
    light.position[3] = type == kLightDirectional ? 0.0f : 1.0f;
    light.spotDirection[0] = 0.0f;
    light.spotDirection[1] = 0.0f;
    light.spotDirection[2] = 1.0f;
    light.color[0] = 0.5f;
    light.color[1] = 0.25f;
    light.color[2] = 1.0f;
    light.color[3] = 1.0f;
    light.range = 10.0f;
    light.quadAtten = type == kLightDirectional ? 0.0f : 25.0f / 100.0f;
    light.spotAngle = spotAngle;
    light.type = type;
    return light;
}

// Gives each test a fresh device with a known view matrix, since light positions and directions
// are stored after transformation by the view.
class VertexLightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // View: translate by (10, 20, 30) and swap x and y, so rotation and translation both show.
        Matrix4x4f& view = device.GetBuiltinParamValues().GetWritableMatrixParam(ShaderLab::kShaderMatView);
        // In column-major order this maps (x, y, z) to (y + 10, x + 20, z + 30). Elements 0, 1, 4
        // and 5 do the swap, and 12 to 14 hold the translation.
        view.SetIdentity();
        view.m_Data[0] = 0.0f;
        view.m_Data[1] = 1.0f;
        view.m_Data[4] = 1.0f;
        view.m_Data[5] = 0.0f;
        view.m_Data[12] = 10.0f;
        view.m_Data[13] = 20.0f;
        view.m_Data[14] = 30.0f;
    }
    const Vector4f& Vec(int index) const { return device.GetBuiltinParamValues().GetVectorParam(index); }

    TestGfxDevice device;
};

// The point (1, 2, 3) becomes (2 + 10, 1 + 20, 3 + 30) = (12, 21, 33). The attenuation vector
// holds -1 and 1 in place of the spot terms, then the quadratic factor 0.25 and the squared range
// 100.
TEST_F(VertexLightTest, PointLightIsTransformedWithTranslation)
{
    SetupVertexLightParams(device, 2, MakeLight(kLightPoint, -1.0f));
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 1.0f, 1.0f), Vec(ShaderLab::kShaderVecLight0Diffuse + 2));
    EXPECT_EQ(Vector4f(12.0f, 21.0f, 33.0f, 1.0f), Vec(ShaderLab::kShaderVecLight0Position + 2));
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 1.0f, 0.0f), Vec(ShaderLab::kShaderVecLight0SpotDirection + 2));
    EXPECT_EQ(Vector4f(-1.0f, 1.0f, 0.25f, 100.0f), Vec(ShaderLab::kShaderVecLight0Atten + 2));
}

// With w = 0 the translation drops out: (1, 2, 3) is swapped to (2, 1, 3) and then negated. Slot 7
// is the last one, so this also covers the upper end of the range.
TEST_F(VertexLightTest, DirectionalLightIsRotatedAndNegated)
{
    SetupVertexLightParams(device, 7, MakeLight(kLightDirectional, -1.0f));
    EXPECT_EQ(Vector4f(-2.0f, -1.0f, -3.0f, 0.0f), Vec(ShaderLab::kShaderVecLight0Position + 7));
    EXPECT_EQ(Vector4f(-1.0f, 1.0f, 0.0f, 100.0f), Vec(ShaderLab::kShaderVecLight0Atten + 7));
}

// The angle decides as well as the type: a spot of zero degrees gets the same -1 and 1 as a point
// light, and its direction stays at the fixed (0, 0, 1, 0) instead of being transformed.
TEST_F(VertexLightTest, SpotOfZeroDegreesTakesTheNonSpotValues)
{
    SetupVertexLightParams(device, 0, MakeLight(kLightSpot, 0.0f));
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 1.0f, 0.0f), Vec(ShaderLab::kShaderVecLight0SpotDirection));
    EXPECT_EQ(Vector4f(-1.0f, 1.0f, 0.25f, 100.0f), Vec(ShaderLab::kShaderVecLight0Atten));
}

TEST_F(VertexLightTest, SpotOfNinetyDegreesUsesHalfAndQuarterAngleCosines)
{
    SetupVertexLightParams(device, 1, MakeLight(kLightSpot, 90.0f));
    const Vector4f& atten = Vec(ShaderLab::kShaderVecLight0Atten + 1);
    // For 90 degrees, c1 is the cosine of the half angle 45, about 0.7071, and c2 that of the
    // quarter angle 22.5, about 0.9239. The second attenuation term is then 1 / 0.2168, about
    // 4.61; the reciprocal enlarges rounding errors, hence its wider tolerance.
    const float c1 = std::cos(3.14159265f / 4.0f);
    const float c2 = std::cos(3.14159265f / 8.0f);
    EXPECT_NEAR(c1, atten.x, 1e-6f);
    EXPECT_NEAR(1.0f / (c2 - c1), atten.y, 1e-4f);
    EXPECT_EQ(0.25f, atten.z);
    EXPECT_EQ(100.0f, atten.w);
    // Direction (0, 0, 1) rotated by the view (z unchanged) and negated.
    EXPECT_EQ(Vector4f(-0.0f, -0.0f, -1.0f, 0.0f), Vec(ShaderLab::kShaderVecLight0SpotDirection + 1));
}

TEST_F(VertexLightTest, LightIndexOutsideTheEightSlotsChangesNothing)
{
    SetupVertexLightParams(device, 8, MakeLight(kLightPoint, -1.0f));
    SetupVertexLightParams(device, -1, MakeLight(kLightPoint, -1.0f));
    // Index 8 would land in the first light position.
    EXPECT_EQ(Vector4f(1.0f, 0.0f, 0.0f, 0.0f), Vec(ShaderLab::kShaderVecLight0Position));
    // Index -1 would put its position one slot before the first light position, which is the last
    // diffuse colour, so that slot must still be zero.
    EXPECT_EQ(Vector4f(), Vec(ShaderLab::kShaderVecLight0Diffuse + 7));
}

TEST(DeviceProjection, OpenGLTextureCoordsKeepTheMatrixWhateverInvertYSays)
{
    TestGfxDevice device(true, true);
    // ToDeviceProjectionMatrix takes no device argument and follows the conventions of the current
    // one, so the device has to be installed first.
    ScopedGfxDevice scope(device);
    float source[16], out[16];
    for (int i = 0; i < 16; ++i)
        source[i] = float(i + 1);
    for (bool invertY : {false, true})
    {
        ToDeviceProjectionMatrix(out, source, invertY);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(source[i], out[i]);
    }
}

// In each column the y element is negated and depth becomes 0.5 * z + 0.5 * w, which takes clip
// depth from -w..w to 0..w. The first column (1, 2, 3, 4) turns into (1, -2, 3.5, 4).
TEST(DeviceProjection, OtherDevicesFlipYAndMapDepthToZeroOne)
{
    TestGfxDevice device(true, false);
    ScopedGfxDevice scope(device);
    float source[16], out[16];
    for (int i = 0; i < 16; ++i)
        source[i] = float(i + 1);

    ToDeviceProjectionMatrix(out, source, true);
    const float expected[16] = {1, -2,  0.5f * 3 + 0.5f * 4,   4,  5,  -6,  0.5f * 7 + 0.5f * 8,   8,
                                9, -10, 0.5f * 11 + 0.5f * 12, 12, 13, -14, 0.5f * 15 + 0.5f * 16, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], out[i]) << i;

    // Without the flip, y keeps its sign but the depth mapping still applies, so the two steps are
    // independent.
    ToDeviceProjectionMatrix(out, source, false);
    EXPECT_EQ(2.0f, out[1]);
    EXPECT_EQ(3.5f, out[2]);
}

// Unit 7 is the last one that gets a texture transform after its texture; unit 8 gets the texture
// alone.
TEST(TextureBindings, UnitsBelowEightAlsoGetTheirTextureTransform)
{
    TestGfxDevice device;
    ScopedGfxDevice scope(device);
    TextureBinding binding = {};
    binding.textureID = 31;
    binding.mipBias = -0.5f;
    // One word packs the dimension, the texture generation mode and the identity-matrix bit. They
    // are unpacked again for the transform call, where the 3 and the final 1 are the mode and the
    // bit.
    binding.flags = kTexDimCUBE | (3 << TextureBinding::kTexGenShift) | TextureBinding::kIdentityMatrixBit;

    ApplyTextureBinding(7, 7, binding);
    ApplyTextureBinding(8, 8, binding);
    const std::vector<std::string> expected = {"SetTexture 2 7 7 31 4", "SetTextureTransform 7 4 3 1",
                                               "SetTexture 2 8 8 31 4"};
    EXPECT_EQ(expected, device.calls);
    // The bias is not part of the recorded strings, so it is checked through the last texture set
    // the device kept.
    EXPECT_EQ(-0.5f, device.lastTextureSet.mipBias);
}

// Reloaders are plain functions without arguments, so they report through these counters. The
// counts add up over the whole test and are not reset between steps.
int s_TexturesReloaded = 0, s_ShadersReloaded = 0, s_RenderTexturesReloaded = 0;
void ReloadTextures()
{
    ++s_TexturesReloaded;
}
void ReloadShaders()
{
    ++s_ShadersReloaded;
}
void ReloadRenderTextures()
{
    ++s_RenderTexturesReloaded;
}

TEST(ResourceReload, KindsSelectTheReloaders)
{
    SetGfxResourceReloader(kReloadTextures, &ReloadTextures);
    SetGfxResourceReloader(kReloadShaders, &ReloadShaders);
    SetGfxResourceReloader(kReloadRenderTextures, &ReloadRenderTextures);
    // The argument is a set of kinds, and only the reloaders of the kinds in it run.
    ReloadResourcesOfKinds(kReloadShaders);
    EXPECT_EQ(0, s_TexturesReloaded);
    EXPECT_EQ(1, s_ShadersReloaded);
    EXPECT_EQ(0, s_RenderTexturesReloaded);

    ReloadResourcesOfKinds(kReloadAll);
    EXPECT_EQ(1, s_TexturesReloaded);
    // Shaders stand at 2 because they were reloaded by the single-kind call and again by this one.
    EXPECT_EQ(2, s_ShadersReloaded);
    EXPECT_EQ(1, s_RenderTexturesReloaded);

    // The reloaders are registered for the whole process; setting null removes each one, so later
    // tests do not call into these functions.
    SetGfxResourceReloader(kReloadTextures, nullptr);
    SetGfxResourceReloader(kReloadShaders, nullptr);
    SetGfxResourceReloader(kReloadRenderTextures, nullptr);
    ReloadResourcesOfKinds(kReloadAll); // nothing registered: nothing happens
    EXPECT_EQ(1, s_TexturesReloaded);
}
} // namespace
