/*
 * Opens a serialized file, builds its object table and fills objects from it. InitializeRead or
 * InitializeFromMemory chooses a cacher, then ReadHeaderAndMetadata checks the header against the
 * real length and hands the metadata block to ParseMetadata, which fills the object table and the
 * external references. After that ReadObject can find an entry by local id and stream its bytes
 * into an object. The table stays sorted by local id throughout, since FindEntry and
 * MarkObjectDestroyed search it by halves. External names are checked at parse time and again when
 * they are turned into disk paths.
 */
#include "Runtime/serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/serialize/FileCacherRead.h"
#include "Runtime/serialize/MappedFileCacherRead.h"
#include "Runtime/serialize/MemoryCacherReadBlocks.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "object data is read in the device's byte order");

const char* const kSerializedFileEngineVersion = "4.6.1f1";

namespace
{
const int kMonoBehaviourClassID = 114;
const int kAllHideFlags = 0xF;
const uint32_t kInvalidMetadataSize = 0xFFFFFFFFu;

RegisteredStreamQuery s_RegisteredStreamQuery = nullptr;

// The header words are big-endian whatever order the rest of the file uses: the bytes 00 00 01 00
// give 256.
uint32_t BigEndianWord(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}

// Built from single bytes, so a field may start at any address without an unaligned load. The
// bytes 14 00 00 00 give 20.
int32_t LittleEndianInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// The conversion through uint16_t puts the top bit where the sign belongs: the bytes FF FF give
// -1.
int16_t LittleEndianInt16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

void LogError(const std::string& text)
{
    LogMessage(text.c_str(), 0, "", __LINE__, 1);
}

// Reads [position, position + size) of the cacher through its blocks. The caller has checked the
// range against the cacher's length.
void ReadRange(CacheReaderBase& cacher, size_t position, void* destination, size_t size)
{
    BlockStreamReader reader;
    reader.Init(&cacher, position, size);
    reader.Read(destination, size);
    reader.EndReading();
}

// Every read stays inside the metadata block: a field that would run past its end fails the
// parse, and so does a string with no byte left at all.
class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_Position(0) {}

    size_t BytesLeft() const { return m_Size - m_Position; }

    // The next byteCount bytes, passed over; null when fewer are left.
    const uint8_t* Take(size_t byteCount)
    {
        // Compares with what is left instead of adding to the position, so a huge count cannot
        // wrap past the check. On failure the position does not move.
        if (BytesLeft() < byteCount)
            return nullptr;
        const uint8_t* p = m_Data + m_Position;
        m_Position += byteCount;
        return p;
    }

    bool ReadInt32(int32_t& value)
    {
        const uint8_t* p = Take(4);
        if (p == nullptr)
            return false;
        value = LittleEndianInt32(p);
        return true;
    }

    bool ReadInt16(int16_t& value)
    {
        const uint8_t* p = Take(2);
        if (p == nullptr)
            return false;
        value = LittleEndianInt16(p);
        return true;
    }

    // Ends at its terminator or at the end of the block.
    bool ReadString(core::string& value)
    {
        if (BytesLeft() == 0)
            return false;
        const uint8_t* begin = m_Data + m_Position;
        const void* terminator = std::memchr(begin, 0, BytesLeft());
        const size_t length =
            terminator != nullptr ? size_t(static_cast<const uint8_t*>(terminator) - begin) : BytesLeft();
        value.assign(reinterpret_cast<const char*>(begin), length);
        // For "abc" with its terminator the length is 3 and the position moves by 4; when the
        // block ends right after the "c" it moves by 3, which leaves it exactly at the end.
        m_Position += terminator != nullptr ? length + 1 : length;
        return true;
    }

    bool SkipString()
    {
        // Reads into a throwaway string, so a skipped field follows the same bounds rules as one
        // that is kept.
        core::string ignored;
        return ReadString(ignored);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
};

std::string ExternalRefusedMessage(const core::string& pathName, const core::string& fileName)
{
    const std::string where =
        fileName.empty() ? std::string() : " of file '" + std::string(fileName.c_str()) + "'";
    return FormatString(
        "External reference '%s'%s is refused: only names of loaded streams, or relative names "
        "without '..' inside the data folder, can be opened.",
        PrintableFileText(pathName).c_str(), where.c_str());
}

bool IsRegisteredStream(const core::string& pathName)
{
    // Until a query is installed, no name counts as a registered stream.
    return s_RegisteredStreamQuery != nullptr && s_RegisteredStreamQuery(pathName);
}

bool EngineVersionMatches(const core::string& version)
{
    // With a newline, only the text after the first one counts, and it must be exactly "1"; what
    // stands before it is not compared. Without a newline the whole string must equal the engine
    // version.
    const size_t newline = version.find('\n');
    if (newline != core::string::npos)
        return version.compare(newline + 1, core::string::npos, "1") == 0;
    return version == kSerializedFileEngineVersion;
}

// A corrupt result is logged by ReadHeaderAndMetadata in one general message. A refused one has
// been logged by ParseMetadata with its own reason, so the caller adds nothing.
enum ParseResult
{
    kParseSucceeded,
    kParseCorrupt,
    kParseRefused, // already reported
};
} // namespace

// Reads bytes 0 to 16, so the caller must supply at least 17. The values are taken as they come;
// ReadHeaderAndMetadata checks them.
SerializedFileHeader DecodeSerializedFileHeader(const uint8_t* bytes)
{
    SerializedFileHeader header;
    header.metadataSize = BigEndianWord(bytes);
    header.fileSize = BigEndianWord(bytes + 4);
    header.version = BigEndianWord(bytes + 8);
    header.dataOffset = BigEndianWord(bytes + 12);
    header.endianness = bytes[16];
    return header;
}

SerializedFile::SerializedFile()
    : m_StartOffset(0), m_Objects(kMemSerialization), m_SwapEndianess(false), m_HasDestroyedObjects(false),
      m_ReadFromMemory(false), m_OpenedAsStream(false), m_ReadOptions(0), m_TargetPlatform(-2),
      m_Cacher(nullptr), m_MismatchedObjects(0), m_MismatchedScriptObjects(0), m_TypeTreeFlag(0),
      m_LongLocalIDs(false), m_LastFoundIndex(~0u)
{
}

SerializedFile::~SerializedFile()
{
    // The file owns its cacher and its resource images. The label has to be the one the cacher was
    // created under.
    DeleteLabelled(m_Cacher, kMemFile);
    m_Cacher = nullptr;
    ReleaseResourceImages();
}

void SerializedFile::ReleaseResourceImages()
{
    for (ResourceImage*& image : m_ResourceImages.resourceImages)
    {
        delete image;
        // Nulled because the group outlives this call: a later release, from InitializeRead or the
        // destructor, must find nothing left to delete.
        image = nullptr;
    }
}

bool SerializedFile::InitializeRead(const core::string& path, const ResourceImageGroup& resourceImages,
                                    size_t cacheBlockSize, size_t maximumCachedBlocks, uint32_t options,
                                    size_t startOffset)
{
    // The old images go before the new group overwrites their pointers. From here on this object
    // owns the images passed in, even when opening the file fails.
    ReleaseResourceImages();
    m_ResourceImages = resourceImages;
    m_PathName = path;
    m_StartOffset = startOffset;
    DeleteLabelled(m_Cacher, kMemFile);
    m_Cacher = nullptr;
    // A block size of 0 creates no cacher at all, and the call then returns false.
    if (cacheBlockSize != 0)
    {
        // A file that cannot be mapped is read through the block cache, which reports why.
        m_Cacher = MappedFileCacherRead::Map(path);
        if (m_Cacher == nullptr)
            m_Cacher = NewLabelled<FileCacherRead>(kMemFile, path, cacheBlockSize, maximumCachedBlocks);
    }
    if (m_Cacher == nullptr)
        return false;
    return ReadHeaderAndMetadata(options);
}

bool SerializedFile::InitializeFromMemory(const core::string& path, uint8_t** blocks, size_t length,
                                          size_t startOffset, uint32_t options)
{
    m_ReadFromMemory = true;
    m_PathName = path;
    m_StartOffset = startOffset;
    DeleteLabelled(m_Cacher, kMemFile);
    // Null blocks count as length 0, which the header check then refuses as truncated.
    m_Cacher = NewLabelled<MemoryCacherReadBlocks>(kMemFile, blocks, blocks != nullptr ? length : 0,
                                                   kSerializedFileMemoryBlockSize);
    if (m_Cacher == nullptr)
        return false;
    return ReadHeaderAndMetadata(options);
}

bool SerializedFile::ReadHeaderAndMetadata(uint32_t options)
{
    m_ReadOptions = options | kSerializedFileRead;
    m_SwapEndianess = (options & kSwapEndianess) != 0;
    if (m_Cacher == nullptr)
        return true;

    // Sums of values from the file are taken in 64 bits so that none wraps past a check.
    const uint64_t length = m_Cacher->GetFileLength();
    // The serialized file may begin partway into what the cacher reads. Positions taken from the
    // header are relative to that beginning, so start is added for each read and each check
    // against length.
    const uint64_t start = m_StartOffset;
    if (start + kSerializedFileHeaderSize > length)
        return RefuseFile("truncated");

    uint8_t headerBytes[kSerializedFileHeaderSize];
    ReadRange(*m_Cacher, size_t(start), headerBytes, sizeof(headerBytes));
    m_Header = DecodeSerializedFileHeader(headerBytes);
    const SerializedFileHeader& header = m_Header;

    if (header.metadataSize == kInvalidMetadataSize || header.version == 1 ||
        header.version > uint32_t(kSerializedFileFormatVersion))
        return RefuseFile("corrupted");

    uint64_t metadataPosition = 0;
    uint64_t metadataLength = 0;
    uint32_t dataOffset = 0;
    uint8_t endianness = 0;
    if (header.version == uint32_t(kSerializedFileFormatVersion))
    {
        if (start + header.fileSize > length)
            return RefuseFile("truncated");
        // The data and the metadata, which follows the header, lie inside the file.
        if (header.dataOffset > header.fileSize ||
            kSerializedFileHeaderSize + uint64_t(header.metadataSize) > header.fileSize)
            return RefuseFile("corrupted");
        endianness = header.endianness;
        metadataPosition = kSerializedFileHeaderSize;
        metadataLength = header.metadataSize;
        dataOffset = header.dataOffset;
    }
    else
    {
        if (start + header.fileSize > length)
            return RefuseFile("truncated");
        // A metadata size of 0 has to stop here: the endianness byte is counted in it, and taking
        // that byte off below would wrap around.
        if (header.metadataSize == 0 || header.metadataSize > header.fileSize)
            return RefuseFile("corrupted");
        // In older versions the metadata ends the file and its first byte is the endianness. With
        // a file size of 1000 and a metadata size of 200, that byte is at 800 and the 199 bytes
        // from 801 on are parsed. The data offset stays 0, so object positions count from the
        // start of the file.
        const uint64_t endiannessPosition = uint64_t(header.fileSize) - header.metadataSize;
        ReadRange(*m_Cacher, size_t(start + endiannessPosition), &endianness, 1);
        metadataPosition = endiannessPosition + 1;
        metadataLength = header.metadataSize - 1;
    }

    if (endianness > 1)
        return RefuseFile("corrupted");
    // The byte from the file replaces the setting taken from the options above.
    m_SwapEndianess = endianness != 0;
    // This player has no byte-swapping read: such a file would only look loaded.
    if (m_SwapEndianess)
    {
        LogError(
            FormatString("The file '%s' can not be loaded because its data is big-endian and this platform "
                         "reads only little-endian data.",
                         m_PathName.c_str()));
        return false;
    }

    // The block lies inside the file, which lies inside the cacher: its size is bounded by real
    // bytes. A mapped file is parsed where it lies.
    DynamicArray<uint8_t> metadata(kMemSerialization);
    const uint8_t* metadataBytes = nullptr;
    // The local copy only has to live through ParseMetadata, which copies every string and number
    // it keeps.
    if (const uint8_t* whole = m_Cacher->GetWholeFileBlock())
    {
        metadataBytes = whole + size_t(start + metadataPosition);
    }
    else
    {
        if (!metadata.ResizeFill(uint32_t(metadataLength), 0))
            return false;
        if (metadataLength != 0)
            ReadRange(*m_Cacher, size_t(start + metadataPosition), metadata.Data(), size_t(metadataLength));
        metadataBytes = metadata.Data();
    }

    const int result = ParseMetadata(metadataBytes, size_t(metadataLength), dataOffset);
    if (result == kParseCorrupt)
    {
        LogError(FormatString("Failed to read file '%s' because it is corrupted.",
                              m_Cacher->GetPathName().c_str()));
        return false;
    }
    return result == kParseSucceeded;
}

bool SerializedFile::RefuseFile(const char* reason) const
{
    LogError(FormatString("Failed to read file '%s' because it is %s.", m_PathName.c_str(), reason));
    // The constant result lets a failed check log its reason and leave in one statement.
    return false;
}

int SerializedFile::ParseMetadata(const uint8_t* data, size_t size, uint32_t dataOffset)
{
    MetadataCursor cursor(data, size);
    const uint32_t version = m_Header.version;
    // Emptied first, so that opening another file with the same object does not mix in rows or
    // references of the previous one.
    m_Objects.Clear();
    m_Externals.clear();
    m_EngineVersion.clear();
    m_BuiltName.clear();

    // The fields have no tags, so they must be read in exactly this order. Each version test
    // leaves out a field that the older layout lacks; a wrong test would shift everything after
    // it.
    if (version >= 7 && !cursor.ReadString(m_EngineVersion))
        return kParseCorrupt;

    if (version >= 8)
    {
        int32_t targetPlatform = 0;
        if (!cursor.ReadInt32(targetPlatform))
            return kParseCorrupt;
        m_TargetPlatform = targetPlatform;
        if (targetPlatform != kSerializedFileTargetPlatform)
        {
            LogError(FormatString(
                "The file can not be loaded because it was created for another build target that "
                "is not compatible with this platform.\nPlease make sure to build asset bundles "
                "using the build target platform that it is used by.\nFile's Build target is: "
                "%d\n",
                targetPlatform));
            return kParseRefused;
        }
    }

    int32_t typeTreeFlag = 0;
    if (!cursor.ReadInt32(typeTreeFlag))
        return kParseCorrupt;
    m_TypeTreeFlag = typeTreeFlag;
    if (typeTreeFlag != 0)
        LogError("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");

    // Stays 0 below version 7, where the field does not exist, and so selects the short ids.
    int32_t longLocalIDs = 0;
    if (version >= 7 && !cursor.ReadInt32(longLocalIDs))
        return kParseCorrupt;
    m_LongLocalIDs = longLocalIDs != 0;

    // The count is checked against the bytes that are left before anything is sized from it.
    const size_t entrySize = m_LongLocalIDs ? 20 : 16;
    int32_t objectCount = 0;
    if (!cursor.ReadInt32(objectCount) || objectCount < 0 ||
        uint64_t(uint32_t(objectCount)) * entrySize > cursor.BytesLeft())
        return kParseCorrupt;
    if (!m_Objects.Reserve(uint32_t(objectCount)))
        return kParseCorrupt;

    for (int32_t i = 0; i < objectCount; ++i)
    {
        // One bounds check per entry; long ids keep their low word.
        const uint8_t* p = cursor.Take(m_LongLocalIDs ? 24 : 20);
        if (p == nullptr)
            return kParseCorrupt;
        // A row holds the local id in 4 or 8 bytes, then start, size and type in 4 bytes each,
        // then the class and the destroyed flag in 2 bytes each: 20 bytes, or 24 with long ids.
        ObjectTableEntry entry;
        entry.localID = LittleEndianInt32(p);
        p += m_LongLocalIDs ? 8 : 4;
        const int32_t byteStart = LittleEndianInt32(p);
        entry.byteSize = LittleEndianInt32(p + 4);
        entry.typeID = LittleEndianInt32(p + 8);
        entry.classID = LittleEndianInt16(p + 12);
        entry.isDestroyed = LittleEndianInt16(p + 14);
        // Added in 64 bits, so the sums cannot overflow. A start of 64 with a data offset of 4096
        // becomes 4160; with a size of 100 the object ends at 4260, which may equal the file size
        // but not pass it.
        const int64_t absoluteStart = int64_t(byteStart) + int64_t(dataOffset);
        if (byteStart < 0 || entry.byteSize < 0 ||
            absoluteStart + entry.byteSize > int64_t(m_Header.fileSize) || absoluteStart > INT32_MAX)
            return kParseCorrupt;
        // Lookups are binary searches: a table out of order would hide objects.
        if (i != 0 && entry.localID <= m_Objects.Back().localID)
            return kParseCorrupt;
        entry.byteStart = int32_t(absoluteStart);
        // Both ids are rewritten before the row is stored, so GetClassID and ReadObject work with
        // 1011 where the file says 1012.
        if (entry.typeID == 1012)
            entry.typeID = 1011;
        if (entry.classID == 1012)
            entry.classID = 1011;
        if (entry.isDestroyed != 0)
            m_HasDestroyedObjects = true;
        m_Objects.PushBack(entry);
    }

    // ReadObject streams the bytes with no description of their layout, so the version is what
    // tells whether they fit. A file without objects has nothing to misread and passes with any
    // version.
    if (!m_Objects.Empty() && typeTreeFlag == 0 && (m_ReadOptions & kIsBuiltinResourcesFile) == 0 &&
        !EngineVersionMatches(m_EngineVersion))
    {
        LogError(FormatString(
            "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: "
            "%s.",
            m_PathName.c_str(), kSerializedFileEngineVersion, PrintableFileText(m_EngineVersion).c_str()));
        return kParseRefused;
    }

    // Smallest entry: the unused string and the path as bare terminators, GUID and type.
    const size_t externalMinimum = (version >= 6 ? 1 : 0) + (version >= 5 ? 20 : 0) + 1;
    // From version 6 on an entry takes at least 1 + 20 + 1 = 22 bytes, so 10 references need 220
    // bytes left. A larger count fails before the resize allocates for it.
    int32_t externalCount = 0;
    if (!cursor.ReadInt32(externalCount) || externalCount < 0 ||
        uint64_t(uint32_t(externalCount)) * externalMinimum > cursor.BytesLeft())
        return kParseCorrupt;
    m_Externals.resize(size_t(externalCount));
    for (ExternalReference& reference : m_Externals)
    {
        if (version >= 6 && !cursor.SkipString())
            return kParseCorrupt;
        if (version >= 5)
        {
            for (uint32_t& word : reference.guid)
            {
                int32_t value = 0;
                if (!cursor.ReadInt32(value))
                    return kParseCorrupt;
                word = uint32_t(value);
            }
            if (!cursor.ReadInt32(reference.type))
                return kParseCorrupt;
        }
        if (!cursor.ReadString(reference.pathName))
            return kParseCorrupt;
        // A name that could reach outside the data folder is never opened: the reference stays,
        // so the file's numbering holds, but it leads nowhere.
        if (!reference.pathName.empty() && !IsRegisteredStream(reference.pathName) &&
            !IsSafeRelativeSerializedFileName(reference.pathName))
        {
            LogError(ExternalRefusedMessage(reference.pathName, m_PathName));
            reference.pathName.clear();
        }
    }

    if (version >= 5 && !cursor.ReadString(m_BuiltName))
        return kParseCorrupt;
    return kParseSucceeded;
}

// The remembered index is only a hint. It is tested against the table size and the id, so after
// rows were inserted or the table was parsed again it may cost a search but cannot give a wrong
// row. The pointer returned leads into the table and must not be kept across a change to it.
const ObjectTableEntry* SerializedFile::FindEntry(int32_t localID) const
{
    // Loads mostly walk the table in order, and ask about one object several times (available?
    // which class? read it): the last entry found and the one after it come first.
    const uint32_t last = m_LastFoundIndex;
    if (last < m_Objects.Size() && m_Objects[last].localID == localID)
        return &m_Objects[last];
    // The constructor sets the index to ~0u, so on the first lookup this wraps to 0 and the first
    // row is tried.
    const uint32_t next = last + 1;
    if (next < m_Objects.Size() && m_Objects[next].localID == localID)
    {
        m_LastFoundIndex = next;
        return &m_Objects[next];
    }
    const ObjectTableEntry* found =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                         [](const ObjectTableEntry& entry, int32_t id) { return entry.localID < id; });
    // The search stops at the first id that is not smaller, which may be the next higher one or
    // the end of the table.
    if (found == m_Objects.end() || found->localID != localID)
        return nullptr;
    m_LastFoundIndex = uint32_t(found - m_Objects.begin());
    return found;
}

bool SerializedFile::IsAvailable(int32_t localID) const
{
    const ObjectTableEntry* entry = FindEntry(localID);
    return entry != nullptr && entry->isDestroyed == 0;
}

int SerializedFile::GetClassID(int32_t localID) const
{
    const ObjectTableEntry* entry = FindEntry(localID);
    // A destroyed row still gives its class here; IsAvailable is what tells the two apart. An
    // unknown id gives -1.
    return entry != nullptr ? entry->classID : -1;
}

void SerializedFile::GetAllLocalIDs(DynamicArray<int32_t>& localIDs) const
{
    // The ids are appended, so whatever the caller's array already holds stays in front.
    localIDs.Reserve(localIDs.Size() + m_Objects.Size());
    for (const ObjectTableEntry& entry : m_Objects)
    {
        if (entry.isDestroyed != 0)
            continue;
        // A class that is not registered, or has no factory, is left out along with the destroyed
        // rows.
        const ClassRegistryEntry* info = Object::FindClassInfo(entry.classID);
        if (info != nullptr && info->factory != nullptr)
            localIDs.PushBack(entry.localID);
    }
}

int32_t SerializedFile::GetHighestLocalID() const
{
    // The table is sorted, so the last row has the highest id. Destroyed rows count as well, which
    // keeps an id chosen above the result from meeting one of them.
    return m_Objects.Empty() ? 0 : m_Objects.Back().localID;
}

// Returns true only when the id already had a row. An unknown id gets a new row that is marked
// destroyed from the start, and the result is false, as it is when the table cannot grow.
bool SerializedFile::MarkObjectDestroyed(int32_t localID)
{
    m_HasDestroyedObjects = true;
    ObjectTableEntry* found =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                         [](const ObjectTableEntry& entry, int32_t id) { return entry.localID < id; });
    if (found != m_Objects.end() && found->localID == localID)
    {
        found->isDestroyed = 1;
        return true;
    }
    // Taken before PushBack, which may move the array and leave found dangling.
    const size_t index = size_t(found - m_Objects.begin());
    ObjectTableEntry entry = {localID, 0, 0, 0, 0, 1};
    if (!m_Objects.PushBack(entry))
        return false;
    // PushBack only made room at the end; the rows from index on now move up by one. Marking 7 in
    // a table of 2, 5, 9 gives index 2: 9 moves to the last place and 7 takes its slot, so the
    // order holds for the binary searches.
    std::memmove(static_cast<void*>(m_Objects.Data() + index + 1), m_Objects.Data() + index,
                 (m_Objects.Size() - 1 - index) * sizeof(ObjectTableEntry));
    m_Objects[index] = entry;
    return false;
}

// A null object is created here and handed back through the reference; one that is passed in is
// filled in place. For an unknown or destroyed id the reference is left as it was.
void SerializedFile::ReadObject(int32_t localID, int instanceID, int threadMode, bool isPersistent,
                                Object*& object)
{
    const ObjectTableEntry* found = FindEntry(localID);
    if (found == nullptr || found->isDestroyed != 0)
        return;
    // Copied because the row is needed until after the transfer, and a pointer into the table
    // would not survive a MarkObjectDestroyed that makes the array grow.
    const ObjectTableEntry entry = *found;

    if (object == nullptr)
    {
        const int creationMode =
            threadMode == kReadObjectOnLoadingThread ? kCreateObjectFromNonMainThread : kCreateObjectDefault;
        object = Object::CreateByClassID(entry.classID, instanceID, kMemBaseObject, creationMode);
        if (object == nullptr)
        {
            LogError("Could not produce class with ID " + IntToString(entry.classID));
            return;
        }
    }
    object->SetIsPersistent(isPersistent);

    // The object is still handed back in this case, created but not filled.
    if (m_SwapEndianess || m_Cacher == nullptr)
        return;

    BinaryReadTransfer transfer;
    // The references in the file are local to it, so the transfer is told to remap them to
    // instance ids.
    uint32_t flags = m_ReadOptions | kNeedsInstanceIDRemapping;
    if (threadMode == kReadObjectOnLoadingThread)
        flags |= kThreadedSerialization;
    transfer.SetFlags(flags);
    transfer.SetUserData(nullptr);
    // ParseMetadata has already added the data offset to byteStart, so only the beginning of the
    // file within the cacher is missing.
    const size_t start = m_StartOffset + size_t(entry.byteStart);
    BlockStreamReader& reader = transfer.GetCachedReader();
    reader.Init(m_Cacher, start, size_t(entry.byteSize));
    reader.SetResourceImageGroup(m_ResourceImages);
    object->TransferEntry(transfer);
    const size_t end = reader.EndReading();

    // An entry of 40 bytes whose reading stops 36 bytes past the start gives 36. A difference is
    // only logged, and the object keeps what it has read.
    const int64_t consumed = int64_t(end) - int64_t(start);
    const bool isScript = entry.classID == kMonoBehaviourClassID;
    // Scripts and built-in classes have separate counters, and only the first mismatch of each
    // kind is logged. The increment sits in the condition, so the later ones are still counted.
    if (consumed != entry.byteSize && (isScript ? m_MismatchedScriptObjects++ : m_MismatchedObjects++) == 0)
    {
        const std::string where =
            FormatString(" In the file '%s', object %d; later ones in this file are not reported.",
                         m_PathName.c_str(), int(entry.localID));
        if (isScript)
            LogError(
                FormatString("A script behaviour has a different serialization layout when loading. (Read %d "
                             "bytes but expected %d bytes)\nDid you #ifdef VELTO_EDITOR a section of your "
                             "serialized properties in any of your scripts?",
                             int(consumed), entry.byteSize) +
                where);
        else
            LogError(FormatString(
                         "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected "
                         "%d bytes)",
                         object->GetClassName(), int(consumed), entry.byteSize) +
                     where);
    }

    // Objects of the built-in resource files are hidden; only the object's own bits are set, the
    // data just read is not walked.
    if ((m_ReadOptions & kIsBuiltinResourcesFile) != 0)
        object->Object::SetHideFlags(kAllHideFlags);
}

int SerializedFile::AddExternalReference(const ExternalReference& reference)
{
    m_Externals.push_back(reference);
    // The number returned counts from 1: the first reference gets 1, the element at index 0.
    return int(m_Externals.size());
}

namespace
{
core::string LastPathComponent(const core::string& path)
{
    // Either separator ends a folder name, and a path without one is returned whole.
    const size_t separator = path.find_last_of("/\\");
    return separator == core::string::npos ? path : path.substr(separator + 1);
}
} // namespace

std::string PrintableFileText(const core::string& text, size_t limit)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The limit counts bytes of the input, not of the output, where an escape takes four
        // characters. With a limit of 4, "abcd" is printed whole and "abcde" becomes "abcd... (5
        // bytes)".
        if (i == limit)
        {
            out += FormatString("... (%zu bytes)", text.size());
            break;
        }
        // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters;
        // they pass through unchanged.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            out += FormatString("\\x%02x", c);
        else
            out += char(c);
    }
    return out;
}

bool SerializedFileNameMatches(const core::string& builtName, const core::string& pathName)
{
    // A file that carries no built name, such as one below version 5, matches any path.
    if (builtName.empty())
        return true;
    // Folders and letter case are ignored: "Build/Level1" matches "data/level1".
    return CompareStringNoCase(LastPathComponent(builtName).c_str(), LastPathComponent(pathName).c_str()) ==
           0;
}

bool IsSafeRelativeSerializedFileName(const core::string& pathName)
{
    if (pathName.empty() || pathName[0] == '/' || pathName[0] == '\\')
        return false;
    // Both separators count: a name written on another system may use either.
    size_t componentStart = 0;
    // Runs one step past the last character, so that the final component is checked too: in "a/.."
    // the ".." is compared when i reaches 4. The size test comes first and keeps that step from
    // reading a character.
    for (size_t i = 0; i <= pathName.size(); ++i)
    {
        if (i < pathName.size() && pathName[i] != '/' && pathName[i] != '\\')
            continue;
        // Whole components are compared, so "a/../b" is refused while "a..b" passes.
        if (pathName.compare(componentStart, i - componentStart, "..") == 0)
            return false;
        componentStart = i + 1;
    }
    return true;
}

bool ResolveExternalReferencePath(const core::string& pathName, const core::string& dataFolder,
                                  core::string& diskPath)
{
    // A stream's name is not a disk path, so it is passed on unchanged, before the rules for
    // relative names could refuse it.
    if (IsRegisteredStream(pathName))
    {
        diskPath = pathName;
        return true;
    }
    // The parse has made this check for names out of a file, but a path may come from elsewhere.
    // An empty name, which is what a refused reference is left with, also fails here unless the
    // query accepts it.
    if (!IsSafeRelativeSerializedFileName(pathName))
    {
        LogError(ExternalRefusedMessage(pathName, core::string()));
        diskPath.clear();
        return false;
    }
    // The folder gets exactly one separator: "Data" and "Data/" both turn "level1" into
    // "Data/level1".
    if (dataFolder.empty())
        diskPath = MakeAbsolutePath(pathName);
    else if (dataFolder.back() == '/')
        diskPath = dataFolder + pathName;
    else
        diskPath = dataFolder + "/" + pathName;
    return true;
}

// Must be set before files that refer to streams are parsed: ParseMetadata asks the query about
// each name, and one that is neither registered nor an accepted relative name is cleared for good.
// Null removes the query.
void SetRegisteredStreamQuery(RegisteredStreamQuery query)
{
    s_RegisteredStreamQuery = query;
}
