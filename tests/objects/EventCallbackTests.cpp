/*
 * Exercises the list of event callbacks on an object: the order of calls, removal of one entry,
 * removal from inside a callback, and the return of the nodes when an object is destroyed. The
 * callbacks append to one shared list of strings, which the fixture empties before each test. An
 * entry such as "b1" stands for the user data followed by the event kind, so comparing the list
 * checks who was called, with what and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectEventCallbacks.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
std::vector<std::string> s_Calls;

void Listener(void* userData, Object*, int kind)
{
    s_Calls.push_back(std::string(static_cast<const char*>(userData)) + std::to_string(kind));
}

// Removes its own registration while the sender is still walking the list. The user data it gets
// is the address it was registered with, which together with the function finds the right node.
struct SelfRemoving
{
    Object* object;
    static void Callback(void* userData, Object* sender, int kind)
    {
        s_Calls.push_back("self" + std::to_string(kind));
        sender->RemoveEventCallback(&SelfRemoving::Callback, userData);
    }
};

// Two separate arrays, so the addresses differ and can tell registrations of the same function
// apart.
char A[] = "a";
char B[] = "b";

class EventCallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        s_Calls.clear();
        m_Object = Object::CreateByClassID(kClassIDEditorExtension);
        ASSERT_NE(nullptr, m_Object);
    }
    // Callbacks still registered run during this deletion and add to s_Calls, which is why SetUp
    // clears the list.
    void TearDown() override { DeleteObject(m_Object); }
    Object* m_Object = nullptr;
};

TEST_F(EventCallbackTest, NewestFirstAndRemoveTakesTheNewestMatch)
{
    EXPECT_FALSE(m_Object->HasAnyEventCallback());
    m_Object->AddEventCallback(&Listener, A);
    m_Object->AddEventCallback(&Listener, B);
    m_Object->AddEventCallback(&Listener, A); // the same pair twice gives two nodes
    m_Object->InvokeEventCallbacks(0);
    EXPECT_EQ((std::vector<std::string>{"a0", "b0", "a0"}), s_Calls);

    // Only the newest "a" goes, so "b" now runs first.
    s_Calls.clear();
    m_Object->RemoveEventCallback(&Listener, A);
    EXPECT_TRUE(m_Object->HasEventCallback(&Listener, A));
    m_Object->InvokeEventCallbacks(1);
    EXPECT_EQ((std::vector<std::string>{"b1", "a1"}), s_Calls);

    m_Object->RemoveEventCallback(&Listener, A);
    m_Object->RemoveEventCallback(&Listener, A); // none left: nothing happens
    EXPECT_FALSE(m_Object->HasEventCallback(&Listener, A));
    EXPECT_TRUE(m_Object->HasEventCallback(&Listener, B));
    // B is registered, but with Listener: function and user data must both match.
    EXPECT_FALSE(m_Object->HasEventCallback(&SelfRemoving::Callback, B));
    m_Object->RemoveEventCallback(&Listener, B);
    EXPECT_FALSE(m_Object->HasAnyEventCallback());
}

TEST_F(EventCallbackTest, CallbackMayRemoveItsOwnNode)
{
    SelfRemoving self = {m_Object};
    m_Object->AddEventCallback(&Listener, A);
    m_Object->AddEventCallback(&SelfRemoving::Callback, &self);
    m_Object->AddEventCallback(&Listener, B);
    m_Object->InvokeEventCallbacks(3);
    // "a3" after "self3" shows that the walk goes on past a node that was removed during its own
    // call.
    EXPECT_EQ((std::vector<std::string>{"b3", "self3", "a3"}), s_Calls);
    EXPECT_FALSE(m_Object->HasEventCallback(&SelfRemoving::Callback, &self));
    s_Calls.clear();
    m_Object->InvokeEventCallbacks(3);
    EXPECT_EQ((std::vector<std::string>{"b3", "a3"}), s_Calls);
}

// Destruction gives the nodes back: many cycles never need another chunk.
TEST_F(EventCallbackTest, DestroyedObjectsReturnTheirNodesToThePool)
{
    m_Object->AddEventCallback(&Listener, A); // makes sure the pool has a chunk
    const int chunks = GetEventManager().GetChunkCount();
    // 2000 objects with two nodes each use 4000 nodes in turn. If destruction kept them, the pool
    // would have to grow by further chunks.
    for (int i = 0; i < 2000; ++i)
    {
        Object* object = Object::CreateByClassID(kClassIDEditorExtension);
        object->AddEventCallback(&Listener, A);
        object->AddEventCallback(&Listener, B);
        DeleteObject(object);
    }
    EXPECT_EQ(chunks, GetEventManager().GetChunkCount());
    // Destroying an object invokes its callbacks with kind 2, newest first. That gives 2 x 2000
    // calls, starting with "b2" and "a2"; the fixture's own object is still alive and adds none.
    EXPECT_EQ(4000u, s_Calls.size());
    EXPECT_EQ("b2", s_Calls[0]);
    EXPECT_EQ("a2", s_Calls[1]);
}
} // namespace
