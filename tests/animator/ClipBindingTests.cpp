// Controller clip bindings: the merge of the clips' bindings into one value layout, constant
// transforms, per-clip curve tables, parameter curves, and rebuilding when a clip changes.
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/ControllerClipBindings.h"
#include "tests/animator/AnimatorTestSupport.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
constexpr uint32_t kHips = 0x100;
// Serves both as the attribute of clip B's float binding and as the id of the controller's
// parameter. The match is what links the curve to the parameter.
constexpr uint32_t kSpeedParameter = 0xABCD;

// Attribute 1 ends up in the position table and takes three curves; attribute 2 ends up in the
// rotation table and takes four. Curve counts passed to MakeClip have to add up accordingly.
ClipGenericBinding Transform(uint32_t path, uint32_t attribute)
{
    ClipGenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = 4;
    return binding;
}
ClipGenericBinding Float(uint16_t classID, uint32_t attribute, uint8_t customType = 0)
{
    ClipGenericBinding binding;
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    return binding;
}

class ClipBindingTests : public AnimatorTest
{
protected:
    // A built clip: its first `animated` curves are sampled, the constant curves follow.
    AnimationClip& MakeClip(const char* name, const std::vector<ClipGenericBinding>& bindings,
                            uint32_t animated, const std::vector<float>& constants)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
        clip->Reset();
        clip->SetName(name);
        m_Objects.push_back(clip->GetInstanceID());
        WriteEntry(*clip); // creates the compiled clip's storage
        clip->SetMuscleClipSize(64);
        muscle::Clip& data = clip->GetMuscleClipStorage()->m_Clip.data;
        // Bindings use up curve indices in list order. Sampled curves take 0 to animated - 1 and
        // the constants carry on from there, so the count must cover exactly the curves of the
        // animated bindings at the front of the list.
        data.m_DenseClip.m_CurveCount = animated;
        data.m_ConstantClip.data = constants;
        clip->GetBindingConstant().genericBindings = bindings;
        return *clip;
    }

    // One layer (no state machine) and one float parameter.
    AnimatorController& MakeOwner(const std::vector<AnimationClip*>& clips)
    {
        AnimatorController& controller = MakeController("Bound");
        BlobBuilder b(controller.GetAllocator());
        ControllerConstant* constant = b.New<ControllerConstant>();
        LayerConstant* layer = b.New<LayerConstant>();
        layer->m_StateMachineIndex = kNoIndex;
        b.Pointers(constant->m_LayerCount, constant->m_LayerArray, {layer});
        ValueArrayConstant* values = b.New<ValueArrayConstant>();
        ValueConstant speed;
        speed.m_ID = kSpeedParameter;
        speed.m_Type = kFloatType;
        b.Array(values->m_Count, values->m_ValueArray, {speed});
        constant->m_Values.Set(values);
        // Made from the same value array, so the defaults have the layout of the parameters they
        // belong to.
        ValueArray* defaults = NewValueArray(*values, controller.GetAllocator());
        constant->m_DefaultValues.Set(defaults);
        controller.SetControllerConstant(constant, 256);
        // A null clip is pushed as well and keeps its slot, so the indices in the clip set match
        // those of the vector passed in.
        for (AnimationClip* clip : clips)
            controller.GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
        // Comes after the constant and the clip list are in place, because the bindings draw on
        // both: parameter ids from the one, curves from the other.
        controller.CheckConsistency();
        controller.OnLoaded(0);
        return controller;
    }
};

TEST_F(ClipBindingTests, MergesAnimatedAndConstantTransforms)
{
    struct Case
    {
        const char* what;
        std::vector<float> constantsA, constantsB;
        uint32_t animatedTransforms;
        uint32_t defaultValues;
    };
    // The last two columns are the expected counts of animated transforms and of default floats.
    // Equal constants leave only the hips animated and store the spine's three components as
    // defaults. One differing component, 3 against 4, is enough to make the whole spine position
    // animated, with no defaults left.
    const Case cases[] = {
        {"equal constants stay constant", {1, 2, 3}, {1, 2, 3}, 1, 3},
        {"different constants become animated", {1, 2, 3}, {1, 2, 4}, 2, 0},
    };
    for (const Case& c : cases)
    {
        // Both clips animate the hips' position; the spine's position is constant in both.
        AnimationClip& a = MakeClip("A", {Transform(kHips, 1), Transform(0x200, 1)}, 3, c.constantsA);
        // The leading float shifts B's curves by one against A's: the float is curve 0, the hips
        // take 1 to 3 and the spine's constants start at 4. In A the hips start at 0.
        AnimationClip& b = MakeClip(
            "B", {Float(95, kSpeedParameter), Transform(kHips, 1), Transform(0x200, 1)}, 4, c.constantsB);
        AnimatorController& controller = MakeOwner({&a, &b});
        const ControllerClipBindings* bindings = controller.GetControllerClipBindings();
        ASSERT_NE(bindings, nullptr) << c.what;
        EXPECT_EQ(bindings->m_TransformBindingCount, 2u) << c.what;
        EXPECT_EQ(bindings->m_AnimatedTransformCount, c.animatedTransforms) << c.what;
        EXPECT_EQ(bindings->m_DefaultValueCount, c.defaultValues) << c.what;
        EXPECT_EQ(bindings->m_TransformBindings[0].path, kHips) << c.what;
        EXPECT_EQ(bindings->m_TransformBindings[1].path, 0x200u) << c.what;
        if (c.defaultValues == 3)
        {
            EXPECT_FLOAT_EQ(bindings->m_DefaultValues[2], 3.0F);
        }
        const AnimationSet& set = *bindings->m_AnimationSet;
        ASSERT_EQ(set.m_ClipCount, 2u);
        // Each clip's table points at its own curve of the one hips position value.
        EXPECT_EQ(set.m_Clips[0].m_Tables[kPositionTable][0], 0) << c.what;
        // Table entries hold a value's first curve in that clip, hence 1 for the hips and 4 for
        // the spine, in both cases. A value the clip has no curve for reads -1, as the float does
        // in clip A.
        EXPECT_EQ(set.m_Clips[1].m_Tables[kPositionTable][0], 1) << c.what;
        EXPECT_EQ(set.m_Clips[1].m_Tables[kPositionTable][1], 4) << c.what;
        EXPECT_EQ(set.m_Clips[0].m_Tables[kFloatTable][0], -1) << c.what;
        EXPECT_EQ(set.m_Clips[1].m_Tables[kFloatTable][0], 0) << c.what;
        // The Animator-class float drives the parameter of that id.
        EXPECT_EQ(set.m_ParameterCurveMap[0], 0) << c.what;
        // Counts whole values, not components: two positions and one float.
        EXPECT_EQ(set.m_DynamicValues->m_Count, 3u) << c.what;
        EXPECT_EQ(set.m_MaxClipSlots, 2u);
        // A layer without skeleton mask writes every value.
        ASSERT_NE(set.m_LayerMasks[0], nullptr);
        EXPECT_EQ(set.m_LayerMasks[0]->m_PositionValues[1], 1) << c.what;
        EXPECT_EQ(set.m_LayerMasks[0]->m_FloatValues[0], 1) << c.what;
        EXPECT_EQ(set.m_GravityWeightIndex, -1);
    }
}

TEST_F(ClipBindingTests, EmptyAndMissingClips)
{
    AnimatorController& empty = MakeOwner({});
    ASSERT_NE(empty.GetControllerClipBindings(), nullptr);
    EXPECT_EQ(empty.GetControllerClipBindings()->m_AnimationSet->m_ClipCount, 0u);
    EXPECT_EQ(empty.GetControllerClipBindings()->m_AnimationSet->m_DynamicValues->m_Count, 0u);

    // An Animator binding of custom type 8 takes no value but still moves the curve index on.
    AnimationClip& a = MakeClip("A", {Float(95, 0x55, 8), Transform(kHips, 2)}, 5, {});
    // The missing clip goes first to show that it still occupies entry 0 and leaves clip A at
    // index 1.
    AnimatorController& controller = MakeOwner({nullptr, &a});
    const AnimationSet& set = *controller.GetControllerClipBindings()->m_AnimationSet;
    EXPECT_EQ(set.m_Clips[0].m_Clip, nullptr);
    EXPECT_EQ(set.m_Clips[0].m_Tables[kRotationTable], nullptr);
    // The skipped binding used curve 0, so the rotation starts at 1 and its four curves bring the
    // clip's total to 5. Only the rotation becomes a value.
    EXPECT_EQ(set.m_Clips[1].m_Tables[kRotationTable][0], 1);
    EXPECT_EQ(set.m_Clips[1].m_CurveCount, 5);
    EXPECT_EQ(set.m_DynamicValues->m_Count, 1u);

    // The entries serve as the state machines' clip table.
    a.GetMuscleClipStorage()->m_StopTime = 2.5F;
    const ClipTable table = ClipTableOf(set);
    EXPECT_FLOAT_EQ(ClipLength(table, 1), 2.5F);
    // A missing clip at index 0 and an index past the two entries both give length zero.
    EXPECT_FLOAT_EQ(ClipLength(table, 0), 0.0F);
    EXPECT_FLOAT_EQ(ClipLength(table, 2), 0.0F);
}

TEST_F(ClipBindingTests, ClipChangeRebuildsBindingsBeforeUsersHear)
{
    AnimationClip& a = MakeClip("A", {Transform(kHips, 1)}, 3, {});
    AnimatorController& controller = MakeOwner({&a});
    ASSERT_EQ(controller.GetControllerClipBindings()->m_AnimationSet->m_Clips[0].m_Clip, a.GetMuscleClip());

    // The callback captures nothing, so whatever it reads or writes has to be static.
    static const AnimatorController* s_Controller;
    static const ClipMuscleConstant* s_Seen;
    s_Controller = &controller;
    // A non-null marker that is only compared, never dereferenced. If the callback did not run,
    // the null check after the change would fail.
    s_Seen = reinterpret_cast<const ClipMuscleConstant*>(1);
    AnimatorController& user = MakeController("User");
    controller.AddObjectUser(
        &user, [](Object*, RuntimeAnimatorController*)
        { s_Seen = s_Controller->GetControllerClipBindings()->m_AnimationSet->m_Clips[0].m_Clip; });
    // The change frees the compiled clip: the bindings must not keep pointing at it.
    a.ClipWasModified(true);
    // Holds only if the user was called during ClipWasModified and the bindings had already let go
    // of the old clip by then.
    EXPECT_EQ(s_Seen, nullptr);
    EXPECT_EQ(controller.GetControllerClipBindings()->m_AnimationSet->m_Clips[0].m_Clip, nullptr);
    // With its compiled data gone the clip adds no bindings, though its entry stays in the set
    // with a null pointer.
    EXPECT_EQ(controller.GetControllerClipBindings()->m_TransformBindingCount, 0u);
    controller.RemoveObjectUser(&user);
}
} // namespace
} // namespace animator_test
