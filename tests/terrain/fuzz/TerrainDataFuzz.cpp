// Terrain data as files and bundles hand it over, read through the asset's own transfer and checked
// as loading does, then queried and edited the way a terrain uses its heightmap.
#include <cstdarg>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "tests/terrain/fuzz/TerrainFuzzSupport.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Quiet = []
    {
        SetConsolePrintCallback(&QuietConsole);
        return true;
    }();
    (void)s_Quiet;
    TerrainData* terrain = terrain_fuzz::NewTerrain();
    DynamicArray<uint8_t> bytes;
    bytes.Assign(data, data + size);
    terrain_fuzz::Read(*terrain, bytes);
    terrain->CheckConsistency();
    Heightmap& map = terrain->GetHeightmap();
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
    DetailDatabase& details = terrain->GetDetailDatabase();
    if (!details.prototypes.empty())
    {
        std::vector<int> layer(16, 7);
        details.SetLayer(-2, details.GetResolution() - 2, 4, 4, 0, layer.data(), layer.size());
        details.GetLayer(-2, -2, 4, 4, 0, layer.data());
        sink = sink + float(details.GetSupportedLayers(0, 0, details.GetResolution(), details.GetResolution(), nullptr));
    }
    TreeDatabase& trees = terrain->GetTreeDatabase();
    trees.RemoveTrees(Vector2f(0.5F, 0.5F), 0.1F, -1);
    trees.RecalculateTreePositions();
    DeleteObject(terrain);
    return 0;
}
