#pragma once
// The tables a stranger's datagrams can fill on a server's peer, each bounded in entries, with an
// index ordered by what goes first (the link whose grace ended first, the soonest to expire), so a
// full table costs a look-up, never a scan. Neither ever forgets a live entry to make room for a
// newcomer: a link is given up only once its own round trip has passed, a wrong-password count or
// block never before it expires.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Host/peerkit/Peer.h"

// ENet links under way on a server: an address and port that proved itself (its connect carried the
// ticket of an accepted answer) holds one until its link is judged. One link per address and port
// (a new connect replaces the old), a share per address, and a table of a fixed size. Each link has
// its own grace, from its round trip: when the table is full, the link whose grace ended first gives
// way; when every link is within its grace, nobody is given up and the newcomer is turned away for
// now with the reason (its ENet connect, resent, tries again).
class LinksUnderWay
{
public:
    enum Outcome
    {
        kRepeat,         // the connect of a link already held (ENet's resend)
        kAdmitted,       // held; `dropped` names the links that gave way
        kRefusedAddress, // its address holds its share
        kRefusedFull,    // every link is within its grace
    };
    void SetLimits(size_t capacity, size_t perAddress);
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetPerAddress() const { return m_PerAddress; }
    size_t Size() const { return m_Links.size(); }
    size_t HeldBy(uint32_t address) const;
    bool Has(const SystemAddress& a) const { return m_Links.count(a) != 0; }
    // The grace the link was admitted with, in ms; 0 without the link.
    uint64_t GraceOf(const SystemAddress& a) const;

    // The index of a link's ENet peer, where the caller knows it.
    static constexpr uint32_t kNoPeer = 0xFFFFFFFFu;
    // A proven connect, held at least graceMs (its own round trip) once admitted; the links that gave
    // way to it (a replaced one of the same address and port, or the one whose grace ended first)
    // are added to dropped, for the caller to reset, and their peers to droppedPeers when given.
    Outcome Admit(const SystemAddress& from, uint32_t connectID, uint64_t now, uint64_t graceMs,
                  std::vector<SystemAddress>& dropped, std::vector<uint32_t>* droppedPeers = nullptr);
    void Erase(const SystemAddress& a);
    // Marks the link as under way at this scan.
    void Seen(const SystemAddress& a, uint64_t now);
    // The same, and its peer is the one given; false when the table does not hold the link.
    bool Seen(const SystemAddress& a, uint64_t now, uint32_t peer);
    void SetPeer(const SystemAddress& a, uint32_t peer);
    uint32_t PeerOf(const SystemAddress& a) const;
    // Forgets the links not seen at the scan of `now` (ENet let them go) and those held longer than
    // maxAgeMs (added to dropped, their peers to droppedPeers when given).
    void Sweep(uint64_t now, uint64_t maxAgeMs, std::vector<SystemAddress>& dropped,
               std::vector<uint32_t>* droppedPeers = nullptr);
    void Clear();
    // The memory one link holds here, for the docs' bound (the ENet peer's own comes on top).
    static size_t BytesPerEntry();

private:
    struct Link
    {
        uint32_t connectID = 0;
        uint64_t admitted = 0;
        uint64_t graceEnd = 0;
        uint64_t seen = 0;
        uint32_t peer = kNoPeer;
    };
    void Remove(std::map<SystemAddress, Link>::iterator it);
    size_t m_Capacity = 0;
    size_t m_PerAddress = 0;
    std::map<SystemAddress, Link> m_Links;
    std::set<std::pair<uint64_t, SystemAddress>> m_ByGraceEnd; // the first grace to end first
    std::map<uint32_t, size_t> m_ByAddress;
};

// After this many wrong passwords within the window, an address is refused for the block time.
const int kPasswordFailuresAllowed = 5;
const int kPasswordFailureWindowMs = 60000;
const int kPasswordBlockMs = 30000;
// Addresses whose wrong passwords are counted alone, and networks (/24) for the addresses beyond.
// Each record costs a proven round trip from its address. 16 384 addresses and 32 768 networks
// (about 7 MiB): a crowd must answer from 49 152 addresses in 32 768 networks, each once a minute,
// before the addresses counted in neither share one record.
const size_t kPasswordFailureAddresses = 16384;
const size_t kPasswordFailureNetworks = 32768;

// Wrong passwords, counted per address while the address table has room, then per network (a /24)
// for addresses outside it while the network table has room, then together for everyone outside
// both. Each record allows the same wrong answers in its window, then refuses its addresses for the
// block time. A record is forgotten only once its window and block have passed, so a crowd of
// addresses can neither lift a block nor guess more than the records allow together; a right
// password from a new address gets in unless the record it would be counted in is blocked.
class PasswordGuard
{
public:
    enum Scope
    {
        kAddress,
        kNetwork,
        kEveryoneElse,
    };
    explicit PasswordGuard(size_t addresses = kPasswordFailureAddresses,
                           size_t networks = kPasswordFailureNetworks);
    // True while the record the address is counted in refuses it. addressInNetworkOrder as the
    // peer keeps it.
    bool Blocked(uint32_t addressInNetworkOrder, uint64_t now);
    // Counts a wrong answer; returns where it was counted, and blocked is true when that record now
    // refuses its addresses.
    Scope CountWrong(uint32_t addressInNetworkOrder, uint64_t now, bool& blocked);
    size_t AddressCount() const { return m_Addresses.records.size(); }
    size_t NetworkCount() const { return m_Networks.records.size(); }
    void Clear();
    static size_t BytesPerEntry();

private:
    struct Record
    {
        int count = 0;
        uint64_t windowStart = 0;
        uint64_t blockedUntil = 0;
    };
    struct Table
    {
        size_t capacity = 0;
        std::map<uint32_t, Record> records;
        std::set<std::pair<uint64_t, uint32_t>> byExpiry; // soonest forgotten first
        void Expire(uint64_t now);
        Record* Find(uint32_t key);
        Record* Add(uint32_t key, uint64_t now);
        void Reindex(uint32_t key, const Record& before, const Record& after);
    };
    static uint64_t ForgetAt(const Record& r);
    // The record the address is counted in, made when there is room; null for everyone else.
    Record* RecordFor(uint32_t address, uint64_t now, bool make, Scope& scope, uint32_t& key);
    static void Count(Record& r, uint64_t now, bool& blocked);
    Table m_Addresses;
    Table m_Networks;
    Record m_EveryoneElse;
};
