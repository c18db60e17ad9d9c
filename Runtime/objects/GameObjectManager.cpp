/*
 * Keeps the two circular lists that game object nodes are linked into, and makes or frees their
 * one shared owner on request. An empty list is a sentinel that points at itself, so linking and
 * walking need no null tests.
 */
#include "Runtime/objects/GameObjectManager.h"

#include <new>

#include "Runtime/core/memory/MemoryManager.h"

namespace
{
GameObjectManager* s_GameObjectManager = nullptr;

void MakeSentinel(GameObjectManager::Node& head)
{
    head.previous = &head;
    head.next = &head;
    head.owner = nullptr;
}

// Nulls the links of each node, so that IsLinked reports false once the lists are gone. The next
// pointer is read before it is cleared.
void UnlinkAll(GameObjectManager::Node& head)
{
    GameObjectManager::Node* node = head.next;
    while (node != &head)
    {
        GameObjectManager::Node* next = node->next;
        node->previous = nullptr;
        node->next = nullptr;
        node = next;
    }
    MakeSentinel(head);
}
} // namespace

GameObjectManager::GameObjectManager()
{
    MakeSentinel(m_Tagged);
    MakeSentinel(m_Untagged);
}

GameObjectManager::~GameObjectManager()
{
    UnlinkAll(m_Tagged);
    UnlinkAll(m_Untagged);
}

void GameObjectManager::Append(Node& list, Node& node)
{
    // Leaving its present list first keeps a node in one list at a time.
    node.Unlink();
    node.previous = list.previous;
    node.next = &list;
    list.previous->next = &node;
    list.previous = &node;
}

void CreateGameObjectManager()
{
    if (s_GameObjectManager != nullptr)
        return;
    void* storage = MallocWithLabel(sizeof(GameObjectManager), alignof(GameObjectManager), kMemBaseObject, 0,
                                    __FILE__, __LINE__);
    if (storage != nullptr)
        s_GameObjectManager = new (storage) GameObjectManager();
}

void DestroyGameObjectManager()
{
    if (s_GameObjectManager == nullptr)
        return;
    // The object was built by placement new in labelled memory, so its destructor is called by
    // hand before the block is freed.
    s_GameObjectManager->~GameObjectManager();
    FreeWithLabel(s_GameObjectManager, kMemBaseObject);
    s_GameObjectManager = nullptr;
}

GameObjectManager& GetGameObjectManager()
{
    if (s_GameObjectManager == nullptr)
        CreateGameObjectManager();
    // Without memory for the lists there is nothing sensible to link into; a static stand-in
    // keeps callers working.
    static GameObjectManager s_Fallback;
    return s_GameObjectManager != nullptr ? *s_GameObjectManager : s_Fallback;
}
