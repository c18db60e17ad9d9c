#pragma once
// Datagram sockets on loopback addresses of their own (127.0.0.0/8), for peers met from many
// addresses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace net_test
{
// The IPv4 address host:port.
inline sockaddr_in To(const std::string& host, uint16_t port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    return a;
}

inline std::string Loopback(int i)
{
    return "127.0.0." + std::to_string(i);
}

// A non-blocking UDP socket bound to from, on a port the system picks; -1 when it cannot be made.
inline int BoundSocket(const std::string& from)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &a.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}
} // namespace net_test
