#pragma once
// Small services of the render loops: the LOD-fade built-ins, replacement-shader drawing, the
// lightmap keywords and textures of one renderer, quality-level pass checks and the warm-up of
// every loaded shader's programs.
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/shaders/shaderlab/IntShader.h"

class BatchRenderer;
class GfxDevice;
class LightmapSettings;
class RenderSettings;
class Shader;

// The shader's runtime form, parsed first where it waits for that; null without a shader.
ShaderLab::IntShader* GetParsedRuntimeShader(Shader* shader);
// The shader's value of the tag: its active sub-shader's first, then any sub-shader's; -1 for none.
int GetShaderTagValue(Shader* shader, int tagID);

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
// The same for that pass of the material's active subshader; false when there is no such pass.
bool PassEnabledAtQualityLevel(int passIndex, const Velto::Material& material);

// Compiles every variant of every loaded shader by drawing an invisible triangle with each.
void WarmupAllShaders();

// The renderer's property block onto the material's sheet, for the properties the sheet has:
// floats, vectors, matrices and textures (the device applies no block of its own here).
void ApplyCustomProperties(const BaseRenderer& renderer, Velto::Material& material);

// The unit-square ortho projection with an identity view, the world left as it is.
void LoadFullScreenOrtho(float nearPlane, float farPlane);
// The unit-square ortho projection (near -1, far 100) in the device's convention, with identity
// view and world.
void LoadDeviceFullScreenOrtho();

// Keyword indices the loops switch, taken once.
int GetLODFadeKeyword();

// One object of the forward and vertex-lit loops, beside its render object record.
struct RenderLoopObjectData // 16 bytes
{
    float invScale;
    float lodFade;
    int32_t lightsOffset; // of the object's lights in the loop's light buffer; -1 for none
    int32_t subShaderIndex;
};

// The state a pass of those loops draws with: a pass whose state equals the one before joins its
// batch. Each loop adds what its lights make differ.
struct RenderPassDrawState
{
    int rendererType = -1;
    int transformType = -1;
    float invScale = 0.0F;
    float lodFade = 0.0F;
    const Velto::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int pass = -1;
    int lightmapIndex = -1;
    float lightmapST[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    uint32_t propertyBlockHash = 0;

    // Static-batched objects have their lightmap coordinates baked in: theirs is the identity.
    void Set(const RenderObjectData& object, const RenderLoopObjectData& entry, int passIndex);
    bool Equals(const RenderPassDrawState& o) const;
};

// Appends the object's usable passes in pass order, the first one marked with firstBit and every
// one with manyBit when two or more are usable; withLightMode keeps the light mode in bits 8-15.
template <class Usable>
void AppendUsablePasses(DynamicArray<RenderPassRecord>& passes, int objectIndex,
                        const ShaderLab::SubShader& sub, uint32_t firstBit, uint32_t manyBit,
                        bool withLightMode, Usable usable)
{
    const int passCount = sub.GetPassCount();
    int usableCount = 0;
    for (int p = 0; p < passCount && usableCount < 2; ++p)
        if (usable(sub.GetPass(p)->GetLightMode()))
            ++usableCount;
    int appended = 0;
    for (int p = 0; p < passCount; ++p)
    {
        const int mode = sub.GetPass(p)->GetLightMode();
        if (!usable(mode))
            continue;
        uint32_t packed = uint32_t(p & 0xff);
        if (withLightMode)
            packed |= uint32_t(mode & 0xff) << 8;
        if (appended++ == 0)
            packed |= firstBit;
        if (usableCount >= 2)
            packed |= manyBit;
        passes.PushBack(RenderPassRecord{int32_t(objectIndex), packed});
    }
}

// Sorts the loop's passes of one list, counts them and shows them to the pass trace.
void SortRenderPasses(RenderLoop& loop, bool isOpaque, const DynamicArray<RenderObjectData>& objects,
                      DynamicArray<RenderPassRecord>& passes, RenderPassLess less,
                      const RenderPassRecordLayout& layout);

// The device set up for one list's draws: the loop's view, the sRGB write and, before the first
// list, the camera's clear. Returns the view that EndRenderLoopList puts back with sRGB write off.
Matrix4x4f BeginRenderLoopList(RenderLoop& loop, bool srgbWrite, bool isFirstList);
void EndRenderLoopList(const Matrix4x4f& savedView);

// The ambient, the object's LOD fade and scale built-ins and its property block, set before each of
// its draws.
void SetupRenderObjectBuiltins(GfxDevice& device, const RenderSettings* settings,
                               const RenderObjectData& object, const RenderLoopObjectData& entry);

// The property block last copied onto a material's sheet: a block of the same contents (the same
// hash, not 0) onto the same material again writes the values the sheet holds already, so it is
// left out.
class AppliedPropertyBlock
{
public:
    // The object's block onto its material unless it is the one applied last.
    void Apply(const RenderObjectData& object);
    // After anything else may have set the sheet's values.
    void Forget() { m_Material = nullptr; }

private:
    const Velto::Material* m_Material = nullptr;
    uint32_t m_Hash = 0;
};

// The same built-ins, with the block applied through the loop's record of the last one.
void SetupRenderObjectBuiltins(GfxDevice& device, const RenderSettings* settings,
                               const RenderObjectData& object, const RenderLoopObjectData& entry,
                               AppliedPropertyBlock& applied);

// Fetches ahead the records, nodes and renderers of the passes after passes[i], in the order the
// draws reach them: each stage reads only what an earlier one fetched.
void PrefetchPassObjects(const RenderPassRecord* passes, uint32_t i, uint32_t count,
                         const RenderObjectData* objects);

// The custom renderables drawn between a loop's passes: those up to a pass's queue before it,
// the rest of the loop's range at the end.
class CustomRenderableSteps
{
public:
    explicit CustomRenderableSteps(RenderLoop& loop) : m_Loop(loop), m_LastQueue(loop.customQueueStart) {}
    // Before a pass of the queue; the batch is flushed first when any queue is passed. True when
    // it passed one (custom renderables may have drawn and set material properties).
    bool Reach(int queue, BatchRenderer& batch);
    void Finish();

private:
    RenderLoop& m_Loop;
    int m_LastQueue;
    bool m_Drawn = false;
};
