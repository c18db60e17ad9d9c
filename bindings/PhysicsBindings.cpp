// Bodies of VeltoEngine.Physics: the physics manager's settings, the scene queries in their
// single, yes/no and All forms, and collision filtering. Query directions are normalised here (a
// zero direction is a miss); single forms clear the caller's collider first and fill the record
// only on a hit. Hits reach script code field by field, the collider through the write barrier.
// Also the managed records of the collision and controller-hit messages.
#include "bindings/PhysicsBindings.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <cstring>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/physics/CharacterController.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/Rigidbody.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Compared with the raw length of the direction, before any division. A direction of (0, 0,
// 0.00001) therefore counts as a miss, while (0, 0, 0.001) is scaled up to (0, 0, 1).
const float kMinDirectionLength = 0.00001F;

MonoBoolean ToBoolean(bool value)
{
    return value ? 1 : 0;
}

// A null class gives a null field, and the two Store helpers below skip a null field. Lookups can
// thus be chained without checks in between, and a class that lacks a field just leaves it
// unfilled.
MonoClassField* FieldOf(MonoClass* klass, const char* name)
{
    return klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
}

// The offset of a managed value type's field inside the unboxed value (field offsets count the
// boxed header); 0 when missing.
size_t ValueFieldOffset(MonoClass* klass, const char* name)
{
    // Mono counts a field's offset from the start of the boxed object, but array elements and
    // by-reference records have no header. With a 16-byte header, a field reported at 16 lies at
    // byte 0 of the value. That 0 equals the answer for a missing field, so this helper only suits
    // fields that cannot come first.
    MonoClassField* field = FieldOf(klass, name);
    return field != nullptr ? size_t(mono_field_get_offset(field)) - sizeof(MonoObject) : 0;
}

size_t RaycastHitColliderOffset()
{
    // Zero doubles as "not resolved yet": a failed lookup is tried again on the next call, and a
    // found offset is kept for the rest of the process. The collider follows the plain fields, so
    // its real offset is never 0.
    static size_t s_Offset = 0;
    if (s_Offset == 0)
        s_Offset = ValueFieldOffset(GetCommonScriptingHandles().raycastHit, "m_Collider");
    return s_Offset;
}

// A reference field of a heap object, through the barrier.
void StoreObjectField(MonoObject* object, MonoClassField* field, MonoObject* value)
{
    // The collector has to learn of a reference written from native code, so the store goes
    // through the barrier and not through a plain assignment. The field offset is used as it is,
    // because a heap object does carry the header.
    if (field != nullptr)
        mono_gc_wbarrier_set_field(object, reinterpret_cast<char*>(object) + mono_field_get_offset(field),
                                   value);
}

void StoreValueField(MonoObject* object, MonoClassField* field, const void* value, size_t size)
{
    // A raw copy without a barrier, so only for fields that hold no references. The size is the
    // native one; the managed field must have the same layout, such as three consecutive floats
    // for a vector.
    if (field != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + mono_field_get_offset(field), value, size);
}

// Settings: without the manager the getters answer the kit's fallbacks.

void Physics_INTERNAL_get_gravity(Vector3f* value)
{
    PhysicsManager* manager = GetPhysicsManager();
    *value = manager != nullptr ? manager->GetGravity() : Vector3f(0.0F, 0.0F, 0.0F);
}

void Physics_INTERNAL_set_gravity(const Vector3f* value)
{
    // Without a manager the assignment is dropped silently; nothing is remembered for a manager
    // made later.
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SetGravity(*value);
}

// Expands to one getter and one setter, with the name pasted in: sleepVelocity becomes
// Physics_get_sleepVelocity and Physics_set_sleepVelocity. The managed declarations depend on
// these names, so renaming an argument renames the entry points.
#define VELTO_PHYSICS_FLOAT(Name, Getter, Setter, Fallback)                                                  \
    float Physics_get_##Name()                                                                               \
    {                                                                                                        \
        PhysicsManager* manager = GetPhysicsManager();                                                       \
        return manager != nullptr ? manager->Getter() : Fallback;                                            \
    }                                                                                                        \
    void Physics_set_##Name(float value)                                                                     \
    {                                                                                                        \
        if (PhysicsManager* manager = GetPhysicsManager())                                                   \
            manager->Setter(value);                                                                          \
    }

// The last argument is read only when there is no manager. It is a constant for the getter and is
// never written to the engine.
VELTO_PHYSICS_FLOAT(minPenetrationForPenalty, GetMinPenetrationForPenalty, SetMinPenetrationForPenalty, 1.0F)
VELTO_PHYSICS_FLOAT(bounceThreshold, GetBounceThreshold, SetBounceThreshold, 0.0F)
VELTO_PHYSICS_FLOAT(sleepVelocity, GetSleepVelocity, SetSleepVelocity, 0.0F)
VELTO_PHYSICS_FLOAT(sleepAngularVelocity, GetSleepAngularVelocity, SetSleepAngularVelocity, 0.0F)
VELTO_PHYSICS_FLOAT(maxAngularVelocity, GetMaxAngularVelocity, SetMaxAngularVelocity, 0.0F)
VELTO_PHYSICS_FLOAT(penetrationPenaltyForce, GetPenetrationPenaltyForce, SetPenetrationPenaltyForce, 0.0F)

#undef VELTO_PHYSICS_FLOAT

int Physics_get_solverIterationCount()
{
    PhysicsManager* manager = GetPhysicsManager();
    return manager != nullptr ? manager->GetSolverIterationCount() : 0;
}

void Physics_set_solverIterationCount(int value)
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SetSolverIterationCount(value);
}

// Queries

MonoBoolean Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                                   void* hit, float distance, int layerMask)
{
    // Done before any early return, so that a missing manager, a zero direction and a plain miss
    // all leave a null collider behind. The other fields of the caller's record keep their old
    // contents on a miss, so script code must go by the return value.
    ClearRaycastHitCollider(hit);
    Vector3f unit;
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr || !NormalizeQueryDirection(*direction, unit))
        return 0;
    RaycastHit found;
    // The native result lands in a local record first; the managed one is touched only after the
    // query has reported a hit.
    if (!manager->Raycast(Ray(*origin, unit), distance, layerMask, &found))
        return 0;
    WriteRaycastHit(hit, found);
    return 1;
}

MonoBoolean Physics_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction,
                                                       float distance, int layerMask)
{
    // Filled only when NormalizeQueryDirection returns true. The test below returns before the ray
    // is built, so the vector is never read without having been set.
    Vector3f unit;
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr || !NormalizeQueryDirection(*direction, unit))
        return 0;
    return ToBoolean(manager->RaycastTest(Ray(*origin, unit), distance, layerMask));
}

MonoArray* Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
                                            int layerMask)
{
    Vector3f unit;
    PhysicsManager* manager = GetPhysicsManager();
    // Both failures give an array of length 0 and not null, so script code can loop over the
    // result without a check of its own.
    if (manager == nullptr || !NormalizeQueryDirection(*direction, unit))
        return NewRaycastHitArray(nullptr, 0);
    // The manager hands out a reference to its list, not a copy. It is converted at once, before
    // this body could start another query.
    const DynamicArray<RaycastHit>& hits = manager->RaycastAll(Ray(*origin, unit), distance, layerMask);
    return NewRaycastHitArray(hits.Data(), int(hits.Size()));
}

MonoBoolean Physics_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1, const Vector3f* point2,
                                                       float radius, const Vector3f* direction, void* hit,
                                                       float distance, int layerMask)
{
    // Same contract as the single raycast: the collider is cleared first, and the whole record is
    // written only on a hit.
    ClearRaycastHitCollider(hit);
    Vector3f unit;
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr || !NormalizeQueryDirection(*direction, unit))
        return 0;
    RaycastHit found;
    // Only the direction is normalised. The two end points and the radius go to the manager as the
    // script gave them.
    if (!manager->CapsuleCast(*point1, *point2, radius, unit, distance, layerMask, &found))
        return 0;
    WriteRaycastHit(hit, found);
    return 1;
}

MonoArray* Physics_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius,
                                                const Vector3f* direction, float distance, int layerMask)
{
    Vector3f unit;
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr || !NormalizeQueryDirection(*direction, unit))
        return NewRaycastHitArray(nullptr, 0);
    const DynamicArray<RaycastHit>& hits =
        manager->CapsuleCastAll(*point1, *point2, radius, unit, distance, layerMask);
    return NewRaycastHitArray(hits.Data(), int(hits.Size()));
}

MonoArray* Physics_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int layerMask)
{
    PhysicsManager* manager = GetPhysicsManager();
    // This first query only supplies the length, since the managed array must exist before it can
    // be filled. Without a manager the count is 0, which also makes the return below come before
    // the manager is dereferenced again.
    const int count =
        manager != nullptr ? int(manager->OverlapSphere(*position, radius, layerMask).Size()) : 0;
    MonoArray* array = NewScriptingArray(GetCommonScriptingHandles().collider, count);
    if (array == nullptr || count == 0)
        return array;
    // Wrappers may be created while filling: read the manager's list, which nothing else touches.
    const DynamicArray<Collider*>& colliders = manager->OverlapSphere(*position, radius, layerMask);
    // Bounded by the array's length and by the list just read. Were the second list shorter, say 3
    // against a count of 5, the last two elements would stay null; were it longer, the surplus
    // would be left out.
    for (int i = 0; i < count && size_t(i) < colliders.Size(); ++i)
        SetScriptingArrayObjectElement(array, i, GetOrCreateScriptingWrapper(colliders[size_t(i)]));
    return array;
}

MonoBoolean Physics_INTERNAL_CALL_CheckSphere(const Vector3f* position, float radius, int layerMask)
{
    PhysicsManager* manager = GetPhysicsManager();
    // The null test comes first in the expression, so no manager reads as "nothing there". There
    // is no direction here, hence no zero-length rule.
    return ToBoolean(manager != nullptr && manager->CheckSphere(*position, radius, layerMask));
}

MonoBoolean Physics_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end, float radius,
                                               int layerMask)
{
    PhysicsManager* manager = GetPhysicsManager();
    return ToBoolean(manager != nullptr && manager->CheckCapsule(*start, *end, radius, layerMask));
}

// Filtering

void Physics_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, MonoBoolean ignore)
{
    // Both arguments are resolved before the manager is asked for. If either one raises, no pair
    // has been changed, and the error appears even when there is no manager.
    Collider* first = ToNativeOrThrow<Collider>(collider1);
    Collider* second = ToNativeOrThrow<Collider>(collider2);
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->IgnoreCollision(first, second, ignore != 0);
}

void Physics_IgnoreLayerCollision(int layer1, int layer2, MonoBoolean ignore)
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->IgnoreLayerCollision(layer1, layer2, ignore != 0);
}

MonoBoolean Physics_GetIgnoreLayerCollision(int layer1, int layer2)
{
    PhysicsManager* manager = GetPhysicsManager();
    // Without a manager the answer is false, meaning that the two layers are not ignored.
    return ToBoolean(manager != nullptr && manager->GetIgnoreLayerCollision(layer1, layer2));
}

// The managed hit of one collider a controller's move touched.
void* CreateScriptControllerHit(const ControllerColliderHitRecord& record)
{
    // Returned as an untyped pointer to suit the factory hook, but it is a managed object. Null
    // means that the class is unknown or the allocation failed.
    MonoClass* klass = GetCommonScriptingHandles().controllerColliderHit;
    MonoObject* hit = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (hit == nullptr)
        return nullptr;
    // References take the barrier path and the vectors and the float below are copied as bytes. A
    // new field has to be put on the right side of that split.
    StoreObjectField(hit, FieldOf(klass, "m_Controller"), GetOrCreateScriptingWrapper(record.controller));
    StoreObjectField(hit, FieldOf(klass, "m_Collider"), GetOrCreateScriptingWrapper(record.collider));
    StoreValueField(hit, FieldOf(klass, "m_Point"), &record.point, sizeof(Vector3f));
    StoreValueField(hit, FieldOf(klass, "m_Normal"), &record.normal, sizeof(Vector3f));
    StoreValueField(hit, FieldOf(klass, "m_MoveDirection"), &record.moveDirection, sizeof(Vector3f));
    StoreValueField(hit, FieldOf(klass, "m_MoveLength"), &record.moveLength, sizeof(float));
    return hit;
}
} // namespace

bool NormalizeQueryDirection(const Vector3f& direction, Vector3f& normalized)
{
    // The comparison is written negated so that a NaN length fails it too and is treated as a
    // miss. As an example, (0, 3, 4) has length 5 and comes out as (0, 0.6, 0.8). On false the
    // output is left untouched.
    const float length = Magnitude(direction);
    if (!(length > kMinDirectionLength))
        return false;
    normalized = direction / length;
    return true;
}

void WriteRaycastHit(void* destination, const RaycastHit& hit)
{
    // The plain fields keep the native order (checked at start-up); the reference goes through
    // the barrier so that the collector sees it.
    std::memcpy(destination, &hit, offsetof(RaycastHit, collider));
    // Zero means that the managed field was not found. The plain fields have been copied by then,
    // and writing a reference at offset 0 would overwrite the first of them.
    const size_t offset = RaycastHitColliderOffset();
    if (offset == 0)
        return;
    mono_gc_wbarrier_generic_store(static_cast<char*>(destination) + offset,
                                   GetOrCreateScriptingWrapper(hit.collider));
}

void ClearRaycastHitCollider(void* destination)
{
    // Accepts a null destination, unlike WriteRaycastHit, which expects a real record.
    const size_t offset = RaycastHitColliderOffset();
    if (destination != nullptr && offset != 0)
        mono_gc_wbarrier_generic_store(static_cast<char*>(destination) + offset, nullptr);
}

MonoArray* NewRaycastHitArray(const RaycastHit* hits, int count)
{
    // The count has to match the hits passed in; a null pointer is fine only together with 0,
    // where the function returns before reading it.
    MonoArray* array = NewScriptingArray(GetCommonScriptingHandles().raycastHit, count);
    if (array == nullptr || count == 0)
        return array;
    // The stride comes from the runtime and not from sizeof(RaycastHit), because the managed
    // element holds an object reference where the native record holds a collider pointer.
    const int elementSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    for (int i = 0; i < count; ++i)
        WriteRaycastHit(ScriptingArrayElementAddress(array, i, elementSize), hits[i]);
    return array;
}

MonoObject* CreateScriptCollision(void* nativeRecord)
{
    const CommonScriptingHandles& handles = GetCommonScriptingHandles();
    MonoClass* collisionClass = handles.collision;
    MonoClass* contactClass = handles.contactPoint;
    // Everything that must exist is checked before the first allocation. The four contact fields
    // are required, whereas the fields of the collision object itself are optional and skipped
    // when absent.
    if (nativeRecord == nullptr || collisionClass == nullptr || contactClass == nullptr)
        return nullptr;
    MonoClassField* pointField = FieldOf(contactClass, "m_Point");
    MonoClassField* normalField = FieldOf(contactClass, "m_Normal");
    MonoClassField* thisField = FieldOf(contactClass, "m_ThisCollider");
    MonoClassField* otherField = FieldOf(contactClass, "m_OtherCollider");
    if (pointField == nullptr || normalField == nullptr || thisField == nullptr || otherField == nullptr)
        return nullptr;
    // The record arrives untyped from the message system and is cast without a check, so this
    // factory may only be installed for messages that carry a Collision.
    const CollisionView view = GetCollisionView(*static_cast<const Collision*>(nativeRecord));

    MonoObject* collision = ScriptingObjectNew(collisionClass);
    if (collision == nullptr)
        return nullptr;
    StoreValueField(collision, FieldOf(collisionClass, "m_RelativeVelocity"), &view.relativeVelocity,
                    sizeof(Vector3f));
    StoreObjectField(collision, FieldOf(collisionClass, "m_Rigidbody"),
                     GetOrCreateScriptingWrapper(view.otherRigidbody));
    StoreObjectField(collision, FieldOf(collisionClass, "m_Collider"),
                     GetOrCreateScriptingWrapper(view.otherCollider));

    // With no contact points an empty array is still created and stored below, so the script sees
    // a length of 0 and not a null reference.
    const int count = int(view.points.size());
    MonoArray* contacts = NewScriptingArray(contactClass, count);
    if (contacts != nullptr && count > 0)
    {
        const int elementSize =
            mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(contacts)));
        // Computed from the fields directly and not with ValueFieldOffset: the first field of the
        // struct has offset 0, which that helper could not tell from a missing one. They are
        // worked out once, outside the loop.
        const size_t pointOffset = size_t(mono_field_get_offset(pointField)) - sizeof(MonoObject);
        const size_t normalOffset = size_t(mono_field_get_offset(normalField)) - sizeof(MonoObject);
        const size_t thisOffset = size_t(mono_field_get_offset(thisField)) - sizeof(MonoObject);
        const size_t otherOffset = size_t(mono_field_get_offset(otherField)) - sizeof(MonoObject);
        for (int i = 0; i < count; ++i)
        {
            const ContactPointRecord& point = view.points[size_t(i)];
            char* element = static_cast<char*>(ScriptingArrayElementAddress(contacts, i, elementSize));
            std::memcpy(element + pointOffset, &point.point, sizeof(Vector3f));
            std::memcpy(element + normalOffset, &point.normal, sizeof(Vector3f));
            // The target is a slot inside an array element, not a field of a separate heap object,
            // so the store takes an address. It still needs the barrier, as the array may be older
            // than the wrapper it now refers to.
            mono_gc_wbarrier_generic_store(element + thisOffset,
                                           GetOrCreateScriptingWrapper(point.thisCollider));
            mono_gc_wbarrier_generic_store(element + otherOffset,
                                           GetOrCreateScriptingWrapper(point.otherCollider));
        }
    }
    // Attached after the elements are filled. If the array could not be made, the field is set to
    // null.
    StoreObjectField(collision, FieldOf(collisionClass, "m_Contacts"),
                     reinterpret_cast<MonoObject*>(contacts));
    return collision;
}

void InstallPhysicsBindingHooks()
{
    // Hands the engine the two functions that build message arguments, so the physics code can
    // raise script messages without knowing the managed classes.
    SetScriptCollision3DObjectFactory(&CreateScriptCollision);
    SetControllerHitScriptObjectFactory(&CreateScriptControllerHit);
}

VELTO_DEFINE_ICALL_GROUP(Physics)
