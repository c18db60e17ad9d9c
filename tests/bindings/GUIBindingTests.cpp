// The immediate-mode GUI's internal calls, styles, events, skins and contents driven from
// managed probes, with the GUI state as an OnGUI call leaves it.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"
#include "bindings/DeviceBindingServices.h"
#include "Runtime/input/InputEvent.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::CallProbe;

// A misspelt class or method does not crash: the answer becomes "no method ..." and fails the
// comparison in the test.
std::string GUIProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("GUIProbes"), nullptr, method, nullptr, 0);
}

// As inside an OnGUI call: GUI depth 1, the GUI's own event, an empty clip stack.
class GUIBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        // The event, clip stack, enabled flag and input queue are reset here before each test, so
        // it does not matter what an earlier test left in them.
        GUIState& state = GetGUIState();
        state.SetOwnEventCurrent();
        state.clipStack.Clear();
        state.enabled = 1;
        // Saved before it is overwritten, because the state outlives the test and TearDown has to
        // put the old depth back.
        m_Depth = state.onGUIDepth;
        state.onGUIDepth = 1;
        GetInputEventQueue().Clear();
    }
    void TearDown() override
    {
        GUIState& state = GetGUIState();
        state.onGUIDepth = m_Depth;
        // A probe may have made another event current, so the GUI's own event is put back for
        // whatever runs next.
        state.SetOwnEventCurrent();
    }
    int m_Depth = 0;
};

TEST_F(GUIBindingTest, GUIStateCallsAnswerAsTheGUIStateHoldsThem)
{
    // The capture has to exist before the probe runs, since the counts below look at what was
    // logged meanwhile. Streaming the console into each check shows the managed messages when it
    // fails.
    mono_test::MonoLogCapture log;
    EXPECT_EQ(GUIProbe("GUIStateFacts"), "True|2|a,a|True|1|True|True|0.25,0.5,0.75,1") << log.console();
    EXPECT_EQ(GUIProbe("NullContentAndEmptyClip"), "0,0,0,0|0,0,0,0") << log.console();
    // Null content is reported but not thrown: the probe still returns its zeros, and the message
    // appears exactly once.
    EXPECT_EQ(log.CountConsole("GUIContent is null. Use GUIContent.none."), 1) << log.console();
}

TEST_F(GUIBindingTest, StyleRecordsKeepTheirDefaultsSumsAndNullChecks)
{
    mono_test::MonoLogCapture log;
    // The offset sums can be checked by hand. Take the rect 10,10,100,50 with offsets left 2,
    // right 3, top 4, bottom 5: the totals are 5,9, adding gives 8,6,105,59 and removing gives
    // 12,14,95,41. In the second set, totals 3,7 grow the same rect to 9,7,103,57, and removing
    // them again restores it.
    EXPECT_EQ(
        GUIProbe("StyleRecords"),
        "False,True,True,False,0,''|5,9|8,6,105,59|12,14,95,41|3,7|9,7,103,57|10,10,100,50|True,0,0,0,1|"
        "True|NullReferenceException:GetRef|NullReferenceException:GetRef")
        << log.console();
    EXPECT_EQ(GUIProbe("StyleViews"), "True|0.5,0,0,1|0.5,0,0,1|1,0,0,1|14,12|50,12|False,True")
        << log.console();
}

// Internal calls are reachable by reflection: indexes are range-checked, addresses must be records
// the bindings made, and Cleanup of a view inside a style frees nothing.
TEST_F(GUIBindingTest, StyleCallsRefuseIndexesAndAddressesTheyDidNotHandOut)
{
    mono_test::MonoLogCapture log;
    // The indexes sit just outside both ends of each range: 8 and -1 for the eight style states, 4
    // and -1 for the four rect offsets.
    EXPECT_EQ(GUIProbe("StyleAddressChecks"), "ArgumentException:Style state index 8 is out of range 0 to 7|"
                                              "ArgumentException:Style state index -1 is out of range 0 to 7|"
                                              "ArgumentException:Rect offset index 4 is out of range 0 to 3|"
                                              "ArgumentException:Rect offset index -1 is out of range 0 to 3|"
                                              "ArgumentException:The style state record is not valid|"
                                              "ArgumentException:The rect offset record is not valid|"
                                              "ArgumentException:The style record is not valid|"
                                              "ArgumentException:The style record is not valid|"
                                              "NullReferenceException:GetRef|7|0,0,1,1")
        << log.console();
}

TEST_F(GUIBindingTest, EventRecordsFollowTheGUIStateAndOwnTheirCommandNames)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(
        GUIProbe("EventRecords"),
        "11,'',0,0|12,12|0,11|1|first,second|''|0,False,3|ArgumentException:Event to copy from is null.")
        << log.console();
}

TEST_F(GUIBindingTest, EventAddressesFromScriptMustBeEventRecords)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(GUIProbe("EventAddressChecks"), "NullReferenceException:GetRef|NullReferenceException:GetRef")
        << log.console();
    // Style calls name the bad record in the exception. Event calls raise a plain
    // NullReferenceException and put the reason in the console, so the two refusals must leave two
    // lines there.
    EXPECT_EQ(log.CountConsole("Event: the address given is not an event record"), 2) << log.console();
    // The cleaned-up record is no longer the GUI's current event.
    EXPECT_TRUE(GetGUIState().IsOwnEventCurrent());
}

TEST_F(GUIBindingTest, KeyStringsBecomeKeyEvents)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(
        GUIProbe("KeyStrings"),
        "4,0,0,0|4,0,0,0|4,97,1,0|4,97,0,97|4,97,0,97|4,13,15,10|4,13,0,10|4,273,64,0|4,9,0,0|4,32,0,32|"
        "4,270,0,43")
        << log.console();
    // An unreadable key string raises nothing: the probe answers 0,0 and the console names the
    // string once.
    EXPECT_EQ(GUIProbe("KeyStringError"), "0,0") << log.console();
    EXPECT_EQ(log.CountConsole("$abc"), 1) << log.console();
    EXPECT_EQ(GUIProbe("EventValues"), "39|True,False|16,0|True,1") << log.console();
}

TEST_F(GUIBindingTest, ContentsSkinsAndUtilityRules)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(GUIProbe("Contents"), "True,b|True|0,0") << log.console();
    EXPECT_EQ(GUIProbe("SkinLookups"), "True|True|1,0,0,1,True|0,2") << log.console();
    // Failed lookups show up only in the console, so these counts check that each name is reported
    // once and not repeated.
    EXPECT_EQ(log.CountConsole("nope"), 1) << log.console();
    EXPECT_EQ(log.CountConsole("probe skin"), 1) << log.console();
    // The clip stack as an OnGUI call starts it: its origin is the screen's.
    GUIState& state = GetGUIState();
    // The type is set first because Begin is given this event. The End below must pair with this
    // Begin, or the stack stays open for the checks that follow.
    state.GetEvent().type = kInputEventLayout;
    state.clipStack.Begin(state.GetEvent());
    EXPECT_EQ(GUIProbe("UtilityRules"), "100,200|70,70|True,False|True") << log.console();
    state.clipStack.End(state.GetEvent());
    // Depth 0 means no OnGUI call is running, which is what makes both skin calls throw. TearDown
    // restores the saved depth, so nothing needs undoing here.
    GetGUIState().onGUIDepth = 0;
    EXPECT_EQ(GUIProbe("SkinOutsideGUI"),
              "ArgumentException:You can only call GUI functions from inside OnGUI.|"
              "ArgumentException:You can only call GUI functions from inside OnGUI.")
        << log.console();
}

TEST_F(GUIBindingTest, GradientsEvaluateTheirClampedKeys)
{
    mono_test::MonoLogCapture log;
    // The probe's full answer comes back although it also passes bad keys: nine colour keys
    // against a limit of eight, and an invalid alpha array. Both are logged, not thrown.
    EXPECT_EQ(GUIProbe("GradientFacts"), "1,1,1,1,2,1|True,True") << log.console();
    EXPECT_EQ(log.CountConsole("Max number of color keys is 8 (given 9)"), 1) << log.console();
    EXPECT_EQ(log.CountConsole("SetKeys: Invalid input AlphaKey array"), 1) << log.console();
}
// An ordinary exception is reported (false) and leaves the scroll-area stack as it was; BeginGUI of
// the next call empties it, so no stale area reaches that call.
TEST_F(GUIBindingTest, BeginGUIStartsWithoutTheScrollAreasOfACallThatThrew)
{
    mono_test::MonoLogCapture log;
    // In order: the throwing call's result, the scroll areas left after it, and the areas left
    // once the next BeginGUI has run.
    EXPECT_EQ(GUIProbe("BeginGUIClearsScrollAreas"), "False,1,0") << log.console();
}

// The shell's keyboard as the bindings open it.
class KeyboardRecorder : public IDeviceBindingServices
{
public:
    // Flattens the request into "type,autocorrection,multiline,'placeholder'" and copies the
    // strings, so the test can check them after the call has returned. The starting text is kept
    // apart, and GetKeyboardText hands it straight back as if the user had typed nothing more. It
    // must not be null, since it is assigned to a std::string.
    void ShowKeyboard(const KeyboardBindingRecord& record, const char* typed) override
    {
        shown = std::to_string(record.keyboardType) + "," + std::to_string(record.autocorrection) + "," +
                std::to_string(record.multiline) + ",'" + record.placeholder + "'";
        text = typed;
    }
    std::string GetKeyboardText() override { return text; }
    std::string shown;
    std::string text;
};

TEST_F(GUIBindingTest, KeyboardsOpenWithTheShowDefaults)
{
    mono_test::MonoLogCapture log;
    KeyboardRecorder recorder;
    InstallDeviceBindingHooks();
    SetDeviceBindingServices(&recorder);
    EXPECT_EQ(GUIProbe("KeyboardRules"), "hi|'',False,False|True,False,False,False,False|True")
        << log.console();
    // The defaults as recorded: keyboard type 0, autocorrection on, a single line and an empty
    // placeholder.
    EXPECT_EQ(recorder.shown, "0,1,0,''");
    // The recorder lives on this test's stack, so it must be unset before the function returns, or
    // later keyboard calls would reach a destroyed object.
    SetDeviceBindingServices(nullptr);
}
} // namespace
