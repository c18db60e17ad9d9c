/*
 * Each field goes to SerializeTraits<T>, which gets this object back as its transfer and can call
 * the string, array and reference methods below. All of them end in the single writer m_Cache, so
 * call order alone fixes the stream layout. The owner reaches that writer through GetCachedWriter:
 * its Init has to run before the first field and its CompleteWriting after the last.
 */
#pragma once
// Binary write kind: appends each declared field's bytes, little-endian and unpadded, to a
// BlockStreamWriter. Alignment only where a routine calls Align.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/transfer/BlockStreamWriter.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"
#include "Runtime/core/transfer/SerializeTraits.h"
#include "Runtime/core/transfer/TransferBase.h"

class BinaryWriteTransfer : public TransferBase
{
public:
    // Target platform -2: the running device's own layout (writes into memory).
    static constexpr int kNativeTargetPlatform = -2;

    BinaryWriteTransfer() : m_TargetPlatform(kNativeTargetPlatform) {}

    void SetFlagsAndTargetPlatform(uint32_t flags, int targetPlatform)
    {
        m_Flags = flags;
        m_TargetPlatform = targetPlatform;
    }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    BlockStreamWriter& GetCachedWriter() { return m_Cache; }

    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }

    void Align() { m_Cache.Align(); }

    // The name and the trailing int are dropped, so renaming a field leaves the output unchanged
    // while reordering fields changes it.
    template <class T> void Transfer(T& data, const char*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferWithTypeString(T& data, const char*, const char*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    // Copies sizeof(T) bytes as they lie in memory, so the byte order written is the host's.
    template <class T> void TransferBasicData(T& data) { m_Cache.WriteValue(data); }

    // int32 byte count; the bytes follow with TransferTypelessData.
    void TransferTypeless(unsigned* byteSize, const char*, int = 0)
    {
        m_Cache.WriteSInt32(int32_t(*byteSize));
    }
    void TransferTypelessData(unsigned byteSize, const void* data, int = 0)
    {
        if (byteSize != 0)
            m_Cache.Write(data, byteSize);
        // Runs for zero bytes too. Five bytes starting at position 4 end at 9, and three zeros
        // bring the position to 12.
        m_Cache.Align();
    }

    template <class StringType> void TransferString(StringType& data)
    {
        // The length counts bytes and no terminator follows: "hello" takes 4 + 5 = 9 bytes, with
        // no padding after it.
        const int32_t length = int32_t(data.size());
        m_Cache.WriteSInt32(length);
        m_Cache.Write(data.data(), size_t(length));
    }

    template <class Container> void TransferStringVector(Container& data) { TransferSTLStyleArray(data); }
    template <class Container> void TransferStdByteVector(Container& data) { TransferRawArray(data); }
    template <class Container> void TransferByteArray(Container& data) { TransferRawArray(data); }

    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        typedef typename Container::value_type Element;
        // Both branches write the same int32 element count first; raw elements then go out in one
        // copy instead of one Transfer each.
        if constexpr (IsRawSerializedElement<Element>::value)
            TransferRawArray(data);
        else
        {
            m_Cache.WriteSInt32(int32_t(ContainerSize(data)));
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    // An object reference: (m_FileID, m_PathID) in file form, else the instance id and 0.
    void TransferObjectReference(int32_t& instanceID)
    {
        int32_t fileID = instanceID;
        int32_t pathID = 0;
        if (NeedsInstanceIDRemapping())
        {
            // A null reference skips the resolver and is written as (0, 0).
            fileID = 0;
            if (instanceID != 0)
                GetPersistentReferenceResolver().InstanceIDToFileAndPathID(instanceID, fileID, pathID);
        }
        m_Cache.WriteSInt32(fileID);
        m_Cache.WriteSInt32(pathID);
    }

private:
    template <class Container> void TransferRawArray(Container& data)
    {
        typedef typename Container::value_type Element;
        const size_t count = ContainerSize(data);
        // The count is in elements, not bytes: three 4-byte elements write 3 and then 12 bytes. An
        // empty container writes just the zero count, and its data pointer is never asked for.
        m_Cache.WriteSInt32(int32_t(count));
        if (count != 0)
            m_Cache.Write(ContainerData(data), count * sizeof(Element));
    }

    BlockStreamWriter m_Cache;
    int m_TargetPlatform;
};
