// The humanoid slots of a compiled clip are checked at load against the clip's curve count.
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
        muscle.m_Clip.data.m_DenseClip.m_CurveCount = 2;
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
} // namespace
