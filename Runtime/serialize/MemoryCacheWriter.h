#pragma once
// Writer into one byte array that grows on demand, in 256-byte slices. The array belongs to the
// caller; CompleteWriting trims it to the written size.
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/transfer/CacheReaderBase.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheWriter(DynamicArray<uint8_t>& data) : m_Data(data), m_Failed(false) {}

    bool CompleteWriting(size_t finalSize) override;
    void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return kBlockSize; }
    core::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data.Size(); }
    uint8_t* GetAddressOfMemory() override;

private:
    DynamicArray<uint8_t>& m_Data;
    // A block could not be provided; the bytes went to scratch and the result is incomplete.
    bool m_Failed;
    uint8_t m_Scratch[kBlockSize];
};
