// The humanoid slots of a compiled clip are checked at load against the clip's curve count, and
// the curve counts against what the stream and the dense samples hold.
#include "tests/animator/AnimatorTestSupport.h"

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/ClipMuscleConstant.h"

using namespace animator_test;

namespace
{
class ClipIndexTest : public AnimatorTest
{
protected:
    // A generic clip of 1 streamed, 2 dense and 3 constant curves: 6 in all.
    AnimationClip& MakeCompiledClip(const char* name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
        clip->Reset();
        clip->SetName(name);
        clip->SetAnimationType(AnimationClip::kGeneric);
        m_Objects.push_back(clip->GetInstanceID());
        clip->ClipWasModified(true);
        DynamicArray<uint8_t> bytes = WriteEntry(*clip);
        ReadEntry(*clip, bytes); // makes the compiled clip's storage
        ClipMuscleConstant& muscle = *clip->GetMuscleClipStorage();
        muscle.m_Clip.data.m_StreamedClip.curveCount = 1;
        muscle.m_Clip.data.m_StreamedClip.data.assign(5, 0); // room for one key
        muscle.m_Clip.data.m_DenseClip.m_CurveCount = 2;
        muscle.m_Clip.data.m_DenseClip.m_SampleArray.assign(2, 0.0F);
        muscle.m_Clip.data.m_ConstantClip.data.assign(3, 0.0F);
        clip->SetMuscleClipSize(4096);
        return *clip;
    }
};

TEST_F(ClipIndexTest, SlotsOutsideTheCurvesDropTheCompiledClip)
{
    const struct
    {
        int slot;
        int index;
        bool kept;
    } cases[] = {{0, -1, true},  {7, 5, true},     {133, 0, true},
                 {42, 6, false}, {133, -2, false}, {3, 1 << 30, false}};
    for (const auto& c : cases)
    {
        LogText().clear();
        AnimationClip& clip = MakeCompiledClip("Walk");
        clip.GetMuscleClipStorage()->m_IndexArray.data[c.slot] = c.index;
        clip.CheckConsistency();
        EXPECT_EQ(c.kept, clip.GetMuscleClip() != nullptr) << c.slot << " -> " << c.index;
        EXPECT_EQ(c.kept, LogText().find("Animation clip 'Walk'") == std::string::npos) << LogText();
    }
}

// Flipped bits in a curve count would size the sampling caches far past the file: the clip's
// sampling data is dropped first.
TEST_F(ClipIndexTest, CurveCountsBeyondWhatTheClipHoldsDropTheCompiledClip)
{
    const struct
    {
        uint32_t streamed, dense;
        int32_t frames;
        bool kept;
        const char* message;
    } cases[] = {
        {1, 2, 0, true, nullptr},
        {1, 2, 1, true, nullptr},
        {2, 2, 0, false, "its stream of 20 bytes cannot hold 2 curves"},
        {0x40100001u, 2, 0, false, "its stream of 20 bytes cannot hold 1074790401 curves"},
        {1, 3, 0, false, "its 2 dense samples cannot hold 3 curves of 0 frames"},
        {1, 2, 0x7FFFFFFF, false, "its 2 dense samples cannot hold 2 curves of 2147483647 frames"},
    };
    for (const auto& c : cases)
    {
        LogText().clear();
        AnimationClip& clip = MakeCompiledClip("Walk");
        muscle::Clip& data = clip.GetMuscleClipStorage()->m_Clip.data;
        data.m_StreamedClip.curveCount = c.streamed;
        data.m_DenseClip.m_CurveCount = c.dense;
        data.m_DenseClip.m_FrameCount = c.frames;
        clip.CheckConsistency();
        EXPECT_EQ(c.kept, clip.GetMuscleClip() != nullptr) << c.streamed << " " << c.dense << " " << c.frames;
        if (c.message != nullptr)
        {
            EXPECT_NE(std::string::npos, LogText().find(std::string("Animation clip 'Walk': ") + c.message))
                << LogText();
        }
    }
}
} // namespace
