/*
 * Builds a stream from the inside out: MakeData joins a directory and the file bytes into one
 * section, MakeLzma can pack that section, and MakeStream puts a header in front of it.
 * MakeCompressedStream and MakeRawStream chain these steps for a list of files. The helpers that
 * need xz, python3 or sha1sum run them through the shell and pass larger data through temporary
 * files. A file that can't be read or a pipe that can't be opened gives an empty result, not an
 * exception.
 */
#pragma once
// Builders of web-stream files for the tests, with xz making the LZMA data and the shell tools
// (xz -dc, sha1sum, python3's zlib.crc32) as the independent oracles.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempRoot.h"

namespace webtest
{
typedef std::vector<uint8_t> Bytes;

// Big-endian, whatever the host's byte order: 3 becomes 00 00 00 03.
inline void PutWord(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

inline void PutText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

struct File
{
    std::string name;
    std::string bytes;
};

// Directory, then the files one after another.
inline Bytes MakeData(const std::vector<File>& files)
{
    Bytes directory;
    PutWord(directory, uint32_t(files.size()));
    // The directory's size must be known before its entries are written, because each holds an
    // absolute offset into the section. It is 4 bytes for the count, then name, NUL and two words
    // per file: a lone "CAB-a" gives 4 + 5 + 1 + 8 = 18, so its bytes start at 18.
    size_t directorySize = 4;
    for (const File& file : files)
        directorySize += file.name.size() + 1 + 8;
    uint32_t offset = uint32_t(directorySize);
    for (const File& file : files)
    {
        PutText(directory, file.name);
        PutWord(directory, offset);
        PutWord(directory, uint32_t(file.bytes.size()));
        offset += uint32_t(file.bytes.size());
    }
    for (const File& file : files)
        directory.insert(directory.end(), file.bytes.begin(), file.bytes.end());
    return directory;
}

// The process id keeps parallel test processes apart; within one process the same name gives the
// same path, so a file must be finished with before its name is used again.
inline std::string TempPath(const std::string& name)
{
    return test_support::TempPath("velto-network-") + std::to_string(getpid()) + "-" + name;
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

inline Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    return bytes;
}

// Captures standard output only and drops the exit status, so a failing command shows up just as
// missing or short output.
inline std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

// `xz --format=lzma` of the data, with the size field patched from "unknown" to the real size
// (plus sizeDelta, to make streams that promise more than they hold).
// fast: xz's quickest preset (a 256 KiB dictionary), for large streams whose packing no check reads.
inline Bytes MakeLzma(const Bytes& data, int64_t sizeDelta = 0, bool fast = false)
{
    const std::string in = TempPath("lzma-in");
    WriteFile(in, data);
    const std::string out = TempPath("lzma-out");
    std::string command =
        std::string("xz --format=lzma ") + (fast ? "-0 " : "") + "-c '" + in + "' > '" + out + "'";
    if (system(command.c_str()) != 0)
        return Bytes();
    Bytes lzma = ReadFile(out);
    // In an .lzma header the size is a little-endian 64-bit number at byte 5, after one properties
    // byte and four bytes of dictionary size.
    const uint64_t size = uint64_t(int64_t(data.size()) + sizeDelta);
    for (int i = 0; i < 8; ++i)
        lzma[size_t(5 + i)] = uint8_t(size >> (8 * i));
    unlink(in.c_str());
    unlink(out.c_str());
    return lzma;
}

struct HeaderOptions
{
    std::string signature = "VeltoWeb";
    uint32_t formatVersion = 3;
    uint32_t levelsBeforeStreaming = 1;
    int64_t completeSizeDelta = 0; // added to the real complete size
};

// The header in front of a data section; one level covering the whole section.
inline Bytes MakeStream(const Bytes& section, uint32_t dataSize,
                        const HeaderOptions& options = HeaderOptions())
{
    Bytes header;
    PutText(header, options.signature);
    PutWord(header, options.formatVersion);
    PutText(header, "3.x.x");
    PutText(header, "4.6.1f1");
    PutWord(header, 0);
    // The header size is known only once the last field is written, so a zero holds its place here
    // and is overwritten below.
    const size_t headerSizeAt = header.size();
    PutWord(header, 0);
    PutWord(header, options.levelsBeforeStreaming);
    PutWord(header, 1);
    // The single level's end in the stored section, followed by its end in the unpacked data.
    PutWord(header, uint32_t(section.size()));
    PutWord(header, dataSize);
    const size_t completeAt = header.size();
    // Each later format appends one word: with the default texts the header takes 51 bytes in
    // format 1, 55 in format 2 and 59 in format 3.
    if (options.formatVersion >= 2)
        PutWord(header, 0);
    if (options.formatVersion >= 3)
        PutWord(header, 0);
    const uint32_t headerSize = uint32_t(header.size());
    for (int i = 0; i < 4; ++i)
        header[headerSizeAt + size_t(i)] = uint8_t(headerSize >> (24 - 8 * i));
    if (options.formatVersion >= 2)
    {
        // Summed as signed 64-bit so that a negative delta works: 59 + 21 - 30 gives 50, less than
        // the header itself.
        const uint32_t complete = uint32_t(int64_t(headerSize + section.size()) + options.completeSizeDelta);
        for (int i = 0; i < 4; ++i)
            header[completeAt + size_t(i)] = uint8_t(complete >> (24 - 8 * i));
    }
    header.insert(header.end(), section.begin(), section.end());
    return header;
}

// The delta changes only the size inside the LZMA header; the level table still gives the real
// data size.
inline Bytes MakeCompressedStream(const std::vector<File>& files, int64_t lzmaSizeDelta = 0,
                                  bool fast = false)
{
    const Bytes data = MakeData(files);
    return MakeStream(MakeLzma(data, lzmaSizeDelta, fast), uint32_t(data.size()));
}

// The signature in base is overwritten, while its other options are kept.
inline Bytes MakeRawStream(const std::vector<File>& files, const HeaderOptions& base = HeaderOptions())
{
    HeaderOptions options = base;
    options.signature = "VeltoRaw";
    const Bytes data = MakeData(files);
    return MakeStream(data, uint32_t(data.size()), options);
}

inline std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '-'))
        text.pop_back();
    return text;
}

// python3's zlib.crc32 of the files' bytes in order.
inline uint32_t PythonCRC32(const std::vector<File>& files)
{
    Bytes all;
    for (const File& file : files)
        all.insert(all.end(), file.bytes.begin(), file.bytes.end());
    const std::string path = TempPath("crc");
    WriteFile(path, all);
    const std::string out = RunCommand(
        "python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))' '" + path + "'");
    unlink(path.c_str());
    // Without any output from python3 this gives 0.
    return uint32_t(strtoul(out.c_str(), nullptr, 10));
}

// The text sits inside single quotes in the command, so it must not contain one itself.
inline std::string Sha1Of(const std::string& text)
{
    return Trim(RunCommand("printf '%s' '" + text + "' | sha1sum | cut -d' ' -f1"));
}

// Deterministic bytes that do not compress to nothing.
inline std::string Noise(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed;
    for (char& c : bytes)
    {
        // Unsigned arithmetic wraps, so a seed gives the same bytes everywhere. The top byte is
        // used because the low bits of such a generator repeat quickly; seed 1 gives 60 there, and
        // 60 % 7 = 4 makes the first letter 'e'.
        state = state * 1664525u + 1013904223u;
        c = char((state >> 24) % 7 + 'a');
    }
    return bytes;
}
} // namespace webtest
