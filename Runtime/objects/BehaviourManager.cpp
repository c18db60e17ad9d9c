#include "Runtime/objects/BehaviourManager.h"

#include <new>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/Behaviour.h"

namespace
{
void InitializeHead(BehaviourListNode& head)
{
    head.previous = &head;
    head.next = &head;
}

bool IsEmptyList(const BehaviourListNode& head)
{
    return head.next == &head;
}

void PushBack(BehaviourListNode& head, BehaviourListNode& node)
{
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

// Moves every node of `from` to the end of `to` in constant time.
void SpliceToEnd(BehaviourListNode& from, BehaviourListNode& to)
{
    if (IsEmptyList(from))
        return;
    BehaviourListNode* first = from.next;
    BehaviourListNode* last = from.previous;
    first->previous = to.previous;
    to.previous->next = first;
    last->next = &to;
    to.previous = last;
    InitializeHead(from);
}

// Clears the links of every node in the list, then empties it.
void CutLoose(BehaviourListNode& head)
{
    BehaviourListNode* node = head.next;
    while (node != &head)
    {
        BehaviourListNode* next = node->next;
        node->previous = nullptr;
        node->next = nullptr;
        node = next;
    }
    InitializeHead(head);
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

BaseBehaviourManager::BaseBehaviourManager() {}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        Lists* lists = entry.second;
        CutLoose(lists->active);
        CutLoose(lists->pending);
        lists->~Lists();
        FreeWithLabel(lists, kMemManager);
    }
    m_Lists.clear();
}

BaseBehaviourManager::Lists* BaseBehaviourManager::GetOrCreateLists(int executionOrder)
{
    Lists*& lists = m_Lists[executionOrder];
    if (lists == nullptr)
    {
        void* storage = MallocWithLabel(sizeof(Lists), alignof(Lists), kMemManager, 0, __FILE__, __LINE__);
        if (storage == nullptr)
            return nullptr;
        lists = new (storage) Lists();
        InitializeHead(lists->active);
        InitializeHead(lists->pending);
    }
    return lists;
}

void BaseBehaviourManager::QueueBehaviour(BehaviourListNode& node, int executionOrder)
{
    Lists* lists = GetOrCreateLists(executionOrder);
    node.Unlink();
    if (lists != nullptr)
        PushBack(lists->pending, node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.Unlink();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        SpliceToEnd(entry.second->pending, entry.second->active);
}

template <void (Behaviour::*Operation)()> void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    // Map entries are never erased during a pass, so the iterator survives keys added meanwhile.
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourListNode& active = it->second->active;
        // The nodes still to visit wait in a list on the stack: a behaviour removed before its
        // turn simply leaves it, and each visited node is back in the active list before it runs.
        BehaviourListNode toVisit;
        InitializeHead(toVisit);
        SpliceToEnd(active, toVisit);
        while (!IsEmptyList(toVisit))
        {
            BehaviourListNode* node = toVisit.next;
            node->Unlink();
            PushBack(active, *node);
            // Behaviours lie scattered on the heap: start loading the next one's state now.
            if (toVisit.next != &toVisit)
                __builtin_prefetch(toVisit.next->behaviour);
            (node->behaviour->*Operation)();
        }
        CutLoose(toVisit);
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

BehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *s_UpdateManager;
}

bool BehaviourManagersExist()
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
