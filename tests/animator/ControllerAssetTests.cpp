// The controller asset's links: names behind ids, links to its clips (one per entry) that pass a
// clip's change on to the controller's users, and the messages of its destruction.
#include "Runtime/animation/AnimationClip.h"
#include "tests/animator/AnimatorTestSupport.h"

namespace animator_test
{
namespace
{
int s_Told = 0;
RuntimeAnimatorController* s_UnlinkFrom = nullptr;

void CountTold(Object*, RuntimeAnimatorController*)
{
    ++s_Told;
}

class ControllerAssetTests : public AnimatorTest
{
protected:
    AnimationClip& MakeClip(const char* name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
        clip->Reset();
        clip->SetName(name);
        m_Objects.push_back(clip->GetInstanceID());
        return *clip;
    }
};

TEST_F(ControllerAssetTests, NameFromIdMatchesKeysOnly)
{
    AnimatorController& controller = MakeController("Names");
    controller.GetTOS()[10] = "Idle";
    controller.GetTOS()[20] = "Run";
    EXPECT_EQ(controller.NameFromId(10), "Idle");
    EXPECT_EQ(controller.NameFromId(20), "Run");
    EXPECT_EQ(controller.NameFromId(15), "");
    EXPECT_EQ(controller.NameFromId(30), "");
}

TEST_F(ControllerAssetTests, ClipChangesReachUsersOncePerEntry)
{
    AnimatorController& controller = MakeController("Links");
    AnimationClip& walk = MakeClip("Walk");
    AnimationClip& run = MakeClip("Run");
    AnimationClip* gone = &MakeClip("Gone");
    const int goneID = gone->GetInstanceID();
    DestroyObjectByInstanceID(goneID);
    controller.GetAnimationClips() = {PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(&run),
                                      PPtr<AnimationClip>(&walk)};
    controller.GetAnimationClips().push_back(PPtr<AnimationClip>());
    controller.RebuildClipLinks();
    EXPECT_EQ(controller.GetClipLinkCount(), 3);
    EXPECT_EQ(walk.GetObjectUserCount(), 2);
    EXPECT_EQ(run.GetObjectUserCount(), 1);

    // Any object can stand for the animator that uses the controller.
    AnimatorController& animatorObject = MakeController("Animated");
    controller.AddObjectUser(&animatorObject, &CountTold);
    s_Told = 0;
    walk.ClipWasModified(false);
    EXPECT_EQ(s_Told, 2);
    run.ClipWasModified(false);
    EXPECT_EQ(s_Told, 3);

    // Linking again replaces the links; a destroyed controller leaves none behind on its clips.
    controller.RebuildClipLinks();
    EXPECT_EQ(walk.GetObjectUserCount(), 2);
    controller.RemoveObjectUser(&animatorObject);
    DestroyObjectByInstanceID(controller.GetInstanceID());
    EXPECT_EQ(walk.GetObjectUserCount(), 0);
    EXPECT_EQ(run.GetObjectUserCount(), 0);
    walk.ClipWasModified(false);
    EXPECT_EQ(s_Told, 3);
}

TEST_F(ControllerAssetTests, DestroyedControllerTellsItsUsersTwiceAndUnlinksThem)
{
    AnimatorController& controller = MakeController("Doomed");
    AnimationClip& walk = MakeClip("Walk");
    controller.GetAnimationClips() = {PPtr<AnimationClip>(&walk)};
    controller.RebuildClipLinks();
    AnimatorController& user = MakeController("User");
    controller.AddObjectUser(&user, &CountTold);
    s_Told = 0;
    DestroyObjectByInstanceID(controller.GetInstanceID());
    EXPECT_EQ(s_Told, 2);
    EXPECT_EQ(walk.GetObjectUserCount(), 0);

    // A user that unlinks itself while told is not told again.
    AnimatorController& other = MakeController("Other");
    s_UnlinkFrom = &other;
    other.AddObjectUser(&user,
                        [](Object* self, RuntimeAnimatorController*)
                        {
                            ++s_Told;
                            s_UnlinkFrom->RemoveObjectUser(self);
                        });
    s_Told = 0;
    DestroyObjectByInstanceID(other.GetInstanceID());
    EXPECT_EQ(s_Told, 1);
}
} // namespace
} // namespace animator_test
