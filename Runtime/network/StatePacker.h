#pragma once
// Typed values to and from a bit stream, one call for both directions. With a state copy
// (delta coding) an unchanged value costs one bit; the copy holds each value in its memory form,
// little-endian, in call order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/network/NetworkViewID.h"

class BitStream;

const size_t kMaxSerializedStringCharacters = 4096;

class StatePacker
{
public:
    StatePacker(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* oldState,
                size_t oldStateSize, bool reading);
    StatePacker(BitStream& stream, bool reading);

    bool IsReading() const { return m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsOk() const { return m_Ok; }

    void Serialize(bool& value);
    void Serialize(char& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // Without delta coding only.
    void Serialize(void* bytes, size_t length);
    // Where the caller keeps which of its string values (one bit each, in call order) were already
    // reported cut, so a view that sends the same long string every frame warns once.
    void SetCutStringWarnings(uint64_t* warned) { m_CutStringWarnings = warned; }

private:
    template <class T, class Equal, class Write, class Read>
    void SerializeValue(T& value, Equal equal, Write write, Read read);
    template <class T> T TakeOld();
    template <class T> void Store(const T& value);
    void StoreBytes(const void* bytes, size_t length);
    void WriteSerializedString(const std::string& value);

    BitStream& m_Stream;
    const uint8_t* m_OldState;
    size_t m_OldSize;
    size_t m_OldCursor = 0;
    std::vector<uint8_t>* m_NewState;
    size_t m_NewCursor = 0;
    bool m_Reading;
    bool m_Changed = false;
    bool m_Ok = true;
    uint64_t* m_CutStringWarnings = nullptr;
    uint32_t m_StringIndex = 0;
};
