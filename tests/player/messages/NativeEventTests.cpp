/*
 * Checks how raised native events reach script methods. A test raises event kinds, runs
 * ProcessNativeEvents and compares the "Class.Method" names that its invoker recorded. The
 * recorded list and the pending flags outlive a test, so the fixture empties both before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/platform/NativeEvents.h"

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void RecordCall(const char* className, const char* methodName)
{
    Calls().push_back(std::string(className) + "." + methodName);
}

// The banner-loaded handler raises its own event again.
void ReraisingCall(const char* className, const char* methodName)
{
    RecordCall(className, methodName);
    if (std::string(methodName) == "FireBannerWasLoaded")
        RaiseNativeEvent(kNativeEventBannerLoaded);
}

class NativeEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no invoker set, this pass clears flags left by an earlier test without calling
        // anything; the recorder is installed only afterwards.
        SetNativeEventScriptInvoker(nullptr);
        ProcessNativeEvents();
        Calls().clear();
        SetNativeEventScriptInvoker(&RecordCall);
    }
    void TearDown() override { SetNativeEventScriptInvoker(nullptr); }
};

TEST_F(NativeEventTest, RaisedFlagsCallTheirMethodsOnceInKindOrder)
{
    RaiseNativeEvent(kNativeEventInterstitialLoaded);
    RaiseNativeEvent(kNativeEventBannerLoaded);
    // The second raise finds the flag already set, so five valid raises give four calls.
    RaiseNativeEvent(kNativeEventBannerLoaded);
    RaiseNativeEvent(kNativeEventBannerClicked);
    RaiseNativeEvent(kNativeEventDisplayListChanged);
    // The kinds just outside the range, -1 and the count itself, are ignored.
    RaiseNativeEvent(-1);
    RaiseNativeEvent(kNativeEventKindCount);
    ProcessNativeEvents();
    const std::vector<std::string> expected = {
        "Display.FireDisplaysUpdated", "ADBannerView.FireBannerWasClicked",
        "ADBannerView.FireBannerWasLoaded", "ADInterstitialAd.FireInterstitialWasLoaded"};
    EXPECT_EQ(expected, Calls());

    ProcessNativeEvents();
    EXPECT_EQ(4u, Calls().size());
}

TEST_F(NativeEventTest, EventRaisedByItsOwnHandlerWaitsForTheNextFrame)
{
    SetNativeEventScriptInvoker(&ReraisingCall);
    RaiseNativeEvent(kNativeEventBannerLoaded);
    ProcessNativeEvents();
    EXPECT_EQ(1u, Calls().size());
    // The plain recorder must be back before the second pass, or the handler would raise its event
    // yet again.
    SetNativeEventScriptInvoker(&RecordCall);
    ProcessNativeEvents();
    EXPECT_EQ(
        (std::vector<std::string>{"ADBannerView.FireBannerWasLoaded", "ADBannerView.FireBannerWasLoaded"}),
        Calls());
}

TEST_F(NativeEventTest, WithoutAnInvokerRaisedFlagsAreStillCleared)
{
    SetNativeEventScriptInvoker(nullptr);
    RaiseNativeEvent(kNativeEventDisplayListChanged);
    ProcessNativeEvents();
    SetNativeEventScriptInvoker(&RecordCall);
    ProcessNativeEvents();
    EXPECT_TRUE(Calls().empty());
}
} // namespace
