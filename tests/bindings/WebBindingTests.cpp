// WWW and Caching from script code against a loopback server: the header array and post data the
// native request sends, the results before and after completion, disposal, the managed header
// parsing and text decoding, and the cache settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Classes/WWWConnection.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/network/WWW.h"
#include "Runtime/network/WebStream.h"
#include "Runtime/textures/Texture2D.h"
#include "bindings/TextureBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempRoot.h"

namespace
{
using bindings_test::BindingSceneTest;
using test_http::LoopbackServer;
using test_http::Request;
using test_http::Response;

std::string CallWeb(const char* method, const std::string& argument = std::string())
{
    MonoString* text = argument.empty() ? nullptr : ScriptingStringNew(argument.c_str());
    void* arguments[] = {text};
    return bindings_test::Invoke(bindings_test::ProbeClass("WebProbes"), nullptr, method,
                                 text != nullptr ? arguments : nullptr, text != nullptr ? 1 : 0);
}

bool PumpUntil(const char* probe, double timeout = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < deadline)
    {
        PumpUrlConnections();
        UpdateWebStreams();
        if (CallWeb(probe) == "yes")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A finished download of a few bytes, with or without cross-domain permission.
class FinishedRequest : public WWW
{
public:
    explicit FinishedRequest(bool permitted) : WWW(false, 0, 0), m_Permitted(permitted) {}
    const uint8_t* GetData() override { return m_Bytes; }
    const uint8_t* GetPartialData() override { return m_Bytes; }
    size_t GetSize() override { return sizeof(m_Bytes); }
    size_t GetPartialSize() override { return sizeof(m_Bytes); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return 1.0F; }
    float GetUploadProgress() override { return 1.0F; }
    std::string GetUrl() override { return "http://127.0.0.1/image"; }
    std::string GetResponseHeaders() override { return ""; }
    bool IsDataAvailable() override { return true; }
    int BlockUntilDone() override { return 0; }
    bool HasCrossDomainPermission() override { return m_Permitted; }
    int GetType() override { return 1; }
    bool IsDone() override { return true; }

private:
    bool m_Permitted;
    uint8_t m_Bytes[4] = {1, 2, 3, 4};
};

Response Answer(const Request& request)
{
    Response response;
    if (request.target == "/latin")
    {
        response.headers.emplace_back("Content-Type", "text/plain; charset=\"iso-8859-1\"; x=1");
        response.body = "caf\xe9";
        response.chunkSize = 1;
        response.pauseMilliseconds = 30;
    }
    else if (request.target == "/utf8")
    {
        response.headers.emplace_back("Content-Type", "text/plain");
        response.body = "caf\xc3\xa9";
    }
    else if (request.target == "/mixed")
        // A byte-order mark, two-, three- and four-byte forms and a NUL.
        response.body = std::string("\xef\xbb\xbf\x61\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\0z", 15);
    else if (request.target == "/invalid")
        // A stray byte, an overlong form, a surrogate, a value past U+10FFFF and a cut sequence.
        response.body = "\xff|\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80|\xe2\x82";
    else if (request.target == "/large")
        response.body = std::string(4u << 20, 'j');
    else
        response.body = "ok";
    return response;
}
} // namespace

TEST_F(BindingSceneTest, WWWSendsOnePairPerHeaderAndTheEngineVersion)
{
    InstallShellWebRequests();
    LoopbackServer server(&Answer);
    EXPECT_EQ("sent", CallWeb("SendRequests", server.Url("")));
    ASSERT_TRUE(PumpUntil("AllDone"));
    std::map<std::string, Request> seen;
    for (const Request& request : server.GetRequests())
        seen[request.target] = request;
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ("1", seen["/pair"].headers["x-a"]);
    EXPECT_EQ(0u, seen["/pair"].headers.count("x-b")) << "the unpaired name is dropped";
    EXPECT_EQ("4.6.1f1", seen["/version"].headers["x-velto-version"]) << "the script's value is replaced";
    EXPECT_EQ("GET", seen["/get"].method);
    // The empty array reaches the platform request as data of length 0, which it sends as a
    // request without a body.
    EXPECT_EQ("GET", seen["/post"].method);
    EXPECT_EQ("", seen["/post"].body);
    EXPECT_EQ("disposed", CallWeb("DisposeKept"));
}

TEST_F(BindingSceneTest, WWWResultsBeforeAndAfterCompletionAndDisposal)
{
    InstallShellWebRequests();
    LoopbackServer server(&Answer);
    EXPECT_EQ("False|0|0|VeltoEngine.VeltoException:WWW is not ready downloading yet",
              CallWeb("Start", server.Url("/latin")));
    ASSERT_TRUE(PumpUntil("IsDone"));
    EXPECT_EQ("null|caf\xc3\xa9|text/plain; charset=\"iso-8859-1\"; x=1|iso-8859-1|4|1", CallWeb("Read"));
    EXPECT_EQ("System.NullReferenceException:WWW class has already been disposed.|"
              "System.NullReferenceException:WWW class has already been disposed.",
              CallWeb("Dispose"));

    CallWeb("Start", server.Url("/utf8"));
    ASSERT_TRUE(PumpUntil("IsDone"));
    EXPECT_EQ("null|caf\xc3\xa9|text/plain|utf-8|5|1", CallWeb("Read")) << "no charset decodes as UTF-8";
    CallWeb("Dispose");
}

TEST_F(BindingSceneTest, WWWTextDecodesTheRequestsBytesWithoutACopyOfThem)
{
    InstallShellWebRequests();
    LoopbackServer server(&Answer);
    // Valid UTF-8 is decoded once and kept; other bytes go to the managed decoder at every read.
    const std::pair<const char*, const char*> cases[] = {
        {"/mixed", "same|8|kept"}, // the mark and the NUL are kept, U+1F600 is two units
        {"/utf8", "same|4|kept"},
        {"/invalid", "same|"},
        {"/latin", "differs|4|again"}, // Latin-1 by its charset, not UTF-8
    };
    for (const auto& entry : cases)
    {
        CallWeb("Start", server.Url(entry.first));
        ASSERT_TRUE(PumpUntil("IsDone")) << entry.first;
        const std::string answer = CallWeb("TextAgainstBytes");
        EXPECT_EQ(entry.second, answer.substr(0, strlen(entry.second))) << entry.first;
        CallWeb("Dispose");
    }

    // ASCII text takes two bytes a character; a copy of the body as an array first would add one.
    CallWeb("Start", server.Url("/large"));
    ASSERT_TRUE(PumpUntil("IsDone"));
    const double growth = atof(CallWeb("TextGrowth").c_str());
    EXPECT_GT(growth, 1.5);
    EXPECT_LT(growth, 2.5);
    CallWeb("Dispose");
}

TEST_F(BindingSceneTest, WWWHeaderParsingAndEscapes)
{
    EXPECT_EQ("CONTENT-TYPE,STATUS|HTTP/1.1 200 OK|text/plain; charset=\"iso-8859-1\"; x=1|"
              "System.ArgumentNullException:The response headers are null.\nParameter name: headers",
              CallWeb("ParseHeaders"));
    EXPECT_EQ("True|True|a+b%26c|a b c|True", CallWeb("Escapes"));
}

TEST_F(BindingSceneTest, ATextureDownloadedWithoutPermissionStopsScreenReads)
{
    for (bool permitted : {true, false})
    {
        SCOPED_TRACE(permitted);
        FinishedRequest* request = new FinishedRequest(permitted);
        const std::string id =
            CallWeb("TextureOfNativeRequest", std::to_string(reinterpret_cast<uintptr_t>(request)));
        Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(std::atoi(id.c_str())));
        ASSERT_NE(texture, nullptr) << id;
        EXPECT_EQ(texture->IsReadAllowed(), permitted);
        EXPECT_EQ(IsScreenReadAllowed(), permitted);
        DestroyObjectChecked(texture);
        request->Release();
    }
    // Nothing in the player gives the permission back; the test does.
    SetScreenReadAllowed(true);
}

TEST_F(BindingSceneTest, CachingSettingsFromScripts)
{
    const std::string home = test_support::TempPath("velto-web-bindings-") + std::to_string(getpid());
    SetApplicationFolders(core::string((home + "/bundle").c_str()),
                          core::string((home + "/Documents").c_str()),
                          core::string((home + "/Library/Caches").c_str()));
    mono_test::MonoLogCapture log;
    EXPECT_EQ("12960000|False|-1|True|False", CallWeb("CachingCalls"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "Cache expiration may not be higher then 12960000"))
        << log.console();
    DestroyDownloadCacheManager();
    RemovePath(core::string(home.c_str()));
}
