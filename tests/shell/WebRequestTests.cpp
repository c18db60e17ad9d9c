// The shell's web requests against a loopback HTTP server: iPhoneWWW over the host's URL
// connections, pumped here as the main run loop pumps them in the Player.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Classes/WWWConnection.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/network/WWW.h"
#include "tests/support/LoopbackHttpServer.h"

namespace
{
using test_http::LoopbackServer;
using test_http::Request;
using test_http::Response;

// Pumps until the request is done or the timeout passes.
bool PumpUntilDone(WWW& request, double timeout = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        PumpUrlConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request.IsDone();
}

void PumpFor(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        PumpUrlConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Requires Basic credentials "user:secret" on /private; answers everything else with "hello".
Response Answer(const Request& request)
{
    Response response;
    if (request.target.rfind("/private", 0) == 0)
    {
        const auto auth = request.headers.find("authorization");
        if (auth == request.headers.end() || auth->second != "Basic dXNlcjpzZWNyZXQ=")
        {
            response.status = 401;
            response.reason = "Unauthorized";
            response.headers.push_back({"WWW-Authenticate", "Basic realm=\"test\""});
            response.body = "no";
            return response;
        }
    }
    if (request.target == "/fail")
    {
        response.status = 500;
        response.reason = "Internal Server Error";
        response.body = "broken";
        return response;
    }
    if (request.target == "/unknown-length")
    {
        response.omitLength = true;
        response.body = std::string(3000, 'u');
        response.chunkSize = 1000;
        response.pauseMilliseconds = 30;
        return response;
    }
    if (request.target == "/slow")
    {
        response.body = std::string(40000, 's');
        response.chunkSize = 1000;
        response.pauseMilliseconds = 20;
        return response;
    }
    if (request.target == "/redirect")
    {
        response.status = 302;
        response.reason = "Found";
        response.headers.push_back({"Location", "/hello"});
        return response;
    }
    response.headers.push_back({"X-Answer", "42"});
    response.body = request.method == "POST" ? "posted:" + request.body : "hello";
    return response;
}

struct Request_
{
    WWW* request = nullptr;
    ~Request_()
    {
        if (request != nullptr)
            request->Release();
    }
    WWW* operator->() { return request; }
};

WWW* Get(const std::string& url, const WWWHeaders& headers = WWWHeaders())
{
    return CreateWWW(url.c_str(), nullptr, -1, headers, false, false, 0, 0);
}

class WebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override { SetWWWFactory(&CreateShellWWW); }
    void TearDown() override { SetWWWFactory(nullptr); }
    LoopbackServer m_Server{&Answer};
};

TEST_F(WebRequestTest, AGetDeliversBodyHeadersAndTheEngineVersionHeader)
{
    Request_ www{Get(m_Server.Url("/hello"))};
    ASSERT_NE(nullptr, www.request);
    ASSERT_TRUE(PumpUntilDone(*www.request));
    EXPECT_EQ(nullptr, www->GetError());
    EXPECT_EQ("hello", std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()));
    EXPECT_NE(std::string::npos, www->GetResponseHeaders().find("X-Answer: 42\n"));
    EXPECT_EQ(1.0F, www->GetProgress());
    EXPECT_EQ(1.0F, www->GetUploadProgress());
    EXPECT_EQ(0.0, www->GetETA());
    EXPECT_EQ(1, www->GetType());
    const std::vector<Request> requests = m_Server.GetRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("4.6.1f1", requests[0].headers.at("x-velto-version"));
}

TEST_F(WebRequestTest, CredentialsLeaveTheUrlAndAnswerTheFirstChallengeOnly)
{
    const std::string url =
        "http://user:secret@127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/private/page?q=1&r=2#part";
    Request_ www{Get(url)};
    ASSERT_TRUE(PumpUntilDone(*www.request));
    EXPECT_EQ(nullptr, www->GetError());
    EXPECT_EQ("hello", std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()));
    // The user part is gone, the query stays.
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/private/page?q=1&r=2#part",
              www->GetUrl());
    const std::vector<Request> requests = m_Server.GetRequests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("/private/page?q=1&r=2", requests[0].target);
    EXPECT_EQ(0u, requests[0].headers.count("authorization"));
    EXPECT_EQ("Basic dXNlcjpzZWNyZXQ=", requests[1].headers.at("authorization"));

    // A wrong password is tried once; the second challenge is cancelled and the request fails.
    const std::string wrong =
        "http://user:wrong@127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/private";
    Request_ denied{Get(wrong)};
    ASSERT_TRUE(PumpUntilDone(*denied.request));
    ASSERT_NE(nullptr, denied->GetError());
    EXPECT_EQ(4u, m_Server.GetRequests().size());

    // Without credentials the first challenge is cancelled.
    Request_ anonymous{Get(m_Server.Url("/private"))};
    ASSERT_TRUE(PumpUntilDone(*anonymous.request));
    EXPECT_NE(nullptr, anonymous->GetError());
    EXPECT_EQ(5u, m_Server.GetRequests().size());
}

TEST_F(WebRequestTest, PostBodiesLengthsAndTheEmptyPost)
{
    WWWHeaders headers;
    headers["Content-Length"] = "999";
    const std::string body = "a=1&b=2";
    Request_ post{
        CreateWWW(m_Server.Url("/echo").c_str(), body.data(), int(body.size()), headers, false, false, 0, 0)};
    ASSERT_TRUE(PumpUntilDone(*post.request));
    EXPECT_EQ("posted:a=1&b=2", std::string(reinterpret_cast<const char*>(post->GetData()), post->GetSize()));
    Request_ empty{
        CreateWWW(m_Server.Url("/echo").c_str(), body.data(), 0, WWWHeaders(), false, false, 0, 0)};
    ASSERT_TRUE(PumpUntilDone(*empty.request));
    const std::vector<Request> requests = m_Server.GetRequests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("7", requests[0].headers.at("content-length"));
    EXPECT_EQ("GET", requests[1].method);
    EXPECT_EQ(1.0F, post->GetUploadProgress());
}

TEST_F(WebRequestTest, AServerErrorEndsTheRequestWithTheStatusText)
{
    Request_ www{Get(m_Server.Url("/fail"))};
    ASSERT_TRUE(PumpUntilDone(*www.request));
    ASSERT_NE(nullptr, www->GetError());
    EXPECT_EQ("500: internal server error", std::string(www->GetError()));
    EXPECT_EQ(1.0F, www->GetUploadProgress());
}

TEST_F(WebRequestTest, RedirectsAreFollowed)
{
    Request_ www{Get(m_Server.Url("/redirect"))};
    ASSERT_TRUE(PumpUntilDone(*www.request));
    EXPECT_EQ(nullptr, www->GetError());
    EXPECT_EQ("hello", std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()));
}

TEST_F(WebRequestTest, AnUnknownLengthReadsProgressZeroUntilDone)
{
    Request_ www{Get(m_Server.Url("/unknown-length"))};
    iPhoneWWW& request = *static_cast<iPhoneWWW*>(www.request);
    bool sawPartial = false;
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        PumpUrlConnections();
        if (!request.IsDone() && request.GetSize() > 0)
        {
            sawPartial = true;
            EXPECT_EQ(0.0F, request.GetProgress());
            if (request.GetSize() <= 1024)
            {
                EXPECT_EQ(1024u, request.GetConnection()->GetDataCapacity());
            }
        }
    }
    EXPECT_TRUE(sawPartial);
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(1.0F, request.GetProgress());
    EXPECT_EQ(3000u, request.GetSize());
}

TEST_F(WebRequestTest, ProgressAndEstimatesWhileReceiving)
{
    Request_ www{Get(m_Server.Url("/slow"))};
    bool sawMiddle = false;
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!www->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        PumpUrlConnections();
        const float progress = www->GetProgress();
        EXPECT_LE(progress, 1.0F);
        if (!www->IsDone() && progress > 0.0F && progress < 1.0F)
        {
            sawMiddle = true;
            EXPECT_GT(www->GetETA(), 0.0);
        }
    }
    EXPECT_TRUE(sawMiddle);
    EXPECT_TRUE(www->IsDone());
}

TEST_F(WebRequestTest, CancelBeforeDoneEndsTheRequestAndCancelAfterDoneDoesNothing)
{
    Request_ slow{Get(m_Server.Url("/slow"))};
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (slow->GetSize() == 0 && std::chrono::steady_clock::now() < deadline)
        PumpUrlConnections();
    ASSERT_GT(slow->GetSize(), 0u);
    slow->Cancel();
    EXPECT_TRUE(slow->IsDone());
    ASSERT_NE(nullptr, slow->GetError());
    EXPECT_EQ("aborted", std::string(slow->GetError()));
    const size_t received = slow->GetSize();
    PumpFor(0.1);
    EXPECT_EQ(received, slow->GetSize());
    EXPECT_EQ(0, GetRunningUrlConnectionCount());

    Request_ done{Get(m_Server.Url("/hello"))};
    ASSERT_TRUE(PumpUntilDone(*done.request));
    done->Cancel();
    EXPECT_EQ(nullptr, done->GetError());
    EXPECT_EQ(5u, done->GetSize());
}

TEST_F(WebRequestTest, ReleasingARunningRequestStopsItsConnection)
{
    WWW* www = Get(m_Server.Url("/slow"));
    PumpFor(0.05);
    www->Release();
    EXPECT_EQ(0, GetRunningUrlConnectionCount());
    PumpFor(0.05);
}

TEST(WebRequestFailureTest, ARefusedConnectionFailsWithADescription)
{
    SetWWWFactory(&CreateShellWWW);
    int port = 0;
    {
        LoopbackServer closed(&Answer);
        port = closed.GetPort();
    }
    WWW* www = CreateWWW(("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), nullptr, -1,
                         WWWHeaders(), false, false, 0, 0);
    ASSERT_TRUE(PumpUntilDone(*www));
    EXPECT_NE(nullptr, www->GetError());
    www->Release();
    SetWWWFactory(nullptr);
}

TEST(WebRequestFailureTest, WithoutAPlatformRequestCreateLogsAndGivesNull)
{
    SetWWWFactory(nullptr);
    EXPECT_EQ(nullptr, CreateWWW("http://127.0.0.1/", nullptr, -1, WWWHeaders(), false, false, 0, 0));
}

TEST(WebRequestEstimateTest, NothingReceivedEstimatesZero)
{
    EXPECT_EQ(0.0, EstimateTimeRemaining(0, 1000, 0.0));
    EXPECT_EQ(0.0, EstimateTimeRemaining(2000, 1000, 0.0));
    EXPECT_GT(EstimateTimeRemaining(100, 1000, 0.0), 0.0);
}
} // namespace
