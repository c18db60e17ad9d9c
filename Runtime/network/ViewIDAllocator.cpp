/*
 * Keeps account of view-id batches for both roles. The allocating side records an owner per batch,
 * the receiving side lists the batches it was given, and either adds the ids to a list of free
 * ranges that TakeID draws from. The batch size turns an id into its batch by division, so it has
 * to stay the same between two resets; Reset drops all batches along with the old size.
 */
#include "Runtime/network/ViewIDAllocator.h"

#include <algorithm>

void ViewIDBatchAllocator::Reset(int batchSize, int minimumAvailable, int serverPlayer, int clientPlayer)
{
    m_BatchSize = batchSize;
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayer = serverPlayer;
    m_ClientPlayer = clientPlayer;
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_Available.clear();
    m_Requested = 0;
}

// The sum is done in 64 bits so that a large batch index can't wrap and seem to fit. Batch 2 of
// size 50 ends at 3 × 50 − 1 = 149.
bool ViewIDBatchAllocator::BatchFits(uint32_t batch) const
{
    if (m_BatchSize <= 0)
        return false;
    const uint64_t last = (static_cast<uint64_t>(batch) + 1) * static_cast<uint64_t>(m_BatchSize) - 1;
    return last <= kMaxAllocatedViewID;
}

// The new index is the table's length, so entries must never be removed. This only records the
// owner; the ids become available here through AddOwnBatch.
int ViewIDBatchAllocator::AllocateBatch(int player)
{
    const uint32_t batch = static_cast<uint32_t>(m_BatchOwners.size());
    if (!BatchFits(batch))
        return -1;
    m_BatchOwners.push_back(player);
    return static_cast<int>(batch);
}

void ViewIDBatchAllocator::AddOwnBatch(uint32_t batch)
{
    if (!BatchFits(batch))
        return;
    const uint32_t size = static_cast<uint32_t>(m_BatchSize);
    // Id 0 is left out: with size 50, batch 0 gives ids 1 to 49 and batch 2 gives 100 to 149.
    if (batch == 0)
        m_Available.push_back(Range{1, size - 1});
    else
        m_Available.push_back(Range{batch * size, size});
}

void ViewIDBatchAllocator::AddReceivedBatch(uint32_t batch)
{
    if (!BatchFits(batch))
        return;
    // Remembered so that Owner can tell this peer's own ids from the others.
    m_ReceivedBatches.push_back(batch);
    const uint32_t size = static_cast<uint32_t>(m_BatchSize);
    // Id 0 stays unassigned even when a server hands out batch 0.
    m_Available.push_back(batch == 0 ? Range{1, size - 1} : Range{batch * size, size});
}

int ViewIDBatchAllocator::GetAvailableCount() const
{
    // Summed in 64 bits and capped at the largest int on return.
    int64_t count = 0;
    for (const Range& r : m_Available)
        count += r.count;
    return static_cast<int>(std::min<int64_t>(count, 0x7FFFFFFF));
}

int ViewIDBatchAllocator::BatchesToRequest() const
{
    if (m_BatchSize <= 0)
        return 0;
    const int64_t available =
        static_cast<int64_t>(GetAvailableCount()) + static_cast<int64_t>(m_BatchSize) * m_Requested;
    if (available >= m_MinimumAvailable)
        return 0;
    // Division rounded up. With a minimum of 100, size 50 and nothing at hand or on its way, 99 /
    // 50 + 1 = 2 batches; with 30 ids left and one batch requested, 80 count as available and 19 /
    // 50 + 1 = 1.
    return static_cast<int>((m_MinimumAvailable - available - 1) / m_BatchSize + 1);
}

NetworkViewID ViewIDBatchAllocator::TakeID()
{
    if (m_Available.empty())
        return NetworkViewID::Unassigned();
    Range& front = m_Available.front();
    const NetworkViewID id = NetworkViewID::Allocated(front.first);
    ++front.first;
    // A used-up range leaves the list at once, so the next call starts with the range added after
    // it.
    if (--front.count == 0)
        m_Available.erase(m_Available.begin());
    return id;
}

int ViewIDBatchAllocator::Owner(const NetworkViewID& id) const
{
    if (id.type == NetworkViewID::kSceneID)
        return m_ServerPlayer;
    if (m_BatchSize <= 0)
        return -1;
    const uint32_t batch = id.id / static_cast<uint32_t>(m_BatchSize);
    // A peer that has received batches knows only its own, so it credits all other allocated ids
    // to the server. With size 50, id 120 is in batch 2 and belongs to the client player if batch
    // 2 was received.
    if (!m_ReceivedBatches.empty())
        return std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end()
                   ? m_ClientPlayer
                   : m_ServerPlayer;
    return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
}

int ViewIDBatchAllocator::BatchesOwnedBy(int player) const
{
    return static_cast<int>(std::count(m_BatchOwners.begin(), m_BatchOwners.end(), player));
}

// Owners are overwritten, not erased, because a batch is found by its position in the table.
void ViewIDBatchAllocator::ReleaseBatchesOf(int player)
{
    // Released batches are not handed out again: objects of the player may still carry their ids.
    std::replace(m_BatchOwners.begin(), m_BatchOwners.end(), player, -1);
}
