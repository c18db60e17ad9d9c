#pragma once
// The outline of a sprite as closed paths for a 2D polygon collider: one path per traced polygon,
// in world units around the sprite's pivot.
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"

class Sprite;

// Replaces paths by the sprite's outline (extrude 0, taken as 1), every point shifted by offset.
// A sprite whose texture cannot be read leaves no paths (the tracer logs why).
void GeneratePolygonPathsFromSprite(const Sprite& sprite, const Vector2f& offset, float detail,
                                    unsigned alphaTolerance, bool holeDetection,
                                    std::vector<DynamicArray<Vector2f>>& paths);
