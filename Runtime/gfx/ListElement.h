#pragma once
// Intrusive doubly-linked list node. A list is a header node linked to itself; elements unlink
// in constant time and a node that is in no list points at itself.
class ListElement
{
public:
    ListElement() : m_Prev(this), m_Next(this) {}
    ~ListElement() { RemoveFromList(); }
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;

    bool IsInList() const { return m_Next != this; }
    ListElement* GetPrev() const { return m_Prev; }
    ListElement* GetNext() const { return m_Next; }

    // Unlinks first when the node is already in a list.
    void InsertAfter(ListElement& position)
    {
        RemoveFromList();
        m_Prev = &position;
        m_Next = position.m_Next;
        m_Next->m_Prev = this;
        position.m_Next = this;
    }
    void InsertBefore(ListElement& position) { InsertAfter(*position.m_Prev); }

    void RemoveFromList()
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = this;
        m_Next = this;
    }

private:
    ListElement* m_Prev;
    ListElement* m_Next;
};
