/*
 * Writes a crash report when a fatal signal arrives, then lets the process end.
 * InstallCrashReporter prepares the folder path and the stack, and sets OnCrashSignal for each
 * signal in kSignals. That handler passes a fault in the runtime's compiled code to the runtime's
 * own action and gives the rest to OnFatalSignal. ReclaimCrashSignalsFromRuntime works only after
 * the install, and has to follow the runtime's own handler setup to find its actions.
 * ReportFatalFaultAndEnd is the way in for ordinary code, which may use the heap.
 */
#include "Host/app/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Host/app/AtomicFile.h"
#include "Host/app/CrashReportStore.h"

namespace
{
const char kMagic[] = "VeltoCrashReport 1";
const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
const int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
bool s_Installed = false;
// Set by the first fatal signal: another thread's waits for its report and its end.
volatile sig_atomic_t s_Reporting = 0;
// Prepared before any crash: the handler only formats numbers and writes.
char s_FolderPath[4096];
// Lets the handler run when the thread's own stack has overflowed.
char s_AlternateStack[65536];

// Async-signal-safe decimal.
size_t FormatUnsigned(char* out, uint64_t value)
{
    // The largest 64-bit value has 20 digits. They come out lowest first and are copied in
    // reverse; the do loop gives "0" for zero. No terminator is written, so callers add one at the
    // returned length.
    char digits[24];
    size_t count = 0;
    do
    {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

void WriteText(int fd, const char* text)
{
    ssize_t ignored = write(fd, text, strlen(text));
    (void)ignored;
}

const char* SignalName(int number)
{
    switch (number)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGSYS:
        return "SIGSYS";
    default:
        return "signal";
    }
}

void OnFatalSignal(int number)
{
    // The exchange lets exactly one thread through. A later one sleeps here until the first has
    // written its report and ended the process.
    if (__atomic_exchange_n(&s_Reporting, 1, __ATOMIC_SEQ_CST) != 0)
    {
        for (;;)
            pause();
    }
    // "<folder>/crash-<time>-<pid>.crash"
    char path[sizeof(s_FolderPath) + 64];
    // After the folder, path needs at most 7 + 20 + 1 + 20 + 7 = 55 bytes, terminator included,
    // which fits in the 64 spare ones.
    size_t length = strlen(s_FolderPath);
    memcpy(path, s_FolderPath, length);
    const char* prefix = "/crash-";
    memcpy(path + length, prefix, strlen(prefix));
    length += strlen(prefix);
    const time_t now = time(nullptr);
    length += FormatUnsigned(path + length, uint64_t(now));
    path[length++] = '-';
    length += FormatUnsigned(path + length, uint64_t(getpid()));
    // Seven bytes: the six characters and the terminator.
    memcpy(path + length, ".crash", 7);

    // The folder may not exist yet; if it does, the call fails and changes nothing.
    mkdir(s_FolderPath, 0755);
    // Written beside its name and renamed, so that a report is whole or not there.
    char temporary[sizeof(path) + 32];
    const int fd = OpenAtomicTemporaryFromSignal(path, temporary, sizeof(temporary));
    if (fd >= 0)
    {
        char number_text[24];
        WriteText(fd, kMagic);
        // ReadCrashReport expects this layout: the header line, then "time " with digits alone up
        // to the newline.
        WriteText(fd, "\ntime ");
        number_text[FormatUnsigned(number_text, uint64_t(now))] = '\0';
        WriteText(fd, number_text);
        WriteText(fd, "\nSignal: ");
        number_text[FormatUnsigned(number_text, uint64_t(number))] = '\0';
        WriteText(fd, number_text);
        WriteText(fd, " (");
        WriteText(fd, SignalName(number));
        WriteText(fd, ")\n\n");
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        CommitAtomicTemporaryFromSignal(fd, temporary, path);
    }
    // The default action ends the process as the signal would have.
    signal(number, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and takes the
    // default action once the handler returns.
    raise(number);
}

// The actions a scripting runtime installed over the collector's, by kSignals slot; unused where
// it took none.
struct sigaction s_RuntimeActions[kSignalCount];
bool s_RuntimeTook[kSignalCount] = {};
bool (*s_IsRuntimeCode)(void*) = nullptr;

// The address of the instruction that was running, not of the memory it touched. On other
// processors null makes OnCrashSignal treat the fault as fatal.
void* FaultAddress(void* context)
{
    const ucontext_t* state = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<void*>(state->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(state->uc_mcontext.pc);
#else
    (void)state;
    return nullptr;
#endif
}

int SlotOf(int number)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == number)
            return i;
    return -1;
}

void OnCrashSignal(int number, siginfo_t* info, void* context)
{
    // Only a fault the processor raised (si_code above 0; a sent signal has 0 or less) in the
    // runtime's compiled code is the runtime's: it becomes a script exception there.
    const int slot = SlotOf(number);
    if (slot >= 0 && s_RuntimeTook[slot] && info != nullptr && info->si_code > 0 && context != nullptr &&
        s_IsRuntimeCode != nullptr)
    {
        void* address = FaultAddress(context);
        const struct sigaction& runtime = s_RuntimeActions[slot];
        if (address != nullptr && s_IsRuntimeCode(address))
        {
            // SA_SIGINFO tells which of the two handler forms the runtime stored. If its handler
            // returns, the thread goes on from the context as that handler left it.
            if ((runtime.sa_flags & SA_SIGINFO) != 0)
                return runtime.sa_sigaction(number, info, context);
            return runtime.sa_handler(number);
        }
    }
    OnFatalSignal(number);
}

void SetCrashAction(int number, const sigset_t* runtimeMask)
{
    struct sigaction action = {};
    action.sa_sigaction = &OnCrashSignal;
    // Kept for every later fault: the runtime's own are not the last.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // The runtime's handler is called from inside ours, so the signals it wanted blocked must be
    // blocked by our action.
    if (runtimeMask != nullptr)
        action.sa_mask = *runtimeMask;
    else
        sigemptyset(&action.sa_mask);
    // A fault inside the handler ends the process at once; a second fatal signal sent meanwhile
    // waits for the report.
    for (int other : kSignals)
        sigaddset(&action.sa_mask, other);
    sigaction(number, &action, nullptr);
}
} // namespace

void ReclaimCrashSignalsFromRuntime(bool (*isRuntimeCode)(void* address))
{
    // Needs the install first, and works once: a non-null s_IsRuntimeCode marks it as done.
    if (!s_Installed || s_IsRuntimeCode != nullptr)
        return;
    for (int i = 0; i < kSignalCount; ++i)
    {
        struct sigaction current = {};
        if (sigaction(kSignals[i], nullptr, &current) != 0)
            continue;
        const bool ours = (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &OnCrashSignal;
        // A default or ignored action is no handler to call. Such a slot still gets our action
        // back, but its faults go to OnFatalSignal.
        const bool handled = (current.sa_flags & SA_SIGINFO) != 0
                                 ? current.sa_sigaction != nullptr
                                 : current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
        if (ours)
            continue;
        // The slot is filled before our action is set, since a signal may arrive right after that.
        s_RuntimeActions[i] = current;
        s_RuntimeTook[i] = handled;
        SetCrashAction(kSignals[i], handled ? &current.sa_mask : nullptr);
    }
    // Set last, when the slots are filled: while it is null OnCrashSignal does not consult them.
    s_IsRuntimeCode = isRuntimeCode;
}

void InstallCrashReporter()
{
    if (s_Installed)
        return;
    const std::string folder = GetCrashReportFolder();
    // The path and its terminator must fit, so 4095 characters is the longest. s_Installed stays
    // false here, so a call made before the sandbox exists can be repeated later.
    if (folder.empty() || folder.size() >= sizeof(s_FolderPath))
        return;
    memcpy(s_FolderPath, folder.c_str(), folder.size() + 1);
    // backtrace loads its unwinder on first use, which must not happen inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    stack_t stack = {};
    stack.ss_sp = s_AlternateStack;
    stack.ss_size = sizeof(s_AlternateStack);
    // The alternate stack is set for the calling thread.
    sigaltstack(&stack, nullptr);
    for (int number : kSignals)
        SetCrashAction(number, nullptr);
    s_Installed = true;
}

// For ordinary code, with the same name pattern and layout as OnFatalSignal, so ReadCrashReport
// takes both. Two reports of one process with the same timestamp share a name, and the later
// replaces the earlier.
bool WriteCrashReport(int64_t timestamp, int signalNumber, const std::string& backtrace)
{
    const std::string folder = GetCrashReportFolder();
    if (folder.empty())
        return false;
    mkdir(folder.c_str(), 0755);
    const std::string name =
        folder + "/crash-" + std::to_string(timestamp) + "-" + std::to_string(getpid()) + ".crash";
    const std::string text = std::string(kMagic) + "\ntime " + std::to_string(timestamp) +
                             "\nSignal: " + std::to_string(signalNumber) + " (" + SignalName(signalNumber) +
                             ")\n\n" + backtrace;
    std::string error;
    return WriteFileAtomically(name, text.data(), text.size(), &error);
}

void ReportFatalFaultAndEnd(int signalNumber)
{
    if (s_Installed)
    {
        void* frames[64];
        const int count = backtrace(frames, 64);
        std::string text;
        if (char** symbols = backtrace_symbols(frames, count))
        {
            for (int i = 0; i < count; ++i)
                text += std::string(symbols[i]) + "\n";
            // The strings lie in the same block as the array, so one free releases them all.
            free(symbols);
        }
        WriteCrashReport(int64_t(time(nullptr)), signalNumber, text);
    }
    // Our handler is removed first, or the signal raised below would start a second report.
    signal(signalNumber, SIG_DFL);
    if (signalNumber == SIGABRT)
        abort();
    raise(signalNumber);
    // Reached when raise returns without ending the process, as with a blocked signal. SIGSEGV, 11
    // on Linux, then gives exit status 139.
    _exit(128 + signalNumber);
}

void ReportFatalFaultAndAbort()
{
    ReportFatalFaultAndEnd(SIGABRT);
}
