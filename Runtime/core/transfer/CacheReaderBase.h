#pragma once
// Block sources and sinks behind the binary streams. A back end hands out one fixed-size block at
// a time; the streams only touch it on block changes, so the per-field cost stays a compare and
// a copy.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/strings/String.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copies bytes without going through the block cache (large reads).
    virtual void DirectRead(void* destination, size_t position, size_t byteCount) = 0;
    // Makes block `index` addressable; begin and end are its first and one-past-last byte.
    virtual void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t index) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The whole content, where the back end holds it in one piece; null otherwise.
    virtual const uint8_t* GetAddressOfMemory() = 0;

    // Set by a back end whose block 0 is the whole file and needs no lock: the streams then
    // address it without a call for each object.
    const uint8_t* GetWholeFileBlock() const { return m_WholeFileBlock; }
    size_t GetWholeFileSize() const { return m_WholeFileSize; }

    // A reader has found the data of this source out of bounds and logged it: the readers after
    // it stay quiet, so that a damaged file says so once rather than once for each object.
    bool HasReportedOutOfBounds() const { return m_ReportedOutOfBounds; }
    void SetReportedOutOfBounds() { m_ReportedOutOfBounds = true; }

protected:
    const uint8_t* m_WholeFileBlock = nullptr;
    size_t m_WholeFileSize = 0;
    bool m_ReportedOutOfBounds = false;
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    virtual bool CompleteWriting(size_t finalSize) = 0;
    // No writer of this engine writes asynchronously.
    virtual bool IsAsyncWriting() const { return false; }
    virtual void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t index) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual uint8_t* GetAddressOfMemory() = 0;
};
