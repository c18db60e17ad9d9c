// Dragging between grids and a saved choice in the built Player: camera messages carry a square from one
// grid to the other and open and choose from the picker's popup; the grids re-arrange in the engine's own
// updates, and a second run with the same home starts with the saved choice.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_UIKIT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

class UIKitChoicePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("uikit-choice"); }

    // The menu scene with the choice demo in place of the menu behaviour.
    std::string ChoiceScene()
    {
        const std::string folder = m_Folder + "/choice";
        std::string records =
            test_support::ReadAll(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitMenuScene/mainData.records");
        for (const std::string name : {"m_Name = \"MenuDemo\"", "m_ClassName = \"MenuDemo\""})
        {
            const size_t at = records.find(name);
            EXPECT_NE(std::string::npos, at) << name;
            if (at != std::string::npos)
                records.replace(at, name.size(), name.substr(0, name.find('"') + 1) + "ChoiceDemo\"");
        }
        EXPECT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        std::ofstream(folder + "/mainData.records") << records;
        return folder;
    }
};
} // namespace

TEST_F(UIKitChoicePlayerRun, DragAcrossChooseAndRestoreAfterARestart)
{
    BuildBundle(ChoiceScene(), VELTO_UIKIT_ENGINE_DLL, {VELTO_UIKIT_DLL, VELTO_UIKIT_DEMO_DLL});
    const ChildRun first =
        RunPlayer({"-batchmode", "--frames", "40", "--fixed-dt", "0.05", "--screen", "320x480@1"});
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_EQ(std::string::npos, first.output.find("Exception")) << first.output;
    const std::vector<std::string> expected = {
        "2 grids left Left 0@-20 Left 1@-60 Left 2@-100; right Right 0@-20 Right 1@-60",
        "2 label Low, picker Low, stored Low",
        // Both grids closed up after the drop: the carried square went last into the right one.
        "30 grids left Left 0@-20 Left 2@-60; right Right 0@-20 Right 1@-60 Left 1@-100",
        "32 popup True: 0=Low 1=Medium 2=High", "32 chosen High, label High, popup False"};
    EXPECT_EQ(expected, LinesWith(first.output, "choice ")) << first.output;

    const ChildRun second =
        RunPlayer({"-batchmode", "--frames", "3", "--fixed-dt", "0.05", "--screen", "320x480@1"});
    ASSERT_EQ(0, second.status) << second.output;
    const std::vector<std::string> restored = LinesWith(second.output, "choice 2 label ");
    EXPECT_EQ(std::vector<std::string>{"High, picker High, stored High"}, restored) << second.output;
}
#endif
