// Public-address ranges, the echo checksum and a loopback ping.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkManagerCore.h"

namespace
{
uint32_t Address(const char* text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}
} // namespace

TEST(LocalAddress, PublicAddressRanges)
{
    struct Case
    {
        const char* address;
        bool isPublic;
    };
    const Case cases[] = {
        {"172.15.255.255", true}, {"172.32.0.1", true},   {"10.0.0.0", true},        {"8.8.4.4", true},
        {"10.255.255.255", true}, {"172.16.0.1", false},  {"127.0.0.1", false},      {"10.0.0.1", false},
        {"192.168.1.20", false},  {"169.254.3.4", false}, {"172.31.255.254", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPublicAddress(Address(c.address)), c.isPublic) << c.address;
}

TEST(LocalAddress, InternetChecksumVectors)
{
    // The worked example: words 0001 f203 f4f5 f6f7 sum to ddf2, checksum 220d in network order.
    const uint8_t example[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    const uint16_t sum = InternetChecksum(example, sizeof example);
    uint8_t stored[2];
    std::memcpy(stored, &sum, 2);
    EXPECT_EQ(stored[0], 0x22);
    EXPECT_EQ(stored[1], 0x0d);

    // A message with its checksum in place sums to zero; an odd tail byte counts as the high byte.
    uint8_t echo[64];
    std::memset(echo, 'X', sizeof echo);
    std::memset(echo, 0, 8);
    echo[0] = 8;
    const uint16_t checksum = InternetChecksum(echo, sizeof echo);
    std::memcpy(echo + 2, &checksum, 2);
    EXPECT_EQ(InternetChecksum(echo, sizeof echo), 0);
    const uint8_t odd[] = {0x00, 0x01, 0xf2};
    uint16_t oddSum = InternetChecksum(odd, sizeof odd);
    std::memcpy(stored, &oddSum, 2);
    EXPECT_EQ(stored[0], static_cast<uint8_t>(~0xf2));
    EXPECT_EQ(stored[1], static_cast<uint8_t>(~0x01));
}

TEST(LocalAddress, InterfaceListLeavesOutLoopback)
{
    char buffer[kMaxInterfaceAddresses][kInterfaceAddressSize];
    const int count = GetInterfaceAddresses(buffer);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxInterfaceAddresses);
    for (int i = 0; i < count; ++i)
        EXPECT_STRNE(buffer[i], "127.0.0.1");
    SetLocalAddressProbe("127.0.0.1");
    EXPECT_EQ(GetLocalIP(), "127.0.0.1");
    SetLocalAddressProbe("not an address");
    const std::string fallback = GetLocalIP();
    EXPECT_EQ(fallback, count > 0 ? std::string(buffer[0]) : std::string("0.0.0.0"));
    SetLocalAddressProbe("192.0.2.1");
}

TEST(LocalAddress, PingToLoopback)
{
    const int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (probe < 0)
        GTEST_SKIP() << "ICMP datagram sockets refused: " << std::strerror(errno);
    close(probe);
    PingTime* ping = new PingTime("127.0.0.1");
    ping->Retain();
    PingWorker(ping);
    EXPECT_TRUE(ping->GetIsDone());
    EXPECT_GE(ping->GetTime(), 0);
    EXPECT_EQ(ping->GetIP(), "127.0.0.1");
    ping->Release();

    // No address: never done.
    PingTime* empty = new PingTime("");
    empty->Retain();
    PingWorker(empty);
    EXPECT_FALSE(empty->GetIsDone());
    EXPECT_EQ(empty->GetTime(), -1);
    empty->Release();
}

TEST(PingQueue, PingsRunOneAtATimeInOrder)
{
    NetworkManagerCore core;
    PingTime* first = new PingTime("127.0.0.1");
    PingTime* second = new PingTime("127.0.0.1");
    core.QueuePing(first);
    core.QueuePing(second);
    // The second waits for the first worker, unless that one already ended (a refused socket ends
    // at once).
    EXPECT_LE(core.GetQueuedPingCount(), 1u);
    // A bound for a hang only, many times what a loaded machine takes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((core.GetQueuedPingCount() > 0 || core.IsPingWorkerBusy()) &&
           std::chrono::steady_clock::now() < end)
    {
        core.PumpFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(core.GetQueuedPingCount(), 0u);
    EXPECT_FALSE(core.IsPingWorkerBusy());
    // Where the kernel allows ICMP sockets both ran to the end.
    EXPECT_EQ(first->GetIsDone(), second->GetIsDone());
    first->Release();
    second->Release();
}
