#pragma once
// Geometry helpers of batching: index concatenation with strip bridging, vertex transformation
// into the dynamic chunk's packed layout, and sprite vertices. The render loops and sprite code
// above the device batch through GfxDevice; these routines sit below it so that the device can
// use them.
#include <cstdint>

#include "Runtime/gfx/SpriteVertex.h"
#include "Runtime/gfx/VBO.h"

class Matrix4x4f;

// Room a strip append may take beyond its count: two bridge indices and one odd-count repeat.
enum
{
    kStripBridgeIndices = 3,
};

// Appends count indices at dest + indexCount and advances indexCount. For strips already holding
// indices, two bridge indices (last written, first new) come first; an odd count repeats its last
// index once more so that the next strip starts with the same winding.
void AppendStaticBatchIndices(uint16_t* dest, uint32_t& indexCount, const uint16_t* source, uint32_t count,
                              bool isStrip);

// Copies count indices from source (+ byteOffset) to dest, the batch's next free index, each
// increased by (batchVertexCount - firstVertex); strips are bridged to what the batch holds when it
// already holds vertices and indices (the bridge reads dest[-1]). destIndexCount is the number of
// indices already in the batch. Returns the indices written.
uint32_t AppendDynamicBatchIndices(uint16_t* dest, uint32_t destIndexCount, const uint16_t* source,
                                   uint32_t byteOffset, uint32_t count, uint32_t firstVertex,
                                   uint32_t batchVertexCount, bool isStrip);

// Writes vertexCount vertices from firstVertex of the channels in channelMask, positions and
// normals and tangents transformed by the matrix, packed in channel order with the default
// channel sizes. A wanted channel the source lacks is written as zeros. Returns vertexCount.
uint32_t TransformBatchVertices(uint8_t* dest, const VertexBufferData& source, const Matrix4x4f& matrix,
                                uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);

// Writes the sprite's vertices (position transformed, the colour, texture coordinate; normal and
// tangent from the matrix when the mask wants them) at vertexDest, and its indices each increased
// by baseVertex at indexDest.
void BatchSpriteGeometry(uint8_t* vertexDest, uint16_t* indexDest, uint32_t channelMask,
                         const Matrix4x4f& matrix, const SpriteVertex* vertices, int vertexCount,
                         const uint16_t* indices, int indexCount, uint32_t color, uint32_t baseVertex);
