#pragma once
// What the master server's and the tester's files share: the sizes and times their rules are
// counted in.
#include <cstddef>
#include <cstdint>

namespace masterserver
{
namespace
{
const size_t kMaxNameCharacters = 1024;
// The host's cell that lists the addresses clients connect to.
const int kHostAddressCell = 5;
// What a row's request may take: the largest the game's client sends (names and comment of the
// most characters, of the longest codes, and every interface address) is under 6 KiB.
const size_t kMaxRowRequestBytes = 8192;
// A connect-back gives up after this many tries of this spacing.
const int kDialAttempts = 12;
const int kDialIntervalMs = 500;
// What a link may send (a row's request is the largest) and hold meanwhile: 2000 links and the 250
// places for readers and newcomers hold at most 72 MiB. A host list sent may be as large as its game
// type's rows make it.
const size_t kRequestBytes = 16 << 10;
const size_t kWaitingRequestBytes = 16 << 10;
const size_t kReplyBytes = 32 << 20;
// What keeping a row costs besides its request's bytes (its cells' strings and vectors).
const size_t kRowKeepBytes = 512;
// The most a link's waiting piece carries (the link's fragments of a message).
const size_t kPieceBytes = 1400;
// A reader has stalled once its lists have made no progress for this long and this many of its link's
// mean round trips: a far reader reading at its link's pace makes some about once a round trip.
const uint64_t kSlowReaderMs = 500;
const uint64_t kStalledTrips = 8;
// Past this between two pumps, the service was away (see Service::m_Away): that time is not a
// reader's.
const uint64_t kAwayFromMs = 100;
// What a row of a host list carries besides its request's cells (the master's cells and the owner).
const size_t kListRowBytes = 64;
// How often the lists' counts are brought up to date while they are full.
const uint64_t kRefreshWhenFullMs = 10;
// Lines written per period in all, whatever the number of addresses: the rest are counted.
const size_t kLogLinesPerPeriod = 100;
} // namespace
} // namespace masterserver
