// The permission dialog, the collection surrogates, the exception hook and the marker classes run
// as script code (GUIFoundationScripts.AuthorizationChecks), with the screen size and the pending
// request set natively; the manager's state and the log are checked here. Also the manager's rule
// that only the first reply to a request counts, and earlier names of script fields in content.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Host/app/Device.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/player/UserAuthorization.h"
#include "Runtime/serialize/AsyncOperation.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "bindings/DiagnosticBindings.h"
#include "bindings/ScreenBindings.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
const char kTooSmall[] = "The screen is too small for the permission dialog";
const char kIgnored[] = "ReplyToUserAuthorizationRequest: no request is pending, the reply is ignored.";

class FixedScreen : public IScreenBindingServices
{
public:
    FixedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() override { return m_Width; }
    int GetHeight() override { return m_Height; }

private:
    int m_Width, m_Height;
};

// A user who has allowed nothing yet, and no request.
class AuthorizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        GetDeviceSettings().grantedCaptureModes = 0;
        GetUserAuthorizationManager().Reset();
    }
    void TearDown() override
    {
        if (m_Pending != nullptr)
            m_Pending->Release();
        SetScreenBindingServices(nullptr);
        ResetDeviceSettings();
        GetUserAuthorizationManager().Reset();
    }
    void Request(int mode) { m_Pending = GetUserAuthorizationManager().RequestUserAuthorization(mode); }
    // Inside a GUI call, as the GUI manager runs a behaviour's OnGUI.
    std::vector<std::string> RunGroup(const char* group)
    {
        GUIState& state = GetGUIState();
        const int depth = state.onGUIDepth;
        state.onGUIDepth = 1;
        std::vector<std::string> rows =
            mono_test::RunManagedCheckGroup("GUIFoundationScripts", "AuthorizationChecks", group);
        state.onGUIDepth = depth;
        return rows;
    }
    AsyncOperation* m_Pending = nullptr;
};

// Only the first reply to a request counts: a second one, or one with nothing pending, changes
// nothing and says so.
TEST_F(AuthorizationTest, OneReplyPerPendingRequest)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    const struct
    {
        bool first, second;
        int granted;
    } cases[] = {{false, true, 0}, {true, false, 1}, {true, true, 1}};
    for (const auto& c : cases)
    {
        manager.Reset();
        Request(1);
        ASSERT_TRUE(manager.HasPendingRequest());
        mono_test::MonoLogCapture log;
        manager.ReplyToUserAuthorizationRequest(c.first);
        EXPECT_TRUE(m_Pending->IsDone());
        EXPECT_EQ(log.CountConsole(kIgnored), 0);
        manager.ReplyToUserAuthorizationRequest(c.second, true);
        EXPECT_EQ(manager.GetGrantedModes(), c.granted) << c.first << c.second;
        EXPECT_EQ(log.CountLog(kLogTypeWarning, kIgnored), 1) << log.console();
        m_Pending->Release();
        m_Pending = nullptr;
    }
    // The next request gets its own reply.
    Request(2);
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(manager.GetGrantedModes(), 3);
}

// Start on a screen under 385 x 155 denies at once (not remembered) with one error; on a large one
// it only places the window in the middle and the request stays pending.
TEST_F(AuthorizationTest, DialogStartDeniesOnATooSmallScreen)
{
    const struct
    {
        int width, height;
        bool denied;
    } cases[] = {{320, 480, true}, {600, 154, true}, {600, 800, false}, {385, 155, false}};
    for (const auto& c : cases)
    {
        GetUserAuthorizationManager().Reset();
        if (m_Pending != nullptr)
            m_Pending->Release();
        Request(1);
        FixedScreen screen(c.width, c.height);
        SetScreenBindingServices(&screen);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(RunGroup("DialogStart"));
        SetScreenBindingServices(nullptr);
        EXPECT_EQ(log.CountLog(kLogTypeError, kTooSmall), c.denied ? 1 : 0) << c.width << "x" << c.height;
        EXPECT_EQ(GetUserAuthorizationManager().HasPendingRequest(), !c.denied);
        EXPECT_EQ(m_Pending->IsDone(), c.denied);
        EXPECT_EQ(GetUserAuthorizationManager().GetGrantedModes(), 0);
    }
}

// The window function's layout for each request mode: modes 1 to 3 ask with a message and three
// buttons, any other (0: nothing pending, 4: no such device) shows the icon alone.
TEST_F(AuthorizationTest, DialogWindowShowsButtonsOnlyForCameraAndMicrophone)
{
    for (int mode : {0, 1, 2, 3, 4})
    {
        GetUserAuthorizationManager().Reset();
        if (m_Pending != nullptr)
            m_Pending->Release();
        m_Pending = nullptr;
        if (mode != 0)
            Request(mode);
        EXPECT_EQ(GetUserAuthorizationManager().GetUserAuthorizationRequestMode(), mode);
        mono_test::ExpectAllChecksPass(RunGroup("DialogWindow"));
    }
}

TEST(CollectionSurrogateScripts, ListsAndDictionariesGoThroughTheFormatter)
{
    mono_test::GetLoadedMonoManager();
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GUIFoundationScripts", "AuthorizationChecks", "Surrogates"));
}

TEST(ScriptMarkerClasses, ValuesTextsAndStack)
{
    mono_test::GetLoadedMonoManager();
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GUIFoundationScripts", "AuthorizationChecks", "Markers"));
}

// On a script thread the handler returns after the native handler: a thrown non-exception skips
// the log, an exception is logged with its inner one; the native handler sees both.
TEST(UnhandledExceptionHook, EveryFaultReachesTheNativeHandler)
{
    mono_test::GetLoadedMonoManager();
    mono_test::MonoLogCapture log;
    const int before = GetNativeUnhandledExceptionCount();
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GUIFoundationScripts", "AuthorizationChecks", "ExceptionHook"));
    EXPECT_EQ(GetNativeUnhandledExceptionCount() - before, 2);
    EXPECT_EQ(log.CountConsole("Unhandled Exception: System.InvalidOperationException: outer fault"), 1)
        << log.console();
    EXPECT_EQ(log.CountConsole("Inner Exception: System.ArgumentException: inner fault"), 1) << log.console();
    EXPECT_EQ(log.CountConsole("not an exception"), 0) << log.console();
}

// A content record may give a script field under a name its FormerlySerializedAs attributes list.
TEST(ScriptFieldPreviousNames, ContentGivenUnderAnEarlierNameFillsTheField)
{
    mono_test::GetLoadedMonoManager();
    const struct
    {
        const char* given;
        bool builds;
        float velocity;
    } cases[] = {{"velocity = 1.5", true, 1.5F},
                 {"speed = 2.5", true, 2.5F},
                 {"pace = 3.5", true, 3.5F},
                 {"tempo = 4.5", false, 0.0F}};
    for (const auto& c : cases)
    {
        const std::string scene = std::string("MonoScript 1 {\n"
                                              "    m_Name = \"RenamedFields\"\n"
                                              "    m_ClassName = \"RenamedFields\"\n"
                                              "    m_Namespace = \"FieldScripts\"\n"
                                              "    m_AssemblyName = \"FieldScripts.dll\"\n"
                                              "}\n"
                                              "MonoBehaviour 4 {\n"
                                              "    m_Enabled = 1\n"
                                              "    m_Script = @1\n"
                                              "    count = 7\n"
                                              "    ") +
                                  c.given + "\n}\n";
        ContentBuilder builder;
        builder.AddText("level", scene, "level.records");
        const bool built = builder.Build();
        ASSERT_EQ(built, c.builds) << c.given << ": "
                                   << (builder.GetErrors().empty() ? "" : builder.GetErrors().front());
        if (!built)
        {
            ASSERT_FALSE(builder.GetErrors().empty());
            EXPECT_NE(builder.GetErrors().front().find("tempo"), std::string::npos)
                << builder.GetErrors().front();
            continue;
        }
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(builder.FindObject("level", 4));
        ASSERT_NE(behaviour, nullptr);
        MonoObject* instance = behaviour->GetInstance();
        ASSERT_NE(instance, nullptr);
        MonoClass* klass = mono_object_get_class(instance);
        float velocity = 0.0F;
        int32_t count = 0;
        mono_field_get_value(instance, mono_class_get_field_from_name(klass, "velocity"), &velocity);
        mono_field_get_value(instance, mono_class_get_field_from_name(klass, "count"), &count);
        EXPECT_FLOAT_EQ(velocity, c.velocity) << c.given;
        EXPECT_EQ(count, 7);
    }
}
} // namespace
