/*
 * Checks an eight-slot gradient: how keys are cut, sorted and quantised, how a time is evaluated,
 * and how the result is stored and baked. Colour and alpha keys have their own counts and times
 * but share the slots, where the alpha byte belongs to the alpha keys and the other three to the
 * colour keys. Times are 16-bit fractions of 65535. ReadWithField sends a gradient through its
 * stored form with one value changed, which is how the repairs made on reading are reached.
 */
#include "Runtime/core/math/Gradient.h"

#include <cstring>
#include <gtest/gtest.h>
#include "tests/core/math/RecordingTransfer.h"
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// The alpha of 1 never reaches a slot, because SetColorKeys leaves the alpha bytes alone.
GradientNEW::ColorKey Grey(float level, float time)
{
    return {ColorRGBAf(level, level, level, 1.0F), time};
}

uint32_t Word(const ColorRGBAByte& c)
{
    return c.GetUInt32();
}

// A gradient through its stored form, with one stored field replaced.
GradientNEW ReadWithField(const GradientNEW& source, const std::string& path, double value)
{
    // One Transfer serves both writing and reading, so it runs on a copy and source stays
    // untouched.
    GradientNEW copy = source;
    RecordingTransfer writer;
    copy.Transfer(writer);
    RecordingTransfer reader;
    reader.reading = true;
    reader.values = writer.values;
    // Walks the recorded values in step with the nodes. A key adds two nodes, its own and its rgba
    // leaf, but one value; counting both would shift every later index.
    size_t leaf = 0;
    for (const RecordingTransfer::Node& node : writer.nodes)
    {
        if (node.path.find('.') == std::string::npos && node.path.compare(0, 3, "key") == 0)
            continue; // the key node itself; its leaf is "keyN.rgba"
        // A path that matches no leaf changes nothing, which makes the call a plain round trip.
        if (node.path == path)
            reader.values[leaf] = value;
        ++leaf;
    }
    GradientNEW read;
    read.Transfer(reader);
    return read;
}
} // namespace

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
    GradientNEW g;
    EXPECT_EQ(2, g.numColorKeys);
    EXPECT_EQ(2, g.numAlphaKeys);
    // Time 1.0 is the largest 16-bit value, so both default key pairs span the full range.
    EXPECT_EQ(65535, g.ctime[1]);
    EXPECT_EQ(65535, g.atime[1]);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(0U, Word(g.key[i])) << i;
    for (float t : {-3.0F, 0.0F, 0.37F, 1.0F, 7.0F})
        EXPECT_EQ(0xFFFFFFFFU, Word(g.Evaluate(t))) << t;
}

TEST(Gradient, EvaluatesBetweenColourKeys)
{
    GradientNEW g;
    GradientNEW::ColorKey keys[] = {Grey(0.0F, 0.25F), Grey(1.0F, 0.75F)};
    g.SetColorKeys(keys, 2);

    const struct
    {
        float t;
        uint8_t grey;
    } cases[] = {
        {0.1F, 0},                 // clamped to the first key
        {0.25F, 0},   {0.5F, 127}, // f8 = 128: floor(255 * 128 / 256)
        {0.75F, 255}, {0.9F, 255}, // clamped to the last key
    };
    for (const auto& c : cases)
    {
        ColorRGBAByte v = g.Evaluate(c.t);
        EXPECT_EQ(ColorRGBAByte(c.grey, c.grey, c.grey, 255), v) << c.t << " gave " << int(v.r);
    }
}

TEST(Gradient, AlphaComesFromAlphaKeysOnly)
{
    GradientNEW g;
    GradientNEW::AlphaKey alphas[] = {{0.0F, 0.0F}, {1.0F, 1.0F}};
    g.SetAlphaKeys(alphas, 2);
    // Colour keys stay white: setting alpha moved no colour byte.
    EXPECT_EQ(ColorRGBAByte(255, 255, 255, 127), g.Evaluate(0.5F));

    // Setting colours leaves the alpha bytes alone, even though they share slots.
    GradientNEW::ColorKey colours[] = {{ColorRGBAf(1, 0, 0, 0.0F), 0.0F}, {ColorRGBAf(0, 0, 1, 0.0F), 1.0F}};
    g.SetColorKeys(colours, 2);
    // The colours above came with alpha 0, yet slot 1 keeps the 255 of the second alpha key. The 0
    // in slot 0 is from the first alpha key.
    EXPECT_EQ(0, g.key[0].a);
    EXPECT_EQ(255, g.key[1].a);
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 0), g.Evaluate(0.0F));
    EXPECT_EQ(ColorRGBAByte(0, 0, 255, 255), g.Evaluate(1.0F));
}

TEST(Gradient, KeysWithEqualTimesGiveTheFirstAtThatTime)
{
    GradientNEW g;
    GradientNEW::ColorKey keys[] = {{ColorRGBAf(1, 0, 0), 0.0F},
                                    {ColorRGBAf(0, 1, 0), 0.5F},
                                    {ColorRGBAf(0, 0, 1), 0.5F},
                                    {ColorRGBAf(1, 1, 1), 1.0F}};
    g.SetColorKeys(keys, 4);
    // Green ends the segment from red and blue starts the one to white, so 0.5 itself is still
    // green and the jump comes just after it.
    EXPECT_EQ(ColorRGBAByte(0, 255, 0, 255), g.Evaluate(0.5F));

    // A segment of zero length: its fraction is 0, not a division by zero.
    GradientNEW::ColorKey pair[] = {{ColorRGBAf(1, 0, 0), 0.5F}, {ColorRGBAf(0, 1, 0), 0.5F}};
    g.SetColorKeys(pair, 2);
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 255), g.Evaluate(0.5F));
}

TEST(Gradient, SetColorKeysCountsAndOrder)
{
    // 12 keys in descending time: the first 8 are kept, then sorted ascending.
    std::vector<GradientNEW::ColorKey> twelve;
    // Levels rise while times fall, so slot 0 ends up with level 7 at time 4/11 and slot 7 with
    // level 0 at time 1. The order of the steps shows: sorting before cutting would put level 11
    // in slot 0.
    for (int i = 0; i < 12; ++i)
        twelve.push_back(Grey(i / 255.0F, (11 - i) / 11.0F));
    GradientNEW g;
    g.SetColorKeys(twelve.data(), twelve.size());
    ASSERT_EQ(8, g.numColorKeys);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(7 - i, g.key[i].r) << i;
        if (i > 0)
        {
            EXPECT_LT(g.ctime[i - 1], g.ctime[i]);
        }
    }

    // Equal times keep their given order (the sort is stable).
    GradientNEW::ColorKey ties[] = {Grey(3 / 255.0F, 0.5F), Grey(1 / 255.0F, 0.2F), Grey(4 / 255.0F, 0.5F),
                                    Grey(2 / 255.0F, 0.2F)};
    g.SetColorKeys(ties, 4);
    // Levels 1 and 2 share time 0.2, and 3 and 4 share 0.5; each pair must come out as it went in.
    const uint8_t expected[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], g.key[i].r) << i;

    // No keys, or one: two keys of key 0's colour spanning 0..1.
    GradientNEW none;
    GradientNEW::ColorKey red[] = {{ColorRGBAf(1, 0, 0), 0.4F}};
    none.SetColorKeys(red, 1);
    EXPECT_EQ(2, none.numColorKeys);
    EXPECT_EQ(0, none.ctime[0]);
    EXPECT_EQ(65535, none.ctime[1]);
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 255), none.Evaluate(0.9F));
    // With no keys passed, key 0 still holds the red of the call before, and that colour fills
    // both keys.
    none.SetColorKeys(nullptr, 0);
    EXPECT_EQ(2, none.numColorKeys);
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 255), none.key[1]);

    GradientNEW::AlphaKey half[] = {{0.5F, 0.3F}};
    none.SetAlphaKeys(half, 1);
    EXPECT_EQ(2, none.numAlphaKeys);
    // 0.5 * 255 = 127.5 rounds up to 128. The given time 0.3 is dropped, as the two copies span
    // the whole range.
    EXPECT_EQ(128, none.key[1].a);
    EXPECT_EQ(65535, none.atime[1]);
}

TEST(Gradient, Quantising)
{
    // Values are clamped to 0..1 before they are scaled and rounded to the nearest byte.
    const struct
    {
        float value;
        uint8_t byte;
    } colours[] = {{1.5F, 255}, {-0.3F, 0}, {0.5F, 128}, {1.0F, 255}, {0.0F, 0}};
    for (const auto& c : colours)
    {
        GradientNEW g;
        GradientNEW::ColorKey keys[] = {Grey(0.0F, 0.0F), Grey(c.value, 1.0F)};
        g.SetColorKeys(keys, 2);
        EXPECT_EQ(c.byte, g.key[1].r) << c.value;
    }

    // Times round to the nearest step instead of being cut: 0.99999 * 65535 is about 65534.3 and
    // gives 65534, while 0.999999 gives about 65534.9 and so 65535.
    const struct
    {
        float time;
        uint16_t quantised;
    } times[] = {{0.99999F, 65534}, {0.999999F, 65535}, {1.0F, 65535},
                 {2.0F, 65535},     {-1.0F, 0},         {0.5F, 32768}};
    for (const auto& c : times)
    {
        GradientNEW g;
        GradientNEW::AlphaKey keys[] = {{1.0F, 0.0F}, {1.0F, c.time}};
        g.SetAlphaKeys(keys, 2);
        EXPECT_EQ(c.quantised, g.atime[1]) << c.time;
    }
}

TEST(Gradient, StoredFormFieldsAndSize)
{
    GradientNEW g;
    RecordingTransfer rec;
    g.Transfer(rec);

    std::vector<std::string> top;
    for (const RecordingTransfer::Node& node : rec.nodes)
    {
        if (node.path.find('.') != std::string::npos)
            continue;
        top.push_back(node.path);
        EXPECT_EQ(1, node.flags) << node.path;
    }
    std::vector<std::string> expected;
    // The stored order is by kind, not by slot: all eight colours, then all colour times, then all
    // alpha times.
    for (const char* kind : {"key", "ctime", "atime"})
        for (int i = 0; i < 8; ++i)
            expected.push_back(kind + std::to_string(i));
    expected.push_back("m_NumColorKeys");
    expected.push_back("m_NumAlphaKeys");
    EXPECT_EQ(expected, top);
    EXPECT_EQ("key0.rgba", rec.nodes[1].path);

    // 66 bytes of fields, then one alignment to 4 after the last field: 68 in a stream.
    EXPECT_EQ(66U, rec.leafBytes);
    ASSERT_EQ(1U, rec.alignAfter.size());
    EXPECT_EQ(rec.nodes.size(), rec.alignAfter[0]);
}

TEST(Gradient, ReadingRoundTripsAndRepairsCounts)
{
    GradientNEW g;
    GradientNEW::ColorKey colours[] = {Grey(0.2F, 0.1F), Grey(0.6F, 0.4F), Grey(0.9F, 0.8F)};
    GradientNEW::AlphaKey alphas[] = {{0.1F, 0.0F}, {0.7F, 0.5F}, {0.3F, 1.0F}};
    g.SetKeys(colours, 3, alphas, 3);

    GradientNEW same = ReadWithField(g, "", 0);
    // Compares the whole object, so the slots beyond the three keys in use must survive the trip
    // as well.
    EXPECT_EQ(0, std::memcmp(&g, &same, sizeof(GradientNEW)));

    // One stored alpha key: two keys of key 0's alpha spanning 0..1.
    GradientNEW oneAlpha = ReadWithField(g, "m_NumAlphaKeys", 1);
    EXPECT_EQ(2, oneAlpha.numAlphaKeys);
    EXPECT_EQ(g.key[0].a, oneAlpha.key[1].a);
    EXPECT_EQ(0, oneAlpha.atime[0]);
    EXPECT_EQ(65535, oneAlpha.atime[1]);
    // The two counts are repaired separately; mending the alpha keys leaves the three colour keys
    // in place.
    EXPECT_EQ(3, oneAlpha.numColorKeys);

    GradientNEW noColour = ReadWithField(g, "m_NumColorKeys", 0);
    EXPECT_EQ(2, noColour.numColorKeys);
    EXPECT_EQ(g.key[0].r, noColour.key[1].r);
    EXPECT_EQ(65535, noColour.ctime[1]);

    // Counts past the eight slots are cut to 8, so evaluation stays inside the keys.
    for (const char* field : {"m_NumColorKeys", "m_NumAlphaKeys"})
    {
        // 200 still fits the one-byte count, so it arrives at the reading code unchanged.
        GradientNEW tooMany = ReadWithField(g, field, 200);
        EXPECT_EQ(std::string(field) == "m_NumColorKeys" ? 8 : 3, tooMany.numColorKeys) << field;
        EXPECT_EQ(std::string(field) == "m_NumAlphaKeys" ? 8 : 3, tooMany.numAlphaKeys) << field;
    }
}

TEST(Gradient, EvaluateNeverReadsPastTheEightSlots)
{
    // The counts are public: a count past 8 evaluates as 8, a count below 2 skips that kind.
    GradientNEW g;
    for (int i = 0; i < 8; ++i)
    {
        // The last slot holds 7 * 30 = 210 at time 7 * 8000 = 56000. That is below 65535, so
        // evaluating at 1.0 clamps to this slot.
        g.key[i] = ColorRGBAByte(uint8_t(i * 30), 0, 0, uint8_t(i * 30));
        g.ctime[i] = g.atime[i] = uint16_t(i * 8000);
    }
    g.numColorKeys = g.numAlphaKeys = 8;
    const ColorRGBAByte atEight = g.Evaluate(1.0F);
    EXPECT_EQ(ColorRGBAByte(210, 0, 0, 210), atEight);
    g.numColorKeys = g.numAlphaKeys = 255;
    EXPECT_EQ(atEight, g.Evaluate(1.0F));
    g.numColorKeys = g.numAlphaKeys = 0;
    // A kind that is skipped keeps its starting value, white for colour and opaque for alpha.
    EXPECT_EQ(0xFFFFFFFFU, Word(g.Evaluate(1.0F)));
}

TEST(Gradient, BakeKeys)
{
    GradientNEW::BakedKeys baked;
    GradientNEW().BakeKeys(baked);
    ASSERT_EQ(2, baked.count);
    EXPECT_EQ(0U, baked.times[0]);
    EXPECT_EQ(65535U, baked.times[1]);
    EXPECT_EQ(0xFFFFFFFFU, Word(baked.colours[0]));
    EXPECT_EQ(0xFFFFFFFFU, Word(baked.colours[1]));
    // 2^24 / 65535 is 256 in whole numbers, and the added 1 makes 257.
    EXPECT_EQ(257U, baked.inverseSteps[1]);

    // Shared times merge; the alpha key at 0.25 adds a time of its own.
    GradientNEW g;
    GradientNEW::ColorKey colours[] = {Grey(0.0F, 0.0F), Grey(1.0F, 0.5F), Grey(0.0F, 1.0F)};
    GradientNEW::AlphaKey alphas[] = {{1.0F, 0.25F}, {0.0F, 1.0F}};
    g.SetKeys(colours, 3, alphas, 2);
    g.BakeKeys(baked);
    // Five keys give four times because colour and alpha share the one at 1.0; 0.25 * 65535 =
    // 16383.75 rounds to 16384.
    const uint32_t times[] = {0, 16384, 32768, 65535};
    ASSERT_EQ(4, baked.count);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(times[k], baked.times[k]) << k;
        EXPECT_EQ(g.Evaluate(times[k] / 65535.0F), baked.colours[k]) << k;
        if (k > 0)
        {
            // The reciprocal of a step in 24-bit fixed point, raised by one. The last step, 65535
            // - 32768 = 32767, gives 512 + 1 = 513. Entry 0 has no step before it and is not
            // checked.
            EXPECT_EQ((1U << 24) / (times[k] - times[k - 1]) + 1, baked.inverseSteps[k]) << k;
        }
    }
}
