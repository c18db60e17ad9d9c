// Bodies of the 3D joints: Joint, HingeJoint, SpringJoint, CharacterJoint and ConfigurableJoint.
// Each resolves its handle with the unwrap of its class (a null, destroyed or wrong-class receiver
// raises NullReferenceException before anything else), then reads the stored value or calls the
// component's setter, which stores it and updates the kit joint when there is one. The joint value
// types cross by reference and are copied whole (their layouts are checked at start-up).
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/physics/CharacterJoint.h"
#include "Runtime/physics/ConfigurableJoint.h"
#include "Runtime/physics/HingeJoint.h"
#include "Runtime/physics/Joint.h"
#include "Runtime/physics/SpringJoint.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
MonoBoolean ToBoolean(bool value)
{
    return value ? 1 : 0;
}

#define VELTO_JOINT_VALUE(Class, Name, Type, Getter, Setter)                                                 \
    void Class##_INTERNAL_get_##Name(MonoObject* self, Type* value)                                          \
    {                                                                                                        \
        *value = ToNativeOrThrow<Class>(self)->Getter();                                                     \
    }                                                                                                        \
    void Class##_INTERNAL_set_##Name(MonoObject* self, const Type* value)                                    \
    {                                                                                                        \
        ToNativeOrThrow<Class>(self)->Setter(*value);                                                        \
    }

#define VELTO_JOINT_SCALAR(Class, Name, Type, Getter, Setter)                                                \
    Type Class##_get_##Name(MonoObject* self)                                                                \
    {                                                                                                        \
        return ToNativeOrThrow<Class>(self)->Getter();                                                       \
    }                                                                                                        \
    void Class##_set_##Name(MonoObject* self, Type value)                                                    \
    {                                                                                                        \
        ToNativeOrThrow<Class>(self)->Setter(value);                                                         \
    }

#define VELTO_JOINT_BOOL(Class, Name, Getter, Setter)                                                        \
    MonoBoolean Class##_get_##Name(MonoObject* self)                                                         \
    {                                                                                                        \
        return ToBoolean(ToNativeOrThrow<Class>(self)->Getter());                                            \
    }                                                                                                        \
    void Class##_set_##Name(MonoObject* self, MonoBoolean value)                                             \
    {                                                                                                        \
        ToNativeOrThrow<Class>(self)->Setter(value != 0);                                                    \
    }

// Joint

MonoObject* Joint_get_connectedBody(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(ToNativeOrThrow<Joint>(self)->GetConnectedBody());
}

// The body is kept by its instance id (0 for null, whatever its class).
void Joint_set_connectedBody(MonoObject* self, MonoObject* value)
{
    Joint* joint = ToNativeOrThrow<Joint>(self);
    PPtr<Rigidbody> body;
    body.SetInstanceID(value != nullptr ? ScriptingObjectInstanceID(value) : 0);
    joint->SetConnectedBody(body);
}

VELTO_JOINT_VALUE(Joint, axis, Vector3f, GetAxis, SetAxis)
VELTO_JOINT_VALUE(Joint, anchor, Vector3f, GetAnchor, SetAnchor)
VELTO_JOINT_VALUE(Joint, connectedAnchor, Vector3f, GetConnectedAnchor, SetConnectedAnchor)
VELTO_JOINT_BOOL(Joint, autoConfigureConnectedAnchor, GetAutoConfigureConnectedAnchor,
                 SetAutoConfigureConnectedAnchor)
VELTO_JOINT_SCALAR(Joint, breakForce, float, GetBreakForce, SetBreakForce)
VELTO_JOINT_SCALAR(Joint, breakTorque, float, GetBreakTorque, SetBreakTorque)
VELTO_JOINT_BOOL(Joint, enableCollision, GetEnableCollision, SetEnableCollision)

// HingeJoint: the stored degrees; the kit gets radians and clamped, ordered limits.

VELTO_JOINT_VALUE(HingeJoint, motor, JointMotor, GetMotor, SetMotor)
VELTO_JOINT_VALUE(HingeJoint, limits, JointLimits, GetLimits, SetLimits)
VELTO_JOINT_VALUE(HingeJoint, spring, JointSpring, GetSpring, SetSpring)
VELTO_JOINT_BOOL(HingeJoint, useMotor, GetUseMotor, SetUseMotor)
VELTO_JOINT_BOOL(HingeJoint, useLimits, GetUseLimits, SetUseLimits)
VELTO_JOINT_BOOL(HingeJoint, useSpring, GetUseSpring, SetUseSpring)

float HingeJoint_get_velocity(MonoObject* self)
{
    return ToNativeOrThrow<HingeJoint>(self)->GetVelocity();
}

float HingeJoint_get_angle(MonoObject* self)
{
    return ToNativeOrThrow<HingeJoint>(self)->GetAngle();
}

// SpringJoint

VELTO_JOINT_SCALAR(SpringJoint, spring, float, GetSpring, SetSpring)
VELTO_JOINT_SCALAR(SpringJoint, damper, float, GetDamper, SetDamper)
VELTO_JOINT_SCALAR(SpringJoint, minDistance, float, GetMinDistance, SetMinDistance)
VELTO_JOINT_SCALAR(SpringJoint, maxDistance, float, GetMaxDistance, SetMaxDistance)

// CharacterJoint

VELTO_JOINT_VALUE(CharacterJoint, swingAxis, Vector3f, GetSwingAxis, SetSwingAxis)
VELTO_JOINT_VALUE(CharacterJoint, lowTwistLimit, SoftJointLimit, GetLowTwistLimit, SetLowTwistLimit)
VELTO_JOINT_VALUE(CharacterJoint, highTwistLimit, SoftJointLimit, GetHighTwistLimit, SetHighTwistLimit)
VELTO_JOINT_VALUE(CharacterJoint, swing1Limit, SoftJointLimit, GetSwing1Limit, SetSwing1Limit)
VELTO_JOINT_VALUE(CharacterJoint, swing2Limit, SoftJointLimit, GetSwing2Limit, SetSwing2Limit)
VELTO_JOINT_VALUE(CharacterJoint, targetRotation, Quaternionf, GetTargetRotation, SetTargetRotation)
VELTO_JOINT_VALUE(CharacterJoint, targetAngularVelocity, Vector3f, GetTargetAngularVelocity,
                  SetTargetAngularVelocity)
VELTO_JOINT_VALUE(CharacterJoint, rotationDrive, JointDrive, GetRotationDrive, SetRotationDrive)

// ConfigurableJoint: every setter stores and rebuilds the kit joint's description.

VELTO_JOINT_VALUE(ConfigurableJoint, secondaryAxis, Vector3f, GetSecondaryAxis, SetSecondaryAxis)
VELTO_JOINT_SCALAR(ConfigurableJoint, xMotion, int, GetXMotion, SetXMotion)
VELTO_JOINT_SCALAR(ConfigurableJoint, yMotion, int, GetYMotion, SetYMotion)
VELTO_JOINT_SCALAR(ConfigurableJoint, zMotion, int, GetZMotion, SetZMotion)
VELTO_JOINT_SCALAR(ConfigurableJoint, angularXMotion, int, GetAngularXMotion, SetAngularXMotion)
VELTO_JOINT_SCALAR(ConfigurableJoint, angularYMotion, int, GetAngularYMotion, SetAngularYMotion)
VELTO_JOINT_SCALAR(ConfigurableJoint, angularZMotion, int, GetAngularZMotion, SetAngularZMotion)
VELTO_JOINT_VALUE(ConfigurableJoint, linearLimit, SoftJointLimit, GetLinearLimit, SetLinearLimit)
VELTO_JOINT_VALUE(ConfigurableJoint, lowAngularXLimit, SoftJointLimit, GetLowAngularXLimit,
                  SetLowAngularXLimit)
VELTO_JOINT_VALUE(ConfigurableJoint, highAngularXLimit, SoftJointLimit, GetHighAngularXLimit,
                  SetHighAngularXLimit)
VELTO_JOINT_VALUE(ConfigurableJoint, angularYLimit, SoftJointLimit, GetAngularYLimit, SetAngularYLimit)
VELTO_JOINT_VALUE(ConfigurableJoint, angularZLimit, SoftJointLimit, GetAngularZLimit, SetAngularZLimit)
VELTO_JOINT_VALUE(ConfigurableJoint, targetPosition, Vector3f, GetTargetPosition, SetTargetPosition)
VELTO_JOINT_VALUE(ConfigurableJoint, targetVelocity, Vector3f, GetTargetVelocity, SetTargetVelocity)
VELTO_JOINT_VALUE(ConfigurableJoint, xDrive, JointDrive, GetXDrive, SetXDrive)
VELTO_JOINT_VALUE(ConfigurableJoint, yDrive, JointDrive, GetYDrive, SetYDrive)
VELTO_JOINT_VALUE(ConfigurableJoint, zDrive, JointDrive, GetZDrive, SetZDrive)
VELTO_JOINT_VALUE(ConfigurableJoint, targetRotation, Quaternionf, GetTargetRotation, SetTargetRotation)
VELTO_JOINT_VALUE(ConfigurableJoint, targetAngularVelocity, Vector3f, GetTargetAngularVelocity,
                  SetTargetAngularVelocity)
VELTO_JOINT_SCALAR(ConfigurableJoint, rotationDriveMode, int, GetRotationDriveMode, SetRotationDriveMode)
VELTO_JOINT_VALUE(ConfigurableJoint, angularXDrive, JointDrive, GetAngularXDrive, SetAngularXDrive)
VELTO_JOINT_VALUE(ConfigurableJoint, angularYZDrive, JointDrive, GetAngularYZDrive, SetAngularYZDrive)
VELTO_JOINT_VALUE(ConfigurableJoint, slerpDrive, JointDrive, GetSlerpDrive, SetSlerpDrive)
VELTO_JOINT_SCALAR(ConfigurableJoint, projectionMode, int, GetProjectionMode, SetProjectionMode)
VELTO_JOINT_SCALAR(ConfigurableJoint, projectionDistance, float, GetProjectionDistance, SetProjectionDistance)
VELTO_JOINT_SCALAR(ConfigurableJoint, projectionAngle, float, GetProjectionAngle, SetProjectionAngle)
VELTO_JOINT_BOOL(ConfigurableJoint, configuredInWorldSpace, GetConfiguredInWorldSpace,
                 SetConfiguredInWorldSpace)
VELTO_JOINT_BOOL(ConfigurableJoint, swapBodies, GetSwapBodies, SetSwapBodies)

#undef VELTO_JOINT_VALUE
#undef VELTO_JOINT_SCALAR
#undef VELTO_JOINT_BOOL
} // namespace

VELTO_DEFINE_ICALL_GROUP(Joint)
