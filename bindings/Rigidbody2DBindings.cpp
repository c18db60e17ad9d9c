// Bodies of VeltoEngine.Rigidbody2D and of the 2D colliders. Each resolves its handle, calls one
// operation of the 2D physics components (which clamp) and converts the result. Value types cross
// by reference and are copied whole (their layouts are checked at start-up, ValueTypeMirrors);
// point arrays are copied through the runtime's element addresses. A body raises before it creates
// anything with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/CircleCollider2D.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/EdgeCollider2D.h"
#include "Runtime/physics2d/PhysicsMaterial2D.h"
#include "Runtime/physics2d/PolygonCollider2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/Physics2DBindings.h"

namespace
{
// The common entry of the Rigidbody2D bodies. It gives a reference, not a pointer, so callers
// chain straight into the component and have no null case of their own.
Rigidbody2D& BodyOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Rigidbody2D>(self);
}

// MonoBoolean is an integer type, so results are brought to exactly 1 or 0. The setters go the
// other way with value != 0, which takes any nonzero byte as true.
MonoBoolean ToBoolean(bool value)
{
    return value ? 1 : 0;
}

// Rigidbody2D: pose and motion

void Rigidbody2D_INTERNAL_get_position(MonoObject* self, Vector2f* value)
{
    *value = BodyOrThrow(self).GetPosition();
}

// The vector comes in by address and is dereferenced without a null test; the managed side has to
// pass the address of a real value.
void Rigidbody2D_INTERNAL_set_position(MonoObject* self, const Vector2f* value)
{
    BodyOrThrow(self).SetPosition(*value);
}

float Rigidbody2D_get_rotation(MonoObject* self)
{
    return BodyOrThrow(self).GetRotation();
}

void Rigidbody2D_set_rotation(MonoObject* self, float value)
{
    BodyOrThrow(self).SetRotation(value);
}

// The getters for vectors write through the caller's address. The handle is resolved before the
// store, so when it raises the caller's vector keeps its old content.
void Rigidbody2D_INTERNAL_get_velocity(MonoObject* self, Vector2f* value)
{
    *value = BodyOrThrow(self).GetVelocity();
}

void Rigidbody2D_INTERNAL_set_velocity(MonoObject* self, const Vector2f* value)
{
    BodyOrThrow(self).SetVelocity(*value);
}

float Rigidbody2D_get_angularVelocity(MonoObject* self)
{
    return BodyOrThrow(self).GetAngularVelocity();
}

void Rigidbody2D_set_angularVelocity(MonoObject* self, float value)
{
    BodyOrThrow(self).SetAngularVelocity(value);
}

// Rigidbody2D: mass and damping

float Rigidbody2D_get_mass(MonoObject* self)
{
    return BodyOrThrow(self).GetMass();
}

void Rigidbody2D_set_mass(MonoObject* self, float value)
{
    BodyOrThrow(self).SetMass(value);
}

void Rigidbody2D_INTERNAL_get_centerOfMass(MonoObject* self, Vector2f* value)
{
    *value = BodyOrThrow(self).GetCenterOfMass();
}

void Rigidbody2D_INTERNAL_set_centerOfMass(MonoObject* self, const Vector2f* value)
{
    BodyOrThrow(self).SetCenterOfMass(*value);
}

// No setter stands beside this one, unlike the local centre of mass above; scripts can only read
// the world position.
void Rigidbody2D_INTERNAL_get_worldCenterOfMass(MonoObject* self, Vector2f* value)
{
    *value = BodyOrThrow(self).GetWorldCenterOfMass();
}

float Rigidbody2D_get_inertia(MonoObject* self)
{
    return BodyOrThrow(self).GetInertia();
}

void Rigidbody2D_set_inertia(MonoObject* self, float value)
{
    BodyOrThrow(self).SetInertia(value);
}

float Rigidbody2D_get_drag(MonoObject* self)
{
    return BodyOrThrow(self).GetDrag();
}

void Rigidbody2D_set_drag(MonoObject* self, float value)
{
    BodyOrThrow(self).SetDrag(value);
}

float Rigidbody2D_get_angularDrag(MonoObject* self)
{
    return BodyOrThrow(self).GetAngularDrag();
}

void Rigidbody2D_set_angularDrag(MonoObject* self, float value)
{
    BodyOrThrow(self).SetAngularDrag(value);
}

float Rigidbody2D_get_gravityScale(MonoObject* self)
{
    return BodyOrThrow(self).GetGravityScale();
}

void Rigidbody2D_set_gravityScale(MonoObject* self, float value)
{
    BodyOrThrow(self).SetGravityScale(value);
}

// Rigidbody2D: switches and modes

MonoBoolean Rigidbody2D_get_isKinematic(MonoObject* self)
{
    return ToBoolean(BodyOrThrow(self).GetIsKinematic());
}

void Rigidbody2D_set_isKinematic(MonoObject* self, MonoBoolean value)
{
    BodyOrThrow(self).SetIsKinematic(value != 0);
}

MonoBoolean Rigidbody2D_get_fixedAngle(MonoObject* self)
{
    return ToBoolean(BodyOrThrow(self).GetFixedAngle());
}

void Rigidbody2D_set_fixedAngle(MonoObject* self, MonoBoolean value)
{
    BodyOrThrow(self).SetFixedAngle(value != 0);
}

MonoBoolean Rigidbody2D_get_simulated(MonoObject* self)
{
    return ToBoolean(BodyOrThrow(self).IsSimulated());
}

void Rigidbody2D_set_simulated(MonoObject* self, MonoBoolean value)
{
    BodyOrThrow(self).SetSimulated(value != 0);
}

// Interpolation, sleep mode and collision detection mode cross as plain integers in both
// directions. A renumbered enum on either side would still compile and select the wrong mode.
int Rigidbody2D_get_interpolation(MonoObject* self)
{
    return BodyOrThrow(self).GetInterpolation();
}

void Rigidbody2D_set_interpolation(MonoObject* self, int value)
{
    // The number is not checked here; an out-of-range mode is left for the component to deal with.
    BodyOrThrow(self).SetInterpolation(value);
}

int Rigidbody2D_get_sleepMode(MonoObject* self)
{
    return BodyOrThrow(self).GetSleepMode();
}

void Rigidbody2D_set_sleepMode(MonoObject* self, int value)
{
    BodyOrThrow(self).SetSleepMode(value);
}

int Rigidbody2D_get_collisionDetectionMode(MonoObject* self)
{
    return BodyOrThrow(self).GetCollisionDetectionMode();
}

void Rigidbody2D_set_collisionDetectionMode(MonoObject* self, int value)
{
    BodyOrThrow(self).SetCollisionDetectionMode(value);
}

MonoBoolean Rigidbody2D_IsSleeping(MonoObject* self)
{
    return ToBoolean(BodyOrThrow(self).IsSleeping());
}

MonoBoolean Rigidbody2D_IsAwake(MonoObject* self)
{
    // Asks the component separately instead of negating IsSleeping, so its own answer comes
    // through even if it reports neither state.
    return ToBoolean(BodyOrThrow(self).IsAwake());
}

void Rigidbody2D_Sleep(MonoObject* self)
{
    BodyOrThrow(self).Sleep();
}

void Rigidbody2D_WakeUp(MonoObject* self)
{
    BodyOrThrow(self).WakeUp();
}

// Rigidbody2D: moves and forces

void Rigidbody2D_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector2f* position)
{
    // Runs the component's MovePosition, a different operation from the SetPosition behind the
    // position property. The two take the same argument, so mixing them up would compile.
    // MoveRotation and SetRotation are split in the same way.
    BodyOrThrow(self).MovePosition(*position);
}

void Rigidbody2D_INTERNAL_CALL_MoveRotation(MonoObject* self, float angle)
{
    BodyOrThrow(self).MoveRotation(angle);
}

void Rigidbody2D_INTERNAL_CALL_AddForce(MonoObject* self, const Vector2f* force, int mode)
{
    BodyOrThrow(self).AddForce(*force, mode);
}

void Rigidbody2D_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector2f* force, int mode)
{
    BodyOrThrow(self).AddRelativeForce(*force, mode);
}

void Rigidbody2D_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector2f* force,
                                                  const Vector2f* position, int mode)
{
    // Force first, then position. Both are Vector2f, so the compiler would not notice if they were
    // swapped.
    BodyOrThrow(self).AddForceAtPosition(*force, *position, mode);
}

void Rigidbody2D_AddTorque(MonoObject* self, float torque, int mode)
{
    // A single float is enough for the torque, because a body in the plane turns about one axis
    // only.
    BodyOrThrow(self).AddTorque(torque, mode);
}

// The conversions answer (0, 0) without a body (the component's own rule).

void Rigidbody2D_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint(MonoObject* self, const Vector2f* point,
                                                                    Vector2f* value)
{
    *value = BodyOrThrow(self).GetPoint(*point);
}

// Has the same parameter types as the other conversions in this group, so calling the wrong
// component method here would give wrong numbers without a compile error.
void Rigidbody2D_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint(MonoObject* self,
                                                                            const Vector2f* point,
                                                                            Vector2f* value)
{
    *value = BodyOrThrow(self).GetRelativePoint(*point);
}

void Rigidbody2D_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector(MonoObject* self, const Vector2f* vector,
                                                                     Vector2f* value)
{
    *value = BodyOrThrow(self).GetVector(*vector);
}

void Rigidbody2D_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector(MonoObject* self,
                                                                             const Vector2f* vector,
                                                                             Vector2f* value)
{
    *value = BodyOrThrow(self).GetRelativeVector(*vector);
}

// The input is a point but the output is a velocity; both use Vector2f, so the type does not tell
// them apart.
void Rigidbody2D_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity(MonoObject* self,
                                                                            const Vector2f* point,
                                                                            Vector2f* value)
{
    *value = BodyOrThrow(self).GetPointVelocity(*point);
}

void Rigidbody2D_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity(MonoObject* self,
                                                                                    const Vector2f* point,
                                                                                    Vector2f* value)
{
    *value = BodyOrThrow(self).GetRelativePointVelocity(*point);
}

// Collider2D

Collider2D& ColliderOrThrow(MonoObject* self)
{
    // Resolves to the base class, so the Collider2D bodies work for each collider type derived
    // from it. The circle, box, edge and polygon bodies resolve to their own class instead, as
    // they need its methods.
    return *ToNativeOrThrow<Collider2D>(self);
}

MonoBoolean Collider2D_get_isTrigger(MonoObject* self)
{
    return ToBoolean(ColliderOrThrow(self).GetIsTrigger());
}

void Collider2D_set_isTrigger(MonoObject* self, MonoBoolean value)
{
    ColliderOrThrow(self).SetIsTrigger(value != 0);
}

MonoObject* Collider2D_get_attachedRigidbody(MonoObject* self)
{
    // Hands scripts the managed wrapper of the native body, not the native pointer.
    return GetOrCreateScriptingWrapper(ColliderOrThrow(self).GetAttachedRigidbody());
}

int Collider2D_get_shapeCount(MonoObject* self)
{
    return ColliderOrThrow(self).GetShapeCount();
}

void Collider2D_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = ColliderOrThrow(self).GetBounds();
}

int Collider2D_get_errorState(MonoObject* self)
{
    return ColliderOrThrow(self).GetErrorState();
}

MonoBoolean Collider2D_INTERNAL_CALL_OverlapPoint(MonoObject* self, const Vector2f* point)
{
    return ToBoolean(ColliderOrThrow(self).OverlapPoint(*point));
}

MonoObject* Collider2D_get_sharedMaterial(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(ColliderOrThrow(self).GetMaterial());
}

// Only the reference is stored: shapes built earlier keep their old values until they rebuild.
void Collider2D_set_sharedMaterial(MonoObject* self, MonoObject* material)
{
    // The collider is resolved first, so a bad collider handle raises before the material is
    // looked at.
    Collider2D& collider = ColliderOrThrow(self);
    PhysicsMaterial2D* native = ScriptingObjectToObjectOf<PhysicsMaterial2D>(material);
    // Compares native pointers, so assigning the material that is already set does not reach
    // SetMaterial. Null against null counts as equal too.
    if (native != collider.GetMaterial())
        collider.SetMaterial(native);
}

void CircleCollider2D_INTERNAL_get_center(MonoObject* self, Vector2f* value)
{
    *value = ToNativeOrThrow<CircleCollider2D>(self)->GetCenter();
}

void CircleCollider2D_INTERNAL_set_center(MonoObject* self, const Vector2f* value)
{
    ToNativeOrThrow<CircleCollider2D>(self)->SetCenter(*value);
}

float CircleCollider2D_get_radius(MonoObject* self)
{
    return ToNativeOrThrow<CircleCollider2D>(self)->GetRadius();
}

void CircleCollider2D_set_radius(MonoObject* self, float value)
{
    ToNativeOrThrow<CircleCollider2D>(self)->SetRadius(value);
}

void BoxCollider2D_INTERNAL_get_center(MonoObject* self, Vector2f* value)
{
    *value = ToNativeOrThrow<BoxCollider2D>(self)->GetCenter();
}

void BoxCollider2D_INTERNAL_set_center(MonoObject* self, const Vector2f* value)
{
    ToNativeOrThrow<BoxCollider2D>(self)->SetCenter(*value);
}

void BoxCollider2D_INTERNAL_get_size(MonoObject* self, Vector2f* value)
{
    *value = ToNativeOrThrow<BoxCollider2D>(self)->GetSize();
}

void BoxCollider2D_INTERNAL_set_size(MonoObject* self, const Vector2f* value)
{
    ToNativeOrThrow<BoxCollider2D>(self)->SetSize(*value);
}

// Point arrays

// A new managed Vector2 array holding a copy of the points.
MonoArray* NewPointArray(const Vector2f* points, int count)
{
    // Takes the element class from the common handles; it has to be the class whose elements are
    // laid out like Vector2f, because the copy below is raw bytes.
    MonoArray* array = NewScriptingArray(GetCommonScriptingHandles().vector2, count);
    // An empty array has no element 0 to take the address of, and points may be null when count is
    // 0, as in the call from PolygonCollider2D_get_points. With 3 points, one block of 3 *
    // sizeof(Vector2f) bytes is copied.
    if (array != nullptr && count > 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, sizeof(Vector2f)), points,
                    sizeof(Vector2f) * size_t(count));
    return array;
}

// The first element of a managed Vector2 array and its length; null and 0 for a null array.
const Vector2f* PointsOf(MonoArray* array, int& count)
{
    // Written on each path, so callers need not rely on what count held before.
    count = array != nullptr ? ScriptingArrayLength(array) : 0;
    // An empty array gives null as well, so a null result goes together with a count of 0.
    // Otherwise the pointer leads into the managed array's own memory and not to a copy: use it
    // within the call and do not store it.
    return count > 0 ? static_cast<const Vector2f*>(ScriptingArrayElementAddress(array, 0, sizeof(Vector2f)))
                     : nullptr;
}

EdgeCollider2D& EdgeOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<EdgeCollider2D>(self);
}

void EdgeCollider2D_Reset(MonoObject* self)
{
    EdgeOrThrow(self).Reset();
}

int EdgeCollider2D_get_edgeCount(MonoObject* self)
{
    return EdgeOrThrow(self).GetEdgeCount();
}

int EdgeCollider2D_get_pointCount(MonoObject* self)
{
    return EdgeOrThrow(self).GetPointCount();
}

MonoArray* EdgeCollider2D_get_points(MonoObject* self)
{
    // A reference to the collider's own storage; the next line copies it, so a script that edits
    // the returned array does not touch the collider.
    const DynamicArray<Vector2f>& points = EdgeOrThrow(self).GetPoints();
    return NewPointArray(points.Data(), int(points.Size()));
}

void EdgeCollider2D_set_points(MonoObject* self, MonoArray* value)
{
    EdgeCollider2D& edge = EdgeOrThrow(self);
    int count = 0;
    const Vector2f* points = PointsOf(value, count);
    // A refusal is logged and not raised, so the script runs on after the assignment. A null or
    // empty array arrives as null and 0, and SetPoints decides whether that is acceptable.
    if (!edge.SetPoints(points, count))
        VELTO_LOG_ERROR("Invalid points assigned to 2D edge collider.");
}

PolygonCollider2D& PolygonOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<PolygonCollider2D>(self);
}

// The index must name an existing path: it is not checked here. Both callers test it against the
// path count first.
MonoArray* PathArray(const Polygon2D& polygon, int index)
{
    const Polygon2D::Path& path = polygon.GetPath(index);
    return NewPointArray(path.Data(), int(path.Size()));
}

MonoArray* PolygonCollider2D_get_points(MonoObject* self)
{
    const Polygon2D& polygon = PolygonOrThrow(self).GetPolygon();
    // A polygon without paths gives an empty array, not null, and keeps PathArray from being asked
    // for a path 0 that does not exist.
    if (polygon.GetPathCount() == 0)
        return NewPointArray(nullptr, 0);
    // Only the first path is returned; scripts reach the others through GetPath.
    return PathArray(polygon, 0);
}

// Replaces the whole shape with a single path. A collider that had 3 paths holds just the new path
// 0 afterwards.
void PolygonCollider2D_set_points(MonoObject* self, MonoArray* value)
{
    PolygonCollider2D& collider = PolygonOrThrow(self);
    int count = 0;
    const Vector2f* points = PointsOf(value, count);
    // Tested before Clear, so a refused array leaves the old polygon intact. The count alone can
    // be compared with the limit for the total, because no other path will remain.
    if (count > Polygon2D::kMaxTotalPointCount)
        RaiseArgumentException("%d points are too many; a polygon collider holds at most %d points.", count,
                               Polygon2D::kMaxTotalPointCount);
    Polygon2D& polygon = collider.GetPolygonForEditing();
    polygon.Clear();
    polygon.SetPath(0, points, count);
    // The edits above went through a plain reference to the polygon, so the collider is told last,
    // when the new path is complete. Refreshing between Clear and SetPath would work on an empty
    // polygon.
    collider.RefreshShapes();
}

MonoArray* PolygonCollider2D_GetPath(MonoObject* self, int index)
{
    const Polygon2D& polygon = PolygonOrThrow(self).GetPolygon();
    // With 2 paths, index 2 is refused here and index -1 by the next test. The order does not
    // matter for a negative index, which cannot reach a count of zero or more; two tests exist to
    // give two messages.
    if (index >= polygon.GetPathCount())
        RaiseArgumentException("Path %d does not exist.", index);
    if (index < 0)
        RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    return PathArray(polygon, index);
}

void PolygonCollider2D_SetPath(MonoObject* self, int index, MonoArray* value)
{
    PolygonCollider2D& collider = PolygonOrThrow(self);
    // Comes before the total is worked out, so the polygon is not queried with a negative index.
    if (index < 0)
        RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    int count = 0;
    const Vector2f* points = PointsOf(value, count);
    // The limit applies to the total the polygon would have with this path at its new size, not to
    // the path alone. With 2 paths, indices 0 and 1 are tested; index 0 is tested even when there
    // are no paths yet. A higher index skips the test and is left to SetPath.
    if ((index == 0 || index < collider.GetPolygon().GetPathCount()) &&
        collider.GetPolygon().GetTotalPointCountWithPath(index, count) > Polygon2D::kMaxTotalPointCount)
        RaiseArgumentException(
            "Path %d of %d points is too large; a polygon collider holds at most %d points.", index, count,
            Polygon2D::kMaxTotalPointCount);
    // Polygon2D copies the points before anything can change the managed array.
    collider.GetPolygonForEditing().SetPath(index, points, count);
    // Needed after the edit for the same reason as in set_points: the polygon was changed through
    // a reference.
    collider.RefreshShapes();
}

int PolygonCollider2D_get_pathCount(MonoObject* self)
{
    return PolygonOrThrow(self).GetPolygon().GetPathCount();
}

// A negative count would become a huge path list: refused like a negative path index, and so is
// a count beyond what the collider holds.
void PolygonCollider2D_set_pathCount(MonoObject* self, int value)
{
    PolygonCollider2D& collider = PolygonOrThrow(self);
    if (value < 0)
        RaiseArgumentException("Path count %d is invalid; negative path count is invalid.", value);
    // A count equal to the maximum is still accepted. Zero passes both tests as well, after which
    // get_points takes its branch for a polygon without paths.
    if (value > Polygon2D::kMaxPathCount)
        RaiseArgumentException("Path count %d is invalid; a polygon collider holds at most %d paths.", value,
                               Polygon2D::kMaxPathCount);
    // Reached only after both tests, so a refused count changes nothing and starts no refresh.
    collider.GetPolygonForEditing().SetPathCount(value);
    collider.RefreshShapes();
}

int PolygonCollider2D_GetTotalPointCount(MonoObject* self)
{
    // Asks for the total of the polygon, which can exceed the length of the points array, as that
    // holds path 0 only.
    return PolygonOrThrow(self).GetPolygon().GetTotalPointCount();
}

// The arguments are checked before the handle, so a destroyed collider with bad arguments only
// logs. Sides are capped: each one is a stored point.
void PolygonCollider2D_INTERNAL_CALL_CreatePrimitive(MonoObject* self, int sides, const Vector2f* scale,
                                                     const Vector2f* offset)
{
    // Three is the smallest number of sides that gets past this test.
    if (sides <= 2)
    {
        VELTO_LOG_ERROR("Cannot create a 2D polygon primitive collider with less than two sides.");
        return;
    }
    // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, and its
    // negation takes this branch, whereas NaN <= 0 would be false and let it through.
    if (!(scale->x > 0.0F) || !(scale->y > 0.0F))
    {
        VELTO_LOG_ERROR(
            "Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.");
        return;
    }
    // A larger request is cut to the maximum without a message, so the script may get fewer sides
    // than it asked for.
    const int cappedSides = sides > kMaxPrimitiveSides2D ? kMaxPrimitiveSides2D : sides;
    // The handle is resolved only here, in the last statement; the offset is passed on without a
    // check.
    PolygonOrThrow(self).CreatePrimitive(cappedSides, *scale, *offset);
}
} // namespace

// This file fills two groups, one for the body and one for the colliders. Both stay here because
// the functions are in an unnamed namespace and cannot be named from another source file.
VELTO_DEFINE_ICALL_GROUP(Rigidbody2D)
VELTO_DEFINE_ICALL_GROUP(Collider2D)
