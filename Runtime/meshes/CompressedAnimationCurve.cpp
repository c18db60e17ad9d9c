/*
 * Converts a rotation curve to and from its packed record. Encoding splits the keys into three
 * parallel streams (time differences, rotations, tangents), and decoding checks that the stream
 * lengths agree before it rebuilds the keys from them. The tangent stream has two possible
 * lengths, and that length alone tells the decoder which layout was written, so both functions
 * must change together.
 */
#include "Runtime/meshes/CompressedAnimationCurve.h"

#include <algorithm>
#include <vector>

#include "Runtime/core/log/Log.h"

void EncodeRotationCurve(CompressedAnimationCurve& compressed, const QuaternionCurve& source)
{
    const AnimationCurveQuat::Keyframes& keys = source.curve.GetKeys();
    const int n = int(keys.size());

    // Times relative to the earliest negative one (or 0), truncated to hundredths.
    float earliest = 0.0F;
    // Shifting by a negative start keeps the scaled times at 0 or above, as converting a negative
    // float to an unsigned integer is undefined.
    for (const auto& key : keys)
        earliest = std::min(earliest, key.time);
    std::vector<uint32_t> differences{};
    differences.resize(size_t(n));
    uint32_t previous = 0;
    for (int i = 0; i < n; ++i)
    {
        const float scaled = (keys[size_t(i)].time - earliest) * 100.0F;
        const uint32_t code = uint32_t(scaled);
        // Times 0, 0.25 and 0.5 become codes 0, 25 and 50, stored as 0, 25 and 25.
        differences[size_t(i)] = code - previous;
        previous = code;
    }
    compressed.m_Times.Encode(differences.data(), n);

    std::vector<Quaternionf> values{};
    values.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        values[size_t(i)] = keys[size_t(i)].value;
    compressed.m_Values.Encode(values.data(), n);

    // One differing component in one key is enough to store both halves. The negated comparison
    // also counts NaN as different.
    bool compact = true;
    for (const auto& key : keys)
    {
        for (int c = 0; c < 4; ++c)
            if (!(key.inSlope[c] == key.outSlope[c]))
                compact = false;
    }
    // In-slopes fill the first 4 * n floats and out-slopes the second. With 3 keys, key 1 has its
    // in-slopes at 4 to 7 and its out-slopes at 16 to 19. The compact form encodes just the first
    // half.
    std::vector<float> slopes(size_t(8) * size_t(n));
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            slopes[size_t(4 * i + c)] = keys[size_t(i)].inSlope[c];
            slopes[size_t(4 * n + 4 * i + c)] = keys[size_t(i)].outSlope[c];
        }
    }
    compressed.m_Slopes.Encode(slopes.data(), 1, 4, compact ? 4 * n : 8 * n, 6, false);

    compressed.m_PreInfinity = source.curve.GetInternalPreInfinity();
    compressed.m_PostInfinity = source.curve.GetInternalPostInfinity();
    compressed.m_Path = source.path;
}

bool DecodeRotationCurve(const CompressedAnimationCurve& compressed, QuaternionCurve& destination)
{
    AnimationCurveQuat::Keyframes& keys = destination.curve.GetKeys();
    const uint32_t count = compressed.m_Times.m_NumItems;
    const uint32_t values = compressed.m_Values.m_NumItems;
    // The products below are 64-bit: in 32 bits, 4 times 0x40000000 rotations would wrap to 0 and
    // match an empty slope stream.
    const uint32_t slopes = compressed.m_Slopes.m_NumItems;
    // The record comes from clip files and downloads: every count is checked against the keys
    // and the data before anything is decoded into them.
    if (!compressed.m_Times.IsValid() || !compressed.m_Values.IsValid() || !compressed.m_Slopes.IsValid() ||
        values != count || (uint64_t(slopes) != 4ull * values && uint64_t(slopes) != 8ull * values))
    {
        LogMessage(
            FormatString("Compressed rotation curve '%s' is damaged: %u times, %u rotations, %u slope codes. "
                         "The curve is loaded without keys.",
                         compressed.m_Path.c_str(), count, values, slopes)
                .c_str(),
            0, "", 0, 1);
        // The failed curve still gets its path, while its wrap modes stay as they were.
        keys.clear();
        destination.curve.InvalidateCache();
        destination.path = compressed.m_Path;
        return false;
    }

    if (keys.capacity() < count)
        keys.reserve(count);
    keys.resize(count);
    std::vector<uint32_t> differences(count);
    if (count != 0)
        compressed.m_Times.Decode(differences.data());
    // Undoes the differences with a running sum: 0, 25, 25 gives 0, 25, 50 and so 0, 0.25 and 0.5
    // seconds. Summing integers keeps rounding errors from building up along the curve.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        sum += differences[i];
        keys[i].time = float(double(sum) * 0.01);
    }

    std::vector<Quaternionf> rotations(values);
    if (values != 0)
        compressed.m_Values.Decode(rotations.data());
    for (uint32_t i = 0; i < values; ++i)
        keys[i].value = rotations[i];

    std::vector<float> buffer(size_t(8) * values, 0.0F);
    if (slopes != 0)
        compressed.m_Slopes.Decode(buffer.data(), 1, 4);
    // Eight codes per rotation mean that out-slopes were stored; with four, each out-slope is
    // copied from its in-slope.
    const bool separate = uint64_t(slopes) == 8ull * values;
    for (uint32_t i = 0; i < values; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            keys[i].inSlope[c] = buffer[size_t(4 * i + c)];
            keys[i].outSlope[c] = separate ? buffer[size_t(4 * values + 4 * i + c)] : keys[i].inSlope[c];
        }
    }

    destination.curve.SetInternalPreInfinity(compressed.m_PreInfinity);
    destination.curve.SetInternalPostInfinity(compressed.m_PostInfinity);
    destination.path = compressed.m_Path;
    return true;
}
