// Bodies of VeltoEngine.Avatar (validity and the humanoid axes), VeltoEngine.HumanTrait (the fixed
// humanoid model) and VeltoEngine.AvatarBuilder (avatars built from a game object's hierarchy).
#include "bindings/AvatarBindings.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/animator/assets/AvatarBuilder.h"
#include "Runtime/animator/human/HumanTraits.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
using tarvel::math::float4;

// Every Avatar instance body goes through here, so a null, destroyed or foreign handle raises
// before any avatar call. The reference is therefore good to use unchecked.
Avatar& AvatarOf(MonoObject* self)
{
    return *ToNativeOrThrow<Avatar>(self);
}

// Copied member by member because Quaternionf and float4 are separate types. Both keep x, y, z, w
// in that order, so ToQuaternion and FromQuaternion undo each other.
Quaternionf ToQuaternion(const float4& q)
{
    Quaternionf out;
    out.x = q.x;
    out.y = q.y;
    out.z = q.z;
    out.w = q.w;
    return out;
}

float4 FromQuaternion(const Quaternionf& q)
{
    return float4{q.x, q.y, q.z, q.w};
}

MonoArray* StringArray(const std::vector<std::string>& names)
{
    // The length is fixed from the vector before the loop, so each name has its slot, and an empty
    // vector asks for an array of length zero.
    MonoArray* array = NewScriptingArray(mono_get_string_class(), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayStringElement(array, int(i),
                                       ScriptingStringNewFromEngineString(core::string(names[i].c_str())));
    return array;
}

// A null script string becomes an empty std::string, so NativeDescription and the generic build
// can pass managed fields on without a null check. The copy goes through c_str() and so ends at
// the first zero character.
std::string Text(MonoString* text)
{
    return text == nullptr ? std::string() : std::string(ScriptingStringToEngineString(text).c_str());
}

MonoBoolean Avatar_get_isValid(MonoObject* self)
{
    return AvatarOf(self).IsValid();
}

MonoBoolean Avatar_get_isHuman(MonoObject* self)
{
    return AvatarOf(self).IsHuman();
}

// The muscle index and both bounds go on as the script gave them; this layer does no range or
// order check.
void Avatar_SetMuscleMinMax(MonoObject* self, int muscle, float minimum, float maximum)
{
    AvatarOf(self).SetMuscleMinMax(muscle, minimum, maximum);
}

void Avatar_SetParameter(MonoObject* self, int parameter, float value)
{
    AvatarOf(self).SetParameter(parameter, value);
}

float Avatar_GetAxisLength(MonoObject* self, int bone)
{
    return AvatarOf(self).GetAxisLength(bone);
}

Quaternionf Avatar_GetPreRotation(MonoObject* self, int bone)
{
    return ToQuaternion(AvatarOf(self).GetPreRotation(bone));
}

Quaternionf Avatar_GetPostRotation(MonoObject* self, int bone)
{
    return ToQuaternion(AvatarOf(self).GetPostRotation(bone));
}

Vector3f Avatar_GetLimitSign(MonoObject* self, int bone)
{
    // The signs come back as a float4, but the script type has three components, so w is dropped.
    const float4 sign = AvatarOf(self).GetLimitSign(bone);
    return Vector3f(sign.x, sign.y, sign.z);
}

Quaternionf Avatar_INTERNAL_CALL_GetZYRoll(MonoObject* self, int bone, const Vector3f* muscles)
{
    // The three muscle values fill x, y and z of a float4. The fourth lane has no script
    // counterpart and is set to zero.
    return ToQuaternion(AvatarOf(self).GetZYRoll(bone, float4{muscles->x, muscles->y, muscles->z, 0.0F}));
}

Quaternionf Avatar_INTERNAL_CALL_GetZYPostQ(MonoObject* self, int bone, const Quaternionf* parent,
                                            const Quaternionf* rotation)
{
    return ToQuaternion(AvatarOf(self).GetZYPostQ(bone, FromQuaternion(*parent), FromQuaternion(*rotation)));
}

int HumanTrait_get_MuscleCount()
{
    return tarvel::human::kMuscleCount;
}

int HumanTrait_get_BoneCount()
{
    return tarvel::human::kHumanBoneCount;
}

// Each call builds a new managed array, so a script that changes its copy does not change the
// names the next caller gets.
MonoArray* HumanTrait_get_MuscleName()
{
    return StringArray(tarvel::human::MuscleNames());
}

MonoArray* HumanTrait_get_BoneName()
{
    return StringArray(tarvel::human::BoneNames());
}

int HumanTrait_MuscleFromBone(int bone, int dof)
{
    return tarvel::human::MuscleFromBone(bone, dof);
}

int HumanTrait_BoneFromMuscle(int muscle)
{
    return tarvel::human::BoneFromMuscle(muscle);
}

MonoBoolean HumanTrait_RequiredBone(int bone)
{
    return tarvel::human::RequiredBone(bone);
}

int HumanTrait_get_RequiredBoneCount()
{
    return tarvel::human::RequiredBoneCount();
}

MonoBoolean HumanTrait_HasCollider(MonoObject* avatar, int bone)
{
    // Unlike the Avatar bodies, this one does not raise: a null, destroyed or foreign handle gives
    // a null native pointer, and the answer is then false.
    Avatar* native = avatar != nullptr ? ScriptingObjectToObjectOf<Avatar>(avatar) : nullptr;
    return native != nullptr && native->HasCollider(bone);
}

float HumanTrait_GetMuscleDefaultMin(int muscle)
{
    return tarvel::human::GetMuscleDefaultMin(muscle);
}

float HumanTrait_GetMuscleDefaultMax(int muscle)
{
    return tarvel::human::GetMuscleDefaultMax(muscle);
}

// Deep copy of the managed description into native types. The strings are converted as well, so
// the result holds no managed references once this returns.
tarvel::HumanDescription NativeDescription(const ScriptingHumanDescription& source)
{
    tarvel::HumanDescription description;
    // A null array counts as one of length zero, so a script may leave out the human or the
    // skeleton list.
    const int humanCount = source.human != nullptr ? int(mono_array_length(source.human)) : 0;
    for (int i = 0; i < humanCount; ++i)
    {
        const ScriptingHumanBone& bone = GetScriptingArrayElement<ScriptingHumanBone>(source.human, i);
        tarvel::HumanBone entry;
        entry.m_TransformName = Text(bone.boneName);
        entry.m_HumanBoneName = Text(bone.humanName);
        const ScriptingHumanLimit& limit = bone.limit;
        // The managed record holds three floats per vector; the unused w lane is set to zero so
        // that it never carries stray data.
        entry.m_Limit.m_Min = float4{limit.min[0], limit.min[1], limit.min[2], 0.0F};
        entry.m_Limit.m_Max = float4{limit.max[0], limit.max[1], limit.max[2], 0.0F};
        entry.m_Limit.m_Center = float4{limit.center[0], limit.center[1], limit.center[2], 0.0F};
        entry.m_Limit.m_AxisLength = limit.axisLength;
        // The sense is turned round: the managed flag says "use defaults", the native one "use
        // these limits". 0 gives true and 1 gives false; any other value also counts as custom
        // limits.
        entry.m_UseLimit = limit.useDefaultValues != 1;
        description.m_HumanBones.push_back(entry);
    }
    const int skeletonCount = source.skeleton != nullptr ? int(mono_array_length(source.skeleton)) : 0;
    for (int i = 0; i < skeletonCount; ++i)
    {
        const ScriptingSkeletonBone& bone =
            GetScriptingArrayElement<ScriptingSkeletonBone>(source.skeleton, i);
        tarvel::SkeletonBone entry;
        entry.m_TransformName = Text(bone.name);
        // Position pads w with 0 and scale pads it with 1, while rotation fills all four lanes in
        // the order of the managed array.
        entry.m_X.t = float4{bone.position[0], bone.position[1], bone.position[2], 0.0F};
        entry.m_X.q = float4{bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]};
        entry.m_X.s = float4{bone.scale[0], bone.scale[1], bone.scale[2], 1.0F};
        entry.m_Modified = bone.transformModified != 0;
        description.m_SkeletonBones.push_back(entry);
    }
    description.m_ArmTwist = source.armTwist;
    description.m_ForeArmTwist = source.foreArmTwist;
    description.m_UpperLegTwist = source.upperLegTwist;
    description.m_LegTwist = source.legTwist;
    description.m_ArmStretch = source.armStretch;
    description.m_LegStretch = source.legStretch;
    description.m_FeetSpacing = source.feetSpacing;
    return description;
}

// A new avatar built from the game object's hierarchy; returned also when the build fails.
MonoObject* Build(MonoObject* gameObject, const tarvel::HumanDescription& description, int kind, int flags)
{
    // Resolved before the avatar is created, so a bad game object handle raises without leaving a
    // new avatar behind.
    Velto::GameObject& root = *ToNativeOrThrow<Velto::GameObject>(gameObject);
    Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    if (avatar == nullptr)
        return nullptr;
    // Reset comes before either branch, so an avatar whose game object has no transform still
    // reaches OnLoaded in its reset state.
    avatar->Reset();
    Transform* transform = root.GetTransform();
    std::string problem;
    if (transform == nullptr)
        problem = std::string("AvatarBuilder '") + root.GetName() + "': the game object has no transform";
    else
        problem =
            tarvel::BuildAvatar(*avatar, tarvel::CollectHierarchy(*transform), description, kind, flags);
    // An empty string means success. A problem is only logged, tied to the game object by its
    // instance ID; scripts see neither an exception nor null and can ask the avatar through
    // isValid.
    if (!problem.empty())
        LogMessage(problem.c_str(), 0, "", __LINE__, 1, root.GetInstanceID());
    // Runs after a failed build too, and before the wrapper is fetched, so scripts never get hold
    // of an avatar that has not been through OnLoaded.
    avatar->OnLoaded(4);
    return GetScriptingWrapper(avatar);
}

MonoObject* AvatarBuilder_INTERNAL_CALL_BuildHumanAvatar(MonoObject* gameObject,
                                                         const ScriptingHumanDescription* description)
{
    // The description is converted to native form first, so Build works the same way for human and
    // generic avatars; only the kind and flags differ.
    return Build(gameObject, NativeDescription(*description), tarvel::kHumanAvatar,
                 tarvel::kBuildFilterBySkeletonBones);
}

MonoObject* AvatarBuilder_BuildGenericAvatar(MonoObject* gameObject, MonoString* rootMotionName)
{
    // Only the root motion name is filled in. The human and skeleton lists stay empty, and flags 0
    // leaves out kBuildFilterBySkeletonBones.
    tarvel::HumanDescription description;
    description.m_RootMotionName = Text(rootMotionName);
    return Build(gameObject, description, tarvel::kGenericAvatar, 0);
}
} // namespace

// Takes the addresses of the bodies above, so it has to follow them. They sit in an unnamed
// namespace, and this table is how other files reach them.
VELTO_DEFINE_ICALL_GROUP(Avatar)
