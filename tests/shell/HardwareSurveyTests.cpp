// The hardware survey: its form escaping and version clean-up, and the report the Player's own
// start-up posts once to a loopback server (never in "-batchmode").
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Classes/DeviceIdentification.h"
#include "Classes/HardwareSurvey.h"
#include "Host/crypto/Digest.h"
#include "Host/net/UrlConnection.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/player/PlayerPrefs.h"
#include "tests/support/LoopbackHttpServer.h"

namespace
{
using player_child::Check;

// The version is cut one character before the driver text, which drops the separating space. In
// "OpenGL ES 3.2 Mesa 22.3.6" the driver starts at position 14, so the first 13 characters stay.
// At positions 0 and 1 nothing would remain, and the version is left whole.
TEST(HardwareSurveyTest, TheDriverTextAndTheCharacterBeforeItLeaveTheVersion)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* cleaned;
    } cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"3.0 build-7", "build-7", "3.0"},
        {"Mesa 22 rest", "Mesa 22", "Mesa 22 rest"}, // at position 0
        {"xMesa 22", "Mesa 22", "xMesa 22"},         // at position 1
        {"OpenGL ES 2.0", "n/a", "OpenGL ES 2.0"},   // not found
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cleaned, CleanGraphicsVersion(c.version, c.driver)) << c.version;
}

// A space becomes "+", so a real plus sign has to become "%2b". Letters, digits and "-_.~" pass
// unchanged.
TEST(HardwareSurveyTest, ValuesAreEscapedWithLowerCaseDigits)
{
    EXPECT_EQ("Mesa+DRI%2fIntel", EscapeSurveyValue("Mesa DRI/Intel"));
    EXPECT_EQ("%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b", EscapeSurveyValue("@&;:<>=?\"'/\\!#%+"));
    // Escaping works byte by byte: the two UTF-8 bytes c3 a4 of one letter give two escapes.
    EXPECT_EQ("a%09b%7f%c3%a4-_.~", EscapeSurveyValue("a\tb\x7f\xc3\xa4-_.~"));
    EXPECT_EQ("750+x+1334", EscapeSurveyValue("750 x 1334"));
}

// Writes two lower-case hex digits per byte, the form in which the survey sends its hash.
std::string MD5Hex(const std::string& text)
{
    unsigned char digest[kMD5DigestSize];
    ComputeMD5Hash(text.data(), text.size(), digest);
    std::string hex;
    // Two digits and the terminating NUL that snprintf writes.
    char digits[3];
    for (unsigned char byte : digest)
    {
        snprintf(digits, sizeof(digits), "%02x", byte);
        hex += digits;
    }
    return hex;
}

// key=value pairs of a form body, in order.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t at = 0;
    // The "<=" lets a piece after a trailing "&" count as an empty pair. For "a=1&b" the pieces
    // end at 3 and 5, then at becomes 6, past the size of 5, and the loop stops.
    while (at <= body.size())
    {
        size_t end = body.find('&', at);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(at, end - at);
        const size_t equal = pair.find('=');
        // Only the first "=" splits the pair. Without one, the whole piece is the key and the
        // value is empty. Values stay escaped, so expectations are written in escaped form.
        fields.emplace_back(pair.substr(0, equal), equal == std::string::npos ? "" : pair.substr(equal + 1));
        at = end + 1;
    }
    return fields;
}

// Returns the first match. The marker for an absent key cannot be confused with a value, because
// escaping turns "<" into "%3c".
std::string Field(const std::string& body, const char* key)
{
    for (const auto& field : Fields(body))
    {
        if (field.first == key)
            return field.second;
    }
    return "<missing>";
}

TEST(HardwareSurveyTest, TheBodyHasItsFieldsInOrderAndTheDigestOfTheIdentifyingFields)
{
    // The survey reads these globals, so the test fills them by hand. The version ends in the
    // driver text on purpose, to show that the body carries the cleaned form.
    gGraphicsCaps.rendererString = "Test GPU/9";
    gGraphicsCaps.vendorString = "Velto Labs";
    gGraphicsCaps.versionString = "OpenGL ES 3.0 drv-1.2";
    gGraphicsCaps.driverVersionString = "drv-1.2";
    const std::string body = BuildHardwareSurveyBody();
    std::vector<std::string> keys;
    for (const auto& field : Fields(body))
        keys.push_back(field.first);
    // The order is part of the check: the vectors are compared element by element.
    const std::vector<std::string> expected = {"os",        "cpu",      "gfxname", "gfxvendor", "gfxversion",
                                               "gfxdriver", "cpucount", "ram",     "vram",      "screen",
                                               "platform",  "flags",    "hash",    "appId",     "uuid",
                                               "model",     "velto",    "build"};
    EXPECT_EQ(expected, keys);
    EXPECT_EQ("Test+GPU%2f9", Field(body, "gfxname"));
    EXPECT_EQ("OpenGL+ES+3.0", Field(body, "gfxversion"));
    EXPECT_EQ("8", Field(body, "platform"));
    EXPECT_EQ("4.6.1f1", Field(body, "velto"));
    // No build settings here: no 2 in the flags and build "0.0.0".
    EXPECT_EQ("0.0.0", Field(body, "build"));
    const int flags = std::stoi(Field(body, "flags"));
    // The mask picks out four bits and ignores the rest: 64, 128 and 2048 must be set, and 2 must
    // be clear.
    EXPECT_EQ(64 | 128 | 2048, flags & (2 | 64 | 128 | 2048));
    const std::string uuid = DeviceUniqueIdentifierString();
    EXPECT_EQ(uuid, Field(body, "uuid"));
    EXPECT_EQ(36u, uuid.size());
    // The digest covers the plain values, not the escaped ones: "Test GPU/9" goes in, although the
    // form shows "Test+GPU%2f9". The version goes in after its clean-up, and the salt comes first.
    EXPECT_EQ(MD5Hex(GetHardwareSurveySettings().salt + uuid + OperatingSystemString() +
                     ProcessorTypeString() + "Test GPU/9" + "Velto Labs" + "OpenGL ES 3.0"),
              Field(body, "hash"));
    EXPECT_EQ(28u, GetHardwareSurveySettings().salt.size());
}

// The report server of the child process.
test_http::LoopbackServer* s_Server = nullptr;

// Answers any request with a short body, so the post completes.
test_http::Response Accept(const test_http::Request&)
{
    test_http::Response response;
    response.body = "ok";
    return response;
}

// Runs inside the child process once the Player has reached its first frame, and then tries to
// send a second time.
void CheckReportWasPosted()
{
    // The post runs in the background, so the connections are pumped until idle before the
    // server's list is read.
    PumpUrlConnectionsUntilIdle(10.0);
    const std::vector<test_http::Request> requests = s_Server->GetRequests();
    if (requests.size() != 1)
        fprintf(stderr, "%zu requests reached the server\n", requests.size());
    Check(requests.size() == 1, "one report was posted");
    // The checks below read requests[0], so they need that one request.
    if (requests.size() != 1)
        return;
    const test_http::Request& report = requests[0];
    Check(report.method == "POST" && report.target == "/HWStats/report.php",
          "the report went to the endpoint");
    Check(report.headers.count("content-type") == 1 &&
              report.headers.at("content-type") == "application/x-www-form-urlencoded",
          "the report is a URL-encoded form");
    Check(report.headers.count("x-velto-version") == 1, "the report carries the engine version header");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    Check(report.body.rfind("os=iPhone+OS+8.1&cpu=", 0) == 0, "the body starts with the system");
    Check(report.body.find("&screen=750+x+1334&platform=8&flags=") != std::string::npos,
          "the screen is reported");
    // A real start has build settings, so bit 2 is set here, unlike in the body test above.
    const int flags = std::stoi(Field(report.body, "flags"));
    Check((flags & (2 | 64 | 128 | 2048)) == (2 | 64 | 128 | 2048), "the flags hold 2, 64, 128 and 2048");
    Check(PlayerPrefs::GetInt("StatsDone", 0) == 1, "the marker is set");

    // A later start with the marker set sends nothing.
    WWW* request = nullptr;
    // The pointer stays null when the marker stops the survey, so no connection was even created.
    SendHardwareSurveyOnce(request);
    PumpUrlConnectionsUntilIdle(1.0);
    Check(request == nullptr && s_Server->GetRequests().size() == 1, "the report goes once");
}

// Pumping first gives a wrongly started post time to reach the server before the list is checked.
void CheckNothingWasPosted()
{
    PumpUrlConnectionsUntilIdle(1.0);
    Check(s_Server->GetRequests().empty(), "nothing was posted in batch mode");
    Check(PlayerPrefs::GetInt("StatsDone", 0) == 0, "the marker stays 0 in batch mode");
}

// The server is a local that lives until the Player run returns, so the check may use it through
// s_Server. The check is a plain function pointer and could not capture it.
int RunWithServer(const std::vector<std::string>& extra, void (*check)())
{
    test_http::LoopbackServer server(&Accept);
    s_Server = &server;
    // Points the survey at the loopback server instead of its normal endpoint.
    std::vector<std::string> options = {"--survey-url", server.Url("/HWStats/report.php")};
    options.insert(options.end(), extra.begin(), extra.end());
    return player_child::RunPlayerUntilFirstFrame(options, check);
}

// EXPECT_EXIT runs the statement in a child process, so the Player's start-up and its global state
// stay out of the test process. The result of the run becomes the exit status, and 0 means
// success.
TEST(HardwareSurveyPlayerTest, TheStartUpPostsTheReportOnce)
{
    EXPECT_EXIT(_exit(RunWithServer({}, &CheckReportWasPosted)), ::testing::ExitedWithCode(0), "");
}

// The same run with one more flag; the child confirms that the server saw nothing and that the
// marker was not set.
TEST(HardwareSurveyPlayerTest, BatchModeSendsNothing)
{
    EXPECT_EXIT(_exit(RunWithServer({"-batchmode"}, &CheckNothingWasPosted)), ::testing::ExitedWithCode(0),
                "");
}
} // namespace
