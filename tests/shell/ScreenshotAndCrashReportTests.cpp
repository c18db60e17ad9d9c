// Screenshots through the Player's present path and the crash-report collector and reader.
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Classes/Screenshot.h"
#include "Runtime/player/ScreenshotRequest.h"
#include "Classes/ShellEntryPoints.h"
#include "Host/app/CrashReportStore.h"
#include "Host/app/CrashReporter.h"
#include "Host/app/Sandbox.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/log/Log.h"
#include "tests/support/ChildStart.h"
#include "tests/support/TempRoot.h"
#define VELTO_DEFINE_THREAD_START_REFUSER
#include "tests/support/RefusedThreadStarts.h"

namespace
{
using player_child::Check;

// The default values describe a failed read; ok becomes true only after the leading bytes were
// read and recognised.
struct PngHeader
{
    bool ok = false;
    unsigned width = 0, height = 0;
    int colorType = -1;
};

// Width, height and colour type from the IHDR chunk.
PngHeader ReadPngHeader(const std::string& path)
{
    PngHeader header;
    std::ifstream in(path, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type.
    // Width is at offset 16, height at 20, bit depth at 24 and colour type at 25, so 26 bytes are
    // enough.
    unsigned char bytes[26];
    // Fails for a missing file as well as for one shorter than 26 bytes.
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof(bytes)))
        return header;
    if (bytes[0] != 0x89 || bytes[1] != 'P' || bytes[12] != 'I' || bytes[13] != 'H')
        return header;
    // PNG integers are big-endian. A width of 640 is stored as 0, 0, 2, 128, and 2 * 256 + 128
    // gives 640. The casts keep the top byte from being shifted into the sign bit of an int.
    header.width =
        unsigned(bytes[16]) << 24 | unsigned(bytes[17]) << 16 | unsigned(bytes[18]) << 8 | bytes[19];
    header.height =
        unsigned(bytes[20]) << 24 | unsigned(bytes[21]) << 16 | unsigned(bytes[22]) << 8 | bytes[23];
    header.colorType = bytes[25];
    header.ok = true;
    return header;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int s_CaptureFailures = 0;
// The message is formatted before it is searched, because the text may arrive through the
// arguments and not the format string. Anything beyond 255 characters is cut off.
void CountCaptureFailures(int, const char* format, va_list args)
{
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    if (strstr(text, "Failed to capture screen shot") != nullptr)
        ++s_CaptureFailures;
}

void CheckScreenshots()
{
    const std::string documents = GetSandboxDocumentsFolder();
    // The screen is 480 x 320 in portrait.
    const Rectf frame = GetRenderManager()->GetWindowRect();
    Check(frame.width == 320.0F && frame.height == 480.0F, "the frame is 320 x 480");
    // Super size 2 doubles both sides; the file has no alpha.
    QueueScreenshot("big.png", 2);
    Check(IsScreenshotPending(), "the request is pending");
    ShellPlayerLoop();
    // The frame takes the pixels but the file is written on another thread, so it must not be
    // opened before the writer has finished.
    WaitForScreenshotWriter();
    Check(!IsScreenshotPending(), "the present took the request");
    const PngHeader big = ReadPngHeader(documents + "/big.png");
    Check(big.ok && big.width == 640 && big.height == 960, "super size 2 on 320 x 480 saves 640 x 960");
    // Colour type 2 is RGB in the PNG format; with alpha it would be 6.
    Check(big.colorType == 2, "the screenshot is RGB without alpha");

    // Super size 0 and 1 save the frame's size.
    QueueScreenshot("zero.png", -5);
    ShellPlayerLoop();
    WaitForScreenshotWriter();
    const PngHeader zero = ReadPngHeader(documents + "/zero.png");
    // The request was made with -5, and the file still has the frame's 320 x 480.
    Check(zero.ok && zero.width == 320 && zero.height == 480, "super size below 2 saves the frame's size");

    // Two requests in one frame: only the second is written.
    QueueScreenshot("first.png", 1);
    QueueScreenshot("second.png", 1);
    ShellPlayerLoop();
    WaitForScreenshotWriter();
    // There is a single slot for a pending request, so the second call replaces the first and no
    // file appears under the first name.
    Check(!Exists(documents + "/first.png") && Exists(documents + "/second.png"),
          "only the second request is saved");

    // Nothing to read: the failure is logged and the request dropped.
    AddLogListener(&CountCaptureFailures);
    RenderManager* manager = GetRenderManager();
    const Rectf window = manager->GetWindowRect();
    // An empty window leaves the capture without pixels. It has to stay empty until the player
    // loop has run, and the saved rectangle is put back right after.
    manager->SetWindowRect(Rectf(0.0F, 0.0F, 0.0F, 0.0F));
    QueueScreenshot("none.png", 1);
    ShellPlayerLoop();
    manager->SetWindowRect(window);
    // The request must be gone even though it failed, or the next frame would try it again and log
    // a second time.
    Check(s_CaptureFailures == 1 && !IsScreenshotPending() && !Exists(documents + "/none.png"),
          "a failed capture logs \"Failed to capture screen shot\"");
}

TEST(ScreenshotPlayerTest, ThePresentPathSavesRequestedScreenshots)
{
    // EXPECT_EXIT runs the statement in a child process, so the player's global state and the
    // failure counter never reach the other tests. _exit ends that child without running exit
    // handlers or static destructors.
    EXPECT_EXIT(_exit(player_child::RunPlayerUntilFirstFrame({"--screen", "480x320@1"}, &CheckScreenshots)),
                ::testing::ExitedWithCode(0), "");
}

// A shot whose writer thread the machine refuses (its thread limit) is written by the frame that took
// it, where it used to be dropped; the next shot has its writer again.
void CheckScreenshotsWithTheirWriterRefused()
{
    const std::string documents = GetSandboxDocumentsFolder();
    {
        // Refuses one thread start. The object's scope ends before the second screenshot is
        // queued, so that one can have its thread.
        thread_refusal::RefusedThreadStarts refused(1);
        QueueScreenshot("refused.png", 1);
        ShellPlayerLoop();
        // Shows that the refusal was really used up; without this check the test could pass with
        // an ordinary writer thread.
        Check(thread_refusal::StartsLeft() == 0, "the writer's start was refused");
    }
    // Read without waiting for a writer, because the frame itself must have written the file by
    // the time the loop returns.
    const PngHeader refused = ReadPngHeader(documents + "/refused.png");
    Check(refused.ok && refused.width == 320 && refused.height == 480, "the refused writer's shot is saved");
    QueueScreenshot("after.png", 1);
    ShellPlayerLoop();
    WaitForScreenshotWriter();
    Check(ReadPngHeader(documents + "/after.png").ok, "the next shot is saved by its writer");
}

TEST(ScreenshotPlayerTest, AShotWhoseWriterIsRefusedIsWrittenByItsFrame)
{
    EXPECT_EXIT(_exit(player_child::RunPlayerUntilFirstFrame({"--screen", "480x320@1"},
                                                             &CheckScreenshotsWithTheirWriterRefused)),
                ::testing::ExitedWithCode(0), "");
}

class CrashReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // buffer. Each test gets its own directory, which lets the tests expect exactly one
        // report.
        test_support::TempName pattern("velto-crash-XXXXXX");
        m_Home = mkdtemp(pattern);
        std::string error;
        ASSERT_TRUE(SetupSandbox(m_Home, &error)) << error;
    }
    void TearDown() override { std::system(("rm -rf " + m_Home).c_str()); }
    std::string m_Home;
};

TEST_F(CrashReportTest, AWrittenReportReadsBackThroughTheStore)
{
    ASSERT_TRUE(WriteCrashReport(1700000000, SIGABRT, "0 Player 0x1234 main\n"));
    const std::vector<std::string> names = ListCrashReports();
    // An ASSERT, because names[0] below is valid only when the list is not empty.
    ASSERT_EQ(1u, names.size());
    double time = 0.0;
    std::string text;
    ASSERT_TRUE(ReadCrashReport(names[0], time, text));
    // The time comes back as a double, which holds whole seconds of this size exactly, so
    // comparing for equality is sound.
    EXPECT_EQ(1700000000.0, time);
    EXPECT_NE(std::string::npos, text.find("Signal: 6 (SIGABRT)"));
    EXPECT_NE(std::string::npos, text.find("0 Player 0x1234 main"));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Left out under AddressSanitizer and ThreadSanitizer, whose own signal handling would interfere
// with the crash reporter's.
TEST_F(CrashReportTest, AFatalSignalLeavesAReportAndStillEndsTheProcess)
{
    std::string why;
    // The child inherits the sandbox set up for this test, so its report lands where the parent
    // lists reports afterwards.
    const pid_t child = test_support::ForkAlone(&why);
    ASSERT_GE(child, 0) << why;
    if (child == 0)
    {
        InstallCrashReporter();
        raise(SIGSEGV);
        // Reached only if the signal failed to end the child; the normal exit then makes the
        // WIFSIGNALED check fail.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The reporter must let the original signal finish the process after writing, so that the
    // parent sees SIGSEGV and not an exit code.
    EXPECT_EQ(SIGSEGV, WTERMSIG(status));
    const std::vector<std::string> names = ListCrashReports();
    ASSERT_EQ(1u, names.size());
    double time = 0.0;
    std::string text;
    ASSERT_TRUE(ReadCrashReport(names[0], time, text));
    // The exact time cannot be known in advance, so a lower bound in seconds since 1970 shows that
    // a real clock reading was stored.
    EXPECT_GT(time, 1.6e9);
    EXPECT_NE(std::string::npos, text.find("Signal: 11 (SIGSEGV)"));
}
#endif
} // namespace
