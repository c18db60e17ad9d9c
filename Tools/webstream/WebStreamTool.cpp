// webstream: compressed web streams ("VeltoWeb"), as downloads and cached bundles arrive in.
//   webstream pack OUTPUT INPUT...   the inputs, stored under their file names, LZMA-compressed;
//                                    a single uncompressed stream ("VeltoRaw", a built bundle) is
//                                    compressed as it stands, keeping its header and directory
//   webstream list FILE              the header and the contained files ("NAME SIZE" lines)
// Errors name the file; then nothing is written and the exit status is 1 (2 for bad usage).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include "Runtime/network/WebStreamFile.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolInput.h"
#include "Tools/ToolUsage.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// These two versions go into the header when the source has none of its own, as with a stream made
// from plain files.
const char kPlayerVersion[] = "3.x.x";
const char kEngineVersion[] = "4.6.1f1";
const uint32_t kFormatVersion = 3;
// Larger inputs are refused rather than half-handled: the format counts in 32 bits.
const uint64_t kMaximumDataSize = 0x7FFFFFFFull;

// The LZMA library is C code that expects null when memory runs out and turns it into an error
// code; an exception must not pass through it, hence nothrow.
void* Allocate(void*, size_t size)
{
    return ::operator new(size, std::nothrow);
}

void Free(void*, void* address)
{
    ::operator delete(address);
}

// Allocation first, then release, the order ISzAlloc declares. It keeps no state, so the encoder
// and the decoder share it.
ISzAlloc s_Allocator = {&Allocate, &Free};

bool ReadWholeFile(const std::string& path, Bytes& bytes, std::string& error)
{
    // An empty text means the path can be read as a file; otherwise it is the message to report.
    error = tool_input::NotAFile(path);
    if (!error.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = path + ": cannot be opened";
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got;
    // A count of 0 means either the end or a read error; ferror tells them apart after the loop.
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Tested after every block, so an oversized input is dropped at most one buffer past the
        // limit instead of being read to its end.
        if (bytes.size() > kMaximumDataSize)
        {
            std::fclose(file);
            error = path + ": larger than a web stream can hold";
            return false;
        }
    }
    // Has to be asked before fclose, after which the handle is gone.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        error = path + ": cannot be read";
    return !failed;
}

// Written to a temporary name and renamed into place, so a failed run leaves no partial file.
bool WriteWholeFile(const std::string& path, const Bytes& bytes, std::string& error)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    // Empty contents count as written, since 0 bytes written equals the size of 0.
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a failed write. Its result counts too,
    // because buffered bytes may reach the disk only then.
    if (file != nullptr)
        written = std::fclose(file) == 0 && written;
    // The rename happens only after a complete write and close, so on failure a file already at
    // the path keeps its old contents.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

// Highest byte first: 0x01020304 is stored as 01 02 03 04. The size inside the LZMA header runs
// the other way.
void PutWord(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// The closing zero byte marks the text's end; no length is stored.
void PutText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Overwrites a word that PutWord has already reserved, in the same byte order. It does not grow
// the buffer, so at + 4 must not pass its end.
void PutWordAt(Bytes& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// The LZMA header (properties, then the data size as 64-bit little-endian) and the stream.
bool Compress(const Bytes& data, Bytes& lzma)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 9;
    props.dictSize = 1u << 23; // what the reader's shared buffer holds
    props.numThreads = 1;
    // Data that does not compress comes out slightly larger, so the buffer has room to spare: for
    // 3000 bytes, 3000 + 1000 + 4096 after the header. It is cut to size at the end.
    lzma.assign(kLzmaHeaderSize + data.size() + data.size() / 3 + 4096, 0);
    SizeT propsSize = LZMA_PROPS_SIZE;
    SizeT outSize = lzma.size() - kLzmaHeaderSize;
    // The properties go to the start of the buffer and the stream behind the whole header. The 0
    // after propsSize asks for no end mark, so a reader has to know the data size, which is why it
    // is written below.
    const SRes result = LzmaEncode(lzma.data() + kLzmaHeaderSize, &outSize, data.data(), data.size(), &props,
                                   lzma.data(), &propsSize, 0, nullptr, &s_Allocator, &s_Allocator);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE)
        return false;
    // Lowest byte first: a size of 300 (0x12C) is stored as 2C 01 and six zeros.
    for (int i = 0; i < 8; ++i)
        lzma[size_t(LZMA_PROPS_SIZE + i)] = uint8_t(uint64_t(data.size()) >> (8 * i));
    // The encoder has replaced outSize, the room available, with the number of bytes it produced.
    lzma.resize(kLzmaHeaderSize + outSize);
    return true;
}

bool Decompress(const uint8_t* begin, size_t length, uint32_t expectedSize, Bytes& data, std::string& error)
{
    // The properties and size are read from begin without further checks, so a shorter section
    // must stop here.
    if (length < kLzmaHeaderSize)
    {
        error = "the LZMA header is short";
        return false;
    }
    uint64_t size = 0;
    for (int i = 0; i < 8; ++i)
        size |= uint64_t(begin[LZMA_PROPS_SIZE + i]) << (8 * i);
    // Compared before memory is reserved: the 64-bit size in the stream could ask for any amount,
    // while the expected one has 32 bits.
    if (size != expectedSize)
    {
        error = "the LZMA data size (" + std::to_string(size) + ") is not the header's (" +
                std::to_string(expectedSize) + ")";
        return false;
    }
    data.assign(size_t(size), 0);
    SizeT outSize = data.size();
    SizeT inSize = length - kLzmaHeaderSize;
    ELzmaStatus status;
    // outSize and inSize go in as room and input and come back as bytes used. LZMA_FINISH_END asks
    // that the stream finish exactly where the output is full, and the outSize test below catches
    // one that stops early.
    const SRes result = LzmaDecode(data.data(), &outSize, begin + kLzmaHeaderSize, &inSize, begin,
                                   LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &s_Allocator);
    if (result != SZ_OK || outSize != data.size())
    {
        error = "the LZMA data does not decode (error " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

// "a/b.bin" gives "b.bin"; a path that ends in a slash gives an empty name, which MakeData
// refuses.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A one-level stream: the header, then the data section as stored.
Bytes MakeStream(const WebStreamHeader& source, const Bytes& section, uint32_t dataSize)
{
    Bytes out;
    PutText(out, "VeltoWeb");
    PutWord(out, kFormatVersion);
    PutText(out, source.firstVersion.empty() ? kPlayerVersion : source.firstVersion);
    PutText(out, source.secondVersion.empty() ? kEngineVersion : source.secondVersion);
    PutWord(out, 0);
    // The header's own size is not known yet, so a zero holds its place. An offset is kept rather
    // than a pointer, because out may move in memory as it grows.
    const size_t headerSizeAt = out.size();
    PutWord(out, 0);
    PutWord(out, 1); // levels to download before the stream is ready
    PutWord(out, 1); // level count
    // The end of the single level, first as stored and then uncompressed. List takes the second as
    // the size to expect from Decompress.
    PutWord(out, uint32_t(section.size()));
    PutWord(out, dataSize);
    const size_t completeSizeAt = out.size();
    PutWord(out, 0);
    PutWord(out, 0);
    // Taken after the last header word, so the patched sizes count the whole header. With the two
    // default versions it is 59 bytes; a section of 1000 bytes then makes the complete size 1059.
    const uint32_t headerSize = uint32_t(out.size());
    PutWordAt(out, headerSizeAt, headerSize);
    PutWordAt(out, completeSizeAt, uint32_t(headerSize + section.size()));
    out.insert(out.end(), section.begin(), section.end());
    return out;
}

// The data section of files: the directory (offsets from the section's start), then the bytes.
bool MakeData(const std::vector<std::string>& paths, Bytes& data, std::string& error)
{
    // Works in two passes: all files are read first, because the offsets in the directory depend
    // on the size of the whole directory; then the directory and the contents are written.
    std::vector<Bytes> contents(paths.size());
    std::set<std::string> names;
    uint64_t directorySize = 4;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const std::string name = BaseName(paths[i]);
        // Files are stored without their folders, so a/x and b/x collide. insert reports a name
        // already present, and the pack is refused.
        if (name.empty() || !names.insert(name).second)
        {
            error =
                paths[i] + ": " + (name.empty() ? "has no file name" : "a second file named '" + name + "'");
            return false;
        }
        if (!ReadWholeFile(paths[i], contents[i], error))
            return false;
        // The name, its zero byte and two 4-byte words. For a.txt of 10 bytes and b.txt of 20, the
        // directory takes 4 + 14 + 14 = 32 bytes, so the files start at 32 and 42 and the data
        // ends at 62.
        directorySize += name.size() + 1 + 8;
    }
    uint64_t offset = directorySize;
    data.clear();
    PutWord(data, uint32_t(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
    {
        PutText(data, BaseName(paths[i]));
        PutWord(data, uint32_t(offset));
        PutWord(data, uint32_t(contents[i].size()));
        offset += contents[i].size();
        // ReadWholeFile limits each file; this limits their sum with the directory. The 64-bit
        // offset cannot wrap before the test.
        if (offset > kMaximumDataSize)
        {
            error = paths[i] + ": the files are larger than a web stream can hold";
            return false;
        }
    }
    // Must keep the order of the directory loop, or the offsets would point at the wrong contents.
    for (const Bytes& bytes : contents)
        data.insert(data.end(), bytes.begin(), bytes.end());
    return true;
}

int Pack(const std::string& output, const std::vector<std::string>& inputs)
{
    // Carries the state of the whole run: each later stage goes ahead only while it is empty.
    std::string error;
    Bytes data;
    WebStreamHeader header;
    Bytes first;
    // If the only input cannot be read, the parse is skipped and MakeData below reads it again and
    // reports the reason.
    const bool single = inputs.size() == 1 && ReadWholeFile(inputs[0], first, error);
    const int parsed = single ? ParseWebStreamHeader(first.data(), first.data() + first.size(), header)
                              : kWebStreamHeaderInvalid;
    // A single file without a complete stream header is not an error: it takes the other branch
    // and is packed as a plain file.
    if (parsed == kWebStreamHeaderComplete)
    {
        if (header.compressed)
            error = inputs[0] + ": is compressed already";
        else if (header.levels.size() != 1)
            error = inputs[0] + ": has " + std::to_string(header.levels.size()) +
                    " levels; only one-level streams are packed";
        else if (header.headerSize > first.size())
            error = inputs[0] + ": is shorter than its header";
        else
            data.assign(first.begin() + header.headerSize, first.end());
    }
    else
    {
        // Parsing may have filled some fields before it gave up; a fresh header lets MakeStream
        // use its default versions.
        header = WebStreamHeader();
        // The result can be ignored, since every failure in MakeData also sets error.
        MakeData(inputs, data, error);
    }
    Bytes lzma;
    if (error.empty() && !Compress(data, lzma))
        error = output + ": the LZMA encoder failed";
    // data holds at most kMaximumDataSize bytes in either branch, so its size fits the 32-bit
    // field.
    if (error.empty() && WriteWholeFile(output, MakeStream(header, lzma, uint32_t(data.size())), error))
        return 0;
    std::fprintf(stderr, "webstream: %s\n", error.c_str());
    return 1;
}

// Lists the files through the engine's own directory reader.
class ListingReader : public FileStream
{
public:
    // Keeps the name and range of each file the directory reader finds. The pointer stays null, as
    // List needs only names and sizes.
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override
    {
        m_Files.push_back(WebStreamFile{name, start, end, nullptr});
    }
    // List hands ReadDirectory the complete data in one call, so the download side of the
    // interface has nothing to do here.
    void Finish() override {}
    void FeedDownloadData(const uint8_t*, size_t) override {}
    int GetKind() override { return kUncompressedMemory; }
    uint32_t GetTotalSize() override { return 0; }
    uint32_t GetProcessedSize() override { return 0; }
};

int List(const std::string& path)
{
    std::string error;
    Bytes file;
    if (!ReadWholeFile(path, file, error))
    {
        std::fprintf(stderr, "webstream: %s\n", error.c_str());
        return 1;
    }
    WebStreamHeader header;
    const int parsed = ParseWebStreamHeader(file.data(), file.data() + file.size(), header);
    // Besides a full parse, the header must fit in the file, or the subtraction for sectionSize
    // would wrap, and there must be a level, since back() is called on the list.
    if (parsed != kWebStreamHeaderComplete || header.headerSize > file.size() || header.levels.empty())
    {
        std::fprintf(stderr, "webstream: %s: %s\n", path.c_str(),
                     parsed == kWebStreamHeaderInvalid ? "is no web stream" : "has an incomplete header");
        return 1;
    }
    const uint8_t* section = file.data() + header.headerSize;
    const size_t sectionSize = file.size() - header.headerSize;
    // The last level ends where the uncompressed data ends, so this is the size of all of it.
    const uint32_t dataSize = header.levels.back().dataEnd;
    Bytes data;
    if (header.compressed)
    {
        if (!Decompress(section, sectionSize, dataSize, data, error))
        {
            std::fprintf(stderr, "webstream: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    else
        data.assign(section, section + sectionSize);
    ListingReader reader;
    if (!reader.ReadDirectory(data.data(), data.size()))
    {
        std::fprintf(stderr, "webstream: %s: %s\n", path.c_str(), reader.GetError().c_str());
        return 1;
    }
    const std::vector<WebStreamFile> files = reader.GetFiles();
    for (const WebStreamFile& entry : files)
    {
        // All ranges are tested before the first line is printed, so a damaged stream gives an
        // error and no partial listing.
        if (entry.end > data.size())
        {
            std::fprintf(stderr, "webstream: %s: '%s' reaches past the data\n", path.c_str(),
                         entry.name.c_str());
            return 1;
        }
    }
    std::printf("%s version %u (%s, %s): %zu bytes, data %u bytes, %zu level%s, %zu file%s\n",
                header.compressed ? "VeltoWeb" : "VeltoRaw", header.formatVersion,
                header.firstVersion.c_str(), header.secondVersion.c_str(), file.size(), dataSize,
                header.levels.size(), header.levels.size() == 1 ? "" : "s", files.size(),
                files.size() == 1 ? "" : "s");
    for (const WebStreamFile& entry : files)
        std::printf("%s %u\n", entry.name.c_str(), entry.end - entry.start);
    return 0;
}

const char kUsage[] = "usage: webstream pack OUTPUT INPUT...\n       webstream list FILE\n";

} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    // With no argument the command is empty and falls into the usage error below, without argv[1]
    // being read.
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command != "pack" && command != "list")
        return tool_usage::Wrong(kUsage, argc < 2 ? tool_usage::Missing("the command (pack or list)")
                                                  : "unknown command " + tool_usage::Quoted(argv[1]) +
                                                        " (pack or list)");
    // pack takes any number of inputs, so CheckPaths is shown at most four arguments here: the
    // output and the first input.
    std::string why = command == "list"
                          ? tool_usage::CheckPaths(argc, argv, 2, {"the file"}, 1)
                          : tool_usage::CheckPaths(std::min(argc, 4), argv, 2, {"the output", "an input"}, 2);
    // Each further input is checked alone: i + 1 as the count makes argument i the last one seen.
    // The loop stops at the first complaint.
    for (int i = 4; i < argc && why.empty() && command == "pack"; ++i)
        why = tool_usage::CheckPaths(i + 1, argv, i, {"an input"}, 1);
    if (!why.empty())
        return tool_usage::Wrong(kUsage, why);
    // The checks above guarantee at least one input, so the range from argv + 3 is not empty.
    if (command == "pack")
        return Pack(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    return List(argv[2]);
}
