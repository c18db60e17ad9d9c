#pragma once
// The terrain data asset as the fuzz target reads it: its binary transfer into a fresh asset.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/terrain/TerrainData.h"
#include "tests/support/EngineClasses.h"

namespace terrain_fuzz
{
inline TerrainData* NewTerrain()
{
    static const bool s_Ready = []
    {
        test_support::InitializePlayerClasses();
        return true;
    }();
    (void)s_Ready;
    TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
    data->Reset();
    return data;
}

inline DynamicArray<uint8_t> Write(TerrainData& data)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    data.TransferEntry(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

inline void Read(TerrainData& data, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    data.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}

// Queries and edits the loaded asset the way a terrain uses its heightmap, details and trees.
inline void Exercise(TerrainData& terrain)
{
    Heightmap& map = terrain.GetHeightmap();
    const int width = map.GetHeightmapWidth();
    const int height = map.GetHeightmapHeight();
    volatile float sink = 0.0F;
    for (int i = -1; i <= 5; ++i)
    {
        const float u = float(i) / 4.0F;
        sink = sink + map.GetHeight(i * width / 4, i * height / 4) + map.GetInterpolatedHeight(u, 1.0F - u) +
               map.GetSteepness(u, u) + map.GetSize().x;
    }
    std::vector<float> out(9);
    map.GetHeights(width - 3, height - 3, 3, 3, out.data());
    // Edits rescan the touched patches of every level; keep them to maps a frame can afford.
    if (size_t(width) * size_t(height) <= 129 * 129)
    {
        const float values[9] = {0.0F, 0.5F, 1.0F, -1.0F, 2.0F, 0.25F, 0.75F, 0.1F, 0.9F};
        map.SetHeights(width - 2, height - 2, 3, 3, values, true);
        std::vector<int> patches;
        map.RecomputeDeferredPatches(patches);
        for (int level = 0; level <= map.GetLevels(); ++level)
            sink = sink + map.GetPatchError(0, 0, level);
    }
    // The stored detail layers and trees, as a terrain edits and validates them.
    DetailDatabase& details = terrain.GetDetailDatabase();
    if (!details.prototypes.empty())
    {
        std::vector<int> layer(16, 7);
        details.SetLayer(-2, details.GetResolution() - 2, 4, 4, 0, layer.data(), layer.size());
        details.GetLayer(-2, -2, 4, 4, 0, layer.data());
        sink = sink + float(details.GetSupportedLayers(0, 0, details.GetResolution(), details.GetResolution(),
                                                       nullptr));
    }
    TreeDatabase& trees = terrain.GetTreeDatabase();
    trees.RemoveTrees(Vector2f(0.5F, 0.5F), 0.1F, -1);
    trees.RecalculateTreePositions();
}
} // namespace terrain_fuzz
