#pragma once
// A link of an intrusive doubly linked list. A head links to itself when empty; an unlinked link
// holds two nulls. The owner is what the link stands for in the list (unset on heads).
template <class Owner> struct ListLink
{
    ListLink* previous = nullptr;
    ListLink* next = nullptr;
    Owner* owner = nullptr;

    bool IsLinked() const { return previous != nullptr; }
    void MakeHead() { previous = next = this; }
    bool IsEmptyHead() const { return next == this; }
    void Unlink()
    {
        if (previous == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }
    void LinkAtTail(ListLink& head)
    {
        Unlink();
        previous = head.previous;
        next = &head;
        head.previous->next = this;
        head.previous = this;
    }
    void LinkAtFront(ListLink& head)
    {
        Unlink();
        previous = &head;
        next = head.next;
        head.next->previous = this;
        head.next = this;
    }
};
