#pragma once
// The device's values of the built-in shader parameters, indexed like the built-in vector, matrix
// and texture name lists of the property names (a tagged property id addresses them by its low
// 30 bits), and the per-program table of where a program takes its built-in matrices.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/gfx/TexEnv.h"

enum
{
    kShaderVecCount = 118,
    kShaderMatCount = 15,
    kShaderTexEnvCount = 14,
    kShaderInstanceMatCount = 15, // per-draw matrices a program may bind
    kShaderInstanceVecCount = 1,  // "velto_Scale"
    kMaxSupportedVertexLights = 8,
};

// Indices into the built-in vectors that the device itself reads or writes.
enum BuiltinShaderVectorParam
{
    kShaderVecLight0Diffuse = 0,
    kShaderVecLight0Position = 8,
    kShaderVecLight0SpotDirection = 16,
    kShaderVecLight0Atten = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecProjectionParams = 36,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102,
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
};

class BuiltinShaderParamValues
{
public:
    // Every vector and matrix zero except the x of the eight light positions, which is 1;
    // every texture environment empty.
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(int index) const { return m_VectorParams[index]; }
    Vector4f& GetWritableVectorParam(int index) { return m_VectorParams[index]; }
    void SetVectorParam(int index, const Vector4f& value) { m_VectorParams[index] = value; }

    const Matrix4x4f& GetMatrixParam(int index) const { return m_MatrixParams[index]; }
    Matrix4x4f& GetWritableMatrixParam(int index) { return m_MatrixParams[index]; }
    void SetMatrixParam(int index, const Matrix4x4f& value) { m_MatrixParams[index] = value; }

    const ShaderLab::TexEnv& GetTexEnvParam(int index) const { return m_TexEnvParams[index]; }
    ShaderLab::TexEnv& GetWritableTexEnvParam(int index) { return m_TexEnvParams[index]; }

private:
    Vector4f m_VectorParams[kShaderVecCount];
    Matrix4x4f m_MatrixParams[kShaderMatCount];
    ShaderLab::TexEnv m_TexEnvParams[kShaderTexEnvCount];
};

// Where a program takes a built-in per-draw matrix or the object scale vector.
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int32_t gpuIndex; // -1 when the program does not use it
        int16_t rows;
        int16_t cols;
        int32_t cbID; // name id of the constant buffer holding it; -1 for a plain uniform
    };
    struct VectorParamData
    {
        int32_t gpuIndex;
        int16_t dim;
        int32_t cbID;
    };

    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];

    // Every slot empty.
    BuiltinShaderParamIndices();
};

inline BuiltinShaderParamIndices::BuiltinShaderParamIndices()
{
    for (MatrixParamData& m : mat)
        m = {-1, 0, 0, -1};
    for (VectorParamData& v : vec)
        v = {-1, 0, -1};
}
