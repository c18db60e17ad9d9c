#pragma once
// The temporary render-texture pool: cameras, image effects, shadow and depth passes and scripts
// take render textures for a frame or two and give them back. A released texture waits in a free
// list, serves the next request with the same size and options, and is destroyed once nobody
// asked for it for a number of frames. Main thread only.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

class MemoryPool;
class RenderTexture;

enum TempBufferFlags
{
    kTempBufferCube = 1 << 0,
    kTempBufferCreatedByScript = 1 << 1,
    kTempBufferDepthOption = 1 << 2,
};

enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

class TempBufferPool
{
public:
    TempBufferPool();
    ~TempBufferPool();
    TempBufferPool(const TempBufferPool&) = delete;
    TempBufferPool& operator=(const TempBufferPool&) = delete;

    // A width or height below 1 is relative to the current camera: 0 takes its size, -n its size
    // divided by n. Null, silently, for requests that cannot be met.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                 int readWrite, int antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame counter and destroys free temporaries older than maximumAge frames.
    void Update(int maximumAge);
    // Destroys every temporary, in use or free.
    void ReleaseAll();
    // Destroys the free temporaries; those in use stay.
    void ReleaseUnused();

    int GetCreatedCount() const { return m_CreatedCount; }
    int GetFreeCount() const;
    int GetInUseCount() const { return int(m_InUse.Size()); }

private:
    struct FreeEntry
    {
        FreeEntry* prev;
        FreeEntry* next;
        uint32_t frameStamp;
        int32_t instanceID;
    };

    FreeEntry* NewEntry();
    void Unlink(FreeEntry* entry);
    void AddInUse(int instanceID);
    bool RemoveInUse(int instanceID);

    FreeEntry* m_FreeHead;
    FreeEntry* m_FreeTail;
    MemoryPool* m_EntryPool;
    // Sorted instance ids of the textures handed out; no allocation per request once it has grown.
    DynamicArray<int32_t> m_InUse;
    int32_t m_CreatedCount;
    int32_t m_FrameCounter;
};

// The process-wide pool: made by CreateTempBufferPool at engine start-up and freed by
// DestroyTempBufferPool at shut-down. GetTempBufferPool makes it on first use when start-up has
// not.
TempBufferPool& GetTempBufferPool();
// The pool's free temporaries go (after a level load, at shut-down); nothing without a pool.
void ReleaseUnusedTempBuffers();
void CreateTempBufferPool();
void DestroyTempBufferPool();
