// The tables a stranger can fill on a server's peer, on their own with a clock of the test's: the
// links under way and the wrong-password records, driven by crowds of 40 000 and 11 000 addresses.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "Host/peerkit/StrangerTables.h"

namespace
{
SystemAddress At(uint32_t host, uint16_t port = 4000)
{
    SystemAddress a;
    a.binaryAddress = htonl(host);
    a.port = port;
    return a;
}

const uint32_t kCrowd = 0x7F010000; // 127.1.0.0 on
const uint32_t kHonest = 0x7F000002;
} // namespace

// A crowd of 40 000 addresses, one link each, against a table of 2 048: a link within its own grace
// is never given up (a newcomer is refused instead), and the link whose grace ended first gives way.
// A far link (a grace of 550 ms) among near ones (100 ms) outlives the thousands of near ones
// admitted after it while its grace lasts, and only then gives way.
TEST(LinksUnderWay, ALinkWithinItsOwnGraceIsNeverGivenUp)
{
    LinksUnderWay links;
    links.SetLimits(2048, 512);
    std::vector<SystemAddress> dropped;
    uint64_t now = 1000;
    int admitted = 0, refused = 0;
    for (uint32_t i = 0; i < 40000; ++i)
    {
        const LinksUnderWay::Outcome o = links.Admit(At(kCrowd + i), i + 1, now, 100, dropped);
        admitted += o == LinksUnderWay::kAdmitted;
        refused += o == LinksUnderWay::kRefusedFull;
    }
    EXPECT_EQ(admitted, 2048);
    EXPECT_EQ(refused, 40000 - 2048);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(links.Admit(At(kHonest), 7, now + 99, 550, dropped), LinksUnderWay::kRefusedFull);

    now += 100;
    ASSERT_EQ(links.Admit(At(kHonest), 7, now, 550, dropped), LinksUnderWay::kAdmitted);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], At(kCrowd));
    dropped.clear();
    // The near crowd turns the table over five times while the far link's grace lasts.
    uint32_t next = 50000;
    for (uint64_t t = now; t < now + 500; t += 100)
    {
        for (uint32_t i = 0; i < 2047; ++i)
            ASSERT_EQ(links.Admit(At(kCrowd + next++), 1, t + 100, 100, dropped), LinksUnderWay::kAdmitted);
        EXPECT_EQ(links.Admit(At(kCrowd + next), 1, t + 100, 100, dropped), LinksUnderWay::kRefusedFull);
        ASSERT_TRUE(links.Has(At(kHonest))) << t;
    }
    // Within their own graces, the near ones admitted last are never given up for it: once the far
    // link's has ended too, it is the one that goes.
    EXPECT_EQ(links.Admit(At(kCrowd + next), 1, now + 549, 100, dropped), LinksUnderWay::kRefusedFull);
    dropped.clear();
    EXPECT_EQ(links.Admit(At(kCrowd + next), 1, now + 550, 100, dropped), LinksUnderWay::kAdmitted);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], At(kHonest));
    EXPECT_EQ(links.Size(), 2048u);
}

// One address's share, a resent connect, a client that starts over (its age kept), and the sweep of
// links ENet let go or held too long.
TEST(LinksUnderWay, SharesRepeatsRestartsAndSweeps)
{
    LinksUnderWay links;
    links.SetLimits(2048, 512);
    std::vector<SystemAddress> dropped;
    for (uint16_t p = 0; p < 5120; ++p)
        links.Admit(At(kCrowd, static_cast<uint16_t>(1000 + p)), 1, 10, 100, dropped);
    EXPECT_EQ(links.HeldBy(htonl(kCrowd)), 512u);
    EXPECT_EQ(links.Admit(At(kCrowd, 9999), 1, 10, 100, dropped), LinksUnderWay::kRefusedAddress);
    EXPECT_EQ(links.Admit(At(kHonest), 5, 10, 100, dropped), LinksUnderWay::kAdmitted);
    EXPECT_EQ(links.Admit(At(kHonest), 5, 20, 100, dropped), LinksUnderWay::kRepeat);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(links.Admit(At(kHonest), 6, 30, 100, dropped), LinksUnderWay::kAdmitted);
    ASSERT_EQ(dropped.size(), 1u); // the old link of the same address and port
    EXPECT_EQ(links.Size(), 513u);

    // The honest link is seen at the scan; the crowd's are not (ENet let them go).
    dropped.clear();
    links.Seen(At(kHonest), 100);
    links.Sweep(100, 10000, dropped);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(links.Size(), 1u);
    EXPECT_EQ(links.HeldBy(htonl(kCrowd)), 0u);
    // Held past the longest a link is under way: dropped, by its first admission.
    links.Seen(At(kHonest), 10010);
    links.Sweep(10010, 10000, dropped);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(links.Size(), 0u);
}

// A blocked address among 11 000 guessing ones: its block holds its 30 s; the crowd's guesses are
// bounded by the records in all; a right answer from an address of a network the crowd never used
// is not refused; and a network's block ends with its time.
TEST(PasswordGuard, ACrowdNeitherLiftsABlockNorGuessesWithoutBound)
{
    PasswordGuard guard(1024, 1024);
    uint64_t now = 5000;
    bool blocked = false;
    for (int i = 0; i < kPasswordFailuresAllowed; ++i)
        EXPECT_EQ(guard.CountWrong(htonl(kHonest), now, blocked), PasswordGuard::kAddress);
    ASSERT_TRUE(blocked);
    int guesses = 0;
    for (int round = 0; round < 20; ++round)
        for (uint32_t i = 0; i < 11000; ++i)
        {
            // Each address guesses until it is refused; the server answers a refused one as wrong
            // without a look at its guess.
            const uint32_t address = htonl(kCrowd + i * 7);
            if (guard.Blocked(address, now))
                continue;
            ++guesses;
            guard.CountWrong(address, now, blocked);
        }
    EXPECT_LE(guesses, kPasswordFailuresAllowed * (1024 + 1024 + 1));
    EXPECT_LE(guard.AddressCount(), 1024u);
    EXPECT_LE(guard.NetworkCount(), 1024u);
    EXPECT_TRUE(guard.Blocked(htonl(kHonest), now + kPasswordBlockMs - 1));
    EXPECT_FALSE(guard.Blocked(htonl(0x7F640001), now)); // 127.100.0.1
    EXPECT_TRUE(guard.Blocked(htonl(kCrowd + 10999 * 7), now));
    EXPECT_FALSE(guard.Blocked(htonl(kHonest), now + kPasswordBlockMs));
    EXPECT_FALSE(guard.Blocked(htonl(kCrowd + 10999 * 7), now + kPasswordBlockMs));
}

// Where a wrong answer is counted as the tables fill: alone, then by network, then with everyone
// else; records are forgotten once their window and block have passed, making room again.
TEST(PasswordGuard, RecordsFillAloneThenByNetworkThenTogether)
{
    PasswordGuard guard(2, 2);
    bool blocked = false;
    const uint32_t a = htonl(0x0A000001), b = htonl(0x0A000102), c = htonl(0x0A000203), d = htonl(0x0A000304),
                   e = htonl(0x0A000405);
    EXPECT_EQ(guard.CountWrong(a, 0, blocked), PasswordGuard::kAddress);
    EXPECT_EQ(guard.CountWrong(b, 0, blocked), PasswordGuard::kAddress);
    EXPECT_EQ(guard.CountWrong(c, 0, blocked), PasswordGuard::kNetwork);
    EXPECT_EQ(guard.CountWrong(d, 0, blocked), PasswordGuard::kNetwork);
    EXPECT_EQ(guard.CountWrong(e, 0, blocked), PasswordGuard::kEveryoneElse);
    for (int i = 1; i < kPasswordFailuresAllowed; ++i)
        guard.CountWrong(htonl(0x0A000506 + i), 0, blocked);
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(guard.Blocked(htonl(0x0B000001), 1));
    EXPECT_FALSE(guard.Blocked(a, 1));
    EXPECT_EQ(guard.CountWrong(a, kPasswordFailureWindowMs, blocked), PasswordGuard::kAddress);
    EXPECT_EQ(guard.AddressCount(), 1u);
    EXPECT_EQ(guard.NetworkCount(), 0u);
}

// A network blocked while the address table was full stays blocked for its addresses when the table
// has room again, until its own 30 s have passed; an address that has a record of its own is judged
// by that one.
TEST(PasswordGuard, ANetworksBlockOutlastsRoomInTheAddressTable)
{
    const uint64_t blockAt = 40000; // the address records made at 0 are forgotten within its block
    PasswordGuard guard(2, 4);
    bool blocked = false;
    guard.CountWrong(htonl(0x0A000001), 0, blocked);
    guard.CountWrong(htonl(0x0B000001), 0, blocked);
    for (int i = 0; i < kPasswordFailuresAllowed; ++i)
        EXPECT_EQ(guard.CountWrong(htonl(0x0C000010 + i), blockAt, blocked), PasswordGuard::kNetwork);
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(guard.Blocked(htonl(0x0C000099), kPasswordFailureWindowMs));
    EXPECT_EQ(guard.AddressCount(), 0u);
    EXPECT_TRUE(guard.Blocked(htonl(0x0C000099), blockAt + kPasswordBlockMs - 1));
    EXPECT_FALSE(guard.Blocked(htonl(0x0C000099), blockAt + kPasswordBlockMs));
    EXPECT_FALSE(guard.Blocked(htonl(0x0D000001), kPasswordFailureWindowMs));

    // An address of the blocked network that has its own record is judged by that one.
    PasswordGuard own(2, 4);
    own.CountWrong(htonl(0x0C000001), 0, blocked);
    own.CountWrong(htonl(0x0B000001), 0, blocked);
    for (int i = 0; i < kPasswordFailuresAllowed; ++i)
        own.CountWrong(htonl(0x0C000010 + i), 0, blocked);
    EXPECT_FALSE(own.Blocked(htonl(0x0C000001), 1));
    EXPECT_TRUE(own.Blocked(htonl(0x0C000002), 1));
}
