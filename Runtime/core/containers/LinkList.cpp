/*
 * Links are kept as pairs of positions: each side stores its slot on the other side, and additions
 * go through Append so that both slots agree. Unlinking goes through SwapRemove, which repairs the
 * one slot that moves. SendMessage walks the entries and hands each owner to the installed
 * dispatch function.
 */
#include "Runtime/core/containers/LinkList.h"

namespace
{
LinkListDispatchFunction s_Dispatch = nullptr;
}

void SetLinkListDispatchFunction(LinkListDispatchFunction dispatch)
{
    s_Dispatch = dispatch;
}

void LinkNode::SetTarget(LinkList* list)
{
    Clear();
    if (list == nullptr)
        return;
    m_Target = list;
    // The index is read after Clear and before Append, when the size equals the slot this node is
    // about to take.
    m_Index = static_cast<int>(list->Size());
    list->Append(this, -1);
}

void LinkNode::Clear()
{
    if (m_Target == nullptr)
        return;
    m_Target->SwapRemove(static_cast<size_t>(m_Index));
    m_Target = nullptr;
    m_Index = -1;
}

void LinkList::Append(void* referrer, int backIndex)
{
    Entry e = {referrer, backIndex};
    m_Entries.push_back(e);
}

// The index must be below the size. Removing 1 of 4 entries moves entry 3 into slot 1 and writes 1
// as its referrer's new position.
void LinkList::SwapRemove(size_t index)
{
    const size_t last = m_Entries.size() - 1;
    if (index != last)
    {
        Entry& moved = m_Entries[index];
        moved = m_Entries[last];
        if (moved.backIndex < 0)
            static_cast<LinkNode*>(moved.referrer)->m_Index = static_cast<int>(index);
        else
            static_cast<LinkList*>(moved.referrer)->m_Entries[moved.backIndex].backIndex =
                static_cast<int>(index);
    }
    m_Entries.pop_back();
}

void LinkList::LinkMutually(LinkList& a, LinkList& b)
{
    // Taken before the appends: with sizes 2 and 5, a's entry 2 stores 5 and b's entry 5 stores 2.
    const int sizeA = static_cast<int>(a.Size());
    const int sizeB = static_cast<int>(b.Size());
    a.Append(&b, sizeB);
    b.Append(&a, sizeA);
}

void LinkList::Clear()
{
    // Entry fields may be rewritten below (a list referrer's swap can land on one of our
    // entries), so read each entry afresh.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry e = m_Entries[i];
        if (e.backIndex < 0)
        {
            LinkNode* node = static_cast<LinkNode*>(e.referrer);
            // Reset by hand, because the node's own Clear would shrink m_Entries during this loop.
            node->m_Target = nullptr;
            node->m_Index = -1;
        }
        else
            static_cast<LinkList*>(e.referrer)->SwapRemove(static_cast<size_t>(e.backIndex));
    }
    std::vector<Entry>().swap(m_Entries);
}

void LinkList::SendMessage(const EngineMessageId& message)
{
    if (s_Dispatch == nullptr)
        return;
    int i = static_cast<int>(m_Entries.size()) - 1;
    while (i >= 0)
    {
        const Entry& e = m_Entries[i];
        Object* receiver = e.backIndex < 0 ? static_cast<LinkNode*>(e.referrer)->GetOwner()
                                           : static_cast<LinkList*>(e.referrer)->GetOwner();
        s_Dispatch(receiver, message);
        const int size = static_cast<int>(m_Entries.size());
        // Clamps to the new last entry if the list shrank during dispatch; an emptied list gives
        // -1 and ends the loop.
        i = (i - 1 < size - 1) ? i - 1 : size - 1;
    }
}
