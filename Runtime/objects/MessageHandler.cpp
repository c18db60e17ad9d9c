/*
 * Builds the table that maps engine messages to the handlers of each class and answers queries on
 * it. Setup has a fixed order: InitializeMessageIdentifiers creates the table and numbers the
 * messages, RegisterMessageCallback and RegisterAllMessagesHandler collect handlers per class, and
 * InitializeMessageHandlers adds inherited handlers and freezes the result. The file-level state
 * variable enforces that order: a registration outside the collecting phase is ignored. Collected
 * entries are owned by the registration array until Freeze moves them into the table, which
 * deletes them from then on. CleanupMessageDispatchTable drops everything and returns to the
 * start.
 */
#include "Runtime/objects/MessageHandler.h"

#include <cstring>
#include <map>
#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/GameObject.h"

// Null except between the end of InitializeMessageHandlers and the next cleanup, so a non-null
// value means a complete table.
const MessageDispatchTable* g_FrozenMessageDispatchTable = nullptr;

namespace
{
const int kMessageTableLabel = kMemBaseObject;

// Moves forward from one state to the next during setup; cleanup returns it to the first. Handlers
// can be registered in the collecting state alone, because they need message ids and must precede
// the freeze.
enum RegistryState
{
    kRegistryNotNumbered,
    kRegistryCollecting,
    kRegistryFrozen,
};

MessageDispatchTable* s_Table = nullptr;
RegistryState s_State = kRegistryNotNumbered;
// Handlers collected between numbering and finalisation, by class id; null entries are empty.
DynamicArray<ClassMessageHandlers*> s_Registration(kMessageTableLabel);
// Cached by HighestComponentClassID; -1 means not found yet. Cleanup resets it.
int s_HighestComponentClassID = -1;

// Orders map keys by their text. Without it a map of const char* would compare addresses, and
// equal names stored in two places would count as two messages. Names must not be null.
struct CStringLess
{
    // Bytes compared as unsigned; a prefix sorts first.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

void LogRegistryError(const std::string& text)
{
    LogMessage(text.c_str(), 0, "", __LINE__, 1);
}

ClassMessageHandlers* NewClassEntry()
{
    // Labelled raw memory plus placement new, so DeleteClassEntry has to run the destructor itself
    // and free with the same label.
    void* memory = MallocWithLabel(sizeof(ClassMessageHandlers), alignof(ClassMessageHandlers),
                                   kMessageTableLabel, 0, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) ClassMessageHandlers() : nullptr;
}

void DeleteClassEntry(ClassMessageHandlers* entry)
{
    if (entry == nullptr)
        return;
    entry->~ClassMessageHandlers();
    FreeWithLabel(entry, kMessageTableLabel);
}

// The array holds plain pointers, so the entries are deleted one by one before its storage goes.
void FreeClassEntries(DynamicArray<ClassMessageHandlers*>& entries)
{
    for (ClassMessageHandlers* entry : entries)
        DeleteClassEntry(entry);
    entries.FreeAndReset();
}

// Grows the table to count entries (new ones empty) or shrinks it, freeing what falls off.
void ResizeRegistration(uint32_t count)
{
    // Runs only when shrinking: from 10 entries to 7 it deletes entries 7, 8 and 9 before their
    // pointers are lost.
    for (uint32_t i = count; i < s_Registration.Size(); ++i)
        DeleteClassEntry(s_Registration[i]);
    if (count < s_Registration.Size())
        s_Registration.ResizeFill(count, nullptr);
    else
        s_Registration.ResizeFill(count, nullptr, true);
}

// The class id must lie within the array, so callers resize first. Returns null when the
// allocation fails, and the slot then stays empty.
ClassMessageHandlers* GetOrCreateRegistration(int classID)
{
    // A reference to the slot, so that the new entry is stored in the array as well as returned.
    ClassMessageHandlers*& entry = s_Registration[classID];
    if (entry == nullptr)
        entry = NewClassEntry();
    return entry;
}

// Keeps the handler and parameter arrays parallel, both indexed by message id. Never shrinks them;
// false means the slots could not be made and must not be written.
bool GrowHandlerSlots(ClassMessageHandlers& entry, uint32_t count)
{
    if (entry.handlers.Size() >= count)
        return true;
    return entry.handlers.ResizeFill(count, nullptr) && entry.parameterClassIDs.ResizeFill(count, 0);
}

int HighestComponentClassID()
{
    if (s_HighestComponentClassID < 0)
    {
        // Searches downwards, so the first match is the highest id.
        for (int classID = kClassIDRangeCount - 1; classID >= 0; --classID)
        {
            if (Object::IsDerivedFromClassID(classID, kClassIDComponent))
            {
                s_HighestComponentClassID = classID;
                break;
            }
        }
    }
    return s_HighestComponentClassID;
}
} // namespace

MessageDispatchTable::MessageDispatchTable()
    : m_Classes(kMessageTableLabel), m_ClassCount(0), m_MessageCount(0), m_Messages(kMessageTableLabel)
{
}

MessageDispatchTable::~MessageDispatchTable()
{
    FreeClassEntries(m_Classes);
}

const char* MessageDispatchTable::GetMessageName(int messageID) const
{
    // The unsigned comparison also rejects negative ids: -1 becomes 4294967295, which is beyond
    // the message count.
    if (uint32_t(messageID) >= uint32_t(m_MessageCount))
        return nullptr;
    return m_Messages[messageID].name;
}

int MessageDispatchTable::GetMessageParameterClassID(int messageID) const
{
    if (uint32_t(messageID) >= uint32_t(m_MessageCount))
        return 0;
    return m_Messages[messageID].parameterClassID;
}

EngineMessageId MessageDispatchTable::GetMessage(int messageID) const
{
    // There is no error result to return by value, so an id out of range yields a record with a
    // null name.
    if (uint32_t(messageID) >= uint32_t(m_MessageCount))
        return EngineMessageId(nullptr, 0, 0, nullptr, EngineMessageId::Unlisted());
    return m_Messages[messageID];
}

int MessageDispatchTable::FindMessageID(const char* name) const
{
    if (name == nullptr)
        return -1;
    std::map<core::string, int>::const_iterator it = m_Names.find(core::string(name));
    return it != m_Names.end() ? it->second : -1;
}

// Asks the class entry rather than the handler bits: a native handler settles it at once,
// otherwise the script handler decides, and only for messages that carry the send-to-scripts
// option.
bool MessageDispatchTable::WillHandle(Object* receiver, int classID, int messageID) const
{
    if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
        return false;
    const ClassMessageHandlers* entry = m_Classes[classID];
    if (entry == nullptr)
        return false;
    if (entry->GetHandler(messageID) != nullptr)
        return true;
    if (entry->scriptHandler != nullptr && m_Messages[messageID].HasOption(EngineMessageId::kSendToScripts))
    {
        // A script handler without a query takes every such message.
        if (entry->scriptQuery == nullptr)
            return true;
        // No message is being sent here, so the query gets a default-constructed MessageData.
        MessageData none;
        return entry->scriptQuery(receiver, messageID, &none);
    }
    return false;
}

// Gives ids in name order, so they don't depend on the order of the records: "B" and "A" passed in
// that order get 1 and 0. Conflicting duplicates are logged and numbering goes on.
void MessageDispatchTable::NumberMessages(EngineMessageId* const* records, int count)
{
    std::map<const char*, EngineMessageId*, CStringLess> byName;
    for (int i = 0; i < count; ++i)
    {
        EngineMessageId* record = records[i];
        if (record->HasOption(EngineMessageId::kDontNumber))
            continue;
        std::pair<std::map<const char*, EngineMessageId*, CStringLess>::iterator, bool> inserted =
            byName.insert(std::make_pair(record->name, record));
        if (inserted.second)
            continue;
        // The first definition stays.
        const EngineMessageId* first = inserted.first->second;
        const std::string conflict =
            std::string("There are conflicting definitions of the message: ") + record->name +
            ". The parameter of one message has to be the same across all definitions "
            "of that message.";
        if (first->parameterClassID != record->parameterClassID)
            LogRegistryError(conflict);
        if (first->scriptParameterTypeName != record->scriptParameterTypeName)
            LogRegistryError(conflict);
        if (first->options != record->options)
            LogRegistryError(std::string("There are conflicting options of the message: ") + record->name);
    }

    m_Messages.Clear();
    m_Names.clear();
    std::map<const char*, int, CStringLess> ids;
    int messageID = 0;
    for (const std::pair<const char* const, EngineMessageId*>& entry : byName)
    {
        // The table keeps its own copy at the index equal to its id, which lets the getters index
        // m_Messages directly.
        EngineMessageId copy = *entry.second;
        copy.messageID = messageID;
        m_Messages.PushBack(copy);
        m_Names[core::string(entry.first)] = messageID;
        ids[entry.first] = messageID;
        ++messageID;
    }
    m_MessageCount = int(m_Messages.Size());

    // Duplicates share the id of their name.
    for (int i = 0; i < count; ++i)
    {
        EngineMessageId* record = records[i];
        // Records that opt out of numbering keep -1, and RegisterMessageCallback ignores those.
        record->messageID = -1;
        if (record->HasOption(EngineMessageId::kDontNumber))
            continue;
        std::map<const char*, int, CStringLess>::const_iterator it = ids.find(record->name);
        if (it != ids.end())
            record->messageID = it->second;
    }
}

void MessageDispatchTable::SetHandlerBit(int classID, int messageID, bool enabled)
{
    if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
        return;
    const ClassMessageHandlers* entry = m_Classes[classID];
    // Enabling needs a native handler, own or inherited; a script handler alone isn't enough.
    // Clearing has no such condition.
    if (enabled && (entry == nullptr || entry->GetHandler(messageID) == nullptr))
        return;
    // One row of class bits per message. With 40 classes, class 5 and message 3 give bit 5 + 3 *
    // 40 = 125, which is bit 29 of word 3.
    const uint64_t bit = uint64_t(classID) + uint64_t(messageID) * uint64_t(m_ClassCount);
    if (enabled)
        m_Handles[size_t(bit >> 5)] |= 1u << (bit & 31);
    else
        m_Handles[size_t(bit >> 5)] &= ~(1u << (bit & 31));
}

// Takes over the entries in classes, then computes one bit per class and message. The messages
// must already be numbered, since their count sets the size of the bit array.
void MessageDispatchTable::Freeze(DynamicArray<ClassMessageHandlers*>& classes)
{
    FreeClassEntries(m_Classes);
    m_Classes = static_cast<DynamicArray<ClassMessageHandlers*>&&>(classes);
    m_ClassCount = int(m_Classes.Size());

    const uint64_t bitCount = uint64_t(m_ClassCount) * uint64_t(m_MessageCount);
    m_Handles.FreeAndReset();
    // Rounds up to whole 32-bit words: 40 classes and 10 messages make 400 bits, hence 13 words.
    m_Handles.ResizeFill(uint32_t((bitCount + 31) / 32), 0u);

    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const ClassMessageHandlers* entry = m_Classes[classID];
        if (entry == nullptr)
            continue;
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const EngineMessageId& message = m_Messages[messageID];
            const MessageHandlerFunction handler = entry->GetHandler(messageID);
            bool handles = handler != nullptr || (entry->scriptHandler != nullptr &&
                                                  message.HasOption(EngineMessageId::kSendToScripts));
            if (handles && handler != nullptr)
            {
                // A registered parameter class of 0 skips the check. Otherwise it must equal the
                // message's: 4 against 7 is logged and the bit stays clear, even if the class also
                // has a script handler.
                const int registered = entry->parameterClassIDs[messageID];
                if (registered != 0 && registered != message.parameterClassID)
                {
                    LogRegistryError(
                        FormatString("The message: %s in the class with classID: %d uses a parameter "
                                     "type that is different from the message's parameter type: "
                                     "%d != %d.",
                                     message.name, classID, registered, message.parameterClassID));
                    handles = false;
                }
            }
            if (handles)
            {
                const uint64_t bit = uint64_t(classID) + uint64_t(messageID) * uint64_t(m_ClassCount);
                m_Handles[size_t(bit >> 5)] |= 1u << (bit & 31);
            }
        }
    }
}

MessageDispatchTable* GetMessageDispatchTablePtr()
{
    return s_Table;
}

// Requires an existing table, from InitializeMessageIdentifiers until cleanup;
// GetMessageDispatchTablePtr returns null outside that span instead.
MessageDispatchTable& GetMessageDispatchTable()
{
    return *s_Table;
}

bool IsMessageDispatchTableFrozen()
{
    return s_State == kRegistryFrozen;
}

void CleanupMessageDispatchTable()
{
    // Cleared before the table is destroyed, so the global never points at freed memory.
    g_FrozenMessageDispatchTable = nullptr;
    if (s_Table != nullptr)
    {
        s_Table->~MessageDispatchTable();
        FreeWithLabel(s_Table, kMessageTableLabel);
        s_Table = nullptr;
    }
    FreeClassEntries(s_Registration);
    s_HighestComponentClassID = -1;
    s_State = kRegistryNotNumbered;
}

namespace Velto
{
void GameObject::InitializeMessageIdentifiers()
{
    CleanupMessageDispatchTable();
    void* memory = MallocWithLabel(sizeof(MessageDispatchTable), alignof(MessageDispatchTable),
                                   kMessageTableLabel, 0, __FILE__, __LINE__);
    // The state is still "not numbered" here, so later registrations and InitializeMessageHandlers
    // do nothing.
    if (memory == nullptr)
        return;
    s_Table = new (memory) MessageDispatchTable();

    DynamicArray<EngineMessageId*> records(kMemTempAlloc);
    const int count = GetRegisteredMessageCount();
    records.Reserve(uint32_t(count));
    for (int i = 0; i < count; ++i)
        records.PushBack(GetRegisteredMessage(i));
    s_Table->NumberMessages(records.Data(), int(records.Size()));
    // Set only after numbering, because registration stores handlers by message id.
    s_State = kRegistryCollecting;
}

// Registering the same class and message again replaces the earlier handler.
void GameObject::RegisterMessageCallback(int classID, const EngineMessageId& message,
                                         MessageHandlerFunction handler, int parameterClassID)
{
    if (s_State != kRegistryCollecting || classID < 0 || message.messageID < 0)
        return;
    const int highest = HighestComponentClassID();
    // Room for all component classes is made at the first registration, so later ones seldom
    // resize. With a highest component id of 9, class 3 asks for 10 entries and class 12 for 13.
    const uint32_t size = uint32_t((classID > highest ? classID : highest) + 1);
    if (s_Registration.Size() < size)
        ResizeRegistration(size);
    ClassMessageHandlers* entry = GetOrCreateRegistration(classID);
    if (entry == nullptr || !GrowHandlerSlots(*entry, uint32_t(message.messageID) + 1))
        return;
    entry->handlers[message.messageID] = handler;
    entry->parameterClassIDs[message.messageID] = parameterClassID;
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                            MessageQueryFunction query)
{
    if (s_State != kRegistryCollecting || classID < 0)
        return;
    const int highest = HighestComponentClassID();
    const uint32_t size = uint32_t((classID > highest ? classID : highest) + 1);
    if (s_Registration.Size() < size)
        ResizeRegistration(size);
    ClassMessageHandlers* entry = GetOrCreateRegistration(classID);
    if (entry == nullptr)
        return;
    // Replaces an earlier pair; a null query means the handler takes all messages sent to scripts.
    entry->scriptHandler = handler;
    entry->scriptQuery = query;
}

void GameObject::InitializeMessageHandlers()
{
    if (s_State != kRegistryCollecting || s_Table == nullptr)
        return;

    // Ids are scanned upwards, so the last hit is the highest registered class. The array is cut
    // or grown to that length, with at least one entry.
    int highestRegistered = -1;
    for (int classID = 0; classID < kClassIDRangeCount; ++classID)
    {
        if (Object::FindClassInfo(classID) != nullptr)
            highestRegistered = classID;
    }
    ResizeRegistration(uint32_t(highestRegistered + 1 > 0 ? highestRegistered + 1 : 1));

    // Own handlers win over inherited ones, a nearer base over a farther one.
    for (int classID = 0; classID < int(s_Registration.Size()); ++classID)
    {
        const ClassRegistryEntry* info = Object::FindClassInfo(classID);
        if (info == nullptr)
            continue;
        // The walk stops before the root object class, so handlers registered for that class are
        // not inherited. It visits the whole chain, so the result doesn't depend on whether a base
        // has a lower or higher id.
        for (const ClassRegistryEntry* base = info->base; base != nullptr && base->classID != kClassIDObject;
             base = base->base)
        {
            if (uint32_t(base->classID) >= s_Registration.Size())
                continue;
            const ClassMessageHandlers* inherited = s_Registration[base->classID];
            if (inherited == nullptr)
                continue;
            // Creates an entry for a class that registered nothing itself, once a base has
            // something to pass on.
            ClassMessageHandlers* entry = GetOrCreateRegistration(classID);
            if (entry == nullptr || !GrowHandlerSlots(*entry, inherited->handlers.Size()))
                break;
            for (uint32_t messageID = 0; messageID < inherited->handlers.Size(); ++messageID)
            {
                // Filling only empty slots while walking outwards is what lets the nearest handler
                // win. The parameter class moves with its handler, as Freeze checks the two
                // together.
                if (entry->handlers[messageID] == nullptr && inherited->handlers[messageID] != nullptr)
                {
                    entry->handlers[messageID] = inherited->handlers[messageID];
                    entry->parameterClassIDs[messageID] = inherited->parameterClassIDs[messageID];
                }
            }
            if (entry->scriptHandler == nullptr)
            {
                // Handler and query are taken as a pair, so a query is not combined with another
                // class's handler.
                entry->scriptHandler = inherited->scriptHandler;
                entry->scriptQuery = inherited->scriptQuery;
            }
        }
    }

    s_Table->Freeze(s_Registration);
    // Releases the array alone; the entries now belong to the table.
    s_Registration.FreeAndReset();
    s_State = kRegistryFrozen;
    // Published last, once the inherited handlers and the bits are complete.
    g_FrozenMessageDispatchTable = s_Table;
}
} // namespace Velto
