/*
 * Takes one queue through its rules: ignored events are not stored, a failed pop changes nothing,
 * and command names are copied with their event.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/input/InputEvent.h"

TEST(InputEventQueue, PushPopAndOwnedCommandNames)
{
    InputEventQueue queue;
    InputEvent ignored;
    EXPECT_EQ(uint32_t(kInputEventIgnore), ignored.type);
    queue.Push(ignored);
    EXPECT_EQ(0, queue.Size());

    // Pop on an empty queue leaves the output alone.
    InputEvent out;
    // Values that differ from a fresh event's type make an unwanted write visible.
    out.type = 4;
    out.button = 7;
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(4u, out.type);
    EXPECT_EQ(7, out.button);

    char name[] = "Copy";
    InputEvent command;
    command.type = 13;
    command.SetCommandName(name);
    queue.Push(command);
    // Both sources of the name are changed after the push, so the queued event must hold its own
    // copy.
    name[0] = 'X';
    command.SetCommandName(nullptr);
    ASSERT_EQ(1, queue.Size());
    EXPECT_STREQ("Copy", queue.Get(0).commandName);

    InputEvent first;
    InputEvent second;
    first = queue.Get(0);
    second = first;
    // Distinct pointers must be proven before the write below can mean anything.
    ASSERT_NE(first.commandName, second.commandName);
    first.commandName[0] = 'Z';
    EXPECT_STREQ("Copy", second.commandName);

    EXPECT_TRUE(queue.Pop(out));
    EXPECT_EQ(13u, out.type);
    EXPECT_STREQ("Copy", out.commandName);
    EXPECT_EQ(0, queue.Size());

    InputEvent a;
    a.type = 0;
    InputEvent b;
    b.type = 1;
    queue.Push(a);
    queue.Push(b);
    // The second event moves up to index 0.
    queue.Erase(0);
    ASSERT_EQ(1, queue.Size());
    EXPECT_EQ(1u, queue.Get(0).type);
    queue.Clear();
    EXPECT_EQ(0, queue.Size());
}
