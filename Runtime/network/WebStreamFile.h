#pragma once
// The web-stream file: a header, then a data section holding a directory of contained files and
// their bytes, stored LZMA-compressed ("VeltoWeb") or plain ("VeltoRaw"). Header and directory
// integers are big-endian uint32, texts NUL-terminated. The FileStream readers turn arriving data
// into files addressable by name, in memory blocks or (WebStreamCache.h) in a cache folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Memory readers keep data in blocks of this size: byte n is byte n % size of block n / size.
const size_t kWebStreamBlockSize = 102400;
// The directory lies within this many bytes of the data.
const size_t kWebStreamDirectoryLimit = 102400;
const size_t kLzmaHeaderSize = 13;
const size_t kDecompressBufferSize = 262144;

struct WebStreamLevel
{
    uint32_t receivedEnd; // data-section bytes, as stored, that complete the level
    uint32_t dataEnd;     // data bytes, after decoding, that complete the level
};

struct WebStreamHeader
{
    bool compressed = false;
    uint32_t formatVersion = 0;
    std::string firstVersion;
    std::string secondVersion;
    uint32_t storedSize = 0;
    uint32_t headerSize = 0;
    uint32_t completeSize = 0; // 0 below format version 2
    uint32_t levelsBeforeStreaming = 0;
    std::vector<WebStreamLevel> levels;
    bool complete = false;
};

enum
{
    kWebStreamHeaderComplete = 0,
    kWebStreamHeaderIncomplete = 1,
    kWebStreamHeaderInvalid = 2,
};
int ParseWebStreamHeader(const uint8_t* begin, const uint8_t* end, WebStreamHeader& header);

// The standard CRC-32 step (reflected 0x04C11DB7): start with 0xFFFFFFFF, complement at the end.
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);

struct WebStreamFile
{
    std::string name;
    uint32_t start;
    uint32_t end;
    uint8_t** blocks; // the reader's memory blocks; null for the disk-cache readers
};

enum FileStreamKind
{
    kCompressedMemory = 0,
    kCompressedDiskCache = 1,
    kUncompressedMemory = 2,
    kUncompressedDiskCache = 3,
};

class FileStream
{
public:
    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual void AddFile(const std::string& name, uint32_t start, uint32_t end) = 0;
    virtual ~FileStream();
    virtual void Finish() = 0;
    virtual void FeedDownloadData(const uint8_t* bytes, size_t length) = 0;
    virtual int GetKind() = 0;
    virtual uint32_t GetTotalSize() = 0;
    virtual uint32_t GetProcessedSize() = 0;

    // Rebuilds the file list from the directory at the start of bytes.
    bool ReadDirectory(const uint8_t* bytes, size_t length);
    // Over the listed files that lie within the first heldSize data bytes.
    void CheckCRC(uint32_t heldSize);

    const std::string& GetError() const { return m_Error; }
    void SetError(const std::string& error) { m_Error = error; }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    // A copy, taken under the list's mutex.
    std::vector<WebStreamFile> GetFiles();

protected:
    std::vector<WebStreamFile> m_Files;
    std::mutex m_FilesMutex;
    std::string m_Error;
    uint32_t m_ExpectedCRC = 0;
};

// The table of memory blocks for `size` bytes: (size / block) + 1 entries, all null; a block is
// allocated when the first byte is copied into it. Null (and a console message) when the table
// cannot be allocated.
uint8_t** AllocateWebStreamBlocks(uint32_t size, size_t& count);
void FreeWebStreamBlocks(uint8_t** blocks, size_t count);
// False when the range passes the table or a block cannot be allocated.
bool CopyIntoWebStreamBlocks(uint8_t** blocks, size_t count, uint32_t position, const uint8_t* bytes,
                             size_t length);
void CopyFromWebStreamBlocks(uint8_t* const* blocks, uint32_t position, uint8_t* bytes, size_t length);

struct LzmaDecoderState;

class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream();
    ~CompressedFileStream() override;
    void Finish() override;
    void FeedDownloadData(const uint8_t* bytes, size_t length) override;
    uint32_t GetTotalSize() override { return m_TotalSize; }
    uint32_t GetProcessedSize() override { return m_ProducedSize; }
    virtual void WriteDecompressedData(size_t length) = 0;

protected:
    // False (with the error set) when the LZMA header is short or its properties are refused.
    bool ReadLZMAHeader(const uint8_t*& bytes, size_t& length);
    void FreeDecoder();

    LzmaDecoderState* m_Decoder = nullptr;
    bool m_DecoderReady = false;
    uint32_t m_TotalSize = 0;
    uint32_t m_ProducedSize = 0;
    uint8_t* m_Output = nullptr;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    ~CompressedFileStreamMemory() override;
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    int GetKind() override { return kCompressedMemory; }
    void WriteDecompressedData(size_t length) override;
    // The directory re-read of the frame step: the first block, as far as it is produced.
    bool RefreshDirectory();
    uint8_t** GetBlocks() const { return m_Blocks; }
    // Hands the blocks over (the files keep their ranges, without blocks).
    std::vector<uint8_t*> TakeBlocks();

private:
    uint8_t** m_Blocks = nullptr;
    size_t m_BlockCount = 0;
};

class UncompressedFileStream : public FileStream
{
public:
    ~UncompressedFileStream() override;
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    void FeedDownloadData(const uint8_t* bytes, size_t length) override;
    int GetKind() override { return kUncompressedMemory; }
    uint32_t GetTotalSize() override { return m_ExpectedSize; }
    uint32_t GetProcessedSize() override { return m_ReceivedSize; }
    void SetExpectedSize(uint32_t size) { m_ExpectedSize = size; }
    // The data bytes kept: bytes past the expected size are dropped.
    uint32_t GetHeldSize() const { return std::min(m_ReceivedSize, m_ExpectedSize); }
    bool RefreshDirectory();
    uint8_t** GetBlocks() const { return m_Blocks; }
    std::vector<uint8_t*> TakeBlocks();

protected:
    uint32_t m_ExpectedSize = 0;
    uint32_t m_ReceivedSize = 0;
    size_t m_BlockCount = 0;
    uint8_t** m_Blocks = nullptr;
};
