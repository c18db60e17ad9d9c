/*
 * Drives the build settings manager through hand-written record bytes and checks what it loads,
 * writes back and answers. Each test gets a manager from NewSettings, fills it through LoadRecord
 * or by setting fields, then compares lookups, rewritten bytes or the generated type tree. Record
 * supplies a small valid record whose reserved flags are off and whose switches are on. The
 * expected bytes are spelled out field by field, so a change to the stored layout has to be
 * repeated in these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/player/BuildSettings.h"
#include "tests/player/settings/SettingsTestSupport.h"

namespace
{
class BuildSettingsTest : public ::testing::Test
{
protected:
    // The manager is handed to m_Cleanup as soon as it exists, so a test that stops early at an
    // ASSERT leaves nothing to release by hand. The tests check the returned pointer for null
    // before using it.
    BuildSettings* NewSettings() { return m_Cleanup.Keep(ConstructManager<BuildSettings>()); }

    // A record with the given levels and versions, every switch and reserved flag as given.
    static RecordBytes Record(const std::vector<std::string>& levels, const std::string& version)
    {
        RecordBytes record;
        record.Int(int32_t(levels.size()));
        for (const std::string& level : levels)
            record.String(level);
        // Eleven reserved flags go out as false and the three switches as true. That makes 14
        // one-byte fields, which Pad fills up to 16 so that the version string starts on a
        // four-byte boundary.
        for (int i = 0; i < 11; ++i)
            record.Bool(false);
        record.Bool(true).Bool(true).Bool(true).Pad();
        record.String(version).String("");
        // A zero count stands for an empty class hash map. It must stay the last four bytes of the
        // record, because ClassHashLookupFindsOnlyStoredIds cuts them off to append a map of its
        // own.
        record.Int(0);
        return record;
    }

    ManagerCleanup m_Cleanup{kBuildSettingsSlot};
};

TEST_F(BuildSettingsTest, DefaultsAndAnEmptyLevelListLoadAsOneLevelInMainData)
{
    BuildSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    EXPECT_STREQ("BuildSettings", settings->GetName());
    EXPECT_TRUE(settings->IsDerivedFrom(kClassIDGlobalGameManager));
    EXPECT_EQ("1.6.0", settings->m_Version);
    // The packed number is derived from the version text, so the two must agree even before
    // anything is loaded.
    EXPECT_EQ(PackVersionString("1.6.0"), settings->numericVersion);
    EXPECT_TRUE(settings->enableDynamicBatching);
    EXPECT_TRUE(settings->isDebugBuild);
    EXPECT_TRUE(settings->usesOnMouseEvents);

    // Loading with no levels adds one empty name, which is why index 0 is valid afterwards and
    // still maps to mainData.
    settings->OnLoaded(kLoadModeFromFile);
    ASSERT_EQ(1, settings->GetLevelCount());
    EXPECT_EQ("", settings->levels[0]);
    EXPECT_EQ("mainData", settings->GetSceneFileName(0));
    // Waking again keeps the one level.
    settings->OnLoaded(kLoadModeFromFile);
    EXPECT_EQ(1, settings->GetLevelCount());

    // Both accessors read the manager slot. Once it is emptied again only the OrNull form is
    // called, since the other one returns a reference.
    SetGameManagerByIndex(kBuildSettingsSlot, settings);
    EXPECT_EQ(settings, &GetBuildSettings());
    EXPECT_EQ(settings, GetBuildSettingsOrNull());
    SetGameManagerByIndex(kBuildSettingsSlot, nullptr);
    EXPECT_EQ(nullptr, GetBuildSettingsOrNull());
}

TEST_F(BuildSettingsTest, LevelsMapToSceneFilesAndNameLookupsIgnoreFolderExtensionAndCase)
{
    BuildSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    LoadRecord(*settings,
               Record({"Scenes/Menu.lvl", "Scenes/Game.lvl", "Scenes/End.lvl"}, "4.6.1f1").Array());

    ASSERT_EQ(3, settings->GetLevelCount());
    // The first level lives in mainData and level n in "level" followed by n - 1, so index 2 gives
    // level1. An index below zero or past the end gives an empty string.
    EXPECT_EQ("mainData", settings->GetSceneFileName(0));
    EXPECT_EQ("level0", settings->GetSceneFileName(1));
    EXPECT_EQ("level1", settings->GetSceneFileName(2));
    EXPECT_EQ("", settings->GetSceneFileName(3));
    EXPECT_EQ("", settings->GetSceneFileName(-1));

    // The stored path is cut down to its bare name before comparing, but the argument is not:
    // "Scenes/Game.lvl" becomes "Game", which matches "game" and neither "Game.lvl" nor
    // "Scenes/Game".
    EXPECT_EQ(1, settings->FindLevelIndexByName("game"));
    EXPECT_EQ(0, settings->FindLevelIndexByName("MENU"));
    EXPECT_EQ(-1, settings->FindLevelIndexByName("Game.lvl"));
    EXPECT_EQ(-1, settings->FindLevelIndexByName("Scenes/Game"));
    EXPECT_EQ(-1, settings->FindLevelIndexByName("Credits"));

    EXPECT_EQ("End", settings->GetLevelName(2));
    EXPECT_EQ("Menu", settings->GetLevelName(0));
    EXPECT_EQ("", settings->GetLevelName(3));
    EXPECT_EQ("", settings->GetLevelName(-1));

    // The literal pins the packed form itself. The next comparison alone would still pass if
    // PackVersionString changed its layout.
    EXPECT_EQ(0x04618001u, settings->numericVersion);
    EXPECT_EQ(PackVersionString("4.6.1f1"), settings->numericVersion);
}

// The stored order of the one-byte fields differs from the memory order; every field must land
// where the record puts it and come back when written again.
TEST_F(BuildSettingsTest, RecordLayoutAndRoundTrip)
{
    BuildSettings* written = NewSettings();
    ASSERT_NE(nullptr, written);
    written->levels.push_back("A.lvl");
    written->levels.push_back("Folder/Second.lvl");
    // Array positions count from the first flag of each group: here they set flags 1 and 3, then
    // flags 5 and 11.
    written->reservedFlags1To3[0] = true;
    written->reservedFlags1To3[2] = true;
    written->reservedFlags4To11[1] = true;
    written->reservedFlags4To11[7] = true;
    written->enableDynamicBatching = false;
    written->isDebugBuild = true;
    written->usesOnMouseEvents = false;
    written->reservedString = "xyz";
    written->m_Version = "4.6.1f1";
    written->runtimeClassHashes.PushBack({4, 0xAABBCCDDu});
    written->runtimeClassHashes.PushBack({114, 7u});

    RecordBytes expected;
    expected.Int(2).String("A.lvl").String("Folder/Second.lvl");
    // Flags 1, 2, then 4 to 11, then 3 and the three switches.
    expected.Bool(true).Bool(false);
    expected.Bool(false).Bool(true).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Bool(true);
    // Flag 3 comes first here, ahead of dynamic batching, debug build and mouse events.
    expected.Bool(true).Bool(false).Bool(true).Bool(false).Pad();
    expected.String("4.6.1f1").String("xyz");
    expected.Int(2).Int(4).UInt(0xAABBCCDDu).Int(114).UInt(7u);
    const std::vector<uint8_t> bytes = BytesOfObject(*written);
    // Comparing with hand-built bytes catches two fields swapped in both reading and writing,
    // which a round trip alone would let through.
    EXPECT_EQ(expected.Bytes(), bytes);

    BuildSettings* read = NewSettings();
    ASSERT_NE(nullptr, read);
    LoadRecord(*read, expected.Array());
    EXPECT_EQ(bytes, BytesOfObject(*read));
    EXPECT_TRUE(read->reservedFlags1To3[2]);
    EXPECT_FALSE(read->enableDynamicBatching);
    EXPECT_FALSE(read->usesOnMouseEvents);
    EXPECT_EQ("xyz", read->reservedString);
    EXPECT_EQ(0xAABBCCDDu, read->GetRuntimeClassHash(4));
    EXPECT_EQ(7u, read->GetRuntimeClassHash(114));
}

TEST_F(BuildSettingsTest, ClassHashLookupFindsOnlyStoredIds)
{
    BuildSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    // Stored out of order: lookups must still find every entry.
    RecordBytes record = Record({}, "1.6.0");
    std::vector<uint8_t> bytes = record.Bytes();
    // Drops the zero hash count that Record wrote last, so the map built below takes its place.
    bytes.resize(bytes.size() - 4);
    RecordBytes hashes;
    hashes.Int(3).Int(20).UInt(200).Int(5).UInt(50).Int(90).UInt(900);
    bytes.insert(bytes.end(), hashes.Bytes().begin(), hashes.Bytes().end());
    DynamicArray<uint8_t> array;
    array.Assign(bytes.data(), bytes.data() + bytes.size());
    LoadRecord(*settings, array);

    const struct
    {
        // The ids that are not stored lie below, between and above the stored ones, plus a
        // negative one. Each yields 0, so a stored hash of 0 could not be told from a missing
        // entry.
        int classID;
        uint32_t hash;
    } cases[] = {{5, 50}, {20, 200}, {90, 900}, {4, 0}, {10, 0}, {21, 0}, {91, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hash, settings->GetRuntimeClassHash(c.classID)) << c.classID;
}

TEST_F(BuildSettingsTest, TypeTreeHasVersionTwoAndTheStoredOrder)
{
    BuildSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("BuildSettings", tree.m_Type);
    EXPECT_EQ(2, tree.m_Version);
    // The size is -1 because the strings, levels and hashes make the record's length vary.
    EXPECT_EQ(-1, tree.m_ByteSize);

    const std::vector<std::string> expected = {
        "levels:vector",
        "m_ReservedFlag1:bool",
        "m_ReservedFlag2:bool",
        "m_ReservedFlag4:bool",
        "m_ReservedFlag5:bool",
        "m_ReservedFlag6:bool",
        "m_ReservedFlag7:bool",
        "m_ReservedFlag8:bool",
        "m_ReservedFlag9:bool",
        "m_ReservedFlag10:bool",
        "m_ReservedFlag11:bool",
        "m_ReservedFlag3:bool",
        "enableDynamicBatching:bool",
        "isDebugBuild:bool",
        "usesOnMouseEvents:bool",
        "m_Version:string",
        "m_ReservedString:string",
        "runtimeClassHashes:map",
    };
    EXPECT_EQ(expected, ChildSummary(tree));

    const TypeTreeNode* mouse = FindChild(tree, "usesOnMouseEvents");
    ASSERT_NE(nullptr, mouse);
    EXPECT_EQ(1, mouse->m_ByteSize);
    // The alignment flag sits on the last of the 14 one-byte fields, matching the single Pad after
    // them in the record.
    EXPECT_NE(0, mouse->m_MetaFlag & kAlignBytesFlag);

    const TypeTreeNode* levels = FindChild(tree, "levels");
    ASSERT_NE(nullptr, levels);
    ASSERT_EQ(1u, levels->m_Children.size());
    EXPECT_EQ((std::vector<std::string>{"size:int", "data:string"}),
              ChildSummary(levels->m_Children.front()));

    const TypeTreeNode* hashes = FindChild(tree, "runtimeClassHashes");
    ASSERT_NE(nullptr, hashes);
    ASSERT_EQ(1u, hashes->m_Children.size());
    const TypeTreeNode& array = hashes->m_Children.front();
    EXPECT_EQ(1, array.m_IsArray);
    EXPECT_EQ((std::vector<std::string>{"size:int", "data:pair"}), ChildSummary(array));
    EXPECT_EQ((std::vector<std::string>{"first:int", "second:unsigned int"}),
              ChildSummary(array.m_Children.back()));
    // An int and an unsigned int take four bytes each, so a pair has the fixed size 8.
    EXPECT_EQ(8, array.m_Children.back().m_ByteSize);
}
} // namespace
