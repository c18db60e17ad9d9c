/*
 * Tests the log from its entry points to its outputs: console callback, standard output, managed
 * callback and listeners. Most tests install a LogCapture, log something and compare the exact
 * text, level or type that came out. Recorders that are plain functions store their results in
 * globals, so tests clear those before use. LogCapture's destructor takes the callbacks down
 * again, which keeps the tests independent. Three tests add a second thread or more, to check
 * which entries arrive and in what order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "tests/core/log/LogCapture.h"

namespace
{
struct ManagedCall
{
    std::string message;
    std::string stack;
    int logType;
};

// Has no lock, so RecordManaged is only for tests that log from a single thread. The worker test
// counts with an atomic instead.
std::vector<ManagedCall> g_ManagedCalls;

void RecordManaged(const char* message, const char* stack, int logType)
{
    g_ManagedCalls.push_back({message, stack, logType});
}

// GoogleTest builds a new fixture for each test, so every TEST_F starts with an empty capture and
// leaves no callbacks behind.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { g_ManagedCalls.clear(); }
    LogCapture capture;
};

struct EntryCase
{
    const char* message;
    int errorNum;
    const char* file;
    int line;
    int mode;
    const char* expectedText;
    int expectedLevel;
    int expectedType;
};

TEST(LogEntryTest, FormatLevelAndTypeFollowTheMode)
{
    // Level and type are decided separately: 0x1000 and 0x80 are both warnings, but print at
    // levels 0 and 2. Combined bits matter too: 0x2 alone is an assert, 0x3 an error, and 0x4
    // alone is a plain log while 0x20104 is an exception. A nonzero error number is put before the
    // file name, negative ones included.
    const EntryCase cases[] = {
        {"Boom", 0, "", 12, 1, "Boom\n \n(Filename:  Line: 12)\n\n", 0, kLogTypeError},
        {"Boom", 5, "", 12, 1, "Boom\n \n(Error: 5 Filename:  Line: 12)\n\n", 0, kLogTypeError},
        {"Boom", -2, "Foo.cpp", -7, 1, "Boom\n \n(Error: -2 Filename: Foo.cpp Line: -7)\n\n", 0,
         kLogTypeError},
        {"Ex", 0, "", 1, 0x20104, "Ex\n \n(Filename:  Line: 1)\n\n", 3, kLogTypeException},
        {"W", 0, "", 1, 0x1000, "W\n \n(Filename:  Line: 1)\n\n", 0, kLogTypeWarning},
        {"W", 0, "", 1, 0x80, "W\n \n(Filename:  Line: 1)\n\n", 2, kLogTypeWarning},
        {"W", 0, "", 1, 0x200, "W\n \n(Filename:  Line: 1)\n\n", 2, kLogTypeWarning},
        {"A", 0, "", 1, 0x2, "A\n \n(Filename:  Line: 1)\n\n", 1, kLogTypeAssert},
        {"E", 0, "", 1, 0x3, "E\n \n(Filename:  Line: 1)\n\n", 1, kLogTypeError},
        {"OOM", 0, "", 917, 0x8011, "OOM\n \n(Filename:  Line: 917)\n\n", 0, kLogTypeError},
        {"E", 0, "", 1, 0x100000, "E\n \n(Filename:  Line: 1)\n\n", 0, kLogTypeError},
        {"L", 0, "", 1, 0x4, "L\n \n(Filename:  Line: 1)\n\n", 3, kLogTypeLog},
        {"L", 0, "", 1, 0x400, "L\n \n(Filename:  Line: 1)\n\n", 3, kLogTypeLog},
        {"L", 0, "", 1, 0, "L\n \n(Filename:  Line: 1)\n\n", 0, kLogTypeLog},
    };
    for (const EntryCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // A new capture for each case empties the line list. The destructor of the previous one
        // removed the managed callback, so that is set again as well.
        LogCapture local;
        SetManagedLogCallback(&RecordManaged, false);
        g_ManagedCalls.clear();
        LogMessage(c.message, c.errorNum, c.file, c.line, c.mode);

        std::vector<ConsoleLine> lines = local.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.expectedText);
        EXPECT_EQ(lines[0].level, c.expectedLevel);
        ASSERT_EQ(g_ManagedCalls.size(), 1u);
        EXPECT_EQ(g_ManagedCalls[0].message, c.message);
        // LogMessage takes no stack, so the callback gets an empty string.
        EXPECT_EQ(g_ManagedCalls[0].stack, "");
        EXPECT_EQ(g_ManagedCalls[0].logType, c.expectedType);
    }
}

TEST_F(LogTest, LogOutputSplitsScriptAndConsoleStacks)
{
    SetManagedLogCallback(&RecordManaged, false);
    // The second argument goes to the managed callback and the third to the console. The console
    // text is the message, a newline, the console stack, then a space and the file line; with an
    // empty stack this leaves the line holding one space seen in the other tests.
    LogOutput("NullReferenceException", "script stack", "at Foo ()\n", 0, "", 0, 0x20104, 0, 0);

    std::vector<ConsoleLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "NullReferenceException\nat Foo ()\n \n(Filename:  Line: 0)\n\n");
    EXPECT_EQ(lines[0].level, 3);
    ASSERT_EQ(g_ManagedCalls.size(), 1u);
    EXPECT_EQ(g_ManagedCalls[0].stack, "script stack");
    EXPECT_EQ(g_ManagedCalls[0].logType, kLogTypeException);
}

TEST_F(LogTest, LongMessageIsPrintedWhole)
{
    // Long enough to overflow a fixed buffer of a few kilobytes, if one were used for formatting.
    std::string message(5000, 'x');
    LogMessage(message.c_str(), 0, "", 3, 1);
    EXPECT_EQ(capture.Text(), message + "\n \n(Filename:  Line: 3)\n\n");
}

TEST_F(LogTest, NullTextsPrintAsEmpty)
{
    LogOutput(nullptr, nullptr, nullptr, 0, nullptr, 4, 1, 0, 0);
    EXPECT_EQ(capture.Text(), "\n \n(Filename:  Line: 4)\n\n");
}

// Logs again while the outer entry is still being delivered. Without a guard against nesting, each
// inner entry would call this function again without end.
void LogFromInside(const char* message, const char* stack, int logType)
{
    RecordManaged(message, stack, logType);
    LogMessage("Inner", 0, "", 2, 1);
}

TEST_F(LogTest, EntryLoggedFromInsideTheScriptCallbackIsDropped)
{
    SetManagedLogCallback(&LogFromInside, false);
    LogMessage("Outer", 0, "", 1, 1);
    // One call and one console text: the inner entry reached neither output.
    ASSERT_EQ(g_ManagedCalls.size(), 1u);
    EXPECT_EQ(capture.Text(), "Outer\n \n(Filename:  Line: 1)\n\n");

    // The guard is released afterwards: the next entry gets through.
    SetManagedLogCallback(nullptr, false);
    // The callback was removed first, so this entry tests the released guard alone and does not
    // nest again.
    LogMessage("Next", 0, "", 3, 1);
    EXPECT_TRUE(capture.Contains("Next\n"));
}

std::atomic<int> g_ThreadedCalls(0);
void CountManaged(const char*, const char*, int)
{
    ++g_ThreadedCalls;
}

// With the flag false, an entry from another thread skips the managed callback but still reaches
// the console. Joining the worker first makes the counter final before it is read.
TEST(LogEntryTest, ScriptCallbackSeesWorkerEntriesOnlyWhenThreaded)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        LogCapture local;
        g_ThreadedCalls = 0;
        SetManagedLogCallback(&CountManaged, threaded);
        std::thread worker([] { LogMessage("FromWorker", 0, "", 9, 1); });
        worker.join();
        EXPECT_EQ(g_ThreadedCalls.load(), threaded ? 1 : 0);
        EXPECT_TRUE(local.Contains("FromWorker\n"));
    }
}

// The guard against nested entries must not mistake another thread's entry for a nested one. Both
// threads wait for the flag so that their loops overlap, and all 2 * 500 = 1000 lines have to
// arrive.
TEST_F(LogTest, ThreadsLoggingAtOnceDoNotDropEachOther)
{
    const int kPerThread = 500;
    std::atomic<bool> go(false);
    auto body = [&]
    {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < kPerThread; ++i)
            LogMessage("Busy", 0, "", i, 1);
    };
    std::thread a(body), b(body);
    go = true;
    a.join();
    b.join();
    EXPECT_EQ(capture.Lines().size(), 2u * kPerThread);
}

TEST(LogConsoleTest, CallbackResultDecidesStandardOutput)
{
    struct Case
    {
        bool install;
        bool alsoStdout;
        bool expectStdout;
    };
    // Without a callback the text goes to standard output. With one, a result of 0 keeps the text
    // from standard output and 1 prints it there as well.
    const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases)
    {
        // Numbers the cases 0, 2 and 3 in failure messages.
        SCOPED_TRACE(c.install * 2 + c.alsoStdout);
        ::testing::internal::CaptureStdout();
        {
            LogCapture local(c.alsoStdout);
            // The LogCapture constructor has already installed its callback, so the case without
            // one has to remove it.
            if (!c.install)
                SetConsolePrintCallback(nullptr);
            ConsolePrintf("plain %d\n", 42);
            if (c.install)
            {
                EXPECT_EQ(local.Text(), "plain 42\n");
            }
        }
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.expectStdout ? "plain 42\n" : "");
    }
}

TEST(LogConsoleTest, PrintersUseTheirLevels)
{
    LogCapture capture;
    ConsolePrintf("%s", "p");
    ConsolePrintfLog("%s", "l");
    ConsolePrintfWarning("%s", "w");
    ConsolePrintfAssert("%s", "a");
    ConsolePrintfError("%s", "e");
    std::vector<ConsoleLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 5u);
    // ConsolePrintf uses level 5; the others run from 3 for log down to 0 for error.
    const int levels[] = {5, 3, 2, 1, 0};
    const char* texts[] = {"p", "l", "w", "a", "e"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(lines[i].level, levels[i]);
        EXPECT_EQ(lines[i].text, texts[i]);
    }
}

std::vector<std::string> g_ListenerTexts;
void RecordListener(int logType, const char* format, va_list args)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, args);
    // Puts the type in front of the text, so that one string comparison checks both.
    g_ListenerTexts.push_back(std::to_string(logType) + ":" + buffer);
}

TEST(LogListenerTest, ListenersGetEveryEntryUntilCleared)
{
    LogCapture capture;
    g_ListenerTexts.clear();
    ASSERT_TRUE(AddLogListener(&RecordListener));
    LogMessage("Plain", 0, "", 1, 0x80);
    LogMessage("Coded", 7, "", 1, 1);
    ClearLogListeners();
    LogMessage("Unheard", 0, "", 1, 1);

    // Listeners get the error number but not the file line that the console shows. The entry
    // logged after the clearing must be absent.
    const std::vector<std::string> expected = {"2:Plain\n\n", "0:Coded (Error: 7)\n\n"};
    EXPECT_EQ(g_ListenerTexts, expected);
}

std::mutex g_OrderMutex;
std::vector<std::string> g_Order;

// What a level's mark writes (the shell's goes to standard error) and what the console prints, in
// the order they arrive.
void MarkListener(int, const char*, va_list)
{
    std::lock_guard<std::mutex> lock(g_OrderMutex);
    g_Order.push_back("mark");
}

int OrderSink(int, const char* format, va_list args)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(g_OrderMutex);
    g_Order.push_back(buffer);
    return 0;
}

// A line another thread prints goes before or after an entry, never between the entry's mark and its
// text, where a reader of the output would take the line for the entry.
TEST(LogListenerTest, ALineFromAnotherThreadNeverLandsInsideAnEntry)
{
    g_Order.clear();
    LogCapture capture;
    // Replaces the capture's own callback, so marks and console text end up in one list. The
    // capture remains for its cleanup.
    SetConsolePrintCallback(&OrderSink);
    ASSERT_TRUE(AddLogListener(&MarkListener));
    std::atomic<bool> done(false);
    std::thread other(
        [&done]
        {
            // The count limits the list's growth if the main thread is slow; otherwise the flag
            // ends the loop.
            for (int i = 0; i < 200000 && !done.load(); ++i)
                ConsolePrintf("other\n");
        });
    const int kEntries = 2000;
    for (int i = 0; i < kEntries; ++i)
        LogMessage("Entry", 0, "", i, 1);
    done = true;
    // The checks below read g_Order without the lock, which is only sound once the other thread
    // has ended.
    other.join();
    ClearLogListeners();
    SetConsolePrintCallback(nullptr);
    int marks = 0, inside = 0;
    for (size_t i = 0; i < g_Order.size(); ++i)
    {
        if (g_Order[i] != "mark")
            continue;
        ++marks;
        // Counts a mark whose next item is not its entry's text. The sequence mark, other, Entry
        // adds one; mark, Entry, other adds none. The bounds test comes first because a mark could
        // be the last item.
        inside += i + 1 >= g_Order.size() || g_Order[i + 1].rfind("Entry", 0) != 0;
    }
    // Makes sure that every entry was marked; with no marks at all, the check for zero intrusions
    // would pass without testing anything.
    EXPECT_EQ(kEntries, marks);
    EXPECT_EQ(0, inside) << "lines of the other thread between a mark and its entry";
}

void IgnoreListener(int, const char*, va_list) {}

TEST(LogListenerTest, FullListRefusesMore)
{
    LogCapture capture;
    int added = 0;
    // The same function may be added repeatedly, each time taking a slot. The limit of 100 ends
    // the loop should the list never refuse.
    while (AddLogListener(&IgnoreListener) && added < 100)
        ++added;
    EXPECT_EQ(added, 16);
    ClearLogListeners();
    EXPECT_TRUE(AddLogListener(&IgnoreListener));
    ClearLogListeners();
}

// Receives the pointers by reference and redirects them to literals, which stay valid after the
// hook returns.
void RewriteHook(const char*& message, const char*& scriptStack, const char*& consoleStack)
{
    message = "Rewritten";
    scriptStack = "script";
    consoleStack = "console";
}

TEST(LogPreHookTest, HookRewritesUntilCleared)
{
    LogCapture capture;
    g_ManagedCalls.clear();
    SetManagedLogCallback(&RecordManaged, false);
    SetLogPreHook(&RewriteHook);
    LogMessage("Original", 0, "", 5, 1);
    SetLogPreHook(nullptr);
    LogMessage("Original", 0, "", 6, 1);

    std::vector<ConsoleLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The replaced console stack has no newline of its own, so the space before the file line
    // follows it directly.
    EXPECT_EQ(lines[0].text, "Rewritten\nconsole \n(Filename:  Line: 5)\n\n");
    EXPECT_EQ(lines[1].text, "Original\n \n(Filename:  Line: 6)\n\n");
    ASSERT_EQ(g_ManagedCalls.size(), 2u);
    EXPECT_EQ(g_ManagedCalls[0].stack, "script");
}

TEST(PrintLongTextTest, SplitsLinesAndCutsAtTheLimit)
{
    struct Case
    {
        std::string text;
        int limit;
        std::vector<std::string> lines;
    };
    const std::string longLine(2500, 'q');
    // Line breaks of either kind separate pieces and are dropped, so runs of them give no empty
    // lines. A limit of -1 selects the default of 1023 characters: 2500 splits into 1023 + 1023 +
    // 454. In the case of "ab\ncd" with limit 2, the break right after a full piece adds no extra
    // line.
    const Case cases[] = {
        {"\n\nab\r\ncd", 1, {"a", "b", "c", "d"}},
        {"", -1, {}},
        {"\r\n\n\r", 4, {}},
        {"abc\n", 2, {"ab", "c"}},
        {"ab\ncd", 2, {"ab", "cd"}},
        {"one\r\n\r\ntwo\n", -1, {"one", "two"}},
        {longLine, -1, {longLine.substr(0, 1023), longLine.substr(0, 1023), longLine.substr(0, 454)}},
        // A limit of 0 would never move on; it acts as the default.
        {longLine, 0, {longLine.substr(0, 1023), longLine.substr(0, 1023), longLine.substr(0, 454)}},
        {longLine, 2000, {longLine.substr(0, 2000), longLine.substr(0, 500)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 16) + " limit " + std::to_string(c.limit));
        LogCapture capture;
        PrintLongText(c.text.c_str(), c.limit);
        std::vector<ConsoleLine> lines = capture.Lines();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // Each piece is printed as its own console line at ConsolePrintf's level, with a
            // newline added.
            EXPECT_EQ(lines[i].level, 5);
            EXPECT_EQ(lines[i].text, c.lines[i] + "\n");
        }
    }
}
} // namespace
