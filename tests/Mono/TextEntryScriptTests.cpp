// The text entries of GUI and GUILayout from script code, inside a GUI call, over a recording
// stand-in for the shell's on-screen keyboard: cutting to the maximum length, masking, the keyboard
// settings of every form, typing, finishing, the keyboard moving to the entry touched last, and
// the password's changed rule, as tables of GUIFoundationScripts.TextEntryChecks.
#include <gtest/gtest.h>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/input/InputEvent.h"
#include "bindings/DeviceBindingServices.h"
#include "tests/Mono/support/InsideGUICall.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Stands in for the on-screen keyboard while managed check groups draw text entries. The engine
// reaches it through the device services, and the scripts reach it through three internal calls:
// one starts a GUI event, one plays the user's typing, and one takes the record of the last
// keyboard shown. The keyboard and the GUI owner are shared by the tests, and the fixture connects
// the keyboard before each test and disconnects it afterwards.
class RecordingKeyboard : public IDeviceBindingServices
{
public:
    void ShowKeyboard(const KeyboardBindingRecord& record, const char* shownText) override
    {
        // Text, multiline and secure are joined by bars: a secure single-line entry holding "abc"
        // gives "abc|False|True".
        shown = std::string(shownText != nullptr ? shownText : "") + "|" +
                (record.multiline ? "True" : "False") + "|" + (record.secure ? "True" : "False");
        text = shownText != nullptr ? shownText : "";
        done = false;
        active = true;
    }
    bool IsKeyboardActive() override { return active; }
    bool IsKeyboardDone() override { return done; }
    std::string GetKeyboardText() override { return text; }
    void SetKeyboardText(const char* value) override { text = value != nullptr ? value : ""; }
    // Text and the done flag stay readable after hiding.
    void HideKeyboard() override { active = false; }

    std::string shown;
    std::string text;
    bool done = false;
    bool active = false;
};

RecordingKeyboard s_Keyboard;
OwnerGUIState s_Owner;

std::string ToStdString(MonoString* value)
{
    if (value == nullptr)
        return std::string();
    // The buffer belongs to Mono's allocator, so it is copied and then released with mono_free.
    char* utf8 = mono_string_to_utf8(value);
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

// A new event of one GUI call: the owner's ids start over.
void BeginEvent()
{
    GUIState& state = GetGUIState();
    state.currentOwner = &s_Owner;
    s_Owner.Reset();
}

// Plays the user: it changes text and done but leaves active alone, which only showing and hiding
// change.
void KeyboardTyped(MonoString* text, MonoBoolean done)
{
    s_Keyboard.text = ToStdString(text);
    s_Keyboard.done = done != 0;
}

// Clears the record as it is read, so an empty result means that no keyboard was shown since the
// last take.
MonoString* TakeShownKeyboard()
{
    MonoString* result = mono_string_new_wrapper(s_Keyboard.shown.c_str());
    s_Keyboard.shown.clear();
    return result;
}

void RegisterHooks()
{
    // SetUp calls this for every test; the static's initialiser makes the registration happen once
    // per process.
    static const bool s_Registered = []
    {
        // The strings must match the namespace, class and method declared in the managed assembly.
        mono_add_internal_call("GUIFoundationScripts.TextEntryChecks::BeginEvent",
                               reinterpret_cast<const void*>(&BeginEvent));
        mono_add_internal_call("GUIFoundationScripts.TextEntryChecks::KeyboardTyped",
                               reinterpret_cast<const void*>(&KeyboardTyped));
        mono_add_internal_call("GUIFoundationScripts.TextEntryChecks::TakeShownKeyboard",
                               reinterpret_cast<const void*>(&TakeShownKeyboard));
        return true;
    }();
    (void)s_Registered;
}

class TextEntryScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before the internal calls are registered with it.
        ASSERT_TRUE(mono_test::EnsureScriptingRuntime());
        mono_test::GetLoadedMonoManager();
        RegisterHooks();
        SetDeviceBindingServices(&s_Keyboard);
    }
    // The services were given the address of s_Keyboard, so they are reset to null between tests.
    void TearDown() override { SetDeviceBindingServices(nullptr); }
};

TEST_P(TextEntryScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture log;
    mono_test::InsideGUICall inside;
    // Sets the current owner for the first event; the script can start later ones through the
    // internal call.
    BeginEvent();
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GUIFoundationScripts", "TextEntryChecks", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Groups, TextEntryScriptTest,
                         ::testing::Values("Entries", "Keyboard", "Passwords", "Layout"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Creates no InsideGUICall, which is the condition under test. As a TEST_F it has no parameter, so
// GetParam must not be called here.
TEST_F(TextEntryScriptTest, OutsideAGUICallTheEntryRaisesTheContextError)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GUIFoundationScripts", "TextEntryChecks", "OutsideCall"));
}
} // namespace
