// 100 sequential GETs of a 1 MB body from a loopback server through the URL connection layer
// (pumped as the run loop pumps it) against bare libcurl easy calls on the same URL; "ratio" is
// layer time over bare time.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "Host/net/UrlConnection.h"
#include "tests/support/LoopbackHttpServer.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kRequests = 100;

// The body is 1 << 20 = 1,048,576 bytes, the exact length both timing loops check for, so the two
// must change together.
test_http::Response MegaByte(const test_http::Request&)
{
    test_http::Response response;
    response.body = std::string(1 << 20, 'x');
    return response;
}

// Adds up body bytes without keeping them, so the layer's side stores no more than the bare side
// does. The benchmark polls done, which both endings set.
class Counter : public UrlConnectionDelegate
{
public:
    void DidReceiveResponse(UrlConnection&, const UrlResponse&) override {}
    void DidReceiveData(UrlConnection&, const uint8_t*, size_t length) override { received += length; }
    void DidFinishLoading(UrlConnection&) override { done = true; }
    // Failure sets done as well, since the pumping loop tests nothing else and would otherwise
    // never end.
    void DidFail(UrlConnection&, const std::string&) override { done = failed = true; }
    UrlChallengeAnswer DidReceiveAuthenticationChallenge(UrlConnection&, int, std::string&,
                                                         std::string&) override
    {
        return kUrlChallengeCancel;
    }
    size_t received = 0;
    bool done = false;
    bool failed = false;
};

// A libcurl write callback must return the number of bytes it was given; any other count makes the
// transfer fail with a write error.
size_t Discard(char*, size_t size, size_t count, void* user)
{
    *static_cast<size_t*>(user) += size * count;
    return size * count;
}

void BM_UrlConnectionGets(benchmark::State& state)
{
    test_http::LoopbackServer server(&MegaByte);
    const std::string url = server.Url("/mb");
    double layerSeconds = 0.0;
    double bareSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kRequests; ++i)
        {
            // A fresh counter for each request starts the byte count at zero. The connection is
            // given its address, so it has to outlive the connection, which is released further
            // down in the same pass.
            Counter counter;
            UrlRequest request;
            request.url = url;
            UrlConnection* connection = UrlConnection::Start(request, &counter);
            while (!counter.done)
                PumpUrlConnectionsUntilIdle(0.01);
            // Released before the check, so the early return leaves no connection pointing at a
            // counter that is going out of scope.
            connection->CancelAndRelease();
            // A response can finish without failing and still be short, so the length is checked
            // too.
            if (counter.failed || counter.received != (1u << 20))
            {
                state.SkipWithError("a request through the layer failed");
                return;
            }
        }
        layerSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        // One handle serves all 100 requests, which lets libcurl reuse its connection. Creating it
        // and cleaning it up both fall inside the timed span.
        CURL* easy = curl_easy_init();
        for (int i = 0; i < kRequests; ++i)
        {
            size_t received = 0;
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
            // received is a new local in each pass, so its address has to be set again before each
            // transfer.
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
            if (curl_easy_perform(easy) != CURLE_OK || received != (1u << 20))
            {
                curl_easy_cleanup(easy);
                state.SkipWithError("a bare request failed");
                return;
            }
        }
        curl_easy_cleanup(easy);
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double iterations = double(state.iterations());
    // Both totals cover iterations * kRequests GETs: with 3 iterations, 0.6 s over 300 GETs gives
    // 2 ms per GET.
    state.counters["layer_ms_per_get"] = layerSeconds * 1e3 / (iterations * kRequests);
    state.counters["bare_ms_per_get"] = bareSeconds * 1e3 / (iterations * kRequests);
    state.counters["ratio"] = bareSeconds > 0.0 ? layerSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_UrlConnectionGets)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
