// The graphics settings' serialized list and their ownership of the render manager.
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/camera/CameraTestSupport.h"

namespace
{
// An empty list is written as its count alone, so four zero bytes are the whole output. The copy
// is filled beforehand, which makes the read prove that it replaces the old list.
TEST_F(CameraTest, AnEmptyShaderListWritesACountOfZeroAndReadsBackEmpty)
{
    GraphicsSettings* source =
        static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::GetClassIDStatic()));
    GraphicsSettings* copy =
        static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::GetClassIDStatic()));
    // Two default entries go in first: a read that kept the old list when the count is zero would
    // leave them and fail the last check.
    std::vector<PPtr<Shader>> stale(2);
    copy->SetAlwaysIncludedShaders(stale);
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    ASSERT_EQ(4u, bytes.Size());
    // The OR is zero only when all four bytes are zero, whatever the byte order.
    EXPECT_EQ(0, bytes[0] | bytes[1] | bytes[2] | bytes[3]);
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    copy->TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
    EXPECT_TRUE(copy->GetAlwaysIncludedShaders().empty());
    DestroyObjectChecked(source);
    DestroyObjectChecked(copy);
}

// The class is already started when the test begins, as the first check shows, so clean-up is
// called before start-up.
TEST_F(CameraTest, TheClassStartUpOwnsTheRenderManagerAndTheCameraSlot)
{
    EXPECT_EQ(&GetCameraFrameRendering(), &GetFrameRendering());
    GraphicsSettings::CleanupClass();
    EXPECT_EQ(nullptr, GetRenderManager());
    EXPECT_NE(&GetCameraFrameRendering(), &GetFrameRendering());
    int window[4] = {1, 1, 1, 1};
    // With no render manager the hook has to answer false, since there is no current camera to
    // ask.
    EXPECT_FALSE(GetRenderTargetContextHooks().getCurrentCameraPixelRect(window));

    GraphicsSettings::InitializeClass();
    ASSERT_NE(nullptr, GetRenderManager());
    EXPECT_EQ(&GetCameraFrameRendering(), &GetFrameRendering());
    // The render targets see the render manager's window and its current camera.
    GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 320.0F, 200.0F));
    GetRenderTargetContextHooks().getWindowRect(window);
    EXPECT_EQ(320, window[2]);
    EXPECT_EQ(200, window[3]);
    Camera* camera = NewCamera();
    camera->SetNormalizedViewportRect(Rectf(0.5F, 0.0F, 0.5F, 1.0F));
    GetRenderManager()->SetCurrentCamera(camera);
    ASSERT_TRUE(GetRenderTargetContextHooks().getCurrentCameraPixelRect(window));
    // A viewport starting at 0.5 and 0.5 wide, in a window of 320, gives x = 160 and width = 160.
    EXPECT_EQ(160, window[0]);
    EXPECT_EQ(160, window[2]);
}
} // namespace
