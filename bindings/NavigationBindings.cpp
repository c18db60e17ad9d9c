// Bodies of VeltoEngine.NavMeshAgent, NavMesh, NavMeshPath, OffMeshLink and OffMeshLinkData. Agent
// operations that need the crowd log their own "not placed" error and answer a neutral value; the
// static queries without a scene mesh answer the empty hit, false or empty arrays.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstring>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/navigation/NavMeshAgent.h"
#include "Runtime/navigation/NavMeshAsset.h"
#include "Runtime/navigation/NavMeshLayers.h"
#include "Runtime/navigation/NavMeshObstacle.h"
#include "Runtime/navigation/NavMeshPaths.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/OffMeshLink.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/NativePointerField.h"
#include "bindings/ScriptValueBindings.h"

namespace
{
// Carries script calls on navigation objects to their native counterparts. Instance calls first
// turn the managed object into a native reference through AgentOf, LinkOf, ObstacleOf or PathOf,
// and only then touch arguments or results. Static queries start at SceneNavMesh and treat a null
// answer as a scene without navigation data. Bodies that fill a NavMeshHit reset it before asking,
// so a failed query never leaves old contents in it. Native paths are owned by their managed
// objects: the constructor binds a path under one record kind, PathOf checks that kind on use, and
// the destroy call releases it.
NavMeshAgent& AgentOf(MonoObject* self)
{
    return *ToNativeOrThrow<NavMeshAgent>(self);
}

// The result is dereferenced unchecked, so every link body relies on ToNativeOrThrow leaving by
// exception when there is no native link.
OffMeshLink& LinkOf(MonoObject* self)
{
    return *ToNativeOrThrow<OffMeshLink>(self);
}

// The native path a NavMeshPath constructor made; a null object, or one whose path is gone, raises.
NavMeshPath& PathOf(MonoObject* path)
{
    // The slot reader answers null both for a null object and for a class without the field, so
    // the single check below covers these cases too.
    void* native = GetNativePointerField(path, "m_Ptr");
    // The pointer is tested as a record of the path kind before anything is read through it. The
    // raise must not return, because the cast below would otherwise go ahead with the rejected
    // pointer.
    if (!IsOwnedScriptRecord(native, kScriptRecordNavMeshPath))
        RaiseNullReferenceException("(null)");
    return *static_cast<NavMeshPath*>(native);
}

// Corners cached for the old contents would otherwise outlive a copy into the path.
void DropCachedCorners(MonoObject* path)
{
    // Reads the class out of the object, so the path must not be null here. Callers ensure that,
    // either by going through PathOf first or by testing the object themselves.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(path), "m_Corners");
    // A reference field takes the object itself, not its address.
    if (field != nullptr)
        mono_field_set_value(path, field, nullptr);
}

// Has the plain void* signature the record release takes as a callback. The cast back to the real
// type is needed because deleting through void* is undefined and would run no destructor. It fits
// only pointers made by new in NavMeshPath_ctor.
void ReleasePath(void* native)
{
    delete static_cast<NavMeshPath*>(native);
}

// Folds three absences into one null: no settings object, no mesh in the settings, or a mesh whose
// query object does not exist. Callers can therefore use a non-null result for queries without
// further tests.
const NavMesh* SceneNavMesh()
{
    const NavMeshSettings* settings = GetNavMeshSettings();
    const NavMesh* navMesh = settings != nullptr ? settings->GetNavMesh() : nullptr;
    return navMesh != nullptr && navMesh->GetQuery() != nullptr ? navMesh : nullptr;
}

// The element class for vertex and corner arrays. Vector3f data is copied into such arrays byte
// for byte, so the managed and native layouts must agree.
MonoClass* Vector3Class()
{
    return GetScriptingEngineClass("Vector3");
}

// Copies the values as one raw block, so T must have the size and layout of the managed element. T
// must not contain managed references either, because memcpy bypasses the collector's write
// barrier. With a 4-byte T, six values copy 24 bytes.
template <class T> MonoArray* ArrayOf(MonoClass* elementClass, const std::vector<T>& values)
{
    MonoArray* array = NewScriptingArray(elementClass, int(values.size()));
    // An empty vector still gives a zero-length array, not null. The copy is skipped because such
    // an array has no element 0 to take the address of.
    if (!values.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, int(sizeof(T))), values.data(),
                    values.size() * sizeof(T));
    return array;
}

// Writes an array reference to a script's out parameter. A null slot means the caller passed no
// place for it and the array is dropped.
void StoreArray(MonoArray** slot, MonoArray* array)
{
    // The slot may lie inside a heap object, so the store goes through the write barrier. A plain
    // assignment could hide the new reference from a generational collector.
    if (slot != nullptr)
        mono_gc_wbarrier_generic_store(slot, reinterpret_cast<MonoObject*>(array));
}

// NavMeshAgent: stored settings.
float NavMeshAgent_get_stoppingDistance(MonoObject* self)
{
    return AgentOf(self).GetStoppingDistance();
}
void NavMeshAgent_set_stoppingDistance(MonoObject* self, float value)
{
    AgentOf(self).SetStoppingDistance(value);
}
float NavMeshAgent_get_baseOffset(MonoObject* self)
{
    return AgentOf(self).GetBaseOffset();
}
void NavMeshAgent_set_baseOffset(MonoObject* self, float value)
{
    AgentOf(self).SetBaseOffset(value);
}
float NavMeshAgent_get_speed(MonoObject* self)
{
    return AgentOf(self).GetSpeed();
}
void NavMeshAgent_set_speed(MonoObject* self, float value)
{
    AgentOf(self).SetSpeed(value);
}
float NavMeshAgent_get_angularSpeed(MonoObject* self)
{
    return AgentOf(self).GetAngularSpeed();
}
void NavMeshAgent_set_angularSpeed(MonoObject* self, float value)
{
    AgentOf(self).SetAngularSpeed(value);
}
float NavMeshAgent_get_acceleration(MonoObject* self)
{
    return AgentOf(self).GetAcceleration();
}
void NavMeshAgent_set_acceleration(MonoObject* self, float value)
{
    AgentOf(self).SetAcceleration(value);
}
float NavMeshAgent_get_radius(MonoObject* self)
{
    return AgentOf(self).GetRadius();
}
void NavMeshAgent_set_radius(MonoObject* self, float value)
{
    AgentOf(self).SetRadius(value);
}
float NavMeshAgent_get_height(MonoObject* self)
{
    return AgentOf(self).GetHeight();
}
void NavMeshAgent_set_height(MonoObject* self, float value)
{
    AgentOf(self).SetHeight(value);
}
// The mask crosses as a signed int because that is the managed type; the bits are what counts, and
// a mask with the top bit set reads as negative.
int NavMeshAgent_get_walkableMask(MonoObject* self)
{
    return int(AgentOf(self).GetWalkableMask());
}
void NavMeshAgent_set_walkableMask(MonoObject* self, int value)
{
    // The cast keeps the bit pattern: -1 from a script becomes 0xFFFFFFFF, all 32 bits set, and
    // the getter turns it back into -1.
    AgentOf(self).SetWalkableMask(uint32_t(value));
}
int NavMeshAgent_get_obstacleAvoidanceType(MonoObject* self)
{
    return AgentOf(self).GetObstacleAvoidanceType();
}
void NavMeshAgent_set_obstacleAvoidanceType(MonoObject* self, int value)
{
    AgentOf(self).SetObstacleAvoidanceType(value);
}
int NavMeshAgent_get_avoidancePriority(MonoObject* self)
{
    return AgentOf(self).GetAvoidancePriority();
}
void NavMeshAgent_set_avoidancePriority(MonoObject* self, int value)
{
    AgentOf(self).SetAvoidancePriority(value);
}
MonoBoolean NavMeshAgent_get_updatePosition(MonoObject* self)
{
    return AgentOf(self).GetUpdatePosition() ? 1 : 0;
}
void NavMeshAgent_set_updatePosition(MonoObject* self, MonoBoolean value)
{
    // Any non-zero byte counts as true, while the getters answer exactly 1 or 0.
    AgentOf(self).SetUpdatePosition(value != 0);
}
MonoBoolean NavMeshAgent_get_updateRotation(MonoObject* self)
{
    return AgentOf(self).GetUpdateRotation() ? 1 : 0;
}
void NavMeshAgent_set_updateRotation(MonoObject* self, MonoBoolean value)
{
    AgentOf(self).SetUpdateRotation(value != 0);
}
MonoBoolean NavMeshAgent_get_autoTraverseOffMeshLink(MonoObject* self)
{
    return AgentOf(self).GetAutoTraverseOffMeshLink() ? 1 : 0;
}
void NavMeshAgent_set_autoTraverseOffMeshLink(MonoObject* self, MonoBoolean value)
{
    AgentOf(self).SetAutoTraverseOffMeshLink(value != 0);
}
MonoBoolean NavMeshAgent_get_autoBraking(MonoObject* self)
{
    return AgentOf(self).GetAutoBraking() ? 1 : 0;
}
void NavMeshAgent_set_autoBraking(MonoObject* self, MonoBoolean value)
{
    AgentOf(self).SetAutoBraking(value != 0);
}
MonoBoolean NavMeshAgent_get_autoRepath(MonoObject* self)
{
    return AgentOf(self).GetAutoRepath() ? 1 : 0;
}
void NavMeshAgent_set_autoRepath(MonoObject* self, MonoBoolean value)
{
    AgentOf(self).SetAutoRepath(value != 0);
}

// NavMeshAgent: crowd state.
void NavMeshAgent_INTERNAL_get_destination(MonoObject* self, Vector3f* value)
{
    *value = AgentOf(self).GetDestination();
}
// The property form has no way to report failure, so the result of SetDestination is dropped; the
// method form below hands it to the script.
void NavMeshAgent_INTERNAL_set_destination(MonoObject* self, const Vector3f* value)
{
    AgentOf(self).SetDestination(*value);
}
void NavMeshAgent_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = AgentOf(self).GetVelocity();
}
void NavMeshAgent_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
{
    AgentOf(self).SetVelocity(*value);
}
void NavMeshAgent_INTERNAL_get_nextPosition(MonoObject* self, Vector3f* value)
{
    *value = AgentOf(self).GetNextPosition();
}
void NavMeshAgent_INTERNAL_set_nextPosition(MonoObject* self, const Vector3f* value)
{
    AgentOf(self).SetNextPosition(*value);
}
// Same native call as the destination property, but success comes back as 1 and failure as 0.
MonoBoolean NavMeshAgent_INTERNAL_CALL_SetDestination(MonoObject* self, const Vector3f* target)
{
    return AgentOf(self).SetDestination(*target) ? 1 : 0;
}
void NavMeshAgent_INTERNAL_get_steeringTarget(MonoObject* self, Vector3f* value)
{
    *value = AgentOf(self).GetSteeringTarget();
}
void NavMeshAgent_INTERNAL_get_desiredVelocity(MonoObject* self, Vector3f* value)
{
    *value = AgentOf(self).GetDesiredVelocity();
}
// Out of the crowd the agent's own position stands in for the end of a path it does not have.
void NavMeshAgent_INTERNAL_get_pathEndPosition(MonoObject* self, Vector3f* value)
{
    // Resolving the agent first means a dead agent raises before the out value is written.
    NavMeshAgent& agent = AgentOf(self);
    if (agent.InCrowd())
    {
        *value = agent.GetPathEndPosition();
        return;
    }
    // The fallback is taken step by step: without a game object, or without a transform on it, the
    // answer is the zero vector, so the out value is always set.
    Velto::GameObject* gameObject = agent.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    *value = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
}
float NavMeshAgent_get_remainingDistance(MonoObject* self)
{
    return AgentOf(self).GetRemainingDistance();
}
MonoBoolean NavMeshAgent_get_hasPath(MonoObject* self)
{
    return AgentOf(self).HasPath() ? 1 : 0;
}
MonoBoolean NavMeshAgent_get_pathPending(MonoObject* self)
{
    return AgentOf(self).PathPending() ? 1 : 0;
}
MonoBoolean NavMeshAgent_get_isPathStale(MonoObject* self)
{
    return AgentOf(self).IsPathStale() ? 1 : 0;
}
int NavMeshAgent_get_pathStatus(MonoObject* self)
{
    return AgentOf(self).GetPathStatus();
}
MonoBoolean NavMeshAgent_get_isOnOffMeshLink(MonoObject* self)
{
    return AgentOf(self).IsOnOffMeshLink() ? 1 : 0;
}
void NavMeshAgent_ActivateCurrentOffMeshLink(MonoObject* self, MonoBoolean activated)
{
    AgentOf(self).ActivateCurrentOffMeshLink(activated != 0);
}
// The struct travels back by value, so the managed OffMeshLinkData must have the same layout as
// the native one. A field added on one side has to be added on the other.
OffMeshLinkData NavMeshAgent_GetCurrentOffMeshLinkDataInternal(MonoObject* self)
{
    return AgentOf(self).GetCurrentOffMeshLinkData();
}
OffMeshLinkData NavMeshAgent_GetNextOffMeshLinkDataInternal(MonoObject* self)
{
    return AgentOf(self).GetNextOffMeshLinkData();
}
void NavMeshAgent_CompleteOffMeshLink(MonoObject* self)
{
    AgentOf(self).CompleteOffMeshLink();
}
MonoBoolean NavMeshAgent_INTERNAL_CALL_Warp(MonoObject* self, const Vector3f* position)
{
    return AgentOf(self).Warp(*position) ? 1 : 0;
}
void NavMeshAgent_INTERNAL_CALL_Move(MonoObject* self, const Vector3f* offset)
{
    AgentOf(self).Move(*offset);
}
void NavMeshAgent_Stop(MonoObject* self, MonoBoolean stopUpdates)
{
    AgentOf(self).Stop(stopUpdates != 0);
}
void NavMeshAgent_Resume(MonoObject* self)
{
    AgentOf(self).Resume();
}
void NavMeshAgent_ResetPath(MonoObject* self)
{
    AgentOf(self).ResetPath();
}
MonoBoolean NavMeshAgent_SetPath(MonoObject* self, MonoObject* path)
{
    // The agent is resolved in its own statement so that it is checked before the path; with both
    // invalid, the script gets the agent's exception.
    NavMeshAgent& agent = AgentOf(self);
    return agent.SetPath(PathOf(path)) ? 1 : 0;
}
void NavMeshAgent_CopyPathTo(MonoObject* self, MonoObject* path)
{
    NavMeshAgent& agent = AgentOf(self);
    // PathOf raises for an unusable path object, so the line after it can rely on a non-null path.
    agent.CopyPathTo(PathOf(path));
    // Must follow the copy: the native path now has new polygons, and corners computed for the
    // previous ones would be handed out again if the managed cache stayed.
    DropCachedCorners(path);
}
MonoBoolean NavMeshAgent_FindClosestEdge(MonoObject* self, NavMeshHit* hit)
{
    // The agent is resolved before the hit is reset, so an exception leaves the caller's hit
    // untouched, while a query that merely fails leaves it as the empty hit.
    NavMeshAgent& agent = AgentOf(self);
    *hit = NavMeshHit::None();
    return agent.FindClosestEdge(*hit) ? 1 : 0;
}
MonoBoolean NavMeshAgent_INTERNAL_CALL_Raycast(MonoObject* self, const Vector3f* target, NavMeshHit* hit)
{
    NavMeshAgent& agent = AgentOf(self);
    *hit = NavMeshHit::None();
    return agent.Raycast(*target, *hit) ? 1 : 0;
}
MonoBoolean NavMeshAgent_INTERNAL_CALL_CalculatePathInternal(MonoObject* self, const Vector3f* target,
                                                             MonoObject* path)
{
    // The agent is checked before the path here as well; the result is written into the script's
    // own native path, not into a new one.
    NavMeshAgent& agent = AgentOf(self);
    return agent.CalculatePath(*target, PathOf(path)) ? 1 : 0;
}
MonoBoolean NavMeshAgent_SamplePathPosition(MonoObject* self, int passableMask, float maxDistance,
                                            NavMeshHit* hit)
{
    // The mask is reinterpreted as unsigned bits, as for walkableMask, so -1 selects every bit.
    NavMeshAgent& agent = AgentOf(self);
    *hit = NavMeshHit::None();
    return agent.SamplePathPosition(uint32_t(passableMask), maxDistance, *hit) ? 1 : 0;
}
void NavMeshAgent_SetLayerCost(MonoObject* self, int layer, float cost)
{
    AgentOf(self).SetLayerCost(layer, cost);
}
float NavMeshAgent_GetLayerCost(MonoObject* self, int layer)
{
    return AgentOf(self).GetLayerCost(layer);
}

// OffMeshLinkData: only the instance id argument is read.
MonoObject* OffMeshLinkData_GetOffMeshLinkInternal(void*, int instanceID)
{
    // The id may belong to an object that no longer exists or that is of another type. The checked
    // cast turns a mismatch into null, and the script then gets null instead of a wrapper around
    // the wrong object.
    OffMeshLink* link = DynamicObjectCast<OffMeshLink>(Object::IDToPointer(instanceID));
    return link != nullptr ? GetOrCreateScriptingWrapper(link) : nullptr;
}

// NavMesh: static queries on the scene's mesh.
MonoBoolean NavMesh_INTERNAL_CALL_Raycast(const Vector3f* source, const Vector3f* target, NavMeshHit* hit,
                                          int mask)
{
    *hit = NavMeshHit::None();
    const NavMesh* navMesh = SceneNavMesh();
    // The null test comes first in the chain, so the mesh is dereferenced only when there is one.
    // The int mask becomes unsigned before it is made into a filter.
    return navMesh != nullptr && Raycast(*navMesh, *hit, *source, *target, MakeScriptFilter(uint32_t(mask)))
               ? 1
               : 0;
}
MonoBoolean NavMesh_INTERNAL_CALL_CalculatePathInternal(const Vector3f* source, const Vector3f* target,
                                                        int mask, MonoObject* path)
{
    // Resolved before the mesh is looked up, so an invalid path object raises even in a scene
    // without a mesh.
    NavMeshPath& native = PathOf(path);
    const NavMesh* navMesh = SceneNavMesh();
    // Leaving here does not touch the native path: it keeps the polygons and status it had before
    // the call.
    if (navMesh == nullptr)
        return 0;
    // The native call answers a number, and only a positive one is success; zero and negative
    // values both become false.
    return CalculatePolygonPath(*navMesh, native, *source, *target, MakeScriptFilter(uint32_t(mask))) > 0 ? 1
                                                                                                          : 0;
}
MonoBoolean NavMesh_INTERNAL_CALL_FindClosestEdge(const Vector3f* source, NavMeshHit* hit, int mask)
{
    *hit = NavMeshHit::None();
    const NavMesh* navMesh = SceneNavMesh();
    return navMesh != nullptr && FindClosestEdge(*navMesh, *hit, *source, MakeScriptFilter(uint32_t(mask)))
               ? 1
               : 0;
}
MonoBoolean NavMesh_INTERNAL_CALL_SamplePosition(const Vector3f* source, NavMeshHit* hit, float maxDistance,
                                                 int mask)
{
    *hit = NavMeshHit::None();
    const NavMesh* navMesh = SceneNavMesh();
    // Without a mesh the condition stops at the first operand and the script gets false together
    // with the empty hit set above.
    return navMesh != nullptr &&
                   SamplePosition(*navMesh, *hit, *source, MakeScriptFilter(uint32_t(mask)), maxDistance)
               ? 1
               : 0;
}
// Without the layers object the cost is dropped silently, and the getter then answers 0.
void NavMesh_SetLayerCost(int layer, float cost)
{
    if (NavMeshLayers* layers = GetNavMeshLayers())
        layers->SetLayerCost(layer, cost);
}
float NavMesh_GetLayerCost(int layer)
{
    const NavMeshLayers* layers = GetNavMeshLayers();
    return layers != nullptr ? layers->GetLayerCost(layer) : 0.0F;
}
int NavMesh_GetNavMeshLayerFromName(MonoString* name)
{
    const NavMeshLayers* layers = GetNavMeshLayers();
    // A missing layers object and a null name share the answer -1, which cannot be mistaken for a
    // layer index.
    if (layers == nullptr || name == nullptr)
        return -1;
    return layers->GetNavMeshLayerFromName(ScriptingStringToEngineString(name));
}
// Fills all three slots on every call. Without a scene mesh the triangulation stays empty and the
// scripts receive zero-length arrays, unlike NavMesh_Triangulate, which then leaves its slots as
// they were.
void NavMesh_TriangulateInternal(MonoArray** vertices, MonoArray** indices, MonoArray** layers)
{
    MonoArray* vertexArray;
    MonoArray* indexArray;
    MonoArray* layerArray;
    {
        // The scope ends the life of the native vectors once their contents are copied; only the
        // managed arrays are needed afterwards.
        NavMeshTriangulation triangulation;
        if (const NavMesh* navMesh = SceneNavMesh())
            Triangulate(*navMesh, triangulation);
        vertexArray = ArrayOf(Vector3Class(), triangulation.vertices);
        indexArray = ArrayOf(mono_get_int32_class(), triangulation.indices);
        layerArray = ArrayOf(mono_get_int32_class(), triangulation.layers);
    }
    // The slots are written only after all three arrays exist, so a failed allocation cannot leave
    // the caller with a mixed set.
    StoreArray(vertices, vertexArray);
    StoreArray(indices, indexArray);
    StoreArray(layers, layerArray);
}
void NavMesh_Triangulate(MonoArray** vertices, MonoArray** indices)
{
    const NavMesh* navMesh = SceneNavMesh();
    // Returns before any store, so the caller's variables keep their previous values when there is
    // no mesh.
    if (navMesh == nullptr)
        return;
    MonoArray* vertexArray = nullptr;
    MonoArray* indexArray = nullptr;
    {
        NavMeshTriangulation triangulation;
        Triangulate(*navMesh, triangulation);
        // An array is built only for a slot that was passed. The other stays null, and StoreArray
        // ignores it because its slot is null too.
        if (vertices != nullptr)
            vertexArray = ArrayOf(Vector3Class(), triangulation.vertices);
        if (indices != nullptr)
            indexArray = ArrayOf(mono_get_int32_class(), triangulation.indices);
    }
    StoreArray(vertices, vertexArray);
    StoreArray(indices, indexArray);
}
// Calling this or the next one has no effect; both bodies are empty.
void NavMesh_AddOffMeshLinks() {}
void NavMesh_RestoreNavMesh() {}

// NavMeshPath: the managed object owns one native path, freed through its finalizer.
void NavMeshPath_ctor(MonoObject* self)
{
    if (self == nullptr)
        return;
    // Binds the new path to the managed object under the path kind. PathOf tests for this same
    // kind and the destroy call passes it, so all three places must change together.
    AdoptScriptRecord(self, new NavMeshPath(), kScriptRecordNavMeshPath);
    DropCachedCorners(self);
}
// Only a path a constructor made is freed; off the main thread the release is queued.
void NavMeshPath_DestroyNavMeshPath(void* native)
{
    // Hands over ReleasePath instead of deleting here, so that the record code decides whether and
    // when the path is freed.
    ReleaseScriptRecordAt(native, kScriptRecordNavMeshPath, &ReleasePath);
}
MonoArray* NavMeshPath_CalculateCornersInternal(MonoObject* self)
{
    const NavMeshPath& path = PathOf(self);
    const NavMesh* navMesh = SceneNavMesh();
    // A path without polygons has no corners, so it yields an empty array, not null. The test also
    // guarantees that the capacity below is at least 3.
    if (navMesh == nullptr || path.polygonCount <= 0)
        return NewScriptingArray(Vector3Class(), 0);
    // Room for two more corners than there are polygons. A path of 62 polygons needs 64 places and
    // fits the stack buffer; one of 63 needs 65 and goes to the heap.
    const int capacity = path.polygonCount + 2;
    Vector3f local[64];
    Vector3f* corners = capacity <= 64 ? local : new Vector3f[size_t(capacity)];
    const int count = CalculatePathCorners(*navMesh, corners, capacity, path);
    // Sized by the number of corners actually found, not by the capacity, so the script sees no
    // unused entries.
    MonoArray* result = NewScriptingArray(Vector3Class(), count);
    // With no corners there is no element to address, so the copy is skipped.
    if (count > 0)
        std::memcpy(ScriptingArrayElementAddress(result, 0, int(sizeof(Vector3f))), corners,
                    size_t(count) * sizeof(Vector3f));
    // The pointer tells where the buffer came from; deleting the stack array would be undefined.
    // It must stay after the copy above, which still reads from it.
    if (corners != local)
        delete[] corners;
    return result;
}
void NavMeshPath_ClearCornersInternal(MonoObject* self)
{
    // Only the count is reset; CalculateCornersInternal then answers an empty array. The status
    // field keeps its value.
    PathOf(self).polygonCount = 0;
}
int NavMeshPath_get_status(MonoObject* self)
{
    return PathOf(self).status;
}

// OffMeshLink.
MonoBoolean OffMeshLink_get_activated(MonoObject* self)
{
    return LinkOf(self).GetActivated() ? 1 : 0;
}
void OffMeshLink_set_activated(MonoObject* self, MonoBoolean value)
{
    LinkOf(self).SetActivated(value != 0);
}
MonoBoolean OffMeshLink_get_occupied(MonoObject* self)
{
    return LinkOf(self).GetOccupied() ? 1 : 0;
}
float OffMeshLink_get_costOverride(MonoObject* self)
{
    return LinkOf(self).GetCostOverride();
}
void OffMeshLink_set_costOverride(MonoObject* self, float value)
{
    LinkOf(self).SetCostOverride(value);
}
MonoBoolean OffMeshLink_get_biDirectional(MonoObject* self)
{
    return LinkOf(self).GetBiDirectional() ? 1 : 0;
}
void OffMeshLink_set_biDirectional(MonoObject* self, MonoBoolean value)
{
    LinkOf(self).SetBiDirectional(value != 0);
}
int OffMeshLink_get_navMeshLayer(MonoObject* self)
{
    return int(LinkOf(self).GetNavMeshLayer());
}
void OffMeshLink_set_navMeshLayer(MonoObject* self, int value)
{
    // The managed layer is a signed int and the native one unsigned, so the value is cast both
    // here and in the getter.
    LinkOf(self).SetNavMeshLayer(unsigned(value));
}
MonoBoolean OffMeshLink_get_autoUpdatePositions(MonoObject* self)
{
    return LinkOf(self).GetAutoUpdatePositions() ? 1 : 0;
}
void OffMeshLink_set_autoUpdatePositions(MonoObject* self, MonoBoolean value)
{
    LinkOf(self).SetAutoUpdatePositions(value != 0);
}
void OffMeshLink_UpdatePositions(MonoObject* self)
{
    LinkOf(self).UpdatePositions();
}
// Lets a link end without a transform reach the script as null; only a real transform gets a
// wrapper.
MonoObject* WrappedTransform(Transform* transform)
{
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform) : nullptr;
}
MonoObject* OffMeshLink_get_startTransform(MonoObject* self)
{
    return WrappedTransform(LinkOf(self).GetStartTransform());
}
void OffMeshLink_set_startTransform(MonoObject* self, MonoObject* value)
{
    OffMeshLink& link = LinkOf(self);
    Transform* transform = ScriptingObjectToObjectOf<Transform>(value);
    // Assigning the transform the link already has skips the native setter and whatever it would
    // trigger. A null that differs from the current value is passed on and clears this end of the
    // link.
    if (transform != link.GetStartTransform())
        link.SetStartTransform(transform);
}
MonoObject* OffMeshLink_get_endTransform(MonoObject* self)
{
    return WrappedTransform(LinkOf(self).GetEndTransform());
}
void OffMeshLink_set_endTransform(MonoObject* self, MonoObject* value)
{
    OffMeshLink& link = LinkOf(self);
    Transform* transform = ScriptingObjectToObjectOf<Transform>(value);
    // Same rule as for the start: only a change reaches the link.
    if (transform != link.GetEndTransform())
        link.SetEndTransform(transform);
}

// NavMeshObstacle.
NavMeshObstacle& ObstacleOf(MonoObject* self)
{
    // Dereferenced unchecked like the agent and link lookups, so the obstacle bodies below depend
    // on the exception too.
    return *ToNativeOrThrow<NavMeshObstacle>(self);
}
float NavMeshObstacle_get_height(MonoObject* self)
{
    return ObstacleOf(self).GetHeight();
}
void NavMeshObstacle_set_height(MonoObject* self, float value)
{
    ObstacleOf(self).SetHeight(value);
}
float NavMeshObstacle_get_radius(MonoObject* self)
{
    return ObstacleOf(self).GetRadius();
}
void NavMeshObstacle_set_radius(MonoObject* self, float value)
{
    ObstacleOf(self).SetRadius(value);
}
void NavMeshObstacle_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = ObstacleOf(self).GetVelocity();
}
void NavMeshObstacle_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
{
    ObstacleOf(self).SetVelocity(*value);
}
MonoBoolean NavMeshObstacle_get_carving(MonoObject* self)
{
    return ObstacleOf(self).GetCarving() ? 1 : 0;
}
void NavMeshObstacle_set_carving(MonoObject* self, MonoBoolean value)
{
    ObstacleOf(self).SetCarving(value != 0);
}
float NavMeshObstacle_get_carvingMoveThreshold(MonoObject* self)
{
    return ObstacleOf(self).GetCarvingMoveThreshold();
}
void NavMeshObstacle_set_carvingMoveThreshold(MonoObject* self, float value)
{
    ObstacleOf(self).SetCarvingMoveThreshold(value);
}
} // namespace

// Stands after the bodies because they sit in an unnamed namespace: they have internal linkage, so
// only this source file can take their addresses.
VELTO_DEFINE_ICALL_GROUP(Navigation)
