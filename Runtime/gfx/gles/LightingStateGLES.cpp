// Fixed-function lighting, material, colour and fog of the OpenGL ES devices. OpenGL ES has none
// of this state: the setters record values, and PrepareFixedFunctionValuesGLES turns them into
// the built-in uniforms just before a draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

namespace
{
void Copy4(float* dst, const float* src)
{
    std::memcpy(dst, src, 4 * sizeof(float));
}

Vector4f ToVector(const float* v)
{
    return Vector4f(v[0], v[1], v[2], v[3]);
}

// Exp2-based fog in the shaders: exp2(-(x z)^2) with x = d / sqrt(ln 2) is exp(-(d z)^2), and
// exp2(-y z) with y = d / ln 2 is exp(-d z).
const float kInvSqrtLn2 = 1.2011224f;
const float kInvLn2 = 1.4426950f;

// Slots of the lights the generated programs evaluate.
const int kSettableLights = 4;
} // namespace

void GfxDeviceGLES::SetLightingMode(bool lightingOn, bool separateSpecular, int colorMaterialMode)
{
    m_State.lighting = lightingOn;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterialMode = colorMaterialMode;
}

void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                const float emissive[4], float shininess)
{
    // Only the diffuse colour carries alpha into the lighting sum.
    m_State.matAmbient[0] = ambient[0];
    m_State.matAmbient[1] = ambient[1];
    m_State.matAmbient[2] = ambient[2];
    m_State.matAmbient[3] = 1.0f;
    Copy4(m_State.matDiffuse, diffuse);
    m_State.matSpecular[0] = specular[0];
    m_State.matSpecular[1] = specular[1];
    m_State.matSpecular[2] = specular[2];
    m_State.matSpecular[3] = 1.0f;
    m_State.matEmission[0] = emissive[0];
    m_State.matEmission[1] = emissive[1];
    m_State.matEmission[2] = emissive[2];
    m_State.matEmission[3] = 1.0f;
    float scaled = std::min(shininess, 1.0f) * 128.0f;
    if (scaled < 0.0f)
        scaled = 0.0f;
    m_State.matShininess = scaled;
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    Copy4(m_State.currentColor, color);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES::DisableLights(int startLight)
{
    const int count = std::max(0, std::min(startLight, gGraphicsCaps.maxLights));
    m_State.lightCount = count;
    for (int i = count; i < kSettableLights; ++i)
    {
        m_BuiltinParamValues.SetVectorParam(ShaderLab::kShaderVecLight0Diffuse + i,
                                            Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        m_BuiltinParamValues.SetVectorParam(ShaderLab::kShaderVecLight0Position + i,
                                            Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kSettableLights)
        return;
    m_State.lightKinds[light] = data.type;
    SetupVertexLightParams(*this, light, data);
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    Copy4(m_State.ambient, ambient);
    m_BuiltinParamValues.SetVectorParam(ShaderLab::kShaderVecLightModelAmbient, ToVector(ambient));
}

void GfxDeviceGLES::SetFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES::DisableFog()
{
    if (m_FogParams.mode == kFogDisabled)
        return;
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

void GfxDeviceGLES::PrepareFixedFunctionValuesGLES()
{
    float worldView[16];
    GetWorldViewMatrix(worldView);

    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    if (m_State.lighting)
    {
        const float s = m_State.matShininess;
        values.SetVectorParam(ShaderLab::kShaderVecFFMatEmission, ToVector(m_State.matEmission));
        values.SetVectorParam(ShaderLab::kShaderVecFFMatAmbient, ToVector(m_State.matAmbient));
        values.SetVectorParam(ShaderLab::kShaderVecFFMatDiffuse, ToVector(m_State.matDiffuse));
        values.SetVectorParam(ShaderLab::kShaderVecFFMatSpecular, ToVector(m_State.matSpecular));
        values.SetVectorParam(ShaderLab::kShaderVecFFMatShininess, Vector4f(s, s, s, s));
    }

    const GfxFogParams& fog = m_FogParams;
    if (fog.mode >= kFogLinear)
    {
        float scale = 0.0f;
        // Start equal to end would divide by zero: such linear fog gets no distance term.
        if (fog.mode == kFogLinear && std::fabs(fog.end - fog.start) > 0.0001f)
            scale = 1.0f / (fog.end - fog.start);
        values.SetVectorParam(ShaderLab::kShaderVecFFFogColor, ToVector(fog.color));
        const float x = fog.density * kInvSqrtLn2;
        const float y = fog.density * kInvLn2;
        if (fog.mode == kFogLinear)
            values.SetVectorParam(ShaderLab::kShaderVecFFFogParams, Vector4f(x, y, -scale, fog.end * scale));
        else
            values.SetVectorParam(ShaderLab::kShaderVecFFFogParams, Vector4f(x, y, 0.0f, 0.0f));
    }

    const float r = m_State.alphaTestRef;
    values.SetVectorParam(ShaderLab::kShaderVecFFAlphaTestRef, Vector4f(r, r, r, r));
}
