#pragma once
// The process entry's early work: the shell's set-up before the application object runs, the
// engine's static start-up and destruction, the command line, and the runtime registration. On
// this host the managed modules run under the JIT from Data/Managed (nothing is compiled ahead of
// time), and the natives that scripts reach by platform invoke are exported from the executable
// (linked with -rdynamic) and found by the runtime there, so the native table is a table of
// exported symbols. Main thread only.
#include <cstdarg>
#include <exception>
#include <string>

// System-version flags, written once by ShellEarlyInit from the device's system version.
extern bool ios42OrNewer;
extern bool ios43OrNewer;
extern bool ios50OrNewer;
extern bool ios60OrNewer;
extern bool ios70OrNewer;
extern bool ios80OrNewer;
extern bool ios81OrNewer;
extern bool ios82OrNewer;
// Whether the sensor start-up starts gyroscope and device-motion updates; RegisterAotModules
// clears it and nothing sets it.
extern bool gyroscopeEnabled;

// Fills the eight flags for a system version (numeric comparison of the dotted parts).
void SetSystemVersionFlags(const std::string& systemVersion);

// Uncaught-exception handler, console hook, version flags (also the system font catalogue's), the
// system font root (the host's --font-root, else the loaded bundle) and XDG_CONFIG_HOME (the sandbox's
// Documents folder, overwriting an earlier value). The console hook is installed when standard
// output cannot tell its position (a pipe, a terminal) and is not the same file as standard
// error, where the system log goes.
void ShellEarlyInit();
// EngineStaticInitialize, then the engine's command line. Always 1.
int ShellParseCommandLine(int argc, const char* const* argv);

// Runs once: the calling thread becomes the main thread with its allocators, the start-up
// callbacks run, and EngineStaticDestroy is registered with atexit.
void EngineStaticInitialize();
// Runs only after EngineStaticInitialize and only once: clean-up callbacks in reverse order, the
// base data folder cleared, the allocators' last maintenance and the main thread's clean-up.
void EngineStaticDestroy();
bool IsEngineStaticInitialized();

// Clears gyroscopeEnabled and checks the platform-invoke natives against the executable's
// exported symbols.
void RegisterAotModules();

// One platform-invoke native: its symbol name and the body the executable exports, or null when
// this build has none (the runtime then reports the missing entry point when a script calls it).
struct PlatformInvokeNative
{
    const char* name;
    void* function;
};
enum
{
    kPlatformInvokeNativeCount = 93
};
// The table in registration order; the functions are filled by RegisterAotModules.
const PlatformInvokeNative* GetPlatformInvokeNatives();

// The system log of this host: standard error, one message per call.
void ShellSystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The console hook for a launch whose standard output is not seekable: the message goes to the
// system log and 1 is returned, so that the console writes it to standard output as well.
int ShellSystemLogPrinter(int level, const char* format, va_list args);
// The log listener the shell installs at launch: before the console prints an error, assert,
// warning or exception, a line with its level alone ("[error]", "[assert]", "[warning]",
// "[exception]") goes to standard error, so that a reader of the output can tell each entry's level.
void ShellLogLevelMarker(int logType, const char* format, va_list args);

// Stores the process's terminate handler and installs one that reports the uncaught exception.
void InstallUncaughtExceptionHandler();
// Logs "Uncaught exception: <name>: <reason>\n<call stack>" to the system log, then calls the
// stored previous handler when there is one (which normally ends the process).
void UncaughtExceptionHandler(std::exception_ptr exception);

// Ends the process at once (abort), with no clean-up and no message.
[[noreturn]] void ForceCrash();
