/*
 * Builds serialized files byte by byte for the reader's tests and hands them over from memory or
 * from disk. RawFile::Build asks Metadata for its block first, because the size of that block
 * decides offsets and sizes in the header, then joins header, metadata and object data in the
 * order the version calls for. Header words are big-endian, while words inside the metadata are
 * little-endian. The finished bytes can go into a MemorySource, which cuts them into blocks, or
 * into a TempFile. Class registration is separate and must come before a test asset is created.
 */
#include "tests/serialize/file/SerializedFileTestSupport.h"

#include <cstdlib>

#include "Runtime/objects/SerializeMacros.h"
#include "tests/support/TempRoot.h"

namespace sfile_test
{
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestAsset)

void EnsureSerializeTestClassesRegistered()
{
    // The lambda runs when the static is first initialized, so later calls return without
    // registering again.
    static const bool s_Registered = []
    {
        // A known GameObject class shows that the callbacks are already in place, for instance
        // when other test code in the process registered them first.
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        // The base chain first, so the test class derives from Object whichever test runs first.
        RegisterClassFromTable(kClassIDEditorExtension);
        Object::RegisterClassInfo(kClassIDSerializeTestAsset, kClassIDEditorExtension, "SerializeTestAsset",
                                  int(sizeof(SerializeTestAsset)), &ProduceObject<SerializeTestAsset>, false);
        // Registers the engine's rows and rebuilds the derivation table with the test class.
        Object::RegisterAllClasses();
        InitializeConstantStringPool();
        return true;
    }();
    (void)s_Registered;
}

namespace
{
void Append32(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void Append16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void AppendString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    // The zero ends the string, so an empty string still takes one byte.
    out.push_back(0);
}

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}
} // namespace

std::vector<uint8_t> RawFile::Metadata() const
{
    std::vector<uint8_t> out;
    if (version >= 7)
        AppendString(out, engineVersion);
    if (version >= 8)
        Append32(out, uint32_t(targetPlatform));
    Append32(out, uint32_t(typeTreeFlag));
    if (version >= 7)
        Append32(out, uint32_t(longLocalIDs));
    // A count of zero or more replaces the real one, so a test can announce more or fewer objects
    // than the entries that follow.
    Append32(out, uint32_t(objectCount >= 0 ? objectCount : int64_t(entries.size())));
    // Before version 9 the data comes right after the header and an entry's start counts from the
    // beginning of the file. From version 9 on it counts from the data offset, so nothing is
    // added.
    const uint32_t dataBase = version >= 9 ? 0 : uint32_t(kSerializedFileHeaderSize);
    for (const RawEntry& entry : entries)
    {
        Append32(out, uint32_t(uint64_t(entry.localID)));
        // The high half follows the low half, which together make one little-endian 64-bit id.
        if (longLocalIDs != 0)
            Append32(out, uint32_t(uint64_t(entry.localID) >> 32));
        Append32(out, uint32_t(entry.byteStart) + dataBase);
        Append32(out, uint32_t(entry.byteSize));
        Append32(out, uint32_t(entry.typeID));
        Append16(out, uint16_t(entry.classID));
        Append16(out, uint16_t(entry.isDestroyed));
    }
    Append32(out, uint32_t(externalCount >= 0 ? externalCount : int64_t(externals.size())));
    for (const RawExternal& external : externals)
    {
        if (version >= 6)
            AppendString(out, external.unused);
        if (version >= 5)
        {
            for (uint32_t word : external.guid)
                Append32(out, word);
            Append32(out, uint32_t(external.type));
        }
        AppendString(out, external.path);
    }
    if (version >= 5)
        AppendString(out, trailing);
    // The cut is capped at the block's size, because a larger one would wrap the unsigned
    // subtraction into a huge resize.
    out.resize(out.size() - std::min(metadataCut, out.size()));
    return out;
}

std::vector<uint8_t> RawFile::Build() const
{
    const std::vector<uint8_t> metadata = Metadata();
    std::vector<uint8_t> out;
    if (version >= 9)
    {
        // Object data starts aligned, as the writer places it: alignment inside an object follows
        // the absolute position.
        const uint32_t alignedStart = uint32_t((20 + metadata.size() + 15) / 16 * 16);
        // With 30 bytes of metadata, 20 + 30 = 50 rounds up to 64. An override changes only the
        // offset written in the header; the data itself still goes to the aligned position.
        const uint32_t offset = dataOffset >= 0 ? uint32_t(dataOffset) : alignedStart;
        const uint32_t size = uint32_t(alignedStart + data.size());
        AppendBigEndian32(out, metadataSize >= 0 ? uint32_t(metadataSize) : uint32_t(metadata.size()));
        AppendBigEndian32(out, fileSize >= 0 ? uint32_t(fileSize) : size);
        AppendBigEndian32(out, version);
        AppendBigEndian32(out, offset);
        out.push_back(endianness);
        out.insert(out.end(), 3, 0);
        out.insert(out.end(), metadata.begin(), metadata.end());
        // Fills the gap between the metadata and the aligned start with zeros.
        out.resize(alignedStart, 0);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    // Older layouts: header, object data, then the endianness byte and the metadata at the end.
    const uint32_t block = uint32_t(metadata.size() + 1);
    // The endianness byte counts as part of the metadata block here, unlike in the version 9
    // layout, where it sits in the header.
    const uint32_t size = uint32_t(20 + data.size() + block);
    AppendBigEndian32(out, metadataSize >= 0 ? uint32_t(metadataSize) : block);
    AppendBigEndian32(out, fileSize >= 0 ? uint32_t(fileSize) : size);
    AppendBigEndian32(out, version);
    AppendBigEndian32(out, dataOffset >= 0 ? uint32_t(dataOffset) : 0);
    // Four zero bytes bring the four header words to the 20 bytes that the size above counts.
    out.insert(out.end(), 4, 0);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(endianness);
    out.insert(out.end(), metadata.begin(), metadata.end());
    return out;
}

// Overwrites in place and never grows the vector, so offset + 3 must lie inside it.
void PutLittleEndian32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

void PutBigEndian32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * (3 - i)));
}

uint32_t GetBigEndian32(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Each byte is widened to unsigned before the shift; a byte of 0x80 or more shifted by 24 as a
    // plain int would reach the sign bit.
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) |
           (uint32_t(bytes[offset + 2]) << 8) | uint32_t(bytes[offset + 3]);
}

MemorySource::MemorySource(std::vector<uint8_t> source) : bytes(std::move(source))
{
    // The pointers go into the member, not the parameter, which has been moved from. The last
    // block may be shorter than the rest; Open passes the true total size.
    for (size_t offset = 0; offset < bytes.size(); offset += kSerializedFileMemoryBlockSize)
        blocks.push_back(bytes.data() + offset);
    // Empty input still yields one entry, so the block table itself is never empty.
    if (blocks.empty())
        blocks.push_back(bytes.data());
}

bool MemorySource::Open(SerializedFile& file, uint32_t options, size_t startOffset, const char* path)
{
    return file.InitializeFromMemory(path, blocks.data(), bytes.size(), startOffset, options);
}

TempFile::TempFile()
{
    // mkstemp replaces the X characters in this buffer, so the path can be copied only after the
    // call.
    test_support::TempName name("velto_sfile_test_XXXXXX");
    const int fd = mkstemp(name);
    // Only the descriptor is closed; the empty file stays on disk and keeps the name taken.
    if (fd >= 0)
        close(fd);
    m_Path = name;
}

// The delegated constructor creates the file first. Once it has finished, the destructor runs even
// if the write throws, so the file is still removed.
TempFile::TempFile(const std::vector<uint8_t>& bytes) : TempFile()
{
    WriteBytesToFile(bytes.data(), bytes.size(), m_Path);
}

TempFile::~TempFile()
{
    std::remove(m_Path.c_str());
}
} // namespace sfile_test
