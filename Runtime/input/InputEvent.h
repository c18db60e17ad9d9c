#pragma once
// One discrete user-input occurrence or GUI pass, and the process-wide first-in first-out queue
// of them that the platform layer fills once per frame and the GUI drains. An event owns its
// command name: copies duplicate it. Main thread only; the queue has no lock.
#include <cstddef>
#include <cstdint>
#include <deque>

enum InputEventType
{
    kInputEventMouseDown = 0,
    kInputEventMouseUp = 1,
    kInputEventMouseMove = 2,
    kInputEventMouseDrag = 3,
    kInputEventKeyDown = 4,
    kInputEventKeyUp = 5,
    kInputEventScrollWheel = 6,
    kInputEventRepaint = 7,
    kInputEventLayout = 8,
    kInputEventIgnore = 11,
    kInputEventUsed = 12,
};

struct Vector2Pair
{
    float x;
    float y;
};

class InputEvent
{
public:
    // Type 11 (ignore) and every other field zero.
    InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Replaces the owned name with a copy of `name` (null clears it).
    void SetCommandName(const char* name);

    uint32_t type;
    Vector2Pair mousePosition; // GUI coordinates: pixels from the top left
    Vector2Pair delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    char* commandName; // owned, may be null
};

class InputEventQueue
{
public:
    // Appends a copy; an event of type 11 is dropped.
    void Push(const InputEvent& event);
    // False on an empty queue, leaving `event` alone; else the front event moves into it.
    bool Pop(InputEvent& event);
    void Clear() { m_Events.clear(); }
    int Size() const { return int(m_Events.size()); }
    // Front is 0; the index must be below Size.
    InputEvent& Get(int index) { return m_Events[size_t(index)]; }
    void Erase(int index);

private:
    std::deque<InputEvent> m_Events;
};

// Made by a start-up callback and destroyed by its clean-up; null outside that span.
InputEventQueue* GetInputEventQueuePtr();
// Made on first use when the start-up callback has not run yet.
InputEventQueue& GetInputEventQueue();
// The start-up and clean-up bodies (tests that run without the registry's start-up call these).
void CreateInputEventQueue();
void DestroyInputEventQueue();
