// A 16 MB "VeltoWeb" bundle downloaded from a loopback server and decoded as it arrives (the shell's
// request, pumped as the run loop pumps it, and the web stream's worker) against `curl` piped into
// `xz -dc` on the same LZMA data; "ratio" is engine time over pipe time (target at most 1.2).
// A 100 MiB plain (JSON-like) body through the same request against `curl` writing it to a file,
// with its length (/0/) and without one, closed at its end (/1/), pumped in a tight loop (/0) or
// by a run loop with a 60 Hz frame timer as the Player pumps it (/1); "ratio" is engine time over curl
// time (target at most 1.5) and "peak_per_body" the process's peak resident growth during the
// download over the body size (target at most 1.5).
// Frames of a run loop at 30 and 60 Hz while a plain body downloads, against the same frames without
// one and the download against curl writing it to a file (BM_FramedDownload, below).
// The cache hit: reading an entry's "__info", stamping it and checking the CRC of its files against
// reading the same files directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <string>

#include <sys/stat.h>

#include "Classes/WWWConnection.h"
#include "Host/app/RunLoop.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/network/WWW.h"
#include "Runtime/network/WebStream.h"
#include "tests/network/WebStreamTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "bench/support/BenchBrief.h"

namespace
{
typedef std::chrono::steady_clock Clock;
// A brief run compresses a smaller bundle: the encoder takes seconds a MiB of noise.
const size_t kBundleSize = bench_support::FullOrBrief(16u << 20, 1u << 20);

struct Fixture
{
    Fixture()
    {
        const std::vector<webtest::File> files = {{"CAB-bench", webtest::Noise(kBundleSize, 21)}};
        data = webtest::MakeData(files);
        section = webtest::MakeLzma(data);
        stream = webtest::MakeStream(section, uint32_t(data.size()));
    }
    webtest::Bytes data;
    webtest::Bytes section;
    webtest::Bytes stream;
};

const Fixture& GetFixture()
{
    static const Fixture s_Fixture;
    return s_Fixture;
}

void BM_CompressedBundleDownload(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    test_http::LoopbackServer server(
        [&fixture](const test_http::Request& request)
        {
            test_http::Response response;
            const webtest::Bytes& body = request.target == "/section" ? fixture.section : fixture.stream;
            response.body.assign(body.begin(), body.end());
            return response;
        });
    InstallShellWebRequests();
    const std::string pipe = "curl -s '" + server.Url("/section") + "' | xz --format=lzma -dc | wc -c";
    const std::string url = server.Url("/b.velto");
    // The request pumped as the run loop pumps it when it turns as fast as its sources let it: the
    // connections whenever a socket is ready, and the web streams' frame step on every turn.
    auto engine = [&fixture, &url]()
    {
        WWW* request = CreateWWW(url.c_str(), nullptr, -1, WWWHeaders(), false, false, 0, 0);
        while (!request->IsDownloadFinished())
        {
            PumpUrlConnectionsUntilIdle(0.001);
            UpdateWebStreams();
        }
        request->BlockUntilDone();
        const bool ok = request->GetError() == nullptr && request->GetWebStream() != nullptr &&
                        request->GetWebStream()->GetFileStream()->GetProcessedSize() == fixture.data.size();
        request->Release();
        return ok;
    };
    auto piped = [&fixture, &pipe]()
    { return strtoull(webtest::RunCommand(pipe).c_str(), nullptr, 10) == fixture.data.size(); };
    // Both warm before the first timed run: the connection library loaded, the decoder's buffer
    // held, the tools' files cached.
    if (!engine() || !piped())
    {
        state.SkipWithError("the warm-up download failed");
        return;
    }
    double engineSeconds = 0.0;
    double pipeSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        const bool ok = engine();
        engineSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok)
        {
            state.SkipWithError("the engine download failed");
            return;
        }

        start = Clock::now();
        const bool pipeOk = piped();
        pipeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!pipeOk)
        {
            state.SkipWithError("curl | xz -dc failed");
            return;
        }
    }
    const double iterations = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds * 1e3 / iterations;
    state.counters["pipe_ms"] = pipeSeconds * 1e3 / iterations;
    state.counters["ratio"] = pipeSeconds > 0.0 ? engineSeconds / pipeSeconds : 0.0;
}
BENCHMARK(BM_CompressedBundleDownload)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(3, 1));

const size_t kPlainSize = 100u << 20;

const std::string& GetPlainBody()
{
    static const std::string s_Body = []
    {
        std::string body;
        body.reserve(kPlainSize);
        body += "[";
        for (int i = 0; body.size() < kPlainSize - 64; ++i)
            body += "{\"id\":" + std::to_string(i) + ",\"name\":\"entry " + std::to_string(i * 7919) + "\"},";
        body.resize(kPlainSize - 1, ' ');
        body += "]";
        return body;
    }();
    return s_Body;
}

// Kilobytes of a "VmRSS" or "VmHWM" line of the process's status.
long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, strlen(key), key) == 0)
            return strtol(line.c_str() + strlen(key) + 1, nullptr, 10);
    }
    return -1;
}

// Starts a new peak at the current resident size; false where the kernel does not allow it.
bool ResetPeakResident()
{
    FILE* file = fopen("/proc/self/clear_refs", "w");
    if (file == nullptr)
        return false;
    const bool ok = fputs("5", file) >= 0;
    return fclose(file) == 0 && ok;
}

void BM_PlainDownload(benchmark::State& state)
{
    const std::string& body = GetPlainBody();
    // The answer is made before each download and moved out by the server, so the server's copy is
    // resident before the peak is reset and the growth measured is the request's alone.
    const bool unsized = state.range(0) != 0;
    // Paced: pumped by a run loop with a 60 Hz frame timer, as the Player's is, not in a tight loop.
    const bool paced = state.range(1) != 0;
    test_http::Response next;
    std::mutex nextMutex;
    test_http::LoopbackServer server(
        [&next, &nextMutex](const test_http::Request&)
        {
            std::lock_guard<std::mutex> lock(nextMutex);
            return std::move(next);
        });
    InstallShellWebRequests();
    const std::string url = server.Url("/plain.json");
    const std::string file = webtest::TempPath("plain-download");
    const std::string command = "curl -s -o '" + file + "' '" + url + "'";
    auto prepare = [&]()
    {
        std::lock_guard<std::mutex> lock(nextMutex);
        next.body = body;
        next.omitLength = unsized;
    };
    double peakPerBody = 0.0;
    // The download alone is timed; its bytes are checked after the clock stops.
    auto engine = [&](double& seconds)
    {
        const bool measured = ResetPeakResident();
        const long before = StatusKilobytes("VmRSS:");
        const Clock::time_point start = Clock::now();
        WWW* request = CreateWWW(url.c_str(), nullptr, -1, WWWHeaders(), false, false, 0, 0);
        if (paced)
        {
            // The Player's main run loop: the connections a source of it (woken as they have data),
            // the frame step on a 60 Hz timer.
            RunLoop& loop = RunLoop::Main();
            loop.Reset();
            loop.AddSource([] { PumpUrlConnections(); });
            loop.AddTimer(1.0 / 60.0, true, kRunLoopDefaultMode, [] { UpdateWebStreams(); });
            while (!request->IsDownloadFinished())
                loop.RunOnce(kRunLoopDefaultMode, 1.0);
            loop.Reset();
        }
        while (!request->IsDownloadFinished())
        {
            PumpUrlConnectionsUntilIdle(0.001);
            UpdateWebStreams();
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        const long peak = StatusKilobytes("VmHWM:");
        if (measured && before > 0 && peak >= before)
            peakPerBody = std::max(peakPerBody, double(peak - before) * 1024.0 / double(body.size()));
        const bool ok = request->GetError() == nullptr && request->GetWebStream() == nullptr &&
                        request->GetSize() == body.size() &&
                        memcmp(request->GetData(), body.data(), body.size()) == 0;
        request->Release();
        return ok;
    };
    auto curl = [&](double& seconds)
    {
        const Clock::time_point start = Clock::now();
        const bool ran = system(command.c_str()) == 0;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        struct stat info = {};
        return ran && stat(file.c_str(), &info) == 0 && size_t(info.st_size) == body.size();
    };
    double engineSeconds = 0.0;
    double curlSeconds = 0.0;
    // Both warm before the first timed run: the connection library loaded, the tool's files cached.
    // The server's copy of the body is made before each side starts.
    prepare();
    const bool engineWarm = engine(engineSeconds);
    prepare();
    if (!engineWarm || !curl(curlSeconds))
    {
        state.SkipWithError("the warm-up download failed");
        return;
    }
    peakPerBody = 0.0;
    engineSeconds = 0.0;
    curlSeconds = 0.0;
    for (auto _ : state)
    {
        prepare();
        if (!engine(engineSeconds))
        {
            state.SkipWithError("the engine download failed");
            return;
        }
        prepare();
        if (!curl(curlSeconds))
        {
            state.SkipWithError("curl failed");
            return;
        }
    }
    remove(file.c_str());
    const double iterations = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds * 1e3 / iterations;
    state.counters["curl_ms"] = curlSeconds * 1e3 / iterations;
    state.counters["ratio"] = curlSeconds > 0.0 ? engineSeconds / curlSeconds : 0.0;
    state.counters["peak_per_body"] = peakPerBody;
}
BENCHMARK(BM_PlainDownload)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The Player's frames while a plain body downloads: a repeating run-loop timer at 30 or 60 frames a
// second stands for the frame, the connections are pumped as a run-loop source and wake the loop
// as the shell installs them. "frame_ratio" is the mean interval between frames during the download
// over that of the same loop without one (target at most 2 at 60 fps); "ratio" the download's time
// over curl writing the body to a file (target at most 1.5). VELTO_DOWNLOAD_MIB sets the body's size
// (64 MiB by default, for a brief run; the figures in docs/benchmarks.md are of 1024).
void BM_FramedDownload(benchmark::State& state)
{
    const double fps = double(state.range(0));
    const char* sizeText = getenv("VELTO_DOWNLOAD_MIB");
    const size_t size = size_t(sizeText != nullptr ? atol(sizeText) : 64) << 20;
    if (size == 0)
    {
        state.SkipWithError("VELTO_DOWNLOAD_MIB is no size");
        return;
    }
    std::string body(size, 'x');
    test_http::Response next;
    std::mutex nextMutex;
    test_http::LoopbackServer server(
        [&next, &nextMutex](const test_http::Request&)
        {
            std::lock_guard<std::mutex> lock(nextMutex);
            return std::move(next);
        });
    const std::string url = server.Url("/framed.bin");
    const std::string file = webtest::TempPath("framed-download");
    const std::string command = "curl -s -o '" + file + "' '" + url + "'";
    auto prepare = [&]()
    {
        std::lock_guard<std::mutex> lock(nextMutex);
        next.body = body;
    };
    RunLoop& loop = RunLoop::Main();
    InstallShellWebRequests();
    // Frames of the loop until done() or `frames` frames; their mean interval and the longest.
    auto runFrames = [&](const std::function<bool()>& done, int frames, double& meanMs, double& longestMs)
    {
        loop.Reset();
        loop.AddSource([] { PumpUrlConnections(); });
        int count = 0;
        Clock::time_point last;
        double totalMs = 0.0;
        longestMs = 0.0;
        loop.AddTimer(1.0 / fps, true, kRunLoopDefaultMode,
                      [&]()
                      {
                          const Clock::time_point now = Clock::now();
                          if (count > 0)
                          {
                              const double ms = std::chrono::duration<double, std::milli>(now - last).count();
                              totalMs += ms;
                              longestMs = std::max(longestMs, ms);
                          }
                          last = now;
                          ++count;
                          UpdateWebStreams();
                      });
        while (!done() && (frames == 0 || count <= frames))
            loop.RunOnce(kRunLoopDefaultMode, 1.0);
        loop.Reset();
        meanMs = count > 1 ? totalMs / double(count - 1) : 0.0;
        return count;
    };
    auto engine = [&](double& seconds, double& meanMs, double& longestMs)
    {
        prepare();
        const Clock::time_point start = Clock::now();
        WWW* request = CreateWWW(url.c_str(), nullptr, -1, WWWHeaders(), false, false, 0, 0);
        runFrames([request] { return request->IsDownloadFinished(); }, 0, meanMs, longestMs);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        const bool ok = request->GetError() == nullptr && request->GetSize() == body.size() &&
                        memcmp(request->GetData(), body.data(), body.size()) == 0;
        request->Release();
        return ok;
    };
    auto curl = [&](double& seconds)
    {
        prepare();
        const Clock::time_point start = Clock::now();
        const bool ran = system(command.c_str()) == 0;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        struct stat info = {};
        return ran && stat(file.c_str(), &info) == 0 && size_t(info.st_size) == body.size();
    };
    double engineSeconds = 0.0, curlSeconds = 0.0, frameMs = 0.0, longestMs = 0.0;
    double meanMs = 0.0, longest = 0.0;
    if (!engine(engineSeconds, meanMs, longest) || !curl(curlSeconds))
    {
        state.SkipWithError("the warm-up download failed");
        return;
    }
    engineSeconds = 0.0;
    curlSeconds = 0.0;
    for (auto _ : state)
    {
        if (!engine(engineSeconds, meanMs, longest))
        {
            state.SkipWithError("the engine download failed");
            return;
        }
        frameMs += meanMs;
        longestMs = std::max(longestMs, longest);
        if (!curl(curlSeconds))
        {
            state.SkipWithError("curl failed");
            return;
        }
    }
    // The same frames without a download, as many as a second holds.
    double idleMs = 0.0, idleLongest = 0.0;
    runFrames([] { return false; }, int(fps), idleMs, idleLongest);
    remove(file.c_str());
    const double iterations = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds * 1e3 / iterations;
    state.counters["curl_ms"] = curlSeconds * 1e3 / iterations;
    state.counters["ratio"] = curlSeconds > 0.0 ? engineSeconds / curlSeconds : 0.0;
    state.counters["frame_ms"] = frameMs / iterations;
    state.counters["idle_frame_ms"] = idleMs;
    state.counters["frame_ratio"] = idleMs > 0.0 ? frameMs / iterations / idleMs : 0.0;
    state.counters["longest_frame_ms"] = longestMs;
    state.counters["idle_longest_frame_ms"] = idleLongest;
}
BENCHMARK(BM_FramedDownload)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CacheHitChecks(benchmark::State& state)
{
    const std::string home = webtest::TempPath("bench-home");
    RemovePath(core::string(home.c_str()));
    CreateDirectoryRecursive(core::string((home + "/Library/Caches").c_str()));
    SetApplicationFolders(core::string((home + "/b").c_str()), core::string((home + "/d").c_str()),
                          core::string((home + "/Library/Caches").c_str()));
    const std::string entry = GetCachePath("Shared/" + std::string(40, 'e'), true);
    const std::string bytes = webtest::Noise(kBundleSize / 4, 5);
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
    {
        names.push_back("CAB-" + std::to_string(i));
        webtest::WriteFile(entry + "/" + names.back(), webtest::Bytes(bytes.begin(), bytes.end()));
    }
    WriteEntryInfo(entry, names, GetCurrentUnixTime());
    std::vector<uint8_t> buffer(65536);
    double hitSeconds = 0.0;
    double readSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        std::vector<std::string> listed;
        int64_t lastUsed = 0;
        ReadEntryInfo(entry, &lastUsed, &listed);
        WriteEntryInfo(entry, listed, GetCurrentUnixTime());
        uint32_t crc = 0xFFFFFFFFu;
        for (const std::string& name : listed)
        {
            FILE* file = fopen((entry + "/" + name).c_str(), "rb");
            size_t got;
            while ((got = fread(buffer.data(), 1, buffer.size(), file)) > 0)
                crc = CRC32Update(crc, buffer.data(), got);
            fclose(file);
        }
        benchmark::DoNotOptimize(crc);
        hitSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        size_t total = 0;
        for (const std::string& name : names)
        {
            FILE* file = fopen((entry + "/" + name).c_str(), "rb");
            size_t got;
            while ((got = fread(buffer.data(), 1, buffer.size(), file)) > 0)
                total += got;
            fclose(file);
        }
        benchmark::DoNotOptimize(total);
        readSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double iterations = double(state.iterations());
    state.counters["hit_ms"] = hitSeconds * 1e3 / iterations;
    state.counters["read_ms"] = readSeconds * 1e3 / iterations;
    state.counters["ratio"] = readSeconds > 0.0 ? hitSeconds / readSeconds : 0.0;
    DestroyDownloadCacheManager();
    RemovePath(core::string(home.c_str()));
}
BENCHMARK(BM_CacheHitChecks)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
