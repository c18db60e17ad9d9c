// Immediate mode of the OpenGL ES devices: vertices collected on the CPU in a fixed 412-byte
// layout and drawn in batches of at most 2046 from a streaming buffer; quads through a fixed
// index pattern.
#include <algorithm>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/DataBuffersGLES30.h"
#include "Runtime/gfx/gles/DynamicVBOGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/VertexBuffersGLES.h"

namespace
{
// ImmediateVertex cuts a batch at the first whole-primitive count at or above this limit. 2044 is
// a multiple of 4, so quads, lines and strips stop there, while triangles run on to 2046, the next
// multiple of 3.
const int kImmediateBatchLimit = 2044;
// Quads in the CPU index pattern, 12 bytes each (six 16-bit indices). A full batch holds 2044 / 4
// = 511 quads, so this count and the two buffer counts below must not drop under 511. Both buffers
// are filled from the pattern, so neither may hold more quads than it does.
const uint32_t kPatternQuads = 2048;
const uint32_t kES2BufferQuads = 1024;
const uint32_t kES3BufferQuads = 512;
// At 412 bytes a vertex, up to 4 vertices (1648 bytes) are drawn straight from CPU memory on ES 3,
// and 5 or more (2060 bytes) go through a pooled buffer.
const uint32_t kES3PooledBytes = 2048;
const int kStride = int(sizeof(ImmediateVertexGLES));

// Pins the value to 0..1 and then truncates instead of rounding, so 0.5 gives 127 and only 1.0 or
// more gives 255.
int Clamp255(float value)
{
    const float clamped = std::min(1.0f, std::max(0.0f, value));
    return int(clamped * 255.0f);
}

// With a real buffer name, base is null and the attribute pointers are byte offsets into that
// buffer. With buffer 0, base is the CPU address of the first vertex, and that memory must stay
// valid until the draw.
void BuildImmediateLayout(VertexAttribLayoutGLES& layout, GLuint buffer, const uint8_t* base)
{
    layout.mask = 0;
    auto set = [&](int location, int components, GLenum type, bool normalized, size_t offset)
    {
        VertexAttribLayoutGLES::Attribute& a = layout.attributes[location];
        a.buffer = buffer;
        a.stride = kStride;
        a.components = components;
        a.type = type;
        a.offset = base + offset;
        a.normalized = normalized ? 1 : 0;
        layout.mask |= 1u << location;
    };
    set(0, 3, GL_FLOAT, false, offsetof(ImmediateVertexGLES, vertex));
    set(2, 3, GL_FLOAT, false, offsetof(ImmediateVertexGLES, normal));
    set(1, 4, GL_UNSIGNED_BYTE, true, offsetof(ImmediateVertexGLES, color));
    // Locations 0 to 2 hold position, colour and normal, so texture coordinate i goes to location
    // 3 + i. The loop ends at whichever runs out first: image units, layout slots or the driver's
    // attributes.
    const int units = std::min(gGraphicsCaps.maxTexImageUnits, kVertexAttribLocationCount - 3);
    for (int i = 0; i < units && 3 + i < gGraphicsCaps.maxAttributes; ++i)
        set(3 + i, 3, GL_FLOAT, false, offsetof(ImmediateVertexGLES, texCoords) + 12 * size_t(i));
}
} // namespace

void GfxDeviceGLES::ImmediateBegin(int primitive)
{
    ImmediateModeGLES& immediate = m_State.immediate;
    immediate.mode = primitive;
    // Only the collected vertices are dropped. The current normal, colour and texture coordinates
    // carry over from earlier calls until they are set again.
    immediate.vertices.Clear();
}

void GfxDeviceGLES::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeGLES& immediate = m_State.immediate;
    const uint32_t n = immediate.vertices.Size();
    // Batches are cut only between whole primitives. The multiple of 4 used for the other modes is
    // also even, so no line is split.
    const bool boundary = immediate.mode == kPrimitiveTriangles ? n % 3 == 0 : n % 4 == 0;
    if (n >= uint32_t(kImmediateBatchLimit) && boundary)
    {
        // A strip goes on from its last edge: the next batch starts with the last two vertices.
        // The cut lies after a multiple of 4 vertices, so the winding of the next triangle keeps
        // its parity.
        ImmediateVertexGLES carried[2];
        const bool strip = immediate.mode == kPrimitiveTriangleStripDeprecated;
        // Saved before ImmediateEnd, which empties the array.
        if (strip)
            std::memcpy(carried, &immediate.vertices[n - 2], sizeof(carried));
        const int mode = immediate.mode;
        ImmediateEnd();
        ImmediateBegin(mode);
        if (strip)
        {
            immediate.vertices.PushBack(carried[0]);
            immediate.vertices.PushBack(carried[1]);
        }
    }
    immediate.current.vertex[0] = x;
    immediate.current.vertex[1] = y;
    immediate.current.vertex[2] = z;
    // The whole current vertex is copied, so attributes must be set before the position they
    // belong to.
    immediate.vertices.PushBack(immediate.current);
}

void GfxDeviceGLES::ImmediateNormal(float x, float y, float z)
{
    ImmediateVertexGLES& current = m_State.immediate.current;
    current.normal[0] = x;
    current.normal[1] = y;
    current.normal[2] = z;
}

void GfxDeviceGLES::ImmediateColor(float r, float g, float b, float a)
{
    // Red takes the lowest byte, which comes first in little-endian memory, as the four-byte
    // colour attribute reads it. For example (1, 0.5, 0, 1) packs to 0xFF007FFF.
    m_State.immediate.current.color = uint32_t(Clamp255(r)) | (uint32_t(Clamp255(g)) << 8) |
                                      (uint32_t(Clamp255(b)) << 16) | (uint32_t(Clamp255(a)) << 24);
}

void GfxDeviceGLES::ImmediateTexCoordAll(float x, float y, float z)
{
    // A vertex has room for 32 coordinate sets: 28 bytes of position, normal and colour plus 32 *
    // 12 make the 412.
    const int units = std::max(0, std::min(gGraphicsCaps.maxTexCoords, 32));
    for (int i = 0; i < units; ++i)
    {
        float* uv = m_State.immediate.current.texCoords[i];
        uv[0] = x;
        uv[1] = y;
        uv[2] = z;
    }
}

void GfxDeviceGLES::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // An invalid unit leaves the current vertex as it was.
    if (unit < 0 || unit >= 8)
    {
        LogMessage("Invalid unit for texcoord", 0, __FILE__, __LINE__, 1);
        return;
    }
    float* uv = m_State.immediate.current.texCoords[unit];
    uv[0] = x;
    uv[1] = y;
    uv[2] = z;
}

void GfxDeviceGLES::ImmediateEnd()
{
    ImmediateModeGLES& immediate = m_State.immediate;
    const uint32_t n = immediate.vertices.Size();
    if (n == 0)
        return;
    GLDispatch& gl = GetGLDispatch();
    const bool es3 = GetAPILevelGLES() == 3;
    const bool quads = immediate.mode == kPrimitiveQuads;
    const uint32_t bytes = n * uint32_t(kStride);

    // The pattern is built at the first quad batch and kept until ReleaseImmediateMode. If memory
    // runs out, this batch is dropped and the next one tries again.
    if (quads && immediate.quadIndices == nullptr)
    {
        immediate.quadIndices = static_cast<uint16_t*>(
            MallocWithLabel(kPatternQuads * 12, 16, kMemImmediateGeometry,
                            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (immediate.quadIndices == nullptr)
        {
            immediate.vertices.Clear();
            return;
        }
        FillQuadIndexPattern(immediate.quadIndices, kPatternQuads);
    }

    DisableAllVertexAttribArraysGLES(m_State);
    GLuint vertexBuffer = 0;
    const uint8_t* base = nullptr;
    DataBufferGLES30* pooled = nullptr;
    if (es3)
    {
        // ES 3 accepts vertex pointers into CPU memory only with vertex array object 0 bound, and
        // small batches depend on that.
        gl.BindVertexArray(0);
        if (bytes >= kES3PooledBytes)
        {
            pooled = GetDataBufferPool().AcquireBuffer(int(bytes), kDataBufferDynamicVertex);
            pooled->Upload(int(bytes), immediate.vertices.Data());
            vertexBuffer = pooled->GetGLName();
        }
        else
            base = reinterpret_cast<const uint8_t*>(immediate.vertices.Data());
        if (quads && immediate.quadIndexBufferES3 == nullptr)
        {
            immediate.quadIndexBufferES3 =
                GetDataBufferPool().AcquireBuffer(kES3BufferQuads * 12, kDataBufferStaticIndex);
            immediate.quadIndexBufferES3->Upload(kES3BufferQuads * 12, immediate.quadIndices);
        }
    }
    else
    {
        // The streaming memory of the dynamic buffer, drawn with buffer 0 bound.
        void* block = static_cast<DynamicGLES2VBO&>(GetDynamicVBO()).LendBlock(GL_ARRAY_BUFFER, bytes);
        if (block == nullptr)
        {
            immediate.vertices.Clear();
            return;
        }
        std::memcpy(block, immediate.vertices.Data(), bytes);
        base = static_cast<const uint8_t*>(block);
        if (quads && immediate.quadIndexBuffer == 0)
        {
            gl.GenBuffers(1, &immediate.quadIndexBuffer);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, immediate.quadIndexBuffer);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, kES2BufferQuads * 12, immediate.quadIndices,
                          GL_STATIC_DRAW);
        }
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // This binding decides whether DrawElements reads its last argument as an offset or as a CPU
    // address. ES 3 quads get their index buffer later, right before their draw.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads && !es3 ? immediate.quadIndexBuffer : 0);

    VertexAttribLayoutGLES layout;
    BuildImmediateLayout(layout, vertexBuffer, base);
    ApplyVertexAttribLayoutGLES(layout);

    // Immediate vertices always carry a colour.
    m_State.vertexColorsPresent = true;
    // Quads reach GL as indexed triangles, so the recorded topology has to match the draw call and
    // not the caller's mode.
    m_State.drawTopology = quads ? kPrimitiveTriangles : immediate.mode;
    PrepareDraw(true);

    GfxDeviceStats::Counters& counters = m_Stats.counters;
    int primitives = 0;
    switch (immediate.mode)
    {
    case kPrimitiveTriangles:
        gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(n));
        primitives = int(n / 3);
        break;
    case kPrimitiveTriangleStripDeprecated:
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(n));
        primitives = int(n) - 2;
        break;
    case kPrimitiveQuads:
        if (es3)
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, immediate.quadIndexBufferES3->GetGLName());
        // Each whole quad takes 6 indices and gives two triangles: 8 vertices make 12 indices and
        // 4 primitives. The null pointer means offset 0 in the bound index buffer.
        gl.DrawElements(GL_TRIANGLES, GLsizei(6 * (n / 4)), GL_UNSIGNED_SHORT, nullptr);
        if (es3)
        {
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            immediate.quadIndexBufferES3->MarkUsed();
        }
        primitives = int(n / 2);
        break;
    case kPrimitiveLines:
        gl.DrawArrays(GL_LINES, 0, GLsizei(n));
        primitives = int(n / 2);
        break;
    default:
        break;
    }
    // A strip of a single vertex counts as 1 - 2 = -1 above.
    if (primitives < 0)
        primitives = 0;
    counters.drawCalls += 1;
    counters.primitives += primitives;
    counters.primitivesTotal += primitives;
    counters.vertices += int(n);

    if (pooled != nullptr)
    {
        pooled->MarkUsed();
        pooled->Release();
    }
    // With a buffer left bound, later code that passes CPU pointers would have them read as
    // offsets.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    DisableAllVertexAttribArraysGLES(m_State);
    // Cleared only after the draw, since a small ES 3 batch is read directly from this array.
    immediate.vertices.Clear();
}

void GfxDeviceGLES::ResetImmediateMode()
{
    ImmediateModeGLES& immediate = m_State.immediate;
    // Drops the GPU-side index buffers but keeps the CPU pattern, from which the next quad batch
    // fills new ones.
    if (immediate.quadIndexBuffer != 0)
    {
        GetGLDispatch().DeleteBuffers(1, &immediate.quadIndexBuffer);
        immediate.quadIndexBuffer = 0;
    }
    if (immediate.quadIndexBufferES3 != nullptr)
    {
        immediate.quadIndexBufferES3->Release();
        immediate.quadIndexBufferES3 = nullptr;
    }
    immediate.vertices.Clear();
    immediate.ResetCurrent();
}

void GfxDeviceGLES::ReleaseImmediateMode()
{
    ResetImmediateMode();
    ImmediateModeGLES& immediate = m_State.immediate;
    FreeWithLabel(immediate.quadIndices, kMemImmediateGeometry);
    // Null makes ImmediateEnd build the pattern again if quads are drawn later.
    immediate.quadIndices = nullptr;
    immediate.vertices.FreeAndReset();
}
