// Any bytes as a report file in the sandbox's crash report folder: the store lists it, reads its
// time and text or refuses it, and removes it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Host/app/CrashReportStore.h"
#include "Host/app/Sandbox.h"

namespace
{
const char kName[] = "fuzz.crash";
std::string s_Home;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    struct stat info;
    // On Linux /dev/shm is backed by memory, so rewriting the report on each run stays off the
    // disk; /tmp serves where it is missing.
    s_Home = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    s_Home += "/velto-crash-fuzz-XXXXXX";
    std::string error;
    // The order matters: mkdtemp fills in the X's of s_Home in place, the sandbox is then set up
    // under that path, and only then is the report folder asked for. A folder that already exists
    // is accepted.
    if (mkdtemp(&s_Home[0]) == nullptr || !SetupSandbox(s_Home, &error) ||
        (mkdir(GetCrashReportFolder().c_str(), 0755) != 0 && errno != EEXIST))
    {
        std::fprintf(stderr, "no sandbox for the crash report fuzz target: %s\n", error.c_str());
        std::abort();
    }
    std::atexit([] { std::system(("rm -rf '" + s_Home + "'").c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = GetCrashReportFolder() + "/" + kName;
    // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and
    // closed before the store lists the folder.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    bool listed = false;
    for (const std::string& name : ListCrashReports())
    {
        double seconds = -1.0;
        std::string text;
        // The negated comparison also catches NaN, and the start value of -1 catches a successful
        // read that never set the time.
        if (ReadCrashReport(name, seconds, text) && !(seconds >= 0.0))
        {
            std::fprintf(stderr, "a crash report read with the time %f\n", seconds);
            std::abort();
        }
        listed = listed || name == kName;
    }
    if (!listed || !RemoveCrashReport(kName))
    {
        std::fprintf(stderr, "the crash report file was not listed or not removed\n");
        std::abort();
    }
    return 0;
}
