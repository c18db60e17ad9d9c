// AnimationState timing and fades, the Animation component's play operations, blending and events.
#include "tests/animation/AnimationTestSupport.h"

#include <limits>

#include <cmath>

#include "Runtime/meshes/renderers/Renderer.h"

using namespace animation_test;

namespace
{
float X(Velto::GameObject& gameObject)
{
    return gameObject.GetTransform()->GetLocalPosition().x;
}
} // namespace

TEST_F(AnimationTest, WrapTimeAtTheRangeEndAndRangesOfNoLength)
{
    struct Case
    {
        int wrap;
        float start, end, t, expected;
    };
    // At exactly t = end a loop is already back at its start while the other modes hold the end.
    // Past it, 2.25 loops to 0.25, and 1.25 in ping-pong comes back to 2 - 1.25 = 0.75.
    const Case cases[] = {
        {AnimationState::kWrapOnce, 0, 1, 1, 1},
        {AnimationState::kWrapClampForever, 0, 1, 1, 1},
        {AnimationState::kWrapLoop, 0, 1, 1, 0},
        {AnimationState::kWrapPingPong, 0, 1, 1, 1},
        {AnimationState::kWrapLoop, 0, 1, 2.25F, 0.25F},
        {AnimationState::kWrapPingPong, 0, 1, 1.25F, 0.75F},
        // Every key at one time: nowhere to wrap, the start.
        {AnimationState::kWrapLoop, 2, 2, 5, 2},
        {AnimationState::kWrapPingPong, 0, 0, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, AnimationState::WrapTime(c.t, c.start, c.end, c.wrap))
            << c.wrap << " " << c.t;

    // This clip has no curves, so its events alone give it a time range.
    AnimationClip& clip = MakeClip("Range");
    AnimationEvent a, b;
    a.time = 0.5F;
    b.time = 2.0F;
    clip.AddEvent(a);
    clip.AddEvent(b);
    AnimationState state;
    state.Init("Range", &clip, 0.0, AnimationState::kWrapLoop, false);
    state.SetTime(1.0F);
    // 1.0 / 2.0 = 0.5: the time is divided by the last event's time. Measuring from the first
    // event at 0.5 would give about 0.33.
    EXPECT_FLOAT_EQ(0.5F, state.GetNormalizedTime());

    // A clip of no length: a looping state advances without a NaN time.
    AnimationClip& flat = MakeClip("Flat");
    AnimationEvent only;
    // A single event at 0 leaves the clip with a length of 0, where a plain modulo or division by
    // the length would give NaN.
    only.time = 0.0F;
    flat.AddEvent(only);
    Velto::GameObject& gameObject = MakeObject("Flat");
    Animation& animation = MakeAnimation(gameObject, {&flat});
    animation.SetWrapMode(AnimationState::kWrapLoop);
    animation.Play("Flat", Animation::kStopSameLayer);
    Advance(animation, 0.5);
    AnimationState* flatState = animation.GetState("Flat");
    ASSERT_NE(nullptr, flatState);
    EXPECT_FALSE(std::isnan(flatState->GetWrappedTime()));
    EXPECT_EQ(0.0F, flatState->GetNormalizedTime());
    // This state belongs to no component, so the test pairs its Init with a Cleanup itself.
    state.Cleanup();
}

TEST_F(AnimationTest, OnceClipStopsAfterItsEndWithTheEndPoseAndCrossFadesStartEarly)
{
    Velto::GameObject& gameObject = MakeObject("Mover");
    AnimationClip& clip = MakeMoveClip("Move", 1.0F, 0.0F, 4.0F);
    Animation& animation = MakeAnimation(gameObject, {&clip});
    animation.SetWrapMode(AnimationState::kWrapOnce);
    animation.Play("Move", Animation::kStopSameLayer);
    Advance(animation, 0.5);
    EXPECT_FLOAT_EQ(2.0F, X(gameObject));
    // The time reaches 1.1, past the end at 1. The state stops and rewinds to 0, but the object
    // keeps the end pose x = 4 and does not snap back to the start.
    Advance(animation, 0.6);
    AnimationState* state = animation.GetState("Move");
    EXPECT_FALSE(state->GetEnabled());
    EXPECT_EQ(0.0F, state->GetTime());
    EXPECT_FLOAT_EQ(4.0F, X(gameObject));

    // Cross-faded in with 0.3 s: the weight starts falling 0.3 s before the end.
    animation.CrossFade("Move", 0.3F, Animation::kStopSameLayer);
    // 0.35 s is longer than the fade of 0.3 s, so the weight has fully risen.
    Advance(animation, 0.35);
    EXPECT_FLOAT_EQ(1.0F, state->GetWeight());
    // The time is now 0.7, which is 1 - 0.3 and just where the fall begins, so the weight is still
    // 1.
    Advance(animation, 0.35);
    EXPECT_FLOAT_EQ(1.0F, state->GetWeight());
    // At 0.8 the state is inside its fade-out: the weight is below 1, but the state is still
    // enabled until the clip ends.
    Advance(animation, 0.1);
    EXPECT_LT(state->GetWeight(), 1.0F);
    EXPECT_TRUE(state->GetEnabled());
    Advance(animation, 0.3);
    EXPECT_FALSE(state->GetEnabled());
}

TEST_F(AnimationTest, LayersWeightsAndAdditiveStatesShareTheProperty)
{
    struct Case
    {
        int layerA;
        float weightA;
        int layerB;
        float weightB;
        float expected; // A drives 10, B drives 0
    };
    // Within a layer the weights are shared out by their sum: 10 * 1 / 2 = 5 for two equal states,
    // and a lone 0.5 counts as full. Across layers the upper one takes its weight first, 10 * 0.6
    // + 0 * 0.4 = 6.
    const Case cases[] = {
        {1, 0.6F, 0, 1.0F, 6.0F}, // the top layer leaves 0.4 below
        {1, 1.0F, 0, 1.0F, 10.0F},
        {0, 1.0F, 0, 1.0F, 5.0F},  // same layer: half each
        {0, 0.5F, 0, 0.0F, 10.0F}, // a lone state drives fully
    };
    for (const Case& c : cases)
    {
        Velto::GameObject& gameObject = MakeObject("Blend");
        // Both clips hold a constant x, so no clock needs to advance and the result depends on
        // layers and weights alone.
        AnimationClip& a = MakeMoveClip("A", 1.0F, 10.0F, 10.0F);
        AnimationClip& b = MakeMoveClip("B", 1.0F, 0.0F, 0.0F);
        Animation& animation = MakeAnimation(gameObject, {&a, &b});
        AnimationState* stateA = animation.GetState("A");
        AnimationState* stateB = animation.GetState("B");
        stateA->SetLayer(c.layerA);
        stateB->SetLayer(c.layerB);
        stateA->SetEnabled(true);
        stateB->SetEnabled(true);
        stateA->SetWeight(c.weightA);
        stateB->SetWeight(c.weightB);
        animation.SampleIfNeeded();
        EXPECT_NEAR(c.expected, X(gameObject), 1e-4F) << c.layerA << " " << c.weightA;
    }

    // Additive at weight 2 adds its delta once, onto the current value.
    Velto::GameObject& gameObject = MakeObject("Additive");
    AnimationClip& add = MakeMoveClip("Add", 1.0F, 0.0F, 3.0F);
    Animation& animation = MakeAnimation(gameObject, {&add});
    // The object starts at x = 1 so that adding can be told from overwriting.
    gameObject.GetTransform()->SetLocalPosition(Vector3f(1, 0, 0));
    AnimationState* state = animation.GetState("Add");
    state->SetBlendMode(AnimationState::kAdditive);
    state->SetEnabled(true);
    state->SetWeight(2.0F);
    // At time 1 the clip is 3 away from its first pose. A weight of 2 counts as 1, so x becomes 1
    // + 3 = 4 and not 7.
    state->SetTime(1.0F);
    animation.SampleIfNeeded();
    EXPECT_FLOAT_EQ(4.0F, X(gameObject));

    // A curve of a single key never animates.
    Velto::GameObject& still = MakeObject("Still");
    AnimationClip& single = MakeClip("Single");
    Vector3Curve record;
    // The key's value differs from the object's position, so if the curve were applied x would
    // become 9.
    record.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(9, 9, 9)));
    single.GetPositionCurves().push_back(record);
    single.ClipWasModified(true);
    Animation& stillAnimation = MakeAnimation(still, {&single});
    stillAnimation.Play("Single", Animation::kStopSameLayer);
    stillAnimation.SampleIfNeeded();
    EXPECT_EQ(0.0F, X(still));
}

TEST_F(AnimationTest, PlayByNameReportsMissingStatesLegacyAndDefaultClips)
{
    Velto::GameObject& gameObject = MakeObject("Player");
    AnimationClip& legacy = MakeMoveClip("Walk", 1.0F);
    AnimationClip& animator = MakeMoveClip("Run", 1.0F);
    animator.SetAnimationType(AnimationClip::kGeneric);
    Animation& animation = MakeAnimation(gameObject, {&legacy});
    // Play returns true even for a missing state. The failure shows in the log, so callers cannot
    // rely on the result to detect it.
    EXPECT_TRUE(animation.Play("missing", Animation::kStopSameLayer));
    EXPECT_NE(std::string::npos,
              LogText().find(
                  "The animation state missing could not be played because it couldn't be found!\nPlease "
                  "attach an animation clip with the name 'missing' or call this function only for "
                  "existing animations."));
    // Queuing a missing name gives a null pointer, so its result has to be checked before use.
    EXPECT_EQ(nullptr, animation.QueueByName("missing", 0.0F, Animation::kCompleteOthers, 0));

    // The default clip may be set without being in the component's list. Playing it is then
    // refused with a message of its own.
    animation.SetDefaultClip(&animator);
    EXPECT_FALSE(animation.PlayDefaultAnimation(Animation::kStopAll));
    EXPECT_NE(std::string::npos,
              LogText().find("Default clip could not be found in attached animations list."));

    // Only non-legacy clips: no states, the warning at every look-up.
    Velto::GameObject& other = MakeObject("Other");
    Animation& onlyAnimator = MakeAnimation(other, {&animator});
    // The log is emptied so that the count below covers these two look-ups and nothing from
    // before.
    LogText().clear();
    EXPECT_EQ(nullptr, onlyAnimator.GetState("Run"));
    // The same look-up is repeated on purpose: the warning must come again and not be given just
    // once per component.
    EXPECT_EQ(nullptr, onlyAnimator.GetState("Run"));
    EXPECT_EQ(2, CountOf(LogText(),
                         "The AnimationClip 'Run' used by the Animation component 'Other' must be marked as "
                         "Legacy."));
    EXPECT_FALSE(onlyAnimator.IsLinked());

    animation.SetCullingType(2);
    // A culling type beyond the last known one is stored as 1.
    EXPECT_EQ(1, animation.GetCullingType());
}

TEST_F(AnimationTest, QueuedClonesPlayInTurnAndLeaveNothingBehind)
{
    Velto::GameObject& gameObject = MakeObject("Shooter");
    AnimationClip& shoot = MakeMoveClip("shoot", 1.0F);
    Animation& animation = MakeAnimation(gameObject, {&shoot});
    animation.SetWrapMode(AnimationState::kWrapOnce);
    AnimationState* first = animation.QueueByName("shoot", 0.0F, Animation::kCompleteOthers, 0);
    // Both are queued before any update runs, so they wait in the queue together and must play one
    // after the other.
    AnimationState* second = animation.QueueByName("shoot", 0.0F, Animation::kCompleteOthers, 0);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("shoot - Queued Clone", std::string(first->GetName().c_str()));
    // The clones share one name, so they can be told apart by pointer but not through GetState.
    EXPECT_EQ("shoot - Queued Clone", std::string(second->GetName().c_str()));
    // The original state and two clones make three.
    EXPECT_EQ(3, animation.GetStateCount());
    Advance(animation, 0.1);
    // The original state itself is not playing: asking for "shoot" also answers for its queued
    // clones.
    EXPECT_TRUE(animation.IsPlaying("shoot"));
    Advance(animation, 1.0); // the first stops, the second starts
    EXPECT_TRUE(animation.IsPlaying("shoot"));
    // A finished clone is removed in a later update than the one that stops it, so a short extra
    // step is needed before the count drops to 2.
    Advance(animation, 0.1);
    EXPECT_EQ(2, animation.GetStateCount());
    Advance(animation, 1.0);
    // The same extra step after the second clone leaves the original state alone.
    Advance(animation, 0.1);
    EXPECT_FALSE(animation.IsPlaying("shoot"));
    EXPECT_EQ(1, animation.GetStateCount());

    animation.QueueByName("shoot", 0.0F, Animation::kCompleteOthers, 0);
    animation.QueueByName("shoot", 0.0F, Animation::kCompleteOthers, 0);
    // Stop must also discard clones that have not started yet. Otherwise they would stay in the
    // state list.
    animation.Stop();
    Advance(animation, 0.1);
    EXPECT_EQ(1, animation.GetStateCount());
}

TEST_F(AnimationTest, LoopEventsFireOncePerCrossingAndHandlersCanPause)
{
    Velto::GameObject& gameObject = MakeObject("Events");
    AnimationClip& clip = MakeMoveClip("Loop", 1.0F);
    AnimationEvent start, end;
    start.time = 0.0F;
    end.time = 1.0F;
    clip.AddEvent(start);
    clip.AddEvent(end);
    Animation& animation = MakeAnimation(gameObject, {&clip});
    animation.SetWrapMode(AnimationState::kWrapLoop);
    animation.Play("Loop", Animation::kStopSameLayer);
    Advance(animation, 0.5);
    // The first step already fired the event at time 0, so the record is emptied before the
    // crossing is tested.
    Fired().clear();
    // The time goes from 0.5 to 1.2, which wraps to 0.2. The event at the end fires before the one
    // at the start, in the order in which playback passes them.
    Advance(animation, 0.7); // crosses the end
    ASSERT_EQ(2u, Fired().size());
    EXPECT_EQ(1.0F, Fired()[0].time);
    EXPECT_EQ(0.0F, Fired()[1].time);

    // A handler that sets the speed to 0 pauses on its event; speed 1 resumes after it.
    AnimationClip& once = MakeMoveClip("Pause", 1.0F);
    AnimationEvent middle, late;
    middle.time = 0.5F;
    late.time = 0.8F;
    once.AddEvent(middle);
    once.AddEvent(late);
    Velto::GameObject& paused = MakeObject("Paused");
    Animation& pausing = MakeAnimation(paused, {&once});
    // Clamping keeps the state enabled at the end, so the pause can come from the handler alone.
    pausing.SetWrapMode(AnimationState::kWrapClampForever);
    pausing.Play("Pause", Animation::kStopSameLayer);
    Handler() = [](AnimationEvent& event, AnimationState* state)
    {
        if (event.time == 0.5F)
            state->SetSpeed(0.0F);
    };
    Fired().clear();
    // The step would carry the state to 0.7, but the handler stops it at 0.5. The time has to go
    // back to the event rather than stay where the step ended.
    Advance(pausing, 0.7);
    AnimationState* state = pausing.GetState("Pause");
    ASSERT_EQ(1u, Fired().size());
    EXPECT_FLOAT_EQ(0.5F, state->GetTime());
    // With speed 0 the time stands still on the event, which must not fire again in later frames.
    Advance(pausing, 0.2);
    EXPECT_EQ(1u, Fired().size());
    // The handler is shared by all components, so it is cleared as soon as the pause has been
    // tested.
    Handler() = nullptr;
    state->SetSpeed(1.0F);
    // From 0.5 the state runs to 0.9 and passes 0.8. The event it was paused on stays behind it
    // and does not fire a second time.
    Advance(pausing, 0.4);
    ASSERT_EQ(2u, Fired().size());
    EXPECT_EQ(0.8F, Fired()[1].time);
}

TEST_F(AnimationTest, AnimatePhysicsComponentsAdvanceOnlyInFixedSteps)
{
    Velto::GameObject& gameObject = MakeObject("Physics");
    // x runs from 0 to 10 over 10 s, so x equals the elapsed seconds.
    AnimationClip& clip = MakeMoveClip("Move", 10.0F, 0.0F, 10.0F);
    Animation& animation = MakeAnimation(gameObject, {&clip});
    animation.SetAnimatePhysics(true);
    animation.Play("Move", Animation::kStopSameLayer);
    ASSERT_TRUE(animation.IsLinked());
    Clock().time = 1.0;
    Clock().fixed = false;
    AnimationManagerUpdate();
    EXPECT_EQ(0.0F, X(gameObject));
    // The clock still reads 1.0. The skipped update has not used up that second, so the fixed step
    // advances by all of it.
    Clock().fixed = true;
    AnimationManagerUpdate();
    EXPECT_FLOAT_EQ(1.0F, X(gameObject));
}

TEST_F(AnimationTest, PingPongTurnsFireTheirTurningEventOnceAndReversalsDoNotRefire)
{
    Velto::GameObject& gameObject = MakeObject("Bounce");
    AnimationClip& clip = MakeMoveClip("Bounce", 1.0F);
    for (float t : {0.25F, 1.0F})
    {
        AnimationEvent event;
        event.time = t;
        clip.AddEvent(event);
    }
    Animation& animation = MakeAnimation(gameObject, {&clip});
    animation.SetWrapMode(AnimationState::kWrapPingPong);
    animation.Play("Bounce", Animation::kStopSameLayer);
    // This step passes the event at 0.25 on the way up, so the record is cleared before the turn.
    Advance(animation, 0.9);
    Fired().clear();
    // The time goes from 0.9 to 1.1, which ping-pong folds back to 0.9. The event at 1.0 is
    // touched from both sides of the turn but must fire once.
    Advance(animation, 0.2); // turns at the end: 1.0 once
    ASSERT_EQ(1u, Fired().size());
    EXPECT_EQ(1.0F, Fired()[0].time);
    // From 1.1 to 1.8 the folded time falls from 0.9 to 0.2, so 0.25 is passed backwards.
    Advance(animation, 0.7); // back past 0.25
    ASSERT_EQ(2u, Fired().size());
    EXPECT_EQ(0.25F, Fired()[1].time);

    // A handler that reverses the state: the event it ran for does not fire again.
    Velto::GameObject& other = MakeObject("Reverse");
    AnimationClip& once = MakeMoveClip("Reverse", 1.0F);
    for (float t : {0.2F, 0.5F})
    {
        AnimationEvent event;
        event.time = t;
        once.AddEvent(event);
    }
    Animation& reversing = MakeAnimation(other, {&once});
    reversing.SetWrapMode(AnimationState::kWrapClampForever);
    reversing.Play("Reverse", Animation::kStopSameLayer);
    Handler() = [](AnimationEvent& event, AnimationState* state)
    {
        if (event.time == 0.5F)
            state->SetSpeed(-1.0F);
    };
    Fired().clear();
    // On the way to 0.6 the events at 0.2 and 0.5 fire, and the second one turns the state round.
    Advance(reversing, 0.6);
    Handler() = nullptr;
    // The speed stays at -1 without the handler. Running back from 0.5 passes 0.2 again, so the
    // third event is 0.2 and not another 0.5.
    Advance(reversing, 0.4);
    ASSERT_EQ(3u, Fired().size());
    EXPECT_EQ(0.2F, Fired()[0].time);
    EXPECT_EQ(0.5F, Fired()[1].time);
    EXPECT_EQ(0.2F, Fired()[2].time);
}

TEST_F(AnimationTest, CullingByRendererVisibilityUpdatesOnlyWhileARendererIsVisible)
{
    Velto::GameObject& root = MakeObject("Culled");
    Velto::GameObject& child = MakeObject("Body");
    // The renderer sits on a child, so this also checks that renderers are collected from below
    // the component's own object.
    child.GetTransform()->SetParent(root.GetTransform(), kSetParentKeepLocalValues);
    core::string error;
    Renderer* renderer = static_cast<Renderer*>(AddComponent(child, kClassIDMeshRenderer, nullptr, &error));
    ASSERT_NE(nullptr, renderer) << error.c_str();

    AnimationClip& clip = MakeMoveClip("Move", 1.0F, 0.0F, 4.0F);
    Animation& animation = MakeAnimation(root, {&clip});
    animation.SetCullingType(1);
    animation.Play("Move", Animation::kStopSameLayer);
    // The child's renderer was collected; nothing is visible, so nothing is updated.
    ASSERT_EQ(1u, animation.GetRenderers().size());
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.IsLinked());
    // The component is unlinked, so the manager skips it and x stays 0 although the clock has
    // moved on.
    Clock().time = 0.25;
    AnimationManagerUpdate();
    EXPECT_EQ(0.0F, X(root));

    // Coming into view links and shows the current pose in the same frame.
    renderer->BecameVisible();
    EXPECT_TRUE(animation.IsLinked());
    EXPECT_FLOAT_EQ(1.0F, X(root));
    Clock().time = 0.5;
    AnimationManagerUpdate();
    EXPECT_FLOAT_EQ(2.0F, X(root));

    // Out of view: the pose stays until the renderer is seen again.
    renderer->BecameInvisible();
    EXPECT_FALSE(animation.IsLinked());
    Clock().time = 0.75;
    AnimationManagerUpdate();
    // If the component were still updated, x would be 3 at 0.75 s.
    EXPECT_FLOAT_EQ(2.0F, X(root));

    // Back to always animate: the callback is gone and the component is updated.
    renderer->BecameVisible();
    animation.SetCullingType(0);
    EXPECT_TRUE(animation.GetRenderers().empty());
    EXPECT_TRUE(animation.IsLinked());

    // A destroyed renderer leaves the list and the component culled.
    animation.SetCullingType(1);
    ASSERT_EQ(1u, animation.GetRenderers().size());
    // No visibility callback arrives this time, so switching the mode has to read the renderer's
    // current visibility for itself.
    EXPECT_TRUE(animation.IsLinked());
    // The renderer goes while it is visible. Its entry must go with it, or the component would
    // keep a dangling pointer and count as visible. The local pointer is dead from here on as
    // well.
    DestroyObjectChecked(renderer);
    EXPECT_TRUE(animation.GetRenderers().empty());
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.IsLinked());
}

TEST_F(AnimationTest, ANewComponentIsEnabledAndPlaysClipsAddedAfterIt)
{
    // What a script's AddComponent makes: no clips yet, and no explicit enabling.
    Velto::GameObject& gameObject = MakeObject("Added");
    core::string error;
    Animation* animation =
        static_cast<Animation*>(AddComponent(gameObject, kClassIDAnimation, nullptr, &error));
    ASSERT_NE(nullptr, animation) << error.c_str();
    EXPECT_TRUE(animation->GetEnabled());
    // With no clips there is nothing to play, so being enabled alone does not link the component.
    EXPECT_FALSE(animation->IsLinked());
    AnimationClip& clip = MakeMoveClip("Slide", 1.0F, 0.0F, 4.0F);
    // The widest possible frame range takes the whole clip. After 0.5 s of 1 s, x is therefore 2,
    // half of 4.
    animation->AddClip(&clip, "Slide", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                       false);
    // Play has to link the component itself, because no later enabling step will do it.
    animation->Play("Slide", Animation::kStopSameLayer);
    EXPECT_TRUE(animation->IsLinked());
    Advance(*animation, 0.5);
    EXPECT_NEAR(2.0F, X(gameObject), 1e-4F);
}
