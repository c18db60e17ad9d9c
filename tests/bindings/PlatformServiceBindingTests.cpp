// The platform-service bodies seen from the runtime: Game Center over its emulation (the script
// calls recorded at the bodies' one call seam, frames stood in for by the end-of-frame flush),
// notifications with their property-list conversions, ads, movies and user authorization.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Host/app/Device.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Views.h"
#include "Host/media/AdViews.h"
#include "Host/media/MoviePlayer.h"
#include "Host/services/GameCenterEmulation.h"
#include "Host/services/NotificationServices.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/platform/GameCenterCallbacks.h"
#include "Runtime/player/UserAuthorization.h"
#include "Runtime/serialize/AsyncOperation.h"
#include "Runtime/textures/Texture2D.h"
#include "bindings/BindingRegistration.h"
#include "bindings/DeviceBindingServices.h"
#include "bindings/GameCenterBindings.h"
#include "bindings/NotificationBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// A body of the registration table by script name.
template <class F> F* BodyOf(const char* scriptName)
{
    int count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(table[i].scriptName, scriptName) == 0)
            return reinterpret_cast<F*>(const_cast<void*>(table[i].body));
    ADD_FAILURE() << "no body " << scriptName;
    return nullptr;
}

#define GC_PLATFORM "VeltoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
#define GC_BOARD "VeltoEngine.SocialPlatforms.GameCenter.GcLeaderboard::"

MonoClass* EngineClass(const char* nameSpace, const char* name)
{
    return GetScriptingEngineClassInNamespace(nameSpace, name);
}

MonoString* Text(const char* text)
{
    return ScriptingStringNew(text);
}

std::string FieldText(MonoClass* klass, void* data, const char* field)
{
    MonoClassField* found = mono_class_get_field_from_name(klass, field);
    MonoString* value = nullptr;
    std::memcpy(&value, static_cast<char*>(data) + mono_field_get_offset(found) - sizeof(MonoObject), sizeof(value));
    return value != nullptr ? ScriptingStringToStdString(value) : "null";
}

// The script calls in order: "Name(int)", "Name()", "SetFriends(alias,i)", "Name[n]" for arrays.
std::vector<std::string> s_Calls;
std::thread::id s_MainThread;
bool s_CallOffMainThread = false;

void RecordCall(MonoMethod*, MonoObject* target, void** arguments, const char* methodName)
{
    if (std::this_thread::get_id() != s_MainThread)
        s_CallOffMainThread = true;
    const std::string name = methodName;
    std::string text = name;
    if (arguments == nullptr)
        text += "()";
    else if (name == "SetFriends" || name == "SetUser")
        text += "(" + FieldText(EngineClass("VeltoEngine.SocialPlatforms.GameCenter", "GcUserProfileData"), arguments[0],
                                "userName") +
                "," + std::to_string(*static_cast<int*>(arguments[1])) + ")";
    else if (name == "SetFriendImage" || name == "SetUserImage" || name == "SetAchievementDescriptionImage")
        text += "(image," + std::to_string(*static_cast<int*>(arguments[1])) + ")";
    else if (name == "AchievementCallbackWrapper" || name == "ScoreLoaderCallbackWrapper" || name == "SetScores")
        text += "[" + std::to_string(ScriptingArrayLength(static_cast<MonoArray*>(arguments[0]))) + "]";
    else if (name == "SetAchievementDescription")
        text += "(" + FieldText(EngineClass("VeltoEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData"),
                                arguments[0], "m_Title") +
                ")";
    else if (name == "SetLocalScore")
        text += "(local)";
    else if (name == "SetMaxRange")
        text += "(" + std::to_string(*static_cast<uint32_t*>(mono_object_unbox(static_cast<MonoObject*>(arguments[0])))) +
                ")";
    else if (name == "SetTitle")
        text += "(" + ScriptingStringToStdString(static_cast<MonoString*>(arguments[0])) + ")";
    else
        text += "(" + std::to_string(*static_cast<int*>(arguments[0])) + ")";
    if (target != nullptr)
        text = "board." + text;
    s_Calls.push_back(text);
}

class GameCenterBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mono_test::EnsureScriptingRuntime());
        mono_test::GetLoadedMonoManager();
        char pattern[] = "/tmp/velto-gamecenter-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        s_Calls.clear();
        s_MainThread = std::this_thread::get_id();
        s_CallOffMainThread = false;
        ResetGameCenterBindingState();
        ClearGameCenterCallbacks();
        InstallGameCenterBindings();
        SetGameCenterScriptCallHook(&RecordCall);
    }
    void TearDown() override
    {
        SetGameCenterScriptCallHook(nullptr);
        ClearGameCenterCallbacks();
        ResetGameCenterBindingState();
        GameCenterEmulation::Shared().Reset();
        std::remove(StatePath().c_str());
        rmdir(m_Folder.c_str());
        EXPECT_FALSE(s_CallOffMainThread);
    }

    std::string StatePath() const { return m_Folder + "/GameCenter.plist"; }

    // The state file: the body of the top-level dictionary.
    void LoadState(const std::string& entries)
    {
        std::ofstream(StatePath()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   << entries << "</dict></plist>\n";
        ASSERT_TRUE(GameCenterEmulation::Shared().Load(StatePath()));
    }

    // One frame's end: completions, then at most one signal.
    void Frame() { FlushGameCenterCallbacks(); }
    std::vector<std::string> Frames(int count)
    {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i)
        {
            s_Calls.clear();
            Frame();
            std::string joined;
            for (const std::string& call : s_Calls)
                joined += (joined.empty() ? "" : " ") + call;
            seen.push_back(joined);
        }
        return seen;
    }

    void SignIn()
    {
        BodyOf<void()>(GC_PLATFORM "Internal_Authenticate")();
        Frames(3);
        ASSERT_TRUE(GameCenterEmulation::Shared().IsAuthenticated());
        s_Calls.clear();
    }

    std::string m_Folder;
};

const char kPlayers[] =
    "<key>localPlayer</key><dict><key>playerID</key><string>G:1</string><key>alias</key><string>Me</string>"
    "<key>photo</key><true/></dict>"
    "<key>friends</key><array><string>G:2</string><string>G:3</string></array>"
    "<key>players</key><array>"
    "<dict><key>playerID</key><string>G:2</string><key>alias</key><string>Ann</string></dict>"
    "<dict><key>playerID</key><string>G:3</string><key>alias</key><string>Bob</string></dict></array>";

TEST_F(GameCenterBindingTest, UnavailableServiceAnswersAuthenticationAtOnceAndFriendsWithZero)
{
    LoadState("<key>available</key><false/>");
    BodyOf<void()>(GC_PLATFORM "Internal_Authenticate")();
    // Before the call returns, without a frame.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"AuthenticateCallbackWrapper(0)"}));
    BodyOf<void()>(GC_PLATFORM "Internal_LoadFriends")();
    EXPECT_EQ(s_Calls.back(), "FriendsCallbackWrapper(0)");
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 0);
    EXPECT_EQ(BodyOf<MonoBoolean()>(GC_PLATFORM "Internal_Authenticated")(), 0);
    EXPECT_EQ(ScriptingStringToStdString(BodyOf<MonoString*()>(GC_PLATFORM "Internal_UserName")()), "");
}

TEST_F(GameCenterBindingTest, SignInQueuesItsSignalAndCompletesOnTheMainThreadOnly)
{
    LoadState(kPlayers);
    BodyOf<void()>(GC_PLATFORM "Internal_Authenticate")();
    EXPECT_TRUE(s_Calls.empty());
    // Frame 1 signs in and asks for the photo, frame 2 answers it and delivers the signal.
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"", "AuthenticateCallbackWrapper(1)"}));
    EXPECT_EQ(BodyOf<MonoBoolean()>(GC_PLATFORM "Internal_Authenticated")(), 1);
    EXPECT_EQ(ScriptingStringToStdString(BodyOf<MonoString*()>(GC_PLATFORM "Internal_UserName")()), "Me");
    EXPECT_EQ(ScriptingStringToStdString(BodyOf<MonoString*()>(GC_PLATFORM "Internal_UserID")()), "G:1");
    // Signed in: the answer is at once.
    BodyOf<void()>(GC_PLATFORM "Internal_Authenticate")();
    EXPECT_EQ(s_Calls.back(), "AuthenticateCallbackWrapper(1)");
}

TEST_F(GameCenterBindingTest, ThreeSignalsOfOneFrameReachScriptsInThreeFramesOldestFirst)
{
    LoadState(kPlayers);
    QueueGameCenterCallback("ScoreCallbackWrapper", 1);
    QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    QueueGameCenterCallback("ProgressCallbackWrapper", 0);
    EXPECT_EQ(Frames(4), (std::vector<std::string>{"ScoreCallbackWrapper(1)", "TriggerUsersCallbackWrapper()",
                                                   "ProgressCallbackWrapper(0)", ""}));
}

// A script that queues a signal from inside a delivered one does not wait on the queue.
void QueueFromInsideTheCall(MonoMethod*, MonoObject*, void**, const char* methodName)
{
    s_Calls.push_back(methodName);
    if (std::string(methodName) == "First")
        QueueGameCenterCallback("Second");
}

TEST_F(GameCenterBindingTest, ASignalQueuedDuringADeliveredCallWaitsForTheNextFrame)
{
    LoadState("");
    SetGameCenterScriptCallHook(&QueueFromInsideTheCall);
    QueueGameCenterCallback("First");
    Frame();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"First"}));
    Frame();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"First", "Second"}));
}

TEST_F(GameCenterBindingTest, FriendsArriveWithPhotosThenOneFinalSignal)
{
    LoadState(kPlayers);
    SignIn();
    BodyOf<void()>(GC_PLATFORM "Internal_LoadFriends")();
    const std::vector<std::string> frames = Frames(5);
    EXPECT_EQ(frames[0], "");
    EXPECT_EQ(frames[1], "ClearFriends(2) SetFriends(Ann,0) SetFriends(Bob,1)");
    // The last photo queues the signal, which the same frame's step delivers.
    EXPECT_EQ(frames[2], "SetFriendImage(image,0) SetFriendImage(image,1) TriggerFriendsCallbackWrapper(1)");
    EXPECT_EQ(frames[3], "");
}

TEST_F(GameCenterBindingTest, NoFriendsClearsWithZeroThenTriggers)
{
    LoadState("");
    SignIn();
    BodyOf<void()>(GC_PLATFORM "Internal_LoadFriends")();
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"ClearFriends(0) TriggerFriendsCallbackWrapper(1)", ""}));
    // Users: an empty id list queues the signal at once.
    s_Calls.clear();
    LoadState(kPlayers);
    SignIn();
    BodyOf<void(MonoArray*)>(GC_PLATFORM "Internal_LoadUsers")(NewScriptingArray(mono_get_string_class(), 0));
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 1);
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"TriggerUsersCallbackWrapper()"}));
}

TEST_F(GameCenterBindingTest, ProgressReportsOncePerRaiseAndNeverTwice)
{
    LoadState(kPlayers);
    SignIn();
    auto report = BodyOf<void(MonoString*, double)>(GC_PLATFORM "Internal_ReportProgress");
    GameCenterEmulation& service = GameCenterEmulation::Shared();
    const int before = service.GetReportCount();
    struct Step
    {
        double percent;
        int reports;
        const char* signal;
    };
    // 50 for a new one reports; 50 again and 40 send nothing; 60 and 100 report; anything after
    // 100 sends nothing.
    const Step steps[] = {{50.0, 1, "ProgressCallbackWrapper(1)"}, {50.0, 0, "ProgressCallbackWrapper(0)"},
                          {40.0, 0, "ProgressCallbackWrapper(0)"}, {60.0, 1, "ProgressCallbackWrapper(1)"},
                          {100.0, 1, "ProgressCallbackWrapper(1)"}, {120.0, 0, "ProgressCallbackWrapper(0)"}};
    int expectedReports = before;
    for (const Step& step : steps)
    {
        report(Text("first"), step.percent);
        const std::vector<std::string> frames = Frames(4);
        expectedReports += step.reports;
        EXPECT_EQ(service.GetReportCount(), expectedReports) << step.percent;
        // Exactly one signal per report.
        int signals = 0;
        for (const std::string& frame : frames)
            if (!frame.empty())
            {
                ++signals;
                EXPECT_EQ(frame, step.signal) << step.percent;
            }
        EXPECT_EQ(signals, 1) << step.percent;
    }
    // The service kept the progress, in its file.
    std::ifstream file(StatePath());
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("<string>first</string>"), std::string::npos);
}

TEST_F(GameCenterBindingTest, ScoresReportLoadAndFillALeaderboardThatSurvivesDispose)
{
    LoadState(std::string(kPlayers) +
              "<key>leaderboards</key><array><dict><key>category</key><string>board</string><key>title</key>"
              "<string>High</string><key>scores</key><array><dict><key>playerID</key><string>G:2</string>"
              "<key>value</key><integer>3000000000</integer></dict></array></dict></array>");
    SignIn();
    BodyOf<void(int64_t, MonoString*)>(GC_PLATFORM "Internal_ReportScore")(5000000000LL, Text("board"));
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"ScoreCallbackWrapper(1)"}));

    MonoClass* boardClass = EngineClass("VeltoEngine.SocialPlatforms.GameCenter", "GcLeaderboard");
    ASSERT_NE(boardClass, nullptr);
    MonoObject* board = mono_object_new(mono_domain_get(), boardClass);
    BodyOf<void(MonoObject*, MonoString*, int, int, int, int)>(GC_BOARD "Internal_LoadScores")(board, Text("board"), 1,
                                                                                              10, 0, 2);
    EXPECT_EQ(BodyOf<MonoBoolean(MonoObject*)>(GC_BOARD "Loading")(board), 1);
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"board.SetScores[2] board.SetLocalScore(local) board.SetMaxRange(2) "
                                                   "board.SetTitle(High) LeaderboardCallbackWrapper(1)",
                                                   ""}));
    EXPECT_EQ(BodyOf<MonoBoolean(MonoObject*)>(GC_BOARD "Loading")(board), 0);

    // Disposed while loading: the completion neither calls the object nor uses a freed record.
    BodyOf<void(MonoObject*, MonoString*, int, int, int, int)>(GC_BOARD "Internal_LoadScores")(board, Text("board"), 1,
                                                                                              10, 0, 2);
    BodyOf<void(MonoObject*)>(GC_BOARD "Dispose")(board);
    EXPECT_EQ(BodyOf<MonoBoolean(MonoObject*)>(GC_BOARD "Loading")(board), 0);
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"", ""}));
    BodyOf<void(MonoObject*)>(GC_BOARD "Dispose")(board);

    // The platform's own load: the local player's top score only.
    BodyOf<void(MonoString*)>(GC_PLATFORM "Internal_LoadScores")(Text("board"));
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"ScoreLoaderCallbackWrapper[1]"}));
}

TEST_F(GameCenterBindingTest, AchievementsAndDescriptionsLoadWithTheirImages)
{
    LoadState(std::string(kPlayers) +
              "<key>achievements</key><array><dict><key>identifier</key><string>a</string><key>percentComplete</key>"
              "<real>100</real></dict></array><key>achievementDescriptions</key><array><dict><key>identifier</key>"
              "<string>a</string><key>title</key><string>First</string><key>image</key><true/></dict></array>");
    SignIn();
    BodyOf<void()>(GC_PLATFORM "Internal_LoadAchievements")();
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"AchievementCallbackWrapper[1]"}));
    BodyOf<void()>(GC_PLATFORM "Internal_LoadAchievementDescriptions")();
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"ClearAchievementDescriptions(1) SetAchievementDescription(First)",
                                                   "SetAchievementDescriptionImage(image,0) "
                                                   "TriggerAchievementDescriptionCallback()"}));
    // The cache came from the load: a report at 100 sends nothing.
    BodyOf<void(MonoString*, double)>(GC_PLATFORM "Internal_ReportProgress")(Text("a"), 100.0);
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"ProgressCallbackWrapper(0)"}));
}

TEST_F(GameCenterBindingTest, UserImageBeforeSignInIsAFreshPlaceholderEachTime)
{
    LoadState(kPlayers);
    auto image = BodyOf<MonoObject*()>(GC_PLATFORM "Internal_UserImage");
    MonoObject* first = image();
    MonoObject* second = image();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    Texture2D* texture = ScriptingObjectToObjectOf<Texture2D>(first);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 76);
    EXPECT_EQ(texture->GetDataHeight(), 76);
}
} // namespace
