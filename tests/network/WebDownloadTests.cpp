// Downloads from a loopback server through the shell's requests: web streams decoded as they
// arrive, the engine-version header, errors of the transfer and of the stream, and downloads
// stored into the download cache.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Classes/WWWConnection.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/network/WWW.h"
#include "Runtime/network/WWWCached.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/network/WebStream.h"
#include "tests/network/NetworkTestHome.h"
#include "tests/network/WebStreamTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

using namespace webtest;
using test_http::LoopbackServer;
using test_http::Request;
using test_http::Response;

namespace
{
// As the Player's run loop and frame step drive them.
template <typename Done> bool PumpUntil(Done done, double timeout = 20.0)
{
    // The deadline is taken once from the steady clock, so a change of the machine's wall clock
    // neither cuts a wait short nor stretches it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        // Connections are pumped before the streams are updated, so each turn runs both halves of
        // a download in the same order. The sleep gives the loopback server and any worker threads
        // time to run between turns.
        PumpUrlConnections();
        UpdateWebStreams();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The condition is asked once more after the loop, so one met by the last pump still counts. A
    // timeout gives false rather than a test failure; the caller has to assert on the result.
    return done();
}

bool PumpUntilFinished(WWW& request)
{
    // Only the end of the download is waited for, whether it went well or not. Callers look at
    // GetError themselves, and call BlockUntilDone before they rely on the files of a stream.
    return PumpUntil([&request] { return request.IsDownloadFinished(); });
}

// A stream without a CRC is finished once its first levels are in, which can be before its length
// check and before the transfer ends: errors are read once both have.
bool PumpUntilSettled(WWW& request)
{
    return PumpUntil(
        [&request]
        {
            // The stream is fetched anew each turn because a request has none at first. A null one
            // is accepted once the request is done, since an answer that makes no stream would
            // otherwise keep this waiting until the timeout.
            WebStream* stream = request.GetWebStream();
            return request.IsDone() && (stream == nullptr || stream->IsFinished() || stream->HasError());
        });
}

Response Body(const Bytes& bytes)
{
    Response response;
    response.body.assign(bytes.begin(), bytes.end());
    return response;
}

// Full, throttled (4 KiB pieces), unsized, short and missing answers of one stream.
struct Fixture
{
    // The handler captures this and reads the file member at each request, so a Fixture has to
    // stay where it was built while its server runs.
    explicit Fixture(const Bytes& stream)
        : file(stream),
          server(
              [this](const Request& request)
              {
                  Response response = Body(file);
                  // The mode is found by substring anywhere in the target, and the first match
                  // wins: "/throttled.velto" and "/throttled/c.velto" are both throttled, while
                  // "/dir/b.velto?x=1" matches nothing and gets the whole body at once.
                  if (request.target.find("throttled") != std::string::npos)
                  {
                      response.chunkSize = 4096;
                      response.pauseMilliseconds = 1;
                  }
                  else if (request.target.find("unsized") != std::string::npos)
                      response.omitLength = true;
                  else if (request.target.find("short") != std::string::npos)
                  {
                      // The server's own length is left out so that the false one stands alone. It
                      // promises 1000 bytes more than are sent: a stream of 5000 bytes is
                      // announced as 6000, and the transfer ends early.
                      response.omitLength = true;
                      response.headers.emplace_back("Content-Length", std::to_string(file.size() + 1000));
                  }
                  else if (request.target.find("missing") != std::string::npos)
                  {
                      response.status = 404;
                      response.reason = "Not Found";
                      response.body = "no";
                  }
                  return response;
              })
    {
        // One test puts a factory of its own in place of the shell's, so each fixture installs the
        // shell's requests before it hands any out.
        InstallShellWebRequests();
    }
    WWW* Get(const std::string& path, bool cached = false, int version = 0, uint32_t crc = 0)
    {
        // The request is the caller's and is given up with Release. The version matters to the
        // cached tests, where it becomes part of the entry's name.
        return CreateWWW(server.Url(path).c_str(), nullptr, -1, WWWHeaders(), false, cached, version, crc);
    }
    // The file is declared before the server on purpose: members are built in this order and
    // destroyed in reverse, so the bytes the handler reads exist for as long as the server does.
    Bytes file;
    LoopbackServer server;
};

// The order counts. Tests compare kFiles[1] with the second file a stream lists, and expect a
// cache entry's info to name the files in this order.
const std::vector<File> kFiles = {{"CAB-bundle", Noise(400000, 11)}, {"CAB-bundle.resS", Noise(3000, 12)}};

bool HasTempFolders(const NetworkTestHome& home)
{
    FolderContents contents;
    // The contents start empty, so a listing that adds nothing reads as no temp folder. Anything
    // at all under Temp counts, whichever download made it, which is why each caller works in a
    // home of its own.
    ListFolderContents(core::string((home.CacheRoot() + "/Temp").c_str()), contents);
    return !contents.empty();
}
} // namespace

TEST(WebDownload, StreamsDecodeInEveryAnswerMode)
{
    Fixture fixture(MakeCompressedStream(kFiles));
    for (const char* path : {"/full.velto", "/throttled.velto", "/unsized.velto"})
    {
        WWW* request = fixture.Get(path);
        ASSERT_NE(nullptr, request);
        ASSERT_TRUE(PumpUntilFinished(*request)) << path;
        EXPECT_EQ(nullptr, request->GetError()) << path << ": " << request->GetError();
        // A finished download may have only its first levels decoded, so the file list is read
        // after this wait.
        request->BlockUntilDone();
        ASSERT_NE(nullptr, request->GetWebStream()) << path;
        const std::vector<WebStreamFile> files = request->GetWebStream()->GetFileStream()->GetFiles();
        ASSERT_EQ(2u, files.size()) << path;
        // A file is given by where it starts and ends within the stream, so its size is the
        // difference of the two.
        EXPECT_EQ(kFiles[1].bytes.size(), files[1].end - files[1].start);
        request->Release();
    }
    // Every request the server saw is checked, one for each answer mode. The header names are
    // looked up in lower case, although the header is set as X-Velto-Version.
    for (const Request& seen : fixture.server.GetRequests())
    {
        ASSERT_TRUE(seen.headers.count("x-velto-version"));
        EXPECT_EQ("4.6.1f1", seen.headers.at("x-velto-version"));
    }
}

TEST(WebDownload, GzipBodiesArriveDecoded)
{
    const std::string text = Noise(70000, 13);
    // compressBound reckons with the small zlib wrapper, while a gzip header and trailer take
    // more. The 64 spare bytes make sure a single deflate call can finish the stream.
    std::string encoded(compressBound(uLong(text.size())) + 64, '\0');
    z_stream zip = {};
    // Window bits of 15 are the largest window; adding 16 asks zlib for a gzip wrapper instead of
    // its own.
    ASSERT_EQ(Z_OK, deflateInit2(&zip, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY));
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zip.avail_in = uInt(text.size());
    zip.next_out = reinterpret_cast<Bytef*>(&encoded[0]);
    zip.avail_out = uInt(encoded.size());
    ASSERT_EQ(Z_STREAM_END, deflate(&zip, Z_FINISH));
    // Cut to what deflate wrote, or the zero bytes left in the buffer would be sent as part of the
    // body.
    encoded.resize(zip.total_out);
    deflateEnd(&zip);

    // The handler holds a reference to the encoded bytes. They are declared before the server and
    // so outlive it.
    LoopbackServer server(
        [&encoded](const Request&)
        {
            Response response;
            response.headers.emplace_back("Content-Encoding", "gzip");
            response.body = encoded;
            return response;
        });
    InstallShellWebRequests();
    WWW* request = CreateWWW(server.Url("/text").c_str(), nullptr, -1, WWWHeaders(), false, false, 0, 0);
    ASSERT_NE(nullptr, request);
    ASSERT_TRUE(PumpUntilFinished(*request));
    EXPECT_EQ(nullptr, request->GetError());
    // The size a request reports is that of the decoded text, not of the bytes that were
    // transferred.
    ASSERT_EQ(text.size(), request->GetSize());
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(request->GetData()), request->GetSize()) == text);
    request->Release();
    ASSERT_EQ(1u, server.GetRequests().size());
    EXPECT_NE(std::string::npos, server.GetRequests()[0].headers["accept-encoding"].find("gzip"));
}

TEST(WebDownload, StreamErrorsCarryTheUrlAndThePlatformErrorWins)
{
    // No mode word is in "/long.velto", so the transfer itself succeeds and the error can only be
    // the stream's own. That one may come after the download counts as finished, hence the wait
    // until settled.
    Fixture fixture(MakeCompressedStream(kFiles, 5000));
    WWW* request = fixture.Get("/long.velto?x=1");
    ASSERT_TRUE(PumpUntilSettled(*request));
    ASSERT_NE(nullptr, request->GetError());
    EXPECT_EQ("Bad file length. URL: " + fixture.server.Url("/long.velto?x=1"), request->GetError());
    request->Release();

    Fixture cut(MakeCompressedStream(kFiles));
    WWW* shortened = cut.Get("/short.velto");
    ASSERT_TRUE(PumpUntilSettled(*shortened));
    ASSERT_NE(nullptr, shortened->GetError());
    // Here the transfer breaks off as well as the stream, and the transfer's error has to be the
    // one reported. Its wording is not pinned down, only that it is not the stream's.
    EXPECT_EQ(std::string::npos, std::string(shortened->GetError()).find("Bad file length"))
        << shortened->GetError();
    shortened->Release();

    WWW* missing = cut.Get("/missing.velto");
    ASSERT_TRUE(PumpUntilFinished(*missing));
    // The expected text is in lower case while the server's reason phrase is "Not Found", so the
    // phrase is not passed on as it was sent.
    EXPECT_STREQ("404: not found", missing->GetError());
    missing->Release();
}

TEST(WebDownload, EngineVersionHeaderOnlyForHttpUrls)
{
    // The factory below captures nothing and reaches this record as a static. It is cleared first
    // so that a repeated run in the same process starts from an empty one.
    static std::vector<WWWHeaders> s_Seen;
    s_Seen.clear();
    SetWWWFactory(
        [](const char*, const void*, int, const WWWHeaders& headers, bool, int, uint32_t) -> WWW*
        {
            s_Seen.push_back(headers);
            // With no request made there is nothing to release, and the http address below is
            // never contacted.
            return nullptr;
        });
    WWWHeaders scripted;
    scripted["X-Velto-Version"] = "mine";
    CreateWWW("htt", nullptr, -1, scripted, false, false, 0, 0);
    CreateWWW("file:///x", nullptr, -1, WWWHeaders(), false, false, 0, 0);
    CreateWWW("http://127.0.0.1:1/", nullptr, -1, scripted, false, false, 0, 0);
    ASSERT_EQ(3u, s_Seen.size());
    // "htt" is not an http URL, so a script's own header is left as it is; the file URL gets none
    // added; for the http URL the engine's value replaces the script's.
    EXPECT_EQ("mine", s_Seen[0]["X-Velto-Version"]);
    EXPECT_EQ(0u, s_Seen[1].count("X-Velto-Version"));
    EXPECT_EQ("4.6.1f1", s_Seen[2]["X-Velto-Version"]);
    // The factory is shared by the whole process, so the shell's is put back for the tests that
    // follow.
    InstallShellWebRequests();
}

TEST(WebDownload, CachedDownloadCommitsAnEntryAndLeavesNoTempFolder)
{
    NetworkTestHome home("commit");
    // The cache's start-up scan may run on a thread of its own. Waiting for it keeps the request
    // from meeting a cache that is not ready.
    GetDownloadCacheManager().GetCurrentCache().WaitForScan();
    for (bool compressed : {true, false})
    {
        Fixture fixture(compressed ? MakeCompressedStream(kFiles) : MakeRawStream(kFiles));
        WWW* request = fixture.Get("/dir/b.velto?x=1", true, 3);
        ASSERT_TRUE(PumpUntilFinished(*request));
        EXPECT_EQ(nullptr, request->GetError());
        request->BlockUntilDone();
        EXPECT_TRUE(request->IsCaching());
        // An entry's folder is the SHA-1 of the URL's last path part, without its query, and the
        // version: "/dir/b.velto?x=1" at version 3 becomes "b.velto@3".
        const std::string entry = home.CacheRoot() + "/Shared/" + Sha1Of("b.velto@3");
        const Bytes info = ReadFile(entry + "/__info");
        const std::string text(info.begin(), info.end());
        // Found at position 0, so the info must begin with -1. The file count and the names, one
        // to a line, are looked for further on; what else the info holds is not checked.
        EXPECT_EQ(0u, text.find("-1\n")) << text;
        EXPECT_NE(std::string::npos, text.find("\n2\nCAB-bundle\nCAB-bundle.resS\n")) << text;
        const Bytes first = ReadFile(entry + "/CAB-bundle");
        EXPECT_EQ(kFiles[0].bytes, std::string(first.begin(), first.end()));
        EXPECT_FALSE(HasTempFolders(home));
        // Asked without the query the download had, and still found, since the query is no part of
        // the entry's name.
        EXPECT_TRUE(GetDownloadCacheManager().GetCurrentCache().IsVersionCached(
            fixture.server.Url("/dir/b.velto"), 3));
        request->Release();
        // Both passes use the same name and version. Without this the raw stream's pass would meet
        // the entry of the compressed one instead of writing its own.
        RemovePath(core::string(entry.c_str()));
    }
}

// A cached file the machine will not let the loader open (a link that loops here) is not a file
// whose bytes fail the check: the load fails naming it, and the entry stays for a later load.
TEST(WebDownload, ACachedFileThatCannotBeOpenedKeepsTheEntry)
{
    NetworkTestHome home("cannot-open");
    GetDownloadCacheManager().GetCurrentCache().WaitForScan();
    Fixture fixture(MakeRawStream(kFiles));
    WWW* request = fixture.Get("/dir/b.velto", true, 3);
    ASSERT_TRUE(PumpUntilFinished(*request));
    request->BlockUntilDone();
    // The download is let go before its files are tampered with, so the load below is the only
    // user of the entry.
    request->Release();
    const std::string entry = home.CacheRoot() + "/Shared/" + Sha1Of("b.velto@3");
    const std::string refused = entry + "/CAB-bundle.resS";
    ASSERT_EQ(0, unlink(refused.c_str()));
    // The link points at its own path, so any open that follows it fails with ELOOP, while the
    // name still exists in the folder.
    ASSERT_EQ(0, symlink(refused.c_str(), refused.c_str()));

    WWWCached cached(fixture.server.Url("/dir/b.velto").c_str(), 3, 1);
    // PumpUntil does not step the preload manager, which this load from the cache depends on, so
    // the condition does so each time it is asked.
    ASSERT_TRUE(PumpUntil(
        [&cached]
        {
            GetPreloadManager().StepFromMainThread();
            return cached.IsDone();
        }));
    // A std::string must not be built from null, so a missing error is compared as an empty text
    // and shows up as a plain mismatch.
    EXPECT_EQ("Cannot read cached AssetBundle file \"" + refused + "\": Too many levels of symbolic links",
              std::string(cached.GetError() != nullptr ? cached.GetError() : ""));
    const Bytes kept = ReadFile(entry + "/CAB-bundle");
    EXPECT_TRUE(kFiles[0].bytes == std::string(kept.begin(), kept.end()));
    char target[4096] = {};
    // readlink returns the length of the target and does not follow the link. A length equal to
    // the path's own shows that the link is still there, so the entry was neither removed nor
    // written anew.
    EXPECT_EQ(ssize_t(refused.size()), readlink(refused.c_str(), target, sizeof(target) - 1));
}

TEST(WebDownload, ReleasingMidDownloadLeavesNoTempFolderAndNoEntry)
{
    NetworkTestHome home("release");
    GetDownloadCacheManager().GetCurrentCache().WaitForScan();
    // The path asks for 4096-byte pieces with a pause after each, which leaves time to catch the
    // download while it is under way.
    Fixture fixture(MakeCompressedStream({{"CAB-big", Noise(2000000, 5)}}, 0, true));
    WWW* request = fixture.Get("/throttled/c.velto", true, 1);
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HasTempFolders(home) && std::chrono::steady_clock::now() < deadline)
    {
        // Only the connections are pumped here. The temp folder has to appear without the streams
        // being updated.
        PumpUrlConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(HasTempFolders(home));
    // Were the download finished already, the release below would not be one in mid-download and
    // the test would show nothing.
    EXPECT_FALSE(request->IsDownloadFinished());
    request->Release();
    // Nothing is pumped after the release, so the temp folder has to be gone by the time Release
    // returns.
    EXPECT_FALSE(HasTempFolders(home));
    EXPECT_FALSE(
        DirectoryExists(core::string((home.CacheRoot() + "/Shared/" + Sha1Of("c.velto@1")).c_str())));
}

TEST(WebDownload, NoSpaceInCacheStillLoadsFromMemory)
{
    NetworkTestHome home("nospace");
    DownloadCache& cache = GetDownloadCacheManager().GetCurrentCache();
    cache.WaitForScan();
    // Far less than the two files need, so the download cannot be stored. It has to go on without
    // the cache and without an error.
    cache.SetMaximumDiskSpace(1000);
    LogCapture capture;
    Fixture fixture(MakeCompressedStream(kFiles));
    WWW* request = fixture.Get("/dir/b.velto", true, 3);
    ASSERT_TRUE(PumpUntilFinished(*request));
    request->BlockUntilDone();
    EXPECT_EQ(nullptr, request->GetError());
    EXPECT_FALSE(request->IsCaching());
    ASSERT_NE(nullptr, request->GetWebStream()->GetFileStream());
    // The stream stays compressed in memory instead of becoming files in the cache, and still
    // lists both of its files.
    EXPECT_EQ(kCompressedMemory, request->GetWebStream()->GetFileStream()->GetKind());
    EXPECT_EQ(2u, request->GetWebStream()->GetFileStream()->GetFiles().size());
    EXPECT_FALSE(
        DirectoryExists(core::string((home.CacheRoot() + "/Shared/" + Sha1Of("b.velto@3")).c_str())));
    EXPECT_FALSE(HasTempFolders(home));
    EXPECT_FALSE(capture.Contains("Not enough space in cache to write file."));
    request->Release();
}

TEST(WebDownload, OverlappingRangesFallBackToMemory)
{
    NetworkTestHome home("overlap");
    GetDownloadCacheManager().GetCurrentCache().WaitForScan();
    // Two entries over the same bytes.
    Bytes data;
    // The directory counts two files, and both entries give 30 and 10: the same ten bytes under
    // two names.
    PutWord(data, 2);
    PutText(data, "CAB-x");
    PutWord(data, 30);
    PutWord(data, 10);
    PutText(data, "CAB-y");
    PutWord(data, 30);
    PutWord(data, 10);
    // Filled up to 40 bytes, which is 30 + 10, so both ranges end within the data. This comes
    // before the stream is made, as the data's size is passed on as the stream's uncompressed
    // length.
    data.resize(40, 'z');
    Fixture fixture(MakeStream(MakeLzma(data), uint32_t(data.size())));
    WWW* request = fixture.Get("/o.velto", true, 2);
    ASSERT_TRUE(PumpUntilFinished(*request));
    request->BlockUntilDone();
    // Sharing bytes is no error for the load; it only keeps the stream out of the cache.
    EXPECT_EQ(nullptr, request->GetError());
    EXPECT_FALSE(request->IsCaching());
    EXPECT_FALSE(HasTempFolders(home));
    request->Release();
}

TEST(WebDownload, CancelEndsTheStreamSoBlockingReturns)
{
    Fixture fixture(MakeCompressedStream({{"CAB-big", Noise(2000000, 6)}}, 0, true));
    WWW* request = fixture.Get("/throttled/cancel.velto");
    // A bound for a hang only, many times what a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Cancelling before the stream exists would leave nothing for the blocking call to wait on, so
    // the loop stops at the first turn that has one.
    while (request->GetWebStream() == nullptr && std::chrono::steady_clock::now() < deadline)
    {
        PumpUrlConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(nullptr, request->GetWebStream());
    request->Cancel();
    // Nothing pumps the connection any more, so no further data can come. This returns only
    // because the cancel ended the stream; otherwise the test would hang here.
    request->BlockUntilDone();
    EXPECT_TRUE(request->IsDownloadFinished());
    EXPECT_STREQ("aborted", request->GetError()) << "the platform's error wins over the stream's";
    request->Release();
}

namespace
{
// Watches the body's buffer at every chunk the connection hands over.
class WatchedWWW : public iPhoneWWW
{
public:
    explicit WatchedWWW(const std::string& url)
        : iPhoneWWW(url.c_str(), nullptr, -1, WWWHeaders(), false, 0, 0)
    {
    }
    void OnDataReceived(bool finished) override
    {
        // The buffer is looked at before the base class handles the chunk, so what is recorded is
        // the state in which the connection handed it over.
        const VeltoWWWConnectionDelegate& connection = *GetConnection();
        if (connection.GetDataLength() > 0)
        {
            ++chunks;
            if (firstBytes == nullptr)
                firstBytes = connection.GetDataBytes();
            // Every later address is compared with that of the first chunk that held data, and one
            // difference is enough: the flag is never reset.
            moved = moved || connection.GetDataBytes() != firstBytes;
            capacities.push_back(connection.GetDataCapacity());
            // The capacity over the bytes held, once past the first allocation.
            if (connection.GetDataLength() > 1024)
                worstSlack = std::max(worstSlack, double(connection.GetDataCapacity()) /
                                                      double(connection.GetDataLength()));
        }
        iPhoneWWW::OnDataReceived(finished);
    }
    int chunks = 0;
    const uint8_t* firstBytes = nullptr;
    bool moved = false;
    std::vector<size_t> capacities;
    // The largest ratio of capacity to bytes held: 6144 bytes reserved for 4096 held give 1.5, the
    // most the test allows.
    double worstSlack = 0.0;
};
} // namespace

TEST(WebDownload, PlainBodiesAreHeldOnce)
{
    // A text body with no NUL (no web stream), in 4 KiB pieces with its length, and without a length.
    std::string text;
    // Ends with the first piece that brings the text to 600000 bytes or more. The pieces are
    // printable text, so no NUL gets in.
    for (int i = 0; text.size() < 600000; ++i)
        text += "{\"n\":" + std::to_string(i) + "},";
    Fixture fixture(Bytes(text.begin(), text.end()));
    for (const char* path : {"/throttled.json", "/unsized.json"})
    {
        const bool sized = std::string(path).find("unsized") == std::string::npos;
        WatchedWWW* request = new WatchedWWW(fixture.server.Url(path));
        ASSERT_TRUE(PumpUntilFinished(*request)) << path;
        EXPECT_EQ(nullptr, request->GetError()) << path;
        EXPECT_EQ(nullptr, request->GetWebStream()) << path;
        ASSERT_EQ(text.size(), request->GetSize()) << path;
        EXPECT_EQ(0, memcmp(request->GetData(), text.data(), text.size())) << path;
        // Makes sure the body did come in pieces. In one or two chunks, a buffer that never moved
        // would prove little.
        EXPECT_GT(request->chunks, 10) << path;
        if (sized)
        {
            // One allocation of the announced length, never moved or copied while pieces arrive.
            EXPECT_FALSE(request->moved) << path;
            // As many copies of the full length as there were chunks: the capacity has to be the
            // announced length from the first chunk on, not only at the end.
            EXPECT_EQ(std::vector<size_t>(request->capacities.size(), text.size()), request->capacities)
                << path;
        }
        else
            EXPECT_LE(request->worstSlack, 1.5) << path;
        // Holds for both answers. The unsized body may have spare room while it grows, but none is
        // left once it is finished.
        EXPECT_EQ(text.size(), request->GetConnection()->GetDataCapacity()) << path << ": cut to its bytes";
        request->Release();
    }
}

namespace
{
// The result is binary and its length is the string's size, so it can be passed in again to wrap a
// body twice.
std::string Gzip(const std::string& text)
{
    std::string encoded(compressBound(uLong(text.size())) + 64, '\0');
    z_stream zip = {};
    deflateInit2(&zip, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zip.avail_in = uInt(text.size());
    zip.next_out = reinterpret_cast<Bytef*>(&encoded[0]);
    zip.avail_out = uInt(encoded.size());
    deflate(&zip, Z_FINISH);
    encoded.resize(zip.total_out);
    deflateEnd(&zip);
    return encoded;
}
} // namespace

// A body, or what it decodes to, past the limit fails with its reason and holds no more than the
// limit; so does a length past what a byte array holds, and a header line too large to read.
TEST(WebDownload, BodiesPastTheLimitFail)
{
    // 1 << 20 is the 1048576 named in the messages below, and the body of 2 << 20 bytes is twice
    // that.
    const size_t kLimit = 1 << 20;
    const std::string big(2 << 20, 'a');
    struct Case
    {
        const char* path;
        size_t limit;
        const char* error;
    };
    // A limit of 0 stands for the default one, 2147483647 bytes, which is the figure the huge
    // length is measured against.
    const Case cases[] = {
        {"/unsized", kLimit, "The body is larger than 1048576 bytes, the most a download may hold"},
        {"/gzip", kLimit, "The decoded body is larger than 1048576 bytes, the most a download may hold"},
        {"/gzip-gzip", kLimit, "The decoded body is larger than 1048576 bytes, the most a download may hold"},
        {"/huge-length", 0,
         "The body of 2684354560 bytes is larger than 2147483647 bytes, the most a download may hold"},
        {"/huge-header", 0, "The response header is too large"},
    };
    LoopbackServer server(
        [&big](const Request& request)
        {
            Response response;
            const std::string path = request.target;
            if (path == "/unsized")
            {
                // With no length announced, the limit can only be noticed by counting what
                // arrives: sixteen pieces of 64 KiB fill it exactly, and the next one goes past.
                response.body = big;
                response.omitLength = true;
                response.chunkSize = 64 << 10;
            }
            else if (path == "/gzip" || path == "/gzip-gzip")
            {
                const bool twice = path == "/gzip-gzip";
                // So many equal letters shrink to a few KiB, far below the limit, so the check has
                // to be on what is decoded. Wrapped twice, only the output of the last layer goes
                // past it.
                response.headers.emplace_back("Content-Encoding", twice ? "gzip, gzip" : "gzip");
                response.body = twice ? Gzip(Gzip(big)) : Gzip(big);
            }
            else if (path == "/huge-length")
            {
                // Just three bytes follow, so the failure has to come from the announced length.
                // The server's own length is left out, or it would announce 3.
                response.headers.emplace_back("Content-Length", "2684354560");
                response.omitLength = true;
                response.body = "abc";
            }
            else
                response.headers.emplace_back("X-Filler", std::string(1 << 20, 'x'));
            return response;
        });
    InstallShellWebRequests();
    for (const Case& c : cases)
    {
        // Set before the request is made, so that the whole download runs under this case's limit.
        SetDownloadLimit(c.limit);
        WWW* request = CreateWWW(server.Url(c.path).c_str(), nullptr, -1, WWWHeaders(), false, false, 0, 0);
        ASSERT_NE(nullptr, request) << c.path;
        ASSERT_TRUE(PumpUntil([request] { return request->IsDone(); })) << c.path;
        ASSERT_NE(nullptr, request->GetError()) << c.path;
        EXPECT_STREQ(c.error, request->GetError()) << c.path;
        // GetDownloadLimit gives the limit in force, so the cases with 0 are measured against the
        // default and not against zero.
        EXPECT_LE(request->GetSize(), GetDownloadLimit()) << c.path;
        request->Release();
    }
    // The limit belongs to the process, not to a request, so the default is put back for later
    // tests.
    SetDownloadLimit(0);
    EXPECT_EQ(kMostDownloadBytes, GetDownloadLimit());
}
