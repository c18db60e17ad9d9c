/*
 * Checks the table that gives keyword names their indices and the 64-bit set that holds those
 * indices as bits. The fixture clears the table around its tests, so an expected number depends
 * only on which names were asked for before, and in which order. The set test works on plain
 * indices and needs no table.
 */
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Each test starts from a fresh table and leaves one behind.
class ShaderKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override { CleanupShaderKeywordTable(); }
    void TearDown() override { CleanupShaderKeywordTable(); }
};

TEST_F(ShaderKeywordsTest, BuiltinsTakeTheFirstNineteenIndices)
{
    const char* const builtins[] = {
        "SPOT",           "DIRECTIONAL",      "DIRECTIONAL_COOKIE",    "POINT",
        "POINT_COOKIE",   "SHADOWS_OFF",      "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
        "SHADOWS_CUBE",   "SHADOWS_SOFT",     "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
        "LIGHTMAP_OFF",   "LIGHTMAP_ON",      "DIRLIGHTMAP_OFF",       "DIRLIGHTMAP_ON",
        "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
    };
    // Asked in reverse: the table still enters them in the fixed order when it is created.
    for (int i = kBuiltinShaderKeywordCount - 1; i >= 0; --i)
        EXPECT_EQ(i, GetShaderKeywordIndex(builtins[i])) << builtins[i];

    // The built-ins hold 0 to 18, so the first new name gets 19. Asking again through the string
    // overload finds that entry instead of adding one.
    EXPECT_EQ(19, GetShaderKeywordIndex("FOG_LINEAR"));
    EXPECT_EQ(19, GetShaderKeywordIndex(core::string("FOG_LINEAR")));
    EXPECT_EQ(20, GetShaderKeywordIndex("fog_linear")); // byte-wise names
    EXPECT_EQ(64, GetShaderKeywordIndex(static_cast<const char*>(nullptr)));
}

TEST_F(ShaderKeywordsTest, FullTableReturns64AndAddsNothing)
{
    // Fills 19 to 63 with 45 names; a wrong index stops the test, as the checks below need a full
    // table.
    for (int i = kBuiltinShaderKeywordCount; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(i, GetShaderKeywordIndex(("KW_" + std::to_string(i)).c_str()));
    EXPECT_EQ(64, GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(64, GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(63, GetShaderKeywordIndex("KW_63"));

    ShaderKeywordSet saved = GlobalShaderKeywords;
    // The index is 64 here, which Enable ignores, so a keyword that found no room cannot disturb
    // the global set.
    GlobalShaderKeywords.Enable(GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(saved, GlobalShaderKeywords);

    // After a clean-up the table starts again from the built-in order.
    CleanupShaderKeywordTable();
    EXPECT_EQ(19, GetShaderKeywordIndex("ONE_TOO_MANY"));
}

TEST(ShaderKeywordSetTest, BitsLiveInTwoWordsLowFirst)
{
    ShaderKeywordSet set;
    set.Enable(40);
    EXPECT_EQ(0u, set.GetWord(0));
    // 40 is 32 + 8, hence bit 8 of the second word; index 8 has the same position in the first
    // word and must stay off.
    EXPECT_EQ(1u << 8, set.GetWord(1));
    EXPECT_TRUE(set.IsEnabled(40));
    EXPECT_FALSE(set.IsEnabled(8));

    set.Enable(0);
    set.Enable(31);
    set.Enable(63);
    EXPECT_EQ(0x80000001u, set.GetWord(0));
    EXPECT_EQ(0x80000100u, set.GetWord(1));
    EXPECT_EQ(0x8000010080000001ull, set.GetMask());

    set.Disable(40);
    EXPECT_FALSE(set.IsEnabled(40));
    EXPECT_EQ(0x80000000u, set.GetWord(1));

    // Indices outside 0 to 63 are no keyword.
    ShaderKeywordSet before = set;
    set.Enable(64);
    set.Enable(-1);
    set.Enable(1000);
    set.Disable(64);
    EXPECT_EQ(before, set);
    EXPECT_FALSE(set.IsEnabled(64));
    EXPECT_FALSE(set.IsEnabled(-5));

    set.Reset();
    EXPECT_EQ(0u, set.GetMask());
}
} // namespace
