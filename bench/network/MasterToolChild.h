#pragma once
// The master server tool as a child process on ports the system picks (port 0), its standard output
// in a file; the ports are read from the line it prints once it listens, so no other process can
// take them between a pick and the bind (as a port freed for the tool could be). Stopped on
// destruction; both ports 0 when the tool did not start. Benches that use it define
// VELTO_MASTERSERVER_TOOL as the tool's path; VELTO_MASTERSERVER_TOOL_PATH, when set, runs another
// build's tool in its place (a baseline taken in the same run).
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "Host/peerkit/Peer.h"
#include "Runtime/network/MasterServerClient.h"
#include "bench/support/BenchClock.h"
#include "tests/support/ChildStart.h"

namespace bench_network
{
// Asks the master for the game type's host list.
inline void SendQuery(Peer& peer, const SystemAddress& master, const std::string& type)
{
    BitStream out;
    WriteQueryRequest(out, type);
    peer.Send(out, kReliableOrdered, master, false);
}

// A size in KiB from the process's /proc status, by its field ("VmRSS:", "VmHWM:"); 0 when absent.
inline size_t StatusKb(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const size_t length = std::strlen(field);
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::strtoul(line.c_str() + length, nullptr, 10);
    return 0;
}

struct MasterToolChild
{
    uint16_t port = 0, testerPort = 0;
    pid_t pid = -1;
    char logPath[64] = {};
    // The log is /tmp/<logPrefix>-XXXXXX; when keepLogEnv names a variable that is set, the log is
    // kept and its path printed on stderr.
    MasterToolChild(const char* logPrefix, const char* keepLogEnv = nullptr) : keepLogEnv_(keepLogEnv)
    {
        snprintf(logPath, sizeof logPath, "/tmp/%s-XXXXXX", logPrefix);
        const int logFile = mkostemp(logPath, O_CLOEXEC);
        const char* other = getenv("VELTO_MASTERSERVER_TOOL_PATH");
        pid = test_support::ChildCommand(
                  {other ? other : VELTO_MASTERSERVER_TOOL, "--port", "0", "--tester-port", "0"})
                  .Dup(logFile, 1)
                  .Start();
        close(logFile);
        // Until the tool says where it listens, or ends; the bound only keeps a tool that hangs
        // before listening from holding the run.
        const char listening[] = "masterserver: master server on 127.0.0.1:";
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        while (MsSince(start) < 120000)
        {
            std::ifstream log(logPath);
            std::string line;
            if (std::getline(log, line) && !log.eof() &&
                line.compare(0, sizeof listening - 1, listening) == 0)
            {
                unsigned master = 0, tester = 0;
                if (sscanf(line.c_str() + sizeof listening - 1, "%u, connection tester on 127.0.0.1:%u",
                           &master, &tester) == 2)
                {
                    port = static_cast<uint16_t>(master);
                    testerPort = static_cast<uint16_t>(tester);
                }
                return;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    MasterToolChild(const MasterToolChild&) = delete;
    MasterToolChild& operator=(const MasterToolChild&) = delete;
    bool Started() const { return port != 0 && testerPort != 0; }
    ~MasterToolChild()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (keepLogEnv_ && getenv(keepLogEnv_))
            fprintf(stderr, "tool log in %s\n", logPath);
        else
            unlink(logPath);
    }

private:
    const char* keepLogEnv_;
};
} // namespace bench_network
