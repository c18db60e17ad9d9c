#pragma once
// The crash-report collector: on a fatal signal it writes a report into the "CrashReports" folder
// of the sandbox's caches, then lets the signal end the process as it would have. Reports are
// text files:
//   "Velto Crash Report 1\n"
//   "Timestamp: <seconds since 1970>\n"     (optional)
//   "Signal: <number> (<name>)\n"           (any further "Key: value" header lines)
//   "\n"
//   <backtrace, one frame a line>
#include <cstdint>
#include <string>
#include <vector>

// "<caches>/CrashReports".
std::string GetCrashReportsFolder();

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (once).
void InstallCrashReporter();
bool IsCrashReporterInstalled();

struct CrashReport
{
    bool hasTimestamp = false;
    int64_t timestamp = 0;
    // Header lines as they stand, then the body.
    std::vector<std::string> headerLines;
    std::string body;
};

// False for bytes that are not a report.
bool ParseCrashReport(const std::string& bytes, CrashReport& report);
// The report as the crash-report text the script API shows.
std::string FormatCrashReportText(const CrashReport& report);
// The stored reports by file name; none when the folder is missing.
std::vector<std::string> ListCrashReports();
// Reads and parses folder/name: false (outputs untouched) when it is no report.
bool ReadCrashReportData(const std::string& name, double& time, std::string& text);
// True only when the file was removed.
bool RemoveCrashReport(const std::string& name);

// Writes a report the way the signal handler does (tests, and reports of caught failures).
bool WriteCrashReport(const std::string& folder, int64_t timestamp, int signalNumber,
                      const std::string& body);
