// The terrain data asset: its stored form round-trips byte for byte, its type tree names every
// record, broken stored bytes are refused by the reader, and its users hear of loads.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/core/transfer/GenerateIDFunctor.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/terrain/TerrainData.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/Texture2D.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/gfx/TestGfxDevice.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/terrain/TerrainTestSupport.h"

using terrain_test::kRecorderClassID;
using terrain_test::Received;

namespace
{
// Exercises the terrain data asset together with its heightmap, splat, detail and tree databases.
// Tests fill an asset, pass it through a write, read, type-tree or remap transfer or call its load
// steps directly, and then check the databases, the log text and the textures and materials that
// were made. User game objects carry a recorder component whose entries, such as A:8, gather in
// the shared list Received(), which TearDown empties so that no test sees another's messages.
// Stored content that does not fit is put straight into the fields or bytes first, and
// CheckConsistency or a load step then has to deal with it.
class TerrainDataTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { terrain_test::EnsureTerrainClasses(); }
    void TearDown() override
    {
        // Going by id passes over users that are already gone. The users are destroyed while the
        // terrain data they may have joined still exists.
        for (int id : m_GameObjects)
            if (Velto::GameObject* user = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(id)))
                DestroyGameObjectHierarchy(*user);
        for (Object* object : m_Objects)
            DeleteObject(object);
        Received().clear();
    }
    // The asset is deleted in TearDown, so a test can make one for each loop pass and must not
    // delete it itself.
    TerrainData* NewTerrain(const char* name)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
        data->Reset();
        data->SetName(name);
        m_Objects.push_back(data);
        return data;
    }
    // The recorder component is what turns the messages sent to this object into entries of
    // Received().
    Velto::GameObject* NewUser(const char* name)
    {
        Velto::GameObject* user = CreateGameObjectWithComponents(name, "Transform", nullptr);
        core::string error;
        EXPECT_NE(nullptr, AddComponent(*user, kRecorderClassID, nullptr, &error)) << error.c_str();
        m_GameObjects.push_back(user->GetInstanceID());
        return user;
    }
    std::vector<Object*> m_Objects;
    std::vector<int> m_GameObjects;
};

// Gives the heightmap, splat, detail and tree parts contents that a round trip could lose. The
// last three are assigned field by field, because their setters would also build textures, meshes
// and prototype records.
void Fill(TerrainData& data)
{
    data.GetHeightmap().SetResolution(65);
    data.GetHeightmap().SetSize(Vector3f(128.0F, 50.0F, 64.0F));
    const float value = 0.75F;
    data.GetHeightmap().SetHeights(7, 9, 1, 1, &value, false);
    SplatPrototype splat;
    splat.tileSize = Vector2f(4.0F, 8.0F);
    data.GetSplatDatabase().splats.assign(2, splat);
    data.GetSplatDatabase().alphamapResolution = 64;
    DetailPatch patch;
    // Lists of 3 bytes and 1 byte do not end on a multiple of 4, so the round trip also covers any
    // padding after byte lists.
    patch.layerIndices = {0, 1, 2};
    patch.numberOfObjects = {5};
    data.GetDetailDatabase().patches.assign(2, patch);
    data.GetDetailDatabase().prototypes.resize(1);
    data.GetDetailDatabase().randomRotations = {Vector3f(1.0F, 2.0F, 3.0F)};
    TreeInstance tree;
    tree.position = Vector3f(0.25F, 0.0F, 0.5F);
    tree.color = ColorRGBAByte(1, 2, 3, 4);
    tree.index = 2;
    data.GetTreeDatabase().instances.assign(3, tree);
    data.GetTreeDatabase().prototypes.resize(3);
}

DynamicArray<uint8_t> Write(TerrainData& data)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    data.TransferEntry(transfer);
    // Has to come before the return: the writer is cached, so `bytes` may not hold the whole asset
    // until it completes.
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Returns the bytes consumed.
size_t Read(TerrainData& data, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    // The reader is given the exact number of bytes present, so a cut input also has a lower
    // limit.
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    data.TransferEntry(transfer);
    return transfer.GetCachedReader().EndReading();
}

// Looks at direct children only. A null result therefore shows that a record is not at this level,
// even if it exists deeper in the tree.
const TypeTreeNode* Child(const TypeTreeNode& node, const char* name)
{
    for (const TypeTreeNode& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}
} // namespace

TEST_F(TerrainDataTest, WriteThenReadIsByteIdentical)
{
    TerrainData* source = NewTerrain("Hills");
    Fill(*source);
    const DynamicArray<uint8_t> bytes = Write(*source);

    TerrainData* copy = NewTerrain("");
    // The reader must end exactly where the writer did; a field handled on one side only would
    // move the end.
    EXPECT_EQ(bytes.Size(), Read(*copy, bytes));
    EXPECT_STREQ("Hills", copy->GetName());
    EXPECT_EQ(65, copy->GetHeightmap().GetHeightmapWidth());
    // Compared with the source's height instead of the value Fill passed in, so rounding in the
    // stored heights does not matter here.
    EXPECT_FLOAT_EQ(source->GetHeightmap().GetHeight(7, 9), copy->GetHeightmap().GetHeight(7, 9));
    EXPECT_EQ(3U, copy->GetTreeDatabase().instances.size());
    EXPECT_EQ(2, copy->GetTreeDatabase().instances[2].index);
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2}), copy->GetDetailDatabase().patches[1].layerIndices);
    // Writing the copy again covers stored fields that the checks above do not look at, since a
    // value lost in reading would show up as different bytes.
    const DynamicArray<uint8_t> again = Write(*copy);
    // This must stop the test on a mismatch, because std::equal reads as many bytes from `again`
    // as `bytes` has.
    ASSERT_EQ(bytes.Size(), again.Size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), again.begin()));

    // Empty lists load an empty, valid asset.
    TerrainData* empty = NewTerrain("Empty");
    empty->GetSplatDatabase().splats.clear();
    TerrainData* emptyCopy = NewTerrain("");
    const DynamicArray<uint8_t> emptyBytes = Write(*empty);
    EXPECT_EQ(emptyBytes.Size(), Read(*emptyCopy, emptyBytes));
    emptyCopy->CheckConsistency();
    // No resolution or size was ever set on the source, so zero is what has to come back, and
    // CheckConsistency must leave it at that.
    EXPECT_EQ(0, emptyCopy->GetHeightmap().GetHeightmapWidth());
    EXPECT_EQ(0.0F, emptyCopy->GetHeightmap().GetSize().x);
}

TEST_F(TerrainDataTest, TypeTreeNamesEveryRecord)
{
    TerrainData* data = NewTerrain("Tree");
    TypeTreeNode root;
    TypeTreeTransfer transfer(root, 0);
    data->TransferEntry(transfer);
    EXPECT_EQ("Base", std::string(root.m_Name.c_str()));
    EXPECT_EQ("TerrainData", std::string(root.m_Type.c_str()));
    // There are four records although the asset also has a tree database: the tree lists are
    // stored inside m_DetailDatabase, as the checks below show.
    const char* const top[] = {"m_Name", "m_SplatDatabase", "m_DetailDatabase", "m_Heightmap"};
    // Stops the test on a wrong count, because the loop uses the child's position as an index into
    // `top`.
    ASSERT_EQ(4U, root.m_Children.size());
    size_t i = 0;
    for (const TypeTreeNode& child : root.m_Children)
    {
        EXPECT_EQ(top[i], std::string(child.m_Name.c_str()));
        if (i > 0)
        {
            EXPECT_NE(0, child.m_MetaFlag & 0x1) << top[i];
        }
        ++i;
    }

    const TypeTreeNode* detail = Child(root, "m_DetailDatabase");
    ASSERT_NE(nullptr, detail);
    EXPECT_NE(nullptr, Child(*detail, "WavingGrassTint"));
    // This record is stored without the m_ prefix its neighbours have. Renaming it to match them
    // would change the stored form.
    EXPECT_EQ(nullptr, Child(*detail, "m_WavingGrassTint"));
    EXPECT_NE(nullptr, Child(*detail, "m_TreeInstances"));
    EXPECT_NE(nullptr, Child(*detail, "m_TreePrototypes"));
    EXPECT_EQ(nullptr, Child(root, "m_TreeDatabase"));

    const TypeTreeNode* heightmap = Child(root, "m_Heightmap");
    ASSERT_NE(nullptr, heightmap);
    const TypeTreeNode* heights = Child(*heightmap, "m_Heights");
    ASSERT_NE(nullptr, heights);
    EXPECT_NE(0, heights->m_MetaFlag & kAlignBytesFlag);
}

// Loads damaged copies of a filled asset. How far Read gets is not checked; what counts is that
// each load ends and that CheckConsistency leaves a heightmap whose samples are bounded and match
// its dimensions.
TEST_F(TerrainDataTest, TruncatedOrInflatedBytesNeverOverrun)
{
    TerrainData* source = NewTerrain("Hills");
    Fill(*source);
    const DynamicArray<uint8_t> bytes = Write(*source);
    // Cut anywhere, or set any 4-byte count to a huge value: the reader stops at the bytes it has.
    for (size_t cut = 0; cut < bytes.Size(); cut += 97)
    {
        // 97 is one more than a multiple of 4, so the cuts fall at each position within a
        // four-byte field: 0, 97, 194 and 291 leave remainders 0, 1, 2 and 3. The first cut is an
        // empty input.
        DynamicArray<uint8_t> shorter;
        shorter.Assign(bytes.begin(), bytes.begin() + cut);
        TerrainData* copy = NewTerrain("");
        TransferLogCapture log;
        Read(*copy, shorter);
        copy->CheckConsistency();
        // An upper bound of 4097 samples a side: a broken dimension must not leave a larger grid
        // behind.
        EXPECT_LE(copy->GetHeightmap().GetSamples().size(), size_t(4097) * 4097);
    }
    // Steps of 4 * 37 = 148 bytes stay on four-byte boundaries, so in aligned data a whole field
    // is replaced and not parts of two.
    for (size_t at = 0; at + 4 <= bytes.Size(); at += 4 * 37)
    {
        DynamicArray<uint8_t> inflated = bytes;
        // Read as little-endian, FF FF FF 7F is 0x7FFFFFFF, the largest signed 32-bit value. As a
        // count it is huge but still positive, so a test for negative numbers alone would let it
        // through.
        inflated[at] = 0xFF;
        inflated[at + 1] = 0xFF;
        inflated[at + 2] = 0xFF;
        inflated[at + 3] = 0x7F;
        TerrainData* copy = NewTerrain("");
        TransferLogCapture log;
        Read(*copy, inflated);
        copy->CheckConsistency();
        const Heightmap& map = copy->GetHeightmap();
        // Samples are found from width and height, so the list has to match them whatever was
        // read.
        EXPECT_EQ(size_t(map.GetHeightmapWidth()) * size_t(map.GetHeightmapHeight()),
                  map.GetSamples().size());
    }
}

TEST_F(TerrainDataTest, UsersAreASetAndEachHearsTheLoadTwice)
{
    TerrainData* data = NewTerrain("Hills");
    Velto::GameObject* a = NewUser("A");
    Velto::GameObject* b = NewUser("B");
    Velto::GameObject* gone = NewUser("Gone");
    // B joins before A, so where A has the lower id the order of joining and the order of ids
    // differ and the message order can tell them apart.
    data->AddUser(b);
    data->AddUser(a);
    data->AddUser(a);
    data->AddUser(gone);
    // Removing null must change nothing. The set then holds A, B and Gone, the second add of A
    // having had no effect.
    data->RemoveUser(nullptr);
    EXPECT_EQ(3U, data->GetUsers().size());
    // Read before the object is destroyed, because the cleanup list is searched for this id
    // afterwards.
    const int goneID = gone->GetInstanceID();
    DestroyGameObjectHierarchy(*gone);
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), goneID));

    data->OnLoaded(kLoadModeDefault);
    // Ascending instance ids; the destroyed user is skipped and stays in the set.
    const std::string first = a->GetInstanceID() < b->GetInstanceID() ? "A:8" : "B:8";
    const std::string second = first == "A:8" ? "B:8" : "A:8";
    // The load goes through all users twice: with A first the order is A, B, A, B and not A, A, B,
    // B.
    EXPECT_EQ((std::vector<std::string>{first, second, first, second}), Received());
    // The size can therefore be higher than the number of users that still hear messages.
    EXPECT_EQ(3U, data->GetUsers().size());

    Received().clear();
    data->RemoveUser(b);
    EXPECT_FALSE(data->HasUser(b));
    data->GetHeightmap().SetResolution(33);
    // With B removed only A hears the change of resolution, once, and with a different number from
    // the 8 of a load.
    EXPECT_EQ(std::vector<std::string>{"A:1"}, Received());
}

TEST_F(TerrainDataTest, TreeRecordsComeFromThePrefabs)
{
    TerrainData* data = NewTerrain("Forest");
    Velto::GameObject* user = NewUser("User");
    data->AddUser(user);
    // Made without NewUser, so it has a Transform and nothing else, and above all no mesh
    // renderer.
    Velto::GameObject* bare = CreateGameObjectWithComponents("Bare", "Transform", nullptr);
    m_GameObjects.push_back(bare->GetInstanceID());
    Velto::Material* material = Velto::Material::CreateEmpty(kMemBaseObject, kLoadModeCreatedFromCode);
    Object::AssignNewInstanceID(material);
    m_Objects.push_back(material);
    // Prefabs with a mesh renderer; the meshes differ in their bounds only.
    auto prefab = [&](const char* name, const AABB& bounds)
    {
        Velto::GameObject* object =
            CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.push_back(object->GetInstanceID());
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        Object::AssignNewInstanceID(mesh);
        mesh->Reset();
        mesh->SetBounds(bounds);
        m_Objects.push_back(mesh);
        static_cast<MeshFilter*>(object->FindComponentOfClass(kClassIDMeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(mesh));
        // Asking for the base class finds the MeshRenderer added above.
        Renderer* renderer = static_cast<Renderer*>(object->FindComponentOfClass(kClassIDRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(PPtr<Velto::Material>(material), 0);
        return object;
    };
    Velto::GameObject* oak = prefab("Oak", AABB(Vector3f(0.5F, 1.0F, 0.0F), Vector3f(1.0F, 1.0F, 2.0F)));
    Velto::GameObject* flat = prefab("Flat", AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(2.0F, 0.0F, 2.0F)));

    // One prototype for each case: no prefab, a prefab without a renderer, a usable one, and one
    // whose bounds have no height.
    std::vector<TreePrototype> prototypes(4);
    prototypes[1].prefab = bare;
    prototypes[2].prefab = oak;
    prototypes[2].bendFactor = 0.25F;
    prototypes[3].prefab = flat;
    // Four prototypes allow indices 0 to 3, so the instance with index 5 has to go and the other
    // one stays. Both are in place beforehand because SetTreePrototypes is what checks them.
    data->GetTreeDatabase().instances.assign(2, TreeInstance());
    data->GetTreeDatabase().instances[1].index = 5;
    LogListenerCapture log;
    data->GetTreeDatabase().SetTreePrototypes(prototypes);

    EXPECT_TRUE(log.Contains(
        "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of "
        "the Forest asset in a scene"));
    EXPECT_TRUE(log.Contains(
        "The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer"));
    EXPECT_TRUE(log.Contains("The tree Oak must use the Nature/Soft Occlusion shader."));
    EXPECT_TRUE(log.Contains("Tree removed: invalid prototype index 5"));
    EXPECT_EQ(1U, data->GetTreeDatabase().instances.size());
    // One message covers the whole change, including the removed instance.
    EXPECT_EQ(std::vector<std::string>{"User:8"}, Received());

    const std::vector<TreePrototypeData*>& records = data->GetTreeDatabase().GetPrototypeData();
    // Broken prototypes get a record too. That keeps records and tree indices in step: index 2 is
    // still the oak.
    ASSERT_EQ(4U, records.size());
    EXPECT_EQ(0, records[0]->mesh.GetInstanceID());
    EXPECT_TRUE(records[1]->meshMaterials.empty());
    const TreePrototypeData& record = *records[2];
    EXPECT_NE(0, record.mesh.GetInstanceID());
    ASSERT_EQ(1U, record.meshMaterials.size());
    ASSERT_NE(nullptr, record.meshMaterials[0]);
    // The record has a material of its own, not the prefab's, so the one shared with the prefab's
    // renderer is left alone.
    EXPECT_NE(material, record.meshMaterials[0]);
    EXPECT_EQ(13, record.meshMaterials[0]->GetHideFlags());
    ASSERT_NE(nullptr, record.billboardMaterials[0]);
    // Aspect is width over height. The oak's bounds reach from y 0 to y 2, so it is 3.8 / 2 = 1.9.
    EXPECT_FLOAT_EQ(1.9F, record.aspect);
    EXPECT_FLOAT_EQ(3.8F, record.width);
    EXPECT_FLOAT_EQ(0.25F, record.bendFactor);
    // The flat prefab has bounds of height 0, which cannot be divided by, so the height and the
    // aspect are both set to 1.
    EXPECT_FLOAT_EQ(1.0F, records[3]->aspect);
    EXPECT_FLOAT_EQ(1.0F, records[3]->boundsHeight);
}

namespace
{
// A square RGBA texture whose texel (x, y) is (x * 16, y * 16, 100, 255).
Texture2D* NewSplatTexture(int size)
{
    // The caller has to put the texture on its cleanup list.
    Texture2D* texture = CreateTexture2DObject(kLoadModeCreatedFromCode, kMemBaseObject);
    texture->Resize(size, size, 4, false);
    std::vector<ColorRGBAByte> texels;
    // Sizes up to 16 keep every texel distinct: 15 * 16 = 240 still fits a byte, while 16 * 16
    // would wrap to 0.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texels.push_back(ColorRGBAByte(uint8_t(x * 16), uint8_t(y * 16), 100, 255));
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    return texture;
}

// Copies the whole image to read one texel. x and y index the copy directly, so they must lie
// inside the texture.
ColorRGBAByte Texel(Texture2D& texture, int x, int y)
{
    std::vector<ColorRGBAByte> texels(size_t(texture.GetDataWidth()) * size_t(texture.GetDataHeight()));
    texture.GetPixels32(0, texels.data());
    return texels[size_t(y) * size_t(texture.GetDataWidth()) + size_t(x)];
}

// Text makes a failed comparison print all four channels as numbers.
std::string Bytes(const ColorRGBAByte& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}
} // namespace

// Each texture holds four layers, one to a channel: layer n is channel n % 4 of texture n / 4.
// Five or six layers need two textures, and one layer needs one.
TEST_F(TerrainDataTest, AlphamapTexturesFollowTheSplatCount)
{
    TerrainData* data = NewTerrain("Hills");
    SplatDatabase& splats = data->GetSplatDatabase();
    // Set before SetSplatPrototypes, because that call creates the alphamap textures and draws the
    // base map.
    splats.alphamapResolution = 16;
    splats.baseMapResolution = 16;
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(5));
    ASSERT_EQ(2U, splats.alphaTextures.size());
    Texture2D* first = splats.GetAlphamapTexture(0);
    Texture2D* second = splats.GetAlphamapTexture(1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("SplatAlpha 0", first->GetName());
    EXPECT_STREQ("SplatAlpha 1", second->GetName());
    EXPECT_EQ(5, first->GetTextureFormat());
    // A new first texture gives layer 0 full weight everywhere and further ones start at zero, so
    // the weights of a texel add up to one from the start.
    EXPECT_EQ("255,0,0,0", Bytes(Texel(*first, 3, 3)));
    EXPECT_EQ("0,0,0,0", Bytes(Texel(*second, 3, 3)));
    EXPECT_EQ(nullptr, splats.GetAlphamapTexture(2));

    // Layer 5 of six lives in the second texture's green channel; blue and alpha are written 0.
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(6));
    std::vector<float> weights(6, 0.0F);
    weights[4] = 0.25F;
    weights[5] = 1.0F;
    splats.SetAlphamaps(2, 1, 1, 1, weights.data());
    // Layers 4 and 5 are red and green of the second texture: 0.25 * 255 = 63.75 is stored as 64,
    // and 1.0 as 255.
    EXPECT_EQ("64,255,0,0", Bytes(Texel(*second, 2, 1)));
    // -1 is not a weight, so an entry that GetAlphamaps failed to write could not pass for a
    // result.
    std::vector<float> back(6, -1.0F);
    splats.GetAlphamaps(2, 1, 1, 1, back.data());
    EXPECT_FLOAT_EQ(1.0F, back[5]);
    // Writing weights only marks the base map as out of date; it is not redrawn at once.
    EXPECT_TRUE(splats.IsBasemapDirty());

    // One splat needs one texture: the second is deleted.
    const int secondID = second->GetInstanceID();
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(1));
    EXPECT_EQ(1U, splats.alphaTextures.size());
    // `second` must not be used any more, which is why its id was saved and the lookup goes by id.
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    splats.SetSplatPrototypes({});
    EXPECT_TRUE(splats.alphaTextures.empty());

    // The setters clamp.
    splats.SetAlphamapResolution(8);
    EXPECT_EQ(16, splats.alphamapResolution);
    // The base map's resolution is held between 16 and 2048, so 4096 becomes 2048 and 8 becomes
    // 16.
    splats.SetBaseMapResolution(4096);
    EXPECT_EQ(2048, splats.baseMapResolution);
    splats.SetBaseMapResolution(8);
    EXPECT_EQ(16, splats.baseMapResolution);
}

TEST_F(TerrainDataTest, BaseMapBlendsTheSplats)
{
    TerrainData* data = NewTerrain("Hills");
    data->GetHeightmap().SetResolution(33);
    data->GetHeightmap().SetSize(Vector3f(32.0F, 10.0F, 32.0F));
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.alphamapResolution = 16;
    splats.baseMapResolution = 16;

    // No splats: opaque white.
    splats.RecalculateBasemap(true);
    ASSERT_NE(nullptr, splats.GetBasemap());
    EXPECT_NE(0, splats.GetBasemap()->GetInstanceID());
    EXPECT_EQ(13, splats.GetBasemap()->GetHideFlags());
    EXPECT_EQ("255,255,255,255", Bytes(Texel(*splats.GetBasemap(), 5, 9)));

    // One tile over the terrain from a base-map-sized texture: texel (i, j) from splat texel (i, j),
    // times the weight 255/256; alpha 0.
    Texture2D* texture = NewSplatTexture(16);
    m_Objects.push_back(texture);
    SplatPrototype splat;
    splat.texture = texture;
    splat.tileSize = Vector2f(32.0F, 32.0F);
    {
        LogListenerCapture log;
        splats.SetSplatPrototypes({splat});
        // The text after << is evaluated only when the check fails, so messages()[0] is not read
        // from an empty log.
        EXPECT_EQ(0U, log.Count()) << log.messages()[0];
    }
    // The alphamap texture was made by SetSplatPrototypes, and the test takes over deleting it.
    m_Objects.push_back(splats.GetAlphamapTexture(0));
    // The splat's texel (5, 9) is (80, 144, 100). Times 255 / 256 that is 79.7, 143.4 and 99.6,
    // and the fractions are cut off.
    EXPECT_EQ("79,143,99,0", Bytes(Texel(*splats.GetBasemap(), 5, 9)));
    EXPECT_EQ("0,0,99,0", Bytes(Texel(*splats.GetBasemap(), 0, 0)));

    // A missing texture, a zero tile size and a terrain without size each draw the layer white.
    struct Case
    {
        const char* what;
        bool texture;
        Vector2f tileSize;
        bool emptyTerrain;
        const char* message;
    };
    const Case cases[] = {
        {"missing texture", false, Vector2f(15.0F, 15.0F), false, "Terrain splat 0 is null."},
        {"zero tile size", true, Vector2f(0.0F, 15.0F), false, "Terrain splat 0 has no tile count"},
        {"negative tile size", true, Vector2f(15.0F, -1.0F), false, "Terrain splat 0 has no tile count"},
        {"no terrain size", true, Vector2f(15.0F, 15.0F), true, "Terrain splat 0 has no tile count"},
    };
    for (const Case& c : cases)
    {
        TerrainData* other = NewTerrain("Flat");
        // Without these calls the terrain's size stays zero, so no tile count can be worked out
        // even for a valid tile size.
        if (!c.emptyTerrain)
        {
            other->GetHeightmap().SetResolution(33);
            other->GetHeightmap().SetSize(Vector3f(32.0F, 10.0F, 32.0F));
        }
        SplatDatabase& database = other->GetSplatDatabase();
        database.alphamapResolution = 16;
        database.baseMapResolution = 16;
        SplatPrototype layer;
        layer.texture = c.texture ? texture : nullptr;
        layer.tileSize = c.tileSize;
        LogListenerCapture log;
        database.SetSplatPrototypes({layer});
        m_Objects.push_back(database.GetAlphamapTexture(0));
        EXPECT_TRUE(log.Contains(c.message)) << c.what;
        // The white that stands in for the layer goes through the same weighting: 255 * 255 / 256
        // is just over 254, and the fraction is cut off.
        EXPECT_EQ("254,254,254,0", Bytes(Texel(*database.GetBasemap(), 3, 4))) << c.what;
    }
}

TEST_F(TerrainDataTest, StoredAlphamapListsAreCheckedOnLoad)
{
    TerrainData* data = NewTerrain("Hills");
    data->GetHeightmap().SetResolution(33);
    data->GetHeightmap().SetSize(Vector3f(32.0F, 10.0F, 32.0F));
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.baseMapResolution = 16;
    // Six splats, a stored list of one texture of 8 texels while the stored resolution says 16.
    Texture2D* stored = CreateTexture2DObject(kLoadModeCreatedFromCode, kMemBaseObject);
    // Format 5 is also what the alphamap textures made by SetSplatPrototypes have, so only the
    // size is out of step.
    stored->Resize(8, 8, 5, true);
    // Green is the second channel, so layer 1 has full weight in every texel.
    FillTextureWithColor(*stored, ColorRGBAf(0.0F, 1.0F, 0.0F, 0.0F));
    m_Objects.push_back(stored);
    // The fields are assigned directly, as a load would leave them. SetSplatPrototypes would
    // already have brought the texture list into line.
    splats.splats.resize(6);
    splats.alphaTextures = {PPtr<Texture2D>(stored)};
    splats.alphamapResolution = 16;
    {
        // Bytes before the load step: the missing entry reads as unresolved, nothing past the list.
        LogListenerCapture log;
        std::vector<uint8_t> bytes;
        splats.GetAlphamapBytes(bytes);
        EXPECT_TRUE(
            log.Contains("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: "
                         "please resave the terrain asset."));
        EXPECT_TRUE(log.Contains("splatdatabase alphamap 1 is null"));
        // The texture's real size wins, and the stored resolution is corrected to it from 16.
        EXPECT_EQ(8, splats.alphamapResolution);
        // The bytes run texel by texel with six layers in each. bytes[1] is layer 1 of the first
        // texel, the stored green, and bytes[5] is layer 5, which belongs to the missing second
        // texture and reads as 0. The size is asserted because both are indexed next.
        ASSERT_EQ(size_t(6 * 8 * 8), bytes.size());
        EXPECT_EQ(255, bytes[1]);
        EXPECT_EQ(0, bytes[5]);
    }
    {
        // The resolution now matches: no second warning.
        LogListenerCapture log;
        std::vector<uint8_t> bytes;
        splats.GetAlphamapBytes(bytes);
        EXPECT_FALSE(log.Contains("doesn't match"));
    }
    // The load step makes the missing texture.
    data->OnLoaded(kLoadModeDefault);
    ASSERT_EQ(2U, splats.alphaTextures.size());
    ASSERT_NE(nullptr, splats.GetAlphamapTexture(1));
    m_Objects.push_back(splats.GetAlphamapTexture(1));
    // The load step also leaves the base map up to date, so nothing is left to redraw.
    EXPECT_FALSE(splats.IsBasemapDirty());
}

namespace
{
// Records each reference with its meta flags and maps id n to 1000 + n.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, int metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        // Id 0 is the empty reference and has to stay 0, or it would come out as id 1000 and seem
        // to refer to something.
        return instanceID == 0 ? 0 : 1000 + instanceID;
    }
    std::vector<int32_t> seen;
    std::vector<int> flags;
};
} // namespace

// Each reference gets as its id the place at which it should be visited, so the recorded ids show
// the order directly. The tree prefab, 6, comes between the detail textures, 5, and the preloaded
// atlas textures, 7, because the tree lists are stored inside the detail record.
TEST_F(TerrainDataTest, RemapVisitsEveryReferenceInOrder)
{
    TerrainData* data = NewTerrain("Hills");
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>::FromInstanceID(1);
    splat.normalMap = PPtr<Texture2D>::FromInstanceID(2);
    data->GetSplatDatabase().splats = {splat};
    data->GetSplatDatabase().alphaTextures = {PPtr<Texture2D>::FromInstanceID(3)};
    DetailPrototype detail;
    detail.prototype = PPtr<Velto::GameObject>::FromInstanceID(4);
    detail.prototypeTexture = PPtr<Texture2D>::FromInstanceID(5);
    data->GetDetailDatabase().prototypes = {detail};
    TreePrototype tree;
    tree.prefab = PPtr<Velto::GameObject>::FromInstanceID(6);
    data->GetTreeDatabase().prototypes = {tree};
    data->GetDetailDatabase().preloadTextureAtlasData = {PPtr<Texture2D>::FromInstanceID(7)};
    data->GetHeightmap().DefaultPhysicMaterial() = PPtr<PhysicMaterial>::FromInstanceID(8);

    RecordingRemap functor;
    ReferenceRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    data->TransferEntry(remap);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}), functor.seen);
    for (int flags : functor.flags)
        EXPECT_NE(0, flags & 0x1);
    // The mapped ids must also be written back into the asset: 1 becomes 1001.
    EXPECT_EQ(1001, data->GetSplatDatabase().splats[0].texture.GetInstanceID());
    EXPECT_EQ(1006, data->GetTreeDatabase().prototypes[0].prefab.GetInstanceID());
    EXPECT_EQ(1008, data->GetHeightmap().GetDefaultPhysicMaterial().GetInstanceID());
}

TEST_F(TerrainDataTest, LoaderThreadStepPreparesTheBaseMapForTheMainThread)
{
    TerrainData* data = NewTerrain("Hills");
    data->GetHeightmap().SetResolution(33);
    data->GetSplatDatabase().baseMapResolution = 16;
    Velto::GameObject* user = NewUser("User");
    data->AddUser(user);

    data->OnLoadedOnLoaderThread();
    Texture2D* baseMap = data->GetSplatDatabase().GetBasemap();
    ASSERT_NE(nullptr, baseMap);
    EXPECT_FALSE(data->GetSplatDatabase().IsBasemapDirty());
    // Hide flags 13 come with the main-thread step. Until then the base map is drawn but not yet
    // registered.
    EXPECT_NE(13, baseMap->GetHideFlags());
    // This asset has no stored atlas textures, and its detail prototypes are left for the
    // main-thread step.
    EXPECT_TRUE(data->GetDetailDatabase().ArePrototypesDirty());

    // The main-thread step after it registers that base map instead of building another.
    data->OnLoaded(kLoadModeWokenAfterSceneLoad);
    EXPECT_EQ(baseMap, data->GetSplatDatabase().GetBasemap());
    EXPECT_NE(0, baseMap->GetInstanceID());
    EXPECT_EQ(13, baseMap->GetHideFlags());
    EXPECT_FALSE(data->GetDetailDatabase().ArePrototypesDirty());
    // Both steps together give the user two messages, as many as OnLoaded gives on its own.
    EXPECT_EQ((std::vector<std::string>{"User:8", "User:8"}), Received());
}

TEST_F(TerrainDataTest, DetailPrototypesBecomeMeshesInOneAtlas)
{
    TerrainData* data = NewTerrain("Meadow");
    Velto::GameObject* user = NewUser("User");
    data->AddUser(user);
    Texture2D* grass = NewSplatTexture(8);
    m_Objects.push_back(grass);
    std::vector<DetailPrototype> prototypes(4);
    prototypes[0].prototypeTexture = grass;
    prototypes[1].prototypeTexture = grass; // shares the first one's place in the atlas
    prototypes[2].prototypeTexture = PPtr<Texture2D>::FromInstanceID(999999); // missing
    prototypes[3].usePrototypeMesh = 1;                                       // no game object
    data->GetDetailDatabase().SetDetailPrototypes(prototypes);

    // A reference into the database and not a copy, so the size check at the end sees what
    // RemoveDetailPrototype did to the list.
    const std::vector<DetailPrototype>& built = data->GetDetailDatabase().prototypes;
    ASSERT_EQ(4U, built[0].vertices.size());
    // Two triangles, 0-1-2 and 2-3-0, make a quad from the four vertices by sharing the edge
    // between 0 and 2.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 3, 0}), built[0].triangles);
    EXPECT_EQ(0, built[0].colors[0].a);
    EXPECT_EQ(255, built[0].colors[1].a);
    ASSERT_EQ(4U, built[1].uvs.size());
    // Prototypes with the same texture must get the same rectangle of the atlas.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(built[0].uvs[i].x, built[1].uvs[i].x);
        EXPECT_FLOAT_EQ(built[0].uvs[i].y, built[1].uvs[i].y);
    }
    // Keeps the comparison above from passing on coordinates that are all the same: the rectangle
    // has to have a width.
    EXPECT_GT(built[0].uvs[2].x, built[0].uvs[0].x);
    // Prototypes that cannot be built stay in the list without geometry, so the positions of the
    // others do not shift.
    EXPECT_TRUE(built[2].vertices.empty());
    EXPECT_TRUE(built[3].vertices.empty());
    ASSERT_NE(nullptr, data->GetDetailDatabase().GetAtlas());
    EXPECT_EQ(13, data->GetDetailDatabase().GetAtlas()->GetHideFlags());
    EXPECT_FALSE(data->GetDetailDatabase().ArePrototypesDirty());
    EXPECT_EQ(std::vector<std::string>{"User:8"}, Received());

    LogListenerCapture log;
    // The call only logs here, and the list keeps its four entries.
    data->GetDetailDatabase().RemoveDetailPrototype(0);
    EXPECT_TRUE(log.Contains("only implemented in editor"));
    EXPECT_EQ(4U, built.size());
}

namespace
{
// Records the 2D uploads with their pixels.
class UploadRecordingDevice : public TestGfxDevice
{
public:
    struct Upload
    {
        int textureID, width, height;
        std::vector<uint8_t> data;
    };
    void UploadTexture2D(int textureID, int, const uint8_t* data, int size, int width, int height, int, int,
                         uint32_t, int, int, int) override
    {
        // The pixels are copied during the call, because the test asks what the atlas held at that
        // moment. A kept pointer would show whatever was written to the buffer later. A null
        // buffer is recorded as an empty list.
        uploads.push_back(
            {textureID, width, height,
             data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>()});
    }
    std::vector<Upload> uploads;
};

// The main thread at its worst: it takes the upload queue up the moment the loading thread queues.
void UploadAsSoonAsQueued(Texture2D&)
{
    // Runs inside the queueing call itself, so the worst timing happens on each run and does not
    // depend on a second thread.
    UploadPendingTextures();
}
} // namespace

// The detail atlas of stored atlas textures is packed on the loading thread and only then queued
// for upload: the main thread, which drains the queue every frame, uploads the packed pixels.
TEST_F(TerrainDataTest, ThePreloadedDetailAtlasIsQueuedForUploadOncePacked)
{
    TerrainData* data = NewTerrain("Meadow");
    Texture2D* grass = NewSplatTexture(8);
    Texture2D* flowers = NewSplatTexture(4);
    m_Objects.push_back(grass);
    m_Objects.push_back(flowers);
    DetailDatabase& details = data->GetDetailDatabase();
    std::vector<DetailPrototype> prototypes(2);
    prototypes[0].prototypeTexture = grass;
    prototypes[1].prototypeTexture = flowers;
    // Assigned directly, as in a loaded asset. SetDetailPrototypes would pack the atlas at once,
    // before the loader-thread step under test.
    details.prototypes = prototypes;
    details.preloadTextureAtlasData = {PPtr<Texture2D>(grass), PPtr<Texture2D>(flowers)};

    // The caps are global, so they are put back after the load step. The values set here give the
    // upload no reason to resize the atlas, whose pixels are compared one to one below.
    const GraphicsCaps savedCaps = gGraphicsCaps;
    gGraphicsCaps.npotSupport = kNPOTFull;
    gGraphicsCaps.maxTextureSize = 4096;
    UploadRecordingDevice device;
    SetGfxDevice(&device);
    SetTextureQueuedHookForTests(&UploadAsSoonAsQueued);
    data->OnLoadedOnLoaderThread();
    // The hook and the device are global too, and the device is a local of this test. They are
    // reset right after the load step, before an ASSERT below can leave the test early.
    SetTextureQueuedHookForTests(nullptr);
    SetGfxDevice(nullptr);
    gGraphicsCaps = savedCaps;

    Texture2D* atlas = details.GetAtlas();
    ASSERT_NE(nullptr, atlas);
    ASSERT_NE(nullptr, atlas->GetRawImageData());
    // The grass's first texel sits in the packed atlas.
    EXPECT_EQ(Bytes(Texel(*grass, 0, 0)), Bytes(Texel(*atlas, 0, 0)));
    const UploadRecordingDevice::Upload* upload = nullptr;
    // Other textures may pass through the same queue, so the atlas is picked out by its texture
    // id. If it was uploaded more than once, the last upload counts.
    for (const UploadRecordingDevice::Upload& entry : device.uploads)
        if (entry.textureID == int(atlas->GetTextureID()))
            upload = &entry;
    ASSERT_NE(nullptr, upload) << "the atlas was not uploaded as it was queued";
    EXPECT_EQ(atlas->GetDataWidth(), upload->width);
    EXPECT_EQ(atlas->GetDataHeight(), upload->height);
    // Stops the test if more was uploaded than the image holds, since std::equal would then read
    // past the atlas's pixels.
    ASSERT_LE(upload->data.size(), size_t(atlas->GetCompleteImageSize()));
    // An atlas queued before it was packed would have been recorded with its earlier pixels and
    // would differ here.
    EXPECT_TRUE(!upload->data.empty() &&
                std::equal(upload->data.begin(), upload->data.end(), atlas->GetRawImageData()));
}

TEST_F(TerrainDataTest, StoredDetailGridsAndResolutionsThatDoNotFitAreReset)
{
    struct Case
    {
        const char* what;
        int patchCount, patchSamples, patches;
        // `slots` is the number of layer indices in a patch and `counts` the number of object
        // counts. They fit when counts is slots * patchSamples * patchSamples, as in 1 * 8 * 8 =
        // 64.
        size_t slots, counts;
        int alphamapResolution;
        bool valid;
    };
    // A patchCount of 2 needs 2 * 2 = 4 patches, so a list of 3 is one short. Two slots of 8 x 8
    // samples need 128 counts, so 64 are too few.
    const Case cases[] = {
        {"consistent", 2, 8, 4, 1, 64, 512, true},
        {"patch list short of N x N", 2, 8, 3, 0, 0, 512, false},
        {"huge per-patch samples", 1, 1000000, 1, 0, 0, 512, false},
        {"zero per-patch samples", 1, 0, 1, 0, 0, 512, false},
        {"negative patch count", -1, 8, 0, 0, 0, 512, false},
        {"counts short of the slots", 1, 8, 1, 2, 64, 512, false},
        {"alphamap resolution no texture has", 0, 8, 0, 0, 0, 1000000, false},
    };
    for (const Case& c : cases)
    {
        TerrainData* data = NewTerrain("Stored");
        DetailDatabase& details = data->GetDetailDatabase();
        details.patchCount = c.patchCount;
        details.patchSamples = c.patchSamples;
        // Two prototypes put layer 1, used below, in range, so only the grid decides what the
        // layer calls can do.
        details.prototypes.resize(2);
        DetailPatch patch;
        patch.layerIndices.assign(c.slots, 0);
        patch.numberOfObjects.assign(c.counts, 1);
        details.patches.assign(size_t(c.patches), patch);
        data->GetSplatDatabase().alphamapResolution = c.alphamapResolution;
        LogListenerCapture log;
        data->CheckConsistency();
        // A row that fits must not log anything, so a needless warning fails the test just as a
        // missing one does.
        EXPECT_EQ(c.valid, log.Count() == 0) << c.what;
        if (!c.valid)
        {
            EXPECT_TRUE(log.Contains("Terrain data 'Stored'")) << c.what;
        }
        // Layer operations stay inside whatever grid is left.
        std::vector<int> values(16, 3);
        // A block of 4 x 4 takes 16 values, the size of the buffer. After a reset the grid may be
        // smaller than the block, and both calls have to cope with that.
        details.SetLayer(0, 0, 4, 4, 1, values.data(), values.size());
        details.GetLayer(0, 0, 4, 4, 1, values.data());
        // Holds for a kept grid and for a reset one: the list has a patch for each row and column
        // that patchCount promises.
        EXPECT_EQ(size_t(details.patchCount) * size_t(details.patchCount), details.patches.size()) << c.what;
        // A loose bound: the stored 1000000 must be gone, whichever value took its place.
        EXPECT_LE(data->GetSplatDatabase().alphamapResolution, 10000) << c.what;
    }
}
