#pragma once
// The vertex record of sprite meshes: what the sprite stores and loads, and what the device's
// batching reads. Only the position is serialized; the texture coordinate follows from the sprite.
#include <cstddef>

#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", Vector3f::kTransferMetaFlags);
    }
};
static_assert(sizeof(SpriteVertex) == 20 && offsetof(SpriteVertex, uv) == 12,
              "sprite vertices are 20-byte records");
