#pragma once
// Vertex transform kernels for batching: each call transforms one mesh's or sprite's vertices
// by one matrix into a packed output. Stateless leaf routines.
//
// Stream kernels: the input is a stream of inStride-byte records that start with the position,
// the normal (groups PN, PNT) following it directly. N bytes per vertex (0 to 20: colour and
// texture coordinates) are copied unchanged from copySrc, and the tangent (group PNT) is read at
// tangentSrc; both pointers advance by inStride like the position. Output per vertex, packed:
// position 12, normal 12 (PN, PNT), copied block N, tangent 16 (PNT; w copied unchanged).
// The vector forms (suffix NEON, the names callers use; SSE2 on this host) and the scalar forms
// (suffix VFP) give the same results; neither writes past the last output vertex.
#include <cstdint>

class Matrix4x4f;

// P and PN members ignore tangentSrc; it is there so that all members fit one table.
typedef void (*TransformVerticesFunction)(const void* in, const void* inEnd, const void* copySrc,
                                          const Matrix4x4f* matrix, void* out, int32_t inStride,
                                          const void* tangentSrc);

#define VELTO_DECLARE_TRANSFORM_VERTICES(name)                                                               \
    void name##NEON(const void* in, const void* inEnd, const void* copySrc, const Matrix4x4f* matrix,        \
                    void* out, int32_t inStride, const void* tangentSrc = nullptr);                          \
    void name##VFP(const void* in, const void* inEnd, const void* copySrc, const Matrix4x4f* matrix,         \
                   void* out, int32_t inStride, const void* tangentSrc = nullptr);

VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesP0)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesP4)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesP8)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesP12)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesP16)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesP20)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPN0)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPN4)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPN8)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPN12)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPN16)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPN20)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPNT0)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPNT4)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPNT8)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPNT12)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPNT16)
VELTO_DECLARE_TRANSFORM_VERTICES(TransformVerticesPNT20)

#undef VELTO_DECLARE_TRANSFORM_VERTICES

// Entry 6 * group (P 0, PN 1, PNT 2) + N / 4.
extern const TransformVerticesFunction TransformVerticesNEONTable[18];

// Mesh batching's choice of table entry. The caller's own per-vertex code handles the cases
// this answers -1 for: a wanted channel outside the first stream, tangents without normals,
// or colour / second texture coordinate without the first texture coordinate.
struct TransformVerticesChannels
{
    bool allInFirstStream;
    bool normal;
    bool color;
    bool texCoord0;
    bool texCoord1;
    bool tangent;
};
int GetTransformVerticesTableEntry(const TransformVerticesChannels& wanted);

// Sprite kernels: 20-byte input records (position xyz, texture coordinate uv); inEnd is
// in + 20 * vertex count. Output per vertex: position 12, normal 12 (normal kernels), colour 4,
// texture coordinate 8, tangent 16 (tangent kernel). The normal is the matrix's -z axis and the
// tangent its +x axis with w = -1, the same for every vertex.
void TransformSpriteVerticesNEON(const void* in, const void* inEnd, const Matrix4x4f* matrix, void* out,
                                 uint32_t color);
void TransformSpriteVerticesNormalsNEON(const void* in, const void* inEnd, const Matrix4x4f* matrix,
                                        void* out, uint32_t color);
void TransformSpriteVerticesNormalsTangentsNEON(const void* in, const void* inEnd, const Matrix4x4f* matrix,
                                                void* out, uint32_t color);

// The scalar plain sprite kernel reads its input like a stream kernel: position records of
// inStride bytes and the 8 texture-coordinate bytes at texCoordSrc.
void TransformSpriteVerticesVFP(const void* in, const void* inEnd, const void* texCoordSrc,
                                const Matrix4x4f* matrix, void* out, int32_t inStride, uint32_t color);

typedef void (*TransformSpriteVerticesFunction)(const void* in, const void* inEnd, const Matrix4x4f* matrix,
                                                void* out, uint32_t color);
// Sprite batching's choice from the wanted channel mask (bit 1 normal, bit 5 tangent).
TransformSpriteVerticesFunction GetTransformSpriteVerticesFunction(uint32_t channelMask);
