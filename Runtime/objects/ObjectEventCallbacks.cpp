/*
 * Keeps each object's event callbacks as a singly linked list headed by m_EventCallbacks, with
 * nodes drawn from one shared pool. The pool is made by the start-up registration or by the first
 * callback added, whichever comes first, and goes at clean-up. Adding pushes at the head, so
 * invoking runs the newest callback first; removal and lookup match on function and user data
 * together.
 */
#include "Runtime/objects/ObjectEventCallbacks.h"

#include <new>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/registries/StartupCleanup.h"

namespace
{
MemoryPool* s_EventManager = nullptr;

StartupCleanupRegistration s_EventManagerRegistration(CreateEventManager, DestroyEventManager);
} // namespace

void CreateEventManager()
{
    // Start-up and first use both come here, so a later call must keep the pool that existing
    // nodes came from.
    if (s_EventManager != nullptr)
        return;
    void* storage =
        MallocWithLabel(sizeof(MemoryPool), alignof(MemoryPool), kMemManager, 0, __FILE__, __LINE__);
    if (storage != nullptr)
        s_EventManager =
            new (storage) MemoryPool(false, "EventManager", sizeof(EventCallbackNode), 4096, kMemPoolAlloc);
}

void DestroyEventManager()
{
    if (s_EventManager == nullptr)
        return;
    // The pool was built by placement new in labelled memory, so destructor and free are separate
    // steps, under the same label.
    s_EventManager->~MemoryPool();
    FreeWithLabel(s_EventManager, kMemManager);
    s_EventManager = nullptr;
}

MemoryPool& GetEventManager()
{
    CreateEventManager();
    return *s_EventManager;
}

// Gives every node back to the pool. Once the pool is gone (shut-down) its chunks went with it,
// so the nodes are not walked at all.
void FreeEventCallbackList(EventCallbackNode*& head)
{
    EventCallbackNode* node = head;
    // Cleared before the pool check, so the caller's list ends up empty even when no node can be
    // given back.
    head = nullptr;
    if (s_EventManager == nullptr)
        return;
    while (node != nullptr)
    {
        EventCallbackNode* next = node->next;
        s_EventManager->Deallocate(node);
        node = next;
    }
}

void Object::AddEventCallback(ObjectEventCallback callback, void* userData)
{
    if (callback == nullptr)
        return;
    void* block = GetEventManager().AllocateBlock();
    if (block == nullptr)
        return;
    EventCallbackNode* node = static_cast<EventCallbackNode*>(block);
    node->userData = userData;
    node->callback = callback;
    node->next = m_EventCallbacks;
    m_EventCallbacks = node;
}

void Object::RemoveEventCallback(ObjectEventCallback callback, void* userData)
{
    // The link is the pointer that leads to the node, either the head or a next field, so
    // unlinking the first node needs no special case. One match is removed per call: a pair added
    // twice needs two removals.
    for (EventCallbackNode** link = &m_EventCallbacks; *link != nullptr; link = &(*link)->next)
    {
        EventCallbackNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            if (s_EventManager != nullptr)
                s_EventManager->Deallocate(node);
            return;
        }
    }
}

bool Object::HasEventCallback(ObjectEventCallback callback, void* userData) const
{
    for (const EventCallbackNode* node = m_EventCallbacks; node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEventCallbacks(int eventKind)
{
    EventCallbackNode* node = m_EventCallbacks;
    while (node != nullptr)
    {
        // Read first: the callback may remove its own node.
        EventCallbackNode* next = node->next;
        node->callback(node->userData, this, eventKind);
        node = next;
    }
}
