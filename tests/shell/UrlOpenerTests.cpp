// The shell's URL opener with a recording program in place of a browser: the URL reaches the
// program as its one argument, unchanged, and no shell reads it; refused and headless URLs start
// nothing and are logged.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Classes/UrlOpener.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/support/TempRoot.h"

namespace
{
bool s_HasWindow = true;
bool HasWindow()
{
    return s_HasWindow;
}

class UrlOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test_support::TempName pattern("velto-url-opener-XXXXXX");
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Program = m_Folder + "/record";
        // One line per argument, then "end": the record shows how many arguments came.
        std::ofstream(m_Program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << Record()
                                 << ".tmp'; done\necho end >> '" << Record() << ".tmp'\nmv '" << Record()
                                 << ".tmp' '" << Record() << "'\n";
        ASSERT_EQ(0, chmod(m_Program.c_str(), 0755));
        m_Opener.SetProgram(m_Program);
        m_Opener.SetAppLinkSchemes({"velto"});
        s_HasWindow = true;
        m_Opener.SetHasWindow(&HasWindow);
    }
    void TearDown() override { system(("rm -rf '" + m_Folder + "'").c_str()); }

    std::string Record() const { return m_Folder + "/record.txt"; }

    // What the program recorded, once it has finished (empty after the wait when it never ran).
    std::string WaitForRecord(int milliseconds = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline)
        {
            std::ifstream in(Record());
            if (in)
            {
                const std::string text((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
                unlink(Record().c_str());
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::string();
    }

    std::string m_Folder;
    std::string m_Program;
    UrlOpener m_Opener;
};
} // namespace

TEST_F(UrlOpenerTest, TheUrlIsTheProgramsOneArgumentAndNoShellReadsIt)
{
    const std::string marker = m_Folder + "/touched";
    const std::string hostile =
        "https://example.com/a b?q=1&r=$(touch " + marker + ")`touch " + marker + "`;x";
    for (const std::string& url : {hostile, std::string("HTTP://Example.com/"),
                                   std::string("mailto:someone@example.com?subject=a%20b"),
                                   std::string("velto://level/2"), std::string("VELTO:x")})
    {
        ASSERT_EQ(UrlOpener::kOpened, m_Opener.Open(url)) << url;
        EXPECT_EQ(url + "\nend\n", WaitForRecord()) << url;
    }
    struct stat info;
    EXPECT_NE(0, stat(marker.c_str(), &info)) << "a shell ran the URL's commands";
}

TEST_F(UrlOpenerTest, OnlyTheAllowedSchemesOpenAndOptionLikeUrlsAreRefused)
{
    mono_test::MonoLogCapture log;
    for (const char* url : {"-e", "--help https://x", "file:///etc/passwd", "javascript:alert(1)",
                            "ftp://x/y", "tel:123", "example.com", "", "1http://x", "https//x", "veltox://a"})
    {
        EXPECT_EQ(UrlOpener::kRefused, m_Opener.Open(url)) << url;
    }
    EXPECT_EQ("", WaitForRecord(200)) << "a refused URL started the program";
    EXPECT_EQ(1, log.CountLog(kLogTypeLog, "OpenURL: '-e' not opened: it starts with '-'")) << log.console();
    EXPECT_EQ(1,
              log.CountLog(kLogTypeLog, "OpenURL: 'file:///etc/passwd' not opened: its scheme is not http, "
                                        "https, mailto or an app-link scheme of the bundle"))
        << log.console();
}

TEST_F(UrlOpenerTest, HeadlessItLogsAndOpensNothing)
{
    s_HasWindow = false;
    mono_test::MonoLogCapture log;
    EXPECT_EQ(UrlOpener::kNotOpenedHeadless, m_Opener.Open("https://example.com/"));
    m_Opener.SetHasWindow(nullptr);
    EXPECT_EQ(UrlOpener::kNotOpenedHeadless, m_Opener.Open("https://example.com/"));
    EXPECT_EQ("", WaitForRecord(200));
    EXPECT_EQ(2,
              log.CountLog(kLogTypeLog, "OpenURL: 'https://example.com/' not opened: no window (headless)"))
        << log.console();
}

TEST_F(UrlOpenerTest, AMissingProgramFailsWithAnError)
{
    m_Opener.SetProgram(m_Folder + "/missing-opener");
    mono_test::MonoLogCapture log;
    EXPECT_EQ(UrlOpener::kFailed, m_Opener.Open("https://example.com/"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError,
                              "OpenURL: 'https://example.com/' not opened: " + m_Folder +
                                  "/missing-opener could not be started (No such file or directory)"))
        << log.console();
}

TEST_F(UrlOpenerTest, TheOpenerInheritsNoDescriptorOfTheGame)
{
    // A descriptor left open across exec, as a lock or socket opened without close-on-exec would be.
    const int kept = open(m_Program.c_str(), O_RDONLY);
    ASSERT_GE(kept, 3);
    std::ofstream(m_Program) << "#!/bin/sh\nls /proc/$$/fd > '" << Record() << ".tmp'\nmv '" << Record()
                             << ".tmp' '" << Record() << "'\n";
    ASSERT_EQ(UrlOpener::kOpened, m_Opener.Open("https://example.com/"));
    const std::string record = WaitForRecord();
    close(kept);
    ASSERT_FALSE(record.empty());
    // The shell reading the script holds one descriptor of its own; nothing of ours besides 0-2.
    std::istringstream lines(record);
    std::string line;
    int inherited = 0;
    while (std::getline(lines, line))
        if (line == std::to_string(kept))
            ++inherited;
    EXPECT_EQ(0, inherited) << record;
}
