#pragma once
// GLSL texts that emulate the fixed-function pipeline on OpenGL ES. The device describes its
// fixed-function state in a compact key; the generator turns the key into a vertex and a
// fragment text. The device caches programs by key and the GLSL compiler sees exactly these
// texts, so they never change for a given key.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/strings/String.h"

enum
{
    kFixedFunctionMaxTexUnits = 8,
    kFixedFunctionMaxLights = 4, // lights the generated vertex text evaluates
};

// FixedFunctionStateGLES::flags.
enum FixedFunctionFlags
{
    kFFLighting = 1 << 0,
    kFFSeparateSpecular = 1 << 1,
    kFFAllLightsDirectional = 1 << 2, // also set when no light is set
    kFFPoints = 1 << 3,               // the vertex text writes a point size
    kFFNoVertexColors = 1 << 4,       // a uniform colour replaces the vertex colours
    kFFColorMaterialAmbientDiffuse = 1 << 5,
    kFFColorMaterialEmission = 1 << 6,
};

// Texture-coordinate generation modes of a unit.
enum FixedFunctionTexGen
{
    kTexGenNone = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

// The key of a fixed-function program. The device fills it with 0xFF bytes before it writes the
// fields, so fields it leaves out keep every bit set; the program caches compare field subsets,
// never the padding.
struct FixedFunctionStateGLES
{
    uint32_t colorCombiner[kFixedFunctionMaxTexUnits]; // combiner words of the units in use
    uint32_t alphaCombiner[kFixedFunctionMaxTexUnits];
    int32_t texGenMode[kFixedFunctionMaxTexUnits]; // FixedFunctionTexGen; 0 above the unit count
    uint32_t lightKinds;                           // 4 bits per light: 0 spot, 1 directional, else point
    uint32_t texMatrixFlags;                       // bit 2i: unit i has a texture matrix; bit 2i+1: projected
    uint8_t cubeMask;                              // bit i: unit i samples a cube map
    uint8_t texUnitCount;                          // at most 8
    uint8_t lightCount;
    int8_t fogMode;   // 0 none, 1 linear, 2 exponential, 3 exponential squared
    int8_t alphaFunc; // comparison function; 0 and 8 mean no test, 1 never passes
    uint8_t flags;    // FixedFunctionFlags

    bool IsCubeUnit(int unit) const { return (cubeMask >> unit) & 1; }
    bool HasTexMatrix(int unit) const { return (texMatrixFlags >> (2 * unit)) & 1; }
    bool IsProjected(int unit) const { return (texMatrixFlags >> (2 * unit + 1)) & 1; }
    int GetLightKind(int light) const { return (lightKinds >> (4 * light)) & 0xF; }
};
static_assert(offsetof(FixedFunctionStateGLES, lightKinds) == 96, "key layout");
static_assert(offsetof(FixedFunctionStateGLES, cubeMask) == 104, "key layout");
static_assert(offsetof(FixedFunctionStateGLES, flags) == 109, "key layout");

// Combiner words, as the texture-combiner set-up stores them.
enum CombinerWord
{
    kCombinerSourceBShift = 0,           // 2 bits: 0 previous, 1 texture, 2 unit constant, 3 vertex colour
    kCombinerModifierBShift = 2,         // 6 bits
    kCombinerOperationShift = 8,         // 8 bits, when the three-operand bit is clear
    kCombinerSourceCShift = 8,           // 2 bits, three-operand form
    kCombinerModifierCShift = 10,        // C's modifier = ((word >> 10) & 6) | 1
    kCombinerThreeOperandKindShift = 13, // 0 lerp, 1 multiply-add, 2 unsupported, 3 multiply-subtract
    kCombinerThreeOperandBit = 1 << 15,
    kCombinerSourceAShift = 16,
    kCombinerModifierAShift = 18,
    kCombinerScaleShift = 24, // 1, 2 or 4
};

enum CombinerSource
{
    kCombinerSourcePrevious = 0,
    kCombinerSourceTexture = 1,
    kCombinerSourceConstant = 2,
    kCombinerSourcePrimaryColor = 3,
};

enum CombinerModifier
{
    kCombinerModifierNone = 0,
    kCombinerModifierAlpha = 1,
    kCombinerModifierOneMinus = 2,
    kCombinerModifierOneMinusAlpha = 3,
};

enum CombinerOperation
{
    kCombinerReplace = 0,
    kCombinerModulate = 1,
    kCombinerAdd = 2,
    kCombinerAddSigned = 3,
    kCombinerSubtract = 4,
    kCombinerLerp = 5,
    kCombinerDot3 = 6,
    kCombinerDot3RGBA = 7,
};

// glslVersion: 200 for the OpenGL ES 2.0 device, 300 for the OpenGL ES 3.0 device. The uniform
// blocks are written when gGraphicsCaps.useGLSL300 is set and the version is 300 or above.
core::string GenerateFixedFunctionVertexShader(const FixedFunctionStateGLES& state, int glslVersion);
core::string GenerateFixedFunctionFragmentShader(const FixedFunctionStateGLES& state, int glslVersion);
