/*
 * These tests pin down how a game object stores and manages its component list: adding and
 * removing, class queries, messages, activity, serialized bytes, type trees, and repair after
 * loading. They build objects through the fixture's helpers, act on them, then check the entry
 * list together with each component's own link back to its game object, since the two are stored
 * separately and can disagree. Messages are observed through RecordMessage, whose record the tests
 * read with Received() and clear before the step under test. Tests that want messages register
 * their callbacks before calling FreezeMessages. The later tests feed hand-built bytes or doubled
 * transforms into CheckConsistency and EnsureUniqueTransform and check what survives, in which
 * order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/objects/GameObjectTestSupport.h"

using namespace objects_test;
using Velto::Component;
using Velto::GameObject;

namespace
{
class GameObjectComponentsTest : public GameObjectTest
{
};

TEST_F(GameObjectComponentsTest, AddingAComponentLinksWakesAndAnnouncesIt)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnDidAddComponent, &RecordMessage, 0);
    FreezeMessages();

    GameObject* inactive = NewGameObject("Inactive");
    // Set before anything is added, so the value 2 seen on the second component below must have
    // been taken over from the game object while adding.
    inactive->SetHideFlags(2);
    TestReceiver* first = Add<TestReceiver>(inactive, kClassIDTestReceiver);
    TestOther* second = Add<TestOther>(inactive, kClassIDTestOther);

    EXPECT_EQ(kClassIDTestReceiver, inactive->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(kClassIDTestOther, inactive->GetComponentClassIDAtIndex(1));
    EXPECT_EQ(inactive, first->GetGameObject());
    EXPECT_EQ(2, second->GetHideFlags());
    // Adding to an inactive game object still wakes the component once, with load mode 0. The
    // active object further down gives kLoadModeActivated instead.
    EXPECT_EQ((std::vector<int>{0}), first->loadModes);
    // The receiver hears about itself and about the next one, with the component as data.
    ASSERT_EQ(2u, Received().size());
    EXPECT_EQ(first, Received()[0].data.GetPointer<Component>());
    EXPECT_EQ(second, Received()[1].data.GetPointer<Component>());
    EXPECT_EQ(kClassIDComponent, Received()[1].data.type);

    GameObject* active = NewGameObject("Active", true);
    TestReceiver* woken = Add<TestReceiver>(active, kClassIDTestReceiver);
    EXPECT_EQ((std::vector<int>{kLoadModeActivated}), woken->loadModes);

    // Quiet adds only link.
    TestReceiver* quiet = NewComponent<TestReceiver>(kClassIDTestReceiver);
    // The earlier adds have filled the shared record, including the one to the active object, so
    // it is emptied for the check that a quiet add sends nothing.
    Received().clear();
    active->AddComponentQuiet(quiet);
    EXPECT_EQ(active, quiet->GetGameObject());
    EXPECT_TRUE(quiet->loadModes.empty());
    EXPECT_TRUE(Received().empty());

    // Removal detaches; later entries move up.
    inactive->RemoveComponentAtIndex(0);
    EXPECT_EQ(nullptr, first->GetGameObject());
    EXPECT_EQ(second, inactive->GetComponentAtIndex(0));
    EXPECT_EQ(-1, inactive->GetComponentIndex(first));
    // Only one entry is left here, so index 5 is out of range. The call must leave the list as it
    // is.
    inactive->RemoveComponentAtIndex(5);
    EXPECT_EQ(1, inactive->GetComponentCount());
    Loose(first);
}

TEST_F(GameObjectComponentsTest, QueriesTestEntryClassesAndResolveOnlyTheAnswer)
{
    FreezeMessages();
    GameObject* go = NewGameObject();
    TestOther* other = Add<TestOther>(go, kClassIDTestOther);
    TestDerivedReceiver* derived = Add<TestDerivedReceiver>(go, kClassIDTestDerivedReceiver);
    Transform* transform = AddTransform(go);
    TestReceiver* receiver = Add<TestReceiver>(go, kClassIDTestReceiver);

    // The entries are other at 0, derived at 1, transform at 2 and receiver at 3. The class query
    // accepts subclasses and returns the first match, so derived at 1 wins over receiver at 3,
    // while the exact query passes derived by. Asking for the base class Component exactly finds
    // nothing, but asking for it with subclasses stops at entry 0.
    EXPECT_EQ(derived, go->FindComponentOfClass(kClassIDTestReceiver));
    EXPECT_EQ(receiver, go->FindComponentOfExactClass(kClassIDTestReceiver));
    EXPECT_EQ(nullptr, go->FindComponentOfExactClass(kClassIDComponent));
    EXPECT_EQ(other, go->FindComponentOfClass(kClassIDComponent));
    // Derived and receiver both count as TestReceiver, giving 2. All four entries are components,
    // giving 4.
    EXPECT_EQ(2, go->CountComponentsOfClass(kClassIDTestReceiver));
    EXPECT_EQ(4, go->CountComponentsOfClass(kClassIDComponent));
    EXPECT_EQ(transform, go->GetTransform());
    EXPECT_EQ(2, go->GetComponentIndex(transform));
    // With four entries, 4 is the first index past the end, and it gives null instead of reading
    // beyond the list.
    EXPECT_EQ(nullptr, go->GetComponentAtIndex(4));

    const int excluded[] = {kClassIDTransform, kClassIDTestReceiver};
    // The entries decide the order of the answer, not the excluded array: derived at index 1
    // matches TestReceiver through its base class before the transform at index 2 is reached,
    // although Transform comes first in the array.
    EXPECT_EQ(derived, go->FindConflictingComponent(excluded, 2));
    const int none[] = {kClassIDTestDeepReceiver};
    EXPECT_EQ(nullptr, go->FindConflictingComponent(none, 1));

    // Only the answer is resolved.
    GameObject::Container& entries = go->GetComponentContainerInternal();
    // Turns each resolved reference back into a bare instance ID, so that the checks below can
    // tell which entries the next query touched.
    for (uint32_t i = 0; i < entries.Size(); ++i)
        entries[i].component.SetUnresolvedInstanceID(entries[i].component.GetInstanceID());
    EXPECT_EQ(receiver, go->FindComponentOfExactClass(kClassIDTestReceiver));
    // Entries 0 and 2 were passed over on the class ID stored beside the reference. A query that
    // looked at the component itself would have resolved them, and so loaded objects nobody asked
    // for.
    EXPECT_TRUE(entries[0].component.IsUnresolved());
    EXPECT_TRUE(entries[2].component.IsUnresolved());
    EXPECT_FALSE(entries[3].component.IsUnresolved());
}

TEST_F(GameObjectComponentsTest, LayerTagNameAndHideFlags)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLayersChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* go = NewGameObject("Hero");
    TestReceiver* receiver = Add<TestReceiver>(go, kClassIDTestReceiver);
    Received().clear();

    go->SetLayer(31);
    EXPECT_EQ(31u, go->GetLayer());
    {
        LogCapture log;
        // 31 is the highest layer, so 32 is the first value refused: one log line, and the layer
        // stays at 31.
        go->SetLayer(32);
        EXPECT_EQ(1, CountLines(log,
                                "A game object can only be in one layer. The layer needs to be in the range "
                                "[0...31]"));
    }
    EXPECT_EQ(31u, go->GetLayer());
    go->SetTag(5);
    EXPECT_EQ(5, go->GetTag());
    // Three setter calls leave two messages, which fits a tag change sharing the layer message and
    // the refused layer 32 sending none.
    EXPECT_EQ((std::vector<int>{kOnLayersChanged.messageID, kOnLayersChanged.messageID}),
              MessagesOf(receiver));

    // A component is named after its game object; a detached one after its class.
    EXPECT_STREQ("Hero", receiver->GetName());
    // A component has no name of its own: setting it renames the game object. Without a game
    // object the call changes nothing, as the detached component shows.
    receiver->SetName("Villain");
    EXPECT_STREQ("Villain", go->GetName());
    TestOther* detached = Loose(NewComponent<TestOther>(kClassIDTestOther));
    EXPECT_STREQ("TestOther", detached->GetName());
    detached->SetName("Ignored");
    EXPECT_STREQ("TestOther", detached->GetName());

    // Here the component is already attached, so the flags must also reach existing components,
    // not only those added later.
    go->SetHideFlags(9);
    EXPECT_EQ(9, go->GetHideFlags());
    EXPECT_EQ(9, receiver->GetHideFlags());

    go->Reset();
    EXPECT_EQ(0u, go->GetLayer());
    EXPECT_EQ(0, go->GetTag());
    EXPECT_FALSE(go->GetIsStaticDeprecated());
    // The setter has no effect on the getter: the flag still reads false after being set to true.
    go->SetIsStaticDeprecated(true);
    EXPECT_FALSE(go->GetIsStaticDeprecated());
    EXPECT_FALSE(go->IsStaticBatchable());
}

TEST_F(GameObjectComponentsTest, ActiveInHierarchyNeedsOwnFlagActiveAncestorsAndNoFile)
{
    FreezeMessages();
    // The parent is off and the child's own flag is on, so the child's result can only come from
    // its ancestor.
    GameObject* root = NewChild(nullptr, "Root", false);
    GameObject* child = NewChild(root->GetTransform(), "Child", true);
    EXPECT_FALSE(root->IsActiveInHierarchy());
    EXPECT_FALSE(child->IsActiveInHierarchy());

    GameObject* asset = NewGameObject("Asset", true);
    // Own flag on and no parent, yet a persistent object does not count as active in the
    // hierarchy.
    asset->SetIsPersistent(true);
    AddTransform(asset);
    EXPECT_FALSE(asset->IsActiveInHierarchy());

    GameObject* live = NewChild(nullptr, "Live", true);
    GameObject* under = NewChild(live->GetTransform(), "Under", true);
    EXPECT_TRUE(under->IsActiveInHierarchy());
    // The cache holds until the parent changes.
    live->SetSelfActiveInternal(false);
    // SetSelfActiveInternal writes the flag without refreshing cached answers, so the child still
    // reports the old one.
    EXPECT_TRUE(under->IsActiveInHierarchy());
    // This refreshes the child only. The parent keeps its own cached answer and still reports
    // true, although its flag is already off.
    under->TransformParentHasChanged();
    EXPECT_TRUE(live->IsActiveInHierarchy());
    // Called on the parent, the refresh also reaches the objects below it, so the child now sees
    // the parent's cleared flag. Code that changes the flag this way has to make this call at the
    // top of the affected hierarchy.
    live->TransformParentHasChanged();
    EXPECT_FALSE(under->IsActiveInHierarchy());
}

TEST_F(GameObjectComponentsTest, MessageMaskIsTheOrOfTheComponentsAndTellsThemOnChange)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTransformChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* go = NewGameObject();
    Transform* transform = AddTransform(go);
    // A transform alone adds no bits to the mask. With nobody listening for transform changes, it
    // is told not to send them.
    EXPECT_EQ(0u, go->GetSupportedMessages());
    EXPECT_FALSE(transform->GetSendsChangeMessage());

    TestReceiver* receiver = Add<TestReceiver>(go, kClassIDTestReceiver);
    EXPECT_EQ(uint32_t(Velto::kSupportsTransformChanged), go->GetSupportedMessages());
    EXPECT_TRUE(transform->GetSendsChangeMessage());

    // Removal has to rebuild the mask from the components that remain, since a bit may be shared
    // by several of them. Here none is left that supports the message, so the mask returns to 0
    // and the transform stops sending.
    go->RemoveComponentAtIndex(go->GetComponentIndex(receiver));
    EXPECT_EQ(0u, go->GetSupportedMessages());
    EXPECT_FALSE(transform->GetSendsChangeMessage());
    Loose(receiver);
}

// Byte layout of a game object: components, layer, name (aligned), tag, active.
TEST_F(GameObjectComponentsTest, BinaryLayoutAndRoundTrip)
{
    FreezeMessages();
    GameObject* go = NewGameObject("Cube", true);
    Transform* transform = AddTransform(go);
    TestOther* other = Add<TestOther>(go, kClassIDTestOther);
    go->SetLayer(5);
    go->SetTag(3);

    DynamicArray<uint8_t> buffer;
    WriteObjectToBuffer(*go, buffer);
    // First the entry count 2, then three integers per entry (class ID, instance ID, 0), then
    // layer 5 and the name length 4. That makes nine integers, or 36 bytes.
    const int32_t expected[] = {
        2, kClassIDTransform, transform->GetInstanceID(), 0, kClassIDTestOther, other->GetInstanceID(), 0, 5,
        4};
    // 36 bytes of integers, 4 name characters, 2 tag bytes and 1 active byte make 43. A
    // four-letter name needs no padding, so the tag follows at once, low byte first: offset 40
    // holds 3, offset 41 holds 0, and offset 42 holds the active flag.
    ASSERT_EQ(sizeof(expected) + 4 + 2 + 1, size_t(buffer.Size()));
    EXPECT_EQ(0, std::memcmp(buffer.Data(), expected, sizeof(expected)));
    EXPECT_EQ(0, std::memcmp(buffer.Data() + sizeof(expected), "Cube", 4));
    EXPECT_EQ(3, buffer[sizeof(expected) + 4]);
    EXPECT_EQ(0, buffer[sizeof(expected) + 5]);
    EXPECT_EQ(1, buffer[sizeof(expected) + 6]);

    // Starts with an empty name and inactive, so the matching values below can only have come from
    // the buffer.
    GameObject* copy = NewGameObject("", false);
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_STREQ("Cube", copy->GetName());
    EXPECT_EQ(5u, copy->GetLayer());
    EXPECT_EQ(3, copy->GetTag());
    EXPECT_TRUE(copy->IsSelfActive());
    GameObject::Container& entries = copy->GetComponentContainerInternal();
    ASSERT_EQ(2u, entries.Size());
    // Read references stay unresolved until used.
    EXPECT_TRUE(entries[0].component.IsUnresolved());
    EXPECT_EQ(transform->GetInstanceID(), entries[0].component.GetInstanceID());
    EXPECT_EQ(kClassIDTestOther, entries[1].classID);
    entries.Clear(); // the components belong to the original

    // A copy in memory leaves the structure out.
    DynamicArray<uint8_t> copyBuffer;
    WriteObjectToBuffer(*go, copyBuffer, kInMemoryObjectCopy);
    // The part left out is the count and two entries of three integers, 7 * 4 = 28 bytes. Of the
    // 43 bytes, 15 remain: layer, name length, name, tag and active flag.
    EXPECT_EQ(buffer.Size() - 7 * 4, copyBuffer.Size());
}

// The first entries live inside the game object; past them the list moves to the heap. Order,
// removal, dispatch and reading must not notice the move, in either direction.
TEST_F(GameObjectComponentsTest, EntriesKeepTheirOrderPastTheInlineOnes)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLayersChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* go = NewGameObject("Many", true);
    std::vector<TestReceiver*> receivers;
    for (int i = 0; i < 7; ++i)
        receivers.push_back(Add<TestReceiver>(go, kClassIDTestReceiver));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(receivers[size_t(i)], go->GetComponentAtIndex(i));

    // The higher index goes first, so that removing it does not shift the other one. Indices 5 and
    // 1 therefore still mean the original positions, leaving 0, 2, 3, 4 and 6.
    go->RemoveComponentAtIndex(5);
    go->RemoveComponentAtIndex(1);
    const std::vector<TestReceiver*> kept = {receivers[0], receivers[2], receivers[3], receivers[4],
                                             receivers[6]};
    Received().clear();
    go->SetLayer(4);
    ASSERT_EQ(kept.size(), Received().size());
    for (size_t i = 0; i < kept.size(); ++i)
    {
        EXPECT_EQ(kept[i], go->GetComponentAtIndex(int(i)));
        // Messages are delivered in entry order, so the record must match the list position by
        // position.
        EXPECT_EQ(kept[i], Received()[i].receiver);
    }

    // Read into a fresh object, whose entries start inline.
    DynamicArray<uint8_t> buffer;
    WriteObjectToBuffer(*go, buffer);
    GameObject* copy = NewGameObject("", false);
    ReadObjectFromBuffer(*copy, buffer);
    GameObject::Container& entries = copy->GetComponentContainerInternal();
    ASSERT_EQ(uint32_t(kept.size()), entries.Size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i]->GetInstanceID(), entries[i].component.GetInstanceID());
    entries.Clear(); // the components belong to the original
    Loose(receivers[1]);
    Loose(receivers[5]);
}

TEST_F(GameObjectComponentsTest, TypeTreeOfGameObjectAndComponent)
{
    GameObject* go = NewGameObject();
    TestOther* other = Add<TestOther>(go, kClassIDTestOther);

    TypeTree tree;
    GenerateTypeTree(*go, tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("GameObject", tree.m_Type);
    EXPECT_EQ(4, tree.m_Version);
    struct Expected
    {
        const char* path;
        const char* type;
        int flags; // -1: not checked
    };
    // The paths walk down the tree by child name, with dots between levels. They cover the same
    // fields as the byte layout test, so a change to what is transferred has to be made in both.
    const Expected nodes[] = {
        {"m_Component", "vector", 0x10041},
        {"m_Component.Array.data", "pair", -1},
        {"m_Component.Array.data.first", "int", -1},
        {"m_Component.Array.data.second", "PPtr<Component>", -1},
        {"m_Component.Array.data.second.m_FileID", "int", -1},
        {"m_Layer", "unsigned int", 0},
        {"m_Name", "string", -1},
        {"m_Name.Array.data", "char", -1},
        {"m_Tag", "UInt16", 0},
        {"m_IsActive", "bool", 0},
    };
    for (const Expected& node : nodes)
    {
        SCOPED_TRACE(node.path);
        const TypeTreeNode* found = FindTypeTreeChild(tree, node.path);
        // Must be an ASSERT, because the pointer is used right after. A missing node ends the
        // whole test, and the trace names the path that failed.
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(node.type, found->m_Type);
        if (node.flags >= 0)
        {
            // Only the bits in this mask are compared. An expected 0 means that none of them is
            // set; other flags on the node are ignored.
            EXPECT_EQ(node.flags, found->m_MetaFlag & 0x10041);
        }
    }
    // The lookups by name above would not notice swapped fields. Since fields are read back in the
    // order they were written, the order is checked separately.
    std::vector<std::string> order;
    for (const TypeTreeNode& child : tree.m_Children)
        order.push_back(child.m_Name.c_str());
    EXPECT_EQ((std::vector<std::string>{"m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive"}), order);

    TypeTree componentTree;
    GenerateTypeTree(*other, componentTree);
    // The test class keeps the component's transfer.
    EXPECT_EQ("Component", componentTree.m_Type);
    ASSERT_EQ(1u, componentTree.m_Children.size());
    const TypeTreeNode& owner = componentTree.m_Children.front();
    EXPECT_EQ("m_GameObject", owner.m_Name);
    EXPECT_EQ("PPtr<GameObject>", owner.m_Type);
    EXPECT_EQ(0x10041, owner.m_MetaFlag & 0x10041);
}

// Builds a loaded-looking game object: entries read from a buffer of the given pairs.
void ReadEntries(GameObject& go, const std::vector<std::pair<int, int>>& pairs)
{
    DynamicArray<uint8_t> buffer;
    // Appends the four bytes of the value as they lie in memory, the same form the layout test
    // compares against an int32_t array.
    auto put = [&buffer](int32_t value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        for (int i = 0; i < 4; ++i)
            buffer.PushBack(bytes[i]);
    };
    put(int32_t(pairs.size()));
    for (const std::pair<int, int>& pair : pairs)
    {
        // Class ID, instance ID and a zero, as in the written layout. The pair is not checked
        // here, so a caller can list a component under a class that is not its own.
        put(pair.first);
        put(pair.second);
        put(0);
    }
    put(0); // layer
    // The length of "Load". Four characters end on a four-byte boundary; a name of another length
    // would need padding bytes before the tag.
    put(4);
    for (char c : std::string("Load"))
        buffer.PushBack(uint8_t(c));
    // Two zero bytes for the tag, then 1 for the active flag.
    buffer.PushBack(0);
    buffer.PushBack(0);
    buffer.PushBack(1);
    // Reading fills the entries only and leaves the components' own links to a game object alone.
    // Callers set those links themselves, or leave them wrong on purpose.
    ReadObjectFromBuffer(go, buffer);
}

TEST_F(GameObjectComponentsTest, LoadedGameObjectWithoutTransformGetsOneAtEntryZero)
{
    FreezeMessages();
    GameObject* source = NewGameObject("Source");
    TestOther* other = Add<TestOther>(source, kClassIDTestOther);
    GameObject* go = NewGameObject("Loaded");
    ReadEntries(*go, {{kClassIDTestOther, other->GetInstanceID()}});
    // The component moves over by hand: it leaves the source's list, then its own link is pointed
    // at the loaded object. Otherwise the check would also find a wrong owner, and the single log
    // line expected below would not hold.
    source->GetComponentContainerInternal().Clear();
    other->SetGameObjectInternal(go);

    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, CountLines(log, "Transform component could not be found on game object. Adding one!"));
    EXPECT_EQ(1u, log.Lines().size());
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(kClassIDTransform, go->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(go->GetTransform(), go->GetComponentAtIndex(0));
    EXPECT_EQ(go, go->GetTransform()->GetGameObject());
    // The added transform must come with usable default values; a zero scale would collapse
    // everything under it.
    EXPECT_EQ(Vector3f::one, go->GetTransform()->GetLocalScale());
    EXPECT_EQ(other, go->GetComponentAtIndex(1));
}

TEST_F(GameObjectComponentsTest, ConsistencyRepairsEntriesAndOwnerLinks)
{
    FreezeMessages();
    GameObject* go = NewGameObject("Broken");
    GameObject* elsewhere = NewGameObject("Elsewhere");
    Transform* transform = NewComponent<Transform>(kClassIDTransform);
    // This one gets no game object, unlike the transform and the mislabelled component, so its
    // entry is right but its link back is missing.
    TestOther* orphan = NewComponent<TestOther>(kClassIDTestOther);
    TestReceiver* foreign = Add<TestReceiver>(elsewhere, kClassIDTestReceiver);
    TestDerivedReceiver* liar = NewComponent<TestDerivedReceiver>(kClassIDTestDerivedReceiver);
    liar->SetGameObjectInternal(go);
    Loose(liar);
    transform->SetGameObjectInternal(go);
    // A destroyed run-time object: its id no longer resolves anywhere.
    TestOther* gone = NewComponent<TestOther>(kClassIDTestOther);
    const int goneID = gone->GetInstanceID();
    DeleteObject(gone);

    // One entry for each case, in order: an ID that resolves to nothing is dropped, a component
    // listed under the wrong class is removed, a correct transform is kept, a component without an
    // owner is kept and linked, and one owned by another game object is removed.
    ReadEntries(*go, {{kClassIDTestOther, goneID},
                      {kClassIDTransform, liar->GetInstanceID()},
                      {kClassIDTransform, transform->GetInstanceID()},
                      {kClassIDTestOther, orphan->GetInstanceID()},
                      {kClassIDTestReceiver, foreign->GetInstanceID()}});
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(
        1, CountLines(log, "Component TestOther could not be loaded when loading game object. Cleaning up!"));
    EXPECT_EQ(1,
              CountLines(log, "Component (TestDerivedReceiver) is listed with the wrong class (Transform)! "
                              "Removing it!"));
    EXPECT_EQ(1, CountLines(log, "Component (TestOther) has a broken GameObject reference. Fixing!"));
    EXPECT_EQ(1, CountLines(log, "Failed to load component (TestReceiver)! Removing it!"));
    // Four of the five entries are faulty and each gives exactly one line. The correct transform
    // gives none, and no replacement transform is added.
    EXPECT_EQ(4u, log.Lines().size());

    // The two survivors were entries 2 and 3. They close up to 0 and 1 and keep their order.
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(transform, go->GetTransform());
    EXPECT_EQ(transform, go->GetComponentAtIndex(0));
    EXPECT_EQ(orphan, go->GetComponentAtIndex(1));
    EXPECT_EQ(go, orphan->GetGameObject());
    // The refused component stays with its real owner, which still lists it. Its hide flags end up
    // as 13.
    EXPECT_EQ(13, foreign->GetHideFlags());
    EXPECT_EQ(elsewhere, foreign->GetGameObject());
    EXPECT_EQ(1, elsewhere->GetComponentCount());

    // The dropped component still points at this game object: its own check lists it again, now
    // under its real class.
    LogCapture second;
    liar->CheckConsistency();
    EXPECT_EQ(1, CountLines(second, "CheckConsistency: GameObject does not reference component "
                                    "TestDerivedReceiver. Fixing."));
    // The component is appended behind the two survivors, so the transform keeps entry 0.
    EXPECT_EQ(kClassIDTestDerivedReceiver, go->GetComponentClassIDAtIndex(2));
    EXPECT_EQ(transform, go->GetTransform());
    // A listed or detached component is left alone.
    orphan->CheckConsistency();
    Loose(NewComponent<TestOther>(kClassIDTestOther))->CheckConsistency();
    // Still only the line from the first check, so the two calls above logged nothing.
    EXPECT_EQ(1u, second.Lines().size());
}

// Load order decides which check runs first. A component listed under another class must end up
// listed under its own either way: left out, it would outlive its game object and point at it.
TEST_F(GameObjectComponentsTest, AComponentListedUnderAnotherClassStaysWhenItsOwnCheckRunsFirst)
{
    FreezeMessages();
    GameObject* go = NewGameObject("Loaded");
    Transform* transform = NewComponent<Transform>(kClassIDTransform);
    transform->SetGameObjectInternal(go);
    TestDerivedReceiver* liar = NewComponent<TestDerivedReceiver>(kClassIDTestDerivedReceiver);
    liar->SetGameObjectInternal(go);
    ReadEntries(
        *go, {{kClassIDTransform, transform->GetInstanceID()}, {kClassIDTransform, liar->GetInstanceID()}});
    LogCapture log;
    // The component's check runs before the game object's here; the previous test has them the
    // other way round. The list already holds the component, but as a Transform, so finding the
    // reference alone is not enough to call the entry correct.
    liar->CheckConsistency();
    go->CheckConsistency();
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(transform, go->GetComponentAtIndex(0));
    EXPECT_EQ(liar, go->GetComponentAtIndex(1));
    EXPECT_EQ(kClassIDTestDerivedReceiver, go->GetComponentClassIDAtIndex(1));
}

TEST_F(GameObjectComponentsTest, AReferenceToAnotherKindOfObjectIsNotAComponent)
{
    FreezeMessages();
    GameObject* go = NewGameObject("Loaded");
    GameObject* notAComponent = NewGameObject("Stray");
    Transform* transform = NewComponent<Transform>(kClassIDTransform);
    transform->SetGameObjectInternal(go);
    // The first ID resolves to a live object, but that object is a game object. Checking only for
    // null would let it through as a component.
    ReadEntries(*go, {{kClassIDTransform, notAComponent->GetInstanceID()},
                      {kClassIDTransform, transform->GetInstanceID()}});
    LogCapture log;
    go->CheckConsistency();
    // The message names the class given in the entry, as the object found has no component class
    // to report.
    EXPECT_EQ(1, CountLines(log, "Failed to load component (Transform)! Removing it!"));
    ASSERT_EQ(1, go->GetComponentCount());
    EXPECT_EQ(transform, go->GetTransform());
}

class EnsureUniqueTransformTest : public GameObjectTest
{
protected:
    // The base setup has to run first. Freezing here suits these tests because none of them
    // registers a callback.
    void SetUp() override
    {
        GameObjectTest::SetUp();
        FreezeMessages();
    }
};

TEST_F(EnsureUniqueTransformTest, ARectTransformFurtherDownMovesToEntryZero)
{
    GameObject* go = NewGameObject();
    TestOther* first = Add<TestOther>(go, kClassIDTestOther);
    Add<TestReceiver>(go, kClassIDTestReceiver);
    RectTransform* rect = NewRectTransform();
    // AddComponentInternal only links and does not look for a second transform. That lets these
    // tests build states with doubled transforms and then run the cleanup as a step of its own.
    go->AddComponentInternal(rect);
    go->EnsureUniqueTransform(false, false);
    EXPECT_EQ(rect, go->GetComponentAtIndex(0));
    EXPECT_EQ(kClassIDRectTransform, go->GetComponentClassIDAtIndex(0));
    // Entry 0 and the rect transform's entry trade places: other, receiver, rect becomes rect,
    // receiver, other. The entries between them do not shift, so the former first entry lands at
    // 2.
    EXPECT_EQ(first, go->GetComponentAtIndex(2));
}

TEST_F(EnsureUniqueTransformTest, AnAddedRectTransformReplacesTheTransformAndKeepsItsState)
{
    GameObject* parentObject = NewChild(nullptr, "Parent");
    Transform* parent = parentObject->GetTransform();
    GameObject* go = NewChild(parent, "Go");
    Transform* transform = go->GetTransform();
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    Transform* grandChild = NewChild(transform, "GrandChild")->GetTransform();
    // Kept as an ID because the transform is destroyed below, after which its pointer must not be
    // used.
    const int transformID = transform->GetInstanceID();

    RectTransform* rect = NewRectTransform();
    go->AddComponentInternal(rect);
    go->EnsureUniqueTransform(false, true);

    EXPECT_EQ(nullptr, Object::IDToPointer(transformID));
    ASSERT_EQ(1, go->GetComponentCount());
    EXPECT_EQ(rect, go->GetTransform());
    EXPECT_EQ(Vector3f(1, 2, 3), rect->GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), rect->GetLocalScale());
    // The scale kind has to follow the copied scale: (2, 2, 2) is equal on all axes, hence
    // uniform.
    EXPECT_EQ(SCALE_UNIFORM, rect->GetLocalScaleKind());
    EXPECT_EQ(parent, rect->GetParent());
    // The replacement takes over the old child link instead of adding one, so the parent still has
    // one child. Both directions of each link are checked, because parent and child each store
    // their own side.
    ASSERT_EQ(1, parent->GetChildCount());
    EXPECT_EQ(rect, parent->GetChild(0));
    ASSERT_EQ(1, rect->GetChildCount());
    EXPECT_EQ(grandChild, rect->GetChild(0));
    EXPECT_EQ(rect, grandChild->GetParent());
}

TEST_F(EnsureUniqueTransformTest, AnAddedTransformReplacesARectTransform)
{
    GameObject* go = NewGameObject();
    RectTransform* rect = NewRectTransform();
    go->AddComponentInternal(rect);
    const int rectID = rect->GetInstanceID();
    Transform* transform = AddTransform(go);
    // With the first argument true, the plain transform wins over the rect transform. With false,
    // as in the second half, the rect transform wins although it was added first.
    go->EnsureUniqueTransform(true, true);
    EXPECT_EQ(nullptr, Object::IDToPointer(rectID));
    ASSERT_EQ(1, go->GetComponentCount());
    EXPECT_EQ(transform, go->GetTransform());

    // Without the adding flag a rect transform wins.
    GameObject* other = NewGameObject();
    RectTransform* kept = NewRectTransform();
    other->AddComponentInternal(kept);
    AddTransform(other);
    AddTransform(other);
    // All three transforms are handled in one call: both plain ones go and the rect transform
    // remains.
    other->EnsureUniqueTransform(false, true);
    ASSERT_EQ(1, other->GetComponentCount());
    EXPECT_EQ(kept, other->GetTransform());
}

TEST_F(EnsureUniqueTransformTest, TwoTransformsMergeIntoTheFirstUnlessTheObjectIsAnAsset)
{
    GameObject* asset = NewGameObject();
    AddTransform(asset);
    AddTransform(asset);
    asset->SetIsPersistent(true);
    LogCapture log;
    // The same doubled transforms are left alone and nothing is logged when the object is
    // persistent.
    asset->CheckConsistency();
    EXPECT_EQ(2, asset->GetComponentCount());
    EXPECT_EQ(0u, log.Lines().size());

    GameObject* go = NewGameObject();
    TestOther* other = Add<TestOther>(go, kClassIDTestOther);
    Transform* first = AddTransform(go);
    Transform* second = AddTransform(go);
    Transform* child = NewChild(second, "Child")->GetTransform();
    // A value different from the first transform's, so the last check can tell whether it was
    // copied over by mistake.
    second->SetLocalPosition(Vector3f(9, 9, 9));
    go->EnsureUniqueTransform(false, false);
    ASSERT_EQ(2, go->GetComponentCount());
    // The first transform stood at index 1 behind the other component. Besides absorbing the
    // second, it trades places with entry 0.
    EXPECT_EQ(first, go->GetComponentAtIndex(0));
    EXPECT_EQ(other, go->GetComponentAtIndex(1));
    // Same class: the children move, the values stay.
    EXPECT_EQ(first, child->GetParent());
    EXPECT_EQ(Vector3f::zero, first->GetLocalPosition());
}
} // namespace

namespace
{
// The replaced transform is the parent of the one that replaces it: the survivor must not end up
// as its own parent.
TEST_F(EnsureUniqueTransformTest, MergingIntoAChildOfTheReplacedTransformLeavesNoCycle)
{
    GameObject* go = NewChild(nullptr, "Go");
    Transform* transform = go->GetTransform();
    Transform* sibling = NewChild(transform, "Sibling")->GetTransform();
    RectTransform* rect = NewRectTransform();
    go->AddComponentInternal(rect);
    // Both sides of the link are set by hand, giving a parent and child that sit on the same game
    // object. The children of the old transform are now the sibling and the rect transform.
    rect->SetFatherInternal(transform);
    transform->GetChildrenInternal().PushBack(Transform::TransformRef(rect));

    go->EnsureUniqueTransform(false, true);
    ASSERT_EQ(1, go->GetComponentCount());
    EXPECT_EQ(rect, go->GetTransform());
    // The old transform had no parent, so its replacement becomes a root. Keeping its earlier
    // parent would leave it pointing at a destroyed transform.
    EXPECT_EQ(nullptr, rect->GetParent());
    // Two children were there to hand over, but the survivor itself must be left out, so only the
    // sibling arrives.
    ASSERT_EQ(1, rect->GetChildCount());
    EXPECT_EQ(sibling, rect->GetChild(0));
    EXPECT_EQ(rect, sibling->GetParent());
    EXPECT_EQ(Vector3f::zero, sibling->GetPosition());
}
} // namespace
