/*
 * Stores the generated outputs of procedural materials on disk and restores them later.
 * GetCacheFolder derives a folder from the material's hash, and each texture's stable UID names
 * its file there. ReadCachedOutputs loads what it can, hands the records to the SubstanceSystem
 * and reports the restored UIDs, which WriteCachedOutputs takes to skip files that need no
 * writing. ReadCacheFile serves both directions: with an output record it loads pixels, without
 * one it only checks the header. Material flags stop reading and writing once inputs have changed,
 * and stop repeated writing.
 */
#include "Runtime/textures/procedural/ProceduralCache.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Host/app/AtomicFile.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"

namespace
{
std::string gCacheRoot;
// The last byte is the format version, so one memcmp refuses both foreign files and other
// versions.
const uint8_t kMagic[4] = {'V', 'P', 'C', 1};

// Gates reading and writing only; IsCachedDataAvailable and CountCachedOutputs do not consult it.
bool UsesCache(const ProceduralMaterial& material)
{
    return material.GetLoadingBehavior() == 4 || material.GetLoadingBehavior() == 5;
}

std::string CacheFilePath(const std::string& folder, const ProceduralTexture& texture)
{
    // An unsigned 32-bit UID has at most 10 digits, so with ".cache" and the terminator 17 bytes
    // suffice.
    char name[32];
    snprintf(name, sizeof(name), "%u.cache", texture.GetStableUID());
    return folder + "/" + name;
}

// Leaves the stream at its start, because ReadHeader reads the header straight afterwards. A
// failure gives -1, which falls below the minimum length tested there.
int64_t FileLength(FILE* file)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return -1;
    long length = ftell(file);
    if (fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return length;
}

// Reads and checks a header; N out. The length, the size the record describes and the
// texture's format must all agree before any pixel is trusted.
bool ReadHeader(FILE* file, const ProceduralTexture& texture, uint8_t header[16], uint32_t& byteCount)
{
    int64_t length = FileLength(file);
    if (length < kProceduralCacheHeaderSize || fread(header, 1, 16, file) != 16 ||
        memcmp(header, kMagic, 4) != 0)
        return false;
    uint16_t width = 0, height = 0;
    memcpy(&width, header + 4, 2);
    memcpy(&height, header + 6, 2);
    memcpy(&byteCount, header + 12, 4);
    int format = header[8], mips = header[9];
    if (width == 0 || height == 0 || format != texture.GetGeneratedDataFormat() || mips < 1 ||
        mips > ComputeMipCount(width, height, 1) || header[10] != 0 || header[11] != 0)
        return false;
    // The sum is made in 64 bits so that a byte count near the 32-bit limit cannot wrap. A count
    // of 16384 requires a file of exactly 16400 bytes; a truncated or extended file fails.
    if (int64_t(byteCount) + kProceduralCacheHeaderSize != length)
        return false;
    return int64_t(ComputeMipChainByteSize(width, height, format, mips)) == int64_t(byteCount);
}

// A folder that cannot be opened answers the same as one without cache files.
bool FolderHasFiles(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool any = false;
    while (dirent* entry = readdir(dir))
        if (strstr(entry->d_name, ".cache") != nullptr)
            any = true;
    closedir(dir);
    return any;
}
} // namespace

void SetProceduralCacheRoot(const std::string& folder)
{
    gCacheRoot = folder;
}

std::string FormatProceduralCacheFolderName(const uint8_t hash[16])
{
    // Fixed width: decimal bytes without separators would let different hashes share a name.
    char name[33];
    // Each step writes two digits and a terminator that the next step overwrites; the last
    // terminator lands at index 32, hence the 33 bytes. Bytes 1 and 10 become "010a".
    for (int i = 0; i < 16; ++i)
        snprintf(name + 2 * i, 3, "%02x", hash[i]);
    return name;
}

// Only builds the path and creates nothing. An empty result means there is no cache, and callers
// must test for it before appending a file name.
std::string GetCacheFolder(const ProceduralMaterial& material)
{
    std::string root = gCacheRoot;
    if (root.empty())
    {
        // The application's caches folder (the sandbox's Library/Caches in the player).
        core::string caches = GetTemporaryCacheFolder();
        if (caches.empty())
            return std::string();
        root = std::string(caches.c_str()) + "/ProceduralCache";
    }
    return root + "/" + FormatProceduralCacheFolderName(material.GetHash());
}

// A null output limits the check to header and file length, leaving the pixels unread. On success
// the caller takes over output->pixels, which comes from SubstanceSystem::OnMalloc and is given
// back through OnFree. If the header is refused, output is left untouched.
bool ReadCacheFile(const std::string& path, ProceduralTexture& texture, SubstanceOutputRecord* output,
                   bool* cannotRead)
{
    if (cannotRead != nullptr)
        *cannotRead = false;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        // A path that does not exist is an ordinary cache miss, so ENOENT and ENOTDIR are not
        // reported as unreadable.
        if (cannotRead != nullptr)
            *cannotRead = errno != ENOENT && errno != ENOTDIR;
        return false;
    }
    uint8_t header[16];
    uint32_t byteCount = 0;
    bool ok = ReadHeader(file, texture, header, byteCount);
    if (ok && output != nullptr)
    {
        memset(output, 0, sizeof(*output));
        memcpy(&output->width, header + 4, 2);
        memcpy(&output->height, header + 6, 2);
        // This byte carries the mip count, and WriteCacheFile takes it from the same place.
        output->format[2] = header[9];
        output->pixels = SubstanceSystem::OnMalloc(nullptr, byteCount, 16);
        ok = output->pixels != nullptr && fread(output->pixels, 1, byteCount, file) == byteCount;
        if (!ok)
        {
            SubstanceSystem::OnFree(nullptr, output->pixels);
            output->pixels = nullptr;
        }
    }
    // A failed read says nothing of what the file holds.
    if (!ok && cannotRead != nullptr)
        *cannotRead = ferror(file) != 0;
    fclose(file);
    return ok;
}

// Returns true only when no texture's file failed to load. A partial result is still useful: the
// loaded outputs go to the system and their UIDs into restored, even though the answer is false.
bool ReadCachedOutputs(ProceduralMaterial& material, std::set<uint32_t>& restored)
{
    if (!UsesCache(material) || material.HasFlag(kProceduralFlagInputChangedSinceCache))
        return false;
    std::string folder = GetCacheFolder(material);
    // Outputs of writers killed before their rename.
    if (!folder.empty())
        SweepAtomicWriteLeftovers(folder);
    if (folder.empty() || !FolderHasFiles(folder))
        return false;
    bool allRead = true;
    std::map<ProceduralTexture*, SubstanceOutputRecord> outputs;
    for (ProceduralTexture* texture : material.GetTextures())
    {
        std::string path = CacheFilePath(folder, *texture);
        SubstanceOutputRecord record;
        bool cannotRead = false;
        if (ReadCacheFile(path, *texture, &record, &cannotRead))
        {
            outputs[texture] = record;
            restored.insert(texture->GetStableUID());
        }
        else
        {
            // Only a file read whole and found wrong goes; one the machine refused is read again
            // by a later load.
            if (!cannotRead)
                unlink(path.c_str());
            allRead = false;
        }
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->AddRestoredOutputs(outputs);
    // The deletions above may have removed the last cache file, in which case the folder goes too.
    if (!FolderHasFiles(folder))
    {
        RemovePath(core::string(folder.c_str()));
        return false;
    }
    return allRead;
}

bool WriteCacheFile(const std::string& path, const ProceduralTexture& texture,
                    const SubstanceOutputRecord& output)
{
    // An existing file is kept as it is once the texture has been generated, and that counts as
    // success.
    if (FileExists(core::string(path.c_str())) && texture.HasBeenGenerated())
        return true;
    // A mip count of 0 in the record stands for the count ComputeMipCount gives. The header has
    // one byte for it, hence the limit of 255 below.
    int mips = output.format[2] != 0 ? output.format[2] : ComputeMipCount(output.width, output.height, 1);
    if (output.width == 0 || output.height == 0 || output.pixels == nullptr || mips > 255)
        return false;
    int byteCount =
        ComputeMipChainByteSize(output.width, output.height, texture.GetGeneratedDataFormat(), mips);
    if (byteCount <= 0)
        return false;
    // Zero-filled first because ReadHeader requires bytes 10 and 11 to be zero.
    uint8_t header[16] = {};
    memcpy(header, kMagic, 4);
    memcpy(header + 4, &output.width, 2);
    memcpy(header + 6, &output.height, 2);
    header[8] = uint8_t(texture.GetGeneratedDataFormat());
    header[9] = uint8_t(mips);
    uint32_t n = uint32_t(byteCount);
    memcpy(header + 12, &n, 4);
    // A crash mid-write must never leave a short file under the real name.
    AtomicFileWriter writer;
    if (!writer.Open(path, nullptr))
        return false;
    FILE* file = writer.File();
    if (fwrite(header, 1, 16, file) != 16 || fwrite(output.pixels, 1, n, file) != n)
        return false;
    return writer.Commit(nullptr);
}

// Writes the outputs that were not restored from the cache. A material whose inputs changed is
// skipped, as is one already marked as written.
void WriteCachedOutputs(ProceduralMaterial& material,
                        const std::map<ProceduralTexture*, SubstanceOutputRecord>& outputs,
                        const std::set<uint32_t>& restored)
{
    if (!UsesCache(material) || material.HasFlag(kProceduralFlagCacheWritten) ||
        material.HasFlag(kProceduralFlagInputChangedSinceCache))
        return;
    std::string folder = GetCacheFolder(material);
    if (folder.empty() || !CreateDirectoryRecursive(core::string(folder.c_str())))
        return;
    for (const auto& entry : outputs)
    {
        if (restored.count(entry.first->GetStableUID()) != 0)
            continue;
        std::string path = CacheFilePath(folder, *entry.first);
        // A file the machine would not let this run read is not written over either.
        bool cannotRead = false;
        // A missing file also fails this check but leaves cannotRead false, so it goes on to be
        // written.
        if (!ReadCacheFile(path, *entry.first, nullptr, &cannotRead) && cannotRead)
            continue;
        if (!WriteCacheFile(path, *entry.first, entry.second))
            unlink(path.c_str());
    }
    // Setting the flag ends further writing for this material. When no cache file exists the
    // folder is removed and the flag stays as it was, so a later call can try again.
    if (!FolderHasFiles(folder))
        RemovePath(core::string(folder.c_str()));
    else
        material.SetFlag(kProceduralFlagCacheWritten, true);
}

// Stops at the first texture whose file fails the header and length check. It loads no pixels and,
// unlike ReadCachedOutputs, does not delete a file that fails.
bool IsCachedDataAvailable(const ProceduralMaterial& material)
{
    std::string folder = GetCacheFolder(material);
    // Outputs of writers killed before their rename.
    if (!folder.empty())
        SweepAtomicWriteLeftovers(folder);
    if (folder.empty() || !FolderHasFiles(folder))
        return false;
    for (ProceduralTexture* texture : const_cast<ProceduralMaterial&>(material).GetTextures())
        if (!ReadCacheFile(CacheFilePath(folder, *texture), *texture, nullptr))
            return false;
    return true;
}

// Goes through all textures instead of stopping at a failure, and does not sweep leftovers. A
// folder that does not exist gives 0, since each open fails.
int CountCachedOutputs(const ProceduralMaterial& material)
{
    std::string folder = GetCacheFolder(material);
    if (folder.empty())
        return 0;
    int count = 0;
    for (ProceduralTexture* texture : const_cast<ProceduralMaterial&>(material).GetTextures())
        if (ReadCacheFile(CacheFilePath(folder, *texture), *texture, nullptr))
            ++count;
    return count;
}
