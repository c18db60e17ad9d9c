// The built Player downloads from this test's loopback server: a scene script asks for a cached
// asset bundle and a plain text; the first run downloads and stores the bundle, the second loads
// it from the cache without a request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "Runtime/network/WebStreamFile.h"
#include "tests/audio/TrackerTestModules.h"
#include "tests/network/WebStreamTestSupport.h"
#include "tests/support/ChildRun.h"
#include "tests/support/LoopbackHttpServer.h"

#if defined(VELTO_DOWNLOAD_SCRIPTS_DLL)
using namespace webtest;
using test_http::LoopbackServer;
using test_http::Request;
using test_http::Response;
using test_support::ChildRun;
using test_support::CopyFile;

namespace
{
// The sample bundle ("VeltoRaw") with its data section compressed by xz into a "VeltoWeb" stream.
Bytes CompressedSampleBundle()
{
    const Bytes raw = ReadFile(VELTO_SAMPLE_BUNDLE_PATH);
    WebStreamHeader header;
    if (ParseWebStreamHeader(raw.data(), raw.data() + raw.size(), header) != kWebStreamHeaderComplete)
        return Bytes();
    const Bytes data(raw.begin() + header.headerSize, raw.end());
    return MakeStream(MakeLzma(data), uint32_t(data.size()));
}

class PlayerWebRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("network-run", "Documents");
        BuildBundle(VELTO_NETWORK_TEST_CONTENT_DIR "/WebScene", VELTO_ENGINE_DLL,
                    {VELTO_DOWNLOAD_SCRIPTS_DLL});
    }

    // The script quits once every download answered; the frame count only bounds a run that hangs.
    ChildRun Play() { return RunPlayer({"--frames", "100000"}); }
};
} // namespace

TEST_F(PlayerWebRun, ACachedBundleIsDownloadedOnceThenLoadedFromTheCache)
{
    const Bytes bundle = CompressedSampleBundle();
    ASSERT_FALSE(bundle.empty());
    const Bytes raw = ReadFile(VELTO_SAMPLE_BUNDLE_PATH);
    const Bytes incompatible = ReadFile(VELTO_INCOMPATIBLE_BUNDLE_PATH);
    ASSERT_FALSE(incompatible.empty());
    LoopbackServer server(
        [&bundle, &raw, &incompatible](const Request& request)
        {
            Response response;
            if (request.target == "/hello")
            {
                response.headers.emplace_back("Content-Type", "text/plain");
                response.body = "hello there";
            }
            else if (request.target == "/raw.velto")
                response.body.assign(raw.begin(), raw.end());
            else if (request.target == "/incompatible.velto")
                response.body.assign(incompatible.begin(), incompatible.end());
            else
                response.body.assign(bundle.begin(), bundle.end());
            return response;
        });
    const std::string url = server.Url("/dir/b.velto?x=1");
    {
        std::ofstream web(Home() + "/Documents/web.txt");
        web << url << "\n3\n"
            << server.Url("/hello") << "\n"
            << server.Url("/dir/c.velto") << "\n"
            << server.Url("/dir/d.velto") << "\n"
            << server.Url("/dir/e.velto") << "\n"
            << server.Url("/raw.velto") << "\n"
            << server.Url("/incompatible.velto") << "\n";
    }
    const std::string entry = Home() + "/Library/VeltoCache/Shared/" + Sha1Of("b.velto@3");

    const ChildRun first = Play();
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("web: raw error none bundle Hero")) << first.output;
    // Refused beside its error and unloaded: the bundle below opens files of the same names.
    EXPECT_NE(std::string::npos, first.output.find("web: incompatible error set bundle False"))
        << first.output;
    EXPECT_NE(std::string::npos, first.output.find("starting www download: " + url)) << first.output;
    EXPECT_NE(std::string::npos, first.output.find(url + " cached to " + entry)) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("loading from cache: " + url)) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("web: cached error none progress 1")) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("web: bundle True Hero")) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("web: hello hello there text/plain")) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("web: bytes null True")) << first.output;
    EXPECT_NE(std::string::npos,
              first.output.find("WWWCached data can only be accessed using the assetBundle property!"));
    const std::string sameName =
        "web: second error Cannot load cached AssetBundle. A file of the same name is "
        "already loaded from another AssetBundle. bundle False";
    EXPECT_NE(std::string::npos, first.output.find(sameName)) << first.output;
    size_t bundleRequests = 0;
    for (const Request& request : server.GetRequests())
        bundleRequests += request.target == "/dir/b.velto?x=1" ? 1 : 0;
    EXPECT_EQ(1u, bundleRequests);

    // d: a first file of its own, then a file the first bundle already has open; e: only that
    // first file. A refused d must close what it opened, or e would find its file "already loaded".
    const std::string shared = Home() + "/Library/VeltoCache/Shared/";
    for (const char* name : {"d.velto@3", "e.velto@3"})
    {
        const std::string folder = shared + Sha1Of(name);
        ASSERT_EQ(0, system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()));
        ASSERT_TRUE(CopyFile(entry + "/CAB-sample-main", folder + "/CAB-sample-other"));
        std::string info = "-1\n" + std::to_string(time(nullptr)) + "\n";
        if (std::string(name)[0] == 'd')
        {
            ASSERT_TRUE(CopyFile(entry + "/CAB-sample-props", folder + "/CAB-sample-props"));
            info += "2\nCAB-sample-other\nCAB-sample-props\n";
        }
        else
            info += "1\nCAB-sample-other\n";
        std::ofstream(folder + "/__info") << info;
    }

    const ChildRun second = Play();
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ(std::string::npos, second.output.find("starting www download")) << second.output;
    EXPECT_NE(std::string::npos, second.output.find("web: cached error none progress 1")) << second.output;
    EXPECT_NE(std::string::npos, second.output.find("web: bundle True Hero")) << second.output;
    EXPECT_NE(std::string::npos, second.output.find(sameName)) << second.output;
    EXPECT_NE(std::string::npos,
              second.output.find("web: later 0 error Cannot load cached AssetBundle. A file of the "
                                 "same name is already loaded from another AssetBundle. bundle False"))
        << second.output;
    EXPECT_NE(std::string::npos, second.output.find("web: later 1 error none bundle True")) << second.output;
    bundleRequests = 0;
    for (const Request& request : server.GetRequests())
        bundleRequests += request.target == "/dir/b.velto?x=1" ? 1 : 0;
    EXPECT_EQ(1u, bundleRequests) << "the second run sends no request for the bundle";
}

// A server's names with control bytes in them: a cached download's coding that nobody asked for,
// whose error the Player logs when the download's size is asked for, and a text's charset, which
// the Player logs as unsupported when the text is read. Both are written with the bytes as \xHH,
// so the server's text starts no line of its own in the Player's log.
TEST_F(PlayerWebRun, AServersTextInADownloadsErrorStartsNoLineOfItsOwn)
{
    struct Case
    {
        const char* coding;  // as the server sends it
        const char* written; // as the log has it
        const char* charset; // as the log has it (the script side ends a header's line at a CR)
    };
    const Case cases[] = {
        {"x\rforged: line", "x\\x0Dforged: line", "x"},
        {"x\x1b[2J\x1b[31mforged", "x\\x1B[2J\\x1B[31mforged", "x\\x1B[2J\\x1B[31mforged"},
        {"x\x7f\x08\x08"
         "forged",
         "x\\x7F\\x08\\x08forged", "x\\x7F\\x08\\x08forged"},
        {"x\tforged", "x\\x09forged", "x\\x09forged"},
    };
    std::atomic<const Case*> serving{nullptr};
    LoopbackServer server(
        [&serving](const Request& request)
        {
            Response response;
            if (request.target == "/hello")
            {
                response.headers.emplace_back("Content-Type",
                                              std::string("text/plain; charset=") + serving.load()->coding);
                response.body = "hello there";
            }
            else
            {
                response.headers.emplace_back("Content-Encoding", serving.load()->coding);
                response.body = "not a bundle";
            }
            return response;
        });
    int at = 0;
    for (const Case& c : cases)
    {
        serving = &c;
        // The cached bundle, its version, a text, then the three bundles asked for after it.
        const std::string url = server.Url("/b" + std::to_string(++at) + ".velto");
        {
            std::ofstream web(Home() + "/Documents/web.txt");
            web << url << "\n3\n" << server.Url("/hello") << "\n";
            for (int i = 0; i < 3; ++i)
                web << url << "\n";
        }
        const ChildRun run = Play();
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("web: size 0")) << run.output;
        const std::string logged = "The response body is in the coding \"" + std::string(c.written) +
                                   "\", which the request did not ask for";
        EXPECT_NE(std::string::npos, run.output.find("\n" + logged + "\n")) << c.written << "\n"
                                                                            << run.output;
        EXPECT_NE(std::string::npos,
                  run.output.find("\nUnsupported encoding: '" + std::string(c.charset) + "'\n"))
            << c.written << "\n"
            << run.output;
        // The script's own lines ("web: ...") print the error as it is: that is the game's choice.
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, 5, "web: ") != 0)
            {
                EXPECT_NE(0u, line.find("forged")) << line;
                EXPECT_EQ(std::string::npos, line.find_first_of("\r\x1b\x7f\x08\t")) << line;
            }
    }
}

namespace
{
void PutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(uint8_t(value >> (8 * i))));
}

// Half a second of mono 16-bit silence at 8 kHz.
std::string SilentWav()
{
    const uint32_t frames = 4000;
    std::string wav = "RIFF";
    PutLittle(wav, 36 + frames * 2, 4);
    wav += "WAVEfmt ";
    PutLittle(wav, 16, 4);
    PutLittle(wav, 1, 2);
    PutLittle(wav, 1, 2);
    PutLittle(wav, 8000, 4);
    PutLittle(wav, 16000, 4);
    PutLittle(wav, 2, 2);
    PutLittle(wav, 16, 2);
    wav += "data";
    PutLittle(wav, frames * 2, 4);
    wav.append(frames * 2, '\0');
    return wav;
}

class PlayerWebAudioRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("network-audio-run", "Documents");
        BuildBundle(VELTO_NETWORK_TEST_CONTENT_DIR "/WebAudioScene", VELTO_ENGINE_DLL,
                    {VELTO_DOWNLOAD_SCRIPTS_DLL});
        // The shipped Info.plist, with the app-link scheme the game declares.
        const std::string player = VELTO_PLAYER_PATH;
        ASSERT_TRUE(
            CopyFile(player.substr(0, player.rfind('/')) + "/Info.plist", m_Folder + "/bundle/Info.plist"));
    }
};
} // namespace

// The real start-up: a coroutine resumes once its download is done and makes a clip of it, and
// the shell's URL opener is installed: headless it logs the URLs it may open and opens none.
TEST_F(PlayerWebAudioRun, ACoroutineWaitsForASoundAndUrlsAreLoggedNotOpenedHeadless)
{
    const std::string wav = SilentWav();
    LoopbackServer server(
        [&wav](const Request&)
        {
            Response response;
            response.body = wav;
            response.chunkSize = 2000;
            response.pauseMilliseconds = 20;
            return response;
        });
    std::ofstream(Home() + "/Documents/web.txt")
        << server.Url("/sounds/beep.wav") << "\nhttps://example.com/page?a=1\n";
    const ChildRun run = RunPlayer({"--frames", "100000"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    EXPECT_NE(std::string::npos, out.find("web: asked False\n")) << out;
    EXPECT_NE(std::string::npos, out.find("web: resumed True none\n")) << out;
    EXPECT_NE(std::string::npos, out.find("web: clip 4000 1 8000\n")) << out;
    const char* headless = "' not opened: no window (headless)";
    EXPECT_NE(std::string::npos, out.find("OpenURL: 'https://example.com/page?a=1" + std::string(headless)))
        << out;
    EXPECT_NE(std::string::npos, out.find("OpenURL: 'velto://level/2" + std::string(headless))) << out;
    EXPECT_NE(std::string::npos, out.find("OpenURL: '-psn_0_1' not opened: it starts with '-'")) << out;
    EXPECT_NE(std::string::npos, out.find("OpenURL: 'file:///etc/passwd' not opened: its scheme is not"))
        << out;
}

// The real start-up: a downloaded tracker clip of about a kilobyte whose song lasts past the
// half-hour cut becomes a clip of the sample budget's frames (64 MiB of 16-bit stereo), not of half
// an hour's, and a warning names its URL and says it was cut there.
TEST_F(PlayerWebAudioRun, ADownloadedHalfHourTrackerSongIsBoundByTheSampleBudget)
{
    const std::vector<uint8_t> module = audio_test::BusyS3M(40, 255, 32);
    LoopbackServer server(
        [&module](const Request&)
        {
            Response response;
            response.body.assign(module.begin(), module.end());
            return response;
        });
    const std::string url = server.Url("/sounds/long.s3m");
    std::ofstream(Home() + "/Documents/web.txt") << url << "\nhttps://example.com/\n";
    const ChildRun run = RunPlayer({"--frames", "100000"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("web: clip 16777216 2 48000\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("The audio clip '" + url +
                                                 "' is too long to decode whole: 16777216 of its "
                                                 "86400000 frames were kept"))
        << run.output;
}

namespace
{
class PlayerWebManyRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("network-many-run", "Documents");
        BuildBundle(VELTO_NETWORK_TEST_CONTENT_DIR "/WebManyScene", VELTO_ENGINE_DLL,
                    {VELTO_DOWNLOAD_SCRIPTS_DLL});
    }
};
} // namespace

// The real start-up: sixteen requests held open at once by a script, to a server of six workers
// that each keep their connection alive, all finish (the ones past what opens to one host start on
// the connections the first leave), and a body of 24 MiB beside them arrives whole.
TEST_F(PlayerWebManyRun, ManyRequestsAtOnceToOneServerAllFinishBesideALargeDownload)
{
    const std::string large(24u << 20, 'L');
    LoopbackServer server(
        [&large](const Request& request)
        {
            Response response;
            response.body = request.target == "/large" ? large : "hello";
            return response;
        },
        6);
    std::ofstream(Home() + "/Documents/web.txt") << "16\n"
                                                 << server.Url("/hello") << "\n"
                                                 << server.Url("/large") << "\n";
    const ChildRun run = RunPlayer({"--frames", "100000"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("web: many 16 of 16 80\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("web: large 25165824 none\n")) << run.output;
    EXPECT_EQ(17u, server.GetRequests().size());
}
#endif
