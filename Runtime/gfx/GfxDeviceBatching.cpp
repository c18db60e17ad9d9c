// Static and dynamic batching and CPU skinning jobs: the same on every back-end.
#include <cstring>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/gfx/BatchGeometry.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"

namespace
{
// This is the starting size, not a limit: StaticBatchMesh doubles the buffer when a batch needs
// more. It is also the size growth starts from when the first allocation failed.
const uint32_t kStaticBatchIndexCapacity = 0xC000; // 49152 indices, 0x18000 bytes

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

int GetStaticBatchIndexCapacity()
{
    return int(kStaticBatchIndexCapacity);
}

// Starts a batch whose meshes share one vertex buffer, so only indices are gathered. Must run
// before StaticBatchMesh and EndStaticBatching, which work on the state reset here. It returns
// true even if the index buffer could not be allocated; StaticBatchMesh then tries again.
bool GfxDevice::BeginStaticBatching(const VertexChannelBindings& channels, int topology)
{
    StaticBatchState& batch = m_StaticBatch;
    // The buffer is kept from batch to batch, along with any growth, so this allocation normally
    // happens once per device.
    if (batch.indexBuffer == nullptr)
    {
        batch.indexBuffer = static_cast<uint16_t*>(MallocWithLabel(
            kStaticBatchIndexCapacity * sizeof(uint16_t), 32, kMemBatchedGeometry, 0, __FILE__, __LINE__));
        // A capacity of 0 records a failed allocation and sends the first mesh that has indices
        // into the growth path.
        batch.indexCapacity = batch.indexBuffer ? kStaticBatchIndexCapacity : 0;
    }
    batch.startTicks = GetAbsoluteTime();
    std::memcpy(&batch.channels, &channels, sizeof(VertexChannelBindings));
    batch.indexCount = 0;
    batch.vertexCount = 0;
    batch.meshCount = 0;
    batch.topology = topology;
    // The vertex range starts inverted, so the first mesh sets both ends through the plain min and
    // max tests in StaticBatchMesh.
    batch.firstVertex = 0xFFFFFFFFu;
    batch.vertexEnd = 0;
    batch.active = true;
    return true;
}

// Adds one mesh's index range to the batch and returns how many meshes it now holds. An unchanged
// return value tells the caller that the mesh was refused. The room check comes before any state
// changes, so a refused mesh leaves no trace in the counts or the vertex range.
int GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                               uint32_t firstIndexByte, uint32_t indexCount)
{
    StaticBatchState& batch = m_StaticBatch;
    const bool strip = batch.topology == kPrimitiveTriangleStripDeprecated;
    // Strip bridging adds up to three indices that the caller's count does not include, so the
    // room is checked here; the buffer grows rather than dropping the mesh.
    const uint64_t needed = uint64_t(batch.indexCount) + indexCount + (strip ? kStripBridgeIndices : 0);
    if (needed > batch.indexCapacity)
    {
        // Doubling has to start from a nonzero value or the loop would never end. For example, a
        // need of 100000 indices takes 49152 through 98304 to 196608.
        uint64_t capacity = batch.indexCapacity ? batch.indexCapacity : kStaticBatchIndexCapacity;
        while (capacity < needed)
            capacity *= 2;
        // The sum and the doubling are done in 64 bits so they cannot wrap; this cap then keeps
        // the result within what the 32-bit capacity field holds.
        void* grown = capacity <= 0x7FFFFFFFu
                          ? ReallocWithLabel(batch.indexBuffer, size_t(capacity) * sizeof(uint16_t), 32,
                                             kMemBatchedGeometry, kAllocateOptionReturnNullIfOutOfMemory,
                                             __FILE__, __LINE__)
                          : nullptr;
        if (grown == nullptr)
        {
            LogMessage("Static batch index buffer is full; the mesh is not added to the batch", 0, __FILE__,
                       __LINE__, 1);
            return batch.meshCount;
        }
        batch.indexBuffer = static_cast<uint16_t*>(grown);
        batch.indexCapacity = uint32_t(capacity);
    }
    // vertexCount adds up the vertices used, while firstVertex and vertexEnd span them, gaps
    // included. Meshes at 100 to 149 and 300 to 319 give a count of 70 and a range from 100 up to,
    // but not including, 320.
    batch.vertexCount += vertexCount;
    if (firstVertex < batch.firstVertex)
        batch.firstVertex = firstVertex;
    if (firstVertex + vertexCount > batch.vertexEnd)
        batch.vertexEnd = firstVertex + vertexCount;
    // firstIndexByte is a byte offset and indices are 16 bits wide, so offset 24 starts at index
    // 12.
    if (indexCount > 0 && indices.indices != nullptr)
        AppendStaticBatchIndices(batch.indexBuffer, batch.indexCount, indices.indices + firstIndexByte / 2,
                                 indexCount, strip);
    batch.meshCount += 1;
    return batch.meshCount;
}

// Draws everything gathered since BeginStaticBatching in one call. A single matrix serves the
// whole batch, so its vertices must already be in one common space. The index buffer stays
// allocated for the next batch.
void GfxDevice::EndStaticBatching(VBO& sharedBuffer, const float matrix[16], int transformType, uint32_t)
{
    StaticBatchState& batch = m_StaticBatch;
    SetWorldMatrixAndType(matrix, transformType);
    sharedBuffer.DrawCustomIndexed(batch.channels, batch.indexBuffer, batch.indexCount, batch.topology,
                                   batch.firstVertex, batch.vertexEnd, batch.vertexCount);
    // The clock is read after the draw call, so the ticks cover gathering and drawing together.
    m_Stats.AddBatch(GetPrimitiveCount(int(batch.indexCount), batch.topology), int(batch.vertexCount),
                     batch.meshCount, GetAbsoluteTime() - batch.startTicks);
    batch.active = false;
}

// Starts a batch that copies vertices and indices into a chunk of the dynamic vertex buffer. The
// maxima are firm: later meshes and sprites that exceed them are refused, as the chunk does not
// grow. On false the add calls and EndDynamicBatching do nothing.
bool GfxDevice::BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t availableChannels,
                                     uint32_t maxVertices, uint32_t maxIndices, int topology)
{
    DynamicBatchState& batch = m_DynamicBatch;
    batch.startTicks = GetAbsoluteTime();
    std::memcpy(&batch.channels, &channels, sizeof(VertexChannelBindings));
    batch.channelMask = availableChannels;
    batch.maxVertices = maxVertices;
    batch.topology = topology;
    // Quads are stored as two triangles, six indices for every four given. A maxIndices of 40 is
    // 10 quads and reserves 60.
    batch.maxIndices = topology == kPrimitiveQuads ? (maxIndices / 4) * 6 : maxIndices;
    batch.vertexCount = 0;
    batch.indexCount = 0;
    batch.meshCount = 0;
    batch.stride = GetDefaultChannelStride(availableChannels);
    batch.vertexWrite = nullptr;
    batch.indexWrite = nullptr;

    int renderMode;
    switch (topology)
    {
    case kPrimitiveTriangleStripDeprecated:
        renderMode = kDrawIndexedTriangleStrip;
        break;
    case kPrimitiveQuads:
        renderMode = kDrawIndexedQuads;
        break;
    case kPrimitiveLines:
        renderMode = kDrawIndexedLines;
        break;
    case kPrimitivePoints:
        renderMode = kDrawIndexedPoints;
        break;
    default:
        renderMode = kDrawIndexedTriangles;
        break;
    }
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    batch.chunkAcquired = GetDynamicVBO().GetChunk(availableChannels, maxVertices, batch.maxIndices,
                                                   renderMode, &vertices, &indices);
    batch.vertexWrite = static_cast<uint8_t*>(vertices);
    batch.indexWrite = indices;
    return batch.chunkAcquired;
}

// Copies one mesh into the chunk, with its vertices transformed by its own matrix, and returns the
// mesh count. As with static batches, an unchanged count means the mesh was not added.
int GfxDevice::DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices,
                                uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                uint32_t firstIndexByte, uint32_t indexCount)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.chunkAcquired || batch.vertexWrite == nullptr)
        return batch.meshCount;
    // What the begin call promised is all the chunk holds.
    const bool quads = batch.topology == kPrimitiveQuads;
    const bool strip = batch.topology == kPrimitiveTriangleStripDeprecated;
    uint32_t wantedIndices = quads ? (indexCount / 4) * 6 : indexCount;
    // A strip needs two more indices to join it to earlier ones, and one more if its own count is
    // odd. A strip of 5 therefore asks for 6 as the first in the batch and for 8 after another.
    if (strip && indexCount > 0)
        wantedIndices += (batch.vertexCount > 0 && batch.indexCount > 0 ? 2u : 0u) + (indexCount & 1u);
    if (batch.vertexCount + vertexCount > batch.maxVertices ||
        batch.indexCount + wantedIndices > batch.maxIndices ||
        (indexCount > 0 && (batch.indexWrite == nullptr || indices.indices == nullptr)))
    {
        LogMessage("Dynamic batch is full; the mesh is not added to the batch", 0, __FILE__, __LINE__, 1);
        return batch.meshCount;
    }

    uint32_t written = 0;
    if (quads)
    {
        const uint32_t quadCount = indexCount / 4;
        uint16_t* expanded = quadCount ? static_cast<uint16_t*>(MallocWithLabel(
                                             quadCount * 12, 2, kMemTempAlloc,
                                             kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__))
                                       : nullptr;
        // Nothing has been written to the chunk yet, so leaving here keeps the batch as it was.
        if (quadCount && expanded == nullptr)
            return batch.meshCount;
        const uint16_t* source = indices.indices + firstIndexByte / 2;
        for (uint32_t q = 0; q < quadCount; ++q)
        {
            const uint16_t* quad = source + 4 * q;
            uint16_t* tri = expanded + 6 * q;
            // Each quad is split along the diagonal from its first to its third corner: 0,1,2,3
            // becomes 0,1,2 and 0,2,3, which keeps the winding.
            tri[0] = quad[0];
            tri[1] = quad[1];
            tri[2] = quad[2];
            tri[3] = quad[0];
            tri[4] = quad[2];
            tri[5] = quad[3];
        }
        // The byte offset was already applied when the quads were read, so 0 is passed here.
        // batch.vertexCount must still be the count before this mesh, which is why the counters
        // advance only at the end.
        written = AppendDynamicBatchIndices(batch.indexWrite, batch.indexCount, expanded, 0, quadCount * 6,
                                            firstVertex, batch.vertexCount, false);
        FreeWithLabel(expanded, kMemTempAlloc);
    }
    else if (indexCount > 0)
    {
        written =
            AppendDynamicBatchIndices(batch.indexWrite, batch.indexCount, indices.indices, firstIndexByte,
                                      indexCount, firstVertex, batch.vertexCount, strip);
    }

    TransformBatchVertices(batch.vertexWrite, vertices, Matrix4x4f(matrix), firstVertex, vertexCount,
                           batch.channelMask);
    // vertexWrite is a byte pointer, so it moves by whole strides: 24 vertices of 32 bytes advance
    // it by 768. indexWrite moves in 16-bit elements.
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    if (batch.indexWrite)
        batch.indexWrite += written;
    batch.indexCount += written;
    batch.vertexCount += vertexCount;
    batch.meshCount += 1;
    return batch.meshCount;
}

int GfxDevice::DynamicBatchSprite(const float matrix[16], const SpriteVertex* vertices, int vertexCount,
                                  const uint16_t* indices, int indexCount, uint32_t color)
{
    DynamicBatchState& batch = m_DynamicBatch;
    // Negative counts are turned away before the casts below, where -1 would become 4294967295.
    if (!batch.chunkAcquired || batch.vertexWrite == nullptr || vertexCount < 0 || indexCount < 0)
        return batch.meshCount;
    if (batch.vertexCount + uint32_t(vertexCount) > batch.maxVertices ||
        batch.indexCount + uint32_t(indexCount) > batch.maxIndices ||
        (indexCount > 0 && (batch.indexWrite == nullptr || indices == nullptr)) ||
        (vertexCount > 0 && vertices == nullptr))
    {
        LogMessage("Dynamic batch is full; the sprite is not added to the batch", 0, __FILE__, __LINE__, 1);
        return batch.meshCount;
    }
    BatchSpriteGeometry(batch.vertexWrite, batch.indexWrite, batch.channelMask, Matrix4x4f(matrix), vertices,
                        vertexCount, indices, indexCount, color, batch.vertexCount);
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    if (batch.indexWrite)
        batch.indexWrite += indexCount;
    batch.indexCount += uint32_t(indexCount);
    batch.vertexCount += uint32_t(vertexCount);
    batch.meshCount += 1;
    return batch.meshCount;
}

// Closes the chunk with the counts really used, which may be below the maxima, then draws it. The
// chunk is released before the draw.
void GfxDevice::EndDynamicBatching(int transformType)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.chunkAcquired)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(batch.vertexCount, batch.indexCount);
    // Each mesh's matrix was applied when it was copied, so a world matrix other than identity
    // would transform the vertices twice.
    SetWorldMatrixAndType(kIdentity, transformType);
    vbo.DrawChunk(batch.channels);
    // Quads were written as triangles.
    const int primitives = batch.topology == kPrimitiveQuads
                               ? int(batch.indexCount / 3)
                               : GetPrimitiveCount(int(batch.indexCount), batch.topology);
    m_Stats.AddBatch(primitives, int(batch.vertexCount), batch.meshCount,
                     GetAbsoluteTime() - batch.startTicks);
    // Clearing the flag makes further add calls, or a second end call, return early until the next
    // begin.
    batch.chunkAcquired = false;
}

// Opens a round of SkinMesh calls that EndSkinning must close. A group of -1 means there is no
// scheduler, and meshes are then deformed on the calling thread. Reserving the expected count up
// front spares SkinMesh from waiting for running jobs to let the list grow.
void GfxDevice::BeginSkinning(int expectedCount)
{
    JobScheduler* scheduler = GetJobScheduler();
    m_SkinJobGroup = scheduler ? scheduler->CreateJobGroup(expectedCount > 0 ? expectedCount : 1) : -1;
    if (expectedCount > 0 && uint32_t(expectedCount) > m_SkinJobs.Capacity())
        m_SkinJobs.Reserve(uint32_t(expectedCount));
}

// Queues one mesh for deformation and takes over the resources in skin: they are released here on
// failure, otherwise in EndSkinning. With a destination, output goes to its mapped stream, which
// stays mapped until EndSkinning; without one, the outVertices already in skin is used.
bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* destination)
{
    VertexStreamData mapped = {};
    if (destination != nullptr && !destination->MapVertexStream(mapped, 0))
    {
        SkinMeshInfo released = skin;
        ReleaseSkinMeshInfo(released);
        return false;
    }
    JobScheduler* scheduler = GetJobScheduler();
    // Running jobs point into the list: before it has to move, they are waited for and a new group
    // takes the rest.
    if (m_SkinJobs.Size() == m_SkinJobs.Capacity() && m_SkinJobs.Size() > 0 && scheduler &&
        m_SkinJobGroup >= 0)
    {
        scheduler->WaitForGroup(m_SkinJobGroup);
        m_SkinJobGroup = scheduler->CreateJobGroup(int(m_SkinJobs.Size()));
    }
    SkinJobEntry entry;
    entry.info = skin;
    entry.destination = destination;
    if (destination != nullptr)
        entry.info.outVertices = mapped.buffer;
    if (!m_SkinJobs.PushBack(entry))
    {
        if (destination != nullptr)
            destination->UnmapVertexStream(0);
        ReleaseSkinMeshInfo(entry.info);
        return false;
    }
    // The job must get the address of the list's entry, since the local one is gone once this
    // method returns.
    SkinJobEntry& queued = m_SkinJobs.Back();
    // If the job cannot be submitted, it runs here at once, so the mesh is deformed either way.
    if (scheduler == nullptr || m_SkinJobGroup < 0 ||
        !scheduler->SubmitJob(m_SkinJobGroup, &DeformSkinnedMeshJob, &queued.info, nullptr))
        DeformSkinnedMeshJob(&queued.info);
    return true;
}

void GfxDevice::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    // Jobs write into the mapped streams and read the skin data, so they must all finish before
    // the loop unmaps and releases. Groups replaced in SkinMesh were already waited for there.
    if (scheduler && m_SkinJobGroup >= 0)
        scheduler->WaitForGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    for (SkinJobEntry& entry : m_SkinJobs)
    {
        if (entry.destination != nullptr)
            entry.destination->UnmapVertexStream(0);
        ReleaseSkinMeshInfo(entry.info);
    }
    m_SkinJobs.Clear();
}
