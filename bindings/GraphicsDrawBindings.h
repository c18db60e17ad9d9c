#pragma once
// The argument records of Graphics' queued mesh draws as the managed structs hold them, and a
// hook that sees every Graphics.DrawTexture call as the engine received it (tests).
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector3.h"

class Texture;
namespace Velto
{
class Material;
}

struct ScriptDrawMeshTRArguments
{
    int32_t layer;
    int32_t submeshIndex;
    Quaternionf rotation;
    Vector3f position;
    int32_t castShadows;
    int32_t receiveShadows;
};

struct ScriptDrawMeshMatrixArguments
{
    int32_t layer;
    int32_t submeshIndex;
    Matrix4x4f matrix;
    int32_t castShadows;
    int32_t receiveShadows;
};

struct ScriptDrawTextureCall
{
    Rectf screenRect;
    Rectf sourceRect;
    int borders[4] = {}; // left, right, top, bottom
    ColorRGBAByte color;
    Texture* texture = nullptr;
    Velto::Material* material = nullptr;
};

typedef void (*DrawTextureRecorder)(const ScriptDrawTextureCall& call);
// Null removes the hook.
void SetDrawTextureRecorder(DrawTextureRecorder recorder);
