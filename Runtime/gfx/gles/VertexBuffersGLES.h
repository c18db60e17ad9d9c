#pragma once
// The vertex buffers of the OpenGL ES devices and the vertex-attribute set-up every draw shares.
// Attribute locations are fixed: 0 position, 1 colour, 2 normal, 3 + i texture coordinate i.
#include <cstdint>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/gfx/VertexChannelBindings.h"

class DataBufferGLES30;
struct DeviceStateGLES;

enum
{
    kVertexAttribLocationCount = 11, // position, colour, normal, 8 texture coordinates
};

// Per source channel (VertexChannelFormat, ShaderChannel order): what glVertexAttribPointer gets.
struct ChannelPointersGLES
{
    const void* pointers[kShaderChannelCount]; // an offset into the bound buffer, or a client address
    int strides[kShaderChannelCount];
    int components[kShaderChannelCount];
    GLenum types[kShaderChannelCount];
};

// The GL type of a channel format, 0 (and an error logged) for a format these devices cannot read.
GLenum GetVertexChannelTypeGLES(int format);

// Enables and points the attributes the bindings want (not those of missing channels), disables
// the rest, adds the texture-generation inputs and records the enabled mask.
void SetupVertexAttributesGLES2(const VertexChannelBindings& channels, const ChannelPointersGLES& channelData,
                                uint32_t missing);

// The layout a draw gives the attributes: per location the buffer, stride, count, type and offset.
struct VertexAttribLayoutGLES
{
    uint32_t mask; // bit per location
    struct Attribute
    {
        GLuint buffer; // 0: client memory
        int32_t stride;
        int32_t components;
        GLenum type;
        const void* offset;
        uint8_t normalized;
    } attributes[kVertexAttribLocationCount];
};

// Fills the layout from channel data, with the location and texture-generation rules of
// SetupVertexAttributesGLES2. buffers: GL buffer per source channel (0 for client memory).
void BuildVertexAttribLayoutGLES(VertexAttribLayoutGLES& layout, const VertexChannelBindings& channels,
                                 const ChannelPointersGLES& channelData,
                                 const GLuint buffers[kShaderChannelCount], uint32_t missing);
// Applies a layout on the bound vertex array through the enabled mask. With client memory the
// ES 3.0 device must have vertex array 0 bound.
void ApplyVertexAttribLayoutGLES(const VertexAttribLayoutGLES& layout);

// glDisableVertexAttribArray for every location and a cleared enabled mask (ES 3.0).
void ResetVertexAttributesGLES3(DeviceStateGLES& state);

// Quads (a, b, c, d) as the triangles (a, b, c) (a, c, d): 6 indices per 4, a trailing partial
// quad dropped. Returns the indices written.
uint32_t ExpandQuadIndices(const uint16_t* quads, uint32_t indexCount, uint16_t* out);
// The indices of quadCount consecutive quads of 4 vertices each, as the triangles (b, c, a)
// (c, d, a): 6 a quad.
void FillQuadIndexPattern(uint16_t* out, uint32_t quadCount);

class GLES2VBO : public BufferedVBO
{
public:
    GLES2VBO();
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 int topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices,
                           uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                           uint32_t vertexRangeEnd, uint32_t vertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;
    bool VertexBufferWasLost() const override;
    bool IndexBufferWasLost() const override;
    bool NeedsSourceVertices() const override;
    bool NeedsSourceIndices() const override;
    int GetBufferMemorySize() const override { return 0; }
    void UnloadBuffers() override;
    void ReleaseBuffers() override;

    int GetCurrentVertexBuffer() const { return m_CurrentBuffer; }
    bool IsVertexInGL() const { return m_VertexInGL; }

private:
    void DrawIndexed(GLuint vertexBuffer, GLuint indexBuffer, const VertexChannelBindings& channels,
                     const void* indices, uint32_t indexCount, int topology, uint32_t vertexCount);
    void DeleteExtraVertexBuffers();

    const uint16_t* m_Indices;
    int32_t m_IndexCount;
    GLuint m_VertexBuffers[3];
    int32_t m_CurrentBuffer;
    GLuint m_IndexBuffer;
    int32_t m_IndexBufferSize;
    const uint16_t* m_DrawIndices;
    GLenum m_VertexUsage;
    GLenum m_IndexUsage;
    bool m_VertexInGL;
    bool m_IndexInGL;
    bool m_MappedWholeBuffer;
};

class GLES3VBO : public VBO
{
public:
    GLES3VBO();
    ~GLES3VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 int topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices,
                           uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                           uint32_t vertexRangeEnd, uint32_t vertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;
    bool VertexBufferWasLost() const override { return false; }
    bool NeedsSourceIndices() const override { return true; }
    int GetBufferMemorySize() const override;
    void ReleaseBuffers();

    // The transform-feedback target of GPU skinning: stream 0's current buffer, made a
    // stream-output buffer, the next one when the GPU still reads it; marked written this frame.
    GLuint SelectStreamOutputBufferGLES3();
    int GetVertexCount() const { return m_VertexCount; }

private:
    struct Stream
    {
        uint32_t channelMask;
        int32_t stride;
        int32_t current;
        DataBufferGLES30* buffers[3];
        uint8_t* cpuCopy;
    };
    struct VertexArrayEntry
    {
        VertexChannelBindings channels;
        int32_t currentBuffers[kMaxVertexStreams];
        GLuint vertexArray;
    };

    void DrawCore(const VertexChannelBindings& channels, DataBufferGLES30* indexBuffer,
                  const void* indexOffset, uint32_t indexCount, int topology, uint32_t vertexCount);
    void ClearVertexArrayCache();
    void UploadStream(int s);

    Stream m_Stream[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount];
    int32_t m_VertexCount;
    DataBufferGLES30* m_IndexBuffer;
    std::vector<uint16_t> m_IndexCopy;
    VertexArrayEntry* m_VertexArrays[8];
    int32_t m_NextVertexArray;
};
