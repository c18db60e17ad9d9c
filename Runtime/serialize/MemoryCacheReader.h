/*
 * Exposes an existing byte array to the cached streams without copying it on a lock. Locking only
 * moves a counter, so it does not protect the array: resizing or freeing it invalidates the
 * pointers handed out.
 */
#pragma once
// Reader over one byte array in 256-byte slices. The array belongs to the caller.
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/transfer/CacheReaderBase.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheReader(const DynamicArray<uint8_t>& data) : m_Data(data), m_LockCount(0) {}

    void DirectRead(void* destination, size_t position, size_t byteCount) override;
    void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    core::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data.Size(); }
    const uint8_t* GetAddressOfMemory() override { return m_Data.Data(); }

    // Zero when each lock has been matched by an unlock.
    int GetLockCount() const { return m_LockCount; }

private:
    // A reference, so the array must outlive the reader.
    const DynamicArray<uint8_t>& m_Data;
    int m_LockCount;
};
