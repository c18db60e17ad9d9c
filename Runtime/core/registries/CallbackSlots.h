#pragma once
// Groups of function slots that modules fill and that the player invokes at fixed points
// (group 0 after a level load, 2 when the previous level is unloaded, 5 after graphics start-up).

typedef void (*CallbackFunction)();

class CallbackSlots
{
public:
    enum
    {
        kGroupCount = 8,
        kSlotCount = 6,
    };

    constexpr CallbackSlots() : m_Slots() {}

    // Stores the function in the group's first empty slot; a full group drops it.
    void Add(int group, CallbackFunction function);
    // Clears every slot of the group that holds the function.
    void Remove(int group, CallbackFunction function);
    // Calls the filled slots in slot order.
    void Invoke(int group);
    void Clear(int group);

    CallbackFunction Get(int group, int slot) const;

private:
    CallbackFunction m_Slots[kGroupCount][kSlotCount];
};

CallbackSlots& GetCallbackTable();
