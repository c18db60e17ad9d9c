// The animator's binding of GenericBinding records: field tables from the type tree (absolute
// offsets of nested fields), the active flag, custom bindings and the bounds of both tables.
#include "tests/animation/AnimationTestSupport.h"

#include <cstring>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/meshes/renderers/TrailRenderer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

using namespace animation_test;

namespace
{
// Builds a record the way a clip stores it: the attribute only as the CRC32 of its characters
// without the terminator, the class in 16 bits and the custom type in 8. A path of 0 means the
// root itself.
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

// BindGenericFloatValue answers -1 for a refused binding. In the accepted cases here the two flags
// give 100001 and the float field gives 100002, and `bound` receives the kind and address that
// later reads and writes use.
TEST_F(AnimationTest, GenericBindingsResolveFieldsActiveFlagsAndRefuseOutOfRangeTables)
{
    Velto::GameObject& gameObject = MakeObject("Bound");
    Animation& animation = MakeAnimation(gameObject, {});
    Transform& transform = *gameObject.GetTransform();
    BoundValue bound;

    // The root's own active flag is not animatable; a child's is.
    EXPECT_EQ(-1, BindGenericFloatValue(Binding(kClassIDGameObject, "m_IsActive", 0), transform, bound));
    // The same transform is passed as before, so the nonzero path alone turns the refusal into a
    // binding.
    EXPECT_EQ(100001,
              BindGenericFloatValue(Binding(kClassIDGameObject, "m_IsActive", 1234), transform, bound));
    EXPECT_EQ(BoundValue::kActiveFlag, bound.kind);

    // A nested field of a native class: the type tree's offset is the field's place in the object.
    ASSERT_EQ(100002,
              BindGenericFloatValue(Binding(kClassIDTransform, "m_LocalPosition.y"), transform, bound));
    // The binding holds the address of y inside the live transform, so a write through it needs no
    // further lookup.
    EXPECT_EQ(static_cast<const void*>(&transform.GetLocalPosition().y), bound.pointer);
    // The result tells whether the stored value changed: the first write of 3 does, the repeat
    // does not.
    EXPECT_TRUE(SetBoundFloatValue(bound, 3.0F));
    EXPECT_FALSE(SetBoundFloatValue(bound, 3.0F));
    EXPECT_EQ(3.0F, transform.GetLocalPosition().y);

    // Behaviour's "m_Enabled" is a UInt8 marked as a bool: it binds as a bool with the threshold.
    ASSERT_EQ(100001, BindGenericFloatValue(Binding(kClassIDAnimation, "m_Enabled"), transform, bound));
    EXPECT_EQ(BoundValue::kBoolField, bound.kind);
    // Magnitudes below 0.001 count as false, so 0.0005 disables the component.
    SetBoundFloatValue(bound, 0.0005F);
    EXPECT_FALSE(animation.GetEnabled());
    // The sign is ignored: -0.002 has a magnitude above 0.001, so the flag is set and reads back
    // as exactly 1.
    SetBoundFloatValue(bound, -0.002F);
    EXPECT_EQ(1.0F, GetBoundFloatValue(bound));

    // Values from damaged files index past the tables: refused.
    EXPECT_EQ(-1, BindGenericFloatValue(Binding(236, "m_Enabled"), transform, bound));
    // `bound` still held the enabled flag from the earlier success, so this shows that a refusal
    // also clears the old binding.
    EXPECT_EQ(BoundValue::kUnbound, bound.kind);
    // Here the class is valid and the custom type alone is out of range; the next check has both
    // in range but a field name that the class lacks.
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
    // The empty path addresses the object that carries the Animation, so the curve switches off
    // the very component that plays it.
    clip.SetCurve("", kClassIDAnimation, 0, "m_Enabled", &curve);
    Animation& animation = MakeAnimation(gameObject, {&clip});
    AnimationState* state = animation.GetState("Toggle");
    // The state is enabled and weighted by hand, so SampleIfNeeded can apply it without Play or a
    // clock step.
    state->SetEnabled(true);
    state->SetWeight(1.0F);
    // Close enough to the final key for the value to round to false: even on a straight line from
    // 1 to 0 it would be 0.0005, under the 0.001 threshold.
    state->SetTime(0.9995F);
    animation.SampleIfNeeded();
    ASSERT_EQ(1u, animation.GetBoundCurves().size());
    EXPECT_FALSE(animation.GetEnabled());
}

TEST_F(AnimationTest, LegacyFloatCurvesWritePlainFieldsAtTheirTypeTreeOffsets)
{
    Velto::GameObject& root = MakeObject("Fields");
    Velto::GameObject& child = MakeObject("Child");
    // The curve finds its target by the path "Child" from the root, so the parenting has to be in
    // place before the curve is bound.
    child.GetTransform()->SetParent(root.GetTransform(), kSetParentKeepLocalValues);
    core::string error;
    TrailRenderer* trail =
        static_cast<TrailRenderer*>(AddComponent(child, kClassIDTrailRenderer, nullptr, &error));
    ASSERT_NE(nullptr, trail) << error.c_str();
    AnimationClip& clip = MakeClip("Widen");
    AnimationCurve line;
    line.AddKey(Keyframe(0.0F, 0.0F));
    line.AddKey(Keyframe(1.0F, 2.0F));
    clip.SetCurve("Child", kClassIDTrailRenderer, 0, "m_StartWidth", &line);
    Animation& animation = MakeAnimation(root, {&clip});
    AnimationState* state = animation.GetState("Widen");
    state->SetEnabled(true);
    state->SetWeight(1.0F);
    // Halfway between keys of 0 and 2 with matching tangents the curve gives 1, which is the width
    // expected below.
    state->SetTime(0.5F);
    animation.SampleIfNeeded();
    ASSERT_EQ(1u, animation.GetBoundCurves().size());
    const BoundAnimationCurve& bound = animation.GetBoundCurves()[0];
    EXPECT_EQ(int(BoundAnimationCurve::kFloatField), bound.kind);
    // The target is the component that owns the field, not its game object.
    EXPECT_EQ(trail, bound.target);
    EXPECT_NEAR(1.0F, trail->GetStartWidth(), 1e-5F);

    // A fresh record, so the kind of 0 checked below shows that a failed bind leaves it unbound.
    BoundAnimationCurve missing;
    EXPECT_FALSE(BindAnimationCurve(*root.GetTransform(), "Child", kClassIDTrailRenderer, 0, "m_NoSuchField",
                                    missing));
    EXPECT_EQ(0, missing.kind);
}

TEST_F(AnimationTest, LegacyMaterialCurvesNameASlotAPropertyAndAComponent)
{
    // The expected kind follows the form of the attribute: 11 for a bare property, 12 for one
    // colour or vector component, 13 for a texture's scale or offset.
    struct Case
    {
        const char* attribute;
        bool binds;
        int kind, slot, component;
        const char* property;
    };
    // An optional "[n]." prefix picks the material slot, otherwise slot 0. "[2]._Color.a" splits
    // into slot 2, property "_Color" and component 3, while "[1]_Color" is refused because the dot
    // after the bracket is missing. The letters r, g, b, a map to 0 to 3 and y means the same as
    // g. Scale uses components 0 and 1, offset 2 and 3, so "_MainTex.offset.y" gives 3.
    const Case cases[] = {
        {"_Color.a", true, 12, 0, 3, "_Color"},
        {"[2]._Color.a", true, 12, 2, 3, "_Color"},
        {"_Color.r", true, 12, 0, 0, "_Color"},
        {"_Color.rgb", false, 0, 0, 0, ""},
        {"_Color.y", true, 12, 0, 1, "_Color"},
        {"_Color.b", true, 12, 0, 2, "_Color"},
        {"_Shininess", true, 11, 0, 0, "_Shininess"},
        {"_MainTex.offset.y", true, 13, 0, 3, "_MainTex"},
        {"_MainTex.offset.x", true, 13, 0, 2, "_MainTex"},
        {"_MainTex.scale.x", true, 13, 0, 0, "_MainTex"},
        {"_MainTex.scale.y", true, 13, 0, 1, "_MainTex"},
        {"_Color.q", false, 0, 0, 0, ""},
        {"_Color.", false, 0, 0, 0, ""},
        {"[1]_Color", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Slot and component start at -1, so a parse that forgot to write them could not pass for
        // the expected 0.
        int kind = 0, slot = -1, component = -1;
        core::string property;
        ASSERT_EQ(c.binds, ParseMaterialCurveAttribute(c.attribute, kind, slot, property, component))
            << c.attribute;
        if (!c.binds)
            continue;
        EXPECT_EQ(c.kind, kind) << c.attribute;
        EXPECT_EQ(c.slot, slot) << c.attribute;
        EXPECT_EQ(c.component, component) << c.attribute;
        EXPECT_STREQ(c.property, property.c_str()) << c.attribute;
    }

    // Bound against a renderer: the write goes into the renderer's own material copy.
    Velto::GameObject& root = MakeObject("Painted");
    core::string error;
    Renderer* renderer = static_cast<Renderer*>(AddComponent(root, kClassIDMeshRenderer, nullptr, &error));
    ASSERT_NE(nullptr, renderer) << error.c_str();
    Velto::Material* shared = Velto::Material::CreateEmpty(kMemBaseObject, 4);
    // The material is not made through a fixture helper, so its id is added by hand for TearDown
    // to destroy.
    m_Objects.push_back(shared->GetInstanceID());
    const ShaderLab::FastPropertyName color("_Color");
    // All ones, so that a change to alpha alone shows up in the copy and its absence shows in the
    // shared material.
    shared->GetSavedProperties().m_Colors[color] = Vector4f(1, 1, 1, 1);
    renderer->SetMaterialSlot(PPtr<Velto::Material>(shared), 0);

    BoundAnimationCurve alpha, third, rgb;
    ASSERT_TRUE(BindAnimationCurve(*root.GetTransform(), "", kClassIDMaterial, 0, "_Color.a", alpha));
    EXPECT_EQ(int(BoundAnimationCurve::kMaterialVector), alpha.kind);
    // A curve on the Material class is bound to the renderer that uses the material; the material
    // itself is looked up at write time through the slot index.
    EXPECT_EQ(renderer, alpha.target);
    EXPECT_EQ(0, alpha.index);
    EXPECT_EQ(3, alpha.component);
    EXPECT_EQ(color.index, alpha.propertyID);
    EXPECT_FALSE(BindAnimationCurve(*root.GetTransform(), "", kClassIDMaterial, 0, "_Color.rgb", rgb));
    // Binding succeeds although the renderer has a single slot: the slot number is only tested
    // when a value is written.
    ASSERT_TRUE(BindAnimationCurve(*root.GetTransform(), "", kClassIDMaterial, 0, "[2]._Color.a", third));
    EXPECT_EQ(2, third.index);

    EXPECT_TRUE(SetBoundCurveFloatValue(alpha, 0.25F));
    Velto::Material* instance = renderer->GetMaterial(0);
    ASSERT_NE(nullptr, instance);
    // The write gave the renderer an instance of its own. It is a separate object, so its id is
    // tracked for cleanup too.
    EXPECT_NE(shared, instance);
    m_Objects.push_back(instance->GetInstanceID());
    EXPECT_FLOAT_EQ(0.25F, instance->GetSavedProperties().m_Colors[color].w);
    EXPECT_FLOAT_EQ(1.0F, shared->GetSavedProperties().m_Colors[color].w);
    // A slot the renderer does not have writes nothing.
    EXPECT_FALSE(SetBoundCurveFloatValue(third, 0.5F));
    // The refused write to slot 2 must not have grown the material list either.
    EXPECT_EQ(1, renderer->GetMaterialCount());
}

TEST_F(AnimationTest, BoolFieldsRoundAtOneThousandthAndAnimatedAncestorsHideDescendants)
{
    uint8_t flag = 1;
    BoundAnimationCurve field;
    // The record is filled by hand and points at a local byte, so the rounding is tested without
    // any object or binding step.
    field.kind = BoundAnimationCurve::kBoolField;
    field.value = &flag;
    SetBoundCurveFloatValue(field, 0.0005F);
    EXPECT_EQ(0, flag);
    SetBoundCurveFloatValue(field, 0.002F);
    EXPECT_EQ(1, flag);
    // A plain signed comparison with the threshold would clear the flag here; it stays set because
    // the magnitude counts.
    SetBoundCurveFloatValue(field, -0.002F);
    EXPECT_EQ(1, flag);

    // A blend-shape attribute on a renderer without that channel binds nothing.
    Velto::GameObject& root = MakeObject("Rig");
    Velto::GameObject& arm = MakeObject("Arm");
    Velto::GameObject& hand = MakeObject("Hand");
    Velto::GameObject& leg = MakeObject("Leg");
    // The tree is Rig with children Arm and Leg, and Hand under Arm. The paths below, such as
    // "Arm/Hand", leave out the root's own name.
    arm.GetTransform()->SetParent(root.GetTransform(), kSetParentKeepLocalValues);
    hand.GetTransform()->SetParent(arm.GetTransform(), kSetParentKeepLocalValues);
    leg.GetTransform()->SetParent(root.GetTransform(), kSetParentKeepLocalValues);
    core::string error;
    ASSERT_NE(nullptr, AddComponent(hand, kClassIDSkinnedMeshRenderer, nullptr, &error)) << error.c_str();
    BoundAnimationCurve shape;
    EXPECT_FALSE(BindAnimationCurve(*root.GetTransform(), "Arm/Hand", kClassIDSkinnedMeshRenderer, 0,
                                    "blendShape.Smile", shape));
    // With the channel on the mesh it binds to the channel's weight.
    SkinnedMeshRenderer* skinned =
        static_cast<SkinnedMeshRenderer*>(hand.FindComponentOfClass(kClassIDSkinnedMeshRenderer));
    // The mesh carries nothing but the channel, which is all the binding needs to turn the name
    // after "blendShape." into an index.
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    mesh->Reset();
    m_Objects.push_back(mesh->GetInstanceID());
    MeshBlendShapeChannel smile;
    smile.name = "Smile";
    mesh->GetBlendShapeData().channels.push_back(smile);
    skinned->SetMesh(mesh);
    ASSERT_TRUE(BindAnimationCurve(*root.GetTransform(), "Arm/Hand", kClassIDSkinnedMeshRenderer, 0,
                                   "blendShape.Smile", shape));
    EXPECT_EQ(int(BoundAnimationCurve::kBlendShape), shape.kind);
    // The index is the channel's position in the mesh's list, here the first and only one.
    EXPECT_EQ(0, shape.index);
    EXPECT_TRUE(SetBoundCurveFloatValue(shape, 40.0F));
    EXPECT_FLOAT_EQ(40.0F, skinned->GetBlendShapeWeight(0));

    AnimationClip& clip = MakeMoveClip("Wave", 1.0F, 0.0F, 1.0F, "Arm");
    Vector3Curve hands, legs;
    hands.path = "Arm/Hand";
    hands.curve = LinearVector(0.0F, Vector3f(0, 0, 0), 1.0F, Vector3f(0, 1, 0));
    legs.path = "Leg";
    legs.curve = hands.curve;
    clip.GetPositionCurves().push_back(hands);
    clip.GetPositionCurves().push_back(legs);
    // Two more curves were added after MakeMoveClip had already reported its own change, so the
    // clip has to be told again.
    clip.ClipWasModified(true);
    Animation& animation = MakeAnimation(root, {&clip});
    animation.Play("Wave", Animation::kStopSameLayer);
    Advance(animation, 0.5);
    // Hand goes from 0 to 1 in y over one second, so half a second gives 0.5, although the list
    // below leaves it out.
    EXPECT_FLOAT_EQ(0.5F, hand.GetTransform()->GetLocalPosition().y);
    // Only the topmost animated transforms are listed. Hand is animated as well but lies under
    // Arm, so Arm already stands for it; Leg is on a branch of its own and stays.
    EXPECT_EQ((std::vector<Transform*>{arm.GetTransform(), leg.GetTransform()}),
              animation.GetAffectedTransforms());
}

TEST_F(AnimationTest, LegacyFloatCurvesReachRendererPropertiesThroughTheRegisteredBindings)
{
    // Two bindings share the Renderer class, and the curve may name the renderer's own class: the
    // material-property binding still takes "material." curves and writes the renderer's block.
    Velto::GameObject& root = MakeObject("Tinted");
    core::string error;
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(AddComponent(root, kClassIDMeshRenderer, nullptr, &error));
    ASSERT_NE(nullptr, renderer) << error.c_str();
    const ShaderLab::FastPropertyName tint("_LegacyTint");
    const ShaderLab::FastPropertyName cutoff("_LegacyCutoff");
    struct Case
    {
        int classID;
        const char* attribute;
        bool binds;
    };
    // The base class Renderer also matches the MeshRenderer on the object. The ".q" case fails on
    // its unknown component, and the last case fails because the object has no
    // SkinnedMeshRenderer.
    const Case cases[] = {
        {kClassIDMeshRenderer, "material._LegacyTint.g", true},
        {kClassIDRenderer, "material._LegacyCutoff", true},
        {kClassIDMeshRenderer, "material._LegacyTint.q", false},
        {kClassIDSkinnedMeshRenderer, "material._LegacyCutoff", false},
    };
    for (const Case& c : cases)
    {
        BoundAnimationCurve bound;
        ASSERT_EQ(c.binds, BindAnimationCurve(*root.GetTransform(), "", c.classID, 0, c.attribute, bound))
            << c.attribute;
        if (!c.binds)
            continue;
        EXPECT_EQ(renderer, bound.target) << c.attribute;
        SetBoundCurveFloatValue(bound, 0.75F);
    }
    const MaterialPropertyBlock* block = renderer->GetCustomProperties();
    // The 0.75 written in the loop must have reached the renderer's property block, under the
    // property names without the "material." prefix.
    ASSERT_NE(nullptr, block);
    ColorRGBAf color;
    ASSERT_TRUE(block->GetColor(tint, color));
    // Only green is checked, since the ".g" curve wrote that single component.
    EXPECT_FLOAT_EQ(0.75F, color.g);
    ASSERT_NE(nullptr, block->GetFloat(cutoff));
    EXPECT_FLOAT_EQ(0.75F, *block->GetFloat(cutoff));
}
