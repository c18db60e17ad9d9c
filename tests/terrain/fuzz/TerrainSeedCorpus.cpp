// Writes the seed corpus of the terrain data fuzz target into the folder given: an empty asset,
// a small edited one with records in every database, and a larger flat one.
#include <cstdio>
#include <string>

#include "tests/terrain/fuzz/TerrainFuzzSupport.h"

namespace
{
// Writes the asset's binary form to path and reports success only if every byte was written and
// the close succeeded. The folder must exist, as fopen does not create it.
bool Save(const std::string& path, TerrainData& data)
{
    const DynamicArray<uint8_t> bytes = terrain_fuzz::Write(data);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.begin(), 1, bytes.Size(), file) == bytes.Size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered bytes may fail only then.
    return std::fclose(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    TerrainData* empty = terrain_fuzz::NewTerrain();
    empty->SetName("Empty");

    TerrainData* small = terrain_fuzz::NewTerrain();
    small->SetName("Small");
    small->GetHeightmap().SetResolution(33);
    small->GetHeightmap().SetSize(Vector3f(64.0F, 20.0F, 64.0F));
    const float values[4] = {0.2F, 0.4F, 0.6F, 0.8F};
    small->GetHeightmap().SetHeights(10, 12, 2, 2, values, false);
    small->GetSplatDatabase().splats.resize(2);
    small->GetSplatDatabase().alphaTextures.resize(1);
    DetailPatch patch;
    patch.layerIndices = {0, 1};
    patch.numberOfObjects = {3, 4, 5};
    // The records are placed straight into the databases, without going through editing calls.
    small->GetDetailDatabase().patches.assign(4, patch);
    small->GetDetailDatabase().prototypes.resize(1);
    small->GetDetailDatabase().randomRotations.resize(3);
    small->GetTreeDatabase().instances.resize(3);
    small->GetTreeDatabase().prototypes.resize(3);

    TerrainData* larger = terrain_fuzz::NewTerrain();
    larger->SetName("Larger");
    // Exercise() edits maps of up to 129 x 129 samples, so this seed sits at the top of that
    // range.
    larger->GetHeightmap().SetResolution(129);

    // The first failure stops the chain, so later files are then not written and the exit code is
    // 1.
    const bool ok = Save(folder + "/empty.bin", *empty) && Save(folder + "/small.bin", *small) &&
                    Save(folder + "/larger.bin", *larger);
    if (!ok)
        std::fprintf(stderr, "%s: cannot write the corpus\n", folder.c_str());
    return ok ? 0 : 1;
}
