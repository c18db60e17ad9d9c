/*
 * Collects live objects and external references, then lays them out as one serialized file, either
 * in a byte array or on disk. Adding objects and mapping external ones fills a single table from
 * instance id to file and local id, which the resolver consults while object data is written, so
 * everything that may be referenced has to be registered before a write. Both write calls go
 * through Build, which produces a head (header, metadata, padding) and a data block that are
 * simply joined. Object data comes first because the metadata records where each object landed.
 */
#include "Runtime/serialize/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Object.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"

// Build writes the header's endianness byte as 0, little-endian, and the metadata helpers shift
// bytes out in that order. Object data has to match, so a big-endian build is stopped here.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "object data is written in the device's byte order");

namespace
{
// Objects start on 8 bytes and the data on 16, so every Align inside an object lands where the
// reader's Align on the absolute position will.
const size_t kObjectAlignment = 8;
const size_t kDataAlignment = 16;
// Offsets are read back into the signed 32-bit fields of ObjectTableEntry, so a larger one would
// turn negative.
const uint64_t kLargestOffset = INT32_MAX;

void LogError(const std::string& text)
{
    LogMessage(text.c_str(), 0, "", __LINE__, 1);
}

// Emits the low byte first whatever the host order: 0x01020304 becomes 04 03 02 01. Negative
// values go out as their two's complement bits.
void AppendInt32(DynamicArray<uint8_t>& out, int32_t value)
{
    const uint32_t bits = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    for (uint8_t byte : bytes)
        out.PushBack(byte);
}

void AppendInt16(DynamicArray<uint8_t>& out, int16_t value)
{
    const uint16_t bits = uint16_t(value);
    out.PushBack(uint8_t(bits));
    out.PushBack(uint8_t(bits >> 8));
}

// No length is stored; the closing zero marks the end, so an empty string still takes one byte.
void AppendString(DynamicArray<uint8_t>& out, const core::string& text)
{
    for (char c : text)
        out.PushBack(uint8_t(c));
    out.PushBack(0);
}

// For the header's words only, which are big-endian while the metadata is little-endian.
void PutBigEndianWord(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

// Where one object landed in the data block, kept until the object table is written.
struct WrittenEntry
{
    int32_t localID;
    uint32_t byteStart; // from the data offset
    uint32_t byteSize;
    int classID;
};

// Converts references while the objects are written. A reference to an object that is neither
// in the file nor mapped to an external one cannot be kept: it is written as null, and said.
class WriterReferenceResolver : public PersistentReferenceResolver
{
public:
    explicit WriterReferenceResolver(const SerializedFileWriter::LocationMap& locations)
        : m_Locations(locations)
    {
    }

    // File id 0 with a nonzero local id means this same file, 1 and up index the external
    // references, and 0 with 0 is null.
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        const auto found = m_Locations.find(instanceID);
        if (found != m_Locations.end())
        {
            fileID = found->second.fileID;
            pathID = found->second.localID;
            return;
        }
        fileID = 0;
        pathID = 0;
        // The insert succeeds only the first time an id is seen, so an object referenced from many
        // places is logged once per build. A null reference is not logged.
        if (instanceID != 0 && m_Reported.insert(instanceID).second)
            LogError(
                FormatString("The object with instance id %d is referenced but is neither in the serialized "
                             "file nor mapped to an external file; the reference is written as null.",
                             instanceID));
    }

    int32_t FileAndPathIDToInstanceID(int32_t, int32_t) override { return 0; }

private:
    // Held by reference: the map has to outlive the resolver.
    const SerializedFileWriter::LocationMap& m_Locations;
    std::set<int32_t> m_Reported;
};

} // namespace

SerializedFileWriter::SerializedFileWriter()
    : m_EngineVersion(kSerializedFileEngineVersion), m_TargetPlatform(kSerializedFileTargetPlatform)
{
}

// Keeps only the object's address, so the object must stay alive until the last write. Every check
// runs before the first change, so a refused object leaves the writer as it was.
bool SerializedFileWriter::AddObject(Object& object, int32_t localID)
{
    if (localID == 0)
    {
        LogError("A serialized file can not hold an object with local id 0.");
        return false;
    }
    if (m_LocalIDs.count(localID) != 0 || m_AddedObjects.count(&object) != 0)
    {
        LogError(
            FormatString("The object with local id %d is already in the serialized file.", int(localID)));
        return false;
    }
    const int32_t instanceID = object.GetInstanceID();
    if (instanceID != 0 && m_Locations.count(instanceID) != 0)
    {
        LogError(
            FormatString("The object with instance id %d is already placed in a file.", int(instanceID)));
        return false;
    }
    m_Objects.push_back({&object, localID});
    m_LocalIDs.insert(localID);
    m_AddedObjects.insert(&object);
    // Instance id 0 stands for a null reference and must not lead to an object. Such an object is
    // still written, but references cannot reach it.
    if (instanceID != 0)
        m_Locations[instanceID] = {0, localID};
    return true;
}

int SerializedFileWriter::AddExternalReference(const ExternalReference& reference)
{
    m_Externals.push_back(reference);
    return int(m_Externals.size());
}

// The external reference has to be added first: with two references, file ids 1 and 2 are
// accepted, while 0 and 3 are refused.
bool SerializedFileWriter::MapExternalObject(int32_t instanceID, int fileID, int32_t localID)
{
    if (instanceID == 0 || localID == 0 || fileID < 1 || size_t(fileID) > m_Externals.size())
    {
        LogError(FormatString("Can not map instance id %d to external file %d, local id %d.", int(instanceID),
                              fileID, int(localID)));
        return false;
    }
    if (m_Locations.count(instanceID) != 0)
    {
        LogError(
            FormatString("The object with instance id %d is already placed in a file.", int(instanceID)));
        return false;
    }
    m_Locations[instanceID] = {fileID, localID};
    return true;
}

bool SerializedFileWriter::WriteToMemory(DynamicArray<uint8_t>& bytes)
{
    DynamicArray<uint8_t> head(kMemSerialization);
    DynamicArray<uint8_t> data(kMemSerialization);
    if (!Build(head, data))
        return false;
    // The caller's array is left alone until Build has succeeded; after that its old content is
    // gone, even if the allocation fails.
    bytes.FreeAndReset();
    if (!bytes.ResizeFill(head.Size() + data.Size(), 0))
    {
        LogError("Out of memory while writing a serialized file.");
        return false;
    }
    std::memcpy(bytes.Data(), head.Data(), head.Size());
    if (!data.Empty())
        std::memcpy(bytes.Data() + head.Size(), data.Data(), data.Size());
    return true;
}

bool SerializedFileWriter::WriteToFile(const core::string& path)
{
    DynamicArray<uint8_t> head(kMemSerialization);
    DynamicArray<uint8_t> data(kMemSerialization);
    if (!Build(head, data))
        return false;

    // A reader never sees a half-written file under the real name.
    const core::string temporaryPath = path + ".tmp";
    bool written = false;
    {
        File file;
        if (file.Open(temporaryPath, kFileWritePermission, 0))
        {
            // Writes may sit in the stream's buffer, so the flush brings out a late error, such as
            // a full disk, before the file is moved to its real name.
            written = file.Write(head.Data(), head.Size()) &&
                      (data.Empty() || file.Write(data.Data(), data.Size())) && fflush(file.GetHandle()) == 0;
            file.Close();
        }
    }
    if (!written || !MoveFileOrDirectory(temporaryPath, path))
    {
        RemovePath(temporaryPath);
        LogError(FormatString("Could not write the serialized file '%s'.", path.c_str()));
        return false;
    }
    return true;
}

// Expects `data` to be empty, since offsets count from its start and its final size is compared
// with the writer's position.
bool SerializedFileWriter::Build(DynamicArray<uint8_t>& head, DynamicArray<uint8_t>& data)
{
    // Sorts a copy, leaving the order of adding untouched. The object table must ascend by local
    // id, and ids are unique because AddObject refuses duplicates.
    std::vector<PendingObject> objects = m_Objects;
    std::sort(objects.begin(), objects.end(),
              [](const PendingObject& a, const PendingObject& b) { return a.localID < b.localID; });

    // Object data, each object's layout on its own 8-byte boundary.
    std::vector<WrittenEntry> entries;
    entries.reserve(objects.size());
    {
        WriterReferenceResolver resolver(m_Locations);
        ScopedPersistentReferenceResolver scope(resolver);
        MemoryCacheWriter cacher(data);
        BinaryWriteTransfer transfer;
        transfer.SetFlagsAndTargetPlatform(kNeedsInstanceIDRemapping, m_TargetPlatform);
        transfer.SetUserData(nullptr);
        BlockStreamWriter& writer = transfer.GetCachedWriter();
        writer.Init(&cacher);
        for (const PendingObject& object : objects)
        {
            // Padding comes before `start` is taken, so it belongs to no object: if one ends at
            // 13, three zeros follow and the next starts at 16.
            while (writer.GetPosition() % kObjectAlignment != 0)
                writer.WriteUInt8(0);
            const size_t start = writer.GetPosition();
            object.object->TransferEntry(transfer);
            const size_t end = writer.GetPosition();
            if (end > kLargestOffset)
            {
                writer.CompleteWriting();
                LogError("The objects of a serialized file may not take more than 2 GB.");
                return false;
            }
            entries.push_back(
                {object.localID, uint32_t(start), uint32_t(end - start), object.object->GetClassIdSlot()});
        }
        // Taken before completing, then compared with the bytes that reached `data`, so a short
        // write is caught.
        const size_t written = writer.GetPosition();
        if (!writer.CompleteWriting() || data.Size() != written)
        {
            LogError("Error while writing serialized data.");
            return false;
        }
    }

    DynamicArray<uint8_t> metadata(kMemSerialization);
    // An entry takes 20 bytes: four 32-bit fields and two 16-bit ones. The 64 is only a starting
    // allowance for the rest.
    metadata.Reserve(uint32_t(64 + 20 * entries.size()));
    AppendString(metadata, m_EngineVersion);
    AppendInt32(metadata, m_TargetPlatform);
    AppendInt32(metadata, 0); // no type trees
    AppendInt32(metadata, 0); // 4-byte local ids
    AppendInt32(metadata, int32_t(entries.size()));
    for (const WrittenEntry& entry : entries)
    {
        AppendInt32(metadata, entry.localID);
        AppendInt32(metadata, int32_t(entry.byteStart));
        AppendInt32(metadata, int32_t(entry.byteSize));
        AppendInt32(metadata, entry.classID); // type number
        AppendInt16(metadata, int16_t(entry.classID));
        AppendInt16(metadata, 0);
    }
    AppendInt32(metadata, int32_t(m_Externals.size()));
    for (const ExternalReference& reference : m_Externals)
    {
        AppendString(metadata, core::string());
        for (uint32_t word : reference.guid)
            AppendInt32(metadata, int32_t(word));
        AppendInt32(metadata, reference.type);
        AppendString(metadata, reference.pathName);
    }
    AppendString(metadata, m_FileName);

    const uint64_t metadataEnd = kSerializedFileHeaderSize + uint64_t(metadata.Size());
    // Rounds up to a multiple of 16: 100 bytes of metadata end at 120, so data starts at 128. An
    // end already at 128 stays there.
    const uint64_t dataOffset = (metadataEnd + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
    const uint64_t fileSize = dataOffset + data.Size();
    // The earlier check covered object data alone; here the head is included, so each start stays
    // in range once the data offset is added to it.
    if (fileSize > kLargestOffset)
    {
        LogError("A serialized file may not be larger than 2 GB.");
        return false;
    }

    head.FreeAndReset();
    // The zero fill also supplies the bytes after the endianness byte and the padding between
    // metadata and data.
    if (!head.ResizeFill(uint32_t(dataOffset), 0))
    {
        LogError("Out of memory while writing a serialized file.");
        return false;
    }
    uint8_t* header = head.Data();
    // Counts the metadata alone, without the header or the padding after it.
    PutBigEndianWord(header, uint32_t(metadata.Size()));
    PutBigEndianWord(header + 4, uint32_t(fileSize));
    PutBigEndianWord(header + 8, uint32_t(kSerializedFileFormatVersion));
    PutBigEndianWord(header + 12, uint32_t(dataOffset));
    header[16] = 0; // little-endian
    if (!metadata.Empty())
        std::memcpy(header + kSerializedFileHeaderSize, metadata.Data(), metadata.Size());
    return true;
}
