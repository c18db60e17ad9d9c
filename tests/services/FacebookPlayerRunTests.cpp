// The built Player runs a scene that drives the Facebook binding and the graph client against a
// loopback server on 127.0.0.1: the emulation opens the session ("T1") on a later turn, the profile
// request asked for before it goes out after it, and every graph request carries the token as a
// bearer header. The server's request log and the Player's stdout show what happened.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <map>

#include "tests/support/ChildRun.h"
#include "tests/support/LoopbackHttpServer.h"

#if defined(VELTO_SERVICES_SCENES_DLL)
using test_http::LoopbackServer;
using test_http::Request;
using test_http::Response;
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
// Each test gets its own fixture object, so SetUp makes the sandbox and builds the bundle anew for
// each one. That is why the restart test has to run the Player twice inside one body.
class FacebookPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("services-run", "Library");
        BuildBundle(VELTO_SERVICES_CONTENT_DIR "/FacebookScene", VELTO_ENGINE_DLL,
                    {VELTO_RESTKIT_DLL, VELTO_PLUGINS_DLL, VELTO_SERVICES_SCENES_DLL});
    }
};

// Chooses the answer by an exact match on the target and ignores the method, so a target with a
// query string falls through to the 404. The two-entry array for "/graph/" is what the scene
// reports as "batch list of 2", and the nested location name gives "me Ann Lee of Oslo".
Response Graph(const Request& request)
{
    Response response;
    response.headers.emplace_back("Content-Type", "text/javascript; charset=UTF-8");
    if (request.target == "/graph/me")
        response.body =
            "{\"id\":\"42\",\"name\":\"Ann Lee\",\"first_name\":\"Ann\",\"location\":{\"id\":\"7\","
            "\"name\":\"Oslo\"}}";
    else if (request.target == "/graph/me/feed")
        response.body = "{\"id\":\"42_1\"}";
    else if (request.target == "/graph/")
        response.body = "[{\"code\":200,\"body\":\"{}\"},{\"code\":200,\"body\":\"{}\"}]";
    else
    {
        response.status = 404;
        response.reason = "Not Found";
    }
    return response;
}
} // namespace

TEST_F(FacebookPlayerRun, TheLoginComesFirstAndEveryGraphRequestCarriesTheSessionToken)
{
    LoopbackServer server(&Graph);
    // Set before the Player starts, because a child process takes its environment from this one at
    // launch.
    setenv("VELTO_GRAPH_SERVER", server.Url("/graph/").c_str(), 1);
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "120"});
    // Cleared before the status check, since a failing ASSERT returns at once and would leave the
    // variable set for later tests in this process.
    unsetenv("VELTO_GRAPH_SERVER");
    ASSERT_EQ(0, run.status) << run.output;

    std::vector<std::string> lines = LinesWith(run.output, "fb: ");
    // Fatal on purpose: the code below indexes lines[1] and forms begin() + 2, which needs at
    // least two lines.
    ASSERT_GE(lines.size(), 2u) << run.output;
    EXPECT_EQ("after init token '', logged in False", lines[0]);
    EXPECT_EQ("session opened, token T1", lines[1]);
    // Only the first two lines have a fixed order. The three graph answers may arrive in any
    // order, so they are sorted before the comparison.
    std::sort(lines.begin() + 2, lines.end());
    EXPECT_EQ((std::vector<std::string>{"batch list of 2", "me Ann Lee of Oslo", "posted map id"}),
              std::vector<std::string>(lines.begin() + 2, lines.end()))
        << run.output;
    // The served body has no space after the colon, so this match can't come from an echo of the
    // raw response.
    EXPECT_NE(std::string::npos, run.output.find("\"first_name\": \"Ann\"")) << "the record's text form";
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Exception")) << run.output;

    // Keyed by method and target, so a repeated request overwrites the earlier one and the size
    // counts distinct requests.
    std::map<std::string, Request> seen;
    for (const Request& request : server.GetRequests())
    {
        std::cout << "server: " << request.method << " " << request.target << " ["
                  << (request.headers.count("authorization") ? request.headers.at("authorization") : "")
                  << "] " << request.body << "\n";
        seen[request.method + " " + request.target] = request;
    }
    ASSERT_EQ(3u, seen.size());
    for (const auto& entry : seen)
        EXPECT_EQ("Bearer T1", entry.second.headers.at("authorization")) << entry.first;
    EXPECT_EQ("message=hi", seen["POST /graph/me/feed"].body);
    // A result of 0 means the body starts with "batch="; a match further in, or none, fails.
    EXPECT_EQ(0u, seen["POST /graph/"].body.find("batch=")) << seen["POST /graph/"].body;
    EXPECT_EQ(1u, seen.count("GET /graph/me"));
}
// A second run in the same sandbox reopens the session the first one kept: the same token, at once.
TEST_F(FacebookPlayerRun, TheSessionOutlivesARestart)
{
    // One server serves both runs, so the loop at the end checks the first run's requests as well
    // as the second's.
    LoopbackServer server(&Graph);
    setenv("VELTO_GRAPH_SERVER", server.Url("/graph/").c_str(), 1);
    const ChildRun first = RunPlayer({"-batchmode", "--frames", "120"});
    ASSERT_EQ(0, first.status) << first.output;
    struct stat info;
    ASSERT_EQ(0, stat((Home() + "/Library/FacebookSession.json").c_str(), &info));
    // The mask drops the file type bits and leaves the permissions; 0600 is read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(0600u, info.st_mode & 0777u) << "the token is the owner's alone";
    const ChildRun second = RunPlayer({"-batchmode", "--frames", "120"});
    unsetenv("VELTO_GRAPH_SERVER");
    ASSERT_EQ(0, second.status) << second.output;
    const std::vector<std::string> lines = LinesWith(second.output, "fb: ");
    ASSERT_GE(lines.size(), 2u) << second.output;
    EXPECT_EQ("after init token 'T1', logged in True", lines[0]) << second.output;
    EXPECT_EQ("session opened, token T1", lines[1]) << second.output;
    for (const Request& request : server.GetRequests())
        EXPECT_EQ("Bearer T1", request.headers.at("authorization")) << request.target;
}
#endif
