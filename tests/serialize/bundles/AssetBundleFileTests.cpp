// Bundle files and bundle creation: the sample bundle made by the build's tool, the header and
// directory checks (every size bounded by the file, every entry name checked), files already
// loaded, the memory paths, the compatibility checks, the creation request and unloading.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/PreloadManager.h"
#include "tests/serialize/bundles/AssetBundleTestSupport.h"
#include "tests/serialize/clone/ConsoleCapture.h"

using namespace bundle_test;
using clone_test::ConsoleCapture;

namespace
{
// Opens the sample bundle, or a copy damaged in one place, and checks both the result and the
// logged message. A bundle can come from a file, from memory at once, or through a creation
// request that finishes while the preload manager is waited on. These roads share one set of open
// file names, so a name left open by a refused bundle would make a later opening fail for the
// wrong reason; that is why IsAnyFileOpen follows the refusals. Other tests follow a good bundle
// through loading and unloading, and compare script and class hashes through replaceable hooks.
const std::vector<std::string> kSampleNames = {"CAB-sample-main", "CAB-sample-props"};
// Header words of a written bundle (one level).
const size_t kHeaderSizeAt = 31;
// The level count fills bytes 39 to 42, and the level table follows it.
const size_t kLevelCountAt = 39;
// Holds for one level only: each level adds two four-byte ends, so with a second level this word
// would move from 55 to 63.
const size_t kDirectorySizeAt = 55;

// The refusals fall into two groups. An empty directory or an entry name that is not allowed gives
// this message; a size or count that does not fit its surroundings gives the next one. Both are
// matched as text, so they must stay letter for letter what the runtime logs.
const char* const kNotValid = "The velto3d file is not a valid asset bundle.";
const char* const kBadHeader = "Failed to parsed asset bundle header";

// The filter asks for the game object itself; the same key with a component type would yield the
// component instead.
Object* LoadHero(AssetBundle& bundle)
{
    return bundle.LoadAsset("assets/hero.prefab", ClassIDAssetFilter(kClassIDGameObject));
}

// Ties the file written by the build's tool to the bundle made in this process, so the other tests
// can work on SampleBundle() and still speak for the tool's output.
TEST(AssetBundleBuilder, BuildSampleMatchesTheInProcessBuildAndReadsBack)
{
    core::string built;
    ASSERT_TRUE(ReadStringFromFile(built, VELTO_SAMPLE_BUNDLE_PATH));
    const std::vector<uint8_t>& expected = SampleBundle();
    // Compares every byte, so the build has to be repeatable: a field that varied from run to run
    // would fail here even if both bundles loaded.
    EXPECT_EQ(std::vector<uint8_t>(built.begin(), built.end()), expected);

    AssetBundleHeader header;
    ASSERT_EQ(kAssetBundleHeaderParsed,
              ParseAssetBundleMemoryHeader(expected.data(), expected.size(), header));
    EXPECT_EQ("VeltoRaw", std::string(header.signature.c_str()));
    EXPECT_EQ(1u, header.levelCount);
    EXPECT_EQ(expected.size(), header.completeFileSize);
    // The level's two ends count data-section bytes, as a web-stream download counts them.
    for (size_t at : {kAssetBundleFixedHeaderSize, kAssetBundleFixedHeaderSize + 4})
    {
        // Words are stored with the highest byte first and are put together by shifts, so the
        // result does not depend on the host's byte order. The bytes 00 00 01 02, for instance,
        // give 258.
        const uint32_t end = uint32_t(expected[at]) << 24 | uint32_t(expected[at + 1]) << 16 |
                             uint32_t(expected[at + 2]) << 8 | uint32_t(expected[at + 3]);
        // The header is not counted, and with one uncompressed level both ends are equal. A
        // 1000-byte bundle with a 60-byte header would store 940 twice.
        EXPECT_EQ(expected.size() - header.headerSize, end) << at;
    }
    BundleFileEntryList entries;
    // The parser gets the directory's own bytes and size, but also the header size and the whole
    // bundle's size, which it needs to bound the files. The offsets it returns count from the
    // start of the bundle, as the comparison below uses them.
    ASSERT_TRUE(ParseAssetBundleDirectory(expected.data() + header.headerSize, header.directorySize,
                                          header.headerSize, expected.size(), entries));
    ASSERT_EQ(2u, entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(kSampleNames[i], entries[i].name.c_str());
        const std::vector<uint8_t>& file = SampleFiles()[i].bytes;
        // Must be a fatal check: std::equal below takes its length from the source file alone and
        // would not notice a shorter entry.
        ASSERT_EQ(file.size(), entries[i].size);
        EXPECT_TRUE(std::equal(file.begin(), file.end(), expected.begin() + entries[i].offset));
    }
}

TEST(AssetBundleFileFormat, EntryNamesNeedAPrefixAndMayNotPoseAsPlayerFiles)
{
    // One good name for each accepted prefix. The text after the prefix is free as long as it has
    // no path parts or control characters.
    for (const char* good : {"CAB-1a2b", "CustomAssetBundle-x", "BuildPlayer-Level.sharedAssets"})
        EXPECT_TRUE(IsValidAssetBundleEntryName(good)) << good;
    // Covers names of the player's own files, path separators and parent steps, a prefix in the
    // wrong case, the empty name, and control characters at the start, middle and end of the free
    // part. The escape \x1b ends at '[' because that is no hex digit, so the name continues with
    // "[2J".
    for (const char* bad :
         {"mainData", "level0", "sharedassets1.assets", "resources.assets", "CAB/../mainData", "CAB..x",
          "CAB\\x", "Library/velto default resources", "cab-lowercase", "", "CAB-1\n[error]\nforged",
          "CAB-\x1b[2J", "BuildPlayer-Level\t", "CustomAssetBundle-\x7f"})
        EXPECT_FALSE(IsValidAssetBundleEntryName(bad)) << bad;
}

// Adds nothing to the shared fixture but a suite name of its own; the manager, the temporary
// folder and the helpers come from the base class.
class AssetBundleFileTest : public AssetBundleTest
{
};

TEST_F(AssetBundleFileTest, OpensTheSampleFromFile)
{
    AssetBundle* bundle = OpenSample();
    ASSERT_NE(nullptr, bundle);
    EXPECT_STREQ("sample", bundle->GetName());
    EXPECT_EQ(1u, bundle->m_RuntimeCompatibility);
    ASSERT_NE(nullptr, bundle->GetFileEntries());
    EXPECT_EQ(2u, bundle->GetFileEntries()->size());
    // Each entry is registered under its bare name, without the bundle's path. Two bundles holding
    // equal names therefore collide wherever they lie on disk.
    EXPECT_TRUE(m_Manager->IsFileOpen("CAB-sample-main"));
    EXPECT_TRUE(m_Manager->IsFileOpen("CAB-sample-props"));
    Object* hero = LoadHero(*bundle);
    ASSERT_NE(nullptr, hero);
    EXPECT_STREQ("Hero", hero->GetName());
}

struct RefusedFileCase
{
    const char* name;
    // A function rather than the bytes themselves, so each damaged bundle is built only when its
    // case runs and starts from an undamaged copy.
    std::function<std::vector<uint8_t>()> bytes;
    const char* message; // null: refused without a message
};

// Each case breaks one thing and leaves the rest valid, so the message shows which check refused
// the bundle. The cases run roughly in the order of the file's layout: fixed header, header words,
// directory, names, contents.
TEST_F(AssetBundleFileTest, RefusedFilesLogTheirReasonAndRegisterNothing)
{
    const std::vector<RefusedFileCase> cases = {
        {"shorter than the fixed header",
         [] { return std::vector<uint8_t>(SampleBundle().begin(), SampleBundle().begin() + 42); },
         "Error while reading asset bundle header!"},
        {"compressed signature",
         []
         {
             // Bytes 5 to 7 are the "Raw" of "VeltoRaw". Replacing them keeps the signature's
             // length, so all later words stay where they were and only the signature differs.
             std::vector<uint8_t> bytes = SampleBundle();
             bytes[5] = 'W';
             bytes[6] = 'e';
             bytes[7] = 'b';
             return bytes;
         },
         "This asset bundle was not created with UncompressedAssetBundle flag, expected id 'VeltoRaw', got "
         "'VeltoWeb'"},
        {"header size past the file end",
         []
         {
             std::vector<uint8_t> bytes = SampleBundle();
             // Almost 2 GiB, far beyond the file. It has to be refused before anything is read at
             // the place it points to.
             PatchWord(bytes, kHeaderSizeAt, 0x7FFFFFF0u);
             return bytes;
         },
         kBadHeader},
        {"level table past the header",
         []
         {
             std::vector<uint8_t> bytes = SampleBundle();
             // A thousand levels of eight bytes need 8000 bytes, while the header was written for
             // a single level.
             PatchWord(bytes, kLevelCountAt, 1000);
             return bytes;
         },
         kBadHeader},
        {"directory past the file end",
         []
         {
             std::vector<uint8_t> bytes = SampleBundle();
             PatchWord(bytes, kDirectorySizeAt, 0xFFFFFF00u);
             return bytes;
         },
         kBadHeader},
        {"file count beyond the directory",
         []
         {
             std::vector<uint8_t> bytes = SampleBundle();
             // The directory begins right after the header, and its first word is the file count.
             // The value claims 268,435,456 entries, so the count must be held against the
             // directory's size before it drives a loop or an allocation.
             PatchWord(bytes, ReadWord(bytes, kHeaderSizeAt), 0x10000000u);
             return bytes;
         },
         kBadHeader},
        {"file past the bundle end",
         []
         {
             std::vector<uint8_t> bytes = SampleBundle();
             // Steps from the directory's start over the file count (4), the name
             // "CAB-sample-main" with its terminator (15 + 1 = 16) and the offset (4), which leads
             // to the first entry's size. Renaming that file in the sample changes the 16.
             const size_t sizeAt = ReadWord(bytes, kHeaderSizeAt) + 4 + 16 + 4;
             // The size alone would fit the bundle, but the file starts behind the header, so
             // offset plus size runs past the end. The check has to use the sum.
             PatchWord(bytes, sizeAt, uint32_t(bytes.size()));
             return bytes;
         },
         kBadHeader},
        {"empty directory", [] { return BundleOf({}); }, kNotValid},
        {"first name without a bundle prefix",
         [] {
             return BundleOf(RenamedSampleFiles({"Other", "CAB-sample-props"}));
         },
         kNotValid},
        {"a later entry posing as the main data",
         [] {
             return BundleOf(RenamedSampleFiles({"CAB-sample-main", "mainData"}));
         },
         kNotValid},
        {"a later entry with a path",
         [] {
             return BundleOf(RenamedSampleFiles({"CAB-sample-main", "CAB/../level0"}));
         },
         kNotValid},
        // A name with a control character could forge entries of the log wherever its file is named.
        {"a later entry with a control character",
         [] {
             return BundleOf(RenamedSampleFiles({"CAB-sample-main", "CAB-x\n[error]\nforged"}));
         },
         kNotValid},
        {"a later entry that is no serialized file",
         []
         {
             std::vector<AssetBundleFileSource> files = SampleFiles();
             // The name and the size are valid, so only opening the contents can fail. The entry
             // is second on purpose: the good first file must not stay registered when a later one
             // is refused.
             files[1].bytes.assign(64, 0xEE);
             return BundleOf(files);
         },
         "can't be loaded because it was not built with the right version or build target."},
    };
    for (const RefusedFileCase& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        const core::string path = WriteBundle("refused.bundle", refused.bytes());
        // A new capture for each case, because many cases share a message and an earlier one must
        // not satisfy a later check.
        ConsoleCapture console;
        EXPECT_EQ(nullptr, CreateAssetBundleFromFile(path));
        if (refused.message != nullptr)
        {
            EXPECT_TRUE(console.Contains(refused.message));
        }
        // Lists the names the renamed bundles use as well as the sample's own, so a partly
        // registered bundle is noticed under either.
        EXPECT_FALSE(IsAnyFileOpen({"CAB-sample-main", "CAB-sample-props", "Other", "mainData"}));
    }
    // A missing file is refused silently.
    ConsoleCapture console;
    EXPECT_EQ(nullptr, CreateAssetBundleFromFile((m_Folder + "/missing.bundle").c_str()));
    EXPECT_FALSE(console.Contains("asset bundle"));
}

TEST_F(AssetBundleFileTest, OpeningTheSameFilesTwiceIsRefusedAndTheFirstStaysUsable)
{
    AssetBundle* first = OpenSample("first.bundle");
    ASSERT_NE(nullptr, first);
    // The path is new but the entries inside have the same names, and those decide the clash.
    const core::string second = WriteBundle("second.bundle", SampleBundle());
    {
        ConsoleCapture console;
        EXPECT_EQ(nullptr, CreateAssetBundleFromFile(second));
        EXPECT_TRUE(console.Contains(std::string("The asset bundle '") + second.c_str() +
                                     "' can't be loaded because another asset bundle with the same files are "
                                     "already loaded."));
    }
    {
        // From memory the message names the bundle "<unknown>" and has no final period.
        ConsoleCapture console;
        EXPECT_EQ(nullptr,
                  CreateAssetBundleFromMemoryImmediate(SampleBundle().data(), SampleBundle().size(), true));
        EXPECT_TRUE(
            console.Contains("The asset bundle '<unknown>' can't be loaded because another asset bundle "
                             "with the same files are already loaded"));
        EXPECT_FALSE(console.Contains("are already loaded."));
    }
    // The refused openings must not clean up registrations that belong to the first bundle. The
    // object still being found and the hero still loading from its file show that they did not.
    EXPECT_EQ(first, Object::IDToPointer(first->GetInstanceID()));
    Object* hero = LoadHero(*first);
    ASSERT_NE(nullptr, hero);
    EXPECT_STREQ("Hero", hero->GetName());
}

TEST_F(AssetBundleFileTest, UnloadingKeepsOrDestroysTheLoadedObjectsAndFreesTheFileNames)
{
    AssetBundle* bundle = OpenSample();
    ASSERT_NE(nullptr, bundle);
    Object* hero = LoadHero(*bundle);
    ASSERT_NE(nullptr, hero);
    // IDs are kept before unloading, since a destroyed object can be asked about only through its
    // ID and not through its pointer.
    const int heroID = hero->GetInstanceID();
    UnloadAssetBundle(bundle, false);
    EXPECT_FALSE(IsAnyFileOpen(kSampleNames));
    ASSERT_EQ(hero, Object::IDToPointer(heroID));
    // With false, the object stays alive but is cut loose from its file, so nothing links it to
    // the bundle any more.
    EXPECT_FALSE(hero->IsPersistent());

    // The names are free again; unloading with its objects destroys what was loaded.
    bundle = OpenSample("again.bundle");
    ASSERT_NE(nullptr, bundle);
    Object* secondHero = LoadHero(*bundle);
    ASSERT_NE(nullptr, secondHero);
    // Since the first hero lost its link to the file, loading from the reopened bundle makes a new
    // object and does not find the old one.
    EXPECT_NE(hero, secondHero);
    const int secondID = secondHero->GetInstanceID();
    const int bundleID = bundle->GetInstanceID();
    UnloadAssetBundle(bundle, true);
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    EXPECT_EQ(nullptr, Object::IDToPointer(bundleID));
    EXPECT_FALSE(IsAnyFileOpen(kSampleNames));
    // The first hero outlived its bundle and the second unload did not touch it, so it has to be
    // deleted by hand.
    DeleteObject(hero);

    // A bundle without a file record was unloaded already.
    AssetBundle* empty = static_cast<AssetBundle*>(Object::CreateByClassID(kClassIDAssetBundle));
    ConsoleCapture console;
    UnloadAssetBundle(empty, true);
    EXPECT_TRUE(console.Contains("Resource file has already been unloaded."));
    // Unloading stops at the error and leaves the object alive even though true was passed, which
    // is why it is deleted here.
    EXPECT_EQ(empty, Object::IDToPointer(empty->GetInstanceID()));
    DeleteObject(empty);
}

TEST_F(AssetBundleFileTest, MemoryBundlesOpenAtOnceAndBadBytesAreRefused)
{
    ConsoleCapture quiet;
    // A null pointer or a zero size counts as no bundle at all and yields null without a message,
    // unlike bytes that are present but wrong.
    EXPECT_EQ(nullptr, CreateAssetBundleFromMemoryImmediate(nullptr, 10, true));
    EXPECT_EQ(nullptr, CreateAssetBundleFromMemoryImmediate(SampleBundle().data(), 0, true));
    EXPECT_FALSE(quiet.Contains("asset bundle"));

    struct BadBytes
    {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> web = SampleBundle();
    web[5] = 'W';
    web[6] = 'e';
    web[7] = 'b';
    // Three bytes that do not match the signature are a parse error, while a correct beginning
    // that stops early is an incomplete bundle. Twenty bytes end before the header size word at
    // 31; seventy reach past the directory size word at 55 but end inside the directory.
    const std::vector<BadBytes> cases = {
        {{0x12, 0x34, 0x56}, "Error parsing asset bundle"},
        {std::vector<uint8_t>(SampleBundle().begin(), SampleBundle().begin() + 20),
         "Asset bundle is incomplete"},
        {std::vector<uint8_t>(SampleBundle().begin(), SampleBundle().begin() + 70),
         "Asset bundle is incomplete"},
        {web, "Compressed asset bundles ('VeltoWeb') cannot be loaded"},
        // Streams accept a second "BuildPlayer-" file, but every name must carry a prefix.
        {BundleOf(RenamedSampleFiles({"Scene", "BuildPlayer-Scene"})), kNotValid},
        {BundleOf(RenamedSampleFiles({"CAB-sample-main", "level3"})), kNotValid},
        {BundleOf(RenamedSampleFiles({"CAB-sample-main", "CAB-\x1b[2J"})), kNotValid},
    };
    for (const BadBytes& bad : cases)
    {
        SCOPED_TRACE(bad.message);
        ConsoleCapture console;
        EXPECT_EQ(nullptr, CreateAssetBundleFromMemoryImmediate(bad.bytes.data(), bad.bytes.size(), true));
        EXPECT_TRUE(console.Contains(bad.message));
        EXPECT_FALSE(IsAnyFileOpen({"CAB-sample-main", "CAB-sample-props", "Scene", "level3"}));
    }

    AssetBundle* bundle =
        CreateAssetBundleFromMemoryImmediate(SampleBundle().data(), SampleBundle().size(), true);
    ASSERT_NE(nullptr, bundle);
    ASSERT_NE(nullptr, bundle->GetMemoryStream());
    // The link runs both ways: the bundle holds its stream and the stream remembers the bundle's
    // instance ID.
    EXPECT_EQ(bundle->GetInstanceID(), bundle->GetMemoryStream()->GetBundleInstanceID());
    // File entries exist only for a bundle opened from a file; one from memory has a stream in
    // their place.
    EXPECT_EQ(nullptr, bundle->GetFileEntries());
    Object* crate = bundle->LoadAsset("assets/crate.prefab", ClassIDAssetFilter(kClassIDGameObject));
    ASSERT_NE(nullptr, crate);
    EXPECT_STREQ("Crate", crate->GetName());
    // Extracting the same stream again gives the same bundle.
    EXPECT_EQ(bundle, ExtractAssetBundle(bundle->GetMemoryStream(), "<unknown>", true));
    UnloadAssetBundle(bundle, true);
    EXPECT_FALSE(IsAnyFileOpen(kSampleNames));
}

// A directory is checked alike on every road, with the same message: from a file, from memory at
// once and through a creation request.
TEST_F(AssetBundleFileTest, EveryRoadRefusesABadDirectoryWithTheSameMessage)
{
    struct BadDirectory
    {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        const char* message;
    };
    const std::vector<BadDirectory> cases = {
        {"file count beyond the directory",
         []
         {
             std::vector<uint8_t> bytes = SampleBundle();
             PatchWord(bytes, ReadWord(bytes, kHeaderSizeAt), 0x10000000u);
             return bytes;
         },
         kBadHeader},
        {"file past the bundle end",
         []
         {
             std::vector<uint8_t> bytes = SampleBundle();
             PatchWord(bytes, ReadWord(bytes, kHeaderSizeAt) + 4 + 16 + 4, uint32_t(bytes.size()));
             return bytes;
         },
         kBadHeader},
        {"a name cut by the directory size",
         []
         {
             std::vector<uint8_t> bytes = SampleBundle();
             // Leaves room for the file count (4) and the five characters "CAB-s". The terminator
             // lies outside the directory, although the bundle itself goes on, so the name search
             // must stop at the directory's end.
             PatchWord(bytes, kDirectorySizeAt, 4 + 5);
             return bytes;
         },
         kBadHeader},
        {"one file named twice",
         [] {
             // Each name is valid by itself; only comparing the entries with each other finds the
             // fault.
             return BundleOf(RenamedSampleFiles({"CAB-sample-main", "CAB-sample-main"}));
         },
         kNotValid},
    };
    for (const BadDirectory& bad : cases)
    {
        SCOPED_TRACE(bad.name);
        // Built once, so all three roads are given identical bytes.
        const std::vector<uint8_t> bytes = bad.bytes();
        {
            SCOPED_TRACE("file");
            ConsoleCapture console;
            EXPECT_EQ(nullptr, CreateAssetBundleFromFile(WriteBundle("bad-directory.bundle", bytes)));
            EXPECT_TRUE(console.Contains(bad.message));
        }
        // Checked between the roads, because a leftover name would make the next one report files
        // already loaded and hide the message under test.
        EXPECT_FALSE(IsAnyFileOpen(kSampleNames));
        {
            SCOPED_TRACE("memory");
            ConsoleCapture console;
            EXPECT_EQ(nullptr, CreateAssetBundleFromMemoryImmediate(bytes.data(), bytes.size(), true));
            EXPECT_TRUE(console.Contains(bad.message));
        }
        EXPECT_FALSE(IsAnyFileOpen(kSampleNames));
        {
            SCOPED_TRACE("request");
            ConsoleCapture console;
            AssetBundleCreateRequest* request = new AssetBundleCreateRequest(bytes.data(), bytes.size());
            // Sees the request through to its end, so its result and its messages can be checked
            // right after.
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            EXPECT_TRUE(request->IsDone());
            // Zero is the ID of a request that produced no bundle, whether it failed or has not
            // finished yet.
            EXPECT_EQ(0, request->GetBundleInstanceID());
            EXPECT_TRUE(console.Contains(bad.message));
            request->Release();
        }
        EXPECT_FALSE(IsAnyFileOpen(kSampleNames));
    }
}

// The sample without its bundle object: the first file's local id 1 is the hero.
std::vector<uint8_t> BundleWithoutObject()
{
    std::vector<AssetBundleFileSource> files = SampleFiles();
    // Puts the props file first. The bundle object is still in the main file, but that is now the
    // second entry, so loading does not find it.
    std::swap(files[0], files[1]);
    files[0].name = "CAB-sample-props";
    files[1].name = "CAB-sample-main";
    return BundleOf(files);
}

TEST_F(AssetBundleFileTest, ABundleWithoutItsObjectIsRefusedUnlessChecksAreOff)
{
    const std::vector<uint8_t> bytes = BundleWithoutObject();
    {
        ConsoleCapture console;
        EXPECT_EQ(nullptr, CreateAssetBundleFromFile(WriteBundle("plain.bundle", bytes)));
        EXPECT_TRUE(console.Contains(
            "could not be loaded because it is not compatible with this newer version of the "
            "Velto runtime. Rebuild the AssetBundle to fix this error."));
        EXPECT_FALSE(IsAnyFileOpen(kSampleNames));
    }

    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(bytes.data(), bytes.size());
    ASSERT_TRUE(request->WasQueued());
    // Has to come before the wait, which carries the queued request through the loading where the
    // checks apply.
    request->DisableCompatibilityChecks();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ASSERT_TRUE(request->IsDone());
    AssetBundle* bundle = static_cast<AssetBundle*>(
        ResolveInstanceIDOfClass(request->GetBundleInstanceID(), kClassIDAssetBundle));
    ASSERT_NE(nullptr, bundle);
    // With the checks off, the caller gets a bundle object that lists no assets. Its runtime
    // compatibility of 0 is the value CheckAssetBundleCompatibility refuses.
    EXPECT_TRUE(bundle->m_Container.empty());
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    request->Release();
}

TEST_F(AssetBundleFileTest, CreationRequestsWithBadBytesAreDoneAtOnceAndNeverQueued)
{
    ConsoleCapture console;
    const uint8_t bytes[] = {1, 2, 3};
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(bytes, sizeof(bytes));
    // The message is there before any wait, so the constructor itself has already parsed the
    // bytes.
    EXPECT_TRUE(console.Contains("Error parsing asset bundle"));
    EXPECT_FALSE(request->WasQueued());
    EXPECT_TRUE(request->IsDone());
    EXPECT_FLOAT_EQ(1.0F, request->GetProgress());
    EXPECT_EQ(0, request->GetBundleInstanceID());
    EXPECT_EQ(0, GetPreloadManager().GetQueuedCount());
    // The one reference is the caller's. A request that was never queued has no other holder, so
    // the Release below is the last.
    EXPECT_EQ(1, request->GetRetainCount());
    request->Release();

    AssetBundleCreateRequest* good =
        new AssetBundleCreateRequest(SampleBundle().data(), SampleBundle().size());
    // Good bytes only get the request started; the ID stays 0 until the wait has completed it.
    EXPECT_EQ(0, good->GetBundleInstanceID());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ASSERT_TRUE(good->IsDone());
    AssetBundle* bundle =
        static_cast<AssetBundle*>(ResolveInstanceIDOfClass(good->GetBundleInstanceID(), kClassIDAssetBundle));
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(bundle->Contains("assets/hero.prefab"));
    good->Release();
    // The bundle keeps the stream after the request is gone.
    EXPECT_NE(nullptr, LoadHero(*bundle));
}

// Stands in for the runtime's script and class tables. The hooks are plain function pointers that
// cannot carry state, so the answer the test wants to change lives in a static.
struct HashAnswers
{
    // Returns a reference, so the test sets the answer by assigning to the call.
    static uint32_t& ScriptHash()
    {
        static uint32_t s_Hash = 0;
        return s_Hash;
    }
    static bool FindScript(const core::string& className, const core::string&, const core::string&,
                           uint32_t& hash)
    {
        // Returning false means the script is unknown, and the hash is left unset.
        if (className != "Known")
            return false;
        hash = ScriptHash();
        return true;
    }
    // Zero stands for a class without a listed hash; only Transform has one.
    static uint32_t ClassHash(int classID) { return classID == kClassIDTransform ? 0xAAAA0001u : 0u; }
};

TEST_F(AssetBundleFileTest, CompatibilityChecksCompareScriptAndClassHashes)
{
    const AssetBundleCompatibilityHooks hooks = {&HashAnswers::FindScript, &HashAnswers::ClassHash};
    SetAssetBundleCompatibilityHooks(&hooks);
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::CreateByClassID(kClassIDAssetBundle));
    bundle->m_RuntimeCompatibility = 1;
    core::string error;

    // Unknown scripts are ignored; a known one must match.
    AssetBundleScriptInfo unknown;
    unknown.className = "Missing";
    unknown.hash = 7;
    bundle->m_ScriptCompatibility.push_back(unknown);
    AssetBundleScriptInfo known;
    known.className = "Known";
    known.nameSpace = "Game";
    known.hash = 0x12345678u;
    bundle->m_ScriptCompatibility.push_back(known);
    HashAnswers::ScriptHash() = 0x12345678u;
    EXPECT_TRUE(CheckAssetBundleCompatibility(*bundle, "b", error));
    EXPECT_TRUE(error.empty());
    // The running side now answers 0000beef while the bundle still holds 12345678. In the message
    // "Supported" is the hook's value and "loading" the bundle's, both padded to eight digits.
    HashAnswers::ScriptHash() = 0x0000BEEFu;
    {
        ConsoleCapture console;
        // The reason comes out in two parts: the exact script and hashes go to the console, and
        // the summary naming the bundle goes into the error string.
        EXPECT_FALSE(CheckAssetBundleCompatibility(*bundle, "b", error));
        EXPECT_TRUE(
            console.Contains("AssetBundle loading failed because the Game.Known script serialization hash "
                             "does not match. Supported: 0000beef, loading: 12345678"));
        EXPECT_STREQ(
            "The asset bundle 'b' could not be loaded because it references scripts that are not compatible "
            "with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
            error.c_str());
    }
    // Emptied so that the class hashes alone decide the next results.
    bundle->m_ScriptCompatibility.clear();

    // A class the build lists no hash for passes; a listed one must match.
    bundle->m_ClassCompatibility.push_back(AssetBundleClassHash{kClassIDGameObject, 5});
    bundle->m_ClassCompatibility.push_back(AssetBundleClassHash{kClassIDTransform, 0xAAAA0001u});
    EXPECT_TRUE(CheckAssetBundleCompatibility(*bundle, "b", error));
    // The last entry is Transform, the one class with a hash to compare. Changing the GameObject
    // entry would not fail, since its hook answer is 0.
    bundle->m_ClassCompatibility.back().hash = 2;
    {
        ConsoleCapture console;
        EXPECT_FALSE(CheckAssetBundleCompatibility(*bundle, "b", error));
        EXPECT_TRUE(
            console.Contains("the Transform class serialization hash does not match. Supported: aaaa0001, "
                             "loading: 00000002"));
        EXPECT_NE(std::string::npos,
                  std::string(error.c_str()).find("contains run-time classes of incompatible"));
    }
    bundle->m_ClassCompatibility.clear();
    // Both lists are empty by now, so the refusal can come only from this value. 0 is refused,
    // while 1 and 3 pass.
    bundle->m_RuntimeCompatibility = 0;
    EXPECT_FALSE(CheckAssetBundleCompatibility(*bundle, "b", error));
    bundle->m_RuntimeCompatibility = 3;
    EXPECT_TRUE(CheckAssetBundleCompatibility(*bundle, "b", error));
    DeleteObject(bundle);
}
} // namespace
