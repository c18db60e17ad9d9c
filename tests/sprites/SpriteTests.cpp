// Sprite: the quad and tight meshes Initialize builds, bounds and UVs, the packing accessors, the
// checked read of a stored mesh, the round trip of a sprite the content builder wrote and the
// meshes the builder makes from sprite records.
#include <cstring>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "Tools/contentbuilder/SpriteMeshes.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace
{
// The expected log text, shared by the checks that a fallback to the quad stays silent and the
// check that asking for an outline reports it.
const char* const kUnreadable =
    "Sprite outline generation failed - could not read texture pixel data. Did you "
    "forget to make the texture readable?";

// Serialises through a cached writer, so the array is complete only after CompleteWriting. Tests
// that compare sizes rely on that.
DynamicArray<uint8_t> WriteSprite(Sprite& sprite)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    sprite.TransferEntry(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Only fills the fields. CheckConsistency and OnLoaded are left to the caller, so a test can look
// at the sprite before and after each of them.
void ReadSprite(Sprite& sprite, DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    sprite.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}

class SpriteAssetTest : public SpriteTest
{
};

// Vertex 2 is the corner at the pivot and vertex 1 the opposite one: 64 / 100 = 0.64 and 32 / 100
// = 0.32. The two triangles share the edge between vertices 1 and 2.
TEST_F(SpriteAssetTest, QuadAroundPivotZeroOfA64By32Rect)
{
    Texture2D* texture = NewTexture(64, 32, [](int, int) { return 255; });
    Sprite* sprite = NewSprite();
    sprite->Initialize(texture, Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0F, 0, kSpriteMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0));
    const SpriteRenderData& rd = sprite->GetRenderData();
    ASSERT_EQ(4u, rd.vertices.size());
    EXPECT_FLOAT_EQ(0.0F, rd.vertices[2].pos.x);
    EXPECT_FLOAT_EQ(0.0F, rd.vertices[2].pos.y);
    EXPECT_FLOAT_EQ(0.64F, rd.vertices[1].pos.x);
    EXPECT_FLOAT_EQ(0.32F, rd.vertices[1].pos.y);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), rd.indices);
    EXPECT_EQ(0u, rd.settingsRaw & kSpriteTightMesh);
    EXPECT_EQ(uint32_t(kSpriteUVsFromTransform), rd.settingsRaw & kSpriteUVsFromTransform);
    EXPECT_EQ(Rectf(0, 0, 64, 32), rd.textureRect);

    // The first OnLoaded maps the positions through uvTransform onto the texture.
    sprite->OnLoaded(0);
    EXPECT_FLOAT_EQ(0.0F, rd.vertices[2].uv.x);
    EXPECT_FLOAT_EQ(1.0F, rd.vertices[1].uv.x);
    EXPECT_FLOAT_EQ(1.0F, rd.vertices[1].uv.y);

    Vector3f center, extents;
    // Initialising the same sprite again replaces its mesh. 200 by 100 pixels at 100 to a unit is
    // 2 by 1 units, so a centred pivot gives half extents of 1 and 0.5. The flat quad still
    // reports a depth extent of 0.1.
    sprite->Initialize(texture, Rectf(0, 0, 200, 100), Vector2f(0.5F, 0.5F), 100.0F, 0,
                       kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    sprite->GetBounds(center, extents);
    EXPECT_FLOAT_EQ(0.0F, center.x);
    EXPECT_FLOAT_EQ(0.0F, center.y);
    EXPECT_FLOAT_EQ(0.0F, center.z);
    EXPECT_FLOAT_EQ(1.0F, extents.x);
    EXPECT_FLOAT_EQ(0.5F, extents.y);
    EXPECT_FLOAT_EQ(0.1F, extents.z);
}

// A tight request falls back to the quad when either side of the rect is below 32 pixels or there
// are no CPU pixels to trace. The 32 by 32 case sits exactly on the limit and must stay tight.
TEST_F(SpriteAssetTest, TightRequestsThatBuildTheQuad)
{
    Texture2D* readable = NewTexture(64, 64, [](int x, int) { return x < 40 ? 255 : 0; });
    Texture2D* unreadable = NewTexture(64, 64, [](int, int) { return 255; });
    // Readability is turned off before the upload, since the upload is what releases the pixels.
    // The assertion below makes sure that the case really has none.
    unreadable->SetIsReadable(false);
    unreadable->UploadTexture(false); // drops the CPU pixels
    ASSERT_EQ(nullptr, unreadable->GetRawImageData());

    struct Case
    {
        const char* name;
        Texture2D* texture;
        Rectf rect;
        bool tight;
    } cases[] = {
        {"31 pixels wide", readable, Rectf(0, 0, 31, 64), false},
        {"31 pixels high", readable, Rectf(0, 0, 64, 31), false},
        {"no CPU pixels", unreadable, Rectf(0, 0, 64, 64), false},
        {"no texture", nullptr, Rectf(0, 0, 64, 64), false},
        {"32 by 32", readable, Rectf(0, 0, 32, 32), true},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so that a message from one cannot be taken for a message
        // from the next.
        LogCapture log;
        Sprite* sprite = NewSprite();
        sprite->Initialize(c.texture, c.rect, Vector2f(0.5F, 0.5F), 100.0F, 0, kSpriteMeshTypeTight,
                           Vector4f(0, 0, 0, 0));
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ(c.tight, (rd.settingsRaw & kSpriteTightMesh) != 0) << c.name;
        if (!c.tight)
        {
            // The fallback is not trimmed: it has four corners and its texture rect is the whole
            // requested rect.
            EXPECT_EQ(4u, rd.vertices.size()) << c.name;
            EXPECT_EQ(c.rect, rd.textureRect) << c.name;
        }
        EXPECT_FALSE(log.Contains(kUnreadable)) << c.name;
    }

    // Asking an unreadable texture for its outline is what reports it.
    LogCapture log;
    Sprite* sprite = NewSprite();
    // Initialize quietly takes the quad here, so the message checked below has to come from
    // GenerateOutline, which returns false and leaves the paths empty.
    sprite->Initialize(unreadable, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F), 100.0F, 0, kSpriteMeshTypeTight,
                       Vector4f(0, 0, 0, 0));
    std::vector<DynamicArray<Vector2f>> paths;
    EXPECT_FALSE(sprite->GenerateOutline(0.5F, 0, true, paths, -1));
    EXPECT_TRUE(log.Contains(kUnreadable));
    EXPECT_TRUE(paths.empty());
}

TEST_F(SpriteAssetTest, TightMeshOfAPartlyOpaqueTextureCoversItsPixelsWithUVsFromTheTransform)
{
    // A disc in a 64 x 64 texture: the tight mesh is trimmed to it and maps onto its pixels.
    auto disc = [](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 20 * 20 ? 255 : 0; };
    Texture2D* texture = NewTexture(64, 64, disc);
    Sprite* sprite = NewSprite();
    sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F), 100.0F, 0, kSpriteMeshTypeTight,
                       Vector4f(0, 0, 0, 0));
    // Initialize leaves the UVs to the first OnLoaded, so without this call the UV checks at the
    // end would have nothing to compare.
    sprite->OnLoaded(0);
    const SpriteRenderData& rd = sprite->GetRenderData();
    ASSERT_NE(0u, rd.settingsRaw & kSpriteTightMesh);
    ASSERT_FALSE(rd.indices.empty());
    EXPECT_EQ(0u, rd.indices.size() % 3);
    // The disc's opaque columns run from 13 to 51, as 19 * 19 = 361 is below 400 and 20 * 20 is
    // not. The trimmed rect can therefore start right of 0 and be narrower than 64. The sprite's
    // rect starts at 0, so the offset inside it equals the texture position.
    EXPECT_GT(rd.textureRect.x, 0.0F);
    EXPECT_LT(rd.textureRect.width, 64.0F);
    EXPECT_EQ(rd.textureRect.x, rd.textureRectOffset.x);

    // 32 is the pivot in pixels, half of 64, and 100 is the pixels to units value given to
    // Initialize. Both must match that call or the mesh lands on the wrong pixels.
    const Triangulation mesh = MeshInPixels(rd.vertices, rd.indices, 100.0F, 32.0F, 32.0F);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (disc(x, y))
            {
                // Samples pixel centres, hence the added 0.5. One opaque pixel outside the mesh
                // would be cut off when drawn.
                ASSERT_TRUE(mesh.Covers(x + 0.5F, y + 0.5F)) << x << "," << y;
            }
    // The limit is 3686.4 square pixels. The disc itself has about 1257, which leaves room for a
    // loose outline but not for the full quad.
    EXPECT_LT(mesh.Area(), 64.0 * 64.0 * 0.9);
    for (const SpriteVertex& vertex : rd.vertices)
    {
        // The pixel position divided by the texture size: a vertex at x = 0 is pixel 32, so its u
        // is 32 / 64 = 0.5.
        EXPECT_FLOAT_EQ((vertex.pos.x * 100.0F + 32.0F) / 64.0F, vertex.uv.x);
        EXPECT_FLOAT_EQ((vertex.pos.y * 100.0F + 32.0F) / 64.0F, vertex.uv.y);
    }
}

TEST_F(SpriteAssetTest, UVsUseTheUploadedSizeWhenTheDeviceCannotSampleTheDataSize)
{
    // Set before the texture is made, so that its 100 pixel sides are uploaded as 128. The data
    // then fills only 100 / 128 = 0.78125 of each side, and the far corner's UV must stop there.
    gGraphicsCaps.npotSupport = kNPOTNone;
    Texture2D* texture = NewTexture(100, 100, [](int, int) { return 255; });
    ASSERT_EQ(128, texture->GetGLWidth());
    Sprite* sprite = NewSprite();
    sprite->Initialize(texture, Rectf(0, 0, 100, 100), Vector2f(0.5F, 0.5F), 100.0F, 0,
                       kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    sprite->OnLoaded(0);
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_FLOAT_EQ(100.0F / 128.0F, rd.vertices[1].uv.x);
    EXPECT_FLOAT_EQ(100.0F / 128.0F, rd.vertices[1].uv.y);
    EXPECT_FLOAT_EQ(0.0F, rd.vertices[2].uv.x);

    // MarkAllSpritesForUVUpdate re-arms it: on a device that can, the data size is used again.
    gGraphicsCaps.npotSupport = kNPOTFull;
    // Loading again changes nothing by itself: the UVs are computed once and stay at the old size
    // until they are marked for an update.
    sprite->OnLoaded(0);
    EXPECT_FLOAT_EQ(100.0F / 128.0F, rd.vertices[1].uv.x);
    MarkAllSpritesForUVUpdate();
    sprite->OnLoaded(0);
    EXPECT_FLOAT_EQ(1.0F, rd.vertices[1].uv.x);

    // Outer UVs divide by the uploaded size, inner ones by the data size.
    gGraphicsCaps.npotSupport = kNPOTNone;
    // Unlike the vertex UVs, these follow the caps at the time of the call, without a mark or an
    // OnLoaded. The same right edge at pixel 100 gives 100 / 128 for the outer UV and 100 / 100
    // for the inner one.
    const Vector4f outer = sprite->GetOuterUV();
    EXPECT_FLOAT_EQ(100.0F / 128.0F, outer.z);
    const Vector4f inner = sprite->GetInnerUV();
    EXPECT_FLOAT_EQ(1.0F, inner.z);
    // A sprite that was never initialised has no texture size to divide by and answers with the
    // full 0 to 1 range.
    Sprite* empty = NewSprite();
    EXPECT_EQ(Vector4f(0, 0, 1, 1), empty->GetOuterUV());
    EXPECT_EQ(Vector4f(0, 0, 1, 1), empty->GetInnerUV());
}

// Of the four values of the two low settings bits, only 01 is refused: bit 0 set with bit 1 clear.
// With both set, or with bit 0 clear, the rect is returned.
TEST_F(SpriteAssetTest, TextureRectAccessorsRefuseATightlyPackedSprite)
{
    Sprite* sprite = NewSprite();
    sprite->Initialize(nullptr, Rectf(4, 8, 16, 16), Vector2f(0.5F, 0.5F), 100.0F, 0, kSpriteMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0));
    SpriteRenderData& rd = sprite->GetRenderData();
    struct Case
    {
        uint32_t packing;
        bool answers;
    } cases[] = {{0b00, true}, {0b01, false}, {0b11, true}, {0b10, true}};
    for (const Case& c : cases)
    {
        // Replaces just the two packing bits, so the other settings made by Initialize are the
        // same in every case.
        rd.settingsRaw = (rd.settingsRaw & ~3u) | c.packing;
        // Starts at -1 so that an accessor returning true without writing the rect would fail the
        // comparison below.
        Rectf rect(-1, -1, -1, -1);
        Vector2f offset(-1, -1);
        EXPECT_EQ(c.answers, sprite->GetTextureRect(rect)) << c.packing;
        EXPECT_EQ(c.answers, sprite->GetTextureRectOffset(offset)) << c.packing;
        if (c.answers)
        {
            EXPECT_EQ(Rectf(4, 8, 16, 16), rect) << c.packing;
        }
    }
}

// A quad has vertices 0 to 3, so a last index of 3 is valid and 4 is the first one outside. A
// single bad index empties both the vertices and the indices, leaving no half-valid mesh behind.
TEST_F(SpriteAssetTest, StoredIndicesPastTheVerticesDropTheMesh)
{
    Sprite* source = NewSprite();
    source->Initialize(nullptr, Rectf(0, 0, 16, 16), Vector2f(0.5F, 0.5F), 100.0F, 0, kSpriteMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0));
    struct Case
    {
        const char* name;
        uint16_t lastIndex;
        bool kept;
    } cases[] = {{"last vertex", 3, true}, {"one past", 4, false}, {"far past", 0xFFFF, false}};
    for (const Case& c : cases)
    {
        // The source is reused and only its last index changes. Each round overwrites the value of
        // the round before.
        source->GetRenderData().indices.back() = c.lastIndex;
        DynamicArray<uint8_t> bytes = WriteSprite(*source);
        Sprite* copy = NewSprite();
        ReadSprite(*copy, bytes);
        // Opened after the read, so what it captures comes from CheckConsistency, the step that
        // drops the mesh.
        LogCapture log;
        copy->CheckConsistency();
        EXPECT_EQ(c.kept ? 6u : 0u, copy->GetRenderData().indices.size()) << c.name;
        EXPECT_EQ(c.kept ? 4u : 0u, copy->GetRenderData().vertices.size()) << c.name;
        EXPECT_EQ(!c.kept, log.Contains("past its 4 vertices")) << c.name;
    }
}

TEST_F(SpriteAssetTest, ALoadedSpriteWithoutTheTransformBitKeepsItsUVs)
{
    Texture2D* texture = NewTexture(64, 64, [](int, int) { return 255; });
    Sprite* source = NewSprite();
    source->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F), 100.0F, 0, kSpriteMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0));
    // Cleared before writing so that the copy reads the settings without the bit. UVs are not
    // stored, so the copy starts with zeros, and OnLoaded must leave them alone when the bit is
    // off.
    source->GetRenderData().settingsRaw &= ~uint32_t(kSpriteUVsFromTransform);
    DynamicArray<uint8_t> bytes = WriteSprite(*source);
    Sprite* copy = NewSprite();
    ReadSprite(*copy, bytes);
    copy->OnLoaded(0);
    for (const SpriteVertex& vertex : copy->GetRenderData().vertices)
        EXPECT_EQ(Vector2f(0, 0), vertex.uv);
}

TEST_F(SpriteAssetTest, UsersHearOfTheSpriteGoingAway)
{
    struct Watcher : SpriteUser
    {
        int deleted = 0;
    };
    // These live on the stack and are linked into the sprite's user list by address. The sprite
    // has to be deleted, or a user removed, before they go out of scope.
    Watcher first, second, removed;
    auto notify = [](SpriteUser& user, int event)
    {
        // Counts event 0, which the deletion sends. The downcast holds because the users
        // registered here are all Watchers.
        if (event == 0)
            ++static_cast<Watcher&>(user).deleted;
    };
    first.notify = second.notify = removed.notify = notify;
    Sprite* sprite = NewSprite();
    sprite->AddUser(first);
    sprite->AddUser(second);
    sprite->AddUser(removed);
    sprite->RemoveUser(removed);
    sprite->SetDeviceHandle(7);
    DeleteObject(sprite);
    // The sprite was the last object made, so this removes its ID and TearDown does not try to
    // delete it a second time.
    m_Objects.pop_back();
    EXPECT_EQ(1, first.deleted);
    EXPECT_EQ(1, second.deleted);
    EXPECT_EQ(0, removed.deleted);
    // The deletion also unlinks its users, so none keeps a pointer into the old list.
    EXPECT_EQ(nullptr, first.next);
}

// 0xD is there whatever is asked for. Of the requested bits only 0x2 and 0x20 pass: 0xFF gives
// 0x2F, and 0x30 gives 0x2D because 0x10 is dropped.
TEST_F(SpriteAssetTest, ShaderChannelsAddOnlyNormalAndTangentRequests)
{
    EXPECT_EQ(0xDu, GetSpriteShaderChannels(0));
    EXPECT_EQ(0xDu | 0x2u | 0x20u, GetSpriteShaderChannels(0xFFu));
    EXPECT_EQ(0xDu | 0x20u, GetSpriteShaderChannels(0x30u));
}

TEST_F(SpriteAssetTest, TypeTreeNamesTheFieldsInOrderWithTheirVersionsAndAlignment)
{
    Sprite* sprite = NewSprite();
    TypeTree tree;
    {
        // The transfer gets its own block so that it is finished and destroyed before the tree is
        // examined.
        TypeTreeTransfer transfer(tree, 0, sprite, sizeof(Sprite));
        sprite->TransferEntry(transfer);
    }
    EXPECT_EQ("Sprite", tree.m_Type);
    std::vector<std::string> names;
    for (const TypeTreeNode& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    // The order is part of the check: fields are stored in sequence, so swapping two would change
    // the serialised layout.
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_Rect", "m_Offset", "m_Border", "m_PixelsToUnits",
                                        "m_Extrude", "m_RD"}),
              names);
    struct Case
    {
        const char* path;
        const char* type;
        int version;
        int flags; // meta flags the node must carry
    } cases[] = {
        {"m_Rect", "Rectf", 2, 0},
        {"m_Offset", "Vector2f", 1, 0x200000},
        {"m_Border", "Vector4f", 1, 0x200000},
        {"m_PixelsToUnits", "float", 1, 0},
        {"m_Extrude", "unsigned int", 1, 0},
        {"m_RD", "SpriteRenderData", 1, kAlignBytesFlag},
        {"m_RD.texture", "PPtr<Texture2D>", 1, 0},
        {"m_RD.vertices", "vector", 1, 0},
        {"m_RD.indices", "vector", 1, kAlignBytesFlag},
        {"m_RD.textureRect", "Rectf", 2, 0},
        {"m_RD.textureRectOffset", "Vector2f", 1, 0x200000},
        {"m_RD.settingsRaw", "unsigned int", 1, 0},
        {"m_RD.uvTransform", "Vector4f", 1, 0x200000},
    };
    for (const Case& c : cases)
    {
        const TypeTreeNode* node = FindTypeTreeChild(tree, c.path);
        ASSERT_NE(nullptr, node) << c.path;
        EXPECT_EQ(c.type, std::string(node->m_Type.c_str())) << c.path;
        EXPECT_EQ(c.version, node->m_Version) << c.path;
        // Only the listed bits are compared, so a node may carry others. A 0 in the table checks
        // nothing about the flags.
        EXPECT_EQ(c.flags, node->m_MetaFlag & c.flags) << c.path;
    }
    const TypeTreeNode* vertices = FindTypeTreeChild(tree, "m_RD.vertices");
    ASSERT_NE(nullptr, vertices);
    // A vector node holds one array node with two children, and the last of these describes the
    // element.
    const TypeTreeNode& array = vertices->m_Children.front();
    ASSERT_EQ(2u, array.m_Children.size());
    const TypeTreeNode& vertex = array.m_Children.back();
    EXPECT_EQ("data", std::string(vertex.m_Name.c_str()));
    EXPECT_EQ("SpriteVertex", std::string(vertex.m_Type.c_str()));
    EXPECT_EQ(2, vertex.m_Version);
    // The position is the only stored part of a vertex. The UVs are absent, which is why loading
    // has to work them out again.
    ASSERT_EQ(1u, vertex.m_Children.size());
    EXPECT_EQ("pos", std::string(vertex.m_Children.front().m_Name.c_str()));
    EXPECT_EQ(0x200000, vertex.m_Children.front().m_MetaFlag & 0x200000);
    const TypeTreeNode& index = FindTypeTreeChild(tree, "m_RD.indices")->m_Children.front().m_Children.back();
    EXPECT_EQ("UInt16", std::string(index.m_Type.c_str()));
    // Two bytes an index means that an odd count ends off a 4-byte boundary, so the indices node
    // carries the align flag.
    EXPECT_EQ(2, index.m_ByteSize);
}

// A sprite record of the content builder: what it writes pads the indices to 4 bytes and leaves
// the vertex UVs out; reading it back and loading recomputes them.
TEST_F(SpriteAssetTest, ContentBuiltSpriteRoundTrips)
{
    const char* const kContent = "Sprite 2 {\n"
                                 "    m_Name = \"Box\"\n"
                                 "    m_Rect = { x = 0, y = 0, width = 64, height = 32 }\n"
                                 "    m_PixelsToUnits = 32\n"
                                 "    m_RD = {\n"
                                 "        vertices = [{ pos = { x = -1, y = 0.5, z = 0 } },\n"
                                 "                    { pos = { x = 1, y = 0.5, z = 0 } },\n"
                                 "                    { pos = { x = -1, y = -0.5, z = 0 } }]\n"
                                 "        indices = [0, 1, 2]\n"
                                 "        textureRect = { x = 0, y = 0, width = 64, height = 32 }\n"
                                 "        settingsRaw = 128\n"
                                 "        uvTransform = { x = 32, y = 32, z = 32, w = 16 }\n"
                                 "    }\n"
                                 "}\n";
    // No mesh processor is added here, so the vertices, indices and transform written in the
    // record are taken as they stand.
    ContentBuilder builder;
    builder.AddText("sprites.assets", kContent, "sprites.assets.records");
    ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors()[0]);
    Sprite* built = DynamicObjectCast<Sprite>(builder.FindObject("sprites.assets", 2));
    ASSERT_NE(nullptr, built);
    DynamicArray<uint8_t> fileBytes;
    EXPECT_TRUE(builder.WriteToMemory("sprites.assets", fileBytes));

    // Sizes against the same sprite with an empty mesh: 12 bytes a vertex, indices padded to 4.
    DynamicArray<uint8_t> bytes = WriteSprite(*built);
    SpriteRenderData& rd = built->GetRenderData();
    // Copied by value, because the sprite's own arrays are emptied next and put back afterwards.
    const std::vector<SpriteVertex> vertices = rd.vertices;
    const std::vector<uint16_t> indices = rd.indices;
    rd.vertices.clear();
    rd.indices.clear();
    const size_t emptySize = WriteSprite(*built).Size();
    rd.indices = {0, 1};
    const size_t twoIndices = WriteSprite(*built).Size();
    rd.vertices = vertices;
    rd.indices = indices;
    // Three vertices take 36 bytes. Three indices take 6 and are padded to 8, which makes 44 more
    // than the empty mesh.
    EXPECT_EQ(emptySize + 3 * 12 + 8, bytes.Size());
    // Two indices fill exactly 4 bytes, so no padding is added.
    EXPECT_EQ(emptySize + 4, twoIndices);
    EXPECT_EQ(0u, bytes.Size() % 4);

    Texture2D* texture = NewTexture(64, 32, [](int, int) { return 255; });
    Sprite* copy = NewSprite();
    ReadSprite(*copy, bytes);
    EXPECT_STREQ("Box", copy->GetName());
    EXPECT_EQ(Rectf(0, 0, 64, 32), copy->GetRect());
    EXPECT_FLOAT_EQ(32.0F, copy->GetPixelsToUnits());
    const SpriteRenderData& read = copy->GetRenderData();
    ASSERT_EQ(3u, read.vertices.size());
    EXPECT_EQ(indices, read.indices);
    EXPECT_EQ(128u, read.settingsRaw);
    EXPECT_EQ(Vector4f(32, 32, 32, 16), read.uvTransform);
    // The record names no texture, so one is assigned before OnLoaded, which needs its size to
    // make UVs.
    copy->GetRenderData().texture = texture;
    copy->CheckConsistency();
    copy->OnLoaded(0);
    // The transform maps x to x * 32 + 32 and y to y * 32 + 16. Vertex 0 at (-1, 0.5) is pixel (0,
    // 32), which over 64 by 32 is UV (0, 1). Vertex 2 at y = -0.5 is pixel row 0.
    EXPECT_FLOAT_EQ(0.0F, read.vertices[0].uv.x);
    EXPECT_FLOAT_EQ(1.0F, read.vertices[0].uv.y);
    EXPECT_FLOAT_EQ(1.0F, read.vertices[1].uv.x);
    EXPECT_FLOAT_EQ(0.0F, read.vertices[2].uv.y);
}
// A 32 x 32 RGBA32 texture record holding a disc of radius 12, and a sprite record over all of it.
std::string DiscContent(const std::string& spriteFields,
                        const std::string& rect = "{ x = 0, y = 0, width = 32, height = 32 }",
                        const std::string& pixelsToUnits = "32")
{
    // Grows into a comma-separated list of four values a pixel: 32 * 32 * 4 = 4096, the image size
    // given in the record.
    std::string bytes;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const bool inside = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 12 * 12;
            bytes += std::string(bytes.empty() ? "" : ", ") + "255, 255, 255, " + (inside ? "255" : "0");
        }
    // The sprite fields are pasted directly before the closing brace, so a caller's text must end
    // with a newline. The rect and pixels to units are pasted unchecked, which lets a test put in
    // values that the build refuses.
    return "Texture2D 1 {\n"
           "    m_Name = \"Disc\"\n"
           "    m_Width = 32\n"
           "    m_Height = 32\n"
           "    m_CompleteImageSize = 4096\n"
           "    m_TextureFormat = 4\n"
           "    m_ImageCount = 1\n"
           "    m_TextureDimension = 2\n"
           "    m_IsReadable = true\n"
           "    \"image data\" = [" +
           bytes +
           "]\n"
           "}\n"
           "Sprite 2 {\n"
           "    m_Name = \"Disc\"\n"
           "    m_Rect = " +
           rect + "\n    m_PixelsToUnits = " + pixelsToUnits + "\n" + spriteFields + "}\n";
}

// A tight-mesh record is traced from the texture's pixels at build time: the mesh covers the
// disc, not the whole rectangle, and loads with UVs onto its pixels.
TEST_F(SpriteAssetTest, ContentBuilderTracesTheTightMeshOfASpriteRecord)
{
    ContentBuilder builder;
    // The processor has to be added before Build, as it makes the mesh during the build.
    builder.AddProcessor(SpriteMeshProcessor());
    builder.AddText("sprites.assets", DiscContent("    m_RD = { texture = @1, settingsRaw = 64 }\n"),
                    "sprites.assets.records");
    ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors()[0]);
    Sprite* built = DynamicObjectCast<Sprite>(builder.FindObject("sprites.assets", 2));
    ASSERT_NE(nullptr, built);
    const SpriteRenderData& rd = built->GetRenderData();
    // The reference @1 in the record must resolve to the very texture object built from the same
    // text.
    EXPECT_EQ(builder.FindObject("sprites.assets", 1), static_cast<Texture2D*>(rd.texture));
    EXPECT_NE(0u, rd.settingsRaw & kSpriteTightMesh);
    // The record asks for 64 only, so this bit was added by the build. Without it, loading would
    // not compute the UVs.
    EXPECT_NE(0u, rd.settingsRaw & kSpriteUVsFromTransform);
    // A quad has exactly four vertices, so more than that shows the outline was really traced.
    ASSERT_GT(rd.vertices.size(), 4u);
    // The record gives no offset, and the mesh is centred: 16 is half of the 32 pixel side.
    const Triangulation mesh = MeshInPixels(rd.vertices, rd.indices, 32.0F, 16.0F, 16.0F);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 12 * 12)
            {
                ASSERT_TRUE(mesh.Covers(x + 0.5F, y + 0.5F)) << x << "," << y;
            }
    // The limit is 921.6 square pixels, against about 452 for the disc itself.
    EXPECT_LT(mesh.Area(), 32.0 * 32.0 * 0.9);
    EXPECT_LT(rd.textureRect.width, 32.0F);
    EXPECT_EQ(rd.textureRect.x, rd.textureRectOffset.x);

    DynamicArray<uint8_t> fileBytes;
    EXPECT_TRUE(builder.WriteToMemory("sprites.assets", fileBytes));
}

// Records the builder can not make a mesh from, and records that give what it makes, stop the
// build with the record (and field) named.
TEST_F(SpriteAssetTest, ContentBuilderRefusesSpriteRecordsItCannotMakeAMeshFrom)
{
    struct Case
    {
        const char* fields;
        const char* message;
        const char* rect;
        const char* pixelsToUnits;
    };
    const char* const kRect = "{ x = 0, y = 0, width = 32, height = 32 }";
    // Each row breaks one rule and leaves the rest valid, so the message can have only one cause.
    // In the rect case, 8 + 32 = 40 runs past the texture's width of 32.
    const Case cases[] = {
        {"    m_RD = { texture = @1, vertices = [{ pos = { x = 0, y = 0, z = 0 } }] }\n",
         "record Sprite 2: field m_RD.vertices: the build makes this from the rest of the record", kRect,
         "32"},
        {"    m_RD = { texture = @1, uvTransform = { x = 1, y = 0, z = 1, w = 0 } }\n",
         "field m_RD.uvTransform: the build makes this", kRect, "32"},
        {"    m_RD = { texture = null }\n", "record Sprite 2: sprite \"Disc\": m_RD.texture is null", kRect,
         "32"},
        {"    m_RD = { texture = @1 }\n",
         "m_Rect (8, 0, 32 x 32) does not lie inside its texture \"Disc\" (32 x 32)",
         "{ x = 8, y = 0, width = 32, height = 32 }", "32"},
        {"    m_RD = { texture = @1 }\n", "m_Rect must have a positive width and height",
         "{ x = 0, y = 0, width = 0, height = 32 }", "32"},
        {"    m_RD = { texture = @1 }\n", "m_PixelsToUnits must be above 0", kRect, "0"},
        {"    m_RD = { texture = @1:5, settingsRaw = 64 }\n",
         "a tight mesh is traced from its texture's pixels, so the texture must be in the same content file",
         kRect, "32"},
    };
    for (const Case& c : cases)
    {
        ContentBuilder builder;
        builder.AddProcessor(SpriteMeshProcessor());
        std::string text = DiscContent(c.fields, c.rect, c.pixelsToUnits);
        // A reference such as @1:5 points into another file, so the text must first declare an
        // external one. Without that line the row would not test the tight-mesh rule.
        if (std::strstr(c.fields, "@1:") != nullptr)
            text = "external \"Library/velto default resources\"\n" + text;
        builder.AddText("sprites.assets", text, "sprites.assets.records");
        EXPECT_FALSE(builder.Build()) << c.fields;
        // Exactly one error is expected, so a refused record must not set off others. The
        // assertion also guards the reads of element 0 below.
        ASSERT_EQ(1u, builder.GetErrors().size()) << c.fields;
        EXPECT_NE(std::string::npos, builder.GetErrors()[0].find(c.message)) << builder.GetErrors()[0];
        // Found at position 0 means that the message starts with the source name passed to
        // AddText, which tells the user which file to open.
        EXPECT_EQ(0u, builder.GetErrors()[0].find("sprites.assets.records:")) << builder.GetErrors()[0];
    }
}
} // namespace
