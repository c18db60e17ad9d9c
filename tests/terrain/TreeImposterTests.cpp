// The imposter's cell layout, its turn threshold and the billboard factors from the pitch.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/terrain/TreeImposter.h"

namespace
{
// Checks the imposter's plain arithmetic without a graphics device: packing one cell per prototype
// side by side, deciding whether the view has turned enough to render again, and deriving the
// billboard factors from the pitch. The functions under test take radians, so the cases are
// written in degrees and converted here.
float Radians(float degrees)
{
    return degrees * 3.14159265359F / 180.0F;
}
} // namespace

TEST(TreeImposterTest, CellsShareTheNearestPowerOfTwoWidth)
{
    struct Case
    {
        std::vector<float> aspects;
        int width;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each prototype asks for 256 times its aspect, held to 1, plus 1: aspects 2.0 and 0.5 give
    // 257 + 129 = 386. NaN and infinity count as 1, so that pair asks for 514 and gets 512.
    const Case cases[] = {
        {{2.0F, 0.5F}, 512},                  // 386: 130 above 256 is not nearer than 126 below 512
        {std::vector<float>(20, 1.0F), 2048}, // 5140 is capped
        {{1.0F}, 256},                        // 257
        {{1.0F, 0.5F}, 512},                  // 386
        {{0.25F}, 64},                        // 65
        {{nan, inf}, 512},                    // a flat prefab counts as square
    };
    for (const Case& c : cases)
    {
        const TreeImposterLayout layout = ComputeTreeImposterLayout(c.aspects);
        EXPECT_EQ(c.width, layout.width) << c.aspects.size() << " prototypes";
        ASSERT_EQ(c.aspects.size(), layout.cells.size());
        for (const Rectf& cell : layout.cells)
        {
            EXPECT_TRUE(std::isfinite(cell.x) && std::isfinite(cell.width) && cell.width > 0.0F);
            EXPECT_EQ(1.0F, cell.height);
        }
    }
    const TreeImposterLayout layout = ComputeTreeImposterLayout({2.0F, 0.5F});
    // Each cell is drawn in by one pixel of 512 on both sides, hence the 1 / 512 start and the 2 /
    // 512 off the width, which leaves two pixels between neighbours.
    EXPECT_FLOAT_EQ(1.0F / 512.0F, layout.cells[0].x);
    EXPECT_FLOAT_EQ(256.0F / 386.0F - 2.0F / 512.0F, layout.cells[0].width);
    EXPECT_FLOAT_EQ(256.0F / 386.0F + 1.0F / 512.0F, layout.cells[1].x);
    EXPECT_FLOAT_EQ(128.0F / 386.0F - 2.0F / 512.0F, layout.cells[1].width);
}

TEST(TreeImposterTest, OnlyATurnOfATenthOfADegreeRendersAgain)
{
    // Infinity stands for no earlier render, so the first view has to draw.
    const float never = std::numeric_limits<float>::infinity();
    struct Case
    {
        float lastPitch, lastYaw, pitch, yaw;
        bool renders;
    };
    const Case cases[] = {
        {never, never, 0.0F, 0.0F, true},
        {Radians(10.0F), Radians(0.0F), Radians(10.0F), Radians(359.95F), false}, // wraps to 0.05
        {Radians(10.0F), Radians(20.0F), Radians(10.05F), Radians(20.05F), false},
        {Radians(10.0F), Radians(20.0F), Radians(10.2F), Radians(20.0F), true},
        {Radians(10.0F), Radians(20.0F), Radians(10.0F), Radians(19.8F), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.renders, TreeImposterNeedsRender(c.lastPitch, c.lastYaw, c.pitch, c.yaw))
            << c.pitch << "," << c.yaw;
}

TEST(TreeImposterTest, BillboardsSquashWhenSeenFromAbove)
{
    struct Case
    {
        float pitch, squash;
    };
    // 330 and 295 degrees are pitches of -30 and -65, so the squash depends on the size of the
    // tilt, not its sign.
    const Case cases[] = {{0.0F, 0.1F},  {30.0F, 0.1F},  {65.0F, 0.5F},
                          {90.0F, 1.0F}, {330.0F, 0.1F}, {295.0F, 0.5F}};
    for (const Case& c : cases)
    {
        // Neither result can be -1, so an output left unwritten fails the check.
        float pitchTerm = -1.0F;
        float squash = -1.0F;
        GetTreeBillboardParameters(Radians(c.pitch), pitchTerm, squash);
        EXPECT_NEAR(c.squash, squash, 1e-5F) << c.pitch;
        EXPECT_NEAR(1.0F - std::cos(Radians(c.pitch)), pitchTerm, 1e-5F) << c.pitch;
    }
}
