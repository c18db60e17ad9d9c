#pragma once
// The output cache of procedural materials with loading behaviour 4 or 5: one folder per
// material state, named by its 16-byte hash as 32 hexadecimal digits, one "<uid>.cache" file per
// output. A file is a 16-byte header (magic "VPC", version 1, width, height, texture format, mip
// count, two zero bytes, pixel byte count N) followed by N bytes, and is checked in full on read:
// a short or inconsistent file is deleted and the output computed again.
#include <map>
#include <set>
#include <string>

#include "Runtime/textures/procedural/ProceduralMaterial.h"

enum
{
    kProceduralCacheHeaderSize = 16,
};

// The folder of the cache entries; empty (the default) means "ProceduralCache" in the
// application's caches folder, and no cache while that is unknown.
void SetProceduralCacheRoot(const std::string& folder);

std::string FormatProceduralCacheFolderName(const uint8_t hash[16]);
std::string GetCacheFolder(const ProceduralMaterial& material);
// False for a file missing, damaged or that cannot be read now (its open or a read failed; then
// cannotRead is set).
bool ReadCacheFile(const std::string& path, ProceduralTexture& texture, SubstanceOutputRecord* output,
                   bool* cannotRead = nullptr);
bool ReadCachedOutputs(ProceduralMaterial& material, std::set<uint32_t>& restored);
bool WriteCacheFile(const std::string& path, const ProceduralTexture& texture,
                    const SubstanceOutputRecord& output);
void WriteCachedOutputs(ProceduralMaterial& material,
                        const std::map<ProceduralTexture*, SubstanceOutputRecord>& outputs,
                        const std::set<uint32_t>& restored);
bool IsCachedDataAvailable(const ProceduralMaterial& material);
// Outputs of the material whose cache file is complete and consistent.
int CountCachedOutputs(const ProceduralMaterial& material);
