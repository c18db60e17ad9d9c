// Packets from the links of a master server and a connection tester: what the server keeps must
// stay within its limits (links, rows per link, address and game type, game types, connect-backs
// under way), every row must publish its link's address first and write out as cells that read
// back the same.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Host/peerkit/BitStream.h"
#include "Runtime/network/LocalAddress.h"
#include "Tools/masterserver/MasterServerService.h"
#include "tests/network/fuzz/MasterServerFuzzInput.h"

namespace
{
// Aborting is what makes the fuzzer stop and keep the input; a return value would not be taken as
// a failure.
void Fail(const char* what)
{
    std::fprintf(stderr, "master server: %s\n", what);
    std::abort();
}

// Links within the limits of each address and of all.
void Check(const masterserver::Service& service, const masterserver::Service::LinkLimits& limits)
{
    if (service.LinkCount() > limits.links)
        Fail("more links than the limit");
    for (const char* address : kFuzzLinkAddresses)
    {
        SystemAddress a;
        // Port 0 will do, as links are counted by the binary address alone. The result goes
        // unchecked because the entry point has already read the same texts and fails if one is
        // bad.
        SystemAddress::FromText(address, 0, a);
        if (service.LinksOf(a.binaryAddress) > limits.linksPerAddress)
            Fail("an address holds more links than the limit");
    }
}

void Check(const masterserver::ConnectionTester& tester)
{
    // Calls the two-argument overload above: the tester is passed as the service and its limits as
    // the link limits.
    Check(tester, tester.limits);
    // One connect-back under way per address.
    if (tester.Dialling() > 3)
        Fail("more connect-backs under way than addresses");
}

void Check(const masterserver::MasterServer& master)
{
    Check(master, master.limits);
    if (master.tables.size() > master.limits.gameTypes)
        Fail("more game types than the limit");
    // These three live outside the loop over game types: identifiers must be unique across all of
    // them, and a link or address spends one allowance over all game types together.
    std::set<uint32_t> ids;
    std::map<SystemAddress, size_t> perLink;
    std::map<uint32_t, size_t> perAddress;
    for (const auto& table : master.tables)
    {
        if (table.second.empty())
            Fail("a game type without rows is kept");
        if (table.second.size() > master.limits.rowsPerGameType)
            Fail("a game type holds more rows than the limit");
        for (const masterserver::MasterServer::Row& row : table.second)
        {
            if (!ids.insert(row.id).second)
                Fail("two rows share an identifier");
            // A missing key starts at 0, so the first row of a link counts as 1.
            if (++perLink[row.owner] > master.limits.rowsPerLink)
                Fail("a link holds more rows than the limit");
            if (++perAddress[row.owner.binaryAddress] > master.limits.rowsPerAddress)
                Fail("an address holds more rows than the limit");
            if (row.cells.size() > size_t(kMaxDatabaseCells))
                Fail("a row holds more cells than a request may carry");
            // Only rows whose sixth cell exists and is binary are checked here; other rows pass
            // without it.
            if (row.cells.size() > 5 && row.cells[5].type == kCellBinary)
            {
                const std::vector<uint8_t>& published = row.cells[5].binary;
                const std::string link = row.owner.ToString(false);
                // An empty cell passes the remainder test, as 0 divides evenly, so the length is
                // tested as well, and before the first slot is read. strnlen keeps the text within
                // that slot even if no zero byte ends it.
                if (published.size() % kInterfaceAddressSize != 0 ||
                    published.size() < kInterfaceAddressSize ||
                    std::string(reinterpret_cast<const char*>(published.data()),
                                strnlen(reinterpret_cast<const char*>(published.data()),
                                        kInterfaceAddressSize)) != link)
                    Fail("a row does not publish its link's address first");
            }
            BitStream out;
            masterserver::MasterServer::WriteRow(out, row.cells);
            // The reader gets only the bytes of the written row, so a row that claims more cells
            // than it wrote fails to read.
            BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
            uint32_t count = 0;
            if (!in.ReadU32(count) || count != row.cells.size())
                Fail("a written row does not read back");
            for (const DatabaseCell& cell : row.cells)
            {
                DatabaseCell read;
                // NaN is unequal to itself, so a plain comparison would reject a NaN cell that
                // came back correctly; the last test lets it through.
                if (!ReadDatabaseCell(in, read) || read.type != cell.type || read.text != cell.text ||
                    read.binary != cell.binary || !(read.number == cell.number || read.number != read.number))
                    Fail("a written cell does not read back");
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SystemAddress s_Links[4];
    // A static initialiser runs once per process, so the addresses are parsed on the first input
    // only. The servers below are new for each input, which keeps a failing input repeatable by
    // itself.
    static const bool s_Ready = []
    {
        for (int i = 0; i < 4; ++i)
            if (!SystemAddress::FromText(kFuzzLinkAddresses[i], kFuzzLinkPorts[i], s_Links[i]))
                Fail("a link address does not read");
        return true;
    }();
    (void)s_Ready;
    // No socket: replies are made and dropped.
    masterserver::MasterServer master("no socket");
    // Limits this low are reached by short inputs. They also bite separately: two links on one
    // address could hold 3 + 3 = 6 rows, but the address allows 5.
    master.limits.rowsPerLink = 3;
    master.limits.rowsPerGameType = 4;
    master.limits.gameTypes = 3;
    master.limits.rowsPerAddress = 5;
    master.limits.idleLinkMs = 20000;
    masterserver::ConnectionTester tester("no socket");
    tester.portBlocked = true;
    uint64_t now = 0;
    size_t at = 0;
    // Each packet is a header byte, a length byte and its payload; a single byte left at the end
    // is ignored.
    while (at + 2 <= size)
    {
        const uint8_t header = data[at];
        // Clamped to what is left, so a length of 200 with 10 bytes remaining gives a packet of 10
        // and the loop ends after it.
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        PeerPacket packet;
        packet.data.assign(data + at + 2, data + at + 2 + length);
        // The masked value indexes four links, so the mask must not let through more than 3.
        packet.sender = s_Links[header & kFuzzLinkMask];
        packet.local = (header & kFuzzLocal) != 0;
        at += 2 + length;
        // Time comes from the input and only moves forward, in whole seconds taken from the
        // header's upper bits. Links can thus pass the 20000 ms idle limit without any waiting.
        now += uint64_t(header >> kFuzzSecondsShift) * 1000;
        if (header & kFuzzTester)
            tester.Handle(packet, now);
        else
            master.Handle(packet, now);
        // Both servers see the time pass, though only one of them got the packet.
        master.CloseIdleLinks(now);
        tester.CloseIdleLinks(now);
        // Checking after each packet, not just at the end, ties a broken limit to the packet that
        // broke it.
        Check(master);
        Check(tester);
    }
    return 0;
}
