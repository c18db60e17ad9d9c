// Writes the seed corpus of the asset bundle fuzz target into the folder given, from the sample
// bundle the build's bundle builder made: the bundle itself, its files in other orders and under
// names the reader refuses, and the header with cut lengths and out-of-range sizes.
//   asset_bundle_seed_corpus SAMPLE_BUNDLE CORPUS_FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/serialize/AssetBundleFile.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Writes the value highest byte first over four bytes that must already exist: the vector is not
// grown, so offset + 4 may not pass its end. PatchWord(patched, 39, 0x00FFFFFF) sets bytes 39 to
// 42 to 00 FF FF FF.
void PatchWord(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

bool Write(const std::string& folder, const char* name, const Bytes& bytes)
{
    const std::string path = folder + "/" + name;
    if (WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()))
        return true;
    std::fprintf(stderr, "asset_bundle_seed_corpus: %s can not be written\n", path.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: asset_bundle_seed_corpus SAMPLE_BUNDLE CORPUS_FOLDER\n");
        return 2;
    }
    core::string text;
    if (!ReadStringFromFile(text, argv[1]))
    {
        std::fprintf(stderr, "asset_bundle_seed_corpus: %s can not be read\n", argv[1]);
        return 1;
    }
    const Bytes sample(text.begin(), text.end());
    AssetBundleHeader header;
    BundleFileEntryList entries;
    // The directory is parsed only after the header, because its start and length come from header
    // fields. Fewer than two entries are refused since the renamed variants below index files[1].
    if (ParseAssetBundleMemoryHeader(sample.data(), sample.size(), header) != kAssetBundleHeaderParsed ||
        !ParseAssetBundleDirectory(sample.data() + header.headerSize, header.directorySize, header.headerSize,
                                   sample.size(), entries) ||
        entries.size() < 2)
    {
        std::fprintf(stderr, "asset_bundle_seed_corpus: %s is not a sample bundle of two files\n", argv[1]);
        return 1;
    }
    std::vector<AssetBundleFileSource> files;
    for (const BundleFileEntry& entry : entries)
    {
        AssetBundleFileSource file;
        file.name = entry.name;
        // Entry offsets count from the start of the whole bundle, so the header size is not added
        // again.
        file.bytes.assign(sample.begin() + entry.offset, sample.begin() + entry.offset + entry.size);
        files.push_back(file);
    }

    const std::string folder = argv[2];
    bool written = Write(folder, "sample", sample);
    // The same file twice in one sample, even and odd length, so that both check settings run.
    Bytes odd = sample;
    odd.push_back(0);
    // Once one write has failed, the && keeps every later one from running, and the program ends
    // with 1.
    written = written && Write(folder, "sample-odd", odd);

    Bytes variant;
    std::vector<AssetBundleFileSource> reordered(files.rbegin(), files.rend());
    WriteAssetBundleFile(reordered, variant);
    written = written && Write(folder, "reordered", variant);
    // A fresh copy of the files, so that names changed for one variant do not carry over into the
    // next.
    std::vector<AssetBundleFileSource> renamed = files;
    renamed[1].name = "mainData";
    WriteAssetBundleFile(renamed, variant);
    written = written && Write(folder, "posing-entry", variant);
    renamed = files;
    renamed[0].name = "Scene";
    renamed[1].name = "BuildPlayer-Scene";
    WriteAssetBundleFile(renamed, variant);
    written = written && Write(folder, "second-prefix", variant);

    // The word patched at offset 39 further down covers bytes 39 to 42, so a cut at 42 bytes keeps
    // three of its four.
    written = written && Write(folder, "cut-header", Bytes(sample.begin(), sample.begin() + 42));
    // Six bytes of directory are left: the whole file count and two bytes of what follows it.
    written = written &&
              Write(folder, "cut-directory", Bytes(sample.begin(), sample.begin() + header.headerSize + 6));
    Bytes patched = sample;
    // So close to the top of 32 bits that adding 16 in 32-bit arithmetic wraps to 0; a bounds
    // check on the sum has to be done wider.
    PatchWord(patched, 31, 0xFFFFFFF0u);
    written = written && Write(folder, "huge-header-size", patched);
    patched = sample;
    PatchWord(patched, 39, 0x00FFFFFFu);
    written = written && Write(folder, "huge-level-count", patched);
    patched = sample;
    // The largest positive signed 32-bit value, placed in the directory's first word.
    PatchWord(patched, header.headerSize, 0x7FFFFFFFu);
    written = written && Write(folder, "huge-file-count", patched);
    patched = sample;
    // Only bytes 5 to 7 change. What follows them stays as in the sample, so no data is really
    // compressed.
    patched[5] = 'W';
    patched[6] = 'e';
    patched[7] = 'b';
    written = written && Write(folder, "compressed", patched);
    return written ? 0 : 1;
}
