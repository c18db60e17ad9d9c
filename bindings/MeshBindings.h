#pragma once
// The managed CombineInstance as its array elements hold it: mesh instance id, submesh, transform.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

struct ScriptCombineInstance
{
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};

// The managed MeshSubsetCombineUtility.MeshInstance and SubMeshInstance of static batching.
struct ScriptMeshInstance
{
    int32_t meshInstanceID;
    Matrix4x4f transform;
    float lightmapTilingOffset[4];
};

struct ScriptSubMeshInstance
{
    int32_t meshInstanceID;
    int32_t vertexOffset;
    int32_t gameObjectInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
