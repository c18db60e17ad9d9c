// Terrain data as files and bundles hand it over, read through the asset's own transfer and checked
// as loading does, then queried and edited the way a terrain uses its heightmap.
#include <cstdarg>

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
    terrain_fuzz::Exercise(*terrain);
    DeleteObject(terrain);
    return 0;
}
