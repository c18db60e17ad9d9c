/*
 * Checks the static class table, the registry filled from it and the derivation bit table against
 * each other, then the class callbacks and BitVector. The table is the reference: its base ids are
 * walked by hand and compared with what Object reports. Tests in the shared process must allow for
 * classes that other suites registered, so they filter by table rows or use ids outside the table.
 * Checks that need an empty registry run in a child process, which reports its result through its
 * exit status.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/objects/ClassDerivationTable.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "tests/core/log/LogCapture.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
// Base of the tests that need a filled registry. Tests that look at the static table or at
// BitVector alone use plain TEST instead.
class ClassRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectClassesRegistered(); }
};

// Copies the rows into a vector, which gives the tests a range to loop over and an order that
// follows the table.
std::vector<RegisteredClassRow> AllRows()
{
    int count = 0;
    const RegisteredClassRow* rows = GetRegisteredClassRows(count);
    return std::vector<RegisteredClassRow>(rows, rows + count);
}

// Ancestry walked on the table's own base ids, independent of the registry and the bit table.
bool RowDerivesFrom(int classID, int baseClassID)
{
    // The walk starts at the class itself, so a class with a row derives from itself. It ends when
    // a base id has no row, as with the -1 of Object. For 224 and base 2 it goes through 224 and 4
    // and stops at 2 with true. An id without a row gives false even against itself.
    for (const RegisteredClassRow* row = FindRegisteredClassRow(classID); row != nullptr;
         row = FindRegisteredClassRow(row->baseClassID))
    {
        if (row->classID == baseClassID)
            return true;
    }
    return false;
}

TEST(ClassTable, HoldsEveryClassOnceWithRegisteredBases)
{
    const std::vector<RegisteredClassRow> rows = AllRows();
    ASSERT_EQ(158u, rows.size());
    std::set<std::string> names;
    int abstractCount = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const RegisteredClassRow& row = rows[i];
        SCOPED_TRACE(row.name);
        if (i > 0)
        {
            // Strictly ascending ids also rule out duplicates.
            EXPECT_LT(rows[i - 1].classID, row.classID);
        }
        EXPECT_GE(row.classID, 0);
        EXPECT_LT(row.classID, kClassIDRangeCount);
        // insert reports false when the name is already in the set, which makes this the check for
        // unique names.
        EXPECT_TRUE(names.insert(row.name).second);
        abstractCount += row.isAbstract ? 1 : 0;
        if (row.classID == kClassIDObject)
        {
            // Object is the one root and carries -1. The other rows must name a base that has a
            // row of its own, or the walk in RowDerivesFrom would end early.
            EXPECT_EQ(-1, row.baseClassID);
        }
        else
        {
            EXPECT_NE(nullptr, FindRegisteredClassRow(row.baseClassID));
        }
        // A post-initialize callback is allowed only together with an initialize callback, not the
        // other way round.
        if (row.callbackFlags & kRowHasPostInitialize)
        {
            EXPECT_TRUE(row.callbackFlags & kRowHasInitialize);
        }
    }
    EXPECT_EQ(21, abstractCount);
}

// Built rows must agree with their types and bring exactly the callbacks the table expects.
TEST_F(ClassRegistryTest, BuiltRowsMatchTheirTypes)
{
    for (const RegisteredClassRow& row : AllRows())
    {
        // A row without a built function has no C++ type to compare with, so it is skipped here.
        if (row.built == nullptr)
            continue;
        SCOPED_TRACE(row.name);
        BuiltClassInfo info = {};
        row.built(info);
        EXPECT_EQ(row.classID, info.classID);
        EXPECT_STREQ(row.name, info.typeName);
        EXPECT_EQ(row.isAbstract, info.typeIsAbstract);
        // Among built classes, being abstract and having no factory must coincide, in both
        // directions.
        EXPECT_EQ(row.isAbstract, info.factory == nullptr);
        EXPECT_EQ((row.callbackFlags & kRowHasInitialize) != 0, info.initialize != nullptr);
        EXPECT_EQ((row.callbackFlags & kRowHasPostInitialize) != 0, info.postInitialize != nullptr);
        EXPECT_EQ((row.callbackFlags & kRowHasCleanup) != 0, info.cleanup != nullptr);
        EXPECT_GT(info.nativeSize, 0);
    }
}

TEST_F(ClassRegistryTest, RegistryAgreesWithTheTable)
{
    for (const RegisteredClassRow& row : AllRows())
    {
        SCOPED_TRACE(row.name);
        const ClassRegistryEntry* entry = Object::FindClassInfo(row.classID);
        // Fatal, because the entry is dereferenced right below.
        ASSERT_NE(nullptr, entry);
        EXPECT_STREQ(row.name, entry->className);
        EXPECT_STREQ(row.name, Object::GetClassNameByID(row.classID));
        EXPECT_EQ(row.classID, Object::FindClassIDByName(row.name));
        EXPECT_EQ(row.classID, Object::FindClassIDByName(core::string(row.name)));
        EXPECT_EQ(row.isAbstract, entry->isAbstract);
        // The root has -1 in the table but the registry answers 0 for it, so asking for the base
        // of Object gives Object's own id.
        EXPECT_EQ(row.baseClassID < 0 ? 0 : row.baseClassID, Object::GetSuperClassID(row.classID));
        if (row.classID != kClassIDObject)
        {
            ASSERT_NE(nullptr, entry->base);
        }
        // Checked in one direction only: a concrete class may also lack a factory. Class 224 is
        // not abstract, yet CreateByClassID returns null for it.
        if (row.isAbstract)
        {
            EXPECT_EQ(nullptr, entry->factory);
        }
        EXPECT_TRUE(g_ClassDerivationTable.IsRegistered(row.classID));
    }
}

// Pins down the answers for misses. An unknown name, a name in the wrong case, an empty one and a
// null pointer all give -1, while an unknown id gives an empty name, not null, so the result can
// be compared as a string directly.
TEST_F(ClassRegistryTest, NamedLookups)
{
    EXPECT_EQ(224, Object::FindClassIDByName("RectTransform"));
    EXPECT_EQ(1, Object::FindClassIDByName("GameObject"));
    EXPECT_EQ(-1, Object::FindClassIDByName("NoSuchClass"));
    EXPECT_EQ(-1, Object::FindClassIDByName("recttransform"));
    EXPECT_EQ(-1, Object::FindClassIDByName(""));
    EXPECT_EQ(-1, Object::FindClassIDByName(static_cast<const char*>(nullptr)));
    EXPECT_STREQ("", Object::GetClassNameByID(9999));
    EXPECT_STREQ("", Object::GetClassNameByID(-5));
    EXPECT_EQ(nullptr, Object::FindClassInfo(9999));
    // The base of AnchoredJoint2D has the higher id.
    EXPECT_EQ(230, Object::GetSuperClassID(229));
    EXPECT_EQ(0, Object::GetSuperClassID(kClassIDObject));
}

// Derivation includes the class itself and has a direction: 224 derives from 4, but 4 does not
// derive from 224. Ids that are unregistered, beyond the table or negative derive from nothing,
// not even from Object.
TEST_F(ClassRegistryTest, DerivationTableMatchesTheBaseChains)
{
    EXPECT_TRUE(Object::IsDerivedFromClassID(224, 4));
    EXPECT_TRUE(Object::IsDerivedFromClassID(224, 2));
    EXPECT_TRUE(Object::IsDerivedFromClassID(224, 224));
    EXPECT_FALSE(Object::IsDerivedFromClassID(4, 224));
    EXPECT_FALSE(Object::IsDerivedFromClassID(7, 0)); // unregistered
    EXPECT_FALSE(Object::IsDerivedFromClassID(236, 0));
    EXPECT_FALSE(Object::IsDerivedFromClassID(-1, 0));
    for (int c = 0; c < kClassIDRangeCount; ++c)
    {
        for (int b = 0; b < kClassIDRangeCount; ++b)
        {
            if (FindRegisteredClassRow(c) == nullptr)
                continue; // test classes of other suites may use free ids
            // Fatal, so one wrong table stops at the first bad pair instead of reporting a failure
            // for a large part of all pairs.
            ASSERT_EQ(RowDerivesFrom(c, b), Object::IsDerivedFromClassID(c, b)) << c << " from " << b;
        }
    }
}

TEST_F(ClassRegistryTest, CollectDerivedClassIDsOfComponent)
{
    // Only ids of the table count: other suites register test classes on free ids.
    auto collect = [](bool onlyNonAbstract)
    {
        DynamicArray<int> ids;
        Object::CollectDerivedClassIDs(kClassIDComponent, ids, onlyNonAbstract);
        std::vector<int> tableIDs;
        for (int id : ids)
        {
            if (FindRegisteredClassRow(id) != nullptr)
                tableIDs.push_back(id);
        }
        return tableIDs;
    };
    // Both calls start from an empty array, and the flag decides whether abstract classes are left
    // out.
    const std::vector<int> concrete = collect(true);
    const std::vector<int> all = collect(false);

    // The expected lists follow the ascending table, and comparing vectors compares order too.
    // CollectDerivedClassIDs must therefore deliver ascending ids, not just the right set.
    std::vector<int> expectedConcrete, expectedAll;
    for (const RegisteredClassRow& row : AllRows())
    {
        if (!RowDerivesFrom(row.classID, kClassIDComponent))
            continue;
        expectedAll.push_back(row.classID);
        if (!row.isAbstract)
            expectedConcrete.push_back(row.classID);
    }
    EXPECT_EQ(expectedConcrete, concrete);
    EXPECT_EQ(expectedAll, all);
    // Ids written out by hand, so the test does not rest on the table's abstract flags alone.
    for (int abstractID : {8, 25, 56})
        EXPECT_EQ(concrete.end(), std::find(concrete.begin(), concrete.end(), abstractID));
    for (int concreteID : {2, 4, 224, 114, 58})
        EXPECT_NE(concrete.end(), std::find(concrete.begin(), concrete.end(), concreteID));

    // Appends to what the caller already has.
    DynamicArray<int> appended;
    // The marker must stay in front. The class asked for is part of its own result, so 224 follows
    // and the size is 2.
    appended.PushBack(-7);
    Object::CollectDerivedClassIDs(kClassIDRectTransform, appended, true);
    ASSERT_EQ(2u, appended.Size());
    EXPECT_EQ(-7, appended[0]);
    EXPECT_EQ(224, appended[1]);
}

// The ids from 0 to 235 that have no row. Test classes of other suites take some of them, 214 to
// 218 among them, so in a shared process the registry may know these ids although the table does
// not.
const int kUnregisteredIDs[] = {
    7,   10,  14,  16,  22,  24,  31,  32,  34,  35,  36,  37,  38,  39,  40,  42,  44,  46,  51,  52,
    63,  66,  67,  70,  71,  73,  77,  79,  80,  85,  86,  97,  99,  100, 101, 103, 105, 106, 107, 110,
    112, 113, 118, 139, 151, 152, 159, 162, 172, 173, 174, 175, 176, 177, 178, 179, 187, 188, 189, 190,
    200, 201, 202, 203, 204, 206, 209, 210, 211, 214, 215, 216, 217, 218, 219, 226, 227, 228};

TEST(ClassTable, HasNoRowForTheFreeIds)
{
    // 236 ids less 158 rows leaves 78 free ones. Adding a class to the table means taking its id
    // out of this list and raising the row count here and in
    // HoldsEveryClassOnceWithRegisteredBases.
    EXPECT_EQ(236u - 158u, sizeof(kUnregisteredIDs) / sizeof(kUnregisteredIDs[0]));
    for (int id : kUnregisteredIDs)
        EXPECT_EQ(nullptr, FindRegisteredClassRow(id)) << id;
}

// Exit status 0 when, with only the table registered, no free id names or makes anything.
void CheckFreeIdsInFreshRegistry()
{
    // Fills the registry from the table alone, which holds only in a process where no other suite
    // has added its test classes.
    EnsureObjectClassesRegistered();
    bool ok = true;
    for (int id : kUnregisteredIDs)
    {
        // Once ok is false it stays false, and the remaining ids are no longer looked up.
        ok = ok && Object::CreateByClassID(id) == nullptr &&
             std::strcmp("", Object::GetClassNameByID(id)) == 0 && !g_ClassDerivationTable.IsRegistered(id) &&
             Object::FindClassInfo(id) == nullptr;
    }
    // The parent process sees nothing of the child's variables, so the exit status carries the
    // result.
    std::exit(ok ? 0 : 1);
}

TEST_F(ClassRegistryTest, AbstractAndPlaceholderClassesProduceNothing)
{
    // Covers both reasons for a null result: abstract classes such as 8 and 25, and 224, which is
    // concrete but has no factory here.
    for (int id : {0, 8, 9, 25, 56, 130, 224})
        EXPECT_EQ(nullptr, Object::CreateByClassID(id)) << id;
}

TEST_F(ClassRegistryTest, RegisteringAClassAgainChangesNothing)
{
    // The entry's address is kept, so the test notices a replaced entry as well as a changed one.
    const ClassRegistryEntry* before = Object::FindClassInfo(kClassIDEditorExtension);
    // Differs from the first registration in name and in the abstract flag. Neither may get
    // through: the old name stays, "Impostor" is not found and the class remains concrete.
    Object::RegisterClassInfo(kClassIDEditorExtension, kClassIDObject, "Impostor", 8, nullptr, true);
    RegisterClassFromTable(kClassIDEditorExtension);
    EXPECT_EQ(before, Object::FindClassInfo(kClassIDEditorExtension));
    EXPECT_STREQ("EditorExtension", Object::GetClassNameByID(kClassIDEditorExtension));
    EXPECT_EQ(-1, Object::FindClassIDByName("Impostor"));
    EXPECT_FALSE(before->isAbstract);
}

// The callbacks table: an id beyond the class range keeps the shared rows untouched.
int s_FirstRegisterCalls = 0;
// Counters at file scope, because the callbacks are plain function pointers and carry no context
// of their own.
int s_SecondRegisterCalls = 0;
int s_SecondInitializeCalls = 0;
void FirstRegister()
{
    ++s_FirstRegisterCalls;
}
void SecondRegister()
{
    ++s_SecondRegisterCalls;
}
void SecondInitialize()
{
    ++s_SecondInitializeCalls;
}

TEST_F(ClassRegistryTest, SecondCallbacksForAnIdAreReportedAndWin)
{
    const int id = 400;
    const std::string text = "ClassID: 400 is already registered. ClassID's have to be unique";
    LogCapture capture;
    // The first registration for the id must be silent. The second one, two lines down, logs a
    // single error and replaces the first.
    RegisterClassCallbacks(id, &FirstRegister, nullptr, nullptr, nullptr);
    EXPECT_FALSE(capture.Contains(text));
    RegisterClassCallbacks(id, &SecondRegister, &SecondInitialize, nullptr, nullptr);

    int reports = 0;
    for (const ConsoleLine& line : capture.Lines())
    {
        if (line.text.find(text) != std::string::npos)
        {
            ++reports;
            EXPECT_EQ(0, line.level); // an error
        }
    }
    EXPECT_EQ(1, reports);

    // Reset here so that the counts below cover just the RegisterAllClasses call.
    s_FirstRegisterCalls = s_SecondRegisterCalls = s_SecondInitializeCalls = 0;
    // Runs the registrar that is stored for each id, so the replaced FirstRegister must not be
    // called any more.
    Object::RegisterAllClasses();
    EXPECT_EQ(0, s_FirstRegisterCalls);
    EXPECT_EQ(1, s_SecondRegisterCalls);
    // Registering everything again leaves the registry and the bit table as they were.
    EXPECT_EQ(224, Object::FindClassIDByName("RectTransform"));
    EXPECT_TRUE(Object::IsDerivedFromClassID(224, 2));
}

// The phases below need a process of their own: they start from an empty registry.
class FreshProcessTest : public ::testing::Test
{
protected:
    // The threadsafe style starts the test program anew for the child, which then runs just this
    // test. The default style would fork the current process and inherit a registry that earlier
    // tests have filled. For the same reason nothing is registered here.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Exit status 0 when the registrar of GlobalGameManager brought in its bases first.
void RegisterGlobalGameManagerIntoEmptyRegistry()
{
    // Checks the starting point too: with the bases already registered, the rest would prove
    // nothing.
    bool ok = Object::FindClassInfo(kClassIDGameManager) == nullptr &&
              Object::FindClassInfo(kClassIDObject) == nullptr;
    RegisterClassFromTable(kClassIDGlobalGameManager);
    const ClassRegistryEntry* global = Object::FindClassInfo(kClassIDGlobalGameManager);
    // Comparing addresses shows that the base link leads to the registry's own entry, not to a
    // copy. The null check before it keeps a missing entry from being dereferenced.
    ok = ok && global != nullptr && global->base == Object::FindClassInfo(kClassIDGameManager);
    ok = ok && global->base != nullptr && global->base->base == Object::FindClassInfo(kClassIDObject);
    // EditorExtension is not on the chain from GlobalGameManager to Object, so it must still be
    // missing: registering a class brings in its ancestors, not the whole table.
    ok = ok && Object::FindClassInfo(kClassIDObject) != nullptr &&
         Object::FindClassInfo(kClassIDEditorExtension) == nullptr;
    std::exit(ok ? 0 : 1);
}

TEST_F(FreshProcessTest, RegisteringAClassRegistersItsBasesFirst)
{
    EXPECT_EXIT(RegisterGlobalGameManagerIntoEmptyRegistry(), ::testing::ExitedWithCode(0), "");
}

TEST_F(FreshProcessTest, FreeIdsNameAndMakeNothing)
{
    EXPECT_EXIT(CheckFreeIdsInFreshRegistry(), ::testing::ExitedWithCode(0), "");
}

// Exit status 0 when ids inside and far outside the usual range are all found by id, and the ids
// between them are not.
void LookUpIdsAcrossTheWholeRange()
{
    struct Case
    {
        int classID;
        const char* name;
    };
    // The ids lie at 0, on both sides of 65536, close to the upper end of int and below zero. They
    // are registered with base -1, so none needs another to exist first.
    const Case registered[] = {{0, "Zero"},
                               {5, "Small"},
                               {1400, "Script"},
                               {65535, "LastIndexed"},
                               {65536, "FirstBeyond"},
                               {2000000000, "Huge"},
                               {-7, "Negative"}};
    for (const Case& c : registered)
        Object::RegisterClassInfo(c.classID, -1, c.name, 8, nullptr, true);
    bool ok = true;
    // A loop of its own, so the lookups run after the last registration and would notice if a
    // later id had pushed out an earlier one.
    for (const Case& c : registered)
    {
        const ClassRegistryEntry* entry = Object::FindClassInfo(c.classID);
        ok = ok && entry != nullptr && entry->classID == c.classID &&
             std::strcmp(entry->className, c.name) == 0;
    }
    // Mostly direct neighbours of registered ids, such as 1399 and 1401 around 1400, plus both
    // ends of int. A lookup that rounds, wraps or cuts the id would find something here.
    for (int missing : {1, 4, 6, 1399, 1401, 65534, 65537, 1999999999, -6, -8, INT_MIN, INT_MAX})
        ok = ok && Object::FindClassInfo(missing) == nullptr;
    std::exit(ok ? 0 : 1);
}

TEST_F(FreshProcessTest, ClassesAreFoundByIdAcrossTheWholeRange)
{
    EXPECT_EXIT(LookUpIdsAcrossTheWholeRange(), ::testing::ExitedWithCode(0), "");
}

// The callbacks below append their own number, so the array shows the order of calls across all
// phases. It has room for three more than the five expected entries.
int s_PhaseLog[8];
int s_PhaseCount = 0;
void PhaseInitA()
{
    s_PhaseLog[s_PhaseCount++] = 1;
}
void PhaseInitB()
{
    s_PhaseLog[s_PhaseCount++] = 2;
}
void PhasePost()
{
    s_PhaseLog[s_PhaseCount++] = 3;
}
void PhaseCleanupA()
{
    s_PhaseLog[s_PhaseCount++] = 4;
}
void PhaseCleanupB()
{
    s_PhaseLog[s_PhaseCount++] = 5;
}

// Initialization logs 1 for id 250 and 2 for id 300. Post-initialization logs 3 for 250, as 300
// has no such callback, and cleanup logs 4 and 5.
void RunPhasesOnTwoRows()
{
    // Registered out of order: the phases still walk ascending ids.
    RegisterClassCallbacks(300, nullptr, &PhaseInitB, nullptr, &PhaseCleanupB);
    RegisterClassCallbacks(250, nullptr, &PhaseInitA, &PhasePost, &PhaseCleanupA);
    Object::InitializeAllClasses();
    Object::PostInitializeAllClasses();
    Object::CleanupAllClasses();
    // With the callbacks table freed this must call nothing. A surviving row would push
    // s_PhaseCount past 5.
    Object::InitializeAllClasses(); // the table is gone
    const int expected[] = {1, 2, 3, 4, 5};
    const bool ok = s_PhaseCount == 5 && std::memcmp(s_PhaseLog, expected, sizeof(expected)) == 0;
    std::exit(ok ? 0 : 1);
}

TEST_F(FreshProcessTest, PhasesRunInAscendingClassIdAndCleanupFreesTheTable)
{
    EXPECT_EXIT(RunPhasesOnTwoRows(), ::testing::ExitedWithCode(0), "");
}

// One vector goes through the sizes 40, 70, 35, 36 and 0, so each step also checks what the one
// before left behind.
TEST(BitVector, ResizeFillsNewBitsAndClearsTheTail)
{
    BitVector bits;
    bits.Resize(40, true);
    // 40 bits need two words of 32. The second holds 8 bits, hence 0xFF.
    ASSERT_EQ(2u, bits.wordCount);
    EXPECT_EQ(40u, bits.bitCount);
    EXPECT_EQ(0xFFFFFFFFu, bits.words[0]);
    EXPECT_EQ(0xFFu, bits.words[1]); // unused bits of the last word are clear
    bits.SetBit(3, false);
    bits.SetBit(39, false);
    bits.SetBit(40, true); // beyond the end: ignored
    EXPECT_FALSE(bits.GetBit(3));
    EXPECT_FALSE(bits.GetBit(39));

    // The fill value applies to the added bits only: bit 3 stays clear and bit 38 stays set. Bit
    // 40 must read false here, which also shows that the SetBit beyond the end left no trace.
    bits.Resize(70, false);
    ASSERT_EQ(3u, bits.wordCount);
    EXPECT_FALSE(bits.GetBit(3));
    EXPECT_TRUE(bits.GetBit(38));
    for (uint32_t i = 40; i < 70; ++i)
        EXPECT_FALSE(bits.GetBit(i)) << i;

    bits.Resize(35, true);
    ASSERT_EQ(2u, bits.wordCount);
    // 35 bits leave 3 in the second word, so the mask is 0x7. Shrinking has to clear the bits
    // above them, or stale values could show up after growing again.
    EXPECT_EQ(0x7u, bits.words[1]);
    bits.Resize(36, true);
    // Bit 35 was cleared by the shrink, so it is set now because of the fill value.
    EXPECT_TRUE(bits.GetBit(35));

    bits.Resize(0, true);
    EXPECT_EQ(nullptr, bits.words);
    EXPECT_EQ(0u, bits.wordCount);
}
} // namespace
