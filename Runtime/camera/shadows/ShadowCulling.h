#pragma once
// What a camera's cull keeps for shadows (ShadowCullData), and for each shadow-casting light: the
// volume of everything that can throw a shadow into the visible part of the frustum, the renderer
// scene culled with it, and the casters with the caster passes of their materials. Directional
// lights with cascades also get, per caster, the mask of cascades it can reach.
#include <cstdint>

#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/shadows/ShadowCullData.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"

class Camera;
class Light;
class Shader;
namespace Velto
{
class Material;
}

// 20 bytes on the device's 32-bit layout: the node, its bounds, its parts and its cascades.
struct ShadowCaster
{
    const SceneNode* node;
    const AABB* bounds;
    int firstPart;
    int endPart;
    uint32_t cascadeMask;
};

struct ShadowCasterPart
{
    int subsetIndex;
    int subShaderIndex;
    Shader* shader;
    Velto::Material* material;
};

struct ShadowCasterCullVolume
{
    Plane planes[kMaxShadowCasterCullPlanes];
    int count = 0;
};

// One directional cascade (or the one slice of a spot light) while its map is drawn.
struct ShadowCascadeInfo
{
    bool enabled = false;
    float splitNear = 0.0F;
    float splitFar = 0.0F;
    Matrix4x4f lightMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f shadowMatrix;
    Vector3f sphereCenter{0.0F, 0.0F, 0.0F};
    float sphereRadius = -1e9F;
    float orthoNear = 0.0F;
    float orthoFar = 0.0F;
};

typedef DynamicArray<ShadowCaster> ShadowCasters;
typedef DynamicArray<ShadowCasterPart> ShadowCasterParts;

void SetupShadowCullData(const Camera& camera, const Vector3f& cameraPosition,
                         const CullingParameters* cullingParameters, Shader* replacementShader,
                         int replacementTag, bool hasReplacementTag, ShadowCullData& out);
// 0.4 * (1 - fieldOfView / 180), the factor clamped to 0..1.
float GetShadowSphereOffset(const Camera& camera);
// False, leaving both untouched, unless the quality level uses the stable fit.
bool CalculateShadowSphere(const Camera& camera, Vector3f& center, float& radius);
// The same, from the values alone (the cascade math is tested on it).
bool CalculateShadowSphereValues(int shadowProjection, float cameraFar, float shadowDistance,
                                 float fieldOfView, const Vector3f& cameraPosition,
                                 const Vector3f& viewDirection, Vector3f& center, float& radius);
void CalculateLightShadowFade(const Camera& camera, float shadowStrength, float lightShadowData[4],
                              float fadeCenterAndType[4]);
void CalculateLightShadowFadeValues(int shadowProjection, float cameraFar, float shadowDistance,
                                    float fieldOfView, const Vector3f& cameraPosition,
                                    const Vector3f& viewDirection, float shadowStrength,
                                    float lightShadowData[4], float fadeCenterAndType[4]);
bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& bounds);

// The caster culling volume; lightVector is the light's direction (directional) or position.
void CalculateShadowCasterCullPlanes(const Plane cameraPlanes[6], const bool skipPlane[6],
                                     const Vector3f& lightVector, bool isDirectional,
                                     const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                     float nearScale, float farScale, ShadowCasterCullVolume& out);

void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                       DynamicArray<int> visibleLists[kCullNodeKindCount]);
void CollectShadowCasters(const Light& light, const ShadowCullData& data,
                          const DynamicArray<int> visibleLists[kCullNodeKindCount], ShadowCasters& casters,
                          ShadowCasterParts& parts, MinMaxAABB& castersInViewBounds);
// lightAxes: the light's right, up and forward in world space.
void CullShadowCastersPerCascade(ShadowCasters& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
                                 const ShadowCullData& data, const Vector3f lightAxes[3]);

// Touching the sphere counts.
bool ShadowBoxIntersectsSphere(const AABB& box, const Vector3f& center, float radius);
