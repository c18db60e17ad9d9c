#pragma once
// A bit stream: bits are written and read most significant first; typed values go in network byte
// order. Every read is bounds-checked: a read past the written bits fails, leaves the output
// untouched and does not move the read position.
#include <cstddef>
#include <cstdint>
#include <vector>

class BitStream
{
public:
    BitStream() = default;
    // A copy of the bytes, all of them readable.
    BitStream(const void* bytes, size_t length);

    void Reset();
    void ResetReadPointer() { m_ReadBit = 0; }
    void SetData(const void* bytes, size_t length);

    size_t GetNumberOfBitsUsed() const { return m_WriteBit; }
    size_t GetNumberOfBytesUsed() const { return (m_WriteBit + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadBit; }
    size_t GetNumberOfUnreadBits() const { return m_WriteBit > m_ReadBit ? m_WriteBit - m_ReadBit : 0; }
    const uint8_t* GetData() const { return m_Data.data(); }

    void WriteBit(bool bit);
    // The low count bits of value (count ≤ 64), most significant first.
    void WriteBits(uint64_t value, int count);
    void WriteU8(uint8_t value) { WriteBits(value, 8); }
    void WriteU16(uint16_t value) { WriteBits(value, 16); }
    void WriteU32(uint32_t value) { WriteBits(value, 32); }
    void WriteI32(int32_t value) { WriteBits(static_cast<uint32_t>(value), 32); }
    void WriteU64(uint64_t value) { WriteBits(value, 64); }
    void WriteF32(float value);
    // The right-aligned write of count bits (≤ 32) of value's little-endian bytes: whole low bytes
    // first, the last partial byte contributes its low bits.
    void WriteRaw(uint32_t value, int count);
    void WriteBytes(const void* bytes, size_t length);
    // Appends the written bits of another stream.
    void WriteStream(const BitStream& other);

    bool ReadBit(bool& bit);
    bool ReadBits(uint64_t& value, int count);
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadF32(float& value);
    bool ReadRaw(uint32_t& value, int count);
    bool ReadBytes(void* bytes, size_t length);
    // Appends the next count bits to out; false, reading nothing, when fewer are left.
    bool ReadStream(BitStream& out, size_t count);
    bool IgnoreBits(size_t count);

private:
    std::vector<uint8_t> m_Data;
    size_t m_WriteBit = 0;
    size_t m_ReadBit = 0;
};
