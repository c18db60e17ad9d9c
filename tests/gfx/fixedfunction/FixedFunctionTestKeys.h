#pragma once
// Keys and combiner words for the fixed-function generator tests, built the way the device builds
// them: every byte 0xFF first, then the fields it always writes.
#include <cstring>

#include "Runtime/gfx/gles/FixedFunctionGLSL.h"

inline FixedFunctionStateGLES MakeFixedFunctionKey()
{
    FixedFunctionStateGLES key;
    std::memset(&key, 0xFF, sizeof(key));
    std::memset(key.texGenMode, 0, sizeof(key.texGenMode));
    key.texMatrixFlags = 0;
    key.cubeMask = 0;
    key.flags = 0;
    key.texUnitCount = 0;
    key.lightCount = 0;
    key.fogMode = 0;
    key.alphaFunc = 0;
    return key;
}

// A two-operand combiner word.
inline uint32_t CombinerWord(int operation, int sourceA, int modifierA, int sourceB, int modifierB,
                             int scale = 1)
{
    return uint32_t(sourceB) | (uint32_t(modifierB) << kCombinerModifierBShift) |
           (uint32_t(operation) << kCombinerOperationShift) | (uint32_t(sourceA) << kCombinerSourceAShift) |
           (uint32_t(modifierA) << kCombinerModifierAShift) | (uint32_t(scale) << kCombinerScaleShift);
}

// A three-operand word; modifierCBits are the raw bits 10-12.
inline uint32_t CombinerWord3(int kind, int sourceA, int modifierA, int sourceB, int modifierB, int sourceC,
                              int modifierCBits, int scale = 1)
{
    return uint32_t(sourceB) | (uint32_t(modifierB) << kCombinerModifierBShift) |
           (uint32_t(sourceC) << kCombinerSourceCShift) |
           (uint32_t(modifierCBits) << kCombinerModifierCShift) |
           (uint32_t(kind) << kCombinerThreeOperandKindShift) | kCombinerThreeOperandBit |
           (uint32_t(sourceA) << kCombinerSourceAShift) | (uint32_t(modifierA) << kCombinerModifierAShift) |
           (uint32_t(scale) << kCombinerScaleShift);
}

// Texture modulated by the vertex colour, for colour and alpha.
inline uint32_t ModulateTextureByVertexColor()
{
    return CombinerWord(kCombinerModulate, kCombinerSourceTexture, 0, kCombinerSourcePrimaryColor, 0);
}

inline void AddTextureUnit(FixedFunctionStateGLES& key, uint32_t colorWord, uint32_t alphaWord,
                           int texGen = 0, bool cube = false, bool texMatrix = false, bool projected = false)
{
    const int unit = key.texUnitCount++;
    key.colorCombiner[unit] = colorWord;
    key.alphaCombiner[unit] = alphaWord;
    key.texGenMode[unit] = texGen;
    if (cube)
        key.cubeMask |= uint8_t(1u << unit);
    if (texMatrix || texGen > 0)
        key.texMatrixFlags |= 1u << (2 * unit);
    if (projected)
        key.texMatrixFlags |= 2u << (2 * unit);
}

// Lighting on with the given light kinds (0 spot, 1 directional, 2 point).
inline void SetLights(FixedFunctionStateGLES& key, std::initializer_list<int> kinds)
{
    key.flags |= kFFLighting;
    key.lightCount = uint8_t(kinds.size());
    bool allDirectional = true;
    int light = 0;
    for (int kind : kinds)
    {
        key.lightKinds &= ~(0xFu << (4 * light));
        key.lightKinds |= uint32_t(kind) << (4 * light);
        allDirectional = allDirectional && kind == 1;
        ++light;
    }
    if (allDirectional)
        key.flags |= kFFAllLightsDirectional;
}
