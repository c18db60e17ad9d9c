#pragma once
// Reader over a file mapped read-only into memory: the whole file is one block, so an object's
// bytes go from the page cache straight into the object. Files are replaced by rename when
// written (SerializedFileWriter), so a mapping never sees its file cut short.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/transfer/CacheReaderBase.h"

class MappedFileCacherRead : public CacheReaderBase
{
public:
    // Null when the file cannot be opened or mapped (missing, empty, a folder, no address
    // space); the caller then reads it through blocks.
    static MappedFileCacherRead* Map(const core::string& path);
    // Takes the mapping of `size` bytes at `data` (Map makes it).
    MappedFileCacherRead(const core::string& path, const uint8_t* data, size_t size);
    ~MappedFileCacherRead() override;
    MappedFileCacherRead(const MappedFileCacherRead&) = delete;
    MappedFileCacherRead& operator=(const MappedFileCacherRead&) = delete;

    void DirectRead(void* destination, size_t position, size_t byteCount) override;
    // Block 0 is the whole file; any other is empty.
    void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_Size; }
    core::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_Size; }
    const uint8_t* GetAddressOfMemory() override { return m_Data; }

private:
    core::string m_Path;
    const uint8_t* m_Data;
    size_t m_Size;
};
