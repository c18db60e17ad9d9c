// The render loops' building blocks without GL: render settings' fog and ambient, the built-in
// time values, the record split and sorts, LOD-fade keywords, lightmap keywords, the batch
// renderer's runs and the index helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
// SetAmbient copies the four floats it is handed, so a test can read them after the call returns.
// `last` stays empty until the first upload, which is why the tests assert its size is 4 before
// indexing it.
class AmbientDevice : public TestGfxDevice
{
public:
    void SetAmbient(const float* ambient) override { last.assign(ambient, ambient + 4); }
    std::vector<float> last;
};

// Makes its own device the global one for the length of a block. The destructor body runs before
// the member is destroyed, so the global pointer is cleared while the device still exists.
class DeviceScope
{
public:
    DeviceScope() { SetGfxDevice(&device); }
    ~DeviceScope() { SetGfxDevice(nullptr); }
    AmbientDevice device;
};

// The host takes plain function pointers, which cannot carry state, so the tests steer the clock
// through these two variables.
double s_Time = 0.0;
float s_Delta = 0.02F;
double TestTime()
{
    return s_Time;
}
float TestDelta()
{
    return s_Delta;
}
// TestDelta fills two slots, so one variable drives both deltas.
const RenderingHost kTestHost = {&TestTime, &TestDelta, &TestDelta, nullptr};

// Creation goes through the class ID, so the callers run EnsureCameraClassesInitialized first.
// Reset supplies the defaults that the fog and ambient expectations rest on. The caller owns the
// result and ends it with DestroyObjectChecked.
RenderSettings* NewRenderSettings()
{
    RenderSettings* settings =
        static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::GetClassIDStatic()));
    settings->Reset();
    return settings;
}
} // namespace

TEST(RenderSettingsTest, FogOnWithModeZeroIsFogOff)
{
    EnsureCameraClassesInitialized();
    DeviceScope scope;
    RenderSettings* settings = NewRenderSettings();
    settings->SetFogMode(0);
    settings->SetFog(true);
    // Held by reference, so the later checks see what the setters write without fetching it again.
    const BuiltinShaderParamValues& values = scope.device.GetBuiltinParamValues();
    // With mode 0 the enabled flag alone changes nothing visible: fog is pushed out to
    // 10000..20000 with zero density.
    EXPECT_EQ(10000.0F, values.GetVectorParam(ShaderLab::kShaderVecFogStart).x);
    EXPECT_EQ(20000.0F, values.GetVectorParam(ShaderLab::kShaderVecFogEnd).w);
    EXPECT_EQ(0.0F, values.GetVectorParam(ShaderLab::kShaderVecFogDensity).y);
    EXPECT_EQ(0, GetDefaultFogMode());
    // SetFog is not called again. Changing the mode while fog is enabled must by itself push the
    // 0..300 range and the new default mode.
    settings->SetFogMode(1);
    EXPECT_EQ(0.0F, values.GetVectorParam(ShaderLab::kShaderVecFogStart).x);
    EXPECT_EQ(300.0F, values.GetVectorParam(ShaderLab::kShaderVecFogEnd).x);
    EXPECT_EQ(1, GetDefaultFogMode());

    // Setters keep what they get; the consistency check clamps.
    settings->SetFogDensity(1.5F);
    EXPECT_EQ(1.5F, settings->GetFogDensity());
    settings->CheckConsistency();
    EXPECT_EQ(1.0F, settings->GetFogDensity());

    settings->SetupAmbient();
    ASSERT_EQ(4u, scope.device.last.size());
    // SetupAmbient uploads half of each component, alpha included, so 0.1 and 0.5 stand for a
    // default colour of 0.2 with alpha 1.
    EXPECT_FLOAT_EQ(0.1F, scope.device.last[0]);
    EXPECT_FLOAT_EQ(0.5F, scope.device.last[3]);
    DestroyObjectChecked(settings);
}

// In linear space the ambient goes up through the core's sRGB curve, alpha untouched.
TEST(RenderSettingsTest, GammaToLinearCurve)
{
    EnsureCameraClassesInitialized();
    DeviceScope scope;
    SetColorSpaceForDeviceProvider([]() { return int(kLinearColorSpace); });
    RenderSettings* settings = NewRenderSettings();
    // Each channel lands on a different piece of the curve: 0.5 on the power segment, 0.04 on the
    // linear one (0.04 / 12.92), and 2.0 above one, where a plain power of 2.4 applies and gives
    // about 5.28 before halving.
    settings->SetAmbientLight(ColorRGBAf(0.5F, 0.04F, 2.0F, 0.8F));
    settings->SetupAmbient();
    // Cleared before the first assertion, because a failing ASSERT returns at once and would leave
    // later tests in linear space.
    SetColorSpaceForDeviceProvider(nullptr);
    ASSERT_EQ(4u, scope.device.last.size());
    EXPECT_NEAR(0.214F * 0.5F, scope.device.last[0], 0.001F);
    EXPECT_FLOAT_EQ(0.04F / 12.92F * 0.5F, scope.device.last[1]);
    EXPECT_FLOAT_EQ(std::pow(2.0F, 2.4F) * 0.5F, scope.device.last[2]);
    // Exact equality ties the upload to the shared conversion function, while the tolerance check
    // above pins that function's value to about 0.214.
    EXPECT_EQ(GammaToLinearSpace(0.5F) * 0.5F, scope.device.last[0]);
    EXPECT_EQ(0.4F, scope.device.last[3]);
    DestroyObjectChecked(settings);
}

TEST_F(CameraTest, BuiltinTimeValues)
{
    DeviceScope scope;
    SetRenderingHost(&kTestHost);
    Camera* camera = NewCamera();
    const BuiltinShaderParamValues& values = scope.device.GetBuiltinParamValues();
    s_Time = 40.0;
    camera->SetCameraShaderProps();
    const Vector4f time = values.GetVectorParam(ShaderLab::kShaderVecTime);
    // The four components are t/20, t, 2t and 3t, so 40 seconds gives 2, 40, 80 and 120.
    EXPECT_EQ(2.0F, time.x);
    EXPECT_EQ(40.0F, time.y);
    EXPECT_EQ(80.0F, time.z);
    EXPECT_EQ(120.0F, time.w);
    EXPECT_FLOAT_EQ(std::sin(40.0F), values.GetVectorParam(ShaderLab::kShaderVecSinTime).w);
    struct
    {
        // The delta is clamped to 0.005..0.2 and the inverse is taken afterwards: 0.001 becomes
        // 0.005 and yields 200, not 1000.
        float dt, clamped, inverse;
    } const cases[] = {{0.001F, 0.005F, 200.0F}, {0.5F, 0.2F, 5.0F}};
    for (const auto& c : cases)
    {
        s_Delta = c.dt;
        camera->SetCameraShaderProps();
        const Vector4f delta = values.GetVectorParam(ShaderLab::kShaderVecDeltaTime);
        EXPECT_FLOAT_EQ(c.clamped, delta.x) << c.dt;
        EXPECT_FLOAT_EQ(c.inverse, delta.y) << c.dt;
    }
    SetRenderingHost(nullptr);
}

TEST(LODFadeTest, OnlyExactly0999TurnsTheKeywordOff)
{
    TestGfxDevice device;
    struct
    {
        float fade;
        // 0.998 sits right beside the special value and 0 lies at the far end; both keep the
        // keyword on, so this is an equality test and not a threshold.
        bool on;
    } const cases[] = {{0.999F, false}, {0.998F, true}, {0.0F, true}};
    for (const auto& c : cases)
    {
        SetLODFadeBuiltins(device, c.fade, 0.5F);
        EXPECT_EQ(c.on, GlobalShaderKeywords.IsEnabled(GetLODFadeKeyword())) << c.fade;
        EXPECT_EQ(c.fade, device.GetObjectScaleValue().z);
        EXPECT_EQ(0.5F, device.GetObjectScaleValue().w);
    }
}

TEST(LightmapKeywordsTest, NoLightmapSwitchesTheOffKeywords)
{
    DeviceScope scope;
    const float st[4] = {1.0F, 1.0F, 0.0F, 0.0F};
    // Switched on beforehand so that the last checks prove the call clears it, rather than that it
    // was never set.
    GlobalShaderKeywords.Enable(GetShaderKeywordIndex("LIGHTMAP_ON"));
    EXPECT_FALSE(SetupLightmaps(nullptr, 255, st, false));
    EXPECT_TRUE(GlobalShaderKeywords.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_OFF")));
    EXPECT_TRUE(GlobalShaderKeywords.IsEnabled(GetShaderKeywordIndex("DIRLIGHTMAP_OFF")));
    EXPECT_FALSE(GlobalShaderKeywords.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_ON")));
    EXPECT_FALSE(GlobalShaderKeywords.IsEnabled(GetShaderKeywordIndex("DIRLIGHTMAP_ON")));
}

TEST(BatchIndicesTest, StripsJoinWithDegenerateIndices)
{
    uint16_t dest[16] = {0, 1, 2};
    int count = 3;
    const uint16_t more[] = {3, 4, 5};
    AppendIndices(dest, count, more, 3, true);
    // Joining repeats the old last index 2 and the new first index 3, then copies 3, 4, 5 and
    // repeats 5. The append therefore takes 2 + 3 + 1 = 6 entries and moves the count from 3 to 9;
    // `dest` needs room for the extra ones.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 3, 3, 4, 5, 5}), std::vector<uint16_t>(dest, dest + count));
    // A fresh count of 3 writes over the joined part again; without strips only the three source
    // indices are added.
    int plain = 3;
    AppendIndices(dest, plain, more, 3, false);
    EXPECT_EQ(6, plain);
}

namespace
{
// Records which renderer draws what: direct draws by renderer, batch draws by run length.
std::vector<int> s_Draws;
// Both logs live as long as the program and are compared whole, so a test using them has to start
// with them empty.
std::vector<int> s_Batches;

// Render logs the renderer's ID instead of drawing, so the log shows order, omissions and repeats.
class RecordingRenderer : public BaseRenderer
{
public:
    RecordingRenderer(int type, int id) : BaseRenderer(type), m_ID(id) {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    void Render(int, const VertexChannelBindings&) override { s_Draws.push_back(m_ID); }

private:
    int m_ID;
};

// Keeps only the run length; the instances and channels are ignored.
void RecordBatch(const BatchInstanceData*, int count, const VertexChannelBindings&)
{
    s_Batches.push_back(count);
}
} // namespace

TEST(BatchRendererTest, RunsOfOneKindBatchAndOthersDrawAlone)
{
    DeviceScope scope;
    // Batch functions are registered so that a wrongly formed batch would appear in s_Batches.
    SetBatchDrawFunction(kRendererMesh, &RecordBatch);
    SetBatchDrawFunction(kRendererSprite, &RecordBatch);
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    Matrix4x4f identity;
    identity.SetIdentity();
    // Plain base renderers are no components: even meshes draw at once.
    RecordingRenderer intermediate(kRendererIntermediate, 9);
    {
        // The inner block destroys the batch renderer before the logs are checked, so a draw made
        // by its destructor would count too. The renderer is declared outside and outlives it.
        BatchRenderer batch;
        batch.Add(&intermediate, 0, &channels, identity, 0);
        batch.Flush();
    }
    // Exactly one entry: the draw is neither lost nor repeated between Add and Flush.
    EXPECT_EQ((std::vector<int>{9}), s_Draws);
    EXPECT_TRUE(s_Batches.empty());
    SetBatchDrawFunction(kRendererMesh, nullptr);
    SetBatchDrawFunction(kRendererSprite, nullptr);
    s_Draws.clear();
}

TEST(RenderPassSortTest, OpaqueNearerFirstTransparentFartherFirst)
{
    VisibleNode node;
    RenderObjectData objects[2] = {};
    for (RenderObjectData& o : objects)
    {
        o.queue = 2000;
        o.node = &node;
    }
    // Distances are negated squared distances: the larger is nearer.
    objects[0].distance = -100.0F;
    // Object 0 is 10 units away and object 1 is 1 unit away.
    objects[1].distance = -1.0F;
    // The packed values match, so only the object data can decide the order.
    RenderPassRecord passes[2] = {{0, 1u << 24}, {1, 1u << 24}};
    IntroSortPasses(passes, 2, &OpaquePassLess, objects);
    EXPECT_EQ(1, passes[0].objectIndex);
    // Starts from the opaque result, so the comparator has to swap the two records to pass.
    IntroSortPasses(passes, 2, &TransparentPassLess, objects);
    EXPECT_EQ(0, passes[0].objectIndex);
}

// The keyed sort of the forward lists gives the introsort's order: negative and positive sorting
// halves and queues, equal and signed-zero distances, several passes of one object, and a distance
// that is not a number (which the keys cannot order).
TEST(RenderPassSortTest, KeyedSortGivesTheIntroSortsOrder)
{
    std::vector<RenderObjectData> objects(600);
    VisibleNode node;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        objects[i] = RenderObjectData();
        objects[i].node = &node;
        // The remainder runs 0, 2, 1, giving queues -5, 2002 and 2001. Every object with an index
        // divisible by three gets the negative queue.
        objects[i].queue = int16_t(int(i * 7919 % 3) == 0 ? -5 : 2000 + int(i * 7919 % 3));
        const int step = int(i * 104729 % 7) - 3;
        // Both zeros compare equal although their bits differ, so a key built from the bits must
        // not separate them. Object 5 gets -0.0 and object 12 gets 0.0.
        objects[i].distance = step == 0 ? (i % 2 != 0 ? -0.0F : 0.0F) : float(step) * 0.5F;
        // Packs two signed halves. Going through uint16_t keeps a negative low half from spilling
        // into the high one: -2 and -1 pack to 0xFFFEFFFF.
        objects[i].sortingValue =
            int32_t(uint32_t(uint16_t(int(i % 5) - 2)) << 16 | uint16_t(int(i % 3) - 1));
        objects[i].materialIndex = uint16_t(i % 2);
        objects[i].lightmapIndex = uint16_t(i % 4 == 0 ? 3 : 255);
    }
    std::vector<RenderPassRecord> passes;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Every third object gets a second record, 800 in all. Records sharing an object differ in
        // their packed bits, so no two are identical.
        passes.push_back({int32_t(i), 1u << 24 | 1u << 25});
        if (i % 3 == 0)
            passes.push_back({int32_t(i), 1u | 1u << 25});
    }
    // The round without NaN must come first, since the value written into object 17 stays there.
    for (int withNaN = 0; withNaN < 2; ++withNaN)
    {
        if (withNaN != 0)
            objects[17].distance = std::nanf("");
        for (RenderPassLess less : {&OpaquePassLess, &TransparentPassLess})
        {
            SCOPED_TRACE(testing::Message() << (less == &OpaquePassLess ? "opaque" : "transparent")
                                            << (withNaN != 0 ? " with NaN" : ""));
            // Both sorts start from the same order. With a NaN the comparator no longer defines
            // one consistent order, so the result can depend on the input sequence.
            std::vector<RenderPassRecord> keyed = passes, expected = passes;
            IntroSortPasses(expected.data(), int(expected.size()), less, objects.data());
            SortPasses(keyed.data(), int(keyed.size()), less, objects.data());
            for (size_t i = 0; i < keyed.size(); ++i)
            {
                ASSERT_EQ(expected[i].objectIndex, keyed[i].objectIndex) << i;
                // The object index alone cannot tell apart two passes of the same object.
                ASSERT_EQ(expected[i].packed, keyed[i].packed) << i;
            }
        }
    }
}

TEST(RenderPassSortTest, IntroSortAgreesWithStdSortOnManyRecords)
{
    std::vector<RenderObjectData> objects(500);
    VisibleNode node;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        objects[i] = RenderObjectData();
        objects[i].node = &node;
        // Queue, distance and sorting value repeat every 3, 97 and 5 objects. Together they repeat
        // only after 1455, so no two of the 500 objects share all three. That matters because
        // std::sort does not keep the order of ties.
        objects[i].queue = int16_t(2000 + int(i * 7919 % 3));
        objects[i].distance = float(int(i * 104729 % 97));
        objects[i].sortingValue = int(i % 5);
    }
    std::vector<RenderPassRecord> passes;
    for (size_t i = 0; i < objects.size(); ++i)
        passes.push_back({int32_t(i), 1u << 24});
    // Copied before sorting, so std::sort works from the original order and not from the
    // introsort's result.
    std::vector<RenderPassRecord> expected = passes;
    IntroSortPasses(passes.data(), int(passes.size()), &OpaquePassLess, objects.data());
    std::sort(expected.begin(), expected.end(),
              [&](const RenderPassRecord& a, const RenderPassRecord& b)
              { return OpaquePassLess(a, b, objects.data()); });
    for (size_t i = 0; i < passes.size(); ++i)
        ASSERT_EQ(expected[i].objectIndex, passes[i].objectIndex) << i;
}
