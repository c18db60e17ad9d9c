/*
 * Runs queued path searches a few expansions at a time on one shared query object. A request
 * occupies a slot and is known by its handle; updatePathRequests works on the slot at m_Head and
 * stays there while a search outlasts the budget, and the caller polls the status and then takes
 * the result. A handle of 0 marks a free slot, and a status of 0 a request whose search has not
 * begun.
 */
#include "Runtime/navigation/crowd/PathRequestQueue.h"

#include <algorithm>
#include <cstring>
#include <new>

SearchTreeSnapshot* createSearchTreeSnapshot()
{
    // The object is built in place on dtAlloc memory, so it must be ended by
    // destroySearchTreeSnapshot, which runs the destructor and then frees the block, and not by
    // delete.
    void* memory = dtAlloc(sizeof(SearchTreeSnapshot));
    return memory != nullptr ? new (memory) SearchTreeSnapshot() : nullptr;
}

void destroySearchTreeSnapshot(SearchTreeSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;
    snapshot->~SearchTreeSnapshot();
    dtFree(snapshot);
}

bool dtPathRequestQueue::init(int maxPath, int maxNodes, const dtNavMesh* mesh)
{
    // Releasing first lets init be called again for another mesh; after a failed init m_Query is
    // null and queuePathRequest answers 0.
    release();
    if (maxPath <= 0 || mesh == nullptr)
        return false;
    m_Query = createNavMeshQuery(mesh, maxNodes);
    if (m_Query == nullptr)
        return false;
    m_Mesh = mesh;
    m_MaxPath = maxPath;
    for (Slot& slot : m_Slots)
    {
        slot.path = static_cast<dtPolygonRef*>(dtAlloc(sizeof(dtPolygonRef) * size_t(maxPath)));
        if (slot.path == nullptr)
        {
            release();
            return false;
        }
    }
    return true;
}

void dtPathRequestQueue::release()
{
    for (Slot& slot : m_Slots)
    {
        dtFree(slot.path);
        destroySearchTreeSnapshot(slot.snapshot);
        // Resetting the slot drops the freed pointers, so a later release, such as the
        // destructor's, does not free them twice.
        slot = Slot();
    }
    if (m_Query != nullptr)
        destroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    m_Mesh = nullptr;
    m_MaxPath = 0;
    m_Head = 0;
}

uint32_t dtPathRequestQueue::queuePathRequest(dtPolygonRef startRef, dtPolygonRef endRef,
                                              const float* startPos, const float* endPos,
                                              const dtQueryFilter* filter, bool debug)
{
    if (m_Query == nullptr)
        return 0;
    for (Slot& slot : m_Slots)
    {
        if (slot.handle != 0)
            continue;
        slot.handle = m_NextHandle;
        // The counter wraps from 0xFFFFFFFF to 1, because 0 means a free slot.
        m_NextHandle = m_NextHandle == 0xFFFFFFFFu ? 1u : m_NextHandle + 1u;
        std::memcpy(slot.startPos, startPos, sizeof(slot.startPos));
        std::memcpy(slot.endPos, endPos, sizeof(slot.endPos));
        slot.startRef = startRef;
        slot.endRef = endRef;
        // The slot keeps its own copy of the filter, since the search reads it over several
        // updates.
        slot.filter = filter != nullptr ? *filter : dtQueryFilter();
        slot.status = 0;
        slot.count = 0;
        slot.keepAlive = 0;
        slot.debug = debug;
        // A snapshot that was not taken stays in the slot after its request ends, so it is freed
        // when the slot is used again.
        destroySearchTreeSnapshot(slot.snapshot);
        slot.snapshot = nullptr;
        return slot.handle;
    }
    return 0;
}

void dtPathRequestQueue::updatePathRequests(int budget)
{
    if (m_Query == nullptr)
        return;
    for (int step = 0; step < MaxSlots; ++step)
    {
        // The mask turns the running head into a slot index and works because MaxSlots is a power
        // of two.
        Slot& slot = m_Slots[m_Head & (MaxSlots - 1)];
        if (slot.handle == 0)
        {
            ++m_Head;
            continue;
        }
        if ((slot.status & (StatusSuccess | StatusFailure)) != 0)
        {
            // A finished result survives two visits and is dropped on the third, when keepAlive
            // reaches 3.
            if (++slot.keepAlive > KeepAlive)
            {
                slot.handle = 0;
                slot.status = 0;
            }
            ++m_Head;
            continue;
        }
        if (slot.status == 0)
        {
            slot.status = m_Query->beginPathSearch(slot.startRef, slot.endRef, slot.startPos, slot.endPos,
                                                   &slot.filter);
            // The stamp is read as the search begins, so a mesh change during the search leaves
            // the result with an older stamp than the mesh.
            slot.stamp = m_Mesh->m_ChangeStamp;
        }
        if ((slot.status & StatusInProgress) != 0)
        {
            int done = 0;
            slot.status = m_Query->stepPathSearch(budget, &done);
            // With a budget of 100, a search that ends after 60 expansions leaves 40 for the next
            // slot.
            budget -= done;
        }
        if ((slot.status & StatusSuccess) != 0)
        {
            slot.status = m_Query->endPathSearch(slot.path, &slot.count, m_MaxPath);
            // The node pool belongs to the shared query, so it is copied before another request
            // begins a search there.
            if (slot.debug && m_Query->mainPool() != nullptr)
            {
                if (slot.snapshot == nullptr)
                    slot.snapshot = createSearchTreeSnapshot();
                if (slot.snapshot != nullptr)
                    slot.snapshot->capture(*m_Query->mainPool(), slot.startRef, slot.endRef, slot.startPos,
                                           slot.endPos);
            }
        }
        // Leaving without moving the head makes the next update resume this same search.
        if (budget <= 0)
            break;
        ++m_Head;
    }
}

dtPathRequestQueue::Slot* dtPathRequestQueue::findSlot(uint32_t handle)
{
    // Free slots hold handle 0, so looking for 0 would find one of them.
    if (handle == 0)
        return nullptr;
    for (Slot& slot : m_Slots)
    {
        if (slot.handle == handle)
            return &slot;
    }
    return nullptr;
}

const dtPathRequestQueue::Slot* dtPathRequestQueue::findSlot(uint32_t handle) const
{
    return const_cast<dtPathRequestQueue*>(this)->findSlot(handle);
}

dtResult dtPathRequestQueue::pathRequestStatus(uint32_t handle) const
{
    const Slot* slot = findSlot(handle);
    return slot != nullptr ? slot->status : StatusFailure;
}

dtResult dtPathRequestQueue::takePathResult(uint32_t handle, dtPolygonRef* path, int* count, uint32_t* stamp,
                                            int maximum, SearchTreeSnapshot** snapshot)
{
    Slot* slot = findSlot(handle);
    if (slot == nullptr)
        return StatusFailure;
    slot->handle = 0;
    slot->status = 0;
    // A path longer than the caller's array is cut to its first refs: 12 polygons with a maximum
    // of 8 give 8.
    const int n = std::max(0, std::min(slot->count, maximum));
    if (n > 0)
        std::memcpy(path, slot->path, sizeof(dtPolygonRef) * size_t(n));
    if (count != nullptr)
        *count = n;
    if (stamp != nullptr)
        *stamp = slot->stamp;
    if (snapshot != nullptr)
    {
        *snapshot = slot->snapshot;
        slot->snapshot = nullptr;
    }
    return StatusSuccess;
}

void dtPathRequestQueue::invalidateRequestStamp(uint32_t handle)
{
    Slot* slot = findSlot(handle);
    // Only a running search needs this: a waiting one gets its stamp when it begins.
    if (slot != nullptr && (slot->status & StatusInProgress) != 0)
        slot->stamp = 0;
}
