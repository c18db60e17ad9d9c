// State packing with and without a state copy: change bits, stored copies and failed reads.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/StatePacker.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
std::vector<uint8_t> Bytes(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<uint8_t> Bytes(float value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}
} // namespace

TEST(StatePacker, DeltaIntUnchangedCostsOneBit)
{
    const std::vector<uint8_t> old = Bytes(int32_t(42));
    BitStream stream;
    std::vector<uint8_t> fresh;
    StatePacker writer(stream, &fresh, old.data(), old.size(), false);
    int32_t value = 42;
    writer.Serialize(value);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
    EXPECT_FALSE(writer.HasChanged());
    EXPECT_EQ(fresh, old);

    value = 43;
    BitStream changed;
    std::vector<uint8_t> fresh2;
    StatePacker writer2(changed, &fresh2, old.data(), old.size(), false);
    writer2.Serialize(value);
    EXPECT_EQ(changed.GetNumberOfBitsUsed(), 33u);
    EXPECT_TRUE(writer2.HasChanged());
    EXPECT_EQ(fresh2, Bytes(int32_t(43)));

    // The reader rebuilds the same copy.
    std::vector<uint8_t> readState;
    StatePacker reader(changed, &readState, old.data(), old.size(), true);
    int32_t got = 0;
    reader.Serialize(got);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(got, 43);
    EXPECT_EQ(readState, fresh2);
}

TEST(StatePacker, FloatMaxDeltaBoundary)
{
    struct Case
    {
        float value;
        bool sent;
        float stored;
    };
    const std::vector<uint8_t> old = Bytes(1.0f);
    const Case cases[] = {
        {1.5f, true, 1.5f},   // moved by exactly the maximum delta
        {1.49f, false, 1.0f}, // a little less: the copy keeps the old value
        {0.5f, true, 0.5f},
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        std::vector<uint8_t> fresh;
        StatePacker writer(stream, &fresh, old.data(), old.size(), false);
        float value = c.value;
        writer.Serialize(value, 0.5f);
        bool bit = false;
        ASSERT_TRUE(stream.ReadBit(bit));
        EXPECT_EQ(bit, c.sent) << c.value;
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.sent ? 33u : 1u);
        EXPECT_EQ(fresh, Bytes(c.stored)) << c.value;
        EXPECT_EQ(writer.HasChanged(), c.sent);
    }
}

TEST(StatePacker, BoolCostsOneBitInEveryMode)
{
    const uint8_t oldTrue[] = {1};
    for (int mode = 0; mode < 3; ++mode)
    {
        BitStream stream;
        std::vector<uint8_t> fresh;
        bool value = true;
        if (mode == 0)
        {
            StatePacker plain(stream, false);
            plain.Serialize(value);
            EXPECT_TRUE(plain.HasChanged());
        }
        else
        {
            StatePacker delta(stream, &fresh, mode == 1 ? oldTrue : nullptr, mode == 1 ? 1 : 0, false);
            delta.Serialize(value);
            EXPECT_EQ(delta.HasChanged(), mode == 2) << mode;
            EXPECT_EQ(fresh, std::vector<uint8_t>{1});
        }
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u) << mode;
    }
}

TEST(StatePacker, DeltaReadsFromShortStateOrStream)
{
    // Empty old state and bit 0: zero, and the copy grows by the value.
    BitStream zeroBit;
    zeroBit.WriteBit(false);
    std::vector<uint8_t> fresh;
    StatePacker reader(zeroBit, &fresh, nullptr, 0, true);
    int32_t value = 99;
    reader.Serialize(value);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(fresh, Bytes(int32_t(0)));

    // The stream ends before the change bit: ok is cleared and the stored value kept.
    const std::vector<uint8_t> old = Bytes(int32_t(7));
    BitStream empty;
    std::vector<uint8_t> fresh2;
    StatePacker exhausted(empty, &fresh2, old.data(), old.size(), true);
    value = 0;
    exhausted.Serialize(value);
    EXPECT_FALSE(exhausted.IsOk());
    EXPECT_EQ(value, 7);

    // Change bit 1 with the value cut short: ok cleared, stored value kept.
    BitStream cut;
    cut.WriteBit(true);
    cut.WriteU16(5);
    std::vector<uint8_t> fresh3;
    StatePacker partial(cut, &fresh3, old.data(), old.size(), true);
    partial.Serialize(value);
    EXPECT_FALSE(partial.IsOk());
    EXPECT_EQ(value, 7);
}

TEST(StatePacker, StringsAndViewIDs)
{
    // An undecodable string without a copy: empty, ok stays set.
    BitStream junk;
    junk.WriteU16(10);
    junk.WriteU32(1000);
    StatePacker plain(junk, true);
    std::string text = "keep";
    plain.Serialize(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(plain.IsOk());

    // Delta strings: unchanged costs one bit; the copy holds length and bytes.
    std::vector<uint8_t> old = {3, 0, 0, 0, 'a', 'b', 'c'};
    BitStream stream;
    std::vector<uint8_t> fresh;
    StatePacker writer(stream, &fresh, old.data(), old.size(), false);
    text = "abc";
    writer.Serialize(text);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
    EXPECT_EQ(fresh, old);

    // A stored length beyond the copy gives the empty previous string.
    std::vector<uint8_t> broken = {200, 0, 0, 0, 'a'};
    BitStream zero;
    zero.WriteBit(false);
    std::vector<uint8_t> fresh2;
    StatePacker reader(zero, &fresh2, broken.data(), broken.size(), true);
    text = "x";
    reader.Serialize(text);
    EXPECT_EQ(text, "");

    // A view id goes compact and its 12-byte copy is prefix, id, type.
    BitStream ids;
    std::vector<uint8_t> idState;
    StatePacker idWriter(ids, &idState, nullptr, 0, false);
    NetworkViewID id = NetworkViewID::Scene(2, 9);
    idWriter.Serialize(id);
    EXPECT_EQ(ids.GetNumberOfBitsUsed(), 17u);
    const uint8_t expected[12] = {2, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(idState.size(), 12u);
    EXPECT_EQ(std::memcmp(idState.data(), expected, 12), 0);
}

TEST(StatePacker, AStringPastTheWireLimitIsCutWithOneWarning)
{
    LogListenerCapture log;
    std::string fits(kMaxSerializedStringCharacters, 'a');
    std::string tooLong(5000, 'b');
    BitStream plain;
    StatePacker writer(plain, false);
    writer.Serialize(fits);
    EXPECT_TRUE(log.OfType(kLogTypeWarning).empty());
    writer.Serialize(tooLong);
    BitStream delta;
    std::vector<uint8_t> state;
    StatePacker deltaWriter(delta, &state, nullptr, 0, false);
    deltaWriter.Serialize(tooLong);
    std::vector<std::string> warnings = log.OfType(kLogTypeWarning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("5000 characters"), std::string::npos) << warnings[0];

    // A sender that keeps its warnings reports each cut string value once, however often it goes out.
    log.Clear();
    uint64_t warned = 0;
    for (int send = 0; send < 3; ++send)
    {
        BitStream stream;
        StatePacker keeping(stream, false);
        keeping.SetCutStringWarnings(&warned);
        std::string first = tooLong, short_ = fits, second(6000, 'c');
        keeping.Serialize(first);
        keeping.Serialize(short_);
        keeping.Serialize(second);
    }
    warnings = log.OfType(kLogTypeWarning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("6000 characters"), std::string::npos) << warnings[1];

    // What arrives is the first part.
    StatePacker reader(plain, true);
    std::string got;
    reader.Serialize(got);
    reader.Serialize(got);
    EXPECT_EQ(got, std::string(kMaxSerializedStringCharacters, 'b'));
}
