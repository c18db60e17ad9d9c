#pragma once
// View-id batches: the server hands out batches of ids to each peer, so every peer can make ids
// that are unique across the session without asking each time. Batch b covers ids b × size to
// (b + 1) × size − 1; id 0 is never handed out. No batch is made whose ids lack a compact form.
#include <cstdint>
#include <vector>

#include "Runtime/network/NetworkViewID.h"

class ViewIDBatchAllocator
{
public:
    void Reset(int batchSize, int minimumAvailable, int serverPlayer, int clientPlayer);
    void SetMinimumAvailable(int minimum) { m_MinimumAvailable = minimum; }

    // The new batch's index, or -1 when its ids would have no compact form.
    int AllocateBatch(int player);
    void AddOwnBatch(uint32_t batch);
    void AddReceivedBatch(uint32_t batch);
    // Batches to ask for so that the minimum stays available, counting those on their way.
    int BatchesToRequest() const;
    void AddRequested(int count) { m_Requested += count; }
    void BatchArrived() { m_Requested = m_Requested > 0 ? m_Requested - 1 : 0; }
    // The next id, or the unassigned one when none is left.
    NetworkViewID TakeID();
    // A scene id belongs to the server; -1 for a batch never allocated.
    int Owner(const NetworkViewID& id) const;
    // Batches allocated in a player's name.
    int BatchesOwnedBy(int player) const;
    // A departed player's batches belong to nobody from then on.
    void ReleaseBatchesOf(int player);

    int GetBatchSize() const { return m_BatchSize; }
    int GetAvailableCount() const;
    int GetRequested() const { return m_Requested; }

private:
    struct Range
    {
        uint32_t first;
        uint32_t count;
    };
    bool BatchFits(uint32_t batch) const;

    std::vector<int> m_BatchOwners;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<Range> m_Available;
    int m_BatchSize = 50;
    int m_MinimumAvailable = 100;
    int m_Requested = 0;
    int m_ClientPlayer = -1;
    int m_ServerPlayer = 0;
};
