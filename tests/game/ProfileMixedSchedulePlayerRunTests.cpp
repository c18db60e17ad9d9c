// Every shape of copy in one schedule of the profile probe's sandboxes (snapshots put back, disk images
// cloned, copies whole and as hard links, two copies syncing at once, stale cloud copies, kills, clocks
// that were off, an older game's file), judged by a ledger of which saves each copy holds.
#include <gtest/gtest.h>

#include <random>

#include "tests/game/ProfilePlayerRun.h"
#include "tests/support/RefusedFileRun.h"

#if defined(VELTO_GAME_DLLS) && defined(VELTO_GAME_PROTO_DIR)
using namespace profile_run;

namespace
{
// Every shape of copy in one schedule, judged by a ledger of which saves each copy holds: "h1-5" a
// run of h1 gaining -5 coins offline, "h1s7" one synced through the cloud, "h1k4" one killed a moment
// after it loaded (the gain counts where the copy kept it), "h1s7^-3600" one whose clock was an hour
// behind (what it wrote carries times that far off), "h1*" h1 snapshotted, "h1<" the snapshot put back
// (the install file's stamp kept, as a disk snapshot keeps it), "h1>h2" h1's disk image cloned as h2,
// "h1=h2" h1 copied whole, "h1~h2" copied as hard links, "h1&h2:3:-2" two copies syncing at once
// (both take the same cloud copy, h2's push covers h1's), "c4" the cloud copy of the fourth push
// coming back, "h1o" h1's file as an older game writes it, "h1O" as the older game's merge leaves it,
// "h1f5" a run gaining 5 whose save meets a full disk before its scene loads again, the disk freed at
// the quit, "h1F5" the same with the disk full to the quit (its gain is not kept, and the quit says
// so). A gain counts once some copy or the cloud still holds it: a snapshot put back loses only what
// no other copy and not the cloud holds.
class MixedSchedule
{
public:
    // `prefix` goes in front of the Player, and `reload` makes its run save and load its scene again.
    using Run = std::function<std::string(const std::string& home, int gain, ChildRun& run,
                                          const std::vector<std::string>& prefix, bool reload)>;
    using Kill = std::function<void(const std::string& home, int gain, int afterMs)>;
    using CoinsOf = std::function<int(const std::string& home, const std::string& name)>;

    MixedSchedule(const std::string& root, Run run, Kill kill, CoinsOf coins)
        : m_Root(root), m_Cloud{root + "/cloud.dat", {}}, m_Run(std::move(run)), m_Kill(std::move(kill)),
          m_Coins(std::move(coins))
    {
    }

    // Plays one step; false (with the reason in Failure()) where it does not read or a run fails.
    bool Step(const std::string& step)
    {
        m_Trail += (m_Trail.empty() ? "" : " ") + step;
        if (step.size() >= 2 && step[0] == 'c')
        {
            const size_t which = size_t(std::atoi(step.c_str() + 1));
            if (which >= m_Seen.size())
                return Fail("no such push: " + step);
            std::ofstream(m_Cloud.file, std::ios::binary | std::ios::trunc) << m_Seen[which].first;
            m_Holds["cloud"] = m_Seen[which].second;
            return true;
        }
        if (step.size() < 3 || step[0] != 'h' || !std::isdigit(static_cast<unsigned char>(step[1])))
            return Fail("unreadable step: " + step);
        const std::string home = step.substr(0, 2);
        const char what = step[2];
        if (what == '*')
        {
            m_Snapshots[home] = m_Holds[home];
            return Shell("rm -rf '" + Path(home) + ".snapshot' && cp -a '" + Path(home) + "' '" + Path(home) +
                         ".snapshot'");
        }
        if (what == '<')
        {
            if (m_Snapshots.count(home) == 0)
                return Fail("no snapshot of " + home);
            m_Holds[home] = m_Snapshots[home];
            return Shell("rm -rf '" + Path(home) + "' && cp -a '" + Path(home) + ".snapshot' '" + Path(home) +
                         "'") &&
                   Restamp(home);
        }
        if (what == 'o')
            return Older(home);
        if (what == 'O')
            return OlderMerge(home);
        if (what == '>' || what == '=' || what == '~')
        {
            const std::string to = step.substr(3);
            if (fs::exists(Path(to)) || !fs::exists(Path(home)))
                return Fail("no copy " + step);
            m_Homes.push_back(to);
            m_Holds[to] = m_Holds[home];
            return Shell((what == '~' ? "cp -al '" : "cp -a '") + Path(home) + "' '" + Path(to) + "'") &&
                   (what != '>' || Restamp(to));
        }
        if (what == '&')
        {
            // "hA&hB:gA:gB": both take the cloud copy as it is, then both push, B last.
            const std::string other = step.substr(3, 2);
            if (std::find(m_Homes.begin(), m_Homes.end(), other) == m_Homes.end() || other == home)
                return Fail("no such pair: " + step);
            const size_t at = step.find(':'), second = step.find(':', at + 1);
            if (at == std::string::npos || second == std::string::npos)
                return Fail("unreadable step: " + step);
            const std::set<int> cloud = m_Holds["cloud"];
            m_Cloud.Pull(Path(home));
            m_Cloud.Pull(Path(other));
            if (!Play(home, std::atoi(step.c_str() + at + 1), 0) ||
                !Play(other, std::atoi(step.c_str() + second + 1), 0))
                return false;
            m_Holds[home].insert(cloud.begin(), cloud.end());
            m_Holds[other].insert(cloud.begin(), cloud.end());
            Push(home);
            Push(other);
            return true;
        }
        if (std::find(m_Homes.begin(), m_Homes.end(), home) == m_Homes.end())
        {
            if (!m_Homes.empty())
                return Fail("no such sandbox: " + home);
            m_Homes.push_back(home);
        }
        const bool sync = what == 's';
        const bool killed = what == 'k';
        // "h1f5": the run saves, meets a full disk, loads its scene again and saves at the quit on a
        // disk freed; "h1F5": the disk stays full to the quit, so the gain is not kept.
        const char full = what == 'f' || what == 'F' ? what : '\0';
        const size_t from = sync || killed || full != '\0' ? 3 : 2;
        const int gain = std::atoi(step.c_str() + from);
        const size_t jump = step.find('^');
        const long seconds = jump == std::string::npos ? 0 : std::atol(step.c_str() + jump + 1);
        if (killed)
        {
            const int before = Coins(home);
            m_Kill(Path(home), gain, int(m_Trail.size() % 40));
            const int after = Coins(home);
            if (after != before && after != before + gain)
                return Fail("a killed run left " + std::to_string(after) + " of " + std::to_string(before));
            if (after != before)
                Gain(home, gain);
            return true;
        }
        if (sync)
        {
            m_Cloud.Pull(Path(home));
            const std::set<int> cloud = m_Holds["cloud"];
            m_Holds[home].insert(cloud.begin(), cloud.end());
        }
        if (!Play(home, gain, seconds, full))
            return false;
        if (sync)
            Push(home);
        return true;
    }

    // Every copy syncs twice; false where a run fails.
    bool SyncAll()
    {
        for (int round = 0; round < 2; ++round)
            for (const std::string& home : std::vector<std::string>(m_Homes))
                if (!Step(home + "s0"))
                    return false;
        return true;
    }

    // The ledger: every gain some copy or the cloud holds.
    int Earned() const
    {
        std::set<int> held;
        for (const auto& holds : m_Holds)
        {
            if (holds.first == "cloud" ||
                std::find(m_Homes.begin(), m_Homes.end(), holds.first) != m_Homes.end())
                held.insert(holds.second.begin(), holds.second.end());
        }
        int earned = 0;
        for (const int gain : held)
            earned += m_Gains[size_t(gain)];
        return earned;
    }

    std::vector<std::string> Homes() const
    {
        std::vector<std::string> paths;
        for (const std::string& home : m_Homes)
            paths.push_back(Path(home));
        return paths;
    }

    bool Has(const std::string& home) const { return fs::exists(Path(home)); }
    bool HasSnapshot(const std::string& home) const { return m_Snapshots.count(home) != 0; }
    size_t Pushes() const { return m_Seen.size(); }
    size_t Copies() const { return m_Homes.size(); }
    const SharedCloud& Cloud() const { return m_Cloud; }
    const std::string& Trail() const { return m_Trail; }
    const std::string& Failure() const { return m_Failure; }
    // What the runs said they could not keep or may count twice.
    unsigned Said() const { return m_Said; }
    // Of those, the lines of an older game's merge whose values may hold parts the versions kept do not
    // name (its line has moved on past them).
    unsigned FoldDoubts() const { return m_FoldDoubts; }
    unsigned Runs() const { return m_Runs; }
    // The runs that said so, with their output.
    const std::string& SaidIn() const { return m_SaidIn; }

private:
    std::string Path(const std::string& home) const { return m_Root + "/" + home; }

    bool Fail(const std::string& why)
    {
        m_Failure = why;
        return false;
    }

    bool Shell(const std::string& command) { return system(command.c_str()) == 0 || Fail(command); }

    // As a disk snapshot or a cloned image keeps it: the install file's device, inode and change time
    // are the stamp's.
    bool Restamp(const std::string& home)
    {
        const std::string install = Path(home) + "/Library/Caches/" + m_Cloud.name + ".install";
        return !fs::exists(install) || game_test::SeedInstallId(install, test_support::ReadAll(install)) ||
               Fail("no stamp for " + install);
    }

    // The own file's text without its checksum, and where its tally stands in it: from the " | " at
    // `tally` to the quote at `end`. False when it has none.
    bool TallyOf(const std::string& home, std::string& text, size_t& tally, size_t& end)
    {
        const std::string file = Path(home) + "/Documents/" + m_Cloud.name;
        const ChildRun decoded = test_support::RunChild(
            {"/bin/sh", "-c", Protoc() + " --decode=StatProfile < '" + file + "' | grep -v '^Checksum: '"});
        text = decoded.output;
        const size_t at = text.find("Descent: \"");
        tally = at == std::string::npos ? at : text.find(" | ", at);
        end = tally == std::string::npos ? tally : text.find('"', tally);
        return (decoded.status == 0 && end != std::string::npos) ||
               Fail("no tally in " + file + ":\n" + text);
    }

    // Writes the own file from its text, unsealed.
    bool WriteOwnText(const std::string& home, const std::string& text)
    {
        const std::string file = Path(home) + "/Documents/" + m_Cloud.name;
        std::ofstream(file + ".text") << text;
        return Shell(Protoc() + " --encode=StatProfile < '" + file + ".text' > '" + file + "' && rm '" +
                     file + ".text'");
    }

    static std::string Protoc()
    {
        return std::string(kProtoc) + " -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto";
    }

    // The own file as the older game of tests/game/older-build leaves it after a merge by the line alone
    // (it cannot read this game's parts): its tally gone, every part folded into the values, the line
    // kept. This game's next save starts a tally from those values.
    bool OlderMerge(const std::string& home)
    {
        std::string text;
        size_t tally = 0, end = 0;
        return TallyOf(home, text, tally, end) &&
               WriteOwnText(home, text.substr(0, tally) + text.substr(end));
    }

    // The own file as an older game writes it: unsealed, each part of the tally without what its
    // versions changed (at most the id, count, sums, versions and the forked id).
    bool Older(const std::string& home)
    {
        std::string text;
        size_t tally = 0, end = 0;
        if (!TallyOf(home, text, tally, end))
            return false;
        std::istringstream parts(text.substr(tally + 3, end - tally - 3));
        std::string older;
        for (std::string part; parts >> part;)
        {
            std::vector<std::string> fields;
            std::istringstream in(part);
            for (std::string field; std::getline(in, field, ':');)
                fields.push_back(field);
            if (part.back() == ':')
                fields.push_back("");
            if (fields.size() > 5)
                fields.resize(5);
            while (fields.size() > 3 && fields.back().empty())
                fields.pop_back();
            std::string joined;
            for (const std::string& field : fields)
                joined += (joined.empty() ? "" : ":") + field;
            older += (older.empty() ? "" : " ") + joined;
        }
        return WriteOwnText(home, text.substr(0, tally + 3) + older + text.substr(end));
    }

    int Coins(const std::string& home) const
    {
        return m_Cloud.name.empty() ? 0 : std::max(0, m_Coins(Path(home), m_Cloud.name));
    }

    void Gain(const std::string& home, int gain)
    {
        m_Holds[home].insert(int(m_Gains.size()));
        m_Gains.push_back(gain);
    }

    void Push(const std::string& home)
    {
        if (!fs::exists(m_Cloud.In(Path(home))))
            return;
        m_Cloud.Push(Path(home));
        m_Holds["cloud"] = m_Holds[home];
        m_Seen.emplace_back(test_support::ReadAll(m_Cloud.file), m_Holds[home]);
    }

    bool Play(const std::string& home, int gain, long clockOff, char full = '\0')
    {
        const auto start = fs::file_time_type::clock::now() - std::chrono::milliseconds(10);
        ChildRun run;
        std::vector<std::string> prefix;
        if (full != '\0' && !m_Cloud.name.empty())
        {
            prefix = test_support::RefuseIoEnv(m_Cloud.In(Path(home)) + ".tmp:" + Path(home) + "/Documents/" +
                                                   m_Cloud.name + ".tmp",
                                               "VELTO_REFUSE_IO_CALL", "write", "ENOSPC");
            if (full == 'f')
                prefix.push_back("VELTO_REFUSE_IO_NTH=1");
        }
        const std::string loaded = m_Run(Path(home), gain, run, prefix, full != '\0');
        ++m_Runs;
        // The quit on a disk still full says its loss: the run's gain, which the ledger leaves out.
        const size_t lost =
            test_support::CountOf(run.output, "before the quit (No space left on device); what "
                                              "was gained since the last save is not kept");
        if (full != '\0' && !m_Cloud.name.empty())
        {
            const std::string reloaded =
                "profile: reloaded " + std::to_string(std::atoi(loaded.c_str()) + gain) + "\n";
            if (run.output.find(reloaded) == std::string::npos || lost != (full == 'F' ? 1u : 0u))
                return Fail(home + " did not keep its gain over the reload or said its loss wrongly:\n" +
                            run.output);
        }
        const size_t said = test_support::CountOf(run.output, "is not kept") - lost +
                            test_support::CountOf(run.output, "may count twice");
        m_Said += unsigned(said);
        m_FoldDoubts +=
            unsigned(test_support::CountOf(run.output, "that an older game merged counts from values that "
                                                       "may already hold"));
        if (said != 0)
            m_SaidIn += "step " + std::to_string(std::count(m_Trail.begin(), m_Trail.end(), ' ')) + ", " +
                        home + ":\n" + run.output;
        if (loaded == "none")
            return Fail(home + " loaded nothing:\n" + run.output);
        if (m_Cloud.name.empty())
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(Path(home) + "/Documents"))
                if (entry.path().extension() == ".dat")
                    m_Cloud.name = entry.path().filename().string();
        }
        // A clock that was off: every file the run wrote carries a time that far off (a copy keeps
        // its source's time, which was the run's only where the run wrote the source).
        std::error_code ignored;
        for (auto entry = fs::recursive_directory_iterator(Path(home), ignored);
             clockOff != 0 && entry != fs::recursive_directory_iterator(); entry.increment(ignored))
        {
            if (entry->is_regular_file(ignored) && entry->last_write_time(ignored) >= start)
                fs::last_write_time(
                    entry->path(), entry->last_write_time(ignored) + std::chrono::seconds(clockOff), ignored);
        }
        if (full != 'F' || m_Cloud.name.empty())
            Gain(home, gain);
        return true;
    }

    std::string m_Root;
    SharedCloud m_Cloud;
    Run m_Run;
    Kill m_Kill;
    CoinsOf m_Coins;
    std::vector<std::string> m_Homes;
    // The gains each copy ("cloud" the shared file) holds, by their place in m_Gains.
    std::map<std::string, std::set<int>> m_Holds;
    std::map<std::string, std::set<int>> m_Snapshots;
    std::vector<int> m_Gains;
    std::vector<std::pair<std::string, std::set<int>>> m_Seen;
    std::string m_Trail;
    std::string m_Failure;
    std::string m_SaidIn;
    unsigned m_Said = 0;
    unsigned m_FoldDoubts = 0;
    unsigned m_Runs = 0;
};
} // namespace
class MixedSchedulePlayerRun : public AutoSyncPlayerRun
{
protected:
    MixedSchedule Mixed(const std::string& root)
    {
        return MixedSchedule(
            root,
            [this](const std::string& home, int gain, ChildRun& run, const std::vector<std::string>& prefix,
                   bool reload)
            {
                std::vector<std::string> before = prefix;
                if (reload)
                {
                    if (before.empty())
                        before.push_back("/usr/bin/env");
                    before.push_back("VELTO_PROFILE_PROBE_RELOAD=1");
                }
                return RunIn(home, gain, run, before);
            },
            [this](const std::string& home, int gain, int afterMs)
            {
                setenv("VELTO_PROFILE_PROBE_GAIN", std::to_string(gain).c_str(), 1);
                RunAndKill(game_test::WithLogScreen(Options("5")), "profile: loaded ",
                           std::chrono::milliseconds(afterMs), home);
                unsetenv("VELTO_PROFILE_PROBE_GAIN");
            },
            [](const std::string& home, const std::string& name) { return CoinsIn(home, name); });
    }
};

// Schedules as MixedSchedule writes them, each played as written: the smallest of the random ones
// that ended off the ledger, and shapes one step past those: a clone of a clone of a clone, a snapshot
// put back on a clone, two clones syncing at once. Past the 64 versions a part names, where a copy
// cannot tell whether the other went on from its version, what it may not keep is said.
TEST_F(MixedSchedulePlayerRun, EveryShapeOfCopyInWrittenSchedulesKeepsEveryGainOrSaysWhatNot)
{
    auto saves = [](const std::string& home, int count)
    {
        std::string steps;
        for (int i = 0; i < count; ++i)
            steps += " " + home;
        return steps;
    };
    struct Written
    {
        const char* what;
        std::string steps;
        // Else off the ledger only with a line that says what may not be kept or may count twice.
        bool exact;
        // A copy whose runs say no such line: it made every version it meets.
        std::string quiet = "";
    };
    const Written schedules[] = {
        // The cloud's part of the put-back copy's id, after so many saves of another copy that its
        // newest version left the line, must still name its versions, or the put-back copy's saves
        // look counted and are dropped.
        {"put back past the line", "h0100 h0s3 h0* h0s5 h0=h1" + saves("h1s1", 34) + " h0< h014 h0s2", true},
        {"a clone of a clone of a clone", "h0100 h0s3 h0>h1 h12 h13 h1>h2 h24 h2>h3 h35 h3s1 h1s2 h2s-3 h0s4",
         true},
        {"a snapshot put back on a clone", "h0100 h0s3 h0>h1 h1* h1s5 h16 h1s7 h1< h1-2 h1s3 h0s1", true},
        {"two clones syncing at once", "h0100 h0s3 h0>h1 h1>h2 h15 h2-3 h1&h2:4:6 h0s1 h2&h1:-2:3", true},
        // Two clones of a snapshot put back meet the cloud's copy of the snapshot's old saves apart (one's
        // merge is pushed over by another copy's): the two forks' parts, named alike, both count.
        {"two forks of one version met apart",
         "h0100 h0s3 h0* h06 h0s8 h0< h0>h1 h0>h2 h17 h1&h0:15:8 h2-6 h2s5", true},
        // An older game's file (no changes kept) joined with the clones' new ones.
        {"an older game's file met by a clone", "h0100 h0s3 h0>h1 h05 h0-2 h13 h14 h0o h0s1 h1s2 h0s1",
         false},
        {"an older game's file on a clone of a clone", "h0100 h0s3 h0>h1 h12 h1>h2 h23 h1o h1s3 h2s-2 h0s1",
         false},
        // The original saves past what its part names after its image was cloned twice.
        {"clones met past the versions named",
         "h0100 h0s3 h0>h1" + saves("h01", 66) + " h1>h2 h1s2 h2s3 h0s1", false},
        // The cloud copy is a save of this install's own from before the versions its part names.
        {"its own old save back past the versions named", "h0100 h0s3" + saves("h01", 67) + " h0s1", true,
         "h0"},
        // A copy of the sandbox goes on under a new id, its file holding a save of the old id that the
        // original, put back, no longer has: past the versions named the copy says what it may not keep.
        {"a copy holding a save past the versions named",
         "h0100 h0s3 h0* h01 h0=h1 h0<" + saves("h01", 67) + " h0s1 h11 h1s1", false, "h0"},
        // Saves that meet a full disk before a scene reload: kept over it where the disk is freed by the
        // quit, on a copy that is cloned, copied and put back around them and synced after.
        // The older game's merge by the line alone folds every part into the values: met by the clone
        // whose parts its line names, each coin counts once; past the line, the doubt is said.
        {"an older game's merge met by a clone", "h0100 h0s3 h0>h1 h15 h1s2 h0s4 h0O h0s1 h1s2 h0s1", true},
        {"an older game's merge past its line",
         "h0100 h0s3 h0>h1 h15 h1s2 h0s4 h0O" + saves("h01", 34) + " h1s2 h0s1", false},
        {"saves on a full disk around clones and snapshots",
         "h0100 h0s3 h0f5 h0>h1 h1F4 h1s2 h0* h0f-3 h0s1 h1f6 h0< h0f2 h0=h2 h2F7 h2f1 h2s-2", true},
    };
    for (const Written& written : schedules)
    {
        SCOPED_TRACE(written.what);
        MixedSchedule schedule = Mixed(m_Folder + "/" + std::to_string(&written - schedules));
        std::istringstream in(written.steps);
        for (std::string step; in >> step;)
            ASSERT_TRUE(schedule.Step(step)) << schedule.Failure() << "\n" << schedule.Trail();
        ASSERT_TRUE(schedule.SyncAll()) << schedule.Failure();
        if (written.exact)
        {
            EXPECT_EQ(0u, schedule.Said()) << schedule.SaidIn();
        }
        if (!written.quiet.empty())
        {
            EXPECT_EQ(std::string::npos, schedule.SaidIn().find(", " + written.quiet + ":\n"))
                << schedule.SaidIn();
        }
        if (written.exact || schedule.Said() == 0)
            ExpectEveryCopyShows(schedule.Earned(), schedule.Homes(), schedule.Cloud().name,
                                 schedule.Cloud().file);
        std::printf("%s: %u lines of what may not be kept or may count twice\n", written.what,
                    schedule.Said());
    }
}

// The smallest schedule the random ones found off the ledger, by 10 coins and with no line said: the
// older game's merge by the line ("h1O") on a copy whose snapshot from before it is put back, among
// clones and copies syncing at once and clocks that were off. This game's merge of that copy with the
// cloud's went by the line and started its tally again from the values, so the part the put-back
// snapshot went on from was gone once its versions left the line, and the two were merged by the
// larger value.
TEST_F(MixedSchedulePlayerRun, AnOlderGamesMergeAmongClonesAndSnapshotsKeepsEveryGain)
{
    MixedSchedule schedule = Mixed(m_Folder + "/older-merge");
    std::istringstream in(
        "h0s3 h0>h1 h0-1 h0s8 h0s8 h1* h1&h0:5:3 h1-5 h114 h0s5 h1&h0:-4:15 h1O h1s-5 h0>h2 "
        "h0&h2:8:5 h1< h01^3600 h07 h0s4 h24 h210^-2592000 h23^-86400 h2s2 h2s-3 h2&h0:8:13 "
        "h27 h2-1 h28^2592000 h2s3 h110");
    for (std::string step; in >> step;)
        ASSERT_TRUE(schedule.Step(step)) << schedule.Failure() << "\n" << schedule.Trail();
    ASSERT_TRUE(schedule.SyncAll()) << schedule.Failure();
    EXPECT_EQ(0u, schedule.Said()) << schedule.SaidIn();
    ExpectEveryCopyShows(schedule.Earned(), schedule.Homes(), schedule.Cloud().name, schedule.Cloud().file);
}

// A sandbox put back (going on under a new id), then so many saves that its old id's versions leave the
// line, then the older game's merge by the line; the cloud copy of its first saves comes back. Its part
// of the old id is in the values the merge folded, as this sandbox made those versions itself: each coin
// counts once, and no doubt is said (the merge counted them twice, saying they may).
TEST_F(MixedSchedulePlayerRun, AnOwnEarlySaveBackPastAnOlderGamesMergeCountsOnce)
{
    MixedSchedule schedule = Mixed(m_Folder + "/own-early-save");
    std::string steps = "h0100 h0s3 h0* h01 h0<";
    for (int i = 0; i < 34; ++i)
        steps += " h01";
    std::istringstream in(steps + " h0O h01 c0 h0s1");
    for (std::string step; in >> step;)
        ASSERT_TRUE(schedule.Step(step)) << schedule.Failure() << "\n" << schedule.Trail();
    ASSERT_TRUE(schedule.SyncAll()) << schedule.Failure();
    EXPECT_EQ(0u, schedule.Said()) << schedule.SaidIn();
    ExpectEveryCopyShows(schedule.Earned(), schedule.Homes(), schedule.Cloud().name, schedule.Cloud().file);
}

// Random schedules of every shape of copy at once (MixedSchedule): snapshots taken and put back,
// disk images cloned (clones of clones among them), sandboxes copied whole and as hard links, two
// copies syncing at once, stale cloud copies coming back, Players killed offline a moment after they
// load, runs whose clock was off by an hour to a month, either way, and runs whose save meets a full
// disk before their scene loads again (freed before the quit, or not). Every copy and the cloud end
// with every gain some copy or the cloud still held. Two schedules here; VELTO_PROFILE_MIXED_SCHEDULES
// runs more, from VELTO_PROFILE_MIXED_FIRST, and VELTO_PROFILE_MIXED_STEPS plays a written one
// (docs/testing.md).
TEST_F(MixedSchedulePlayerRun, EveryShapeOfCopyInRandomSchedulesKeepsEveryGainACopyHolds)
{
    const char* asked = std::getenv("VELTO_PROFILE_MIXED_SCHEDULES");
    const unsigned schedules = asked != nullptr && std::atoi(asked) > 0 ? unsigned(std::atoi(asked)) : 2u;
    const char* first = std::getenv("VELTO_PROFILE_MIXED_FIRST");
    const unsigned offset = first != nullptr && std::atoi(first) > 0 ? unsigned(std::atoi(first)) - 1 : 0u;
    const char* written = std::getenv("VELTO_PROFILE_MIXED_STEPS");
    unsigned runs = 0, said = 0;
    std::map<char, unsigned> events;
    for (unsigned seed = 1 + offset; seed <= (written != nullptr ? 1 + offset : schedules + offset); ++seed)
    {
        SCOPED_TRACE("schedule " + std::to_string(seed));
        std::mt19937 random(seed * 2750159u);
        // Which offline saves meet a full disk, drawn apart so that the rest of a schedule is as before.
        std::mt19937 disks(seed * 7919u);
        const std::string root = m_Folder + "/mixed" + std::to_string(seed);
        MixedSchedule schedule = Mixed(root);
        std::vector<std::string> steps;
        if (written != nullptr)
        {
            std::istringstream in(written);
            for (std::string step; in >> step;)
                steps.push_back(step);
        }
        else
            steps = {"h0100", "h0s3"};
        // Each step played is counted by its kind, a written one as a drawn one.
        const auto count = [&events](const std::string& each)
        {
            ++events[each[0] == 'c' ? 'c' : each.size() > 2 ? each[2] : ' '];
            if (each.find('^') != std::string::npos)
                ++events['^'];
        };
        for (size_t i = 0; i < steps.size(); ++i)
        {
            count(steps[i]);
            ASSERT_TRUE(schedule.Step(steps[i])) << schedule.Failure() << "\n" << schedule.Trail();
        }
        for (int step = 0; written == nullptr && step < 30; ++step)
        {
            const std::vector<std::string> homes = [&]
            {
                std::vector<std::string> names;
                for (size_t i = 0; i < schedule.Copies(); ++i)
                    names.push_back("h" + std::to_string(i));
                return names;
            }();
            const std::string home = homes[random() % homes.size()];
            const std::string next = "h" + std::to_string(homes.size());
            const unsigned event = unsigned(random() % 14);
            std::vector<std::string> made;
            if (event <= 1)
                made = {home + "*"};
            else if (event <= 3 && schedule.HasSnapshot(home))
                made = {home + "<"};
            else if ((event == 4 || event == 5) && homes.size() < 5)
                made = {home + (event == 4 ? ">" : random() % 2 == 0 ? "=" : "~") + next};
            else if (event == 6 && homes.size() > 1)
            {
                const std::string other =
                    homes[(random() % (homes.size() - 1) + 1 + size_t(home[1] - '0')) % homes.size()];
                made = {home + "&" + other + ":" + std::to_string(int(random() % 24) - 6) + ":" +
                        std::to_string(int(random() % 24) - 6)};
            }
            else if (event == 7 && schedule.Pushes() > 0)
                made = {"c" + std::to_string(random() % schedule.Pushes())};
            else
            {
                // A few saves, the last synced or not; some killed, some on a clock that was off.
                // Now and then the older game's merge of the copy's file first.
                if (disks() % 12 == 0)
                    made.push_back(home + "O");
                const int saves = 1 + int(random() % 4);
                const bool sync = random() % 3 != 0;
                for (int i = 0; i < saves; ++i)
                {
                    int gain = int(random() % 24) - 6;
                    const bool last = i == saves - 1;
                    if (!(sync && last) && random() % 6 == 0)
                    {
                        made.push_back(home + "k" + std::to_string(gain == 0 ? 1 : gain));
                        continue;
                    }
                    std::string run = home + (sync && last ? "s" : "") + std::to_string(gain);
                    if (!(sync && last) && disks() % 4 == 0)
                        run = home + (disks() % 3 == 0 ? "F" : "f") + std::to_string(gain);
                    if (random() % 5 == 0)
                    {
                        const long jumps[] = {-30L * 86400, -86400, -3600, 3600, 86400, 30L * 86400};
                        run += "^" + std::to_string(jumps[random() % 6]);
                    }
                    made.push_back(run);
                }
            }
            for (const std::string& each : made)
            {
                count(each);
                ASSERT_TRUE(schedule.Step(each)) << schedule.Failure() << "\n" << schedule.Trail();
            }
        }
        ASSERT_TRUE(schedule.SyncAll()) << schedule.Failure() << "\n" << schedule.Trail();
        SCOPED_TRACE(schedule.Trail());
        runs += schedule.Runs();
        said += schedule.Said();
        // Where an older game's merge holds parts whose versions have left every line, the merge says
        // they may count twice; the ledger must hold all the same.
        EXPECT_EQ(0u, schedule.Said() - schedule.FoldDoubts()) << "lines of what a merge could not keep:\n"
                                                               << schedule.SaidIn();
        ExpectEveryCopyShows(schedule.Earned(), schedule.Homes(), schedule.Cloud().name,
                             schedule.Cloud().file);
        if (!HasFailure())
        {
            ASSERT_EQ(0, system(("rm -rf '" + root + "'").c_str()));
        }
    }
    std::printf(
        "%u schedules, %u runs, %u killed, %u on a clock that was off, %u snapshots taken, %u put "
        "back, %u images cloned, %u copies, %u as hard links, %u syncs at once, %u stale cloud copies, "
        "%u saves on a full disk kept over a reload, %u lost at a quit on a full disk, %u lines of what "
        "could not be kept\n",
        written != nullptr ? 1u : schedules, runs, events['k'], events['^'], events['*'], events['<'],
        events['>'], events['='], events['~'], events['&'], events['c'], events['f'], events['F'], said);
}

#endif
