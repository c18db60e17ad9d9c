#pragma once
// The light manager: the process-wide list of lights that may shine (enabled lights on active game
// objects), linked through the lights themselves so membership costs no allocation. Once per camera
// render it is turned into that camera's active-light set, ordered main directional light, other
// directional lights, visible spot, visible point, off-screen spot, off-screen point lights; and
// each visible object gets the indices of the active lights that touch it.
#include <cstdint>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector3.h"

class Light;
struct TransformInfo;

// The bit of a game-object layer; a layer outside 0..31 has none (instead of an undefined shift).
inline uint32_t LayerToMask(int layer)
{
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Unlinks a linked light first, then appends it.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    // In list order: of the type and lighting the layer; a layer outside 0..31 matches nothing.
    std::vector<Light*> GetLights(int type, int layer) const;
    // Every member in list order.
    std::vector<Light*> GetAllLights() const;
    int GetLightCount() const { return m_Count; }

private:
    Light* m_First;
    Light* m_Last;
    int m_Count;
};

LightManager& GetLightManager();

struct ActiveLight
{
    Light* light = nullptr;
    int lightInstanceID = 0; // tells whether the light still exists without reading it
    bool shadowsMayMatter = false;
    bool onScreen = false;
    int lightmappingMode = 0;
    uint32_t cullingMask = 0;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    AABB bounds;
    Rectf screenRect;
    bool hasCookie = false;
    int renderMode = 0;
    int lightType = 0;
    bool offScreen = false;
    float fade = 1.0F;
};

struct ActiveLights
{
    DynamicArray<ActiveLight> lights;
    bool hasMainLight = false;
    int directionalCount = 0;
    int visibleSpotCount = 0;
    int visiblePointCount = 0;
    int offScreenSpotCount = 0;
    int offScreenPointCount = 0;

    void Clear();
};

// What the camera's cull hands to FindActiveLights.
struct ActiveLightsCullInput
{
    const Plane* planes = nullptr;
    int planeCount = 0;
    uint32_t cullingMask = 0xffffffffu;
    Vector3f eyePosition{0.0F, 0.0F, 0.0F};
    Vector3f viewDirection{0.0F, 0.0F, 1.0F};
    float nearClip = 0.3F;
    float farClip = 1000.0F;
    float shadowDistance = 0.0F;
    Matrix4x4f worldToClip;
};

void FindActiveLights(const ActiveLightsCullInput& input, ActiveLights& out);
// The rectangle in viewport units of a spot or point light; false when none can be computed.
bool ComputeLightScreenRect(const Light& light, const ActiveLightsCullInput& input, Rectf& rect);

// Appends the indices of the active lights that touch one object, in set order.
void CullLightsForObject(const ActiveLights& lights, const TransformInfo& info, int rendererType,
                         uint32_t layerMask, bool bakedLighting, bool dualLightmaps, DynamicArray<int>& out);
