/*
 * Finds the machine's IPv4 addresses, tells public from private ones and times one ICMP echo.
 * GetLocalIP asks the system's routing through a connected datagram socket and falls back to the
 * interface list, which HavePublicAddress also walks. PingWorker fills a PingTime that other
 * threads poll through locked getters. One reference must belong to the worker, which releases it
 * on every exit.
 */
#include "Runtime/network/LocalAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "Runtime/core/log/Log.h"

namespace
{
// Returned by reference so that SetLocalAddressProbe can replace it. No lock guards it: don't set
// it while another thread is in GetLocalIP.
std::string& Probe()
{
    static std::string probe = "192.0.2.1";
    return probe;
}

// Reads errno, so it must run before close or another call that may change it.
void PrintSystemError(const char* what)
{
    ConsolePrintf("%s: %s\n", what, std::strerror(errno));
}

std::string FirstInterfaceAddressOrNone()
{
    char buffer[kMaxInterfaceAddresses][kInterfaceAddressSize];
    if (GetInterfaceAddresses(buffer) > 0)
        return buffer[0];
    return "0.0.0.0";
}

// Steady rather than wall time, so a clock change during a ping can't distort the difference.
uint64_t MillisecondClock()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

void SetLocalAddressProbe(const std::string& dottedAddress)
{
    Probe() = dottedAddress;
}

std::string GetLocalIP()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 1)
    {
        PrintSystemError("GetLocalIP: Error setting socket");
        if (fd == 0)
            close(fd);
        return "0.0.0.0";
    }
    // Connecting makes the system choose a route and with it a local address, which getsockname
    // then reads. With no route, or a probe that isn't dotted IPv4, the interface list answers
    // instead.
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    if (inet_pton(AF_INET, Probe().c_str(), &target.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
    {
        PrintSystemError("GetLocalIP: Error during connect");
        close(fd);
        return FirstInterfaceAddressOrNone();
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        PrintSystemError("GetLocalIP: Error using getsockname");
        close(fd);
        return FirstInterfaceAddressOrNone();
    }
    close(fd);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return text;
}

int GetInterfaceAddresses(char buffer[kMaxInterfaceAddresses][kInterfaceAddressSize])
{
    std::memset(buffer, 0, kMaxInterfaceAddresses * kInterfaceAddressSize);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        PrintSystemError("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry && count < kMaxInterfaceAddresses; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, buffer[count], kInterfaceAddressSize))
        {
            ConsolePrintf("%s: inet_ntop failed!\n", entry->ifa_name);
            std::memset(buffer[count], 0, kInterfaceAddressSize);
            continue;
        }
        if (std::strcmp(buffer[count], "127.0.0.1") == 0)
        {
            std::memset(buffer[count], 0, kInterfaceAddressSize);
            continue;
        }
        ++count;
    }
    freeifaddrs(list);
    return count;
}

bool IsPublicAddress(uint32_t address)
{
    const uint32_t a = ntohl(address);
    auto within = [a](uint32_t first, uint32_t last) { return a >= first && a <= last; };
    if (within(0x0A000001u, 0x0AFFFFFEu) || within(0xA9FE0001u, 0xA9FEFFFEu) ||
        within(0xAC100001u, 0xAC1FFFFEu) || within(0xC0A80001u, 0xC0A8FFFEu) || a == 0x7F000001u)
        return false;
    return true;
}

bool HavePublicAddress()
{
    char buffer[kMaxInterfaceAddresses][kInterfaceAddressSize];
    const int count = GetInterfaceAddresses(buffer);
    for (int i = 0; i < count; ++i)
    {
        in_addr address{};
        if (inet_pton(AF_INET, buffer[i], &address) == 1 && IsPublicAddress(address.s_addr))
            return true;
    }
    return false;
}

uint16_t InternetChecksum(const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (; length > 1; length -= 2, p += 2)
    {
        uint16_t word;
        std::memcpy(&word, p, 2);
        sum += word;
    }
    if (length == 1)
    {
        // An odd last byte takes the first byte in memory of a zeroed word, as if a zero byte
        // followed it.
        uint16_t word = 0;
        std::memcpy(&word, p, 1);
        sum += word;
    }
    // Adds carries back until none remain: 0x1FFFF becomes 0x10000, then 1, and the result is
    // 0xFFFE.
    while (sum >> 16)
        sum = (sum & 0xFFFFu) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

PingTime::PingTime(const std::string& ip) : m_IP(ip) {}

void PingTime::Retain()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_References;
}

void PingTime::Release()
{
    bool last;
    {
        // The lock must end before the delete, because the mutex is part of the object.
        std::lock_guard<std::mutex> lock(m_Mutex);
        last = --m_References == 0;
    }
    if (last)
        delete this;
}

int PingTime::GetTime()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Time;
}

bool PingTime::GetIsDone()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Done;
}

std::string PingTime::GetIP()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_IP;
}

void PingWorker(PingTime* record)
{
    std::string ip;
    {
        // The address is copied out so that the lock isn't held, and the getters don't block,
        // during the network calls.
        std::lock_guard<std::mutex> lock(record->m_Mutex);
        record->m_Time = -1;
        record->m_Done = false;
        ip = record->m_IP;
    }
    if (ip.empty())
    {
        VELTO_LOG_ERROR("No IP present in PingTime structure.");
        record->Release();
        return;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
    {
        PrintSystemError("Ping: Error creating socket");
        record->Release();
        return;
    }
    // Bounds recv to one second, so a silent host can't hold the worker.
    timeval timeout{1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    {
        PrintSystemError("Ping: Error setting socket options");
        close(fd);
        record->Release();
        return;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
    {
        PrintSystemError("Ping: Error during connect");
        close(fd);
        record->Release();
        return;
    }
    uint8_t packet[64];
    std::memset(packet, 'X', sizeof packet);
    packet[0] = 8;
    // Clears the rest of the 8-byte header, including checksum bytes 2 and 3, which must be zero
    // while summing. The sum is taken in memory order, so it is stored without a byte swap.
    std::memset(packet + 1, 0, 7);
    const uint16_t checksum = InternetChecksum(packet, sizeof packet);
    std::memcpy(packet + 2, &checksum, 2);
    const uint64_t sentAt = MillisecondClock();
    if (send(fd, packet, sizeof packet, 0) != static_cast<ssize_t>(sizeof packet))
    {
        PrintSystemError("Ping: Error sending ICMP packet");
        close(fd);
        record->Release();
        return;
    }
    uint8_t reply[64];
    const ssize_t received = recv(fd, reply, sizeof reply, 0);
    int time;
    if (received < 0)
    {
        PrintSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
        // A failed receive, such as a timeout, still counts as finished: -1 is stored with done
        // set.
        time = -1;
    }
    else if (received == 0)
    {
        ConsolePrintf("Ping: Nothing to receive\n");
        close(fd);
        record->Release();
        return;
    }
    else
    {
        time = static_cast<int>(MillisecondClock() - sentAt);
    }
    if (close(fd) != 0)
        PrintSystemError("Ping: Error closing socket");
    {
        // Time and done change under one lock, so a caller that sees done then reads the final
        // time.
        std::lock_guard<std::mutex> lock(record->m_Mutex);
        record->m_Time = time;
        record->m_Done = true;
    }
    record->Release();
}
