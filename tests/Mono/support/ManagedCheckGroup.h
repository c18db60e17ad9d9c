#pragma once
// Runs one group of a test assembly's check table: the static method Run(string group) of
// NAMESPACE.CLASS returns one row per check, "ok ..." or "FAIL ...". A managed exception or a
// missing class fails the calling test and gives no rows.
#include <string>
#include <vector>

namespace mono_test
{
std::vector<std::string> RunManagedCheckGroup(const char* nameSpace, const char* className,
                                              const char* group);

// Prints the rows and expects each to start with "ok" (and at least one row).
void ExpectAllChecksPass(const std::vector<std::string>& rows);
} // namespace mono_test
