#pragma once
// What the 3D physics binding files share: the managed records that hold a collider reference
// (RaycastHit, Collision with its ContactPoint array, ControllerColliderHit), written field by
// field with each reference stored through the runtime's write barrier, and the query direction
// rule.
#include <mono/metadata/object.h>

#include "Runtime/core/math/Vector3.h"
#include "Runtime/physics/PhysicsManager.h"

// A query direction of length 0.00001 or less runs no query; otherwise it is normalised.
bool NormalizeQueryDirection(const Vector3f& direction, Vector3f& normalized);

// The managed RaycastHit at destination (an element or a by-reference record): the fields before
// the collider as the native hit holds them, the collider as its wrapper.
void WriteRaycastHit(void* destination, const RaycastHit& hit);
// Only the collider of the managed record, set to null.
void ClearRaycastHitCollider(void* destination);
// A new managed RaycastHit array with the hits in order (length 0 for none).
MonoArray* NewRaycastHitArray(const RaycastHit* hits, int count);

// The managed Collision of a collision message's native record, or null without the classes.
MonoObject* CreateScriptCollision(void* nativeRecord);
// Installs the 3D collision and controller-hit factories (registration time).
void InstallPhysicsBindingHooks();
