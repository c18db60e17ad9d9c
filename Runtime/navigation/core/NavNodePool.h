#pragma once
// Search nodes for the graph searches of the query object: a fixed pool keyed by polygon
// reference (16-bit indices, hashed buckets) and a binary min-heap on the nodes' totals. Nothing
// is allocated after creation.
#include "Runtime/navigation/core/NavMeshTypes.h"

enum : uint32_t
{
    NodeParentMask = 0x3fffffffu,
    NodeOpen = 0x40000000u,
    NodeClosed = 0x80000000u,
};

struct dtSearchNode
{
    float pos[3]; // where the search enters the polygon; the edge search keeps an edge tag in pos[0]
    float cost;
    float total;
    uint32_t parentAndFlags; // parent index (pool index + 1, 0 = none) | NodeOpen | NodeClosed
    dtPolygonRef id;

    uint32_t parent() const { return parentAndFlags & NodeParentMask; }
    void setParent(uint32_t index)
    {
        parentAndFlags = (parentAndFlags & ~NodeParentMask) | (index & NodeParentMask);
    }
    int edgeTag() const;
    void setEdgeTag(int tag);
};

uint32_t HashPolygonRef(dtPolygonRef ref);

class dtSearchNodePool
{
public:
    dtSearchNodePool() = default;
    ~dtSearchNodePool() { destroy(); }
    dtSearchNodePool(const dtSearchNodePool&) = delete;
    dtSearchNodePool& operator=(const dtSearchNodePool&) = delete;

    // Capacity below 65535; hash size a power of two. False when allocation fails.
    bool create(int capacity, int hashSize);
    void destroy();
    void clear();
    dtSearchNode* find(dtPolygonRef ref) const;
    // The node of the reference, a fresh one when it has none; null when the pool is full.
    dtSearchNode* acquire(dtPolygonRef ref);
    uint32_t indexOf(const dtSearchNode* node) const
    {
        return node != nullptr ? uint32_t(node - m_Nodes) + 1 : 0;
    }
    dtSearchNode* nodeAt(uint32_t index) const { return index != 0 ? &m_Nodes[index - 1] : nullptr; }
    int capacity() const { return m_Capacity; }
    int hashSize() const { return m_HashSize; }
    // Walks the held nodes bucket by bucket: node numbers from 0, -1 at the end of a bucket.
    int bucketFirst(int bucket) const;
    int bucketNext(int node) const;
    int nodeCount() const { return m_NodeCount; }

private:
    dtSearchNode* m_Nodes = nullptr;
    uint16_t* m_Heads = nullptr;
    uint16_t* m_Next = nullptr;
    int m_Capacity = 0;
    int m_HashSize = 0;
    int m_NodeCount = 0;
};

class dtOpenHeap
{
public:
    dtOpenHeap() = default;
    ~dtOpenHeap() { destroy(); }
    dtOpenHeap(const dtOpenHeap&) = delete;
    dtOpenHeap& operator=(const dtOpenHeap&) = delete;

    bool create(int capacity);
    void destroy();
    void clear() { m_Size = 0; }
    bool empty() const { return m_Size == 0; }
    int size() const { return m_Size; }
    dtSearchNode* at(int slot) const { return m_Heap[slot]; }
    void push(dtSearchNode* node);
    dtSearchNode* pop();
    // Restores the order after the node's total decreased; nothing when the node is not held.
    void modify(dtSearchNode* node);

private:
    void siftUp(int i, dtSearchNode* node);
    void siftDown(int i, dtSearchNode* node);

    dtSearchNode** m_Heap = nullptr;
    int m_Capacity = 0;
    int m_Size = 0;
};

// Opens the reference's node with key `cost` or lowers the key of its open node; closed nodes
// and keys that are not strictly lower are left alone, as is a full pool.
void pushOrLower(dtSearchNodePool& pool, dtOpenHeap& heap, dtPolygonRef ref, float cost, dtSearchNode* parent,
                 int tag);
