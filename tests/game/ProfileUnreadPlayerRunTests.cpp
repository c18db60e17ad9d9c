// The profile probe's files that a run cannot read (refused by the preloaded shim, or of another
// owner) are left as they are, and the next start shows every coin; a merge base or an install file
// that cannot be written is named with its cause.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "tests/game/ProfilePlayerRun.h"
#include "tests/support/RefusedFileRun.h"

#if defined(VELTO_GAME_DLLS) && defined(VELTO_GAME_PROTO_DIR)
using namespace profile_run;

#ifdef VELTO_REFUSE_IO_SHIM
namespace
{
// Which file of the profile a run cannot read.
enum class Unread
{
    Profile,
    CloudCopy,
    MergeBase,
};

// A home whose saved profile one run cannot read: the coins a later start must show, the file the
// store names and what of the files that run must leave as it is.
class UnreadProfilePlayerRun : public ProfilePlayerRun
{
protected:
    void SetUp() override { Build("ProfileScene"); }

    std::string Name() const { return FilesEnding(Documents(), ".dat").at(0); }
    std::string Local() const { return Documents() + "/" + Name(); }
    std::string Cloud() const { return CloudDocuments() + "/" + Name(); }
    std::string Caches() const { return Home() + "/Library/Caches"; }

    // Saves 300 coins; for the cloud copy and the merge base, another install of the device gains 50
    // on that save and its copy lands in this install's cloud, and for the merge base this install
    // gains 20 as well, so the next start must merge the two against the save they share. The coins
    // the first whole start after the refused one must show.
    int Prepare(Unread which)
    {
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "' '" + m_Folder + "/twin'").c_str()));
        ChildRun run;
        EXPECT_EQ("0", RunIn(Home(), 300, run)) << run.output;
        const std::vector<std::string> bases = FilesEnding(Caches(), ".synced");
        EXPECT_EQ(1u, bases.size());
        m_FirstBase = Caches() + "/" + (bases.empty() ? std::string() : bases[0]);
        if (which == Unread::Profile)
            return 300;
        const std::string twin = m_Folder + "/twin";
        fs::create_directories(twin + "/Documents");
        fs::copy_file(Local(), twin + "/Documents/" + Name());
        EXPECT_EQ("300", RunIn(twin, 50, run)) << run.output;
        if (which == Unread::MergeBase)
        {
            EXPECT_EQ("300", RunIn(Home(), 20, run)) << run.output;
        }
        fs::copy_file(twin + "/Library/iCloud/Documents/" + Name(), Cloud(),
                      fs::copy_options::overwrite_existing);
        fs::last_write_time(Cloud(), fs::file_time_type::clock::now() + std::chrono::minutes(1));
        return which == Unread::MergeBase ? 370 : 350;
    }

    // The files the refused run must not touch: the cloud copy and the merge bases, and the profile
    // itself when it is the one refused.
    std::map<std::string, std::string> Kept(Unread which) const
    {
        std::map<std::string, std::string> kept;
        if (which == Unread::Profile)
            kept[Local()] = test_support::ReadAll(Local());
        kept[Cloud()] = test_support::ReadAll(Cloud());
        for (const std::string& base : FilesEnding(Caches(), ".synced"))
            kept[Caches() + "/" + base] = test_support::ReadAll(Caches() + "/" + base);
        return kept;
    }

    std::map<std::string, std::string> Now(const std::map<std::string, std::string>& kept) const
    {
        std::map<std::string, std::string> now;
        for (const auto& file : kept)
            now[file.first] = fs::exists(file.first) ? test_support::ReadAll(file.first) : "(gone)";
        for (const std::string& base : FilesEnding(Caches(), ".synced"))
            now[Caches() + "/" + base] = test_support::ReadAll(Caches() + "/" + base);
        return now;
    }

    // The refused path as the store names it, and its words for it.
    std::string Refused(Unread which) const
    {
        switch (which)
        {
        case Unread::Profile:
            return "the profile " + Local();
        case Unread::CloudCopy:
            return "the cloud copy " + Cloud();
        default:
            return "the merge base " + m_FirstBase;
        }
    }

    // The refused run: what it loaded is what the start could read, and it says which file it could
    // not read and what it does without it. Then a start that reads everything shows every coin.
    // `refuse` makes the file unreadable and gives what goes in front of the Player and the line that
    // tells that the read was refused.
    void Check(
        Unread which, const std::function<std::vector<std::string>(std::string&)>& refuse,
        const std::function<void()>& after = [] {})
    {
        const int expected = Prepare(which);
        const std::map<std::string, std::string> kept = Kept(which);
        const std::string named = Refused(which);
        std::string refused;
        const std::vector<std::string> prefix = refuse(refused);
        ChildRun run;
        const std::string loaded = RunIn(Home(), 5, run, prefix);
        EXPECT_NE(std::string::npos, run.output.find(refused)) << "the read was refused\n" << run.output;
        EXPECT_EQ(which == Unread::Profile     ? "0"
                  : which == Unread::CloudCopy ? "300"
                                               : "320",
                  loaded)
            << run.output;
        const std::vector<std::string> faults = game_test::FaultLines(run.output);
        ASSERT_EQ(1u, faults.size()) << run.output;
        EXPECT_EQ(0u, faults[0].find("[error] ProfileStore: could not read " + named + ": ")) << faults[0];
        const char* then =
            which == Unread::Profile
                ? "; it is left as it is and read again at the next start, and this run saves nothing"
                : "; it is left as it is and read again at the next start, and this run does not "
                  "copy the profile to the cloud";
        EXPECT_NE(std::string::npos, faults[0].find(then)) << faults[0];
        // The file is made readable again first: a run that is not root took its own read
        // permission away, and reading it back is what sees it was not written over.
        after();
        EXPECT_EQ(kept, Now(kept)) << "nothing written over, moved aside or pruned";
        EXPECT_EQ(std::vector<std::string>(), FilesEnding(Documents(), ".bad"));

        ChildRun next;
        EXPECT_EQ(std::to_string(which == Unread::Profile ? expected : expected + 5), RunIn(Home(), 0, next))
            << next.output;
        const std::vector<std::string> told =
            which == Unread::Profile
                ? std::vector<std::string>{"[warning] ProfileStore: the last save of " + Local() +
                                           " failed; what was gained after the save before "
                                           "it is lost"}
                : std::vector<std::string>();
        EXPECT_EQ(told, game_test::FaultLines(next.output)) << next.output;
        for (const std::string& copy : {Local(), Cloud()})
            EXPECT_EQ("DeviceId: \"device-one\"\nDeviceModel: \"iPhone7,2\"\nCurrency: " +
                          std::to_string(which == Unread::Profile ? expected : expected + 5) + "\n",
                      Decode(copy).output)
                << copy;
    }

    // The shim's path for the file (the bases by their ending).
    std::string ShimPath(Unread which) const
    {
        return which == Unread::Profile ? Local() : which == Unread::CloudCopy ? Cloud() : ".synced";
    }

    std::string m_FirstBase;
};

class RefusedReadPlayerRun : public UnreadProfilePlayerRun, public ::testing::WithParamInterface<const char*>
{
};

class OtherOwnerPlayerRun : public UnreadProfilePlayerRun
{
};
} // namespace

// The profile, its cloud copy and the merge base, each one's open and then its read refused with the
// error of the run's parameter.
TEST_P(RefusedReadPlayerRun, AFileThatCannotBeReadIsLeftAsItIsAndTheNextStartShowsEveryCoin)
{
    for (Unread which : {Unread::Profile, Unread::CloudCopy, Unread::MergeBase})
        for (const std::string call : {"open", "read"})
        {
            SCOPED_TRACE(call + " of file " + std::to_string(int(which)));
            Check(which,
                  [&](std::string& refused)
                  {
                      refused = "RefuseIoShim: refused " + call + " of ";
                      return std::vector<std::string>{
                          "/usr/bin/env", test_support::PreloadEntry(VELTO_REFUSE_IO_SHIM),
                          "VELTO_REFUSE_IO_PATHS=" + ShimPath(which), "VELTO_REFUSE_IO_CALL=" + call,
                          std::string("VELTO_REFUSE_IO_ERRNO=") + GetParam()};
                  });
        }
}

// A merge base whose write fails (the disk refusing the bytes of its temporary file) is named in the
// run's error and warned of at the next start, once.
TEST_F(OtherOwnerPlayerRun, AMergeBaseThatCannotBeWrittenIsNamedAndWarnedOfAtTheNextStart)
{
    ChildRun run;
    ASSERT_EQ("0", RunIn(Home(), 3, run)) << run.output;
    ASSERT_EQ("3", RunIn(Home(), 5, run,
                         {"/usr/bin/env", test_support::PreloadEntry(VELTO_REFUSE_IO_SHIM),
                          "VELTO_REFUSE_IO_PATHS=.synced.tmp", "VELTO_REFUSE_IO_CALL=write",
                          "VELTO_REFUSE_IO_ERRNO=EIO"}))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("RefuseIoShim: refused write of ")) << run.output;
    const std::vector<std::string> faults = game_test::FaultLines(run.output);
    ASSERT_EQ(1u, faults.size()) << run.output;
    const std::string prefix =
        "[error] ProfileStore: could not write the merge base " + Caches() + "/" + Name() + ".";
    ASSERT_EQ(0u, faults[0].find(prefix)) << faults[0];
    const std::string base = faults[0].substr(prefix.size() - Caches().size() - Name().size() - 2,
                                              Caches().size() + Name().size() + 2 + 8 + 7);
    EXPECT_FALSE(fs::exists(base)) << base;
    EXPECT_EQ(std::vector<std::string>(), FilesEnding(Caches(), ".tmp"));

    ChildRun next;
    EXPECT_EQ("8", RunIn(Home(), 0, next)) << next.output;
    EXPECT_EQ(
        std::vector<std::string>{"[warning] ProfileStore: the last write of the merge base " + base +
                                 " failed; a merge with a copy changed elsewhere since may not find what "
                                 "the two copies shared"},
        game_test::FaultLines(next.output))
        << next.output;
    EXPECT_EQ("8", RunIn(Home(), 0, next)) << next.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(next.output)) << next.output;
}

// The install file and its stamp, or their temporary files, whose writes the disk refuses: each
// failed write names its file and its cause, and the profile keeps every coin.
TEST_F(OtherOwnerPlayerRun, AnInstallFileOrStampThatCannotBeWrittenIsNamedWithItsCause)
{
    const char* const errors[] = {"EIO", "ENOSPC"};
    for (const std::string which : {".install", ".install.stamp"})
        for (const std::string error : errors)
        {
            SCOPED_TRACE(which + " " + error);
            ASSERT_EQ(0, system(("rm -rf '" + Home() + "'").c_str()));
            ChildRun run;
            ASSERT_EQ("0", RunIn(Home(), 3, run,
                                 {"/usr/bin/env", test_support::PreloadEntry(VELTO_REFUSE_IO_SHIM),
                                  "VELTO_REFUSE_IO_PATHS=" + which + ".tmp", "VELTO_REFUSE_IO_CALL=write",
                                  "VELTO_REFUSE_IO_ERRNO=" + error}))
                << run.output;
            EXPECT_NE(std::string::npos, run.output.find("RefuseIoShim: refused write of ")) << run.output;
            // The cause as the system gives it.
            const std::string cause = error == "EIO" ? "Input/output error" : "No space left on device";
            const std::vector<std::string> faults = game_test::FaultLines(run.output);
            ASSERT_FALSE(faults.empty()) << run.output;
            for (const std::string& fault : faults)
            {
                EXPECT_EQ(0u, fault.find("[error] ProfileStore: could not write " + Caches() + "/" + Name() +
                                         which + ": "))
                    << fault;
                EXPECT_NE(std::string::npos, fault.find(which + ": " + cause + ";")) << fault;
            }
            EXPECT_EQ(std::vector<std::string>(), FilesEnding(Caches(), ".tmp"));
            EXPECT_EQ("3", RunIn(Home(), 0, run)) << run.output;
        }
}

// The lists beside the install file, of the versions it made (".made") and of the ids the sandbox went
// on under before (".former", kept once a copy of the sandbox goes on under a new id): a folder in
// their place, a read refused, a write or a sync the disk refuses. Each run that meets one says it once,
// naming the file and the reason, and the next start shows every coin.
TEST_F(OtherOwnerPlayerRun, AListBesideTheInstallFileThatCannotBeReadOrWrittenIsNamedOnceWithItsCause)
{
    const struct
    {
        const char* fault;
        const char* call; // the shim's, or "folder"
        const char* error;
        const char* said; // how the warning begins after the path, and its reason
    } faults[] = {
        {"a folder in its place", "folder", "", "could not read %s: a folder of that name is in the way;"},
        {"its open refused", "open", "EACCES", "could not read %s: cannot open: Permission denied;"},
        {"its write refused", "write", "EIO", "could not write %s: Input/output error;"},
        {"its sync refused", "sync", "EIO",
         "could not write %s: the disk did not take %s.tmp: Input/output error;"},
    };
    for (const std::string list : {".install.made", ".install.former"})
        for (const auto& f : faults)
        {
            SCOPED_TRACE(list + ", " + f.fault);
            // ".former" is written by a copy of the sandbox, and read by a copy of that copy.
            const bool former = list == ".install.former";
            const std::string first = m_Folder + "/first", second = m_Folder + "/second";
            ASSERT_EQ(0, system(("rm -rf '" + Home() + "' '" + first + "' '" + second + "'").c_str()));
            ChildRun run;
            ASSERT_EQ("0", RunIn(former ? first : Home(), 3, run)) << run.output;
            if (former)
            {
                ASSERT_EQ(0, system(("cp -a '" + first + "' '" + second + "'").c_str()));
                ASSERT_EQ("3", RunIn(second, 0, run)) << run.output;
                ASSERT_EQ(0, system(("cp -a '" + second + "' '" + Home() + "'").c_str()));
            }
            const std::string path = Caches() + "/" + Name() + list;
            std::vector<std::string> prefix;
            if (std::string(f.call) == "folder")
            {
                fs::remove(path);
                fs::create_directories(path);
            }
            else
            {
                ASSERT_TRUE(fs::exists(path)) << path;
                const bool reading = std::string(f.call) == "open";
                prefix = test_support::RefuseIoEnv(reading ? path : path + ".tmp", "VELTO_REFUSE_IO_CALL",
                                                   f.call, f.error);
            }
            ASSERT_EQ("3", RunIn(Home(), 5, run, prefix)) << run.output;
            char said[1024];
            std::snprintf(said, sizeof(said), f.said, path.c_str(), path.c_str());
            const std::vector<std::string> faults = game_test::FaultLines(run.output);
            ASSERT_EQ(1u, faults.size()) << run.output;
            EXPECT_EQ(0u, faults[0].find(std::string("[warning] ProfileStore: ") + said)) << faults[0];
            EXPECT_NE(std::string::npos,
                      faults[0].find(", so a later merge may say a doubt it could have settled"))
                << faults[0];
            fs::remove_all(path);
            EXPECT_EQ("8", RunIn(Home(), 0, run)) << run.output;
        }
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedReadPlayerRun,
                         ::testing::Values("EACCES", "EMFILE", "ENFILE", "EIO"));

// A restore that kept the files' owner: each file owned by another user, mode 600, and the Player
// running as a user of its own (as root the test runs it as nobody and gives it the home; another user
// takes its own read permission away).
TEST_F(OtherOwnerPlayerRun, AFileOfAnotherOwnerIsLeftAsItIsAndTheNextStartShowsEveryCoin)
{
    const bool root = geteuid() == 0;
    for (Unread which : {Unread::Profile, Unread::CloudCopy, Unread::MergeBase})
    {
        SCOPED_TRACE("file " + std::to_string(int(which)));
        std::string unreadable;
        Check(
            which,
            [&](std::string& refused)
            {
                unreadable = which == Unread::MergeBase ? m_FirstBase : ShimPath(which);
                refused = unreadable + ": cannot open: Permission denied";
                if (!root)
                {
                    EXPECT_EQ(0, chmod(unreadable.c_str(), 0));
                    return std::vector<std::string>();
                }
                EXPECT_EQ(0, chmod(m_Folder.c_str(), 0755));
                EXPECT_EQ(0, system(("chown -R 65534:65534 '" + Home() + "'").c_str()));
                EXPECT_EQ(0, chown(unreadable.c_str(), 0, 0));
                EXPECT_EQ(0, chmod(unreadable.c_str(), 0600));
                return std::vector<std::string>{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                "--clear-groups"};
            },
            [&] { chmod(unreadable.c_str(), 0644); });
    }
}
#endif
#endif
