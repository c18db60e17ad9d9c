#pragma once
// CPU deformation of a skinned mesh: blend shapes first, then 1, 2 or 4 bones per vertex. It runs
// in the device's skinning jobs on worker threads (the renderer installs DeformSkinnedMesh as the
// record's deform function) and directly when a skinned pose is baked into a mesh. A job reads
// the mesh's data and writes only its own destination and scratch block.
#include <cstdint>

#include "Runtime/gfx/SkinMeshInfo.h"

struct BlendShapeData;
struct MeshBlendShape;

// Weights at or below this are not applied.
const float kBlendShapeWeightThreshold = 0.0001F;

// Writes vertexCount x outStride bytes at the record's destination (position, normal and tangent
// of each vertex; other bytes of the destination vertex untouched). Returns the vertex count.
int32_t DeformSkinnedMesh(SkinMeshInfo& info);
// Copies the source vertices to destination and adds the active blend shapes.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination);
// Adds one frame at weight (clamped to 1; nothing at or below the threshold).
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, float weight,
                          const SkinMeshInfo& info, uint8_t* destination);

// The generic kernels: any stride, normal and tangent at the record's offsets. They read `in`
// and write `out` (vertexCount vertices of the record's strides).
void SkinVertices1Position(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
void SkinVertices1PositionNormal(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
void SkinVertices1PositionNormalTangent(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
void SkinVertices2Position(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
void SkinVertices2PositionNormal(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
void SkinVertices2PositionNormalTangent(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
void SkinVertices4Position(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
void SkinVertices4PositionNormal(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
void SkinVertices4PositionNormalTangent(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out);
