#pragma once
// Polygon2D: a list of paths, each a growable array of points. A new polygon holds one square
// path (-1, -1), (-1, 1), (1, 1), (1, -1). Serialized as "m_Paths", a vector of vectors of Vector2f.
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/memory/MemoryLabels.h"

class Sprite;

class Polygon2D
{
public:
    typedef DynamicArray<Vector2f> Path;

    // What one polygon holds: beyond these its paths could not be sized, and the decomposition
    // into convex pieces would run for minutes.
    static constexpr int kMaxPathCount = 1 << 16;
    static constexpr int kMaxTotalPointCount = 1 << 20;

    Polygon2D();

    int GetPathCount() const { return int(m_Paths.size()); }
    const Path& GetPath(int index) const { return m_Paths[size_t(index)]; }
    int GetTotalPointCount() const;
    // New paths are empty; paths beyond the count are freed. A count above kMaxPathCount is
    // refused with an error and changes nothing.
    void SetPathCount(int count);
    // Replaces path i; index 0 on an empty polygon adds the first path. Any other index out of
    // range logs "Failed setting path. Index is out of bounds."; points that would take the
    // polygon past kMaxTotalPointCount are refused with an error.
    void SetPath(int index, const Vector2f* points, int count);
    // The total point count once path i holds count points.
    long long GetTotalPointCountWithPath(int index, int count) const;
    void Clear() { m_Paths.clear(); }
    // Replaces every path by the sprite's traced outline, shifted by offset.
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, float detail,
                            unsigned alphaTolerance, bool holeDetection);

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
    }

private:
    std::vector<Path> m_Paths;
};
