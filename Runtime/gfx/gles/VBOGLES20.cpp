// The OpenGL ES 2.0 vertex buffer: a packed CPU copy, one GL vertex buffer (three used in turn
// when a stream is dynamic) and one GL index buffer; small dynamic data stays in client memory.
#include <cstring>

#include "Runtime/core/memory/ExternalAllocations.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"
#include "Runtime/gfx/gles/VertexBuffersGLES.h"

namespace
{
// In bytes and inclusive: dynamic data of exactly 1024 bytes, such as 512 indices, can stay in
// client memory, while 1026 bytes cannot.
const uint32_t kClientMemoryLimit = 1024;

// Turns a GL name into a pointer-shaped key for the allocation records by setting the top two bits
// of 32: name 5 becomes 0xC0000005. The key is never dereferenced.
const void* ExternalKey(GLuint name)
{
    return reinterpret_cast<const void*>(uintptr_t(name | 0xc0000000u));
}

void RegisterBuffer(GLuint name, int size, const void* owner)
{
    // The name may already be recorded from an earlier upload, so the old record goes before one
    // with the new size is added.
    UnregisterExternalAllocation(ExternalKey(name));
    RegisterExternalAllocation(ExternalKey(name), size_t(size), owner, __FILE__, __LINE__);
}

// Zeroing the name matters as much as the deletion, because the rest of the class reads 0 as "no
// buffer" and picks its draw path from it.
void DeleteBuffer(GLuint& name)
{
    if (name == 0)
        return;
    UnregisterExternalAllocation(ExternalKey(name));
    GetGLDispatch().DeleteBuffers(1, &name);
    name = 0;
}

const GLenum kGLModes[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                            GL_LINES,     GL_LINE_STRIP,     GL_POINTS};

GLenum GLModeOf(int topology)
{
    // A value outside 0 to 5 falls back to triangles instead of reading past the table.
    return topology >= 0 && topology < 6 ? kGLModes[topology] : GL_TRIANGLES;
}
} // namespace

GLES2VBO::GLES2VBO()
    : m_Indices(nullptr), m_IndexCount(0), m_CurrentBuffer(0), m_IndexBuffer(0), m_IndexBufferSize(0),
      m_DrawIndices(nullptr), m_VertexUsage(GL_STATIC_DRAW), m_IndexUsage(GL_STATIC_DRAW),
      m_VertexInGL(false), m_IndexInGL(false), m_MappedWholeBuffer(false)
{
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
}

GLES2VBO::~GLES2VBO()
{
    ReleaseBuffers();
}

// Deletes the names in GL, so their context must still be current. UnloadBuffers is the
// counterpart that drops the names without a GL delete.
void GLES2VBO::ReleaseBuffers()
{
    for (GLuint& name : m_VertexBuffers)
        DeleteBuffer(name);
    DeleteBuffer(m_IndexBuffer);
    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLES2VBO::DeleteExtraVertexBuffers()
{
    DeleteBuffer(m_VertexBuffers[1]);
    DeleteBuffer(m_VertexBuffers[2]);
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // Taken before the new data is packed, as the comparison below needs the size the GL storage
    // was made for.
    const int oldPackedSize = m_PackedSize;
    BufferAllVertexData(buffer);
    std::memcpy(m_Streams, buffer.streams, sizeof(m_Streams));
    // Only growth forces new storage. Going from 4096 to 3000 bytes reuses the old storage through
    // BufferSubData.
    bool respecify = m_PackedSize > oldPackedSize;

    const bool dynamic = HasStreamWithMode(kStreamModeDynamic);
    const int count = dynamic ? 3 : 1;
    int generate = 0; // first name to generate, count when none
    generate = count;
    // With no buffers yet, all are generated. When static data turns dynamic, generate is 1 and
    // count 3, so GenBuffers makes two names, for slots 1 and 2. Both cases respecify, because a
    // fresh name has no storage for BufferSubData to write to.
    if (m_VertexBuffers[0] == 0)
    {
        generate = 0;
        respecify = true;
    }
    else if (dynamic && m_VertexBuffers[1] == 0)
    {
        generate = 1;
        respecify = true;
    }
    else if (!dynamic && m_VertexBuffers[1] != 0)
        DeleteExtraVertexBuffers();
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;

    // Small dynamic data is drawn straight from m_Data, if the capabilities allow client arrays.
    m_VertexInGL =
        !(dynamic && uint32_t(m_PackedSize) <= kClientMemoryLimit && gGraphicsCaps.useClientIndexArrays);
    GLDispatch& gl = GetGLDispatch();
    if (m_VertexInGL && m_Data != nullptr)
    {
        if (generate < count)
            gl.GenBuffers(count - generate, &m_VertexBuffers[generate]);
        GfxDevice* device = GetGfxDeviceUnchecked();
        // Every buffer of the rotation gets the full data, so whichever one becomes current holds
        // valid vertices.
        for (int i = 0; i < count; ++i)
        {
            gl.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
            if (respecify)
            {
                gl.BufferData(GL_ARRAY_BUFFER, m_PackedSize, m_Data, m_VertexUsage);
                RegisterBuffer(m_VertexBuffers[i], m_PackedSize, this);
            }
            else
                gl.BufferSubData(GL_ARRAY_BUFFER, 0, m_PackedSize, m_Data);
            if (device)
            {
                device->GetFrameStats().counters.vertexBufferUploads += 1;
                device->GetFrameStats().counters.vertexBufferUploadBytes += m_PackedSize;
            }
        }
        // Static data is dropped from the CPU once GL has it. Dynamic streams keep the copy
        // because UnmapVertexStream uploads from it when buffers cannot be mapped.
        if (!HasStreamWithMode(kStreamModeDynamic) && !HasStreamWithMode(kStreamModeKeepCopy))
            FreeCopy();
    }
    else if (!m_VertexInGL)
    {
        // Drawn from the CPU copy: GL buffers of an earlier upload would only go stale.
        for (GLuint& name : m_VertexBuffers)
            DeleteBuffer(name);
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    m_CurrentBuffer = 0;
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Only the pointer is kept, not the indices. DrawVBO reads through it for quads and for
    // client-memory draws, so the caller's array must outlive those draws.
    m_Indices = buffer.indices;
    m_IndexCount = buffer.count > 0 ? buffer.count : 0;
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const uint32_t bytes = uint32_t(m_IndexCount) * 2u;
    // Dynamic indices follow the same size rule as the vertices: 600 indices take 1200 bytes and
    // go to GL even when dynamic.
    m_IndexInGL = !(m_IndicesDynamic && bytes <= kClientMemoryLimit && gGraphicsCaps.useClientIndexArrays);
    GLDispatch& gl = GetGLDispatch();
    if (m_IndexInGL && m_Indices != nullptr)
    {
        if (m_IndexBuffer == 0)
            gl.GenBuffers(1, &m_IndexBuffer);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), m_Indices, m_IndexUsage);
        RegisterBuffer(m_IndexBuffer, int(bytes), this);
        if (GfxDevice* device = GetGfxDeviceUnchecked())
        {
            device->GetFrameStats().counters.indexBufferUploads += 1;
            device->GetFrameStats().counters.indexBufferUploadBytes += int(bytes);
        }
        m_IndexBufferSize = int(bytes);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    else
    {
        // DrawVBO chooses client memory when this name is 0, so a leftover buffer would make it
        // draw old indices.
        DeleteBuffer(m_IndexBuffer);
        m_IndexBufferSize = 0;
    }
    m_DrawIndices = m_Indices;
}

bool GLES2VBO::MapVertexStream(VertexStreamData& outData, uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    // Dynamic data moves to the next buffer before writing, 0, 1, 2 and back to 0, so that the CPU
    // does not write into the buffer the last draws read. Static data stays in buffer 0.
    m_CurrentBuffer = HasStreamWithMode(kStreamModeDynamic) ? (m_CurrentBuffer + 1) % 3 : 0;
    const StreamInfo& packed = m_PackedStreams[stream];
    const uint32_t bytes = uint32_t(packed.stride) * uint32_t(m_VertexCount);
    // True when this stream is all the packed data: with stride 24 and 100 vertices, offset 0 and
    // a packed size of 2400. Plain MapBuffer can only map the entire buffer, so it is used for
    // this case alone.
    const bool whole = packed.offset == 0 && int(bytes) == m_PackedSize;
    const GLESExtensionFunctions& funcs = gGlesExtFuncsES20;
    const bool range = gGraphicsCaps.hasMapBufferRange && funcs.MapBufferRange;
    const bool mapBuffer = gGraphicsCaps.hasMapBuffer && funcs.MapBuffer;
    if (m_VertexInGL && m_VertexBuffers[m_CurrentBuffer] != 0 && (range || (whole && mapBuffer)))
    {
        GLDispatch& gl = GetGLDispatch();
        gl.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
        void* mapped;
        // Invalidating the buffer discards all its contents, which is allowed only if the stream
        // fills it. Otherwise only the mapped range is invalidated and the other streams survive.
        if (range)
            mapped = funcs.MapBufferRange(
                GL_ARRAY_BUFFER, GLintptr(packed.offset), GLsizeiptr(bytes),
                GL_MAP_WRITE_BIT | (whole ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT));
        else
            mapped = funcs.MapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        if (mapped == nullptr)
        {
            gl.BindBuffer(GL_ARRAY_BUFFER, 0);
            return false;
        }
        // MapBufferRange already returns the address of the requested offset, while MapBuffer
        // returns the start of the buffer.
        outData.buffer = static_cast<uint8_t*>(mapped) + (range ? 0 : packed.offset);
        outData.channelMask = packed.channelMask;
        outData.stride = packed.stride;
        outData.vertexCount = m_VertexCount;
        // The caller now writes into GL memory, so the CPU copy would no longer match what is
        // drawn.
        FreeCopy();
        m_StreamMapped[stream] = 1;
        // Tells UnmapVertexStream that plain MapBuffer was used, as the capabilities alone do not
        // show whether this path or the CPU copy was taken.
        m_MappedWholeBuffer = whole && mapBuffer && !range;
        return true;
    }
    return BufferedVBO::MapVertexStream(outData, stream);
}

void GLES2VBO::UnmapVertexStream(uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_StreamMapped[stream] = 0;
    if (!m_VertexInGL)
        return;
    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
    const GLESExtensionFunctions& funcs = gGlesExtFuncsES20;
    // A mapped buffer only has to be unmapped. Without a mapping, the whole packed copy is sent to
    // the current buffer.
    if ((gGraphicsCaps.hasMapBufferRange && funcs.MapBufferRange) ||
        (gGraphicsCaps.hasMapBuffer && m_MappedWholeBuffer))
    {
        if (funcs.UnmapBuffer)
            funcs.UnmapBuffer(GL_ARRAY_BUFFER);
    }
    else if (m_Data != nullptr)
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, m_PackedSize, m_Data);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    m_MappedWholeBuffer = false;
}

// Vertices in client memory have no GL buffer to lose, so a zero name counts only while
// m_VertexInGL is set.
bool GLES2VBO::VertexBufferWasLost() const
{
    return m_VertexInGL && m_VertexBuffers[m_CurrentBuffer] == 0;
}

bool GLES2VBO::IndexBufferWasLost() const
{
    return m_IndexInGL && m_IndexBuffer == 0;
}

bool GLES2VBO::NeedsSourceVertices() const
{
    return m_VertexBuffers[0] == 0;
}

bool GLES2VBO::NeedsSourceIndices() const
{
    return m_IndexBuffer == 0;
}

// Forgets the GL names without deleting them, and removes their allocation records.
void GLES2VBO::UnloadBuffers()
{
    for (GLuint& name : m_VertexBuffers)
    {
        UnregisterExternalAllocation(ExternalKey(name));
        name = 0;
    }
    UnregisterExternalAllocation(ExternalKey(m_IndexBuffer));
    m_IndexBuffer = 0;
    // Must be tested before the flag is raised below: only vertices drawn from client memory have
    // their copy freed here.
    if (!m_VertexInGL)
        FreeCopy();
    // With all names at 0, raising both flags makes VertexBufferWasLost and IndexBufferWasLost
    // return true, even for data that lived in client memory.
    m_VertexInGL = true;
    m_IndexInGL = true;
}

void GLES2VBO::DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       int topology, uint32_t, uint32_t vertexCount)
{
    const GLuint vertexBuffer = m_VertexInGL ? m_VertexBuffers[m_CurrentBuffer] : 0;
    if (topology == kPrimitiveQuads)
    {
        if (m_Indices == nullptr)
            return;
        // Each quad of four indices becomes two triangles, so 8 indices expand to 12. The two
        // extra bytes in the allocation keep its size above zero when there is no complete quad.
        const uint32_t expandedCount = (indexCount / 4) * 6;
        uint16_t* expanded = static_cast<uint16_t*>(
            MallocWithLabel(expandedCount * sizeof(uint16_t) + 2, 16, kMemDynamicGeometry,
                            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (expanded == nullptr)
            return;
        ExpandQuadIndices(m_Indices + firstIndexByte / 2, indexCount, expanded);
        DrawIndexed(vertexBuffer, 0, channels, expanded, expandedCount, kPrimitiveTriangles, vertexCount);
        // The indices come from client memory, which DrawElements has finished reading when it
        // returns, so the block can go at once.
        FreeWithLabel(expanded, kMemDynamicGeometry);
        return;
    }
    // With a GL index buffer the last pointer is a byte offset into it. In client memory it is a
    // real address, so the byte offset is halved to step over 16-bit elements: byte 24 is index
    // 12.
    if (m_IndexBuffer != 0)
        DrawIndexed(vertexBuffer, m_IndexBuffer, channels,
                    reinterpret_cast<const void*>(uintptr_t(firstIndexByte)), indexCount, topology,
                    vertexCount);
    else if (m_DrawIndices != nullptr)
        DrawIndexed(vertexBuffer, 0, channels, m_DrawIndices + firstIndexByte / 2, indexCount, topology,
                    vertexCount);
}

void GLES2VBO::DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices,
                                 uint32_t indexCount, int topology, uint32_t, uint32_t, uint32_t vertexCount)
{
    if (indices == nullptr)
        return;
    // Index buffer 0 makes GL read the caller's array directly, during this call only.
    DrawIndexed(m_VertexInGL ? m_VertexBuffers[m_CurrentBuffer] : 0, 0, channels, indices, indexCount,
                topology, vertexCount);
}

void GLES2VBO::DrawIndexed(GLuint vertexBuffer, GLuint indexBuffer, const VertexChannelBindings& channels,
                           const void* indices, uint32_t indexCount, int topology, uint32_t vertexCount)
{
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GetGfxDeviceUnchecked());
    if (device == nullptr || (vertexBuffer == 0 && m_Data == nullptr))
        return;
    uint32_t present = 0;
    for (const StreamInfo& stream : m_PackedStreams)
        present |= stream.channelMask;
    // Channels the shader bindings want but no stream supplies; the attribute setup is told about
    // them separately.
    const uint32_t missing = channels.sourceMask & ~present;
    DeviceStateGLES& state = device->GetDeviceState();
    state.vertexColorsPresent = channels.sourceForTarget[2] == kShaderChannelColor;

    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // GL reads attribute pointers as offsets while a buffer is bound and as addresses when 0 is
    // bound, so this binding has to match how the pointers are built below.
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);

    ChannelPointersGLES data;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        // An out-of-range stream number reads entry 0, which keeps the access inside the array.
        const StreamInfo& stream = m_PackedStreams[info.stream < kMaxVertexStreams ? info.stream : 0];
        if (!info.IsValid() || !(present & (1u << c)))
        {
            data.pointers[c] = nullptr;
            data.strides[c] = 0;
            data.components[c] = 0;
            data.types[c] = 0;
            continue;
        }
        // All streams share one packed block: a stream starting at 2400 with a channel at 12 gives
        // 2412.
        const size_t offset = size_t(stream.offset) + info.offset;
        data.pointers[c] = vertexBuffer != 0 ? reinterpret_cast<const void*>(offset)
                                             : static_cast<const void*>(m_Data + offset);
        data.strides[c] = stream.stride;
        // A colour is always passed as four components, whatever its dimension field says.
        data.components[c] = info.format == kChannelFormatColor ? 4 : info.dimension;
        data.types[c] = GetVertexChannelTypeGLES(info.format);
    }
    SetupVertexAttributesGLES2(channels, data, missing);

    state.drawTopology = topology;
    device->PrepareDraw(false);
    // The clock starts after PrepareDraw, so the recorded time is the CPU cost of the DrawElements
    // call alone.
    const uint64_t start = GetAbsoluteTime();
    gl.DrawElements(GLModeOf(topology), GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
    device->GetFrameStats().AddDrawCall(topology, int(indexCount), int(vertexCount),
                                        GetAbsoluteTime() - start);
}
