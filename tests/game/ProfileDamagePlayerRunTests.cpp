// The shipped game with a damaged saved profile: the start says so on the log, keeps the damaged file
// under a ".bad" name, goes on from what was read before the damage, and never lets a damaged copy
// replace a whole one in the cloud mirror. A record that reads whole but names no or another device is
// damaged too, and a saved file's checksum catches a flipped bit in a value. A folder in the profile's
// place is named in the error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::LinesWith;
using test_support::ReadAll;
namespace fs = std::filesystem;

namespace
{
const char kModel[] = "iPhone7,2";
const char kDevice[] = "damage-device";
// Encoded in field order: the identifier (15 bytes), the model (11), the currency (3), the best
// distance (2): 31 bytes.
const char kFields[] = "Currency: 300\nStat15: 42\n";

class ProfileDamagePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-damage");
        m_Player = VELTO_GAME_APP_DIR "/Player";
        m_Name = game_test::ProfileFileName(kModel, kDevice);
        ASSERT_FALSE(m_Name.empty());
    }

    std::string Local() const { return Home() + "/Documents/" + m_Name; }
    std::string Cloud() const { return Home() + "/Library/iCloud/Documents/" + m_Name; }

    // A fresh home holding the seeded profile; its bytes.
    std::string Seed(const char* fields = kFields)
    {
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "'").c_str()));
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, kModel, kDevice, fields, error))
            << error;
        return ReadAll(Local());
    }

    // This device's record with the given fields (protoc's text form, tutorial finished), as bytes.
    std::string Encoded(const std::string& fields) const
    {
        const std::string text = m_Folder + "/record.txt";
        const std::string bytes = m_Folder + "/record.bin";
        std::ofstream(text) << "DeviceId: \"" << kDevice << "\"\nDeviceModel: \"" << kModel << "\"\n"
                            << game_test::kTutorialDone << fields;
        const test_support::ChildRun run = test_support::RunChild(
            {"/bin/sh", "-c",
             "/usr/bin/protoc --encode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" +
                 text + "' > '" + bytes + "'"});
        EXPECT_EQ(0, run.status) << run.output;
        return ReadAll(bytes);
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    ChildRun Start() const
    {
        return RunPlayer({"--frames", "20", "--fixed-dt", "0.0166667", "--device-id", kDevice});
    }

    static std::string Decoded(const std::string& path)
    {
        return test_support::RunChild({"/bin/sh", "-c",
                                       "/usr/bin/protoc --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR
                                       "' stat_profile.proto < '" +
                                           path + "'"})
            .output;
    }

    // The seeded record of another device (or of no model) under this device's name: its bytes.
    std::string SeedAs(const char* model, const char* device, const std::string& fields)
    {
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "'").c_str()));
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, model, device, fields, error))
            << error;
        const std::string seeded = Home() + "/Documents/" + game_test::ProfileFileName(model, device);
        const std::string bytes = ReadAll(seeded);
        fs::remove(seeded);
        return bytes;
    }

    std::string m_Name;
};
} // namespace

TEST_F(ProfileDamagePlayerRun, ADamagedProfileIsSetAsideWithAWarningAndWhatWasReadIsKept)
{
    const std::string whole = Seed();
    ASSERT_EQ(34u, whole.size()) << "the seeded fields and the finished tutorial";
    std::string flipped = whole;
    flipped[0] = char(~flipped[0]);
    std::string noise(300, '\0');
    std::mt19937 random(7);
    for (char& c : noise)
        c = char(random());
    const struct
    {
        const char* what;
        std::string bytes;
        const char* loaded;
        bool kept; // the identifier was read before the damage
    } cases[] = {
        {"one byte", whole.substr(0, 1), "Profile currency 0 best distance 0 ", false},
        {"cut inside the model", whole.substr(0, 20), "Profile currency 0 best distance 0 ", true},
        {"cut inside the best distance", whole.substr(0, 30), "Profile currency 300 best distance 0 ", true},
        {"the first byte flipped", flipped, "Profile currency 0 best distance 0 ", false},
        {"300 random bytes", noise, "Profile currency 0 best distance 0 ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Seed();
        Write(Local(), c.bytes);
        const ChildRun run = Start();
        ASSERT_EQ(0, run.status) << run.output;
        const std::vector<std::string> loaded = LinesWith(run.output, "Profile currency ");
        ASSERT_EQ(1u, loaded.size()) << run.output;
        EXPECT_EQ(0u, ("Profile currency " + loaded[0]).find(c.loaded)) << loaded[0];
        const std::string warning = "[warning] ProfileStore: the profile " + Local() + " is damaged" +
                                    (c.kept ? "; going on from the values read before the damage" : "") +
                                    "; it is kept as " + Local() + ".bad";
        EXPECT_EQ(std::vector<std::string>{warning}, game_test::FaultLines(run.output)) << run.output;
        EXPECT_EQ(1u, test_support::CountOf(run.output, " is damaged")) << run.output;
        EXPECT_EQ(c.bytes, ReadAll(Local() + ".bad")) << "the damaged file is kept as it was";
        // The save on quit writes a whole record again.
        EXPECT_NE(std::string::npos, Decoded(Local()).find("DeviceId: \"damage-device\""))
            << Decoded(Local());
    }
}

// Records that still read to their end but are not this device's whole record. The identifier's length
// byte with one bit flipped (13 to 29) swallows the model, the currency and the best distance; what is
// left (the finished tutorial) is kept.
TEST_F(ProfileDamagePlayerRun, AnOwnFileNamingNoOrAnotherDeviceOrNoModelIsSetAsideWithAWarning)
{
    std::string grown = Seed();
    ASSERT_EQ(char(13), grown[1]);
    grown[1] = char(13 ^ 0x10);
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;
        const char* loaded;
        bool kept;
    } cases[] = {
        {"the identifier's length byte grown", grown, " (it names another device)",
         "Profile currency 0 best distance 0 ", true},
        {"an empty file", "", " (it names no device)", "Profile currency 0 best distance 0 ", false},
        {"no model", SeedAs("", kDevice, kFields), " (it names no device model)",
         "Profile currency 300 best distance 42 ", true},
        {"another device's record", SeedAs(kModel, "other-device", kFields), " (it names another device)",
         "Profile currency 300 best distance 42 ", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Seed();
        Write(Local(), c.bytes);
        const ChildRun run = Start();
        ASSERT_EQ(0, run.status) << run.output;
        const std::vector<std::string> loaded = LinesWith(run.output, "Profile currency ");
        ASSERT_EQ(1u, loaded.size()) << run.output;
        EXPECT_EQ(0u, ("Profile currency " + loaded[0]).find(c.loaded)) << loaded[0];
        const std::string warning = "[warning] ProfileStore: the profile " + Local() + " is damaged" +
                                    c.reason + (c.kept ? "; going on from the values it still reads" : "") +
                                    "; it is kept as " + Local() + ".bad";
        EXPECT_EQ(std::vector<std::string>{warning}, game_test::FaultLines(run.output)) << run.output;
        EXPECT_EQ(c.bytes, ReadAll(Local() + ".bad")) << "the damaged file is kept as it was";
        std::map<std::string, std::string> saved = game_test::DecodeProfile(Local(), VELTO_GAME_PROTO_DIR);
        EXPECT_EQ("\"damage-device\"", saved["DeviceId"]);
        EXPECT_EQ("\"iPhone7,2\"", saved["DeviceModel"]);
        EXPECT_EQ(c.kept ? "1" : "", saved["Stat44"]) << "the finished tutorial is what it still read";
    }
}

// The game's own save carries a checksum: one bit flipped inside the currency (300 to 301) still reads
// as a whole record of this device, and only the checksum tells.
TEST_F(ProfileDamagePlayerRun, TheChecksumOfASavedProfileCatchesAFlippedBitInAValue)
{
    Seed();
    const ChildRun first = Start();
    ASSERT_EQ(0, first.status) << first.output;
    ASSERT_EQ(std::vector<std::string>(), game_test::FaultLines(first.output)) << first.output;
    std::string saved = ReadAll(Local());
    ASSERT_NE(std::string::npos, Decoded(Local()).find("Checksum: ")) << Decoded(Local());
    const size_t at = saved.find(std::string("\x20\xac\x02", 3));
    ASSERT_NE(std::string::npos, at) << "the currency, 300";
    saved[at + 1] = char(saved[at + 1] ^ 1);
    Write(Local(), saved);
    fs::remove(Cloud()); // else the whole cloud copy is taken

    const ChildRun run = Start();
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(
        std::vector<std::string>{"[warning] ProfileStore: the profile " + Local() +
                                 " is damaged (its checksum does not match); going on from the values it "
                                 "still reads; it is kept as " +
                                 Local() + ".bad"},
        game_test::FaultLines(run.output))
        << run.output;
    EXPECT_EQ(1u, LinesWith(run.output, "Profile currency 301 best distance 42 ").size()) << run.output;
    EXPECT_EQ(saved, ReadAll(Local() + ".bad"));
}

// Fields a newer game writes, under tags this one does not know, stay in the file through a save.
TEST_F(ProfileDamagePlayerRun, FieldsOfANewerGameAreKeptThroughASave)
{
    // Tag 80 a varint (7), tag 90 a string ("new"), tag 95 a fixed32.
    const std::string newer("\x80\x05\x07"
                            "\xd2\x05\x03new"
                            "\xfd\x05\x01\x02\x03\x04",
                            15);
    Write(Local(), Seed() + newer);
    const ChildRun run = Start();
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    EXPECT_EQ(1u, LinesWith(run.output, "Profile currency 300 best distance 42 ").size()) << run.output;
    for (const std::string& copy : {Local(), Cloud()})
    {
        SCOPED_TRACE(copy);
        const std::string decoded = Decoded(copy);
        for (const char* field : {"Currency: 300\n", "80: 7\n", "90: \"new\"\n", "95: 0x04030201\n"})
            EXPECT_NE(std::string::npos, decoded.find(field)) << field << "\n" << decoded;
    }
}

// The own file changed on two devices since the copies last agreed: here the best distance went to 80,
// in the cloud (saved later by another device playing as this one) the coins from 100 to 400. Both
// gains stay, in both copies.
TEST_F(ProfileDamagePlayerRun, TwoChangedCopiesOfTheOwnFileAreMergedFieldByField)
{
    Seed("Currency: 100\n");
    const ChildRun first = Start();
    ASSERT_EQ(0, first.status) << first.output;
    ASSERT_EQ(ReadAll(Local()), ReadAll(Cloud())) << "the copies agree after a save";

    Write(Local(), Encoded("Currency: 100\nStat15: 80\n"));
    Write(Cloud(), Encoded("Currency: 400\n"));
    fs::last_write_time(Cloud(), fs::last_write_time(Local()) + std::chrono::minutes(1));
    const ChildRun run = Start();
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    EXPECT_EQ(1u, LinesWith(run.output, "Profile currency 400 best distance 80 ").size()) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "the two copies are merged")) << run.output;
    for (const std::string& copy : {Local(), Cloud()})
    {
        SCOPED_TRACE(copy);
        std::map<std::string, std::string> saved = game_test::DecodeProfile(copy, VELTO_GAME_PROTO_DIR);
        EXPECT_EQ("400", saved["Currency"]);
        EXPECT_EQ("80", saved["Stat15"]);
    }
}

// The cloud holds a whole copy; the local one is damaged and newer. The whole copy wins and stays.
TEST_F(ProfileDamagePlayerRun, ADamagedLocalCopyNeverReplacesTheWholeCloudCopy)
{
    const std::string whole = Seed();
    fs::create_directories(fs::path(Cloud()).parent_path());
    Write(Cloud(), whole);
    fs::last_write_time(Cloud(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    Write(Local(), whole.substr(0, 20));
    const ChildRun run = Start();
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(
        std::vector<std::string>{
            "Profile currency 300 best distance 42 best score 0 unlock level 1 character 0"},
        std::vector<std::string>{"Profile currency " + LinesWith(run.output, "Profile currency ").at(0)})
        << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, " is damaged")) << run.output;
    EXPECT_EQ(whole.substr(0, 20), ReadAll(Local() + ".bad"));
    for (const std::string& copy : {Local(), Cloud()})
    {
        SCOPED_TRACE(copy);
        const std::string decoded = Decoded(copy);
        EXPECT_NE(std::string::npos, decoded.find("Currency: 300")) << decoded;
        EXPECT_NE(std::string::npos, decoded.find("Stat15: 42")) << decoded;
    }
}

// The other way round: the cloud copy names another device (its identifier's length byte grown) and is
// newer. The start says so, and the whole local copy replaces it.
TEST_F(ProfileDamagePlayerRun, ADamagedCloudCopyIsNamedAndReplacedByTheWholeLocalCopy)
{
    const std::string whole = Seed();
    std::string grown = whole;
    grown[1] = char(13 ^ 0x10);
    fs::create_directories(fs::path(Cloud()).parent_path());
    Write(Cloud(), grown);
    fs::last_write_time(Cloud(), fs::last_write_time(Local()) + std::chrono::minutes(5));
    const ChildRun run = Start();
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>{"[warning] ProfileStore: the cloud copy " + Cloud() +
                                       " is damaged; the local copy replaces it"},
              game_test::FaultLines(run.output))
        << run.output;
    EXPECT_EQ(1u, LinesWith(run.output, "Profile currency 300 best distance 42 ").size()) << run.output;
    EXPECT_NE(std::string::npos, Decoded(Cloud()).find("Currency: 300")) << Decoded(Cloud());
}

// A damaged profile that cannot be moved aside (a folder holds its ".bad" name) stays in its place:
// the run saves nothing over it, and once the way is clear the next start keeps it as ".bad".
TEST_F(ProfileDamagePlayerRun, ADamagedProfileThatCannotBeMovedAsideIsNotSavedOver)
{
    const std::string cut = Seed().substr(0, 30);
    Write(Local(), cut);
    fs::create_directories(Local() + ".bad/in-the-way");
    const ChildRun run = Start();
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(
        std::vector<std::string>{"[warning] ProfileStore: the profile " + Local() +
                                 " is damaged; going on from the values read before the damage; it could "
                                 "not be moved aside, and this run saves nothing over it"},
        game_test::FaultLines(run.output))
        << run.output;
    EXPECT_EQ(cut, ReadAll(Local())) << "the damaged file stays as it was";
    EXPECT_FALSE(fs::exists(Cloud())) << "nor is the cloud copy made from what the run went on from";

    fs::remove_all(Local() + ".bad");
    const ChildRun next = Start();
    ASSERT_EQ(0, next.status) << next.output;
    EXPECT_EQ(cut, ReadAll(Local() + ".bad"));
    EXPECT_EQ(1u, LinesWith(next.output, "Profile currency 300 best distance 0 ").size()) << next.output;
}

// The run's saves fail; the next start says that what they held is lost, and the one after says nothing.
TEST_F(ProfileDamagePlayerRun, AFolderInTheProfilesPlaceIsNamedInTheErrorAndTheNextStartSaysTheSaveFailed)
{
    Seed();
    fs::remove(Local());
    fs::create_directories(Local());
    const ChildRun run = Start();
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> faults = game_test::FaultLines(run.output);
    ASSERT_FALSE(faults.empty()) << run.output;
    EXPECT_EQ("[error] ProfileStore: could not write " + Local() + ": a folder of that name is in the way",
              faults[0])
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("already exists")) << run.output;
    EXPECT_TRUE(fs::is_directory(Local()));

    fs::remove_all(Local());
    const ChildRun next = Start();
    ASSERT_EQ(0, next.status) << next.output;
    EXPECT_EQ(std::vector<std::string>{"[warning] ProfileStore: the last save of " + Local() +
                                       " failed; what was gained after the save before it is lost"},
              game_test::FaultLines(next.output))
        << next.output;
    const ChildRun after = Start();
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(after.output)) << after.output;
}

#if defined(VELTO_REFUSE_IO_SHIM) && defined(VELTO_DEV_GAME_DLL)
// The profile's open or read fails (a failing disk, EIO): the menu's coins are not the player's, so a
// notice on the screen says why and that this run keeps nothing, once; the log names the cause. A
// start that reads the profile shows no notice.
TEST_F(ProfileDamagePlayerRun, AProfileThatCannotBeReadIsToldOnTheScreenWithItsCause)
{
    // The shipped bundle with the development build of the game's assembly, which prints the labels.
    const std::string bundle = m_Folder + "/bundle";
    ASSERT_EQ(0, system(("cp -r '" VELTO_GAME_APP_DIR "' '" + bundle + "' && cp '" VELTO_DEV_GAME_DLL "' '" +
                         bundle + "/Data/Managed/VeltoGame.dll'")
                            .c_str()));
    const std::string input = m_Folder + "/probe.txt";
    std::ofstream(input) << "400 key f9 down\n401 key f9 up\n";
    const std::string title = "Progress not read";
    for (const char* call : {"open", "read", ""})
    {
        SCOPED_TRACE(*call ? call : "readable");
        const std::string kept = Seed();
        std::vector<std::string> args = {"/usr/bin/env", "VELTO_LABEL_PROBE=1"};
        if (*call)
            args = {"/usr/bin/env",
                    "VELTO_LABEL_PROBE=1",
                    "LD_PRELOAD=" VELTO_REFUSE_IO_SHIM,
                    "VELTO_REFUSE_IO_PATHS=" + Local(),
                    std::string("VELTO_REFUSE_IO_CALL=") + call,
                    "VELTO_REFUSE_IO_ERRNO=EIO"};
        const std::vector<std::string> player = {
            bundle + "/Player", "--frames", "420",         "--fixed-dt", "0.0166667", "--home",   Home(),
            "--input",          input,      "--device-id", kDevice,      "--screen",  "375x667@1"};
        args.insert(args.end(), player.begin(), player.end());
        const ChildRun run = test_support::RunChild(args);
        ASSERT_EQ(0, run.status) << run.output;
        size_t shown = 0;
        for (const std::string& line : LinesWith(run.output, "Label: "))
            shown += line.find(title) != std::string::npos;
        EXPECT_EQ(1u, test_support::CountOf(run.output, "Label report 1 state Menu")) << run.output;
        EXPECT_EQ(*call ? 1u : 0u, shown) << run.output;
        EXPECT_EQ(*call ? 1u : 0u,
                  test_support::CountOf(run.output, "the player is told that the profile could not be read"))
            << run.output;
        if (*call)
        {
            const std::string cause =
                std::string(call) == "open" ? ": cannot open: Input/output error" : ": Input/output error";
            EXPECT_EQ(1u, test_support::CountOf(run.output, "could not read the profile " + Local() + cause))
                << run.output;
        }
        if (*call)
        {
            EXPECT_EQ(kept, ReadAll(Local())) << "nothing written over it";
        }
    }
}
#endif
#endif
