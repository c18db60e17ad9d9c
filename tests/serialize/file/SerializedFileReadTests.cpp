// Opening serialized files: header and metadata checks, the object table, externals, and reading
// single objects. Files are laid out by hand so that every version and every broken field can be
// made exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/objects/Object.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/serialize/SerializedFile.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"

using namespace sfile_test;

namespace
{
// The message expected when the metadata block or object table of a file opened from memory is
// damaged; it says 'none' in place of a path. The header checks name 'memory.assets' even for such
// files, so the two texts are not interchangeable.
const char* const kCorrupt = "Failed to read file 'none' because it is corrupted.";

// Tests build a RawFile, often break one field of it, and pass it to Open, which fills m_Source
// and m_File. Objects made or read on the way are handed to Track and deleted in TearDown.
class SerializedFileReadTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureSerializeTestClassesRegistered(); }
    // Runs while m_File and m_Source still exist. A test that deletes a tracked object itself must
    // also take it out of m_Objects, or it would be deleted twice here.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
    }

    // The bytes of a test asset in file form, and a one-object file holding them.
    std::vector<uint8_t> AssetBytes(int32_t number, const char* text)
    {
        // The bytes come from a real write, not from a hand-made layout, so they follow the
        // asset's own transfer code. The remapping flag matches the one ReadObject passes when it
        // reads; ReadObjectCreatesAndReads checks that flag.
        SerializeTestAsset* asset = Track(NewTestAsset());
        asset->number = number;
        asset->value = 2.5F;
        asset->text = text;
        asset->values = {1.0F, 2.0F};
        DynamicArray<uint8_t> buffer;
        WriteObjectToBuffer(*asset, buffer, kNeedsInstanceIDRemapping);
        return std::vector<uint8_t>(buffer.begin(), buffer.end());
    }

    // The sound starting point for most tests: one live asset with local id 5 at data position 0,
    // number 7 and text "seven". Later checks rely on these values.
    RawFile OneObjectFile(uint32_t version = 9)
    {
        RawFile file;
        file.version = version;
        file.data = AssetBytes(7, "seven");
        // The size is taken from the written bytes, so the entry ends exactly where the data ends.
        // That is why adding one to it is enough to make the file corrupt in later tests.
        file.entries.push_back({5, 0, int32_t(file.data.size()), kClassIDSerializeTestAsset,
                                int16_t(kClassIDSerializeTestAsset), 0});
        return file;
    }

    // Takes over deletion of the object and returns it, so it can wrap a creating call. Null is
    // ignored, so a test can track the result of a read before asserting that it succeeded. Track
    // an object once only, since TearDown deletes each entry.
    template <class T> T* Track(T* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }

    // Opens from memory and returns whether it succeeded.
    bool Open(const RawFile& raw, uint32_t options = 0)
    {
        // Each call replaces both the source and the file, so references taken from an earlier
        // m_File no longer hold after it.
        m_Source.reset(new MemorySource(raw.Build()));
        m_File.reset(new SerializedFile());
        return m_Source->Open(*m_File, options);
    }

    std::vector<Object*> m_Objects;
    // Declared before m_File, so when the fixture is destroyed the file goes first, while the
    // bytes it was opened from are still there.
    std::unique_ptr<MemorySource> m_Source;
    std::unique_ptr<SerializedFile> m_File;
};
} // namespace

TEST_F(SerializedFileReadTest, FilesShorterThanTheHeaderAreRefusedAsTruncated)
{
    const std::vector<uint8_t> bytes = OneObjectFile().Build();
    // An empty file and one of 19 bytes, a single byte short of the 20-byte header.
    for (size_t size : {size_t(0), size_t(19)})
    {
        TempFile shortFile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(size)));
        TransferLogCapture log;
        SerializedFile file;
        EXPECT_FALSE(file.InitializeRead(shortFile.Path(), ResourceImageGroup(), 7168, 2, 0, 0)) << size;
        // One message and no more: a refused file must not set off further complaints from later
        // checks.
        ASSERT_EQ(log.messages().size(), 1u) << size;
        EXPECT_EQ(log.messages()[0], "Failed to read file '" + std::string(shortFile.Path().c_str()) +
                                         "' because it is truncated.");
    }

    // A full header but a start offset that leaves fewer than 20 bytes.
    TransferLogCapture log;
    // All the bytes are there this time; starting 19 bytes before the end leaves too few for a
    // header, which must count as truncated just like a short file.
    MemorySource source(bytes);
    SerializedFile offsetFile;
    EXPECT_FALSE(source.Open(offsetFile, 0, bytes.size() - 19));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], "Failed to read file 'memory.assets' because it is truncated.");
}

TEST_F(SerializedFileReadTest, HeaderProblemsNameTheFileAndWhy)
{
    struct Case
    {
        const char* what;
        void (*change)(RawFile&);
        const char* reason;
    };
    // Each change spoils one aspect of a good file. The reason is "truncated" only where the
    // header promises more bytes than there are; a value that cannot be right is "corrupted".
    // Versions 1 and 10 are refused, while 0, 3, 5, 6, 8 and 9 open in other tests.
    const Case cases[] = {
        {"metadata size all ones", [](RawFile& f) { f.metadataSize = 0xFFFFFFFF; }, "corrupted"},
        {"version 1", [](RawFile& f) { f.version = 1; }, "corrupted"},
        {"version 10", [](RawFile& f) { f.version = 10; }, "corrupted"},
        {"data offset beyond the file", [](RawFile& f) { f.dataOffset = 100000; }, "corrupted"},
        {"file size beyond the bytes", [](RawFile& f) { f.fileSize = 100000; }, "truncated"},
        {"metadata beyond the file", [](RawFile& f) { f.metadataSize = 90000; }, "corrupted"},
        {"endianness byte 2", [](RawFile& f) { f.endianness = 2; }, "corrupted"},
        {"version 8 with metadata size 0", [](RawFile& f) { f.version = 8, f.metadataSize = 0; },
         "corrupted"},
        {"version 8 with metadata larger than the file",
         [](RawFile& f) { f.version = 8, f.metadataSize = 5000; }, "corrupted"},
        {"version 8 with a file size beyond the bytes",
         [](RawFile& f) { f.version = 8, f.fileSize = 100000; }, "truncated"},
    };
    for (const Case& c : cases)
    {
        RawFile raw = OneObjectFile();
        c.change(raw);
        // Made anew for each case, so the count of one message is not mixed with those of earlier
        // cases.
        TransferLogCapture log;
        EXPECT_FALSE(Open(raw)) << c.what;
        ASSERT_EQ(log.messages().size(), 1u) << c.what;
        EXPECT_EQ(log.messages()[0],
                  std::string("Failed to read file 'memory.assets' because it is ") + c.reason + ".")
            << c.what;
    }

    // A file on disk cut short of the size its header gives.
    const std::vector<uint8_t> bytes = OneObjectFile().Build();
    // Only the last byte is missing, so the header is whole and its file size is one more than
    // what is on disk.
    TempFile cut(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    TransferLogCapture log;
    SerializedFile file;
    EXPECT_FALSE(file.InitializeRead(cut.Path(), ResourceImageGroup(), 7168, 2, 0, 0));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0],
              "Failed to read file '" + std::string(cut.Path().c_str()) + "' because it is truncated.");
}

TEST_F(SerializedFileReadTest, BigEndianFilesAreRefusedWithAnError)
{
    // The two versions stand for the two layouts: 9 has its metadata ahead of the objects and 8
    // has it at the end of the file, so the byte order has to be noticed in both.
    for (uint32_t version : {9u, 8u})
    {
        RawFile raw = OneObjectFile(version);
        // 1 gets the message about big-endian data, while 2 in the header test above counts as
        // corruption.
        raw.endianness = 1;
        TransferLogCapture log;
        EXPECT_FALSE(Open(raw)) << version;
        ASSERT_EQ(log.messages().size(), 1u) << version;
        EXPECT_EQ(log.messages()[0],
                  "The file 'memory.assets' can not be loaded because its data is big-endian "
                  "and this platform reads only little-endian data.");
    }
}

TEST_F(SerializedFileReadTest, EngineVersionCheck)
{
    struct Case
    {
        const char* version;
        bool accepted;
    };
    // The string may have a second part after a line break, and in these cases that part decides.
    // "4.5.0f6\n1" passes although its first part is not the expected 4.6.1f1, and "4.6.1f1\n2"
    // fails although its first part is. An empty string is refused.
    const Case cases[] = {
        {"4.6.1f1", true}, {"4.6.2f1", false}, {"4.5.0f6\n1", true}, {"4.6.1f1\n2", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        RawFile raw = OneObjectFile();
        raw.engineVersion = c.version;
        TransferLogCapture log;
        EXPECT_EQ(Open(raw), c.accepted) << c.version;
        if (c.accepted)
            EXPECT_TRUE(log.messages().empty()) << c.version;
        else
        {
            ASSERT_EQ(log.messages().size(), 1u) << c.version;
            // The version is shown with its control characters escaped.
            std::string shown = c.version;
            // The log writes the line break as four visible characters, so "4.6.1f1\n2" is
            // expected as 4.6.1f1\x0a2. One replacement is enough because no case has more than
            // one break.
            const size_t newline = shown.find('\n');
            if (newline != std::string::npos)
                shown.replace(newline, 1, "\\x0a");
            EXPECT_EQ(log.messages()[0],
                      std::string("Invalid serialized file version. File: \"memory.assets\". "
                                  "Expected version: 4.6.1f1. Actual version: ") +
                          shown + ".");
        }
    }

    // No objects, a built-in resource file, or a file with type trees is not checked.
    RawFile empty = OneObjectFile();
    // "2.0" would be refused in a file with objects, so each open that succeeds from here on shows
    // that the check was skipped.
    empty.engineVersion = "2.0";
    empty.entries.clear();
    EXPECT_TRUE(Open(empty));
    RawFile builtin = OneObjectFile();
    builtin.engineVersion = "2.0";
    EXPECT_TRUE(Open(builtin, kIsBuiltinResourcesFile));
    // Below version 7 there is no version string at all.
    EXPECT_FALSE(Open(OneObjectFile(6)));
    EXPECT_TRUE(Open(OneObjectFile(6), kIsBuiltinResourcesFile));
}

TEST_F(SerializedFileReadTest, OtherBuildTargetsAreRefused)
{
    RawFile raw = OneObjectFile();
    // 9 is the target that opens; ObjectTableAndQueries reads it back from an unchanged file.
    raw.targetPlatform = 5;
    TransferLogCapture log;
    EXPECT_FALSE(Open(raw));
    ASSERT_EQ(log.messages().size(), 1u);
    // The log drops the text's trailing line break.
    EXPECT_EQ(log.messages()[0],
              "The file can not be loaded because it was created for another build target that is "
              "not compatible with this platform.\nPlease make sure to build asset bundles using "
              "the build target platform that it is used by.\nFile's Build target is: 5");
    // The target is stored before the file is refused, so it can still be asked for after a failed
    // open.
    EXPECT_EQ(m_File->GetTargetPlatform(), 5);
}

TEST_F(SerializedFileReadTest, TypeTreeFlagIsReportedAndIgnored)
{
    RawFile raw = OneObjectFile();
    raw.typeTreeFlag = 1;
    // No version check could accept this text, so a successful open proves that the flag turns the
    // check off.
    raw.engineVersion = "not checked with type trees";
    TransferLogCapture log;
    EXPECT_TRUE(Open(raw));
    // The message is only a notice: the open succeeds and the object stays available.
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0],
              "Serialized file contains typetrees but the target can't use them. Will ignore "
              "typetrees.");
    EXPECT_TRUE(m_File->IsAvailable(5));
}

TEST_F(SerializedFileReadTest, CorruptMetadataFailsWithTheCorruptionMessage)
{
    struct Case
    {
        const char* what;
        void (*change)(RawFile&);
    };
    // A count of 0xFFFFFFFE is -2 when read as signed, and one of 0x7FFFFFFF must be refused by
    // comparing it with the size of the block, not by trying to fill such a table. Each case must
    // fail with the same message, whichever check finds the damage.
    const Case cases[] = {
        {"entry one byte past the end", [](RawFile& f) { f.entries[0].byteSize += 1; }},
        {"negative byte start", [](RawFile& f) { f.entries[0].byteStart = -4; }},
        {"negative byte size", [](RawFile& f) { f.entries[0].byteSize = -1; }},
        // Summed in 32 bits, start + size would wrap below the file size.
        {"start and size wrapping 32 bits",
         [](RawFile& f)
         {
             // The sum is 0xFFFFFFE0, which is -32 as a signed 32-bit number and so below any file
             // size. The end of an entry therefore has to be worked out in a wider type.
             f.entries[0].byteStart = 0x7FFFFFF0;
             f.entries[0].byteSize = 0x7FFFFFF0;
         }},
        {"data offset pushing the start past 31 bits",
         [](RawFile& f)
         {
             // The start is already the largest 31-bit value, so adding any data offset above zero
             // overflows it. With a size of 0, a check of the size alone would not notice.
             f.entries[0].byteStart = 0x7FFFFFFF;
             f.entries[0].byteSize = 0;
         }},
        {"object count far beyond the block", [](RawFile& f) { f.objectCount = 0x7FFFFFFF; }},
        {"object count one too many", [](RawFile& f) { f.objectCount = 2; }},
        {"negative object count", [](RawFile& f) { f.objectCount = 0xFFFFFFFE; }},
        {"external count far beyond the block", [](RawFile& f) { f.externalCount = 0x10000000; }},
        {"table out of order",
         [](RawFile& f)
         {
             // Gives the ids 5 and 2 with otherwise valid entries, so the order is the only fault.
             // Local ids in the table must ascend.
             f.entries.push_back(f.entries[0]);
             f.entries[1].localID = 2;
         }},
        {"metadata cut inside the trailing string", [](RawFile& f) { f.metadataCut = 1; }},
        {"metadata cut inside the table", [](RawFile& f) { f.metadataCut = 12; }},
    };
    for (const Case& c : cases)
    {
        RawFile raw = OneObjectFile();
        c.change(raw);
        TransferLogCapture log;
        EXPECT_FALSE(Open(raw)) << c.what;
        ASSERT_EQ(log.messages().size(), 1u) << c.what;
        // The text names 'none' because the bytes have no path; the next test has the same kind of
        // damage in a file on disk.
        EXPECT_EQ(log.messages()[0], kCorrupt) << c.what;
    }
}

TEST_F(SerializedFileReadTest, CorruptionMessageNamesTheFilePath)
{
    RawFile raw = OneObjectFile();
    raw.entries[0].byteSize += 1;
    TempFile disk(raw.Build());
    TransferLogCapture log;
    SerializedFile file;
    EXPECT_FALSE(file.InitializeRead(disk.Path(), ResourceImageGroup(), 7168, 2, 0, 0));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0],
              "Failed to read file '" + std::string(disk.Path().c_str()) + "' because it is corrupted.");
}

TEST_F(SerializedFileReadTest, ObjectTableAndQueries)
{
    RawFile raw = OneObjectFile();
    // Copied by value because the next line replaces the whole entry list, and the asset has to go
    // back in between ids 2 and 9 to keep the table ascending.
    const RawEntry asset = raw.entries[0];
    raw.entries = {{2, 0, 4, 1012, 1012, 0}, asset, {9, 0, 0, 7, 7, 0}, {12, 0, 0, 200, 200, 1}};
    ASSERT_TRUE(Open(raw));
    const SerializedFile& file = *m_File;
    EXPECT_EQ(file.GetObjectTable().Size(), 4u);
    // Class 1012 in the file reads back as 1011, both here and in the typeID of the table entry,
    // so code that uses the table does not meet the old number.
    EXPECT_EQ(file.GetClassID(2), 1011);
    EXPECT_EQ(file.GetObjectTable()[0].typeID, 1011);
    // An id that is not in the table gives -1 and no error.
    EXPECT_EQ(file.GetClassID(3), -1);
    EXPECT_TRUE(file.IsAvailable(5));
    EXPECT_FALSE(file.IsAvailable(12));
    EXPECT_FALSE(file.IsAvailable(4));
    EXPECT_TRUE(file.HasDestroyedObjects());
    // The destroyed entry 12 is not available but still counts here, so a new id chosen above the
    // highest one cannot meet an id that was used before.
    EXPECT_EQ(file.GetHighestLocalID(), 12);
    // Destroyed entries and classes without a factory (7 is unused, 1011 a placeholder) are left out.
    DynamicArray<int32_t> ids;
    file.GetAllLocalIDs(ids);
    // Of the four entries only 5 remains: 2 is the placeholder class, 9 has no factory and 12 is
    // destroyed.
    ASSERT_EQ(ids.Size(), 1u);
    EXPECT_EQ(ids[0], 5);
    // The data offset is already added.
    EXPECT_EQ(file.GetObjectTable()[1].byteStart, int32_t(file.GetHeader().dataOffset));
    EXPECT_EQ(file.GetEngineVersion(), "4.6.1f1");
    EXPECT_EQ(file.GetTargetPlatform(), 9);
    EXPECT_EQ(file.GetReadOptions(), uint32_t(kSerializedFileRead));
}

// MarkObjectDestroyed returns whether the id was in the table. An unknown id is not ignored: it
// gets a new entry, already marked as destroyed, at its sorted place.
TEST_F(SerializedFileReadTest, MarkObjectDestroyedKeepsTheTableInOrder)
{
    RawFile raw = OneObjectFile();
    raw.entries.push_back({9, 0, 0, 200, 200, 0});
    ASSERT_TRUE(Open(raw));
    EXPECT_FALSE(m_File->HasDestroyedObjects());
    EXPECT_TRUE(m_File->MarkObjectDestroyed(5));
    EXPECT_FALSE(m_File->IsAvailable(5));
    EXPECT_TRUE(m_File->HasDestroyedObjects());
    EXPECT_FALSE(m_File->MarkObjectDestroyed(7));
    EXPECT_FALSE(m_File->MarkObjectDestroyed(1));
    const DynamicArray<ObjectTableEntry>& table = m_File->GetObjectTable();
    ASSERT_EQ(table.Size(), 4u);
    // Starting from 5 and 9, marking 7 inserts between them and marking 1 inserts at the front.
    // Appending either would break the ascending order that the table must keep.
    const int32_t expected[] = {1, 5, 7, 9};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table[i].localID, expected[i]);
    // An entry added by marking has no data behind it, so its size and class are 0.
    EXPECT_EQ(table[2].isDestroyed, 1);
    EXPECT_EQ(table[2].byteSize, 0);
    EXPECT_EQ(table[2].classID, 0);
    EXPECT_EQ(m_File->GetHighestLocalID(), 9);
}

TEST_F(SerializedFileReadTest, ReadObjectCreatesAndReads)
{
    ASSERT_TRUE(Open(OneObjectFile()));
    Object* object = nullptr;
    TransferLogCapture log;
    // The arguments are the local id in the file, the instance id the object gets, the thread
    // mode, whether it becomes persistent, and the object. A null object asks ReadObject to create
    // one, and the pointer is set through the last argument.
    m_File->ReadObject(5, 10002, kReadObjectOnMainThread, true, object);
    // Tracked before the first ASSERT, which would leave the test early and otherwise leak the
    // object.
    Track(object);
    EXPECT_TRUE(log.messages().empty());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Object::IDToPointer(10002), object);
    EXPECT_TRUE(object->IsPersistent());
    SerializeTestAsset* asset = static_cast<SerializeTestAsset*>(object);
    EXPECT_EQ(asset->number, 7);
    EXPECT_EQ(asset->text, "seven");
    EXPECT_EQ(asset->values.size(), 2u);
    EXPECT_EQ(asset->lastReadFlags, uint32_t(kSerializedFileRead | kNeedsInstanceIDRemapping));
    EXPECT_EQ(asset->GetHideFlags(), 0);

    // Read again into the existing object, not persistent now.
    asset->number = 0;
    // The pointer is not null now, so the object is filled in place and no second one is made. It
    // is therefore not tracked again.
    m_File->ReadObject(5, 10002, kReadObjectOnMainThread, false, object);
    EXPECT_EQ(object, asset);
    EXPECT_EQ(asset->number, 7);
    EXPECT_FALSE(asset->IsPersistent());
}

TEST_F(SerializedFileReadTest, LoadingThreadObjectsStayOutOfTheIdMap)
{
    ASSERT_TRUE(Open(OneObjectFile()));
    Object* object = nullptr;
    // A read on the loading thread sets the instance id on the object but does not enter it in the
    // id map, so a lookup by id finds nothing until RegisterInstanceID is called.
    m_File->ReadObject(5, 10004, kReadObjectOnLoadingThread, true, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Object::IDToPointer(10004), nullptr);
    EXPECT_EQ(object->GetInstanceID(), 10004);
    // The mode also reaches the asset's transfer code, as kThreadedSerialization on top of the
    // usual read flags.
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->lastReadFlags,
              uint32_t(kSerializedFileRead | kNeedsInstanceIDRemapping | kThreadedSerialization));
    // Adds the map entry that the loading-thread read left out, so TearDown deletes an object that
    // is registered like the others.
    Object::RegisterInstanceID(object);
    Track(object);
}

TEST_F(SerializedFileReadTest, MissingDestroyedAndUnproducibleEntries)
{
    // Three ways for a read to give nothing: entry 5 is destroyed, id 4 is not in the table, and
    // entry 6 has a class that no factory can make.
    RawFile raw = OneObjectFile();
    raw.entries[0].isDestroyed = 1;
    raw.entries.push_back({6, 0, 0, 7, 7, 0});
    ASSERT_TRUE(Open(raw));
    TransferLogCapture log;
    SerializeTestAsset* untouched = Track(NewTestAsset());
    // An existing object is passed in to show that these reads leave it alone: same pointer, not
    // made persistent, and number still 0 where the file holds 7.
    Object* object = untouched;
    m_File->ReadObject(5, 10006, kReadObjectOnMainThread, true, object);
    m_File->ReadObject(4, 10006, kReadObjectOnMainThread, true, object);
    EXPECT_EQ(object, untouched);
    EXPECT_FALSE(untouched->IsPersistent());
    EXPECT_EQ(untouched->number, 0);
    Object* none = nullptr;
    m_File->ReadObject(5, 10006, kReadObjectOnMainThread, true, none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Object::IDToPointer(10006), nullptr);
    // Missing and destroyed entries are normal and stay silent. Only the class without a factory,
    // read next, is logged.
    EXPECT_TRUE(log.messages().empty());

    m_File->ReadObject(6, 10008, kReadObjectOnMainThread, true, none);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], "Could not produce class with ID 7");
}

TEST_F(SerializedFileReadTest, SizeMismatchIsReportedOnceAFileNamingItAndTheObjectKept)
{
    // Written with two extra words, so the read stops 8 bytes short of the entry's end.
    SerializeTestAsset* writer = Track(NewTestAsset());
    writer->number = 3;
    // Two words of four bytes are written after the normal data and are not read back, which makes
    // the 8-byte gap.
    writer->extraWrittenWords = 2;
    DynamicArray<uint8_t> buffer;
    WriteObjectToBuffer(*writer, buffer, kNeedsInstanceIDRemapping);
    RawFile raw;
    raw.data.assign(buffer.begin(), buffer.end());
    // All four entries point at the same bytes and differ only in id and class, so every read
    // stops at the same place. Class 200 is the test asset and 114 a script behaviour.
    raw.entries.push_back({1, 0, int32_t(buffer.Size()), 200, 200, 0});
    raw.entries.push_back({2, 0, int32_t(buffer.Size()), 114, 114, 0});
    raw.entries.push_back({3, 0, int32_t(buffer.Size()), 200, 200, 0});
    raw.entries.push_back({4, 0, int32_t(buffer.Size()), 114, 114, 0});
    ASSERT_TRUE(Open(raw));
    const std::string where = " In the file '" + std::string(m_File->GetPathName().c_str()) + "', object ";
    const std::string later = "; later ones in this file are not reported.";

    TransferLogCapture log;
    Object* object = nullptr;
    m_File->ReadObject(1, 10010, kReadObjectOnMainThread, true, object);
    Track(object);
    ASSERT_NE(object, nullptr);
    // The mismatch is reported but the object is not thrown away, and the fields that were read
    // keep their values.
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->number, 3);
    const int read = int(buffer.Size()) - 8;
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0],
              "Mismatched serialization in the builtin class 'SerializeTestAsset'. (Read " +
                  std::to_string(read) + " bytes but expected " + std::to_string(buffer.Size()) + " bytes)" +
                  where + "1" + later);
    EXPECT_EQ(m_File->GetMismatchedObjectCount(), 1);

    // A script behaviour's entry gets the script message (the object is handed in); it does not
    // count as damage of an engine class.
    Object* behaviour = Track(NewTestAsset());
    // The script message still appears although a mismatch was logged before, because each of the
    // two kinds has its own first report.
    m_File->ReadObject(2, 10012, kReadObjectOnMainThread, true, behaviour);
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(log.messages()[1],
              "A script behaviour has a different serialization layout when loading. (Read " +
                  std::to_string(read) + " bytes but expected " + std::to_string(buffer.Size()) +
                  " bytes)\nDid you #ifdef VELTO_EDITOR a section of your serialized properties in "
                  "any of your scripts?" +
                  where + "2" + later);
    EXPECT_EQ(m_File->GetMismatchedObjectCount(), 1);

    // Later mismatches of either kind are counted, not logged: a damaged file says so once.
    Object* third = nullptr;
    m_File->ReadObject(3, 10030, kReadObjectOnMainThread, true, third);
    Track(third);
    Object* fourth = Track(NewTestAsset());
    m_File->ReadObject(4, 10032, kReadObjectOnMainThread, true, fourth);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(third)->number, 3);
    EXPECT_EQ(log.messages().size(), 2u);
    // Objects 1 and 3 make the 2. The script entries 2 and 4 are left out of this count, whether
    // or not they were logged.
    EXPECT_EQ(m_File->GetMismatchedObjectCount(), 2);
}

TEST_F(SerializedFileReadTest, TruncatedObjectDataReadsZerosAndIsReported)
{
    RawFile raw = OneObjectFile();
    // Six bytes hold the four of number and two of the next field, which is too few for a float.
    // So number is still 7, while value is zero and text is empty instead of taking bytes from
    // beyond the entry.
    raw.entries[0].byteSize = 6;
    ASSERT_TRUE(Open(raw));
    TransferLogCapture log;
    Object* object = nullptr;
    m_File->ReadObject(5, 10014, kReadObjectOnMainThread, true, object);
    Track(object);
    ASSERT_NE(object, nullptr);
    SerializeTestAsset* asset = static_cast<SerializeTestAsset*>(object);
    EXPECT_EQ(asset->number, 7);
    EXPECT_EQ(asset->value, 0.0F);
    EXPECT_TRUE(asset->text.empty());
    // The number of messages in between is left open. What counts is that corruption is reported
    // first and the size mismatch last.
    ASSERT_GE(log.messages().size(), 2u);
    EXPECT_NE(log.messages()[0].find("is corrupted! Remove it and launch velto again!"), std::string::npos);
    // Finding the text at position 0 means that the message begins with it; what follows names the
    // file and the object.
    EXPECT_EQ(
        log.messages().back().find("Mismatched serialization in the builtin class 'SerializeTestAsset'."),
        0u);
}

TEST_F(SerializedFileReadTest, BuiltinResourceObjectsAreHidden)
{
    // The same bytes as in the ordinary read, where the hide flags stay 0. Only the option given
    // at opening makes the difference.
    ASSERT_TRUE(Open(OneObjectFile(), kIsBuiltinResourcesFile));
    Object* object = nullptr;
    m_File->ReadObject(5, 10016, kReadObjectOnMainThread, true, object);
    Track(object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 0xF);
}

TEST_F(SerializedFileReadTest, OlderLayoutsKeepMetadataAtTheEndAndAbsoluteOffsets)
{
    for (uint32_t version : {8u, 5u, 3u, 0u})
    {
        RawFile raw = OneObjectFile(version);
        raw.externals.push_back({"", {1, 2, 3, 4}, 3, "sharedassets0.assets"});
        // The option skips the engine version check, which files below version 7 could not pass
        // because they hold no version string.
        ASSERT_TRUE(Open(raw, kIsBuiltinResourcesFile)) << version;
        const std::vector<uint8_t>& bytes = m_Source->bytes;
        // In these versions the metadata begins at file size minus metadata size, so this reads
        // the first byte of the block, which is 0.
        EXPECT_EQ(bytes[m_File->GetHeader().fileSize - m_File->GetHeader().metadataSize], 0) << version;
        // The objects follow the 20-byte header directly, and the stored start already counts from
        // the beginning of the file. Adding a data offset, as version 9 needs, would move it too
        // far.
        EXPECT_EQ(m_File->GetObjectTable()[0].byteStart, 20) << version;
        ASSERT_EQ(m_File->GetExternalReferences().size(), 1u) << version;
        EXPECT_EQ(m_File->GetExternalReferences()[0].pathName, "sharedassets0.assets") << version;
        // The guid is read from version 5 on. In the older ones the reference has none, so the 4
        // put in above comes back as 0.
        EXPECT_EQ(m_File->GetExternalReferences()[0].guid[3], version >= 5 ? 4u : 0u) << version;
        Object* object = nullptr;
        m_File->ReadObject(5, 10018, kReadObjectOnMainThread, true, object);
        Track(object);
        ASSERT_NE(object, nullptr) << version;
        EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->text, "seven") << version;
        // Deleted inside the loop because the next round reads under the same instance id, 10018.
        // The read object was tracked last, after the asset that OneObjectFile made, so pop_back
        // removes the right one.
        DeleteObject(object);
        m_Objects.pop_back();
    }
}

TEST_F(SerializedFileReadTest, LongLocalIDsUseTheLowWord)
{
    RawFile raw = OneObjectFile();
    raw.longLocalIDs = 1;
    // The upper 32 bits hold 3 and the lower ones 5. The object is then found as 5, so the upper
    // half plays no part in the lookup.
    raw.entries[0].localID = (int64_t(3) << 32) | 5;
    ASSERT_TRUE(Open(raw));
    EXPECT_TRUE(m_File->HasLongLocalIDs());
    EXPECT_TRUE(m_File->IsAvailable(5));
}

TEST_F(SerializedFileReadTest, StartOffsetInsideALargerImage)
{
    // The filler is not zero, so a position counted from the start of the image instead of the
    // start of the file would read 0xAB bytes and not pass for an empty value.
    std::vector<uint8_t> image(100, 0xAB);
    const std::vector<uint8_t> file = OneObjectFile().Build();
    image.insert(image.end(), file.begin(), file.end());
    MemorySource source(image);
    SerializedFile serialized;
    ASSERT_TRUE(source.Open(serialized, 0, 100));
    EXPECT_EQ(serialized.GetStartOffset(), 100u);
    Object* object = nullptr;
    serialized.ReadObject(5, 10020, kReadObjectOnMainThread, true, object);
    Track(object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->text, "seven");
}

TEST_F(SerializedFileReadTest, ExternalReferencesOutsideTheDataFolderAreRefused)
{
    RawFile raw = OneObjectFile();
    // The third to sixth names are refused: an absolute path, and '..' as a whole part of a path
    // at the start, in the middle or before a backslash. "a/..b/c.." stays, since there the dots
    // are only part of a name. The last one is absolute but is the name of a registered stream.
    const char* const names[] = {"sharedassets0.assets", "library/velto default resources",
                                 "/etc/passwd",          "../outside.assets",
                                 "Sub/../../x",          "..\\win.assets",
                                 "archive:/CAB-1/CAB-1", "a/..b/c..",
                                 "/streams/bundle"};
    for (const char* name : names)
        raw.externals.push_back({"", {0, 0, 0, 0}, 0, name});
    SetRegisteredStreamQuery([](const core::string& name) { return name == "/streams/bundle"; });
    TransferLogCapture log;
    const bool opened = Open(raw);
    // The query is shared by the whole program, so it is removed before the first ASSERT; a
    // failing one would otherwise leave it set for later tests.
    SetRegisteredStreamQuery(nullptr);
    ASSERT_TRUE(opened);
    const ExternalReferenceList& externals = m_File->GetExternalReferences();
    // A refused name is emptied but its entry stays. Dropping it would shift the ones after it,
    // and references find an external by its position.
    ASSERT_EQ(externals.size(), 9u);
    const char* const kept[] = {"sharedassets0.assets",
                                "library/velto default resources",
                                "",
                                "",
                                "",
                                "",
                                "archive:/CAB-1/CAB-1",
                                "a/..b/c..",
                                "/streams/bundle"};
    for (size_t i = 0; i < externals.size(); ++i)
        EXPECT_EQ(externals[i].pathName, kept[i]) << names[i];
    ASSERT_EQ(log.messages().size(), 4u);
    EXPECT_EQ(log.messages()[0],
              "External reference '/etc/passwd' of file 'memory.assets' is refused: only names of "
              "loaded streams, or relative names without '..' inside the data folder, can be "
              "opened.");
}

TEST(SerializedFileExternalPaths, ResolveInsideTheDataFolder)
{
    core::string disk;
    // The folder is given once without and once with a final slash; either way exactly one slash
    // joins the two parts.
    EXPECT_TRUE(ResolveExternalReferencePath("level1", "/bundle/Data", disk));
    EXPECT_EQ(disk, "/bundle/Data/level1");
    EXPECT_TRUE(ResolveExternalReferencePath("sub/level1", "/bundle/Data/", disk));
    EXPECT_EQ(disk, "/bundle/Data/sub/level1");

    TransferLogCapture log;
    EXPECT_FALSE(ResolveExternalReferencePath("../level1", "/bundle/Data", disk));
    // The variable still held the path of the last success. Clearing it on refusal keeps a caller
    // from opening that old path.
    EXPECT_TRUE(disk.empty());
    EXPECT_FALSE(ResolveExternalReferencePath("/level1", "/bundle/Data", disk));
    EXPECT_FALSE(ResolveExternalReferencePath("", "/bundle/Data", disk));
    EXPECT_EQ(log.messages().size(), 3u);

    // A registered stream name is accepted although it is absolute, and it comes back unchanged,
    // without the data folder in front.
    SetRegisteredStreamQuery([](const core::string& name) { return name == "/abs/stream"; });
    EXPECT_TRUE(ResolveExternalReferencePath("/abs/stream", "/bundle/Data", disk));
    SetRegisteredStreamQuery(nullptr);
    EXPECT_EQ(disk, "/abs/stream");
}

TEST_F(SerializedFileReadTest, AddExternalReferenceNumbersFromOne)
{
    RawFile raw = OneObjectFile();
    raw.externals.push_back({"", {0, 0, 0, 0}, 0, "a.assets"});
    ASSERT_TRUE(Open(raw));
    ExternalReference reference;
    reference.pathName = "b.assets";
    // The file already has external number 1, so the new one is 2. The number is one more than the
    // index in the list, as the next check shows.
    EXPECT_EQ(m_File->AddExternalReference(reference), 2);
    EXPECT_EQ(m_File->GetExternalReferences()[1].pathName, "b.assets");
}

TEST(SerializedFileNoCacher, ParsesNothingAndSucceeds)
{
    SerializedFile file;
    // Nothing was opened beforehand. The call succeeds all the same, adds the given option to the
    // read flags, and leaves the target platform at -2 because no metadata was read.
    EXPECT_TRUE(file.ReadHeaderAndMetadata(kSwapEndianess));
    EXPECT_EQ(file.GetReadOptions(), uint32_t(kSerializedFileRead | kSwapEndianess));
    EXPECT_EQ(file.GetTargetPlatform(), -2);
}
