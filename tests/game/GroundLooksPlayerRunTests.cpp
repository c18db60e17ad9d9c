// The running ground as the player sees it in the shipped game: the background hill strips meet
// without seams and reach down under the ground; the rider's dust is plain white puffs. (A pit's walls and a
// perch post's fence are seen in the pit-and-pursuit replay's runs, tests/game/GameReplayTests.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR)
using game_test::TracedDraw;
using test_support::ChildRun;

namespace
{
struct Shot
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * width + size_t(x)) * 4]; }
    bool Grass(int x, int y) const
    {
        const uint8_t* p = At(x, y);
        return p[1] > p[0] + 40 && p[1] > p[2] + 20;
    }
    bool Earth(int x, int y) const
    {
        const uint8_t* p = At(x, y);
        return p[0] > p[2] + 30 && p[0] >= p[1];
    }
};

class GroundLooksPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-ground");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }

    // A replay from the profile its "# Profile:" lines seed, up to `frames`, tracing the draws of
    // the frames `traced` and keeping their screenshots.
    ChildRun Play(const std::string& replay, int frames, const std::string& traced)
    {
        std::string fields;
        std::ifstream in(std::string(VELTO_GAME_PROTO_DIR "/replays/") + replay);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("# Profile: ", 0) == 0)
                fields += line.substr(11) + "\n";
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "' && mkdir -p '" + Home() + "'").c_str()));
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, fields, error))
            << error;
        ChildRun run = RunPlayer({"--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
                                  "--device-id", game_test::kSeededDevice, "--input",
                                  std::string(VELTO_GAME_PROTO_DIR "/replays/") + replay, "--trace", "draws",
                                  "--capture-frames", traced, "--screenshot", m_Folder + "/shot.png"});
        EXPECT_EQ(0, run.status) << run.output.substr(0, 4000);
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        return run;
    }

    Shot Screenshot(int frame) const
    {
        Shot shot;
        const std::string file = m_Folder + "/shot-" + std::to_string(frame) + ".png";
        EXPECT_TRUE(test_support::ReadPng(file, shot.width, shot.height, shot.pixels)) << file;
        return shot;
    }

    static std::vector<const TracedDraw*> Named(const std::vector<TracedDraw>& draws,
                                                const std::string& object, bool quadsOnly = false)
    {
        std::vector<const TracedDraw*> found;
        for (const TracedDraw& draw : draws)
            if (draw.object == object && (!quadsOnly || draw.width > 0))
                found.push_back(&draw);
        return found;
    }
};
} // namespace

// High over the start pit (frame 480 of the long run) the hills' strips reach down under the ground
// (no sky between them and the ground) and the copies of each strip meet without a seam, nor does a
// strip's sprite where its opaque foot takes its base on down.
TEST_F(GroundLooksPlayerRun, TheHillStripsMeetWithoutSeamsAndReachUnderTheGround)
{
    const ChildRun run = Play("long-run.txt", 481, "480");
    const std::vector<TracedDraw> draws = game_test::DrawsByFrame(run.output)[480];
    const Shot shot = Screenshot(480);
    ASSERT_EQ(750u, shot.width);
    const uint8_t* sky = shot.At(375, 300);
    const auto isSky = [&](int x, int y)
    {
        const uint8_t* p = shot.At(x, y);
        return std::abs(p[0] - sky[0]) < 8 && std::abs(p[1] - sky[1]) < 8 && std::abs(p[2] - sky[2]) < 8;
    };
    for (int x : {60, 300, 520})
    {
        int y = 400;
        while (y < 1334 && isSky(x, y))
            ++y;
        ASSERT_LT(y, 1100) << "the hills at x " << x;
        int skyBelow = 0;
        for (int below = y; below < 1334; ++below)
            skyBelow += isSky(x, below);
        EXPECT_EQ(0, skyBelow) << "sky under the hills at x " << x << " (from row " << y << ")";
    }
    int joins = 0;
    // Which copy carries which name depends on the order they were laid out in: every copy's left
    // edge on screen is a join.
    for (const char* piece :
         {"Far Hills Piece 0", "Far Hills Piece 0 0", "Near Hills Piece 0", "Near Hills Piece 0 0"})
        for (const TracedDraw* draw : Named(draws, piece, true))
        {
            const int x = int(draw->x + 0.5f);
            if (x < 4 || x > 745)
                continue;
            ++joins;
            int seam = 0, rows = 0;
            for (int y = std::max(0, int(draw->y)); y < std::min(1334, int(draw->y + draw->height)); ++y)
            {
                if (isSky(x - 3, y) || isSky(x + 3, y))
                    continue;
                ++rows;
                int worst = 0;
                for (int c = 0; c < 3; ++c)
                    worst = std::max(
                        worst,
                        std::abs(2 * shot.At(x, y)[c] - shot.At(x - 3, y)[c] - shot.At(x + 3, y)[c]) / 2);
                seam += worst > 12;
            }
            // The rider may pass in front of a join: a seam would stand out down all of it.
            EXPECT_LE(seam * 100, rows * 15)
                << piece << " at x " << x << ": " << seam << " of " << rows << " rows stand out";
        }
    EXPECT_GE(joins, 2) << "two copies of a strip meet on screen";

    // The near strip's foot starts half-way down its sprite's base, the lowest 16 of its 80 rows.
    int columns = 0, apart = 0;
    for (const char* piece : {"Near Hills Piece 0", "Near Hills Piece 0 0"})
        for (const TracedDraw* draw : Named(draws, piece, true))
        {
            const int foot = int(draw->y + draw->height * (1 - 8.0f / 80) + 0.5f);
            ASSERT_TRUE(foot > 4 && foot < 1330) << "the foot's top at row " << foot;
            for (int x = std::max(0, int(draw->x)); x < std::min(750, int(draw->x + draw->width)); x += 5)
            {
                const uint8_t* above = shot.At(x, foot - 3);
                const uint8_t* below = shot.At(x, foot + 3);
                ++columns;
                int worst = 0;
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(above[c]) - int(below[c])));
                apart += worst > 6;
            }
        }
    ASSERT_GE(columns, 50) << "the near strip's foot on screen";
    // The rider may stand in front of a few columns.
    EXPECT_LE(apart * 100, columns * 10)
        << apart << " of " << columns << " columns change colour where the foot starts";
}

// Just after the landing near frame 308 the wheel dust puffs by the rider. Its material
// (the sprites' own) names no texture, so the puffs are plain white quads, not copies of the hill
// sheet the sprites before them drew: beside the rider's quads there are white pixels.
TEST_F(GroundLooksPlayerRun, TheRidersDustIsPlainWhite)
{
    const ChildRun run = Play("long-run.txt", 333, "324,332");
    std::map<int, std::vector<TracedDraw>> frames = game_test::DrawsByFrame(run.output);
    for (int frame : {324, 332})
    {
        SCOPED_TRACE(frame);
        ASSERT_FALSE(Named(frames[frame], "Wheel Dust").empty());
        const std::vector<const TracedDraw*> rider = Named(frames[frame], "Character Sprites", true);
        ASSERT_FALSE(rider.empty());
        float x0 = 750, y0 = 1334, x1 = 0, y1 = 0;
        for (const TracedDraw* quad : rider)
        {
            x0 = std::min(x0, quad->x);
            y0 = std::min(y0, quad->y);
            x1 = std::max(x1, quad->x + quad->width);
            y1 = std::max(y1, quad->y + quad->height);
        }
        const Shot shot = Screenshot(frame);
        ASSERT_EQ(750u, shot.width);
        int white = 0;
        for (int y = std::max(0, int(y0)); y < std::min(1334, int(y1) + 120); ++y)
            for (int x = std::max(0, int(x0) - 150); x < std::min(750, int(x1) + 150); ++x)
            {
                bool onRider = false;
                for (const TracedDraw* quad : rider)
                    onRider = onRider || quad->Overlaps(float(x), float(y), float(x + 1), float(y + 1));
                const uint8_t* p = shot.At(x, y);
                const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
                white += !onRider && low > 225 && high - low < 20;
            }
        EXPECT_GE(white, 100) << white << " white dust pixels beside the rider";
    }
}

#endif
