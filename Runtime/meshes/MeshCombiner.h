#pragma once
// Mesh combining: one mesh out of a list of mesh instances (a mesh, one of its submeshes and a
// transform). CombineMeshes checks and combines into a target; static batching calls the vertex
// and index passes separately.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform;
    // x scale, y scale, x offset, y offset of the second UV set; (1, 1, 0, 0) is none.
    float lightmapTilingOffset[4] = {1.0F, 1.0F, 0.0F, 0.0F};
    // With stored offsets: the first vertex of this instance's vertices in the combined mesh.
    int vertexOffset = 0;

    CombineInstance() { transform.SetIdentity(); }
};

// Nothing changes unless every check passes; returns whether the target was combined into.
bool CombineMeshes(const CombineInstance* instances, int count, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices);
void CombineMeshVertices(const CombineInstance* instances, int count, const char* name, Mesh& target,
                         bool useMatrices);
void CombineMeshIndices(const CombineInstance* instances, int count, Mesh& target, bool mergeSubMeshes,
                        bool useStoredVertexOffsets);
// Writes one instance's indices at out, each (base + index) as 16 bits, reversed for a mirroring
// transform; returns their count.
uint32_t AppendInstanceTriangles(const CombineInstance& instance, bool useStoredVertexOffset,
                                 uint32_t& runningVertexOffset, uint16_t* out);
