// The ES 3.0 data buffers: the pool's reuse, in-use and pruning rules, buffer uploads, the
// constant-buffer cache, and the device's end-of-frame and reload steps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/core/memory/ExternalAllocations.h"
#include "Runtime/gfx/gles/DataBuffersGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"

namespace
{
class DataBufferTest : public GLESDeviceTest
{
protected:
    // A buffer of the pool, released right away so that it waits in the free map.
    DataBufferGLES30* MakeFree(DataBufferPoolGLES30& pool, int size, int kind = kDataBufferDynamicVertex)
    {
        // The buffer is never marked as used, so Release puts it straight into the free map. The
        // returned pointer stays usable because the pool keeps the object, and the tests compare
        // it with what AcquireBuffer hands out.
        DataBufferGLES30* buffer = new DataBufferGLES30(pool, size, kind);
        buffer->Release();
        return buffer;
    }

    void Advance(DataBufferPoolGLES30& pool, int frames)
    {
        for (int i = 0; i < frames; ++i)
            pool.AdvanceFrame();
    }
};

TEST_P(DataBufferTest, AcquireReusesOnlyBuffersLessThanTwiceTheRequest)
{
    {
        DataBufferPoolGLES30 pool;
        // The limit is exclusive: for a request of 1000, a free buffer of 1999 bytes is accepted
        // and the one of 2000 in the next block is not.
        DataBufferGLES30* fits = MakeFree(pool, 1999);
        EXPECT_EQ(fits, pool.AcquireBuffer(1000, kDataBufferDynamicVertex));
        EXPECT_EQ(0u, pool.GetFreeCount(kDataBufferDynamicVertex));
        fits->Release();
        DataBufferGLES30* index = pool.AcquireBuffer(1000, kDataBufferStaticIndex);
        EXPECT_NE(fits, index) << "kinds keep separate maps";
        // An acquired buffer belongs to the caller, who either releases it to the pool or deletes
        // it. DeleteAll then takes care of those waiting in the pool.
        delete index;
        pool.DeleteAll();
    }
    {
        DataBufferPoolGLES30 pool;
        DataBufferGLES30* tooLarge = MakeFree(pool, 2000);
        DataBufferGLES30* fresh = pool.AcquireBuffer(1000, kDataBufferDynamicVertex);
        EXPECT_NE(tooLarge, fresh);
        EXPECT_EQ(1000, fresh->GetSize());
        EXPECT_FALSE(fresh->IsAllocated()) << "a new buffer has no storage yet";
        EXPECT_EQ(1u, pool.GetFreeCount(kDataBufferDynamicVertex));
        delete fresh;
        pool.DeleteAll();
    }
    {
        // The smallest free buffer that holds the request is taken.
        DataBufferPoolGLES30 pool;
        // One byte too small for the request, so it must be passed over even though it is the
        // nearest in size. Both 1200 and 1500 lie under the limit of 2000, and the smaller one
        // wins.
        MakeFree(pool, 999);
        DataBufferGLES30* best = MakeFree(pool, 1200);
        MakeFree(pool, 1500);
        EXPECT_EQ(best, pool.AcquireBuffer(1000, kDataBufferDynamicVertex));
        delete best;
        pool.DeleteAll();
    }
}

TEST_P(DataBufferTest, BufferDrawnThisFrameWaitsTwoFramesBeforeReuse)
{
    DataBufferPoolGLES30 pool;
    DataBufferGLES30* buffer = pool.AcquireBuffer(256, kDataBufferDynamicIndex);
    // Marking ties the buffer to the current frame, 0. Release then has to park it as pending
    // instead of free, because handing it out again could overwrite data the GPU is still reading.
    buffer->MarkUsed();
    EXPECT_TRUE(buffer->IsInUse());
    buffer->Release();
    EXPECT_EQ(1u, pool.GetPendingCount());
    DataBufferGLES30* other = pool.AcquireBuffer(256, kDataBufferDynamicIndex);
    EXPECT_NE(buffer, other);
    delete other;

    pool.AdvanceFrame();
    EXPECT_EQ(1u, pool.GetPendingCount()) << "drawn in the last frame: the GPU may still read it";
    // At frame 2 the last use is two frames back, so the buffer moves from the pending list to the
    // free map and the next request of its size gets it.
    pool.AdvanceFrame();
    EXPECT_EQ(0u, pool.GetPendingCount());
    EXPECT_EQ(1u, pool.GetFreeCount(kDataBufferDynamicIndex));
    EXPECT_EQ(buffer, pool.AcquireBuffer(256, kDataBufferDynamicIndex));
    delete buffer;
    pool.DeleteAll();
}

TEST_P(DataBufferTest, IdleFreeBuffersArePrunedSoonerTheLargerTheyAre)
{
    DataBufferPoolGLES30 pool;
    pool.AdvanceFrame(); // frame 1
    DataBufferGLES30* large = pool.AcquireBuffer(300000, kDataBufferStaticVertex);
    DataBufferGLES30* small = pool.AcquireBuffer(100, kDataBufferStaticVertex);
    // Both buffers are last used in frame 1, and their idle time counts from there. Only their
    // sizes differ, so any difference in when they are pruned comes from the size.
    large->MarkUsed();
    small->MarkUsed();
    large->Release();
    small->Release();

    Advance(pool, 8); // frame 9: no prune yet
    EXPECT_EQ(2u, pool.GetFreeCount(kDataBufferStaticVertex));
    {
        GLCallRecorder recorder;
        pool.AdvanceFrame(); // frame 10: 9 idle frames + 50 reaches 59
        EXPECT_EQ(1, recorder.Count("glDeleteBuffers"));
    }
    ASSERT_EQ(1u, pool.GetFreeCount(kDataBufferStaticVertex));
    EXPECT_EQ(small, pool.AcquireBuffer(100, kDataBufferStaticVertex));
    // Taking the buffer and giving it back without MarkUsed does not restart its idle time. It
    // still counts from frame 1, which is why frame 50 means 49 idle frames below.
    small->Release();

    Advance(pool, 40); // frame 50: 49 idle frames
    EXPECT_EQ(1u, pool.GetFreeCount(kDataBufferStaticVertex));
    Advance(pool, 10); // frame 60: 59 idle frames
    EXPECT_EQ(0u, pool.GetFreeCount(kDataBufferStaticVertex));
}

TEST_P(DataBufferTest, UploadsRecordStorageAndItsMemory)
{
    DataBufferPoolGLES30 pool;
    // Moving to frame 3 first lets the recorded allocation frame be told apart from a counter that
    // was never set.
    Advance(pool, 3);
    DataBufferGLES30* buffer = pool.AcquireBuffer(16, kDataBufferStaticUniform);
    EXPECT_EQ(static_cast<GLenum>(GL_UNIFORM_BUFFER), buffer->GetTarget());
    EXPECT_EQ(static_cast<GLenum>(GL_STATIC_DRAW), buffer->GetUsage());
    // Other objects may have registered memory already, so the checks below compare against this
    // starting value instead of zero.
    const size_t before = GetRegisteredExternalMemory();
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    {
        // An update of the whole buffer before any storage exists becomes one upload.
        GLCallRecorder recorder;
        buffer->UploadSubData(0, 16, values);
        EXPECT_EQ(1, recorder.Count("glBufferData"));
        EXPECT_EQ(0, recorder.Count("glBufferSubData"));
    }
    EXPECT_TRUE(buffer->IsAllocated());
    EXPECT_EQ(3u, buffer->GetAllocatedFrame());
    EXPECT_EQ(before + 16, GetRegisteredExternalMemory());

    pool.AdvanceFrame();
    const float tail[2] = {7.0f, 8.0f};
    // Bytes 8 to 15 hold the third and fourth floats, so the mapped contents must read 1, 2, 7, 8.
    // The frame has advanced to 4, which shows that a partial update is stamped as well.
    buffer->UploadSubData(8, 8, tail);
    EXPECT_EQ(4u, buffer->GetUpdatedFrame());
    const float* mapped = static_cast<const float*>(buffer->Map(0, 16, GL_MAP_READ_BIT));
    ASSERT_NE(nullptr, mapped);
    EXPECT_EQ(1.0f, mapped[0]);
    EXPECT_EQ(2.0f, mapped[1]);
    EXPECT_EQ(7.0f, mapped[2]);
    EXPECT_EQ(8.0f, mapped[3]);
    buffer->Unmap();

    {
        LogCapture log;
        GLCallRecorder recorder;
        // The range ends at 12 + 8 = 20, past the 16 bytes of storage, so it must be stopped
        // before it reaches GL.
        buffer->UploadSubData(12, 8, tail);
        EXPECT_EQ(0, recorder.Count("glBufferSubData")) << "a range past the storage is refused";
        EXPECT_TRUE(log.Contains("outside the buffer's storage")) << log.Text();
    }

    buffer->EnsureSize(16);
    EXPECT_EQ(16, buffer->GetSize()) << "large enough: no new storage";
    // Growing replaces the 16 registered bytes with 64. Adding the new size without removing the
    // old one would give 80 above the start.
    buffer->EnsureSize(64);
    EXPECT_EQ(64, buffer->GetSize());
    EXPECT_EQ(before + 64, GetRegisteredExternalMemory()) << "the memory is registered again, not twice";
    delete buffer;
    EXPECT_EQ(before, GetRegisteredExternalMemory());
}

TEST_P(DataBufferTest, KindOutsideTheTablesGivesADynamicCopyWriteBuffer)
{
    DataBufferPoolGLES30 pool;
    LogCapture log;
    // Target and usage are looked up separately, so one bad kind logs two errors and each lookup
    // falls back to its own default.
    DataBufferGLES30* buffer = pool.AcquireBuffer(32, 7);
    EXPECT_TRUE(log.Contains("ERROR: Invalid DataBufferGLES30 binding: 7")) << log.Text();
    EXPECT_TRUE(log.Contains("ERROR: Invalid DataBufferGLES30 usage: 7")) << log.Text();
    EXPECT_EQ(static_cast<GLenum>(GL_COPY_WRITE_BUFFER), buffer->GetTarget());
    EXPECT_EQ(static_cast<GLenum>(GL_DYNAMIC_DRAW), buffer->GetUsage());
    // A null pointer gives the buffer storage with undefined contents, which is enough to show
    // that the fallback target works.
    buffer->Upload(32, nullptr);
    EXPECT_TRUE(buffer->IsAllocated());
    buffer->Release(); // has no map to wait in: deleted
    EXPECT_EQ(0u, pool.GetPendingCount());
    EXPECT_EQ(0u, pool.GetFreeCount(7));
}

TEST_P(DataBufferTest, DestroyAllForgetsNamesOfTheLostContext)
{
    DataBufferPoolGLES30 pool;
    // One buffer is pending and another is free, so DestroyAll has to empty both places. After a
    // context loss the old names may already stand for new objects, so deleting them could destroy
    // something unrelated.
    DataBufferGLES30* pending = pool.AcquireBuffer(64, kDataBufferDynamicVertex);
    pending->MarkUsed();
    pending->Release();
    MakeFree(pool, 128, kDataBufferStaticIndex);
    GLCallRecorder recorder;
    pool.DestroyAll();
    EXPECT_EQ(0, recorder.Count("glDeleteBuffers"));
    EXPECT_EQ(0u, pool.GetPendingCount());
    EXPECT_EQ(0u, pool.GetFreeCount(kDataBufferStaticIndex));
}

// Arguments of the uniform-buffer calls of a commit.
struct UniformBufferCapture
{
    // The hooks capture this, so the object must stay where it was built and must not be copied
    // while they are installed.
    explicit UniformBufferCapture(GLCallRecorder& recorder)
        : data(recorder, [this](GLenum, GLsizeiptr size, const void*, GLenum) { uploads.push_back(size); }),
          base(recorder, [this](GLenum, GLuint index, GLuint) { bases.push_back(index); })
    {
    }

    // The vectors are declared before the hooks on purpose: members are destroyed in reverse
    // order, so the vectors outlive the lambdas that push into them.
    std::vector<GLsizeiptr> uploads;
    std::vector<GLuint> bases;
    GLCallHook<&GLDispatch::BufferData> data;
    GLCallHook<&GLDispatch::BindBufferBase> base;
};

TEST_P(DataBufferTest, ConstantBuffersUploadOnlyChangedContents)
{
    GfxDeviceGLES30* device = static_cast<GfxDeviceGLES30*>(m_Device);
    ConstantBufferCacheGLES30& cache = device->GetConstantBufferCache();
    device->CreateConstantBuffer(12, 48);
    device->CreateConstantBuffer(12, 48);
    device->CreateConstantBuffer(12, 64); // another size is another buffer
    ASSERT_EQ(2u, cache.GetCount());
    // The key packs the id into the low bits and the size above bit 16, here 48 * 65536 + 12 =
    // 3145740. This is why the same id with size 64 became an entry of its own.
    EXPECT_EQ(12u | (48u << 16), cache.GetKey(0));
    EXPECT_EQ(-1, cache.Find(13, -1, 48));

    // Find does more than look up: it also stores the given bind index in the entry. The 64-byte
    // buffer is never looked up with one, so Commit uploads it without binding it.
    const int position = cache.Find(12, 3, 48);
    ASSERT_EQ(0, position);
    EXPECT_EQ(3, cache.GetEntry(position).bindIndex);
    {
        GLCallRecorder recorder;
        UniformBufferCapture capture(recorder);
        cache.Commit(); // new buffers start dirty
        EXPECT_EQ((std::vector<GLsizeiptr>{48, 64}), capture.uploads);
        EXPECT_EQ(std::vector<GLuint>{3}, capture.bases) << "only the bound entry";
    }
    EXPECT_EQ(cache.GetEntry(position).glBuffer, cache.GetBoundBuffer(3));

    const float zero = 0.0f;
    const float same[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // A new entry holds zeros, and SetData compares before it writes. Writing zeros over zeros
    // therefore leaves the entry clean, and the next Commit has nothing to upload.
    cache.SetData(position, 8, &zero, 4);
    cache.SetData(position, 16, same, 16);
    EXPECT_EQ(0, cache.GetEntry(position).dirty);
    {
        GLCallRecorder recorder;
        UniformBufferCapture capture(recorder);
        cache.Commit();
        EXPECT_TRUE(capture.uploads.empty());
    }

    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // This write ends exactly at byte 48 and is accepted. The one at offset 40 would end at 56 and
    // is refused with an error.
    cache.SetData(position, 32, value, 16);
    EXPECT_EQ(1, cache.GetEntry(position).dirty);
    {
        LogCapture log;
        cache.SetData(position, 40, value, 16);
        EXPECT_TRUE(log.Contains("Constant buffer write outside the buffer")) << log.Text();
    }
    // The reset drops the slot but keeps the changed contents, so Commit still uploads the 48
    // bytes while binding nothing.
    cache.ResetBindings();
    {
        GLCallRecorder recorder;
        UniformBufferCapture capture(recorder);
        cache.Commit();
        EXPECT_EQ(std::vector<GLsizeiptr>{48}, capture.uploads);
        EXPECT_TRUE(capture.bases.empty()) << "no program uses it after the reset";
    }
    GLint mapped[12] = {};
    GetGLDispatch().BindBuffer(GL_UNIFORM_BUFFER, cache.GetEntry(position).glBuffer);
    const void* data = GetGLDispatch().MapBufferRange(GL_UNIFORM_BUFFER, 0, 48, GL_MAP_READ_BIT);
    ASSERT_NE(nullptr, data);
    std::memcpy(mapped, data, sizeof(mapped));
    GetGLDispatch().UnmapBuffer(GL_UNIFORM_BUFFER);
    float uploaded[4];
    // Eight GLints are 32 bytes, the offset of the last accepted write, so the third float read
    // here is 3. memcpy moves the bits without reading integers through a float pointer.
    std::memcpy(uploaded, mapped + 8, sizeof(uploaded));
    EXPECT_EQ(3.0f, uploaded[2]);

    cache.Clear();
    EXPECT_EQ(0u, cache.GetCount());
    EXPECT_EQ(0u, cache.GetBoundBuffer(3));
}

TEST_P(DataBufferTest, DeviceAdvancesThePoolAtEndOfFrameAndEmptiesItOnReload)
{
    GfxDeviceGLES30* device = static_cast<GfxDeviceGLES30*>(m_Device);
    DataBufferPoolGLES30& pool = GetDataBufferPool();
    // Only the step from this value is checked, so the test does not depend on how many frames the
    // pool has already counted.
    const uint32_t frame = pool.GetFrame();
    device->BeginFrame();
    device->EndFrame();
    EXPECT_EQ(frame + 1, pool.GetFrame());

    DataBufferGLES30* buffer = pool.AcquireBuffer(512, kDataBufferDynamicVertex);
    buffer->Release();
    device->CreateConstantBuffer(5, 16);
    {
        GLCallRecorder recorder;
        LogCapture quiet;
        device->ReloadGraphicsResources();
        EXPECT_EQ(0, recorder.Count("glDeleteBuffers")) << "the names belong to the lost context";
    }
    EXPECT_EQ(0u, pool.GetFreeCount(kDataBufferDynamicVertex));
    EXPECT_EQ(0u, device->GetConstantBufferCache().GetCount());
    device->CreateConstantBuffer(5, 16);
    EXPECT_EQ(1u, device->GetConstantBufferCache().GetCount()) << "reloaded programs create theirs again";

    // Destroying the device deletes what still waits in the pool, while its context lives.
    DataBufferGLES30* pooled = pool.AcquireBuffer(64, kDataBufferStaticVertex);
    // GL reports a name as a buffer only once it has been bound, so the upload is needed for the
    // IsBuffer check below to hold.
    pooled->Upload(64, nullptr);
    const GLuint pooledName = pooled->GetGLName();
    pooled->Release();
    // Both names are read while their owners exist, because the entry and the pooled buffer are
    // gone once the device is deleted.
    const GLuint constantName = device->GetConstantBufferCache().GetEntry(0).glBuffer;
    GLDispatch& gl = GetGLDispatch();
    ASSERT_TRUE(gl.IsBuffer(pooledName));
    ASSERT_TRUE(gl.IsBuffer(constantName));
    delete m_Device;
    // Clearing the member and the global device keeps later code from reaching the deleted object
    // through either of them.
    m_Device = nullptr;
    SetGfxDevice(nullptr);
    EXPECT_FALSE(gl.IsBuffer(pooledName));
    EXPECT_FALSE(gl.IsBuffer(constantName));
    EXPECT_EQ(0u, pool.GetFreeCount(kDataBufferStaticVertex));
}

// The tests cast m_Device to GfxDeviceGLES30 without a check, so they run only for level 3.
INSTANTIATE_TEST_SUITE_P(Level3, DataBufferTest, ::testing::Values(3), APILevelName());
} // namespace
