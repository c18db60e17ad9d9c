// netprobe server|client --port P --home DIR --frames N [--password-file FILE] [--log-level L]
// Runs one network session for N frames of 10 ms, pumping it each frame, and prints every
// notification as "notify NAME [ARG]". The server disconnects after its last frame; the client
// connects to 127.0.0.1:P. The password is the first line of FILE (kept off the command line, which
// other users can read); it is never printed.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "Runtime/network/NetworkManagerCore.h"

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: netprobe server|client --port P --home DIR --frames N [--password-file FILE] "
                         "[--log-level 0|1|2]\n");
    return 2;
}

bool ParseInt(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}
bool ReadFirstLine(const char* path, std::string& out)
{
    std::ifstream file(path);
    if (!file)
    {
        std::fprintf(stderr, "netprobe: cannot read the password file %s\n", path);
        return false;
    }
    std::getline(file, out);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string mode = argv[1];
    if (mode != "server" && mode != "client")
        return Usage();
    int port = -1, frames = -1, level = 2;
    std::string home, password;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (option == "--port" ? !ParseInt(value, 1, 65535, port)
            : option == "--frames" ? !ParseInt(value, 1, 1000000, frames)
            : option == "--log-level" ? !ParseInt(value, 0, 2, level)
            : option == "--home" ? (home = value).empty()
            : option == "--password-file" ? !ReadFirstLine(value, password)
            : true)
        {
            std::fprintf(stderr, "netprobe: bad option %s\n", option.c_str());
            return Usage();
        }
    }
    if (port < 0 || frames < 0 || home.empty())
        return Usage();
    mkdir(home.c_str(), 0700);

    NetworkManagerCore session;
    session.SetDebugLevel(level);
    session.SetBindAddress("127.0.0.1");
    session.SetNotifyHook([](const char* message, bool hasArgument, int argument) {
        if (hasArgument)
            std::printf("notify %s %d\n", message, argument);
        else
            std::printf("notify %s\n", message);
        std::fflush(stdout);
    });
    int result;
    if (mode == "server")
    {
        session.SetIncomingPassword(password);
        result = session.InitializeServer(4, port, false);
    }
    else
        result = session.ConnectToSingleIP("127.0.0.1", port, 0, password);
    std::printf("%s start %d\n", mode.c_str(), result);
    std::fflush(stdout);
    if (result != 0)
        return 1;
    for (int frame = 0; frame < frames; ++frame)
    {
        session.PumpFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    session.Disconnect(200, true);
    std::printf("%s end\n", mode.c_str());
    return 0;
}
