#pragma once
// A test that runs the player in a child process of the test binary: the player's clean-up
// destroys every object, the test runtime's manager among them. The parent makes a bundle folder
// and runs one test of this binary again with the folder in an environment variable; the child
// builds the bundle's Data folder and starts the player on it.
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/core/strings/String.h"

namespace mono_test
{
// The child's output (stdout and stderr) and its wait status (-1 when it never ran).
struct ChildRun
{
    std::string output;
    int status = -1;

    // Exited with 0 after gtest passed its one test.
    bool Passed() const;
};

// Runs `testName` of this binary with `variable` set to `value`.
ChildRun RunTestInChild(const char* variable, const std::string& value, const char* testName);
// The same with a fresh folder /tmp/<folderPrefix>-XXXXXX as the value, removed afterwards.
ChildRun RunTestInChildWithFolder(const char* variable, const char* folderPrefix, const char* testName);

// The child's Data folder: the content records built into <bundle>/Data, the engine module and
// `scriptAssembly` copied from the test Data folder into its Managed/. Fails the calling test on
// any error; `warnings`, when given, receives the content builder's warnings.
void BuildPlayerBundle(const core::string& bundle, std::initializer_list<const char*> recordFiles,
                       const char* scriptAssembly, std::vector<std::string>* warnings = nullptr);

// Drops the test runtime's manager (the player loads its own from mainData; there is only ever
// one), then starts the engine and its graphics on <bundle>/Data and loads the first scene.
// Fails the calling test when the start-up fails.
void StartPlayerOnBundle(const core::string& bundle);
} // namespace mono_test
