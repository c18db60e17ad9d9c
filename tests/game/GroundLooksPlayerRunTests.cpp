// The running ground as the player sees it in the shipped game: a pit shows its walls in earth under
// the grass, the background hill strips meet without seams and reach down under the ground, and a
// perch post's fence follows the hills it stands on with its sign on the ground at its end.
#include <gtest/gtest.h>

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
        ChildRun run = RunPlayer({"--frames", std::to_string(frames), "--fixed-dt", "0.0166667", "--device-id",
                                  game_test::kSeededDevice, "--input",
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

    static std::vector<const TracedDraw*> Named(const std::vector<TracedDraw>& draws, const std::string& object,
                                                bool quadsOnly = false)
    {
        std::vector<const TracedDraw*> found;
        for (const TracedDraw& draw : draws)
            if (draw.object == object && (!quadsOnly || draw.width > 0))
                found.push_back(&draw);
        return found;
    }
};
} // namespace

// The chased run's rider drops into the pit at x 605.9 to 617.9 (frame 2699): the ground beyond it
// ends in a wall that shows earth from under its grass down out of view. Folded onto one plane, that
// edge showed the strip's texture over and over, a band of grass across the earth.
TEST_F(GroundLooksPlayerRun, APitShowsItsWallInEarthUnderTheGrass)
{
    const ChildRun run = Play("pit-and-pursuit.txt", 2700, "2699");
    const std::vector<TracedDraw> draws = game_test::DrawsByFrame(run.output)[2699];
    bool ground = false;
    for (const TracedDraw& draw : draws)
        ground |= draw.object.rfind("Ground top ", 0) == 0 && draw.texture == "Ground";
    EXPECT_TRUE(ground) << "the ground's chunks are drawn from the ground sheet";
    const Shot shot = Screenshot(2699);
    ASSERT_EQ(750u, shot.width);
    // Down the middle of the wall, below the grass along its top.
    int top = 300;
    while (top < 1334 && !shot.Grass(450, top))
        ++top;
    ASSERT_LT(top, 700) << "the grass along the wall's top";
    while (top < 1334 && shot.Grass(450, top))
        ++top;
    int grass = 0, earth = 0;
    for (int y = top; y < 1334; ++y)
    {
        grass += shot.Grass(450, y);
        earth += shot.Earth(450, y);
    }
    EXPECT_EQ(0, grass) << "grass under the wall's top (rows " << top << " down)";
    EXPECT_GE(earth * 10, (1334 - top) * 7) << "earth down the wall";
}

// High over the start pit (frame 480 of the long run) the hills' strips reach down under the ground
// (no sky between them and the ground) and the copies of each strip meet without a seam.
TEST_F(GroundLooksPlayerRun, TheHillStripsMeetWithoutSeamsAndReachUnderTheGround)
{
    const ChildRun run = Play("long-run.txt", 481, "480");
    const std::vector<TracedDraw> draws = game_test::DrawsByFrame(run.output)[480];
    const Shot shot = Screenshot(480);
    ASSERT_EQ(750u, shot.width);
    const uint8_t* sky = shot.At(375, 300);
    const auto isSky = [&](int x, int y) {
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
    for (const char* piece : {"Far Hills Piece 0", "Far Hills Piece 0 0", "Near Hills Piece 0", "Near Hills Piece 0 0"})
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
                    worst = std::max(worst, std::abs(2 * shot.At(x, y)[c] - shot.At(x - 3, y)[c] - shot.At(x + 3, y)[c]) / 2);
                seam += worst > 12;
            }
            // The rider may pass in front of a join: a seam would stand out down all of it.
            EXPECT_LE(seam * 100, rows * 15) << piece << " at x " << x << ": " << seam << " of " << rows << " rows stand out";
        }
    EXPECT_GE(joins, 2) << "two copies of a strip meet on screen";
}

// The chased run passes a perch post at about x 330 on rising ground (frame 1530): the fence
// sections either side of it climb with the ground, and at frame 1560 the sign at its right end
// stands on the ground there, higher than the post's foot.
TEST_F(GroundLooksPlayerRun, APerchPostsFenceFollowsTheGroundAndItsSignStandsOnIt)
{
    const ChildRun run = Play("pit-and-pursuit.txt", 1561, "1530,1560");
    std::map<int, std::vector<TracedDraw>> frames = game_test::DrawsByFrame(run.output);
    const std::vector<const TracedDraw*> climbing = Named(frames[1530], "Fence Sections", true);
    ASSERT_EQ(6u, climbing.size()) << "three sections either side of the post";
    for (const TracedDraw* section : climbing)
        EXPECT_EQ("Props/Fence", section->cell);
    // Rows from the top: the right-hand sections' feet rise one after the other, sheared to the slope.
    for (size_t i = 4; i < 6; ++i)
    {
        EXPECT_LT(climbing[i]->y + climbing[i]->height, climbing[i - 1]->y + climbing[i - 1]->height - 30)
            << "section " << i << " stands higher than section " << i - 1;
        EXPECT_GT(climbing[i]->height, climbing[i]->width + 20) << "section " << i << " leans with the ground";
    }

    const std::vector<const TracedDraw*> sign = Named(frames[1560], "Fence Sign", true);
    const std::vector<const TracedDraw*> sections = Named(frames[1560], "Fence Sections", true);
    ASSERT_EQ(1u, sign.size());
    ASSERT_EQ(6u, sections.size());
    EXPECT_EQ("Props/Sign", sign[0]->cell);
    // The last section's right foot (its rectangle's bottom less its lean) and the post's foot (the
    // first right-hand section's left foot), rows from the top; a section's foot is 0.4 units under
    // the sign's, about 44 pixels here.
    const TracedDraw& last = *sections[5];
    const float endFoot = last.y + last.height - (last.height - last.width);
    const float postFoot = sections[3]->y + sections[3]->height;
    const float signFoot = sign[0]->y + sign[0]->height;
    EXPECT_NEAR(endFoot - 44, signFoot, 40) << "the sign stands on the ground at the fence's end";
    EXPECT_LT(signFoot, postFoot - 150) << "not at the post's height";
}
#endif
