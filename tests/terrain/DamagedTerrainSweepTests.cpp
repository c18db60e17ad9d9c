// Damaged terrain data, made from a sound asset by seeded bit flips and overwritten words, read
// through the asset's own transfer and load check: each load either keeps what it can use or
// repairs it with an error naming the terrain, and the heightmap, detail and tree users that
// follow stay inside their data. Deterministic; under the sanitizer build it also shows no
// damaged record reaches memory it does not own.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/terrain/TerrainData.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/terrain/TerrainTestSupport.h"
#include "tests/support/RecordDamage.h"
#include "tests/terrain/fuzz/TerrainFuzzSupport.h"

namespace
{
// 33 x 33 heights over 64 x 20 x 64, a 16 x 16 detail map of one prototype and a few trees.
TerrainData* NewSourceTerrain()
{
    TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
    Object::AssignNewInstanceID(data);
    data->Reset();
    data->SetName("Hills");
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(33);
    map.SetSize(Vector3f(64.0F, 20.0F, 64.0F));
    std::vector<float> values(33 * 33);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.5F + 0.4F * std::sin(float(i) * 0.37F);
    map.SetHeights(0, 0, 33, 33, values.data(), false);
    DetailDatabase& details = data->GetDetailDatabase();
    details.SetDetailResolution(16, 8);
    details.SetDetailPrototypes(std::vector<DetailPrototype>(1));
    std::vector<int> counts(16 * 16, 3);
    details.SetLayer(0, 0, 16, 16, 0, counts.data(), counts.size());
    for (int k = 0; k < 4; ++k)
    {
        TreeInstance tree;
        tree.position = Vector3f(0.2F * float(k + 1), 0.0F, 0.1F * float(k + 2));
        data->GetTreeDatabase().instances.push_back(tree);
    }
    return data;
}

DynamicArray<uint8_t> Damage(const DynamicArray<uint8_t>& whole, std::mt19937& random)
{
    DynamicArray<uint8_t> bytes = whole;
    test_support::DamageBytes(bytes.begin(), bytes.Size(), random);
    return bytes;
}
} // namespace

TEST(DamagedTerrainSweep, DamagedTerrainDataLoadsRepairedAndStaysInsideItsData)
{
    terrain_test::EnsureTerrainClasses();
    TerrainData* source = NewSourceTerrain();
    const DynamicArray<uint8_t> whole = terrain_fuzz::Write(*source);
    DeleteObject(source);
    std::mt19937 random(34);
    for (int file = 0; file < 75; ++file)
    {
        SCOPED_TRACE(file);
        DynamicArray<uint8_t> bytes = Damage(whole, random);
        TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
        Object::AssignNewInstanceID(data);
        data->Reset();
        {
            LogListenerCapture log;
            terrain_fuzz::Read(*data, bytes);
            data->CheckConsistency();
            for (const std::string& message : log.messages())
            {
                if (message.find("is broken") != std::string::npos ||
                    message.find("scale") != std::string::npos)
                {
                    EXPECT_EQ(0u, message.find("Terrain data '")) << message;
                }
            }
        }
        const Vector3f scale = data->GetHeightmap().GetScale();
        EXPECT_TRUE(std::isfinite(scale.x) && scale.x > 0.0F && std::isfinite(scale.z) && scale.z > 0.0F);
        terrain_fuzz::Exercise(*data);
        DeleteObject(data);
    }
}
