// Downloads as script code uses them beyond their bytes: audio clips from a loopback server (a WAV
// streamed while it arrives and decoded once complete, a whole Ogg Vorbis file), a coroutine that
// yields the request, the caches' index and the no-backup marking of cached files.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/WWWConnection.h"
#include "Host/audiokit/AudioKit.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/network/WWW.h"
#include "Runtime/network/WWWAudio.h"
#include "Runtime/network/WebStream.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempRoot.h"

namespace
{
using test_http::LoopbackServer;
using test_http::Request;
using test_http::Response;

// Half a second of sound at kRate. The count can't pass 4096, because sample i holds 8 * i and has
// to fit a signed 16-bit value: the last one here is 3999 * 8 = 31992. The expected strings below
// spell out 4000 and 8000, so they change along with these constants.
const int kFrames = 4000;
const int kRate = 8000;

// The time that audiokit reads through TestClock. SetUp sets it to zero and nothing in these tests
// advances it, so no result depends on how long a run takes.
double s_Seconds = 0.0;
double TestClock()
{
    return s_Seconds;
}

// Appends the low bytes of value, least significant first, as RIFF fields are stored: 8000 in four
// bytes becomes 40 1F 00 00. At most four bytes may be asked for, since shifting a 32-bit value by
// 32 is undefined.
void PutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(uint8_t(value >> (8 * i))));
}

// Mono 16-bit PCM whose sample i is 8 * i.
std::string MakeWav()
{
    std::string wav = "RIFF";
    // The RIFF size counts everything after itself: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, plus 8000 bytes of samples. The whole file is 8044
    // bytes.
    PutLittle(wav, 36 + kFrames * 2, 4);
    wav += "WAVEfmt ";
    PutLittle(wav, 16, 4);
    PutLittle(wav, 1, 2);
    PutLittle(wav, 1, 2);
    PutLittle(wav, kRate, 4);
    // Bytes per second, then bytes per frame, then bits per sample. All three follow from one
    // channel of two bytes, so another sample width or channel count changes them together.
    PutLittle(wav, kRate * 2, 4);
    PutLittle(wav, 2, 2);
    PutLittle(wav, 16, 2);
    wav += "data";
    PutLittle(wav, kFrames * 2, 4);
    for (int i = 0; i < kFrames; ++i)
        PutLittle(wav, uint32_t(i * 8), 2);
    return wav;
}

// Reads the whole file in binary. A file that can't be opened gives an empty string, which callers
// can't tell from an empty file.
std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A second of a quiet sine, Ogg Vorbis through libsndfile.
std::string MakeOgg(const std::string& path)
{
    // libsndfile wants the structure cleared and then rate, channels and format filled in before a
    // file is opened for writing.
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // An empty result stands for a failure to open the file; the caller asserts on it before
    // serving the bytes.
    if (file == nullptr)
        return std::string();
    std::vector<float> samples(kRate);
    for (int i = 0; i < kRate; ++i)
        samples[size_t(i)] = 0.25f * std::sin(float(i) * 0.05f);
    sf_writef_float(file, samples.data(), kRate);
    // Closing finishes the Ogg stream and flushes it, so the bytes are read back only afterwards.
    // The file is then removed, as only its contents are needed.
    sf_close(file);
    const std::string bytes = ReadFileText(path);
    unlink(path.c_str());
    return bytes;
}

// Puts a real AudioManager into its manager slot for each test, with a clock the test controls,
// and offers helpers to call the managed probes and pump downloads. The fixture owns the manager.
class WebAudioBindingTest : public bindings_test::BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        s_Seconds = 0.0;
        // The clock and the default device configuration are in place before the manager is
        // created and loaded, so it starts up with them.
        audiokit::SetClock(&TestClock);
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        m_Manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassIDAudioManager));
        SetGameManagerByIndex(kAudioManagerSlot, m_Manager);
        m_Manager->OnLoaded(0);
        m_Manager->Update();
        InstallShellWebRequests();
    }
    void TearDown() override
    {
        // The base fixture is torn down while the manager still sits in its slot. The slot is then
        // emptied before the delete, so it never names a dead object, and the clock is given back
        // last.
        BindingSceneTest::TearDown();
        SetGameManagerByIndex(kAudioManagerSlot, nullptr);
        DeleteObject(m_Manager);
        audiokit::SetClock(nullptr);
    }

    // Calls a static method of WebProbes and returns its answer as text. An empty argument selects
    // a call without parameters, so a probe can't be handed an empty string this way.
    static std::string Web(const char* method, const std::string& argument = std::string())
    {
        MonoString* text = argument.empty() ? nullptr : ScriptingStringNew(argument.c_str());
        void* arguments[] = {text};
        return bindings_test::Invoke(bindings_test::ProbeClass("WebProbes"), nullptr, method,
                                     text != nullptr ? arguments : nullptr, text != nullptr ? 1 : 0);
    }

    // The web steps of the frame pump until the probe answers "yes".
    static bool PumpUntil(const char* probe)
    {
        // A bound for a hang only, many times what a loaded machine takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Connections are pumped first, then the streams, then the audio fed from downloads,
            // and the probe is asked last, so its answer reflects this round. The short sleep
            // leaves time for the server to send more.
            PumpUrlConnections();
            UpdateWebStreams();
            UpdateWWWAudioDownloads();
            if (Web(probe) == "yes")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    AudioManager* m_Manager = nullptr;
};

TEST_F(WebAudioBindingTest, ClipsFromADownloadStreamedWhileItArrivesAndDecodedOnceComplete)
{
    ASSERT_NE(nullptr, GetIAudio());
    const std::string wav = MakeWav();
    // The handler holds wav by reference, so wav is declared before the server and outlives it. At
    // 2000 bytes a piece the 8044 bytes go out in five pieces with pauses, which keeps the request
    // running while the first checks are made.
    LoopbackServer server(
        [&wav](const Request& request)
        {
            Response response;
            response.body = request.target == "/tone.wav" ? wav : std::string("no type");
            response.chunkSize = 2000;
            response.pauseMilliseconds = 20;
            return response;
        });
    mono_test::MonoLogCapture log;
    EXPECT_EQ("True|False", Web("AudioStart", server.Url("/tone.wav")));
    EXPECT_EQ(1, GetFedWWWAudioDownloadCount()) << "the streamed clip is fed while the bytes arrive";
    ASSERT_TRUE(PumpUntil("AudioDone"));
    // The pump returns as soon as the probe says yes, so one more update is made before checking
    // that the finished request is no longer fed.
    UpdateWWWAudioDownloads();
    EXPECT_EQ(0, GetFedWWWAudioDownloadCount()) << "a finished request is let go";
    // Sample 1 is 8 / 32768 (a streamed clip's samples cannot be read); the request without an
    // extension names no audio type.
    EXPECT_EQ(":4000:1:8000:0.000244140625|True|True :4000:1:8000:0|True", Web("AudioRead"));
    // The capture was set up before the first request, and the count is exact: a missing message
    // and a repeated one both fail.
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "Unable to determine the audio type from the URL (" +
                                                 server.Url("/tone") + ") . Please specify the type."))
        << log.console();
}

TEST_F(WebAudioBindingTest, OggVorbisDownloadsDecodeWholeAndRefuseToStream)
{
    // The process id in the name keeps test processes running at the same time from writing the
    // same file.
    const std::string ogg =
        MakeOgg(test_support::TempPath("velto-web-audio-") + std::to_string(getpid()) + ".ogg");
    ASSERT_FALSE(ogg.empty());
    LoopbackServer server(
        [&ogg](const Request&)
        {
            Response response;
            response.body = ogg;
            return response;
        });
    mono_test::MonoLogCapture log;
    // No data before the request is done.
    EXPECT_EQ("True|False", Web("OggStart", server.Url("/music/theme.ogg")));
    ASSERT_TRUE(PumpUntil("AudioDone"));
    const std::string read = Web("OggRead");
    // Only the start is compared: name, 8000 frames, one channel, 8000 Hz. Vorbis is lossy, so the
    // sample value after it isn't pinned to an exact number.
    EXPECT_EQ(0u, read.find("theme.ogg:8000:1:8000:")) << read;
    EXPECT_NE(std::string::npos, read.find("|True")) << read;
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "Streaming of 'ogg' on this platform is not supported"))
        << log.console();
}

TEST_F(WebAudioBindingTest, CachedRequestsGiveNoClip)
{
    const std::string home = test_support::TempPath("velto-web-audio-cache-") + std::to_string(getpid());
    // The application folders point into a temporary home of this process, so the cached requests
    // leave the user's own folders alone.
    SetApplicationFolders(core::string((home + "/bundle").c_str()),
                          core::string((home + "/Documents").c_str()),
                          core::string((home + "/Library/Caches").c_str()));
    LoopbackServer server([](const Request&) { return Response(); });
    mono_test::MonoLogCapture log;
    EXPECT_EQ("True|True", Web("CachedAudio", server.Url("/a.wav")));
    EXPECT_EQ(
        2, log.CountLog(kLogTypeError, "WWWCached data can only be accessed using the assetBundle property!"))
        << log.console();
    // The cache manager goes first, while its folders are still set and present; only then are the
    // paths cleared and the home removed.
    DestroyDownloadCacheManager();
    SetApplicationFolders(core::string(), core::string(), core::string());
    RemovePath(core::string(home.c_str()));
}

TEST_F(WebAudioBindingTest, ACoroutineThatYieldsARequestResumesOnceItIsDone)
{
    // Three pieces of 1000 bytes with pauses between them keep the request unfinished long enough
    // for the loop below to see the coroutine waiting.
    LoopbackServer server(
        [](const Request&)
        {
            Response response;
            response.body = std::string(3000, 'x');
            response.chunkSize = 1000;
            response.pauseMilliseconds = 30;
            return response;
        });
    Velto::GameObject* owner = NewGameObject("Waiter");
    MonoBehaviour* probe = AddProbe(*owner);
    ASSERT_NE(probe, nullptr);
    MonoString* url = ScriptingStringNew(server.Url("/slow").c_str());
    // StartWait takes the managed object of the behaviour, which runs the coroutine, and the
    // address to request.
    void* arguments[] = {probe->GetCachedScriptingObject(), url};
    EXPECT_EQ("asked False", bindings_test::Invoke(bindings_test::ProbeClass("WebProbes"), nullptr,
                                                   "StartWait", arguments, 2));
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool sawWaiting = false;
    while (Web("Steps") == "asked False" && std::chrono::steady_clock::now() < deadline)
    {
        sawWaiting = true;
        PumpUrlConnections();
        UpdateWebStreams();
        RunPasses();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Set only inside the loop, so this fails if the coroutine had already gone on at the first
    // look, in which case nothing would have been shown about waiting.
    EXPECT_TRUE(sawWaiting);
    EXPECT_EQ("asked False|resumed True 3000", Web("Steps"));
}

TEST_F(WebAudioBindingTest, StoppedCoroutinesStopWaitingForTheirRequest)
{
    // The four pieces take roughly a tenth of a second, so the download is still under way when
    // the coroutine is stopped, and it ends well within the 0.4 s minimum below.
    LoopbackServer server(
        [](const Request&)
        {
            Response response;
            response.body = std::string(2000, 'x');
            response.chunkSize = 500;
            response.pauseMilliseconds = 30;
            return response;
        });
    Velto::GameObject* owner = NewGameObject("Quitter");
    MonoBehaviour* probe = AddProbe(*owner);
    ASSERT_NE(probe, nullptr);
    MonoString* url = ScriptingStringNew(server.Url("/slow").c_str());
    void* arguments[] = {probe->GetCachedScriptingObject(), url};
    bindings_test::Invoke(bindings_test::ProbeClass("WebProbes"), nullptr, "StartWait", arguments, 2);
    RunPasses();
    // A coroutine waiting for a request is held as a delayed call of WWW::PollWhenDone on its
    // behaviour. Stopping the coroutines has to remove that call, or the finished download could
    // still resume them.
    EXPECT_TRUE(GetDelayedCallManager().HasDelayedCall(PPtr<Object>(probe), &WWW::PollWhenDone));
    StopAllCoroutines(*probe);
    EXPECT_FALSE(GetDelayedCallManager().HasDelayedCall(PPtr<Object>(probe), &WWW::PollWhenDone));
    // 0.4 s of passes, and on until the download has ended, however long a loaded machine takes
    // (a bound for a hang only): the done request must not resume the stopped coroutine.
    const auto start = std::chrono::steady_clock::now();
    const auto least = start + std::chrono::milliseconds(400);
    const auto bound = start + std::chrono::seconds(60);
    // Runs for at least the minimum time and then for as long as a connection is open, but never
    // starts a round past the bound.
    for (auto now = start; now < bound && (now < least || GetRunningUrlConnectionCount() > 0);
         now = std::chrono::steady_clock::now())
    {
        PumpUrlConnections();
        RunPasses();
    }
    // Tells a download that ended from a loop that ran into its bound. The extra pass after it
    // gives a leftover wait one last chance to show itself as a "resumed" step.
    EXPECT_EQ(0, GetRunningUrlConnectionCount());
    RunPasses();
    EXPECT_EQ("asked False", Web("Steps"));
}

// Gives each test a home folder of its own and writes cache folders straight to disk, to check
// what scripts see of them and what happens to the files.
class CachingIndexTest : public bindings_test::BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        m_Home = test_support::TempPath("velto-web-index-") + std::to_string(getpid());
        SetApplicationFolders(core::string((m_Home + "/bundle").c_str()),
                              core::string((m_Home + "/Documents").c_str()),
                              core::string((m_Home + "/Library/Caches").c_str()));
        // The tests lay out caches by hand below this path, so it has to match the place where the
        // cache manager looks for them under the folders set above.
        m_Root = m_Home + "/Library/VeltoCache";
    }
    void TearDown() override
    {
        // Destroyed before the folders are cleared and removed, so the next test gets a manager
        // made for its own home.
        DestroyDownloadCacheManager();
        // Nothing later writes below the removed home.
        SetApplicationFolders(core::string(), core::string(), core::string());
        RemovePath(core::string(m_Home.c_str()));
        BindingSceneTest::TearDown();
    }

    // Creates the parent folders first. The path needs a slash: without one the whole path would
    // be made as a directory. The stream is a temporary that closes at the end of the statement,
    // so the text is in the file on return.
    void Write(const std::string& path, const std::string& text)
    {
        CreateDirectoryRecursive(core::string(path.substr(0, path.rfind('/')).c_str()));
        std::ofstream(path) << text;
    }

    static std::string Web(const char* method, const std::string& argument = std::string())
    {
        MonoString* text = argument.empty() ? nullptr : ScriptingStringNew(argument.c_str());
        void* arguments[] = {text};
        return bindings_test::Invoke(bindings_test::ProbeClass("WebProbes"), nullptr, method,
                                     text != nullptr ? arguments : nullptr, text != nullptr ? 1 : 0);
    }

    std::string m_Home;
    std::string m_Root;
};

TEST_F(CachingIndexTest, ListsEveryCacheButTempAndDeletesExpiredOnes)
{
    const long long now = (long long)time(nullptr);
    // The first line of a cache's __info comes back as its expiry time in the index. This one lies
    // 100 seconds ahead, so the cache stays listed; the value 1000 in the next one is long past,
    // so that cache is deleted.
    Write(m_Root + "/Fresh/__info", std::to_string(now + 100) + "\n1\n0\n");
    Write(m_Root + "/Old/__info", "1000\n1\n0\n");
    Write(m_Root + "/Temp/x/file", "t");
    const std::string entry = m_Root + "/Shared/entry@2";
    // The third line gives the number of file names that follow. The record counts towards the
    // used space too: with a ten-digit time it has 22 bytes, so Shared is expected to report 1000
    // + 22 = 1022.
    const std::string info = "-1\n" + std::to_string(now) + "\n1\nCAB-x\n";
    Write(entry + "/__info", info);
    Write(entry + "/CAB-x", std::string(1000, 'b'));
    // The files are all written by now, and the deadline is read only after the scan has ended.
    GetDownloadCacheManager().GetCurrentCache().WaitForScan();
    const long long sharedDeadline = GetDownloadCacheManager().GetCurrentCache().GetExpirationDeadline();

    // The used space fills in on each listed cache's own scan.
    const std::string expected = "Fresh:0:" + std::to_string(now + 100) +
                                 ",Shared:" + std::to_string(1000 + info.size()) + ":" +
                                 std::to_string(sharedDeadline);
    std::string index;
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((index = Web("CacheIndex")) != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(expected, index);
    EXPECT_FALSE(DirectoryExists(core::string((m_Root + "/Old").c_str())));
    EXPECT_TRUE(DirectoryExists(core::string((m_Root + "/Temp").c_str())));
    // A deleted cache folder is gone from the next index.
    EXPECT_EQ("True", Web("CleanNamed", "Fresh"));
    index = Web("CacheIndex");
    // Fresh was listed ahead of Shared, so finding Shared at position 0 shows that the deleted
    // cache has left the index.
    EXPECT_EQ(0u, index.find("Shared:")) << index;
}

TEST_F(CachingIndexTest, NoBackupFlagsMarkTheFilesOfAReadableEntry)
{
    const std::string url = "http://127.0.0.1/x/f.velto?y=1";
    DownloadCache& cache = GetDownloadCacheManager().GetCurrentCache();
    // Lets the cache finish its scan before an entry is written below it by hand.
    cache.WaitForScan();
    const std::string folder = cache.GetEntryPath(GetCachedEntryName(cache, url, 2), true);
    ASSERT_FALSE(folder.empty());
    Write(folder + "/__info", "-1\n" + std::to_string((long long)time(nullptr)) + "\n2\nCAB-a\nCAB-b\n");
    Write(folder + "/CAB-a", "a");
    Write(folder + "/CAB-b", "b");
    // True only for an attribute of exactly one byte with the value 1. A missing attribute or file
    // makes getxattr return -1, which counts as unmarked, so removing the mark and setting it to 0
    // both pass the later checks.
    auto marked = [&folder](const char* name)
    {
        char value[4] = {};
        const ssize_t size = getxattr((folder + "/" + name).c_str(), "user.com.apple.MobileBackup", value, 4);
        return size == 1 && value[0] == 1;
    };
    // Version 3 has no entry: nothing to mark.
    EXPECT_EQ("marked", Web("MarkNoBackup", url));
    // The marks go to the two files named in the entry's record, and the record itself stays
    // unmarked.
    EXPECT_TRUE(marked("CAB-a"));
    EXPECT_TRUE(marked("CAB-b"));
    EXPECT_FALSE(marked("__info"));
    EXPECT_EQ("unmarked", Web("UnmarkNoBackup", url));
    EXPECT_FALSE(marked("CAB-a"));
    EXPECT_FALSE(marked("CAB-b"));
    // Any file by its path, through the device class.
    EXPECT_EQ("marked", Web("MarkPath", folder + "/__info"));
    // The same record was passed over when the entry was marked, so this mark can only come from
    // the call by path.
    EXPECT_TRUE(marked("__info"));
    EXPECT_EQ("unmarked", Web("UnmarkPath", folder + "/__info"));
    EXPECT_FALSE(marked("__info"));
}
} // namespace
