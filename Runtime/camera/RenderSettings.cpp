/*
 * Holds a scene's fog, ambient, halo and flare values and hands them to the code that draws with
 * them. Loading publishes the falloff textures, sends the fog and refreshes the lights; after that
 * the fog setters store their value and run ApplyFog, while the halo and flare setters run
 * RefreshLights. Ambient is sent only when SetupAmbient is called. The fog mode, the fallback
 * cookie's id and the light callback are file statics shared by every instance, so the last
 * ApplyFog decides what GetDefaultFogMode returns.
 */
#include "Runtime/camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"

namespace
{
int s_DefaultFogMode = kFogDisabled;
int s_DefaultSpotCookieID = 0;
RefreshLightFunction s_RefreshLight = nullptr;

const ShaderLab::FastPropertyName& LightTextureB0Name()
{
    static const ShaderLab::FastPropertyName s_Name("_LightTextureB0");
    return s_Name;
}

const ShaderLab::FastPropertyName& HaloFalloffName()
{
    static const ShaderLab::FastPropertyName s_Name("_HaloFalloff");
    return s_Name;
}

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

void SetVector(GfxDevice& device, int index, float x, float y, float z, float w)
{
    device.GetBuiltinParamValues().SetVectorParam(index, Vector4f(x, y, z, w));
}

enum
{
    kLightClassID = 108,
};
} // namespace

RenderSettings::RenderSettings(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_AmbientLight(), m_HaloStrength(0.0F), m_FlareStrength(0.0F),
      m_FlareFadeSpeed(3.0F), m_Fog(false), m_FogMode(kFogExp2), m_FogColor(), m_LinearFogStart(0.0F),
      m_LinearFogEnd(300.0F), m_FogDensity(0.01F)
{
}

RenderSettings::~RenderSettings() {}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void RenderSettings::InitializeClass()
{
    // Data stored under the name m_Ambient is read into m_AmbientLight, the name Transfer uses.
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
}

void RenderSettings::PostInitializeClass() {}

void RenderSettings::CleanupClass()
{
    s_DefaultSpotCookieID = 0;
}

// Sets values only: the fog reaches the device when ApplyFog next runs, from OnLoaded or a setter.
// The cookie, halo texture and skybox references are not touched here.
void RenderSettings::Reset()
{
    Super::Reset();
    m_FogColor = ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F);
    m_LinearFogStart = 0.0F;
    m_LinearFogEnd = 300.0F;
    m_FogDensity = 0.01F;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_AmbientLight = ColorRGBAf(0.2F, 0.2F, 0.2F, 1.0F);
    m_FlareStrength = 1.0F;
    m_FlareFadeSpeed = 3.0F;
    m_HaloStrength = 0.5F;
}

// A density of 1.5 becomes 1 and a halo strength of -0.2 becomes 0.
void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0F, 1.0F);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0F, 1.0F);
}

void RenderSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
        global->SetTexture(LightTextureB0Name(), Texture2D::GetLightFalloffTexture());
    ApplyFog();
    ApplyHaloTexture();
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->DisableLights(0);
    // Bit 0 of loadMode suppresses the refresh: a loadMode of 2 refreshes the lights, 3 does not.
    if ((loadMode & 1) == 0)
        RefreshLights();
}

void RenderSettings::ApplyFog()
{
    const int mode = m_Fog ? m_FogMode : kFogDisabled;
    // Recorded before the device check, so that GetDefaultFogMode is up to date even without a
    // device.
    s_DefaultFogMode = mode;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    // With fog off, a shader that still reads these values gets no fog: density 0 adds none at any
    // depth, and a linear ramp starts only at 10000.
    float start = 10000.0F;
    float end = 20000.0F;
    float density = 0.0F;
    if (mode != kFogDisabled)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
    }
    SetVector(*device, ShaderLab::kShaderVecFogStart, start, start, start, start);
    SetVector(*device, ShaderLab::kShaderVecFogEnd, end, end, end, end);
    SetVector(*device, ShaderLab::kShaderVecFogDensity, density, density, density, density);
    ColorRGBAf color = m_FogColor;
    // Converted in a copy; writing the result back to m_FogColor would convert it again on each
    // call.
    if (IsLinear())
        color = GammaToLinearSpace(color);
    SetVector(*device, ShaderLab::kShaderVecFogColor, color.r, color.g, color.b, color.a);
}

void RenderSettings::SetupAmbient() const
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    ColorRGBAf color = m_AmbientLight;
    if (IsLinear())
        color = GammaToLinearSpace(color);
    // Halved after the conversion, which is not linear, so the order matters. In gamma space the
    // default 0.2 gives 0.1, and alpha 1 gives 0.5.
    const float ambient[4] = {color.r * 0.5F, color.g * 0.5F, color.b * 0.5F, color.a * 0.5F};
    device->SetAmbient(ambient);
}

void RenderSettings::ApplyHaloTexture()
{
    ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties();
    if (global == nullptr)
        return;
    Texture2D* halo = m_HaloTexture;
    // Set in both cases, so a halo texture published earlier is replaced by the built-in one when
    // this scene has none.
    global->SetTexture(HaloFalloffName(), halo != nullptr ? halo : Texture2D::GetHaloFalloffTexture());
}

void RenderSettings::RefreshLights()
{
    if (s_RefreshLight == nullptr)
        return;
    DynamicArray<Object*> lights(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kLightClassID, lights, false);
    for (Object* light : lights)
        if (light != nullptr)
            s_RefreshLight(*light);
}

// Exponential squared fog: at density 0.01 and depth 100, f is 1 and the factor is 1 - 1/e, about
// 0.63. Depth 0 gives 0.
float RenderSettings::GetFogFactor(float viewDepth) const
{
    if (!m_Fog)
        return 0.0F;
    const float f = m_FogDensity * viewDepth;
    return 1.0F - std::exp(-(f * f));
}

Texture2D* RenderSettings::GetSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    // Remembered by id rather than by pointer: when the id no longer resolves, the built-in table
    // is asked again.
    if (Texture2D* remembered = PPtr<Texture2D>::FromInstanceID(s_DefaultSpotCookieID))
        return remembered;
    Object* found = GetBuiltinResourceTable().GetResource(Texture2D::GetClassIDStatic(), "Soft.psd");
    Texture2D* texture = DynamicObjectCast<Texture2D>(found);
    // A failed lookup stores 0, so the next call tries again instead of remembering the failure.
    s_DefaultSpotCookieID = texture != nullptr ? texture->GetInstanceID() : 0;
    return texture;
}

Velto::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

void RenderSettings::SetFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

// While fog is off the mode is only stored; ApplyFog goes on publishing kFogDisabled until
// SetFog(true).
void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFog();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFog();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color)
{
    m_AmbientLight = color;
    ApplyFog();
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = strength;
    RefreshLights();
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    RefreshLights();
}

void RenderSettings::SetFlareFadeSpeed(float speed)
{
    m_FlareFadeSpeed = speed;
    RefreshLights();
}

void RenderSettings::SetSkyboxMaterial(Velto::Material* material)
{
    // Id 0 stands for no skybox.
    m_SkyboxMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
}

RenderSettings* GetRenderSettings()
{
    return DynamicObjectCast<RenderSettings>(GetGameManagerIfExists(kRenderSettingsSlot));
}

int GetDefaultFogMode()
{
    return s_DefaultFogMode;
}

void SetRefreshLightFunction(RefreshLightFunction function)
{
    s_RefreshLight = function;
}
