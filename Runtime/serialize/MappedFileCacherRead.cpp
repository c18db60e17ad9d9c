/*
 * Maps a regular file read-only and serves all of it as block 0. Map does everything that can fail
 * and answers null; the constructor merely takes over the mapping and the destructor releases it.
 * Pointers from a lock or from GetAddressOfMemory therefore last only as long as the reader.
 */
#include "Runtime/serialize/MappedFileCacherRead.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"

MappedFileCacherRead* MappedFileCacherRead::Map(const core::string& path)
{
    const core::string absolute = MakeAbsolutePath(path);
    const int fd = ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    void* mapped = MAP_FAILED;
    size_t size = 0;
    // An empty file is refused because a mapping of length 0 is an error. Whatever fails here
    // leaves MAP_FAILED in place, so the descriptor is closed on each path before the result is
    // tested.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    {
        size = size_t(info.st_size);
        mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    // The mapping keeps the file's bytes; the descriptor is no longer needed.
    ::close(fd);
    if (mapped == MAP_FAILED)
        return nullptr;
    MappedFileCacherRead* cacher =
        NewLabelled<MappedFileCacherRead>(kMemFile, absolute, static_cast<const uint8_t*>(mapped), size);
    // With no reader there is no destructor to release the mapping.
    if (cacher == nullptr)
        ::munmap(mapped, size);
    return cacher;
}

MappedFileCacherRead::MappedFileCacherRead(const core::string& path, const uint8_t* data, size_t size)
    : m_Path(path), m_Data(data), m_Size(size)
{
    m_WholeFileBlock = data;
    m_WholeFileSize = size;
}

MappedFileCacherRead::~MappedFileCacherRead()
{
    ::munmap(const_cast<uint8_t*>(m_Data), m_Size);
}

void MappedFileCacherRead::LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    if (index != 0)
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    // The streams never write through a reader's block.
    *begin = const_cast<uint8_t*>(m_Data);
    *end = *begin + m_Size;
}

void MappedFileCacherRead::DirectRead(void* destination, size_t position, size_t byteCount)
{
    // Subtracting instead of adding keeps a huge byteCount from wrapping around. With 100 bytes, a
    // read of 20 at 90 is logged and copies the 10 that exist; the rest of the destination is left
    // as it was.
    if (position > m_Size || m_Size - position < byteCount)
    {
        LogMessage("m_FileSize - position < size", 0, "", __LINE__, 0x8011);
        if (position >= m_Size)
            return;
        byteCount = m_Size - position;
    }
    std::memcpy(destination, m_Data + position, byteCount);
}
