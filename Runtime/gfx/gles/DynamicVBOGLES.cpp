/*
 * Lends memory for short-lived geometry and draws it, in one version for ES 2 and one for ES 3. A
 * caller takes a chunk with GetChunk, writes vertices and indices, states the real counts in
 * ReleaseChunk and then calls DrawChunk; the order matters because the release settles where the
 * draw reads from. The ES 2 version keeps two growing memory blocks and draws from them as client
 * arrays, with just the quad index pattern in a GL buffer. The ES 3 version maps pool buffers or
 * falls back to memory, and gives everything back after one draw. Both write topology and vertex
 * color presence into the device state before PrepareDraw, which picks the program from them.
 */
#include "Runtime/gfx/gles/DynamicVBOGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/ExternalAllocations.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/gfx/gles/DataBuffersGLES30.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/VertexBuffersGLES.h"

namespace
{
const uint32_t kInitialVertexBlock = 8096;
const uint32_t kInitialIndexBlock = 4096;
// The limit comes from 16-bit indices: 16380 quads have 65520 vertices, so the highest index is
// 65519. Six 2-byte indices per quad give the size below.
const uint32_t kMaxQuadVertices = kDynamicVBOMaxQuads * 4;
const uint32_t kQuadIndexBytes = kDynamicVBOMaxQuads * 6 * 2; // 196560

// Works in 64 bits so that large requests can be compared with the limit before they are narrowed.
// With a step of 1024, 1025 becomes 2048 while 1024 and 0 stay.
uint64_t RoundUp(uint64_t value, uint64_t step)
{
    return (value + step - 1) / step * step;
}

GLenum GLModeOfRenderMode(int mode)
{
    switch (mode)
    {
    case kDrawTriangleStrip:
    case kDrawIndexedTriangleStrip:
        return GL_TRIANGLE_STRIP;
    case kDrawIndexedLines:
        return GL_LINES;
    case kDrawIndexedPoints:
        return GL_POINTS;
    // Quads land here too, since they are drawn as two triangles each.
    default:
        return GL_TRIANGLES;
    }
}

// Tells whether the caller supplies indices. Quads are drawn with indices as well, but those come
// from the internal pattern, so they count as having none.
bool ModeHasIndices(int mode)
{
    return mode != kDrawTriangleStrip && mode != kDrawQuads;
}

// The default layout of a chunk: present channels packed in channel order.
void FillChunkChannels(ChannelPointersGLES& data, uint32_t channelMask, const uint8_t* base, int stride)
{
    int offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (channelMask & (1u << c))
        {
            // With a null base the pointer is just the byte offset, which GL reads relative to the
            // bound vertex buffer. The ES 3 draw uses this when its vertices are in a buffer.
            data.pointers[c] = base + offset;
            data.strides[c] = stride;
            data.components[c] = kDefaultChannelDimensions[c];
            data.types[c] = c == kShaderChannelColor ? GL_UNSIGNED_BYTE : GL_FLOAT;
            offset += kDefaultChannelSizes[c];
        }
        else
        {
            data.pointers[c] = nullptr;
            data.strides[c] = 0;
            data.components[c] = 0;
            data.types[c] = 0;
        }
    }
}

// Quad chunks draw through a 16-bit index buffer of at most this many quads.
bool QuadChunkFits(int renderMode, uint32_t maxVertices)
{
    if (renderMode == kDrawQuads && maxVertices > kMaxQuadVertices)
    {
        LogMessage("Dynamic vertex buffer: a quad chunk holds at most 65520 vertices", 0, __FILE__, __LINE__,
                   1);
        return false;
    }
    return true;
}
// One buffer of a chunk (its vertices or its indices), mapped from the pool where mapping pays;
// null where it is written to memory instead.
void* MapChunkBuffer(DataBufferGLES30*& buffer, uint32_t bytes, int kind, bool mapping)
{
    void* mapped = nullptr;
    // Below 1024 bytes no buffer is taken and the caller uses memory.
    if (mapping && bytes >= 1024)
    {
        buffer = GetDataBufferPool().AcquireBuffer(int(bytes), kind);
        buffer->EnsureSize(int(bytes));
        // Invalidation drops the old contents, so the whole range counts as undefined until
        // written. With explicit flushing, GL is told of written bytes only by FlushMappedRange,
        // which FinishChunkBuffer calls before unmapping.
        mapped = buffer->Map(0, int(bytes),
                             GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT);
    }
    // When mapping fails the buffer goes back to the pool, so a null result also means a null
    // buffer. Later steps rely on that to tell the memory path from the mapped one.
    if (mapped == nullptr && buffer != nullptr)
    {
        buffer->Release();
        buffer = nullptr;
    }
    return mapped;
}

// At release: a mapped buffer flushes what was written; memory large enough goes to a pool buffer.
void FinishChunkBuffer(DataBufferGLES30*& buffer, void*& mapped, uint32_t bytes, uint32_t reservedBytes,
                       const void* memory, size_t memoryBytes, int kind)
{
    if (mapped != nullptr)
    {
        // The flush is cut to the reserved size because GL rejects a range beyond the mapping. An
        // empty chunk skips the flush but is still unmapped, since a mapped buffer can't be used
        // for drawing.
        if (bytes > 0)
            buffer->FlushMappedRange(0, int(std::min(bytes, reservedBytes)));
        buffer->Unmap();
        mapped = nullptr;
    }
    else if (bytes >= 1024 && bytes <= memoryBytes)
    {
        // Smaller data stays in memory and is drawn from there as client arrays, with the buffer
        // left null.
        buffer = GetDataBufferPool().AcquireBuffer(int(bytes), kind);
        buffer->Upload(int(bytes), memory);
    }
}
} // namespace

DynamicGLES2VBO::DynamicGLES2VBO()
    : m_RenderMode(0), m_ReservedVertexBytes(0), m_VertexBlock(nullptr), m_VertexBlockSize(0),
      m_IndexBlock(nullptr), m_IndexBlockSize(0), m_QuadIndices(nullptr), m_QuadIndexBuffer(0)
{
    std::memset(m_ChannelAddresses, 0, sizeof(m_ChannelAddresses));
    GrowBlock(m_VertexBlock, m_VertexBlockSize, kInitialVertexBlock);
    GrowBlock(m_IndexBlock, m_IndexBlockSize, kInitialIndexBlock);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    FreeWithLabel(m_VertexBlock, kMemDynamicGeometry);
    FreeWithLabel(m_IndexBlock, kMemDynamicGeometry);
    if (m_QuadIndexBuffer != 0)
    {
        // The key must be formed as in CreateQuadIndexBuffer: the buffer name with the top two
        // bits set, so name 5 becomes 0xC0000005.
        UnregisterExternalAllocation(
            reinterpret_cast<const void*>(uintptr_t(m_QuadIndexBuffer | 0xc0000000u)));
        GetGLDispatch().DeleteBuffers(1, &m_QuadIndexBuffer);
    }
    FreeWithLabel(m_QuadIndices, kMemDynamicGeometry);
}

// Blocks grow and are not shrunk. The old one is freed before the new one is requested, so its
// contents are lost and pointers lent earlier become invalid. The size is set to 0 first, which
// leaves a null block with size 0 if the allocation fails.
bool DynamicGLES2VBO::GrowBlock(uint8_t*& block, uint32_t& size, uint32_t bytes)
{
    if (block != nullptr && size >= bytes)
        return true;
    FreeWithLabel(block, kMemDynamicGeometry);
    size = 0;
    block = static_cast<uint8_t*>(MallocWithLabel(
        bytes, 32, kMemDynamicGeometry, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
        return false;
    size = bytes;
    return true;
}

// Lends the same blocks the chunks use, so the memory is good only until the next GetChunk or a
// larger request. Other targets get null.
void* DynamicGLES2VBO::LendBlock(GLenum target, uint32_t bytes)
{
    if (target == GL_ARRAY_BUFFER)
        return GrowBlock(m_VertexBlock, m_VertexBlockSize, bytes) ? m_VertexBlock : nullptr;
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        return GrowBlock(m_IndexBlock, m_IndexBlockSize, bytes) ? m_IndexBlock : nullptr;
    return nullptr;
}

bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                               int renderMode, void** outVertices, uint16_t** outIndices)
{
    if (!QuadChunkFits(renderMode, maxVertices))
        return false;
    const int stride = GetDefaultChannelStride(channelMask);
    // A request for no vertices still reserves room for 8. For a stride of 24 and 100 vertices,
    // 2400 bytes become 3072.
    const uint64_t vertexBytes = RoundUp(uint64_t(stride) * (maxVertices ? maxVertices : 8), 1024);
    if (vertexBytes > 0x7FFFFFFFu || !GrowBlock(m_VertexBlock, m_VertexBlockSize, uint32_t(vertexBytes)))
        return false;
    // Without indices of the caller's own, outIndices is left untouched, so the caller must not
    // read it for strips and quads.
    if (maxIndices != 0 && ModeHasIndices(renderMode))
    {
        const uint64_t indexBytes = RoundUp(uint64_t(maxIndices) * 2, 1024);
        if (indexBytes > 0x7FFFFFFFu || !GrowBlock(m_IndexBlock, m_IndexBlockSize, uint32_t(indexBytes)))
            return false;
        if (outIndices)
            *outIndices = reinterpret_cast<uint16_t*>(m_IndexBlock);
    }
    // The chunk is recorded only once both blocks are there; a failed request leaves the
    // description of the last chunk as it was, though a block may already have been replaced.
    m_LendingChunk = true;
    m_RenderMode = renderMode;
    m_LastChunkChannels = channelMask;
    m_LastChunkStride = stride;
    m_ReservedVertexBytes = uint32_t(vertexBytes);
    if (outVertices)
        *outVertices = m_VertexBlock;
    return true;
}

void DynamicGLES2VBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_LendingChunk = false;
    m_LastVertexCount = vertexCount;
    m_LastIndexCount = indexCount;
    // An empty chunk is marked by a channel mask of 0, which DrawChunk tests first. Strips and
    // quads may pass an index count of 0.
    if (vertexCount == 0 || (ModeHasIndices(m_RenderMode) && indexCount == 0))
    {
        m_LastChunkChannels = 0;
        return;
    }
    int offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (m_LastChunkChannels & (1u << c))
        {
            // The offsets follow the same packing as FillChunkChannels, so the two loops have to
            // change together.
            m_ChannelAddresses[c] = m_VertexBlock + offset;
            offset += kDefaultChannelSizes[c];
        }
        else
            m_ChannelAddresses[c] = nullptr;
    }
}

void DynamicGLES2VBO::CreateQuadIndexBuffer()
{
    // The pattern stays in memory after the upload, so a new context needs only a new buffer. If
    // the allocation fails the buffer name stays 0, and DrawChunk gives up the draw.
    if (m_QuadIndices == nullptr)
    {
        m_QuadIndices = static_cast<uint16_t*>(MallocWithLabel(kQuadIndexBytes, 32, kMemDynamicGeometry,
                                                               kAllocateOptionReturnNullIfOutOfMemory,
                                                               __FILE__, __LINE__));
        if (m_QuadIndices == nullptr)
            return;
        FillQuadIndexPattern(m_QuadIndices, kDynamicVBOMaxQuads);
    }
    GLDispatch& gl = GetGLDispatch();
    gl.GenBuffers(1, &m_QuadIndexBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexBytes, m_QuadIndices, GL_STATIC_DRAW);
    const void* key = reinterpret_cast<const void*>(uintptr_t(m_QuadIndexBuffer | 0xc0000000u));
    // Recreate forgets the buffer name without unregistering it, and a new context may hand out
    // the same name, so an entry under this key is removed first.
    UnregisterExternalAllocation(key);
    RegisterExternalAllocation(key, kQuadIndexBytes, this, __FILE__, __LINE__);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DynamicGLES2VBO::DrawChunk(const VertexChannelBindings& channels)
{
    if (m_LastChunkChannels == 0)
        return;
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GetGfxDeviceUnchecked());
    if (device == nullptr)
        return;
    GLDispatch& gl = GetGLDispatch();
    // With no array buffer bound, GL takes the attribute pointers as addresses in client memory,
    // which is where the vertices are. The index buffer is unbound for the same reason unless
    // quads are drawn.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_RenderMode == kDrawQuads)
    {
        if (m_QuadIndexBuffer == 0)
            CreateQuadIndexBuffer();
        if (m_QuadIndexBuffer == 0)
            return;
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
    }
    else
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // Both fields go into the fixed-function key, so they must be set before PrepareDraw.
    DeviceStateGLES& state = device->GetDeviceState();
    state.drawTopology = GetDynamicVBOTopology(m_RenderMode);
    state.vertexColorsPresent = (m_LastChunkChannels & (1u << kShaderChannelColor)) != 0;
    device->PrepareDraw(false);

    ChannelPointersGLES data;
    FillChunkChannels(data, m_LastChunkChannels, m_VertexBlock, m_LastChunkStride);
    // The last argument holds the channels the bindings ask for but the chunk lacks: a source mask
    // of 0b111 with chunk channels 0b101 gives 0b010.
    SetupVertexAttributesGLES2(channels, data, channels.sourceMask & ~m_LastChunkChannels);

    const uint32_t vertices = m_RenderMode == kDrawQuads && m_LastVertexCount > kMaxQuadVertices
                                  ? kMaxQuadVertices
                                  : m_LastVertexCount;
    const uint64_t start = GetAbsoluteTime();
    // Four quad vertices become six indices, so 8 vertices draw 12. The null pointer is offset 0
    // in the bound pattern buffer, while the other indexed modes pass the address of the index
    // block.
    if (m_RenderMode == kDrawTriangleStrip)
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(vertices));
    else if (m_RenderMode == kDrawQuads)
        gl.DrawElements(GL_TRIANGLES, GLsizei(vertices / 2 * 3), GL_UNSIGNED_SHORT, nullptr);
    else
        gl.DrawElements(GLModeOfRenderMode(m_RenderMode), GLsizei(m_LastIndexCount), GL_UNSIGNED_SHORT,
                        m_IndexBlock);
    // This is the time spent in the GL call on the CPU; the GPU may still be working on the draw.
    const uint64_t ticks = GetAbsoluteTime() - start;
    GfxDeviceStats::Counters& counters = device->GetFrameStats().counters;
    const int primitives = GetDynamicVBOPrimitiveCount(m_RenderMode, vertices, m_LastIndexCount);
    counters.drawCalls += 1;
    counters.primitives += primitives;
    counters.primitivesTotal += primitives;
    counters.vertices += int(vertices);
    counters.drawTicks += ticks;
    // Left bound, the pattern buffer would turn the client index address of a later draw into an
    // offset.
    if (m_RenderMode == kDrawQuads)
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DynamicGLES2VBO::Recreate()
{
    // The buffer died with the old context; the kept pattern builds it again on the next quad draw.
    m_QuadIndexBuffer = 0;
}

DynamicGLES3VBO::DynamicGLES3VBO()
    : m_VertexBuffer(nullptr), m_IndexBuffer(nullptr), m_QuadBuffer(nullptr), m_MappedVertices(nullptr),
      m_MappedIndices(nullptr), m_RenderMode(0), m_ReservedVertexBytes(0), m_ReservedIndexBytes(0)
{
}

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    Reset();
}

// Gives the buffers back to the pool and sets the counts to 0, which makes a following DrawChunk
// do nothing. The vectors are cleared but normally keep their capacity, so the next chunk can
// reuse the memory.
void DynamicGLES3VBO::Reset()
{
    for (DataBufferGLES30** buffer : {&m_VertexBuffer, &m_IndexBuffer, &m_QuadBuffer})
    {
        if (*buffer != nullptr)
            (*buffer)->Release();
        *buffer = nullptr;
    }
    m_MappedVertices = nullptr;
    m_MappedIndices = nullptr;
    m_LastVertexCount = 0;
    m_LastIndexCount = 0;
    m_CPUVertices.clear();
    m_CPUIndices.clear();
}

void DynamicGLES3VBO::Recreate()
{
    Reset();
}

bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                               int renderMode, void** outVertices, uint16_t** outIndices)
{
    if (!QuadChunkFits(renderMode, maxVertices))
        return false;
    // A chunk not drawn after its release still holds its buffers.
    Reset();
    const int stride = GetDefaultChannelStride(channelMask);
    // Rounds up to 64 bytes: 100 vertices of 24 bytes take 2432 instead of 2400. ReleaseChunk
    // rounds the same way, so counts within the request stay within the reservation. With no
    // vertices requested nothing is reserved, and the returned pointer may be null.
    const uint64_t vertexBytes = (uint64_t(stride) * maxVertices + 63u) / 64u * 64u;
    const uint64_t indexBytes = (uint64_t(maxIndices) * 2u + 63u) / 64u * 64u;
    if (vertexBytes > 0x7FFFFFFFu || indexBytes > 0x7FFFFFFFu)
        return false;
    m_ReservedVertexBytes = uint32_t(vertexBytes);
    m_ReservedIndexBytes = uint32_t(indexBytes);
    const bool mapping = gGraphicsCaps.tfUseUniformBuffers && !gGraphicsCaps.tfAdrenoQuirk;
    // Vertices and indices choose their storage separately, so a chunk may have mapped vertices
    // and indices in memory. DrawChunk therefore tests each buffer by itself.
    m_MappedVertices =
        MapChunkBuffer(m_VertexBuffer, m_ReservedVertexBytes, kDataBufferDynamicVertex, mapping);
    if (m_MappedVertices == nullptr)
        m_CPUVertices.resize(size_t(vertexBytes));
    if (ModeHasIndices(renderMode) && maxIndices > 0)
    {
        m_MappedIndices =
            MapChunkBuffer(m_IndexBuffer, m_ReservedIndexBytes, kDataBufferDynamicIndex, mapping);
        if (m_MappedIndices == nullptr)
            m_CPUIndices.resize(size_t(indexBytes / 2));
        if (outIndices)
            *outIndices = m_MappedIndices ? static_cast<uint16_t*>(m_MappedIndices) : m_CPUIndices.data();
    }
    if (outVertices)
        *outVertices = m_MappedVertices ? m_MappedVertices : static_cast<void*>(m_CPUVertices.data());
    m_RenderMode = renderMode;
    m_LastChunkChannels = channelMask;
    m_LastChunkStride = stride;
    m_LendingChunk = true;
    return true;
}

// Must run before DrawChunk, because it unmaps the buffers and uploads the memory. The counts may
// not exceed those given to GetChunk.
void DynamicGLES3VBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_LendingChunk = false;
    const uint32_t vertexBytes = (uint32_t(m_LastChunkStride) * vertexCount + 63u) / 64u * 64u;
    const uint32_t indexBytes = (indexCount * 2u + 63u) / 64u * 64u;
    FinishChunkBuffer(m_VertexBuffer, m_MappedVertices, vertexBytes, m_ReservedVertexBytes,
                      m_CPUVertices.data(), m_CPUVertices.size(), kDataBufferDynamicVertex);
    FinishChunkBuffer(m_IndexBuffer, m_MappedIndices, indexBytes, m_ReservedIndexBytes, m_CPUIndices.data(),
                      m_CPUIndices.size() * 2, kDataBufferDynamicIndex);
    m_LastVertexCount = vertexCount;
    m_LastIndexCount = indexCount;
}

void DynamicGLES3VBO::DrawChunk(const VertexChannelBindings& channels)
{
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GetGfxDeviceUnchecked());
    const bool indexed = ModeHasIndices(m_RenderMode);
    if (device == nullptr || m_LastVertexCount == 0 || (indexed && m_LastIndexCount == 0))
    {
        // Even when there is nothing to draw, the chunk's buffers have to go back to the pool.
        Reset();
        return;
    }
    DeviceStateGLES& state = device->GetDeviceState();
    state.drawTopology = GetDynamicVBOTopology(m_RenderMode);
    state.vertexColorsPresent = (m_LastChunkChannels & (1u << kShaderChannelColor)) != 0;
    device->PrepareDraw(false);

    GLDispatch& gl = GetGLDispatch();
    // Client arrays are only allowed on the default vertex array.
    gl.BindVertexArray(0);
    ChannelPointersGLES data;
    const GLuint vertexName = m_VertexBuffer ? m_VertexBuffer->GetGLName() : 0;
    // The base is null when a vertex buffer exists, which turns the channel pointers into offsets;
    // otherwise the buffer name is 0 and they are memory addresses. Name and base must always
    // match in this way.
    FillChunkChannels(data, m_LastChunkChannels, m_VertexBuffer ? nullptr : m_CPUVertices.data(),
                      m_LastChunkStride);
    // The channels are interleaved in one block, so all of them name the same buffer.
    GLuint buffers[kShaderChannelCount];
    for (GLuint& b : buffers)
        b = vertexName;
    VertexAttribLayoutGLES layout;
    BuildVertexAttribLayoutGLES(layout, channels, data, buffers, channels.sourceMask & ~m_LastChunkChannels);
    ApplyVertexAttribLayoutGLES(layout);
    // Attributes remember the buffer they were set up with, so unbinding here doesn't affect the
    // draw.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);

    uint32_t vertices = m_LastVertexCount;
    if (m_RenderMode == kDrawTriangleStrip)
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(vertices));
    else if (m_RenderMode == kDrawQuads)
    {
        if (vertices > kMaxQuadVertices)
            vertices = kMaxQuadVertices;
        // Counts whole quads only: 10 vertices give 2 quads and 12 indices, and the last 2
        // vertices are not drawn. The pattern is built and uploaded for each quad draw, and its
        // buffer is released with the others.
        const uint32_t quads = vertices / 4;
        std::vector<uint16_t> pattern(size_t(quads) * 6);
        FillQuadIndexPattern(pattern.data(), quads);
        m_QuadBuffer = GetDataBufferPool().AcquireBuffer(int(pattern.size() * 2), kDataBufferStaticVertex);
        m_QuadBuffer->Upload(int(pattern.size() * 2), pattern.empty() ? nullptr : pattern.data());
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadBuffer->GetGLName());
        gl.DrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    }
    else
    {
        // With name 0 bound, the last argument of the draw is an address in memory; with a buffer
        // it is offset 0.
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer ? m_IndexBuffer->GetGLName() : 0);
        gl.DrawElements(GLModeOfRenderMode(m_RenderMode), GLsizei(m_LastIndexCount), GL_UNSIGNED_SHORT,
                        m_IndexBuffer ? nullptr : m_CPUIndices.data());
    }
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // This has to follow the draw and precede Reset, which releases the buffers and clears the
    // pointers.
    for (DataBufferGLES30* buffer : {m_VertexBuffer, m_IndexBuffer, m_QuadBuffer})
        if (buffer != nullptr)
            buffer->MarkUsed();
    GfxDeviceStats::Counters& counters = device->GetFrameStats().counters;
    const int primitives = GetDynamicVBOPrimitiveCount(m_RenderMode, vertices, m_LastIndexCount);
    counters.drawCalls += 1;
    counters.primitives += primitives;
    counters.primitivesTotal += primitives;
    counters.vertices += int(vertices);
    // A chunk can be drawn once; a second DrawChunk finds a vertex count of 0. The ES 2 version
    // keeps its chunk and can repeat the draw.
    Reset();
}
