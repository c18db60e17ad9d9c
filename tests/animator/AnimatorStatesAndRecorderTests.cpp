// States and layers from the Animator's side, the recorder's frame ring, and the run memory
// written as one relocatable block: its size, its null links, its copies and its replay.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/animator/runtime/AvatarPlayback.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/animator/runtime/RunMemoryBlob.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Tools/animtool/ClipCompiler.h"
#include "Tools/animtool/ControllerCompiler.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const char* what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

uint32_t Id(const char* name)
{
    return AnimatorParameterId(name);
}

const float kMinusInfinity = -std::numeric_limits<float>::infinity();

// Two layers: Base plays Idle or Walk, Arms plays Wave (a state of that layer only).
const char* const kTwoLayers = "controller Two\nparameter Speed float 0\n"
                               "machine Base\nstate Idle loop clip Bob\nstate Walk loop clip Bob\n"
                               "machine Upper\nstate Wave loop clip Bob\n"
                               "layer Base machine Base\nlayer Arms machine Upper weight 0.25\n";
// One layer, one state machine, no parameters, a clip that animates nothing.
const char* const kBare = "controller Bare\nmachine M\nstate S clip Still\nlayer L machine M\n";
// Bob comes first and Still second, and Controller() relies on that order when it picks from
// m_Clips.clips by index. Bob lifts Hips from y 1 to y 2 over one second.
const char* const kClips = "clip Bob stop 1 loop\nposition Hips at 0 0 1 0 at 1 0 2 0\n"
                           "clip Still stop 1\n";

// Compiles both clips before each test and adds their instance IDs to the base fixture's list,
// which destroys them. Scene objects are kept in m_Roots instead and go first, while the
// controllers and clips their animators refer to still exist.
class AnimatorStatesTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        // The base step comes first because it registers the engine classes, and the clips
        // compiled next are engine objects.
        AnimatorTest::SetUp();
        std::string error;
        ASSERT_TRUE(CompileClips(kClips, m_Clips, error)) << error;
        for (AnimationClip* clip : m_Clips.clips)
            m_Objects.push_back(clip->GetInstanceID());
    }
    void TearDown() override
    {
        for (Velto::GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        AnimatorTest::TearDown();
    }

    // Every clip slot gets Bob, or Still when the text is kBare. That choice compares addresses,
    // not characters, so a caller has to pass the kBare constant itself. The slots are filled
    // before CheckConsistency and OnLoaded, so both run on a controller that already has its
    // clips.
    AnimatorController& Controller(const char* text)
    {
        AnimatorController& controller = MakeController("C");
        std::string error;
        EXPECT_TRUE(CompileController(text, controller, error)) << error;
        for (PPtr<AnimationClip>& slot : controller.GetAnimationClips())
            slot = PPtr<AnimationClip>(text == kBare ? m_Clips.clips[1] : m_Clips.clips[0]);
        controller.CheckConsistency();
        controller.OnLoaded(0);
        return controller;
    }

    // Builds Root with the single child Hips, the transform that Bob's position curve names;
    // Hips() relies on it being child 0. The controller may be null, for tests of an animator that
    // has none.
    Animator& MakeAnimated(RuntimeAnimatorController* controller)
    {
        Velto::GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
        m_Roots.push_back(root);
        Velto::GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
        hips->GetTransform()->SetParent(root->GetTransform(), kSetParentKeepLocalValues);
        core::string error;
        Animator* animator = static_cast<Animator*>(AddComponent(*root, kClassIDAnimator, nullptr, &error));
        animator->SetRuntimeAnimatorController(controller);
        return *animator;
    }
    static Transform& Hips(Animator& animator)
    {
        return *animator.GetGameObject()->GetTransform()->GetChild(0);
    }
    // Evaluation has to precede the write: the first works out the new pose and the second puts it
    // on the transforms, so a test reads a Transform only after both.
    static void Frame(float dt)
    {
        GetAnimatorManager()->NormalEvaluate(dt, dt, 1.0F);
        GetAnimatorManager()->NormalWrite(dt, dt, 1.0F);
    }

    CompiledClips m_Clips;
    std::vector<Velto::GameObject*> m_Roots;
};

TEST_F(AnimatorStatesTest, PlayWithMinusInfinityStartsOnlyAnotherState)
{
    Animator& animator = MakeAnimated(&Controller(kTwoLayers));
    Frame(0.25F);
    ASSERT_EQ(animator.GetAnimatorStateInfo(0, false).m_NameID, Id("Idle"));
    const float before = animator.GetAnimatorStateInfo(0, false).m_NormalizedTime;
    EXPECT_GT(before, 0.0F);

    animator.Play(Id("Idle"), 0, kMinusInfinity); // already there: nothing
    Frame(0.25F);
    EXPECT_EQ(animator.GetAnimatorStateInfo(0, false).m_NameID, Id("Idle"));
    // A restart would have put Idle back at 0, and one more step of 0.25 would only have reached
    // about the same time as before. A strictly greater time shows that the call was dropped.
    EXPECT_GT(animator.GetAnimatorStateInfo(0, false).m_NormalizedTime, before);

    animator.Play(Id("Walk"), 0, kMinusInfinity); // another state: from its start
    const GotoStateRequest& request = animator.GetRuntimeSet().m_Input->m_GotoStateRequests[0];
    EXPECT_EQ(request.m_StateID, Id("Walk"));
    // The infinity is already replaced by 0 when the request is stored, before a frame has run.
    EXPECT_EQ(request.m_NormalizedTime, 0.0F);
    // The zero-length frame lets the request be taken up without moving time. The next one
    // advances Walk by 1e-4 of a one-second clip, far below the 0.01 limit, so a start anywhere
    // but at 0 would show.
    Frame(0.0F);
    Frame(1e-4F);
    EXPECT_EQ(animator.GetAnimatorStateInfo(0, false).m_NameID, Id("Walk"));
    EXPECT_LT(animator.GetAnimatorStateInfo(0, false).m_NormalizedTime, 0.01F);
    EXPECT_TRUE(LogText().empty()) << LogText();
}

TEST_F(AnimatorStatesTest, LayerSearchAndInvalidLayersAnswerWithTheirTexts)
{
    Animator& animator = MakeAnimated(&Controller(kTwoLayers));
    ASSERT_TRUE(animator.EnsureRuntimeSet());
    // A state of the second layer only is found there.
    animator.Play(Id("Wave"), -1, 0.5F);
    // Requests are kept one per layer. Layer -1 makes Play search the layers, and as Wave exists
    // only in Arms, slot 1 has to be the one filled.
    EXPECT_EQ(animator.GetRuntimeSet().m_Input->m_GotoStateRequests[1].m_StateID, Id("Wave"));
    EXPECT_TRUE(LogText().empty()) << LogText();

    animator.Play(Id("Nowhere"), -1, 0.0F);
    const std::string log = LogText();
    const size_t notFound = log.find("Animator.GotoState: State could not be found");
    ASSERT_NE(notFound, std::string::npos) << log;
    // Searching from the first text onwards checks the order as well: the failed state search is
    // logged before the index it leaves behind is rejected.
    EXPECT_NE(log.find("Invalid Layer Index", notFound), std::string::npos) << log;

    struct Case
    {
        int layer;
        float weight;
        int logged;
    } const cases[] = {{0, 1.0F, 0}, {1, 0.25F, 0}, {5, 0.0F, 1}, {-1, 0.0F, 1}};
    // Arms has its 0.25 from the controller text, while Base names no weight and reads 1. An index
    // past the end or below zero reads 0 and logs once. The log is cleared for each case, so a
    // count belongs to a single call.
    for (const Case& c : cases)
    {
        LogText().clear();
        EXPECT_EQ(animator.GetLayerWeight(c.layer), c.weight) << c.layer;
        EXPECT_EQ(Count(LogText(), "Invalid Layer Index"), c.logged) << c.layer;
    }
    EXPECT_EQ(std::string(animator.GetLayerName(1).c_str()), "Arms");
    EXPECT_EQ(animator.GetLayerCount(), 2);
    // The 1 read above is only the starting weight of layer 0; it can be changed like that of
    // another layer.
    animator.SetLayerWeight(0, 0.5F);
    EXPECT_EQ(animator.GetLayerWeight(0), 0.5F);
    // Outside a transition the next state is the zeroed record.
    EXPECT_EQ(animator.GetAnimatorStateInfo(0, true).m_NameID, 0U);
    EXPECT_FALSE(animator.IsInTransition(0));

    // Without a controller layer 0 weighs 1 and nothing is said.
    Animator& bare = MakeAnimated(nullptr);
    LogText().clear();
    EXPECT_EQ(bare.GetLayerWeight(0), 1.0F);
    // The same 0 as for an invalid layer above, but here without a message, since there are no
    // layers to compare the index with.
    EXPECT_EQ(bare.GetLayerWeight(1), 0.0F);
    EXPECT_EQ(bare.GetLayerCount(), 0);
    EXPECT_TRUE(LogText().empty()) << LogText();
}

// Idle and Walk both use Bob, so the pointer identifies the clip and not the state. With no
// transition running, the current state carries the full weight and the list for the next state is
// empty.
TEST_F(AnimatorStatesTest, ClipStateListsTheCurrentStatesClipWithItsWeight)
{
    Animator& animator = MakeAnimated(&Controller(kTwoLayers));
    Frame(0.1F);
    const std::vector<Animator::ClipInfo> clips = animator.GetAnimationClipState(0, false);
    ASSERT_EQ(clips.size(), 1U);
    EXPECT_EQ(clips[0].m_Clip, m_Clips.clips[0]);
    EXPECT_FLOAT_EQ(clips[0].m_Weight, 1.0F);
    EXPECT_TRUE(animator.GetAnimationClipState(0, true).empty());
}

TEST_F(AnimatorStatesTest, StatsSayNotInitializedWithoutAMemory)
{
    Animator& animator = MakeAnimated(nullptr);
    EXPECT_EQ(std::string(animator.GetStats().c_str()), "Not initialized");
    animator.SetRuntimeAnimatorController(&Controller(kTwoLayers));
    ASSERT_TRUE(animator.EnsureRuntimeSet());
    const std::string stats = animator.GetStats().c_str();
    // Clips are counted per state, not per asset: Idle, Walk and Wave share Bob and still make 3.
    // Each use brings one position curve with x, y and z, so 3 positions give the 9 curves checked
    // below. Calling rfind with position 0 matches only at the start of the text.
    EXPECT_EQ(stats.rfind("Clip Count: 3\n", 0), 0U) << stats;
    EXPECT_NE(stats.find("Curves Pos: 3 Rot: 0 Scale: 0 Muscles: 0 Generic: 0 PPtr: 0\n"), std::string::npos)
        << stats;
    EXPECT_NE(stats.find("Curves Count: 9 Constant: 0 (0.0%) Dense: 0 (0.0%) Stream: 9 (100.0%)\n"),
              std::string::npos)
        << stats;
}

// A run memory tree of the given layer and state machine counts, built by hand.
struct HandTree
{
    // Without a controller the avatar record stands alone. With one, a ValueArray holding the
    // floats 7 and 8 hangs below it, and no layers are set up. The records live in the allocator
    // and no destructor is run for them, so pointers into the tree must not outlast it.
    explicit HandTree(bool withController) : allocator(4096)
    {
        avatar = new (allocator.Allocate(sizeof(AvatarRunMemory), 16)) AvatarRunMemory();
        avatar->m_AvatarX.t = math::float4{1.0F, 2.0F, 3.0F, 0.0F};
        if (!withController)
            return;
        auto* controller = new (allocator.Allocate(sizeof(ControllerRunMemory), 4)) ControllerRunMemory();
        auto* values = new (allocator.Allocate(sizeof(ValueArray), 4)) ValueArray();
        auto* floats = static_cast<float*>(allocator.Allocate(2 * sizeof(float), 4));
        floats[0] = 7.0F;
        floats[1] = 8.0F;
        values->m_FloatCount = 2;
        values->m_FloatValues.Set(floats);
        controller->m_Values.Set(values);
        avatar->m_ControllerMemory.Set(controller);
    }
    ChainedAllocator allocator;
    AvatarRunMemory* avatar = nullptr;
};

struct AlignedBlock
{
    // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up
    // to the next 16: for 312, 312 + 15 = 327, and clearing the low four bits gives 320.
    explicit AlignedBlock(size_t size)
        : bytes(static_cast<uint8_t*>(std::aligned_alloc(16, (size + 15) & ~size_t(15))))
    {
        // The fill is not zero, so a link that the writer forgot to write could not pass for a
        // null one.
        std::memset(bytes, 0xCD, size);
    }
    ~AlignedBlock() { std::free(bytes); }
    uint8_t* bytes;
};

TEST(RunMemoryBlobTest, SizesNullLinksAndCopiesHold)
{
    HandTree alone(false);
    EXPECT_EQ(RunMemoryBlobSize(*alone.avatar), 192U);

    // No layers: null snapshot and weight offsets, the parameters still follow.
    HandTree tree(true);
    const uint32_t size = RunMemoryBlobSize(*tree.avatar);
    // The avatar record takes 192 bytes, as measured alone above, and the two floats take the last
    // 8. The 112 in between hold the controller record and its ValueArray, 312 in all.
    EXPECT_EQ(size, 192U + 40U + 72U + 8U);
    AlignedBlock block(size);
    WriteRunMemoryBlob(*tree.avatar, block.bytes);
    const auto* flat = reinterpret_cast<const AvatarRunMemory*>(block.bytes);
    const ControllerRunMemory* controller = flat->m_ControllerMemory.Get();
    ASSERT_EQ(reinterpret_cast<const uint8_t*>(controller), block.bytes + 192);
    EXPECT_TRUE(controller->m_InteruptedTransitionsBlendingStateArray.IsNull());
    EXPECT_TRUE(controller->m_LayerWeights.IsNull());
    EXPECT_TRUE(controller->m_StateMachineMemory.IsNull());
    ASSERT_FALSE(controller->m_Values.IsNull());
    EXPECT_TRUE(controller->m_Values->m_BoolValues.IsNull()); // empty slots place nothing

    // A copy at another address reads the same values through its own links.
    AlignedBlock copy(size);
    std::memcpy(copy.bytes, block.bytes, size);
    // Wiping the source exposes links that still lead back to it: they would read 0 instead of 7
    // and 8. The range checks below then confirm that the floats lie inside the copy.
    std::memset(block.bytes, 0, size);
    const auto* moved = reinterpret_cast<const AvatarRunMemory*>(copy.bytes);
    const ValueArray& values = *moved->m_ControllerMemory->m_Values;
    EXPECT_EQ(values.m_FloatValues[0], 7.0F);
    EXPECT_EQ(values.m_FloatValues[1], 8.0F);
    EXPECT_GE(reinterpret_cast<const uint8_t*>(values.m_FloatValues.Get()), copy.bytes);
    EXPECT_LT(reinterpret_cast<const uint8_t*>(values.m_FloatValues.Get()), copy.bytes + size);
    EXPECT_EQ(moved->m_AvatarX.t.y, 2.0F);
    // One side is a packed block and the other a tree of separate records, so a match depends on
    // the layout and not on addresses. The tree without a controller has to differ.
    EXPECT_TRUE(RunMemoryLayoutsMatch(*moved, *tree.avatar));
    EXPECT_FALSE(RunMemoryLayoutsMatch(*moved, *alone.avatar));
}

// The exact size ties this test to the layout of the run memory: a record that grows or shrinks
// needs a new figure here.
TEST_F(AnimatorStatesTest, AFlattenedBareControllerTakes560Bytes)
{
    Animator& animator = MakeAnimated(&Controller(kBare));
    ASSERT_TRUE(animator.EnsureRuntimeSet());
    ASSERT_TRUE(animator.FlattenRunMemory());
    EXPECT_EQ(animator.GetRuntimeSet().m_FlattenedSize, 560U);
    // The flattened animator keeps working, and is torn down with its block.
    Frame(0.1F);
    EXPECT_EQ(animator.GetAnimatorStateInfo(0, false).m_NameID, Id("S"));
    animator.SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(animator.GetRuntimeSet().m_FlattenedSize, 0U);
}

TEST(AvatarPlaybackTest, TheRingKeepsTheNewestFramesAndSeeksWithinThem)
{
    EnsureEngine();
    HandTree tree(true);
    AvatarPlayback ring(kMemAnimation);
    EXPECT_EQ(ring.GetStartTime(), -1.0F);
    ring.Init(3);
    for (int i = 0; i < 5; ++i)
        ring.RecordFrame(0.5F, *tree.avatar);
    // The first frame is stamped 0, so five steps of 0.5 give the times 0, 0.5, 1, 1.5 and 2. With
    // three slots, the frames at 1.5 and 2 overwrite slots 0 and 1. The oldest one left is then in
    // slot 2 and the newest in slot 1, where the cursor stays too.
    EXPECT_EQ(ring.GetStart(), 2);
    EXPECT_EQ(ring.GetStop(), 1);
    EXPECT_EQ(ring.GetCursor(), 1);
    EXPECT_EQ(ring.GetFrames()[2].m_Time, 1.0F);
    EXPECT_EQ(ring.GetFrames()[0].m_Time, 1.5F);
    EXPECT_EQ(ring.GetFrames()[1].m_Time, 2.0F);
    EXPECT_EQ(ring.GetStartTime(), 1.0F);
    EXPECT_EQ(ring.GetStopTime(), 2.0F);
    ASSERT_NE(ring.GetFrames()[0].m_Snapshot, nullptr);
    EXPECT_EQ(ring.GetFrames()[0].m_Snapshot->m_AvatarX.t.z, 3.0F);

    struct Seek
    {
        float time;
        float frameTime;
    } const seeks[] = {{0.0F, 1.0F}, {1.2F, 1.0F}, {1.5F, 1.5F}, {1.99F, 1.5F}, {2.0F, 2.0F}, {9.0F, 2.0F}};
    // A seek picks the latest frame that is not after the requested time, so 1.99 still gives 1.5.
    // Times outside the recording are held to its ends: 0 gives the frame at 1 and 9 the one at 2.
    // The cursor moves to the frame returned.
    for (const Seek& s : seeks)
    {
        const AvatarPlayback::Frame* frame = ring.PlayFrame(s.time);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->m_Time, s.frameTime) << s.time;
        EXPECT_EQ(ring.GetCursorTime(), s.frameTime) << s.time;
    }

    // Init also starts the ring afresh, so the five earlier frames do not count towards the 12.
    // Without a limit the frame list grows with each recording and never wraps.
    ring.Init(0); // unbounded
    for (int i = 0; i < 12; ++i)
        ring.RecordFrame(0.1F, *tree.avatar);
    EXPECT_EQ(ring.GetStart(), 0);
    EXPECT_EQ(ring.GetStop(), 11);
    EXPECT_EQ(ring.GetFrames().size(), 12U);
}

TEST(AvatarPlaybackTest, OversizedAndUninitialisedRecordingsWarn)
{
    EnsureEngine();
    HandTree tree(false);
    AvatarPlayback ring(kMemAnimation);
    LogText().clear();
    // Init has not been called, so there is no slot to record into: the frame is dropped with a
    // warning, and a seek afterwards finds nothing.
    ring.RecordFrame(0.1F, *tree.avatar);
    EXPECT_EQ(Count(LogText(), "Could not record Animator. Frame allocation has failed."), 1) << LogText();
    EXPECT_EQ(ring.PlayFrame(0.0F), nullptr);

    LogText().clear();
    ring.Init(20000);
    EXPECT_EQ(
        Count(
            LogText(),
            "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated."),
        1)
        << LogText();
    EXPECT_EQ(ring.GetCapacity(), 10000);
    // A bounded ring creates its slots in Init, so the size is already 10000 although no frame has
    // been recorded since.
    EXPECT_EQ(ring.GetFrames().size(), 10000U);
}

TEST_F(AnimatorStatesTest, RecordedFramesReplayAndDieWithTheRuntimeSet)
{
    Animator& animator = MakeAnimated(&Controller(kTwoLayers));
    ASSERT_TRUE(animator.EnsureRuntimeSet());
    LogText().clear();
    animator.StartRecording(20000);
    EXPECT_NE(LogText().find("10000 frames where allocated."), std::string::npos) << LogText();
    EXPECT_EQ(animator.GetRecorderMode(), Animator::kRecorderRecording);
    // StartRecording has flattened the run memory by itself; this test never calls
    // FlattenRunMemory.
    EXPECT_NE(animator.GetRuntimeSet().m_FlattenedSize, 0U);
    std::vector<float> hips;
    for (int i = 0; i < 8; ++i)
    {
        Frame(0.1F);
        hips.push_back(Hips(animator).GetLocalPosition().y);
    }
    // Eight frames stamped from 0 in steps of 0.1 end at 0.7, not 0.8. The stop time is compared
    // with a tolerance because the rounding of 0.1F adds up.
    EXPECT_EQ(animator.GetRecorderStartTime(), 0.0F);
    EXPECT_NEAR(animator.GetRecorderStopTime(), 0.7F, 1e-5F);
    animator.StartPlayback(); // recording goes on
    EXPECT_EQ(animator.GetRecorderMode(), Animator::kRecorderRecording);
    animator.StopRecording();
    // A playback time of -1 means that the animator is not in playback, which also shows that the
    // StartPlayback call made during recording had no later effect.
    EXPECT_EQ(animator.GetPlaybackTime(), -1.0F);
    animator.SetPlaybackTime(0.3F); // outside playback: nothing
    EXPECT_EQ(animator.GetPlaybackTime(), -1.0F);

    animator.StartPlayback();
    animator.SetPlaybackTime(0.3F);
    EXPECT_EQ(animator.GetPlaybackTime(), 0.3F);
    // Parameters cannot be set during playback; the call reports that instead of changing the
    // value.
    EXPECT_EQ(animator.SetFloat(Id("Speed"), 1.0F), kParameterReplaying);
    Frame(0.1F); // replays the frame at 0.3, which was recorded after the 4th write
    EXPECT_NEAR(Hips(animator).GetLocalPosition().y, hips[3], 1e-4F);

    // A new runtime set has another layout: the old frames are gone, nothing is written into it.
    animator.SetRuntimeAnimatorController(&Controller(kBare));
    ASSERT_TRUE(animator.EnsureRuntimeSet());
    EXPECT_EQ(animator.GetRecorderMode(), Animator::kRecorderOff);
    EXPECT_EQ(animator.GetRecorderStartTime(), -1.0F);
    animator.StartPlayback();
    animator.SetPlaybackTime(0.3F);
    // The recorded frames held two layers, so a count of 1 shows that the seek did not copy an old
    // frame over the new memory.
    EXPECT_EQ(animator.GetRuntimeSet().m_Memory->m_ControllerMemory->m_LayerCount, 1U);
    // Playback was entered this time, hence 0 and not -1, but with no frames to seek in the time
    // does not move to 0.3.
    EXPECT_EQ(animator.GetPlaybackTime(), 0.0F);
}
} // namespace
} // namespace animator_test
