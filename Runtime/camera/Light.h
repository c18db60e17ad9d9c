#pragma once
// Light (108): the least light record that scripts read and set. It stores its values with the
// ranges scripts rely on (range not below 0, render mode 0..2) and keeps a list of the enabled
// lights for the per-layer queries; it does not light anything yet.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Color.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/SerializeMacros.h"

enum
{
    kLightRenderModeCount = 3, // auto, important, not important
};

class Light : public Behaviour
{
    DECLARE_OBJECT_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Light(int memLabel, int creationMode);
    ~Light() override;

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    int GetShadows() const { return m_Shadows; }
    void SetShadows(int shadows) { m_Shadows = shadows; }
    float GetShadowStrength() const { return m_ShadowStrength; }
    void SetShadowStrength(float value) { m_ShadowStrength = value; }
    float GetShadowBias() const { return m_ShadowBias; }
    void SetShadowBias(float value) { m_ShadowBias = value; }
    float GetShadowSoftness() const { return m_ShadowSoftness; }
    void SetShadowSoftness(float value) { m_ShadowSoftness = value; }
    float GetShadowSoftnessFade() const { return m_ShadowSoftnessFade; }
    void SetShadowSoftnessFade(float value) { m_ShadowSoftnessFade = value; }
    float GetRange() const { return m_Range; }
    // Negative and NaN become 0.
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle) { m_SpotAngle = angle; }
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size) { m_CookieSize = size; }
    int GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }
    void SetCookieInstanceID(int instanceID) { m_Cookie.SetInstanceID(instanceID); }
    int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    void SetFlareInstanceID(int instanceID) { m_Flare.SetInstanceID(instanceID); }
    int GetRenderMode() const { return m_RenderMode; }
    // False (and nothing changes) outside 0..2.
    bool SetRenderMode(int mode);
    bool GetAlreadyLightmapped() const { return m_ActuallyLightmapped; }
    void SetAlreadyLightmapped(bool value) { m_ActuallyLightmapped = value; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }

    // The enabled lights in the order they were enabled.
    static const std::vector<Light*>& GetActiveLights();

private:
    int32_t m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    int32_t m_Shadows;
    float m_ShadowStrength;
    float m_ShadowBias;
    float m_ShadowSoftness;
    float m_ShadowSoftnessFade;
    PPtr<Object> m_Cookie; // a Texture
    PPtr<Object> m_Flare;
    int32_t m_RenderMode;
    uint32_t m_CullingMask;
    bool m_ActuallyLightmapped;
};

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_SpotAngle, "m_SpotAngle");
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_ShadowStrength, "m_ShadowStrength");
    transfer.Transfer(m_ShadowBias, "m_ShadowBias");
    transfer.Transfer(m_ShadowSoftness, "m_ShadowSoftness");
    transfer.Transfer(m_ShadowSoftnessFade, "m_ShadowSoftnessFade");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    transfer.Align();
}
