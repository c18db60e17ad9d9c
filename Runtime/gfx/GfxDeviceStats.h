#pragma once
// What the device draws in a frame: counters the draws add to, and the frame timer.
#include <cstdint>

class GfxDeviceStats
{
public:
    // The counters, cleared together by ResetFrameStats and copied by SaveStats/RestoreStats.
    struct Counters
    {
        int32_t reserved;
        int32_t vertexBufferUploads;
        int32_t vertexBufferUploadBytes;
        int32_t indexBufferUploads;
        int32_t indexBufferUploadBytes;
        int32_t drawCalls;
        int32_t primitives;
        int32_t primitivesTotal;
        int32_t vertices;
        int32_t batches;
        int32_t batchedDrawCalls;
        int32_t batchedPrimitives;
        int32_t batchedVertices;
        int32_t renderTargetChanges; // SetRenderTargets calls that changed the targets
        uint64_t drawTicks;          // machine-clock ticks spent inside GL draw calls
        uint64_t batchingTicks;      // ticks from a batch's start to the end of its draw
        // Render-loop counters: 8 bytes of their own, three counts (the first grows by the
        // entries a render loop sorts for drawing) and the ticks spent in camera clears.
        uint64_t renderLoopReserved;
        int32_t renderLoopSortedEntries;
        int32_t renderLoopCounter1;
        int32_t renderLoopCounter2;
        uint64_t clearTicks;
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() {}

    void ResetCounters();
    // Copies the counters and the frame time, not the running timer.
    void CopyCountersFrom(const GfxDeviceStats& other);

    void BeginFrameTiming(double now);
    void EndFrameTiming(double now);

    // A draw of `count` indices or vertices in the given topology.
    void AddDrawCall(int topology, int count, int vertexCount, uint64_t ticks);
    void AddBatch(int batchedPrimitives, int batchedVertices, int batchedDrawCalls, uint64_t ticks);

    Counters counters;
    double frameStartTime; // seconds, at BeginFrameStats
    float frameTime;       // seconds accumulated between BeginFrameStats and EndFrameStats
    bool timing;
};

// Primitives drawn by `count` indices or vertices of a topology; never negative, so a strip
// with fewer than three indices or a line strip with none counts nothing.
int GetPrimitiveCount(int count, int topology);
