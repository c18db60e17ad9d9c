/*
 * Parses the stream header and turns the body, LZMA-compressed or raw, into files held in memory
 * blocks. The readers append bytes to a table of fixed-size blocks, and ReadDirectory parses the
 * list at the start of that data, calling each reader's AddFile to decide what to list. Finish
 * reads the directory a last time and checks the CRC over the listed files. TakeBlocks then passes
 * the blocks to the caller. m_FilesMutex guards the file list, and the first error in m_Error ends
 * compressed feeding.
 */
#include "Runtime/network/WebStreamFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

extern "C"
{
#include <lzma/LzmaDec.h>
}

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"

namespace
{
// Cursor over a byte range that does not read past its end. A failed read leaves the cursor where
// it was.
class ByteReader
{
public:
    ByteReader(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}
    // Words are big-endian: the bytes 00 00 01 02 give 258.
    bool ReadWord(uint32_t& value)
    {
        if (m_End - m_Cursor < 4)
            return false;
        value = uint32_t(m_Cursor[0]) << 24 | uint32_t(m_Cursor[1]) << 16 | uint32_t(m_Cursor[2]) << 8 |
                uint32_t(m_Cursor[3]);
        m_Cursor += 4;
        return true;
    }
    // The text must end with a NUL inside the range; the cursor moves past it and the NUL is not
    // part of the text.
    bool ReadText(std::string& text)
    {
        const void* nul = memchr(m_Cursor, 0, size_t(m_End - m_Cursor));
        if (nul == nullptr)
            return false;
        const uint8_t* stop = static_cast<const uint8_t*>(nul);
        text.assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
        m_Cursor = stop + 1;
        return true;
    }
    size_t Left() const { return size_t(m_End - m_Cursor); }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

// The decoder's dictionary is the one large allocation of a stream: an 8 MiB request reuses one
// process-wide buffer when no other stream holds it.
const size_t kLzmaSharedBufferSize = 8388608;
const uint32_t kLzmaMinDictionarySize = 4096;
// The largest dictionary the LZMA encoders write (1.5 GiB).
const uint32_t kLzmaMaxDictionarySize = 0x60000000u;
// Guards the buffer pointer and its in-use flag, as several streams may allocate or free at the
// same time.
std::mutex s_SharedBufferMutex;
void* s_SharedBuffer = nullptr;
bool s_SharedBufferInUse = false;

// Only a request of exactly kLzmaSharedBufferSize can get the shared buffer. When another stream
// holds it, the request falls through to an allocation of its own.
void* LzmaAlloc(void*, size_t size)
{
    if (size == kLzmaSharedBufferSize)
    {
        std::lock_guard<std::mutex> lock(s_SharedBufferMutex);
        if (!s_SharedBufferInUse)
        {
            if (s_SharedBuffer == nullptr)
                s_SharedBuffer = aligned_alloc(16, kLzmaSharedBufferSize);
            if (s_SharedBuffer != nullptr)
            {
                s_SharedBufferInUse = true;
                return s_SharedBuffer;
            }
        }
    }
    if (size == 0)
        return nullptr;
    // aligned_alloc wants a multiple of the alignment, so 100 bytes become 112.
    return aligned_alloc(16, (size + 15) / 16 * 16);
}

void LzmaFree(void*, void* address)
{
    // This test must come first: while s_SharedBuffer is still null, a null address would compare
    // equal to it.
    if (address == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(s_SharedBufferMutex);
        if (address == s_SharedBuffer)
        {
            // The shared buffer is kept for the next stream and not given back to the heap.
            s_SharedBufferInUse = false;
            return;
        }
    }
    free(address);
}

// LzmaDec_Free must get the same allocator as LzmaDec_Allocate, because the shared buffer must not
// reach free().
ISzAlloc s_LzmaBufferAllocator = {&LzmaAlloc, &LzmaFree};
} // namespace

struct LzmaDecoderState
{
    CLzmaDec decoder;
};

// Parses from the first byte at each call, so the caller keeps all bytes and calls again with more
// after kWebStreamHeaderIncomplete. kWebStreamHeaderInvalid is final: more bytes cannot change it.
// The fields are usable once header.complete is set.
int ParseWebStreamHeader(const uint8_t* begin, const uint8_t* end, WebStreamHeader& header)
{
    header = WebStreamHeader();
    if (begin == nullptr || end < begin)
        return kWebStreamHeaderIncomplete;
    // Bytes that cannot begin either signature (with its NUL) are no stream, however many follow:
    // a plain body is told apart at its first bytes, not re-read at every chunk.
    static const char kCompressedSignature[] = "VeltoWeb";
    static const char kRawSignature[] = "VeltoRaw";
    // The compared length includes the NUL. With 3 bytes "Vel" both signatures still match and the
    // answer is incomplete; "<ht" matches neither and is invalid.
    const size_t have = std::min(size_t(end - begin), sizeof kCompressedSignature);
    if (std::memcmp(begin, kCompressedSignature, have) != 0 && std::memcmp(begin, kRawSignature, have) != 0)
        return kWebStreamHeaderInvalid;
    ByteReader reader(begin, end);
    std::string signature;
    if (!reader.ReadText(signature))
        return kWebStreamHeaderIncomplete;
    if (signature == "VeltoWeb")
        header.compressed = true;
    else if (signature == "VeltoRaw")
        header.compressed = false;
    else
        return kWebStreamHeaderInvalid;
    uint32_t levelCount = 0;
    if (!reader.ReadWord(header.formatVersion) || !reader.ReadText(header.firstVersion) ||
        !reader.ReadText(header.secondVersion) || !reader.ReadWord(header.storedSize) ||
        !reader.ReadWord(header.headerSize))
        return kWebStreamHeaderIncomplete;
    // The header states its own size; all of it must be there before the level table is read.
    if (size_t(end - begin) < header.headerSize)
        return kWebStreamHeaderIncomplete;
    if (!reader.ReadWord(header.levelsBeforeStreaming) || !reader.ReadWord(levelCount))
        return kWebStreamHeaderIncomplete;
    if (levelCount < header.levelsBeforeStreaming)
        return kWebStreamHeaderInvalid;
    // The table must fit in the bytes given before any space is reserved for it.
    if (uint64_t(levelCount) * 8 > reader.Left())
        return kWebStreamHeaderIncomplete;
    header.levels.resize(levelCount);
    for (WebStreamLevel& level : header.levels)
    {
        // These reads cannot fail, since the check above proved that 8 bytes per level are left.
        reader.ReadWord(level.receivedEnd);
        reader.ReadWord(level.dataEnd);
    }
    // The fields after the table depend on the version: version 1 ends here, version 2 adds
    // completeSize, and version 3 adds a word that must be present but is dropped.
    if (header.formatVersion >= 2 && !reader.ReadWord(header.completeSize))
        return kWebStreamHeaderIncomplete;
    uint32_t reserved = 0;
    if (header.formatVersion >= 3 && !reader.ReadWord(reserved))
        return kWebStreamHeaderIncomplete;
    header.complete = true;
    return kWebStreamHeaderComplete;
}

// Takes and returns the raw register, so calls can be chained over several buffers. Start with
// 0xFFFFFFFF and invert the last result, as CheckCRC does.
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    // zlib keeps the register complemented on both sides of its call.
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // A starting register of 0xFFFFFFFF becomes 0, the value zlib starts from.
    uLong value = ~uLong(crc) & 0xFFFFFFFFul;
    while (length > 0)
    {
        // zlib's length parameter is a uInt, which may be narrower than size_t, so long input goes
        // in pieces of at most 1 GiB.
        const uInt piece = length > 0x40000000u ? 0x40000000u : uInt(length);
        value = crc32(value, data, piece);
        data += piece;
        length -= piece;
    }
    return ~uint32_t(value);
}

// The table has at least one entry, even for size 0, so blocks[0] can be read whenever the table
// exists. A size of exactly two blocks gives three entries. A null entry means that no byte has
// arrived for that block.
uint8_t** AllocateWebStreamBlocks(uint32_t size, size_t& count)
{
    // Only the table: a claimed size costs nothing until its bytes arrive.
    count = size / kWebStreamBlockSize + 1;
    uint8_t** blocks = static_cast<uint8_t**>(calloc(count, sizeof(uint8_t*)));
    if (blocks == nullptr)
    {
        ConsolePrintf("Could not allocate decompress buffer blocks array (size %d)\n", int(size));
        count = 0;
        return nullptr;
    }
    return blocks;
}

void FreeWebStreamBlocks(uint8_t** blocks, size_t count)
{
    if (blocks == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        if (blocks[i] != nullptr)
            FreeWithLabel(blocks[i], kMemFile);
    free(blocks);
}

// Splits the bytes at block borders and allocates a block at its first byte. On false, the pieces
// before the failure are already copied, so callers treat it as fatal for the stream.
bool CopyIntoWebStreamBlocks(uint8_t** blocks, size_t count, uint32_t position, const uint8_t* bytes,
                             size_t length)
{
    size_t done = 0;
    while (done < length)
    {
        const size_t at = size_t(position) + done;
        const size_t index = at / kWebStreamBlockSize;
        // Data past the size the table was made for ends here instead of running off the table.
        if (index >= count)
            return false;
        if (blocks[index] == nullptr)
        {
            // The persistent manager reads bundle files straight from these blocks later.
            blocks[index] = static_cast<uint8_t*>(
                MallocWithLabel(kWebStreamBlockSize, 16, kMemFile, 0, __FILE__, __LINE__));
            if (blocks[index] == nullptr)
            {
                ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n",
                              int(kWebStreamBlockSize));
                return false;
            }
        }
        const size_t inBlock = at % kWebStreamBlockSize;
        const size_t piece = std::min(kWebStreamBlockSize - inBlock, length - done);
        memcpy(blocks[index] + inBlock, bytes + done, piece);
        done += piece;
    }
    return true;
}

// Checks nothing: each block touched by the range must exist. CheckCRC ensures this by skipping
// files that end past the held size.
void CopyFromWebStreamBlocks(uint8_t* const* blocks, uint32_t position, uint8_t* bytes, size_t length)
{
    size_t done = 0;
    while (done < length)
    {
        const size_t at = size_t(position) + done;
        const size_t inBlock = at % kWebStreamBlockSize;
        const size_t piece = std::min(kWebStreamBlockSize - inBlock, length - done);
        memcpy(bytes + done, blocks[at / kWebStreamBlockSize] + inBlock, piece);
        done += piece;
    }
}

FileStream::~FileStream() = default;

// Layout: a file count, then for each file a NUL-terminated name, an offset and a size. Offset 100
// and size 50 become the range [100, 150). The list is rebuilt from scratch on each call, and a
// truncated directory leaves it empty and sets m_Error, so call it once the directory's bytes are
// in. AddFile runs with m_FilesMutex held and must not lock it again.
bool FileStream::ReadDirectory(const uint8_t* bytes, size_t length)
{
    std::lock_guard<std::mutex> lock(m_FilesMutex);
    m_Files.clear();
    ByteReader reader(bytes, bytes + length);
    uint32_t count = 0;
    bool read = reader.ReadWord(count);
    // The count is not used to reserve space; an excessive one ends at the first read that finds
    // no bytes.
    for (uint32_t i = 0; read && i < count; ++i)
    {
        std::string name;
        uint32_t offset = 0;
        uint32_t size = 0;
        read = reader.ReadText(name) && reader.ReadWord(offset) && reader.ReadWord(size);
        if (read)
        {
            // A range past 4 GiB cannot be in the data.
            if (uint64_t(offset) + size > UINT32_MAX)
                read = false;
            else
                AddFile(name, offset, offset + size);
        }
    }
    if (!read)
    {
        m_Files.clear();
        m_Error = "Invalid Velto Web File (Can't read Directory).";
        return false;
    }
    return true;
}

// Returns a copy, so callers can walk the list without holding the mutex while another thread
// rebuilds it.
std::vector<WebStreamFile> FileStream::GetFiles()
{
    std::lock_guard<std::mutex> lock(m_FilesMutex);
    return m_Files;
}

// Runs one CRC over the contents of the files in directory order, without names or the bytes
// between files. An expected value of 0 turns the check off.
void FileStream::CheckCRC(uint32_t heldSize)
{
    if (m_ExpectedCRC == 0)
        return;
    uint32_t crc = 0xFFFFFFFFu;
    uint8_t buffer[65536];
    for (const WebStreamFile& file : GetFiles())
    {
        // Only bytes the blocks hold; the readers list no file past them.
        if (file.blocks == nullptr || file.start >= file.end || file.end > heldSize)
            continue;
        for (uint32_t at = file.start; at < file.end;)
        {
            const size_t piece = std::min<size_t>(sizeof(buffer), file.end - at);
            CopyFromWebStreamBlocks(file.blocks, at, buffer, piece);
            crc = CRC32Update(crc, buffer, piece);
            at += uint32_t(piece);
        }
    }
    crc = ~crc;
    if (crc != m_ExpectedCRC)
        m_Error = FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load "
                               "AssetBundle",
                               m_ExpectedCRC, crc);
}

CompressedFileStream::CompressedFileStream() = default;

CompressedFileStream::~CompressedFileStream()
{
    FreeDecoder();
}

// Can be called twice: Finish and the destructor both do. It also clears m_DecoderReady, so bytes
// fed afterwards would be read as a new LZMA header; feed nothing after Finish.
void CompressedFileStream::FreeDecoder()
{
    if (m_Decoder != nullptr)
    {
        LzmaDec_Free(&m_Decoder->decoder, &s_LzmaBufferAllocator);
        delete m_Decoder;
        m_Decoder = nullptr;
    }
    free(m_Output);
    m_Output = nullptr;
    m_DecoderReady = false;
}

void CompressedFileStream::Finish()
{
    FreeDecoder();
}

// Moves bytes and length past the header, so the caller goes on with the compressed data. The
// header must arrive whole in the first call, as no partial header is kept.
bool CompressedFileStream::ReadLZMAHeader(const uint8_t*& bytes, size_t& length)
{
    if (length < kLzmaHeaderSize)
    {
        m_Error = FormatString("Invalid Velto Web File (LZMA header to short, got %d, needed %d).",
                               int(length), int(kLzmaHeaderSize));
        return false;
    }
    // The dictionary size comes from the file. Matches never reach back past the start of the
    // data, so a dictionary larger than the data is cut to it; none larger than any encoder
    // writes is allocated at all.
    const uint32_t totalSize =
        uint32_t(bytes[5]) | uint32_t(bytes[6]) << 8 | uint32_t(bytes[7]) << 16 | uint32_t(bytes[8]) << 24;
    uint32_t dictionarySize =
        uint32_t(bytes[1]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 24;
    // With 1000000 bytes of data, a claimed dictionary of 8388608 is cut to 1000000; with 100
    // bytes of data it is cut to 4096.
    dictionarySize = std::min(dictionarySize, std::max(totalSize, kLzmaMinDictionarySize));
    if (dictionarySize > kLzmaMaxDictionarySize)
    {
        m_Error =
            FormatString("Invalid Velto Web File (LZMA dictionary of %u bytes, at most %u are allowed).",
                         dictionarySize, kLzmaMaxDictionarySize);
        return false;
    }
    // The decoder reads the dictionary size from these bytes, so the reduced value is written back
    // in little-endian order.
    uint8_t props[LZMA_PROPS_SIZE] = {bytes[0], uint8_t(dictionarySize), uint8_t(dictionarySize >> 8),
                                      uint8_t(dictionarySize >> 16), uint8_t(dictionarySize >> 24)};
    m_Decoder = new LzmaDecoderState;
    LzmaDec_Construct(&m_Decoder->decoder);
    const SRes result = LzmaDec_Allocate(&m_Decoder->decoder, props, LZMA_PROPS_SIZE, &s_LzmaBufferAllocator);
    if (result != SZ_OK)
    {
        m_Error = FormatString("Invalid Velto Web File (Couldn't Decode LZMA Header, Error %d, props: "
                               "%02x%02x%02x%02x%02x)",
                               int(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
        // LzmaDec_Allocate has released its own memory on failure, so just the wrapper is left to
        // delete.
        delete m_Decoder;
        m_Decoder = nullptr;
        return false;
    }
    m_TotalSize = totalSize;
    m_ProducedSize = 0;
    LzmaDec_Init(&m_Decoder->decoder);
    m_Output = static_cast<uint8_t*>(aligned_alloc(16, kDecompressBufferSize));
    m_DecoderReady = true;
    bytes += kLzmaHeaderSize;
    length -= kLzmaHeaderSize;
    return true;
}

void CompressedFileStream::FeedDownloadData(const uint8_t* bytes, size_t length)
{
    if (!m_Error.empty())
        return;
    if (!m_DecoderReady && !ReadLZMAHeader(bytes, length))
        return;
    // One input chunk can expand to many output buffers, so the loop runs until the decoder yields
    // nothing more. Input may be used up earlier while output is still pending in the dictionary.
    for (;;)
    {
        SizeT capacity = kDecompressBufferSize;
        ELzmaFinishMode mode = LZMA_FINISH_ANY;
        // The last piece is capped at the bytes still due. This keeps m_ProducedSize from passing
        // m_TotalSize and the subtraction from wrapping.
        if (m_TotalSize - m_ProducedSize < capacity)
        {
            capacity = m_TotalSize - m_ProducedSize;
            mode = LZMA_FINISH_END;
        }
        SizeT consumed = length;
        ELzmaStatus status;
        const SRes result =
            LzmaDec_DecodeToBuf(&m_Decoder->decoder, m_Output, &capacity, bytes, &consumed, mode, &status);
        if (result != SZ_OK)
        {
            m_Error = "Invalid Velto Web File (Decompression Failure).";
            return;
        }
        bytes += consumed;
        length -= consumed;
        if (capacity == 0)
            return;
        // The count is advanced after this call because the overrides use m_ProducedSize as the
        // position of the piece in m_Output.
        WriteDecompressedData(capacity);
        if (!m_Error.empty())
            return;
        m_ProducedSize += uint32_t(capacity);
    }
}

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    FreeWebStreamBlocks(m_Blocks, m_BlockCount);
}

// Lists a file once its last byte has been produced, so the list grows with each RefreshDirectory.
// The entry points to the block table, not to a single block.
void CompressedFileStreamMemory::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    if (end <= m_ProducedSize)
        m_Files.push_back(WebStreamFile{name, start, end, m_Blocks});
}

void CompressedFileStreamMemory::WriteDecompressedData(size_t length)
{
    if (m_Blocks == nullptr)
    {
        // Done at the first output, when m_TotalSize is known from the LZMA header.
        m_Blocks = AllocateWebStreamBlocks(m_TotalSize, m_BlockCount);
        if (m_Blocks == nullptr)
        {
            m_Error = "Invalid Velto Web File (Decompression Failure).";
            return;
        }
    }
    if (!CopyIntoWebStreamBlocks(m_Blocks, m_BlockCount, m_ProducedSize, m_Output, length))
        m_Error = "Invalid Velto Web File (Decompression Failure).";
}

// Reads from the first block alone, so kWebStreamDirectoryLimit must not exceed the block size.
// Returns false without an error while no data has arrived.
bool CompressedFileStreamMemory::RefreshDirectory()
{
    if (m_Blocks == nullptr || m_Blocks[0] == nullptr)
        return false;
    return ReadDirectory(m_Blocks[0], std::min<size_t>(m_ProducedSize, kWebStreamDirectoryLimit));
}

// The directory is read again first, since CheckCRC works on the list and the last files may not
// be in it yet. The decoder goes at the end in either case; the blocks stay for the readers of the
// files.
void CompressedFileStreamMemory::Finish()
{
    if (m_Error.empty())
    {
        if (m_Blocks == nullptr)
            m_Error = "Invalid Velto Web File (Can't read Directory).";
        else if (RefreshDirectory())
            CheckCRC(m_ProducedSize);
    }
    CompressedFileStream::Finish();
}

UncompressedFileStream::~UncompressedFileStream()
{
    FreeWebStreamBlocks(m_Blocks, m_BlockCount);
}

void UncompressedFileStream::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    if (end <= GetHeldSize())
        m_Files.push_back(WebStreamFile{name, start, end, m_Blocks});
}

void UncompressedFileStream::FeedDownloadData(const uint8_t* bytes, size_t length)
{
    // A null table with count 0 means not tried yet; a null table with count 1 means that the
    // allocation failed.
    if (m_Blocks == nullptr && m_BlockCount == 0)
    {
        m_Blocks = AllocateWebStreamBlocks(m_ExpectedSize, m_BlockCount);
        if (m_Blocks == nullptr)
            m_BlockCount = 1; // no further attempt; the bytes are counted but not kept
    }
    const uint32_t old = m_ReceivedSize;
    const uint64_t received = uint64_t(old) + length;
    m_ReceivedSize = received > UINT32_MAX ? UINT32_MAX : uint32_t(received);
    // What fits is kept; the excess still counts, so the length check fails.
    const size_t fits = old < m_ExpectedSize ? std::min<size_t>(length, m_ExpectedSize - old) : 0;
    // Logged once, by the chunk that crosses the limit. With 100 expected and 90 held, a chunk of
    // 20 keeps 10 and logs; the next one starts at 110 and stays quiet.
    if (fits < length && old + fits == m_ExpectedSize)
        VELTO_LOG_ERROR(
            FormatString("Processing more than expected, %u < %u", m_ReceivedSize, m_ExpectedSize).c_str());
    if (m_Blocks != nullptr && fits > 0 && !CopyIntoWebStreamBlocks(m_Blocks, m_BlockCount, old, bytes, fits))
        m_Error = "Invalid Velto Web File (Out of memory).";
}

bool UncompressedFileStream::RefreshDirectory()
{
    if (m_Blocks == nullptr || m_Blocks[0] == nullptr)
        return false;
    return ReadDirectory(m_Blocks[0], std::min<size_t>(GetHeldSize(), kWebStreamDirectoryLimit));
}

void UncompressedFileStream::Finish()
{
    if (!m_Error.empty())
        return;
    if (m_Blocks == nullptr)
        m_Error = "Invalid Velto Web File (Can't read Directory).";
    else if (RefreshDirectory())
        CheckCRC(GetHeldSize());
}

// Frees the table but not the blocks, which now belong to the caller. Entries for blocks that got
// no bytes are null. Both arguments are reset, so the reader's destructor frees nothing.
std::vector<uint8_t*> TakeWebStreamBlocks(uint8_t**& blocks, size_t& count)
{
    std::vector<uint8_t*> taken;
    if (blocks == nullptr)
        return taken;
    taken.assign(blocks, blocks + count);
    free(blocks);
    blocks = nullptr;
    count = 0;
    return taken;
}

// The list is cut from the table before the table is freed. Copies from an earlier GetFiles still
// hold the old pointer and must not be used after this call.
std::vector<uint8_t*> CompressedFileStreamMemory::TakeBlocks()
{
    {
        std::lock_guard<std::mutex> lock(m_FilesMutex);
        for (WebStreamFile& file : m_Files)
            file.blocks = nullptr;
    }
    return TakeWebStreamBlocks(m_Blocks, m_BlockCount);
}

// Call it when feeding is over: it leaves a null table with count 0, which FeedDownloadData takes
// as a stream that has not begun.
std::vector<uint8_t*> UncompressedFileStream::TakeBlocks()
{
    {
        std::lock_guard<std::mutex> lock(m_FilesMutex);
        for (WebStreamFile& file : m_Files)
            file.blocks = nullptr;
    }
    return TakeWebStreamBlocks(m_Blocks, m_BlockCount);
}
