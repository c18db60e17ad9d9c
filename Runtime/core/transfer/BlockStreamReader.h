#pragma once
// Buffered reader over the blocks of a CacheReaderBase. A read inside the locked block is a
// compare and a copy; block changes, bounds checks and zero-filling live out of line. Once a
// read leaves the range the reader stays out of bounds and fills every slow-path read with zeros.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/core/transfer/CacheReaderBase.h"
#include "Runtime/core/transfer/ResourceImage.h"

class BlockStreamReader
{
public:
    BlockStreamReader();
    ~BlockStreamReader();
    BlockStreamReader(const BlockStreamReader&) = delete;
    BlockStreamReader& operator=(const BlockStreamReader&) = delete;

    // Reads [position, position + size) of the cacher.
    void Init(CacheReaderBase* cacher, size_t position, size_t size);
    void SetPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Current - m_Begin) + m_Block * m_BlockSize; }
    // Releases the block; returns the final position.
    size_t EndReading();

    void Read(void* destination, size_t byteCount)
    {
        if (Fits(byteCount))
        {
            std::memcpy(destination, m_Current, byteCount);
            m_Current += byteCount;
        }
        else
            ReadSlow(destination, byteCount);
    }

    template <class T> void ReadValue(T& value)
    {
        if (Fits(sizeof(T)))
        {
            std::memcpy(&value, m_Current, sizeof(T));
            m_Current += sizeof(T);
        }
        else
            ReadAcrossBlocks(&value, sizeof(T));
    }

    void ReadUInt8(uint8_t& value) { ReadValue(value); }
    void ReadSInt16(int16_t& value) { ReadValue(value); }
    void Read2Bytes(void* value) { Read2BytesInto(static_cast<uint8_t*>(value)); }
    void ReadSInt32(int32_t& value) { ReadValue(value); }
    void Read4Bytes(void* value) { Read4BytesInto(static_cast<uint8_t*>(value)); }
    void ReadFloat(float& value) { ReadValue(value); }

    void Skip(size_t byteCount)
    {
        if (Fits(byteCount))
            m_Current += byteCount;
        else
            SetPosition(GetPosition() + byteCount);
    }

    // Aligns the absolute position to 4: blocks start on multiples of the block size.
    void Align() { m_Current = m_Begin + ((size_t(m_Current - m_Begin) + 3) & ~size_t(3)); }

    // Up to one block across the current block's end, bounds-checked; zeros when out of bounds.
    void ReadAcrossBlocks(void* destination, size_t byteCount);

    // True when count elements of at least elementBytes each can still follow in the range.
    // Otherwise logs the corruption message and leaves the reader out of bounds. A negative
    // count read from a stream arrives here as a huge one.
    bool CheckArrayCount(int32_t count, size_t elementBytes)
    {
        // Inside the locked block, which ends at the range's end, the array fits.
        if (!m_OutOfBounds && count >= 0 && Fits(size_t(uint32_t(count)) * elementBytes))
            return true;
        return CheckArrayCountSlow(count, elementBytes);
    }

    // True when byteCount bytes follow inside the locked block and the range: a read of them is
    // one copy.
    bool FitsInBlock(size_t byteCount) const { return Fits(byteCount); }
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    size_t GetMaximumPosition() const { return m_MaximumPosition; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    // Resource images: a transfer routine makes one active before an array it keeps outside the
    // stream; the array read then takes (size, offset) from the stream and clears it.
    void SetResourceImageGroup(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImageGroup; }
    void SetActiveResourceImage(int kind)
    {
        m_ActiveResourceImage =
            (kind >= 0 && kind < kResourceImageCount) ? m_ResourceImageGroup.resourceImages[kind] : nullptr;
    }
    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    // Bytes [offset, offset + size) of the active image; null (logged) when there is none or the
    // range does not lie inside it.
    const uint8_t* FetchResourceImageData(size_t offset, size_t size);
    void GetStreamedResourceInfo(size_t offset, size_t size, StreamedResource& out) const;

private:
    // The fast paths compare against the bytes left rather than form a pointer past the end:
    // before a block is locked both are null, and Align may step up to 3 bytes past the end.
    bool Fits(size_t byteCount) const { return m_Current <= m_End && byteCount <= size_t(m_End - m_Current); }
    void ReadSlow(void* destination, size_t byteCount);
    bool CheckArrayCountSlow(int32_t count, size_t elementBytes);
    // Copies from the blocks, relocking as needed; the range is already bounds-checked.
    void CopyFromBlocks(uint8_t* out, size_t position, size_t byteCount);
    // Logs and sets the out-of-bounds flag for each violated limit; true when still in bounds.
    bool CheckBounds(size_t position, size_t byteCount);
    void LockBlock(size_t index);
    void UnlockBlock();
    void Read2BytesInto(uint8_t* value)
    {
        if (Fits(2))
        {
            std::memcpy(value, m_Current, 2);
            m_Current += 2;
        }
        else
            ReadAcrossBlocks(value, 2);
    }
    void Read4BytesInto(uint8_t* value)
    {
        if (Fits(4))
        {
            std::memcpy(value, m_Current, 4);
            m_Current += 4;
        }
        else
            ReadAcrossBlocks(value, 4);
    }

    uint8_t* m_Current;
    uint8_t* m_Begin;
    uint8_t* m_End;
    CacheReaderBase* m_Cacher;
    size_t m_Block; // kNoBlock when none is locked
    size_t m_BlockSize;
    size_t m_MinimumPosition;
    size_t m_MaximumPosition;
    // The cacher's length when the read began: every bounds check needs it, and a back end's
    // length does not change while one of its objects is read.
    size_t m_FileLength;
    bool m_OutOfBounds;
    ResourceImage* m_ActiveResourceImage;
    ResourceImageGroup m_ResourceImageGroup;

    static constexpr size_t kNoBlock = ~size_t(0);
};
