#pragma once
// The device's values of the built-in shader parameters, indexed like the built-in vector, matrix
// and texture name lists of the property names (a tagged property id addresses them by its low
// 30 bits), and the per-program table of where a program takes its built-in matrices.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/gfx/TexEnv.h"
#include "Runtime/gfx/FastPropertyName.h"

using ShaderLab::kShaderInstanceMatCount;
using ShaderLab::kShaderMatCount;
using ShaderLab::kShaderScalarCount;
using ShaderLab::kShaderTexEnvCount;
using ShaderLab::kShaderVecCount;

enum
{
    kMaxSupportedVertexLights = 8,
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
    VectorParamData vec[kShaderScalarCount];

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
