#pragma once
// The readers that write a web stream's files into a temporary folder under <cache root>/Temp and
// move the folder into the download cache once the whole stream arrived.
#include <cstdio>
#include <string>

#include "Runtime/network/WebStreamFile.h"

class DiskCacheWriter
{
public:
    DiskCacheWriter(const std::string& url, int version);
    ~DiskCacheWriter();
    DiskCacheWriter(const DiskCacheWriter&) = delete;
    DiskCacheWriter& operator=(const DiskCacheWriter&) = delete;

    // The directory's names must stay inside the folder and its ranges must be sorted and apart.
    bool CheckFiles(const std::vector<WebStreamFile>& files, std::string& error) const;
    // Writes data bytes [position, position + length) into the files that hold them.
    void Write(const std::vector<WebStreamFile>& files, uint32_t position, const uint8_t* bytes,
               size_t length, std::string& error);
    // Moves the folder into the cache; the error is set on failure.
    void Commit(const std::vector<WebStreamFile>& files, std::string& error);
    const std::string& GetTempFolder() const { return m_TempFolder; }

private:
    FILE* m_CacheFile = nullptr;
    FILE* m_LockFile = nullptr;
    std::string m_OpenName;
    std::string m_TempFolder;
    std::string m_Url;
    int m_Version;
    uint64_t m_BytesWritten = 0;
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, int version) : m_Writer(url, version) {}
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    int GetKind() override { return kCompressedDiskCache; }
    void WriteDecompressedData(size_t length) override;
    const std::string& GetTempFolder() const { return m_Writer.GetTempFolder(); }

private:
    DiskCacheWriter m_Writer;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& url, int version) : m_Writer(url, version) {}
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    void FeedDownloadData(const uint8_t* bytes, size_t length) override;
    int GetKind() override { return kUncompressedDiskCache; }
    const std::string& GetTempFolder() const { return m_Writer.GetTempFolder(); }

private:
    DiskCacheWriter m_Writer;
    bool m_DirectoryRead = false;
};
