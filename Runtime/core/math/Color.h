/*
 * Defines two RGBA colours, one with float channels for arithmetic and one with byte channels that
 * packs into a 32-bit word. Both declare their channels in r, g, b, a order, and the pointer and
 * index accessors depend on that order. The byte form serializes as its packed word, the float
 * form as four named fields.
 */
#pragma once
#include <cstdint>

// 16 bytes: r, g, b, a. Nominal range 0..1; the type never clamps.
struct ColorRGBAf
{
    float r = 0.0F;
    float g = 0.0F;
    float b = 0.0F;
    float a = 0.0F;

    constexpr ColorRGBAf() = default;
    // Alpha defaults to 1 here but to 0 in the default constructor, so ColorRGBAf(0, 0, 0) is
    // opaque black while ColorRGBAf() is fully transparent.
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0F) : r(inR), g(inG), b(inB), a(inA)
    {
    }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    // i must be 0 to 3. It steps through memory from r, so the four floats must stay adjacent and
    // in this order.
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    // Alpha takes part like the other channels: the sum of two opaque colours has alpha 2.
    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    ColorRGBAf& operator-=(const ColorRGBAf& c)
    {
        r -= c.r;
        g -= c.g;
        b -= c.b;
        a -= c.a;
        return *this;
    }
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }

    // Exact comparison with no tolerance; a colour holding a NaN channel is unequal even to
    // itself.
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    static const char* GetTypeString() { return "ColorRGBA"; }
    static const int kTransferMetaFlags = 0x200000;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
inline ColorRGBAf operator*(float s, const ColorRGBAf& c)
{
    return c * s;
}

// 4 bytes: r, g, b, a. As one little-endian 32-bit word r is the low byte and a the high byte,
// so 0xFFFFFFFF is opaque white.
struct ColorRGBAByte
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr ColorRGBAByte() = default;
    constexpr ColorRGBAByte(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA = 255)
        : r(inR), g(inG), b(inB), a(inA)
    {
    }
    // Each cast keeps the low 8 bits of the shifted word: 0x80FF4020 gives r 0x20, g 0x40, b 0xFF,
    // a 0x80.
    explicit constexpr ColorRGBAByte(uint32_t word)
        : r(uint8_t(word)), g(uint8_t(word >> 8)), b(uint8_t(word >> 16)), a(uint8_t(word >> 24))
    {
    }

    // Built from the bytes, so the word is the same on any host byte order.
    constexpr uint32_t GetUInt32() const
    {
        // Each byte is widened before its shift; left as a promoted int, an alpha of 128 or more
        // would be shifted into the sign bit.
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    void SetUInt32(uint32_t word) { *this = ColorRGBAByte(word); }

    uint8_t* GetPtr() { return &r; }
    const uint8_t* GetPtr() const { return &r; }
    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }

    bool operator==(const ColorRGBAByte& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBAByte& c) const { return !(*this == c); }

    static const char* GetTypeString() { return "ColorRGBA"; }

    // Written as its single 32-bit word ("unsigned int").
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The local word serves both directions: a read replaces it and the new value is unpacked
        // below, while a write leaves it alone and the same bytes are stored back.
        uint32_t rgba = GetUInt32();
        transfer.Transfer(rgba, "rgba");
        SetUInt32(rgba);
    }
};
