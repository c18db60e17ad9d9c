#pragma once
// One renderer as culling sees it: the node record kept in the renderer scene's arrays (and in
// the intermediate renderer lists), indexed by the renderer's scene handle.
#include <cstdint>

class BaseRenderer;

typedef int SceneHandle; // -1: not in the scene

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null for a placeholder or a node whose removal is pending
    int layer = 0;
    int staticIndex = -1; // only while the occlusion mapping is rebuilt
    int lodGroup = 0;
    uint32_t lodMask = 0; // 0: not in a LOD group
    uint8_t needsCallback = 0;
    uint8_t boundsDirty = 0;
    uint8_t disabled = 0; // removal pending: culling and the scene's loops skip it
};
