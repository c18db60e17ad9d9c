/*
 * Copies the nodes of a finished search out of the pool into two flat arrays, positions and parent
 * indices, so that the tree can be drawn after the pool is used again. capture walks the hash
 * buckets three times: to count the nodes, to number them and to copy them.
 */
#include "Runtime/navigation/crowd/SearchTreeSnapshot.h"

#include "Runtime/navigation/core/NavMesh.h"

void SearchTreeSnapshot::release()
{
    dtFree(m_Positions);
    dtFree(m_Parents);
    m_Positions = nullptr;
    m_Parents = nullptr;
    m_Count = 0;
}

bool SearchTreeSnapshot::capture(const dtSearchNodePool& pool, dtPolygonRef start, dtPolygonRef end,
                                 const float* startPoint, const float* endPoint)
{
    // Earlier arrays go first, so one snapshot can be captured into repeatedly; agentIndex is left
    // as it was.
    release();
    startRef = start;
    endRef = end;
    for (int k = 0; k < 3; ++k)
    {
        startPos[k] = startPoint[k];
        endPos[k] = endPoint[k];
    }
    int count = 0;
    for (int b = 0; b < pool.hashSize(); ++b)
    {
        for (int n = pool.bucketFirst(b); n >= 0; n = pool.bucketNext(n))
            ++count;
    }
    if (count == 0)
        return true;
    // Pool nodes are numbered in the order they were taken, so the map needs the used part only.
    int* order = static_cast<int*>(dtAlloc(sizeof(int) * size_t(pool.nodeCount())));
    m_Positions = static_cast<float*>(dtAlloc(sizeof(float) * 3 * size_t(count)));
    m_Parents = static_cast<int*>(dtAlloc(sizeof(int) * size_t(count)));
    if (order == nullptr || m_Positions == nullptr || m_Parents == nullptr)
    {
        dtFree(order);
        release();
        return false;
    }
    for (int i = 0; i < pool.nodeCount(); ++i)
        order[i] = -1;
    // Numbering is finished before copying, since a parent may sit in a later bucket than its
    // child.
    int next = 0;
    for (int b = 0; b < pool.hashSize(); ++b)
    {
        for (int n = pool.bucketFirst(b); n >= 0; n = pool.bucketNext(n))
            order[n] = next++;
    }
    for (int b = 0; b < pool.hashSize(); ++b)
    {
        for (int n = pool.bucketFirst(b); n >= 0; n = pool.bucketNext(n))
        {
            const dtSearchNode* node = pool.nodeAt(uint32_t(n) + 1);
            const int at = order[n];
            m_Positions[at * 3] = node->pos[0];
            m_Positions[at * 3 + 1] = node->pos[1];
            m_Positions[at * 3 + 2] = node->pos[2];
            const uint32_t parent = node->parent();
            // Parent numbers in the pool start at 1, with 0 for none. If pool index 2 was numbered
            // 5 above, a node whose parent is 3 gets order[2], which is 5.
            m_Parents[at] = parent != 0 && int(parent) <= pool.nodeCount() ? order[parent - 1] : -1;
        }
    }
    // The count is set only once both arrays are filled, so a failed capture reports no nodes.
    m_Count = count;
    dtFree(order);
    return true;
}
