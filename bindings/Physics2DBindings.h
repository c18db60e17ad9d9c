#pragma once
// What the 2D physics binding files share: the managed records that hold a collider reference
// (RaycastHit2D, and Collision2D with its ContactPoint2D array for the collision messages), written
// field by field with the reference stored through the runtime's write barrier.
#include <mono/metadata/object.h>

#include "Runtime/physics2d/Physics2DQueries.h"

// PolygonCollider2D.CreatePrimitive keeps at most this many sides (each is a stored point).
const int kMaxPrimitiveSides2D = 1000;

// Writes the native hit into a managed RaycastHit2D at destination (an element or a by-reference
// record): the fields before the collider as they are, the collider as its wrapper.
void WriteRaycastHit2D(void* destination, const RaycastHit2D& hit);

// The managed Collision2D of a collision message's record, or null without the class. Installed
// as the scripting host's factory when the internal calls are registered.
MonoObject* CreateScriptCollision2D(void* nativeRecord);
