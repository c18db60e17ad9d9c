// LightmapSettings: the append limit, the texture-id table, the dual-lightmap rule, the serialized
// layout; and the light-probe group.
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// Most tests here start from a settings object filled by NewSettings and then check two lists that
// must stay in step: the lightmaps and the table of their texture ids. SetLightmaps takes any
// count while AppendLightmaps stops at 254, so a test can begin with a list already past the
// limit.
class LightmapSettingsTest : public TextureTest
{
protected:
    // The entries are default-constructed and refer to no texture, so each one has id 0 in the
    // table.
    LightmapSettings* NewSettings(int count)
    {
        LightmapSettings* settings = NewObject<LightmapSettings>();
        std::vector<LightmapData> lightmaps(static_cast<size_t>(count));
        settings->SetLightmaps(lightmaps.data(), count);
        return settings;
    }
};

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimitOf254)
{
    struct Case
    {
        int existing, appended, expectedCount;
        const char* message;
    };
    // The room left is 254 minus the existing count, and never below zero: 250 existing leaves 4
    // of the 10 appended, 254 leaves none. With 260 existing nothing is added, and nothing is cut
    // back to 254 either.
    const Case cases[] = {
        {250, 10, 254,
         "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 "
         "lightmaps. "
         "Objects that use lightmaps past that limit won't get proper lightmaps."},
        {254, 3, 254,
         "Can't append 3 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 "
         "lightmaps."},
        {260, 1, 260, "Appending only 0 lightmaps."},
        {10, 5, 15, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.existing);
        LightmapSettings* settings = NewSettings(c.existing);
        std::vector<LightmapData> more(static_cast<size_t>(c.appended));
        LogCapture log;
        settings->AppendLightmaps(more.data(), c.appended);
        EXPECT_EQ(size_t(c.expectedCount), settings->GetLightmaps().size());
        // A lightmap index is also an index into the id table, so a refused or shortened append
        // must leave both lists the same length.
        EXPECT_EQ(size_t(c.expectedCount), settings->GetLightmapTextureIDs().size());
        // A null message means that the log must stay completely empty, not just free of the limit
        // text.
        if (c.message)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_EQ("", log.Text());
    }
    // Setting has no limit.
    EXPECT_EQ(300u, NewSettings(300)->GetLightmaps().size());
}

TEST_F(LightmapSettingsTest, TheIdTableFollowsTheLightmapsAndCopiesTheThirdOne)
{
    Texture2D* lightmap = NewTexture(4, 4, kTexFormatRGBA32, false);
    Texture2D* third = NewTexture(4, 4, kTexFormatRGBA32, false);
    LightmapData data;
    data.m_Lightmap = lightmap;
    data.m_ThirdLightmap = third;
    LightmapSettings* settings = NewSettings(1);
    // The default entry from NewSettings holds index 0, so the appended one lands at index 1.
    settings->AppendLightmaps(&data, 1);
    ASSERT_EQ(2u, settings->GetLightmapTextureIDs().size());
    const LightmapSettings::TextureIDs& ids = settings->GetLightmapTextureIDs()[1];
    EXPECT_EQ(lightmap->GetTextureID(), ids.lightmap);
    // The data names no indirect lightmap, and a missing texture gives id 0.
    EXPECT_EQ(0u, ids.indirect);
    EXPECT_EQ(third->GetTextureID(), ids.third);
    EXPECT_EQ(0u, settings->GetLightmapTextureIDs()[0].lightmap);
}

TEST_F(LightmapSettingsTest, DualLightmapsInForwardOnlyInDualMode)
{
    LightmapSettings* settings = NewObject<LightmapSettings>();
    EXPECT_EQ(kDualLightmapsMode, settings->GetLightmapsMode());
    // The mode is already the dual one here, but the flag starts off, and the getter needs both to
    // return true.
    EXPECT_FALSE(settings->UseDualLightmapsInForward());
    settings->SetUseDualLightmapsInForward(true);
    EXPECT_TRUE(settings->UseDualLightmapsInForward());
    // Only the mode changes; the flag was switched on above and is not touched, so the false that
    // follows comes from the mode.
    settings->SetLightmapsMode(kDirectionalLightmapsMode);
    EXPECT_FALSE(settings->UseDualLightmapsInForward());
    EXPECT_STREQ("Directional Lightmaps", kLightmapsModeNames[kDirectionalLightmapsMode]);
}

TEST_F(LightmapSettingsTest, BinaryLayoutRoundTripsAndLeavesTheThirdLightmapOut)
{
    Texture2D* lightmap = NewTexture(4, 4, kTexFormatRGBA32, false);
    LightmapData data;
    data.m_Lightmap = lightmap;
    // The third lightmap is filled in on purpose. Were it left empty, the null found after reading
    // would not show that the layout leaves it out.
    data.m_ThirdLightmap = lightmap;
    LightmapSettings* source = NewSettings(0);
    source->SetLightmaps(&data, 1);
    source->SetLightmapsMode(kRNMMode);
    source->SetUseDualLightmapsInForward(true);
    DynamicArray<uint8_t> bytes;
    {
        // The inner scope finishes the writer before the size of the bytes is checked.
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    // Light probes (8), count (4), one lightmap (16), mode, colour space, the flag and padding.
    EXPECT_EQ(8u + 4u + 16u + 4u + 4u + 4u, bytes.Size());

    // The copy is a fresh object, so what it holds afterwards came from the 40 bytes or was
    // rebuilt from them. The texture ids are not among the written fields, so the table entry
    // checked last has to be derived again from the lightmap reference.
    LightmapSettings* copy = NewObject<LightmapSettings>();
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    copy->TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
    copy->OnLoaded(kLoadModeDefault);
    ASSERT_EQ(1u, copy->GetLightmaps().size());
    EXPECT_EQ(lightmap->GetInstanceID(), copy->GetLightmaps()[0].m_Lightmap.GetInstanceID());
    EXPECT_TRUE(copy->GetLightmaps()[0].m_ThirdLightmap.IsNull());
    EXPECT_EQ(kRNMMode, copy->GetLightmapsMode());
    EXPECT_EQ(lightmap->GetTextureID(), copy->GetLightmapTextureIDs()[0].lightmap);
}

TEST_F(LightmapSettingsTest, ClassRowsAndTheLightProbeGroup)
{
    const ClassRegistryEntry* settings = Object::FindClassInfo(LightmapSettings::GetClassIDStatic());
    ASSERT_NE(nullptr, settings);
    EXPECT_NE(nullptr, settings->factory);
    EXPECT_TRUE(Object::IsDerivedFromClassID(157, kClassIDLevelGameManager));
    LightProbeGroup* group = NewObject<LightProbeGroup>();
    ASSERT_NE(nullptr, group);
    // Nothing has enabled the group, so enabled is its starting state.
    EXPECT_TRUE(group->GetEnabled());
    EXPECT_TRUE(Object::IsDerivedFromClassID(220, kClassIDBehaviour));
}
} // namespace
