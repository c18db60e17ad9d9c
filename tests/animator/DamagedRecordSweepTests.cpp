// Damaged avatar and clip records, made from sound ones by seeded bit flips and overwritten words,
// read through the objects' own transfers and load checks: each either loads and then survives the
// passes that use it (the IK pass on its reference pose, clip sampling) or is dropped with its one
// error. The sweep is deterministic and runs in every build; under the sanitizer build it also
// shows that no damaged record reaches freed or unowned memory.
#include <cmath>
#include <random>

#include "tests/animator/AnimatorTestSupport.h"
#include "tests/animator/Mannequin.h"
#include "tests/support/RecordDamage.h"

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/animator/human/HumanIK.h"
#include "Runtime/animation/Motion.h"
#include "Runtime/animator/runtime/ClipSampling.h"
#include "Tools/animtool/ClipCompiler.h"

using namespace animator_test;
using namespace tarvel;

namespace
{
DynamicArray<uint8_t> Damage(const DynamicArray<uint8_t>& whole, std::mt19937& random)
{
    DynamicArray<uint8_t> bytes = whole;
    test_support::DamageBytes(bytes.begin(), bytes.Size(), random);
    return bytes;
}

class DamagedRecordSweep : public AnimatorTest
{
protected:
    template <class T> T& Make(int classID, const char* name)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID));
        object->Reset();
        object->SetName(name);
        m_Objects.push_back(object->GetInstanceID());
        return *object;
    }
    // Each error about damage names the object it is about (a damaged name reads as damaged).
    static bool ErrorsNameTheObject(const std::string& log, const std::string& prefix)
    {
        size_t at = 0;
        while ((at = log.find("damaged", at)) != std::string::npos)
        {
            const size_t line = log.rfind('\n', at);
            if (log.compare(line == std::string::npos ? 0 : line + 1, prefix.size(), prefix) != 0)
                return false;
            ++at;
        }
        return true;
    }
};
} // namespace

TEST_F(DamagedRecordSweep, DamagedHumanAvatarsAreDroppedOrSurviveTheIKPass)
{
    Mannequin mannequin;
    Avatar& source = Make<Avatar>(kClassIDAvatar, "Mannequin");
    ASSERT_EQ("", BuildAvatar(source, mannequin.hierarchy, mannequin.description, kHumanAvatar,
                              kBuildSkeletonPoseFromScene));
    const DynamicArray<uint8_t> whole = WriteEntry(source);
    std::mt19937 random(160);
    int loaded = 0;
    for (int file = 0; file < 75; ++file)
    {
        SCOPED_TRACE(file);
        DynamicArray<uint8_t> bytes = Damage(whole, random);
        Avatar& avatar = Make<Avatar>(kClassIDAvatar, "Damaged");
        LogText().clear();
        ReadEntry(avatar, bytes);
        avatar.CheckConsistency();
        EXPECT_TRUE(ErrorsNameTheObject(LogText(), "Avatar '")) << LogText();
        if (!avatar.IsValid() || !avatar.IsHuman())
            continue;
        ++loaded;
        const Human& human = *avatar.GetConstant()->m_Human;
        const Skeleton& skeleton = *human.m_Skeleton;
        ChainedAllocator allocator(16384);
        SkeletonPose* local = NewSkeletonPose(skeleton, allocator);
        SkeletonPose* global = NewSkeletonPose(skeleton, allocator);
        SkeletonPose* scratch = NewSkeletonPose(skeleton, allocator);
        ASSERT_TRUE(local != nullptr && global != nullptr && scratch != nullptr);
        CopySkeletonPose(*human.m_SkeletonPose, *local);
        ComputeGlobalPose(skeleton, *local, *global);
        HumanPose pose;
        for (int goal = 0; goal < 4; ++goal)
        {
            pose.m_GoalArray[goal].m_X.t = math::float4{0.3F * float(goal), 0.5F, 0.2F, 0.0F};
            pose.m_GoalArray[goal].m_WeightT = 1.0F;
        }
        HumanIK(human, pose, *local, *global, *scratch);
    }
    // Most damage lands in the pose values, which load: the IK pass ran on a good share of them.
    EXPECT_GT(loaded, 10);
}

TEST_F(DamagedRecordSweep, DamagedClipsAreDroppedOrSampleInsideTheirData)
{
    CompiledClips clips;
    std::string error;
    ASSERT_TRUE(
        CompileClips("clip Walk stop 1 loop\n"
                     "muscle MotionT.z at 0 0 at 1 1.5\nmuscle MotionQ.w at 0 1\n"
                     "muscle RootT.y at 0 1 at 0.5 1.03 at 1 1\nmuscle RootQ.w at 0 1\n"
                     "muscle \"Left Upper Leg Front-Back\" at 0 0.4 at 0.5 -0.4 at 1 0.4\n"
                     "muscle \"Spine Front-Back\" at 0 0.05\n"
                     "clip Slide stop 2\nposition Root/Hips at 0 0 1 0 at 2 3 1 0\n"
                     "rotation Root at 0 0 0 0 at 1 0 90 0\nfloat Root Animator Speed at 0 1 at 2 0\n",
                     clips, error))
        << error;
    std::mt19937 random(1600);
    int sampled = 0;
    for (AnimationClip* source : clips.clips)
    {
        m_Objects.push_back(source->GetInstanceID());
        const DynamicArray<uint8_t> whole = WriteEntry(*source);
        for (int file = 0; file < 75; ++file)
        {
            SCOPED_TRACE(testing::Message() << source->GetName() << " " << file);
            DynamicArray<uint8_t> bytes = Damage(whole, random);
            AnimationClip& clip = Make<AnimationClip>(kClassIDAnimationClip, "Damaged");
            LogText().clear();
            ReadEntry(clip, bytes);
            clip.CheckConsistency();
            EXPECT_TRUE(ErrorsNameTheObject(LogText(), "Animation clip '")) << LogText();
            const ClipMuscleConstant* muscle = clip.GetMuscleClip();
            if (muscle == nullptr)
                continue;
            ++sampled;
            const muscle::Clip& data = muscle->m_Clip.data;
            const uint32_t curves = ClipCurveCount(data);
            ChainedAllocator allocator(4096);
            ClipMemory* memory = NewClipMemory(data, curves, allocator);
            ClipOutput* output = NewClipOutput(ClipOutputCount(data, curves), allocator);
            ASSERT_TRUE(memory != nullptr && output != nullptr);
            for (float time : {0.0F, 0.4F, 1.7F, 0.2F, 5.0F})
            {
                SampleClip(data, time, *memory, output->m_Values);
                for (uint32_t i = 0; i < curves; i += 7)
                    SampleClipCurve(data, time, *memory, i);
            }
            FreeClipOutput(output, allocator);
            FreeClipMemory(memory, allocator);
        }
    }
    EXPECT_GT(sampled, 10);
}
