// Bodies of VeltoEngine.Physics2D: the settings of the Physics2DSettings manager, collision
// filtering and the scene queries of the 2D physics manager in their single, All and NonAlloc
// forms. Hits reach script code field by field, the collider through the write barrier; the
// NonAlloc forms never write past the caller's array and allocate no managed memory.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <cstring>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DQueries.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/Physics2DBindings.h"

namespace
{
// Gives exactly 1 or 0, the byte form in which managed code expects a bool.
MonoBoolean ToBoolean(bool value)
{
    return value ? 1 : 0;
}

// The offset of a managed value type's field inside the unboxed value, from the runtime.
size_t ValueFieldOffset(MonoClass* klass, const char* name)
{
    // A null class is tested first, so a failed class lookup ends in the same 0 as a missing
    // field.
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    // The runtime counts a field's offset from the start of the boxed object, header included,
    // while array elements and by-reference records have no header. On a 64-bit platform the
    // header is two pointers, 16 bytes, so a reported 48 becomes 32. A result of 0 means not
    // found, but the first field of a value would also give 0, so this helper suits only fields
    // that have others before them.
    return field != nullptr ? size_t(mono_field_get_offset(field)) - sizeof(MonoObject) : 0;
}

// The class is asked for on every call and not cached here. Without a manager the answer is null,
// which NewColliderArray then passes on as the element class.
MonoClass* Collider2DClass()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->GetEngineClass("Collider2D", true) : nullptr;
}

// Settings: a getter without the manager answers the reset value's type default.

#define VELTO_SETTING_FLOAT(Name, Getter, Setter)                                                            \
    float Physics2D_get_##Name()                                                                             \
    {                                                                                                        \
        Physics2DSettings* settings = GetPhysics2DSettingsOrNull();                                          \
        return settings != nullptr ? settings->Getter() : 0.0F;                                              \
    }                                                                                                        \
    void Physics2D_set_##Name(float value)                                                                   \
    {                                                                                                        \
        if (Physics2DSettings* settings = GetPhysics2DSettingsOrNull())                                      \
            settings->Setter(value);                                                                         \
    }

// The bool form differs from the float one in its conversions: a getter without the manager
// answers false, and the setter turns the incoming byte into a bool by comparing it with 0. A
// setter without the manager drops the value silently in both forms.
#define VELTO_SETTING_BOOL(Name, Getter, Setter)                                                             \
    MonoBoolean Physics2D_get_##Name()                                                                       \
    {                                                                                                        \
        Physics2DSettings* settings = GetPhysics2DSettingsOrNull();                                          \
        return ToBoolean(settings != nullptr && settings->Getter());                                         \
    }                                                                                                        \
    void Physics2D_set_##Name(MonoBoolean value)                                                             \
    {                                                                                                        \
        if (Physics2DSettings* settings = GetPhysics2DSettingsOrNull())                                      \
            settings->Setter(value != 0);                                                                    \
    }

// The two iteration counts are written out by hand because the macros cover only float and bool;
// they follow the same pattern, with 0 as the answer when there is no manager.
int Physics2D_get_velocityIterations()
{
    Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
    return settings != nullptr ? settings->GetVelocityIterations() : 0;
}

void Physics2D_set_velocityIterations(int value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsOrNull())
        settings->SetVelocityIterations(value);
}

int Physics2D_get_positionIterations()
{
    Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
    return settings != nullptr ? settings->GetPositionIterations() : 0;
}

void Physics2D_set_positionIterations(int value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsOrNull())
        settings->SetPositionIterations(value);
}

// The vector goes out through a pointer instead of a return value, and it is written on both
// paths, so the caller's record holds a defined value, (0, 0), even without the manager.
void Physics2D_INTERNAL_get_gravity(Vector2f* value)
{
    Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
    *value = settings != nullptr ? settings->GetGravity() : Vector2f(0.0F, 0.0F);
}

void Physics2D_INTERNAL_set_gravity(const Vector2f* value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsOrNull())
        settings->SetGravity(*value);
}

// Each use defines two functions. The first argument is pasted into their names, here
// Physics2D_get_raycastsHitTriggers and Physics2D_set_raycastsHitTriggers, and the other two are
// the members called on the settings. Neither macro needs a semicolon after it, since it ends with
// a function body.
VELTO_SETTING_BOOL(raycastsHitTriggers, GetRaycastsHitTriggers, SetRaycastsHitTriggers)
VELTO_SETTING_BOOL(raycastsStartInColliders, GetRaycastsStartInColliders, SetRaycastsStartInColliders)
// The older name of the same stored switch.
VELTO_SETTING_BOOL(deleteStopsCallbacks, GetChangeStopsCallbacks, SetChangeStopsCallbacks)
VELTO_SETTING_BOOL(changeStopsCallbacks, GetChangeStopsCallbacks, SetChangeStopsCallbacks)
VELTO_SETTING_FLOAT(velocityThreshold, GetVelocityThreshold, SetVelocityThreshold)
VELTO_SETTING_FLOAT(maxLinearCorrection, GetMaxLinearCorrection, SetMaxLinearCorrection)
VELTO_SETTING_FLOAT(maxAngularCorrection, GetMaxAngularCorrection, SetMaxAngularCorrection)
VELTO_SETTING_FLOAT(maxTranslationSpeed, GetMaxTranslationSpeed, SetMaxTranslationSpeed)
VELTO_SETTING_FLOAT(maxRotationSpeed, GetMaxRotationSpeed, SetMaxRotationSpeed)
VELTO_SETTING_FLOAT(minPenetrationForPenalty, GetMinPenetrationForPenalty, SetMinPenetrationForPenalty)
VELTO_SETTING_FLOAT(baumgarteScale, GetBaumgarteScale, SetBaumgarteScale)
VELTO_SETTING_FLOAT(baumgarteTOIScale, GetBaumgarteTimeOfImpactScale, SetBaumgarteTimeOfImpactScale)
VELTO_SETTING_FLOAT(timeToSleep, GetTimeToSleep, SetTimeToSleep)
VELTO_SETTING_FLOAT(linearSleepTolerance, GetLinearSleepTolerance, SetLinearSleepTolerance)
VELTO_SETTING_FLOAT(angularSleepTolerance, GetAngularSleepTolerance, SetAngularSleepTolerance)

#undef VELTO_SETTING_FLOAT
#undef VELTO_SETTING_BOOL

// Collision filtering: null, destroyed or wrong-class colliders count as absent.

void Physics2D_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, MonoBoolean ignore)
{
    // An absent collider is passed on as null and not filtered out here, so the manager's method
    // has to cope with null in either position.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->IgnoreCollision(ScriptingObjectToObjectOf<Collider2D>(collider1),
                                 ScriptingObjectToObjectOf<Collider2D>(collider2), ignore != 0);
}

MonoBoolean Physics2D_GetIgnoreCollision(MonoObject* collider1, MonoObject* collider2)
{
    Physics2DManager* manager = GetPhysics2DManager();
    // The && stops at a missing manager, so the colliders are converted only when there is someone
    // to ask; the answer is then false.
    return ToBoolean(manager != nullptr &&
                     manager->GetIgnoreCollision(ScriptingObjectToObjectOf<Collider2D>(collider1),
                                                 ScriptingObjectToObjectOf<Collider2D>(collider2)));
}

// Layer pairs belong to the settings, while collider pairs belong to the physics manager above, so
// this pair of bodies works without that manager. The layer numbers go through as given, with no
// range test here.
void Physics2D_IgnoreLayerCollision(int layer1, int layer2, MonoBoolean ignore)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsOrNull())
        settings->IgnoreLayerCollision(layer1, layer2, ignore != 0);
}

MonoBoolean Physics2D_GetIgnoreLayerCollision(int layer1, int layer2)
{
    Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
    return ToBoolean(settings != nullptr && settings->GetIgnoreLayerCollision(layer1, layer2));
}

// Result forms of the casts

// The single form: the nearest hit into the caller's record; a miss leaves it as passed.
int WriteFirstHit(const DynamicArray<RaycastHit2D>& hits, void* destination)
{
    if (hits.Size() == 0)
        return 0;
    WriteRaycastHit2D(destination, hits[0]);
    return 1;
}

// No hits, or no physics manager, still produces an array, of length 0, so script code can loop
// over it without a null test. Null comes back only when the array could not be made.
MonoArray* NewHitArray(const DynamicArray<RaycastHit2D>& hits)
{
    MonoArray* array = NewScriptingArray(GetCommonScriptingHandles().raycastHit2D, int(hits.Size()));
    if (array == nullptr)
        return nullptr;
    // The stride is taken from the managed array class and not from sizeof(RaycastHit2D), so
    // elements are placed by the runtime's own element size. It is read once, since all elements
    // share it.
    const int elementSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    for (size_t i = 0; i < hits.Size(); ++i)
        WriteRaycastHit2D(ScriptingArrayElementAddress(array, int(i), elementSize), hits[i]);
    return array;
}

// Copies as many hits as fit and returns that number. Five hits into three slots write the first
// three and return 3; two hits into three slots return 2 and leave the last slot with its old
// content, so callers must go by the count and not by the array length.
int WriteHitsInto(const DynamicArray<RaycastHit2D>& hits, MonoArray* results)
{
    const int length = results != nullptr ? ScriptingArrayLength(results) : 0;
    const int count = int(hits.Size()) < length ? int(hits.Size()) : length;
    // This return also covers a null array, whose length was taken as 0; the class lookup below
    // would otherwise read through a null pointer.
    if (count == 0)
        return 0;
    const int elementSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(results)));
    for (int i = 0; i < count; ++i)
        WriteRaycastHit2D(ScriptingArrayElementAddress(results, i, elementSize), hits[size_t(i)]);
    return count;
}

// Asked before a NonAlloc query, so that a null or empty array costs neither the query nor the
// temporary list. Such an array gives 0, the same answer as no hits, and raises nothing.
bool HasRoom(MonoArray* results)
{
    return results != nullptr && ScriptingArrayLength(results) > 0;
}

// Each family runs the manager's unlimited query into a temporary native list, then hands it on.
#define VELTO_CAST_QUERY(call)                                                                               \
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);                                                          \
    if (Physics2DManager* manager = GetPhysics2DManager())                                                   \
        manager->call;

// Parameter order is part of the contract with the managed declaration: Mono doesn't check a
// native function's signature against it, so a swapped or added parameter here would go unnoticed
// and shift the arguments.
int Physics2D_INTERNAL_CALL_Internal_Linecast(const Vector2f* start, const Vector2f* end, int layerMask,
                                              float minDepth, float maxDepth, void* hit)
{
    // The macro declares hits in this function's own scope, which is why the next line can use it
    // and why it can appear only once per function. It ends with its own semicolon. Without a
    // physics manager hits stays empty, and the three result forms then answer 0, an empty array
    // and 0.
    VELTO_CAST_QUERY(LinecastAll(*start, *end, layerMask, minDepth, maxDepth, hits))
    return WriteFirstHit(hits, hit);
}

MonoArray* Physics2D_INTERNAL_CALL_LinecastAll(const Vector2f* start, const Vector2f* end, int layerMask,
                                               float minDepth, float maxDepth)
{
    VELTO_CAST_QUERY(LinecastAll(*start, *end, layerMask, minDepth, maxDepth, hits))
    return NewHitArray(hits);
}

int Physics2D_INTERNAL_CALL_LinecastNonAlloc(const Vector2f* start, const Vector2f* end, MonoArray* results,
                                             int layerMask, float minDepth, float maxDepth)
{
    // Has to stand before the macro, which both declares the list and runs the query.
    if (!HasRoom(results))
        return 0;
    VELTO_CAST_QUERY(LinecastAll(*start, *end, layerMask, minDepth, maxDepth, hits))
    return WriteHitsInto(hits, results);
}

// The three raycast forms send the same arguments to the same query and differ only in how the
// list is handed on, so a change to the filtering has to be made in all three.
int Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction,
                                             float distance, int layerMask, float minDepth, float maxDepth,
                                             void* hit)
{
    VELTO_CAST_QUERY(RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return WriteFirstHit(hits, hit);
}

MonoArray* Physics2D_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction,
                                              float distance, int layerMask, float minDepth, float maxDepth)
{
    VELTO_CAST_QUERY(RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return NewHitArray(hits);
}

// Here results comes before distance, unlike in the native call, where the output list is last.
// The other NonAlloc bodies with a distance also place the array ahead of it.
int Physics2D_INTERNAL_CALL_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction,
                                            MonoArray* results, float distance, int layerMask, float minDepth,
                                            float maxDepth)
{
    if (!HasRoom(results))
        return 0;
    VELTO_CAST_QUERY(RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return WriteHitsInto(hits, results);
}

// The circle adds a radius to the raycast's arguments; from the list onwards the path is the same.
int Physics2D_INTERNAL_CALL_Internal_CircleCast(const Vector2f* origin, float radius,
                                                const Vector2f* direction, float distance, int layerMask,
                                                float minDepth, float maxDepth, void* hit)
{
    VELTO_CAST_QUERY(
        CircleCastAll(*origin, radius, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return WriteFirstHit(hits, hit);
}

MonoArray* Physics2D_INTERNAL_CALL_CircleCastAll(const Vector2f* origin, float radius,
                                                 const Vector2f* direction, float distance, int layerMask,
                                                 float minDepth, float maxDepth)
{
    VELTO_CAST_QUERY(
        CircleCastAll(*origin, radius, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return NewHitArray(hits);
}

int Physics2D_INTERNAL_CALL_CircleCastNonAlloc(const Vector2f* origin, float radius,
                                               const Vector2f* direction, MonoArray* results, float distance,
                                               int layerMask, float minDepth, float maxDepth)
{
    if (!HasRoom(results))
        return 0;
    VELTO_CAST_QUERY(
        CircleCastAll(*origin, radius, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return WriteHitsInto(hits, results);
}

// The box is given by its size and an angle, both passed through unconverted. Size is a pointer to
// the caller's vector like the origin, while the angle is a plain float.
int Physics2D_INTERNAL_CALL_Internal_BoxCast(const Vector2f* origin, const Vector2f* size, float angle,
                                             const Vector2f* direction, float distance, int layerMask,
                                             float minDepth, float maxDepth, void* hit)
{
    VELTO_CAST_QUERY(
        BoxCastAll(*origin, *size, angle, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return WriteFirstHit(hits, hit);
}

MonoArray* Physics2D_INTERNAL_CALL_BoxCastAll(const Vector2f* origin, const Vector2f* size, float angle,
                                              const Vector2f* direction, float distance, int layerMask,
                                              float minDepth, float maxDepth)
{
    VELTO_CAST_QUERY(
        BoxCastAll(*origin, *size, angle, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return NewHitArray(hits);
}

int Physics2D_INTERNAL_CALL_BoxCastNonAlloc(const Vector2f* origin, const Vector2f* size, float angle,
                                            const Vector2f* direction, MonoArray* results, float distance,
                                            int layerMask, float minDepth, float maxDepth)
{
    if (!HasRoom(results))
        return 0;
    VELTO_CAST_QUERY(
        BoxCastAll(*origin, *size, angle, *direction, distance, layerMask, minDepth, maxDepth, hits))
    return WriteHitsInto(hits, results);
}

// The ray carries its own origin and direction, taken apart here for the manager. Unlike the other
// casts, this family has no depth range to pass, so layerMask and distance are its only limits.
int Physics2D_INTERNAL_CALL_Internal_GetRayIntersection(const Ray* ray, float distance, int layerMask,
                                                        void* hit)
{
    VELTO_CAST_QUERY(GetRayIntersectionAll(ray->m_Origin, ray->m_Direction, distance, layerMask, hits))
    return WriteFirstHit(hits, hit);
}

MonoArray* Physics2D_INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance, int layerMask)
{
    VELTO_CAST_QUERY(GetRayIntersectionAll(ray->m_Origin, ray->m_Direction, distance, layerMask, hits))
    return NewHitArray(hits);
}

// The array is tested before the ray is read, so an empty or null array returns 0 without touching
// the ray pointer.
int Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray* ray, MonoArray* results, float distance,
                                                       int layerMask)
{
    if (!HasRoom(results))
        return 0;
    VELTO_CAST_QUERY(GetRayIntersectionAll(ray->m_Origin, ray->m_Direction, distance, layerMask, hits))
    return WriteHitsInto(hits, results);
}

#undef VELTO_CAST_QUERY

// Result forms of the overlaps: lowest z first.

MonoObject* FirstCollider(const DynamicArray<Collider2D*>& colliders)
{
    return colliders.Size() > 0 ? GetOrCreateScriptingWrapper(colliders[0]) : nullptr;
}

// The elements are references and not value records, so each is stored through the array setter,
// and no element size or field offset is needed as it is for hits.
MonoArray* NewColliderArray(const DynamicArray<Collider2D*>& colliders)
{
    MonoArray* array = NewScriptingArray(Collider2DClass(), int(colliders.Size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < colliders.Size(); ++i)
        SetScriptingArrayObjectElement(array, int(i), GetOrCreateScriptingWrapper(colliders[i]));
    return array;
}

// Follows the same counting rule as WriteHitsInto: four colliders and an array of two give 2, and
// slots past the count keep their old references. No early return is needed, because a null array
// makes the count 0 and the loop, the only place that touches results, doesn't run.
int WriteCollidersInto(const DynamicArray<Collider2D*>& colliders, MonoArray* results)
{
    const int length = results != nullptr ? ScriptingArrayLength(results) : 0;
    const int count = int(colliders.Size()) < length ? int(colliders.Size()) : length;
    for (int i = 0; i < count; ++i)
        SetScriptingArrayObjectElement(results, i, GetOrCreateScriptingWrapper(colliders[size_t(i)]));
    return count;
}

// The overlap twin of the cast macro: it declares colliders in the caller's scope, so the name
// must stay free there. The list holds plain native pointers, which are turned into wrappers only
// by the result helpers.
#define VELTO_OVERLAP_QUERY(call)                                                                            \
    DynamicArray<Collider2D*> colliders(kMemTempAlloc);                                                      \
    if (Physics2DManager* manager = GetPhysics2DManager())                                                   \
        manager->call;

MonoObject* Physics2D_INTERNAL_CALL_OverlapPoint(const Vector2f* point, int layerMask, float minDepth,
                                                 float maxDepth)
{
    VELTO_OVERLAP_QUERY(OverlapPointAll(*point, layerMask, minDepth, maxDepth, colliders))
    return FirstCollider(colliders);
}

MonoArray* Physics2D_INTERNAL_CALL_OverlapPointAll(const Vector2f* point, int layerMask, float minDepth,
                                                   float maxDepth)
{
    VELTO_OVERLAP_QUERY(OverlapPointAll(*point, layerMask, minDepth, maxDepth, colliders))
    return NewColliderArray(colliders);
}

// Point, circle and area each come in the same three forms as the casts, and the early test on
// results works in the same way.
int Physics2D_INTERNAL_CALL_OverlapPointNonAlloc(const Vector2f* point, MonoArray* results, int layerMask,
                                                 float minDepth, float maxDepth)
{
    if (!HasRoom(results))
        return 0;
    VELTO_OVERLAP_QUERY(OverlapPointAll(*point, layerMask, minDepth, maxDepth, colliders))
    return WriteCollidersInto(colliders, results);
}

MonoObject* Physics2D_INTERNAL_CALL_OverlapCircle(const Vector2f* point, float radius, int layerMask,
                                                  float minDepth, float maxDepth)
{
    VELTO_OVERLAP_QUERY(OverlapCircleAll(*point, radius, layerMask, minDepth, maxDepth, colliders))
    return FirstCollider(colliders);
}

MonoArray* Physics2D_INTERNAL_CALL_OverlapCircleAll(const Vector2f* point, float radius, int layerMask,
                                                    float minDepth, float maxDepth)
{
    VELTO_OVERLAP_QUERY(OverlapCircleAll(*point, radius, layerMask, minDepth, maxDepth, colliders))
    return NewColliderArray(colliders);
}

int Physics2D_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f* point, float radius, MonoArray* results,
                                                  int layerMask, float minDepth, float maxDepth)
{
    if (!HasRoom(results))
        return 0;
    VELTO_OVERLAP_QUERY(OverlapCircleAll(*point, radius, layerMask, minDepth, maxDepth, colliders))
    return WriteCollidersInto(colliders, results);
}

// The two corners are passed on as given; they aren't sorted into minimum and maximum here.
MonoObject* Physics2D_INTERNAL_CALL_OverlapArea(const Vector2f* pointA, const Vector2f* pointB, int layerMask,
                                                float minDepth, float maxDepth)
{
    VELTO_OVERLAP_QUERY(OverlapAreaAll(*pointA, *pointB, layerMask, minDepth, maxDepth, colliders))
    return FirstCollider(colliders);
}

MonoArray* Physics2D_INTERNAL_CALL_OverlapAreaAll(const Vector2f* pointA, const Vector2f* pointB,
                                                  int layerMask, float minDepth, float maxDepth)
{
    VELTO_OVERLAP_QUERY(OverlapAreaAll(*pointA, *pointB, layerMask, minDepth, maxDepth, colliders))
    return NewColliderArray(colliders);
}

int Physics2D_INTERNAL_CALL_OverlapAreaNonAlloc(const Vector2f* pointA, const Vector2f* pointB,
                                                MonoArray* results, int layerMask, float minDepth,
                                                float maxDepth)
{
    if (!HasRoom(results))
        return 0;
    VELTO_OVERLAP_QUERY(OverlapAreaAll(*pointA, *pointB, layerMask, minDepth, maxDepth, colliders))
    return WriteCollidersInto(colliders, results);
}

#undef VELTO_OVERLAP_QUERY
} // namespace

void WriteRaycastHit2D(void* destination, const RaycastHit2D& hit)
{
    static size_t s_ColliderOffset = 0;
    // Zero marks an offset not yet found. A successful lookup is kept for later calls, while a
    // failed one leaves 0 behind and is tried again on the next hit.
    if (s_ColliderOffset == 0)
        s_ColliderOffset = ValueFieldOffset(GetCommonScriptingHandles().raycastHit2D, "m_Collider");
    // The plain fields keep the native order (checked at start-up); the reference goes through
    // the barrier so that the collector sees it.
    std::memcpy(destination, &hit, offsetof(RaycastHit2D, collider));
    // If the managed field can't be found, the plain fields have already been written and only the
    // collider is left as it was. Without this return the store below would hit offset 0 and
    // overwrite the first plain field.
    if (s_ColliderOffset == 0)
        return;
    // The copy above stopped short of the native collider pointer, so the managed slot receives
    // this wrapper and not a raw native address.
    MonoObject* collider = GetOrCreateScriptingWrapper(hit.collider);
    // The generic store suits both kinds of destination, an element inside a managed array and a
    // record passed by reference, because it doesn't need to know which object holds the slot.
    mono_gc_wbarrier_generic_store(static_cast<char*>(destination) + s_ColliderOffset, collider);
}

// Stands outside the unnamed namespace but in the same file, where the bodies with internal
// linkage can still be named.
VELTO_DEFINE_ICALL_GROUP(Physics2D)
