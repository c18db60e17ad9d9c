#pragma once
// Buffered writer over the blocks of a CacheWriterBase. A write strictly inside the locked block
// is a compare and a copy; a write that reaches the block end moves to the next block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/core/transfer/CacheReaderBase.h"

class BlockStreamWriter
{
public:
    BlockStreamWriter();
    ~BlockStreamWriter();
    BlockStreamWriter(const BlockStreamWriter&) = delete;
    BlockStreamWriter& operator=(const BlockStreamWriter&) = delete;

    void Init(CacheWriterBase* cacher);
    // Releases the block and completes the cacher at the current position.
    bool CompleteWriting();
    size_t GetPosition() const { return size_t(m_Current - m_Begin) + m_Block * m_BlockSize; }
    CacheWriterBase* GetCacher() const { return m_Cacher; }

    void Write(const void* source, size_t byteCount)
    {
        if (m_Current + byteCount < m_End)
        {
            std::memcpy(m_Current, source, byteCount);
            m_Current += byteCount;
        }
        else
            WriteSlow(source, byteCount);
    }

    template <class T> void WriteValue(const T& value)
    {
        if (m_Current + sizeof(T) < m_End)
        {
            std::memcpy(m_Current, &value, sizeof(T));
            m_Current += sizeof(T);
        }
        else
            WriteAcrossBlocks(&value, sizeof(T));
    }

    void WriteUInt8(uint8_t value) { WriteValue(value); }
    void WriteSInt16(int16_t value) { WriteValue(value); }
    void Write2Bytes(const void* value) { WriteBytes<2>(value); }
    void WriteSInt32(int32_t value) { WriteValue(value); }
    void WriteUInt32(uint32_t value) { WriteValue(value); }
    void WriteFloat(float value) { WriteValue(value); }

    // Zero bytes up to the next multiple of 4 of the position. Blocks start on multiples of the
    // block size, so the offset inside the block decides.
    void Align()
    {
        const size_t padding = (0 - size_t(m_Current - m_Begin)) & 3;
        if (padding == 0)
            return;
        if (m_Current + padding < m_End)
        {
            for (size_t i = 0; i < padding; ++i)
                m_Current[i] = 0;
            m_Current += padding;
        }
        else
            AlignSlow(padding);
    }

    // Up to one block across the current block's end.
    void WriteAcrossBlocks(const void* source, size_t byteCount);

private:
    void WriteSlow(const void* source, size_t byteCount);
    void AlignSlow(size_t padding);
    template <size_t N> void WriteBytes(const void* value)
    {
        if (m_Current + N < m_End)
        {
            std::memcpy(m_Current, value, N);
            m_Current += N;
        }
        else
            WriteAcrossBlocks(value, N);
    }

    uint8_t* m_Current;
    uint8_t* m_Begin;
    uint8_t* m_End;
    size_t m_Block;
    CacheWriterBase* m_Cacher;
    size_t m_BlockSize;
};
