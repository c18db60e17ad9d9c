// The Game Center service, the character appearance, the shop panels and the main menu, run as
// script code under the player's JIT options.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
// A time manager runs meanwhile: the appearance follows the time scale.
class MenuShopScriptTest : public ::testing::Test
{
protected:
    // Each test gets a fresh fixture object, so this runs before each of them. It fills only what
    // is absent, which lets the tests run in any order, alone or after others that left managers
    // behind.
    void SetUp() override
    {
        // Called for its effect alone, the result is dropped. It comes first because the managers
        // and the check groups below are used with the script side loaded.
        mono_test::GetLoadedMonoManager();
        // Behaviour managers are made at most once: TearDown leaves them in place, and the next
        // test finds them here.
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        // A time manager that is already in the slot is used as it is. The return leaves m_Time
        // null, and setup added below this point would be skipped in that case.
        if (GetGameManagerIfExists(kTimeManagerSlot) != nullptr)
            return;
        m_Time = Object::CreateByClassID(kClassIDTimeManager);
        SetGameManagerByIndex(kTimeManagerSlot, m_Time);
    }
    void TearDown() override
    {
        // Null means SetUp made nothing, so the time manager in the slot belongs to someone else
        // and must stay.
        if (m_Time == nullptr)
            return;
        // The slot is emptied before the object is deleted, so it never holds a pointer to a
        // deleted manager.
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(m_Time);
    }
    static std::vector<std::string> Run(const char* group)
    {
        return mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group);
    }
    // Set only when this fixture created the time manager, and so also the mark that TearDown has
    // to remove it.
    Object* m_Time = nullptr;
};

TEST_F(MenuShopScriptTest, ConsentSignInAndTheHubEvents)
{
    // The capture has to exist before the group runs, or the counts below would miss what the
    // scripts log.
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("CenterConsent"));
    // The frameless host refuses only the achievement polling that each handled sign-in starts.
    EXPECT_EQ(capture.CountLog(kLogTypeError, "there is no DelayedCallManager"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST_F(MenuShopScriptTest, OwnScoresAndFriendsMergeByPlayer)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("CenterScores"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST_F(MenuShopScriptTest, AchievementsGoOutOncePerPercent)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("CenterAchievements"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST_F(MenuShopScriptTest, TheAppearanceFollowsTheStateAndRestoresASafeCharacter)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("AppearanceFrames"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST_F(MenuShopScriptTest, ShopPanelsPricesBarsAndThePrompt)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("ShopPanels"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST_F(MenuShopScriptTest, MenuPagesReportMissingPartsAndCharacterButtonsTheirLock)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("MenuPages"));
    // The strip's "20 lonely" is reported twice, here for its click target and below for its click
    // area; "10 scores" lacks only the area.
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "MenuPage: no click target named 20 lonely in the strip"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "MenuPage: no click area for 20 lonely"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "MenuPage: no click area for 10 scores"))
        << capture.console();
    // The text stops before the name, so the two warnings may concern different objects.
    EXPECT_EQ(2, capture.CountLog(kLogTypeWarning, "MenuPage: no Element child in ")) << capture.console();
    // The total equals the warnings named above, 1 + 1 + 1 + 2 = 5, so one more of another kind
    // fails here.
    EXPECT_EQ(5, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}

TEST_F(MenuShopScriptTest, TheCharactersPageHasAButtonPerCatalogueCharacterAndATapPicksAnOpenOne)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("CharacterGrid"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "CharacterGrid no catalogue: no characters to show"))
        << capture.console();
    // The missing catalogue is the only warning allowed.
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}

TEST_F(MenuShopScriptTest, TheCarouselScrollsSplitsAndListsScoresAsPlainText)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("MenuCarousel"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    // The rebuilt pages have none of their parts: each says so.
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "MenuCarousel: no MenuPage on stray"))
        << capture.console();
    EXPECT_EQ(6, capture.CountLog(kLogTypeWarning, "MenuPage: ")) << capture.console();
    // 1 from the carousel and 6 from the pages make 7. The carousel's own line has no colon after
    // "MenuPage", so it is not counted among the 6.
    EXPECT_EQ(7, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}
// The skin textures need a graphics device: on each API level.
class AppearanceGLTest : public bindings_test::RenderingBindingGLTest
{
};

TEST_P(AppearanceGLTest, TheTierPicksTheTexturesAndASwapUnloadsTheOldOnes)
{
    mono_test::MonoLogCapture capture;
    // This fixture does not derive from MenuShopScriptTest, so it calls the runner directly and
    // gets no time manager from that SetUp.
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", "AppearanceTextures"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

// Each value gives a run of its own, so a failure shows which API level it belongs to.
INSTANTIATE_TEST_SUITE_P(GLES, AppearanceGLTest, ::testing::Values(2, 3));
} // namespace
