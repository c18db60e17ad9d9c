#pragma once
// The forward loop's shadow work: rendering the map of each shadowed light before the draw walk
// (collected into a screen-space texture for the main directional light on devices that collect
// shadows in screen space), and binding a light's map and constants before a receiver is drawn.
#include <cstdint>

#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/shadows/ShadowCulling.h"

struct ActiveLight;
class Camera;
class Light;
class RenderTexture;

// One shadowed light of a forward list: the light, its map (null until rendered), its matrices
// and the bounds of the objects that receive its shadows.
struct ForwardShadowedLight
{
    const ActiveLight* light = nullptr;
    RenderTexture* texture = nullptr;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    MinMaxAABB receiverBounds;
};

// What the shadow steps read of one forward-loop call.
struct ForwardShadowContext
{
    RenderLoop* loop = nullptr;
    const RenderObjectData* objects = nullptr;
    const int* subShaderIndices = nullptr; // per object, -1 for skipped objects
    const int* collector = nullptr;        // object indices within shadow range
    int collectorCount = 0;
};

void RenderForwardShadowMap(const ForwardShadowContext& context, ForwardShadowedLight& record,
                            ShadowCullData& cullData, bool softAllowed, bool extraFlag, bool isFirstList);
void SetupLightShadowMap(const Camera& camera, const Light& light, RenderTexture* texture,
                         const Matrix4x4f worldToShadow[kMaxShadowCascades], bool dualLightmaps);
// Takes ownership of shadowMap (back to the pool) and returns a camera-sized texture.
RenderTexture* CollectScreenSpaceShadows(const ForwardShadowContext& context, RenderTexture* shadowMap,
                                         const Light& light,
                                         const Matrix4x4f worldToShadow[kMaxShadowCascades],
                                         const float splitDistances[kMaxShadowCascades + 1],
                                         const Vector4f splitSpheres[kMaxShadowCascades], bool softAllowed,
                                         bool extraFlag, bool isFirstList);

// The collector sort of one receiver: sort mesh id, transform type and quantized depth.
uint32_t ShadowCollectorKey(int sortMeshID, int transformType, const Matrix4x4f& worldToClip,
                            const Vector3f& center);
// Whether n collector items fit the stack array (12n + 15) / 16 <= 124.
inline bool ShadowCollectorItemsOnStack(int count)
{
    return (12 * count + 15) / 16 <= 124;
}
// Tests: how the last collection stored its items (true: on the heap) and how many it drew.
bool LastShadowCollectionUsedHeap();
int LastShadowCollectionReceiverCount();
