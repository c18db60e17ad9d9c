/*
 * Draws the shadow map of one light into a pooled texture and produces the matrices that take
 * world positions into it. RenderShadowMap drives the work: it chooses splits, size and format,
 * fits the size to memory, culls and collects the casters, and hands over to one renderer per
 * light type. The splits travel in ShadowCullData, which the directional renderer reads and
 * completes with the cascade spheres. Drawing selects casters by a bit in their cascade mask, so
 * masks must be current before each draw. The renderers change the device's target, matrices and
 * viewport and do not put them back.
 */
#include "Runtime/camera/shadows/ShadowMapRendering.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/shadows/ShadowCasterDrawing.h"
#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"

namespace
{
// Null means no tracing. The function is called only for maps that were actually drawn.
ShadowMapTraceFunction s_Trace = nullptr;

// The smallest power of two not below x: 5 gives 8 and 8 stays 8. Zero and negative input give 0,
// and the result stops at 1 << 30 because another shift would overflow int.
int NextPowerOfTwo(int x)
{
    if (x <= 0)
        return 0;
    int p = 1;
    while (p < x && p < (1 << 30))
        p <<= 1;
    return p;
}

// Takes clip coordinates from -1..1 to the 0..1 of texture coordinates and depth: -1 * 0.5 + 0.5 =
// 0 and 1 * 0.5 + 0.5 = 1.
Matrix4x4f BiasMatrix()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    bias.Get(0, 0) = bias.Get(1, 1) = bias.Get(2, 2) = 0.5F;
    bias.Get(0, 3) = bias.Get(1, 3) = bias.Get(2, 3) = 0.5F;
    return bias;
}

// The right-hand matrix acts first, so Product(projection, view) applies the view and then the
// projection.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// The camera world clip planes of the matrices now on the device.
void RefreshWorldClipPlanes(GfxDevice& device)
{
    // Read back from the device, so both matrices must already be set when this runs.
    Matrix4x4f viewProjection(device.GetProjectionMatrix());
    viewProjection *= Matrix4x4f(device.GetViewMatrix());
    Plane planes[6];
    ExtractFrustumPlanes(viewProjection, planes);
    for (int i = 0; i < 6; ++i)
        device.GetBuiltinParamValues().SetVectorParam(
            ShaderLab::kShaderVecCameraWorldClipPlanes0 + i,
            Vector4f(planes[i].m_Normal.x, planes[i].m_Normal.y, planes[i].m_Normal.z, planes[i].m_Distance));
}

// Callers pass the plain projection; the device gets a converted one. The clip planes come last
// because they are computed from what the device then holds.
void SetViewAndProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    float deviceProjection[16];
    ToDeviceProjectionMatrix(deviceProjection, projection.GetPtr(), device.GetInvertProjection());
    device.SetProjectionMatrix(deviceProjection);
    device.SetViewMatrix(view.GetPtr());
    RefreshWorldClipPlanes(device);
}

// Publishes the near and far distances in the y and z components of the global vector. Without a
// global property sheet it does nothing.
void SetProjectionParams(float nearPlane, float farPlane)
{
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
    {
        ShaderLab::FastPropertyName name;
        name.index = GetShadowProjectionParamsName();
        global->SetVectorValues(name, 0.0F, nearPlane, farPlane, 0.0F);
    }
}

// White and depth 1 both stand for the farthest distance, so a texel that no caster covers reads
// as lit. The color matters as well as the depth, since point-light maps use a color format.
void ClearShadowTarget(GfxDevice& device)
{
    const float white[4] = {1.0F, 1.0F, 1.0F, 1.0F};
    device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, white, 1.0F, 0);
}

// Rows of the face rotations of a cube-map pass: +X, -X, +Y, -Y, +Z, -Z.
const float kCubeFaceRows[6][9] = {
    {0, 0, -1, 0, -1, 0, -1, 0, 0}, {0, 0, 1, 0, -1, 0, 1, 0, 0},  {1, 0, 0, 0, 0, 1, 0, -1, 0},
    {1, 0, 0, 0, 0, -1, 0, 1, 0},   {1, 0, 0, 0, -1, 0, 0, 0, -1}, {-1, 0, 0, 0, -1, 0, 0, 0, 1},
};

// Draws the casters once for each cube face. Bit 0 of each caster's cascade mask serves as
// "touches this face", which is why the casters are not const; afterwards the masks hold the
// result for the last face.
void RenderPointLightMap(const Light& light, RenderTexture* texture, ShadowCasters& casters,
                         const ShadowCasterParts& parts)
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = light.GetWorldPosition();
    const float range = light.GetRange();
    // The w component is 1 / range, so a shader can scale distances by multiplying; a zero range
    // gives 0 instead of a division by zero.
    device.GetBuiltinParamValues().SetVectorParam(
        ShaderLab::kShaderVecLightPositionRange,
        Vector4f(position.x, position.y, position.z, range != 0.0F ? 1.0F / range : 0.0F));
    // The smaller of one percent of the range and 0.01: a range of 0.5 gives 0.005 and a range of
    // 10 gives 0.01, so the near plane stays in proportion for tiny lights.
    const float nearPlane = 0.01F * range < 0.01F ? 0.01F * range : 0.01F;
    // One percent beyond the range, so casters right at its edge are not clipped away.
    const float farPlane = 1.01F * range;
    Matrix4x4f projection;
    // Six square views of 90 degrees meet edge to edge and cover every direction around the light.
    projection.SetPerspective(90.0F, 1.0F, nearPlane, farPlane);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(texture, 0, face);
        ClearShadowTarget(device);
        const float* r = kCubeFaceRows[face];
        Matrix4x4f rotation;
        rotation.SetIdentity();
        rotation.SetRows(Vector3f(r[0], r[1], r[2]), Vector3f(r[3], r[4], r[5]), Vector3f(r[6], r[7], r[8]));
        Matrix4x4f translation;
        translation.SetTranslate(-position);
        // The translation acts first, bringing the light to the origin so that the rotation turns
        // the world about it.
        const Matrix4x4f view = Product(rotation, translation);
        SetViewAndProjection(device, view, projection);
        SetProjectionParams(nearPlane, farPlane);
        const Matrix4x4f worldToClip = Product(projection, view);
        Plane planes[6];
        ExtractFrustumPlanes(worldToClip, planes);
        // Recomputed for each face before drawing, so a caster that straddles two faces is drawn
        // in both.
        for (ShadowCaster& caster : casters)
            caster.cascadeMask = IntersectAABBPlanes(*caster.bounds, planes, 4) ? 1u : 0u;
        RenderShadowCasters(0, casters, parts, worldToClip);
    }
}

// A spot light has one slice, at index 0. The masks are not touched here, so the casters are drawn
// with the ones they arrive with.
void RenderSpotLightMap(const Light& light, RenderTexture* texture, const ShadowCasters& casters,
                        const ShadowCasterParts& parts, Matrix4x4f worldToShadow[kMaxShadowCascades])
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture, 0);
    device.SetViewport(0, 0, texture->GetWidth(), texture->GetHeight());
    ClearShadowTarget(device);
    // The light shines along its +z axis while the projection looks along -z, so z is negated: a
    // point 5 units ahead of the light lands at z = -5.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    const Matrix4x4f view = Product(flip, light.GetWorldToLightMatrix());
    // Four percent of the range: a range of 25 puts the near plane at 1. Tying it to the range
    // keeps the depth ratio the same for every spot light.
    const float nearPlane = 0.04F * light.GetRange();
    const float farPlane = light.GetRange();
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, farPlane);
    SetViewAndProjection(device, view, projection);
    device.GetBuiltinParamValues().SetVectorParam(ShaderLab::kShaderVecLightShadowBias,
                                                  Vector4f(light.GetShadowBias(), 0.0F, 0.0F, 0.0F));
    const Matrix4x4f worldToClip = Product(projection, view);
    // Built from the plain projection, not the converted one on the device.
    worldToShadow[0] = Product(BiasMatrix(), worldToClip);
    SetProjectionParams(nearPlane, farPlane);
    RenderShadowCasters(0, casters, parts, worldToClip);
}

void LightAxes(const Light& light, Vector3f axes[3])
{
    // The rows of the world-to-light rotation are the light's axes in world space.
    const float* m = light.GetWorldToLightMatrix().GetPtr();
    // The storage is column by column, so row 0 sits at elements 0, 4 and 8.
    axes[0] = Vector3f(m[0], m[4], m[8]);
    axes[1] = Vector3f(m[1], m[5], m[9]);
    axes[2] = Vector3f(m[2], m[6], m[10]);
}

// Works in three stages. First it finds one depth range along the light that all cascades share,
// then it fits a box to each cascade's slice of the camera frustum, and last it culls the casters
// per cascade and draws each enabled cascade into its own tile of the texture.
void RenderDirectionalLightMap(const Light& light, RenderTexture* texture, ShadowCullData& data,
                               const MinMaxAABB& receiverBounds, const MinMaxAABB& castersInViewBounds,
                               ShadowCasters& casters, const ShadowCasterParts& parts,
                               Matrix4x4f worldToShadow[kMaxShadowCascades])
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture, 0);
    device.SetViewport(0, 0, texture->GetWidth(), texture->GetHeight());
    ClearShadowTarget(device);
    const int cascadeCount = data.cascadeCount;
    int columns = 1, rows = 1;
    GetCascadeAtlasLayout(cascadeCount, columns, rows);
    // Two cascades in a 2048 x 1024 texture give two columns, one row and square tiles of 1024.
    const int tileWidth = texture->GetWidth() / columns;
    const int tileHeight = texture->GetHeight() / rows;
    const int projectionKind = GetRenderQuality().shadowProjection;
    const Camera& camera = *data.camera;

    // Rebuilt from the near and far planes in the cull data, so that slice fractions measured on
    // its corners refer to that same range.
    const Matrix4x4f cameraProjection =
        camera.CalculateProjectionMatrixWithNearFar(data.cameraNear, data.cameraFar);
    Matrix4x4f inverseProjection;
    InvertMatrix4x4Full(cameraProjection, inverseProjection);
    // In the stable fit, shadows end at a sphere centered f along the view with radius 1 - f, in
    // units of the shadow distance. k is the depth at which a ray through a frustum corner leaves
    // that sphere. A square 90 degree view has f = 0.2 and q = 3, so k is about 0.519, and a
    // shadow distance of 100 needs cascades only to a depth of about 52.
    float k = 1.0F;
    if (projectionKind == 1)
    {
        const float f = GetShadowSphereOffset(camera);
        const float* m = inverseProjection.GetPtr();
        const float w = m[3] + m[7] + m[11] + m[15];
        // The clip point (1, 1, 1) taken back through the inverse projection is a far corner. If w
        // is close to zero the corner stays at the origin, q becomes 0 and k keeps its value of 1.
        Vector3f farCorner(0.0F, 0.0F, 0.0F);
        if (std::fabs(w) > 1e-7F)
            farCorner = Vector3f((m[0] + m[4] + m[8] + m[12]) / w, (m[1] + m[5] + m[9] + m[13]) / w,
                                 (m[2] + m[6] + m[10] + m[14]) / w);
        const float ratio = data.cameraFar != 0.0F ? Magnitude(farCorner) / data.cameraFar : 0.0F;
        const float q = ratio * ratio;
        if (q > 0.0F)
            k = (f + std::sqrt(f * f + q * (1.0F - f) * (1.0F - f) - q * f * f)) / q;
    }
    const float range = data.cameraFar - data.cameraNear;
    // The part of the near-to-far range that receives shadows. With near 1, far 101, shadow
    // distance 51 and k = 1 it is 50 / 100 = 0.5. It drops to zero or below when the shadow
    // distance ends before the near plane.
    const float t = range != 0.0F ? (data.shadowDistance * k - data.cameraNear) / range : 0.0F;

    Vector3f worldCorners[8], cameraCorners[8];
    ComputeFrustumCorners(data.clipToWorld, worldCorners);
    ComputeFrustumCorners(inverseProjection, cameraCorners);
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();

    Vector3f axes[3];
    LightAxes(light, axes);
    const Vector3f& right = axes[0];
    const Vector3f& up = axes[1];
    const Vector3f& forward = axes[2];
    const Vector3f casterCenter = castersInViewBounds.GetCenter();
    const float halfDiagonal = Magnitude(castersInViewBounds.GetExtent());
    // A reference point behind the casters as seen along the light. Light-space coordinates below
    // are measured from it, and it is added back when the box center is built, so its exact place
    // does not move the result.
    const Vector3f provisional = casterCenter - forward * (1.2F * halfDiagonal);
    MinMaxAABB depthBox;
    // Depth has to span receivers as well as casters, or one of them could fall outside the near
    // or far plane.
    CombineMinMaxAABB(castersInViewBounds, receiverBounds, depthBox);
    Vector3f depthCorners[8];
    GetMinMaxAABBCorners(depthBox, depthCorners);
    float zmin = std::numeric_limits<float>::infinity(), zmax = -zmin;
    for (const Vector3f& corner : depthCorners)
    {
        const float z = Dot(corner - provisional, forward);
        zmin = z < zmin ? z : zmin;
        zmax = z > zmax ? z : zmax;
    }

    ShadowCascadeInfo cascades[kMaxShadowCascades];
    std::vector<Vector3f> clipped;
    for (int i = 0; i < cascadeCount; ++i)
    {
        ShadowCascadeInfo& cascade = cascades[i];
        // Nothing of the view is in shadow range. The cascade keeps enabled = false, so the draw
        // loop gives it an identity matrix and draws nothing.
        if (t <= 1e-5F)
        {
            data.splitSpheres[i] = Vector4f(0.0F, 0.0F, 0.0F, cascade.sphereRadius * cascade.sphereRadius);
            continue;
        }
        // range * t is the shadowed depth. With near 1, shadow distance 100, k = 1 and four
        // cascades, the second one runs from 1 + 99 / 15 = 7.6 to 1 + 99 * 3 / 15 = 20.8.
        cascade.splitNear = data.cameraNear + range * t * data.splitFractions[i];
        cascade.splitFar = data.cameraNear + range * t * data.splitFractions[i + 1];
        Vector3f slice[8];
        // The stable fit slices in camera space, where the corners do not change as the camera
        // moves or turns. The sphere radius therefore stays constant, which the texel snapping
        // below depends on.
        SliceFrustumCorners(projectionKind == 1 ? cameraCorners : worldCorners, t * data.splitFractions[i],
                            t * data.splitFractions[i + 1], slice);
        float xmin = std::numeric_limits<float>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
        const auto grow = [&](const Vector3f& p)
        {
            const float x = Dot(p - provisional, right), y = Dot(p - provisional, up);
            xmin = x < xmin ? x : xmin;
            xmax = x > xmax ? x : xmax;
            ymin = y < ymin ? y : ymin;
            ymax = y > ymax ? y : ymax;
        };
        if (projectionKind == 0)
        {
            // Cutting the slice down to the receivers gives a tighter box and finer texels. When
            // no receiver lies in the slice there is nothing to fit, and the cascade is switched
            // off with placeholder matrices.
            ClipFrustumByBox(slice, forward, receiverBounds, clipped);
            if (clipped.empty())
            {
                cascade.lightMatrix.SetIdentity();
                cascade.projectionMatrix.SetOrtho(-1.0F, 1.0F, -1.0F, 1.0F, 0.1F, 10.0F);
                cascade.enabled = false;
                data.splitSpheres[i] =
                    Vector4f(0.0F, 0.0F, 0.0F, cascade.sphereRadius * cascade.sphereRadius);
                continue;
            }
            for (const Vector3f& p : clipped)
                grow(p);
        }
        else if (projectionKind == 1)
        {
            Vector3f center;
            float radius = 0.0F;
            FrustumSliceBoundingSphere(slice, center, radius);
            // The farthest depth the sphere reaches, capped at the shadow distance: a center at z
            // = -30 with radius 15 reaches 45, and with a shadow distance of 40 the split ends at
            // 40.
            const float reach = std::fabs(center.z) + radius;
            cascade.splitFar = data.shadowDistance < reach ? data.shadowDistance : reach;
            const Vector3f worldCenter = cameraToWorld.MultiplyPoint3(center);
            // A sphere looks the same from every direction, so its square in the light's plane
            // needs only the center and the radius.
            const float x = Dot(worldCenter - provisional, right), y = Dot(worldCenter - provisional, up);
            xmin = x - radius;
            xmax = x + radius;
            ymin = y - radius;
            ymax = y + radius;
            cascade.sphereCenter = worldCenter;
            cascade.sphereRadius = radius;
        }
        else
        {
            // Any other projection kind fits the whole slice, without regard to the receivers.
            for (const Vector3f& p : slice)
                grow(p);
        }
        Vector3f box = provisional + right * ((xmin + xmax) * 0.5F) + up * ((ymin + ymax) * 0.5F) +
                       forward * ((zmin + zmax) * 0.5F);
        const float hx = (xmax - xmin) * 0.5F, hy = (ymax - ymin) * 0.5F, hz = (zmax - zmin) * 0.5F;
        // Moving the box by whole texels keeps the map from shimmering as the camera moves.
        if (hx > 0.0F && hy > 0.0F && tileWidth > 0 && tileHeight > 0)
        {
            // One texel is 2 * hx / tileWidth wide in world units: hx = 10 over 1024 texels is
            // about 0.0195. The remainder is measured from the world origin, so the box lands on a
            // grid fixed in the world. Doubles keep the remainder accurate when the box is far
            // from the origin.
            const double remX = std::fmod(double(Dot(box, right)), 2.0 * double(hx) / double(tileWidth));
            const double remY = std::fmod(double(Dot(box, up)), 2.0 * double(hy) / double(tileHeight));
            box = box - (right * float(remX) + up * float(remY));
        }
        // Starting 1.1 half depths behind the center leaves a margin at both ends. With hz = 50
        // the box lies between 5 and 105, inside the near plane of 0.1 and the far plane of 110.
        const Vector3f position = box - forward * (1.1F * hz);
        cascade.lightMatrix.SetPositionAndAxes(position, right, up, forward);
        Matrix4x4f inverseLight;
        InvertMatrix3x4(cascade.lightMatrix, inverseLight);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
        cascade.viewMatrix = Product(flip, inverseLight);
        cascade.orthoNear = 0.1F;
        cascade.orthoFar = 2.2F * hz;
        cascade.projectionMatrix.SetOrtho(-hx, hx, -hy, hy, cascade.orthoNear, cascade.orthoFar);
        // Maps into the full 0..1 square; the move into the cascade's tile is applied in the draw
        // loop.
        cascade.shadowMatrix = Product(BiasMatrix(), Product(cascade.projectionMatrix, cascade.viewMatrix));
        cascade.enabled = true;
        // Only projection kind 1 sets a center and radius. For the others the center stays at the
        // origin and w is the square of the default radius.
        data.splitSpheres[i] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y,
                                        cascade.sphereCenter.z, cascade.sphereRadius * cascade.sphereRadius);
    }

    // Needs the finished boxes of all cascades and writes the masks that the draws below select
    // by, so it belongs between the two loops.
    CullShadowCastersPerCascade(casters, cascades, cascadeCount, data, axes);

    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            // Tiles are filled row by row: with two columns, cascade 3 is in row 1, column 1.
            const int cascadeIndex = r * columns + c;
            if (cascadeIndex >= cascadeCount)
                continue;
            ShadowCascadeInfo& cascade = cascades[cascadeIndex];
            if (!cascade.enabled)
            {
                worldToShadow[cascadeIndex].SetIdentity();
                continue;
            }
            SetViewAndProjection(device, cascade.viewMatrix, cascade.projectionMatrix);
            // Read after SetViewAndProjection, because the bias must be scaled by the depth factor
            // of the matrix the device really uses. A deeper box has a smaller factor, so the bias
            // stays a constant distance in world units.
            const float m22 = device.GetDeviceProjectionMatrix()[10];
            device.GetBuiltinParamValues().SetVectorParam(
                ShaderLab::kShaderVecLightShadowBias,
                Vector4f(-m22 * light.GetShadowBias(), 1.0F, 0.0F, 0.0F));
            SetProjectionParams(cascade.orthoNear, cascade.orthoFar);
            // Shrinks 0..1 to one tile and shifts it into place: for the tile at column 1, row 1
            // of a 2 x 2 layout, 0.5 becomes 0.5 * 0.5 + 0.5 = 0.75. The viewport below must cover
            // the same tile.
            Matrix4x4f tile;
            tile.SetIdentity();
            tile.Get(0, 0) = 1.0F / float(columns);
            tile.Get(1, 1) = 1.0F / float(rows);
            tile.Get(0, 3) = float(c) / float(columns);
            tile.Get(1, 3) = float(r) / float(rows);
            worldToShadow[cascadeIndex] = Product(tile, cascade.shadowMatrix);
            const int x = c * tileWidth, y = r * tileHeight;
            // One cascade keeps a one-texel border of the cleared value, so that clamped lookups
            // outside the map read "lit".
            if (cascadeCount == 1)
                device.SetViewport(x + 1, y + 1, tileWidth - 2, tileHeight - 2);
            else
                device.SetViewport(x, y, tileWidth, tileHeight);
            RenderShadowCasters(cascadeIndex, casters, parts,
                                Product(cascade.projectionMatrix, cascade.viewMatrix));
        }
    }
}
} // namespace

void SetShadowMapTraceFunction(ShadowMapTraceFunction function)
{
    s_Trace = function;
}

ShadowMapTraceFunction GetShadowMapTraceFunction()
{
    return s_Trace;
}

// Fills entries 0 to count; ContinueCascadeSplits supplies the rest. The two ends are stored
// directly rather than computed, so they match nearPlane and farPlane exactly.
void CalculateCascadeSplits(float nearPlane, float farPlane, int count,
                            float distances[kMaxShadowCascades + 1], float fractions[kMaxShadowCascades + 1])
{
    if (count < 1)
        count = 1;
    if (count > kMaxShadowCascades)
        count = kMaxShadowCascades;
    distances[0] = nearPlane;
    distances[count] = farPlane;
    fractions[0] = 0.0F;
    fractions[count] = 1.0F;
    // Each cascade is twice as deep as the one before: 1, 2, 4 and 8 fifteenths for four, 1 and 2
    // thirds for two. From 0 to 150, four cascades split at 10, 30 and 70.
    if (count == 4)
    {
        fractions[1] = 1.0F / 15.0F;
        fractions[2] = 3.0F / 15.0F;
        fractions[3] = 7.0F / 15.0F;
    }
    else if (count == 2)
    {
        fractions[1] = 1.0F / 3.0F;
    }
    for (int i = 1; i < count; ++i)
        distances[i] = nearPlane + (farPlane - nearPlane) * fractions[i];
}

// The shader constants hold four cascades whatever the count, so unused entries are given
// distances that keep growing past the last real split. One cascade ending at 100 is followed by
// 110, 121 and 133.1.
void ContinueCascadeSplits(int count, float distances[kMaxShadowCascades + 1],
                           float fractions[kMaxShadowCascades + 1])
{
    for (int i = count + 1; i <= kMaxShadowCascades; ++i)
    {
        distances[i] = distances[i - 1] * 1.1F;
        fractions[i] = fractions[i - 1] * 1.1F;
    }
}

// The listed renderer kinds get one cascade whatever the quality level asks for; elsewhere the
// setting is clamped to 1..kMaxShadowCascades.
int GetShadowCascadeCount(int rendererKind, int qualityCascades)
{
    if (rendererKind == 8 || rendererKind == 11 || rendererKind == 12)
        return 1;
    if (qualityCascades < 1)
        return 1;
    return qualityCascades > kMaxShadowCascades ? kMaxShadowCascades : qualityCascades;
}

// Two cascades lie side by side and four form a square. RenderShadowMap halves the texture height
// for two cascades to match, which keeps the tiles square.
void GetCascadeAtlasLayout(int cascadeCount, int& columns, int& rows)
{
    columns = rows = 1;
    if (cascadeCount == 2)
        columns = 2;
    else if (cascadeCount == 4)
        columns = rows = 2;
}

// Reads all entries of the arrays, including those past the cascade count, so they must have been
// filled by RenderShadowMap. Matrix 0 is not uploaded here.
void SetCascadedShadowShaderParams(const Matrix4x4f worldToShadow[kMaxShadowCascades],
                                   const float splitDistances[kMaxShadowCascades + 1],
                                   const Vector4f splitSpheres[kMaxShadowCascades])
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParam(ShaderLab::kShaderMatWorld2Shadow1, worldToShadow[1]);
    values.SetMatrixParam(ShaderLab::kShaderMatWorld2Shadow2, worldToShadow[2]);
    values.SetMatrixParam(ShaderLab::kShaderMatWorld2Shadow3, worldToShadow[3]);
    // The near and far vectors are the same list shifted by one, so component i of both gives the
    // range of cascade i.
    values.SetVectorParam(
        ShaderLab::kShaderVecLightSplitsNear,
        Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    values.SetVectorParam(
        ShaderLab::kShaderVecLightSplitsFar,
        Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int i = 0; i < kMaxShadowCascades; ++i)
        values.SetVectorParam(ShaderLab::kShaderVecShadowSplitSpheres0 + i, splitSpheres[i]);
    values.SetVectorParam(
        ShaderLab::kShaderVecShadowSplitSqRadii,
        Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
}

// Each capability is required, cube maps included, even when no point light casts shadows.
bool DeviceSupportsShadows()
{
    const ShadowDeviceCaps caps = GetShadowDeviceCaps();
    return caps.shaderLevel >= 20 && caps.hasRenderTextures && caps.hasDepthRenderTextures &&
           caps.hasCubeRenderTextures && caps.npotRenderTextures != 0;
}

// Takes the light's larger on-screen extent in pixels, rounds it up to a power of two, halves it
// per shift step and clamps it. For a 1920 x 1080 view and a spot light covering half of it each
// way, the extent is 960, doubled to 1920 and rounded to 2048; a shift of 1 leaves 1024.
int CalculateShadowMapSize(const ShadowDeviceCaps& caps, int lightType, float viewWidth, float viewHeight,
                           float lightRectWidth, float lightRectHeight, int resolutionShift)
{
    const float memory = caps.graphicsMemoryMB;
    // Shifting an int by a negative amount or by its full width is undefined, hence the clamp.
    const int shift = resolutionShift < 0 ? 0 : (resolutionShift > 30 ? 30 : resolutionShift);
    const float coverageW = lightRectWidth * viewWidth, coverageH = lightRectHeight * viewHeight;
    const float coverage = coverageW > coverageH ? coverageW : coverageH;
    switch (lightType)
    {
    case kLightSpot:
    {
        const int s = NextPowerOfTwo(int(coverage * 2.0F)) >> shift;
        int limit = memory >= 480.0F ? 2048 : 1024;
        // A reported maximum of 0 means unknown and sets no limit.
        if (caps.maxRenderBufferSize > 0 && limit > caps.maxRenderBufferSize)
            limit = caps.maxRenderBufferSize;
        return s < 16 ? 16 : (s < limit ? s : limit);
    }
    case kLightDirectional:
    {
        // Directional lights go by the view's longer side alone: 1920 * 3.8 = 7296 rounds up to
        // 8192, which is then cut to 4096, or to 2048 below 480 MB.
        const int view = int(viewWidth > viewHeight ? viewWidth : viewHeight);
        const int s = NextPowerOfTwo(int(float(view) * 3.8F)) >> shift;
        int limit = memory >= 480.0F ? 4096 : 2048;
        if (caps.maxRenderBufferSize > 0 && limit > caps.maxRenderBufferSize)
            limit = caps.maxRenderBufferSize;
        return s < 32 ? 32 : (s < limit ? s : limit);
    }
    case kLightPoint:
    {
        // No doubling here, as this is the size of a single cube face.
        const int s = NextPowerOfTwo(int(coverage)) >> shift;
        int limit = memory >= 480.0F ? 1024 : 512;
        if (caps.maxCubeMapSize > 0 && limit > caps.maxCubeMapSize)
            limit = caps.maxCubeMapSize;
        return s < 16 ? 16 : (s < limit ? s : limit);
    }
    default:
        return 128;
    }
}

// Halves both sides until the map takes less than 30 percent of the graphics memory still unused.
// With 512 MB in total and 112 MB used, the limit is 409600 KB * 0.3 = 122880 KB. When the memory
// is already overspent the limit is not positive, so the size shrinks until the call fails. The
// width and height are changed even then.
bool FitShadowMapToMemoryBudget(float graphicsMemoryMB, int64_t usedBytes, int format, bool cube, int& width,
                                int& height)
{
    const int64_t usedKB = usedBytes / 1024;
    const int64_t budgetKB = int64_t(int(graphicsMemoryMB * 1024.0F)) - usedKB;
    const int64_t allowedKB = int64_t(double(budgetKB) * 0.3);
    const int dimension = cube ? kTexDimCUBE : kTexDim2D;
    while (RenderTexture::ComputeMemorySize(width, height, format, 1, dimension, 1, false, 1) / 1024 >=
           allowedKB)
    {
        // Tested before halving, so the loop always ends: 16 becomes 8, then 8 becomes 4 and the
        // loop stops with a size that is refused below.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last)
            break;
    }
    return width >= 5 && height >= 5;
}

// The caller receives a pooled texture and has to release it to the pool. Null means the light has
// no map, and a texture taken on the way has already gone back. For a point light entry 0 of
// worldToShadow is left as it was.
RenderTexture* RenderShadowMap(ShadowCullData& data, const ActiveLight& activeLight,
                               const MinMaxAABB& receiverBounds, Matrix4x4f worldToShadow[kMaxShadowCascades])
{
    if (activeLight.light == nullptr || data.camera == nullptr || receiverBounds.IsEmpty())
        return nullptr;
    const Light& light = *activeLight.light;
    const Camera& camera = *data.camera;
    const ShadowDeviceCaps caps = GetShadowDeviceCaps();
    const RenderQualityValues quality = GetRenderQuality();
    const int lightType = light.GetType();

    // Splits.
    data.resolutionShift = 3 - light.GetShadowResolution();
    // Only directional lights under a perspective camera are split; an orthographic view gets a
    // single cascade.
    if (lightType == kLightDirectional && !camera.GetOrthographic())
    {
        data.cascadeCount = GetShadowCascadeCount(caps.rendererKind, quality.shadowCascades);
        CalculateCascadeSplits(camera.GetNear(), data.shadowDistance, data.cascadeCount, data.splitDistances,
                               data.splitFractions);
    }
    else
    {
        data.cascadeCount = 1;
        data.splitDistances[0] = camera.GetNear();
        data.splitDistances[1] = data.shadowDistance;
        data.splitFractions[0] = 0.0F;
        data.splitFractions[1] = 1.0F;
    }
    ContinueCascadeSplits(data.cascadeCount, data.splitDistances, data.splitFractions);
    // No squared distance is below minus infinity, so a sphere that is never filled in cannot
    // contain any point.
    for (Vector4f& sphere : data.splitSpheres)
        sphere = Vector4f(0.0F, 0.0F, 0.0F, -std::numeric_limits<float>::infinity());
    // Keeps matrices of an earlier light out of the entries this one does not use.
    for (int i = data.cascadeCount; i < kMaxShadowCascades; ++i)
        worldToShadow[i] = Matrix4x4f();

    // Size, format and shape.
    const int size =
        CalculateShadowMapSize(caps, lightType, data.viewWidth, data.viewHeight, activeLight.screenRect.width,
                               activeLight.screenRect.height, data.resolutionShift);
    int width = size, height = size;
    int format = kShadowMapFormatDepth;
    const bool cube = lightType == kLightPoint;
    if (cube)
    {
        if (!caps.hasCubeRenderTextures)
            return nullptr;
        format = kShadowMapFormatColor;
    }
    else
    {
        if (data.cascadeCount == 2)
            height = size / 2;
        format = caps.nativeShadowMaps ? kShadowMapFormatNative : kShadowMapFormatDepth;
        // Same rule as for the native keyword in SetShadowsKeywords.
        if (lightType == kLightSpot && caps.nativeSpotShadowMapsUnusable)
            format = kShadowMapFormatDepth;
    }
    if (!FitShadowMapToMemoryBudget(caps.graphicsMemoryMB, RenderTexture::GetTotalAccountedMemory(), format,
                                    cube, width, height))
        return nullptr;

    TempBufferPool& pool = GetTempBufferPool();
    RenderTexture* texture = pool.GetTempBuffer(width, height, 1, format,
                                                cube ? uint32_t(kTempBufferCube) : 0u, kRTReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    // Filtering is only for the native format, where the hardware compares depths first and blends
    // the results. Blending raw depths would give a distance that belongs to no surface.
    const bool bilinear = !caps.bilinearShadowMapsBroken && format == kShadowMapFormatNative &&
                          (caps.screenSpaceShadows || light.GetShadows() == 2);
    texture->SetFilterMode(bilinear ? 1 : 0);
    // A texture from the pool may not exist on the device yet; if it cannot be created it has to
    // go back before leaving.
    if (!texture->IsCreated() && !texture->Create())
    {
        pool.ReleaseTempBuffer(texture);
        return nullptr;
    }

    // Casters.
    DynamicArray<int> visible[kCullNodeKindCount];
    // Each list has room for all nodes of its kind, the most that culling can find visible.
    for (int kind = 0; kind < kCullNodeKindCount; ++kind)
    {
        visible[kind] = DynamicArray<int>(kMemTempAlloc);
        if (data.cullingParameters != nullptr)
            visible[kind].Reserve(uint32_t(data.cullingParameters->nodeLists[kind].count));
    }
    CullShadowCasters(light, data, false, visible);
    if (RendererScene* scene = GetRendererScene())
        if (data.cullingParameters != nullptr)
            scene->NotifyVisible(visible, data.cullingParameters->nodeLists[kCullStaticNodes].count);
    ShadowCasters casters(kMemTempAlloc);
    ShadowCasterParts parts(kMemTempAlloc);
    casters.Reserve(64);
    parts.Reserve(64);
    MinMaxAABB castersInViewBounds;
    CollectShadowCasters(light, data, visible, casters, parts, castersInViewBounds);
    // Checked before anything is drawn, so a light without casters costs no rendering and its
    // texture returns to the pool at once.
    if (casters.Empty())
    {
        pool.ReleaseTempBuffer(texture);
        return nullptr;
    }
    // There are casters, but none within the view. The directional renderer takes its reference
    // point and depth range from this box, so it must not be empty.
    if (castersInViewBounds.IsEmpty())
        castersInViewBounds = receiverBounds;

    // The spot and directional renderers fill worldToShadow; the point renderer does not receive
    // it.
    switch (lightType)
    {
    case kLightPoint:
        RenderPointLightMap(light, texture, casters, parts);
        break;
    case kLightSpot:
        RenderSpotLightMap(light, texture, casters, parts, worldToShadow);
        break;
    case kLightDirectional:
        RenderDirectionalLightMap(light, texture, data, receiverBounds, castersInViewBounds, casters, parts,
                                  worldToShadow);
        break;
    default:
        break;
    }

    // Runs after drawing, with the size as reduced for the memory budget. The record points at the
    // caller's matrices and the split distances, so a trace function that wants to keep them must
    // copy them.
    if (s_Trace != nullptr)
    {
        ShadowMapTraceInfo info = {&light,
                                   texture,
                                   lightType,
                                   width,
                                   height,
                                   format,
                                   cube,
                                   data.cascadeCount,
                                   int(casters.Size()),
                                   worldToShadow,
                                   data.splitDistances};
        s_Trace(info);
    }
    return texture;
}
