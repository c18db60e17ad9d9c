/*
 * Backs the graph searches with preallocated nodes and a queue of open ones. The pool finds a node
 * by hashing its polygon reference to a bucket and following 16-bit indexes; the heap holds
 * pointers into the pool's node array, which stays at one address until destroy, and orders them
 * by total. pushOrLower joins the two: it looks the reference up, then either lowers an open node
 * and moves it in the heap or acquires a fresh one and pushes it. Pool and heap must be cleared
 * together, or the heap keeps nodes that the pool hands out again.
 */
#include "Runtime/navigation/core/NavNodePool.h"

#include <cstring>

#include "Runtime/navigation/core/NavMesh.h"

namespace
{
// Ends a bucket chain. create keeps the capacity below this value, so no node index can equal it.
const uint16_t kNullNode = 0xffff;
} // namespace

int dtSearchNode::edgeTag() const
{
    // The tag's bits are copied, not converted, so every int survives the round trip; pos[0] is
    // not a usable coordinate while it holds a tag.
    int tag;
    std::memcpy(&tag, &pos[0], sizeof(tag));
    return tag;
}

void dtSearchNode::setEdgeTag(int tag)
{
    std::memcpy(&pos[0], &tag, sizeof(tag));
}

uint32_t HashPolygonRef(dtPolygonRef ref)
{
    uint32_t h = ~(ref * 32767u);
    h ^= h >> 10;
    h *= 9u;
    h ^= h >> 6;
    h += ~(h << 11);
    h ^= h >> 16;
    return h;
}

bool dtSearchNodePool::create(int capacity, int hashSize)
{
    destroy();
    // Buckets are picked by masking with hashSize - 1, which reaches every bucket only for a power
    // of two: 64 & 63 is 0 and passes, 48 & 47 is 32 and is refused.
    if (capacity < 1 || capacity >= 0xffff || hashSize < 1 || (hashSize & (hashSize - 1)) != 0)
        return false;
    m_Nodes = static_cast<dtSearchNode*>(dtAlloc(sizeof(dtSearchNode) * size_t(capacity)));
    m_Next = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * size_t(capacity)));
    m_Heads = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * size_t(hashSize)));
    if (m_Nodes == nullptr || m_Next == nullptr || m_Heads == nullptr)
    {
        destroy();
        return false;
    }
    std::memset(m_Nodes, 0, sizeof(dtSearchNode) * size_t(capacity));
    // Filling with 0xff bytes makes each 16-bit entry 0xffff, which is kNullNode.
    std::memset(m_Next, 0xff, sizeof(uint16_t) * size_t(capacity));
    std::memset(m_Heads, 0xff, sizeof(uint16_t) * size_t(hashSize));
    m_Capacity = capacity;
    m_HashSize = hashSize;
    m_NodeCount = 0;
    return true;
}

void dtSearchNodePool::destroy()
{
    dtFree(m_Nodes);
    dtFree(m_Next);
    dtFree(m_Heads);
    m_Nodes = nullptr;
    m_Next = nullptr;
    m_Heads = nullptr;
    m_Capacity = m_HashSize = m_NodeCount = 0;
}

void dtSearchNodePool::clear()
{
    // Emptying the buckets is enough: old nodes and m_Next entries become unreachable, and acquire
    // rewrites them before linking them in again.
    if (m_Heads != nullptr)
        std::memset(m_Heads, 0xff, sizeof(uint16_t) * size_t(m_HashSize));
    m_NodeCount = 0;
}

dtSearchNode* dtSearchNodePool::find(dtPolygonRef ref) const
{
    if (m_Heads == nullptr)
        return nullptr;
    for (uint16_t i = m_Heads[HashPolygonRef(ref) & uint32_t(m_HashSize - 1)]; i != kNullNode; i = m_Next[i])
    {
        if (m_Nodes[i].id == ref)
            return &m_Nodes[i];
    }
    return nullptr;
}

int dtSearchNodePool::bucketFirst(int bucket) const
{
    if (m_Heads == nullptr || bucket < 0 || bucket >= m_HashSize || m_Heads[bucket] == kNullNode)
        return -1;
    return m_Heads[bucket];
}

int dtSearchNodePool::bucketNext(int node) const
{
    if (node < 0 || node >= m_Capacity || m_Next[node] == kNullNode)
        return -1;
    return m_Next[node];
}

dtSearchNode* dtSearchNodePool::acquire(dtPolygonRef ref)
{
    if (m_Heads == nullptr)
        return nullptr;
    const uint32_t bucket = HashPolygonRef(ref) & uint32_t(m_HashSize - 1);
    for (uint16_t i = m_Heads[bucket]; i != kNullNode; i = m_Next[i])
    {
        if (m_Nodes[i].id == ref)
            return &m_Nodes[i];
    }
    if (m_NodeCount >= m_Capacity)
        return nullptr;
    // Nodes are handed out in array order and go back only through clear. pos keeps its old
    // contents, so the caller has to set what it reads.
    const uint16_t index = uint16_t(m_NodeCount++);
    dtSearchNode& node = m_Nodes[index];
    node.cost = 0.0F;
    node.total = 0.0F;
    node.parentAndFlags = 0;
    node.id = ref;
    m_Next[index] = m_Heads[bucket];
    m_Heads[bucket] = index;
    return &node;
}

bool dtOpenHeap::create(int capacity)
{
    destroy();
    if (capacity < 1)
        return false;
    m_Heap = static_cast<dtSearchNode**>(dtAlloc(sizeof(dtSearchNode*) * size_t(capacity + 1)));
    if (m_Heap == nullptr)
        return false;
    m_Capacity = capacity;
    m_Size = 0;
    return true;
}

void dtOpenHeap::destroy()
{
    dtFree(m_Heap);
    m_Heap = nullptr;
    m_Capacity = m_Size = 0;
}

void dtOpenHeap::siftUp(int i, dtSearchNode* node)
{
    while (i > 0)
    {
        const int parent = (i - 1) / 2;
        if (!(m_Heap[parent]->total > node->total))
            break;
        // Larger parents slide down into the gap and the node is written once at the end. Equal
        // totals stop the climb.
        m_Heap[i] = m_Heap[parent];
        i = parent;
    }
    m_Heap[i] = node;
}

void dtOpenHeap::siftDown(int i, dtSearchNode* node)
{
    // The gap first sinks to the bottom, pulling up the smaller child each time, and siftUp then
    // lifts the node to its place. Popping from totals 1, 3, 2, 5 sinks the gap to slot 2, where 5
    // stays, leaving 2, 3, 5.
    int child = 2 * i + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child]->total > m_Heap[child + 1]->total)
            ++child;
        m_Heap[i] = m_Heap[child];
        i = child;
        child = 2 * i + 1;
    }
    siftUp(i, node);
}

void dtOpenHeap::push(dtSearchNode* node)
{
    // Every node comes from a pool no larger than the heap; a full heap drops the push.
    if (m_Size >= m_Capacity)
        return;
    ++m_Size;
    siftUp(m_Size - 1, node);
}

dtSearchNode* dtOpenHeap::pop()
{
    if (m_Size == 0)
        return nullptr;
    dtSearchNode* top = m_Heap[0];
    --m_Size;
    if (m_Size > 0)
        siftDown(0, m_Heap[m_Size]);
    return top;
}

void dtOpenHeap::modify(dtSearchNode* node)
{
    for (int i = 0; i < m_Size; ++i)
    {
        if (m_Heap[i] == node)
        {
            siftUp(i, node);
            return;
        }
    }
}

void pushOrLower(dtSearchNodePool& pool, dtOpenHeap& heap, dtPolygonRef ref, float cost, dtSearchNode* parent,
                 int tag)
{
    if (dtSearchNode* node = pool.find(ref))
    {
        if ((node->parentAndFlags & NodeClosed) != 0 || cost >= node->total)
            return;
        // The total must be lowered before modify, which compares it with the parents' totals;
        // setParent keeps the NodeOpen bit.
        node->total = cost;
        node->setParent(pool.indexOf(parent));
        node->setEdgeTag(tag);
        heap.modify(node);
        return;
    }
    dtSearchNode* node = pool.acquire(ref);
    if (node == nullptr)
        return;
    node->total = cost;
    node->parentAndFlags = NodeOpen | pool.indexOf(parent);
    node->setEdgeTag(tag);
    heap.push(node);
}
