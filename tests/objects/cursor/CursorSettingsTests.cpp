/*
 * Checks the static cursor state behind CursorManager: the current cursor, the default cursor and
 * the cache of records made from textures. That state outlives a test, so the fixture clears it
 * before and after. One test follows the fall-back from a null texture to the default, the other
 * shows when a cached record is reused, replaced or added.
 */
#include <gtest/gtest.h>

#include "Runtime/objects/CursorSettings.h"

namespace
{
class CursorSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { CursorManager::Cleanup(); }
    void TearDown() override { CursorManager::Cleanup(); }

    static void ExpectCursor(const CursorRecord& cursor, int textureID, float x, float y)
    {
        EXPECT_EQ(textureID, cursor.textureInstanceID);
        EXPECT_EQ(x, cursor.hotspotX);
        EXPECT_EQ(y, cursor.hotspotY);
    }
};

TEST_F(CursorSettingsTest, DefaultCursorIsRestoredByANullTexture)
{
    // First use makes a zero-filled record.
    ExpectCursor(CursorManager::GetCurrentCursor(), 0, 0.0f, 0.0f);
    EXPECT_FALSE(CursorManager::IsDefaultSet());

    // A null texture sets no default, whatever the hotspot: 3, 4 is dropped and the default reads
    // back as zeros.
    CursorManager::SetDefaultCursor(nullptr, 3.0f, 4.0f);
    EXPECT_FALSE(CursorManager::IsDefaultSet());
    ExpectCursor(CursorManager::GetDefaultCursor(), 0, 0.0f, 0.0f);

    const CursorTexture arrow = {-20, 7};
    CursorManager::SetDefaultCursor(&arrow, 1.0f, 2.0f);
    EXPECT_TRUE(CursorManager::IsDefaultSet());
    ExpectCursor(CursorManager::GetDefaultCursor(), -20, 1.0f, 2.0f);
    // No cursor has been chosen yet, so the current cursor follows the new default.
    ExpectCursor(CursorManager::GetCurrentCursor(), -20, 1.0f, 2.0f);

    const CursorTexture hand = {-22, 8};
    CursorManager::SetCursor(&hand, 5.0f, 6.0f, 0);
    ExpectCursor(CursorManager::GetCurrentCursor(), -22, 5.0f, 6.0f);
    ExpectCursor(CursorManager::GetDefaultCursor(), -20, 1.0f, 2.0f);

    // The hotspot passed with null is ignored: the default's own 1, 2 comes back, not 9, 9.
    CursorManager::SetCursor(nullptr, 9.0f, 9.0f, 1);
    ExpectCursor(CursorManager::GetCurrentCursor(), -20, 1.0f, 2.0f);
}

TEST_F(CursorSettingsTest, CacheEntryIsReusedOnlyForTheSameHotspot)
{
    const CursorTexture hand = {-22, 8};
    CursorManager::SetCursor(&hand, 0.5f, 0.25f, 0);
    EXPECT_EQ(1, CursorManager::GetCachedCursorCount());

    // Keyed by the device handle: another texture object with that handle and a hotspot
    // within 1e-6 reuses the cached record.
    const CursorTexture sameHandle = {-40, 8};
    const float nudged = 0.5f + 1e-7f;
    // Floats near 0.5 are about 6e-8 apart, so adding 1e-7 gives a different value. Without this
    // check the reuse below might only prove that equal hotspots match.
    ASSERT_NE(0.5f, nudged);
    CursorManager::SetCursor(&sameHandle, nudged, 0.25f, 0);
    ExpectCursor(CursorManager::GetCurrentCursor(), -22, 0.5f, 0.25f);

    // Half a pixel off replaces it.
    CursorManager::SetCursor(&sameHandle, 1.0f, 0.25f, 0);
    ExpectCursor(CursorManager::GetCurrentCursor(), -40, 1.0f, 0.25f);
    EXPECT_EQ(1, CursorManager::GetCachedCursorCount());
    // Only y differs this time, 0.25 against 0.75, and that is enough to replace the record.
    CursorManager::SetCursor(&hand, 1.0f, 0.75f, 0);
    ExpectCursor(CursorManager::GetCurrentCursor(), -22, 1.0f, 0.75f);

    const CursorTexture other = {-50, 9};
    CursorManager::SetCursor(&other, 0.0f, 0.0f, 2);
    EXPECT_EQ(2, CursorManager::GetCachedCursorCount());

    CursorManager::Cleanup();
    EXPECT_EQ(0, CursorManager::GetCachedCursorCount());
}
} // namespace
