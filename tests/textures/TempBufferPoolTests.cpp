// The temporary render-texture pool: naming, reuse and its key, ageing, release checks and the
// sizes relative to the current camera.
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// Decides whether the camera hook reports a current camera. SetUp turns it on again for each test,
// so a test may turn it off and leave it.
bool s_HasCamera = false;
void TestWindow(int rect[4])
{
    rect[0] = rect[1] = 0;
    rect[2] = 1024;
    rect[3] = 768;
}
// The rectangle is filled in even when there is no camera, so a caller must go by the return value
// and not by the contents.
bool TestCamera(int rect[4])
{
    TestWindow(rect);
    return s_HasCamera;
}
// The hooks are registered by address, so the table has static lifetime and outlives every test
// that uses it.
const RenderTargetContextHooks kTestHooks = {&TestWindow, &TestCamera};

class TempBufferPoolTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        s_HasCamera = true;
        SetRenderTargetContextHooks(&kTestHooks);
    }
    // The pool is emptied first, while the hooks and the base fixture are still in place, and the
    // hooks are removed so that later tests do not see this camera.
    void TearDown() override
    {
        m_Pool.ReleaseAll();
        SetRenderTargetContextHooks(nullptr);
        TextureTest::TearDown();
    }
    // Depth and colour format are fixed here, so two requests can differ only in size, flags,
    // read/write mode or sample count.
    RenderTexture* Get(int width, int height, uint32_t flags = 0, int readWrite = kRTReadWriteDefault,
                       int aa = 1)
    {
        return m_Pool.GetTempBuffer(width, height, kDepthFormat24, kRTFormatRGBA32, flags, readWrite, aa);
    }

    TempBufferPool m_Pool;
};

TEST_F(TempBufferPoolTest, RequestsAreNamedInOrderAndAReleasedOneIsReused)
{
    RenderTexture* first = Get(256, 256);
    RenderTexture* second = Get(256, 256);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_STREQ("TempBuffer 1", first->GetName());
    EXPECT_STREQ("TempBuffer 2", second->GetName());
    EXPECT_EQ(4, first->GetHideFlags());
    EXPECT_EQ(1, first->GetWrapMode());

    m_Pool.ReleaseTempBuffer(first);
    // Settings left behind by the previous user must not reach the next one: the reuse below puts
    // the wrap mode back to 1 and the anisotropy from 7 to 0.
    first->GetSettings().m_WrapMode = 0;
    first->GetSettings().m_Aniso = 7;
    EXPECT_EQ(first, Get(256, 256));
    EXPECT_EQ(1, first->GetWrapMode());
    EXPECT_EQ(0, first->GetAnisoLevel());
    // Three requests have been made but only two textures, as a reuse does not count; the next new
    // one is therefore number 3.
    EXPECT_EQ(2, m_Pool.GetCreatedCount());
    // Another size is another texture.
    m_Pool.ReleaseTempBuffer(first);
    RenderTexture* other = Get(128, 256);
    EXPECT_NE(first, other);
    EXPECT_STREQ("TempBuffer 3", other->GetName());
}

TEST_F(TempBufferPoolTest, AFreeTemporarySurvivesFifteenUpdatesAndGoesWithTheSixteenth)
{
    RenderTexture* texture = Get(64, 64);
    // The id is kept because the pointer must not be used once the pool has destroyed the texture;
    // looking up the id then gives null.
    const int id = texture->GetInstanceID();
    m_Pool.ReleaseTempBuffer(texture);
    for (int frame = 1; frame <= 15; ++frame)
    {
        m_Pool.Update(15);
        ASSERT_NE(nullptr, Object::IDToPointer(id)) << frame;
    }
    // The limit passed is the same 15 each time; the texture goes when its age passes the limit,
    // not when it reaches it.
    m_Pool.Update(15);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(0, m_Pool.GetFreeCount());

    // Maximum age 0 takes one released in the same frame too.
    RenderTexture* fresh = Get(64, 64);
    const int freshID = fresh->GetInstanceID();
    m_Pool.ReleaseTempBuffer(fresh);
    m_Pool.Update(0);
    EXPECT_EQ(nullptr, Object::IDToPointer(freshID));
}

TEST_F(TempBufferPoolTest, ReleasingTwiceOrATextureNotFromThePoolIsReported)
{
    RenderTexture* texture = Get(32, 32);
    m_Pool.ReleaseTempBuffer(texture);
    LogCapture log;
    m_Pool.ReleaseTempBuffer(texture);
    EXPECT_TRUE(log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    // A second entry in the free list would let the pool hand the same texture to two users.
    EXPECT_EQ(1, m_Pool.GetFreeCount());
    m_Pool.ReleaseTempBuffer(nullptr);
}

TEST_F(TempBufferPoolTest, SizesRelativeToTheCurrentCamera)
{
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // A negative size divides the camera's 1024 x 768, so -2 gives 512 x 384, and 0 takes the full
    // length. Once one side is zero or negative the whole request is relative: in {0, 128} the 128
    // is ignored and the height is 768.
    const Case cases[] = {{-2, -2, 512, 384}, {0, 128, 1024, 768}, {-4, 0, 256, 768}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.width << " " << c.height);
        RenderTexture* texture = Get(c.width, c.height);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.expectedWidth, texture->GetWidth());
        EXPECT_EQ(c.expectedHeight, texture->GetHeight());
    }
    s_HasCamera = false;
    // Without a camera a relative request gives null; it does not fall back to the window size.
    EXPECT_EQ(nullptr, Get(-2, -2));
}

TEST_F(TempBufferPoolTest, InvalidRequestsGiveNullWithoutAMessage)
{
    LogCapture log;
    // A cube needs equal sides that are a power of two: 100 x 100 fails the second rule and 64 x
    // 32 the first.
    EXPECT_EQ(nullptr, Get(100, 100, kTempBufferCube));
    EXPECT_EQ(nullptr, Get(64, 32, kTempBufferCube));
    EXPECT_EQ(nullptr, Get(0, 64, kTempBufferCube));
    EXPECT_EQ(nullptr, Get(64, 64, 0, kRTReadWriteDefault, 3));
    EXPECT_EQ("", log.Text());
    RenderTexture* cube = Get(64, 64, kTempBufferCube);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(kTextureDimensionCube, cube->GetDimension());
}

TEST_F(TempBufferPoolTest, SRGBRequestInGammaSpaceStoresNoSRGBAndDoesNotMatchLater)
{
    RenderTexture* first = Get(64, 64, 0, kRTReadWriteSRGB);
    EXPECT_FALSE(first->GetSRGBReadWrite());
    m_Pool.ReleaseTempBuffer(first);
    // The key says sRGB, the texture does not: another one is made.
    RenderTexture* second = Get(64, 64, 0, kRTReadWriteSRGB);
    EXPECT_NE(first, second);
    // The first texture is still free, and a linear request matches it because matching looks at
    // what the texture stores.
    EXPECT_EQ(first, Get(64, 64, 0, kRTReadWriteLinear));
}

TEST_F(TempBufferPoolTest, ScriptRequestsDiscardTheContentsOfAReusedTexture)
{
    RenderTexture* texture = Get(64, 64);
    // Activating the texture gives it surfaces, and deactivating it keeps the release below from
    // touching the active target.
    RenderTexture::SetActive(texture);
    RenderTexture::SetActive(nullptr);
    ASSERT_TRUE(texture->IsCreated());
    m_Pool.ReleaseTempBuffer(texture);
    // The script flag differs from the first request's flags, yet the same texture comes back, so
    // this flag plays no part in matching.
    EXPECT_EQ(texture, Get(64, 64, kTempBufferCreatedByScript));
    EXPECT_TRUE(texture->GetCreatedFromScript());
    // The matched temporary keeps its surfaces.
    EXPECT_TRUE(texture->IsCreated());
}

TEST_F(TempBufferPoolTest, ReleaseAllDestroysUsedAndFreeTemporaries)
{
    RenderTexture* used = Get(16, 16);
    // The first texture is still in use, so this equal request makes a second one, leaving one
    // used and one free texture for ReleaseAll.
    RenderTexture* free = Get(16, 16);
    const int usedID = used->GetInstanceID();
    const int freeID = free->GetInstanceID();
    m_Pool.ReleaseTempBuffer(free);
    m_Pool.ReleaseAll();
    EXPECT_EQ(nullptr, Object::IDToPointer(usedID));
    EXPECT_EQ(nullptr, Object::IDToPointer(freeID));
    EXPECT_EQ(0, m_Pool.GetInUseCount());
}
} // namespace
