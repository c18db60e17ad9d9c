// Typed player preferences over the standard user-defaults domain: the read rules of each kind,
// key mapping, deletion, and what survives a new run through the preferences file.
#include "tests/player/prefs/PrefsTestSupport.h"

#include <cmath>
#include <cstdint>

#include "Runtime/player/PlayerPrefs.h"

namespace
{
class PlayerPrefsTest : public PrefsSandboxTest
{
protected:
    void SetUp() override
    {
        PrefsSandboxTest::SetUp();
        OpenStandardDomain();
    }
};

// Each stored kind read through each getter; checked in this run and again after a sync and a
// new run, when the numbers come back from the file as 64-bit integers and doubles.
TEST_F(PlayerPrefsTest, EachGetterReadsOnlyItsOwnKindBeforeAndAfterARestart)
{
    PlayerPrefs::SetInt("int", 7);
    PlayerPrefs::SetFloat("float", 0.5f);
    PlayerPrefs::SetString("string", "12");
    PlayerPrefs::SetInt("negative", -123456);
    PlayerPrefs::SetFloat("fraction", 0.1f);

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "same run" : "after restart");
        EXPECT_EQ(PlayerPrefs::GetInt("int", 0), 7);
        EXPECT_EQ(PlayerPrefs::GetFloat("int", 1.5f), 1.5f);
        EXPECT_EQ(PlayerPrefs::GetString("int", "none"), "none");

        EXPECT_EQ(PlayerPrefs::GetFloat("float", 0.0f), 0.5f);
        EXPECT_EQ(PlayerPrefs::GetInt("float", 3), 3);
        EXPECT_EQ(PlayerPrefs::GetString("float", "none"), "none");

        EXPECT_EQ(PlayerPrefs::GetString("string", ""), "12");
        EXPECT_EQ(PlayerPrefs::GetInt("string", 0), 0);
        EXPECT_EQ(PlayerPrefs::GetFloat("string", 2.5f), 2.5f);
        EXPECT_TRUE(PlayerPrefs::HasKey("string"));

        EXPECT_EQ(PlayerPrefs::GetInt("negative", 0), -123456);
        EXPECT_EQ(PlayerPrefs::GetFloat("fraction", 0.0f), 0.1f);

        PlayerPrefs::Sync();
        OpenStandardDomain();
    }
}

TEST_F(PlayerPrefsTest, MissingKeysGiveTheDefaultUnchanged)
{
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    EXPECT_EQ(PlayerPrefs::GetInt("missing", -9), -9);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", -0.25f), -0.25f);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("missing", NAN)));
    EXPECT_EQ(PlayerPrefs::GetString("missing", "default text"), "default text");
    EXPECT_EQ(PlayerPrefs::GetString("missing", ""), "");
}

TEST_F(PlayerPrefsTest, SettingAKeyReplacesItsKind)
{
    PlayerPrefs::SetInt("key", 4);
    PlayerPrefs::SetString("key", "text");
    EXPECT_EQ(PlayerPrefs::GetInt("key", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("key", ""), "text");
    PlayerPrefs::SetFloat("key", 2.0f);
    EXPECT_EQ(PlayerPrefs::GetString("key", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetFloat("key", 0.0f), 2.0f);
}

TEST_F(PlayerPrefsTest, AtSignsInKeysNameTheSameEntryAsUnderscores)
{
    EXPECT_EQ(PlayerPrefs::MakeKey("@a@@b_"), "_a__b_");
    EXPECT_EQ(PlayerPrefs::MakeKey(""), "");

    PlayerPrefs::SetInt("player@level", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("player_level", 0), 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("player@level"));
    PlayerPrefs::DeleteKey("player_level");
    EXPECT_FALSE(PlayerPrefs::HasKey("player@level"));

    PlayerPrefs::SetString("a_b", "x");
    PlayerPrefs::DeleteKey("a@b");
    EXPECT_FALSE(PlayerPrefs::HasKey("a_b"));
}

TEST_F(PlayerPrefsTest, StringsKeepTheirBytes)
{
    const core::string text = "caf\xc3\xa9 \xe2\x82\xac <&> \"quoted\"";
    const core::string key = "na\xc3\xafve key";
    PlayerPrefs::SetString(key, text);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Sync();
    OpenStandardDomain();
    EXPECT_EQ(PlayerPrefs::GetString(key, ""), text);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
}

// Text that a property list cannot hold reads the same in this run and after a restart, and
// never makes the file unreadable for the other keys.
TEST_F(PlayerPrefsTest, MalformedTextIsStoredAsAPropertyListCanHoldIt)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const struct
    {
        const char* stored;
        std::string expected;
    } cases[] = {
        {"cut \xC3", "cut " + replacement},
        {"\xFF\xFE"
         "ab",
         replacement + replacement + "ab"},
        {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
        {"overlong \xC0\xAF", "overlong " + replacement + replacement},
        {"emoji \xF0\x9F\x98\x80", "emoji \xF0\x9F\x98\x80"},
    };
    PlayerPrefs::SetInt("other", 5);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        PlayerPrefs::SetString(core::string("text") + char('0' + i), cases[i].stored);
    PlayerPrefs::SetString("bad key \xC3", "value");
    PlayerPrefs::SetString("nul", core::string("before\0after", 12));

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "same run" : "after restart");
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
            EXPECT_EQ(PlayerPrefs::GetString(core::string("text") + char('0' + i), ""),
                      cases[i].expected.c_str());
        EXPECT_EQ(PlayerPrefs::GetString("bad key \xC3", ""), "value");
        EXPECT_EQ(PlayerPrefs::GetString("nul", ""), "before");
        EXPECT_EQ(PlayerPrefs::GetInt("other", 0), 5);
        PlayerPrefs::Sync();
        OpenStandardDomain();
    }
}

// Numbers that other code put into the domain file: 64-bit and boolean integers read through
// GetInt (truncated to 32 bits), doubles through GetFloat (single precision); other objects read
// as no kind at all yet count as present.
TEST_F(PlayerPrefsTest, ForeignValuesInTheDomainFileFollowTheTypeRules)
{
    WriteWholeFile(DomainFile(), XmlPlist("<key>wide</key><integer>4294967301</integer>\n"
                                          "<key>wideNegative</key><integer>-4294967297</integer>\n"
                                          "<key>unsigned</key><integer>18446744073709551615</integer>\n"
                                          "<key>yes</key><true/>\n"
                                          "<key>no</key><false/>\n"
                                          "<key>double</key><real>0.1</real>\n"
                                          "<key>date</key><date>2014-03-01T12:00:00Z</date>\n"
                                          "<key>data</key><data>AAEC</data>\n"
                                          "<key>array</key><array><integer>1</integer></array>\n"
                                          "<key>dict</key><dict><key>k</key><string>v</string></dict>\n"));
    OpenStandardDomain();

    EXPECT_EQ(PlayerPrefs::GetInt("wide", 0), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("wideNegative", 0), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("unsigned", 0), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("yes", 7), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("no", 7), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("yes", 7.0f), 7.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("wide", 7.0f), 7.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("double", 0.0f), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetInt("double", 7), 7);

    for (const char* key : {"date", "data", "array", "dict"})
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(PlayerPrefs::HasKey(key));
        EXPECT_EQ(PlayerPrefs::GetInt(key, 11), 11);
        EXPECT_EQ(PlayerPrefs::GetFloat(key, 1.25f), 1.25f);
        EXPECT_EQ(PlayerPrefs::GetString(key, "default"), "default");
    }
}

// DeleteAll empties the application's domain, also in the file, while keys that the platform's
// global domain supplies stay visible; a key in both domains shows the application's value until
// it is deleted.
TEST_F(PlayerPrefsTest, DeleteAllRemovesOnlyTheApplicationsOwnKeys)
{
    const std::string global = XmlPlist("<key>PlatformLanguage</key><string>en</string>\n"
                                        "<key>Shared</key><integer>1</integer>\n");
    WriteWholeFile(GlobalFile(), global);
    OpenStandardDomain();

    PlayerPrefs::SetInt("Shared", 2);
    PlayerPrefs::SetInt("VeltoGraphicsQuality", 3);
    PlayerPrefs::SetString("name", "x");
    EXPECT_EQ(PlayerPrefs::GetInt("Shared", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetString("PlatformLanguage", ""), "en");

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("VeltoGraphicsQuality"));
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    EXPECT_EQ(PlayerPrefs::GetInt("Shared", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetString("PlatformLanguage", ""), "en");

    PlayerPrefs::Sync();
    OpenStandardDomain();
    EXPECT_FALSE(PlayerPrefs::HasKey("VeltoGraphicsQuality"));
    EXPECT_TRUE(PlayerPrefs::HasKey("PlatformLanguage"));
    EXPECT_EQ(ReadWholeFile(GlobalFile()), global);
}

TEST_F(PlayerPrefsTest, ChangesReachTheFileOnlyAtSync)
{
    PlayerPrefs::SetInt("VeltoGraphicsQuality", 2);
    EXPECT_FALSE(std::filesystem::exists(DomainFile()));
    PlayerPrefs::Sync();
    ASSERT_TRUE(std::filesystem::exists(DomainFile()));

    PlayerPrefs::SetInt("VeltoGraphicsQuality", 5);
    OpenStandardDomain(); // a run that ends without a sync loses only its own changes
    EXPECT_EQ(PlayerPrefs::GetInt("VeltoGraphicsQuality", 0), 2);

    PlayerPrefs::DeleteKey("VeltoGraphicsQuality");
    PlayerPrefs::Sync();
    OpenStandardDomain();
    EXPECT_FALSE(PlayerPrefs::HasKey("VeltoGraphicsQuality"));
}

// A domain file that cannot be read is reported, the store starts empty, and the first sync
// moves the old file aside instead of overwriting it.
TEST_F(PlayerPrefsTest, UnreadableDomainFileIsReportedAndKeptAside)
{
    const std::string garbage = "bplist00 truncated by an earlier writer";
    WriteWholeFile(DomainFile(), garbage);
    OpenStandardDomain();
    {
        PrefsLogCapture log;
        EXPECT_EQ(PlayerPrefs::GetInt("VeltoGraphicsQuality", 4), 4);
        EXPECT_TRUE(log.Contains("Player preferences could not be read"));
    }
    {
        PrefsLogCapture log;
        PlayerPrefs::SetInt("VeltoGraphicsQuality", 1);
        PlayerPrefs::Sync();
        EXPECT_EQ(log.Count(), 0u);
    }
    EXPECT_EQ(ReadWholeFile(DomainFile() + ".unreadable"), garbage);
    OpenStandardDomain();
    EXPECT_EQ(PlayerPrefs::GetInt("VeltoGraphicsQuality", 4), 1);
}

// A sync that cannot write logs the reason and keeps the changes for the next sync.
TEST_F(PlayerPrefsTest, FailedSyncIsLoggedAndRetried)
{
    WriteWholeFile(PreferencesFolder(), "a file where the folder belongs");
    OpenStandardDomain();
    PlayerPrefs::SetInt("kept", 9);
    {
        PrefsLogCapture log;
        PlayerPrefs::Sync();
        EXPECT_TRUE(log.Contains("Player preferences could not be saved"));
    }
    std::filesystem::remove(PreferencesFolder());
    PlayerPrefs::Sync();
    OpenStandardDomain();
    EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 9);
}

TEST(PlayerPrefsLocationTest, AnInMemoryDomainServesReadsAndWritesWithoutAFile)
{
    ASSERT_TRUE(SetStandardUserDefaultsLocation(std::string(), std::string()));
    PlayerPrefs::SetInt("VeltoGraphicsQuality", 2);
    PlayerPrefs::Sync();
    EXPECT_EQ(PlayerPrefs::GetInt("VeltoGraphicsQuality", 0), 2);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("VeltoGraphicsQuality"));
}

TEST(PlayerPrefsLocationTest, DomainNamesThatAreNotPlainFileNamesAreRefused)
{
    for (const char* name : {"", ".", "..", "../escape", "a/b"})
    {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(SetStandardUserDefaultsLocation("/tmp", name, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(GetStandardUserDefaults().GetDomainFile().empty());
    }
    SetStandardUserDefaultsLocation(std::string(), std::string());
}
} // namespace
