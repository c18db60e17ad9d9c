/*
 * Records the matrices of the next draw and derives the world-view product only when it is asked
 * for. The setters raise dirty bits in m_Transforms, and GetWorldViewMatrix rebuilds its cache and
 * clears them. View and projection also go into m_BuiltinParamValues, where SetViewMatrix
 * multiplies them, so the projection should be set first, then the view, then the world. The
 * winding setters keep two flags in m_State and touch GL only when one changes.
 */
#include "Runtime/gfx/gles/TransformStateGLES.h"

#include <cstring>

#include "Runtime/gfx/gles/GfxDeviceGLES.h"

namespace
{
void SetIdentity(float m[16])
{
    // The diagonal of a 4x4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
} // namespace

TransformStateGLES::TransformStateGLES()
    : dirtyFlags(kWorldMatrixChanged | kViewMatrixChanged), worldScaleKind(0)
{
    SetIdentity(worldMatrix);
    SetIdentity(projectionMatrix);
    SetIdentity(worldViewMatrix);
}

void GfxDeviceGLES::MarkTransformsChanged()
{
    m_Transforms.dirtyFlags |= kWorldMatrixChanged | kViewMatrixChanged;
}

void GfxDeviceGLES::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_Transforms.worldMatrix, matrix, sizeof(m_Transforms.worldMatrix));
    m_Transforms.dirtyFlags |= kWorldMatrixChanged;
}

void GfxDeviceGLES::SetViewMatrix(const float matrix[16])
{
    m_Transforms.dirtyFlags |= kWorldMatrixChanged | kViewMatrixChanged;
    const Matrix4x4f view(matrix);
    m_BuiltinParamValues.SetMatrixParam(ShaderLab::kShaderMatView, view);
    // The view-projection takes the projection set so far; a later projection is picked up at the
    // next view.
    Matrix4x4f viewProj = m_BuiltinParamValues.GetMatrixParam(ShaderLab::kShaderMatProj);
    viewProj *= view;
    m_BuiltinParamValues.SetMatrixParam(ShaderLab::kShaderMatViewProj, viewProj);
    // Setting a view discards the world matrix, so a world matrix must be set after the view it
    // belongs to.
    SetIdentity(m_Transforms.worldMatrix);
}

void GfxDeviceGLES::SetProjectionMatrix(const float matrix[16])
{
    std::memcpy(m_Transforms.projectionMatrix, matrix, sizeof(m_Transforms.projectionMatrix));
    m_BuiltinParamValues.SetMatrixParam(ShaderLab::kShaderMatProj, Matrix4x4f(matrix));
}

void GfxDeviceGLES::GetWorldViewMatrix(float outMatrix[16]) const
{
    if (m_Transforms.dirtyFlags & (kWorldMatrixChanged | kViewMatrixChanged))
    {
        Matrix4x4f worldView = m_BuiltinParamValues.GetMatrixParam(ShaderLab::kShaderMatView);
        worldView *= Matrix4x4f(m_Transforms.worldMatrix);
        std::memcpy(m_Transforms.worldViewMatrix, worldView.m_Data, sizeof(m_Transforms.worldViewMatrix));
        // Both bits go together because the cached product depends on both matrices.
        m_Transforms.dirtyFlags &= ~static_cast<uint32_t>(kWorldMatrixChanged | kViewMatrixChanged);
    }
    std::memcpy(outMatrix, m_Transforms.worldViewMatrix, sizeof(m_Transforms.worldViewMatrix));
}

const float* GfxDeviceGLES::GetWorldMatrix() const
{
    return m_Transforms.worldMatrix;
}

const float* GfxDeviceGLES::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(ShaderLab::kShaderMatView).m_Data;
}

const float* GfxDeviceGLES::GetProjectionMatrix() const
{
    return m_Transforms.projectionMatrix;
}

const float* GfxDeviceGLES::GetDeviceProjectionMatrix() const
{
    return m_Transforms.projectionMatrix;
}

// With both flags false they are equal and the front face is GL_CW; one flag alone gives GL_CCW.
void GfxDeviceGLES::ApplyFrontFaceGLES()
{
    // A mirroring world matrix turns the winding round; so does the caller's reversed culling,
    // and the two together cancel.
    GetGLDispatch().FrontFace(m_State.userBackface == m_State.oddNegativeScale ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetWindingFromType(int scaleType, bool oddNegativeScale)
{
    // Stored before the early return, since the scale kind can change while the mirroring stays
    // the same.
    m_Transforms.worldScaleKind = scaleType;
    if (oddNegativeScale == m_State.oddNegativeScale)
        return;
    m_State.oddNegativeScale = oddNegativeScale;
    ApplyFrontFaceGLES();
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == m_State.userBackface)
        return;
    m_State.userBackface = enable;
    ApplyFrontFaceGLES();
}
