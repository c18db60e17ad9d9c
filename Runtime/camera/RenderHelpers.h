#pragma once
// Small services of the render loops: the LOD-fade built-ins, replacement-shader drawing, the
// lightmap keywords and textures of one renderer, quality-level pass checks and the warm-up of
// every loaded shader's programs.
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/RenderLoop.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"

class GfxDevice;
class LightmapSettings;
class Shader;

// Object scale (0, 0, fade, inverseScale); "ENABLE_LOD_FADE" on unless fade is exactly 0.999.
void SetLODFadeBuiltins(GfxDevice& device, float lodFade, float inverseScale);

// Draws the objects with the replacement shader: with a tag, only those whose own shader carries
// a value of it that some replacement sub-shader carries too; without, all with sub-shader 0.
void RenderSceneShaderReplacement(const DynamicArray<VisibleNode>& nodes, Shader* shader,
                                  const core::string& tag);
void RenderSceneShaderReplacement(const DynamicArray<RenderObjectData>& objects, Shader* shader,
                                  const core::string& tag);

// Lightmap keywords, textures and coordinates for one renderer; true when it is lightmapped.
bool SetupLightmaps(const LightmapSettings* settings, int lightmapIndex, const float tilingOffset[4],
                    bool setMatrix);
// The quality level's "softVegetation" byte.
int GetQualityShaderOptions();
// True when every option the pass requires is on at the current quality level.
bool PassEnabledAtQualityLevel(int requiredOptions);

// Compiles every variant of every loaded shader by drawing an invisible triangle with each.
void WarmupAllShaders();

// The renderer's property block onto the material's sheet, for the properties the sheet has:
// floats, vectors, matrices and textures (the device applies no block of its own here).
void ApplyCustomProperties(const BaseRenderer& renderer, Velto::Material& material);

// Keyword indices the loops switch, taken once.
int GetLODFadeKeyword();
