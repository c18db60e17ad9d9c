/*
 * Writes a web stream's files into a temporary folder piece by piece and turns that folder into a
 * download cache entry once the stream has arrived in full. Both readers take the directory from
 * their first piece, check it and the cache's free space, then hand each piece with its data
 * position to their DiskCacheWriter. Pieces must come in rising order, because the writer keeps
 * one file open at a time. Finish commits when no error was set and the size matches; otherwise
 * the writer's destructor deletes the folder. Errors collect in the reader's m_Error, which stops
 * further feeding.
 */
#include "Runtime/network/WebStreamCache.h"

#include <sys/file.h>

#include <algorithm>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/utility/GUID.h"
#include "Runtime/network/DownloadCache.h"

namespace
{
std::string Join(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}
} // namespace

// Failure is not reported here: m_TempFolder is left empty, and CheckFiles turns that into an
// error before the first write.
DiskCacheWriter::DiskCacheWriter(const std::string& url, int version) : m_Url(url), m_Version(version)
{
    GUID guid;
    CreateGUID(guid);
    const std::string root = GetCachePath("Temp", true);
    if (root.empty())
        return;
    m_TempFolder = Join(root, GUIDToString(guid).c_str());
    if (!CreateDirectoryRecursive(core::string(m_TempFolder.c_str())))
    {
        m_TempFolder.clear();
        return;
    }
    // The handle stays open while the folder is in use, since flock holds its lock through the
    // open descriptor.
    m_LockFile = fopen(Join(m_TempFolder, "__lock").c_str(), "wb");
    // The lock tells the start-up clean-up of other processes that this folder is in use.
    if (m_LockFile != nullptr)
        flock(fileno(m_LockFile), LOCK_EX | LOCK_NB);
}

// After a successful Commit m_TempFolder is empty and nothing is deleted; otherwise the unfinished
// folder goes. The files are closed first, which also drops the lock.
DiskCacheWriter::~DiskCacheWriter()
{
    if (m_CacheFile != nullptr)
        fclose(m_CacheFile);
    if (m_LockFile != nullptr)
        fclose(m_LockFile);
    if (!m_TempFolder.empty() && DirectoryExists(core::string(m_TempFolder.c_str())))
        RemovePath(core::string(m_TempFolder.c_str()));
}

bool DiskCacheWriter::CheckFiles(const std::vector<WebStreamFile>& files, std::string& error) const
{
    if (m_TempFolder.empty())
    {
        error = "Couldn't write to cache file!";
        return false;
    }
    // Ranges may touch or be empty: [10, 20) followed by [20, 20) passes, [10, 20) followed by
    // [15, 30) does not.
    uint32_t previousEnd = 0;
    for (const WebStreamFile& file : files)
    {
        if (!IsValidCachedFileName(file.name))
        {
            error = "Invalid Velto Web File (Can't read Directory).";
            return false;
        }
        // Unsorted or overlapping ranges cannot be written one file after another.
        if (file.start < previousEnd || file.end < file.start)
        {
            error = "Invalid Velto Web File (Can't read Directory).";
            return false;
        }
        previousEnd = file.end;
    }
    return true;
}

// One piece may end one file and begin the next. With files [100, 300) and [300, 500), position
// 200 and length 200, the first file gets 100 bytes at its offset 100 and the second gets 100
// bytes at its offset 0. Bytes that no range covers are dropped.
void DiskCacheWriter::Write(const std::vector<WebStreamFile>& files, uint32_t position, const uint8_t* bytes,
                            size_t length, std::string& error)
{
    const uint64_t end = uint64_t(position) + length;
    for (const WebStreamFile& file : files)
    {
        if (end <= file.start || position >= file.end)
            continue;
        if (m_OpenName != file.name)
        {
            if (m_CacheFile != nullptr)
                fclose(m_CacheFile);
            // "wb" empties the file, so it is used when the piece reaches back to the file's first
            // byte; a later piece opens with "r+b" to keep what is already there.
            m_CacheFile = fopen(Join(m_TempFolder, file.name).c_str(), position <= file.start ? "wb" : "r+b");
            m_OpenName = file.name;
            if (m_CacheFile == nullptr)
            {
                m_OpenName.clear();
                error = "Couldn't write to cache file!";
                continue;
            }
        }
        const uint32_t from = std::max(position, file.start);
        const uint32_t to = uint32_t(std::min<uint64_t>(end, file.end));
        fseek(m_CacheFile, long(from - file.start), SEEK_SET);
        if (fwrite(bytes + (from - position), 1, to - from, m_CacheFile) != size_t(to - from))
            error = "Couldn't write to cache file!";
        m_BytesWritten += to - from;
        // The last byte closes the file, so the next file in the list finds no open handle.
        if (to == file.end)
        {
            fclose(m_CacheFile);
            m_CacheFile = nullptr;
            m_OpenName.clear();
        }
    }
}

// The order matters: data files closed, info file written, old entry removed, lock file removed,
// folder moved. The move comes last so that the folder already holds its info file when it appears
// in the cache.
void DiskCacheWriter::Commit(const std::vector<WebStreamFile>& files, std::string& error)
{
    if (m_CacheFile != nullptr)
    {
        fclose(m_CacheFile);
        m_CacheFile = nullptr;
    }
    // Files of size 0 never received a byte: they still belong to the entry.
    for (const WebStreamFile& file : files)
    {
        if (file.start == file.end)
        {
            FILE* empty = fopen(Join(m_TempFolder, file.name).c_str(), "wb");
            if (empty != nullptr)
                fclose(empty);
        }
    }
    DownloadCache& cache = GetDownloadCacheManager().GetCurrentCache();
    if (cache.GetEntryPath("", true).empty())
    {
        error = "Couldn't write cache header file.";
        return;
    }
    std::vector<std::string> names;
    for (const WebStreamFile& file : files)
        names.push_back(file.name);
    const size_t infoSize = WriteEntryInfo(m_TempFolder, names, GetCurrentUnixTime());
    if (infoSize == 0)
    {
        error = "Couldn't write cache header file.";
        return;
    }
    m_BytesWritten += infoSize;
    const std::string destination = cache.GetEntryPath(GetCachedEntryName(cache, m_Url, m_Version), false);
    if (DirectoryExists(core::string(destination.c_str())) && !RemovePath(core::string(destination.c_str())))
    {
        error = "Couldn't remove existing cached file.";
        return;
    }
    // The lock file must be gone before the move, or it would become part of the cache entry.
    if (m_LockFile != nullptr)
    {
        fclose(m_LockFile);
        m_LockFile = nullptr;
    }
    RemovePath(core::string(Join(m_TempFolder, "__lock").c_str()));
    if (!MoveFileOrDirectory(core::string(m_TempFolder.c_str()), core::string(destination.c_str())))
    {
        error = "Couldn't move cache data into place.";
        return;
    }
    // The folder now belongs to the cache; clearing the name keeps the destructor from looking for
    // it.
    m_TempFolder.clear();
    ConsolePrintf("%s cached to %s\n", m_Url.c_str(), destination.c_str());
    cache.AddEntry(destination, m_BytesWritten);
}

// Runs under m_FilesMutex, held by ReadDirectory. All files are listed at once, arrived or not,
// with null blocks because their bytes go to disk.
void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    m_Files.push_back(WebStreamFile{name, start, end, nullptr});
}

void CompressedFileStreamDiskCache::WriteDecompressedData(size_t length)
{
    // m_ProducedSize grows after this call returns, so it is 0 for the first piece and also gives
    // the data position of the current one. That first piece must contain the whole directory.
    if (m_ProducedSize == 0)
    {
        DownloadCache& cache = GetDownloadCacheManager().GetCurrentCache();
        if (cache.GetFreeSpace() < m_TotalSize && !cache.FreeSpace(m_TotalSize))
        {
            m_Error = "Not enough space in cache to write file.";
            return;
        }
        if (!ReadDirectory(m_Output, std::min(length, kWebStreamDirectoryLimit)))
            return;
        if (!m_Writer.CheckFiles(GetFiles(), m_Error))
            return;
    }
    m_Writer.Write(GetFiles(), m_ProducedSize, m_Output, length, m_Error);
}

void CompressedFileStreamDiskCache::Finish()
{
    if (m_Error.empty() && m_ProducedSize == m_TotalSize)
        m_Writer.Commit(GetFiles(), m_Error);
    // Runs even when nothing was committed, to free the decoder and its output buffer.
    CompressedFileStream::Finish();
}

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    m_Files.push_back(WebStreamFile{name, start, end, nullptr});
}

void UncompressedFileStreamDiskCache::FeedDownloadData(const uint8_t* bytes, size_t length)
{
    if (length == 0 || m_ReceivedSize > m_ExpectedSize || !m_Error.empty())
        return;
    // Input is cut into pieces of at most kDecompressBufferSize; the first one must contain the
    // whole directory.
    for (size_t done = 0; done < length && m_Error.empty();)
    {
        const size_t piece = std::min(kDecompressBufferSize, length - done);
        if (!m_DirectoryRead)
        {
            if (!ReadDirectory(bytes + done, std::min(piece, kWebStreamDirectoryLimit)))
                return;
            DownloadCache& cache = GetDownloadCacheManager().GetCurrentCache();
            if (cache.GetFreeSpace() < m_ExpectedSize && !cache.FreeSpace(m_ExpectedSize))
            {
                m_Error = "Not enough space in cache to write file.";
                return;
            }
            if (!m_Writer.CheckFiles(GetFiles(), m_Error))
                return;
            m_DirectoryRead = true;
        }
        const uint64_t received = uint64_t(m_ReceivedSize) + piece;
        // A piece that would pass the expected size is counted but not written. With 100 expected
        // and 90 received, a piece of 20 sets the count to 110: later calls return at once and
        // Finish does not commit.
        if (received > m_ExpectedSize)
        {
            m_ReceivedSize = uint32_t(std::min<uint64_t>(received, UINT32_MAX));
            return;
        }
        m_Writer.Write(GetFiles(), m_ReceivedSize, bytes + done, piece, m_Error);
        m_ReceivedSize = uint32_t(received);
        done += piece;
    }
}

// The base Finish is not called: it looks for the directory in memory blocks, which this reader
// does not fill, and would set an error.
void UncompressedFileStreamDiskCache::Finish()
{
    if (m_Error.empty() && m_ReceivedSize == m_ExpectedSize)
        m_Writer.Commit(GetFiles(), m_Error);
}
