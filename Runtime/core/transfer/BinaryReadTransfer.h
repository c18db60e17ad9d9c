#pragma once
// Binary read kind: reads each declared field's bytes from a BlockStreamReader. Counts read from
// the stream are checked against the bytes left before any array grows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/core/transfer/BlockStreamReader.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"
#include "Runtime/core/transfer/SerializeTraits.h"
#include "Runtime/core/transfer/TransferBase.h"

class BinaryReadTransfer : public TransferBase
{
public:
    BinaryReadTransfer() {}

    BlockStreamReader& GetCachedReader() { return m_Cache; }

    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }

    void Align() { m_Cache.Align(); }

    template <class T> void Transfer(T& data, const char*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferWithTypeString(T& data, const char*, const char*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same<T, bool>::value)
        {
            // Any byte but 0 is true: a corrupt byte never becomes an invalid bool.
            uint8_t byte = 0;
            m_Cache.ReadValue(byte);
            data = byte != 0;
        }
        else
            m_Cache.ReadValue(data);
    }

    // Raw bytes through the reader.
    void ReadDirect(void* destination, size_t byteCount) { m_Cache.Read(destination, byteCount); }

    // A count that cannot fit in the bytes left is reported as corruption and read as 0, so
    // that no caller sizes a buffer from it.
    void TransferTypeless(unsigned* byteSize, const char*, int = 0)
    {
        int32_t count = 0;
        m_Cache.ReadSInt32(count);
        *byteSize = m_Cache.CheckArrayCount(count, 1) ? unsigned(count) : 0;
    }
    // A null buffer skips the bytes. The writer aligns after empty data too, so the reader
    // does as well: an empty blob after an unaligned field stays in step.
    void TransferTypelessData(unsigned byteSize, void* data, int = 0)
    {
        if (byteSize != 0)
        {
            if (data != nullptr)
                m_Cache.Read(data, byteSize);
            else
                m_Cache.Skip(byteSize);
        }
        m_Cache.Align();
    }

    template <class StringType> void TransferString(StringType& data)
    {
        if (ConsumeResourceImageReference())
            return;
        int32_t length = 0;
        m_Cache.ReadSInt32(length);
        if (!m_Cache.CheckArrayCount(length, 1))
        {
            data.clear();
            return;
        }
        data.resize(size_t(length));
        if (length != 0)
            m_Cache.Read(&data[0], size_t(length));
    }

    template <class Container> void TransferStringVector(Container& data)
    {
        if (ConsumeResourceImageReference())
            return;
        TransferElements(data);
    }

    template <class Container> void TransferStdByteVector(Container& data) { TransferRawArray(data); }
    template <class Container> void TransferByteArray(Container& data) { TransferRawArray(data); }

    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        typedef typename Container::value_type Element;
        if constexpr (IsRawSerializedElement<Element>::value)
            TransferRawArray(data);
        else
        {
            if (ConsumeResourceImageReference())
                return;
            TransferElements(data);
        }
    }

    // Reads (m_FileID, m_PathID); in file form they are resolved to an instance id (m_PathID 0
    // is no object), otherwise m_FileID is the instance id.
    void TransferObjectReference(int32_t& instanceID)
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        m_Cache.ReadSInt32(fileID);
        m_Cache.ReadSInt32(pathID);
        if (NeedsInstanceIDRemapping())
            instanceID =
                pathID == 0 ? 0 : GetPersistentReferenceResolver().FileAndPathIDToInstanceID(fileID, pathID);
        else
            instanceID = fileID;
    }

private:
    template <class Container> void TransferElements(Container& data)
    {
        typedef typename Container::value_type Element;
        int32_t count = 0;
        m_Cache.ReadSInt32(count);
        if (!m_Cache.CheckArrayCount(count, SerializeTraits<Element>::kMinimumByteSize) ||
            !ContainerResize(data, size_t(count)))
        {
            ContainerResize(data, 0);
            return;
        }
        for (Element& element : data)
            Transfer(element, "data");
    }

    // Arrays whose stream bytes are their memory bytes: one bulk read, or the bytes of the
    // active resource image.
    template <class Container> void TransferRawArray(Container& data)
    {
        typedef typename Container::value_type Element;
        if (m_Cache.GetActiveResourceImage() != nullptr)
        {
            ReadFromResourceImage(data);
            return;
        }
        int32_t count = 0;
        m_Cache.ReadSInt32(count);
        if (!m_Cache.CheckArrayCount(count, sizeof(Element)) || !ContainerResize(data, size_t(count)))
        {
            ContainerResize(data, 0);
            return;
        }
        if (count != 0)
            m_Cache.Read(ContainerData(data), size_t(count) * sizeof(Element));
    }

    // The stream holds (size, offset) into the active image: the byte size for byte arrays, the
    // element count for other raw arrays (keyframes).
    template <class Container> void ReadFromResourceImage(Container& data)
    {
        typedef typename Container::value_type Element;
        int32_t size = 0;
        int32_t offset = 0;
        m_Cache.ReadSInt32(size);
        m_Cache.ReadSInt32(offset);
        const uint64_t byteCount = uint64_t(uint32_t(size)) * sizeof(Element);
        // A negative value becomes a range far outside any image, which the fetch refuses.
        const uint8_t* bytes = m_Cache.FetchResourceImageData(size_t(uint32_t(offset)), size_t(byteCount));
        m_Cache.ClearActiveResourceImage();
        if (bytes == nullptr || !ContainerResize(data, size_t(size)))
        {
            ContainerResize(data, 0);
            return;
        }
        if (size != 0)
            std::memcpy(static_cast<void*>(ContainerData(data)), bytes, size_t(byteCount));
    }

    // A string or non-raw array kept in an image: the stream holds (size, offset), the value
    // keeps its contents.
    bool ConsumeResourceImageReference()
    {
        if (m_Cache.GetActiveResourceImage() == nullptr)
            return false;
        int32_t ignored[2];
        m_Cache.ReadSInt32(ignored[0]);
        m_Cache.ReadSInt32(ignored[1]);
        m_Cache.ClearActiveResourceImage();
        return true;
    }

    BlockStreamReader m_Cache;
};
