/*
 * Checks the two-way links among LinkList and LinkNode objects and the delivery of messages along
 * them. An entry with a negative back index refers to a node, which knows its own position; any
 * other entry refers to a second list that holds the matching entry at that index. Removing an
 * entry moves another one, so both sides must be updated together, and ExpectConsistent verifies
 * this after such changes. The message tests install a dispatch function that records receivers in
 * globals, which the fixture resets around each test.
 */
#include "Runtime/core/containers/LinkList.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Owners are opaque to the lists; distinct addresses are enough to tell them apart.
Object* OwnerId(int i)
{
    // One byte per owner, so the distance between two addresses is the distance between their
    // numbers. Valid for i from 0 to 63; the pointers are only compared and subtracted, never
    // followed.
    static char owners[64];
    return reinterpret_cast<Object*>(&owners[i]);
}

// Every entry's referrer points back at the entry's position.
void ExpectConsistent(const LinkList& list)
{
    for (size_t i = 0; i < list.Size(); ++i)
    {
        const LinkList::Entry& e = list[i];
        // The sign of backIndex decides what referrer points to, so it has to be tested before
        // either cast.
        if (e.backIndex < 0)
        {
            const LinkNode* node = static_cast<const LinkNode*>(e.referrer);
            EXPECT_EQ(node->GetTarget(), &list) << "entry " << i;
            EXPECT_EQ(node->GetIndex(), int(i)) << "entry " << i;
        }
        else
        {
            const LinkList* other = static_cast<const LinkList*>(e.referrer);
            // Stops this helper before a bad index is used to read the other list.
            ASSERT_LT(size_t(e.backIndex), other->Size()) << "entry " << i;
            EXPECT_EQ((*other)[e.backIndex].referrer, &list) << "entry " << i;
            // The referrer alone would not be enough: two lists can be linked more than once, and
            // only the index tells those links apart.
            EXPECT_EQ((*other)[e.backIndex].backIndex, int(i)) << "entry " << i;
        }
    }
}

// Optional hook that runs inside the dispatch, so a test can change the links while SendMessage is
// still walking the list.
std::function<void(Object*)> g_OnMessage;
std::vector<Object*> g_Received;

void RecordingDispatch(Object* receiver, const EngineMessageId&)
{
    // Recorded before the hook runs, so a receiver that unlinks itself is still counted.
    g_Received.push_back(receiver);
    if (g_OnMessage)
        g_OnMessage(receiver);
}

class LinkListMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Received.clear();
        g_OnMessage = nullptr;
        SetLinkListDispatchFunction(RecordingDispatch);
    }
    void TearDown() override
    {
        SetLinkListDispatchFunction(nullptr);
        // A hook may capture a test's locals by reference and must not outlive them.
        g_OnMessage = nullptr;
    }
    // The lists never look inside the message; any address stands for one.
    const EngineMessageId& Message() { return *reinterpret_cast<const EngineMessageId*>(&m_Message); }
    int m_Message = 0;
};
} // namespace

TEST(LinkList, NodesLinkUnlinkAndMoveBetweenLists)
{
    LinkList a, b;
    LinkNode n0, n1, n2;
    n0.SetTarget(&a);
    n1.SetTarget(&a);
    n2.SetTarget(&a);
    EXPECT_EQ(a.Size(), 3u);
    EXPECT_EQ(n2.GetIndex(), 2);
    ExpectConsistent(a);

    // Retargeting unlinks first: n2 moves into n0's slot in a.
    n0.SetTarget(&b);
    EXPECT_EQ(a.Size(), 2u);
    // The last entry fills the hole: n2 goes from index 2 to 0, while n1 stays at 1.
    EXPECT_EQ(n2.GetIndex(), 0);
    EXPECT_EQ(n0.GetTarget(), &b);
    EXPECT_EQ(n0.GetIndex(), 0);
    ExpectConsistent(a);
    ExpectConsistent(b);

    n1.Clear();
    EXPECT_EQ(n1.GetTarget(), nullptr);
    EXPECT_EQ(n1.GetIndex(), -1);
    EXPECT_EQ(a.Size(), 1u);
    n1.Clear(); // unlinked already: nothing happens
    // A null target unlinks just as Clear() does.
    n2.SetTarget(nullptr);
    EXPECT_EQ(a.Size(), 0u);
    EXPECT_EQ(n2.GetIndex(), -1);
}

TEST(LinkList, ClearingAListUnlinksNodesAndMutualLists)
{
    LinkList a, b, c;
    LinkNode node;
    LinkList::LinkMutually(b, c); // b[0] <-> c[0]
    LinkList::LinkMutually(a, b); // a[0] <-> b[1]
    node.SetTarget(&a);           // a[1]
    LinkList::LinkMutually(a, c); // a[2] <-> c[1]
    LinkList::LinkMutually(c, b); // c[2] <-> b[2]
    EXPECT_EQ(a[0].backIndex, 1);
    EXPECT_EQ(a[2].backIndex, 1);
    for (LinkList* l : {&a, &b, &c})
        ExpectConsistent(*l);

    // Before this, b holds links to c, a, c and c holds links to b, a, b. Dropping the middle
    // entry of each moves its last entry from index 2 to 1, so the surviving second link between b
    // and c needs new back indexes on both sides.
    a.Clear();
    EXPECT_EQ(a.Size(), 0u);
    EXPECT_EQ(node.GetTarget(), nullptr);
    EXPECT_EQ(node.GetIndex(), -1);
    ASSERT_EQ(b.Size(), 2u);
    ASSERT_EQ(c.Size(), 2u);
    for (LinkList* l : {&b, &c})
    {
        ExpectConsistent(*l);
        for (size_t i = 0; i < l->Size(); ++i)
            EXPECT_NE((*l)[i].referrer, &a);
    }
}

TEST(LinkList, DestroyingEitherSideLeavesNoDanglingEntry)
{
    LinkList keep;
    LinkNode stays;
    {
        LinkNode goes;
        goes.SetTarget(&keep);
        stays.SetTarget(&keep);
        auto mutual = std::make_unique<LinkList>();
        LinkList::LinkMutually(keep, *mutual);
        EXPECT_EQ(keep.Size(), 3u);
    }
    // The entries were goes, stays, mutual. The list declared last is destroyed first and takes
    // the end entry; then goes leaves slot 0 and stays moves into it.
    ASSERT_EQ(keep.Size(), 1u);
    ExpectConsistent(keep);
    {
        LinkList shortLived;
        // Now the list dies before the node, which must end up without a target instead of
        // pointing at a destroyed list.
        stays.SetTarget(&shortLived);
    }
    EXPECT_EQ(stays.GetTarget(), nullptr);
}

TEST_F(LinkListMessages, SendGoesFromLastToFirstToEveryOwner)
{
    LinkList target(OwnerId(0)), other(OwnerId(1));
    LinkNode n0(OwnerId(2)), n1(OwnerId(3));
    n0.SetTarget(&target);
    LinkList::LinkMutually(target, other);
    n1.SetTarget(&target);
    target.SendMessage(Message());
    // The entries are n0, other, n1, delivered backwards. Owner 0 is missing because the target
    // list itself does not receive its own message.
    EXPECT_EQ(g_Received, (std::vector<Object*>{OwnerId(3), OwnerId(1), OwnerId(2)}));

    g_Received.clear();
    // Without a dispatch function the message is dropped.
    SetLinkListDispatchFunction(nullptr);
    target.SendMessage(Message());
    EXPECT_TRUE(g_Received.empty());
}

TEST_F(LinkListMessages, ReceiversThatUnlinkThemselvesAreNotSkippedOrRepeated)
{
    const int count = 6;
    LinkList target(OwnerId(0));
    std::vector<std::unique_ptr<LinkNode>> nodes;
    for (int i = 0; i < count; ++i)
    {
        nodes.emplace_back(new LinkNode(OwnerId(1 + i)));
        nodes.back()->SetTarget(&target);
    }
    // Each pattern says which receivers unlink themselves when they get the message.
    const std::vector<std::vector<bool>> patterns = {{true, true, true, true, true, true},
                                                     {false, true, false, true, false, true},
                                                     {true, false, false, false, false, true}};
    for (const std::vector<bool>& unlinks : patterns)
    {
        g_Received.clear();
        // Links again the nodes that the previous pattern unlinked. Their order in the list may
        // now differ from their creation order, so the test counts deliveries per owner and does
        // not compare a sequence.
        for (auto& n : nodes)
            n->SetTarget(&target);
        g_OnMessage = [&](Object* receiver)
        {
            // Turns the address back into a node number: owner 1 belongs to node 0.
            const int i = int(reinterpret_cast<char*>(receiver) - reinterpret_cast<char*>(OwnerId(1)));
            if (unlinks[i])
                nodes[i]->Clear();
        };
        // Walking from the last entry to the first makes self-removal harmless. If the receiver at
        // index 3 unlinks while index 4 remains, entry 4 moves into slot 3, but it was served
        // already and the walk goes on at 2.
        target.SendMessage(Message());
        std::vector<int> seen(count, 0);
        for (Object* r : g_Received)
            ++seen[reinterpret_cast<char*>(r) - reinterpret_cast<char*>(OwnerId(1))];
        EXPECT_EQ(seen, std::vector<int>(count, 1));
        ExpectConsistent(target);
    }
}
