#pragma once
// Children whose output is read while they run, a free loopback port, and in-order line checks:
// the pieces of the two-process session runs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildRun.h"

namespace net_test
{
// Binds a loopback socket of `type` to `port` (0: one the kernel picks); the port bound, or -1.
inline int BindLoopbackPort(int port, int type)
{
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : -1;
}

// Whether a loopback socket of `type` can bind `port` now.
inline bool LoopbackPortFree(int port, int type)
{
    return BindLoopbackPort(port, type) == port;
}

// A loopback port free now, outside the range the kernel hands out to sockets bound to port 0
// (ip_local_port_range): a server killed and started again on it finds it still free, where any
// process's client socket could be given a port of that range in between.
inline int FreeLoopbackPort()
{
    int low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    std::vector<std::pair<int, int>> spans;
    if (low - 1 >= 10000)
        spans.emplace_back(10000, low - 1);
    if (high + 1 <= 65535)
        spans.emplace_back(high + 1, 65535);
    static std::mt19937 pick(std::random_device{}() ^ static_cast<unsigned>(getpid()));
    for (int attempt = 0; attempt < 200 && !spans.empty(); ++attempt)
    {
        const std::pair<int, int>& span = spans[pick() % spans.size()];
        const int port =
            span.first + static_cast<int>(pick() % static_cast<unsigned>(span.second - span.first + 1));
        if (LoopbackPortFree(port, SOCK_DGRAM) && LoopbackPortFree(port, SOCK_STREAM))
            return port;
    }
    // No room outside the range: one the kernel picks.
    return BindLoopbackPort(0, SOCK_DGRAM);
}

// Started with its output on a pipe; lines are read as they come.
struct LiveChild
{
    pid_t pid = -1;
    int fd = -1;
    std::string output;

    explicit LiveChild(const std::vector<std::string>& args) { fd = test_support::SpawnOnPipe(args, pid); }
    bool WaitFor(const std::string& line)
    {
        char buffer[512];
        while (output.find(line) == std::string::npos)
        {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            output.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
    int Finish()
    {
        if (pid < 0)
            return -1;
        WaitFor("\x01never");
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A server child on a free loopback port: `args(port)` gives its command line and `ready` the line
// it prints once it listens. A parallel test can take the port between its pick and the server's
// bind, which ends the server at once: then it starts again on another port. Null when five
// attempts fail; `port` is the port it listens on.
template <class Args>
std::unique_ptr<LiveChild> StartOnFreePort(Args args, const std::string& ready, int& port,
                                           std::string& failed)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        port = FreeLoopbackPort();
        std::unique_ptr<LiveChild> server(new LiveChild(args(port)));
        if (server->WaitFor(ready))
            return server;
        server->Finish();
        failed += server->output;
    }
    return nullptr;
}

// The expected lines appear in this order (other lines may come between them).
inline void ExpectInOrder(const std::string& output, const std::vector<std::string>& expected)
{
    std::istringstream lines(output);
    std::string line;
    size_t next = 0;
    while (next < expected.size() && std::getline(lines, line))
        if (line == expected[next])
            ++next;
    EXPECT_EQ(next, expected.size()) << "missing \"" << (next < expected.size() ? expected[next] : "")
                                     << "\" in\n"
                                     << output;
}

// The frames of a session scene's Player: unpaced and more than a run ever plays. A side ends at
// its script's events, or at the script's bound against a hang (120 s of its clock); a count of
// frames would end it sooner on a machine whose frames are short, before the peers' timers ran.
inline const char* const kSessionFrames = "1000000000";

// The Player's arguments for one side of a session scene: a home of its own under folder, with
// the role file in its documents folder.
inline std::vector<std::string> SessionSide(const std::string& player, const std::string& folder,
                                            const std::string& role, int port)
{
    const std::string home = folder + "/" + role;
    EXPECT_EQ(0, system(("mkdir -p '" + home + "/Documents'").c_str()));
    std::ofstream(home + "/Documents/session.txt") << role << " " << port;
    return {player, "--home", home, "--frames", kSessionFrames};
}
} // namespace net_test
