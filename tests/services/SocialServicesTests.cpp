// The Facebook and Twitter bridges: the script bindings' native calls (recorded), their answers
// off the device, the host's local emulations posting on the next run-loop turn, and the graph
// client against a loopback server on 127.0.0.1 started by the test.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "Classes/SocialBridges.h"
#include "Classes/WWWConnection.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/WebStream.h"
#include "bindings/ReportedPlatform.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/support/ChildRun.h"
#include "tests/support/LoopbackHttpServer.h"

// The checks set a recording native's answer through this export.
extern "C" __attribute__((visibility("default"))) void ServicesTestSetRecordedAnswer(const char* nativeName,
                                                                                     const char* answer)
{
    // A null pointer becomes the empty string before the call, because a std::string must not be
    // built from null.
    SetSocialRecordedAnswer(nativeName != nullptr ? nativeName : "", answer != nullptr ? answer : "");
}

// The natives are declared by hand under C linkage. C symbol names carry no parameter types, so a
// changed signature still links here and the call goes wrong at run time: change both places
// together. The char* results belong to the caller, who releases them with free.
extern "C"
{
    void _facebookLoginWithRequestedPermissions(const char*, const char*);
    void _facebookGraphRequest(const char*, const char*, const char*);
    void _facebookReauthorizeWithPublishPermissions(const char*, int32_t);
    char* _facebookGetSessionPermissions();
    int32_t _facebookIsLoggedIn();
    void _facebookLogout();
    void _facebookInit();
    int32_t _twitterIsLoggedIn();
    void _twitterLogout();
    void _twitterInit(const char*, const char*);
    void _twitterPerformRequest(const char*, const char*, const char*);
    void _twitterShowOauthLoginDialog();
    void _twitterPostStatusUpdateWithImage(const char*, const char*);
    void _twitterPostStatusUpdateWithRawImage(const char*, const uint8_t*, int32_t);
    char* _twitterLoggedInUsername();
}

namespace
{
// Loads the Mono manager first, as the managed checks run inside it, then returns the group's
// rows. Most callers hand the rows to ExpectAllChecksPass; the graph test also reads the first row
// itself, to poll.
std::vector<std::string> RunGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    return mono_test::RunManagedCheckGroup("ServicesChecks", "ServicesChecks", group);
}

// Runs a group with the natives recording and returns the calls in the order they were made. The
// reset comes first, so calls and answers of an earlier test do not reach this one, and the
// answers are in place before the first script call.
std::vector<std::string> CallsDuring(const char* group,
                                     const std::map<std::string, std::string>& answers = {})
{
    ResetSocialBridges();
    SetSocialCallRecording(true);
    for (const auto& answer : answers)
        SetSocialRecordedAnswer(answer.first, answer.second);
    // The group's own checks are judged here, so a caller that ignores the returned calls still
    // tests the managed side.
    mono_test::ExpectAllChecksPass(RunGroup(group));
    std::vector<std::string> calls = TakeSocialCalls();
    SetSocialCallRecording(false);
    return calls;
}

// FacebookEvents goes through CallsDuring for its recording mode only; its list of calls is
// dropped and just its managed checks count.
TEST(FacebookScriptTest, RecordsManagerEventsAndSignatures)
{
    mono_test::ExpectAllChecksPass(RunGroup("FacebookRecords"));
    CallsDuring("FacebookEvents");
    mono_test::ExpectAllChecksPass(RunGroup("SocialSignatures"));
}

TEST(FacebookBindingTest, EachOperationCallsItsNativeAndGraphRequestsLogInFirst)
{
    // The list is compared as a whole, so the order of the calls is tested as much as their
    // arguments. Strings are recorded in quotes and a null as a bare null, which keeps an empty
    // permission list apart from an absent argument.
    const std::vector<std::string> expected = {
        "_facebookLoginWithRequestedPermissions(\"\", null)",
        "_facebookLoginWithRequestedPermissions(\"\", null)",
        "_facebookLoginWithRequestedPermissions(\"email,user_likes\", \"lite\")",
        "_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(\"a\", null)",
        "_facebookReauthorizeWithPublishPermissions(\"p\", 20)",
        "_facebookSetSessionLoginBehavior(2)",
        "_facebookLogEvent(\"plain\")",
        "_facebookLogEventWithParameters(\"empty\", \"{}\")",
        "_facebookLogEventAndValueToSum(\"sum\", 2.5)",
        "_facebookLogEventAndValueToSumWithParameters(\"sum\", 2.5, \"{\\\"k\\\":1}\")",
        "_facebookShowFacebookComposer(\"m\", null, null)",
        "_facebookLogout()",
        "_facebookGetSessionPermissions()",
        // Logged out: login, then the publish permission, then the request. Each session opening
        // copies the native token into the graph client first.
        "_facebookIsLoggedIn()",
        "_facebookLoginWithRequestedPermissions(\"\", null)",
        "_facebookGetFacebookAccessToken()",
        "_facebookGetSessionPermissions()",
        "_facebookReauthorizeWithPublishPermissions(\"publish_actions,publish_stream\", 30)",
        "_facebookGraphRequest(\"me/feed\", \"POST\", \"{\\\"message\\\":\\\"hi\\\"}\")",
        // The helper is gone: a second opening sends nothing.
        "_facebookGetFacebookAccessToken()",
        // A failed login drops the dialog; the later session opening sends nothing.
        "_facebookIsLoggedIn()",
        "_facebookLoginWithRequestedPermissions(\"\", null)",
        "_facebookGetFacebookAccessToken()",
        // The permission already granted: no reauthorization.
        "_facebookIsLoggedIn()",
        "_facebookLoginWithRequestedPermissions(\"\", null)",
        "_facebookGetFacebookAccessToken()",
        "_facebookGetSessionPermissions()",
        "_facebookGraphRequest(\"me\", \"GET\", \"{}\")",
        "_facebookGetSessionPermissions()",
        // Logged in: at once.
        "_facebookIsLoggedIn()",
        "_facebookGraphRequest(\"me\", \"GET\", \"{}\")",
    };
    // With "[]" no permission is granted at the start, so the first graph request has to
    // reauthorize before it is sent. The later case with the permission already granted needs
    // another answer, which the scripts can set during the run through
    // ServicesTestSetRecordedAnswer.
    const std::vector<std::string> calls =
        CallsDuring("FacebookBinding", {{"_facebookGetSessionPermissions", "[]"}});
    EXPECT_EQ(expected, calls);
}

TEST(TwitterBindingTest, EachOperationCallsItsNative)
{
    // Here key, secret and bytes stand without quotes, unlike the other string arguments, and the
    // raw image is recorded with its length of 5 and not its contents.
    const std::vector<std::string> expected = {
        "_twitterInit(key, secret)",
        "_twitterPerformRequest(\"GET\", \"1.1/account/settings.json\", null)",
        "_twitterPerformRequest(\"POST\", \"p\", \"{\\\"a\\\":\\\"b\\\"}\")",
        "_twitterPerformRequest(\"POST\", \"1.1/statuses/update.json\", \"{\\\"status\\\":\\\"hello\\\"}\")",
        "_twitterPostStatusUpdateWithImage(\"pic\", \"/tmp/none.png\")",
        "_twitterPostStatusUpdateWithRawImage(\"raw\", bytes, 5)",
        "_twitterPerformRequest(\"GET\", \"1.1/statuses/home_timeline.json\", null)",
        "_twitterShowTweetComposer(\"m\", null, null)",
        "_twitterShowTweetComposer(\"m\", \"/i.png\", \"http://l\")",
        "_twitterShowOauthLoginDialog()",
        "_twitterLogout()",
        "_twitterIsLoggedIn()",
        "_twitterLoggedInUsername()",
    };
    EXPECT_EQ(expected, CallsDuring("TwitterBinding", {{"_twitterLoggedInUsername", "stored_user"}}));
    // The event checks run with the native reporting a login; the calls they make are not
    // compared.
    CallsDuring("TwitterEvents", {{"_twitterIsLoggedIn", "1"}});
}

TEST(SocialBindingTest, OnAnotherPlatformNoNativeIsCalled)
{
    // The reported platform is shared by the whole process. Both groups run under 0, and 8 is set
    // again before the results are judged, so the tests that follow do not run under 0.
    SetReportedPlatform(0);
    const std::vector<std::string> facebook = CallsDuring("FacebookElsewhere");
    const std::vector<std::string> twitter = CallsDuring("TwitterElsewhere");
    SetReportedPlatform(8);
    // The message after << is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(facebook.empty()) << facebook.front();
    EXPECT_TRUE(twitter.empty()) << twitter.front();
}

TEST(SocialBindingTest, EveryImportedNativeIsExported)
{
    // Kept by hand: a native added to the bindings has to be added here as well, or its export
    // goes untested.
    const char* const names[] = {
        "_facebookInit",
        "_facebookGetAppLaunchUrl",
        "_facebookSetSessionLoginBehavior",
        "_facebookEnableFrictionlessRequests",
        "_facebookRenewCredentialsForAllFacebookAccounts",
        "_facebookIsLoggedIn",
        "_facebookGetFacebookAccessToken",
        "_facebookGetSessionPermissions",
        "_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions",
        "_facebookLoginWithRequestedPermissions",
        "_facebookReauthorizeWithReadPermissions",
        "_facebookReauthorizeWithPublishPermissions",
        "_facebookLogout",
        "_facebookShowDialog",
        "_facebookGraphRequest",
        "_facebookCanUserUseFacebookComposer",
        "_facebookShowFacebookComposer",
        "_facebookShowFacebookShareDialog",
        "_facebookSetAppVersion",
        "_facebookLogEvent",
        "_facebookLogEventWithParameters",
        "_facebookLogEventAndValueToSum",
        "_facebookLogEventAndValueToSumWithParameters",
        "_twitterInit",
        "_twitterIsLoggedIn",
        "_twitterLoggedInUsername",
        "_twitterShowOauthLoginDialog",
        "_twitterLogout",
        "_twitterPostStatusUpdateWithImage",
        "_twitterPostStatusUpdateWithRawImage",
        "_twitterPerformRequest",
        "_twitterIsTweetSheetSupported",
        "_twitterCanUserTweet",
        "_twitterShowTweetComposer",
    };
    // dlsym with RTLD_DEFAULT searches the dynamic symbols of the running program, so a native
    // that links but is hidden from that table comes back null. EXPECT lets the loop go on and
    // name each missing one.
    for (const char* name : names)
        EXPECT_NE(nullptr, dlsym(RTLD_DEFAULT, name)) << name;
}

// The emulations answer through the message queue on the next run-loop turn.
std::vector<std::string> s_Posts;
// Flattens a post to "Object.method(message)", so that a turn's posts can be compared with a plain
// list of strings.
void Record(const char* objectName, const char* methodName, const char* message)
{
    s_Posts.push_back(std::string(objectName) + "." + methodName + "(" + message + ")");
}

// The fixture does not clear this, so a test that captures the console empties it first.
std::string s_Console;
// Appends each message to s_Console with no separator of its own. Text beyond 1023 characters of
// one message is cut off by the buffer.
int CaptureConsole(int, const char* format, va_list args)
{
    char text[1024];
    vsnprintf(text, sizeof(text), format, args);
    s_Console += text;
    return 0;
}

// Runs the natives against the real emulations, with Record in place of the message queue. The
// sandbox is a temporary folder made for each test, so a session file kept by one test is not
// found by the next.
class SocialEmulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupSandbox(m_Home.path()));
        // The bridges hold their state for the whole process. Resetting them drops a session left
        // open in memory but not its file, which is also how the restart test imitates a new
        // start.
        ResetSocialBridges();
        s_Posts.clear();
        SetSocialBridgePoster(&Record);
    }
    void TearDown() override
    {
        // Detaches Record, so later tests in this process do not add to s_Posts.
        SetSocialBridgePoster(nullptr);
        ResetSocialBridges();
    }
    // Runs the main loop once with a limit of 0.0 and hands over the posts gathered since the last
    // call, leaving s_Posts empty. A post made inside a native call would be in the result too, so
    // a test that must rule that out looks at s_Posts before calling this.
    std::vector<std::string> Turn()
    {
        RunLoop::Main().RunOnce(kRunLoopDefaultMode, 0.0);
        std::vector<std::string> posts;
        posts.swap(s_Posts);
        return posts;
    }
    std::string Kept(const char* name) const { return m_Home.path() + "/Library/" + name; }

    test_support::TemporaryFolder m_Home{"social-emulation"};
};

// A restart (the emulation reset, then initialised again) reopens the kept session quietly; the
// file is the owner's alone and logging out removes it.
TEST_F(SocialEmulationTest, SessionsOutliveARestartUntilLogout)
{
    _facebookLoginWithRequestedPermissions("email", nullptr);
    Turn();
    struct stat info;
    ASSERT_EQ(0, stat(Kept("FacebookSession.json").c_str(), &info));
    // The mask drops the file type bits, leaving only the permissions: 0600 is read and write for
    // the owner and nothing for the others.
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    ResetSocialBridges();
    // The session is gone from memory while its file is still there, so the 1 after _facebookInit
    // can only come from the file.
    EXPECT_EQ(0, _facebookIsLoggedIn());
    _facebookInit();
    EXPECT_EQ(1, _facebookIsLoggedIn());
    // The reopened session carries the same token, T1, as the first login, and the scripts are
    // told of it by a post. Twitter, further down, reopens without one.
    EXPECT_EQ((std::vector<std::string>{"FacebookManager.sessionOpened(T1)"}), Turn());
    char* permissions = _facebookGetSessionPermissions();
    // The permissions outlive the restart as well: "email" from the login, next to "basic_info",
    // which the test did not ask for.
    EXPECT_STREQ("[\"basic_info\",\"email\"]", permissions);
    free(permissions);
    // A login while a session is open still answers, but with T1 again and not with a new token.
    _facebookLoginWithRequestedPermissions("", nullptr);
    EXPECT_EQ((std::vector<std::string>{"FacebookManager.sessionOpened(T1)"}), Turn()) << "the same session";
    _facebookLogout();
    // The file must go at logout, since the next init would otherwise open the session again; the
    // lines below check that it does not.
    EXPECT_NE(0, stat(Kept("FacebookSession.json").c_str(), &info));
    ResetSocialBridges();
    _facebookInit();
    EXPECT_EQ(0, _facebookIsLoggedIn());
    EXPECT_TRUE(Turn().empty());

    _twitterInit("k", "s");
    _twitterShowOauthLoginDialog();
    Turn();
    // An ASSERT, because info is only filled in when stat succeeds and the next line reads it.
    ASSERT_EQ(0, stat(Kept("TwitterSession.json").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    ResetSocialBridges();
    _twitterInit("k", "s");
    EXPECT_EQ(1, _twitterIsLoggedIn());
    char* name = _twitterLoggedInUsername();
    EXPECT_STREQ("emulated_user", name);
    free(name);
    EXPECT_TRUE(Turn().empty()) << "reopened quietly";
    _twitterLogout();
    EXPECT_NE(0, stat(Kept("TwitterSession.json").c_str(), &info));

    // A damaged file opens no session and says why.
    std::ofstream(Kept("TwitterSession.json")) << "{\"user\":";
    // The temporary stream above closes at the end of its own statement, so the cut-off text is on
    // disk before the init reads it.
    ResetSocialBridges();
    _twitterInit("k", "s");
    EXPECT_EQ(0, _twitterIsLoggedIn());
}

TEST_F(SocialEmulationTest, FacebookOpensASessionAndAnswersOnTheNextTurn)
{
    // No login has been made, so the request is refused; even the refusal waits for the next turn
    // and arrives as a JSON error.
    _facebookGraphRequest("me", "GET", "{}");
    EXPECT_TRUE(s_Posts.empty()) << "never inside the native call";
    EXPECT_EQ(
        (std::vector<std::string>{
            "FacebookManager.graphRequestFailed({\"code\":2,\"domain\":\"com.velto.emulation.facebook\","
            "\"message\":\"The session is not open.\",\"userInfo\":{}})"}),
        Turn());
    _facebookLoginWithRequestedPermissions("email", nullptr);
    EXPECT_EQ((std::vector<std::string>{"FacebookManager.sessionOpened(T1)"}), Turn());
    EXPECT_EQ(1, _facebookIsLoggedIn());
    _facebookReauthorizeWithPublishPermissions("publish_actions,publish_stream", 30);
    EXPECT_EQ((std::vector<std::string>{"FacebookManager.reauthorizationSucceeded()"}), Turn());
    char* permissions = _facebookGetSessionPermissions();
    // Reauthorizing adds the two publish permissions to those of the login and does not replace
    // them.
    EXPECT_STREQ("[\"basic_info\",\"email\",\"publish_actions\",\"publish_stream\"]", permissions);
    free(permissions);
    // Not one object: its outer braces alone do not make one, and nothing is spliced into the answer.
    for (const char* parameters : {"[1]", "{\"a\":1},\"b\":{}", "{\"a\":}", "{} {}", "{\"a\":\"\xff\"}"})
    {
        // The texts fail in different ways: an array, an object followed by text that would add a
        // second key "b", a missing value, two objects, and the byte 0xFF, which never occurs in
        // UTF-8. Unlike a request without a session, a dropped one posts no failure, so the turn
        // stays empty.
        _facebookGraphRequest("me", "GET", parameters);
        EXPECT_TRUE(Turn().empty()) << parameters << ": parameters that are not an object drop the request";
    }
    // The outer object is one level and the 256 arrays inside it bring the depth to 257, one past
    // the limit.
    _facebookGraphRequest("me", "GET",
                          ("{\"a\":" + std::string(256, '[') + std::string(256, ']') + "}").c_str());
    EXPECT_TRUE(Turn().empty()) << "parameters nested deeper than 256 levels drop the request";
    _facebookGraphRequest("me", "GET", "{\"fields\":\"id\"}");
    // The parameters come back as a nested object and not as a quoted string, which is why they
    // have to be one valid object before they are put into the answer.
    EXPECT_EQ(
        (std::vector<std::string>{"FacebookManager.graphRequestCompleted({\"path\":\"me\",\"method\":\"GET\","
                                  "\"parameters\":{\"fields\":\"id\"}})"}),
        Turn());
    _facebookLogout();
    EXPECT_EQ(0, _facebookIsLoggedIn());
}

TEST_F(SocialEmulationTest, TwitterNeedsALoginAndOnlyLooksAtImageFiles)
{
    // Both credentials contain "dummy", so the single search further down would find either of
    // them in the captured console text.
    _twitterInit("dummy-key", "dummy-secret");
    _twitterPerformRequest("GET", "1.1/statuses/home_timeline.json", nullptr);
    EXPECT_EQ((std::vector<std::string>{"TwitterManager.requestFailed(User is not logged in)"}), Turn());
    // Without a login the name is null and not an empty string.
    EXPECT_EQ(nullptr, _twitterLoggedInUsername());
    _twitterShowOauthLoginDialog();
    EXPECT_EQ((std::vector<std::string>{"TwitterManager.loginSucceeded(emulated_user)"}), Turn());

    s_Console.clear();
    // The capture covers the one call below, so s_Console holds only what that call prints.
    SetConsolePrintCallback(&CaptureConsole);
    _twitterPostStatusUpdateWithImage("s", "/nonexistent/velto.png");
    SetConsolePrintCallback(nullptr);
    EXPECT_NE(std::string::npos, s_Console.find("image file does not exist at path: /nonexistent/velto.png"))
        << s_Console;
    EXPECT_EQ(std::string::npos, s_Console.find("dummy")) << "the consumer credentials are never logged";
    // A missing image file is reported on the console alone; the scripts get neither success nor
    // failure.
    EXPECT_TRUE(Turn().empty());

    const uint8_t image[3] = {1, 2, 3};
    _twitterPostStatusUpdateWithRawImage("raw", image, 3);
    // The answer gives the number of bytes passed, 3 here, and not the image itself.
    EXPECT_EQ((std::vector<std::string>{"TwitterManager.requestSucceeded({\"text\":\"raw\",\"image_bytes\":3,"
                                        "\"user\":{\"screen_name\":\"emulated_user\"}})"}),
              Turn());
}

using test_http::LoopbackServer;
using test_http::Request;
using test_http::Response;

// Plays the graph server: the answer depends only on the target and, for some targets, on the
// body. The method is not looked at; the test checks it afterwards from the recorded requests. No
// state is kept between requests, so their order of arrival does not matter.
Response GraphAnswer(const Request& request)
{
    Response response;
    response.headers.emplace_back("Content-Type", "text/javascript; charset=UTF-8");
    const std::string& target = request.target;
    // Targets are compared whole, so one with anything appended, such as a query, falls through to
    // the "{}" at the end.
    if (target == "/graph/me")
        response.body = "{\"id\":\"1\",\"name\":\"Ann\",\"location\":{\"id\":\"7\",\"name\":\"Oslo\"}}";
    else if (target == "/graph/me/scores")
        response.body = request.body.find("score=10") != std::string::npos ? "TRUE" : "false";
    else if (target == "/graph/oauth/access_token")
        response.body = request.body.find("grant_type=fb_exchange_token") != std::string::npos
                            ? "access_token=NEW&expires=60"
                        : request.body.find("client_id=app") != std::string::npos ? "access_token=APP"
                                                                                  : "error";
    else if (target == "/graph/me/permissions")
        response.body = "{\"data\":[{\"email\":1,\"publish_stream\":1,\"user_likes\":0}]}";
    else if (target == "/graph/")
        response.body = "[{\"code\":200},{\"code\":200}]";
    else
        response.body = "{}";
    return response;
}

TEST(FacebookGraphClientTest, RequestsCarryTheTokenOnlyToTheGraphHostAsABearerHeader)
{
    InstallShellWebRequests();
    LoopbackServer server(&GraphAnswer);
    // The server has to be running before its address is known, and the variable has to be set
    // before GraphStart sends anything. The last argument, 1, replaces a value already in the
    // environment.
    setenv("VELTO_GRAPH_SERVER", server.Url("/graph/").c_str(), 1);
    mono_test::ExpectAllChecksPass(RunGroup("GraphStart"));
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline)
    {
        // The test stands in for the frame loop here: connections are pumped, then the streams
        // updated, and only then are the scripts asked whether anything is pending.
        PumpUrlConnections();
        UpdateWebStreams();
        const std::vector<std::string> rows = RunGroup("GraphPending");
        // A first row beginning with "ok" ends the wait; no rows at all, or a shorter first row,
        // count as still pending. The rows are read directly because ExpectAllChecksPass would
        // report the unfinished rounds as failures.
        done = !rows.empty() && rows[0].compare(0, 2, "ok") == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // GraphFinish looks at finished requests, so the test stops here when the deadline has passed.
    ASSERT_TRUE(done) << "requests still running";
    mono_test::ExpectAllChecksPass(RunGroup("GraphFinish"));

    // Grouped by target, so the checks below do not depend on the order in which requests to
    // different targets arrived.
    std::map<std::string, std::vector<Request>> seen;
    for (const Request& request : server.GetRequests())
    {
        seen[request.target].push_back(request);
        EXPECT_EQ(std::string::npos, request.target.find("access_token="))
            << "no token in a URL: " << request.target;
        EXPECT_EQ(std::string::npos, request.target.find("secret"))
            << "no secret in a URL: " << request.target;
    }
    // The loop below would pass without checking anything if the target were absent, because
    // operator[] then creates an empty list.
    ASSERT_EQ(1u, seen.count("/graph/me"));
    for (const Request& request : seen["/graph/me"])
        EXPECT_EQ("Bearer TOK", request.headers.at("authorization"));
    // If the request never arrived, operator[] gives an empty list and at(0) throws, which fails
    // the test in place of reading past the end.
    EXPECT_EQ("Bearer MINE", seen["/graph/mine"].at(0).headers.at("authorization"))
        << "the caller's token is kept";
    ASSERT_EQ(1u, seen.count("/graph/elsewhere"));
    // The request itself does arrive; only its authorization header must be absent.
    EXPECT_EQ(0u, seen["/graph/elsewhere"].at(0).headers.count("authorization"))
        << "another host gets no token";
    EXPECT_EQ("POST", seen["/graph/me/feed"].at(0).method);
    EXPECT_EQ("message=hi", seen["/graph/me/feed"].at(0).body);
    // The verb travels as a form field in the body.
    EXPECT_EQ("method=Put", seen["/graph/put"].at(0).body);
    ASSERT_EQ(1u, seen.count("/graph/"));
    // A position of 0 means the body begins with "batch="; finding it further on would not do.
    EXPECT_EQ(0u, seen["/graph/"].at(0).body.find("batch=")) << "the batch posts to the base URL";
    EXPECT_EQ(1u, seen.count("/graph/42/scores"));
    // The count is exact, so a token request that is repeated or left out shows up here.
    ASSERT_EQ(3u, seen["/graph/oauth/access_token"].size());
    for (const Request& request : seen["/graph/oauth/access_token"])
    {
        EXPECT_EQ("POST", request.method) << "the secret goes in a body";
        // Together with the search of the targets above, this shows that the secret is sent, and
        // sent only in the body.
        EXPECT_NE(std::string::npos, request.body.find("client_secret=dummy-secret"));
    }
}
} // namespace
