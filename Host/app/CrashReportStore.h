#pragma once
// The device's store of crash reports: one file per report in the folder "CrashReports" of the
// sandbox's caches folder. A report file is text: the line "VeltoCrashReport 1", a line
// "time <seconds since 1970-01-01 00:00:00 UTC>" and then the report's text. Main thread only.
#include <string>
#include <vector>

// The folder, or an empty path before the sandbox exists.
std::string GetCrashReportFolder();
// The report file names, sorted by name; empty when the folder is missing.
std::vector<std::string> ListCrashReports();
// The report's crash time (whole seconds, 0 when it carries none) and text. False, with both left
// as they were, when the name is not a plain file name of the folder or the file is no report.
bool ReadCrashReport(const std::string& name, double& secondsSinceEpoch, std::string& text);
// Deletes the report; true when the file was removed.
bool RemoveCrashReport(const std::string& name);
