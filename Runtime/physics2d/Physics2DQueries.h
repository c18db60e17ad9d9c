#pragma once
// The 2D world's questions: which colliders lie along a line, a ray or a 3D ray, which contain a
// point or overlap a circle or a rectangle, and which a moving circle or box would touch. All
// share one filter (layer mask, a depth range on the collider transform's z, triggers by the
// settings). Casts come back nearest first, each collider once with its nearest hit; overlaps
// lowest z first. Nothing here changes the world. Main thread, between steps.
#include <cstdint>

#include <box2d/box2d.h>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"

class Collider2D;

struct RaycastHit2D
{
    Vector2f centroid; // where the query shape's centre stands at the hit
    Vector2f point;
    Vector2f normal; // out of the hit collider
    float distance;
    float fraction; // times 100000 when the query's distance was infinite
    Collider2D* collider;
};

// The depth range every query takes: infinities become the largest floats, and a minimum not
// below the maximum swaps the two.
struct DepthRange2D
{
    DepthRange2D(float minDepth, float maxDepth);
    float min;
    float max;
};

// The filter of every query's fixture: false for a trigger when the settings say rays miss them,
// a fixture without a live collider, a layer outside the mask, or a z outside the range.
bool PassesQueryFilter2D(b2Fixture* fixture, int layerMask, const DepthRange2D& depth);

// The z of the collider's transform.
float ColliderDepth2D(const Collider2D* collider);
