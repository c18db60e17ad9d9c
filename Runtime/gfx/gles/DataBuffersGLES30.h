#pragma once
// GL buffer objects of the OpenGL ES 3.0 device. A DataBufferGLES30 wraps one GL buffer; released
// buffers go back to a process-wide pool keyed by kind and size, so that the per-frame data of
// dynamic geometry and GPU skinning reuses buffers instead of creating new ones. The constant-buffer
// cache holds the uniform buffers that GLSL ES 3.00 programs declare as uniform blocks, with a CPU
// copy of each so that unchanged data is not uploaded again. Main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Host/gl/GLDispatch.h"

class DataBufferPoolGLES30;

enum DataBufferKindGLES30
{
    kDataBufferStaticVertex = 0,
    kDataBufferDynamicVertex = 1,
    kDataBufferTransformFeedback = 2,
    kDataBufferStaticIndex = 3,
    kDataBufferDynamicIndex = 4,
    kDataBufferStaticUniform = 5,
    kDataBufferDynamicUniform = 6,
    kDataBufferKindCount = 7,
};

class DataBufferGLES30
{
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    // Generates the GL name at once; storage comes with the first upload, allocation or map. A
    // kind outside 0..6 is reported and gives a dynamic copy-write buffer.
    DataBufferGLES30(DataBufferPoolGLES30& pool, int size, int kind);
    // Deletes the GL name unless it was forgotten.
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    // Hands the buffer back to its pool; the caller must not touch it afterwards.
    void Release();

    void Allocate(int size);
    // Allocates when there is no storage yet or the request is larger than it.
    void EnsureSize(int size);
    // New storage of size bytes (data may be null).
    void Upload(int size, const void* data);
    void UploadSubData(int offset, int size, const void* data);
    // Null when the driver refuses the mapping.
    void* Map(int offset, int size, GLbitfield access);
    void FlushMappedRange(int offset, int size);
    void Unmap();

    void MarkUpdated();
    // A draw read the buffer in this frame.
    void MarkUsed();
    // The GPU may still read it: a draw used it in this frame or the one before.
    bool IsInUse() const;
    // After a context change: the name died with the old context.
    void ForgetGLName();

    GLuint GetGLName() const { return m_GLBuffer; }
    int GetSize() const { return m_Size; }
    int GetKind() const { return m_Kind; }
    GLenum GetTarget() const { return m_Target; }
    GLenum GetUsage() const { return m_Usage; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetAllocatedFrame() const { return m_AllocatedFrame; }
    uint32_t GetUpdatedFrame() const { return m_UpdatedFrame; }
    uint32_t GetUsedFrame() const { return m_UsedFrame; }

private:
    void RecordAllocation(int size);

    DataBufferPoolGLES30* m_Pool; // its frame counter dates the buffer's events
    GLuint m_GLBuffer;            // 0 after the context was lost
    int32_t m_Size;               // bytes of the current GL storage
    int32_t m_Kind;
    GLenum m_Target;
    GLenum m_Usage;
    bool m_Allocated;
    uint32_t m_AllocatedFrame;
    uint32_t m_UpdatedFrame;
    uint32_t m_UsedFrame;
};

class DataBufferPoolGLES30
{
public:
    enum
    {
        // A free buffer is pruned when its idle frames plus min(size / 6000, 50) reach this.
        kPruneAge = 59,
        kPruneInterval = 10,
    };

    DataBufferPoolGLES30() : m_Frame(0) {}
    DataBufferPoolGLES30(const DataBufferPoolGLES30&) = delete;
    DataBufferPoolGLES30& operator=(const DataBufferPoolGLES30&) = delete;

    // The first free buffer of the kind that holds size bytes, unless it is twice as large or
    // more; else a new buffer without storage.
    DataBufferGLES30* AcquireBuffer(int size, int kind);
    // Called by DataBufferGLES30::Release: a buffer the GPU may still read waits in the pending
    // list, any other goes to the free map of its kind.
    void ReleaseBuffer(DataBufferGLES30* buffer);
    // End of frame: count the frame, free pending buffers the GPU is done with, and every tenth
    // frame delete free buffers idle too long.
    void AdvanceFrame();
    // The context that owned the buffers is gone: their names are forgotten and the buffers freed.
    void DestroyAll();
    // The owning context is still current: pending and free buffers are deleted with their names.
    void DeleteAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    // Free buffers of one kind (0 for a kind outside 0..6).
    size_t GetFreeCount(int kind) const;

private:
    typedef std::multimap<int32_t, DataBufferGLES30*> FreeMap;

    void InsertFree(DataBufferGLES30* buffer);
    void Prune();

    uint32_t m_Frame;
    std::vector<DataBufferGLES30*> m_Pending;
    FreeMap m_Free[kDataBufferKindCount];
};

// The process-wide pool, created on first use.
DataBufferPoolGLES30& GetDataBufferPool();

// Uniform buffers by (property name id, size).
class ConstantBufferCacheGLES30
{
public:
    enum
    {
        kMaxBindings = 16,
    };

    struct Entry
    {
        uint8_t* data; // CPU copy of the buffer's contents
        GLuint glBuffer;
        int16_t bindIndex; // -1 when the current program does not use it
        uint8_t dirty;
    };

    ConstantBufferCacheGLES30();
    // Frees everything (Clear).
    ~ConstantBufferCacheGLES30();
    ConstantBufferCacheGLES30(const ConstantBufferCacheGLES30&) = delete;
    ConstantBufferCacheGLES30& operator=(const ConstantBufferCacheGLES30&) = delete;

    // Makes the uniform buffer of the name and size once; a second call does nothing.
    void Create(int nameID, int size);
    // Position of the entry, or -1. A bind index of 0 or more is stored in the entry.
    int Find(int nameID, int bindIndex, int size);
    // Every entry unbound (before a fixed-function program is applied).
    void ResetBindings();
    // Copies size bytes into the entry's CPU copy at offset; marks it dirty when they differ.
    void SetData(int position, int offset, const void* data, int size);
    // Uploads dirty copies and binds every entry the current program uses.
    void Commit();
    // Frees the copies, deletes the GL buffers and empties the cache.
    void Clear();
    // As Clear, but the GL names died with the old context and are not deleted.
    void Forget();

    static uint32_t MakeKey(int nameID, int size);
    static int SizeOfKey(uint32_t key) { return int(key >> 16); }

    size_t GetCount() const { return m_Keys.size(); }
    uint32_t GetKey(int position) const { return m_Keys[position]; }
    const Entry& GetEntry(int position) const { return m_Entries[position]; }
    GLuint GetBoundBuffer(int index) const { return m_BoundBuffers[index]; }

private:
    void Release(bool deleteGLBuffers);

    std::vector<uint32_t> m_Keys; // name id in the low 16 bits, size in bytes in the high 16
    std::vector<Entry> m_Entries; // parallel to m_Keys
    GLuint m_BoundBuffers[kMaxBindings];
};

// What the ES 3.0 device keeps of its buffers. On destruction the context is still current, so the
// pool's waiting and free buffers, which belong to it, are deleted with the device.
struct DataBufferStateGLES30
{
    DataBufferStateGLES30() {}
    ~DataBufferStateGLES30();
    DataBufferStateGLES30(const DataBufferStateGLES30&) = delete;
    DataBufferStateGLES30& operator=(const DataBufferStateGLES30&) = delete;

    ConstantBufferCacheGLES30 constantBuffers;
};
