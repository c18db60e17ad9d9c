/*
 * Moves typed values between variables and a bit stream, with the same call writing on the sender
 * and reading on the receiver, so both sides must make the same calls in the same order. Given a
 * new-state buffer, a value is compared with the one at the same place in the old state, and the
 * buffer collects the copy to compare against next time. Two cursors walk the old and the new copy
 * in step with the calls. Without that buffer, values go straight to the stream and nothing is
 * compared.
 */
#include "Runtime/network/StatePacker.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/core/log/Log.h"

// The copy takes the raw bytes of the struct, so another size would shift the place of the values
// that follow an id.
static_assert(sizeof(NetworkViewID) == 12, "a view id is three u32 in the state copy");

// A null old state gets size 0 whatever size is passed, so values are then compared with zero or
// empty ones.
StatePacker::StatePacker(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* oldState,
                         size_t oldStateSize, bool reading)
    : m_Stream(stream), m_OldState(oldState), m_OldSize(oldState ? oldStateSize : 0), m_NewState(newState),
      m_Reading(reading)
{
}

StatePacker::StatePacker(BitStream& stream, bool reading)
    : m_Stream(stream), m_OldState(nullptr), m_OldSize(0), m_NewState(nullptr), m_Reading(reading)
{
}

template <class T> T StatePacker::TakeOld()
{
    T value{};
    // Past the end of the old state the value stays zero. With 6 old bytes and two int32 values,
    // the first reads bytes 0 to 3 and the second, which would need bytes 4 to 7, compares with 0.
    if (m_OldCursor + sizeof(T) <= m_OldSize)
        std::memcpy(&value, m_OldState + m_OldCursor, sizeof(T));
    // The cursor moves even when nothing was read, so later values can't pick up bytes that belong
    // to an earlier one.
    m_OldCursor += sizeof(T);
    return value;
}

void StatePacker::StoreBytes(const void* bytes, size_t length)
{
    // The buffer only grows here; bytes already present at the cursor are overwritten in place.
    if (m_NewState->size() < m_NewCursor + length)
        m_NewState->resize(m_NewCursor + length, 0);
    // An empty string may come with an empty buffer whose data pointer is null, which memcpy must
    // not get even for zero bytes.
    if (length > 0)
        std::memcpy(m_NewState->data() + m_NewCursor, bytes, length);
    m_NewCursor += length;
}

template <class T> void StatePacker::Store(const T& value)
{
    StoreBytes(&value, sizeof(T));
}

// The shared path of the single-value types except bool and strings: equal decides whether the old
// value still stands, write and read move the full value. T is copied as raw memory into the
// state, so it must be trivially copyable.
template <class T, class Equal, class Write, class Read>
void StatePacker::SerializeValue(T& value, Equal equal, Write write, Read read)
{
    if (!m_NewState)
    {
        // The read stands before m_Ok in the expression, so it still runs after an earlier
        // failure, and one failure keeps m_Ok false for good.
        if (m_Reading)
            m_Ok = read(value) && m_Ok;
        else
        {
            write(value);
            m_Changed = true;
        }
        return;
    }
    const T previous = TakeOld<T>();
    if (!m_Reading)
    {
        if (equal(value, previous))
        {
            m_Stream.WriteBit(false);
            // The old value is stored, not the current one, so slow drift adds up until it is
            // sent. With maxDelta 0.1 and 1.0 sent, 1.06 is skipped and 1.0 kept; 1.12 then
            // differs by 0.12 and goes out. Storing 1.06 would hide that second step, and the
            // sender's copy would no longer hold what the receiver has.
            Store(previous);
        }
        else
        {
            m_Stream.WriteBit(true);
            write(value);
            Store(value);
            m_Changed = true;
        }
        return;
    }
    bool bit = false;
    T result = previous;
    if (!m_Stream.ReadBit(bit))
        m_Ok = false;
    else if (bit)
    {
        // Reading into a separate variable keeps a half-read value out of the result; on failure
        // the previous value stands.
        T read_value{};
        const bool success = read(read_value);
        m_Ok = success && m_Ok;
        if (success)
            result = read_value;
    }
    value = result;
    // The receiver stores what it ended up with, changed or not, so its copy stays complete for
    // the next round.
    Store(result);
}

void StatePacker::Serialize(bool& value)
{
    if (m_NewState)
    {
        // A bool is its own single bit, so a change bit in front would only add cost. The value is
        // written each time, and the old copy, one byte per bool, serves to set m_Changed.
        const uint8_t previous = TakeOld<uint8_t>();
        if (!m_Reading)
        {
            m_Stream.WriteBit(value);
            if (static_cast<uint8_t>(value ? 1 : 0) != previous)
                m_Changed = true;
            Store<uint8_t>(value ? 1 : 0);
            return;
        }
        bool bit = previous != 0;
        if (!m_Stream.ReadBit(bit))
            m_Ok = false;
        value = bit;
        Store<uint8_t>(bit ? 1 : 0);
        return;
    }
    if (m_Reading)
    {
        if (!m_Stream.ReadBit(value))
            m_Ok = false;
    }
    else
    {
        m_Stream.WriteBit(value);
        m_Changed = true;
    }
}

void StatePacker::Serialize(char& value)
{
    // The character travels as an unsigned byte and is cast back, so negative values survive the
    // trip.
    SerializeValue(
        value, [](char a, char b) { return a == b; },
        [this](char v) { m_Stream.WriteU8(static_cast<uint8_t>(v)); },
        [this](char& v)
        {
            uint8_t b;
            if (!m_Stream.ReadU8(b))
                return false;
            v = static_cast<char>(b);
            return true;
        });
}

void StatePacker::Serialize(int16_t& value)
{
    SerializeValue(
        value, [](int16_t a, int16_t b) { return a == b; },
        [this](int16_t v) { m_Stream.WriteU16(static_cast<uint16_t>(v)); },
        [this](int16_t& v)
        {
            uint16_t b;
            if (!m_Stream.ReadU16(b))
                return false;
            v = static_cast<int16_t>(b);
            return true;
        });
}

void StatePacker::Serialize(int32_t& value)
{
    SerializeValue(
        value, [](int32_t a, int32_t b) { return a == b; }, [this](int32_t v) { m_Stream.WriteI32(v); },
        [this](int32_t& v) { return m_Stream.ReadI32(v); });
}

void StatePacker::Serialize(float& value, float maxDelta)
{
    // The comparison is strict: a difference of exactly maxDelta is sent, and with maxDelta 0 even
    // an equal value goes out in full. A NaN compares false as well and is therefore sent.
    SerializeValue(
        value, [maxDelta](float a, float b) { return std::fabs(a - b) < maxDelta; },
        [this](float v) { m_Stream.WriteF32(v); }, [this](float& v) { return m_Stream.ReadF32(v); });
}

void StatePacker::Serialize(Vector3f& value, float maxDelta)
{
    // The axes are coded separately, each with its own change bit and tolerance. With delta
    // coding, moving along x alone costs three bits and one float.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void StatePacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void StatePacker::Serialize(NetworkViewID& value)
{
    SerializeValue(
        value, [](const NetworkViewID& a, const NetworkViewID& b) { return a == b; },
        [this](const NetworkViewID& v)
        {
            // An id without a compact form goes out as the unassigned one rather than truncated.
            if (!WriteViewID(m_Stream, v))
                WriteViewID(m_Stream, NetworkViewID::Unassigned());
        },
        [this](NetworkViewID& v) { return ReadViewID(m_Stream, v); });
}

// The wire keeps the first kMaxSerializedStringCharacters; a longer string is cut, with a warning
// (once per string value of a view that keeps its warnings).
void StatePacker::WriteSerializedString(const std::string& value)
{
    // The first string written uses bit 0, the next bit 1; from the 64th on they share bit 63,
    // which keeps the shift within 64 bits.
    const uint64_t bit = uint64_t(1) << (m_StringIndex < 63 ? m_StringIndex : 63);
    ++m_StringIndex;
    // Without a warning mask nothing is remembered, and each cut is logged.
    if (value.size() > kMaxSerializedStringCharacters &&
        !(m_CutStringWarnings && (*m_CutStringWarnings & bit)))
    {
        if (m_CutStringWarnings)
            *m_CutStringWarnings |= bit;
        char text[160];
        snprintf(text, sizeof text,
                 "A serialized string of %zu characters was cut to the %zu a network stream carries",
                 value.size(), kMaxSerializedStringCharacters);
        LogMessage(text, 0, "", __LINE__, 0x200);
    }
    EncodeString(value, kMaxSerializedStringCharacters, m_Stream);
}

void StatePacker::Serialize(std::string& value)
{
    if (!m_NewState)
    {
        if (m_Reading)
            DecodeString(value, kMaxSerializedStringCharacters, m_Stream);
        else
        {
            WriteSerializedString(value);
            m_Changed = true;
        }
        return;
    }
    std::string previous;
    uint32_t length = 0;
    // A string lies in the state as a four-byte length and then its characters, so "ab" takes 6
    // bytes. This check also keeps the subtraction below from wrapping.
    if (m_OldCursor + 4 <= m_OldSize)
    {
        std::memcpy(&length, m_OldState + m_OldCursor, 4);
        // A length that runs past the old state leaves previous empty instead of reading beyond
        // the buffer.
        if (length <= m_OldSize - m_OldCursor - 4)
            previous.assign(reinterpret_cast<const char*>(m_OldState + m_OldCursor + 4), length);
        m_OldCursor += 4 + static_cast<size_t>(length);
    }
    if (!m_Reading)
    {
        if (value != previous)
        {
            m_Stream.WriteBit(true);
            WriteSerializedString(value);
            m_Changed = true;
        }
        else
            m_Stream.WriteBit(false);
    }
    else
    {
        bool bit = false;
        std::string decoded;
        // A clear bit, a failed bit read and a failed decode all end with the previous string.
        if (m_Stream.ReadBit(bit) && bit && DecodeString(decoded, kMaxSerializedStringCharacters, m_Stream))
            value = decoded;
        else
            value = previous;
    }
    // The sender's copy holds the whole string even if the wire carried a cut one, so a long
    // string that stays the same compares equal next time and costs one bit.
    const uint32_t storedLength = static_cast<uint32_t>(value.size());
    Store(storedLength);
    StoreBytes(value.data(), value.size());
}

void StatePacker::Serialize(void* bytes, size_t length)
{
    // Raw bytes get no change bit, and neither state cursor moves.
    if (m_Reading)
        m_Ok = m_Stream.ReadBytes(bytes, length) && m_Ok;
    else
    {
        m_Stream.WriteBytes(bytes, length);
        m_Changed = true;
    }
}
