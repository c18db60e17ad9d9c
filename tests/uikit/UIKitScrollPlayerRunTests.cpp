// Scrolling in the built Player at a fixed frame time: touches drag a clipped list of 30 items with
// its scroll bar, tap a volume slider and drag a recycled row. stdout carries the list's offset and
// the bar's value and size in each frame the list moved, the stored volume and each refilled item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_UIKIT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

struct ListFrame
{
    int frame = 0;
    float offset = 0.0f;
    float value = 0.0f;
    float size = 0.0f;
};

std::vector<ListFrame> ReadListFrames(const std::vector<std::string>& lines)
{
    std::vector<ListFrame> frames;
    for (const std::string& line : lines)
    {
        ListFrame f;
        if (std::sscanf(line.c_str(), "%d list offset %f bar %f size %f", &f.frame, &f.offset, &f.value,
                        &f.size) == 4)
            frames.push_back(f);
    }
    return frames;
}

class UIKitScrollPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("uikit-scroll"); }
};
} // namespace

// On a 320 x 480 screen the list's window spans view points x 20..220, y 80..280 and holds items
// 40 high every 50 units (1490 in all); the volume slider spans x 20..220 at y 320; the row's window
// x 10..310, y 390..450, with five slots every 100 units.
TEST_F(UIKitScrollPlayerRun, DragsMoveTheListBarRowAndVolume)
{
    BuildBundle(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitScrollScene", VELTO_UIKIT_ENGINE_DLL,
                {VELTO_UIKIT_DLL, VELTO_UIKIT_DEMO_DLL});
    const std::string input = WriteInput("10 down 0 120 250\n12 move 0 120 200\n14 move 0 120 150\n"
                                         "16 move 0 120 100\n18 up 0 120 100\n"
                                         "40 tap 170 320\n"
                                         "50 down 0 300 420\n52 move 0 250 420\n54 move 0 150 420\n"
                                         "56 move 0 50 420\n58 up 0 50 420\n");
    const ChildRun run = RunPlayer(
        {"-batchmode", "--frames", "90", "--fixed-dt", "0.05", "--screen", "320x480@1", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "scroll ");

    // The bar shows the share of the 1290 units of travel and the 200 / 1490 share in view.
    const std::vector<ListFrame> frames = ReadListFrames(lines);
    ASSERT_GE(frames.size(), 6u) << run.output;
    EXPECT_EQ(2, frames[1].frame) << run.output;
    EXPECT_FLOAT_EQ(60.0f, frames[1].offset);
    float last = frames[1].offset;
    for (size_t i = 1; i < frames.size(); ++i)
    {
        SCOPED_TRACE(frames[i].frame);
        EXPECT_NEAR((frames[i].offset - 60.0f) / 1290.0f, frames[i].value, 0.002f);
        EXPECT_NEAR(200.0f / 1490.0f, frames[i].size, 0.001f);
        EXPECT_GE(frames[i].offset, last);
        last = frames[i].offset;
    }
    // The drag moves the content 100 units with the touch, then the released list coasts on.
    bool draggedBy100 = false;
    bool coasted = false;
    for (const ListFrame& f : frames)
    {
        draggedBy100 = draggedBy100 || (f.frame == 18 && f.offset == 160.0f);
        coasted = coasted || (f.frame > 20 && f.offset > 190.0f);
    }
    EXPECT_TRUE(draggedBy100) << run.output;
    EXPECT_TRUE(coasted) << run.output;
    EXPECT_EQ(frames.back().frame < 40, true) << "the list came to rest before the tap; " << run.output;

    const auto has = [&](const std::string& line)
    { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    // The slider reports its start value, then the tap at x 170 (three quarters along) stores 0.75.
    EXPECT_TRUE(has("1 volume 1.00")) << run.output;
    EXPECT_TRUE(has("41 volume 0.75")) << run.output;
    EXPECT_TRUE(has("42 stored volume 0.75")) << run.output;
    // The row refills every slot at its start; dragged left, the two slots that went left of the
    // window come back at the right end with the next indexes.
    EXPECT_TRUE(has("1 refill slot 3 index -2")) << run.output;
    EXPECT_TRUE(has("55 refill slot 3 index 3")) << run.output;
    EXPECT_TRUE(has("59 refill slot 4 index 4")) << run.output;
}
#endif
