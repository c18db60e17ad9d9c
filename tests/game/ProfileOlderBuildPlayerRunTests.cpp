// A sandbox and its cloned disk image that sync through one cloud copy, an older build of the game
// (commit 63dc23e9) on one or both of them: the files that build wrote itself (tests/game/older-build,
// made again by its make_fixtures.py) are met by this build in every order of old and new around the
// clone, and each coin is counted once, or a line says what may count twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/game/ProfilePlayerRun.h"

#if defined(VELTO_GAME_DLLS) && defined(VELTO_GAME_PROTO_DIR)
using namespace profile_run;

namespace
{
const char kOlderBuild[] = VELTO_GAME_PROTO_DIR "/older-build";

class OlderBuildPlayerRun : public AutoSyncPlayerRun
{
protected:
    // The fixture's two sandboxes and the cloud copy under `root`, each install file stamped where it
    // now is, as its sandbox had it; the gains so far.
    int Place(const std::string& fixture, const std::string& root)
    {
        EXPECT_EQ(0, system(("rm -rf '" + root + "' && mkdir -p '" + root + "' && cp -R '" + fixture +
                             "/a' '" + fixture + "/b' '" + fixture + "/cloud.dat' '" + root + "/'")
                                .c_str()));
        for (const char* copy : {"a", "b"})
            for (const fs::directory_entry& entry :
                 fs::directory_iterator(root + "/" + copy + "/Library/Caches"))
            {
                const std::string path = entry.path().string();
                if (path.size() > 8 && path.compare(path.size() - 8, 8, ".install") == 0)
                {
                    EXPECT_TRUE(game_test::SeedInstallId(path, test_support::ReadAll(path))) << path;
                }
            }
        return std::atoi(test_support::ReadAll(fixture + "/ledger").c_str());
    }
};
} // namespace

// Each fixture's schedule goes on with this build: the clone syncs gaining 2, the original 1, then
// each syncs twice more. Every copy and the cloud end at the fixture's gains and these, and no run
// says a doubt, where the older build's line names the versions its merges folded; where it does not,
// one line says what may count twice.
TEST_F(OlderBuildPlayerRun, AnOlderBuildsMergeMetInEveryOrderCountsEachCoinOnce)
{
    std::vector<std::string> fixtures;
    for (const fs::directory_entry& entry : fs::directory_iterator(kOlderBuild))
        if (entry.is_directory())
            fixtures.push_back(entry.path().filename().string());
    std::sort(fixtures.begin(), fixtures.end());
    ASSERT_GE(fixtures.size(), 10u) << kOlderBuild;
    for (const std::string& name : fixtures)
    {
        const std::string fixture = std::string(kOlderBuild) + "/" + name;
        SCOPED_TRACE(name + ": " + test_support::ReadAll(fixture + "/ledger"));
        const std::string root = m_Folder + "/" + name;
        int earned = Place(fixture, root);
        const SharedCloud cloud{root + "/cloud.dat", FilesEnding(root + "/a/Documents", ".dat").at(0)};
        std::string said;
        for (const char* step : {"bs2", "as1", "bs0", "as0", "bs0", "as0"})
        {
            const std::string home = root + "/" + step[0];
            const int gain = std::atoi(step + 2);
            cloud.Pull(home);
            ChildRun run;
            ASSERT_NE("none", RunIn(home, gain, run)) << run.output;
            cloud.Push(home);
            earned += gain;
            for (const std::string& line : test_support::Lines(run.output))
                if (line.find("may count twice") != std::string::npos ||
                    line.find("not kept") != std::string::npos)
                    said += std::string(step) + ": " + line + "\n";
        }
        // Where the older build saved so often after its merge that the versions it folded have left
        // its line, the clone's first merge says what may count twice; elsewhere the lines tell every
        // coin, and no doubt is said.
        if (name == "older-past-the-line")
        {
            EXPECT_EQ(1u,
                      test_support::CountOf(said, "bs2: ProfileStore: a copy of " + cloud.name +
                                                      " that an older game merged counts from values that "
                                                      "may already hold what install id "))
                << said;
            EXPECT_EQ(1u, test_support::CountOf(said, "those gains and spends may count twice")) << said;
            continue;
        }
        EXPECT_EQ("", said);
        ExpectEveryCopyShows(earned, std::vector<std::string>{root + "/a", root + "/b"}, cloud.name,
                             cloud.file);
    }
}
#endif
