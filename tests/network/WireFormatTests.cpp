// The network wire layer: bit-stream layout, compact view ids, packet identifiers, the client-init
// message read from untrusted bytes, and the text coder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/NetworkMessages.h"
#include "Runtime/network/NetworkViewID.h"

namespace
{
// Spells the stream in the order it is sent, highest bit of each byte first: bit 9 is byte 1 under
// mask 0x40. It stops at the last used bit, so padding in the final byte does not appear.
std::string Bits(const BitStream& stream)
{
    std::string bits;
    for (size_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        bits += (stream.GetData()[i / 8] & (0x80u >> (i % 8))) ? '1' : '0';
    return bits;
}
} // namespace

TEST(BitStreamLayout, TypedValuesAreBigEndianAndRawIsLowByteFirst)
{
    BitStream stream;
    // The single leading bit pushes everything after it off the byte boundary, so the layout is
    // tested across bytes.
    stream.WriteBit(true);
    stream.WriteU16(0x0102);
    stream.WriteRaw(0x2ABC, 14); // low byte 0xBC whole, then the low 6 bits of 0x2A
    EXPECT_EQ(Bits(stream), "1"
                            "0000000100000010"
                            "10111100"
                            "101010");

    BitStream be;
    be.WriteI32(-2);
    be.WriteF32(1.0f);
    // -2 is FFFFFFFE in two's complement and 1.0f is 3F800000 as an IEEE float, both with the high
    // byte first.
    const uint8_t expected[] = {0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00};
    ASSERT_EQ(be.GetNumberOfBytesUsed(), sizeof expected);
    EXPECT_EQ(std::memcmp(be.GetData(), expected, sizeof expected), 0);

    bool bit = false;
    uint16_t u16 = 0;
    uint32_t raw = 0;
    // Reads must follow the order and widths of the writes, since the stream carries no type
    // marks; the raw value has to be asked for with the same 14 bits.
    ASSERT_TRUE(stream.ReadBit(bit) && stream.ReadU16(u16) && stream.ReadRaw(raw, 14));
    EXPECT_TRUE(bit);
    EXPECT_EQ(u16, 0x0102);
    EXPECT_EQ(raw, 0x2ABCu);
}

TEST(BitStreamLayout, ReadsPastTheEndFailAndKeepThePosition)
{
    const uint8_t bytes[] = {0xAB, 0xCD, 0xEF};
    BitStream stream(bytes, sizeof bytes);
    // A value other than 0 shows that a failed read leaves the caller's variable alone.
    uint32_t value = 7;
    EXPECT_FALSE(stream.ReadU32(value));
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(stream.GetReadOffset(), 0u);
    uint8_t out[4];
    EXPECT_FALSE(stream.ReadBytes(out, 4));
    // Three bytes hold 24 bits, so skipping 25 is one too many and must not skip part of them.
    EXPECT_FALSE(stream.IgnoreBits(25));
    uint16_t u16 = 0;
    // Succeeds with the first two bytes only because none of the three failed calls above moved
    // the read position.
    EXPECT_TRUE(stream.ReadU16(u16));
    EXPECT_EQ(u16, 0xABCD);
}

// Bytes and streams copied whole at every bit offset lay down, and read back, the same bits as a
// bit at a time; the bits around them stay as they were.
TEST(BitStreamLayout, BytesAndStreamsAtEveryBitOffsetMatchBitByBit)
{
    // 73 is odd, so the 37 values all differ modulo 256 (0xA5, 0xEE, ...), and a byte copied from
    // the wrong place shows up.
    std::vector<uint8_t> bytes(37);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 73 + 0xA5);
    for (int lead = 0; lead < 8; ++lead)
        for (int tail = 0; tail < 8; ++tail)
        {
            SCOPED_TRACE("lead " + std::to_string(lead) + " tail " + std::to_string(tail));
            // The same bits are laid down three ways: one byte at a time as the reference, as a
            // block of bytes, and as a whole stream. The lead of 0 to 7 bits sets the offset in
            // the byte at which the copy starts, the tail the offset at which it ends.
            BitStream expected, viaBytes, viaStream, inner;
            for (BitStream* s : {&expected, &viaBytes, &viaStream})
                s->WriteBits(0x5B, lead);
            for (uint8_t b : bytes)
                expected.WriteBits(b, 8);
            expected.WriteBits(0x2D, tail);
            // A closing 1 after the tail reveals a copy that ends a bit early or late, or that
            // spills into the bits behind it.
            expected.WriteBits(1, 1);
            viaBytes.WriteBytes(bytes.data(), bytes.size());
            viaBytes.WriteBits(0x2D, tail);
            viaBytes.WriteBits(1, 1);
            for (uint8_t b : bytes)
                inner.WriteBits(b, 8);
            inner.WriteBits(0x2D, tail);
            // The inner stream carries the bytes and the tail, 296 bits plus 0 to 7, so its last
            // byte is mostly only partly used.
            viaStream.WriteStream(inner);
            viaStream.WriteBits(1, 1);
            for (BitStream* s : {&viaBytes, &viaStream})
            {
                ASSERT_EQ(expected.GetNumberOfBitsUsed(), s->GetNumberOfBitsUsed());
                // Whole bytes are compared, so the unused bits of the last byte must match too.
                EXPECT_EQ(0, std::memcmp(expected.GetData(), s->GetData(), expected.GetNumberOfBytesUsed()));
            }
            uint64_t head = 0, last = 0;
            std::vector<uint8_t> back(bytes.size());
            ASSERT_TRUE(viaBytes.ReadBits(head, lead));
            ASSERT_TRUE(viaBytes.ReadBytes(back.data(), back.size()));
            EXPECT_EQ(bytes, back);
            BitStream rest;
            // What is left is the tail and the closing 1, hence tail + 1 bits.
            ASSERT_TRUE(viaBytes.ReadStream(rest, size_t(tail) + 1));
            EXPECT_EQ(0u, viaBytes.GetNumberOfUnreadBits());
            ASSERT_TRUE(rest.ReadBits(last, tail + 1));
            // Only the low bits of the value were written. With a tail of 3, 0x2D & 7 is 5, and
            // the closing 1 appended gives 5 * 2 + 1 = 11.
            EXPECT_EQ(((0x2Du & ((1u << tail) - 1)) << 1) | 1u, last);
            viaStream.ResetReadPointer();
            viaStream.IgnoreBits(size_t(lead));
            BitStream copied;
            // Asking for one bit more than is left must fail without moving the position, or the
            // read that follows would start in the wrong place.
            EXPECT_FALSE(viaStream.ReadStream(copied, viaStream.GetNumberOfUnreadBits() + 1));
            ASSERT_TRUE(viaStream.ReadStream(copied, bytes.size() * 8 + size_t(tail)));
            EXPECT_EQ(inner.GetNumberOfBitsUsed(), copied.GetNumberOfBitsUsed());
            EXPECT_EQ(0, std::memcmp(inner.GetData(), copied.GetData(), inner.GetNumberOfBytesUsed()));
        }
}

TEST(CompactViewID, WrittenBitsAndSizes)
{
    struct Case
    {
        NetworkViewID id;
        const char* bits;
    };
    // A first bit of 0 marks the 16-bit form and 1 a wider one. Short: a type bit, then a 4-bit
    // prefix and 10-bit id for a scene, or 14 bits of allocated id. After 10 comes the 32-bit
    // form: a type bit, then a 15-bit prefix and 14-bit id, or 29 bits of allocated id. The cases
    // sit on the edges: a prefix of 16, a scene id of 1024 or an allocated id of 16384 no longer
    // fits the short form. Numbers go low byte first, so 1024 ends in 000100.
    const Case cases[] = {
        {NetworkViewID::Scene(15, 1023), "00"
                                         "1111"
                                         "11111111"
                                         "11"},
        {NetworkViewID::Scene(15, 1024), "100"
                                         "00001111"
                                         "0000000"
                                         "00000000"
                                         "000100"},
        {NetworkViewID::Scene(16, 5), "100"
                                      "00010000"
                                      "0000000"
                                      "00000101"
                                      "000000"},
        {NetworkViewID::Allocated(16383), "01"
                                          "11111111"
                                          "111111"},
        {NetworkViewID::Allocated(16384), "101"
                                          "00000000"
                                          "01000000"
                                          "00000000"
                                          "00000"},
        {NetworkViewID::Allocated(1), "01"
                                      "00000001"
                                      "000000"},
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        ASSERT_TRUE(WriteViewID(stream, c.id));
        EXPECT_EQ(Bits(stream), c.bits) << c.id.id;
        NetworkViewID back;
        // The reader picks the form from the leading bits alone; no length is passed to it.
        EXPECT_TRUE(ReadViewID(stream, back));
        EXPECT_EQ(back, c.id) << c.id.id;
    }
}

TEST(CompactViewID, IdsWithoutACompactFormAreRefused)
{
    // Each id is just one past a limit: the allocated id, the scene id and the scene prefix.
    const NetworkViewID refused[] = {NetworkViewID::Allocated(kMaxAllocatedViewID + 1),
                                     NetworkViewID::Scene(0, kMaxSceneViewID + 1),
                                     NetworkViewID::Scene(kMaxSceneViewPrefix + 1, 1)};
    for (const NetworkViewID& id : refused)
    {
        BitStream stream;
        EXPECT_FALSE(IsEncodableViewID(id));
        EXPECT_FALSE(WriteViewID(stream, id));
        // The refusal comes before the first bit is written, so a message under construction is
        // not left with half an id in it.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
    // The limits themselves are still encodable.
    EXPECT_TRUE(IsEncodableViewID(NetworkViewID::Allocated(kMaxAllocatedViewID)));
    EXPECT_TRUE(IsEncodableViewID(NetworkViewID::Scene(kMaxSceneViewPrefix, kMaxSceneViewID)));
}

TEST(CompactViewID, ShortAndWideReads)
{
    // 15 bits: too short for any form.
    BitStream shortStream;
    shortStream.WriteBits(0b010000000000001, 15);
    // Starts as a real id so that the check below can see it being reset: a failed read does not
    // leave the old id in place.
    NetworkViewID id = NetworkViewID::Allocated(9);
    EXPECT_FALSE(ReadViewID(shortStream, id));
    EXPECT_EQ(id, NetworkViewID::Unassigned());

    // A 32-bit announcement with only 16 bits in the stream.
    BitStream cut;
    // The bits open with 101, the 32-bit allocated form, so the 16 bits present would be enough
    // for a short id but not for this one.
    cut.WriteBits(0b1010000000000000, 16);
    EXPECT_FALSE(ReadViewID(cut, id));
    EXPECT_EQ(id, NetworkViewID::Unassigned());

    // The 64-bit form reads as id 0 of the announced type and consumes its 64 bits.
    BitStream wide;
    wide.WriteBits(0b111, 3);
    // The payload is all ones, yet the id comes out as 0: these 61 bits are skipped, not
    // interpreted. The third leading bit is the type, here allocated.
    wide.WriteBits(~0ull, 61);
    wide.WriteU8(0x5A);
    ASSERT_TRUE(ReadViewID(wide, id));
    EXPECT_EQ(id, NetworkViewID::Allocated(0));
    uint8_t after = 0;
    EXPECT_TRUE(wide.ReadU8(after));
    // The marker byte reads back only if exactly 3 + 61 bits were consumed.
    EXPECT_EQ(after, 0x5A);
}

TEST(NetworkPacket, IdentifierFollowsATimestamp)
{
    // A leading 27 announces a timestamp of eight bytes, so the real identifier stands at index 9.
    const uint8_t stamped[] = {27, 0, 0, 0, 0, 0, 0, 1, 2, 127, 0x40};
    const uint8_t onlyStamp[] = {27, 0, 0, 0, 0, 0, 0, 1, 2};
    const uint8_t plain[] = {131, 0, 0, 0, 1};
    EXPECT_EQ(PacketIdentifier(stamped, sizeof stamped), 127);
    // Ten bytes are the fewest that reach past the timestamp. With nine there is nothing behind it
    // and 27 itself is the answer; with none the answer is -1, which no byte can be.
    EXPECT_EQ(PacketIdentifier(stamped, 10), 127);
    EXPECT_EQ(PacketIdentifier(onlyStamp, sizeof onlyStamp), 27);
    EXPECT_EQ(PacketIdentifier(plain, sizeof plain), 131);
    EXPECT_EQ(PacketIdentifier(plain, 0), -1);
}

TEST(ClientInit, BatchCountsAndRoundTrip)
{
    // The count rounds up, so 101 views in batches of 50 need a third batch, and there is one
    // batch even for no views at all.
    EXPECT_EQ(ClientInitBatchCount(100, 50), 2u);
    EXPECT_EQ(ClientInitBatchCount(101, 50), 3u);
    EXPECT_EQ(ClientInitBatchCount(0, 50), 1u);

    ClientInitMessage sent;
    sent.clientPlayer = 1;
    sent.batchSize = 50;
    sent.batches = {1, 2};
    BitStream stream;
    WriteClientInit(stream, sent);
    // 29 bytes: the identifier, five 32-bit fields with the batch count as the last, and two
    // batches of 4 bytes.
    EXPECT_EQ(stream.GetNumberOfBytesUsed(), 1u + 5 * 4 + 2 * 4);
    uint8_t id = 0;
    // The identifier is taken off first; ReadClientInit starts at the field behind it.
    ASSERT_TRUE(stream.ReadU8(id));
    EXPECT_EQ(id, kNetMsgClientInit);
    ClientInitMessage read;
    ASSERT_TRUE(ReadClientInit(stream, read));
    EXPECT_EQ(read.clientPlayer, 1);
    EXPECT_EQ(read.batchSize, 50u);
    EXPECT_EQ(read.batches, sent.batches);
}

TEST(ClientInit, HostileCountsAreRefusedBeforeAllocating)
{
    struct Case
    {
        uint32_t batchSize;
        uint32_t count;
        int batchesPresent;
        bool accepted;
    };
    // The count has to be held against the bits left in the stream before it sizes anything:
    // 0xFFFFFFFF batches of 4 bytes would be about 16 GB, asked for by a message of 28 bytes.
    const Case cases[] = {
        {50, 2, 2, true},
        {0, 2, 2, false},            // batch size 0 would divide by zero later
        {50, 0xFFFFFFFFu, 2, false}, // a count far beyond the bytes sent
        {50, 3, 2, false},           // one batch short
    };
    for (const Case& c : cases)
    {
        // Built by hand without the identifier byte, since the reader expects that to be gone
        // already.
        BitStream stream;
        stream.WriteI32(1);
        stream.WriteI32(0);
        stream.WriteI32(1);
        stream.WriteU32(c.batchSize);
        stream.WriteU32(c.count);
        for (int i = 0; i < c.batchesPresent; ++i)
            stream.WriteU32(static_cast<uint32_t>(i));
        ClientInitMessage read;
        EXPECT_EQ(ReadClientInit(stream, read), c.accepted) << c.batchSize << " " << c.count;
        if (!c.accepted)
        {
            // A refused message leaves no batches behind, not even those that were present in the
            // stream.
            EXPECT_TRUE(read.batches.empty());
        }
    }
}

TEST(StringCoder, RoundTripsAndRejectsDamagedInput)
{
    // Holds every byte value, including 0 and those above 127, so neither a terminator nor a
    // signed char may upset the coder.
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string texts[] = {"", "__RPCNetworkInstantiate", "Hello, World! 123", all};
    for (const std::string& text : texts)
    {
        BitStream stream;
        EncodeString(text, kStringCompressorMaxCharacters, stream);
        // The marker behind the text shows that decoding takes exactly the bits that encoding
        // wrote; the empty text must consume its header as well.
        stream.WriteU8(0x77);
        // Not empty, so that decoding the empty text has to clear it.
        std::string back = "x";
        ASSERT_TRUE(DecodeString(back, kStringCompressorMaxCharacters, stream));
        EXPECT_EQ(back, text);
        uint8_t tail = 0;
        EXPECT_TRUE(stream.ReadU8(tail));
        EXPECT_EQ(tail, 0x77);
    }
    // Lower-case text is shorter than its bytes.
    BitStream words;
    EncodeString("the rain in spain", kStringCompressorMaxCharacters, words);
    // 48 bits are the header, a 16-bit character count and a 32-bit bit count; 17 characters at 8
    // bits would make 184 in all.
    EXPECT_LT(words.GetNumberOfBitsUsed(), 48u + 17 * 8);

    // Cut short, over the limit, or announcing more characters than the bits hold.
    BitStream cut;
    EncodeString("a longer text here", kStringCompressorMaxCharacters, cut);
    // The header survives and still announces the full number of coded bits, two bytes more than
    // the stream now has.
    BitStream truncated(cut.GetData(), cut.GetNumberOfBytesUsed() - 2);
    std::string out = "x";
    EXPECT_FALSE(DecodeString(out, kStringCompressorMaxCharacters, truncated));
    EXPECT_EQ(out, "");
    BitStream limited(cut.GetData(), cut.GetNumberOfBytesUsed());
    // The text has 18 characters, over the limit of 4 that this reader sets, although the stream
    // itself is whole.
    EXPECT_FALSE(DecodeString(out, 4, limited));
    BitStream lying;
    lying.WriteU16(4000);
    lying.WriteU32(8);
    lying.WriteU8(0);
    EXPECT_FALSE(DecodeString(out, kStringCompressorMaxCharacters, lying));
    // The refused text is still consumed, 48 header bits and the 8 announced ones, so the stream
    // stands behind it.
    EXPECT_EQ(lying.GetNumberOfUnreadBits(), 0u);
}

namespace
{
// Includes a partly used last byte, so unused low bits appear as they lie in the buffer.
std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

SystemAddress Address(const char* dotted, uint16_t port)
{
    SystemAddress a;
    // A gtest ASSERT returns without a value and cannot be used in a function that returns an
    // address, hence EXPECT.
    EXPECT_TRUE(SystemAddress::FromText(dotted, port, a));
    return a;
}
} // namespace

TEST(ProxyFraming, AddressesAndRelayMessages)
{
    const SystemAddress server = Address("127.0.0.2", 0x1234);

    // The address goes inverted, raw in its memory order, then the port.
    BitStream address;
    WriteAddress(address, server);
    EXPECT_EQ(Bytes(address), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFD, 0x12, 0x34}));
    SystemAddress back;
    ASSERT_TRUE(ReadAddress(address, back));
    EXPECT_EQ(back, server);
    EXPECT_FALSE(ReadAddress(address, back)); // nothing left

    // The proxy's client init never carries the server password.
    BitStream init;
    WriteProxyClientInit(init, server, true);
    // Compared bit by bit, as the two flags shift the final number off the byte boundary.
    EXPECT_EQ(Bits(init), Bits(
                              [&]
                              {
                                  BitStream e;
                                  e.WriteU8(132);
                                  e.WriteI32(1);
                                  WriteAddress(e, server);
                                  e.WriteBit(false); // no password
                                  e.WriteBit(true);  // NAT
                                  e.WriteI32(1);
                                  return e;
                              }()));

    BitStream serverInit;
    WriteProxyServerInit(serverInit);
    EXPECT_EQ(Bytes(serverInit), (std::vector<uint8_t>{136, 0, 0, 0, 1}));

    BitStream inner;
    inner.WriteU8(129);
    inner.WriteBit(true);
    BitStream toClient;
    WriteToClientViaProxy(toClient, server, inner);
    // Seven bytes of wrapping, the identifier and six bytes of address and port, keep the inner
    // message on a byte boundary. Its 9 bits then appear as 129 and a byte with only the top bit
    // set.
    EXPECT_EQ(Bytes(toClient), (std::vector<uint8_t>{134, 0x80, 0xFF, 0xFF, 0xFD, 0x12, 0x34, 129, 0x80}));

    // A relayed client's message: the identifier at byte 7, or 16 after a timestamp.
    struct Case
    {
        std::vector<uint8_t> bytes;
        int id;
    };
    // The 27 stands at byte 7, its eight timestamp bytes fill 8 to 15, and the identifier follows
    // at 16.
    std::vector<uint8_t> stamped = {135, 1, 2, 3, 4, 5, 6, 27, 0, 0, 0, 0, 0, 0, 0, 9, 127, 0};
    // Unlike PacketIdentifier, a timestamp with nothing behind it yields -1 here and not 27.
    const Case cases[] = {
        {{135, 1, 2, 3, 4, 5, 6, 131, 0}, 131},
        {stamped, 127},
        {{135, 1, 2, 3, 4, 5, 6}, -1},
        {{135, 1, 2, 3, 4, 5, 6, 27, 0, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelayedIdentifier(c.bytes.data(), c.bytes.size()), c.id) << c.bytes.size();
}

TEST(EngineMessages, RemoveRPCsAndTesterLayouts)
{
    BitStream remove;
    // A negative player and a mask with its highest and lowest bits set show that sign and full
    // width survive the trip.
    ASSERT_TRUE(WriteRemoveRPCs(remove, -1, NetworkViewID::Allocated(5), 0x80000001u));
    uint8_t id = 0;
    int32_t player = 0;
    NetworkViewID view;
    uint32_t mask = 0;
    ASSERT_TRUE(remove.ReadU8(id) && ReadRemoveRPCs(remove, player, view, mask));
    EXPECT_EQ(id, 130);
    EXPECT_EQ(player, -1);
    EXPECT_EQ(view, NetworkViewID::Allocated(5));
    EXPECT_EQ(mask, 0x80000001u);
    BitStream refused;
    EXPECT_FALSE(WriteRemoveRPCs(refused, 0, NetworkViewID::Allocated(kMaxAllocatedViewID + 1), 1));
    // Not even the identifier byte is written when the view id has no compact form.
    EXPECT_EQ(refused.GetNumberOfBitsUsed(), 0u);

    BitStream tester, blocked;
    WriteTesterRequest(tester, 25000);
    WriteTesterPortBlocked(blocked);
    // 25000 is 0x61A8, sent as a 32-bit number with the high byte first.
    EXPECT_EQ(Bytes(tester), (std::vector<uint8_t>{253, 0, 0, 0x61, 0xA8}));
    EXPECT_EQ(Bytes(blocked), (std::vector<uint8_t>{254}));
}

TEST(EngineMessages, InstantiatePayloadAndHostileCounts)
{
    InstantiateMessage sent;
    sent.group = 3;
    sent.guid[0] = 0xDEADBEEF;
    sent.componentIndex = 2;
    sent.position[1] = 4.5f;
    // 1 fits the 16-bit form and 20000, above 16383, needs the 32-bit one, so the ids differ in
    // width within one message.
    sent.viewIDs = {NetworkViewID::Allocated(1), NetworkViewID::Allocated(20000)};
    BitStream stream;
    ASSERT_TRUE(WriteInstantiate(stream, sent));
    // i32 group, 4 words, u8 index, 7 floats, i32 count, 16 + 32 bits of ids.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u + 128 + 8 + 224 + 32 + 16 + 32);
    InstantiateMessage got;
    ASSERT_TRUE(ReadInstantiate(stream, got));
    EXPECT_EQ(got.group, 3);
    EXPECT_EQ(got.guid[0], 0xDEADBEEFu);
    EXPECT_EQ(got.componentIndex, 2);
    EXPECT_EQ(got.position[1], 4.5f);
    // Never set above: the default rotation already has 1 as its last component and travels like
    // any other value.
    EXPECT_EQ(got.rotation[3], 1.0f);
    EXPECT_EQ(got.viewIDs, sent.viewIDs);

    // A count that the remaining bits cannot hold is refused, as is a negative one.
    for (int32_t count : {3, -1, 0x7FFFFFFF})
    {
        BitStream hostile;
        InstantiateMessage header;
        // A default message has no ids, so it ends in its 32-bit count and takes 53 whole bytes.
        // Dropping the last 4 removes just that count, and a false one can take its place.
        ASSERT_TRUE(WriteInstantiate(hostile, header));
        BitStream patched;
        patched.WriteBytes(hostile.GetData(), hostile.GetNumberOfBytesUsed() - 4);
        patched.WriteI32(count);
        patched.WriteBits(0x4001, 16); // one id
        patched.WriteBits(0x4002, 16); // and another
        InstantiateMessage read;
        // The 32 bits left hold two ids at most, as the shortest form takes 16; a count of 3 is
        // the smallest that must fail.
        EXPECT_FALSE(ReadInstantiate(patched, read)) << count;
        EXPECT_TRUE(read.viewIDs.empty()) << count;
    }
}
