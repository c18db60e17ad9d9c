/*
 * Keeps the enabled lights in a linked list, reduces them to a flat list for one camera, and then
 * picks from that list the lights that reach one object. FindActiveLights fills ActiveLights in a
 * fixed order: directional lights with the main one first, visible spots, visible points,
 * off-screen spots, off-screen points. The counts stored beside the list mark where those blocks
 * end. CullLightsForObject returns indices into that list and follows its raw Light pointers, so
 * it must run after FindActiveLights, and its results last only until the list is rebuilt or a
 * listed light goes away.
 */
#include "Runtime/camera/lighting/LightManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/meshes/renderers/BaseRenderer.h"

namespace
{
enum
{
    // Clipping a convex face by one plane adds at most one point, so a quad grows to 5 at most and
    // fits.
    kMaxFacePoints = 8,
};

float PlaneDistance(const Plane& plane, const Vector3f& p)
{
    return plane.GetDistanceToPoint(p);
}

// The largest distance by which p lies behind one of the planes; 0 when behind none.
float LargestDistanceBehindPlanes(const Vector3f& p, const Plane* planes, int count)
{
    // Relies on unit plane normals that point into the frustum. Distances of 4, -3 and -1 give 3.
    // Near a frustum corner the result is less than the true distance, so a sphere may be kept
    // needlessly but is not dropped while it still reaches inside.
    float outside = 0.0F;
    for (int i = 0; i < count; ++i)
        outside = std::max(outside, -PlaneDistance(planes[i], p));
    return outside;
}

// Strict: boxes that only touch do not overlap. Infinite extents overlap everything.
bool BoxesOverlap(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.m_Center[i] - b.m_Center[i]) >= a.m_Extent[i] + b.m_Extent[i])
            return false;
    return true;
}

// Measures from the sphere's centre to the nearest point of the box, in squared units to avoid a
// root. Touching counts, unlike in BoxesOverlap: a box of extent 1 at the origin and a sphere of
// radius 2 at x = 3 give 4 <= 4.
bool BoxTouchesSphere(const AABB& box, const Vector3f& center, float radius)
{
    float distance = 0.0F;
    for (int i = 0; i < 3; ++i)
    {
        // An axis on which the centre lies within the box adds nothing, so a centre inside the box
        // gives distance 0.
        const float d = std::max(std::fabs(center[i] - box.m_Center[i]) - box.m_Extent[i], 0.0F);
        distance += d * d;
    }
    return distance <= radius * radius;
}

// Signed distance in front of the eye along the view direction, which must be of unit length for
// the result to compare with the clip and shadow distances.
float Depth(const Vector3f& p, const ActiveLightsCullInput& input)
{
    return Dot(input.viewDirection, p) - Dot(input.viewDirection, input.eyePosition);
}

// Rank for choosing the main directional light. A score of 0 can't win, since the search in
// FindActiveLights starts at 0 and needs a strictly larger value.
float Score(const Light& light)
{
    if (light.GetRenderMode() == kLightRenderModeNotImportant || light.GetType() == kLightArea ||
        (light.GetAlreadyLightmapped() && light.GetLightmappingMode() == 2))
        return 0.0F;
    const ColorRGBAf& c = light.GetColor();
    // Intensity times luminance. A white light at intensity 0.1 scores 0.1, or 1.6 once it has
    // shadows, and so beats an unshadowed white light at intensity 1.
    float score = light.GetIntensity() * (0.3F * c.r + 0.59F * c.g + 0.11F * c.b);
    if (light.GetShadows() != 0)
        score *= 16.0F;
    return score;
}

int LightmappingModeOf(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    return light.GetAlreadyLightmapped() ? light.GetLightmappingMode() : 0;
}

// The spot pyramid: apex, then the four base corners at range along the forward axis.
void SpotPyramidCorners(const Light& light, Vector3f corners[5])
{
    const float range = light.GetRange();
    // Range times the tangent of the half angle. The base is a square around the cone's circular
    // end, so the pyramid encloses the cone.
    const float half = range / light.GetCotanHalfSpotAngle();
    Matrix4x4f localToWorld;
    InvertMatrix3x4(light.GetWorldToLightMatrix(), localToWorld);
    corners[0] = localToWorld.MultiplyPoint3(Vector3f(0.0F, 0.0F, 0.0F));
    corners[1] = localToWorld.MultiplyPoint3(Vector3f(-half, -half, range));
    corners[2] = localToWorld.MultiplyPoint3(Vector3f(half, -half, range));
    corners[3] = localToWorld.MultiplyPoint3(Vector3f(half, half, range));
    corners[4] = localToWorld.MultiplyPoint3(Vector3f(-half, half, range));
}

// One face clipped against the near plane (Sutherland-Hodgman) into the projected bounds.
void ClipFaceToBounds(const Vector3f* points, int count, const Plane& plane, const Matrix4x4f& worldToClip,
                      Vector3f& minimum, Vector3f& maximum, bool& any)
{
    // Working in world space before the divide matters: a point behind the eye would project to
    // the wrong side and spoil the bounds.
    Vector3f clipped[kMaxFacePoints];
    int out = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % count];
        const float da = PlaneDistance(plane, a);
        const float db = PlaneDistance(plane, b);
        if (da >= 0.0F && out < kMaxFacePoints)
            clipped[out++] = a;
        // The edge crosses the plane, so the crossing point is added. With da = 3 and db = -1 the
        // factor is 3 / 4, three quarters of the way from a to b. The signs differ here, so the
        // divisor can't be 0.
        if ((da >= 0.0F) != (db >= 0.0F) && out < kMaxFacePoints)
            clipped[out++] = a + (b - a) * (da / (da - db));
    }
    for (int i = 0; i < out; ++i)
    {
        const Vector3f& p = clipped[i];
        const float w = worldToClip.Get(3, 0) * p.x + worldToClip.Get(3, 1) * p.y +
                        worldToClip.Get(3, 2) * p.z + worldToClip.Get(3, 3);
        // Guards the divide below in case a point kept by the plane still has no positive w.
        if (w <= 0.0F)
            continue;
        const Vector3f projected = worldToClip.MultiplyPoint3(p) / w;
        minimum = Vector3f(std::min(minimum.x, projected.x), std::min(minimum.y, projected.y), 0.0F);
        maximum = Vector3f(std::max(maximum.x, projected.x), std::max(maximum.y, projected.y), 0.0F);
        any = true;
    }
}

// Appends a spot or point light; directional lights are added in FindActiveLights. The flags
// passed in can still be overruled below by the light's depth.
void AddActiveLight(Light& light, bool onScreen, float fade, const Rectf& rect,
                    const ActiveLightsCullInput& input, ActiveLights& out)
{
    ActiveLight& active = out.lights.EmplaceBack();
    active = ActiveLight();
    active.light = &light;
    active.lightInstanceID = light.GetInstanceID();
    active.lightmappingMode = LightmappingModeOf(light);
    active.cullingMask = light.GetCullingMask();
    active.hasCookie = light.GetCookie() != nullptr;
    active.renderMode = light.GetRenderMode();
    active.lightType = light.GetType();
    active.onScreen = onScreen;
    active.offScreen = !onScreen;
    active.fade = fade;
    active.screenRect = rect;
    const Vector3f center = light.GetWorldPosition();
    const float range = light.GetRange();
    float nearest;
    if (light.GetType() == kLightPoint)
    {
        // The box of the sphere, later compared with each object's world box.
        active.bounds = AABB(center, Vector3f(range, range, range));
        const float reach = 1.27F * range;
        active.crossesNearPlane = Depth(center, input) - reach <= input.nearClip * 1.001F;
        active.crossesFarPlane = Depth(center, input) + reach >= input.farClip * 0.999F;
        nearest = Depth(center, input) - range;
    }
    else
    {
        Vector3f corners[5];
        SpotPyramidCorners(light, corners);
        // Infinite start values make the first corner set both depths.
        float smallest = std::numeric_limits<float>::infinity();
        float largest = -std::numeric_limits<float>::infinity();
        Vector3f minimum = corners[0];
        Vector3f maximum = corners[0];
        for (const Vector3f& corner : corners)
        {
            smallest = std::min(smallest, Depth(corner, input));
            largest = std::max(largest, Depth(corner, input));
            minimum = Vector3f(std::min(minimum.x, corner.x), std::min(minimum.y, corner.y),
                               std::min(minimum.z, corner.z));
            maximum = Vector3f(std::max(maximum.x, corner.x), std::max(maximum.y, corner.y),
                               std::max(maximum.z, corner.z));
        }
        // Both terms are lower bounds on the cone's depth, one from the pyramid and one from the
        // bounding sphere, so the larger is the tighter one.
        nearest = std::max(smallest, Depth(center, input) - range * light.GetInvCosHalfSpotAngle());
        active.crossesNearPlane = nearest <= input.nearClip * 1.001F;
        active.crossesFarPlane = largest >= input.farClip * 0.999F;
        // A spot wholly past the far plane loses its screen rectangle but keeps its slot, so the
        // block counts in ActiveLights still match the list.
        if (nearest > input.farClip)
        {
            active.onScreen = false;
            active.screenRect = Rectf();
        }
        active.bounds = AABB((minimum + maximum) * 0.5F, (maximum - minimum) * 0.5F);
    }
    // False when even the nearest part of the light lies beyond the shadow distance, or when that
    // distance ends before the near plane.
    active.shadowsMayMatter = nearest < input.shadowDistance && input.shadowDistance > input.nearClip;
    // A mode 1 light beyond shadow reach is taken off screen too. It also keeps its slot in the
    // list.
    if (active.lightmappingMode == 1 && !active.shadowsMayMatter)
    {
        active.onScreen = false;
        active.screenRect = Rectf();
    }
}
} // namespace

LightManager::LightManager() : m_First(nullptr), m_Last(nullptr), m_Count(0) {}

// Unlinks the lights without deleting them; the manager does not own them. RemoveLight moves
// m_First on, which ends the loop.
LightManager::~LightManager()
{
    while (m_First != nullptr)
        RemoveLight(*m_First);
}

void LightManager::AddLight(Light& light)
{
    // Makes a repeated add harmless: the light is moved to the end instead of being linked twice.
    RemoveLight(light);
    light.m_ListPrev = m_Last;
    light.m_ListNext = nullptr;
    if (m_Last != nullptr)
        m_Last->m_ListNext = &light;
    else
        m_First = &light;
    m_Last = &light;
    ++m_Count;
}

void LightManager::RemoveLight(Light& light)
{
    // A sole light in the list has two null links, so only the comparison with m_First tells it
    // from a light that was never added.
    const bool linked = light.m_ListPrev != nullptr || light.m_ListNext != nullptr || m_First == &light;
    if (!linked)
        return;
    if (light.m_ListPrev != nullptr)
        light.m_ListPrev->m_ListNext = light.m_ListNext;
    else
        m_First = light.m_ListNext;
    if (light.m_ListNext != nullptr)
        light.m_ListNext->m_ListPrev = light.m_ListPrev;
    else
        m_Last = light.m_ListPrev;
    // Null links mark the light as unlinked, which lets a second remove return early and keeps
    // m_Count right.
    light.m_ListPrev = light.m_ListNext = nullptr;
    --m_Count;
}

std::vector<Light*> LightManager::GetLights(int type, int layer) const
{
    std::vector<Light*> result;
    const uint32_t mask = LayerToMask(layer);
    // Stops at once when the layer yields no mask bits, giving an empty result.
    for (Light* light = m_First; light != nullptr && mask != 0; light = light->m_ListNext)
        if (light->GetType() == type && (light->GetCullingMask() & mask) != 0)
            result.push_back(light);
    return result;
}

// Returns a copy in the order the lights were added, so changing the list while walking the result
// does not disturb the walk. The pointers are still the live lights.
std::vector<Light*> LightManager::GetAllLights() const
{
    std::vector<Light*> result;
    for (Light* light = m_First; light != nullptr; light = light->m_ListNext)
        result.push_back(light);
    return result;
}

LightManager& GetLightManager()
{
    // Created on first use and never deleted, so the manager is still there for lights torn down
    // during program exit.
    static LightManager* s_Manager = new LightManager();
    return *s_Manager;
}

void ActiveLights::Clear()
{
    lights.Clear();
    hasMainLight = false;
    directionalCount = visibleSpotCount = visiblePointCount = offScreenSpotCount = offScreenPointCount = 0;
}

// Projects the light's pyramid or cube and returns its bounds in 0..1 viewport units. Returns
// false for other light types and when nothing lies in front of the near plane. The output is left
// untouched in those cases.
bool ComputeLightScreenRect(const Light& light, const ActiveLightsCullInput& input, Rectf& rect)
{
    Vector3f faces[6][4];
    int faceSizes[6] = {};
    int faceCount = 0;
    if (light.GetType() == kLightSpot)
    {
        Vector3f c[5];
        SpotPyramidCorners(light, c);
        faces[0][0] = c[1], faces[0][1] = c[2], faces[0][2] = c[3], faces[0][3] = c[4];
        faceSizes[0] = 4;
        // Four side triangles, each from the apex to two neighbouring base corners; the modulo
        // joins the last corner back to the first.
        for (int i = 0; i < 4; ++i)
        {
            faces[1 + i][0] = c[0], faces[1 + i][1] = c[1 + i], faces[1 + i][2] = c[1 + (i + 1) % 4];
            faceSizes[1 + i] = 3;
        }
        faceCount = 5;
    }
    else if (light.GetType() == kLightPoint)
    {
        const Vector3f p = light.GetWorldPosition();
        const float r = light.GetRange();
        Vector3f v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = p + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        // Bits 0, 1 and 2 of a corner's index choose the x, y and z side. Each quad walks around
        // its face so that neighbours differ in one bit; 0, 1, 2, 3 would cross the face
        // diagonally and clip along edges that don't exist.
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                faces[f][k] = v[quads[f][k]];
            faceSizes[f] = 4;
        }
        faceCount = 6;
    }
    if (faceCount == 0)
        return false;
    const Vector3f planePoint = input.eyePosition + input.viewDirection * input.nearClip;
    float distance = -Dot(input.viewDirection, planePoint);
    // Moves the plane slightly forward whatever the sign of the distance, so points cut at the
    // plane do not land behind the real near plane through rounding.
    distance -= 0.0001F * std::fabs(distance);
    const Plane plane(input.viewDirection, distance);
    // An inverted, empty range: the first projected point replaces both ends.
    Vector3f minimum(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0.0F);
    Vector3f maximum = -minimum;
    bool any = false;
    for (int f = 0; f < faceCount; ++f)
        ClipFaceToBounds(faces[f], faceSizes[f], plane, input.worldToClip, minimum, maximum, any);
    if (!any)
        return false;
    // Clamps to the screen before the change to 0..1. Bounds of -0.5 to 1.5 in x become -0.5 to 1,
    // giving x = 0.25 and width = 0.75.
    minimum.x = std::max(minimum.x, -1.0F), minimum.y = std::max(minimum.y, -1.0F);
    maximum.x = std::min(maximum.x, 1.0F), maximum.y = std::min(maximum.y, 1.0F);
    rect = Rectf((minimum.x + 1.0F) * 0.5F, (minimum.y + 1.0F) * 0.5F, (maximum.x - minimum.x) * 0.5F,
                 (maximum.y - minimum.y) * 0.5F);
    return maximum.x > minimum.x || maximum.y > minimum.y;
}

// Builds the camera's light list in stages: filter by settings, sort local lights by their
// bounding spheres, add directional lights, then visible and off-screen ones. The order of the
// stages sets the layout that the counts describe.
void FindActiveLights(const ActiveLightsCullInput& input, ActiveLights& out)
{
    out.Clear();
    LightManager& manager = GetLightManager();
    std::vector<Light*> directional;
    std::vector<Light*> local;
    std::vector<float> radii;
    for (Light* light : manager.GetAllLights())
    {
        const int type = light->GetType();
        if (type == kLightArea || (light->GetAlreadyLightmapped() && light->GetLightmappingMode() == 2) ||
            (light->GetCullingMask() & input.cullingMask) == 0 || light->GetIntensity() < 0.01F ||
            !light->HasVisibleExtent())
            continue;
        if (type == kLightDirectional)
            directional.push_back(light);
        else if (type == kLightSpot || type == kLightPoint)
        {
            local.push_back(light);
            // The apex is the sphere's centre, so a spot needs its slant length as radius and not
            // just its range.
            radii.push_back(type == kLightPoint ? light->GetRange()
                                                : light->GetRange() * light->GetInvCosHalfSpotAngle());
        }
        else
            LogMessage("Unsupported light type", 0, "", __LINE__, 1, light->GetInstanceID());
    }

    // Frustum test of the bounding spheres: inside, within one more radius (faded), or dropped.
    std::vector<int> visible;
    std::vector<std::pair<int, float>> offScreen;
    for (size_t i = 0; i < local.size(); ++i)
    {
        const float d =
            LargestDistanceBehindPlanes(local[i]->GetWorldPosition(), input.planes, input.planeCount);
        const float r = radii[i];
        // With radius 10, a centre 4 behind a plane is visible, one 15 behind is off screen with
        // fade 0.5, and one 20 or more behind is dropped. Fade runs from 1 at the frustum's edge
        // down towards 0.
        if (d < r)
            visible.push_back(int(i));
        else if (d < 2.0F * r)
            offScreen.emplace_back(int(i), 1.0F - (d - r) / r);
    }

    // An upper bound: a light that later moves from the visible to the off-screen group still
    // takes only one slot.
    out.lights.Reserve(uint32_t(directional.size() + visible.size() + offScreen.size()));
    int best = -1;
    float bestScore = 0.0F;
    for (size_t i = 0; i < directional.size(); ++i)
    {
        const float score = Score(*directional[i]);
        // Strictly greater, so on a tie the light added to the manager first stays the main light.
        if (score > bestScore)
        {
            bestScore = score;
            best = int(i);
        }
    }
    const float infinity = std::numeric_limits<float>::infinity();
    auto addDirectional = [&](Light* light)
    {
        ActiveLight& active = out.lights.EmplaceBack();
        active = ActiveLight();
        active.light = light;
        active.lightInstanceID = light->GetInstanceID();
        active.shadowsMayMatter = true;
        active.onScreen = true;
        active.lightmappingMode = LightmappingModeOf(*light);
        active.cullingMask = light->GetCullingMask();
        // Infinite extents make the light overlap any finite box.
        active.bounds = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(infinity, infinity, infinity));
        active.screenRect = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
        active.hasCookie = light->GetCookie() != nullptr;
        active.renderMode = light->GetRenderMode();
        active.lightType = kLightDirectional;
    };
    // If all directional lights score 0 there is no main light, and the loop below adds them in
    // list order.
    if (best >= 0)
    {
        addDirectional(directional[size_t(best)]);
        out.hasMainLight = true;
    }
    for (size_t i = 0; i < directional.size(); ++i)
        if (int(i) != best)
            addDirectional(directional[i]);
    out.directionalCount = int(directional.size());

    for (int type : {int(kLightSpot), int(kLightPoint)})
    {
        int count = 0;
        for (int index : visible)
        {
            Light& light = *local[size_t(index)];
            if (light.GetType() != type)
                continue;
            Rectf rect;
            if (!ComputeLightScreenRect(light, input, rect))
            {
                // The sphere touched the frustum, but the shape has no usable screen bounds. The
                // light joins the off-screen group at full fade, which works because that group is
                // read only after this loop has ended.
                offScreen.emplace_back(index, 1.0F);
                continue;
            }
            if (rect.width > 0.00001F && rect.height > 0.00001F)
            {
                AddActiveLight(light, true, 1.0F, rect, input, out);
                ++count;
            }
        }
        (type == kLightSpot ? out.visibleSpotCount : out.visiblePointCount) = count;
    }
    for (int type : {int(kLightSpot), int(kLightPoint)})
    {
        int count = 0;
        for (const std::pair<int, float>& entry : offScreen)
        {
            Light& light = *local[size_t(entry.first)];
            if (light.GetType() != type)
                continue;
            AddActiveLight(light, false, entry.second, Rectf(), input, out);
            ++count;
        }
        (type == kLightSpot ? out.offScreenSpotCount : out.offScreenPointCount) = count;
    }
}

// Appends to out without clearing it. Indices come in list order, so a main light that passes is
// the first one appended.
void CullLightsForObject(const ActiveLights& lights, const TransformInfo& info, int rendererType,
                         uint32_t layerMask, bool bakedLighting, bool dualLightmaps, DynamicArray<int>& out)
{
    const int total = int(lights.lights.Size());
    // Mode 1 lights are skipped for an object with baked lighting, since their light is already in
    // it, unless dual lightmaps are in use.
    auto bakedAway = [&](const ActiveLight& active)
    { return bakedLighting && active.lightmappingMode == 1 && !dualLightmaps; };
    for (int i = 0; i < lights.directionalCount && i < total; ++i)
    {
        const ActiveLight& active = lights.lights[uint32_t(i)];
        if ((active.cullingMask & layerMask) != 0 && !bakedAway(active))
            out.PushBack(i);
    }
    for (int i = lights.directionalCount; i < total; ++i)
    {
        const ActiveLight& active = lights.lights[uint32_t(i)];
        // Cheap tests first; the exact shape tests below run only for lights whose box meets the
        // object's world box.
        if (bakedAway(active) || (active.cullingMask & layerMask) == 0 ||
            !BoxesOverlap(active.bounds, info.worldAABB))
            continue;
        const Light& light = *active.light;
        if (active.lightType == kLightSpot)
        {
            const float range = light.GetRange();
            Matrix4x4f m;
            // The near plane scales with range but has a floor, as a perspective matrix needs it
            // above 0: range 100 gives 0.001, and range 10 or less gives 0.0001.
            m.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(range * 0.00001F, 0.0001F), range);
            Matrix4x4f flip;
            // The light looks along +z while the projection expects -z, so z is mirrored in
            // between.
            flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
            m *= flip;
            m *= light.GetWorldToLightMatrix();
            // With the object's matrix applied first, the extracted planes are in the object's
            // local space and can be tested against its local box, which fits more tightly than
            // the world box.
            m *= info.worldMatrix;
            Plane planes[6];
            ExtractFrustumPlanes(m, planes);
            if (!IntersectAABBPlanes(info.localAABB, planes, 6))
                continue;
        }
        else if (rendererType != kRendererSprite)
        {
            // The light taken into the object's local space (rotation by the transpose, then the
            // inverse scale), so the sphere meets the local box.
            const Vector3f offset = light.GetWorldPosition() - info.worldMatrix.GetPosition();
            const Vector3f local(Dot(info.worldMatrix.GetAxisX(), offset),
                                 Dot(info.worldMatrix.GetAxisY(), offset),
                                 Dot(info.worldMatrix.GetAxisZ(), offset));
            // The axes carry the object's scale, so each dot product holds it twice and needs the
            // inverse twice; the radius needs it once. At scale 2, a local x of 3 is an offset of
            // 6, the dot product is 12, and 12 * 0.25 is 3 again, while range 10 becomes 5. This
            // holds for uniform scale.
            const float scale = info.invScale;
            if (!BoxTouchesSphere(info.localAABB, local * (scale * scale), light.GetRange() * scale))
                continue;
        }
        out.PushBack(i);
    }
}
