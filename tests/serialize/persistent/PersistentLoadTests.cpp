// Loads on the main thread: on-demand reads through references, files that close and open again,
// streams, references written against the active file, and the faults around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "Runtime/core/files/File.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"
#include "tests/serialize/persistent/PersistentTestSupport.h"

namespace pm_test
{
namespace
{
// Collects plain console text while alive.
class ConsoleCapture
{
public:
    // The text is static because the print callback is a plain function without an object.
    // Captures therefore share one buffer: each new one empties it, and two must not be alive at
    // once.
    ConsoleCapture()
    {
        Text().clear();
        SetConsolePrintCallback(&ConsoleCapture::Print);
    }
    ~ConsoleCapture() { SetConsolePrintCallback(nullptr); }
    const std::string& text() const { return Text(); }

private:
    static std::string& Text()
    {
        static std::string s_Text;
        return s_Text;
    }
    // Formatting uses up an argument list, so it works on a copy and leaves the caller's list
    // usable. Text beyond 1023 characters of a single print is cut off.
    static int Print(int, const char* format, va_list args)
    {
        char buffer[1024];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        Text() += buffer;
        return 0;
    }
};

// "a.assets": probe A (local 1) refers to B (local 2) and to C (local 1 of "b.assets").
class PersistentLoadTest : public PersistentManagerTest
{
protected:
    // The third list of WriteFile maps C to file 1, local id 1, where file 1 is the first external
    // name, "b.assets". A and B lie in the same file and refer to each other, which gives the
    // tests a cycle as well. The sources are deleted so that whatever a test finds later was read
    // from disk.
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        PersistentProbe* a = NewProbe("A", 1);
        PersistentProbe* b = NewProbe("B", 2);
        PersistentProbe* c = NewProbe("C", 3);
        a->first = b;
        a->second = c;
        b->first = a;
        WriteFile("b.assets", {{c, 1}});
        WriteFile("a.assets", {{a, 1}, {b, 2}}, {"b.assets"}, {{c, 1, 1}});
        DeleteSources({a, b, c});
    }
};
} // namespace

TEST_F(PersistentLoadTest, FirstObjectGetsTheFirstFileIdAndReferencesLoadOnDemand)
{
    const int idA = IDOf("a.assets", 1);
    // Ids of file objects start at 10002 and the next one handed out below is 10004. An exact
    // number can be expected because asking for this id is the first request of the test.
    EXPECT_EQ(idA, 10002);
    // The upper-case name leads to the same entry as "a.assets": file names are matched without
    // regard to case.
    PersistentProbe* a = Load<PersistentProbe>("A.ASSETS", 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetInstanceID(), idA);
    EXPECT_TRUE(a->IsPersistent());
    EXPECT_EQ(a->number, 1);
    // The read gave ids to both targets, in the order it met them.
    EXPECT_EQ(a->first.GetInstanceID(), 10004);
    EXPECT_EQ(a->second.GetInstanceID(), IDOf("b.assets", 1));
    // Repaired before woken, as everything read from a file.
    EXPECT_EQ(Events(), (std::vector<std::string>{"A.Check", "A.Awake(1)"}));

    // Dereferencing opens the other file on demand.
    EXPECT_FALSE(Manager().IsFileOpen("b.assets"));
    PersistentProbe* c = DynamicObjectCast<PersistentProbe>(a->second);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->number, 3);
    EXPECT_TRUE(Manager().IsFileOpen("B.assets"));
    PersistentProbe* b = DynamicObjectCast<PersistentProbe>(a->first);
    ASSERT_NE(b, nullptr);
    // The cycle closes on the id A already has, and loading that id again returns the object in
    // memory, not a second copy.
    EXPECT_EQ(b->first.GetInstanceID(), idA);
    EXPECT_EQ(Manager().LoadObject(idA), a);
}

TEST_F(PersistentLoadTest, ClosedFilesOpenAgainForTheNextDereference)
{
    PersistentProbe* a = Load<PersistentProbe>("a.assets", 1);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(Manager().IsFileOpen("a.assets"));
    {
        ConsoleCapture console;
        // The count is 1 because loading A opened only "a.assets". Its reference to C was given an
        // id, but "b.assets" was not opened for that.
        Manager().UnloadUnusedStreams();
        EXPECT_EQ(console.text(), "Unloading 1 Unused Serialized files (Serialized files now loaded: 0 / "
                                  "Dirty serialized files: 0)\n");
    }
    EXPECT_FALSE(Manager().IsFileOpen("a.assets"));
    // Ids outlive the file: the reference read before the close still finds its object.
    PersistentProbe* b = DynamicObjectCast<PersistentProbe>(a->first);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->number, 2);
    EXPECT_TRUE(Manager().IsFileOpen("a.assets"));
}

TEST_F(PersistentLoadTest, AvailabilityClassIdsAndLoadedIds)
{
    // Four cases: an object in the file, a local id the file does not hold, a file that does not
    // exist, and an id that was never handed out. Asking for an id makes an entry even for a
    // location with nothing behind it, so having an id does not mean that an object is available.
    EXPECT_TRUE(Manager().IsObjectAvailable(IDOf("a.assets", 2)));
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("a.assets", 9)));
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("missing.assets", 1)));
    EXPECT_FALSE(Manager().IsObjectAvailable(12345678));
    EXPECT_EQ(Manager().GetClassIDFromPathAndLocalID("a.assets", 2), kClassIDPersistentProbe);
    EXPECT_EQ(Manager().GetClassIDFromPathAndLocalID("a.assets", 3), -1);
    EXPECT_EQ(Manager().GetClassIDFromPathAndLocalID("missing.assets", 1), -1);

    ASSERT_NE(Load<PersistentProbe>("a.assets", 2), nullptr);
    std::set<int> loaded;
    // Ids had also been made for other local ids of this file, such as 9, but only the one whose
    // object is in memory is collected.
    Manager().CollectLoadedInstanceIDs("a.assets", loaded);
    EXPECT_EQ(loaded, (std::set<int>{IDOf("a.assets", 2)}));

    // Forgetting a file's ids leaves its objects in memory but makes new ids for its locations.
    const int before = IDOf("a.assets", 1);
    EXPECT_TRUE(Manager().ForgetFileObjects("a.assets"));
    EXPECT_FALSE(Manager().ForgetFileObjects("never.assets"));
    // The location is given a fresh id, so ids kept from before the call no longer match what the
    // path and local id lead to.
    EXPECT_NE(IDOf("a.assets", 1), before);
}

// A referenced file that cannot be opened (a misspelt external) is named once, however many of its
// objects are asked for; an object missing from a file that opens, an id of no file and a look-up of
// the file itself give null quietly.
TEST_F(PersistentLoadTest, MissingFilesAndObjectsGiveNullAndAMissingReferencedFileIsNamedOnce)
{
    TransferLogCapture log;
    // Each pass asks for a different id of the same file. The single message shows that reporting
    // goes by file and not by object.
    for (int32_t localID = 1; localID <= 20; ++localID)
    {
        EXPECT_EQ(Manager().LoadObject(IDOf("missing.assets", localID)), nullptr);
        EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("missing.assets", localID)));
    }
    ASSERT_EQ(1u, log.messages().size());
    EXPECT_NE(std::string::npos, log.messages()[0].find("The referenced file \"missing.assets\" ("))
        << log.messages()[0];
    EXPECT_NE(std::string::npos, log.messages()[0].find("can not be opened")) << log.messages()[0];
    EXPECT_EQ(Manager().LoadObject(IDOf("a.assets", 3)), nullptr);
    EXPECT_EQ(Manager().LoadObject(99999998), nullptr);
    // A look-up by path adds no message, even for a name that has not been tried before.
    EXPECT_EQ(Manager().GetSerializedFileByPath("missing.assets"), nullptr);
    EXPECT_EQ(Manager().GetSerializedFileByPath("missing-too.assets"), nullptr);
    EXPECT_EQ(1u, log.messages().size());
    // Local id 0 names no object.
    EXPECT_EQ(IDOf("a.assets", 0), 0);
}

TEST_F(PersistentLoadTest,
       AFileThatFailsToOpenOrIsMissingIsReportedOnceAndHeldAsMissingUntilAStreamTakesItsName)
{
    // The bytes are kept before the file is cut to 60, so an undamaged copy can be served later
    // under the same name.
    const std::vector<uint8_t> intact = FileBytes("b.assets");
    ASSERT_EQ(0, truncate(DataPath("b.assets").c_str(), 60));
    const std::string message =
        "Failed to read file '" + std::string(DataPath("b.assets").c_str()) + "' because it is truncated.";
    TransferLogCapture log;
    PersistentProbe* a = Load<PersistentProbe>("a.assets", 1);
    // Loading A succeeds although the file it refers to is damaged; the failure shows only when
    // the reference is followed.
    ASSERT_NE(a, nullptr);
    // Every way to the file: references, availability, the path, the scene stream.
    for (int round = 0; round < 50; ++round)
    {
        EXPECT_EQ(DynamicObjectCast<PersistentProbe>(a->second), nullptr);
        EXPECT_EQ(Manager().LoadObject(IDOf("b.assets", 1)), nullptr);
        EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("b.assets", 1)));
        EXPECT_EQ(Manager().GetSerializedFileByPath("B.assets"), nullptr);
        EXPECT_EQ(Manager().GetClassIDFromPathAndLocalID("b.assets", 1), -1);
        EXPECT_FALSE(Manager().LoadExternalStream("b.assets", DataPath("b.assets")));
    }
    EXPECT_EQ(log.messages(), std::vector<std::string>{message});
    EXPECT_TRUE(Manager().IsFileRefused("b.assets"));

    // Mended on disk, it stays held for the run; a stream from another source takes the name back.
    sfile_test::TempFile mended(intact);
    // The stream takes the name from a different path on disk. Loading it lifts the refusal, and
    // the location "b.assets", 1 leads to C again.
    ASSERT_TRUE(Manager().LoadStreamFromFile("b.assets", mended.Path(), 0, 0));
    EXPECT_FALSE(Manager().IsFileRefused("b.assets"));
    PersistentProbe* c = DynamicObjectCast<PersistentProbe>(Manager().LoadObject(IDOf("b.assets", 1)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->number, 3);
    EXPECT_EQ(log.messages().size(), 1u);
    Manager().UnloadStream("b.assets");

    // A file a reference finds missing is held the same way: put there later, it is not looked
    // for until a stream of its name is loaded.
    for (int round = 0; round < 20; ++round)
        EXPECT_EQ(Manager().LoadObject(IDOf("late.assets", 1)), nullptr);
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(log.messages()[1].find("The referenced file \"late.assets\" ("), 0u) << log.messages()[1];
    EXPECT_TRUE(Manager().IsFileRefused("late.assets"));
    {
        // The file now exists with readable contents, yet the next load still gives null, because
        // the earlier miss is remembered and the disk is not asked again. Loading a stream of that
        // name explicitly is what ends this.
        std::ofstream late(DataPath("late.assets").c_str(), std::ios::binary);
        late.write(reinterpret_cast<const char*>(intact.data()), std::streamsize(intact.size()));
    }
    EXPECT_EQ(Manager().LoadObject(IDOf("late.assets", 1)), nullptr);
    ASSERT_TRUE(Manager().LoadStreamFromFile("late.assets", DataPath("late.assets"), 0, 0));
    EXPECT_NE(Manager().LoadObject(IDOf("late.assets", 1)), nullptr);
    EXPECT_EQ(log.messages().size(), 2u);
    Manager().UnloadStream("late.assets");
}

TEST_F(PersistentLoadTest, AFileWrittenUnderAnotherNameIsRefusedOnceNamingBoth)
{
    PersistentProbe* probe = NewProbe("P", 5);
    // Writes the same probe with one name recorded inside the file and another on disk. The ASSERT
    // macros return only from the lambda, so a failed write is recorded but does not stop the test
    // here.
    const auto write = [&](const char* writtenAs, const std::string& file)
    {
        SerializedFileWriter writer;
        writer.SetFileName(writtenAs);
        ASSERT_TRUE(writer.AddObject(*probe, 1));
        ASSERT_TRUE(writer.WriteToFile(DataPath(file)));
    };
    // The first and last pairs differ in their last path part and are refused. "Level1" differs
    // from "level1" only in case, and the third pair only in its folder, so both of those load.
    write("sounds.assets", "images.assets");
    write("Level1", "level1");
    write("Library/velto default resources", "velto default resources");
    write("mainData", "scene");
    DeleteSources({probe});

    TransferLogCapture log;
    // Forty attempts on two files give two messages, one for each file, whether the file was
    // reached through a reference or as a stream.
    for (int round = 0; round < 20; ++round)
    {
        EXPECT_EQ(Manager().LoadObject(IDOf("images.assets", 1)), nullptr);
        EXPECT_FALSE(Manager().LoadExternalStream("scene", DataPath("scene")));
    }
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"The file '" + std::string(DataPath("images.assets").c_str()) +
                                            "' is refused: it was written as 'sounds.assets', not as "
                                            "'images.assets'.",
                                        "The file '" + std::string(DataPath("scene").c_str()) +
                                            "' is refused: it was written as 'mainData', not as 'scene'."}));
    // The name's last part decides, ignoring case; a file of an older build names nothing.
    EXPECT_NE(Manager().LoadObject(IDOf("level1", 1)), nullptr);
    // The remap is entered with a lower-case folder and looked up with an upper-case one, so
    // remapped names ignore case too. Without it, the name with its folder would not lead to this
    // file in the data folder.
    Manager().SetPathRemap("library/velto default resources", DataPath("velto default resources"));
    EXPECT_NE(Manager().LoadObject(IDOf("Library/velto default resources", 1)), nullptr);
    EXPECT_NE(Manager().LoadObject(IDOf("a.assets", 1)), nullptr);
    EXPECT_EQ(log.messages().size(), 2u);
}

TEST_F(PersistentLoadTest, NamesReadFromAFileAreLoggedAsOneLineOfText)
{
    // A damaged file's closing string, or a reference's name, is whatever bytes it holds: it may
    // not begin an entry of the log of its own, drive a terminal or fill the log.
    PersistentProbe* probe = NewProbe("P", 5);
    // Holds two line breaks and an escape character. In the logged text they appear as \x0a and
    // \x1b, so the message stays on one line.
    const std::string forged = "im\n[error]\nforged\x1b[2J";
    // At 10000 characters it is far over what the log shows of a name: the first 256, followed by
    // the full length in bytes.
    const std::string longName(10000, 'n');
    const auto write = [&](const std::string& writtenAs, const std::string& file)
    {
        SerializedFileWriter writer;
        writer.SetFileName(writtenAs.c_str());
        ASSERT_TRUE(writer.AddObject(*probe, 1));
        ASSERT_TRUE(writer.WriteToFile(DataPath(file)));
    };
    write(forged, "images.assets");
    write(longName, "sounds.assets");
    DeleteSources({probe});

    TransferLogCapture log;
    for (int round = 0; round < 10; ++round)
    {
        EXPECT_EQ(Manager().LoadObject(IDOf("images.assets", 1)), nullptr);
        EXPECT_EQ(Manager().LoadObject(IDOf("sounds.assets", 1)), nullptr);
        // This name reaches the log by another way, as the name of a file that is looked up and
        // not found, and has to be escaped just the same.
        EXPECT_EQ(Manager().LoadObject(IDOf("gone\n[error]\nx.assets", 1)), nullptr);
    }
    ASSERT_EQ(log.messages().size(), 3u);
    EXPECT_EQ(log.messages()[0], "The file '" + std::string(DataPath("images.assets").c_str()) +
                                     "' is refused: it was written as 'im\\x0a[error]\\x0aforged\\x1b[2J', "
                                     "not as 'images.assets'.");
    EXPECT_EQ(log.messages()[1], "The file '" + std::string(DataPath("sounds.assets").c_str()) +
                                     "' is refused: it was written as '" + std::string(256, 'n') +
                                     "... (10000 bytes)', not as 'sounds.assets'.");
    EXPECT_EQ(log.messages()[2].find("The referenced file \"gone\\x0a[error]\\x0ax.assets\" ("), 0u)
        << log.messages()[2];
    for (const std::string& message : log.messages())
        EXPECT_EQ(message.find_first_of("\n\x1b"), std::string::npos) << message;

    // A disk path is shown whole, however deep the data folder lies.
    const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(300, 'e') + "/far.assets";
    Manager().SetPathRemap("far.assets", deep.c_str());
    EXPECT_EQ(Manager().LoadObject(IDOf("far.assets", 1)), nullptr);
    ASSERT_EQ(log.messages().size(), 4u);
    EXPECT_EQ(log.messages()[3], "The referenced file \"far.assets\" (" + deep +
                                     ") can not be opened; the objects it holds are missing");
}

TEST_F(PersistentLoadTest, DeletingAFileObjectMarksItsEntryDestroyed)
{
    PersistentProbe* b = Load<PersistentProbe>("a.assets", 2);
    ASSERT_NE(b, nullptr);
    const int id = b->GetInstanceID();
    // Deleting an object that came from a file also ends its place there: the id no longer leads
    // to a location, the file reports local id 2 as unavailable, and a new load gives null instead
    // of reading the object again.
    DeleteObject(b);
    ObjectFileLocation location;
    EXPECT_FALSE(Manager().GetRemapper().InstanceIDToLocation(id, location));
    EXPECT_FALSE(Manager().GetSerializedFileByPath("a.assets")->IsAvailable(2));
    EXPECT_EQ(Load<PersistentProbe>("a.assets", 2), nullptr);

    // Detaching without deletion keeps the object but ends its tie to the file.
    PersistentProbe* a = Load<PersistentProbe>("a.assets", 1);
    ASSERT_NE(a, nullptr);
    // Unlike the deletion above, this leaves local id 1 available in the file, while the object in
    // memory is no longer persistent and lives on by itself.
    Manager().DetachObjectFromFile(a->GetInstanceID(), 0);
    EXPECT_FALSE(a->IsPersistent());
    EXPECT_TRUE(Manager().GetSerializedFileByPath("a.assets")->IsAvailable(1));
    DeleteObject(a);
}

TEST_F(PersistentLoadTest, ReloadFromDiskRestoresTheObjectOrSaysWhy)
{
    PersistentProbe* a = Load<PersistentProbe>("a.assets", 1);
    ASSERT_NE(a, nullptr);
    // The change exists only in memory, so getting 1 back proves that the values were read from
    // the file again. The reload goes into the same object, which is then checked and woken as
    // after a first load.
    a->number = 77;
    Events().clear();
    EXPECT_TRUE(Manager().ReloadFromDisk(a));
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"A.Check", "A.Awake(1)"}));

    PersistentProbe* made = NewProbe("made");
    {
        TransferLogCapture log;
        EXPECT_FALSE(Manager().ReloadFromDisk(made));
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{"Trying to reload asset from disk that is not stored on disk"}));
    }
    DeleteObject(made);

    // A location whose file is gone.
    PersistentProbe* fake = NewProbe("fake");
    // The id map finds objects by id, so the object has to leave it before its id changes and
    // enter it again under the new one. Changed in place, the map would still hold it under the
    // old id.
    Object::DetachFromIdMap(fake);
    fake->SetInstanceID(IDOf("gone.assets", 1));
    Object::RegisterInstanceID(fake);
    {
        TransferLogCapture log;
        EXPECT_FALSE(Manager().ReloadFromDisk(fake));
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{"Trying to reload asset but can't find object on disk"}));
    }
    DeleteObject(fake);
}

TEST_F(PersistentLoadTest, ReferencesAreConvertedAgainstTheActiveFile)
{
    // The ids are made before the active file is set. "d.assets" is never written: converting a
    // reference needs only its location, not a file on disk.
    const int idA = IDOf("a.assets", 1);
    const int idC = IDOf("b.assets", 1);
    const int idD = IDOf("d.assets", 4);
    SerializedFile* a = Manager().GetSerializedFileByPath("a.assets");
    ASSERT_NE(a, nullptr);
    const int fileA = Manager().RegisterPathNameLocked("a.assets", false);

    // File ids are relative to the active file: 0 is the file itself, 1 its first external
    // reference, and so on. The same instance id would be written differently with another file
    // active.
    Manager().PushActiveFile(fileA);
    // Starting at -1 shows that the call really stored a result, since 0 is a valid answer.
    int32_t fileID = -1;
    int32_t pathID = -1;
    Manager().InstanceIDToFileID(idA, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 1);
    Manager().InstanceIDToFileID(idC, fileID, pathID);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, 1);
    // A file the active one never referred to becomes its next external reference.
    Manager().InstanceIDToFileID(idD, fileID, pathID);
    // "b.assets" already has number 1, so the new reference becomes number 2. It sits at index 1
    // of the list, because 0 is kept for the file itself. The way back, from file 2 and local id
    // 4, gives the same instance id.
    EXPECT_EQ(fileID, 2);
    EXPECT_EQ(pathID, 4);
    ASSERT_EQ(a->GetExternalReferences().size(), 2u);
    EXPECT_EQ(a->GetExternalReferences()[1].pathName, "d.assets");
    EXPECT_EQ(Manager().FileIDToInstanceID(2, 4), idD);
    Manager().InstanceIDToFileID(0, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    // A negative id belongs to an object made at run time. It has no location in a file, so it is
    // written as a null reference.
    Manager().InstanceIDToFileID(-12, fileID, pathID);
    EXPECT_EQ(pathID, 0);

    // Null and numbers past the file's references give 0 and register nothing.
    const size_t entries = Manager().GetRemapper().Size();
    EXPECT_EQ(Manager().FileIDToInstanceID(0, 0), 0);
    EXPECT_EQ(Manager().FileIDToInstanceID(3, 1), 0);
    EXPECT_EQ(Manager().GetRemapper().Size(), entries);
    Manager().PopActiveFile();
}

TEST_F(PersistentLoadTest, WritingAReferenceWithoutAnOpenActiveFileGivesNull)
{
    const int idA = IDOf("a.assets", 1);
    int32_t fileID = -1;
    int32_t pathID = -1;
    {
        TransferLogCapture log;
        // No file has been pushed yet, so there is nothing for the reference to be relative to.
        // The outputs are still set to the null reference and are not left at -1.
        Manager().InstanceIDToFileID(idA, fileID, pathID);
        EXPECT_EQ(fileID, 0);
        EXPECT_EQ(pathID, 0);
        EXPECT_TRUE(log.Contains("no open serialized file is being written"));
    }
    // Here an active file exists, but it has only a registered name and was never opened. It holds
    // no reference list to extend, so the result is null with one message, as in the case above.
    Manager().PushActiveFile(Manager().RegisterPathNameLocked("closed.assets", true));
    {
        TransferLogCapture log;
        Manager().InstanceIDToFileID(idA, fileID, pathID);
        EXPECT_EQ(pathID, 0);
        EXPECT_EQ(log.messages().size(), 1u);
    }
    Manager().PopActiveFile();
}

TEST_F(PersistentLoadTest, ExternalStreamsStayOpenAndAreNotOpenedTwice)
{
    const core::string disk = DataPath("a.assets");
    // The stream's name need not resemble its path on disk. Ids and look-ups go by the name, so
    // these objects have ids apart from those of "a.assets", although the bytes are the same.
    ASSERT_TRUE(Manager().LoadExternalStream("archive:/a", disk));
    EXPECT_TRUE(Manager().IsStreamLoaded("archive:/a"));
    SerializedFile* open = Manager().GetSerializedFileByPath("archive:/a");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsOpenedAsStream());
    const int idA = IDOf("archive:/a", 1);
    PersistentProbe* a = DynamicObjectCast<PersistentProbe>(Manager().LoadObject(idA));
    ASSERT_NE(a, nullptr);

    {
        // The open file and the objects reading from it stay as they are.
        TransferLogCapture log;
        // A repeated load reports success with a message and keeps the SerializedFile that is
        // open, so pointers to it stay valid.
        EXPECT_TRUE(Manager().LoadExternalStream("ARCHIVE:/a", disk));
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{"Tryng to load a stream which is already loaded."}));
    }
    EXPECT_EQ(Manager().GetSerializedFileByPath("archive:/a"), open);

    {
        ConsoleCapture console;
        // A file opened as a stream does not count as unused. It stays open here, where an
        // on-demand file would be closed, and goes away only through UnloadStream.
        Manager().UnloadUnusedStreams();
        EXPECT_NE(console.text().find("Unloading 0 Unused Serialized files (Serialized files now loaded: 1"),
                  std::string::npos);
    }
    EXPECT_TRUE(Manager().IsFileOpen("archive:/a"));

    EXPECT_FALSE(Manager().LoadExternalStream("archive:/missing", DataPath("none.assets")));
    Manager().UnloadStream("archive:/a");
    EXPECT_FALSE(Manager().IsStreamLoaded("archive:/a"));
    EXPECT_FALSE(Manager().IsFileOpen("archive:/a"));
    // The Remapper keeps the stream's ids.
    EXPECT_EQ(IDOf("archive:/a", 1), idA);
}

TEST_F(PersistentLoadTest, StreamsAtAnOffsetAndFromMemory)
{
    std::vector<uint8_t> bytes = FileBytes("a.assets");
    // The file begins after 100 filler bytes, so it can be read only when the offset given is
    // exactly 100.
    std::vector<uint8_t> container(100 + bytes.size(), 0xEE);
    std::copy(bytes.begin(), bytes.end(), container.begin() + 100);
    sfile_test::TempFile packed(container);
    ASSERT_TRUE(Manager().LoadStreamFromFile("packed", packed.Path(), 0, 100));
    // This call gives false for a name already loaded, whereas LoadExternalStream and
    // LoadStreamFromMemory answer true and log a message.
    EXPECT_FALSE(Manager().LoadStreamFromFile("packed", packed.Path(), 0, 100));
    PersistentProbe* fromPacked = DynamicObjectCast<PersistentProbe>(Manager().LoadObject(IDOf("packed", 2)));
    ASSERT_NE(fromPacked, nullptr);
    EXPECT_EQ(fromPacked->number, 2);
    // Offset 3 points into the filler, where no serialized file begins. The failed attempt must
    // not leave a file open under that name.
    EXPECT_FALSE(Manager().LoadStreamFromFile("badoffset", packed.Path(), 0, 3));
    EXPECT_FALSE(Manager().IsFileOpen("badoffset"));

    sfile_test::MemorySource memory(bytes);
    ASSERT_TRUE(Manager().LoadStreamFromMemory("memory/a", memory.blocks.data(), 0, memory.bytes.size()));
    SerializedFile* held = Manager().GetSerializedFileByPath("memory/a");
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->IsReadFromMemory());
    {
        TransferLogCapture log;
        EXPECT_TRUE(Manager().LoadStreamFromMemory("memory/a", memory.blocks.data(), 0, memory.bytes.size()));
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{"Tryng to load a stream which is already loaded."}));
        EXPECT_EQ(Manager().GetSerializedFileByPath("memory/a"), held);
    }
    PersistentProbe* fromMemory =
        DynamicObjectCast<PersistentProbe>(Manager().LoadObject(IDOf("memory/a", 1)));
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->number, 1);
    // Both streams are unloaded while the memory blocks and the temporary file they were loaded
    // from still exist, as those are destroyed when the test body ends.
    Manager().UnloadStream("memory/a");
    Manager().UnloadStream("packed");
}

TEST_F(PersistentLoadTest, LoadedStreamNamesAreAcceptedAsExternalReferences)
{
    // A name the file reader would refuse unless a stream of that name is loaded.
    PersistentProbe* user = NewProbe("user");
    PersistentProbe* target = NewProbe("target", 42);
    user->first = target;
    WriteFile("target.assets", {{target, 1}});
    WriteFile("user.assets", {{user, 1}}, {"/streams/target"}, {{target, 1, 1}});
    DeleteSources({user, target});

    // The stream has to be loaded before "user.assets" is opened, because the external names are
    // judged while that file is being read.
    ASSERT_TRUE(Manager().LoadExternalStream("/streams/target", DataPath("target.assets")));
    PersistentProbe* loaded = Load<PersistentProbe>("user.assets", 1);
    ASSERT_NE(loaded, nullptr);
    PersistentProbe* resolved = DynamicObjectCast<PersistentProbe>(loaded->first);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->number, 42);
}

TEST_F(PersistentManagerTest, ResourceImagesBesideTheFile)
{
    ImageProbe* probe = static_cast<ImageProbe*>(Object::CreateByClassID(kClassIDImageProbe));
    probe->offset = 2;
    probe->size = 3;
    // The same probe goes into both files, so the differences seen later come only from the
    // companion files, which are written for "images.assets" alone.
    WriteFile("images.assets", {{probe, 1}});
    WriteFile("plain.assets", {{probe, 1}});
    DeleteSources({probe});
    const uint8_t gpu[] = {10, 11, 12, 13, 14, 15};
    // The companions must be on disk before the load below, since "resG" is read at the moment the
    // file opens.
    ASSERT_TRUE(WriteBytesToFile(gpu, sizeof(gpu), DataPath("images.assets.resG")));
    ASSERT_TRUE(WriteBytesToFile(gpu, 1, DataPath("images.assets.resS")));

    // "resG" is read whole when the file opens; "resS" keeps only its path.
    ImageProbe* withImages = Load<ImageProbe>("images.assets", 1);
    ASSERT_NE(withImages, nullptr);
    EXPECT_TRUE(withImages->hadImage[kGPUResourceImage]);
    EXPECT_FALSE(withImages->hadImage[kResourceImage]);
    EXPECT_TRUE(withImages->hadImage[kStreamingResourceImage]);
    EXPECT_EQ(withImages->streamedPath, std::string(DataPath("images.assets.resS").c_str()));
    // Offset 2 and size 3 select the bytes at indexes 2 to 4 of the six written.
    EXPECT_EQ(withImages->imageBytes, (std::vector<uint8_t>{12, 13, 14}));

    TransferLogCapture log;
    ImageProbe* plain = Load<ImageProbe>("plain.assets", 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->hadImage[kGPUResourceImage]);
    EXPECT_FALSE(plain->hadImage[kStreamingResourceImage]);
    EXPECT_TRUE(plain->imageBytes.empty());
}

TEST_F(PersistentManagerTest, HooksReachTheManagerWhileItExists)
{
    PersistentProbe* source = NewProbe("S", 5);
    WriteFile("s.assets", {{source, 1}});
    DeleteSources({source});
    const int id = IDOf("s.assets", 1);
    EXPECT_TRUE(IsObjectAvailable(id));
    // The reference holds only an id; the conversion to a pointer below makes the global hook load
    // the object through the manager.
    PPtr<PersistentProbe> reference = PPtr<PersistentProbe>::FromInstanceID(id);
    ASSERT_NE(static_cast<PersistentProbe*>(reference), nullptr);
    EXPECT_EQ(reference->number, 5);
    EXPECT_EQ(&GetPersistentManager(), m_Manager);

    DeleteObject(reference);
    // Once the manager is gone, the global functions have to answer null and false for the same id
    // instead of reaching a destroyed object.
    delete m_Manager;
    m_Manager = nullptr;
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(ResolveInstanceID(id), nullptr);
    EXPECT_FALSE(IsObjectAvailable(id));
    // A new manager is put in place so that the fixture does not end the test with a null
    // m_Manager.
    m_Manager = new PathNamePersistentManager();
}

// Uses no fixture, because it needs to start without a manager. It passes only if the tests run
// before it have left no global instance behind.
TEST(PersistentManagerGlobal, StartUpAndCleanUpOfTheGlobalInstance)
{
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    PersistentManager& manager = InitPersistentManager();
    // A second start-up returns the existing instance and does not replace it.
    EXPECT_EQ(&InitPersistentManager(), &manager);
    EXPECT_EQ(GetPersistentManagerPtr(), &manager);
    manager.InitInstanceIDCounters();
    // After the counters are set up, the first location asked for gets 10002, even though no file
    // "x" has been opened.
    EXPECT_EQ(manager.GetInstanceIDFromPathAndLocalID("x", 1), 10002);
    CleanupPersistentManager();
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    // Cleaning up with no instance left has to do nothing.
    CleanupPersistentManager();
}
} // namespace pm_test
