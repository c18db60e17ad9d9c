// Bodies of the 3D colliders, RaycastHit's texture coordinate, PhysicMaterial, CharacterController
// and ConstantForce. Each resolves its handle with the unwrap of its class (a null, destroyed or
// wrong-class receiver raises NullReferenceException before anything else), then reads a stored
// value or calls the component's setter, which checks, stores and updates the kit shape.
// Reference arguments (materials, meshes) are resolved without raising: null clears.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <cstring>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/CharacterController.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/ConstantForce.h"
#include "Runtime/physics/MeshCollider.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/physics/RaycastCollider.h"
#include "Runtime/physics/SphereCollider.h"
#include "Runtime/physics/WheelCollider.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/PhysicsBindings.h"

namespace
{
MonoBoolean ToBoolean(bool value)
{
    return value ? 1 : 0;
}

// Unwraps as the base class, for the members common to colliders. The shape-specific bodies below
// unwrap as their own class, so a collider of another shape raises there.
Collider& ColliderOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Collider>(self);
}

// Collider

MonoBoolean Collider_get_enabled(MonoObject* self)
{
    return ToBoolean(ColliderOrThrow(self).GetEnabled());
}

void Collider_set_enabled(MonoObject* self, MonoBoolean value)
{
    ColliderOrThrow(self).SetEnabled(value != 0);
}

MonoObject* Collider_get_attachedRigidbody(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(ColliderOrThrow(self).GetAttachedRigidbody());
}

MonoBoolean Collider_get_isTrigger(MonoObject* self)
{
    return ToBoolean(ColliderOrThrow(self).GetIsTrigger());
}

void Collider_set_isTrigger(MonoObject* self, MonoBoolean value)
{
    ColliderOrThrow(self).SetIsTrigger(value != 0);
}

MonoObject* Collider_get_sharedMaterial(MonoObject* self)
{
    // Returns the assigned material itself and makes no copy, unlike the material property below.
    // A change made through it also affects other colliders that use the same material.
    return GetOrCreateScriptingWrapper(ColliderOrThrow(self).GetMaterial());
}

void Collider_set_sharedMaterial(MonoObject* self, MonoObject* value)
{
    ColliderOrThrow(self).SetMaterial(ScriptingObjectToObjectOf<PhysicMaterial>(value));
}

// The collider's own copy of its material, made on the first read.
MonoObject* Collider_get_material(MonoObject* self)
{
    // Reading this property can change the collider, so the receiver is kept as a reference that
    // serves the read, the ownership argument and the assignment.
    Collider& collider = ColliderOrThrow(self);
    PhysicMaterial* shared = collider.GetMaterial();
    PhysicMaterial* instance = PhysicMaterial::GetInstance(shared, &collider);
    // Assigned only when a copy was made. If the collider holds shared material A, the first read
    // gets copy B and stores it. The next read gets B back, the pointers are equal, and nothing is
    // set again.
    if (instance != shared)
        collider.SetMaterial(instance);
    return GetOrCreateScriptingWrapper(instance);
}

void Collider_set_material(MonoObject* self, MonoObject* value)
{
    // The material is stored as given, exactly as in the sharedMaterial setter. A private copy
    // appears only when the material property is read.
    ColliderOrThrow(self).SetMaterial(ScriptingObjectToObjectOf<PhysicMaterial>(value));
}

void Collider_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = ColliderOrThrow(self).GetBounds();
}

Vector3f Collider_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f* position)
{
    Collider& collider = ColliderOrThrow(self);
    // Both outputs start at zero and are filled by the component. The squared distance is required
    // by the call but is not passed on to script.
    Vector3f closest(0.0F, 0.0F, 0.0F);
    float squaredDistance = 0.0F;
    collider.ClosestPointOnBounds(*position, closest, squaredDistance);
    return closest;
}

MonoBoolean Collider_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const Ray* ray, void* hit,
                                                    float distance)
{
    Collider& collider = ColliderOrThrow(self);
    // Done before the cast, so a miss leaves the caller's record without a collider instead of
    // keeping one from an earlier query.
    ClearRaycastHitCollider(hit);
    RaycastHit found;
    // The cast fills a native record first. On a miss the function returns here, and only the
    // collider of the script record has been touched.
    if (!collider.Raycast(*ray, distance, found))
        return 0;
    // This is a query against one known collider, so it is entered by hand, and it must be set
    // before the record is converted for script.
    found.collider = &collider;
    WriteRaycastHit(hit, found);
    return 1;
}

// Primitive shapes

VELTO_BIND_VALUE(BoxCollider, center, Vector3f, GetCenter, SetCenter)
VELTO_BIND_VALUE(BoxCollider, size, Vector3f, GetSize, SetSize)
VELTO_BIND_VALUE(SphereCollider, center, Vector3f, GetCenter, SetCenter)
VELTO_BIND_SCALAR(SphereCollider, radius, float, GetRadius, SetRadius)
VELTO_BIND_VALUE(CapsuleCollider, center, Vector3f, GetCenter, SetCenter)
VELTO_BIND_SCALAR(CapsuleCollider, radius, float, GetRadius, SetRadius)
VELTO_BIND_SCALAR(CapsuleCollider, height, float, GetHeight, SetHeight)
VELTO_BIND_VALUE(RaycastCollider, center, Vector3f, GetCenter, SetCenter)
VELTO_BIND_SCALAR(RaycastCollider, length, float, GetLength, SetLength)
VELTO_BIND_BOOL(MeshCollider, convex, GetConvex, SetConvex)
VELTO_BIND_BOOL(MeshCollider, smoothSphereCollisions, GetSmoothSphereCollisions, SetSmoothSphereCollisions)

int CapsuleCollider_get_direction(MonoObject* self)
{
    return ToNativeOrThrow<CapsuleCollider>(self)->GetDirection();
}

void CapsuleCollider_set_direction(MonoObject* self, int value)
{
    // The axis crosses as a plain int without a range check in this body. The component's setter
    // has to deal with other values.
    ToNativeOrThrow<CapsuleCollider>(self)->SetDirection(value);
}

MonoObject* MeshCollider_get_sharedMesh(MonoObject* self)
{
    MeshCollider* collider = ToNativeOrThrow<MeshCollider>(self);
    // Goes through the stored instance id and not a mesh pointer, so this body never touches the
    // mesh itself.
    return GetScriptingWrapperForReference(collider->GetSharedMeshInstanceID());
}

void MeshCollider_set_sharedMesh(MonoObject* self, MonoObject* value)
{
    ToNativeOrThrow<MeshCollider>(self)->SetSharedMesh(ScriptingObjectToObjectOf<Mesh>(value));
}

// RaycastHit: the collider may be null or destroyed; a face outside the mesh gives (0, 0).
void RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord(Vector2f* value, MonoObject* collider,
                                                       const Vector2f* barycentric, const Vector3f* point,
                                                       int face, int channel)
{
    // The sign of the face is tested before the cast to unsigned, since -1 would turn into
    // 4294967295. A collider that does not resolve gives (0, 0) as well.
    Collider* resolved = ScriptingObjectToObjectOf<Collider>(collider);
    *value = resolved != nullptr && face >= 0
                 ? CalculateRaycastTexCoord(resolved, *barycentric, *point, uint32_t(face), channel)
                 : Vector2f(0.0F, 0.0F);
}

// PhysicMaterial

// The managed object under construction becomes the wrapper of a new native material.
void PhysicMaterial_Internal_CreateDynamicsMaterial(MonoObject* self, MonoString* name)
{
    Object* material = Object::CreateByClassID(kClassIDPhysicMaterial);
    // If creation fails, the function stops before binding, so the managed object is left without
    // a native material.
    if (material == nullptr)
        return;
    // Reset and awake come first, so the material already has its defaults when the name is set
    // and when script can first reach it.
    ResetAndAwakeNewObject(*material);
    // The converted string is a temporary that lives until the end of this statement. Its pointer
    // is valid during SetName and not after it, so the name must not be kept as a pointer. A null
    // name becomes an empty one.
    material->SetName(name != nullptr ? ScriptingStringToStdString(name).c_str() : "");
    // Binding comes last: from here on, the managed object resolves to a finished material with
    // its name set.
    BindScriptingWrapper(self, material);
}

VELTO_BIND_SCALAR(PhysicMaterial, dynamicFriction, float, GetDynamicFriction, SetDynamicFriction)
VELTO_BIND_SCALAR(PhysicMaterial, staticFriction, float, GetStaticFriction, SetStaticFriction)
VELTO_BIND_SCALAR(PhysicMaterial, bounciness, float, GetBounciness, SetBounciness)
VELTO_BIND_SCALAR(PhysicMaterial, dynamicFriction2, float, GetDynamicFriction2, SetDynamicFriction2)
VELTO_BIND_SCALAR(PhysicMaterial, staticFriction2, float, GetStaticFriction2, SetStaticFriction2)
VELTO_BIND_VALUE(PhysicMaterial, frictionDirection2, Vector3f, GetFrictionDirection2, SetFrictionDirection2)

int PhysicMaterial_get_frictionCombine(MonoObject* self)
{
    return ToNativeOrThrow<PhysicMaterial>(self)->GetFrictionCombine();
}

void PhysicMaterial_set_frictionCombine(MonoObject* self, int value)
{
    // The combine mode is handed on as a plain int, and the same goes for the bounce mode below.
    // The values are not checked in this body.
    ToNativeOrThrow<PhysicMaterial>(self)->SetFrictionCombine(value);
}

int PhysicMaterial_get_bounceCombine(MonoObject* self)
{
    return ToNativeOrThrow<PhysicMaterial>(self)->GetBounceCombine();
}

void PhysicMaterial_set_bounceCombine(MonoObject* self, int value)
{
    ToNativeOrThrow<PhysicMaterial>(self)->SetBounceCombine(value);
}

// CharacterController: the move may run script handlers that destroy the controller; the
// component re-resolves itself after each one and returns without touching a freed object.

int CharacterController_INTERNAL_CALL_Move(MonoObject* self, const Vector3f* motion)
{
    // The unwrapped pointer is used for this one call and not afterwards. Any code added after
    // Move would have to resolve the receiver again, because a script handler may have destroyed
    // the controller.
    return ToNativeOrThrow<CharacterController>(self)->Move(*motion);
}

MonoBoolean CharacterController_INTERNAL_CALL_SimpleMove(MonoObject* self, const Vector3f* speed)
{
    // Only the returned bool is converted after the move, so this body does not touch the
    // controller again either.
    return ToBoolean(ToNativeOrThrow<CharacterController>(self)->SimpleMove(*speed));
}

MonoBoolean CharacterController_get_isGrounded(MonoObject* self)
{
    return ToBoolean(ToNativeOrThrow<CharacterController>(self)->IsGrounded());
}

int CharacterController_get_collisionFlags(MonoObject* self)
{
    return ToNativeOrThrow<CharacterController>(self)->GetCollisionFlags();
}

void CharacterController_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = ToNativeOrThrow<CharacterController>(self)->GetVelocity();
}

VELTO_BIND_SCALAR(CharacterController, radius, float, GetRadius, SetRadius)
VELTO_BIND_SCALAR(CharacterController, height, float, GetHeight, SetHeight)
VELTO_BIND_VALUE(CharacterController, center, Vector3f, GetCenter, SetCenter)
VELTO_BIND_SCALAR(CharacterController, slopeLimit, float, GetSlopeLimit, SetSlopeLimit)
VELTO_BIND_SCALAR(CharacterController, stepOffset, float, GetStepOffset, SetStepOffset)
VELTO_BIND_BOOL(CharacterController, detectCollisions, GetDetectCollisions, SetDetectCollisions)

// WheelCollider: stored settings go to the kit wheel when it exists; torques and steering live
// only in the kit wheel.

VELTO_BIND_VALUE(WheelCollider, center, Vector3f, GetCenter, SetCenter)
VELTO_BIND_SCALAR(WheelCollider, radius, float, GetRadius, SetRadius)
VELTO_BIND_SCALAR(WheelCollider, suspensionDistance, float, GetSuspensionDistance, SetSuspensionDistance)
VELTO_BIND_SCALAR(WheelCollider, mass, float, GetMass, SetMass)
VELTO_BIND_SCALAR(WheelCollider, motorTorque, float, GetMotorTorque, SetMotorTorque)
VELTO_BIND_SCALAR(WheelCollider, brakeTorque, float, GetBrakeTorque, SetBrakeTorque)
VELTO_BIND_SCALAR(WheelCollider, steerAngle, float, GetSteerAngle, SetSteerAngle)

void WheelCollider_INTERNAL_get_suspensionSpring(MonoObject* self, JointSpring* value)
{
    *value = ToNativeOrThrow<WheelCollider>(self)->GetSuspensionSpring();
}

void WheelCollider_INTERNAL_set_suspensionSpring(MonoObject* self, const JointSpring* value)
{
    // The spring is replaced as a whole. To change one field, script reads the record, edits its
    // copy and assigns it back, and the friction curves below work the same way.
    ToNativeOrThrow<WheelCollider>(self)->SetSuspensionSpring(*value);
}

void WheelCollider_INTERNAL_get_forwardFriction(MonoObject* self, WheelFrictionCurve* value)
{
    *value = ToNativeOrThrow<WheelCollider>(self)->GetForwardFriction();
}

void WheelCollider_INTERNAL_set_forwardFriction(MonoObject* self, const WheelFrictionCurve* value)
{
    ToNativeOrThrow<WheelCollider>(self)->SetForwardFriction(*value);
}

void WheelCollider_INTERNAL_get_sidewaysFriction(MonoObject* self, WheelFrictionCurve* value)
{
    *value = ToNativeOrThrow<WheelCollider>(self)->GetSidewaysFriction();
}

void WheelCollider_INTERNAL_set_sidewaysFriction(MonoObject* self, const WheelFrictionCurve* value)
{
    ToNativeOrThrow<WheelCollider>(self)->SetSidewaysFriction(*value);
}

MonoBoolean WheelCollider_get_isGrounded(MonoObject* self)
{
    return ToBoolean(ToNativeOrThrow<WheelCollider>(self)->IsGrounded());
}

float WheelCollider_get_rpm(MonoObject* self)
{
    return ToNativeOrThrow<WheelCollider>(self)->GetRpm();
}

// In the air the caller's record is left as it was; on the ground the contact fields are copied
// and the collider stored through the write barrier.
MonoBoolean WheelCollider_GetGroundHit(MonoObject* self, void* hit)
{
    WheelCollider* wheel = ToNativeOrThrow<WheelCollider>(self);
    WheelHit found;
    // A local record receives the contact, and this return comes before any write to the caller's
    // memory.
    if (!wheel->GetGroundHit(found))
        return 0;
    // The offset is looked up once and kept for later calls. 0 means not found yet, which is
    // unambiguous because the plain fields come before the collider. A failed lookup leaves 0, so
    // the next contact tries again.
    static size_t s_ColliderOffset = 0;
    if (s_ColliderOffset == 0)
    {
        MonoManager* manager = GetMonoManagerIfExists();
        MonoClass* klass = manager != nullptr ? manager->GetEngineClass("WheelHit", true) : nullptr;
        MonoClassField* field =
            klass != nullptr ? mono_class_get_field_from_name(klass, "m_Collider") : nullptr;
        // The runtime counts field offsets from the start of a boxed object, header included,
        // while hit points at the bare struct, so the header size is taken off. With a 16-byte
        // header, a reported offset of 80 would become 64.
        s_ColliderOffset = field != nullptr ? size_t(mono_field_get_offset(field)) - sizeof(MonoObject) : 0;
    }
    // The plain fields keep the native order (checked at start-up).
    std::memcpy(hit, &found, offsetof(WheelHit, collider));
    // The byte copy stops short of the collider because the native record holds a pointer there
    // and the script record an object reference. The caller's record may lie inside a heap object,
    // so the collector must be told of the new reference. With no known offset the collider is
    // skipped, but the other fields are still delivered.
    if (s_ColliderOffset != 0)
        mono_gc_wbarrier_generic_store(static_cast<char*>(hit) + s_ColliderOffset,
                                       GetOrCreateScriptingWrapper(found.collider));
    return 1;
}

// ConstantForce: the stored vectors, applied by the component every fixed step.

#define VELTO_CONSTANT_FORCE_VECTOR(Name, Member)                                                            \
    void ConstantForce_INTERNAL_get_##Name(MonoObject* self, Vector3f* value)                                \
    {                                                                                                        \
        *value = ToNativeOrThrow<ConstantForce>(self)->Member;                                               \
    }                                                                                                        \
    void ConstantForce_INTERNAL_set_##Name(MonoObject* self, const Vector3f* value)                          \
    {                                                                                                        \
        ToNativeOrThrow<ConstantForce>(self)->Member = *value;                                               \
    }

// Each line produces a getter and a setter that touch the member directly. No component setter
// runs, so a value is stored unchecked and has its effect when the component next applies its
// vectors.
VELTO_CONSTANT_FORCE_VECTOR(force, m_Force)
VELTO_CONSTANT_FORCE_VECTOR(relativeForce, m_RelativeForce)
VELTO_CONSTANT_FORCE_VECTOR(torque, m_Torque)
VELTO_CONSTANT_FORCE_VECTOR(relativeTorque, m_RelativeTorque)

#undef VELTO_CONSTANT_FORCE_VECTOR
} // namespace

// The wheel has a group of its own, but the box, sphere, capsule, ray and mesh shapes and
// RaycastHit have none here. All five groups must stay in this file, where the bodies in the
// unnamed namespace are visible.
VELTO_DEFINE_ICALL_GROUP(Collider)
VELTO_DEFINE_ICALL_GROUP(PhysicMaterial)
VELTO_DEFINE_ICALL_GROUP(CharacterController)
VELTO_DEFINE_ICALL_GROUP(ConstantForce)
VELTO_DEFINE_ICALL_GROUP(WheelCollider)
