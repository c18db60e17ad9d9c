#pragma once
// What a renderer needs of the renderer scene and of LOD groups, both owned by the camera
// library above this one. The camera library installs the real scene (RegisterCameraClasses);
// without hooks a renderer never joins a scene.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"

class BaseRenderer;

struct RendererSceneHooks
{
    // The new node's handle; -1 while the scene refuses additions (culling callbacks run).
    int (*addRenderer)(BaseRenderer& renderer);
    void (*removeRenderer)(int handle);
    // Rewrites the node: bounds, layer, wants-will-render-object flag, LOD group index and mask;
    // clears its queued-for-bounds flag.
    void (*updateNode)(int handle, const AABB& bounds, int layer, bool wantsWillRender, int lodGroupIndex,
                       uint32_t lodMask);
    void (*setNodeLayer)(int handle, int layer);
    void (*setNodeWantsWillRender)(int handle, bool wants);
    // Queues the node for a bounds refresh before the next cull, once until it is refreshed.
    void (*queueBoundsRefresh)(int handle);
    // The claiming group's index and the mask of its levels that list the renderer.
    void (*getLODGroupIndexAndMask)(const BaseRenderer& renderer, int& index, uint32_t& mask);
};

void SetRendererSceneHooks(const RendererSceneHooks* hooks);
const RendererSceneHooks* GetRendererSceneHooks();
