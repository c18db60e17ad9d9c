#pragma once
// Helpers for the transfer tests: run one value through a binary write or read over a byte array,
// capture log messages, and a resolver that maps ids to file references by a fixed rule.
#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/serialize/BinaryReadTransfer.h"
#include "Runtime/serialize/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/PersistentReferenceResolver.h"

// Collects every log entry's text while alive.
class TransferLogCapture
{
public:
    TransferLogCapture()
    {
        Messages().clear();
        AddLogListener(&TransferLogCapture::Listen);
    }
    ~TransferLogCapture() { ClearLogListeners(); }
    const std::vector<std::string>& messages() const { return Messages(); }
    bool Contains(const std::string& part) const
    {
        for (const std::string& message : Messages())
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
    static void Listen(int, const char* format, va_list args)
    {
        char buffer[2048];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        // Entries arrive as "text\n\n".
        std::string text(buffer);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        Messages().push_back(text);
    }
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
