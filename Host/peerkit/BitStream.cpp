/*
 * Packs bits into a byte vector and takes them back out through separate write and read positions,
 * both counted in bits from the start. The vector holds just the bytes the written bits need, and
 * the unused low bits of its last byte stay zero, which lets later writes OR their bits in. The
 * typed reads and writes go through the bit loops, while byte runs take faster paths that shift
 * whole bytes. Reads check the length first and only then move the position.
 */
#include "Host/peerkit/BitStream.h"

#include <cstring>

BitStream::BitStream(const void* bytes, size_t length)
{
    SetData(bytes, length);
}

void BitStream::Reset()
{
    m_Data.clear();
    m_WriteBit = 0;
    m_ReadBit = 0;
}

void BitStream::SetData(const void* bytes, size_t length)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_Data.assign(begin, begin + length);
    // The write position goes to the end, so later writes append to the copied bytes.
    m_WriteBit = length * 8;
    m_ReadBit = 0;
}

void BitStream::WriteBit(bool bit)
{
    if (m_WriteBit / 8 >= m_Data.size())
        m_Data.push_back(0);
    // The new byte starts as zero, so a false bit only needs the position moved. Bit 10 lands in
    // byte 1 under the mask 0x20.
    if (bit)
        m_Data[m_WriteBit / 8] |= static_cast<uint8_t>(0x80u >> (m_WriteBit % 8));
    ++m_WriteBit;
}

void BitStream::WriteBits(uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        WriteBit(((value >> i) & 1u) != 0);
}

void BitStream::WriteF32(float value)
{
    uint32_t bits;
    // Copies the bit pattern rather than converting the number, so ReadF32 gets back the same
    // bits.
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32(bits);
}

void BitStream::WriteRaw(uint32_t value, int count)
{
    for (int shift = 0; count > 0; shift += 8)
    {
        const int take = count < 8 ? count : 8;
        // With count 12 and value 0xABC, this writes 0xBC in 8 bits and then 0xA in 4.
        WriteBits((value >> shift) & ((1u << take) - 1u), take);
        count -= take;
    }
}

void BitStream::WriteBytes(const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const size_t at = m_WriteBit / 8;
    const unsigned shift = static_cast<unsigned>(m_WriteBit % 8);
    m_Data.resize((m_WriteBit + 7) / 8);
    if (shift == 0)
    {
        m_Data.insert(m_Data.end(), p, p + length);
        m_WriteBit += length * 8;
        return;
    }
    // Off a byte boundary: each byte is split over two, a byte at a time (a message may be 1 MiB).
    m_Data[at] &= static_cast<uint8_t>(0xFFu << (8 - shift));
    m_Data.resize(at + length + 1, 0);
    uint8_t* out = m_Data.data() + at;
    for (size_t i = 0; i < length; ++i)
    {
        out[i] |= static_cast<uint8_t>(p[i] >> shift);
        // Plain assignment leaves the low bits zero for the next byte's OR. With shift 3, a byte
        // 0xFF becomes 0x1F here and 0xE0 in the byte after.
        out[i + 1] = static_cast<uint8_t>(p[i] << (8 - shift));
    }
    m_WriteBit += length * 8;
}

void BitStream::WriteStream(const BitStream& other)
{
    const size_t whole = other.m_WriteBit / 8;
    const int rest = static_cast<int>(other.m_WriteBit % 8);
    WriteBytes(other.m_Data.data(), whole);
    // The leftover bits sit at the top of the last byte and WriteBits takes low bits, hence the
    // shift: 13 bits are one whole byte, then 5 bits moved down by 3.
    if (rest > 0)
        WriteBits(other.m_Data[whole] >> (8 - rest), rest);
}

bool BitStream::ReadBit(bool& bit)
{
    if (GetNumberOfUnreadBits() < 1)
        return false;
    bit = (m_Data[m_ReadBit / 8] & (0x80u >> (m_ReadBit % 8))) != 0;
    ++m_ReadBit;
    return true;
}

bool BitStream::ReadBits(uint64_t& value, int count)
{
    if (count < 0 || count > 64 || GetNumberOfUnreadBits() < static_cast<size_t>(count))
        return false;
    uint64_t result = 0;
    for (int i = 0; i < count; ++i)
    {
        bool bit = false;
        ReadBit(bit);
        result = (result << 1) | (bit ? 1u : 0u);
    }
    // Assigned only once all the bits are in, so a failed read leaves the caller's value alone.
    value = result;
    return true;
}

bool BitStream::ReadU8(uint8_t& value)
{
    uint64_t v;
    if (!ReadBits(v, 8))
        return false;
    value = static_cast<uint8_t>(v);
    return true;
}

bool BitStream::ReadU16(uint16_t& value)
{
    uint64_t v;
    if (!ReadBits(v, 16))
        return false;
    value = static_cast<uint16_t>(v);
    return true;
}

bool BitStream::ReadU32(uint32_t& value)
{
    uint64_t v;
    if (!ReadBits(v, 32))
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool BitStream::ReadI32(int32_t& value)
{
    uint32_t v;
    if (!ReadU32(v))
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool BitStream::ReadU64(uint64_t& value)
{
    return ReadBits(value, 64);
}

bool BitStream::ReadF32(float& value)
{
    uint32_t bits;
    if (!ReadU32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool BitStream::ReadRaw(uint32_t& value, int count)
{
    if (count < 0 || count > 32 || GetNumberOfUnreadBits() < static_cast<size_t>(count))
        return false;
    uint32_t result = 0;
    for (int shift = 0; count > 0; shift += 8)
    {
        const int take = count < 8 ? count : 8;
        uint64_t part = 0;
        ReadBits(part, take);
        result |= static_cast<uint32_t>(part) << shift;
        count -= take;
    }
    value = result;
    return true;
}

bool BitStream::ReadBytes(void* bytes, size_t length)
{
    // Dividing the unread bits avoids multiplying length by 8, which could overflow for a huge
    // length.
    if (length > GetNumberOfUnreadBits() / 8)
        return false;
    uint8_t* p = static_cast<uint8_t*>(bytes);
    const uint8_t* in = m_Data.data() + m_ReadBit / 8;
    const unsigned shift = static_cast<unsigned>(m_ReadBit % 8);
    if (shift == 0)
    {
        if (length > 0)
            std::memcpy(p, in, length);
    }
    else
        for (size_t i = 0; i < length; ++i)
            p[i] = static_cast<uint8_t>(in[i] << shift | in[i + 1] >> (8 - shift));
    m_ReadBit += length * 8;
    return true;
}

bool BitStream::ReadStream(BitStream& out, size_t count)
{
    if (GetNumberOfUnreadBits() < count)
        return false;
    const size_t whole = count / 8;
    const int rest = static_cast<int>(count % 8);
    if (m_ReadBit % 8 == 0)
    {
        out.WriteBytes(m_Data.data() + m_ReadBit / 8, whole);
        m_ReadBit += whole * 8;
    }
    else
    {
        // Off a byte boundary the source bytes cannot be passed on directly, so ReadBytes aligns
        // them in a temporary buffer and moves the read position itself.
        std::vector<uint8_t> bytes(whole);
        ReadBytes(bytes.data(), whole);
        out.WriteBytes(bytes.data(), whole);
    }
    uint64_t last = 0;
    // Cannot fail after the check at the top; a rest of 0 reads and writes nothing.
    ReadBits(last, rest);
    out.WriteBits(last, rest);
    return true;
}

bool BitStream::IgnoreBits(size_t count)
{
    if (GetNumberOfUnreadBits() < count)
        return false;
    m_ReadBit += count;
    return true;
}
