#include "Runtime/camera/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/objects/GameObject.h"

namespace
{
std::vector<Light*>& ActiveLights()
{
    static std::vector<Light*>* s_Lights = new std::vector<Light*>();
    return *s_Lights;
}
} // namespace

Light::Light(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    // A light added to a game object lights at once.
    m_Enabled = 1;
    Light::Reset();
}

Light::~Light()
{
    Light::RemoveFromManager();
}

IMPLEMENT_OBJECT_SERIALIZE(Light)

void Light::Reset()
{
    Super::Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = 0;
    m_ShadowStrength = 1.0f;
    m_ShadowBias = 0.05f;
    m_ShadowSoftness = 4.0f;
    m_ShadowSoftnessFade = 1.0f;
    m_Cookie.SetInstanceID(0);
    m_Flare.SetInstanceID(0);
    m_RenderMode = 0;
    m_CullingMask = 0xFFFFFFFFu;
    m_ActuallyLightmapped = false;
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    SetRange(m_Range);
    if (m_RenderMode < 0 || m_RenderMode >= kLightRenderModeCount)
        m_RenderMode = 0;
}

void Light::SetRange(float range)
{
    // The comparison is false for NaN too.
    m_Range = range > 0.0f ? range : 0.0f;
}

bool Light::SetRenderMode(int mode)
{
    if (mode < 0 || mode >= kLightRenderModeCount)
        return false;
    m_RenderMode = mode;
    return true;
}

void Light::AddToManager()
{
    std::vector<Light*>& lights = ActiveLights();
    if (std::find(lights.begin(), lights.end(), this) == lights.end())
        lights.push_back(this);
}

void Light::RemoveFromManager()
{
    std::vector<Light*>& lights = ActiveLights();
    lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
}

const std::vector<Light*>& Light::GetActiveLights()
{
    return ActiveLights();
}
