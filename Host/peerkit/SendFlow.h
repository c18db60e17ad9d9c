#pragma once
// A link's messages on their way and its room for slices (see kSlicedFrom), and the token each of its
// packets carries to ENet, whose free callback settles the counts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>
#include <enet/enet.h>

#include "Host/peerkit/Peer.h"

// The most a link's slices go at once, in milliseconds of its pace.
const size_t kPaceBurstMs = 16;

// How far a peer's links' rooms for slices have grown past their first, and may.
struct SliceGrowth
{
    size_t grown = 0;
    size_t limit = SIZE_MAX;
    // What a room may hold past its first for each millisecond of its link's round trip.
    size_t pace = SIZE_MAX;
    // The growth rooms have earned and not been given yet, by their links' round trips.
    std::map<uint32_t, size_t> waiting;
    size_t WaitingFartherThan(uint32_t roundTrip) const
    {
        size_t sum = 0;
        for (auto it = waiting.upper_bound(roundTrip); it != waiting.end(); ++it)
            sum += it->second;
        return sum;
    }
    // Of the room for growth, what is kept for rooms more than twice as far as keptFrom: a part of
    // what came free as nearer rooms grew (see SendFlow::Grant). Never more than those rooms wait for.
    size_t kept = 0;
    uint32_t keptFrom = 0;
    void SettleKept()
    {
        kept = std::min(kept, WaitingFartherThan(2 * keptFrom));
        // What is left of the room for growth may be less than was kept (the master took it back).
        kept = std::min(kept, Left());
    }
    // What is left of the room for growth, and of that what is not kept.
    size_t Left() const { return limit - std::min(limit, grown); }
    size_t Free() const { return Left() - std::min(Left(), kept); }
};

namespace peerkit
{
// A link's messages handed to ENet and not yet acknowledged, oldest first. The other side holds a
// message until it and every one before it has arrived: one leaves the count only then.
struct SendFlow
{
    std::shared_ptr<size_t> peerBytes;
    uint64_t firstSeq = 0;
    // Each message on its way: its bytes, whether ENet is done with it, and whether that was the
    // other side acknowledging it (not an unreliable message going, nor one ENet refused).
    struct Flight
    {
        size_t bytes = 0;
        bool done = false;
        bool read = false;
    };
    std::deque<Flight> flight;
    size_t inFlight = 0;
    // Of those, the bytes acknowledged behind one that is not (lost and sent again): what is on the
    // way is the rest.
    size_t doneBehind = 0;
    size_t OnTheWay() const { return inFlight - std::min(inFlight, doneBehind); }
    void Add(size_t bytes)
    {
        flight.push_back({bytes, false, false});
        inFlight += bytes;
    }
    // The room for slices, while a message is being sliced; what it grew by is the peer's growth.
    // A link that is closing grows no more: ENet frees what it held unacknowledged.
    size_t room = kSlicesFirstHeld;
    bool slicing = false;
    bool closing = false;
    std::shared_ptr<SliceGrowth> growth;
    // Bytes the other side has acknowledged, in all; while slicing, the room grows by them.
    size_t acknowledged = 0;
    // The same in whatever order they were acknowledged: those behind one lost and sent again
    // count as they arrive, so a lossy link's data on its way is seen to move while ENet waits to
    // send the lost one again.
    size_t arrived = 0;
    // Whether ENet has had to send one of the link's datagrams again, and its count of them as last
    // seen: from the first, the room grows by a slice a round trip.
    bool lost = false;
    uint32_t lostSeen = 0;
    // What the pace lets go now, and when it was last reckoned (the peers' clock).
    size_t credit = kSlicedFrom;
    uint64_t pacedAt = 0;
    // ENet's window for the link as it was agreed; while slicing, it is widened to the room.
    uint32_t window = 0;
    // The most the link's room may be: what kSlicesPerMs carries over its round trip (nearby, a larger
    // room than kSlicesNearHeld only holds what is acknowledged long before it would be sent), at
    // most kSlicesHeld.
    size_t most = kSlicesHeld;
    uint32_t roundTrip = 0;
    // The link's own pace, when it has one (see Peer::SetSlicePaceOf); else the peer's.
    size_t ownPace = 0;
    // The most the room may be now: its most, and what its round trip takes at its pace (the same for
    // the links that share one, so a near one holds little and a far one what its trip needs), never
    // less than the first.
    size_t Cap() const
    {
        const size_t pace = ownPace != 0 ? ownPace : growth->pace;
        const size_t trip = std::max<uint32_t>(roundTrip, 1);
        const size_t paced = pace > SIZE_MAX / trip ? SIZE_MAX : pace * trip;
        return std::max(kSlicesFirstHeld, std::min(most, paced));
    }
    // Grows the room by up to `bytes`: first from what nearer rooms kept for it, then from what is
    // free. A room whose acknowledgements come back more than twice as often as a farther one's that
    // waits for growth would take all that comes free before the farther one's next ones, holding it
    // at what it had for whole round trips: of what is free, an equal part of what it takes (half
    // of it at most) is kept for the farther rooms. A near room so always takes at least half of what
    // comes free, and no room gives up what it holds.
    size_t Grant(size_t bytes)
    {
        growth->SettleKept();
        const size_t cap = Cap();
        const size_t wanted = std::min(bytes, cap - std::min(cap, room));
        size_t n = 0;
        if (growth->kept > 0 && Far() && roundTrip > 2 * growth->keptFrom)
        {
            n = std::min(wanted, growth->kept);
            growth->kept -= n;
            growth->grown += n;
        }
        const size_t free = growth->Free();
        const size_t rest = wanted - n;
        const size_t farther = growth->WaitingFartherThan(2 * std::max<uint32_t>(roundTrip, 1));
        const size_t unkept = farther - std::min(farther, growth->kept);
        const size_t share = std::min(unkept, rest);
        const size_t take = std::min(rest, free - std::min(share, free / 2));
        const size_t keep = std::min(share, free - take);
        if (keep > 0)
        {
            growth->keptFrom = growth->kept == 0 ? roundTrip : std::min(growth->keptFrom, roundTrip);
            growth->kept += keep;
        }
        growth->grown += take;
        n += take;
        room += n;
        return n;
    }
    // A far link: its first burst is past the most a near room holds. Round trips nearby vary with
    // the load (on loopback from 1 to 30 ms); only a far room is kept a part of what comes free.
    bool Far() const { return static_cast<size_t>(roundTrip) * kSlicesStartPerMs > kSlicesNearHeld; }
    // What a far room has earned (its acknowledgements, its first burst) and was not given waits for
    // growth, so that nearer rooms keep it a part of what comes free; no longer than it reads (a link
    // quiet for two of its round trips, one that loses or is done slicing waits for nothing).
    size_t waiting = 0;
    uint32_t waitingTrip = 0;
    uint64_t heardAt = 0;
    void Wait(size_t bytes)
    {
        if (waiting > 0)
        {
            auto it = growth->waiting.find(waitingTrip);
            it->second -= std::min(it->second, waiting);
            if (it->second == 0)
                growth->waiting.erase(it);
        }
        waiting = lost || closing || !slicing || !Far() ? 0 : std::min(bytes, Wants());
        waitingTrip = roundTrip;
        if (waiting > 0)
            growth->waiting[waitingTrip] += waiting;
    }
    void Grow(size_t bytes)
    {
        const size_t cap = Cap();
        const size_t wanted = std::min(bytes, cap - std::min(cap, room));
        const size_t n = Grant(bytes);
        Wait(waiting + (wanted - n));
    }
    // What it waits for, taken as soon as there is room (what nearer rooms kept for it included).
    void TakeWaiting(uint64_t now)
    {
        if (waiting == 0)
            return;
        if (now > heardAt + 2 * static_cast<uint64_t>(std::max<uint32_t>(roundTrip, 1)))
        {
            Wait(0);
            return;
        }
        const size_t n = Grant(waiting);
        Wait(waiting - std::min(waiting, n));
    }
    // Of what the room gave up, what was still on its way: the peer's growth counts it until it is
    // acknowledged, so that no other room is given the same bytes while they are still out.
    size_t owed = 0;
    void GiveUp(size_t bytes)
    {
        const size_t after = room - std::min(room, bytes);
        const size_t onTheWay = OnTheWay();
        const size_t out = std::min(room - after, onTheWay - std::min(onTheWay, after));
        growth->grown -= std::min(growth->grown, room - after - out);
        owed += out;
        room = after;
    }
    void Acknowledged(size_t bytes)
    {
        if (closing)
            return;
        acknowledged += bytes;
        const size_t paid = std::min(bytes, owed);
        owed -= paid;
        growth->grown -= std::min(growth->grown, paid);
        if (!slicing)
            return;
        heardAt = PeerTimeMs();
        // What the other side took may be sent again at once, whatever the clock (one held by a test
        // included): the pace adds to it over the round trip.
        credit = std::min(std::max(credit, kSlicedFrom), credit + bytes);
        // A room past its cap (the pace went down as other links came) gives back what is read,
        // never what is on its way; a byte read pays back what the room owes or shrinks it, not both.
        const size_t cap = Cap();
        if (room > cap)
        {
            const size_t back = std::min(bytes - paid, room - cap);
            growth->grown -= std::min(growth->grown, back);
            room -= back;
            Wait(0);
            return;
        }
        Grow(lost ? std::max<size_t>(1, bytes * kSliceBytes / room) : bytes * kSlicesGrowth);
    }
    // A message starts slicing: the room of a far link that has lost nothing starts larger, by its
    // round trip (nearby, the first room's acknowledgements come back long before a larger one
    // would help).
    size_t start = 0;
    void Start(uint32_t roundTripMs)
    {
        heardAt = PeerTimeMs();
        Reach(roundTripMs);
        start = lost ? 0 : std::min(kSlicesStartHeld, static_cast<size_t>(roundTripMs) * kSlicesStartPerMs);
        ToStart();
    }
    // A room that could not start at its start (the peer's room for growth was taken) takes it as
    // soon as there is room, whatever it has read: it does not wait for its acknowledgements.
    // What it lacks of its start room waits once, not again at every look: a room that has read
    // nothing waits for its start room, no more.
    void ToStart()
    {
        if (lost || room >= start)
            return;
        const size_t n = Grant(start - room);
        Wait(std::max(waiting - std::min(waiting, n), start - std::min(start, room)));
    }
    // What the room would grow by to the most it may be now (its most, within what its round trip
    // takes at the pace; a slice a round trip once it has lost), whatever the peer's room for growth
    // lets it grow by.
    size_t Wants() const
    {
        const size_t cap = Cap();
        if (!slicing || closing || room >= cap)
            return 0;
        return lost ? std::min(kSliceBytes, cap - room) : cap - room;
    }
    // The most the room may be by the link's round trip as it is now: a link that comes nearer
    // mid-message gives back what its room holds past it, one that goes further may grow on.
    void Reach(uint32_t roundTripMs)
    {
        roundTrip = roundTripMs;
        most =
            std::max(kSlicesNearHeld, std::min(kSlicesHeld, static_cast<size_t>(roundTripMs) * kSlicesPerMs));
        if (room > most)
            GiveUp(room - most);
        if (waiting > 0)
            Wait(waiting);
    }
    // Datagrams lost within a round trip of the last loss are of the same burst: the room halves once.
    uint64_t lostAt = 0;
    void Lost(uint64_t now, uint32_t roundTripMs)
    {
        if (lost && now < lostAt + roundTripMs)
            return;
        lost = true;
        lostAt = now;
        Wait(0);
        const size_t half = std::max(kSlicesFirstHeld, room / 2);
        if (room > half)
            GiveUp(room - half);
    }
    // The slices the pace lets go: twice the room a round trip, at once at most kSlicedFrom or what
    // the pace lets go in kPaceBurstMs (a sender's frame), whichever is more.
    void Pace(uint64_t now, uint32_t roundTripMs)
    {
        if (now <= pacedAt)
            return;
        const size_t perMs = 2 * room / std::max<uint32_t>(roundTripMs, 1);
        const size_t most = std::max(kSlicedFrom, perMs * kPaceBurstMs);
        const uint64_t ms = std::min<uint64_t>(now - pacedAt, kPaceBurstMs);
        pacedAt = now;
        credit = std::min(most, credit + perMs * static_cast<size_t>(ms));
    }
    // The room's part of the peer's growth: what it has grown by past its first, and what it owes.
    size_t Grown() const { return room - std::min(room, kSlicesFirstHeld) + owed; }
    void Shrink()
    {
        Wait(0);
        growth->grown -= std::min(growth->grown, Grown());
        owed = 0;
        room = kSlicesFirstHeld;
    }
    ~SendFlow()
    {
        if (growth)
            Shrink();
    }
};

struct FlowToken
{
    std::shared_ptr<SendFlow> flow;
    uint64_t seq = 0;
    // The bytes of a message that several links share, held while this link's packet is.
    std::shared_ptr<const std::vector<uint8_t>> shared;
    // Freed once the other side acknowledged it: a reliable packet ENet took.
    bool read = false;
};

// ENet frees a sent packet once every piece is acknowledged (or the link is reset); a shared
// message's packet held back and never sent only lets its bytes go.
void SentPacketFreed(ENetPacket* packet);
// The packets ENet holds for a link that point into a copy shared with other links (a list) take
// bytes of their own: the copy goes with the links that still read it, not with one that waits to go.
void OwnBytes(ENetPeer* peer);
} // namespace peerkit
