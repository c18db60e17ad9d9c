// Bodies of VeltoEngine.Rigidbody. Each resolves its handle (a null or destroyed body raises
// NullReferenceException before anything else) and calls one operation of the rigid body, which
// does nothing without its kit actor. Vectors and quaternions cross by reference; sweep hits are
// written field by field, the collider through the write barrier.
#include <mono/metadata/object.h>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/physics/Rigidbody.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/PhysicsBindings.h"

namespace
{
// Turns script calls on a rigid body into calls on the native Rigidbody. The property macros stamp
// out a getter and a setter per property, and the bodies written out after them cover forces,
// point queries, motion, sleep and sweeps. All of them go through BodyOrThrow, so the native body
// is looked up afresh on each call and no state is kept between calls. Sweeps add a step: the
// direction is normalized before the body is asked, and the shared raycast hit helpers convert the
// results.
const int kMaxSweepHits = 128;

// The reference is meant for the current call only. A body can be destroyed between two script
// calls, so a binding resolves the handle again instead of storing the result.
Rigidbody& BodyOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Rigidbody>(self);
}

// MonoBoolean is a byte-sized integer and not a C++ bool, so the value is spelled out as exactly 1
// or 0.
MonoBoolean ToBoolean(bool value)
{
    return value ? 1 : 0;
}

// VELTO_BODY_VECTOR(velocity, GetVelocity, SetVelocity) defines Rigidbody_INTERNAL_get_velocity
// and Rigidbody_INTERNAL_set_velocity. The getter writes only after the body is resolved, so a
// raise leaves *value as it was. value must point at a real Vector3f.
#define VELTO_BODY_VECTOR(Name, Getter, Setter)                                                              \
    void Rigidbody_INTERNAL_get_##Name(MonoObject* self, Vector3f* value)                                    \
    {                                                                                                        \
        *value = BodyOrThrow(self).Getter();                                                                 \
    }                                                                                                        \
    void Rigidbody_INTERNAL_set_##Name(MonoObject* self, const Vector3f* value)                              \
    {                                                                                                        \
        BodyOrThrow(self).Setter(*value);                                                                    \
    }

// Same shape as the vector pair. The quaternion reaches the setter as given, with no normalization
// at this level.
#define VELTO_BODY_QUATERNION(Name, Getter, Setter)                                                          \
    void Rigidbody_INTERNAL_get_##Name(MonoObject* self, Quaternionf* value)                                 \
    {                                                                                                        \
        *value = BodyOrThrow(self).Getter();                                                                 \
    }                                                                                                        \
    void Rigidbody_INTERNAL_set_##Name(MonoObject* self, const Quaternionf* value)                           \
    {                                                                                                        \
        BodyOrThrow(self).Setter(*value);                                                                    \
    }

// Floats cross by value, and the names carry no INTERNAL_ part. Names are built by token pasting:
// drag gives Rigidbody_get_drag and Rigidbody_set_drag, so renaming an entry in the list below
// renames the internal call.
#define VELTO_BODY_FLOAT(Name, Getter, Setter)                                                               \
    float Rigidbody_get_##Name(MonoObject* self)                                                             \
    {                                                                                                        \
        return BodyOrThrow(self).Getter();                                                                   \
    }                                                                                                        \
    void Rigidbody_set_##Name(MonoObject* self, float value)                                                 \
    {                                                                                                        \
        BodyOrThrow(self).Setter(value);                                                                     \
    }

// Properties such as constraints and interpolation cross as a plain int. No range check happens
// here; the setter receives whatever number the script passed.
#define VELTO_BODY_INT(Name, Getter, Setter)                                                                 \
    int Rigidbody_get_##Name(MonoObject* self)                                                               \
    {                                                                                                        \
        return BodyOrThrow(self).Getter();                                                                   \
    }                                                                                                        \
    void Rigidbody_set_##Name(MonoObject* self, int value)                                                   \
    {                                                                                                        \
        BodyOrThrow(self).Setter(value);                                                                     \
    }

// The setter takes any nonzero byte as true, so 2 sets the same state as 1.
#define VELTO_BODY_BOOL(Name, Getter, Setter)                                                                \
    MonoBoolean Rigidbody_get_##Name(MonoObject* self)                                                       \
    {                                                                                                        \
        return ToBoolean(BodyOrThrow(self).Getter());                                                        \
    }                                                                                                        \
    void Rigidbody_set_##Name(MonoObject* self, MonoBoolean value)                                           \
    {                                                                                                        \
        BodyOrThrow(self).Setter(value != 0);                                                                \
    }

// The first argument becomes part of the function names; the other two must be Rigidbody members
// whose types fit the chosen macro. The macros are undefined right after the list so that they
// cannot reach later code.
VELTO_BODY_VECTOR(velocity, GetVelocity, SetVelocity)
VELTO_BODY_VECTOR(angularVelocity, GetAngularVelocity, SetAngularVelocity)
VELTO_BODY_FLOAT(drag, GetDrag, SetDrag)
VELTO_BODY_FLOAT(angularDrag, GetAngularDrag, SetAngularDrag)
VELTO_BODY_FLOAT(mass, GetMass, SetMass)
VELTO_BODY_BOOL(useGravity, GetUseGravity, SetUseGravity)
VELTO_BODY_BOOL(isKinematic, GetIsKinematic, SetIsKinematic)
VELTO_BODY_BOOL(freezeRotation, GetFreezeRotation, SetFreezeRotation)
VELTO_BODY_INT(constraints, GetConstraints, SetConstraints)
VELTO_BODY_INT(collisionDetectionMode, GetCollisionDetectionMode, SetCollisionDetectionMode)
VELTO_BODY_VECTOR(centerOfMass, GetCenterOfMass, SetCenterOfMass)
VELTO_BODY_QUATERNION(inertiaTensorRotation, GetInertiaTensorRotation, SetInertiaTensorRotation)
VELTO_BODY_VECTOR(inertiaTensor, GetInertiaTensor, SetInertiaTensor)
VELTO_BODY_BOOL(detectCollisions, GetDetectCollisions, SetDetectCollisions)
VELTO_BODY_BOOL(useConeFriction, GetUseConeFriction, SetUseConeFriction)
VELTO_BODY_VECTOR(position, GetPosition, SetPosition)
VELTO_BODY_QUATERNION(rotation, GetRotation, SetRotation)
VELTO_BODY_INT(interpolation, GetInterpolation, SetInterpolation)
VELTO_BODY_INT(solverIterationCount, GetSolverIterationCount, SetSolverIterationCount)
VELTO_BODY_FLOAT(sleepVelocity, GetSleepVelocity, SetSleepVelocity)
VELTO_BODY_FLOAT(sleepAngularVelocity, GetSleepAngularVelocity, SetSleepAngularVelocity)
VELTO_BODY_FLOAT(maxAngularVelocity, GetMaxAngularVelocity, SetMaxAngularVelocity)

#undef VELTO_BODY_VECTOR
#undef VELTO_BODY_QUATERNION
#undef VELTO_BODY_FLOAT
#undef VELTO_BODY_INT
#undef VELTO_BODY_BOOL

void Rigidbody_INTERNAL_get_worldCenterOfMass(MonoObject* self, Vector3f* value)
{
    *value = BodyOrThrow(self).GetWorldCenterOfMass();
}

// A one-way command: there is no matching getter, and the density is forwarded without a range
// check.
void Rigidbody_INTERNAL_CALL_SetDensity(MonoObject* self, float density)
{
    BodyOrThrow(self).SetDensity(density);
}

// mode travels as a plain int and is left to the body to interpret, here and in the other force
// and torque calls.
void Rigidbody_INTERNAL_CALL_AddForce(MonoObject* self, const Vector3f* force, int mode)
{
    BodyOrThrow(self).AddForce(*force, mode);
}

// The vector is passed on untransformed. Only the body operation chosen sets this apart from
// AddForce.
void Rigidbody_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector3f* force, int mode)
{
    BodyOrThrow(self).AddRelativeForce(*force, mode);
}

void Rigidbody_INTERNAL_CALL_AddTorque(MonoObject* self, const Vector3f* torque, int mode)
{
    BodyOrThrow(self).AddTorque(*torque, mode);
}

void Rigidbody_INTERNAL_CALL_AddRelativeTorque(MonoObject* self, const Vector3f* torque, int mode)
{
    BodyOrThrow(self).AddRelativeTorque(*torque, mode);
}

// force and position have the same type, so swapping them would still compile. Their order has to
// match the managed declaration.
void Rigidbody_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector3f* force,
                                                const Vector3f* position, int mode)
{
    BodyOrThrow(self).AddForceAtPosition(*force, *position, mode);
}

// position stands between force and radius, and the floats would convert silently if reordered, so
// keep this order in step with the managed declaration.
void Rigidbody_INTERNAL_CALL_AddExplosionForce(MonoObject* self, float force, const Vector3f* position,
                                               float radius, float upwardsModifier, int mode)
{
    BodyOrThrow(self).AddExplosionForce(force, *position, radius, upwardsModifier, mode);
}

// The point comes back as a struct by value, not through an out pointer as in the property
// getters. The managed declaration must use the same form.
Vector3f Rigidbody_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f* position)
{
    return BodyOrThrow(self).ClosestPointOnBounds(*position);
}

Vector3f Rigidbody_INTERNAL_CALL_GetRelativePointVelocity(MonoObject* self, const Vector3f* point)
{
    return BodyOrThrow(self).GetRelativePointVelocity(*point);
}

Vector3f Rigidbody_INTERNAL_CALL_GetPointVelocity(MonoObject* self, const Vector3f* point)
{
    return BodyOrThrow(self).GetPointVelocity(*point);
}

// Calls MovePosition, a separate operation from the SetPosition behind the position property. One
// cannot stand in for the other.
void Rigidbody_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector3f* position)
{
    BodyOrThrow(self).MovePosition(*position);
}

void Rigidbody_INTERNAL_CALL_MoveRotation(MonoObject* self, const Quaternionf* rotation)
{
    BodyOrThrow(self).MoveRotation(*rotation);
}

void Rigidbody_INTERNAL_CALL_Sleep(MonoObject* self)
{
    BodyOrThrow(self).Sleep();
}

MonoBoolean Rigidbody_INTERNAL_CALL_IsSleeping(MonoObject* self)
{
    return ToBoolean(BodyOrThrow(self).IsSleeping());
}

void Rigidbody_INTERNAL_CALL_WakeUp(MonoObject* self)
{
    BodyOrThrow(self).WakeUp();
}

// The return value says whether something was hit, and hit is filled in only when it is 1.
MonoBoolean Rigidbody_INTERNAL_CALL_SweepTest(MonoObject* self, const Vector3f* direction, void* hit,
                                              float distance)
{
    Rigidbody& body = BodyOrThrow(self);
    // Has to come before both early returns, so that a script which ignores a 0 result does not
    // find the collider of an earlier sweep in a reused hit.
    ClearRaycastHitCollider(hit);
    Vector3f unit;
    // distance is measured along a unit vector: direction (0, 0, 10) with distance 5 sweeps 5
    // units, not 50. A direction that cannot be normalized counts as no hit.
    if (!NormalizeQueryDirection(*direction, unit))
        return 0;
    RaycastHit found;
    if (!body.SweepTest(unit, distance, found))
        return 0;
    WriteRaycastHit(hit, found);
    return 1;
}

// Without a usable direction this asks for an empty array instead of returning null, so a script
// can loop over the result either way.
MonoArray* Rigidbody_INTERNAL_CALL_SweepTestAll(MonoObject* self, const Vector3f* direction, float distance)
{
    Rigidbody& body = BodyOrThrow(self);
    Vector3f unit;
    if (!NormalizeQueryDirection(*direction, unit))
        return NewRaycastHitArray(nullptr, 0);
    // A fixed stack buffer, so collecting hits needs no heap allocation here. It also caps the
    // result: 200 colliders in the path still give at most 128 elements.
    RaycastHit hits[kMaxSweepHits];
    // The capacity passed must be the buffer's own size. count tells how many leading entries are
    // filled, and only those are handed on.
    const int count = body.SweepTestAll(unit, distance, hits, kMaxSweepHits);
    return NewRaycastHitArray(hits, count);
}
} // namespace

// The bodies above have internal linkage, so no other source file can name them; the group has to
// be defined here.
VELTO_DEFINE_ICALL_GROUP(Rigidbody)
