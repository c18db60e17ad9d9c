/*
 * Implements the copying and ownership of input events and the lifetime of the one queue that
 * holds them. Each event has its own heap copy of its command name, so events can be copied into
 * the queue and out again independently. The queue itself is built in labelled memory by a
 * registered start-up callback, or on first use by the reference getter, and the matching clean-up
 * destroys it.
 */
#include "Runtime/input/InputEvent.h"

#include <cstring>
#include <new>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/registries/StartupCleanup.h"

namespace
{
InputEventQueue* s_Queue = nullptr;

char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = strlen(name);
    char* copy = static_cast<char*>(MallocWithLabel(length + 1, 16, kMemInput, 0, __FILE__, __LINE__));
    memcpy(copy, name, length + 1);
    return copy;
}

void FreeName(char*& name)
{
    if (name != nullptr)
        FreeWithLabel(name, kMemInput);
    // Clearing the pointer makes a second call harmless and leaves the event with a valid empty
    // state.
    name = nullptr;
}

StartupCleanupRegistration s_QueueRegistration(&CreateInputEventQueue, &DestroyInputEventQueue, 0);
} // namespace

InputEvent::InputEvent()
    : type(kInputEventIgnore), mousePosition(), delta(), button(0), modifiers(0), pressure(0.0f),
      clickCount(0), character(0), keyCode(0), commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount),
      character(other.character), keyCode(other.keyCode), commandName(DuplicateName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    char* name = DuplicateName(other.commandName);
    FreeName(commandName);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

InputEvent::~InputEvent()
{
    FreeName(commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    // The copy is made before the old name is freed, so passing the event's own commandName works.
    char* copy = DuplicateName(name);
    FreeName(commandName);
    commandName = copy;
}

void InputEventQueue::Push(const InputEvent& event)
{
    if (event.type == kInputEventIgnore)
        return;
    m_Events.push_back(event);
}

bool InputEventQueue::Pop(InputEvent& event)
{
    if (m_Events.empty())
        return false;
    // The assignment duplicates the front event's name; it must come before pop_front, which
    // destroys that event and its copy.
    event = m_Events.front();
    m_Events.pop_front();
    return true;
}

// An index outside the queue is ignored, unlike in Get, which does not check.
void InputEventQueue::Erase(int index)
{
    if (index >= 0 && index < Size())
        m_Events.erase(m_Events.begin() + index);
}

InputEventQueue* GetInputEventQueuePtr()
{
    return s_Queue;
}

InputEventQueue& GetInputEventQueue()
{
    // Code that runs before the start-up callbacks (tests) still gets a queue.
    if (s_Queue == nullptr)
        CreateInputEventQueue();
    return *s_Queue;
}

void CreateInputEventQueue()
{
    if (s_Queue != nullptr)
        return;
    void* memory = MallocWithLabel(sizeof(InputEventQueue), 16, kMemInput, 0, __FILE__, __LINE__);
    s_Queue = new (memory) InputEventQueue();
}

void DestroyInputEventQueue()
{
    if (s_Queue == nullptr)
        return;
    // The object was built with placement new, so its destructor is called by hand before the
    // memory goes back under the same label. Resetting the pointer lets a later create build a new
    // queue.
    s_Queue->~InputEventQueue();
    FreeWithLabel(s_Queue, kMemInput);
    s_Queue = nullptr;
}
