#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/core/math/Color.h"

// A colour gradient of up to 8 colour keys and 8 alpha keys on 0..1, with byte colours and 16-bit
// times, so the whole gradient is a fixed-size value with no heap storage. Colour key i uses the
// r, g, b bytes of key[i]; alpha key j uses the a byte of key[j]: the two kinds share a slot, so
// each can be set without moving the other's data.
struct GradientNEW
{
    enum
    {
        kMaxKeys = 8,
        kMaxBakedKeys = 2 * kMaxKeys
    };

    // Input records as script code passes them.
    struct ColorKey
    {
        ColorRGBAf color; // alpha ignored
        float time;
    };
    struct AlphaKey
    {
        float alpha;
        float time;
    };

    // Colour (with alpha) at every distinct key time, for the particle system's fast path.
    struct BakedKeys
    {
        ColorRGBAByte colours[kMaxBakedKeys];
        uint32_t times[kMaxBakedKeys];        // 0..65535, ascending, no duplicates
        uint32_t inverseSteps[kMaxBakedKeys]; // 2^24 / (times[k] - times[k-1]) + 1; entry 0 unused
        int count;
    };

    ColorRGBAByte key[kMaxKeys];
    uint16_t ctime[kMaxKeys]; // 0..65535 stands for 0..1
    uint16_t atime[kMaxKeys];
    uint8_t numColorKeys; // 2..8 once set or read
    uint8_t numAlphaKeys;

    // Opaque white: two keys of each kind at times 0 and 1.
    GradientNEW();

    void SetKeys(const ColorKey* colorKeys, size_t colorCount, const AlphaKey* alphaKeys, size_t alphaCount);
    // Keeps the first 8 keys, then sorts them by time; fewer than 2 keys become two keys of key 0's value.
    void SetColorKeys(const ColorKey* keys, size_t count);
    void SetAlphaKeys(const AlphaKey* keys, size_t count);

    ColorRGBAByte Evaluate(float t) const;
    void BakeKeys(BakedKeys& out) const;
    static void BuildKeyTable(const GradientNEW& gradient, BakedKeys& table) { gradient.BakeKeys(table); }

    // Stored counts are repaired, not trusted: below 2 as the setters do, above 8 cut to 8 so that
    // nothing reads past the key slots.
    void RepairKeyCounts();
    void RepairColorKeyCount();
    void RepairAlphaKeyCount();

    static const char* GetTypeString() { return "GradientNEW"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <class TransferFunction> void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                    "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    const int kFieldMetaFlags = 1;
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(key[i], kKeyNames[i], kFieldMetaFlags);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(ctime[i], kColorTimeNames[i], kFieldMetaFlags);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(atime[i], kAlphaTimeNames[i], kFieldMetaFlags);
    transfer.Transfer(numColorKeys, "m_NumColorKeys", kFieldMetaFlags);
    transfer.Transfer(numAlphaKeys, "m_NumAlphaKeys", kFieldMetaFlags);
    transfer.Align();

    // Reading does not sort: stored keys are used in the order stored.
    if (transfer.IsReading())
        RepairKeyCounts();
}

// A fixed-size value: 32 bytes of keys, 16 + 16 of times, two counts.
static_assert(sizeof(GradientNEW) == 66, "gradient layout");
