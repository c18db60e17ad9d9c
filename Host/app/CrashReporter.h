#pragma once
// The crash-report collector: on a fatal signal it writes a report into the crash-report store's
// folder (CrashReportStore.h) in the store's format, with the signal and the backtrace as its
// text, then lets the signal end the process as it would have.
#include <cstdint>
#include <string>

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP and SIGSYS (once,
// after the sandbox exists).
void InstallCrashReporter();

// A scripting runtime started after the collector takes fatal signals for itself: it turns those of
// script code into exceptions, sent ones included, and ends the process on those of native code
// without a report. Called once it has started: every signal comes back to the collector, which
// hands a fault the processor raised in code that isRuntimeCode accepts (a null reference or a
// division by zero in a script) on to the runtime's handler and reports every other one, every
// sent signal included.
void ReclaimCrashSignalsFromRuntime(bool (*isRuntimeCode)(void* address));

// Writes a report as the signal handler does, to a temporary name renamed into place.
bool WriteCrashReport(int64_t timestamp, int signalNumber, const std::string& backtrace);

// A fatal fault that code found rather than a signal (an unhandled script exception on the main
// thread, a forced crash): when the collector is installed, writes its report for the signal with
// this thread's backtrace; then ends the process at once with the signal's default action, past
// any other handler.
[[noreturn]] void ReportFatalFaultAndEnd(int signalNumber);
// The same for SIGABRT.
[[noreturn]] void ReportFatalFaultAndAbort();
