#pragma once
// The texture environment: the per-property texture state that a property sheet owns and that
// the device keeps for each built-in texture. Only the record lives here; the property sheets
// give it its behaviour.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

class Texture;

namespace ShaderLab
{
class PropertySheet;

struct TexEnv
{
    int32_t dimension;         // dimension of the bound texture; 0 when none
    int32_t declaredDimension; // dimension the property declares; 5 accepts any
    int32_t textureID;         // device texture id of the bound texture; 0 when none
    int32_t effectiveTextureID;
    Texture* texture;
    int32_t registration; // slot in the texture's list of users
    PropertySheet* ownerSheet;
    float* stValue; // the property's "_ST" vector
    float uvScale[2];
    float mipBias;
    Matrix4x4f matrix;
    int32_t matrixProperty; // -1 uses the own matrix
    float placement[4];     // tiling x, tiling y, offset x, offset y
    uint8_t identityMatrix;
    int32_t texGenMode;
    int32_t defaultTexture; // property id of the stand-in texture; -1 none

    // The empty environment: no texture, any dimension accepted, identity placement.
    TexEnv();
};

inline TexEnv::TexEnv()
    : dimension(0), declaredDimension(5), textureID(0), effectiveTextureID(0), texture(nullptr),
      registration(-1), ownerSheet(nullptr), stValue(nullptr), uvScale{1.0f, 1.0f}, mipBias(0.0f),
      matrixProperty(-1), placement{1.0f, 1.0f, 0.0f, 0.0f}, identityMatrix(1), texGenMode(0),
      defaultTexture(-1)
{
    matrix.SetIdentity();
}
} // namespace ShaderLab
