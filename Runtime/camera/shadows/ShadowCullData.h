#pragma once
// What a camera's cull keeps for the shadows of its lights: matrices, the frustum planes pulled in
// to the shadow distance, the fade sphere, the layer distances, and the current light's cascades.
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"

class Camera;
class Shader;
struct CullingParameters;

enum
{
    kMaxShadowCascades = 4,
    kMaxShadowCasterCullPlanes = 10,
};

struct ShadowCullData
{
    const Camera* camera = nullptr;
    Matrix4x4f clipToWorld;
    Matrix4x4f shadowRangeWorldToClip;
    Matrix4x4f worldToClip;
    Vector3f cameraPosition{0.0F, 0.0F, 0.0F};
    Vector3f viewDirection{0.0F, 0.0F, 0.0F};
    float viewWidth = 0.0F;
    float viewHeight = 0.0F;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    // Forward . camera position: the plane term of the plane through the camera facing the view.
    float eyePlaneDistance = 0.0F;
    Plane cullPlanesCopy[6];
    float cameraFarPlaneDistance = 0.0F;
    // Left, right, bottom, top, near, and the far plane pulled in to the shadow distance.
    Plane shadowCullPlanes[6];
    Vector3f fadeSphereCenter{0.0F, 0.0F, 0.0F};
    float fadeSphereRadius = 1e15F;
    float fadeSphereRadiusSq = 1e30F;
    bool useFadeSphere = false;
    float shadowDistance = 0.0F;
    float cameraNear = 0.0F;
    float cameraFar = 0.0F;
    float shadowDistanceFraction = 0.0F;
    const CullingParameters* cullingParameters = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTag = 0;
    bool hasReplacementTag = false;

    // The current light's cascades, written by the shadow-map renderer.
    int cascadeCount = 1;
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    Vector4f splitSpheres[kMaxShadowCascades];
    int resolutionShift = 0;
};
