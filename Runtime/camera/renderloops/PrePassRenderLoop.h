#pragma once
// The deferred-lighting (pre-pass) loop of a camera's opaque list: a base pass writes normals and
// per-pixel stencil marks, the camera depth becomes a texture, every active light is accumulated
// into a light buffer as a screen-space shape, and a final pass draws the objects lit by it.
// Records whose shader has no pre-pass sub-shader come back as a remainder for the forward loop.
#include <cstdint>

#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/AABB.h"

class Light;
class Mesh;
class RenderTexture;
struct ActiveLight;
struct ActiveLights;

// Layers some light excludes: the first four get stencil bits 3, 2, 1 and 0.
struct LightLayerTable
{
    uint32_t mask = 0;
    int8_t bit[32];
    int count = 0;
};
void BuildLightLayerTable(LightLayerTable& table);

// The base pass's stencil value of one object: 128, plus 64 unless lightmapped or probe-lit, plus
// 32 beyond the shadow distance, plus its layer's bit.
int PrePassStencilRef(bool lightmappedOrProbeLit, bool withinShadowDistance, int layerBit);

struct PrePassOutputs
{
    DynamicArray<RenderObjectData> remainder;
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    RenderTexture* mainShadowTexture = nullptr;
    bool depthOnly = false;

    PrePassOutputs() : remainder(kMemDynamicArray) {}
};

void PrePassRenderLoop(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, const ActiveLights& lights,
                       bool linear, PrePassOutputs& out);

// Adds objects the pre-pass did not draw to its depth textures (remainder or transparent mode).
void CompleteDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                           const DynamicArray<RenderObjectData>& objects, bool depthOnly, bool remainderMode,
                           bool firstList);

// The shadowed-light step of the light pass: renders the light's shadow map through the shadow
// system and leaves its keywords and constants set; returns the light's shadow texture (for a
// directional light the screen-space one) or null. Replaceable for tests; null restores it.
typedef RenderTexture* (*PrePassLightShadowsFunction)(RenderLoop& loop, const ActiveLight& light,
                                                      bool isMainLight, RenderTexture* lightBuffer,
                                                      const MinMaxAABB& receivers);
void SetPrePassLightShadowsFunction(PrePassLightShadowsFunction function);

// What one light's draw was, for the loop's trace.
enum PrePassLightShape
{
    kPrePassShapeQuad = 0,
    kPrePassShapeIcosahedron = 1,
    kPrePassShapeIcosphere = 2,
    kPrePassShapePyramid = 3,
};
struct PrePassLightDraw
{
    const Light* light;
    int shape;
    bool volumeMarked;
    int cullMode;  // 1 front, 2 back
    int depthFunc; // 4 less-or-equal, 5 greater
    float lightAsQuad;
};
struct PrePassTraceHooks
{
    void (*baseObject)(const BaseRenderer& renderer, int stencilRef) = nullptr;
    void (*lightDrawn)(const PrePassLightDraw& draw) = nullptr;
    // "lights" (the light buffer made), "stencil cleared", "final".
    void (*step)(const char* name, RenderTexture* texture) = nullptr;
};
// Null: no trace.
void SetPrePassTraceHooks(const PrePassTraceHooks* hooks);

// The light-volume meshes the light pass draws; the built-in "icosphere.fbx", "icosahedron.fbx"
// and "pyramid.fbx" unless these are set (null entries go back to the built-in ones).
void SetPrePassLightMeshes(Mesh* icosphere, Mesh* icosahedron, Mesh* pyramid);

// Whether the shader has a subshader that the pre-pass loop draws (else it is lit forward).
bool ShaderHasPrePassPass(Shader* shader);
