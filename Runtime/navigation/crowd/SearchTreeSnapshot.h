#pragma once
// The nodes a finished path search left in its pool, kept while debugging: where the search
// entered each polygon and from which node, for drawing the searched tree.
#include "Runtime/navigation/core/NavNodePool.h"

class SearchTreeSnapshot
{
public:
    SearchTreeSnapshot() = default;
    ~SearchTreeSnapshot() { release(); }
    SearchTreeSnapshot(const SearchTreeSnapshot&) = delete;
    SearchTreeSnapshot& operator=(const SearchTreeSnapshot&) = delete;

    // False (and empty) when the arrays cannot be allocated.
    bool capture(const dtSearchNodePool& pool, dtPolygonRef startRef, dtPolygonRef endRef,
                 const float* startPos, const float* endPos);
    void release();

    int agentIndex = -1;
    dtPolygonRef startRef = 0;
    dtPolygonRef endRef = 0;
    float startPos[3] = {0.0F, 0.0F, 0.0F};
    float endPos[3] = {0.0F, 0.0F, 0.0F};

    int nodeCount() const { return m_Count; }
    const float* nodePosition(int i) const { return &m_Positions[i * 3]; }
    // Index of the parent within the snapshot, -1 for none.
    int nodeParent(int i) const { return m_Parents[i]; }

private:
    float* m_Positions = nullptr;
    int* m_Parents = nullptr;
    int m_Count = 0;
};
