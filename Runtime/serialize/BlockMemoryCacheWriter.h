#pragma once
// Writer into a list of fixed 256-byte blocks, for copies that only live in memory (cloning).
// The blocks stay allocated from one write to the next: completing a write trims the list to the
// blocks that write used plus one, and a longer write extends it again.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/transfer/CacheReaderBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    // The blocks take memLabel; the pointer list itself lives under "File".
    explicit BlockMemoryCacheWriter(int memLabel);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Room for that many block pointers; no block is allocated.
    void ReserveBlockPointers(uint32_t count) { m_Blocks.Reserve(count); }

    // Keeps (size / 256) + 1 blocks. False when a block could not be allocated during the write.
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t index) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    core::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_FinalSize; }
    uint8_t* GetAddressOfMemory() override;

    // For a MemoryCacherReadBlocks over what was written; null while the list is empty.
    uint8_t** GetBlocks() { return m_Blocks.Empty() ? nullptr : m_Blocks.Data(); }
    uint32_t GetBlockCount() const { return m_Blocks.Size(); }
    int GetLockedBlockCount() const { return m_LockedBlocks; }

private:
    bool ResizeBlockList(size_t count);

    int32_t m_FinalSize;
    int32_t m_LockedBlocks;
    int32_t m_MemLabel;
    DynamicArray<uint8_t*> m_Blocks;
    // Out of memory: the stream goes on into scratch and the write completes as failed.
    bool m_Failed;
    alignas(16) uint8_t m_Scratch[kBlockSize];
};
