// The shell's web requests against a loopback HTTP server: iPhoneWWW over the host's URL
// connections, pumped here as the main run loop pumps them in the Player.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Classes/WWWConnection.h"
#include "Host/app/RunLoop.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/network/WWW.h"
#include "tests/support/LoopbackHttpServer.h"

#include <zlib.h>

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

// One pump, then a millisecond for the sockets, as frames pump.
void PumpOnce()
{
    PumpUrlConnections();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    if (request.target.rfind("/redirect-to?", 0) == 0)
    {
        response.status = 302;
        response.reason = "Found";
        response.headers.push_back({"Location", request.target.substr(strlen("/redirect-to?"))});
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

TEST_F(WebRequestTest, RedirectsAreFollowedToHttpOnly)
{
    Request_ www{Get(m_Server.Url("/redirect"))};
    ASSERT_TRUE(PumpUntilDone(*www.request));
    EXPECT_EQ(nullptr, www->GetError());
    EXPECT_EQ("hello", std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()));

    // A server cannot send a request on to the machine's files or to another scheme.
    for (const char* target : {"file:///etc/hostname", "ftp://127.0.0.1/x", "dict://127.0.0.1/x"})
    {
        Request_ refused{Get(m_Server.Url(std::string("/redirect-to?") + target))};
        ASSERT_TRUE(PumpUntilDone(*refused.request)) << target;
        EXPECT_NE(nullptr, refused->GetError()) << target;
        EXPECT_EQ(0u, refused->GetSize()) << target;
    }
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

// A server of six workers, each keeping its connection alive until the client closes it: requests
// past what the client opens to one host wait for a connection an earlier one leaves, instead of
// each opening its own and waiting in the backlog behind idle kept-alive ones. None is released
// before all are done, as a script holding its finished requests.
TEST(WebRequestConnectionsTest, ManyRequestsAtOnceToOneServerAllFinishOnTheConnectionsTheyShare)
{
    SetWWWFactory(&CreateShellWWW);
    LoopbackServer server(&Answer, 6);
    const int kRequests = 16;
    std::vector<WWW*> requests;
    for (int i = 0; i < kRequests; ++i)
        requests.push_back(Get(server.Url(i % 2 == 0 ? "/hello?" + std::to_string(i) : "/slow")));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int done = 0;
    while (done < kRequests && std::chrono::steady_clock::now() < deadline)
    {
        PumpUrlConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = 0;
        for (WWW* request : requests)
            done += request->IsDone() ? 1 : 0;
    }
    EXPECT_EQ(kRequests, done);
    for (int i = 0; i < kRequests; ++i)
    {
        EXPECT_EQ(nullptr, requests[i]->GetError()) << i;
        EXPECT_EQ(i % 2 == 0 ? 5u : 40000u, requests[i]->GetSize()) << i;
    }
    EXPECT_EQ(size_t(kRequests), server.GetRequests().size());
    EXPECT_LE(server.GetMostOpenConnections(), kUrlConnectionsPerHost);
    EXPECT_EQ(0, GetRunningUrlConnectionCount());
    for (WWW* request : requests)
        request->Release();
    SetWWWFactory(nullptr);
}

// Counts what each pump hands over.
class PumpCounter : public UrlConnectionDelegate
{
public:
    void DidReceiveResponse(UrlConnection&, const UrlResponse&) override {}
    void DidReceiveData(UrlConnection&, const uint8_t* bytes, size_t length) override
    {
        if (received == 0 && length > 0)
            first = bytes[0];
        received += length;
        thisPump += length;
        last = bytes[length - 1];
    }
    void DidFinishLoading(UrlConnection&) override { done = true; }
    void DidFail(UrlConnection&, const std::string& why) override
    {
        done = true;
        error = why;
    }
    UrlChallengeAnswer DidReceiveAuthenticationChallenge(UrlConnection&, int, std::string&,
                                                         std::string&) override
    {
        return kUrlChallengeCancel;
    }
    size_t received = 0, thisPump = 0;
    uint8_t first = 0, last = 0;
    bool done = false;
    std::string error;
};

std::atomic<int> s_Wakes{0};

// A body far larger than a pump's budget, served as fast as the sockets take it and pumped with a
// pause between pumps as frames pump it: each pump hands over at most its budget and one piece,
// the body arrives whole, and a pump that left data behind asks for the next turn at once.
TEST(WebRequestPumpTest, APumpTakesAtMostItsBudgetAndAsksForTheNextTurnWhenDataIsLeft)
{
    const size_t kBody = 48u << 20;
    std::string body(kBody, 'b');
    body.front() = 'F';
    body.back() = 'L';
    LoopbackServer server(
        [&body](const Request&)
        {
            Response response;
            response.body = body;
            return response;
        });
    const size_t kBudget = 1u << 20;
    SetUrlReadBudget(kBudget);
    s_Wakes = 0;
    SetUrlConnectionWakeHandler([] { ++s_Wakes; });
    PumpCounter counter;
    UrlRequest request;
    request.url = server.Url("/large");
    UrlConnection* connection = UrlConnection::Start(request, &counter);
    ASSERT_NE(nullptr, connection);
    size_t most = 0;
    int pumps = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!counter.done && std::chrono::steady_clock::now() < deadline)
    {
        counter.thisPump = 0;
        PumpUrlConnections();
        most = std::max(most, counter.thisPump);
        ++pumps;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    SetUrlConnectionWakeHandler(nullptr);
    SetUrlReadBudget(0);
    ASSERT_TRUE(counter.done);
    EXPECT_EQ("", counter.error);
    EXPECT_EQ(kBody, counter.received);
    EXPECT_EQ('F', counter.first);
    EXPECT_EQ('L', counter.last);
    // The budget and the piece that crossed it, a read buffer at most.
    EXPECT_LE(most, kBudget + (512u << 10));
    EXPECT_GE(pumps, int(kBody / (kBudget + (512u << 10))));
    EXPECT_GT(s_Wakes.load(), 0);
    connection->CancelAndRelease();
}

// Two bodies far past the budget from one server at once: every pump hands each running transfer
// at least a piece, so the one started second moves beside the first instead of waiting until the
// first is done, and a pump stays within the budget and a piece for each.
TEST(WebRequestPumpTest, EveryRunningTransferMovesEachPumpWhateverTheOthersTake)
{
    const size_t kBody = 8u << 20;
    const std::string body(kBody, 'x');
    LoopbackServer server(
        [&body](const Request&)
        {
            Response response;
            response.body = body;
            return response;
        },
        2);
    const size_t kBudget = 16u << 10;
    SetUrlReadBudget(kBudget);
    PumpCounter first, second;
    UrlRequest request;
    request.url = server.Url("/first");
    UrlConnection* a = UrlConnection::Start(request, &first);
    request.url = server.Url("/second");
    UrlConnection* b = UrlConnection::Start(request, &second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    size_t most = 0, secondWhenFirstDone = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(first.done && second.done) && std::chrono::steady_clock::now() < deadline)
    {
        first.thisPump = second.thisPump = 0;
        PumpOnce();
        most = std::max(most, first.thisPump + second.thisPump);
        if (first.done && secondWhenFirstDone == 0)
            secondWhenFirstDone = std::max<size_t>(second.received, 1);
    }
    SetUrlReadBudget(0);
    ASSERT_TRUE(first.done && second.done);
    EXPECT_EQ("", first.error);
    EXPECT_EQ("", second.error);
    EXPECT_EQ(kBody, first.received);
    EXPECT_EQ(kBody, second.received);
    EXPECT_GE(secondWhenFirstDone, kBody / 4);
    EXPECT_LE(most, kBudget + 2 * (512u << 10));
    a->CancelAndRelease();
    b->CancelAndRelease();
}

// A gzip body that decodes to far more than its reads, under a budget it crosses at once: it
// arrives whole and decoded rather than failing while the transfer is held back.
TEST(WebRequestPumpTest, ACompressedBodyPastTheBudgetArrivesWholeAndDecoded)
{
    const size_t kDecoded = 96u << 20;
    std::string compressed;
    {
        z_stream stream{};
        ASSERT_EQ(Z_OK, deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY));
        const std::vector<unsigned char> zeros(1u << 20, 0);
        std::vector<unsigned char> out(1u << 16);
        for (size_t at = 0; at < kDecoded; at += zeros.size())
        {
            const bool last = at + zeros.size() >= kDecoded;
            stream.next_in = const_cast<unsigned char*>(zeros.data());
            stream.avail_in = unsigned(zeros.size());
            do
            {
                stream.next_out = out.data();
                stream.avail_out = unsigned(out.size());
                deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
                compressed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
    }
    LoopbackServer server(
        [&compressed](const Request&)
        {
            Response response;
            response.headers.push_back({"Content-Encoding", "gzip"});
            response.body = compressed;
            return response;
        });
    SetUrlReadBudget(64u << 10);
    PumpCounter counter;
    UrlRequest request;
    request.url = server.Url("/zeros");
    UrlConnection* connection = UrlConnection::Start(request, &counter);
    ASSERT_NE(nullptr, connection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!counter.done && std::chrono::steady_clock::now() < deadline)
        PumpOnce();
    SetUrlReadBudget(0);
    ASSERT_TRUE(counter.done);
    EXPECT_EQ("", counter.error);
    EXPECT_EQ(kDecoded, counter.received);
    connection->CancelAndRelease();
}

// Compresses with zlib's window bits: 15 + 16 gzip, 15 zlib-wrapped deflate, -15 raw deflate.
std::string Compress(const std::string& text, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Each coding a server may send, under a budget smaller than a piece: decoded whole, or a failure
// that names what is wrong for a body that is not what its coding says, did not end (cut where its
// length says, or without its trailer), or is in a coding the request did not ask for.
TEST(WebRequestPumpTest, EveryCodingDecodesUnderTheBudgetAndABrokenCutOrUnaskedOneFails)
{
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "line " + std::to_string(i) + "\n";
    struct Case
    {
        const char* coding;
        std::string body;
        // Empty: the body decodes to `expected`.
        const char* error;
        std::string expected;
        // The request's own Accept-Encoding, when set.
        const char* accept;
    };
    const std::string gzip = Compress(text, 15 + 16);
    const std::string zlib = Compress(text, 15);
    const std::string raw = Compress(text, -15);
    std::string broken = gzip;
    broken[broken.size() / 2] ^= 0x55;
    broken[broken.size() / 2 + 1] ^= 0x55;
    std::string badCrc = gzip;
    badCrc[badCrc.size() - 6] ^= 0x01;
    const char* kUndecodable = "The response body could not be decoded";
    const char* kCutGzip =
        "The response body was cut short: its gzip stream did not end or its trailer is missing";
    const char* kCutDeflate =
        "The response body was cut short: its deflate stream did not end or its trailer is missing";
    const char* kUnasked = "The response body is in the coding \"br\", which the request did not ask for";
    const std::string brotli(3004, '\x1b');
    const std::vector<Case> cases = {
        {"gzip", gzip + gzip, "", text + text, nullptr},
        {"deflate", zlib, "", text, nullptr},
        {"deflate", raw, "", text, nullptr},
        {"deflate, gzip", Compress(zlib, 15 + 16), "", text, nullptr},
        {"gzip, gzip", Compress(gzip, 15 + 16), "", text, nullptr},
        {"identity", text, "", text, nullptr},
        {"gzip", "", "", "", nullptr},
        {"gzip", broken, kUndecodable, "", nullptr},
        {"gzip", badCrc, kUndecodable, "", nullptr},
        {"gzip", gzip.substr(0, gzip.size() * 6 / 10), kCutGzip, "", nullptr},
        {"gzip", gzip.substr(0, gzip.size() - 8), kCutGzip, "", nullptr},
        {"gzip", gzip.substr(0, gzip.size() - 1), kCutGzip, "", nullptr},
        {"gzip", gzip + gzip.substr(0, 100), kCutGzip, "", nullptr},
        {"deflate", zlib.substr(0, zlib.size() / 2), kCutDeflate, "", nullptr},
        {"deflate", zlib.substr(0, zlib.size() - 4), kCutDeflate, "", nullptr},
        {"deflate", raw.substr(0, raw.size() - 1), kCutDeflate, "", nullptr},
        // The outer coding whole, the inner one cut.
        {"deflate, gzip", Compress(zlib.substr(0, zlib.size() / 3), 15 + 16), kCutDeflate, "", nullptr},
        {"br", brotli, kUnasked, "", nullptr},
        {"gzip, br", brotli, kUnasked, "", nullptr},
        {"BR", brotli, "The response body is in the coding \"BR\", which the request did not ask for", "",
         nullptr},
        // A coding the request asked for and nothing here decodes is the caller's to decode.
        {"br", brotli, "", brotli, "br;q=1.0, gzip"},
        {"br", "", "", "", nullptr},
    };
    SetUrlReadBudget(4096);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        LoopbackServer server(
            [&c](const Request&)
            {
                Response response;
                response.headers.push_back({"Content-Encoding", c.coding});
                response.body = c.body;
                return response;
            });
        std::string received;
        struct Collector : PumpCounter
        {
            std::string* into = nullptr;
            void DidReceiveData(UrlConnection& connection, const uint8_t* bytes, size_t length) override
            {
                PumpCounter::DidReceiveData(connection, bytes, length);
                into->append(reinterpret_cast<const char*>(bytes), length);
            }
        } collector;
        collector.into = &received;
        UrlRequest request;
        request.url = server.Url("/coded");
        if (c.accept != nullptr)
            request.headers.push_back({"Accept-Encoding", c.accept});
        UrlConnection* connection = UrlConnection::Start(request, &collector);
        ASSERT_NE(nullptr, connection);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!collector.done && std::chrono::steady_clock::now() < deadline)
            PumpOnce();
        ASSERT_TRUE(collector.done) << i;
        EXPECT_EQ(c.error, collector.error) << i;
        if (*c.error == '\0')
        {
            EXPECT_TRUE(received == c.expected) << i << ": " << received.size();
        }
        connection->CancelAndRelease();
    }
    SetUrlReadBudget(0);
}

// Counts how each request ended.
struct Ends : PumpCounter
{
    int finished = 0, failed = 0;
    void DidFinishLoading(UrlConnection& c) override
    {
        ++finished;
        PumpCounter::DidFinishLoading(c);
    }
    void DidFail(UrlConnection& c, const std::string& why) override
    {
        ++failed;
        PumpCounter::DidFail(c, why);
    }
};
// A hundred requests at once over forty servers, then to one, past both connection limits and the
// budget, every seventh disposed while it waits for a connection or is held back mid-body: each of
// the others ends once, whole, and a pump hands over at most the budget and a piece a transfer.
TEST(WebRequestConnectionsTest, AHundredRequestsEachEndOnceWhileSomeAreDisposedWaitingOrHeldBack)
{
    const std::string body(256u << 10, 'q');
    std::vector<std::unique_ptr<LoopbackServer>> servers;
    for (int i = 0; i < 40; ++i)
        servers.emplace_back(new LoopbackServer(
            [&body](const Request&)
            {
                Response response;
                response.body = body;
                return response;
            }));
    for (int round = 0; round < 2; ++round)
    {
        SetUrlReadBudget(64u << 10);
        const int kN = 100;
        std::vector<Ends> ends(kN);
        std::vector<UrlConnection*> connections(kN);
        for (int i = 0; i < kN; ++i)
        {
            UrlRequest request;
            request.url = servers[round == 0 ? i % 40 : 0]->Url("/b" + std::to_string(i));
            connections[i] = UrlConnection::Start(request, &ends[i]);
        }
        int pumps = 0;
        size_t most = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (GetRunningUrlConnectionCount() > 0 && std::chrono::steady_clock::now() < deadline)
        {
            for (Ends& end : ends)
                end.thisPump = 0;
            PumpOnce();
            size_t sum = 0;
            for (Ends& end : ends)
                sum += end.thisPump;
            most = std::max(most, sum);
            if (++pumps == 20)
                for (int i = 0; i < kN; i += 7)
                    if (!ends[i].done)
                    {
                        connections[i]->CancelAndRelease();
                        connections[i] = nullptr;
                    }
        }
        SetUrlReadBudget(0);
        EXPECT_EQ(0, GetRunningUrlConnectionCount());
        EXPECT_LE(most, (64u << 10) + kUrlConnectionsInAll * (16u << 10)) << round;
        for (int i = 0; i < kN; ++i)
        {
            if (connections[i] == nullptr)
            {
                EXPECT_LE(ends[i].finished + ends[i].failed, 0) << i;
                continue;
            }
            EXPECT_EQ(1, ends[i].finished) << i << ends[i].error;
            EXPECT_EQ(0, ends[i].failed) << i;
            EXPECT_EQ(body.size(), ends[i].received) << i;
            connections[i]->CancelAndRelease();
        }
    }
}

// The shell's install: data arriving while the main run loop waits wakes it, so a transfer moves
// between turns instead of waiting for the next timer (here one a minute away, a frame's stand-in).
TEST(WebRequestPumpTest, TheShellsRunLoopWakesWhenDataArrivesBetweenTurns)
{
    RunLoop& loop = RunLoop::Main();
    loop.Reset();
    InstallShellWebRequests();
    loop.AddSource([] { PumpUrlConnections(); });
    LoopbackServer server(&Answer);
    WWW* www = Get(server.Url("/slow"));
    bool timerFired = false;
    loop.AddTimer(60.0, true, kRunLoopDefaultMode, [&timerFired] { timerFired = true; });
    while (!www->IsDone() && !timerFired)
        loop.RunOnce(kRunLoopDefaultMode, 3600.0);
    EXPECT_FALSE(timerFired);
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(nullptr, www->GetError());
    EXPECT_EQ(40000u, www->GetSize());
    www->Release();
    loop.Reset();
    SetWWWFactory(nullptr);
}

// Connections kept after their transfers ended (a script holding its finished requests): pumps
// leave the multi handle with the watcher untouched, so nothing wakes or hands it over a turn; a new
// transfer is handed over again and ends.
TEST(WebRequestPumpTest, KeptConnectionsWithNothingRunningLeaveTheWatcherAlone)
{
    LoopbackServer server(&Answer);
    std::vector<std::unique_ptr<PumpCounter>> counters;
    std::vector<UrlConnection*> kept;
    auto startAndFinish = [&]()
    {
        counters.emplace_back(new PumpCounter);
        UrlRequest request;
        request.url = server.Url("/hello");
        kept.push_back(UrlConnection::Start(request, counters.back().get()));
        ASSERT_NE(nullptr, kept.back());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!counters.back()->done && std::chrono::steady_clock::now() < deadline)
            PumpOnce();
        ASSERT_TRUE(counters.back()->done);
        EXPECT_EQ("", counters.back()->error);
    };
    for (int i = 0; i < 3; ++i)
        startAndFinish();
    const UrlWatcherCounts before = GetUrlWatcherCounts();
    EXPECT_GT(before.handovers, 0u);
    for (int i = 0; i < 10000; ++i)
        EXPECT_EQ(0, PumpUrlConnections());
    const UrlWatcherCounts after = GetUrlWatcherCounts();
    EXPECT_EQ(before.handovers, after.handovers);
    EXPECT_EQ(before.wakes, after.wakes);
    startAndFinish();
    EXPECT_GT(GetUrlWatcherCounts().handovers, after.handovers);
    for (UrlConnection* connection : kept)
        connection->CancelAndRelease();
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
