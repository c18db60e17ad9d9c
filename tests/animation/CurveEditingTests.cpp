// Range extraction, segment splits and loop frames of clip curves, and AddClip with a frame range.
#include "tests/animation/AnimationTestSupport.h"

#include "Runtime/animation/CurveEditing.h"

using namespace animation_test;

namespace
{
// Each key's value is twice its time, so a key still shows its source time after extraction has
// shifted it.
AnimationCurve KeysAt(const std::vector<float>& times)
{
    AnimationCurve curve;
    for (float t : times)
        curve.AddKey(Keyframe(t, t * 2.0F));
    return curve;
}
} // namespace

TEST_F(AnimationTest, ExtractingARangeSplitsAtItsEndsAndRefusesSpansOfNoLength)
{
    const AnimationCurve source = KeysAt({0.0F, 1.0004F, 1.5F, 3.0F});
    AnimationCurve out;
    // The key at 1.0004 is close enough to the start to serve as the first key, with its own value
    // 2 * 1.0004 = 2.0008. The one at 1.5 moves to 0.5, and the end at 2 falls between keys, so a
    // third key is made at 1.
    ASSERT_TRUE(ExtractCurveRange(source, out, 1.0F, 2.0F));
    ASSERT_EQ(3, out.GetKeyCount());
    EXPECT_NEAR(0.0004F, out.GetKey(0).time, 1e-6F);
    EXPECT_EQ(2.0008F, out.GetKey(0).value);
    EXPECT_FLOAT_EQ(0.5F, out.GetKey(1).time);
    EXPECT_FLOAT_EQ(1.0F, out.GetKey(2).time);

    EXPECT_FALSE(ExtractCurveRange(source, out, 0.2F, 0.2005F));
    EXPECT_FALSE(ExtractCurveRange(source, out, 5.0F, 9.0F));
    // A start before the first key keeps the offset of the first key.
    ASSERT_TRUE(ExtractCurveRange(source, out, -1.0F, 1.5F));
    EXPECT_FLOAT_EQ(1.0F, out.GetKey(0).time);

    Keyframe a(1.0F, 0.0F), b(1.0F, 1.0F);
    // Both keys sit at time 1 with different values, so the slope must come out finite although
    // the segment has no length.
    EXPECT_EQ(5729578.0F, SplitCurveSegment(a, b, 1.0F).inSlope);

    AnimationCurve single = KeysAt({0.0F});
    AddLoopFrame(single, 1.0F);
    EXPECT_EQ(1, single.GetKeyCount());
}

TEST_F(AnimationTest, AddClipWithFramesAddsTheRangeShiftedToZero)
{
    Velto::GameObject& gameObject = MakeObject("Ranged");
    AnimationClip& clip = MakeMoveClip("Long", 1.0F, 0.0F, 30.0F);
    clip.SetSampleRate(30.0F);
    Animation& animation = MakeAnimation(gameObject, {&clip});
    // At 30 samples a second x equals the frame number, so frames 10 to 20 last 10/30 s and start
    // at x = 10.
    animation.AddClip(&clip, "Part", 10, 20, false);
    AnimationState* state = animation.GetState("Part");
    ASSERT_NE(nullptr, state);
    EXPECT_NEAR(10.0F / 30.0F, state->GetLength(), 1e-5F);
    // Adding under a name in use leaves two clips, "Long" and "Part". The state is looked up again
    // afterwards, since the earlier pointer may belong to the replaced one.
    animation.AddClip(&clip, "Part", 10, 20, false);
    EXPECT_EQ(2, animation.GetClipCount());
    state = animation.GetState("Part");
    state->SetEnabled(true);
    state->SetWeight(1.0F);
    state->SetTime(0.0F);
    animation.SampleIfNeeded();
    EXPECT_NEAR(10.0F, gameObject.GetTransform()->GetLocalPosition().x, 1e-3F);
}
