#pragma once
// Shader property names as integers. One process-wide registry interns each name once; the
// names of the device's built-in parameters get ids tagged in their top two bits whose low 30
// bits index the device's built-in value arrays directly, so a lookup by id never searches.
#include <cstdint>

#include "Runtime/core/strings/String.h"

namespace ShaderLab
{
// Kind tags in the top two bits of a built-in id.
enum : uint32_t
{
    kFastPropertyIndexMask = 0x3FFFFFFFu,
    kFastPropertyTagMask = 0xC0000000u,
    kFastPropertyBuiltinVectorTag = 0x40000000u,
    kFastPropertyBuiltinMatrixTag = 0x80000000u,
    kFastPropertyBuiltinTexEnvTag = 0xC0000000u,
};

// A plain value: copying it copies the id. -1 means "not initialised".
struct FastPropertyName
{
    int index;

    FastPropertyName() : index(-1) {}
    explicit FastPropertyName(const char* name) : index(-1) { Init(name); }

    // Interns the name (creating the registry on first use) and takes its id.
    void Init(const char* name);
    // The interned name; a built-in alias reads back as its canonical name. "<noninit>" for -1
    // and for ids that were never issued.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && uint32_t(index) > kFastPropertyIndexMask; }
    bool IsBuiltinVector() const
    {
        return index != -1 && (uint32_t(index) & kFastPropertyTagMask) == kFastPropertyBuiltinVectorTag;
    }
    bool IsBuiltinMatrix() const
    {
        return index != -1 && (uint32_t(index) & kFastPropertyTagMask) == kFastPropertyBuiltinMatrixTag;
    }
    bool IsBuiltinTexEnv() const
    {
        return index != -1 && (uint32_t(index) & kFastPropertyTagMask) == kFastPropertyBuiltinTexEnvTag;
    }
    // Index into the device's array of built-in values of the id's kind.
    int BuiltinIndex() const { return int(uint32_t(index) & kFastPropertyIndexMask); }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    // Files hold the name, never the id: ordinary ids depend on the interning order of a run.
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <class TransferFunction> void FastPropertyName::Transfer(TransferFunction& transfer)
{
    core::string name;
    if (transfer.IsWriting())
        name = GetName();
    // The string transfer aligns to 4 bytes after the text.
    transfer.Transfer(name, "name");
    if (transfer.IsReading())
        Init(name.c_str());
}

// CRC-32 (IEEE, reflected) of the name, low 28 bits; the top four bits stay free for callers
// that pack a component selector beside it.
uint32_t GetPropertyNameHash(const char* name);
// Id of the last interned name (in name order) with that hash; -1 when none or no registry.
int FindPropertyIdByNameHash(uint32_t hash);
// Frees the registry; ordinary ids already issued are not reissued afterwards.
void CleanupFastPropertyNames();

// Built-in vector parameters (list V): index = position in the device's vector array.
enum BuiltinShaderVectorParam
{
    kShaderVecLight0Diffuse = 0,        // "velto_LightColor0" to "velto_LightColor7"
    kShaderVecLight0Position = 8,       // "velto_LightPosition0" to 7
    kShaderVecLight0SpotDirection = 16, // "velto_SpotDirection0" to 7
    kShaderVecLight0Atten = 24,         // "velto_LightAtten0" to 7
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0,
    kShaderVecLightColor0,
    kShaderVecWorldSpaceCameraPos,
    kShaderVecProjectionParams,
    kShaderVecScreenParams,
    kShaderVecZBufferParams,
    kShaderVecLightPositionRange,
    kShaderVecAmbient = 40,
    kShaderVecLightmapFade,
    kShaderVecShadowOffsets0 = 42, // to 3
    kShaderVecLightShadowData = 46,
    kShaderVecLightShadowBias,
    kShaderVecLightSplitsNear,
    kShaderVecLightSplitsFar,
    kShaderVecShadowSplitSpheres0 = 50, // to 3
    kShaderVecShadowSplitSqRadii = 54,
    kShaderVecShadowFadeCenterAndType,
    kShaderVecSHAr = 56,
    kShaderVecSHAg,
    kShaderVecSHAb,
    kShaderVecSHBr,
    kShaderVecSHBg,
    kShaderVecSHBb,
    kShaderVecSHC,
    kShaderVecTime = 63,
    kShaderVecSinTime,
    kShaderVecCosTime,
    kShaderVecPiTime,
    kShaderVecDeltaTime = 67,
    kShaderVec4LightPosX0,
    kShaderVec4LightPosY0,
    kShaderVec4LightPosZ0,
    kShaderVec4LightAtten0,
    kShaderVecLightmapST = 72,
    kShaderVecFogStart,
    kShaderVecFogEnd,
    kShaderVecFogDensity,
    kShaderVecFogColor,
    kShaderVecColorSpaceGrey = 77,
    kShaderVecNPOTScale,
    kShaderVecCameraWorldClipPlanes0 = 79, // to 5
    kShaderVecWhiteTexelSize = 85,         // the 16 texel sizes, in list T order plus the engine textures
    kShaderVecBlackTexelSize,
    kShaderVecRedTexelSize,
    kShaderVecGrayTexelSize,
    kShaderVecGreyTexelSize,
    kShaderVecGrayscaleRampTexelSize,
    kShaderVecGreyscaleRampTexelSize,
    kShaderVecBumpTexelSize,
    kShaderVecLightmapTexelSize,
    kShaderVecVeltoLightmapTexelSize,
    kShaderVecVeltoLightmapIndTexelSize,
    kShaderVecVeltoLightmapThirdTexelSize,
    kShaderVecLightTextureB0TexelSize,
    kShaderVecGUIClipTextureTexelSize,
    kShaderVecDitherMaskLODTexelSize,
    kShaderVecRandomRotation16TexelSize,
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102, // to 7
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient,
    kShaderVecFFMatDiffuse,
    kShaderVecFFMatSpecular,
    kShaderVecFFMatShininess,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor,
    kShaderVecFFFogParams,
    kShaderVecCount = 118
};

// Built-in matrix parameters (list M).
enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj,
    kShaderMatViewProj,
    kShaderMatWorldToCamera,
    kShaderMatCameraToWorld,
    kShaderMatWorld2Shadow,
    kShaderMatWorld2Shadow1,
    kShaderMatWorld2Shadow2,
    kShaderMatWorld2Shadow3,
    kShaderMatLightmapMatrix,
    kShaderMatProjector,
    kShaderMatProjectorDistance,
    kShaderMatProjectorClip,
    kShaderMatGUIClip,
    kShaderMatLightMatrix,
    kShaderMatCount = 15
};

// Built-in textures (list T).
enum BuiltinShaderTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvBlack,
    kShaderTexEnvRed,
    kShaderTexEnvGray,
    kShaderTexEnvGrey,
    kShaderTexEnvGrayscaleRamp,
    kShaderTexEnvGreyscaleRamp,
    kShaderTexEnvBump,
    kShaderTexEnvLightmap,
    kShaderTexEnvVeltoLightmap,
    kShaderTexEnvVeltoLightmapInd,
    kShaderTexEnvVeltoLightmapThird,
    kShaderTexEnvDitherMaskLOD,
    kShaderTexEnvRandomRotation16,
    kShaderTexEnvCount = 14
};

// Per-draw matrices (list P): bound by GPU program parameters only, never property ids.
enum BuiltinShaderPerDrawMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV,
    kShaderInstanceMatM,
    kShaderInstanceMatInvM,
    kShaderInstanceMatTransMV,
    kShaderInstanceMatInvTransMV,
    kShaderInstanceMatTexture0 = 6, // to 7
    kShaderInstanceMatNormalMatrix = 14,
    kShaderInstanceMatCount = 15
};

// List S: "velto_Scale", also bound by program parameters only.
enum BuiltinShaderScalarParam
{
    kShaderScalarScale = 0,
    kShaderScalarCount = 1
};

// Lookups by name (aliases included) give (found, index); lookups by index give the canonical
// name, or null for an index outside the list.
bool GetBuiltinVectorParamIndex(const char* name, int& index);
bool GetBuiltinMatrixParamIndex(const char* name, int& index);
bool GetBuiltinTexEnvParamIndex(const char* name, int& index);
bool GetBuiltinPerDrawMatrixParamIndex(const char* name, int& index);
bool GetBuiltinScalarParamIndex(const char* name, int& index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);
const char* GetBuiltinPerDrawMatrixParamName(int index);
} // namespace ShaderLab
