#pragma once
// A camera's cull: the renderer scene, the intermediate renderers and the terrains turned into the
// camera's visible renderers, with OnPreCull, the became-visible notifications and
// OnWillRenderObject sent on the way.
#include "Runtime/camera/CullResults.h"

class BaseRenderer;
class Camera;

// Flags of CullFlags; a replacement shader (instance id, 0 for the camera's own) and its tag id.
void CullCamera(Camera& camera, int flags, CullResults& results, int replacementShader = 0,
                int replacementTag = 0, bool replacementHasTag = false);
// The camera part of the parameters: planes, distances, LOD inputs.
void SetupCameraCullingParameters(const Camera& camera, CullingParameters& parameters);
void PrepareCullingParameters(Camera& camera, int flags, CullResults& results);
void CullScene(CullResults& results);
// The active lights of the camera and each visible object's light indices (cull flag 4).
void CullLights(Camera& camera, CullResults& results);

// After a script callback of a camera render: renderers the callback destroyed lose their visible
// node's renderer and destroyed lights leave the active set (the per-object indices follow).
void DropDestroyedCullEntries(CullResults& results);

// Sees every camera's lights after its cull (the player's --trace lights); null: none.
typedef void (*LightTraceFunction)(const Camera& camera, const CullResults& results);
void SetLightTraceFunction(LightTraceFunction function);

// Sees each camera's cull results once culled, and each became-visible or became-invisible event
// as it is sent (the player's --trace cull); null entries: none.
struct CullTraceFunctions
{
    void (*culled)(const Camera& camera, const CullResults& results) = nullptr;
    void (*visibility)(const BaseRenderer& renderer, bool visible) = nullptr;
};
void SetCullTraceFunctions(const CullTraceFunctions& functions);
const CullTraceFunctions& GetCullTraceFunctions();
