// Bodies of the 2D joints and of VeltoEngine.PhysicsMaterial2D, and the managed Collision2D of the
// 2D collision messages. The joint components keep and clamp their settings; live values come
// from the Box2D joint and are 0 while it does not exist. A body raises before it creates anything
// with a destructor, or as its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/CollisionListener2D.h"
#include "Runtime/physics2d/Joint2D.h"
#include "Runtime/physics2d/Joints2D.h"
#include "Runtime/physics2d/PhysicsMaterial2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/Physics2DBindings.h"

namespace
{
MonoBoolean ToBoolean(bool value)
{
    return value ? 1 : 0;
}

// Joint2D and AnchoredJoint2D

MonoObject* Joint2D_get_connectedBody(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(ToNativeOrThrow<Joint2D>(self)->GetConnectedBody());
}

// A null, destroyed or wrong-class body connects the joint to the ground body.
void Joint2D_set_connectedBody(MonoObject* self, MonoObject* body)
{
    ToNativeOrThrow<Joint2D>(self)->SetConnectedBody(ScriptingObjectToObjectOf<Rigidbody2D>(body));
}

MonoBoolean Joint2D_get_collideConnected(MonoObject* self)
{
    return ToBoolean(ToNativeOrThrow<Joint2D>(self)->GetCollideConnected());
}

void Joint2D_set_collideConnected(MonoObject* self, MonoBoolean value)
{
    ToNativeOrThrow<Joint2D>(self)->SetCollideConnected(value != 0);
}

void AnchoredJoint2D_INTERNAL_get_anchor(MonoObject* self, Vector2f* value)
{
    *value = ToNativeOrThrow<AnchoredJoint2D>(self)->GetAnchor();
}

void AnchoredJoint2D_INTERNAL_set_anchor(MonoObject* self, const Vector2f* value)
{
    ToNativeOrThrow<AnchoredJoint2D>(self)->SetAnchor(*value);
}

void AnchoredJoint2D_INTERNAL_get_connectedAnchor(MonoObject* self, Vector2f* value)
{
    *value = ToNativeOrThrow<AnchoredJoint2D>(self)->GetConnectedAnchor();
}

void AnchoredJoint2D_INTERNAL_set_connectedAnchor(MonoObject* self, const Vector2f* value)
{
    ToNativeOrThrow<AnchoredJoint2D>(self)->SetConnectedAnchor(*value);
}

// The reaction calls of every kind: zero without a joint or for a step below 0.0001.
template <class T> void GetReactionForce(MonoObject* self, float timeStep, Vector2f* value)
{
    *value = ToNativeOrThrow<T>(self)->GetReactionForce(timeStep);
}

template <class T> float GetReactionTorque(MonoObject* self, float timeStep)
{
    return ToNativeOrThrow<T>(self)->GetReactionTorque(timeStep);
}

// SpringJoint2D

float SpringJoint2D_get_distance(MonoObject* self)
{
    return ToNativeOrThrow<SpringJoint2D>(self)->GetDistance();
}

void SpringJoint2D_set_distance(MonoObject* self, float value)
{
    ToNativeOrThrow<SpringJoint2D>(self)->SetDistance(value);
}

float SpringJoint2D_get_dampingRatio(MonoObject* self)
{
    return ToNativeOrThrow<SpringJoint2D>(self)->GetDampingRatio();
}

void SpringJoint2D_set_dampingRatio(MonoObject* self, float value)
{
    ToNativeOrThrow<SpringJoint2D>(self)->SetDampingRatio(value);
}

float SpringJoint2D_get_frequency(MonoObject* self)
{
    return ToNativeOrThrow<SpringJoint2D>(self)->GetFrequency();
}

void SpringJoint2D_set_frequency(MonoObject* self, float value)
{
    ToNativeOrThrow<SpringJoint2D>(self)->SetFrequency(value);
}

void SpringJoint2D_SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce(MonoObject* self, float timeStep,
                                                                  Vector2f* value)
{
    GetReactionForce<SpringJoint2D>(self, timeStep, value);
}

float SpringJoint2D_INTERNAL_CALL_GetReactionTorque(MonoObject* self, float timeStep)
{
    return GetReactionTorque<SpringJoint2D>(self, timeStep);
}

// DistanceJoint2D

float DistanceJoint2D_get_distance(MonoObject* self)
{
    return ToNativeOrThrow<DistanceJoint2D>(self)->GetDistance();
}

void DistanceJoint2D_set_distance(MonoObject* self, float value)
{
    ToNativeOrThrow<DistanceJoint2D>(self)->SetDistance(value);
}

MonoBoolean DistanceJoint2D_get_maxDistanceOnly(MonoObject* self)
{
    return ToBoolean(ToNativeOrThrow<DistanceJoint2D>(self)->GetMaxDistanceOnly());
}

void DistanceJoint2D_set_maxDistanceOnly(MonoObject* self, MonoBoolean value)
{
    ToNativeOrThrow<DistanceJoint2D>(self)->SetMaxDistanceOnly(value != 0);
}

void DistanceJoint2D_DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce(MonoObject* self, float timeStep,
                                                                      Vector2f* value)
{
    GetReactionForce<DistanceJoint2D>(self, timeStep, value);
}

float DistanceJoint2D_INTERNAL_CALL_GetReactionTorque(MonoObject* self, float timeStep)
{
    return GetReactionTorque<DistanceJoint2D>(self, timeStep);
}

// HingeJoint2D

HingeJoint2D& HingeOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<HingeJoint2D>(self);
}

MonoBoolean HingeJoint2D_get_useMotor(MonoObject* self)
{
    return ToBoolean(HingeOrThrow(self).GetUseMotor());
}

void HingeJoint2D_set_useMotor(MonoObject* self, MonoBoolean value)
{
    HingeOrThrow(self).SetUseMotor(value != 0);
}

MonoBoolean HingeJoint2D_get_useLimits(MonoObject* self)
{
    return ToBoolean(HingeOrThrow(self).GetUseLimits());
}

void HingeJoint2D_set_useLimits(MonoObject* self, MonoBoolean value)
{
    HingeOrThrow(self).SetUseLimits(value != 0);
}

void HingeJoint2D_INTERNAL_get_motor(MonoObject* self, JointMotor2D* value)
{
    *value = HingeOrThrow(self).GetMotor();
}

// Also switches the motor on.
void HingeJoint2D_INTERNAL_set_motor(MonoObject* self, const JointMotor2D* value)
{
    HingeOrThrow(self).SetMotor(*value);
}

void HingeJoint2D_INTERNAL_get_limits(MonoObject* self, JointAngleLimits2D* value)
{
    *value = HingeOrThrow(self).GetLimits();
}

// Also switches the limits on.
void HingeJoint2D_INTERNAL_set_limits(MonoObject* self, const JointAngleLimits2D* value)
{
    HingeOrThrow(self).SetLimits(*value);
}

int HingeJoint2D_get_limitState(MonoObject* self)
{
    return HingeOrThrow(self).GetLimitState();
}

float HingeJoint2D_get_referenceAngle(MonoObject* self)
{
    return HingeOrThrow(self).GetReferenceAngle();
}

float HingeJoint2D_get_jointAngle(MonoObject* self)
{
    return HingeOrThrow(self).GetJointAngle();
}

float HingeJoint2D_get_jointSpeed(MonoObject* self)
{
    return HingeOrThrow(self).GetJointSpeed();
}

void HingeJoint2D_HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce(MonoObject* self, float timeStep,
                                                                Vector2f* value)
{
    GetReactionForce<HingeJoint2D>(self, timeStep, value);
}

float HingeJoint2D_INTERNAL_CALL_GetReactionTorque(MonoObject* self, float timeStep)
{
    return GetReactionTorque<HingeJoint2D>(self, timeStep);
}

float HingeJoint2D_INTERNAL_CALL_GetMotorTorque(MonoObject* self, float timeStep)
{
    return HingeOrThrow(self).GetMotorTorque(timeStep);
}

// SliderJoint2D

SliderJoint2D& SliderOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<SliderJoint2D>(self);
}

float SliderJoint2D_get_angle(MonoObject* self)
{
    return SliderOrThrow(self).GetAngle();
}

void SliderJoint2D_set_angle(MonoObject* self, float value)
{
    SliderOrThrow(self).SetAngle(value);
}

MonoBoolean SliderJoint2D_get_useMotor(MonoObject* self)
{
    return ToBoolean(SliderOrThrow(self).GetUseMotor());
}

void SliderJoint2D_set_useMotor(MonoObject* self, MonoBoolean value)
{
    SliderOrThrow(self).SetUseMotor(value != 0);
}

MonoBoolean SliderJoint2D_get_useLimits(MonoObject* self)
{
    return ToBoolean(SliderOrThrow(self).GetUseLimits());
}

void SliderJoint2D_set_useLimits(MonoObject* self, MonoBoolean value)
{
    SliderOrThrow(self).SetUseLimits(value != 0);
}

void SliderJoint2D_INTERNAL_get_motor(MonoObject* self, JointMotor2D* value)
{
    *value = SliderOrThrow(self).GetMotor();
}

void SliderJoint2D_INTERNAL_set_motor(MonoObject* self, const JointMotor2D* value)
{
    SliderOrThrow(self).SetMotor(*value);
}

void SliderJoint2D_INTERNAL_get_limits(MonoObject* self, JointTranslationLimits2D* value)
{
    *value = SliderOrThrow(self).GetLimits();
}

void SliderJoint2D_INTERNAL_set_limits(MonoObject* self, const JointTranslationLimits2D* value)
{
    SliderOrThrow(self).SetLimits(*value);
}

int SliderJoint2D_get_limitState(MonoObject* self)
{
    return SliderOrThrow(self).GetLimitState();
}

float SliderJoint2D_get_referenceAngle(MonoObject* self)
{
    return SliderOrThrow(self).GetReferenceAngle();
}

float SliderJoint2D_get_jointTranslation(MonoObject* self)
{
    return SliderOrThrow(self).GetJointTranslation();
}

float SliderJoint2D_get_jointSpeed(MonoObject* self)
{
    return SliderOrThrow(self).GetJointSpeed();
}

float SliderJoint2D_INTERNAL_CALL_GetMotorForce(MonoObject* self, float timeStep)
{
    return SliderOrThrow(self).GetMotorForce(timeStep);
}

// WheelJoint2D

WheelJoint2D& WheelOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<WheelJoint2D>(self);
}

void WheelJoint2D_INTERNAL_get_suspension(MonoObject* self, JointSuspension2D* value)
{
    *value = WheelOrThrow(self).GetSuspension();
}

void WheelJoint2D_INTERNAL_set_suspension(MonoObject* self, const JointSuspension2D* value)
{
    WheelOrThrow(self).SetSuspension(*value);
}

MonoBoolean WheelJoint2D_get_useMotor(MonoObject* self)
{
    return ToBoolean(WheelOrThrow(self).GetUseMotor());
}

void WheelJoint2D_set_useMotor(MonoObject* self, MonoBoolean value)
{
    WheelOrThrow(self).SetUseMotor(value != 0);
}

void WheelJoint2D_INTERNAL_get_motor(MonoObject* self, JointMotor2D* value)
{
    *value = WheelOrThrow(self).GetMotor();
}

void WheelJoint2D_INTERNAL_set_motor(MonoObject* self, const JointMotor2D* value)
{
    WheelOrThrow(self).SetMotor(*value);
}

float WheelJoint2D_get_jointTranslation(MonoObject* self)
{
    return WheelOrThrow(self).GetJointTranslation();
}

float WheelJoint2D_get_jointSpeed(MonoObject* self)
{
    return WheelOrThrow(self).GetJointSpeed();
}

float WheelJoint2D_INTERNAL_CALL_GetMotorTorque(MonoObject* self, float timeStep)
{
    return WheelOrThrow(self).GetMotorTorque(timeStep);
}

// PhysicsMaterial2D

// The managed object under construction becomes the wrapper of a new native material.
void PhysicsMaterial2D_Internal_Create(MonoObject* self, MonoString* name)
{
    Object* material = Object::CreateByClassID(kClassIDPhysicsMaterial2D);
    if (material == nullptr)
        return;
    ResetAndAwakeNewObject(*material);
    material->SetName(name != nullptr ? ScriptingStringToStdString(name).c_str() : "");
    BindScriptingWrapper(self, material);
}

float PhysicsMaterial2D_get_bounciness(MonoObject* self)
{
    return ToNativeOrThrow<PhysicsMaterial2D>(self)->GetBounciness();
}

void PhysicsMaterial2D_set_bounciness(MonoObject* self, float value)
{
    ToNativeOrThrow<PhysicsMaterial2D>(self)->SetBounciness(value);
}

float PhysicsMaterial2D_get_friction(MonoObject* self)
{
    return ToNativeOrThrow<PhysicsMaterial2D>(self)->GetFriction();
}

void PhysicsMaterial2D_set_friction(MonoObject* self, float value)
{
    ToNativeOrThrow<PhysicsMaterial2D>(self)->SetFriction(value);
}

// Collision2D

MonoClassField* FieldOf(MonoClass* klass, const char* name)
{
    return klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
}

// A reference field of a heap object, through the barrier.
void StoreObjectField(MonoObject* object, MonoClassField* field, MonoObject* value)
{
    if (field != nullptr)
        mono_gc_wbarrier_set_field(object, reinterpret_cast<char*>(object) + mono_field_get_offset(field),
                                   value);
}

// A value field inside an unboxed value type (field offsets count the boxed header).
void* ValueFieldAddress(void* value, MonoClassField* field)
{
    return static_cast<char*>(value) + (mono_field_get_offset(field) - sizeof(MonoObject));
}
} // namespace

MonoObject* CreateScriptCollision2D(void* nativeRecord)
{
    const CommonScriptingHandles& handles = GetCommonScriptingHandles();
    MonoClass* collisionClass = handles.collision2D;
    MonoClass* contactClass = handles.contactPoint2D;
    if (nativeRecord == nullptr || collisionClass == nullptr || contactClass == nullptr)
        return nullptr;
    const Collision2DView view = GetCollision2DView(*static_cast<const CollisionRecord2D*>(nativeRecord));

    MonoClassField* pointField = FieldOf(contactClass, "m_Point");
    MonoClassField* normalField = FieldOf(contactClass, "m_Normal");
    MonoClassField* colliderField = FieldOf(contactClass, "m_Collider");
    MonoClassField* secondColliderField = FieldOf(contactClass, "m_SecondCollider");
    MonoClassField* velocityField = FieldOf(collisionClass, "m_RelativeVelocity");
    if (pointField == nullptr || normalField == nullptr || colliderField == nullptr ||
        secondColliderField == nullptr || velocityField == nullptr)
        return nullptr;

    MonoObject* collision = ScriptingObjectNew(collisionClass);
    if (collision == nullptr)
        return nullptr;
    // The reported party is the other side; its collider leads each contact.
    MonoObject* otherCollider = GetOrCreateScriptingWrapper(view.otherCollider);
    MonoObject* receivingCollider = GetOrCreateScriptingWrapper(view.receivingCollider);
    StoreObjectField(collision, FieldOf(collisionClass, "m_Rigidbody"),
                     GetOrCreateScriptingWrapper(view.otherRigidbody));
    StoreObjectField(collision, FieldOf(collisionClass, "m_Collider"), otherCollider);

    const int count = view.pointCount < 0 ? 0 : (view.pointCount > 2 ? 2 : view.pointCount);
    MonoArray* contacts = NewScriptingArray(contactClass, count);
    if (contacts != nullptr)
    {
        const int elementSize =
            mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(contacts)));
        for (int i = 0; i < count; ++i)
        {
            void* element = ScriptingArrayElementAddress(contacts, i, elementSize);
            std::memcpy(ValueFieldAddress(element, pointField), &view.points[i], sizeof(Vector2f));
            std::memcpy(ValueFieldAddress(element, normalField), &view.normal, sizeof(Vector2f));
            mono_gc_wbarrier_generic_store(ValueFieldAddress(element, colliderField), otherCollider);
            mono_gc_wbarrier_generic_store(ValueFieldAddress(element, secondColliderField),
                                           receivingCollider);
        }
    }
    StoreObjectField(collision, FieldOf(collisionClass, "m_Contacts"),
                     reinterpret_cast<MonoObject*>(contacts));
    std::memcpy(reinterpret_cast<char*>(collision) + mono_field_get_offset(velocityField),
                &view.relativeVelocity, sizeof(Vector2f));
    return collision;
}

VELTO_DEFINE_ICALL_GROUP(Joint2D)
