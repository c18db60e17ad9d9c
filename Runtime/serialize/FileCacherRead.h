#pragma once
// Block-cached reader of one file: at most a given number of blocks stay in memory, the least
// recently used unlocked block goes first. Serialized files use 7168-byte blocks, 2 cached.
#include <cstddef>
#include <cstdint>
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/transfer/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const core::string& path, size_t cacheBlockSize, size_t maximumCachedBlocks);
    ~FileCacherRead() override;

    void DirectRead(void* destination, size_t position, size_t byteCount) override;
    void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t index) override;
    size_t GetCacheSize() const override { return m_CacheBlockSize; }
    core::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }
    const uint8_t* GetAddressOfMemory() override;

    size_t GetCachedBlockCount() const { return m_Blocks.Size(); }
    bool IsBlockCached(size_t index) const { return FindBlock(index) != nullptr; }

private:
    struct CacheBlock
    {
        uint8_t* data;
        size_t index;
        int lockCount;
        uint64_t lastUse;
    };

    size_t BlockBytes(size_t index) const;
    CacheBlock* FindBlock(size_t index);
    const CacheBlock* FindBlock(size_t index) const;
    // The unlocked block used longest ago, if any.
    void EvictOneUnlockedBlock();

    core::string m_Path;
    size_t m_FileSize;
    size_t m_CacheBlockSize;
    size_t m_MaximumCachedBlocks;
    uint64_t m_UseCounter;
    File m_File;
    // The stream's own buffer: blocks are small, so each read of the disk covers many of them.
    uint8_t* m_StreamBuffer;
    // A handful of blocks at most: a linear search beats a tree, and every object read locks one.
    DynamicArray<CacheBlock> m_Blocks;
};
