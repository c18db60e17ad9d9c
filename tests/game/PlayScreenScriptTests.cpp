// The play screens, the level-end panel, the world markers and the developer tools, run as script code
// under the player's JIT options; and the shipping game assembly carries none of the developer tools.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// The groups read the time scale and start coroutines and timed calls: a time manager and a delayed
// call manager run meanwhile (the checks step the routines by hand).
class PlayScreenScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
        {
            m_Calls = static_cast<DelayedCallManager*>(CreateGameManagerFromCode(kClassIDDelayedCallManager));
            ASSERT_NE(nullptr, m_Calls);
            SetGameManagerByIndex(kDelayedCallManagerSlot, m_Calls);
        }
        if (GetTimeManagerOrNull() != nullptr)
            return;
        m_Time = static_cast<TimeManager*>(CreateGameManagerFromCode(kClassIDTimeManager));
        ASSERT_NE(nullptr, m_Time);
        SetGameManagerByIndex(kTimeManagerSlot, m_Time);
    }
    void TearDown() override
    {
        if (m_Calls != nullptr)
        {
            SetGameManagerByIndex(kDelayedCallManagerSlot, nullptr);
            DeleteObject(m_Calls);
        }
        if (m_Time == nullptr)
            return;
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(m_Time);
    }
    DelayedCallManager* m_Calls = nullptr;
    TimeManager* m_Time = nullptr;
};

TEST_P(PlayScreenScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", GetParam()));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, PlayScreenScriptTest,
                         ::testing::Values("PlayFeed", "PlayCountdown", "PlayLevelEnd", "PlayMarkers",
                                           "PlayScreenBits", "DevMenuCore", "DevOverlays", "DevPages"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DeveloperBuildTest, OnlyTheDevelopmentAssemblyHasTheDeveloperTools)
{
    const std::string shipping = ReadAll(VELTO_SHIPPING_GAME_DLL);
    const std::string development = ReadAll(VELTO_DEV_GAME_DLL);
    ASSERT_FALSE(shipping.empty()) << VELTO_SHIPPING_GAME_DLL;
    ASSERT_FALSE(development.empty()) << VELTO_DEV_GAME_DLL;
    // Type names sit in the metadata string heap, zero-terminated.
    for (const char* name : {"DeveloperMenu", "MessageLog", "MessageLine", "SpeedReadout",
                             "ArrayListBenchmark", "GroundProbeBenchmark", "ListAllocationBenchmark"})
    {
        const std::string entry = std::string(1, '\0') + name + std::string(1, '\0');
        EXPECT_EQ(std::string::npos, shipping.find(entry)) << name << " is in " << VELTO_SHIPPING_GAME_DLL;
        EXPECT_NE(std::string::npos, development.find(entry))
            << name << " is missing from " << VELTO_DEV_GAME_DLL;
    }
    // The screens both builds share.
    EXPECT_NE(std::string::npos,
              shipping.find(std::string(1, '\0') + "PickupTextFeed" + std::string(1, '\0')));
}
} // namespace
