// The animator's binding of GenericBinding records: field tables from the type tree (absolute
// offsets of nested fields), the active flag, custom bindings and the bounds of both tables.
#include "tests/animation/AnimationTestSupport.h"

#include <cstring>

#include "Runtime/animation/GenericAnimationBinding.h"

using namespace animation_test;

namespace
{
ClipGenericBinding Binding(int classID, const char* attribute, uint32_t path = 0, int customType = 0)
{
    ClipGenericBinding binding;
    binding.classID = uint16_t(classID);
    binding.attribute = AnimationCRC32(attribute, std::strlen(attribute));
    binding.path = path;
    binding.customType = uint8_t(customType);
    return binding;
}
} // namespace

TEST_F(AnimationTest, GenericBindingsResolveFieldsActiveFlagsAndRefuseOutOfRangeTables)
{
    Velto::GameObject& gameObject = MakeObject("Bound");
    Animation& animation = MakeAnimation(gameObject, {});
    Transform& transform = *gameObject.GetTransform();
    BoundValue bound;

    // The root's own active flag is not animatable; a child's is.
    EXPECT_EQ(-1, BindGenericFloatValue(Binding(kClassIDGameObject, "m_IsActive", 0), transform, bound));
    EXPECT_EQ(100001,
              BindGenericFloatValue(Binding(kClassIDGameObject, "m_IsActive", 1234), transform, bound));
    EXPECT_EQ(BoundValue::kActiveFlag, bound.kind);

    // A nested field of a native class: the type tree's offset is the field's place in the object.
    ASSERT_EQ(100002,
              BindGenericFloatValue(Binding(kClassIDTransform, "m_LocalPosition.y"), transform, bound));
    EXPECT_EQ(static_cast<const void*>(&transform.GetLocalPosition().y), bound.pointer);
    EXPECT_TRUE(SetBoundFloatValue(bound, 3.0F));
    EXPECT_FALSE(SetBoundFloatValue(bound, 3.0F));
    EXPECT_EQ(3.0F, transform.GetLocalPosition().y);

    // Behaviour's "m_Enabled" is a UInt8 marked as a bool: it binds as a bool with the threshold.
    ASSERT_EQ(100001, BindGenericFloatValue(Binding(kClassIDAnimation, "m_Enabled"), transform, bound));
    EXPECT_EQ(BoundValue::kBoolField, bound.kind);
    SetBoundFloatValue(bound, 0.0005F);
    EXPECT_FALSE(animation.GetEnabled());
    SetBoundFloatValue(bound, -0.002F);
    EXPECT_EQ(1.0F, GetBoundFloatValue(bound));

    // Values from damaged files index past the tables: refused.
    EXPECT_EQ(-1, BindGenericFloatValue(Binding(236, "m_Enabled"), transform, bound));
    EXPECT_EQ(BoundValue::kUnbound, bound.kind);
    EXPECT_EQ(-1, BindGenericFloatValue(Binding(kClassIDTransform, "m_Enabled", 0, 25), transform, bound));
    EXPECT_EQ(-1, BindGenericFloatValue(Binding(kClassIDTransform, "m_Missing"), transform, bound));
}

TEST_F(AnimationTest, LegacyFloatCurvesDriveABehavioursEnabledFlag)
{
    Velto::GameObject& gameObject = MakeObject("Toggled");
    AnimationClip& clip = MakeClip("Toggle");
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0F, 1.0F));
    curve.AddKey(Keyframe(1.0F, 0.0F));
    clip.SetCurve("", kClassIDAnimation, 0, "m_Enabled", &curve);
    Animation& animation = MakeAnimation(gameObject, {&clip});
    AnimationState* state = animation.GetState("Toggle");
    state->SetEnabled(true);
    state->SetWeight(1.0F);
    state->SetTime(0.9995F);
    animation.SampleIfNeeded();
    ASSERT_EQ(1u, animation.GetBoundCurves().size());
    EXPECT_FALSE(animation.GetEnabled());
}
