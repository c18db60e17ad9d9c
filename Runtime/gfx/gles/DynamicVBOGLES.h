#pragma once
// The dynamic vertex buffers of the OpenGL ES devices. On ES 2.0 every chunk lives in two growable
// client blocks; on ES 3.0 large chunks go into pooled data buffers and small ones stay in client
// memory.
#include <cstdint>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/VBO.h"

class DataBufferGLES30;

class DynamicGLES2VBO : public DynamicVBO
{
public:
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelBindings& channels) override;
    void Recreate() override;

    // Lends a client block of at least bytes for the target (GL_ARRAY_BUFFER or
    // GL_ELEMENT_ARRAY_BUFFER); null for another target or when it cannot grow. The borrower
    // draws from it with buffer 0 bound.
    void* LendBlock(GLenum target, uint32_t bytes);

    uint32_t GetVertexBlockSize() const { return m_VertexBlockSize; }
    // The bytes reserved for the current chunk's vertices (rounded to 1024).
    uint32_t GetReservedVertexBytes() const { return m_ReservedVertexBytes; }

private:
    // Grows a block to at least bytes (never shrinks); false when the allocation failed.
    bool GrowBlock(uint8_t*& block, uint32_t& size, uint32_t bytes);
    void CreateQuadIndexBuffer();

    int32_t m_RenderMode;
    uint32_t m_ReservedVertexBytes;
    const uint8_t* m_ChannelAddresses[kShaderChannelCount];
    uint8_t* m_VertexBlock;
    uint32_t m_VertexBlockSize;
    uint8_t* m_IndexBlock;
    uint32_t m_IndexBlockSize;
    uint16_t* m_QuadIndices; // built on first use
    GLuint m_QuadIndexBuffer;
};

class DynamicGLES3VBO : public DynamicVBO
{
public:
    DynamicGLES3VBO();
    ~DynamicGLES3VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelBindings& channels) override;
    void Recreate() override;

    // The bytes reserved for the current chunk's vertices (rounded to 64).
    uint32_t GetReservedVertexBytes() const { return m_ReservedVertexBytes; }

private:
    void Reset();

    std::vector<uint8_t> m_CPUVertices;
    std::vector<uint16_t> m_CPUIndices;
    DataBufferGLES30* m_VertexBuffer;
    DataBufferGLES30* m_IndexBuffer;
    DataBufferGLES30* m_QuadBuffer;
    void* m_MappedVertices;
    void* m_MappedIndices;
    int32_t m_RenderMode;
    uint32_t m_ReservedVertexBytes;
    uint32_t m_ReservedIndexBytes;
};
