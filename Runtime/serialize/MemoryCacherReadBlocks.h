#pragma once
// Reader over blocks already in memory (a serialized file held in memory, 102400-byte blocks).
// The block pointer array belongs to the caller and is never copied or freed.
#include "Runtime/core/transfer/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize);

    void DirectRead(void* destination, size_t position, size_t byteCount) override;
    void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Length; }
    const uint8_t* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    size_t BlockCount() const { return (m_Length + m_BlockSize - 1) / m_BlockSize; }

    uint8_t** m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};
