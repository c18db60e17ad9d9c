#pragma once
// Polygon2D: the closed paths behind the 2D polygon collider, each a list of points in the
// collider's local space. Paths can be set one by one or filled from a sprite's traced outline.
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"

class Sprite;

class Polygon2D
{
public:
    typedef DynamicArray<Vector2f> Path;

    int GetPathCount() const { return int(m_Paths.size()); }
    const Path& GetPath(int index) const { return m_Paths[size_t(index)]; }
    int GetTotalPointCount() const;

    // Index 0 on an empty polygon adds the path; any other index outside the paths is an error.
    bool SetPath(int index, const Vector2f* points, int count);
    void SetPathCount(int count);
    void Clear();
    // Replaces every path by the sprite's outline (extrude 0), shifted by offset.
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, float detail,
                            unsigned alphaTolerance, bool holeDetection);

private:
    std::vector<Path> m_Paths;
};
