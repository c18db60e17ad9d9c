// Writes the master server fuzz target's seeds: the requests a registering host and a listing
// client send, in the wire layout of the game's client (a host's eight cells with its interface
// addresses), with the connection events around them and the connection tester's requests.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/MasterServerClient.h"
#include "Runtime/network/NetworkMessages.h"
#include "tests/network/fuzz/MasterServerFuzzInput.h"

namespace
{
const size_t kMaxCellText = 1024;
const char* const kCellNames[8] = {
    "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
    "Port", "Comment"};

// Copies the written bytes out, so the packet stays valid after the builder's local BitStream is
// gone.
std::vector<uint8_t> Bytes(const BitStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

// Ends the program on a packet over 255 bytes. The length field is one byte, so 256 would be
// stored as 0 and the reader would take the payload for further packet headers.
void Packet(std::vector<uint8_t>& out, int link, int flags, int seconds, const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > 255)
    {
        std::fprintf(stderr, "a %zu-byte seed packet does not fit its length byte\n", bytes.size());
        std::exit(1);
    }
    AppendFuzzPacket(out, link, flags, seconds, bytes.data(), bytes.size());
}

// Builds a local event: its payload is just the message id. Seconds must stay within 0 to 15, as
// they share the header byte. Link 1 with 15 seconds gives 1 | 4 | 15 << 4 = 0xF5, while 16
// seconds would shift out of the byte and become 0.
void Event(std::vector<uint8_t>& out, int link, uint8_t id, int seconds = 0)
{
    Packet(out, link, kFuzzLocal, seconds, {id});
}

// Builds the request that adds or updates a host's row. A negative identifier means the host has
// no row yet. The cells must be added in the order of kCellNames, with the address cell between
// the password flag and the port.
std::vector<uint8_t> Row(const std::string& gameType, int identifier, const std::string& name,
                         const std::vector<std::string>& addresses, int players, const std::string& comment)
{
    std::vector<DatabaseCell> cells = {NumericCell(kCellNames[0], 0), TextCell(kCellNames[1], name),
                                       NumericCell(kCellNames[2], players), NumericCell(kCellNames[3], 8),
                                       NumericCell(kCellNames[4], 0)};
    DatabaseCell ip;
    ip.name = kCellNames[5];
    ip.type = kCellBinary;
    for (const std::string& a : addresses)
    {
        // The zeroed buffer and the limit of one byte less than the field keep the text
        // terminated, and a longer address is cut. Because the fields have a fixed size, two
        // addresses take exactly two times kInterfaceAddressSize bytes in the cell.
        char field[kInterfaceAddressSize] = {};
        std::memcpy(field, a.data(), std::min(a.size(), size_t(kInterfaceAddressSize - 1)));
        ip.binary.insert(ip.binary.end(), field, field + kInterfaceAddressSize);
    }
    cells.push_back(ip);
    cells.push_back(NumericCell(kCellNames[6], 25000));
    cells.push_back(TextCell(kCellNames[7], comment));
    BitStream s;
    s.WriteU8(kIDDatabaseUpdateRow);
    EncodeString(gameType, kMaxCellText, s);
    // One bit tells whether an identifier follows. For -1 a zero bit is written and the cell count
    // comes next; for 1 a set bit is followed by 32 bits. What follows is therefore not
    // byte-aligned.
    s.WriteBit(identifier >= 0);
    if (identifier >= 0)
        s.WriteU32(uint32_t(identifier));
    s.WriteU8(uint8_t(cells.size()));
    for (const DatabaseCell& cell : cells)
    {
        EncodeString(cell.name, kMaxCellText, s);
        WriteDatabaseCell(s, cell);
    }
    return Bytes(s);
}

std::vector<uint8_t> Query(const std::string& gameType)
{
    BitStream s;
    s.WriteU8(kIDDatabaseQueryTable);
    EncodeString(gameType, kMaxCellText, s);
    return Bytes(s);
}

// Unlike Row, writes the identifier with no presence bit, since a removal has to name a row.
std::vector<uint8_t> Remove(const std::string& gameType, uint32_t identifier)
{
    BitStream s;
    s.WriteU8(kIDDatabaseRemoveRow);
    EncodeString(gameType, kMaxCellText, s);
    s.WriteU32(identifier);
    return Bytes(s);
}

bool Write(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failing close counts as a failure because
    // buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;

    // A host registers, updates its row, a client lists the game type, the host leaves.
    std::vector<uint8_t> session;
    Event(session, 2, kIDNewIncomingConnection);
    Packet(session, 2, 0, 0, Row("shooter", -1, "Friday game", {"192.168.1.7", "10.0.0.4"}, 1, "come in"));
    // The seed is fixed bytes and cannot take an identifier from a reply, so the update and the
    // removal below both name 1 outright.
    Packet(session, 2, 0, 1, Row("shooter", 1, "Friday game", {"192.168.1.7", "10.0.0.4"}, 2, "come in"));
    Event(session, 3, kIDNewIncomingConnection);
    Packet(session, 3, 0, 0, Query("shooter"));
    // No row of this type exists in the session, so this query covers the empty listing.
    Packet(session, 3, 0, 0, Query("racer"));
    Packet(session, 2, 0, 2, Remove("shooter", 1));
    Event(session, 2, kIDDisconnectionNotification);
    // Write stands before ok, so a seed that failed earlier does not stop the later ones from
    // being written.
    ok = Write(folder, "host-session", session) && ok;

    // Two hosts of two game types on the server's machine, one lost without a goodbye.
    std::vector<uint8_t> two;
    Event(two, 0, kIDNewIncomingConnection);
    Event(two, 1, kIDNewIncomingConnection);
    Packet(two, 0, 0, 0, Row("shooter", -1, "Loop A", {"127.0.0.1"}, 1, ""));
    Packet(two, 1, 0, 0, Row("racer", -1, "Loop B", {"127.0.0.1", "8.8.8.8"}, 3, "public claim"));
    Packet(two, 3, 0, 0, Query("racer"));
    // The loss comes 15 seconds after the first query, the most one packet can hold, and the
    // second query another 15 seconds later, so 30 seconds lie between the two listings.
    Event(two, 1, kIDConnectionLost, 15);
    Packet(two, 3, 0, 15, Query("racer"));
    ok = Write(folder, "two-hosts", two) && ok;

    // The connection tester: a NAT test and a connection test of a port.
    std::vector<uint8_t> tests;
    Packet(tests, 3, kFuzzTester, 0, {uint8_t(kIDNatTypeDetectionRequest)});
    BitStream request;
    request.WriteU8(kNetMsgTesterRequest);
    request.WriteI32(25000);
    Packet(tests, 3, kFuzzTester, 0, Bytes(request));
    ok = Write(folder, "connection-tests", tests) && ok;

    if (!ok)
        std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
