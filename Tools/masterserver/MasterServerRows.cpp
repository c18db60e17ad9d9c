// The master server's requests and host rows: a row registered, updated and removed, and the
// room a full game type, all rows' bytes or the game types make for a newcomer.
#include "Tools/masterserver/MasterServerService.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkMessages.h"
#include "Tools/masterserver/MasterServerConstants.h"

namespace masterserver
{
MasterServer::MasterServer(const std::string& bindAddress, uint16_t port)
    : MasterServer(bindAddress, port, Limits())
{
}

MasterServer::MasterServer(const std::string& bindAddress, uint16_t port, const Limits& startLimits)
    : Service(bindAddress, port, startLimits.links, true), limits(startLimits)
{
}

void MasterServer::Request(const PeerPacket& p, uint64_t now)
{
    if (p.local)
        return;
    BitStream in(p.data.data(), p.data.size());
    uint8_t id = 0;
    std::string table;
    in.ReadU8(id);
    if (id == kIDDatabaseQueryTable && DecodeString(table, kMaxNameCharacters, in))
    {
        // A newcomer has asked no list lately: every ask counts, whether it is served or dropped
        // (for its credit, or a link that does not read), so that a crowd asking again and again is
        // no newcomer after its first.
        const bool judged = m_JudgedValid && m_Judged == p.sender;
        m_JudgedValid = false;
        const bool newcomer = judged ? m_JudgedNewcomer : AskedNoList(p.sender.binaryAddress, now);
        if (!MayAskAgain(p.sender))
            return;
        AskWithCredit(table, p.sender, newcomer, now);
        return;
    }
    // A host is told what was dropped: it is not listed until it asks again.
    if (!Spend(p.sender, 1, now, true))
        return;
    if (id == kIDDatabaseUpdateRow && DecodeString(table, kMaxNameCharacters, in))
    {
        if (p.data.size() > kMaxRowRequestBytes)
        {
            const std::string line = "refused a host row in \"" + table + "\" from " + p.sender.ToString() +
                                     ": " + std::to_string(p.data.size()) +
                                     " bytes, more than a row may take";
            Note(p.sender, "host rows refused (row size)", line);
            Message(p.sender, line);
        }
        else
            UpdateRow(table, in, p.sender);
    }
    else if (id == kIDDatabaseRemoveRow && DecodeString(table, kMaxNameCharacters, in))
    {
        uint32_t row = 0;
        if (in.ReadU32(row))
            RemoveRow(table, row, p.sender);
    }
    else
        Note(p.sender, "unknown requests",
             "unknown request " + std::to_string(id) + " from " + p.sender.ToString());
}

void MasterServer::LinkEnded(const SystemAddress& owner)
{
    if (m_Judged == owner)
        m_JudgedValid = false;
    ForgetCreditWait(owner);
    // Its place among the waiting asks is skipped when reached.
    ForgetWait(owner);
    auto queued = m_Queued.find(owner);
    if (queued != m_Queued.end())
    {
        Recount(queued, 0);
        Unqueue(queued);
    }
    auto held = m_RowsOf.find(owner);
    if (held == m_RowsOf.end())
        return;
    // The link's own rows, by game type and then as they came.
    std::vector<std::pair<std::string, uint32_t>> gone;
    for (const auto& row : held->second)
        gone.emplace_back(row.first->first, row.second);
    std::sort(gone.begin(), gone.end());
    for (const auto& row : gone)
    {
        auto table = tables.find(row.first);
        if (table == tables.end())
            continue;
        const std::vector<Row>& rows = table->second;
        auto found = FindRow(rows, row.second);
        if (found == rows.end())
            continue;
        Tell("removed host " + std::to_string(row.second) + " of " + owner.ToString() + " from \"" +
             row.first + "\": its connection ended");
        Forget(row.first, static_cast<size_t>(found - rows.begin()));
    }
}

namespace
{
size_t RowCost(const BitStream& request)
{
    return request.GetNumberOfBytesUsed() + kRowKeepBytes;
}

bool IsPrivateOrLoopback(uint32_t hostOrder)
{
    const uint32_t a = hostOrder >> 24, b = (hostOrder >> 16) & 0xFF;
    return a == 127 || a == 10 || (a == 172 && b >= 16 && b < 32) || (a == 192 && b == 168);
}
} // namespace

std::vector<uint8_t> MasterServer::PublishedAddresses(const std::vector<uint8_t>& claimed,
                                                      const SystemAddress& link)
{
    std::vector<uint8_t> published(kInterfaceAddressSize, 0);
    const std::string seen = link.ToString(false);
    std::copy(seen.begin(), seen.begin() + std::min<size_t>(seen.size(), kInterfaceAddressSize - 1),
              published.begin());
    for (size_t at = 0; at + kInterfaceAddressSize <= claimed.size(); at += kInterfaceAddressSize)
    {
        const char* field = reinterpret_cast<const char*>(claimed.data() + at);
        const std::string text(field, strnlen(field, kInterfaceAddressSize));
        // Dotted numbers only: a name here would be looked up, the server waiting on the resolver.
        in_addr named = {};
        if (text == seen || inet_pton(AF_INET, text.c_str(), &named) != 1 ||
            !IsPrivateOrLoopback(ntohl(named.s_addr)))
            continue;
        published.insert(published.end(), claimed.begin() + static_cast<long>(at),
                         claimed.begin() + static_cast<long>(at + kInterfaceAddressSize));
    }
    return published;
}

void MasterServer::UpdateRow(const std::string& table, BitStream& in, const SystemAddress& from)
{
    bool hasID = false;
    uint32_t rowID = 0;
    uint8_t count = 0;
    if (!in.ReadBit(hasID) || (hasID && !in.ReadU32(rowID)) || !in.ReadU8(count) || count > kMaxDatabaseCells)
    {
        Note(from, "malformed host rows", "malformed host row from " + from.ToString());
        return;
    }
    Row row;
    row.owner = from;
    for (int i = 0; i < count; ++i)
    {
        DatabaseCell cell;
        if (!DecodeString(cell.name, kMaxNameCharacters, in) || !ReadDatabaseCell(in, cell))
        {
            Note(from, "malformed host rows", "malformed host row from " + from.ToString());
            return;
        }
        // A host cannot send players elsewhere: the addresses it names are checked against its link.
        if (i == kHostAddressCell && cell.type == kCellBinary)
            cell.binary = PublishedAddresses(cell.binary, from);
        row.cells.push_back(cell);
    }
    // A host updates only its own row.
    auto existing = tables.find(table);
    Row* updated = nullptr;
    if (existing != tables.end() && hasID)
    {
        auto at = FindRow(existing->second, rowID);
        if (at != existing->second.end() && at->owner == from)
            updated = &*at;
    }
    if (updated)
    {
        Row& r = *updated;
        const size_t bytes = RowCost(in);
        if (bytes > r.bytes && (m_RowBytes + bytes - r.bytes > limits.rowBytes ||
                                m_TypeBytes[table] + bytes - r.bytes > limits.rowBytesPerGameType))
        {
            const std::string line = "refused an update of host " + std::to_string(rowID) + " in \"" + table +
                                     "\" from " + from.ToString() + ": the rows' bytes are full";
            Note(from, "host rows refused (row bytes)", line);
            Message(from, line);
            return;
        }
        m_RowBytes = m_RowBytes + bytes - r.bytes;
        m_TypeBytes[table] = m_TypeBytes[table] + bytes - r.bytes;
        r.bytes = bytes;
        r.cells = row.cells;
        Changed(table, from.binaryAddress);
        Note(from, "host rows updated",
             "updated host " + std::to_string(rowID) + " in \"" + table + "\" from " + from.ToString());
        return;
    }
    // A reader's link takes a place of the links for its first row, or goes.
    if (!TakeLinkPlace(from))
        return;
    Link& link = LinkOf(from);
    const Source& source = m_Sources[from.binaryAddress];
    const Network& network = m_Networks[NetworkOf(from.binaryAddress)];
    row.bytes = RowCost(in);
    std::string refusal, kind;
    if (link.rows >= limits.rowsPerLink)
    {
        kind = "rows per link";
        refusal = "its link holds " + std::to_string(link.rows) + " rows, the most one link may hold";
    }
    else if (source.rows >= limits.rowsPerAddress)
    {
        kind = "rows per address";
        refusal = "its address holds " + std::to_string(source.rows) + " rows, the most one address may hold";
    }
    // As with links, an address's first row is not counted against its network's limit.
    else if (network.rows >= limits.rowsPerNetwork && source.rows > 0)
    {
        kind = "rows per network";
        refusal =
            "its network holds " + std::to_string(network.rows) + " rows, the most one network may hold";
    }
    else if (existing == tables.end() && tables.size() >= limits.gameTypes && !RoomForGameType(from))
    {
        kind = "game types";
        refusal = std::to_string(tables.size()) + " game types are listed, the most the server keeps";
    }
    else if ((existing = tables.find(table)) != tables.end() &&
             (existing->second.size() >= limits.rowsPerGameType ||
              m_TypeBytes[table] + row.bytes > limits.rowBytesPerGameType) &&
             !RoomForRow(table, from, row.bytes))
    {
        kind = "rows per game type";
        refusal = "the game type holds " + std::to_string(existing->second.size()) + " rows of " +
                  std::to_string(m_TypeBytes[table]) + " bytes, the most it may hold";
    }
    else if (m_RowBytes + row.bytes > limits.rowBytes && !RoomForBytes(from, row.bytes))
    {
        kind = "row bytes";
        refusal = "the rows take " + std::to_string(m_RowBytes) + " bytes, the most the server keeps";
    }
    if (!refusal.empty())
    {
        const std::string line =
            "refused a host row in \"" + table + "\" from " + from.ToString() + ": " + refusal;
        Note(from, "host rows refused (" + kind + ")", line);
        // The host is told: it is not listed, and knows why.
        Message(from, line);
        return;
    }
    RowTaken(from);
    ++m_Sources[from.binaryAddress].rows;
    ++m_Networks[NetworkOf(from.binaryAddress)].rows;
    row.id = nextID++;
    row.since = m_Now;
    m_RowBytes += row.bytes;
    m_TypeBytes[table] += row.bytes;
    Table kept = tables.emplace(table, std::vector<Row>()).first;
    kept->second.push_back(row);
    m_RowsOf[from].emplace_back(kept, row.id);
    Hold(table, from.binaryAddress, true);
    Changed(table, from.binaryAddress);
    Note(from, "hosts registered",
         "registered host " + std::to_string(row.id) + " in \"" + table + "\" from " + from.ToString());
    BitStream reply;
    reply.WriteU8(kIDMasterServerIdentifier);
    reply.WriteU32(row.id);
    Send(reply, from);
}

void MasterServer::Hold(const std::string& table, uint32_t owner, bool taken)
{
    const uint32_t net = NetworkOf(owner);
    std::map<uint32_t, size_t>& holders = m_Holders[table];
    size_t& rows = holders[net];
    Network& network = m_Networks[net];
    if (taken && rows++ == 0)
        ++network.gameTypes;
    else if (!taken && rows > 0 && --rows == 0)
    {
        network.gameTypes -= std::min<size_t>(network.gameTypes, 1);
        holders.erase(net);
    }
    if (holders.empty())
        m_Holders.erase(table);
}

void MasterServer::Forget(const std::string& name, size_t at)
{
    const std::string table = name;
    auto found = tables.find(table);
    std::vector<Row>& rows = found->second;
    const SystemAddress owner = rows[at].owner;
    auto held = m_RowsOf.find(owner);
    if (held != m_RowsOf.end())
    {
        std::vector<std::pair<Table, uint32_t>>& own = held->second;
        const std::pair<Table, uint32_t> entry(found, rows[at].id);
        own.erase(std::remove(own.begin(), own.end(), entry), own.end());
        if (own.empty())
            m_RowsOf.erase(held);
    }
    m_RowBytes -= std::min(m_RowBytes, rows[at].bytes);
    size_t& typeBytes = m_TypeBytes[table];
    typeBytes -= std::min(typeBytes, rows[at].bytes);
    rows.erase(rows.begin() + static_cast<long>(at));
    Hold(table, owner.binaryAddress, false);
    Changed(table, owner.binaryAddress);
    RowGone(owner);
    auto source = m_Sources.find(owner.binaryAddress);
    if (source != m_Sources.end() && source->second.rows > 0)
        --source->second.rows;
    auto network = m_Networks.find(NetworkOf(owner.binaryAddress));
    if (network != m_Networks.end() && network->second.rows > 0)
        --network->second.rows;
    // A game type goes with its last host.
    if (rows.empty())
    {
        tables.erase(found);
        m_TypeBytes.erase(table);
        m_Lists.erase(table);
        m_TypeChanged.erase(table);
    }
}

namespace
{
// The id below which entries are among the kKeptQuarters quarters that have stood longest (ids grow
// as entries come): those never make room.
uint32_t KeptBelow(std::vector<uint32_t> ids)
{
    const size_t kept = ids.size() / 4 * Service::kKeptQuarters;
    if (kept == 0)
        return 0;
    std::nth_element(ids.begin(), ids.begin() + static_cast<long>(kept - 1), ids.end());
    return ids[kept - 1] + 1;
}
} // namespace

bool MasterServer::RoomForGameType(const SystemAddress& from)
{
    // Game types whose hosts have all gone make room first.
    for (auto it = tables.begin(); it != tables.end();)
        it = it->second.empty() ? tables.erase(it) : std::next(it);
    if (tables.size() < limits.gameTypes)
        return true;
    if (!MayPush(from))
        return false;
    // A settled game type whose every network would still hold more types than the newcomer's holds
    // now goes, all its rows with it: of those, the one whose networks hold most types, then of fewest rows,
    // then the youngest (by its first row); never one of the types that have stood longest. Types of several
    // rows count too, so that networks pairing their rows cannot fill every type.
    const size_t newcomer = m_Networks[NetworkOf(from.binaryAddress)].gameTypes;
    std::vector<uint32_t> firsts;
    for (const auto& t : tables)
        firsts.push_back(t.second.front().id);
    const uint32_t keptBelow = KeptBelow(firsts);
    auto pick = tables.end();
    size_t pickHeld = 0;
    for (auto it = tables.begin(); it != tables.end(); ++it)
    {
        const std::vector<Row>& rows = it->second;
        if (rows.front().id < keptBelow)
            continue;
        size_t held = SIZE_MAX;
        for (const Row& row : rows)
            held = Settled(row.since)
                       ? std::min(held, m_Networks[NetworkOf(row.owner.binaryAddress)].gameTypes)
                       : 0;
        if (held <= newcomer + 1)
            continue;
        if (pick == tables.end() || held > pickHeld ||
            (held == pickHeld &&
             (rows.size() < pick->second.size() ||
              (rows.size() == pick->second.size() && rows.front().id > pick->second.front().id))))
        {
            pick = it;
            pickHeld = held;
        }
    }
    if (pick == tables.end())
        return false;
    Pushed(from);
    const std::string type = pick->first;
    while (tables.count(type))
    {
        const Row& gone = tables[type].front();
        PushedOut(gone.owner, "pushed out host " + std::to_string(gone.id) + " of " + gone.owner.ToString() +
                                  " from \"" + type + "\" to make room for a game type of " +
                                  from.ToString(false) + ": its network holds " +
                                  std::to_string(m_Networks[NetworkOf(gone.owner.binaryAddress)].gameTypes) +
                                  " game types");
        Forget(type, 0);
    }
    return true;
}

bool MasterServer::RoomForRow(const std::string& table, const SystemAddress& from, size_t bytes)
{
    auto holders = m_Holders.find(table);
    auto found = tables.find(table);
    if (holders == m_Holders.end() || found == tables.end() || !MayPush(from))
        return false;
    auto mine = holders->second.find(NetworkOf(from.binaryAddress));
    const size_t newcomer = mine == holders->second.end() ? 0 : mine->second;
    // The youngest settled row of the networks holding most of the game type goes, while they would
    // still hold more than the newcomer's holds now (so that equals never push each other out in
    // turns); the rows that have stood longest (the type's rows are in the order they came) never
    // go. One host at most makes room: a newcomer whose row needs more is refused.
    std::vector<Row>& rows = found->second;
    if (rows.size() < limits.rowsPerGameType && m_TypeBytes[table] + bytes <= limits.rowBytesPerGameType)
        return true;
    size_t at = rows.size(), most = newcomer + 1;
    for (size_t i = rows.size() / 4 * kKeptQuarters; i < rows.size(); ++i)
    {
        const size_t held = holders->second[NetworkOf(rows[i].owner.binaryAddress)];
        if (Settled(rows[i].since) && (held > most || (held == most && at != rows.size())))
        {
            most = held;
            at = i;
        }
    }
    if (at == rows.size() || rows.size() - 1 >= limits.rowsPerGameType ||
        m_TypeBytes[table] - std::min(m_TypeBytes[table], rows[at].bytes) + bytes >
            limits.rowBytesPerGameType)
        return false;
    PushedOut(rows[at].owner, "pushed out host " + std::to_string(rows[at].id) + " of " +
                                  rows[at].owner.ToString() + " from \"" + table + "\" to make room for " +
                                  from.ToString(false) + ": its network holds " + std::to_string(most) +
                                  " of the game type's rows");
    Pushed(from);
    Forget(table, at);
    return true;
}

bool MasterServer::RoomForBytes(const SystemAddress& from, size_t bytes)
{
    if (!MayPush(from))
        return false;
    const size_t newcomer = m_Networks[NetworkOf(from.binaryAddress)].rows;
    if (m_RowBytes + bytes <= limits.rowBytes)
        return true;
    // The youngest settled row of the networks holding most rows, while they would still hold more
    // than the newcomer's holds now, of any game type; never one of the rows that have stood longest. One
    // host at most makes room, as for a game type's rows.
    std::vector<uint32_t> ids;
    for (const auto& t : tables)
        for (const Row& r : t.second)
            ids.push_back(r.id);
    const uint32_t keptBelow = KeptBelow(ids);
    std::string type;
    size_t at = 0, most = 0;
    uint32_t youngest = 0;
    for (const auto& t : tables)
        for (size_t i = 0; i < t.second.size(); ++i)
        {
            const Row& r = t.second[i];
            const size_t held = m_Networks[NetworkOf(r.owner.binaryAddress)].rows;
            if (!Settled(r.since) || r.id < keptBelow || held <= newcomer + 1 || held < most ||
                (held == most && r.id < youngest))
                continue;
            most = held;
            youngest = r.id;
            type = t.first;
            at = i;
        }
    if (type.empty())
        return false;
    const Row& gone = tables[type][at];
    if (m_RowBytes - std::min(m_RowBytes, gone.bytes) + bytes > limits.rowBytes)
        return false;
    PushedOut(gone.owner, "pushed out host " + std::to_string(gone.id) + " of " + gone.owner.ToString() +
                              " from \"" + type + "\" to make room for " + from.ToString(false) +
                              ": its network holds " + std::to_string(most) + " rows");
    Pushed(from);
    Forget(type, at);
    return true;
}

void MasterServer::PushedOut(const SystemAddress& owner, const std::string& line)
{
    Tell(line);
    Message(owner, line);
}

void MasterServer::RemoveRow(const std::string& table, uint32_t row, const SystemAddress& from)
{
    auto found = tables.find(table);
    if (found == tables.end())
        return;
    const std::vector<Row>& rows = found->second;
    auto at = FindRow(rows, row);
    if (at == rows.end() || at->owner != from)
        return;
    Note(from, "hosts removed", "removed host " + std::to_string(row) + " from \"" + table + "\"");
    Forget(table, static_cast<size_t>(at - rows.begin()));
}

void MasterServer::WriteRow(BitStream& out, const std::vector<DatabaseCell>& cells)
{
    out.WriteU32(static_cast<uint32_t>(cells.size()));
    for (const DatabaseCell& c : cells)
        WriteDatabaseCell(out, c);
}

void MasterServer::Changed(const std::string& table, uint32_t owner)
{
    m_TypeChanged[table] = ++m_Changes;
    auto source = m_Sources.find(owner);
    if (source != m_Sources.end())
        source->second.changed = m_Changes;
}
} // namespace masterserver
