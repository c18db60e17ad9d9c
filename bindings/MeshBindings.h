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
