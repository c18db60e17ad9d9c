// The OpenGL ES 3.0 vertex buffer: one pooled data buffer per stream (three in turn for dynamic
// streams), CPU copies for recreation, and a small cache of vertex array objects.
#include <cstring>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/gfx/gles/DataBuffersGLES30.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/VertexBuffersGLES.h"

namespace
{
const GLenum kGLModes[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                            GL_LINES,     GL_LINE_STRIP,     GL_POINTS};

GLenum GLModeOf(int topology)
{
    return topology >= 0 && topology < 6 ? kGLModes[topology] : GL_TRIANGLES;
}

// Clears the caller's pointer as well, so releasing the same slot twice does nothing the second
// time.
void ReleaseBuffer(DataBufferGLES30*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}
} // namespace

GLES3VBO::GLES3VBO() : m_VertexCount(0), m_IndexBuffer(nullptr), m_NextVertexArray(0)
{
    // Zeroed streams have null buffers and null CPU copies, which the release code in
    // UpdateVertexData relies on at the first call.
    std::memset(m_Stream, 0, sizeof(m_Stream));
    std::memset(m_Channels, 0, sizeof(m_Channels));
    for (VertexArrayEntry*& entry : m_VertexArrays)
        entry = nullptr;
}

GLES3VBO::~GLES3VBO()
{
    ReleaseBuffers();
    // ReleaseBuffers leaves the CPU copies alone because Recreate uploads from them, so they are
    // freed here.
    for (Stream& stream : m_Stream)
    {
        FreeWithLabel(stream.cpuCopy, kMemVertexData);
        stream.cpuCopy = nullptr;
    }
}

// Must run whenever a stream's buffer is replaced: a vertex array object remembers the buffer
// names it was built with. The entries were built by placement new in labelled memory, hence the
// explicit destructor and FreeWithLabel instead of delete.
void GLES3VBO::ClearVertexArrayCache()
{
    GLDispatch& gl = GetGLDispatch();
    for (VertexArrayEntry*& entry : m_VertexArrays)
    {
        if (entry == nullptr)
            continue;
        gl.DeleteVertexArrays(1, &entry->vertexArray);
        entry->~VertexArrayEntry();
        FreeWithLabel(entry, kMemGfxDevice);
        entry = nullptr;
    }
    m_NextVertexArray = 0;
}

void GLES3VBO::ReleaseBuffers()
{
    for (Stream& stream : m_Stream)
        for (DataBufferGLES30*& buffer : stream.buffers)
            ReleaseBuffer(buffer);
    ReleaseBuffer(m_IndexBuffer);
    ClearVertexArrayCache();
}

// Counts every buffer of the rotation, also those not current, but not the CPU copies.
int GLES3VBO::GetBufferMemorySize() const
{
    int size = 0;
    for (const Stream& stream : m_Stream)
        for (const DataBufferGLES30* buffer : stream.buffers)
            if (buffer != nullptr)
                size += buffer->GetSize();
    if (m_IndexBuffer != nullptr)
        size += m_IndexBuffer->GetSize();
    return size;
}

// Fills only the current slot from the CPU copy, taking a buffer from the pool if the slot is
// empty. The size is stride times vertex count: 32 bytes and 100 vertices make 3200. Callers must
// have checked that the CPU copy exists.
void GLES3VBO::UploadStream(int s)
{
    Stream& stream = m_Stream[s];
    DataBufferGLES30*& buffer = stream.buffers[stream.current];
    const int bytes = stream.stride * m_VertexCount;
    if (buffer == nullptr)
        buffer = GetDataBufferPool().AcquireBuffer(bytes, m_StreamModes[s] == kStreamModeDynamic
                                                              ? kDataBufferDynamicVertex
                                                              : kDataBufferStaticVertex);
    buffer->Upload(bytes, stream.cpuCopy);
    if (GfxDevice* device = GetGfxDeviceUnchecked())
    {
        device->GetFrameStats().counters.vertexBufferUploads += 1;
        device->GetFrameStats().counters.vertexBufferUploadBytes += bytes;
    }
}

void GLES3VBO::UpdateVertexData(const VertexBufferData& data)
{
    // Vertex buffers are not reused across updates, as stride, vertex count and stream mode may
    // all differ. The vertex arrays built on them have to go too.
    for (Stream& stream : m_Stream)
        for (DataBufferGLES30*& buffer : stream.buffers)
            ReleaseBuffer(buffer);
    ClearVertexArrayCache();
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    m_VertexCount = data.vertexCount > 0 ? data.vertexCount : 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        Stream& stream = m_Stream[s];
        FreeWithLabel(stream.cpuCopy, kMemVertexData);
        stream.cpuCopy = nullptr;
        stream.current = 0;
        stream.channelMask = data.streams[s].channelMask;
        stream.stride = data.streams[s].stride;
        // A zero channel mask marks the stream as absent: DrawCore then reports its channels as
        // missing, and MapVertexStream refuses it.
        if (stream.channelMask == 0 || m_StreamModes[s] == kStreamModeNotStored)
        {
            stream.channelMask = 0;
            continue;
        }
        const size_t bytes = size_t(stream.stride) * size_t(m_VertexCount);
        // An empty stream still asks for one byte, so a null result can only mean that memory ran
        // out.
        stream.cpuCopy = static_cast<uint8_t*>(MallocWithLabel(bytes ? bytes : 1, 16, kMemVertexData,
                                                               kAllocateOptionReturnNullIfOutOfMemory,
                                                               __FILE__, __LINE__));
        // Only this stream is given up; the others are still stored and drawn.
        if (stream.cpuCopy == nullptr)
        {
            stream.channelMask = 0;
            continue;
        }
        // Without source data the stream starts as zeros, which reserves storage for a later map.
        if (data.buffer != nullptr)
            std::memcpy(stream.cpuCopy, data.buffer + data.streams[s].offset, bytes);
        else
            std::memset(stream.cpuCopy, 0, bytes);
        UploadStream(s);
    }
}

void GLES3VBO::UpdateIndexData(const IndexBufferData& data)
{
    // A null pointer or a negative count becomes an empty index list, so assign is never handed a
    // range it cannot read.
    const int count = data.count > 0 && data.indices ? data.count : 0;
    m_IndexCopy.assign(data.indices, data.indices + count);
    const int kind = m_IndicesDynamic ? kDataBufferDynamicIndex : kDataBufferStaticIndex;
    // An index buffer still in use is exchanged for another instead of being overwritten, and so
    // is one whose kind no longer fits. The vertex array cache can stay, since DrawCore binds the
    // index buffer anew for every draw.
    if (m_IndexBuffer != nullptr && (m_IndexBuffer->IsInUse() || m_IndexBuffer->GetKind() != kind))
        ReleaseBuffer(m_IndexBuffer);
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = GetDataBufferPool().AcquireBuffer(count * 2, kind);
    m_IndexBuffer->Upload(count * 2, m_IndexCopy.empty() ? nullptr : m_IndexCopy.data());
    if (GfxDevice* device = GetGfxDeviceUnchecked())
    {
        device->GetFrameStats().counters.indexBufferUploads += 1;
        device->GetFrameStats().counters.indexBufferUploadBytes += count * 2;
    }
}

// Rebuilds all GL objects from the CPU copies after the context was lost. m_IndexCopy and the
// streams' cpuCopy are the only sources, so they must still be there.
void GLES3VBO::Recreate()
{
    // The old buffers' names died with the old context: they must not go back into the pool.
    auto discard = [](DataBufferGLES30*& buffer)
    {
        if (buffer != nullptr)
        {
            buffer->ForgetGLName();
            delete buffer;
        }
        buffer = nullptr;
    };
    discard(m_IndexBuffer);
    for (Stream& stream : m_Stream)
        for (DataBufferGLES30*& buffer : stream.buffers)
            discard(buffer);
    // Only the memory is freed. DeleteVertexArrays is not called, because these names belonged to
    // the old context and could match objects in the new one.
    for (VertexArrayEntry*& entry : m_VertexArrays)
    {
        if (entry != nullptr)
        {
            entry->~VertexArrayEntry();
            FreeWithLabel(entry, kMemGfxDevice);
            entry = nullptr;
        }
    }
    m_NextVertexArray = 0;
    const int count = int(m_IndexCopy.size());
    // Acquired even for zero indices, as DrawCore draws nothing without an index buffer.
    m_IndexBuffer = GetDataBufferPool().AcquireBuffer(count * 2, m_IndicesDynamic ? kDataBufferDynamicIndex
                                                                                  : kDataBufferStaticIndex);
    m_IndexBuffer->Upload(count * 2, count ? m_IndexCopy.data() : nullptr);
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        Stream& stream = m_Stream[s];
        // Only slot 0 is refilled; MapVertexStream acquires the other slots again when the
        // rotation reaches them.
        stream.current = 0;
        if (stream.channelMask != 0 && stream.cpuCopy != nullptr)
            UploadStream(s);
    }
}

bool GLES3VBO::MapVertexStream(VertexStreamData& outData, uint32_t s)
{
    if (s >= kMaxVertexStreams || m_Stream[s].channelMask == 0 || m_Stream[s].cpuCopy == nullptr)
        return false;
    Stream& stream = m_Stream[s];
    DataBufferGLES30* current = stream.buffers[stream.current];
    const int bytes = stream.stride * m_VertexCount;
    // A buffer still in use is left alone and the next of three slots is written, so slot 2 is
    // followed by slot 0. The slot number is part of the vertex array lookup in DrawCore, so the
    // next draw picks up the change.
    if (current != nullptr && current->IsInUse())
    {
        stream.current = (stream.current + 1) % 3;
        DataBufferGLES30*& next = stream.buffers[stream.current];
        if (next == nullptr)
        {
            // A slot is filled the first time the rotation reaches it, so a stream that is never
            // mapped while in use keeps a single buffer.
            next = GetDataBufferPool().AcquireBuffer(bytes, kDataBufferDynamicVertex);
            next->Allocate(bytes);
        }
        current = next;
    }
    outData.channelMask = stream.channelMask;
    outData.stride = stream.stride;
    outData.vertexCount = m_VertexCount;
    // The CPU copy is the fallback target; it is replaced below when the buffer can be mapped.
    outData.buffer = stream.cpuCopy;
    if (gGraphicsCaps.hasMapBufferRange && current != nullptr)
    {
        current->EnsureSize(bytes);
        // The old contents are thrown away, so the caller must write every vertex of the stream,
        // not just the changed ones.
        void* mapped = current->Map(0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        // m_StreamMapped stays unset, which turns a following UnmapVertexStream into a no-op.
        if (mapped == nullptr)
            return false;
        outData.buffer = static_cast<uint8_t*>(mapped);
    }
    m_StreamMapped[s] = 1;
    return true;
}

void GLES3VBO::UnmapVertexStream(uint32_t s)
{
    if (s >= kMaxVertexStreams || !m_StreamMapped[s])
        return;
    Stream& stream = m_Stream[s];
    DataBufferGLES30* current = stream.buffers[stream.current];
    // Tests the same conditions as MapVertexStream, so that a mapped buffer is unmapped and a CPU
    // copy that was written to is uploaded.
    if (gGraphicsCaps.hasMapBufferRange && current != nullptr)
        current->Unmap();
    else if (current != nullptr)
        current->Upload(stream.stride * m_VertexCount, stream.cpuCopy);
    if (current != nullptr)
        current->MarkUpdated();
    m_StreamMapped[s] = 0;
}

// Prepares stream 0 as the target of transform feedback and returns the GL name to bind. The
// current slot is used unless it is still in use, in which case the rotation moves on one slot.
GLuint GLES3VBO::SelectStreamOutputBufferGLES3()
{
    Stream& stream = m_Stream[0];
    const int bytes = stream.stride * m_VertexCount;
    auto ensureStreamOutput = [&](DataBufferGLES30*& buffer)
    {
        // Buffers are pooled by kind, so a vertex buffer in this slot is given up for one of the
        // feedback kind.
        if (buffer != nullptr && buffer->GetKind() != kDataBufferTransformFeedback)
            ReleaseBuffer(buffer);
        if (buffer == nullptr)
        {
            // Cached vertex arrays point at the buffer being replaced.
            ClearVertexArrayCache();
            buffer = GetDataBufferPool().AcquireBuffer(bytes, kDataBufferTransformFeedback);
            buffer->EnsureSize(bytes);
        }
    };
    ensureStreamOutput(stream.buffers[stream.current]);
    if (stream.buffers[stream.current]->IsInUse())
    {
        stream.current = (stream.current + 1) % 3;
        ensureStreamOutput(stream.buffers[stream.current]);
    }
    DataBufferGLES30* chosen = stream.buffers[stream.current];
    // Marked as updated and as used here, because the write is done by the GPU and passes through
    // neither UnmapVertexStream nor a draw of this object.
    chosen->MarkUpdated();
    chosen->MarkUsed();
    return chosen->GetGLName();
}

void GLES3VBO::DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       int topology, uint32_t, uint32_t vertexCount)
{
    if (topology == kPrimitiveQuads)
    {
        const uint32_t first = firstIndexByte / 2;
        // Byte offset 12 is index 6, so drawing 8 indices needs at least 14 in the copy. A range
        // that runs past the end draws nothing.
        if (first + indexCount > m_IndexCopy.size())
            return;
        // Two triangles per quad: 8 indices become 12. The CPU index copy makes this possible
        // without reading back from GL.
        std::vector<uint16_t> expanded((indexCount / 4) * 6);
        ExpandQuadIndices(m_IndexCopy.data() + first, indexCount, expanded.data());
        DataBufferGLES30* temporary =
            GetDataBufferPool().AcquireBuffer(int(expanded.size() * 2), kDataBufferDynamicIndex);
        temporary->Upload(int(expanded.size() * 2), expanded.empty() ? nullptr : expanded.data());
        DrawCore(channels, temporary, nullptr, uint32_t(expanded.size()), kPrimitiveTriangles, vertexCount);
        // DrawCore has marked the buffer as used by now, so it goes back with its use on record.
        temporary->Release();
        return;
    }
    // The pointer argument carries a byte offset into the index buffer, not an address.
    DrawCore(channels, m_IndexBuffer, reinterpret_cast<const void*>(uintptr_t(firstIndexByte)), indexCount,
             topology, vertexCount);
}

void GLES3VBO::DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices,
                                 uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                                 uint32_t vertexRangeEnd, uint32_t)
{
    if (indices == nullptr)
        return;
    // DrawCore accepts indices only from a buffer object, so the caller's array is copied into a
    // temporary one and need not live beyond this call.
    DataBufferGLES30* temporary =
        GetDataBufferPool().AcquireBuffer(int(indexCount * 2), kDataBufferDynamicIndex);
    temporary->Upload(int(indexCount * 2), indices);
    // The range is used only for the statistics: 10 to 50 counts as 40 vertices, and an empty or
    // reversed range as 0.
    DrawCore(channels, temporary, nullptr, indexCount, topology,
             vertexRangeEnd > vertexRangeBegin ? vertexRangeEnd - vertexRangeBegin : 0);
    temporary->Release();
}

// Draws with a cached vertex array if one fits, otherwise builds the attribute layout and caches
// it. All draw methods of this class end here.
void GLES3VBO::DrawCore(const VertexChannelBindings& channels, DataBufferGLES30* indexBuffer,
                        const void* indexOffset, uint32_t indexCount, int topology, uint32_t vertexCount)
{
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GetGfxDeviceUnchecked());
    if (device == nullptr || indexBuffer == nullptr)
        return;
    DeviceStateGLES& state = device->GetDeviceState();
    state.vertexColorsPresent = channels.sourceForTarget[2] == kShaderChannelColor;
    state.drawTopology = topology;
    device->PrepareDraw(false);

    GLDispatch& gl = GetGLDispatch();
    // When a texture coordinate generator uses position or normal, the cache is bypassed and the
    // attributes are set on vertex array 0 for this draw alone.
    const bool texGen = device->AnyTexGenUsesPosition() || device->AnyTexGenUsesNormal();
    GLuint vertexArray = 0;
    if (!texGen)
    {
        for (VertexArrayEntry* entry : m_VertexArrays)
        {
            if (entry == nullptr || !entry->channels.Equals(channels))
                continue;
            bool same = true;
            // Compares slot numbers, not GL names. A rotated stream therefore gets its own entry
            // per slot, and replacing the buffer inside a slot requires ClearVertexArrayCache.
            for (int s = 0; s < kMaxVertexStreams; ++s)
                same = same && entry->currentBuffers[s] == m_Stream[s].current;
            if (same)
            {
                vertexArray = entry->vertexArray;
                break;
            }
        }
    }

    if (vertexArray == 0)
    {
        uint32_t present = 0;
        ChannelPointersGLES data;
        GLuint buffers[kShaderChannelCount];
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& info = m_Channels[c];
            const int s = info.stream < kMaxVertexStreams ? info.stream : 0;
            const Stream& stream = m_Stream[s];
            DataBufferGLES30* buffer = stream.buffers[stream.current];
            // A channel that is invalid, not in its stream or without a buffer is cleared here and
            // stays out of the present mask, so the layout builder receives it as missing.
            if (!info.IsValid() || !(stream.channelMask & (1u << c)) || buffer == nullptr)
            {
                data.pointers[c] = nullptr;
                data.strides[c] = 0;
                data.components[c] = 0;
                data.types[c] = 0;
                buffers[c] = 0;
                continue;
            }
            present |= 1u << c;
            // Each stream has its own buffer, so the channel offset alone is enough and no stream
            // offset is added.
            data.pointers[c] = reinterpret_cast<const void*>(uintptr_t(info.offset));
            data.strides[c] = stream.stride;
            data.components[c] = info.format == kChannelFormatColor ? 4 : info.dimension;
            data.types[c] = GetVertexChannelTypeGLES(info.format);
            buffers[c] = buffer->GetGLName();
        }
        VertexAttribLayoutGLES layout;
        BuildVertexAttribLayoutGLES(layout, channels, data, buffers, channels.sourceMask & ~present);
        for (int location = 1; location < kVertexAttribLocationCount; ++location)
        {
            // Colour and byte formats are normalised on every location but the position.
            VertexAttribLayoutGLES::Attribute& a = layout.attributes[location];
            if ((layout.mask >> location) & 1)
                a.normalized = (a.type == GL_UNSIGNED_BYTE || a.type == GL_BYTE) ? 1 : a.normalized;
        }
        if (texGen)
        {
            gl.BindVertexArray(0);
            ApplyVertexAttribLayoutGLES(layout);
        }
        else
        {
            // The eight slots are replaced in turn: the ninth new combination evicts the first,
            // whichever was used last.
            VertexArrayEntry*& slot = m_VertexArrays[m_NextVertexArray];
            if (slot != nullptr)
            {
                gl.DeleteVertexArrays(1, &slot->vertexArray);
                slot->~VertexArrayEntry();
                FreeWithLabel(slot, kMemGfxDevice);
                slot = nullptr;
            }
            // If this fails, the vertex array is still created and used for the current draw, then
            // deleted at the end.
            void* memory = MallocWithLabel(sizeof(VertexArrayEntry), alignof(VertexArrayEntry), kMemGfxDevice,
                                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
            GLuint created = 0;
            gl.GenVertexArrays(1, &created);
            gl.BindVertexArray(created);
            // Starts at a value no buffer is expected to have, so the first attribute always
            // binds. After that, attributes sharing a buffer skip the redundant bind.
            GLuint bound = 0xFFFFFFFFu;
            for (int location = 0; location < kVertexAttribLocationCount; ++location)
            {
                if (!((layout.mask >> location) & 1))
                    continue;
                const VertexAttribLayoutGLES::Attribute& a = layout.attributes[location];
                if (a.buffer != bound)
                {
                    gl.BindBuffer(GL_ARRAY_BUFFER, a.buffer);
                    bound = a.buffer;
                }
                gl.EnableVertexAttribArray(GLuint(location));
                gl.VertexAttribPointer(GLuint(location), a.components, a.type,
                                       a.normalized ? GL_TRUE : GL_FALSE, a.stride, a.offset);
            }
            // Unbound at once, so that later attribute calls cannot change the finished object.
            gl.BindVertexArray(0);
            if (memory != nullptr)
            {
                VertexArrayEntry* entry = new (memory) VertexArrayEntry();
                // The key of the entry: the bindings and the slot of every stream, exactly what
                // the lookup above compares.
                entry->channels = channels;
                for (int s = 0; s < kMaxVertexStreams; ++s)
                    entry->currentBuffers[s] = m_Stream[s].current;
                entry->vertexArray = created;
                slot = entry;
                // Advances only when an entry was stored, so after a failed allocation the empty
                // slot is tried again.
                m_NextVertexArray = (m_NextVertexArray + 1) % 8;
            }
            vertexArray = created;
        }
    }

    if (vertexArray != 0)
        gl.BindVertexArray(vertexArray);
    // The index buffer binding is part of the vertex array's state, so it has to follow
    // BindVertexArray and is repeated for each draw, as the index buffer can differ between draws
    // sharing one vertex array.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetGLName());
    const uint64_t start = GetAbsoluteTime();
    gl.DrawElements(GLModeOf(topology), GLsizei(indexCount), GL_UNSIGNED_SHORT, indexOffset);
    device->GetFrameStats().AddDrawCall(topology, int(indexCount), int(vertexCount),
                                        GetAbsoluteTime() - start);
    if (vertexArray != 0)
    {
        // Done before the index buffer is unbound below, so that call acts on vertex array 0 and
        // not on the cached object.
        gl.BindVertexArray(0);
        // The entry was not cached (out of memory): do not leak the name.
        bool cached = false;
        for (VertexArrayEntry* entry : m_VertexArrays)
            cached = cached || (entry != nullptr && entry->vertexArray == vertexArray);
        if (!cached)
            gl.DeleteVertexArrays(1, &vertexArray);
    }
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // This mark is what later lets MapVertexStream notice that a buffer is in use and move to
    // another slot. It covers the current buffer of each stream, whether or not the shader read
    // from it.
    for (Stream& stream : m_Stream)
        if (stream.buffers[stream.current] != nullptr)
            stream.buffers[stream.current]->MarkUsed();
    // Lets UpdateIndexData see the use and take another buffer instead of overwriting this one.
    indexBuffer->MarkUsed();
}
