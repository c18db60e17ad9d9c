// The REST client and the OAuth signer as script code, against a loopback server on 127.0.0.1
// that the test starts: what the server receives for each request, and what the script handlers
// and the token exchange make of the answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <zlib.h>

#include "Classes/WWWConnection.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/network/WebStream.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/support/LoopbackHttpServer.h"

namespace
{
using test_http::LoopbackServer;
using test_http::Request;
using test_http::Response;

// Touches the loaded script manager first and drops the result, so each test can ask for a group
// without relying on another test having set up scripting. The rows come back unjudged: most
// callers pass them to ExpectAllChecksPass, while the poll loop reads the first row itself.
std::vector<std::string> Group(const char* group)
{
    mono_test::GetLoadedMonoManager();
    return mono_test::RunManagedCheckGroup("RestKitScripts", "RestKitChecks", group);
}

// Status, reason and pacing stay at the Response defaults; branches that need a 404, a 401 or a
// slow answer change them on the returned object.
Response Text(const std::string& body, const std::string& type = "text/plain")
{
    Response response;
    response.headers.emplace_back("Content-Type", type);
    response.body = body;
    return response;
}

// A JSON answer in gzip, cut at 60 % with the length of the cut: a truncated answer.
Response CutGzip()
{
    // The whole text, "[0,1,...,99999,0]", is valid JSON of 588893 bytes. The closing "0]" is
    // there because the loop leaves a comma after each number.
    std::string json = "[";
    for (int i = 0; i < 100000; ++i)
        json += std::to_string(i) + ",";
    json += "0]";
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 makes it write a gzip header and trailer in place
    // of its own format, which matches the Content-Encoding sent below.
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is an upper limit for this stream's settings, so the single deflate call with
    // Z_FINISH has room to complete.
    std::string out(deflateBound(&stream, uLong(json.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(&json[0]);
    stream.avail_in = uInt(json.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // total_out has to be read before deflateEnd. Multiplying first keeps the integer division
    // exact enough: 1000 bytes become 600. The gzip trailer with checksum and length falls in the
    // part cut off.
    out.resize(stream.total_out * 6 / 10);
    deflateEnd(&stream);
    Response response = Text(out, "application/json");
    response.headers.emplace_back("Content-Encoding", "gzip");
    return response;
}

// Keeps no state, so a target gets the same answer however often and in whatever order it is asked
// for. Targets include the query string, and one that matches no branch gets a plain "ok" with the
// default status.
Response Answer(const Request& request)
{
    const std::string& target = request.target;
    if (target == "/api/cut")
        return CutGzip();
    // An exact match, query included: a request for "/api/me" alone would fall through to "ok" and
    // not get JSON.
    if (target == "/api/me?a=b")
        return Text("{}", "application/json; charset=utf-8");
    if (target == "/api/spaced")
        return Text(" {}", "application/json");
    if (target == "/api/plain")
        return Text("[1]");
    // "/api/search" is 11 characters long, so this is a prefix test that accepts any query after
    // it.
    if (target.compare(0, 11, "/api/search") == 0)
        return Text("query");
    if (target == "/api/missing")
    {
        Response response = Text("nope");
        response.status = 404;
        response.reason = "Not Found";
        return response;
    }
    if (target == "/api/moved")
    {
        Response response;
        response.status = 302;
        response.reason = "Found";
        response.headers.emplace_back("Location", "/api/arrived");
        return response;
    }
    if (target == "/api/arrived")
        return Text("arrived");
    if (target.compare(0, 11, "/api/secret") == 0)
    {
        Response response = Text("access_token=SECRET3&expires=60");
        response.headers.emplace_back("Set-Cookie", "sid=CRUMB1");
        return response;
    }
    // The values are percent-encoded: the token decodes to "a+b" and its secret to "s=1". A reader
    // therefore has to split at '&' and '=' before it decodes.
    if (target == "/oauth/request_token")
        return Text("oauth_token=a%2Bb&oauth_token_secret=s%3D1&oauth_callback_confirmed=true",
                    "application/x-www-form-urlencoded");
    if (target == "/oauth/refused")
    {
        Response response = Text("oauth_problem=signature_invalid");
        response.status = 401;
        response.reason = "Unauthorized";
        return response;
    }
    // The body is 40 bytes, five pieces of 8 with a 400 ms pause set, so the answer trickles in
    // over more than a second.
    if (target == "/oauth/slow")
    {
        Response response = Text("oauth_token=late&oauth_token_secret=late");
        response.chunkSize = 8;
        response.pauseMilliseconds = 400;
        return response;
    }
    return Text("ok");
}

// A later request for the same target replaces the earlier one, so count() says whether a target
// was asked for, not how often. The method is not part of the key.
std::map<std::string, Request> ByTarget(LoopbackServer& server)
{
    std::map<std::string, Request> seen;
    for (const Request& request : server.GetRequests())
        seen[request.target] = request;
    return seen;
}

TEST(RestClientTest, RequestsReachTheServerAsBuiltAndAnswersReachTheHandlers)
{
    InstallShellWebRequests();
    LoopbackServer server(&Answer);
    // The scripts learn the server's address from the environment, so this comes before the first
    // group runs. The last argument overwrites a value left by the other test, whose server is a
    // different one.
    setenv("VELTO_REST_SERVER", server.Url("/").c_str(), 1);
    mono_test::ExpectAllChecksPass(Group("RestStart"));
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool done = false;
    // Requests are moved along from this thread: each pass pumps connections, then streams, and
    // only then asks the scripts whether anything is still pending.
    while (!done && std::chrono::steady_clock::now() < deadline)
    {
        PumpUrlConnections();
        UpdateWebStreams();
        const std::vector<std::string> rows = Group("RestPending");
        // An empty table counts as not finished, so a group that returns nothing runs into the
        // deadline instead of passing.
        done = !rows.empty() && rows[0].compare(0, 2, "ok") == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(done) << "requests still running";
    mono_test::ExpectAllChecksPass(Group("RestFinish"));

    std::map<std::string, Request> seen = ByTarget(server);
    EXPECT_EQ(1u, seen.count("/api/me?a=b"))
        << "leading separator dropped, base URL put in front, query added";
    EXPECT_EQ(1u, seen.count("/x")) << "an absolute URL is used without the base URL";
    EXPECT_EQ(1u, seen.count("/api/httpstats/x")) << "a relative path starting with http is relative";
    EXPECT_EQ(1u, seen.count("/api/arrived")) << "the redirect was followed";
    EXPECT_EQ(1u, seen.count("/api/plain")) << "an empty map adds nothing to the URL";
    EXPECT_EQ(1u, seen.count("/api/quiet"));
    // The full search target is not spelled out, so the map is scanned by prefix. The flag makes
    // the test fail when no search request came, where the loop alone would check nothing.
    bool query = false;
    for (const auto& entry : seen)
    {
        if (entry.first.compare(0, 11, "/api/search") != 0)
            continue;
        query = true;
        EXPECT_EQ(0u, entry.first.find("/api/search?q=1&x")) << entry.first << ": the query goes on with '&'";
        EXPECT_EQ(std::string::npos, entry.first.find("n=5")) << "a value that is not text is skipped";
        EXPECT_EQ(std::string::npos, entry.first.find("&=")) << "names and values are escaped";
    }
    EXPECT_TRUE(query);
    ASSERT_EQ(1u, seen.count("/api/form"));
    EXPECT_EQ("application/x-www-form-urlencoded", seen["/api/form"].headers["content-type"])
        << "an empty map still makes a form request";
    ASSERT_EQ(1u, seen.count("/api/fields"));
    EXPECT_EQ("POST", seen["/api/fields"].method);
    // %26 is an escaped '&', so the field k holds "v&w" and does not split into two fields.
    EXPECT_EQ("k=v%26w", seen["/api/fields"].body) << "only text values go into the form";
    // A put says so: the form goes out with the verb's override header.
    ASSERT_EQ(1u, seen.count("/api/updated"));
    EXPECT_EQ("PUT", seen["/api/updated"].headers["x-http-method-override"]);
    EXPECT_EQ("k=v", seen["/api/updated"].body);
    EXPECT_EQ(0u, seen["/api/fields"].headers.count("x-http-method-override")) << "a post has none";
}

TEST(OAuthSignerTest, TheTokenExchangeReportsFailureAndNeverLeavesHttpsButForLoopback)
{
    LoopbackServer server(&Answer);
    setenv("VELTO_REST_SERVER", server.Url("/").c_str(), 1);
    // No pumping here: the exchanges are over when the group returns, and the server's record can
    // be read at once.
    mono_test::ExpectAllChecksPass(Group("OAuthExchange"));
    std::map<std::string, Request> seen = ByTarget(server);
    ASSERT_EQ(1u, seen.count("/oauth/request_token"));
    const Request& exchange = seen["/oauth/request_token"];
    EXPECT_EQ("POST", exchange.method);
    const std::string& authorization = exchange.headers.at("authorization");
    EXPECT_EQ(0u, authorization.find("OAuth ")) << authorization;
    EXPECT_NE(std::string::npos, authorization.find("oauth_signature=\"")) << authorization;
    EXPECT_EQ(std::string::npos, authorization.find("secret")) << "secrets are never sent";
    EXPECT_EQ(1u, seen.count("/oauth/refused"));
    ASSERT_EQ(1u, seen.count("/oauth/slow"));
    EXPECT_NE(std::string::npos, seen["/oauth/slow"].headers["authorization"].find("oauth_verifier=\"v1\""));
    for (const Request& request : server.GetRequests())
        EXPECT_EQ(std::string::npos, request.target.find("example")) << request.target;
}
} // namespace
