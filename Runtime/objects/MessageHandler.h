#pragma once
// Per-class message handlers and the frozen class-by-message table that dispatch reads.
// Life: numbered (GameObject::InitializeMessageIdentifiers), collecting handlers
// (GameObject::RegisterMessageCallback from class initialisers), frozen
// (GameObject::InitializeMessageHandlers), torn down by the GameObject class clean-up.
#include <cstdint>
#include <map>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/MessageIdentifiers.h"

class Object;

typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData* data);
typedef bool (*MessageQueryFunction)(Object* receiver, int messageID, MessageData* data);

struct ClassMessageHandlers
{
    ClassMessageHandlers() : handlers(kMemBaseObject), parameterClassIDs(kMemBaseObject) {}

    DynamicArray<MessageHandlerFunction> handlers; // by message id, null when none
    DynamicArray<int> parameterClassIDs;           // as given when the handler was registered
    MessageHandlerFunction scriptHandler = nullptr;
    MessageQueryFunction scriptQuery = nullptr;

    MessageHandlerFunction GetHandler(int messageID) const
    {
        return uint32_t(messageID) < handlers.Size() ? handlers[messageID] : nullptr;
    }
};

class MessageDispatchTable
{
public:
    MessageDispatchTable();

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    // Null for an id outside 0..count-1.
    const char* GetMessageName(int messageID) const;
    int GetMessageParameterClassID(int messageID) const;
    // The numbered copy; id -1 and a null name for an id out of range.
    EngineMessageId GetMessage(int messageID) const;
    // -1 when no numbered message has the name.
    int FindMessageID(const char* name) const;

    bool HasHandler(int classID, int messageID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return false;
        const uint32_t bit = uint32_t(classID) + uint32_t(messageID) * uint32_t(m_ClassCount);
        return (m_Handles[bit >> 5] >> (bit & 31)) & 1;
    }

    // The receiver's class handles the message (bit already tested by the caller).
    void Invoke(Object* receiver, int classID, int messageID, MessageData* data) const
    {
        const ClassMessageHandlers* entry = m_Classes[classID];
        MessageHandlerFunction handler = entry->GetHandler(messageID);
        if (handler == nullptr)
            handler = entry->scriptHandler;
        if (handler != nullptr)
            handler(receiver, messageID, data);
    }

    // Switches delivery of one message to one class off, or back on when the class handles it;
    // engine code that writes many transforms at once silences its own handlers this way.
    void SetHandlerBit(int classID, int messageID, bool enabled);

    // True when the class has its own handler, else what the script query says for messages
    // that go to scripts.
    bool WillHandle(Object* receiver, int classID, int messageID) const;

    // Numbering of a list of records (definition order): first definition wins, conflicts are
    // logged, ids are assigned by name and written back into every record of the list.
    void NumberMessages(EngineMessageId* const* records, int count);
    // Takes over the finalised per-class handlers (the array is left empty) and builds the bit table.
    void Freeze(DynamicArray<ClassMessageHandlers*>& classes);

    ~MessageDispatchTable();
    MessageDispatchTable(const MessageDispatchTable&) = delete;
    MessageDispatchTable& operator=(const MessageDispatchTable&) = delete;

private:
    DynamicArray<uint32_t> m_Handles;
    // Indexed by class id; a null entry is a class with no handlers.
    DynamicArray<ClassMessageHandlers*> m_Classes;
    int m_ClassCount;
    int m_MessageCount;
    DynamicArray<EngineMessageId> m_Messages;
    std::map<core::string, int> m_Names;
};

// Null before GameObject::InitializeMessageIdentifiers and after the clean-up.
MessageDispatchTable* GetMessageDispatchTablePtr();
// Only valid between start-up and clean-up.
MessageDispatchTable& GetMessageDispatchTable();
// Dispatch and queries are valid only once the table is frozen; before that they reach nobody.
bool IsMessageDispatchTableFrozen();
// The frozen table, or null: what dispatch reads.
extern const MessageDispatchTable* g_FrozenMessageDispatchTable;
inline const MessageDispatchTable* GetFrozenMessageDispatchTable()
{
    return g_FrozenMessageDispatchTable;
}

// Frees the table and the registration table (the GameObject class clean-up).
void CleanupMessageDispatchTable();
