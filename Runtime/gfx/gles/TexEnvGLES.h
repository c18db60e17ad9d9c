#pragma once
// Texture combiners of the OpenGL ES devices: the fixed-function texture stages of a pass, bound
// unit by unit before a fixed-function draw. The combiner words go into the fixed-function
// program key; the constant colours into "_glesTextureEnvColor0".."7".
#include <cstdint>

#include "Runtime/core/math/Vector4.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

namespace ShaderLab
{
// One fixed-function texture stage of a runtime pass.
struct TextureStage
{
    TextureStage();

    int32_t textureProperty; // property id of the stage's texture; -1 none
    int32_t matrixProperty;  // property id of its texture matrix; -1 none
    uint32_t colorCombiner;  // CombinerWord layout
    uint32_t alphaCombiner;
    ShaderStateColor constantColor;
    uint8_t hasConstantColor;
};
} // namespace ShaderLab

// What CreateTextureCombiners makes: the pass's stages, which the pass keeps alive.
struct TextureCombiners
{
    int32_t count;
    const ShaderLab::TextureStage* stages;
};
