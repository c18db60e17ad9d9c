#pragma once
// RenderSettings (104): the scene's rendering environment, level manager slot 18: fog, ambient
// light, the skybox material, the halo and flare strengths lights apply, the halo falloff texture
// and the default spot cookie. It draws nothing: it pushes fog into the device's built-in vectors,
// hands ambient to the device when a render loop asks and publishes "_LightTextureB0" and
// "_HaloFalloff" on the global property sheet.
#include "Runtime/core/math/Color.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/textures/Texture2D.h"

class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderSettings(int memLabel, int creationMode);
    ~RenderSettings() override;

    // The "m_Ambient" rename; clean-up has nothing of its own yet (the light manager comes with
    // the lights).
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void OnLoaded(int loadMode) override;

    void ApplyFog();
    void SetupAmbient() const;
    void ApplyHaloTexture();
    // Every light refreshes its halo and flare.
    void RefreshLights();
    float GetFogFactor(float viewDepth) const;
    Texture2D* GetSpotCookie();

    bool GetUseFog() const { return m_Fog; }
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    Velto::Material* GetSkyboxMaterial() const;

    void SetFog(bool fog);
    void SetFogMode(int mode);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    void SetAmbientLight(const ColorRGBAf& color);
    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetFlareFadeSpeed(float speed);
    void SetSkyboxMaterial(Velto::Material* material);

private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    int m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Velto::Material> m_SkyboxMaterial;
};

// The scene's render settings (slot 18), null when the scene has none.
RenderSettings* GetRenderSettings();

// The fog mode passes use when they set none: 0 while fog is off.
int GetDefaultFogMode();

// What RefreshLights runs for each light (the light component installs it; none until then).
typedef void (*RefreshLightFunction)(Object& light);
void SetRefreshLightFunction(RefreshLightFunction function);

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", 2048);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", 2048);
    transfer.Transfer(m_FogMode, "m_FogMode", 2048);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 2048);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 2048);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 2048);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", 2048);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 2048);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}
