#include "Runtime/core/transfer/BlockStreamReader.h"

#include <algorithm>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"

namespace
{
const int kCorruptionLogMode = 0x11;

// Only the first reader of a source that finds it out of bounds logs (one request may log each
// limit it passes); the source remembers it.
void LogOutOfBounds(CacheReaderBase& cacher, size_t value, const char* relation, size_t limit, bool quiet)
{
    if (quiet)
        return;
    const std::string message = FormatString(
        "The file '%s' is corrupted! Remove it and launch velto again!\n[Position out of bounds! %zu %s %zu]",
        cacher.GetPathName().c_str(), value, relation, limit);
    LogMessage(message.c_str(), 0, "", __LINE__, kCorruptionLogMode);
}
} // namespace

BlockStreamReader::BlockStreamReader()
    : m_Current(nullptr), m_Begin(nullptr), m_End(nullptr), m_Cacher(nullptr), m_Block(kNoBlock),
      m_BlockSize(0), m_MinimumPosition(0), m_MaximumPosition(0), m_FileLength(0), m_OutOfBounds(false),
      m_ActiveResourceImage(nullptr)
{
}

BlockStreamReader::~BlockStreamReader()
{
    UnlockBlock();
}

void BlockStreamReader::LockBlock(size_t index)
{
    m_Cacher->LockCacheBlock(index, &m_Begin, &m_End);
    m_Block = index;
    if (m_Begin == nullptr)
        m_End = nullptr;
    // The fast paths never run past the range: the last block's end is cut at the maximum.
    const size_t blockStart = index * m_BlockSize;
    const size_t inRange = m_MaximumPosition > blockStart ? m_MaximumPosition - blockStart : 0;
    if (size_t(m_End - m_Begin) > inRange)
        m_End = m_Begin + inRange;
    m_Current = m_Begin;
}

void BlockStreamReader::UnlockBlock()
{
    if (m_Block != kNoBlock && m_Cacher != nullptr && m_Cacher->GetWholeFileBlock() == nullptr)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = kNoBlock;
}

void BlockStreamReader::Init(CacheReaderBase* cacher, size_t position, size_t size)
{
    UnlockBlock();
    m_Cacher = cacher;
    m_MinimumPosition = position;
    m_MaximumPosition = position + size;
    m_OutOfBounds = false;
    m_ActiveResourceImage = nullptr;
    // A whole-file block needs no lock: a start inside it is addressed directly, cut at the range.
    if (const uint8_t* whole = cacher->GetWholeFileBlock())
    {
        const size_t length = cacher->GetWholeFileSize();
        m_BlockSize = length;
        m_FileLength = length;
        if (position <= length && m_MaximumPosition >= position)
        {
            m_Block = 0;
            m_Begin = const_cast<uint8_t*>(whole);
            m_End = m_Begin + std::min(length, m_MaximumPosition);
            m_Current = m_Begin + position;
            return;
        }
    }
    else
    {
        m_BlockSize = cacher->GetCacheSize();
        m_FileLength = cacher->GetFileLength();
    }
    // Most readers start in the first block: no division then.
    LockBlock(position < m_BlockSize ? 0 : position / m_BlockSize);
    // A start inside the file lies in the block just locked (at its very end at most): the
    // bounds hold and no relock is needed. Anything else takes the checked path.
    const size_t offsetInBlock = position - m_Block * m_BlockSize;
    if (position <= m_FileLength && m_MaximumPosition >= position && offsetInBlock <= size_t(m_End - m_Begin))
    {
        m_Current = m_Begin + offsetInBlock;
        return;
    }
    SetPosition(position);
}

void BlockStreamReader::SetPosition(size_t position)
{
    CheckBounds(position, 0);
    if (m_OutOfBounds)
        return;
    const size_t blockStart = m_Block * m_BlockSize;
    // A position at the very end of the locked block stays in it: the next block may not exist.
    if (m_Block == kNoBlock || position < blockStart || position > blockStart + size_t(m_End - m_Begin))
    {
        UnlockBlock();
        LockBlock(position / m_BlockSize);
    }
    m_Current = m_Begin + (position - m_Block * m_BlockSize);
}

size_t BlockStreamReader::EndReading()
{
    const size_t position = GetPosition();
    if (position > m_FileLength || position > m_MaximumPosition || position < m_MinimumPosition)
        CheckBounds(position, 0);
    UnlockBlock();
    return position;
}

bool BlockStreamReader::CheckBounds(size_t position, size_t byteCount)
{
    if (m_OutOfBounds)
        return false;
    const size_t end = position + byteCount;
    const bool quiet = m_Cacher->HasReportedOutOfBounds();
    if (end > m_FileLength)
    {
        LogOutOfBounds(*m_Cacher, end, ">", m_FileLength, quiet);
        m_OutOfBounds = true;
    }
    if (end > m_MaximumPosition)
    {
        LogOutOfBounds(*m_Cacher, end, ">", m_MaximumPosition, quiet);
        m_OutOfBounds = true;
    }
    if (position < m_MinimumPosition)
    {
        LogOutOfBounds(*m_Cacher, position, "<", m_MinimumPosition, quiet);
        m_OutOfBounds = true;
    }
    if (m_OutOfBounds)
        m_Cacher->SetReportedOutOfBounds();
    return !m_OutOfBounds;
}

bool BlockStreamReader::CheckArrayCountSlow(int32_t count, size_t elementBytes)
{
    if (m_OutOfBounds)
        return count == 0;
    const uint64_t bytes = uint64_t(uint32_t(count)) * uint64_t(elementBytes);
    const size_t position = GetPosition();
    const size_t limit = std::min(m_MaximumPosition, m_FileLength);
    const size_t left = limit > position ? limit - position : 0;
    if (count >= 0 && bytes <= left)
        return true;
    // The same report as a read past the range, for the end the array would need.
    const uint64_t wanted = uint64_t(position) + bytes;
    LogOutOfBounds(*m_Cacher, size_t(std::min<uint64_t>(wanted, SIZE_MAX)), ">", limit,
                   m_Cacher->HasReportedOutOfBounds());
    m_Cacher->SetReportedOutOfBounds();
    m_OutOfBounds = true;
    return false;
}

void BlockStreamReader::CopyFromBlocks(uint8_t* out, size_t position, size_t byteCount)
{
    while (byteCount != 0)
    {
        // Current may sit past the locked block (after a direct read or an align): relock then.
        const size_t blockStart = m_Block * m_BlockSize;
        if (m_Block == kNoBlock || position < blockStart || position >= blockStart + size_t(m_End - m_Begin))
        {
            UnlockBlock();
            LockBlock(position / m_BlockSize);
            m_Current = m_Begin + (position - m_Block * m_BlockSize);
            if (m_Current >= m_End)
            {
                // Only a back end shorter than it claims gets here: zeros, as out of bounds.
                std::memset(out, 0, byteCount);
                m_OutOfBounds = true;
                return;
            }
        }
        const size_t piece = std::min(byteCount, size_t(m_End - m_Current));
        std::memcpy(out, m_Current, piece);
        m_Current += piece;
        out += piece;
        position += piece;
        byteCount -= piece;
    }
}

void BlockStreamReader::ReadAcrossBlocks(void* destination, size_t byteCount)
{
    const size_t position = GetPosition();
    if (!CheckBounds(position, byteCount))
    {
        std::memset(destination, 0, byteCount);
        return;
    }
    CopyFromBlocks(static_cast<uint8_t*>(destination), position, byteCount);
}

void BlockStreamReader::ReadSlow(void* destination, size_t byteCount)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    if (!CheckBounds(position, byteCount))
    {
        std::memset(out, 0, byteCount);
        return;
    }
    size_t remaining = byteCount;
    // Finish the current block first.
    if (position % m_BlockSize != 0)
    {
        const size_t head = std::min(remaining, m_BlockSize - position % m_BlockSize);
        CopyFromBlocks(out, position, head);
        out += head;
        remaining -= head;
        position += head;
    }
    // Whole blocks go straight from the back end into the destination; current moves with them.
    const size_t limit = std::min(m_FileLength, position + remaining);
    const size_t wholeBlocks = limit > position ? (limit - position) / m_BlockSize : 0;
    if (wholeBlocks != 0)
    {
        const size_t bytes = wholeBlocks * m_BlockSize;
        m_Cacher->DirectRead(out, position, bytes);
        m_Current += bytes;
        out += bytes;
        remaining -= bytes;
        position += bytes;
    }
    CopyFromBlocks(out, position, remaining);
}

const uint8_t* BlockStreamReader::FetchResourceImageData(size_t offset, size_t size)
{
    if (m_ActiveResourceImage == nullptr || m_ActiveResourceImage->GetData() == nullptr)
    {
        const std::string message =
            "Resource image for '" + std::string(m_Cacher->GetPathName().c_str()) + "' couldn't be loaded!";
        LogMessage(message.c_str(), 0, "", __LINE__, 1);
        return nullptr;
    }
    const size_t imageSize = m_ActiveResourceImage->GetSize();
    if (offset > imageSize || size > imageSize - offset)
    {
        const std::string message =
            FormatString("Resource image data of '%s' out of range (offset %zu, size %zu, image size %zu)",
                         m_ActiveResourceImage->GetPathName().c_str(), offset, size, imageSize);
        LogMessage(message.c_str(), 0, "", __LINE__, 1);
        return nullptr;
    }
    return m_ActiveResourceImage->GetData() + offset;
}

void BlockStreamReader::GetStreamedResourceInfo(size_t offset, size_t size, StreamedResource& out) const
{
    out.offset = offset;
    out.size = size;
    if (m_ActiveResourceImage != nullptr)
        out.path = m_ActiveResourceImage->GetPathName();
    else
        out.path.clear();
}
