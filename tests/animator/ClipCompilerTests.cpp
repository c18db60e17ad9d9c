// Clips compiled from their text descriptions: the curve parts and bindings they get, and what
// sampling the compiled curves gives between, before and after the keys.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/MuscleClipCurveNames.h"
#include "Runtime/animator/runtime/ClipSampling.h"
#include "Tools/animtool/ClipCompiler.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// Turns small text descriptions into clips and checks the compiled data directly. Each test goes
// through Compile, which fills the shared m_Compiled and m_Error; the tests of valid text then
// read the first clip's curve parts, and one also samples them through a ClipMemory. The refusal
// test feeds bad texts one after another and compares the message for each. TearDown hands over
// whatever clips m_Compiled still lists.
class ClipCompilerTest : public AnimatorTest
{
protected:
    void TearDown() override
    {
        // The ids have to be in m_Objects before the base TearDown runs, so that it finds the
        // compiled clips there.
        for (AnimationClip* clip : m_Compiled.clips)
            m_Objects.push_back(clip->GetInstanceID());
        AnimatorTest::TearDown();
    }
    bool Compile(const std::string& text)
    {
        // Without this a message from an earlier call could pass for the current one; m_Compiled
        // goes in as the last call left it.
        m_Error.clear();
        return CompileClips(text, m_Compiled, m_Error);
    }
    CompiledClips m_Compiled;
    std::string m_Error;
};

TEST_F(ClipCompilerTest, CurvesSampleAsStraightSegmentsHeldBeyondTheirKeys)
{
    ASSERT_TRUE(Compile("# a moving hip, a late light and a fixed scale\n"
                        "clip A stop 2 loop\n"
                        "position Root/Hips at 0 0 1 0 at 1 0 3 0\n"
                        "float Root Light intensity at 0.5 4 at 1.5 6\n"
                        "scale Root at 0 2 2 2\n"))
        << m_Error;
    ASSERT_EQ(m_Compiled.clips.size(), 1U);
    AnimationClip& clip = *m_Compiled.clips[0];
    const ClipMuscleConstant* compiled = clip.GetMuscleClip();
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(compiled->m_StopTime, 2.0F);
    EXPECT_TRUE(compiled->m_LoopTime);
    const muscle::Clip& curves = compiled->m_Clip.data;
    // Position x and z stay at 0 throughout, yet they are streamed along with y: one moving
    // component keeps the whole vector out of the constants.
    EXPECT_EQ(curves.m_StreamedClip.curveCount, 4U); // position x y z, then the light
    EXPECT_EQ(curves.m_ConstantClip.data.size(), 3U);
    const std::vector<ClipGenericBinding>& bindings = clip.GetBindingConstant().genericBindings;
    ASSERT_EQ(bindings.size(), 3U);
    EXPECT_EQ(bindings[0].path, AnimationCRC32("Root/Hips", 9));
    // Position and scale are bound by small numbers, 1 and 3, while the light's binding carries
    // the hash of its property name.
    EXPECT_EQ(bindings[0].attribute, 1U);
    EXPECT_EQ(bindings[1].attribute, AnimationCRC32("intensity", 9));
    EXPECT_EQ(bindings[2].attribute, 3U);
    EXPECT_EQ(m_Compiled.paths.at(bindings[0].path), "Root/Hips");

    ChainedAllocator allocator(4096);
    ClipMemory* memory = NewClipMemory(curves, ClipCurveCount(curves), allocator);
    struct Case
    {
        // Numbers run through the parts in order: 0 to 2 position, 3 the light, 4 to 6 the
        // constant scale.
        uint32_t curve;
        float time;
        float value;
    };
    // Out of time order on purpose: the stream rewinds.
    const Case cases[] = {{1, 0.0F, 1.0F}, {1, 0.5F, 2.0F}, {1, 1.7F, 3.0F}, {1, 0.25F, 1.5F},
                          {3, 0.2F, 4.0F}, {3, 1.0F, 5.0F}, {3, 2.0F, 6.0F}, {4, 1.0F, 2.0F}};
    // Height goes from 1 to 3 over one second, so 0.25 s gives 1 + 0.25 * 2 = 1.5. The light's
    // keys start at 0.5 s and end at 1.5 s, so 0.2 s and 2 s read the held 4 and 6.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SampleClipCurve(curves, c.time, *memory, c.curve), c.value)
            << "curve " << c.curve << " at " << c.time;
    // One entry per curve, 4 streamed plus 3 constant. The height's stop value is 3 because its
    // last key, at 1 s, is held to the stop time of 2 s.
    ASSERT_EQ(compiled->m_ValueArrayDelta.size(), 7U);
    EXPECT_FLOAT_EQ(compiled->m_ValueArrayDelta[1].m_Start, 1.0F);
    EXPECT_FLOAT_EQ(compiled->m_ValueArrayDelta[1].m_Stop, 3.0F);
}

TEST_F(ClipCompilerTest, RotationsAndMuscles)
{
    // 90 and -270 degrees about y are one rotation: the second key is kept in the first's
    // hemisphere, so the curve is constant.
    ASSERT_TRUE(Compile("clip Turn\n"
                        "rotation Spine at 0 0 90 0 at 1 0 -270 0\n"
                        "muscle \"Spine Front-Back\" at 0 0 at 1 1\n"))
        << m_Error;
    AnimationClip& clip = *m_Compiled.clips[0];
    const ClipMuscleConstant& compiled = *clip.GetMuscleClip();
    EXPECT_EQ(clip.GetAnimationType(), int(AnimationClip::kHumanoid));
    const muscle::Clip& curves = compiled.m_Clip.data;
    EXPECT_EQ(curves.m_StreamedClip.curveCount, 1U);
    ASSERT_EQ(curves.m_ConstantClip.data.size(), 4U);
    // A quaternion holds half the angle: 90 degrees gives sin 45 = cos 45 = 0.7071 in y and w. For
    // -270 both come out as -0.7071, the same rotation with its sign flipped, which would look
    // like movement if left so.
    const float half = std::sqrt(0.5F);
    EXPECT_NEAR(curves.m_ConstantClip.data[1], half, 1e-6F);
    EXPECT_NEAR(curves.m_ConstantClip.data[3], half, 1e-6F);
    const int slot = FindMuscleClipCurveSlot(AnimationCRC32("Spine Front-Back", 16));
    // A name that is not found must end the test here, as the slot indexes m_IndexArray next.
    ASSERT_GE(slot, 0);
    EXPECT_EQ(compiled.m_IndexArray.data[slot], 0); // the streamed muscle is curve 0
    EXPECT_EQ(compiled.m_StopTime, 1.0F);           // the last key
}

TEST_F(ClipCompilerTest, BadDescriptionsAreRefusedWithTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"position Hips at 0 0 0 0\n", "line 1: 'position' before any clip"},
        {"clip A\nposition H at 1 0 0 0 at 0.5 0 0 0\n", "line 2: key times must increase"},
        {"clip A\nposition H at 0 1 2\n", "line 2: expected 'at TIME' and 3 value(s)"},
        {"clip A\nposition H\n", "line 2: a curve needs at least one key"},
        {"clip A\nmuscle Nope at 0 1\n", "line 2: no humanoid curve is named 'Nope'"},
        {"clip A\nfloat P NoSuchClass x at 0 1\n", "line 2: unknown class 'NoSuchClass'"},
        {"clip A\n\nclip A\n", "line 3: clip A is described twice"},
        {"clip A\nscale H at 0 1 1 1\nscale H at 0 2 2 2\n",
         "line 3: the curve is described twice in clip A"},
        {"clip A speed 2\n", "line 1: unknown clip option 'speed'"},
        {"clip A\nmuscle \"Spine at 0 1\n", "line 2: unclosed quote"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Compile(c.text)) << c.text;
        EXPECT_EQ(m_Error, c.error) << c.text;
    }
    // Several texts open clip A correctly before their bad line, so an empty list also shows that
    // a refused text leaves no partly built clip behind.
    EXPECT_TRUE(m_Compiled.clips.empty());
}
} // namespace
} // namespace animator_test
