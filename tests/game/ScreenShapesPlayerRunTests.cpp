// The shipped game on every shape of screen its devices have (3:4, 2:3, 9:16, 9:19.5): the menu at rest
// after the fly-in and after its page changes, the shop, the run, the run over screen and the results,
// pictured. Taps are given in the 9:16 screen's points and moved to each screen's (ScreenPoints.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/ScreenPoints.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
struct Shape
{
    const char* screen;
    const char* model; // the device model, empty for the default
    int width, height, scale;
};

// The screens of the devices the game ships for, one or two of each shape.
const Shape kShapes[] = {
    {"768x1024@2", "", 768, 1024, 2},   {"1536x2048@2", "iPad3,4", 1536, 2048, 2},
    {"640x960@2", "", 640, 960, 2},     {"750x1334@2", "", 750, 1334, 2},
    {"1125x2436@3", "", 1125, 2436, 3}, {"828x1792@2", "", 828, 1792, 2},
};

struct Stop
{
    int frame;
    const char* what;
    bool symmetric; // the page's texts stand centred
};

// The tour: taps in 9:16 points, and the frames pictured.
struct Tap
{
    int frame;
    float x, y;
};
const Tap kTaps[] = {
    {405, 47, 583},  // the settings page
    {465, 327, 583}, // back to the menu
    {525, 327, 583}, // the characters page
    {585, 47, 583},  // back to the menu
    {645, 187, 583}, // the shop
    {705, 322, 68},  // back
    {765, 187, 483}, // play: the rider rides into the first pit
};
const Stop kStops[] = {
    {399, "the first menu at rest", true},       {460, "the settings page", false},
    {520, "the menu after a page change", true}, {580, "the characters page", false},
    {640, "the menu after another", true},       {700, "the shop", true},
    {760, "the menu after the shop", true},      {860, "the run", false},
};

// The shortest distance between the page's navy texts and the screen's sides, left and right.
std::pair<int, int> TextMargins(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height)
{
    int left = int(width), right = int(width);
    for (uint32_t y = height / 12; y < height * 11 / 12; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            if (std::abs(p[0] - 0x19) < 24 && std::abs(p[1] - 0x28) < 24 && std::abs(p[2] - 0x59) < 24)
            {
                left = std::min(left, int(x));
                right = std::min(right, int(width - 1 - x));
            }
        }
    return {left, right};
}

class ScreenShapesPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("screen-shapes");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }
};
} // namespace

TEST_F(ScreenShapesPlayerRun, EveryScreenStandsCentredAndWholeOnEveryShape)
{
    for (const Shape& shape : kShapes)
    {
        SCOPED_TRACE(shape.screen);
        const std::string tag = shape.screen, home = m_Folder + "/home-" + tag,
                          input = m_Folder + "/" + tag + ".txt", shot = m_Folder + "/" + tag + ".png";
        const std::string model = *shape.model ? shape.model : game_test::kSeededModel;
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, model, game_test::kSeededDevice,
                                           "Currency: 300\n", error))
            << error;
        {
            std::ofstream out(input);
            for (const Tap& tap : kTaps)
            {
                const auto [x, y] =
                    game_test::PointOn({shape.width, shape.height, shape.scale}, tap.x, tap.y);
                out << tap.frame << " tap " << x << " " << y << "\n";
            }
        }
        std::string frames;
        for (const Stop& stop : kStops)
            frames += (frames.empty() ? "" : ",") + std::to_string(stop.frame);
        std::vector<std::string> args = {m_Player,
                                         "--frames",
                                         std::to_string(kStops[std::size(kStops) - 1].frame),
                                         "--fixed-dt",
                                         "0.0166667",
                                         "--screen",
                                         shape.screen,
                                         "--home",
                                         home,
                                         "--device-id",
                                         game_test::kSeededDevice,
                                         "--input",
                                         input,
                                         "--capture-frames",
                                         frames,
                                         "--screenshot",
                                         shot,
                                         "--trace",
                                         "draws"};
        if (*shape.model)
            args.insert(args.end(), {"--device-model", shape.model});
        const ChildRun run = test_support::RunChild(args);
        ASSERT_EQ(0, run.status) << game_test::WithoutDrawTrace(run.output);
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(game_test::WithoutDrawTrace(run.output)));
        EXPECT_EQ(1u, test_support::CountOf(run.output, "GameState Playing")) << "the play button was hit";
        const std::map<int, std::vector<game_test::TracedDraw>> traced =
            game_test::DrawsByFrame(run.output, shape.height);
        ASSERT_EQ(std::size(kStops), traced.size());
        auto draws = traced.begin();
        for (const Stop& stop : kStops)
        {
            SCOPED_TRACE(stop.what);
            const std::string file = m_Folder + "/" + tag + "-" + std::to_string(stop.frame) + ".png";
            uint32_t width = 0, height = 0;
            std::vector<uint8_t> pixels;
            ASSERT_TRUE(test_support::ReadPng(file, width, height, pixels)) << file;
            // Whole: no sprite of the interface runs over a side of the screen (a neighbouring page's
            // edge, a cut arrow, a box past the edge).
            for (const game_test::TracedDraw& draw : (draws++)->second)
            {
                if (draw.camera != "UI Camera" || draw.cell.empty() || !draw.Visible() || draw.width <= 0)
                    continue;
                const bool cut = (draw.x < -1 && draw.x + draw.width > 1) ||
                                 (draw.x < width - 1 && draw.x + draw.width > width + 1);
                EXPECT_FALSE(cut) << draw.object << " (" << draw.cell << ") at " << draw.x << " "
                                  << draw.width << " wide runs over a side of the " << width
                                  << " wide screen";
            }
            // Centred: the page's texts keep as far from the left side as from the right.
            if (stop.symmetric)
            {
                const auto [left, right] = TextMargins(pixels, width, height);
                EXPECT_LT(left, int(width) / 2) << "the page shows texts";
                EXPECT_LE(std::abs(left - right), int(width) / 40)
                    << "texts " << left << " px from the left side, " << right << " from the right";
            }
        }
    }
}
#endif
