// The platform-service bodies seen from the runtime: Game Center over its emulation (the script
// calls recorded at the bodies' one call seam, frames stood in for by the end-of-frame flush),
// notifications with their property-list conversions, ads, movies and user authorization.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <unistd.h>

#include <algorithm>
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
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/input/PlatformInput.h"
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
#include "bindings/MainThreadRelease.h"
#include "bindings/NotificationBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/support/TempRoot.h"

namespace
{
// A body of the registration table by script name.
template <class F> F* BodyOf(const char* scriptName)
{
    // Searches the table by the full script name, class and method included. The cast cannot check
    // F: it has to repeat the body's real signature, or the call goes wrong. An unknown name fails
    // the test and gives null.
    int count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(table[i].scriptName, scriptName) == 0)
            return reinterpret_cast<F*>(const_cast<void*>(table[i].body));
    ADD_FAILURE() << "no body " << scriptName;
    return nullptr;
}

// These prefixes join with the literal that follows them, so GC_PLATFORM "Internal_Authenticate"
// is one complete table name at compile time.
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

// Reads a string field out of an unboxed struct. The runtime's field offsets count the object
// header, which data does not have, so the header size is subtracted: with a 16-byte header,
// offset 24 is byte 8 of data. A null string reads as "null".
std::string FieldText(MonoClass* klass, void* data, const char* field)
{
    MonoClassField* found = mono_class_get_field_from_name(klass, field);
    MonoString* value = nullptr;
    std::memcpy(&value, static_cast<char*>(data) + mono_field_get_offset(found) - sizeof(MonoObject),
                sizeof(value));
    return value != nullptr ? ScriptingStringToStdString(value) : "null";
}

// The script calls in order: "Name(int)", "Name()", "SetFriends(alias,i)", "Name[n]" for arrays.
std::vector<std::string> s_Calls;
// Set by SetUp to the thread running the test and compared in RecordCall.
std::thread::id s_MainThread;
bool s_CallOffMainThread = false;

// Stands in for the script call and writes it down as text. The name decides how arguments are
// read: value types arrive as pointers to the value, strings and arrays as the objects themselves.
// The last branch takes the first argument for an int, so a callback with any other first argument
// needs a branch of its own before it.
void RecordCall(MonoMethod*, MonoObject* target, void** arguments, const char* methodName)
{
    // Only sets a flag, because the call may come from another thread; TearDown turns it into a
    // failure on the test's own thread.
    if (std::this_thread::get_id() != s_MainThread)
        s_CallOffMainThread = true;
    const std::string name = methodName;
    std::string text = name;
    if (arguments == nullptr)
        text += "()";
    else if (name == "SetFriends" || name == "SetUser")
        text += "(" +
                FieldText(EngineClass("VeltoEngine.SocialPlatforms.GameCenter", "GcUserProfileData"),
                          arguments[0], "userName") +
                "," + std::to_string(*static_cast<int*>(arguments[1])) + ")";
    else if (name == "SetFriendImage" || name == "SetUserImage" || name == "SetAchievementDescriptionImage")
        text += "(image," + std::to_string(*static_cast<int*>(arguments[1])) + ")";
    else if (name == "AchievementCallbackWrapper" || name == "ScoreLoaderCallbackWrapper" ||
             name == "SetScores")
        text += "[" + std::to_string(ScriptingArrayLength(static_cast<MonoArray*>(arguments[0]))) + "]";
    else if (name == "SetAchievementDescription")
        text +=
            "(" +
            FieldText(EngineClass("VeltoEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData"),
                      arguments[0], "m_Title") +
            ")";
    else if (name == "SetLocalScore")
        text += "(local)";
    else if (name == "SetMaxRange")
        text += "(" + std::to_string(*static_cast<uint32_t*>(arguments[0])) + ")";
    else if (name == "SetTitle")
        text += "(" + ScriptingStringToStdString(static_cast<MonoString*>(arguments[0])) + ")";
    else
        text += "(" + std::to_string(*static_cast<int*>(arguments[0])) + ")";
    // A target means a call on an instance, which here is a leaderboard; static callbacks have
    // none and keep the bare name.
    if (target != nullptr)
        text = "board." + text;
    s_Calls.push_back(text);
}

// Runs the Game Center bodies over the emulation with no real script receiving the results. A test
// loads a state file, calls bodies from the table, steps frames by hand and compares the calls
// RecordCall noted down.
class GameCenterBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mono_test::EnsureScriptingRuntime());
        mono_test::GetLoadedMonoManager();
        test_support::TempName pattern("velto-gamecenter-XXXXXX");
        // Replaces the X characters in the buffer itself, so the pattern holds the real folder
        // name afterwards.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        s_Calls.clear();
        s_MainThread = std::this_thread::get_id();
        s_CallOffMainThread = false;
        // State left by an earlier test goes first; only then are the bindings installed and the
        // recorder hooked in, so nothing old reaches the new record.
        ResetGameCenterBindingState();
        ClearGameCenterCallbacks();
        InstallGameCenterBindings();
        SetGameCenterScriptCallHook(&RecordCall);
        // Remembers the textures that existed before the test, so TearDown can tell which ones the
        // test made.
        m_TexturesBefore = TextureIDs();
    }
    void TearDown() override
    {
        // The hook goes first, so nothing the clean-up does is recorded.
        SetGameCenterScriptCallHook(nullptr);
        ClearGameCenterCallbacks();
        ResetGameCenterBindingState();
        GameCenterEmulation::Shared().Reset();
        // The photos and placeholders handed to scripts go with the test that asked for them.
        for (int instanceID : TextureIDs())
        {
            if (std::find(m_TexturesBefore.begin(), m_TexturesBefore.end(), instanceID) ==
                m_TexturesBefore.end())
                DestroyObjectByInstanceID(instanceID);
        }
        // The file has to go before its folder, since rmdir removes empty folders only.
        std::remove(StatePath().c_str());
        rmdir(m_Folder.c_str());
        EXPECT_FALSE(s_CallOffMainThread);
    }

    std::string StatePath() const { return m_Folder + "/GameCenter.plist"; }

    // Gives instance ids and not pointers, so the list taken in SetUp can still be compared after
    // some of those textures are gone.
    static std::vector<int> TextureIDs()
    {
        DynamicArray<int> ids;
        Object::FindAllDerivedObjects(Texture2D::GetClassIDStatic(), &ids, false);
        return std::vector<int>(ids.begin(), ids.end());
    }

    // The state file: the body of the top-level dictionary.
    void LoadState(const std::string& entries)
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so
        // Load reads a complete file.
        std::ofstream(StatePath())
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries
            << "</dict></plist>\n";
        ASSERT_TRUE(GameCenterEmulation::Shared().Load(StatePath()));
    }

    // One frame's end: completions, then at most one signal.
    void Frame() { FlushGameCenterCallbacks(); }
    // Steps the given number of frames and returns one text for each, its calls joined by spaces,
    // or an empty text for a quiet frame. The record is cleared before each step, so calls a body
    // made at once are lost unless the test reads them first.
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

    // Signs in and uses up the signal that follows. With kPlayers that signal comes in the second
    // frame, so three frames leave the queue empty and the test starts from a clean record.
    void SignIn()
    {
        BodyOf<void()>(GC_PLATFORM "Internal_Authenticate")();
        Frames(3);
        ASSERT_TRUE(GameCenterEmulation::Shared().IsAuthenticated());
        s_Calls.clear();
    }

    std::string m_Folder;
    std::vector<int> m_TexturesBefore;
};

// The signed-in player G:1 with a photo and two friends. Friends are listed by id only; their
// aliases come from the separate players list, which is why loading them takes more than one step.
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
    // Also answered directly, as the empty queue two lines on confirms. The 0 stands for failure.
    BodyOf<void()>(GC_PLATFORM "Internal_LoadFriends")();
    EXPECT_EQ(s_Calls.back(), "TriggerFriendsCallbackWrapper(0)");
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
    // The emulation is signed in now, so the getters answer from the local player's entry in the
    // state.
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
    // Queued together before any frame has run. The queue gives out one signal per frame in the
    // order of arrival, so three take three frames, and the fourth shows that none is left.
    QueueGameCenterCallback("ScoreCallbackWrapper", 1);
    QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    QueueGameCenterCallback("ProgressCallbackWrapper", 0);
    EXPECT_EQ(Frames(4), (std::vector<std::string>{"ScoreCallbackWrapper(1)", "TriggerUsersCallbackWrapper()",
                                                   "ProgressCallbackWrapper(0)", ""}));
}

// A script that queues a signal from inside a delivered one does not wait on the queue.
void QueueFromInsideTheCall(MonoMethod*, MonoObject*, void**, const char* methodName)
{
    // Notes the bare name without arguments, unlike RecordCall. Only "First" queues another
    // signal, so the chain ends after "Second".
    s_Calls.push_back(methodName);
    if (std::string(methodName) == "First")
        QueueGameCenterCallback("Second");
}

TEST_F(GameCenterBindingTest, ASignalQueuedDuringADeliveredCallWaitsForTheNextFrame)
{
    LoadState("");
    // Takes the place of the recorder SetUp installed; TearDown removes whichever hook is set.
    SetGameCenterScriptCallHook(&QueueFromInsideTheCall);
    QueueGameCenterCallback("First");
    // Uses Frame and not Frames, because Frames would clear the record and the test compares the
    // growing list.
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
    // The load takes three steps. The first frame fetches without calling scripts, the second
    // delivers the count and the aliases by index, the third the photos.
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
    // With nobody to look up and no photos to wait for, the clearing and the signal fall into the
    // same frame.
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"ClearFriends(0) TriggerFriendsCallbackWrapper(1)", ""}));
    // Users: an empty id list queues the signal at once.
    s_Calls.clear();
    // Loads a new state for the second half, so the player has to sign in again.
    LoadState(kPlayers);
    SignIn();
    // An array of length zero, not null: there is nothing to ask the service for, yet the script
    // still has to be told that the load is over.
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
    // Taken after signing in, so only the reports caused by the steps are counted.
    const int before = service.GetReportCount();
    // One call: the percentage given, how many reports it adds at the service, and the signal the
    // script must get. A call that sends nothing still signals, with 0.
    struct Step
    {
        double percent;
        int reports;
        const char* signal;
    };
    // 50 for a new one reports; 50 again and 40 send nothing; 60 and 100 report; anything after
    // 100 sends nothing.
    const Step steps[] = {{50.0, 1, "ProgressCallbackWrapper(1)"},  {50.0, 0, "ProgressCallbackWrapper(0)"},
                          {40.0, 0, "ProgressCallbackWrapper(0)"},  {60.0, 1, "ProgressCallbackWrapper(1)"},
                          {100.0, 1, "ProgressCallbackWrapper(1)"}, {120.0, 0, "ProgressCallbackWrapper(0)"}};
    // A running total, so a late report from an earlier step would make a later comparison fail.
    int expectedReports = before;
    for (const Step& step : steps)
    {
        // The same achievement is used in all the steps, and each builds on the progress the ones
        // before it left: 40 is refused only because 50 is already known. The order of the table
        // matters.
        report(Text("first"), step.percent);
        // Four frames are more than one report needs, so a second, delayed signal would be seen
        // here too.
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
    // Reads the whole file at once. The state loaded above has no achievements, so the identifier
    // can only have come from the reports.
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("<string>first</string>"), std::string::npos);
}

TEST_F(GameCenterBindingTest, ScoresReportLoadAndFillALeaderboardThatSurvivesDispose)
{
    // The board begins with one score, from G:2. Its value of 3000000000 is above 2147483647, the
    // largest signed 32-bit number, so a value cut to 32 bits on the way would show.
    LoadState(std::string(kPlayers) +
              "<key>leaderboards</key><array><dict><key>category</key><string>board</string><key>title</key>"
              "<string>High</string><key>scores</key><array><dict><key>playerID</key><string>G:2</string>"
              "<key>value</key><integer>3000000000</integer><key>date</key><integer>1393675200</integer>"
              "</dict></array></dict></array>");
    SignIn();
    mono_test::MonoLogCapture log;
    // The local player's 5000000000 does not fit into 32 bits at all and beats the stored score,
    // which puts G:1 at rank 0 in the log lines below.
    BodyOf<void(int64_t, MonoString*)>(GC_PLATFORM "Internal_ReportScore")(5000000000LL, Text("board"));
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"ScoreCallbackWrapper(1)"}));

    MonoClass* boardClass = EngineClass("VeltoEngine.SocialPlatforms.GameCenter", "GcLeaderboard");
    ASSERT_NE(boardClass, nullptr);
    // Allocated without running a constructor; the load body alone has to make the object usable.
    MonoObject* board = mono_object_new(mono_domain_get(), boardClass);
    BodyOf<void(MonoObject*, MonoString*, int, int, int, int)>(GC_BOARD "Internal_LoadScores")(
        board, Text("board"), 1, 10, 0, 2);
    EXPECT_EQ(BodyOf<MonoBoolean(MonoObject*)>(GC_BOARD "Loading")(board), 1);
    // Two scores: the stored one and the one just reported. The results go to the board object,
    // hence the prefix, and the closing callback is static. One frame brings everything and the
    // second proves that nothing follows.
    EXPECT_EQ(Frames(2),
              (std::vector<std::string>{"board.SetScores[2] board.SetLocalScore(local) board.SetMaxRange(2) "
                                        "board.SetTitle(High) LeaderboardCallbackWrapper(1)",
                                        ""}));
    EXPECT_EQ(BodyOf<MonoBoolean(MonoObject*)>(GC_BOARD "Loading")(board), 0);
    // One line per score: rank order, player, formatted value and date.
    EXPECT_EQ(log.CountConsole("Nr 0: G:1 - 5000000000 - "), 1) << log.console();
    EXPECT_EQ(log.CountConsole("Nr 1: G:2 - 3000000000 - 2014-03-01 12:00:00 +0000\n"), 1) << log.console();

    // Disposed while loading: the completion neither calls the object nor uses a freed record.
    BodyOf<void(MonoObject*, MonoString*, int, int, int, int)>(GC_BOARD "Internal_LoadScores")(
        board, Text("board"), 1, 10, 0, 2);
    // The load is still open at this point, so its completion comes after the object has let go of
    // its record.
    BodyOf<void(MonoObject*)>(GC_BOARD "Dispose")(board);
    EXPECT_EQ(BodyOf<MonoBoolean(MonoObject*)>(GC_BOARD "Loading")(board), 0);
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"", ""}));
    // A second Dispose has nothing left to release and has to pass quietly.
    BodyOf<void(MonoObject*)>(GC_BOARD "Dispose")(board);

    // The platform's own load: the local player's top score only.
    BodyOf<void(MonoString*)>(GC_PLATFORM "Internal_LoadScores")(Text("board"));
    // The array holds one score although the board has two.
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"ScoreLoaderCallbackWrapper[1]"}));
}

TEST_F(GameCenterBindingTest, AchievementsAndDescriptionsLoadWithTheirImages)
{
    // Achievement a is complete and dated, b is at 40 percent and has no date. Only a has a
    // description, and that one has an image.
    LoadState(
        std::string(kPlayers) +
        "<key>achievements</key><array><dict><key>identifier</key><string>a</string><key>percentComplete</"
        "key>"
        "<real>100</real><key>lastReportedDate</key><integer>1393675200</integer></dict>"
        "<dict><key>identifier</key><string>b</string><key>percentComplete</key><real>40</real></dict>"
        "</array><key>achievementDescriptions</key><array><dict><key>identifier</key>"
        "<string>a</string><key>title</key><string>First</string><key>image</key><true/></dict></array>");
    SignIn();
    mono_test::MonoLogCapture log;
    BodyOf<void()>(GC_PLATFORM "Internal_LoadAchievements")();
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"AchievementCallbackWrapper[2]"}));
    // One line per achievement: index, identifier, completed and the last report's date.
    EXPECT_NE(log.console().find(
                  "Nr 0: a - 1 - 2014-03-01 12:00:00 +0000\nNr 1: b - 0 - 1970-01-01 00:00:00 +0000\n"),
              std::string::npos)
        << log.console();
    BodyOf<void()>(GC_PLATFORM "Internal_LoadAchievementDescriptions")();
    // The description goes out in the first frame, before its image is there. The signal waits for
    // the image and follows it within the second frame.
    EXPECT_EQ(Frames(2),
              (std::vector<std::string>{"ClearAchievementDescriptions(1) SetAchievementDescription(First)",
                                        "SetAchievementDescriptionImage(image,0) "
                                        "TriggerAchievementDescriptionCallback()"}));
    // The cache came from the load: a report at 100 sends nothing.
    BodyOf<void(MonoString*, double)>(GC_PLATFORM "Internal_ReportProgress")(Text("a"), 100.0);
    EXPECT_EQ(Frames(1), (std::vector<std::string>{"ProgressCallbackWrapper(0)"}));
}

TEST_F(GameCenterBindingTest, UserImageBeforeSignInIsAFreshPlaceholderEachTime)
{
    LoadState(kPlayers);
    // No sign-in has taken place, so there is no photo to give; the call still returns a texture
    // and not null.
    auto image = BodyOf<MonoObject*()>(GC_PLATFORM "Internal_UserImage");
    MonoObject* first = image();
    MonoObject* second = image();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two separate objects, so a script that changes or destroys one image does not touch the one
    // it gets next time.
    EXPECT_NE(first, second);
    Texture2D* texture = ScriptingObjectToObjectOf<Texture2D>(first);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 76);
    EXPECT_EQ(texture->GetDataHeight(), 76);
}
} // namespace

namespace
{

// Runs a static probe and turns every outcome into text: a missing method, an exception and a null
// result each get a wording of their own, so a failing comparison tells what happened.
std::string NotificationProbe(const char* method)
{
    MonoClass* klass = mono_test::GetLoadedMonoManager().FindClassInImages("", "NotificationProbes");
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, 0) : nullptr;
    if (found == nullptr)
        return std::string("no probe ") + method;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, nullptr, &exception);
    if (exception != nullptr)
    {
        MonoObject* inner = nullptr;
        // Turning the exception into text runs its ToString, which may throw in turn; inner
        // catches that second exception.
        return "exception " + ScriptingStringToStdString(mono_object_to_string(exception, &inner));
    }
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "(null)";
}

// The notification service is one shared object, so it is reset before and after each test.
// Otherwise scheduled and received notifications would carry over into the counts of the next.
class NotificationBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mono_test::EnsureScriptingRuntime());
        mono_test::GetLoadedMonoManager();
        NotificationServices::Shared().Reset();
    }
    void TearDown() override { NotificationServices::Shared().Reset(); }
};

TEST_F(NotificationBindingTest, UserInfoKeepsItsKindsAndAll64Bits)
{
    // Ints stay ints, lists of ints ArrayLists of ints, lists of bytes ArrayLists of boxed bytes,
    // 5000000000 stays an Int64; nulls are left out; no user info reads as an empty table.
    EXPECT_EQ(NotificationProbe("UserInfoRoundTrip"),
              "Hashtable{}|Hashtable{big=Int64 5000000000;bytes=ArrayList[Byte 1,Byte 255];flag=Boolean True;"
              "list=ArrayList[Int32 1,Int32 2];n=Int32 5;text=String hi}");
}

TEST_F(NotificationBindingTest, KeysAndValuesThatCannotCrossRaiseAndStoreNothing)
{
    const std::string refused = "VeltoEngine.VeltoException:Invalid key/value type.";
    // Three refused tables, then a look at what is stored: the entry kept from before is still
    // there alone, so a refusal does not leave half a table behind.
    EXPECT_EQ(NotificationProbe("RefusedUserInfo"),
              refused + "|" + refused + "|" + refused + "|Hashtable{kept=Int32 1}");
}

TEST_F(NotificationBindingTest, FireDatesCalendarsAndDatesInUserInfo)
{
    // 2001-01-01 00:00 UTC is 631139040000000000 ticks and 0 seconds; code 11 changes nothing.
    EXPECT_EQ(NotificationProbe("DatesAndCalendars"),
              "0|0|GregorianCalendar|JapaneseCalendar|631139040000000000|Wake|True|1");
    // A reference to the service's own list and not a copy. Firing the notification further down
    // empties that list, so neither scheduled nor when may be used after it.
    const std::vector<LocalNotificationData>& scheduled = NotificationServices::Shared().Scheduled();
    ASSERT_EQ(scheduled.size(), 1u);
    const PropertyListValue* when = scheduled[0].userInfo.Find("when");
    ASSERT_NE(when, nullptr);
    EXPECT_EQ(when->kind, PropertyListValue::kDate);
    // Property-list dates count seconds from the start of 2001, so this date comes out as exactly
    // 0.
    EXPECT_EQ(when->real, 0.0);
    // Due at once by the host's clock: it moves to the received list.
    EXPECT_EQ(NotificationServices::Shared().FireDueLocalNotifications(NotificationServices::Now()), 1);
    EXPECT_EQ(NotificationServices::Shared().ReceivedLocal().size(), 1u);
    EXPECT_TRUE(NotificationServices::Shared().Scheduled().empty());
}

// Builds a payload such as {aps: {alert: ..., badge: 3}, id: 7}. The inner dictionary is filled
// completely before it is put into the outer one. The keys beside "aps" are what the script later
// sees as user info.
PropertyListValue Payload(const PropertyListValue& alert, bool withBadge, bool withOtherKeys)
{
    PropertyListValue aps = PropertyListValue::Dictionary();
    aps.Set("alert", alert);
    if (withBadge)
        aps.Set("badge", PropertyListValue::Int32(3));
    PropertyListValue payload = PropertyListValue::Dictionary();
    payload.Set("aps", aps);
    if (withOtherKeys)
        payload.Set("id", PropertyListValue::Int32(7));
    return payload;
}

TEST_F(NotificationBindingTest, RemotePayloadsParseIntoRecords)
{
    // The alert in its long form: "body" becomes the text, and "show-view" set to false gives the
    // False after it in the expected record.
    PropertyListValue dictionaryAlert = PropertyListValue::Dictionary();
    dictionaryAlert.Set("body", PropertyListValue::String("Hi"));
    dictionaryAlert.Set("show-view", PropertyListValue::Bool(false));
    struct Case
    {
        PropertyListValue payload;
        const char* expected;
    };
    // The expected text begins with the number of received notifications. The second payload has
    // no badge and no "show-view", so it reads as 0 and True.
    const Case cases[] = {
        {Payload(dictionaryAlert, true, true), "1|Hi|False|3|''|Hashtable{id=Int32 7}"},
        // A plain text alert sets the body only; only "aps" gives an empty table.
        {Payload(PropertyListValue::String("Plain"), false, false), "1|Plain|True|0|''|Hashtable{}"},
    };
    for (const Case& entry : cases)
    {
        // Without the reset the second case would find two notifications, and its leading 1 would
        // not match.
        NotificationServices::Shared().Reset();
        NotificationServices::Shared().DeliverRemoteNotification(entry.payload);
        EXPECT_EQ(NotificationProbe("ReceivedRemote"), entry.expected);
    }
    // Numbers of other type codes are left out; a non-string key in a received payload raises.
    NotificationServices::Shared().Reset();
    PropertyListValue odd = Payload(PropertyListValue::String("x"), false, false);
    // Type code "s" is one of those left out, so "short" is missing from the table. The 64-bit 1
    // << 40 arrives whole as 1099511627776.
    odd.Set("short", PropertyListValue::Number("s", 4));
    odd.Set("big", PropertyListValue::Int64(int64_t(1) << 40));
    NotificationServices::Shared().DeliverRemoteNotification(odd);
    EXPECT_EQ(NotificationProbe("ReceivedRemoteUserInfo"), "Hashtable{big=Int64 1099511627776}");
    NotificationServices::Shared().Reset();
    PropertyListValue badKey = Payload(PropertyListValue::String("x"), false, false);
    // A dictionary may hold a key that is no string; it is accepted on delivery and raises only
    // when the script reads the user info.
    badKey.Set(PropertyListValue::Int32(1), PropertyListValue::String("v"));
    NotificationServices::Shared().DeliverRemoteNotification(badKey);
    EXPECT_EQ(NotificationProbe("ReceivedRemoteUserInfo"),
              "VeltoEngine.VeltoException:Invalid key/value type.");
}

TEST_F(NotificationBindingTest, AFinalizerThreadsDestroyOnlyQueuesTheRecordForTheMainThread)
{
    MonoClass* klass = GetScriptingEngineClass("LocalNotification");
    ASSERT_NE(klass, nullptr);
    MonoObject* notification = mono_object_new(mono_domain_get(), klass);
    // Keeps the object from being collected while the other thread and the repeated Destroy use
    // it; freed at the end of the test.
    uint32_t handle = ScriptingGCHandleNew(notification);
    // The object was allocated without its constructor, so this call gives it the native record
    // that Destroy is to release.
    BodyOf<void(MonoObject*)>("VeltoEngine.LocalNotification::InitWrapper")(notification);
    auto destroy = BodyOf<void(MonoObject*)>("VeltoEngine.LocalNotification::Destroy");
    // The test compares against this number and does not assume that the queue starts empty.
    const int before = GetQueuedMainThreadReleaseCount();
    std::thread finalizer(
        [&]
        {
            // A thread has to be attached to the runtime before it may touch managed objects, and
            // detached again before it ends.
            MonoThread* attached = mono_thread_attach(mono_get_root_domain());
            destroy(notification);
            mono_thread_detach(attached);
        });
    // Joining first makes the count below certain: the other thread has finished its Destroy by
    // then.
    finalizer.join();
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), before + 1);
    // The field is cleared at once: a second Destroy finds nothing.
    destroy(notification);
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), before + 1);
    // The end-of-frame step frees it on the main thread.
    InstallGameCenterBindings();
    FlushGameCenterCallbacks();
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), 0);
    ScriptingGCHandleFree(handle);
}

TEST_F(NotificationBindingTest, ReceivedListsRefuseBadIndexesAndRegistrationClearsTheError)
{
    // Stored before the probe runs, so there is an error for the registration to clear.
    NotificationServices::Shared().StoreRegistrationError("");
    EXPECT_EQ(NotificationServices::Shared().RegistrationError(), "unknown error");
    EXPECT_EQ(
        NotificationProbe("ListsAndIndexes"),
        "VeltoEngine.VeltoException:Index out of bounds.|VeltoEngine.VeltoException:Index out of bounds.|"
        "System.NullReferenceException:(null)|Now|0|True|True|Badge, Alert");
}

// The device bodies over a recording stand-in for the shell.
class RecordingDeviceServices : public IDeviceBindingServices
{
public:
    // Records what was asked for and reports the keyboard as open, so the later questions about
    // text and activity get consistent answers. The member needs this-> because the parameter has
    // the same name.
    void ShowKeyboard(const KeyboardBindingRecord& record, const char* text) override
    {
        shown = record.keyboardType;
        this->text = text;
        active = true;
    }
    bool IsKeyboardActive() override { return active; }
    std::string GetKeyboardText() override { return text; }
    int GetLocationStatus() override { return locationStatus; }
    // Only status 2 can be stopped. With the initial status 1 the call changes nothing, which the
    // location part of the keyboard test relies on.
    void StopLocationUpdates() override
    {
        if (locationStatus == 2)
            locationStatus = 0;
    }
    // Four different numbers, one of them with a fraction, so that swapped fields or rounding
    // would show in the script's rectangle.
    void GetKeyboardArea(float& x, float& y, float& width, float& height) override
    {
        x = 0.0F;
        y = 10.0F;
        width = 20.0F;
        height = 30.5F;
    }
    int GetScreenOrientation() override { return orientation; }
    // Writes the request down without following it: orientation keeps its value, so a test can
    // tell what was asked for from what is in force.
    void SetScreenOrientation(int requested) override { refusedOrientation = requested; }
    // Null until a test sets a parent, which lets the banner test try both cases.
    View* GetEngineView() override { return parent; }
    // Both ways of pausing write to the same list, so tests can check the order of the calls as
    // well as their kind.
    void PauseEngine(bool paused) override { pauses.push_back(paused ? "pause" : "resume"); }
    void SetEnginePauseState(int state) override { pauses.push_back("state " + std::to_string(state)); }
    void HideKeyboard() override { active = false; }

    // Stays -1 until a keyboard has been shown, as no test asks for that type.
    int shown = -1;
    std::string text;
    bool active = false;
    int locationStatus = 1;
    int orientation = 1;
    int refusedOrientation = 0;
    View* parent = nullptr;
    std::vector<std::string> pauses;
};

// Runs the device bodies against the recorder in place of the shell. Device settings, movie and
// interstitial state are shared by the process, so they are put back around each test.
class DeviceBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mono_test::EnsureScriptingRuntime());
        mono_test::GetLoadedMonoManager();
        ResetDeviceSettings();
        InstallDeviceBindingHooks();
        // Only a pointer to the member is handed over, so TearDown has to withdraw it before the
        // fixture is destroyed.
        SetDeviceBindingServices(&m_Services);
    }
    void TearDown() override
    {
        SetDeviceBindingServices(nullptr);
        // A movie left running by a test that stopped early would make the next request to play be
        // ignored.
        StopFullScreenMovie();
        ResetDeviceSettings();
        ResetInterstitialPresentationState();
    }
    RecordingDeviceServices m_Services;
};

// Standard output, as the device's console lines go there.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        // Text already buffered is written out first, so it goes to the real output and not into
        // the capture. The redirection works on the file descriptor, so it catches whatever writes
        // to standard output.
        fflush(stdout);
        m_Saved = dup(fileno(stdout));
        m_File = tmpfile();
        dup2(fileno(m_File), fileno(stdout));
    }
    // Puts standard output back and returns what was written since the constructor. Call it
    // exactly once for each capture: it closes the saved descriptor and the temporary file, and
    // until then output goes to that file.
    std::string Finish()
    {
        // Flushed while the redirection is still in place, or the last lines would end up in the
        // real output.
        fflush(stdout);
        dup2(m_Saved, fileno(stdout));
        close(m_Saved);
        std::string text;
        // The redirected output shares its position with this file and left it at the end, so
        // reading has to go back to the start.
        rewind(m_File);
        char buffer[256];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof(buffer), m_File)) > 0)
            text.append(buffer, read);
        fclose(m_File);
        return text;
    }

private:
    int m_Saved = -1;
    FILE* m_File = nullptr;
};

TEST(DeviceColorTest, MovieColoursClampRoundAndZeroNaN)
{
    struct Case
    {
        float color[4];
        unsigned char bytes[4];
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values are clamped to 0..1, multiplied by 255 and rounded to the nearest: 0.5 gives 127.5
    // and so 128, 0.25 gives 63.75 and so 64, 0.002 gives 0.51 and so 1. Infinities clamp to the
    // ends and NaN becomes 0.
    const Case cases[] = {
        {{1.5F, -0.2F, 0.5F, nan}, {255, 0, 128, 0}},
        {{0.0F, 1.0F, 0.25F, 0.1F}, {0, 255, 64, 26}},
        {{-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0.999F, 0.002F},
         {0, 255, 255, 1}},
    };
    for (const Case& entry : cases)
    {
        unsigned char bytes[4] = {};
        ConvertColorToBytes(entry.color, bytes);
        // Converted to int so that a failure prints numbers and not characters.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(int(bytes[i]), int(entry.bytes[i])) << "channel " << i << " of " << entry.color[i];
    }
}

TEST_F(DeviceBindingTest, MoviePausesTheEngineResolvesUnderRawAndIgnoresASecondRequest)
{
    auto play = BodyOf<MonoBoolean(MonoString*, ColorRGBAf*, int, int)>(
        "VeltoEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie");
    ColorRGBAf color;
    color.r = 1.0F;
    color.a = 1.0F;
    // Pretends that a keyboard is open, so the check below can see the movie close it.
    m_Services.active = true;
    EXPECT_EQ(play(Text("intro.mp4"), &color, 2, 1), 1);
    ASSERT_TRUE(IsMoviePlaying());
    const MovieOptions* movie = GetPlayingMovie();
    ASSERT_NE(movie, nullptr);
    // Starts with the opposite of the expected answer, so the check shows that the function really
    // set it.
    bool isURL = true;
    EXPECT_EQ(movie->filePath, ResolveMoviePath("intro.mp4", isURL));
    EXPECT_FALSE(isURL);
    // The front part of the path depends on where the test runs, so only the end is compared.
    const std::string raw = "Data/Raw/intro.mp4";
    EXPECT_EQ(movie->filePath.substr(movie->filePath.size() - raw.size()), raw);
    // Control mode 2 in the call above turns into these two settings: a touch ends the movie and
    // no controls are shown.
    EXPECT_TRUE(movie->cancelOnTouch);
    EXPECT_EQ(movie->controlStyle, 0);
    EXPECT_EQ(movie->backgroundColor[0], 1.0F);
    EXPECT_FALSE(m_Services.active); // the keyboard went away
    EXPECT_EQ(m_Services.pauses, (std::vector<std::string>{"state 2"}));
    // While one plays a second is ignored.
    EXPECT_EQ(play(Text("other.mp4"), &color, 0, 1), 0);
    EXPECT_EQ(play(Text(""), &color, 0, 1), 0);
    // This host plays no video: the movie ends over the next run-loop turns and the engine resumes.
    for (int turn = 0; turn < 4 && IsMoviePlaying(); ++turn)
        RunLoop::Main().RunOnce(kRunLoopDefaultMode, 0.0);
    EXPECT_FALSE(IsMoviePlaying());
    // One pause and one resume: the engine is released once although several turns were run.
    EXPECT_EQ(m_Services.pauses, (std::vector<std::string>{"state 2", "resume"}));
    // URLs and absolute paths are taken as they are.
    EXPECT_EQ(ResolveMoviePath("http://127.0.0.1/a.mp4", isURL), "http://127.0.0.1/a.mp4");
    EXPECT_TRUE(isURL);
    // Absolute paths are under the bundle too, without the "Data/Raw/" prefix.
    const std::string absolute = ResolveMoviePath("/abs/b.mp4", isURL);
    EXPECT_EQ(absolute.find("Data/Raw"), std::string::npos);
    // The last 10 characters are the whole path as given, so it was appended unchanged.
    EXPECT_EQ(absolute.substr(absolute.size() - 10), "/abs/b.mp4");
}

TEST_F(DeviceBindingTest, KeyboardLocationAndOrientationBodies)
{
    MonoClass* keyboardClass = GetScriptingEngineClass("TouchScreenKeyboard");
    MonoClass* argumentClass =
        GetScriptingEngineClass("TouchScreenKeyboard_InternalConstructorHelperArguments");
    ASSERT_NE(keyboardClass, nullptr);
    ASSERT_NE(argumentClass, nullptr);
    // Both objects are allocated without constructors, so the helper body is called directly with
    // arguments the test controls.
    MonoObject* keyboard = mono_object_new(mono_domain_get(), keyboardClass);
    MonoObject* arguments = mono_object_new(mono_domain_get(), argumentClass);
    uint32_t type = 4;
    // The runtime copies the value from the address given, so the variable has to be as wide as
    // the enum field, here 32 bits.
    mono_field_set_value(arguments, mono_class_get_field_from_name(argumentClass, "keyboardType"), &type);
    BodyOf<void(MonoObject*, void*, MonoString*, MonoString*)>(
        "VeltoEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper")(
        keyboard, mono_object_unbox(arguments), Text("typed"), Text("hint"));
    EXPECT_EQ(m_Services.shown, 4);
    auto getText = BodyOf<MonoString*(MonoObject*)>("VeltoEngine.TouchScreenKeyboard::get_text");
    auto getActive = BodyOf<MonoBoolean(MonoObject*)>("VeltoEngine.TouchScreenKeyboard::get_active");
    EXPECT_EQ(ScriptingStringToStdString(getText(keyboard)), "typed");
    EXPECT_EQ(getActive(keyboard), 1);
    // Destroyed twice on purpose; the second call finds no record and has to do nothing.
    BodyOf<void(MonoObject*)>("VeltoEngine.TouchScreenKeyboard::Destroy")(keyboard);
    BodyOf<void(MonoObject*)>("VeltoEngine.TouchScreenKeyboard::Destroy")(keyboard);
    // The recorder still holds "typed" at this point, so the empty text shows that a destroyed
    // keyboard no longer asks the shell.
    EXPECT_EQ(ScriptingStringToStdString(getText(keyboard)), "");
    EXPECT_EQ(getActive(keyboard), 0);

    // Stopping while the service is still initializing leaves it so.
    BodyOf<void()>("VeltoEngine.iPhoneSettings::StopLocationServiceUpdates")();
    EXPECT_EQ(BodyOf<int()>("VeltoEngine.iPhoneSettings::get_locationServiceStatus")(), 1);

    // True asks for orientation 1 and false for 3. The recorder does not apply either, so the
    // getter at the end still reads the unchanged orientation 1 as vertical.
    BodyOf<void(MonoBoolean)>("VeltoEngine.iPhoneSettings::set_verticalOrientation")(1);
    EXPECT_EQ(m_Services.refusedOrientation, 1);
    BodyOf<void(MonoBoolean)>("VeltoEngine.iPhoneSettings::set_verticalOrientation")(0);
    EXPECT_EQ(m_Services.refusedOrientation, 3);
    EXPECT_EQ(BodyOf<MonoBoolean()>("VeltoEngine.iPhoneSettings::get_verticalOrientation")(), 1);
}

TEST_F(DeviceBindingTest, StructResultsSettingsAndIdentifiersFromScripts)
{
    // Set to the other value first, so the true found afterwards can only come from the probe.
    GetViewSystemState().idleTimerDisabled = false;
    MonoClass* klass = mono_test::GetLoadedMonoManager().FindClassInImages("", "DeviceProbes");
    MonoMethod* probe =
        klass != nullptr ? mono_class_get_method_from_name(klass, "KeyboardAreaAndDevice", 0) : nullptr;
    ASSERT_NE(probe, nullptr);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(probe, nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    // The rectangle comes back by value; darkening off disables the idle timer.
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)),
              "0,10,20,30.5|False|iPhone7,2|8.1|True|''|False|Portrait");
    EXPECT_TRUE(GetViewSystemState().idleTimerDisabled);
    // This state is shared by the process and TearDown does not reset it, so the test puts it back
    // itself.
    GetViewSystemState().idleTimerDisabled = false;
}

// One touch and one acceleration sample, as the shell's touch table and sensor queue give them.
class OneTouchInput : public IPlatformInput
{
public:
    int GetTouchCount() override { return 1; }
    // Only index 0 exists. The record is reset before it is filled, so fields the test does not
    // name have their default values and not those of the caller's variable.
    bool GetTouch(int index, TouchRecord& touch) override
    {
        if (index != 0)
            return false;
        touch = TouchRecord();
        touch.fingerId = 3;
        touch.position[0] = 1.5F;
        touch.position[1] = 2.0F;
        touch.tapCount = 2;
        touch.phase = 1;
        return true;
    }
    int GetAccelerationEventCount() override { return 1; }
    // The index is not looked at here; the bounds errors the test expects therefore come from the
    // body, which has the count to compare with.
    bool GetAccelerationEvent(int, AccelerationRecord& event) override
    {
        event.acceleration[0] = 0.5F;
        event.acceleration[1] = 0.0F;
        event.acceleration[2] = -1.0F;
        event.deltaTime = 0.25F;
        return true;
    }
    // Differs from the sample in the event above, so the script's text shows which of the two
    // sources each value came from.
    void GetAcceleration(float acceleration[3]) override
    {
        acceleration[0] = 0.0F;
        acceleration[1] = 0.125F;
        acceleration[2] = -1.0F;
    }
};

TEST_F(DeviceBindingTest, OldInputClassChecksIndexesAndCopiesRecords)
{
    OneTouchInput input;
    // The input is a local object known to the engine by pointer only, so it is withdrawn right
    // after the probe and before the results are checked.
    SetPlatformInput(&input);
    MonoClass* klass = mono_test::GetLoadedMonoManager().FindClassInImages("", "OldInputProbes");
    MonoMethod* probe =
        klass != nullptr ? mono_class_get_method_from_name(klass, "TouchesAndAcceleration", 0) : nullptr;
    ASSERT_NE(probe, nullptr);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(probe, nullptr, nullptr, &exception);
    SetPlatformInput(nullptr);
    ASSERT_EQ(exception, nullptr);
    const std::string bounds = "VeltoEngine.VeltoException:Index out of bounds.";
    // Three bad indexes raise. The touch then reads as finger, position, tap count and phase, the
    // sample as x, z and its duration, and the last part is the current acceleration.
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)),
              bounds + "|" + bounds + "|" + bounds + "|3 1.5,2 2 1|0.5,-1 0.25|0,0.125,-1");
}

TEST_F(DeviceBindingTest, OldKeyboardTakesItsArgumentsByValueWithBothTexts)
{
    MonoClass* klass = mono_test::GetLoadedMonoManager().FindClassInImages("", "OldInputProbes");
    MonoMethod* probe = klass != nullptr ? mono_class_get_method_from_name(klass, "OldKeyboard", 0) : nullptr;
    ASSERT_NE(probe, nullptr);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(probe, nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)), "old text|True|''|False");
    // The type that went through the struct passed by value reached the shell unchanged.
    EXPECT_EQ(m_Services.shown, 5);
}

TEST_F(DeviceBindingTest, BannerLayoutsAndFractions)
{
    // A parent of 400 by 600, the base for the numbers below: a standard banner is as wide as the
    // parent and 50 high, a medium rectangle 300 by 250.
    View parent(MakeRect(0.0F, 0.0F, 400.0F, 600.0F));
    m_Services.parent = &parent;
    auto create = BodyOf<void*(int, int)>("VeltoEngine.ADBannerView::Native_CreateBanner");
    auto show = BodyOf<void(void*, MonoBoolean)>("VeltoEngine.ADBannerView::Native_ShowBanner");
    auto position = BodyOf<void(void*, Vector2f*)>("VeltoEngine.ADBannerView::Native_BannerPosition");
    auto size = BodyOf<void(void*, Vector2f*)>("VeltoEngine.ADBannerView::Native_BannerSize");
    auto move = BodyOf<void(void*, Vector2f*)>("VeltoEngine.ADBannerView::INTERNAL_CALL_Native_MoveBanner");
    auto layout = BodyOf<void(void*, int)>("VeltoEngine.ADBannerView::Native_LayoutBanner");
    auto destroy = BodyOf<void(void*)>("VeltoEngine.ADBannerView::Native_DestroyBanner");
    auto visible = BodyOf<MonoBoolean(void*)>("VeltoEngine.ADBannerView::Native_BannerAdVisible");

    // Type 0 is the standard banner and 1 the medium rectangle; the centres are what the layout
    // code must give in the 400 by 600 parent.
    struct Case
    {
        int type;
        int layout;
        float centerX, centerY;
    };
    // Layout 0 centres a standard banner at the top and puts a medium rectangle top-left; code 2
    // in bits 0-1 centres only the medium rectangle vertically; bits 2-3 = 1 puts it at the right.
    const Case cases[] = {{0, 0, 200.0F, 25.0F},  {1, 0, 150.0F, 125.0F}, {0, 2, 200.0F, 25.0F},
                          {1, 2, 150.0F, 300.0F}, {0, 1, 200.0F, 575.0F}, {1, 4, 250.0F, 125.0F}};
    for (const Case& entry : cases)
    {
        void* banner = create(entry.type, entry.layout);
        // The handle a script holds is the AdBanner's address, so the test can look at the native
        // object directly.
        AdBanner& ad = *static_cast<AdBanner*>(banner);
        // Hidden: below the parent's bottom edge, the view itself not hidden.
        EXPECT_GT(ad.GetView().GetFrame().y, 600.0F);
        show(banner, 1);
        EXPECT_EQ(ad.GetView().GetCenterX(), entry.centerX) << entry.type << " " << entry.layout;
        EXPECT_EQ(ad.GetView().GetCenterY(), entry.centerY) << entry.type << " " << entry.layout;
        EXPECT_FALSE(ad.GetView().IsHidden());
        destroy(banner);
    }

    void* banner = create(0, 0);
    show(banner, 1);
    // An x of 0.9 would move the banner far to the right if it counted, so the 0 read back shows
    // that it is dropped.
    Vector2f to(0.9F, 0.5F);
    move(banner, &to);
    Vector2f at;
    position(banner, &at);
    // Top edge at half height, centred: the x of the request is not used.
    EXPECT_EQ(at.x, 0.0F);
    EXPECT_EQ(at.y, 0.5F);
    Vector2f fraction;
    size(banner, &fraction);
    // Sizes are fractions of the parent: the full width of 400 gives 1 and the height 50 of 600.
    EXPECT_EQ(fraction.x, 1.0F);
    EXPECT_EQ(fraction.y, 50.0F / 600.0F);
    layout(banner, 1);
    position(banner, &at);
    // Layout 1 puts the bottom edge on the parent's, so the top edge is at 600 - 50 = 550.
    EXPECT_EQ(at.y, 550.0F / 600.0F);
    // A failed load moves it below the screen until shown again.
    StdoutCapture out;
    static_cast<AdBanner*>(banner)->FailToReceiveAd("no fill");
    EXPECT_EQ(out.Finish(), "ADBannerView error: no fill\n");
    EXPECT_EQ(visible(banner), 0);
    destroy(banner);

    // Without a parent view the fractions are 0, never infinite or not a number.
    m_Services.parent = nullptr;
    // With no parent there is no size to divide by, so all four numbers have to come from a guard
    // and not from the division.
    banner = create(1, 0);
    size(banner, &fraction);
    position(banner, &at);
    EXPECT_EQ(fraction.x, 0.0F);
    EXPECT_EQ(fraction.y, 0.0F);
    EXPECT_EQ(at.x, 0.0F);
    EXPECT_EQ(at.y, 0.0F);
    destroy(banner);
}

TEST_F(DeviceBindingTest, BannerTypesAndInterstitialsFollowTheSystemAndIdiom)
{
    auto typeAvailable = BodyOf<MonoBoolean(int)>("VeltoEngine.ADBannerView::Native_BannerTypeAvailable");
    auto createInterstitial =
        BodyOf<void*(MonoBoolean)>("VeltoEngine.ADInterstitialAd::Native_CreateInterstitial");
    auto loaded = BodyOf<MonoBoolean(void*)>("VeltoEngine.ADInterstitialAd::Native_InterstitialAdLoaded");
    auto showInterstitial = BodyOf<void(void*)>("VeltoEngine.ADInterstitialAd::Native_ShowInterstitial");
    auto destroyInterstitial =
        BodyOf<void(void*)>("VeltoEngine.ADInterstitialAd::Native_DestroyInterstitial");
    EXPECT_EQ(typeAvailable(0), 1);
    EXPECT_EQ(typeAvailable(1), 1); // system 8.1
    EXPECT_EQ(typeAvailable(2), 0);
    // Availability is looked up at each call, so changing the version takes effect at once. It is
    // put back for the checks that follow.
    GetDeviceSettings().systemVersion = "5.1";
    EXPECT_EQ(typeAvailable(1), 0);
    GetDeviceSettings().systemVersion = "8.1";

    StdoutCapture out;
    // The settings still describe a phone, where no interstitial exists: the script gets a null
    // handle and a line on the console.
    void* phone = createInterstitial(1);
    EXPECT_EQ(out.Finish(), "ADInterstitialAd is not available.\n");
    EXPECT_EQ(phone, nullptr);
    // Every other call takes null.
    EXPECT_EQ(loaded(nullptr), 0);
    showInterstitial(nullptr);
    destroyInterstitial(nullptr);

    // The same call works once the device counts as a pad. TearDown resets the settings, so the
    // change stays within this test.
    GetDeviceSettings().idiom = kDeviceIdiomPad;
    void* pad = createInterstitial(0);
    ASSERT_NE(pad, nullptr);
    AdInterstitial& ad = *static_cast<AdInterstitial*>(pad);
    // The events of a presentation are played by hand: shown gives state 1, the main view gone 2,
    // its return 0 again. The engine is paused and resumed once over the whole cycle.
    showInterstitial(pad);
    EXPECT_EQ(GetInterstitialPresentationState(), 1);
    ad.MainViewDidDisappear();
    EXPECT_EQ(GetInterstitialPresentationState(), 2);
    ad.MainViewWillAppear();
    EXPECT_EQ(GetInterstitialPresentationState(), 0);
    EXPECT_EQ(m_Services.pauses, (std::vector<std::string>{"pause", "resume"}));
    // Without auto-reload no new ad is asked for after one was shown.
    const int requests = ad.GetRequestCount();
    ad.ActionDidFinish();
    EXPECT_EQ(ad.GetRequestCount(), requests);
    EXPECT_FALSE(ad.HasAd());
    destroyInterstitial(pad);
}

TEST_F(DeviceBindingTest, AuthorizationRequestsCompleteAtOnceForGrantedModes)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // The manager is shared by the process, so a request or grant left by another test is cleared
    // first.
    manager.Reset();
    auto has = BodyOf<MonoBoolean(int)>("VeltoEngine.Application::HasUserAuthorization");
    // Modes are bits, and 0 asks for none of them, so it counts as granted.
    EXPECT_EQ(has(0), 1);
    // 1 and 2 are the two bits granted from the start and 3 is both together, so there is nobody
    // to ask: no dialog appears and nothing stays pending.
    for (int mode : {1, 2, 3})
    {
        AsyncOperation* operation = manager.RequestUserAuthorization(mode);
        EXPECT_TRUE(operation->IsDone()) << mode;
        EXPECT_FALSE(manager.HasPendingRequest());
        // The operation returned carries a reference for the caller, which has to be released even
        // when it was done at once.
        operation->Release();
    }
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(manager.GetDialogInstanceID(), 0);

    // A mode not granted stays pending; a second request is refused and reads as done.
    AsyncOperation* pending = manager.RequestUserAuthorization(4);
    // Bit 4 is not in the granted 3, so this request has to wait for a reply.
    EXPECT_FALSE(pending->IsDone());
    EXPECT_EQ(BodyOf<int()>("VeltoEngine.Application::GetUserAuthorizationRequestMode_Internal")(), 4);
    mono_test::MonoLogCapture log;
    AsyncOperation* refused = manager.RequestUserAuthorization(1);
    // The refused request gets an operation of its own that is already done, so a script waiting
    // on it goes on, while the first one stays open.
    EXPECT_TRUE(refused->IsDone());
    EXPECT_EQ(log.CountLog(kLogTypeError, "A RequestUserAuthorization is already pending."), 1);
    refused->Release();
    // A refusal completes it and grants nothing.
    BodyOf<void(MonoBoolean, MonoBoolean)>("VeltoEngine.Application::ReplyToUserAuthorizationRequest")(0, 0);
    EXPECT_TRUE(pending->IsDone());
    EXPECT_EQ(manager.GetGrantedModes(), 3);
    // The manager has given up its reference with the reply. The one left is the test's own, and
    // releasing it ends the operation.
    EXPECT_EQ(pending->GetRetainCount(), 1);
    pending->Release();
    // A reply with nothing pending is ignored.
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(manager.GetGrantedModes(), 3);
}
} // namespace
