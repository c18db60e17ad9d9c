// The preferences file on disk: a sync replaces it whole or not at all, also when the writing
// process is killed part-way through.
#include "tests/player/prefs/PrefsTestSupport.h"

#include "Host/app/PropertyListText.h"
#include "tests/support/ChildStart.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <plist/plist.h>
#include <random>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const size_t kPayloadSize = 40000; // about ten write chunks

size_t s_KillAfterBytes = 0;

// SIZE_MAX: once the last byte is written, before the file is flushed and renamed.
void KillWhenReached(const std::string&, size_t bytesWritten, size_t totalBytes)
{
    if (bytesWritten >= std::min(s_KillAfterBytes, totalBytes))
        kill(getpid(), SIGKILL);
}

std::string ItemAsXml(plist_t dict, const char* key)
{
    plist_t item = plist_dict_get_item(dict, key);
    if (!item)
        return std::string();
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(item, &xml, &length);
    const std::string text(xml ? xml : "", length);
    plist_to_xml_free(xml);
    return text;
}

// String objects of the binary property-list form, of fewer than fifteen units: UTF-16 ones, and
// "ASCII" ones whose bytes are taken as they are.
std::string Utf16Object(const std::u16string& text)
{
    std::string object(1, char(0x60 | text.size()));
    for (char16_t unit : text)
    {
        object += char(unit >> 8);
        object += char(unit & 0xFF);
    }
    return object;
}

std::string AsciiObject(const std::string& bytes)
{
    return char(0x50 | bytes.size()) + bytes;
}

// A binary property list of one dictionary entry, its key and value given as encoded objects.
std::string BinaryPlistOfOne(const std::string& keyObject, const std::string& valueObject)
{
    std::string bytes = "bplist00";
    std::vector<size_t> offsets{bytes.size()};
    bytes += "\xD1\x01\x02";
    for (const std::string& object : {keyObject, valueObject})
    {
        offsets.push_back(bytes.size());
        bytes += object;
    }
    const size_t table = bytes.size();
    for (size_t offset : offsets)
        bytes += char(offset);
    bytes += std::string(6, '\0') + "\x01\x01";
    bytes += std::string(7, '\0') + char(offsets.size());
    bytes += std::string(8, '\0');
    bytes += std::string(7, '\0') + char(table);
    return bytes;
}

class UserDefaultsFileTest : public PrefsSandboxTest
{
protected:
    void WriteGeneration(char fill, int version)
    {
        UserDefaults store(DomainFile());
        store.SetString("payload", std::string(kPayloadSize, fill));
        store.SetInteger("version", version);
        std::string error;
        ASSERT_TRUE(store.Synchronize(&error)) << error;
    }

    // Runs the next generation's sync in a child process, killed once killAfterBytes of the new
    // file are written (0: not killed); gives the child's wait status.
    int SyncInChild(size_t killAfterBytes)
    {
        std::string why;
        const pid_t child = test_support::ForkAlone(&why);
        EXPECT_GE(child, 0) << why;
        if (child == 0)
        {
            UserDefaults store(DomainFile());
            store.SetString("payload", std::string(kPayloadSize, 'n'));
            store.SetInteger("version", 2);
            s_KillAfterBytes = killAfterBytes;
            if (killAfterBytes != 0)
                SetUserDefaultsWriteHook(&KillWhenReached);
            _exit(store.Synchronize() ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return status;
    }

    void ExpectGeneration(char fill, int version)
    {
        UserDefaults store(DomainFile());
        EXPECT_EQ(store.TakeLoadError(), "");
        const std::optional<UserDefaultsValue> payload = store.ValueForKey("payload");
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(payload->text, std::string(kPayloadSize, fill));
        const std::optional<UserDefaultsValue> stored = store.ValueForKey("version");
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->IntValue(), version);
    }

    std::vector<std::string> TemporaryFiles() const
    {
        const std::string prefix =
            std::filesystem::path(GetUserDefaultsTemporaryPrefix(DomainFile())).filename();
        std::vector<std::string> found;
        for (const std::string& name : FolderEntries())
        {
            if (name.compare(0, prefix.size(), prefix) == 0)
                found.push_back(name);
        }
        return found;
    }
};

// Killed after the first chunk, half-way, and with every byte written but before the rename:
// the file is the old one, byte for byte, and a later sync still succeeds.
TEST_F(UserDefaultsFileTest, WriterKilledMidSyncLeavesTheOldFileWhole)
{
    for (size_t killAfter : {size_t(1), kPayloadSize / 2, SIZE_MAX})
    {
        SCOPED_TRACE(killAfter);
        WriteGeneration('o', 1);
        const std::string before = ReadWholeFile(DomainFile());

        const int status = SyncInChild(killAfter);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        EXPECT_EQ(ReadWholeFile(DomainFile()), before);
        EXPECT_EQ(TemporaryFiles().size(), 1u); // the dead writer's partial file, never read
        ExpectGeneration('o', 1);
        EXPECT_EQ(TemporaryFiles().size(), 0u); // removed when the store opened again

        const int finished = SyncInChild(0);
        ASSERT_TRUE(WIFEXITED(finished));
        EXPECT_EQ(WEXITSTATUS(finished), 0);
        ExpectGeneration('n', 2);
    }
}

TEST_F(UserDefaultsFileTest, SyncWritesABinaryPropertyListAndLeavesNoTemporaryFile)
{
    WriteGeneration('o', 1);
    EXPECT_EQ(ReadWholeFile(DomainFile()).compare(0, 8, "bplist00"), 0);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{std::string(kDomain) + ".plist"});
}

// Objects the store does not read as any kind (dates, data, arrays, dictionaries) are written
// back unchanged when other keys change.
TEST_F(UserDefaultsFileTest, SyncKeepsObjectsOfOtherKinds)
{
    const std::string original =
        XmlPlist("<key>date</key><date>2014-03-01T12:00:00Z</date>\n"
                 "<key>data</key><data>AAECAw==</data>\n"
                 "<key>list</key><array><string>a</string><integer>2</integer></array>\n"
                 "<key>nested</key><dict><key>k</key><real>1.5</real><key>b</key><true/></dict>\n");
    WriteWholeFile(DomainFile(), original);
    {
        UserDefaults store(DomainFile());
        ASSERT_EQ(store.ValueForKey("date")->kind, UserDefaultsValue::kOther);
        store.SetInteger("added", 1);
        ASSERT_TRUE(store.Synchronize());
    }

    const std::string synced = ReadWholeFile(DomainFile());
    plist_t before = nullptr;
    plist_t after = nullptr;
    plist_from_memory(original.data(), static_cast<uint32_t>(original.size()), &before);
    plist_from_memory(synced.data(), static_cast<uint32_t>(synced.size()), &after);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(plist_dict_get_size(after), 5u);
    for (const char* key : {"date", "data", "list", "nested"})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(ItemAsXml(before, key), ItemAsXml(after, key));
    }
    plist_free(before);
    plist_free(after);
}
// The payload of generation version: 'o' for the first, then a letter that changes every time.
char FillForVersion(int version)
{
    return version == 1 ? 'o' : char('a' + version % 26);
}

// Fifty writers killed mid-save, every other one by its own write hook at a byte spread over the
// sync (up to just before the rename) and the rest from outside after a random delay while they
// save in a loop. After each kill, opening the store again leaves no temporary file beside the
// preferences, and an independent reader (Python's plistlib) reads the file whole.
TEST_F(UserDefaultsFileTest, KilledSavesLeaveNoTemporaryFilesOnceTheStoreOpensAndTheFileStaysWhole)
{
    const int kKills = 50;
    WriteGeneration(FillForVersion(1), 1);
    const std::string snapshots = m_Home + "/snapshots";
    std::filesystem::create_directories(snapshots);
    std::mt19937 random(24);
    for (int i = 0; i < kKills; ++i)
    {
        SCOPED_TRACE(i);
        const bool selfKilled = i % 2 == 0;
        s_KillAfterBytes = i == kKills - 2 ? SIZE_MAX : 1 + size_t(i) * (kPayloadSize / kKills);
        std::string why;
        const pid_t child = test_support::ForkAlone(&why);
        ASSERT_GE(child, 0) << why;
        if (child == 0)
        {
            if (selfKilled)
                SetUserDefaultsWriteHook(&KillWhenReached);
            for (int version = 2;; ++version)
            {
                UserDefaults store(DomainFile());
                store.SetString("payload", std::string(kPayloadSize, FillForVersion(version)));
                store.SetInteger("version", version);
                store.Synchronize();
            }
        }
        ASSERT_GT(child, 0);
        if (!selfKilled)
        {
            usleep(useconds_t(std::uniform_int_distribution<int>(0, 20000)(random)));
            kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        UserDefaults reopened(DomainFile());
        EXPECT_EQ(reopened.TakeLoadError(), "");
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>());
        std::filesystem::copy_file(DomainFile(), snapshots + "/" + std::to_string(i) + ".plist");
    }

    // One line per snapshot: "whole" when it parses and its payload matches its version.
    const std::string script = "import glob, plistlib, sys\n"
                               "for path in sorted(glob.glob(sys.argv[1] + '/*.plist')):\n"
                               "    try:\n"
                               "        with open(path, 'rb') as f:\n"
                               "            d = plistlib.load(f)\n"
                               "        v = d['version']\n"
                               "        fill = 'o' if v == 1 else chr(ord('a') + v % 26)\n"
                               "        print('whole' if d['payload'] == fill * " +
                               std::to_string(kPayloadSize) +
                               " else path + ': wrong payload')\n"
                               "    except Exception as e:\n"
                               "        print(path + ': ' + repr(e))\n";
    const std::string scriptPath = m_Home + "/check.py";
    WriteWholeFile(scriptPath, script);
    FILE* pipe = popen(("python3 '" + scriptPath + "' '" + snapshots + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    ASSERT_EQ(pclose(pipe), 0) << output;
    std::string expected;
    for (int i = 0; i < kKills; ++i)
        expected += "whole\n";
    EXPECT_EQ(output, expected);
}

// What stands in the file's place and is no file (a FIFO, a folder) holds nothing the store wrote:
// the start does not wait on it, names it, and the first sync sets it aside and writes the file.
TEST_F(UserDefaultsFileTest, SomethingOtherThanAFileInItsPlaceIsSetAsideWithoutWaiting)
{
    const struct
    {
        const char* name;
        int (*make)(const char* path);
    } cases[] = {
        {"fifo", [](const char* path) { return mkfifo(path, 0644); }},
        {"folder", [](const char* path) { return mkdir(path, 0755); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(std::filesystem::path(DomainFile()).parent_path());
        std::filesystem::remove_all(DomainFile());
        std::filesystem::remove_all(DomainFile() + ".unreadable");
        ASSERT_EQ(0, c.make(DomainFile().c_str()));
        {
            UserDefaults store(DomainFile());
            EXPECT_EQ(store.TakeLoadError(),
                      "Preferences file \"" + DomainFile() + "\" is not a regular file");
            store.SetInteger("version", 3);
            std::string error;
            ASSERT_TRUE(store.Synchronize(&error)) << error;
        }
        EXPECT_TRUE(std::filesystem::exists(DomainFile() + ".unreadable"));
        UserDefaults store(DomainFile());
        EXPECT_EQ(store.TakeLoadError(), "");
        ASSERT_TRUE(store.ValueForKey("version").has_value());
        EXPECT_EQ(store.ValueForKey("version")->IntValue(), 3);
    }
}

// A damaged file set aside never takes the place of one set aside before: each keeps a name.
TEST_F(UserDefaultsFileTest, EachDamagedFileIsSetAsideUnderANameOfItsOwn)
{
    std::filesystem::create_directories(std::filesystem::path(DomainFile()).parent_path());
    for (const char* damaged : {"first damaged", "second damaged"})
    {
        std::ofstream(DomainFile(), std::ios::trunc) << damaged;
        UserDefaults store(DomainFile());
        EXPECT_NE(store.TakeLoadError(), "");
        store.SetInteger("version", 3);
        std::string error;
        ASSERT_TRUE(store.Synchronize(&error)) << error;
    }
    EXPECT_EQ(ReadWholeFile(DomainFile() + ".unreadable"), "first damaged");
    EXPECT_EQ(ReadWholeFile(DomainFile() + ".unreadable.2"), "second damaged");
}

// A key or a string anywhere in the file that holds a NUL byte makes the whole file unreadable:
// reported by name, the store starts empty, the first sync sets the file aside, and the file it
// writes reads back without a word. Text around the NUL-free strings is read whole.
TEST_F(UserDefaultsFileTest, AKeyOrStringHoldingANulByteMakesTheFileUnreadable)
{
    const std::u16string nul(1, u'\0');
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"binary string", BinaryPlistOfOne(Utf16Object(u"name"), Utf16Object(u"a" + nul + u"b"))},
        {"binary key", BinaryPlistOfOne(Utf16Object(u"na" + nul + u"me"), Utf16Object(u"value"))},
        {"xml string", XmlPlist("<key>name</key><string>a" + std::string(1, '\0') + "b</string>\n")},
        {"xml string in an array",
         XmlPlist("<key>list</key><array><string>a" + std::string(1, '\0') + "b</string></array>\n")},
        // The form the store writes, whose reader would cut the text at the NUL.
        {"binary one-byte string",
         BinaryPlistOfOne(AsciiObject("name"), AsciiObject(std::string("ab\0cd", 5)))},
        {"binary one-byte key", BinaryPlistOfOne(AsciiObject(std::string("Lang\0Key", 8)), AsciiObject("v"))},
        {"xml key", XmlPlist("<key>Lang" + std::string(1, '\0') + "Key</key><string>v</string>\n")},
        {"xml key by reference", XmlPlist("<key>Lang&#x0;Key</key><string>v</string>\n")},
    };
    for (const auto& damaged : cases)
    {
        SCOPED_TRACE(damaged.name);
        std::filesystem::remove(DomainFile() + ".unreadable");
        WriteWholeFile(DomainFile(), damaged.bytes);
        {
            UserDefaults store(DomainFile());
            EXPECT_EQ(store.TakeLoadError(),
                      "Preferences file \"" + DomainFile() + "\" holds a key or string with a NUL byte");
            EXPECT_TRUE(store.DictionaryRepresentationKeys().empty());
            store.SetString("name", "caf\xC3\xA9");
            ASSERT_TRUE(store.Synchronize());
        }
        EXPECT_EQ(ReadWholeFile(DomainFile() + ".unreadable"), damaged.bytes);
        UserDefaults store(DomainFile());
        EXPECT_EQ(store.TakeLoadError(), "");
        ASSERT_TRUE(store.ValueForKey("name").has_value());
        EXPECT_EQ(store.ValueForKey("name")->text, "caf\xC3\xA9");
    }
    // The same text without the NUL, in the binary form's UTF-16, reads whole.
    WriteWholeFile(DomainFile(), BinaryPlistOfOne(Utf16Object(u"name"), Utf16Object(u"a\u00E9b")));
    UserDefaults store(DomainFile());
    EXPECT_EQ(store.TakeLoadError(), "");
    ASSERT_TRUE(store.ValueForKey("name").has_value());
    EXPECT_EQ(store.ValueForKey("name")->text, "a\xC3\xA9"
                                               "b");
}

// Keys and strings of the file that are not well-formed UTF-8 are kept as a key or string set in
// this run is: every such byte U+FFFD. The key is found by that name, and a sync writes a file that
// reads back with everything in it.
TEST_F(UserDefaultsFileTest, MalformedTextOfTheFileIsKeptAsTheStoreKeepsText)
{
    WriteWholeFile(DomainFile(), BinaryPlistOfOne(AsciiObject("K\xFFy"), AsciiObject("v\xC3")));
    {
        UserDefaults store(DomainFile());
        EXPECT_EQ(store.TakeLoadError(), "");
        EXPECT_EQ(store.DictionaryRepresentationKeys(), std::vector<std::string>{"K\xEF\xBF\xBDy"});
        ASSERT_TRUE(store.ValueForKey("K\xFFy").has_value());
        EXPECT_EQ(store.ValueForKey("K\xFFy")->text, "v\xEF\xBF\xBD");
        store.SetInteger("added", 1);
        ASSERT_TRUE(store.Synchronize());
    }
    UserDefaults store(DomainFile());
    EXPECT_EQ(store.TakeLoadError(), "");
    ASSERT_TRUE(store.ValueForKey("K\xEF\xBF\xBDy").has_value());
    EXPECT_EQ(store.ValueForKey("K\xEF\xBF\xBDy")->text, "v\xEF\xBF\xBD");
    ASSERT_TRUE(store.ValueForKey("added").has_value());
}
// A binary property list of a dictionary {"k": [[[...]]]} nested depth arrays deep, or, shared, each
// array holding the next one twice (a small file that stands for 2^depth arrays).
std::string NestedBinaryPlist(size_t depth, bool shared)
{
    std::string bytes = "bplist00";
    std::vector<size_t> offsets;
    const auto ref = [&bytes](size_t index)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char(index >> shift);
    };
    offsets.push_back(bytes.size());
    bytes += "\xD1";
    ref(1);
    ref(2);
    offsets.push_back(bytes.size());
    bytes += "\x51k";
    for (size_t i = 0; i < depth; ++i)
    {
        offsets.push_back(bytes.size());
        if (i + 1 == depth)
            bytes += "\xA0";
        else
        {
            bytes += shared ? "\xA2" : "\xA1";
            for (int k = 0; k < (shared ? 2 : 1); ++k)
                ref(i + 3);
        }
    }
    const size_t table = bytes.size();
    for (size_t offset : offsets)
        ref(offset);
    std::string trailer(6, '\0');
    trailer += "\x04\x04";
    for (uint64_t value : {uint64_t(offsets.size()), uint64_t(0), uint64_t(table)})
        for (int shift = 56; shift >= 0; shift -= 8)
            trailer += char(value >> shift);
    return bytes + trailer;
}

std::string NestedXmlArrays(size_t depth)
{
    std::string arrays;
    for (size_t i = 0; i < depth; ++i)
        arrays += "<array>";
    for (size_t i = 0; i < depth; ++i)
        arrays += "</array>";
    return XmlPlist("<key>k</key>" + arrays + "\n");
}

std::string ManyXmlKeys(size_t count)
{
    std::string body;
    for (size_t i = 0; i < count; ++i)
        body += "<key>k" + std::to_string(i) + "</key><true/>";
    return XmlPlist(body + "\n");
}

// Files no start could get past (nested 100 000 deep, standing for 2^40 arrays, of more keys or
// bytes than any preferences): refused by name, the deep ones before they are parsed, set aside at
// the first sync, and the file written in their place reads back. 500 levels read whole, in both
// forms.
TEST_F(UserDefaultsFileTest, DeepSharedOrOversizedFilesAreSetAsideUnparsed)
{
    const struct
    {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"xml 100 000 deep", NestedXmlArrays(100000), "is nested too deeply"},
        {"binary 100 000 deep", NestedBinaryPlist(100000, false), "is nested too deeply"},
        {"binary 513 deep", NestedBinaryPlist(513, false), "is nested too deeply"},
        {"binary 2^40 arrays", NestedBinaryPlist(40, true), "is too large"},
        {"xml of 70 000 keys", ManyXmlKeys(70000), "is too large"},
        {"xml of 17 MB", XmlPlist("<key>k</key><string>" + std::string(17 << 20, 'x') + "</string>\n"),
         "is too large"},
    };
    for (const auto& damaged : cases)
    {
        SCOPED_TRACE(damaged.name);
        std::filesystem::remove(DomainFile() + ".unreadable");
        WriteWholeFile(DomainFile(), damaged.bytes);
        {
            UserDefaults store(DomainFile());
            EXPECT_EQ(store.TakeLoadError(), "Preferences file \"" + DomainFile() + "\" " + damaged.problem);
            EXPECT_TRUE(store.DictionaryRepresentationKeys().empty());
            store.SetInteger("after", 1);
            ASSERT_TRUE(store.Synchronize());
        }
        EXPECT_EQ(ReadWholeFile(DomainFile() + ".unreadable").size(), damaged.bytes.size());
        UserDefaults store(DomainFile());
        EXPECT_EQ(store.TakeLoadError(), "");
        ASSERT_TRUE(store.ValueForKey("after").has_value());
    }
    for (const std::string& bytes : {NestedXmlArrays(500), NestedBinaryPlist(500, false)})
    {
        WriteWholeFile(DomainFile(), bytes);
        UserDefaults store(DomainFile());
        EXPECT_EQ(store.TakeLoadError(), "");
        ASSERT_TRUE(store.ValueForKey("k").has_value());
        store.SetInteger("after", 1);
        EXPECT_TRUE(store.Synchronize());
    }
}

// Malformed text inside arrays and dictionaries, keys and strings, is made readable too: the file
// the store writes reads back, so every later save succeeds and keeps everything.
TEST_F(UserDefaultsFileTest, MalformedTextAtEveryDepthIsSavedReadable)
{
    const std::string inner = "\xD1\x03\x04";
    // {"n": {"K\xFFy": ["v\xC3"]}}
    std::string bytes = "bplist00";
    std::vector<size_t> offsets;
    for (const std::string& object : {std::string("\xD1\x01\x02"), AsciiObject("n"), inner,
                                      AsciiObject("K\xFFy"), std::string("\xA1\x05"), AsciiObject("v\xC3")})
    {
        offsets.push_back(bytes.size());
        bytes += object;
    }
    const size_t table = bytes.size();
    for (size_t offset : offsets)
        bytes += char(offset);
    bytes += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + char(offsets.size()) +
             std::string(8, '\0') + std::string(7, '\0') + char(table);
    WriteWholeFile(DomainFile(), bytes);
    for (int save = 0; save < 2; ++save)
    {
        UserDefaults store(DomainFile());
        EXPECT_EQ(store.TakeLoadError(), "");
        store.SetInteger("save", save);
        std::string error;
        ASSERT_TRUE(store.Synchronize(&error)) << error;
    }
    UserDefaults store(DomainFile());
    EXPECT_EQ(store.TakeLoadError(), "");
    EXPECT_EQ(store.ValueForKey("save")->IntValue(), 1);
    plist_t nested = static_cast<plist_t>(store.ValueForKey("n")->object.get());
    ASSERT_NE(nested, nullptr);
    plist_t list = plist_dict_get_item(nested, "K\xEF\xBF\xBDy");
    ASSERT_NE(list, nullptr);
    std::string text;
    ASSERT_TRUE(ReadPropertyListString(plist_array_get_item(list, 0), &text));
    EXPECT_EQ(text, "v\xEF\xBF\xBD");
}
} // namespace
