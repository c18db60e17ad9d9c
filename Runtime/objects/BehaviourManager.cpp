#include "Runtime/objects/BehaviourManager.h"

#include <new>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/objects/Behaviour.h"

// One execution order's behaviours.
struct BehaviourOrderLists
{
    BaseBehaviourManager* manager;
    int executionOrder;
    DynamicArray<BehaviourSlot> active;
    DynamicArray<BehaviourSlot> pending;
    uint32_t activeHoles;
    uint32_t pendingHoles;
    // Above 0 while a pass walks `active`: its slots must not move then.
    int passDepth;

    BehaviourOrderLists(BaseBehaviourManager* owner, int order)
        : manager(owner), executionOrder(order), active(kMemManager), pending(kMemManager), activeHoles(0),
          pendingHoles(0), passDepth(0)
    {
    }
};

namespace
{
// Holes pile up in an array that no pass closes (the fixed manager while paused, an order
// whose behaviours come and go): past this many, and past half the array, it closes at once.
const uint32_t kMinHolesToCompact = 32;
// How many slots ahead a pass starts loading a behaviour.
const uint32_t kPrefetchDistance = 4;

// Moves the behaviours down over the holes, keeping their order, and tells the moved nodes.
void CloseHoles(DynamicArray<BehaviourSlot>& slots, uint32_t& holes)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < slots.Size(); ++i)
    {
        const BehaviourSlot slot = slots[i];
        if (slot.behaviour == nullptr)
            continue;
        if (kept != i)
        {
            slots[kept] = slot;
            slot.node->slot = kept;
        }
        ++kept;
    }
    slots.ResizeFill(kept, BehaviourSlot());
    holes = 0;
}

void CutLoose(DynamicArray<BehaviourSlot>& slots)
{
    for (const BehaviourSlot& slot : slots)
    {
        if (slot.behaviour != nullptr)
            slot.node->lists = nullptr;
    }
    slots.Clear();
}

BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;

template <class T> void CreateManager(T*& manager)
{
    if (manager != nullptr)
        return;
    void* storage = MallocWithLabel(sizeof(T), alignof(T), kMemManager, 0, __FILE__, __LINE__);
    if (storage != nullptr)
        manager = new (storage) T();
}

template <class T> void DestroyManager(T*& manager)
{
    if (manager == nullptr)
        return;
    manager->~T();
    FreeWithLabel(manager, kMemManager);
    manager = nullptr;
}
} // namespace

void BehaviourManagerNode::LeaveManager()
{
    BehaviourOrderLists& owner = *lists;
    DynamicArray<BehaviourSlot>& slots = pending ? owner.pending : owner.active;
    uint32_t& holes = pending ? owner.pendingHoles : owner.activeHoles;
    slots[slot] = BehaviourSlot();
    ++holes;
    lists = nullptr;
    --owner.manager->m_BehaviourCount;
    if (holes >= kMinHolesToCompact && holes * 2 >= slots.Size() && (pending || owner.passDepth == 0))
        CloseHoles(slots, holes);
}

BaseBehaviourManager::BaseBehaviourManager() : m_Orders(kMemManager), m_BehaviourCount(0) {}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (BehaviourOrderLists* lists : m_Orders)
    {
        CutLoose(lists->active);
        CutLoose(lists->pending);
        lists->~BehaviourOrderLists();
        FreeWithLabel(lists, kMemManager);
    }
    m_Orders.Clear();
    m_BehaviourCount = 0;
}

BehaviourOrderLists* BaseBehaviourManager::GetOrCreateLists(int executionOrder)
{
    // Few distinct orders: a binary search over a small sorted array.
    uint32_t low = 0;
    uint32_t high = m_Orders.Size();
    while (low < high)
    {
        const uint32_t middle = (low + high) / 2;
        if (m_Orders[middle]->executionOrder < executionOrder)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < m_Orders.Size() && m_Orders[low]->executionOrder == executionOrder)
        return m_Orders[low];

    void* storage = MallocWithLabel(sizeof(BehaviourOrderLists), alignof(BehaviourOrderLists), kMemManager, 0,
                                    __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    BehaviourOrderLists* lists = new (storage) BehaviourOrderLists(this, executionOrder);
    if (!m_Orders.PushBack(lists))
    {
        lists->~BehaviourOrderLists();
        FreeWithLabel(lists, kMemManager);
        return nullptr;
    }
    for (uint32_t i = m_Orders.Size() - 1; i > low; --i)
        m_Orders[i] = m_Orders[i - 1];
    m_Orders[low] = lists;
    return lists;
}

void BaseBehaviourManager::QueueBehaviour(BehaviourManagerNode& node, int executionOrder)
{
    BehaviourOrderLists* lists = GetOrCreateLists(executionOrder);
    node.Unlink();
    if (lists == nullptr)
        return;
    const uint32_t slot = lists->pending.Size();
    if (!lists->pending.PushBack(BehaviourSlot{node.behaviour, &node}))
        return;
    node.lists = lists;
    node.slot = slot;
    node.pending = true;
    ++m_BehaviourCount;
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourManagerNode& node)
{
    node.Unlink();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (BehaviourOrderLists* lists : m_Orders)
    {
        DynamicArray<BehaviourSlot>& pending = lists->pending;
        if (pending.Empty())
            continue;
        DynamicArray<BehaviourSlot>& active = lists->active;
        active.Reserve(active.Size() + pending.Size() - lists->pendingHoles);
        for (const BehaviourSlot& slot : pending)
        {
            if (slot.behaviour == nullptr)
                continue;
            const uint32_t index = active.Size();
            if (active.PushBack(slot))
            {
                slot.node->slot = index;
                slot.node->pending = false;
            }
            else
            {
                // Out of memory (reported by the array): the behaviour drops out of the manager.
                slot.node->lists = nullptr;
                --m_BehaviourCount;
            }
        }
        pending.Clear();
        lists->pendingHoles = 0;
    }
}

template <void (Behaviour::*Operation)()> void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    for (uint32_t order = 0; order < m_Orders.Size(); ++order)
    {
        BehaviourOrderLists* lists = m_Orders[order];
        // Behaviours queued during the pass go to `pending`, so the count holds; one that leaves
        // before its turn leaves a hole that is skipped.
        const uint32_t count = lists->active.Size();
        ++lists->passDepth;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Re-read each time: a call may grow the array (an integration inside the pass).
            const BehaviourSlot* slots = lists->active.Data();
            // Behaviours lie scattered on the heap: start loading a later one's state now.
            if (i + kPrefetchDistance < count)
                __builtin_prefetch(slots[i + kPrefetchDistance].behaviour);
            if (Behaviour* behaviour = slots[i].behaviour)
                (behaviour->*Operation)();
        }
        --lists->passDepth;
        if (lists->activeHoles != 0 && lists->passDepth == 0)
            CloseHoles(lists->active, lists->activeHoles);
        // Orders first used during the pass are inserted before or after this one; records are
        // never removed, so this one is still at or after its old index.
        while (m_Orders[order] != lists)
            ++order;
    }
}

void BehaviourManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

void FixedBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::FixedUpdate>();
}

void LateBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::LateUpdate>();
}

void UpdateManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

VELTO_FRAME_CODE BehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}

VELTO_FRAME_CODE FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}

VELTO_FRAME_CODE LateBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}

VELTO_FRAME_CODE UpdateManager& GetUpdateManager()
{
    return *s_UpdateManager;
}

VELTO_FRAME_CODE bool BehaviourManagersExist()
{
    return s_BehaviourManager != nullptr;
}

void CreateBehaviourManagers()
{
    CreateManager(s_BehaviourManager);
    CreateManager(s_FixedBehaviourManager);
    CreateManager(s_LateBehaviourManager);
    CreateManager(s_UpdateManager);
}

void DestroyBehaviourManagers()
{
    DestroyManager(s_BehaviourManager);
    DestroyManager(s_FixedBehaviourManager);
    DestroyManager(s_LateBehaviourManager);
    DestroyManager(s_UpdateManager);
}
