#pragma once
// What a renderer needs of the renderer scene, of LOD groups and of the rendering camera, all
// owned by the camera library above this one. The camera library installs the real scene
// (RegisterCameraClasses); without hooks a renderer never joins a scene.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"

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
    // The view matrix of the camera that is rendering and its inverse; false when none renders.
    bool (*getCurrentCameraMatrices)(Matrix4x4f& worldToCamera, Matrix4x4f& cameraToWorld);
};

void SetRendererSceneHooks(const RendererSceneHooks* hooks);
const RendererSceneHooks* GetRendererSceneHooks();
