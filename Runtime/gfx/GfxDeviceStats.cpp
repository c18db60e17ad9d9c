/*
 * Gathers per-frame drawing statistics and converts index or vertex counts into primitive counts.
 * Single draws and batches add to separate counters in one shared block that is cleared and copied
 * as a whole. The frame timer is kept apart from that block, so clearing the counters leaves the
 * accumulated time alone.
 */
#include "Runtime/gfx/GfxDeviceStats.h"

#include <cstring>

#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

GfxDeviceStats::GfxDeviceStats() : frameStartTime(0.0), frameTime(0.0f), timing(false)
{
    ResetCounters();
}

VELTO_FRAME_CODE void GfxDeviceStats::ResetCounters()
{
    // Zeroing raw bytes works because Counters holds nothing but integers.
    std::memset(&counters, 0, sizeof(counters));
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& other)
{
    counters = other.counters;
    frameTime = other.frameTime;
}

void GfxDeviceStats::BeginFrameTiming(double now)
{
    timing = true;
    frameStartTime = now;
}

void GfxDeviceStats::EndFrameTiming(double now)
{
    // Without a matching begin there is no start time; adding "now" would count the whole uptime.
    if (!timing)
        return;
    timing = false;
    // Time is added, not replaced, so several begin and end pairs sum up: 4 ms and 3 ms give 7 ms.
    frameTime = (float)((double)frameTime + (now - frameStartTime));
}

void GfxDeviceStats::AddDrawCall(int topology, int count, int vertexCount, uint64_t ticks)
{
    const int primitives = GetPrimitiveCount(count, topology);
    counters.drawCalls += 1;
    counters.primitives += primitives;
    counters.primitivesTotal += primitives;
    counters.vertices += vertexCount;
    counters.drawTicks += ticks;
}

void GfxDeviceStats::AddBatch(int batchedPrimitives, int batchedVertices, int batchedDrawCalls,
                              uint64_t ticks)
{
    counters.batches += 1;
    counters.batchedDrawCalls += batchedDrawCalls;
    counters.batchedPrimitives += batchedPrimitives;
    counters.batchedVertices += batchedVertices;
    counters.batchingTicks += ticks;
}

int GetPrimitiveCount(int count, int topology)
{
    if (count <= 0)
        return 0;
    int primitives;
    switch (topology)
    {
    case kPrimitiveTriangles:
        primitives = count / 3;
        break;
    case kPrimitiveTriangleStripDeprecated:
        primitives = count - 2;
        break;
    case kPrimitiveQuads:
        // A quad counts as two triangles and leftovers are dropped: 10 indices give 2 quads, so 4.
        primitives = (count / 4) * 2;
        break;
    case kPrimitiveLines:
        primitives = count / 2;
        break;
    case kPrimitiveLineStrip:
        primitives = count - 1;
        break;
    case kPrimitivePoints:
        primitives = count;
        break;
    default:
        primitives = 0;
        break;
    }
    // Short strips would go negative: one index in a triangle strip gives -1, reported as 0.
    return primitives < 0 ? 0 : primitives;
}
