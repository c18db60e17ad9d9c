/*
 * Checks the global tag and layer tables and the sorting layers held by a TagManager. Records are
 * put together byte by byte with RecordBytes, read into a manager that sits in the manager slot,
 * and then examined through the free lookup functions or by writing the manager out again and
 * comparing bytes. The tables and the slot outlive a single test, so the fixture restores both
 * before and after each one. Reading a record replaces the user entries of the one before, which
 * makes the order of reads and writes matter within a test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/core/log/LogCapture.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
// The binary form of a TagManager record, built by hand.
class RecordBytes
{
public:
    // Stores the value in the machine's own byte order. The vector has to grow first, since the
    // copy writes into the new bytes.
    RecordBytes& Int(int32_t value)
    {
        const size_t at = m_Bytes.size();
        m_Bytes.resize(at + 4);
        std::memcpy(&m_Bytes[at], &value, 4);
        return *this;
    }
    // A length, the characters, then zeros up to a multiple of four: "Enemy" takes 4 + 5 + 3 = 12
    // bytes and an empty string just the 4 of its length. The padding is measured from the start
    // of the record, which works because the other parts are multiples of four too.
    RecordBytes& String(const std::string& text)
    {
        Int(int32_t(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    RecordBytes& Strings(const std::vector<std::string>& texts)
    {
        Int(int32_t(texts.size()));
        for (const std::string& text : texts)
            String(text);
        return *this;
    }
    // Layer 0..31 names; missing ones are empty.
    RecordBytes& Layers(const std::vector<std::string>& names)
    {
        // No count goes in front, because the layers are separate string fields and not an array.
        // All of them have to be written, or the sorting layers after them would be read from the
        // wrong place.
        for (int layer = 0; layer < kLayerCount; ++layer)
            String(size_t(layer) < names.size() ? names[size_t(layer)] : std::string());
        return *this;
    }
    // One sorting layer in the order its fields are stored: name, userID, uniqueID.
    struct Sorting
    {
        std::string name;
        uint32_t userID;
        uint32_t uniqueID;
    };
    RecordBytes& SortingLayers(const std::vector<Sorting>& layers)
    {
        Int(int32_t(layers.size()));
        for (const Sorting& layer : layers)
            String(layer.name).Int(int32_t(layer.userID)).Int(int32_t(layer.uniqueID));
        return *this;
    }

    DynamicArray<uint8_t> Buffer() const
    {
        DynamicArray<uint8_t> buffer;
        buffer.Assign(m_Bytes.data(), m_Bytes.data() + m_Bytes.size());
        return buffer;
    }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

// As strings, two buffers compare in a single check that covers length and content, zeros
// included.
std::string Bytes(const DynamicArray<uint8_t>& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// Keeps the global tables and the manager slot from leaking between tests, and owns the managers
// that its helpers create.
class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        // The slot is emptied before the defaults are registered, because registering them also
        // resets the sorting layers of an installed manager.
        SetGameManagerByIndex(kTagManagerSlot, nullptr);
        RegisterDefaultTagsAndLayers();
    }

    void TearDown() override
    {
        // Instance IDs are kept instead of pointers because a test may delete its manager itself,
        // which would leave a stored pointer dangling here.
        for (int instanceID : m_Managers)
            DeleteObject(Object::IDToPointer(instanceID));
        m_Managers.clear();
        SetGameManagerByIndex(kTagManagerSlot, nullptr);
        RegisterDefaultTagsAndLayers();
    }

    // A manager created from code; installed in the manager table when asked.
    TagManager* NewManager(bool install)
    {
        TagManager* manager = DynamicObjectCast<TagManager>(Object::CreateByClassID(kClassIDTagManager));
        // The ASSERT macros return without a value and do not compile in a function that returns
        // one, hence EXPECT followed by a check by hand.
        EXPECT_NE(nullptr, manager);
        if (manager == nullptr)
            return nullptr;
        m_Managers.push_back(manager->GetInstanceID());
        if (install)
            SetGameManagerByIndex(kTagManagerSlot, manager);
        return manager;
    }

    // Installs the manager before reading, so that the free lookup functions answer from it. Each
    // call makes a further manager; the earlier ones stay alive until TearDown but are no longer
    // in the slot.
    TagManager* ReadManager(const RecordBytes& record)
    {
        TagManager* manager = NewManager(true);
        ReadObjectFromBuffer(*manager, record.Buffer());
        return manager;
    }

    std::vector<int> m_Managers;
};

TEST_F(TagManagerTest, BuiltInTagsAndLayers)
{
    // Registered out of order, numbered by the table.
    EXPECT_EQ(0, StringToTag("Untagged"));
    EXPECT_EQ(1, StringToTag("Respawn"));
    EXPECT_EQ(2, StringToTag("Finish"));
    EXPECT_EQ(3, StringToTag("EditorOnly"));
    EXPECT_EQ(5, StringToTag("MainCamera"));
    EXPECT_EQ(6, StringToTag("Player"));
    EXPECT_EQ(7, StringToTag("GameController"));
    EXPECT_EQ(-1, StringToTag("Enemy"));
    EXPECT_EQ("MainCamera", TagToString(5));
    // A number without a name gives an empty string, both inside the built-in range and at 20000,
    // where user tags start.
    EXPECT_EQ("", TagToString(4));
    EXPECT_EQ("", TagToString(20000));

    const char* const builtinLayers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "",
                                         ""};
    for (int layer = 0; layer < 8; ++layer)
        EXPECT_STREQ(builtinLayers[layer], LayerToName(layer).c_str()) << layer;
    EXPECT_EQ(2, NameToLayer("Ignore Raycast"));
    EXPECT_EQ(5, NameToLayer("UI"));
    EXPECT_EQ(-1, NameToLayer("Ground"));
    // Layers 3, 6 and 7 have no name, but the empty name does not lead to them. That changes once
    // a record with empty user layers has been read.
    EXPECT_EQ(-1, NameToLayer(""));
}

TEST_F(TagManagerTest, LayerNumbersOutsideTheTableLogAndGiveNoName)
{
    // 32 is the first number past the table, whose last layer is 31.
    for (int layer : {32, -1, 1000})
    {
        // A fresh capture in each round makes every number log its own message.
        LogCapture log;
        EXPECT_EQ("", LayerToName(layer));
        EXPECT_TRUE(log.Contains("Layer index out of bounds")) << layer;
    }
    LogCapture log;
    RegisterDefaultLayer(32, "Beyond");
    EXPECT_TRUE(log.Contains("Layer index out of bounds"));
    EXPECT_EQ(-1, NameToLayer("Beyond"));
}

// Number to name and name to number are kept apart, and each direction keeps its own first entry.
// A call that clashes in one direction still fills the other: tag 40 "Player" makes 40 read as
// "Player", while "Player" stays 6.
TEST_F(TagManagerTest, DuplicateRegistrationsKeepTheFirstEntry)
{
    struct Case
    {
        bool isLayer;
        int number;
        const char* name;
        // First lines of the expected messages in order; an empty list means that nothing may be
        // logged.
        std::vector<std::string> messages;
    };
    // The cases build on each other and must stay in this order. Tag 41 brings in the empty name,
    // 42 is then its silent duplicate, and the lookup after the loop gives 41.
    const Case cases[] = {
        {false,
         0,
         "Untagged",
         {"Default GameObject Tag: Untagged already registered",
          "Default GameObject Tag for name: Untagged already registered"}},
        {false, 40, "Player", {"Default GameObject Tag: Player already registered"}},
        {false, 6, "Hero", {"Default GameObject Tag for name: Hero already registered"}},
        // An empty name already present is not reported.
        {false, 41, "", {}},
        {false, 42, "", {}},
        {true,
         4,
         "Water",
         {"Default GameObject BitMask: Water already registered",
          "Default GameObject BitMask for name: Water already registered"}},
        {true, 9, "UI", {"Default GameObject BitMask: UI already registered"}},
        {true, 0, "Floor", {"Default GameObject BitMask for name: Floor already registered"}},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        if (c.isLayer)
            RegisterDefaultLayer(c.number, c.name);
        else
            RegisterDefaultTag(c.number, c.name);
        std::vector<std::string> got;
        // Only the first line of an entry is compared. Without a line break, find gives npos and
        // substr keeps the whole text.
        for (const ConsoleLine& line : log.Lines())
            got.push_back(line.text.substr(0, line.text.find('\n')));
        EXPECT_EQ(c.messages, got) << c.name;
    }
    EXPECT_EQ(0, StringToTag("Untagged"));
    EXPECT_EQ(6, StringToTag("Player"));
    EXPECT_EQ("Player", TagToString(40));
    EXPECT_EQ("Player", TagToString(6));
    EXPECT_EQ(6, StringToTag("Hero"));
    EXPECT_EQ(41, StringToTag(""));
    EXPECT_EQ(4, NameToLayer("Water"));
    EXPECT_EQ(5, NameToLayer("UI"));
    EXPECT_EQ("UI", LayerToName(9));
    EXPECT_EQ("Default", LayerToName(0));
    EXPECT_EQ(0, NameToLayer("Floor"));
}

TEST_F(TagManagerTest, ReadRegistersUserTagsLayersAndSortingLayers)
{
    RecordBytes record;
    record.Strings({"Enemy", "Pickup", ""})
        .Layers({"Mine", "Not", "Read", "", "", "", "", "", "Ground", "Sky"})
        .SortingLayers({{"Back", 5, 77}, {"Default", 0, 0}, {"Front", 9, 88}});
    TagManager* manager = ReadManager(record);

    // User tags are numbered from 20000 in record order, and the empty name that closes the list
    // takes a number as well.
    EXPECT_EQ(20000, StringToTag("Enemy"));
    EXPECT_EQ(20001, StringToTag("Pickup"));
    EXPECT_EQ(20002, StringToTag(""));
    EXPECT_EQ(6, StringToTag("Player"));
    // The file's built-in layer names are dropped.
    EXPECT_EQ("Default", LayerToName(0));
    EXPECT_EQ("TransparentFX", LayerToName(1));
    EXPECT_EQ(-1, NameToLayer("Mine"));
    EXPECT_EQ(8, NameToLayer("Ground"));
    EXPECT_EQ(9, NameToLayer("Sky"));
    // Layers 10 to 31 are all empty here, and the lowest of them answers for the empty name.
    EXPECT_EQ(10, NameToLayer(""));

    ASSERT_EQ(3u, manager->GetSortingLayers().size());
    EXPECT_EQ(1, manager->GetDefaultSortingLayerIndex());
    // Orders count from the default layer, which is at index 1: Back gives 0 - 1 = -1 and Front
    // gives 2 - 1 = 1. An unknown ID gives 0, the same as the default layer.
    EXPECT_EQ(-1, SortingLayerOrderFromId(77));
    EXPECT_EQ(1, SortingLayerOrderFromId(88));
    EXPECT_EQ(0, SortingLayerOrderFromId(0));
    EXPECT_EQ(0, SortingLayerOrderFromId(12345));
}

TEST_F(TagManagerTest, ReadingStartsAgainFromTheDefaults)
{
    RecordBytes first;
    first.Strings({"A", "B", ""}).Layers({"", "", "", "", "", "", "", "", "Ground"}).SortingLayers({});
    ReadManager(first);
    // This tag comes from code and not from a record; the next read has to drop it as well.
    RegisterDefaultTag(31000, "Extra");

    RecordBytes second;
    second.Strings({"C", ""}).Layers({}).SortingLayers({});
    TagManager* manager = ReadManager(second);
    EXPECT_EQ(20000, StringToTag("C"));
    EXPECT_EQ(-1, StringToTag("A"));
    EXPECT_EQ(-1, StringToTag("B"));
    EXPECT_EQ(-1, StringToTag("Extra"));
    EXPECT_EQ(-1, NameToLayer("Ground"));
    // Two empty user layers register the empty name once, silently, as the first of them.
    EXPECT_EQ(8, NameToLayer(""));

    // Reading the same record twice gives the same tables.
    DynamicArray<uint8_t> once;
    WriteObjectToBuffer(*manager, once);
    ReadObjectFromBuffer(*manager, second.Buffer());
    DynamicArray<uint8_t> twice;
    WriteObjectToBuffer(*manager, twice);
    EXPECT_EQ(Bytes(once), Bytes(twice));
}

TEST_F(TagManagerTest, EmptyUserLayersRegisterTheEmptyNameWithoutMessages)
{
    RecordBytes record;
    record.Strings({""}).Layers({}).SortingLayers({{"Default", 0, 0}});
    // Starts before the read, since only messages logged while the capture exists can be found in
    // it.
    LogCapture log;
    ReadManager(record);
    EXPECT_EQ(8, NameToLayer(""));
    EXPECT_EQ("", log.Text());
}

TEST_F(TagManagerTest, SortingLayersWithoutTheDefaultGetItInFront)
{
    RecordBytes record;
    record.Strings({""}).Layers({}).SortingLayers({{"Back", 5, 77}, {"Front", 9, 88}});
    TagManager* manager = ReadManager(record);
    const TagManager::SortingLayers& layers = manager->GetSortingLayers();
    // The added default takes index 0 and moves the others back by one, so Front goes from index 1
    // to 2 and its order is 2 - 0 = 2.
    ASSERT_EQ(3u, layers.size());
    EXPECT_EQ("Default", layers[0].name);
    EXPECT_EQ(0u, layers[0].userID);
    EXPECT_EQ(0u, layers[0].uniqueID);
    EXPECT_EQ(0, manager->GetDefaultSortingLayerIndex());
    EXPECT_EQ(2, SortingLayerOrderFromId(88));

    // Two entries with userID 0: the first is the default.
    RecordBytes twoDefaults;
    // The name does not decide: no entry is called "Default", yet "Main" at index 1 is taken and
    // nothing is added to the three.
    twoDefaults.Strings({""}).Layers({}).SortingLayers({{"Back", 5, 77}, {"Main", 0, 0}, {"Other", 0, 99}});
    manager = ReadManager(twoDefaults);
    EXPECT_EQ(3u, manager->GetSortingLayers().size());
    EXPECT_EQ(1, manager->GetDefaultSortingLayerIndex());
}

TEST_F(TagManagerTest, WriteReadRoundTripKeepsTheRecord)
{
    RecordBytes record;
    record.Strings({"Enemy", "Pickup", ""})
        .Layers(
            {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Ground", "", "Sky"})
        .SortingLayers({{"Back", 5, 77}, {"Default", 0, 0}, {"Front", 9, 88}});
    TagManager* manager = ReadManager(record);

    DynamicArray<uint8_t> written;
    WriteObjectToBuffer(*manager, written);
    // The built-in names are written from the tables, so this record is reproduced byte for byte.
    EXPECT_EQ(Bytes(record.Buffer()), Bytes(written));

    // The tag and layer tables are not kept per manager, so the first one has to be written out
    // before this read replaces their content.
    TagManager* copy = NewManager(true);
    ReadObjectFromBuffer(*copy, written);
    DynamicArray<uint8_t> again;
    WriteObjectToBuffer(*copy, again);
    EXPECT_EQ(Bytes(written), Bytes(again));
    ASSERT_EQ(3u, copy->GetSortingLayers().size());
    EXPECT_EQ("Front", copy->GetSortingLayers()[2].name);
    EXPECT_EQ(9u, copy->GetSortingLayers()[2].userID);
    EXPECT_EQ(88u, copy->GetSortingLayers()[2].uniqueID);
}

TEST_F(TagManagerTest, WrittenTagListEndsWithOneEmptyName)
{
    struct Case
    {
        std::vector<std::string> read;
        std::vector<std::string> written;
    };
    // The closing empty name is added when the last tag read is not empty and is not doubled when
    // it is. An empty name in the middle keeps its place: A, "" and B are 20000 to 20002, and the
    // closing name follows.
    const Case cases[] = {
        {{"A", "B"}, {"A", "B", ""}},
        {{"A", "B", ""}, {"A", "B", ""}},
        {{}, {""}},
        {{"A", "", "B"}, {"A", "", "B", ""}},
    };
    for (const Case& c : cases)
    {
        RecordBytes record;
        record.Strings(c.read).Layers({}).SortingLayers({});
        TagManager* manager = ReadManager(record);
        DynamicArray<uint8_t> written;
        WriteObjectToBuffer(*manager, written);

        RecordBytes expected;
        // The record read had only empty layers and no sorting layers. The built-in names and the
        // default sorting layer are written all the same.
        expected.Strings(c.written)
            .Layers({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"})
            .SortingLayers({{"Default", 0, 0}});
        EXPECT_EQ(Bytes(expected.Buffer()), Bytes(written)) << c.read.size();
    }

    // Tags registered by number count when they are user numbers (20000 to 30000).
    RegisterDefaultTagsAndLayers();
    TagManager* manager = NewManager(true);
    // Registered out of order but written by number, 20000 before 30000, with nothing written for
    // the gap between them. 30001 and 19999 lie just outside the range at either end and must not
    // appear.
    RegisterDefaultTag(30000, "Last");
    RegisterDefaultTag(30001, "Beyond");
    RegisterDefaultTag(19999, "Below");
    RegisterDefaultTag(20000, "First");
    DynamicArray<uint8_t> written;
    WriteObjectToBuffer(*manager, written);
    RecordBytes expected;
    expected.Strings({"First", "Last", ""})
        .Layers({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"})
        .SortingLayers({{"Default", 0, 0}});
    EXPECT_EQ(Bytes(expected.Buffer()), Bytes(written));
}

TEST_F(TagManagerTest, TruncatedRecordStillLeavesADefaultSortingLayer)
{
    RecordBytes record;
    record.Strings({"Enemy", "Pickup", ""}).Layers({"", "", "", "", "", "", "", "", "Ground"});
    // A count far beyond the bytes left.
    record.Int(1 << 28);
    LogCapture log;
    TagManager* manager = ReadManager(record);
    // What was read before the broken count stays registered; the failure does not undo it.
    EXPECT_EQ(20001, StringToTag("Pickup"));
    EXPECT_EQ(8, NameToLayer("Ground"));
    // The unreadable list ends up like an empty one, with the default layer alone, so a default
    // index exists even after a failed read.
    ASSERT_EQ(1u, manager->GetSortingLayers().size());
    EXPECT_EQ("Default", manager->GetSortingLayers()[0].name);
    EXPECT_EQ(0, manager->GetDefaultSortingLayerIndex());
    EXPECT_TRUE(log.Contains("Error while reading serialized data.")) << log.Text();
}

TEST_F(TagManagerTest, TypeTreeOfTheRecord)
{
    TagManager* manager = NewManager(false);
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("TagManager", tree.m_Type);
    EXPECT_TRUE(manager->IgnoredByGarbageWalk());
    // One tag vector, 32 layer strings and one sorting layer vector: 1 + 32 + 1 = 34.
    ASSERT_EQ(34u, tree.m_Children.size());

    // The iterator walks the children in record order and each part below takes the next one, so
    // the parts cannot be rearranged on their own.
    auto it = tree.m_Children.begin();
    const TypeTreeNode& tags = *it++;
    EXPECT_EQ("tags", tags.m_Name);
    EXPECT_EQ("vector", tags.m_Type);
    EXPECT_EQ(0x800, tags.m_MetaFlag & 0x800);
    const TypeTreeNode* tagString = FindTypeTreeChild(tags, "Array.data");
    ASSERT_NE(nullptr, tagString);
    EXPECT_EQ("string", tagString->m_Type);
    const TypeTreeNode* tagChar = FindTypeTreeChild(*tagString, "Array.data");
    ASSERT_NE(nullptr, tagChar);
    EXPECT_EQ("char", tagChar->m_Type);
    EXPECT_EQ(1, tagChar->m_ByteSize);

    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        const TypeTreeNode& node = *it++;
        const std::string expected = (layer < 8 ? "Builtin Layer " : "User Layer ") + std::to_string(layer);
        EXPECT_EQ(expected, node.m_Name.c_str());
        EXPECT_EQ("string", node.m_Type);
        EXPECT_EQ(layer < 8 ? 0x10 : 0, node.m_MetaFlag & 0x10) << layer;
        // Strings have no fixed length, which shows as a size of -1, in contrast to the 1 of a
        // char and the 4 of an integer.
        EXPECT_EQ(-1, node.m_ByteSize);
    }

    const TypeTreeNode& sorting = *it++;
    EXPECT_EQ("m_SortingLayers", sorting.m_Name);
    EXPECT_EQ("vector", sorting.m_Type);
    const TypeTreeNode* entry = FindTypeTreeChild(sorting, "Array.data");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("SortingLayerEntry", entry->m_Type);
    ASSERT_EQ(3u, entry->m_Children.size());
    auto field = entry->m_Children.begin();
    EXPECT_EQ("name", field->m_Name);
    EXPECT_EQ("string", field->m_Type);
    const TypeTreeNode* nameArray = FindTypeTreeChild(*field, "Array");
    ASSERT_NE(nullptr, nameArray);
    EXPECT_EQ(1, nameArray->m_MetaFlag & 1);
    const TypeTreeNode* nameChar = FindTypeTreeChild(*field, "Array.data");
    ASSERT_NE(nullptr, nameChar);
    EXPECT_EQ("char", nameChar->m_Type);
    ++field;
    EXPECT_EQ("userID", field->m_Name);
    EXPECT_EQ("unsigned int", field->m_Type);
    EXPECT_EQ(4, field->m_ByteSize);
    // No alignment is asked for between the two integers, so uniqueID follows userID directly.
    EXPECT_EQ(0, field->m_MetaFlag & kAlignBytesFlag);
    ++field;
    EXPECT_EQ("uniqueID", field->m_Name);
    EXPECT_EQ("unsigned int", field->m_Type);
    EXPECT_EQ(4, field->m_ByteSize);
    // The entry aligns after its last field.
    EXPECT_EQ(int(kAlignBytesFlag), field->m_MetaFlag & kAlignBytesFlag);
    // The record holds strings and vectors, so it has no fixed size either.
    EXPECT_EQ(-1, tree.m_ByteSize);
}

TEST_F(TagManagerTest, SortingLayerLookups)
{
    RecordBytes record;
    record.Strings({""}).Layers({}).SortingLayers(
        {{"Back", 5, 77}, {"Default", 0, 0}, {"Front", 9, 88}, {"Front", 11, 99}, {"Backdrop", 12, 100}});
    ReadManager(record);

    // These indices are relative to the default layer at position 1: -1 is Back at position 0, and
    // 3 is Backdrop at position 4. The numbers 4 and -2 are the first ones outside on either side.
    EXPECT_EQ("Back", GetSortingLayerName(-1));
    EXPECT_EQ("Default", GetSortingLayerName(0));
    EXPECT_EQ("Backdrop", GetSortingLayerName(3));
    EXPECT_EQ("", GetSortingLayerName(4));
    EXPECT_EQ("", GetSortingLayerName(-2));
    EXPECT_EQ(5u, GetSortingLayerUserID(-1));
    // An index out of range gives 0, which is the default layer's userID too.
    EXPECT_EQ(0u, GetSortingLayerUserID(9));

    // Names compare whole, and the first match wins.
    EXPECT_EQ(88u, GetSortingLayerIDFromName("Front"));
    EXPECT_EQ(77u, GetSortingLayerIDFromName("Back"));
    // For an unknown name the result is 0, and that is also the ID of the default layer, so it
    // does not tell the two apart.
    EXPECT_EQ(0u, GetSortingLayerIDFromName("Bac"));
    EXPECT_EQ(0u, GetSortingLayerIDFromName(""));
    EXPECT_EQ(1, GetSortingLayerIndexFromName("Front"));
    // Here -1 is a real position, one before the default, and not a sign that the name was
    // missing. Unknown names give 0.
    EXPECT_EQ(-1, GetSortingLayerIndexFromName("Back"));
    EXPECT_EQ(0, GetSortingLayerIndexFromName("Nowhere"));
    EXPECT_EQ(0, GetSortingLayerIndexFromName(""));

    EXPECT_EQ("Default", GetSortingLayerNameFromID(0));
    EXPECT_EQ("Backdrop", GetSortingLayerNameFromID(100));
    EXPECT_EQ("<unknown layer>", GetSortingLayerNameFromID(12345));
    EXPECT_EQ(99u, GetSortingLayerIDFromUserID(11));
    EXPECT_EQ(0u, GetSortingLayerIDFromUserID(42));
    // Unlike the lookups that fall back to 0, this one does tell a known ID from an unknown one.
    EXPECT_TRUE(IsSortingLayerIDValid(0));
    EXPECT_TRUE(IsSortingLayerIDValid(99));
    EXPECT_FALSE(IsSortingLayerIDValid(98));
    EXPECT_EQ(3, SortingLayerOrderFromId(100));
}

TEST_F(TagManagerTest, WithoutAManagerOnlyTheDefaultSortingLayerExists)
{
    EXPECT_EQ(nullptr, GetTagManagerIfExists());
    EXPECT_EQ("Default", GetSortingLayerName(0));
    EXPECT_EQ("", GetSortingLayerName(1));
    EXPECT_EQ("<unknown layer>", GetSortingLayerNameFromID(5));
    // With no manager the order of an unknown ID is still 0, so callers need no manager to get a
    // usable order.
    EXPECT_EQ(0, SortingLayerOrderFromId(5));
    EXPECT_FALSE(IsSortingLayerIDValid(5));

    // Resetting the tables resets the installed manager's sorting layers too.
    RecordBytes record;
    record.Strings({""}).Layers({}).SortingLayers({{"Back", 5, 77}, {"Default", 0, 0}});
    TagManager* manager = ReadManager(record);
    ASSERT_EQ(manager, GetTagManagerIfExists());
    RegisterDefaultTagsAndLayers();
    EXPECT_EQ(1u, manager->GetSortingLayers().size());
    EXPECT_EQ(0, manager->GetDefaultSortingLayerIndex());

    // A destroyed manager leaves its slot.
    DeleteObject(manager);
    EXPECT_EQ(nullptr, GetTagManagerIfExists());
}
} // namespace
