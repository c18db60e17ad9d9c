#pragma once
// Helpers for the transfer tests: run one value through a binary write or read over a byte array,
// capture log messages, and a resolver that maps ids to file references by a fixed rule.
#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"
#include "tests/core/log/LogListenerCapture.h"

// Collects the text of every log entry while alive.
class TransferLogCapture : public LogListenerCapture
{
};

template <class T> DynamicArray<uint8_t> WriteToBytes(T& value, uint32_t options = 0)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.SetFlagsAndTargetPlatform(options, BinaryWriteTransfer::kNativeTargetPlatform);
    transfer.GetCachedWriter().Init(&cacher);
    transfer.Transfer(value, "value");
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Returns the bytes consumed.
template <class T> size_t ReadFromBytes(T& value, const DynamicArray<uint8_t>& bytes, uint32_t options = 0)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.SetFlags(options);
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    transfer.Transfer(value, "value");
    return transfer.GetCachedReader().EndReading();
}

inline DynamicArray<uint8_t> BytesOf(const std::vector<uint8_t>& list)
{
    DynamicArray<uint8_t> bytes;
    bytes.Assign(list.data(), list.data() + list.size());
    return bytes;
}

// Instance id 2n is (file 1, path n); the installed resolver is removed on destruction.
class FakeResolver : public PersistentReferenceResolver
{
public:
    FakeResolver() { SetPersistentReferenceResolver(this); }
    ~FakeResolver() override { SetPersistentReferenceResolver(nullptr); }
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 1;
        pathID = instanceID / 2;
    }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        lastFileID = fileID;
        return pathID * 2;
    }
    int32_t lastFileID = -1;
};
