/*
 * Checks three fixed-size registries of plain function pointers: startup and cleanup pairs run by
 * order number, callback slots arranged in groups, and module entries run in two passes. The
 * registered functions append a mark to one shared string, so comparing that string shows which
 * functions ran, how often and in what order. Tests that read the trace clear it first, because it
 * survives from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/core/registries/ModuleRegistration.h"
#include "Runtime/core/registries/StartupCleanup.h"

namespace
{
std::string g_Trace;

void InitA()
{
    g_Trace += "+A";
}
void InitB()
{
    g_Trace += "+B";
}
void InitC()
{
    g_Trace += "+C";
}
void CleanA()
{
    g_Trace += "-A";
}
void CleanB()
{
    g_Trace += "-B";
}
void CleanC()
{
    g_Trace += "-C";
}

// Init functions take no argument, so the table reaches InitRegistersAnother through this pointer.
// It must name a live table whenever that function runs.
StartupCleanupTable* g_GrowingTable = nullptr;
void InitLate()
{
    g_Trace += "+late";
}
void InitRegistersAnother()
{
    g_Trace += "+first";
    g_GrowingTable->Add({0, InitLate, nullptr});
}

void Slot1()
{
    g_Trace += "1";
}
void Slot2()
{
    g_Trace += "2";
}
void Slot3()
{
    g_Trace += "3";
}

void* g_SeenArgument = nullptr;
void ModuleClassesA(void* argument)
{
    g_Trace += "cA";
    g_SeenArgument = argument;
}
void ModuleClassesB(void*)
{
    g_Trace += "cB";
}
void ModuleSecondA()
{
    g_Trace += "sA";
}
} // namespace

TEST(StartupCleanupTable, RunsInitsByOrderAndCleanupsInReverse)
{
    g_Trace.clear();
    StartupCleanupTable table;
    // Entries are added out of order. Startup visits -1, 2, 3, 5 and cleanup 5, 3, 2, -1; entry 3
    // has no init and entry 2 no cleanup, and those gaps are skipped.
    table.Add({5, InitC, CleanC});
    table.Add({-1, InitA, CleanA});
    table.Add({2, InitB, nullptr});
    table.Add({3, nullptr, CleanB});
    table.RunStartup();
    EXPECT_EQ("+A+B+C", g_Trace);
    g_Trace.clear();
    table.RunCleanup();
    EXPECT_EQ("-C-B-A", g_Trace);
}

TEST(StartupCleanupTable, InitMayRegisterMoreEntries)
{
    g_Trace.clear();
    StartupCleanupTable table;
    g_GrowingTable = &table;
    table.Add({0, InitRegistersAnother, nullptr});
    table.RunStartup();
    // An entry added during startup runs in the same pass, so the loop must notice that the table
    // has grown.
    EXPECT_EQ("+first+late", g_Trace);
    EXPECT_EQ(2, table.Count());
}

TEST(StartupCleanupTable, FullTableDropsFurtherEntries)
{
    g_Trace.clear();
    StartupCleanupTable table;
    // Entries without functions still take up a place, which fills the table without touching the
    // trace.
    for (int i = 0; i < StartupCleanupTable::kMaxEntries; ++i)
        ASSERT_TRUE(table.Add({0, nullptr, nullptr}));
    EXPECT_FALSE(table.Add({0, InitA, CleanA}));
    EXPECT_EQ(StartupCleanupTable::kMaxEntries, table.Count());
    table.RunStartup();
    table.RunCleanup();
    EXPECT_EQ("", g_Trace);
}

TEST(StartupCleanupTable, RegisterFillsAndReturnsTheRecord)
{
    // The count belongs to a table shared by the whole process that may already hold entries, so
    // only the increase is tested.
    const int before = GetStartupCleanupCount();
    StartupCleanupRecord record;
    StartupCleanupRecord& returned = RegisterStartupCleanupCallbacks(record, nullptr, nullptr, 0);
    EXPECT_EQ(&record, &returned);
    EXPECT_EQ(0, record.order);
    EXPECT_EQ(before + 1, GetStartupCleanupCount());
}

TEST(CallbackSlots, AddRemoveInvokeClear)
{
    g_Trace.clear();
    CallbackSlots table;
    table.Add(3, Slot1);
    table.Add(3, Slot2);
    // The same function may occupy several slots, and then runs once for each.
    table.Add(3, Slot1);
    table.Invoke(3);
    EXPECT_EQ("121", g_Trace);

    // Removal clears every slot holding the function and leaves a hole that Add refills.
    table.Remove(3, Slot1);
    EXPECT_EQ(nullptr, table.Get(3, 0));
    EXPECT_EQ(Slot2, table.Get(3, 1));
    table.Add(3, Slot3);
    EXPECT_EQ(Slot3, table.Get(3, 0));
    g_Trace.clear();
    table.Invoke(3);
    // Slot3 took the first hole and so runs before Slot2; the third slot, emptied by Remove, is
    // passed over.
    EXPECT_EQ("32", g_Trace);

    // Groups are independent.
    g_Trace.clear();
    table.Invoke(4);
    EXPECT_EQ("", g_Trace);

    table.Clear(3);
    table.Invoke(3);
    EXPECT_EQ("", g_Trace);

    // Out-of-range groups are ignored.
    table.Add(CallbackSlots::kGroupCount, Slot1);
    table.Invoke(-1);
    EXPECT_EQ("", g_Trace);
}

TEST(CallbackSlots, SeventhFunctionIsDropped)
{
    CallbackSlots table;
    // Even slots get Slot2 and odd ones Slot1, so a full group prints 212121.
    for (int i = 0; i < CallbackSlots::kSlotCount; ++i)
        table.Add(0, i % 2 ? Slot1 : Slot2);
    table.Add(0, Slot3);
    for (int i = 0; i < CallbackSlots::kSlotCount; ++i)
        EXPECT_NE(Slot3, table.Get(0, i));
    g_Trace.clear();
    table.Invoke(0);
    EXPECT_EQ("212121", g_Trace);
    EXPECT_EQ(&GetCallbackTable(), &GetCallbackTable());
}

TEST(ModuleRegistrationList, WalksEntriesInOrder)
{
    g_Trace.clear();
    ModuleRegistrationList list;
    list.Add({ModuleClassesA, ModuleSecondA});
    list.Add({ModuleClassesB, nullptr});
    int token = 0;
    list.RegisterClasses(&token);
    EXPECT_EQ("cAcB", g_Trace);
    EXPECT_EQ(&token, g_SeenArgument);
    list.RunSecondCallbacks();
    // The trace was not cleared, so sA follows the first pass. The second module has no second
    // callback and adds nothing.
    EXPECT_EQ("cAcBsA", g_Trace);

    // Starts at the current count, filling only the places that are left, so that the next Add is
    // the first to be refused.
    for (int i = list.Count(); i < ModuleRegistrationList::kMaxEntries; ++i)
        ASSERT_TRUE(list.Add({nullptr, nullptr}));
    EXPECT_FALSE(list.Add({ModuleClassesB, nullptr}));
}
