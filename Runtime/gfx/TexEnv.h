#pragma once
// The texture environment: the per-property texture state that a property sheet owns and that
// the device keeps for each built-in texture. The record lives here; the property sheets give it
// its behaviour (Runtime/shaders/shaderlab/PropertySheetTexEnv.cpp). Copying the record copies
// the fields only: it does not register the copy with the texture.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

class Texture;
struct TextureBinding;

namespace ShaderLab
{
class PropertySheet;
struct ParserProperty;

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

    // Binds a texture by device id (0 none; then the default texture stands in). st is the
    // property's "_ST" vector, refreshed when the texture's UV scale changes; it may be null.
    void SetTexture(int textureID, int dimension, Texture* texture, float* st);
    // Binds a texture object without an "_ST" vector; its texel size goes to outTexelSize (4
    // floats, may be null) and to the device's built-in vector builtinTexelSizeIndex (-1 none).
    void SetTextureObject(Texture* texture, float* outTexelSize, int builtinTexelSizeIndex);
    // A device texture without an object (render targets): the texture id field stays as it was.
    void SetTextureIdAndScale(int textureID, float uvScaleX, float uvScaleY);
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    // component: 0 tiling x, 1 tiling y, 2 offset x, 3 offset y.
    void SetPlacementComponent(int component, float value);
    void SetMatrix(const Matrix4x4f& textureMatrix);
    // The matrix comes from the property of that id from now on: a built-in one from the device's
    // built-in values, any other from the sheets.
    void SetMatrixProperty(int propertyID)
    {
        matrixProperty = propertyID;
        identityMatrix = 0;
    }
    void SetUVScale(float x, float y);
    void SetMipBias(float bias) { mipBias = bias; }
    void SetTexGenMode(int mode) { texGenMode = mode; }
    // The device binding of the environment; matrixPropertyOverride -1 uses the environment's own
    // matrix (or matrix property), read through sheet.
    void PrepareBinding(int unitValue, int matrixPropertyOverride, const PropertySheet* sheet,
                        TextureBinding& out);
    // The defaults of a parsed texture property: default texture, texture matrix name,
    // dimension and texture-coordinate generation.
    void InitFromProperty(const ParserProperty& property);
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
