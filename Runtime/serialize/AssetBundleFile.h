#pragma once
// The uncompressed asset bundle file ("VeltoRaw"). Integers are big-endian uint32, strings
// zero-terminated:
//   signature, format version, player version, engine version, a reserved word, header size,
//   levels to download, level count        -- all within the first 43 bytes
//   43: level count pairs of words, then the complete file size and the directory size
//   header size: the directory (file count; name, offset from the header size, size per file)
// followed by the serialized files themselves. Every size and offset read from the file is bounded
// by the bytes that are really there before anything is allocated or read with it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/serialize/AssetBundle.h"

extern const char* const kAssetBundleRawSignature; // "VeltoRaw"
extern const char* const kAssetBundleWebSignature; // "VeltoWeb", the compressed stream form
const size_t kAssetBundleFixedHeaderSize = 43;
// No bundle this player writes or reads lists more levels than this.
const uint32_t kAssetBundleMaximumLevelCount = 0x10000;

struct AssetBundleHeader
{
    core::string signature;
    uint32_t formatVersion = 0;
    core::string playerVersion;
    core::string engineVersion;
    uint32_t reserved = 0;
    uint32_t headerSize = 0;
    uint32_t levelsToDownload = 0;
    uint32_t levelCount = 0;
    uint32_t completeFileSize = 0;
    uint32_t directorySize = 0;
};

// Signature through level count from the first 43 bytes. False when a field runs past them; the
// signature is filled in as far as it was read, for messages.
bool ParseAssetBundleFixedFields(const uint8_t* bytes, size_t size, AssetBundleHeader& header);
// The header's sizes against the file length: the level table, the complete file size and the
// directory size inside the header, and the directory inside the file.
bool AssetBundleHeaderSizeFits(const AssetBundleHeader& header, uint64_t fileLength);
// From the header bytes (header-size bytes from offset 0): bounds-checks the level table and reads
// the complete file size and the directory size.
bool ParseAssetBundleLevelTable(const uint8_t* bytes, size_t size, AssetBundleHeader& header);
// The directory block; offsets become absolute (header size + offset). False when it is malformed
// or names a file that runs past the end of the bundle.
bool ParseAssetBundleDirectory(const uint8_t* bytes, size_t size, uint32_t headerSize, uint64_t fileLength,
                               BundleFileEntryList& entries);

// A file inside a bundle: a bundle prefix ("BuildPlayer-", "CustomAssetBundle", "CAB"), no "/" and
// no "..", no control character, and not the name of a player data file or a built-in resource
// file.
bool IsValidAssetBundleEntryName(const core::string& name);

// The header of a whole bundle held in memory, as the memory paths parse it.
enum AssetBundleMemoryHeaderResult
{
    kAssetBundleHeaderParsed = 0,
    kAssetBundleHeaderIncomplete = 1,
    kAssetBundleHeaderError = 2,
    // "VeltoWeb": needs the web-stream decompression this player does not have.
    kAssetBundleHeaderCompressed = 3,
};
int ParseAssetBundleMemoryHeader(const uint8_t* bytes, size_t length, AssetBundleHeader& header);

// Writing, for the tools and tests: one serialized file of the bundle.
struct AssetBundleFileSource
{
    core::string name;
    std::vector<uint8_t> bytes;
};
// The files in directory order (the first is the one with the bundle object). False when a name
// cannot be stored or the bundle would pass 4 GiB.
bool WriteAssetBundleFile(const std::vector<AssetBundleFileSource>& files, std::vector<uint8_t>& output);
