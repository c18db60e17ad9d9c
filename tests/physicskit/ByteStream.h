#pragma once
// A kit stream over a byte vector: what the kit cooks is stored in it and read back from it (the kit's
// tests, its fuzz target and seed corpus, the cloth thread stress).
#include <cstring>
#include <vector>

#include "Host/physicskit/PhysicsKit.h"

class ByteStream : public NxStream
{
public:
    uint8_t readByte() const override { return Read<uint8_t>(); }
    uint16_t readWord() const override { return Read<uint16_t>(); }
    uint32_t readDword() const override { return Read<uint32_t>(); }
    float readFloat() const override { return Read<float>(); }
    double readDouble() const override { return Read<double>(); }
    void readBuffer(void* buffer, uint32_t size) const override
    {
        if (position + size > bytes.size())
            return;
        if (size > 0)
            std::memcpy(buffer, bytes.data() + position, size);
        position += size;
    }
    uint64_t getBytesLeft() const override { return position < bytes.size() ? bytes.size() - position : 0; }
    NxStream& storeByte(uint8_t v) override { return storeBuffer(&v, 1); }
    NxStream& storeWord(uint16_t v) override { return storeBuffer(&v, 2); }
    NxStream& storeDword(uint32_t v) override { return storeBuffer(&v, 4); }
    NxStream& storeFloat(float v) override { return storeBuffer(&v, 4); }
    NxStream& storeDouble(double v) override { return storeBuffer(&v, 8); }
    NxStream& storeBuffer(const void* buffer, uint32_t size) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    template <class T> T Read() const
    {
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }

    std::vector<uint8_t> bytes;
    mutable size_t position = 0;
};
