/*
 * Works out which objects can throw a shadow into the camera's view and how far shadows reach.
 * SetupShadowCullData fills a ShadowCullData from the camera and has to run first, because the
 * culling steps read its planes, matrices and fade sphere. CullShadowCasters then narrows the
 * scene nodes to index lists, CollectShadowCasters turns those into casters with ranges of
 * drawable parts, and CullShadowCastersPerCascade clears the mask bits of cascades a caster cannot
 * reach. Plane normals point inwards: a point is inside when Dot(normal, point) + distance is not
 * negative.
 */
#include "Runtime/camera/shadows/ShadowCulling.h"

#include <cmath>
#include <limits>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/SceneCulling.h"
#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/IntShader.h"

namespace
{
Plane MakePlane(const Vector3f& normal, float distance)
{
    return Plane(normal, distance);
}

Vector3f PlaneNormal(const Plane& plane)
{
    return plane.m_Normal;
}

// The camera looks down its negative Z axis, hence the minus. The axis is normalised because plane
// distances are measured along it; a degenerate matrix gives the zero vector instead of a division
// by almost nothing.
Vector3f ForwardOf(const Camera& camera)
{
    const Vector3f axis = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(axis);
    return length > 1e-5F ? axis / length : Vector3f(0.0F, 0.0F, 0.0F);
}

// Clip-space direction of each frustum plane: left, right, bottom, top, near, far.
const Vector3f kPlaneClipDirections[6] = {
    Vector3f(-1.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F),  Vector3f(0.0F, -1.0F, 0.0F),
    Vector3f(0.0F, 1.0F, 0.0F),  Vector3f(0.0F, 0.0F, -1.0F), Vector3f(0.0F, 0.0F, 1.0F),
};

// The side planes in their cyclic order: left, bottom, right, top.
const int kSideCycle[4] = {0, 2, 1, 3};

Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& p)
{
    const float* m = clipToWorld.GetPtr();
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A w this close to zero has no finite world point, so the origin is returned instead of
    // dividing.
    if (std::fabs(w) > 1e-7F)
        return Vector3f(x / w, y / w, z / w);
    return Vector3f(0.0F, 0.0F, 0.0F);
}

// Gathers the planes of one caster volume into out. It only borrows its pointers, so it must not
// outlive the call that set it up. The light member is a direction for directional lights and a
// position for the others.
struct VolumeBuilder
{
    const Plane* cameraPlanes;
    Vector3f light;
    bool directional;
    const Matrix4x4f* clipToWorld;
    Vector3f cameraPosition;
    float nearScale;
    float farScale;
    ShadowCasterCullVolume* out;

    bool Full() const { return out->count >= kMaxShadowCasterCullPlanes; }
    // Planes past the limit are dropped. That only leaves the volume larger, so extra casters may
    // pass but none is lost.
    void Append(const Plane& plane)
    {
        if (!Full())
            out->planes[out->count++] = plane;
    }

    // Adds the plane that contains the frustum edge shared by planes a and b and runs along the
    // light. The third plane picks the ends of the edge: for left, bottom and far they are the
    // clip corners (-1, -1, 1) and (-1, -1, -1).
    void AppendSilhouette(int a, int b, int third)
    {
        if (Full())
            return;
        const Vector3f base = kPlaneClipDirections[a] + kPlaneClipDirections[b];
        const Vector3f clip0 = base + kPlaneClipDirections[third];
        const Vector3f clip1 = base - kPlaneClipDirections[third];
        Vector3f p0 = ClipToWorldPoint(*clipToWorld, clip0);
        Vector3f p1 = ClipToWorldPoint(*clipToWorld, clip1);
        // Sliding a corner along its ray from the camera moves it to another depth without leaving
        // the side planes. With a camera far plane of 1000 and shadows ending at 100, a farScale
        // of 0.1 brings the far corners to the shadow distance.
        p0 = cameraPosition + (p0 - cameraPosition) * (clip0.z < 0.0F ? nearScale : farScale);
        p1 = cameraPosition + (p1 - cameraPosition) * (clip1.z < 0.0F ? nearScale : farScale);
        Vector3f normal;
        if (directional)
        {
            const Vector3f edge = p1 - p0;
            const float edgeLength = Magnitude(edge);
            // The edge is made unit length so that the threshold below measures the angle to the
            // light, not the size of the frustum. An edge almost parallel to the light spans no
            // usable plane and is left out.
            normal = Cross(edgeLength > 0.0F ? edge / edgeLength : edge, light);
            const float length = Magnitude(normal);
            if (length < 0.001F)
                return;
            normal = normal / length;
        }
        else
        {
            // For a light with a position the plane goes through the light and both ends of the
            // edge. If the three are in line there is no such plane.
            normal = Cross(p1 - p0, light - p0);
            const float length = Magnitude(normal);
            if (length <= 0.0F)
                return;
            normal = normal / length;
        }
        float distance = -Dot(normal, p0);
        // The frustum lies inside the wedge of a and b, towards the sum of their inward normals;
        // the difference of the normals points into it only for some light directions, which
        // would cut away casters in front of the edge.
        if (Dot(normal, PlaneNormal(cameraPlanes[a]) + PlaneNormal(cameraPlanes[b])) < 0.0F)
        {
            normal = -normal;
            distance = -distance;
        }
        Append(MakePlane(normal, distance));
    }
};

// Applies the per-node rules that the plane culling does not cover. A true result also guarantees
// a non-null renderer, which the spot light test in CullShadowCasters relies on.
bool CasterNodePasses(const SceneNode& node, const AABB& bounds, const ShadowCullData& data, uint32_t mask,
                      bool excludeLightmapped)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || node.disabled != 0 || !renderer->GetCastShadows())
        return false;
    if (excludeLightmapped && renderer->GetLightmapIndexByte() != 255)
        return false;
    if (node.layer < 0 || node.layer > 31 || (mask & (1u << node.layer)) == 0)
        return false;
    // A layer distance of zero means the layer has no limit of its own.
    const float distance = data.layerCullDistances[node.layer];
    if (distance == 0.0F)
        return true;
    // The spherical mode measures to the centre of the box and ignores its size, while the planar
    // mode below keeps a box that reaches over the limit.
    if (data.layerCullSpherical)
        return Magnitude(bounds.m_Center - data.cameraPosition) <= distance;
    // Reuses the far plane's normal, which points back at the camera, and moves it to the layer's
    // distance. With an eye plane distance of 5 and a layer distance of 50, the limit lies where
    // Dot(forward, point) is 55.
    Plane plane = data.shadowCullPlanes[5];
    plane.m_Distance = distance + data.eyePlaneDistance;
    return IntersectAABBPlanes(bounds, &plane, 1);
}

// Keeps the side planes and replaces near and far with a slice of view depth. For an eye plane
// distance of 5 and a range of 10 to 30, points with Dot(forward, point) from 15 to 35 are inside.
void SetupCullPlanesForRange(const ShadowCullData& data, float nearDistance, float farDistance, Plane out[6])
{
    for (int i = 0; i < 6; ++i)
        out[i] = data.shadowCullPlanes[i];
    const Vector3f& forward = data.viewDirection;
    out[4] = MakePlane(forward, -data.eyePlaneDistance - nearDistance);
    out[5] = MakePlane(-forward, data.eyePlaneDistance + farDistance);
}
} // namespace

// Sums the squared gap between centre and box on each axis; an axis where the centre lies within
// the box adds nothing. Touching counts as a hit: a box from -1 to 1 and a sphere at x = 3 with
// radius 2 give 4 <= 4.
bool ShadowBoxIntersectsSphere(const AABB& box, const Vector3f& center, float radius)
{
    float distanceSq = 0.0F;
    const float c[3] = {center.x, center.y, center.z};
    const float bc[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
    const float be[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (int i = 0; i < 3; ++i)
    {
        const float low = bc[i] - be[i], high = bc[i] + be[i];
        if (c[i] < low)
            distanceSq += (low - c[i]) * (low - c[i]);
        else if (c[i] > high)
            distanceSq += (c[i] - high) * (c[i] - high);
    }
    return distanceSq <= radius * radius;
}

// The share of the shadow distance by which the fade sphere's centre moves ahead of the camera:
// 0.2 at a field of view of 90 degrees, 0.4 at most, and 0 from 180 degrees up.
// CalculateShadowSphereValues repeats this formula and must stay in step with it.
float GetShadowSphereOffset(const Camera& camera)
{
    float factor = 1.0F - camera.GetFov() / 180.0F;
    if (factor < 0.0F)
        factor = 0.0F;
    if (factor > 1.0F)
        factor = 1.0F;
    return 0.4F * factor;
}

// Moves the centre forward by f * d and shrinks the radius by the same amount, so the sphere still
// ends exactly d ahead of the camera. With a 90 degree view and d = 100 the centre is 20 ahead and
// the radius 80. On false, center and radius are left untouched, so callers must give them
// defaults.
bool CalculateShadowSphereValues(int shadowProjection, float cameraFar, float shadowDistance,
                                 float fieldOfView, const Vector3f& cameraPosition,
                                 const Vector3f& viewDirection, Vector3f& center, float& radius)
{
    if (shadowProjection == 0)
        return false;
    const float d = cameraFar < shadowDistance ? cameraFar : shadowDistance;
    float factor = 1.0F - fieldOfView / 180.0F;
    factor = factor < 0.0F ? 0.0F : (factor > 1.0F ? 1.0F : factor);
    const float f = 0.4F * factor;
    center = cameraPosition + viewDirection * (f * d);
    radius = (1.0F - f) * d;
    return true;
}

bool CalculateShadowSphere(const Camera& camera, Vector3f& center, float& radius)
{
    const RenderQualityValues quality = GetRenderQuality();
    return CalculateShadowSphereValues(quality.shadowProjection, camera.GetFar(), quality.shadowDistance,
                                       camera.GetFov(), camera.GetPosition(), ForwardOf(camera), center,
                                       radius);
}

// Packs the fade as a scale and an offset: distance * [2] + [3] is 0 at the start of the fade and
// 1 at radius r. Without a sphere the fade is centred on the camera with r = d.
void CalculateLightShadowFadeValues(int shadowProjection, float cameraFar, float shadowDistance,
                                    float fieldOfView, const Vector3f& cameraPosition,
                                    const Vector3f& viewDirection, float shadowStrength,
                                    float lightShadowData[4], float fadeCenterAndType[4])
{
    const float d = cameraFar < shadowDistance ? cameraFar : shadowDistance;
    float r = d;
    Vector3f center = cameraPosition;
    const bool sphere = CalculateShadowSphereValues(shadowProjection, cameraFar, shadowDistance, fieldOfView,
                                                    cameraPosition, viewDirection, center, r);
    lightShadowData[0] = 1.0F - shadowStrength;
    // A zero shadow distance would divide by zero below. A scale of 0 with an offset of 1 makes
    // the ramp 1 at each finite distance.
    if (r <= 0.0F)
    {
        lightShadowData[1] = std::numeric_limits<float>::infinity();
        lightShadowData[2] = 0.0F;
        lightShadowData[3] = 1.0F;
    }
    else
    {
        // The fade takes up the last fifth of the shadow distance. For d = 100 and r = 80 it
        // starts at 60, which gives a scale of 0.05 and an offset of -3: 60 maps to 0 and 80 to 1.
        const float fadeStart = r - 0.2F * d;
        lightShadowData[1] = cameraFar / d;
        lightShadowData[2] = 1.0F / (r - fadeStart);
        lightShadowData[3] = -fadeStart * lightShadowData[2];
    }
    fadeCenterAndType[0] = center.x;
    fadeCenterAndType[1] = center.y;
    fadeCenterAndType[2] = center.z;
    fadeCenterAndType[3] = sphere ? 1.0F : 0.0F;
}

void CalculateLightShadowFade(const Camera& camera, float shadowStrength, float lightShadowData[4],
                              float fadeCenterAndType[4])
{
    const RenderQualityValues quality = GetRenderQuality();
    CalculateLightShadowFadeValues(quality.shadowProjection, camera.GetFar(), quality.shadowDistance,
                                   camera.GetFov(), camera.GetPosition(), ForwardOf(camera), shadowStrength,
                                   lightShadowData, fadeCenterAndType);
}

// Rebuilds out from scratch, so no cascade data of an earlier light survives. The camera and
// culling parameters are kept as pointers and must outlive out.
void SetupShadowCullData(const Camera& camera, const Vector3f& cameraPosition,
                         const CullingParameters* cullingParameters, Shader* replacementShader,
                         int replacementTag, bool hasReplacementTag, ShadowCullData& out)
{
    const Rectf rect = camera.GetPixelRect();
    const float qualityDistance = GetRenderQuality().shadowDistance;
    out = ShadowCullData();
    out.camera = &camera;
    out.shadowDistance = qualityDistance < camera.GetFar() ? qualityDistance : camera.GetFar();
    out.cameraPosition = cameraPosition;
    out.viewDirection = ForwardOf(camera);
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.cameraNear = camera.GetProjectionNear();
    out.cameraFar = camera.GetProjectionFar();
    out.shadowDistanceFraction = out.cameraFar != 0.0F ? out.shadowDistance / out.cameraFar : 0.0F;

    out.worldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4Full(out.worldToClip, out.clipToWorld);
    out.shadowRangeWorldToClip = out.worldToClip;
    Vector3f corners[8];
    ComputeFrustumCorners(out.clipToWorld, corners);
    const float ratio = out.cameraNear != 0.0F ? out.cameraFar / out.cameraNear : 0.0F;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        // In a perspective frustum with its apex at the camera, a near corner scaled by far / near
        // lands on the matching far corner.
        const Vector3f q = cameraPosition + (n - cameraPosition) * ratio;
        // The lengths are squared, so 0.01 allows a miss of a tenth of the corner-to-corner edge.
        // One corner beyond that is enough to switch projections.
        if (SqrMagnitude(q - f) > 0.01F * SqrMagnitude(f - n))
        {
            // Not a plain perspective frustum (an oblique or custom projection): shadows use the
            // projection the near and far planes alone would give.
            out.shadowRangeWorldToClip =
                camera.CalculateProjectionMatrixWithNearFar(camera.GetNear(), camera.GetFar());
            out.shadowRangeWorldToClip *= camera.GetWorldToCameraMatrix();
            // The inverse has to follow the new projection, because the silhouette edges are built
            // from clipToWorld and must lie on the planes extracted below.
            InvertMatrix4x4Full(out.shadowRangeWorldToClip, out.clipToWorld);
            break;
        }
    }

    ExtractFrustumPlanes(out.shadowRangeWorldToClip, out.shadowCullPlanes);
    const Vector3f& forward = out.viewDirection;
    out.eyePlaneDistance = Dot(forward, cameraPosition);
    // Near and far from the matrix are overwritten with planes square to the view direction, the
    // far one at the shadow distance. This has to come after ExtractFrustumPlanes and before the
    // copy, which CollectShadowCasters uses for its in-view test.
    out.shadowCullPlanes[4] = MakePlane(forward, -out.eyePlaneDistance - camera.GetNear());
    out.shadowCullPlanes[5] = MakePlane(-forward, out.eyePlaneDistance + out.shadowDistance);
    for (int i = 0; i < 6; ++i)
        out.cullPlanesCopy[i] = out.shadowCullPlanes[i];
    out.cameraFarPlaneDistance = out.eyePlaneDistance + camera.GetFar();

    // CalculateShadowSphere leaves these values alone when no sphere is used, so the radius then
    // stays practically unlimited.
    out.fadeSphereCenter = Vector3f(0.0F, 0.0F, 0.0F);
    out.fadeSphereRadius = 1e15F;
    out.useFadeSphere = CalculateShadowSphere(camera, out.fadeSphereCenter, out.fadeSphereRadius);
    out.fadeSphereRadiusSq = out.fadeSphereRadius * out.fadeSphereRadius;

    camera.GetLayerCullDistances(out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.cullingParameters = cullingParameters;
    out.replacementShader = replacementShader;
    out.replacementTag = replacementTag;
    out.hasReplacementTag = hasReplacementTag;
    // No distance compares below minus infinity, so a sphere not yet written contains nothing.
    for (Vector4f& sphere : out.splitSpheres)
        sphere = Vector4f(0.0F, 0.0F, 0.0F, -std::numeric_limits<float>::infinity());
}

// Without a fade sphere only the plane at the shadow distance is tested. With one, the centre
// check settles the common case cheaply, and the box check catches objects that merely reach into
// the sphere.
bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.useFadeSphere)
        return IntersectAABBPlanes(bounds, &data.shadowCullPlanes[5], 1);
    if (SqrMagnitude(bounds.m_Center - data.fadeSphereCenter) < data.fadeSphereRadiusSq)
        return true;
    return ShadowBoxIntersectsSphere(bounds, data.fadeSphereCenter, data.fadeSphereRadius);
}

// Builds the region from which a caster can shadow the frustum. Planes that the light leaves
// through stay as they are, planes it enters through are dropped so that casters between light and
// view survive, and silhouette planes close the gap where the two kinds meet. A skipped plane is
// not added, but its facing is still worked out for the edges it shares with near or far.
void CalculateShadowCasterCullPlanes(const Plane cameraPlanes[6], const bool skipPlane[6],
                                     const Vector3f& lightVector, bool isDirectional,
                                     const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                     float nearScale, float farScale, ShadowCasterCullVolume& out)
{
    out.count = 0;
    VolumeBuilder builder = {cameraPlanes,   lightVector, isDirectional, &clipToWorld,
                             cameraPosition, nearScale,   farScale,      &out};
    bool facing[6], usable[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = cameraPlanes[i];
        if (isDirectional)
        {
            // The light travels along lightVector, so a negative result means it exits here. For
            // light going straight down, a floor plane with normal (0, 1, 0) gives -1 and is kept,
            // while the opposite plane is dropped and objects above stay in.
            facing[i] = Dot(PlaneNormal(plane), lightVector) < 0.0F;
            usable[i] = true;
            if (facing[i] && !skipPlane[i])
                builder.Append(plane);
        }
        else
        {
            // Signed distance of the light from the plane. With the light on the inner side, an
            // object wholly beyond the plane can only throw its shadow further out, so the plane
            // is kept.
            const float d = Dot(PlaneNormal(plane), lightVector) + plane.m_Distance;
            facing[i] = false;
            usable[i] = true;
            if (d > -0.01F)
            {
                facing[i] = true;
                // A light (nearly) on the plane cannot tell which side it faces: no silhouette with it.
                usable[i] = d >= 0.01F;
                // A light slightly outside gets the plane moved out to pass through it: d = -0.005
                // raises the distance by 0.005.
                if (d < 0.0F)
                    plane.m_Distance -= d;
                if (!skipPlane[i])
                    builder.Append(plane);
            }
        }
        if (builder.Full())
            return;
    }
    // Neighbouring sides with different facing share a silhouette edge. Index 5 as the third plane
    // makes that edge run between the near and far corners.
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideCycle[k], b = kSideCycle[(k + 1) & 3];
        if (skipPlane[a] || facing[a] == facing[b] || !usable[a] || !usable[b])
            continue;
        builder.AppendSilhouette(a, b, 5);
        if (builder.Full())
            return;
    }
    for (int cap = 4; cap <= 5; ++cap)
    {
        if (skipPlane[cap])
            continue;
        // The same test for the four edges of the near and far planes. The next side in the cycle
        // and its opposite mark the ends: for left these are bottom and top.
        for (int k = 0; k < 4; ++k)
        {
            const int a = kSideCycle[k], b = kSideCycle[(k + 1) & 3];
            if (facing[cap] == facing[a] || !usable[cap] || !usable[a])
                continue;
            builder.AppendSilhouette(cap, a, b);
            if (builder.Full())
                return;
        }
    }
}

// Fills the lists with indices into the node lists of the culling parameters. A coarse pass uses
// the caster volume, then each survivor is checked against the node rules and, for spot and point
// lights, the light's own reach. Without culling parameters the lists come back empty.
void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                       DynamicArray<int> visibleLists[kCullNodeKindCount])
{
    if (data.cullingParameters == nullptr)
    {
        for (int kind = 0; kind < kCullNodeKindCount; ++kind)
            visibleLists[kind].Clear();
        return;
    }
    const int type = light.GetType();
    const bool directional = type == kLightDirectional;
    const Vector3f lightVector = directional ? light.GetWorldForward() : light.GetWorldPosition();
    const bool noSkip[6] = {false, false, false, false, false, false};
    ShadowCasterCullVolume volume;
    CalculateShadowCasterCullPlanes(data.shadowCullPlanes, noSkip, lightVector, directional, data.clipToWorld,
                                    data.cameraPosition, 1.0F, data.shadowDistanceFraction, volume);

    // Works on a copy, because the planes and the layer mode are replaced for this light only.
    CullingParameters parameters = *data.cullingParameters;
    for (int i = 0; i < volume.count; ++i)
        parameters.cullPlanes[i] = volume.planes[i];
    parameters.cullPlaneCount = volume.count;
    // Layer distances are applied per node in CasterNodePasses, so the plane culling leaves them
    // out.
    parameters.layerCullMode = kLayerCullNone;
    // The occlusion runtime answers camera views only here; casters are culled by their volume.
    CullNodesByPlanes(parameters, visibleLists);

    const uint32_t mask = light.GetCullingMask() & parameters.cullingMask;
    Plane spotPlanes[6];
    Matrix4x4f spotWorldToClip;
    if (type == kLightSpot)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001F, light.GetRange());
        Matrix4x4f flip;
        // The perspective matrix looks down negative Z while the light shines along its positive
        // Z, so Z is mirrored between the two.
        flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
        spotWorldToClip = projection;
        spotWorldToClip *= flip;
        spotWorldToClip *= light.GetWorldToLightMatrix();
        ExtractFrustumPlanes(spotWorldToClip, spotPlanes);
    }
    for (int kind = 0; kind < kCullNodeKindCount; ++kind)
    {
        const CullingNodeList& list = parameters.nodeLists[kind];
        DynamicArray<int>& visible = visibleLists[kind];
        uint32_t kept = 0;
        for (uint32_t i = 0; i < visible.Size(); ++i)
        {
            const int index = visible[i];
            const SceneNode& node = list.nodes[index];
            const AABB& bounds = list.bounds[index];
            if (!CasterNodePasses(node, bounds, data, mask, excludeLightmapped))
                continue;
            if (type == kLightSpot)
            {
                if (!IntersectAABBPlanes(bounds, spotPlanes, 6))
                    continue;
                BaseRenderer* renderer = node.renderer;
                // The world matrix and local box are read just below, so a pending transform
                // change has to be applied first.
                if (renderer->IsTransformDirty())
                {
                    renderer->UpdateTransformInfo();
                    renderer->ClearDirtyFlags();
                }
                // Moves the cone's planes into the object's own space, where its box fits more
                // tightly than the world box of a rotated object. This drops casters that passed
                // the first test only through empty corners.
                Matrix4x4f toLocalClip = spotWorldToClip;
                toLocalClip *= renderer->GetTransformInfo().worldMatrix;
                Plane localPlanes[6];
                ExtractFrustumPlanes(toLocalClip, localPlanes);
                if (!IntersectAABBPlanes(renderer->GetTransformInfo().localAABB, localPlanes, 6))
                    continue;
            }
            else if (type == kLightPoint)
            {
                if (!ShadowBoxIntersectsSphere(bounds, light.GetWorldPosition(), light.GetRange()))
                    continue;
            }
            // Compacts in place: kept does not run ahead of i, so no unread entry is overwritten.
            // The resize afterwards cuts off the leftovers.
            visible[kept++] = index;
        }
        visible.ResizeFill(kept, 0);
    }
}

// Appends to casters and parts without clearing them, and grows castersInViewBounds rather than
// resetting it. The visible lists must come from the same culling parameters. Casters point into
// those node lists, which must not move while the casters are in use.
void CollectShadowCasters(const Light& light, const ShadowCullData& data,
                          const DynamicArray<int> visibleLists[kCullNodeKindCount], ShadowCasters& casters,
                          ShadowCasterParts& parts, MinMaxAABB& castersInViewBounds)
{
    if (data.cullingParameters == nullptr)
        return;
    const bool directional = light.GetType() == kLightDirectional;
    Shader* replacement = data.replacementShader;
    for (int kind = 0; kind < kCullNodeKindCount; ++kind)
    {
        const CullingNodeList& list = data.cullingParameters->nodeLists[kind];
        for (int index : visibleLists[kind])
        {
            const SceneNode& node = list.nodes[index];
            const AABB& bounds = list.bounds[index];
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr)
                continue;
            const bool inView = directional && IntersectAABBPlanes(bounds, data.cullPlanesCopy, 6);
            const int firstPart = int(parts.Size());
            const int materialCount = renderer->GetMaterialCount();
            for (int slot = 0; slot < materialCount; ++slot)
            {
                Velto::Material* material = renderer->GetMaterial(slot);
                if (material == nullptr)
                    continue;
                Shader* shader = nullptr;
                int subShader = 0;
                if (replacement == nullptr)
                {
                    shader = material->GetShader();
                    if (shader == nullptr)
                        continue;
                    subShader = shader->GetActiveSubShaderIndex();
                }
                else
                {
                    // With a tag, the material's own shader supplies the value and the replacement
                    // must have a subshader with that same value, or the slot is skipped. Without
                    // a tag, the replacement's subshader 0 serves each material.
                    if (data.hasReplacementTag)
                    {
                        Shader* own = material->GetShader();
                        if (own == nullptr)
                            continue;
                        own->ParseIfNeeded();
                        const ShaderLab::IntShader* runtime = own->GetShaderLabShader();
                        int value = runtime != nullptr ? runtime->GetTag(data.replacementTag, true) : -1;
                        if (value == -1 && runtime != nullptr)
                            value = runtime->GetTag(data.replacementTag, false);
                        if (value < 0)
                            continue;
                        subShader = replacement->FindSubShaderWithTag(data.replacementTag, value);
                        if (subShader < 0)
                            continue;
                    }
                    shader = replacement;
                }
                if (subShader < 0 || shader->GetShadowCasterPass(subShader) == nullptr)
                    continue;
                ShadowCasterPart part = {renderer->GetSubsetIndex(slot), subShader, shader, material};
                parts.PushBack(part);
            }
            // A renderer without a drawable part makes no caster and does not widen the in-view
            // bounds.
            if (int(parts.Size()) == firstPart)
                continue;
            // The part range is half open: three parts added after ten give 10 to 13. The mask
            // starts with bit 0 alone, which is what a single pass needs.
            ShadowCaster caster = {&node, &bounds, firstPart, int(parts.Size()), 1u};
            casters.PushBack(caster);
            if (inView)
            {
                castersInViewBounds.Encapsulate(bounds.GetMin());
                castersInViewBounds.Encapsulate(bounds.GetMax());
            }
        }
    }
}

// Starts with each cascade's bit set and only clears bits, so a caster must pass both tests to
// stay in a cascade. The light axes must be unit length and at right angles, with the light's
// direction last. Disabled cascades are passed over and keep their bits.
void CullShadowCastersPerCascade(ShadowCasters& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
                                 const ShadowCullData& data, const Vector3f lightAxes[3])
{
    const int projection = GetRenderQuality().shadowProjection;
    if (projection == 0 && cascadeCount == 1)
        return;
    // Four cascades give 16 - 1 = 15, one bit for each.
    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCaster& caster : casters)
        caster.cascadeMask = all;
    if (projection == 1)
    {
        for (int i = 0; i < cascadeCount; ++i)
        {
            const ShadowCascadeInfo& cascade = cascades[i];
            if (!cascade.enabled)
                continue;
            const float cx = Dot(cascade.sphereCenter, lightAxes[0]);
            const float cy = Dot(cascade.sphereCenter, lightAxes[1]);
            for (ShadowCaster& caster : casters)
            {
                const float px = Dot(caster.bounds->m_Center, lightAxes[0]) - cx;
                const float py = Dot(caster.bounds->m_Center, lightAxes[1]) - cy;
                // Compares circles in the plane across the light; depth along the light is ignored
                // because a caster can lie anywhere up that line. A cascade radius of 10 and an
                // extent of (1, 2, 2) reach 13, so an offset of (12, 5) just passes with 169
                // against 169.
                const float reach = cascade.sphereRadius + Magnitude(caster.bounds->m_Extent);
                if (reach * reach < px * px + py * py)
                    caster.cascadeMask &= ~(1u << i);
            }
        }
    }
    // A single cascade spans the whole range, which CullShadowCasters has already tested.
    if (cascadeCount <= 1)
        return;
    for (int i = 0; i < cascadeCount; ++i)
    {
        const ShadowCascadeInfo& cascade = cascades[i];
        if (!cascade.enabled)
            continue;
        Plane planes[6];
        SetupCullPlanesForRange(data, cascade.splitNear, cascade.splitFar, planes);
        // The side planes, the first cascade's near plane and the last one's far plane bound the
        // whole range and were tested earlier. Only the splits in between are new: with three
        // cascades, the middle one adds both its near and far planes.
        const bool skip[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
        ShadowCasterCullVolume volume;
        // The scales move the camera's near and far corners to the split depths. A split starting
        // at 20 with a camera near plane of 0.5 gives 40.
        CalculateShadowCasterCullPlanes(
            planes, skip, lightAxes[2], true, data.clipToWorld, data.cameraPosition,
            data.cameraNear != 0.0F ? cascade.splitNear / data.cameraNear : 1.0F,
            data.cameraFar != 0.0F ? cascade.splitFar / data.cameraFar : 1.0F, volume);
        for (ShadowCaster& caster : casters)
            if (!IntersectAABBPlanes(*caster.bounds, volume.planes, volume.count))
                caster.cascadeMask &= ~(1u << i);
    }
}
