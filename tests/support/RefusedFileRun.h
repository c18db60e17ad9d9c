#pragma once
// Runs of a child with the RefuseIoShim preloaded, refusing one call on one file with one error,
// and the cases the saved-file tests sweep.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_REFUSE_IO_SHIM)
namespace test_support
{
// The leading `/usr/bin/env` arguments that preload the shim: `knob` is VELTO_REFUSE_IO_CALL (a read
// refused) or VELTO_REFUSE_IO_SAVE (a step of the save refused), `what` the call or the step.
inline std::vector<std::string> RefuseIoEnv(const std::string& path, const char* knob, const char* what,
                                            const char* error)
{
    std::vector<std::string> args = {"/usr/bin/env", PreloadEntry(VELTO_REFUSE_IO_SHIM),
                                     "VELTO_REFUSE_IO_PATHS=" + path, std::string(knob) + "=" + what,
                                     std::string("VELTO_REFUSE_IO_ERRNO=") + error};
#if defined(__SANITIZE_ADDRESS__)
    // The shim, built without the sanitizer, is loaded ahead of its runtime.
    const char* options = getenv("ASAN_OPTIONS");
    args.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
                   ":verify_asan_link_order=0:detect_leaks=0");
#endif
    return args;
}

// RefuseIoEnv followed by the child's own arguments.
inline std::vector<std::string> RefuseIoArgs(const std::string& path, const char* knob, const char* what,
                                             const char* error, const std::vector<std::string>& child)
{
    std::vector<std::string> args = RefuseIoEnv(path, knob, what, error);
    args.insert(args.end(), child.begin(), child.end());
    return args;
}

struct RefusedRead
{
    const char* call;
    const char* error;
    const char* reason; // printf form, the file's path for its %s
};

// Each error of the open, a read and the file's look-up (EACCES is also what a file of another owner
// gives), with the reason a saved file's read names.
inline constexpr RefusedRead kRefusedReads[] = {
    {"open", "EACCES", "Cannot open '%s': Permission denied"},
    {"open", "EMFILE", "Cannot open '%s': Too many open files"},
    {"open", "ENFILE", "Cannot open '%s': Too many open files in system"},
    {"open", "EIO", "Cannot open '%s': Input/output error"},
    {"read", "EACCES", "Cannot read '%s': Permission denied"},
    {"read", "EMFILE", "Cannot read '%s': Too many open files"},
    {"read", "ENFILE", "Cannot read '%s': Too many open files in system"},
    {"read", "EIO", "Cannot read '%s': Input/output error"},
    // A first read that gives one byte, then fails; the file's look-up refused.
    {"short", "EIO", "Cannot read '%s': Input/output error"},
    {"stat", "EIO", "Cannot look at '%s': Input/output error"},
    {"stat", "EACCES", "Cannot look at '%s': Permission denied"},
};

struct RefusedSaveStep
{
    const char* step;
    const char* error;
};

// Each step of an atomic save refused: its temporary file made, written, flushed to the disk,
// renamed over the file.
inline constexpr RefusedSaveStep kRefusedSaveSteps[] = {
    {"mkstemp", "EMFILE"}, {"write", "ENOSPC"}, {"fsync", "EIO"}, {"rename", "EIO"}};
} // namespace test_support
#endif
