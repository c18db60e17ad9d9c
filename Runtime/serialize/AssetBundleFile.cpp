/*
 * Parses and writes the uncompressed bundle format in memory, with no file access of its own.
 * Reading goes in steps, because each step needs sizes that the one before has read and checked:
 * the fixed fields, AssetBundleHeaderSizeFits, the level table, then the directory. The caller
 * gathers the bytes for each step. ParseAssetBundleMemoryHeader runs the steps up to the level
 * table for a bundle held in memory and sorts the result into parsed, incomplete, compressed or
 * broken. WriteAssetBundleFile lays out a bundle that these parsers can read back.
 */
#include "Runtime/serialize/AssetBundleFile.h"

#include <cstring>

#include "Runtime/objects/Object.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"

const char* const kAssetBundleRawSignature = "VeltoRaw";
const char* const kAssetBundleWebSignature = "VeltoWeb";

namespace
{
// What the writer stores in the fields the reader skips or does not check. The two version
// strings (the player's and the serialized files' engine version) have the lengths that put the
// level table at byte 43.
const uint32_t kWrittenFormatVersion = 3;
const char* const kWrittenPlayerVersion = "3.x.x";
// Files inside a written bundle start at this alignment.
const uint32_t kWrittenFileAlignment = 16;

// Reads from [position, size); every read checks the bytes left first.
class BigEndianCursor
{
public:
    BigEndianCursor(const uint8_t* bytes, size_t size, size_t position = 0)
        : m_Bytes(bytes), m_Size(size), m_Position(position)
    {
    }

    bool ReadWord(uint32_t& value)
    {
        // The position can start past the size, as with byte 43 of a shorter buffer, so it is
        // compared first; the unsigned subtraction would wrap otherwise.
        if (m_Position > m_Size || m_Size - m_Position < 4)
            return false;
        const uint8_t* at = m_Bytes + m_Position;
        // The first byte is the highest: 00 00 01 2C gives 256 + 44 = 300.
        value = (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
        m_Position += 4;
        return true;
    }
    bool SkipWord()
    {
        uint32_t ignored;
        return ReadWord(ignored);
    }
    // False when no terminator comes before the end; `text` holds what was read.
    bool ReadString(core::string& text)
    {
        text.clear();
        if (m_Position > m_Size)
            return false;
        const void* end = std::memchr(m_Bytes + m_Position, 0, m_Size - m_Position);
        const size_t length = end != nullptr
                                  ? size_t(static_cast<const uint8_t*>(end) - (m_Bytes + m_Position))
                                  : m_Size - m_Position;
        // Text is stored even without a terminator, so a caller can look at a cut-off signature.
        // The position then stays where it was.
        text.assign(reinterpret_cast<const char*>(m_Bytes + m_Position), length);
        if (end == nullptr)
            return false;
        m_Position += length + 1;
        return true;
    }
    size_t GetPosition() const { return m_Position; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Position;
};

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void PutWordAt(std::vector<uint8_t>& out, size_t position, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[position + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

void PutString(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
    out.push_back(0);
}

bool StartsWith(const core::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "level12" or "sharedassets3.assets" (digits required), compared lower-case.
bool IsNumberedName(const core::string& lower, const char* prefix, const char* suffix)
{
    const size_t prefixLength = std::strlen(prefix);
    const size_t suffixLength = std::strlen(suffix);
    // The size test has to come first: it keeps the subtraction after it from wrapping and leaves
    // at least one character for the digits, so "level" alone is refused.
    if (lower.size() <= prefixLength + suffixLength || lower.compare(0, prefixLength, prefix) != 0 ||
        lower.compare(lower.size() - suffixLength, suffixLength, suffix) != 0)
        return false;
    for (size_t i = prefixLength; i < lower.size() - suffixLength; ++i)
    {
        if (lower[i] < '0' || lower[i] > '9')
            return false;
    }
    return true;
}

bool IsPlayerDataName(const core::string& name)
{
    core::string lower = ToLowerCopy(name);
    // The resource images beside a data file name it too.
    for (const char* extension : {".ress", ".resg", ".res"})
    {
        // At most one extension is taken off: "sharedassets3.assets.resS" is compared as
        // "sharedassets3.assets" and matches.
        const size_t length = std::strlen(extension);
        if (lower.size() > length && lower.compare(lower.size() - length, length, extension) == 0)
        {
            lower.resize(lower.size() - length);
            break;
        }
    }
    return lower == "maindata" || lower == "resources.assets" || lower == "globalgamemanagers" ||
           IsNumberedName(lower, "level", "") || IsNumberedName(lower, "sharedassets", ".assets");
}
} // namespace

bool ParseAssetBundleFixedFields(const uint8_t* bytes, size_t size, AssetBundleHeader& header)
{
    // The cursor ends at byte 43 even when more bytes are given, so strings too long for the fixed
    // part make the read fail. The chain stops at the first failure and leaves the later fields as
    // they were.
    BigEndianCursor cursor(bytes, size < kAssetBundleFixedHeaderSize ? size : kAssetBundleFixedHeaderSize);
    return cursor.ReadString(header.signature) && cursor.ReadWord(header.formatVersion) &&
           cursor.ReadString(header.playerVersion) && cursor.ReadString(header.engineVersion) &&
           cursor.ReadWord(header.reserved) && cursor.ReadWord(header.headerSize) &&
           cursor.ReadWord(header.levelsToDownload) && cursor.ReadWord(header.levelCount);
}

bool AssetBundleHeaderSizeFits(const AssetBundleHeader& header, uint64_t fileLength)
{
    if (header.levelCount > kAssetBundleMaximumLevelCount)
        return false;
    // The level table and the two words after it lie inside the header.
    const uint64_t levelTableEnd =
        uint64_t(kAssetBundleFixedHeaderSize) + 8 * uint64_t(header.levelCount) + 8;
    // With one level the table and its two words end at 43 + 8 + 8 = 59, so a header size of 58 is
    // refused. The directory size has not been read at this point; callers compare it with the
    // length after ParseAssetBundleLevelTable.
    return levelTableEnd <= header.headerSize && header.headerSize <= fileLength;
}

bool ParseAssetBundleLevelTable(const uint8_t* bytes, size_t size, AssetBundleHeader& header)
{
    if (header.levelCount > kAssetBundleMaximumLevelCount)
        return false;
    BigEndianCursor cursor(bytes, size, kAssetBundleFixedHeaderSize);
    // The level sizes are not kept. The loop brings the cursor to the two words behind the table,
    // which are at bytes 51 and 55 for one level.
    for (uint32_t i = 0; i < header.levelCount; ++i)
    {
        if (!cursor.SkipWord() || !cursor.SkipWord())
            return false;
    }
    return cursor.ReadWord(header.completeFileSize) && cursor.ReadWord(header.directorySize);
}

bool ParseAssetBundleDirectory(const uint8_t* bytes, size_t size, uint32_t headerSize, uint64_t fileLength,
                               BundleFileEntryList& entries)
{
    entries.clear();
    BigEndianCursor cursor(bytes, size);
    uint32_t count = 0;
    if (!cursor.ReadWord(count))
        return false;
    // Each entry takes at least a terminator and two words.
    if (uint64_t(count) * 9 > size - 4)
        return false;
    // The count is bounded by the bytes present, so it cannot force a huge reservation: 13 bytes
    // allow (13 - 4) / 9 = 1 entry.
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        BundleFileEntry entry;
        uint32_t offset = 0;
        if (!cursor.ReadString(entry.name) || !cursor.ReadWord(offset) || !cursor.ReadWord(entry.size))
        {
            entries.clear();
            return false;
        }
        const uint64_t absolute = uint64_t(headerSize) + offset;
        // The second test subtracts, which cannot wrap once the first has passed. With a header
        // size of 64, an offset of 32 and a size of 100, the file needs at least 196 bytes. An
        // empty entry exactly at the end passes.
        if (absolute > fileLength || uint64_t(entry.size) > fileLength - absolute)
        {
            entries.clear();
            return false;
        }
        entry.offset = uint32_t(absolute);
        entries.push_back(entry);
    }
    return true;
}

bool IsValidAssetBundleEntryName(const core::string& name)
{
    if (!StartsWith(name, "BuildPlayer-") && !StartsWith(name, "CustomAssetBundle") &&
        !StartsWith(name, "CAB"))
        return false;
    if (name.find('/') != core::string::npos || name.find('\\') != core::string::npos ||
        name.find("..") != core::string::npos)
        return false;
    // The name stands in the log wherever its file is reported: no control character may drive it.
    for (const char c : name)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return !IsPlayerDataName(name) && !IsBuiltinResourceFile(name);
}

int ParseAssetBundleMemoryHeader(const uint8_t* bytes, size_t length, AssetBundleHeader& header)
{
    header = AssetBundleHeader();
    // The result is held back because a failed read can still leave a usable signature: the eight
    // bytes "VeltoWeb" without a terminator are enough to report the compressed form.
    const bool fixedRead = ParseAssetBundleFixedFields(bytes, length, header);
    // The signature decides the form as soon as it is there.
    if (header.signature == kAssetBundleWebSignature)
        return kAssetBundleHeaderCompressed;
    if (length < kAssetBundleFixedHeaderSize)
    {
        // A prefix of a raw bundle is incomplete; anything else is not a bundle.
        const size_t compared = length < 9 ? length : 9;
        // Nine bytes take in the terminator. "Velto" counts as an incomplete raw bundle, while
        // "VeltoW" differs at its sixth character and is an error.
        return std::memcmp(bytes, kAssetBundleRawSignature, compared) == 0 ? kAssetBundleHeaderIncomplete
                                                                           : kAssetBundleHeaderError;
    }
    if (header.signature != kAssetBundleRawSignature || !fixedRead)
        return kAssetBundleHeaderError;
    // With no real length passed, this rejects a level count or level table that does not fit. A
    // header size beyond the bytes at hand is left to the next test, which reports it as
    // incomplete rather than broken.
    if (!AssetBundleHeaderSizeFits(header, UINT64_MAX))
        return kAssetBundleHeaderError;
    if (header.headerSize > length)
        return kAssetBundleHeaderIncomplete;
    if (!ParseAssetBundleLevelTable(bytes, header.headerSize, header))
        return kAssetBundleHeaderError;
    if (uint64_t(header.headerSize) + header.directorySize > length)
        return kAssetBundleHeaderIncomplete;
    return kAssetBundleHeaderParsed;
}

bool WriteAssetBundleFile(const std::vector<AssetBundleFileSource>& files, std::vector<uint8_t>& output)
{
    output.clear();
    std::vector<uint8_t> directory;
    PutWord(directory, uint32_t(files.size()));
    uint64_t offset = 0;
    std::vector<uint64_t> offsets;
    for (const AssetBundleFileSource& file : files)
    {
        if (file.name.empty() || file.name.find('\0') != core::string::npos)
            return false;
        // Rounds up to a multiple of 16: files of 10 and 5 bytes get offsets 0 and 16. They count
        // from the start of the file data, whose place is not known until the directory is
        // complete.
        offset = (offset + kWrittenFileAlignment - 1) / kWrittenFileAlignment * kWrittenFileAlignment;
        offsets.push_back(offset);
        PutString(directory, file.name.c_str());
        PutWord(directory, 0); // patched below, once the header size is known
        // A size above 32 bits is cut here, but the total then exceeds UINT32_MAX too and the
        // output is dropped.
        PutWord(directory, uint32_t(file.bytes.size()));
        offset += file.bytes.size();
    }

    PutString(output, kAssetBundleRawSignature);
    PutWord(output, kWrittenFormatVersion);
    PutString(output, kWrittenPlayerVersion);
    PutString(output, kSerializedFileEngineVersion);
    PutWord(output, 0);
    const size_t headerSizeAt = output.size();
    PutWord(output, 0);
    PutWord(output, 1); // levels to download
    PutWord(output, 1); // level count
    // One level: the whole bundle, as compressed and uncompressed size.
    const size_t levelAt = output.size();
    PutWord(output, 0);
    PutWord(output, 0);
    const size_t completeSizeAt = output.size();
    PutWord(output, 0);
    PutWord(output, uint32_t(directory.size()));
    while (output.size() % kWrittenFileAlignment != 0)
        output.push_back(0);
    const uint64_t headerSize = output.size();
    uint64_t dataStart = headerSize + directory.size();
    dataStart = (dataStart + kWrittenFileAlignment - 1) / kWrittenFileAlignment * kWrittenFileAlignment;
    const uint64_t total = dataStart + offset;
    if (total > UINT32_MAX)
    {
        output.clear();
        return false;
    }

    // Directory offsets count from the header size.
    size_t at = 4;
    for (size_t i = 0; i < files.size(); ++i)
    {
        // Steps over the name and its terminator to the offset word. For one file "CAB-a" of 100
        // bytes the directory has 4 + 6 + 8 = 18 bytes. With a header of 64 the data starts at 82
        // rounded up to 96, so 96 - 64 = 32 goes to directory byte 10.
        at += files[i].name.size() + 1;
        PutWordAt(directory, at, uint32_t(dataStart - headerSize + offsets[i]));
        at += 8;
    }
    PutWordAt(output, headerSizeAt, uint32_t(headerSize));
    // Level ends count data-section bytes, as the web-stream reader does.
    PutWordAt(output, levelAt, uint32_t(total - headerSize));
    PutWordAt(output, levelAt + 4, uint32_t(total - headerSize));
    PutWordAt(output, completeSizeAt, uint32_t(total));
    output.insert(output.end(), directory.begin(), directory.end());
    output.resize(size_t(dataStart), 0);
    for (size_t i = 0; i < files.size(); ++i)
    {
        // No offset lies before the end of the previous file, so this adds zero padding and never
        // cuts off data.
        output.resize(size_t(dataStart + offsets[i]), 0);
        output.insert(output.end(), files[i].bytes.begin(), files[i].bytes.end());
    }
    return true;
}
