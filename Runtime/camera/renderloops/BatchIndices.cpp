// The index helpers of batch drawing, apart from the batch renderer: the device's batch geometry
// and the sprite library name their vertex records alike.
#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/gfx/BatchGeometry.h"

void AppendIndices(uint16_t* dest, int& runningCount, const uint16_t* source, int count, bool strip)
{
    uint32_t written = uint32_t(runningCount);
    AppendStaticBatchIndices(dest, written, source, uint32_t(count), strip);
    runningCount = int(written);
}

int AppendIndicesWithOffset(uint16_t* dest, const uint16_t* source, int firstIndex, int count, int baseVertex,
                            int vertexOffset, bool strip)
{
    const int delta = vertexOffset - baseVertex;
    const uint16_t* from = source + firstIndex;
    int written = 0;
    if (count <= 0)
        return 0;
    if (strip && vertexOffset != 0)
    {
        dest[written] = dest[-1];
        ++written;
        dest[written] = uint16_t(from[0] + delta);
        ++written;
    }
    for (int i = 0; i < count; ++i)
        dest[written++] = uint16_t(from[i] + delta);
    if (strip && (count & 1) != 0)
    {
        dest[written] = dest[written - 1];
        ++written;
    }
    return written;
}
