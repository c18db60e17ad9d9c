#pragma once
// A camera's cull: its inputs (CullingParameters) and its output (CullResults), one visible index
// list per node kind and one VisibleNode per visible renderer.
#include <cstdint>

#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/SceneNode.h"
#include "Runtime/camera/shadows/ShadowCullData.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"

namespace occlusion
{
class Data;
class Query;
} // namespace occlusion

enum CullNodeKind
{
    kCullStaticNodes = 0,
    kCullDynamicNodes = 1,
    kCullSceneIntermediate = 2,
    kCullCameraIntermediate = 3,
    kCullTerrain = 4,
    kCullNodeKindCount = 5,
};

enum CullFlags
{
    kCullEvenWhenDisabled = 1,
    kCullUseOcclusion = 2,
    kCullLightsAndShadows = 4,
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

enum
{
    kMaxCullPlanes = 10,
};

struct CullingNodeList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int count = 0;
};

struct CullingParameters
{
    Vector3f position{0.0F, 0.0F, 0.0F};
    float fieldOfView = 60.0F;
    float orthoSize = 5.0F;
    int cameraPixelHeight = 0;
    Plane cullPlanes[kMaxCullPlanes];
    int cullPlaneCount = 0;
    uint32_t cullingMask = 0xffffffffu;
    float layerCullDistances[32] = {};
    int layerCullMode = kLayerCullNone;
    Vector3f layerCullPlaneNormal{0.0F, 0.0F, 0.0F};
    bool isOrthographic = false;
    Matrix4x4f worldToClipMatrix;
    Vector3f viewPosition{0.0F, 0.0F, 0.0F};
    CullingNodeList nodeLists[kCullNodeKindCount];
    const uint8_t* lodMasks = nullptr;
    int lodMaskCount = 0;
    bool useOcclusion = false;
    bool usePortals = false;
    bool needsPerObjectLights = false;
    bool cullLightsAndShadows = false;
    int renderPath = 1;
    const occlusion::Data* occlusionData = nullptr;
    const occlusion::Query* occlusionQuery = nullptr;
};

struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr; // null once a callback removed it from the scene
    SceneHandle sceneHandle = -1;     // -1 for intermediate and terrain renderers
    float lodFade = 0.0F;
    // The node's active-light indices in CullResults::lightIndices; count 0 without lights.
    uint32_t lightsOffset = 0;
    uint32_t lightsCount = 0;
};

struct CullResults
{
    CullResults();

    DynamicArray<int> visible[kCullNodeKindCount];
    DynamicArray<VisibleNode> visibleNodes;
    CullingParameters parameters;
    DynamicArray<uint8_t> lodMasks;
    DynamicArray<float> lodFades;
    ActiveLights activeLights;
    DynamicArray<int> lightIndices;
    bool hasPerObjectLights = false;
    int replacementShader = 0; // instance id
    int replacementTag = 0;
    bool replacementHasTag = false;
    // Filled by the cull when it culls lights and shadows.
    ShadowCullData shadowCullData;
    bool valid = false;
    // The renderer scene, and its node-change count, at which visibleNodes was last known live.
    const void* checkedScene = nullptr;
    uint32_t checkedSceneChanges = 0;
};
