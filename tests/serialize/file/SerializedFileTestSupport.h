#pragma once
// Shared by the serialized-file and dependency tests: registered classes (the engine's and one
// serializable asset of the tests' own), a hand-made file builder for layouts the writer never
// produces, a resolver that maps file references of one file to instance ids, and temp files.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/core/transfer/TransferBase.h"

namespace sfile_test
{
// Ids that no engine class uses.
enum TestClassIDs
{
    kClassIDSerializeTestAsset = 200,
};

// One field of every common kind, weak and strong references, and a few test-only hooks.
class SerializeTestAsset : public EditorExtension
{
    DECLARE_OBJECT_CLASS(SerializeTestAsset, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    SerializeTestAsset(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~SerializeTestAsset() override {}

    int32_t number = 0;
    float value = 0.0F;
    bool flag = false;
    core::string text;
    std::vector<float> values;
    PPtr<Object> weak;
    PPtr<Object> strong;
    std::vector<PPtr<Object>> strongList;

    // Not serialized: extra int32 words appended on write only (a layout mismatch on read).
    int extraWrittenWords = 0;
    uint32_t lastReadFlags = 0;
    int remapWalks = 0;

    // Instance ids in the order their remap walks ran.
    static std::vector<int>& RemapVisits()
    {
        static std::vector<int> s_Visits;
        return s_Visits;
    }
};

template <class TransferFunction> void SerializeTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        ++remapWalks;
        RemapVisits().push_back(GetInstanceID());
    }
    if (transfer.IsReading())
        lastReadFlags = transfer.GetFlags();
    transfer.Transfer(number, "number");
    transfer.Transfer(value, "value");
    transfer.Transfer(flag, "flag");
    transfer.Align();
    transfer.Transfer(text, "text");
    transfer.Transfer(values, "values");
    transfer.Transfer(weak, "weak");
    transfer.Transfer(strong, "strong", kStrongReferenceMask);
    transfer.Transfer(strongList, "strongList", kStrongReferenceMask);
    if (transfer.IsWriting())
    {
        for (int i = 0; i < extraWrittenWords; ++i)
        {
            int32_t word = 0;
            transfer.Transfer(word, "extra");
        }
    }
}

// Registration runs once per process, as at start-up.
void EnsureSerializeTestClassesRegistered();

inline SerializeTestAsset* NewTestAsset()
{
    EnsureSerializeTestClassesRegistered();
    return static_cast<SerializeTestAsset*>(Object::CreateByClassID(kClassIDSerializeTestAsset));
}

// Maps (m_FileID, m_PathID) of the file being read to instance ids, both ways.
class TestFileResolver : public PersistentReferenceResolver
{
public:
    TestFileResolver() { SetPersistentReferenceResolver(this); }
    ~TestFileResolver() override { SetPersistentReferenceResolver(nullptr); }
    void Map(int32_t fileID, int32_t pathID, int32_t instanceID)
    {
        m_ToInstance[{fileID, pathID}] = instanceID;
        m_ToFile[instanceID] = {fileID, pathID};
    }
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        const auto found = m_ToFile.find(instanceID);
        fileID = found != m_ToFile.end() ? found->second.first : 0;
        pathID = found != m_ToFile.end() ? found->second.second : 0;
    }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        const auto found = m_ToInstance.find({fileID, pathID});
        return found != m_ToInstance.end() ? found->second : 0;
    }

private:
    std::map<std::pair<int32_t, int32_t>, int32_t> m_ToInstance;
    std::map<int32_t, std::pair<int32_t, int32_t>> m_ToFile;
};

// A file laid out by hand, field by field, for every version and for broken layouts.
struct RawEntry
{
    int64_t localID;
    int32_t byteStart; // from the object data; the builder adds the header for versions below 9
    int32_t byteSize;
    int32_t typeID;
    int16_t classID;
    int16_t isDestroyed;
};

struct RawExternal
{
    std::string unused;
    uint32_t guid[4];
    int32_t type;
    std::string path;
};

struct RawFile
{
    uint32_t version = 9;
    std::string engineVersion = "4.6.1f1";
    int32_t targetPlatform = 9;
    int32_t typeTreeFlag = 0;
    int32_t longLocalIDs = 0;
    std::vector<RawEntry> entries;
    std::vector<RawExternal> externals;
    std::string trailing;
    std::vector<uint8_t> data;
    uint8_t endianness = 0;

    // Overrides of what the builder would compute (-1: computed).
    int64_t metadataSize = -1;
    int64_t fileSize = -1;
    int64_t dataOffset = -1;
    int64_t objectCount = -1;
    int64_t externalCount = -1;
    // Bytes cut from the end of the metadata block.
    size_t metadataCut = 0;

    std::vector<uint8_t> Metadata() const;
    std::vector<uint8_t> Build() const;
};

// Bytes of a little-endian int32 or the like, for patching.
void PutLittleEndian32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void PutBigEndian32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
uint32_t GetBigEndian32(const std::vector<uint8_t>& bytes, size_t offset);

// Bytes held as the reader's memory blocks; the blocks point into `bytes`, so keep it unchanged
// while a file reads from it.
struct MemorySource
{
    explicit MemorySource(std::vector<uint8_t> source);
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;
    bool Open(SerializedFile& file, uint32_t options = 0, size_t startOffset = 0,
              const char* path = "memory.assets");

    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
};

// A file under the temp folder, removed on destruction.
class TempFile
{
public:
    explicit TempFile(const std::vector<uint8_t>& bytes);
    TempFile();
    ~TempFile();
    const core::string& Path() const { return m_Path; }

private:
    core::string m_Path;
};
} // namespace sfile_test
