// Bodies of VeltoEngine.Transform: local and world pose, hierarchy and sibling order, space
// conversions, rotations and look-at. Value types cross by reference and are copied whole (their
// layout is checked at start-up, ValueTypeMirrors). A body raises before it creates anything with
// a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Transform.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
Transform& TransformOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Transform>(self);
}

// Poses

void Transform_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    *value = TransformOrThrow(self).GetPosition();
}

void Transform_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    TransformOrThrow(self).SetPosition(*value);
}

void Transform_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    *value = TransformOrThrow(self).GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value)
{
    TransformOrThrow(self).SetLocalPosition(*value);
}

void Transform_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    *value = TransformOrThrow(self).GetLocalEulerAngles();
}

void Transform_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value)
{
    TransformOrThrow(self).SetLocalEulerAngles(*value);
}

void Transform_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    *value = TransformOrThrow(self).GetRotation();
}

void Transform_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    TransformOrThrow(self).SetRotation(*value);
}

void Transform_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    *value = TransformOrThrow(self).GetLocalRotation();
}

// Stored normalised; a quaternion shorter than 0.00001 becomes the identity.
void Transform_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value)
{
    TransformOrThrow(self).SetLocalRotation(*value);
}

void Transform_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    *value = TransformOrThrow(self).GetLocalScale();
}

void Transform_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value)
{
    TransformOrThrow(self).SetLocalScale(*value);
}

void Transform_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    *value = TransformOrThrow(self).GetLossyScale();
}

void Transform_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = TransformOrThrow(self).GetWorldToLocalMatrix();
}

void Transform_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = TransformOrThrow(self).GetLocalToWorldMatrix();
}

MonoBoolean Transform_get_hasChanged(MonoObject* self)
{
    return TransformOrThrow(self).GetHasChanged() ? 1 : 0;
}

void Transform_set_hasChanged(MonoObject* self, MonoBoolean value)
{
    TransformOrThrow(self).SetHasChanged(value != 0);
}

// Hierarchy

MonoObject* Transform_get_parentInternal(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(TransformOrThrow(self).GetParent());
}

void Transform_set_parentInternal(MonoObject* self, MonoObject* parent)
{
    Transform& transform = TransformOrThrow(self);
    transform.SetParent(ScriptingObjectToObjectOf<Transform>(parent), kSetParentKeepWorldPose);
}

void Transform_SetParent(MonoObject* self, MonoObject* parent, MonoBoolean worldPositionStays)
{
    Transform& transform = TransformOrThrow(self);
    transform.SetParent(ScriptingObjectToObjectOf<Transform>(parent),
                        worldPositionStays != 0 ? kSetParentKeepWorldPose : kSetParentKeepLocalValues);
}

MonoObject* Transform_get_root(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(TransformOrThrow(self).GetRoot());
}

int Transform_get_childCount(MonoObject* self)
{
    return TransformOrThrow(self).GetChildCount();
}

MonoObject* Transform_GetChild(MonoObject* self, int index)
{
    Transform& transform = TransformOrThrow(self);
    if (index < 0 || index >= transform.GetChildCount())
        RaiseVeltoException("Transform child out of bounds");
    return GetOrCreateScriptingWrapper(transform.GetChild(index));
}

// Each former child becomes a root where it stood.
void Transform_DetachChildren(MonoObject* self)
{
    Transform& transform = TransformOrThrow(self);
    while (transform.GetChildCount() > 0)
    {
        Transform* child = transform.GetChild(0);
        // A refused reparent would leave the child in place: stop rather than loop for ever.
        if (child == nullptr || !child->SetParent(nullptr, kSetParentKeepWorldPose))
            break;
    }
}

void Transform_SetAsFirstSibling(MonoObject* self)
{
    TransformOrThrow(self).SetAsFirstSibling();
}

void Transform_SetAsLastSibling(MonoObject* self)
{
    TransformOrThrow(self).SetAsLastSibling();
}

void Transform_SetSiblingIndex(MonoObject* self, int index)
{
    TransformOrThrow(self).SetSiblingIndex(index);
}

int Transform_GetSiblingIndex(MonoObject* self)
{
    return TransformOrThrow(self).GetSiblingIndex();
}

MonoObject* Transform_Find(MonoObject* self, MonoString* path)
{
    Transform& transform = TransformOrThrow(self);
    Transform* found = nullptr;
    {
        const std::string text = ScriptingStringToStdString(path);
        found = transform.FindByPath(text.c_str());
    }
    return GetOrCreateScriptingWrapper(found);
}

MonoBoolean Transform_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform& transform = TransformOrThrow(self);
    return transform.IsChildOf(&TransformOrThrow(parent)) ? 1 : 0;
}

// Space conversions

Vector3f Transform_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f* direction)
{
    return TransformOrThrow(self).TransformDirection(*direction);
}

Vector3f Transform_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f* direction)
{
    return TransformOrThrow(self).InverseTransformDirection(*direction);
}

Vector3f Transform_INTERNAL_CALL_TransformVector(MonoObject* self, const Vector3f* vector)
{
    return TransformOrThrow(self).TransformVector(*vector);
}

Vector3f Transform_INTERNAL_CALL_InverseTransformVector(MonoObject* self, const Vector3f* vector)
{
    return TransformOrThrow(self).InverseTransformVector(*vector);
}

Vector3f Transform_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* point)
{
    return TransformOrThrow(self).TransformPoint(*point);
}

Vector3f Transform_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f* point)
{
    return TransformOrThrow(self).InverseTransformPoint(*point);
}

// Rotations: the angle is in radians.

void Transform_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float angle)
{
    TransformOrThrow(self).RotateAround(*axis, angle);
}

void Transform_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float angle)
{
    TransformOrThrow(self).RotateAroundLocal(*axis, angle);
}

// The z axis turns onto the point; up only settles the roll. When up cannot (it is parallel to the
// direction) the shortest turn of z onto the direction is taken; at the transform's own position
// nothing changes.
void Transform_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* point, const Vector3f* up)
{
    Transform& transform = TransformOrThrow(self);
    const Vector3f forward = *point - transform.GetPosition();
    Quaternionf rotation(0.0F, 0.0F, 0.0F, 1.0F);
    if (LookRotationToQuaternion(forward, *up, rotation))
    {
        transform.SetRotation(rotation);
        return;
    }
    const float length = Magnitude(forward);
    if (length > kTransformEpsilon)
        transform.SetRotation(FromToRotationQuaternion(Vector3f(0.0F, 0.0F, 1.0F), forward / length));
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Transform)
