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

VELTO_BIND_VALUE(Joint, axis, Vector3f, GetAxis, SetAxis)
VELTO_BIND_VALUE(Joint, anchor, Vector3f, GetAnchor, SetAnchor)
VELTO_BIND_VALUE(Joint, connectedAnchor, Vector3f, GetConnectedAnchor, SetConnectedAnchor)
VELTO_BIND_BOOL(Joint, autoConfigureConnectedAnchor, GetAutoConfigureConnectedAnchor,
                SetAutoConfigureConnectedAnchor)
VELTO_BIND_SCALAR(Joint, breakForce, float, GetBreakForce, SetBreakForce)
VELTO_BIND_SCALAR(Joint, breakTorque, float, GetBreakTorque, SetBreakTorque)
VELTO_BIND_BOOL(Joint, enableCollision, GetEnableCollision, SetEnableCollision)

// HingeJoint: the stored degrees; the kit gets radians and clamped, ordered limits.

VELTO_BIND_VALUE(HingeJoint, motor, JointMotor, GetMotor, SetMotor)
VELTO_BIND_VALUE(HingeJoint, limits, JointLimits, GetLimits, SetLimits)
VELTO_BIND_VALUE(HingeJoint, spring, JointSpring, GetSpring, SetSpring)
VELTO_BIND_BOOL(HingeJoint, useMotor, GetUseMotor, SetUseMotor)
VELTO_BIND_BOOL(HingeJoint, useLimits, GetUseLimits, SetUseLimits)
VELTO_BIND_BOOL(HingeJoint, useSpring, GetUseSpring, SetUseSpring)

float HingeJoint_get_velocity(MonoObject* self)
{
    return ToNativeOrThrow<HingeJoint>(self)->GetVelocity();
}

float HingeJoint_get_angle(MonoObject* self)
{
    return ToNativeOrThrow<HingeJoint>(self)->GetAngle();
}

// SpringJoint

VELTO_BIND_SCALAR(SpringJoint, spring, float, GetSpring, SetSpring)
VELTO_BIND_SCALAR(SpringJoint, damper, float, GetDamper, SetDamper)
VELTO_BIND_SCALAR(SpringJoint, minDistance, float, GetMinDistance, SetMinDistance)
VELTO_BIND_SCALAR(SpringJoint, maxDistance, float, GetMaxDistance, SetMaxDistance)

// CharacterJoint

VELTO_BIND_VALUE(CharacterJoint, swingAxis, Vector3f, GetSwingAxis, SetSwingAxis)
VELTO_BIND_VALUE(CharacterJoint, lowTwistLimit, SoftJointLimit, GetLowTwistLimit, SetLowTwistLimit)
VELTO_BIND_VALUE(CharacterJoint, highTwistLimit, SoftJointLimit, GetHighTwistLimit, SetHighTwistLimit)
VELTO_BIND_VALUE(CharacterJoint, swing1Limit, SoftJointLimit, GetSwing1Limit, SetSwing1Limit)
VELTO_BIND_VALUE(CharacterJoint, swing2Limit, SoftJointLimit, GetSwing2Limit, SetSwing2Limit)
VELTO_BIND_VALUE(CharacterJoint, targetRotation, Quaternionf, GetTargetRotation, SetTargetRotation)
VELTO_BIND_VALUE(CharacterJoint, targetAngularVelocity, Vector3f, GetTargetAngularVelocity,
                 SetTargetAngularVelocity)
VELTO_BIND_VALUE(CharacterJoint, rotationDrive, JointDrive, GetRotationDrive, SetRotationDrive)

// ConfigurableJoint: every setter stores and rebuilds the kit joint's description.

VELTO_BIND_VALUE(ConfigurableJoint, secondaryAxis, Vector3f, GetSecondaryAxis, SetSecondaryAxis)
VELTO_BIND_SCALAR(ConfigurableJoint, xMotion, int, GetXMotion, SetXMotion)
VELTO_BIND_SCALAR(ConfigurableJoint, yMotion, int, GetYMotion, SetYMotion)
VELTO_BIND_SCALAR(ConfigurableJoint, zMotion, int, GetZMotion, SetZMotion)
VELTO_BIND_SCALAR(ConfigurableJoint, angularXMotion, int, GetAngularXMotion, SetAngularXMotion)
VELTO_BIND_SCALAR(ConfigurableJoint, angularYMotion, int, GetAngularYMotion, SetAngularYMotion)
VELTO_BIND_SCALAR(ConfigurableJoint, angularZMotion, int, GetAngularZMotion, SetAngularZMotion)
VELTO_BIND_VALUE(ConfigurableJoint, linearLimit, SoftJointLimit, GetLinearLimit, SetLinearLimit)
VELTO_BIND_VALUE(ConfigurableJoint, lowAngularXLimit, SoftJointLimit, GetLowAngularXLimit,
                 SetLowAngularXLimit)
VELTO_BIND_VALUE(ConfigurableJoint, highAngularXLimit, SoftJointLimit, GetHighAngularXLimit,
                 SetHighAngularXLimit)
VELTO_BIND_VALUE(ConfigurableJoint, angularYLimit, SoftJointLimit, GetAngularYLimit, SetAngularYLimit)
VELTO_BIND_VALUE(ConfigurableJoint, angularZLimit, SoftJointLimit, GetAngularZLimit, SetAngularZLimit)
VELTO_BIND_VALUE(ConfigurableJoint, targetPosition, Vector3f, GetTargetPosition, SetTargetPosition)
VELTO_BIND_VALUE(ConfigurableJoint, targetVelocity, Vector3f, GetTargetVelocity, SetTargetVelocity)
VELTO_BIND_VALUE(ConfigurableJoint, xDrive, JointDrive, GetXDrive, SetXDrive)
VELTO_BIND_VALUE(ConfigurableJoint, yDrive, JointDrive, GetYDrive, SetYDrive)
VELTO_BIND_VALUE(ConfigurableJoint, zDrive, JointDrive, GetZDrive, SetZDrive)
VELTO_BIND_VALUE(ConfigurableJoint, targetRotation, Quaternionf, GetTargetRotation, SetTargetRotation)
VELTO_BIND_VALUE(ConfigurableJoint, targetAngularVelocity, Vector3f, GetTargetAngularVelocity,
                 SetTargetAngularVelocity)
VELTO_BIND_SCALAR(ConfigurableJoint, rotationDriveMode, int, GetRotationDriveMode, SetRotationDriveMode)
VELTO_BIND_VALUE(ConfigurableJoint, angularXDrive, JointDrive, GetAngularXDrive, SetAngularXDrive)
VELTO_BIND_VALUE(ConfigurableJoint, angularYZDrive, JointDrive, GetAngularYZDrive, SetAngularYZDrive)
VELTO_BIND_VALUE(ConfigurableJoint, slerpDrive, JointDrive, GetSlerpDrive, SetSlerpDrive)
VELTO_BIND_SCALAR(ConfigurableJoint, projectionMode, int, GetProjectionMode, SetProjectionMode)
VELTO_BIND_SCALAR(ConfigurableJoint, projectionDistance, float, GetProjectionDistance, SetProjectionDistance)
VELTO_BIND_SCALAR(ConfigurableJoint, projectionAngle, float, GetProjectionAngle, SetProjectionAngle)
VELTO_BIND_BOOL(ConfigurableJoint, configuredInWorldSpace, GetConfiguredInWorldSpace,
                SetConfiguredInWorldSpace)
VELTO_BIND_BOOL(ConfigurableJoint, swapBodies, GetSwapBodies, SetSwapBodies)

} // namespace

VELTO_DEFINE_ICALL_GROUP(Joint)
