#pragma once
// Mutual object references that keep back-indices, so that either side unlinks in constant
// time and a referred-to object can send a message to everything that refers to it.
//
// A LinkNode belongs to a referring object and points at one LinkList. A LinkList belongs to a
// referred-to object and holds one entry per referrer: a node (back index -1) or another list
// linked mutually (back index = this list's position in that list). Removal swaps the last
// entry into the gap and tells its referrer the new position.
#include <cstddef>
#include <vector>

class Object;
class EngineMessageId;
class LinkList;

// Delivers an engine message with no data to one object; the object model installs it.
typedef void (*LinkListDispatchFunction)(Object* receiver, const EngineMessageId& message);
void SetLinkListDispatchFunction(LinkListDispatchFunction dispatch);

class LinkNode
{
public:
    explicit LinkNode(Object* owner = nullptr) : m_Target(nullptr), m_Index(-1), m_Owner(owner) {}
    // Unlinks, so that no list is left holding a dangling entry.
    ~LinkNode() { Clear(); }
    LinkNode(const LinkNode&) = delete;
    LinkNode& operator=(const LinkNode&) = delete;

    // Unlinks first, then enters this node at the end of list (null only unlinks).
    void SetTarget(LinkList* list);
    void Clear();

    LinkList* GetTarget() const { return m_Target; }
    int GetIndex() const { return m_Index; }
    Object* GetOwner() const { return m_Owner; }

private:
    friend class LinkList;
    LinkList* m_Target;
    int m_Index; // position in the target's entries, -1 when unlinked
    Object* m_Owner;
};

class LinkList
{
public:
    struct Entry
    {
        void* referrer; // a LinkNode when backIndex is -1, else a LinkList
        int backIndex;
    };

    explicit LinkList(Object* owner = nullptr) : m_Owner(owner) {}
    ~LinkList() { Clear(); }
    LinkList(const LinkList&) = delete;
    LinkList& operator=(const LinkList&) = delete;

    static void LinkMutually(LinkList& a, LinkList& b);

    // Unlinks every referrer and frees the storage.
    void Clear();
    // From the last entry to the first; receivers may unlink themselves meanwhile.
    void SendMessage(const EngineMessageId& message);
    void Reserve(size_t count) { m_Entries.reserve(count); }

    size_t Size() const { return m_Entries.size(); }
    const Entry& operator[](size_t i) const { return m_Entries[i]; }
    Object* GetOwner() const { return m_Owner; }

private:
    friend class LinkNode;
    void Append(void* referrer, int backIndex);
    void SwapRemove(size_t index);

    std::vector<Entry> m_Entries;
    Object* m_Owner;
};
