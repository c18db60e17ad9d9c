/*
 * Declares the light component together with its shadow settings and the small enums used when
 * drawing with it. Transfer moves the stored settings in and out. The values derived from them,
 * such as the final colour, the cone terms and the transform cache, are not stored and have to be
 * rebuilt after a load. Culling reads lights through the const getters and trusts the cached
 * matrix, position and cone terms as they stand, so those must be current before a cull starts.
 * The two list links belong to the light manager, which writes them directly.
 */
#pragma once
// Light (108): a spot, directional, point or area light. Besides its serialized settings it keeps
// the values every renderer reads many times a frame (final colour, cone terms, the texture bound
// as "_LightTexture0", the light-matrix kind and keyword), recomputed whenever a setting or the
// transform changes, and keeps its halo and lens-flare records in step with its own state. An
// enabled light on an active game object is a member of the light manager.
#include <cstdint>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/SerializeMacros.h"

class Texture;
class Flare;

// kLightArea is the type that real-time culling leaves out: FindActiveLights skips it, and
// LightmappingModeOf reports 2 for it whatever its own settings say. Valid types are 0 to 3, below
// kLightTypeCount.
enum
{
    kLightArea = 3,
    kLightTypeCount = 4,
    kLightRenderModeCount = 3, // auto, important, not important
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

// Index into the global keyword set, which registers these five names first.
enum LightKeyword
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
};

enum LightMatrixKind
{
    kLightMatrixSpot = 0,
    kLightMatrixPoint = 1,
    kLightMatrixDirectionalCookie = 2,
    kLightMatrixNone = 3,
};

struct ShadowSettings
{
    int32_t m_Type = 0;        // 0: no shadows
    // The default is negative because 0 and up are taken as explicit choices on the light itself.
    int32_t m_Resolution = -1; // -1: the quality level's
    float m_Strength = 1.0F;
    float m_Bias = 0.05F;
    float m_Softness = 4.0F;
    float m_SoftnessFade = 1.0F;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", 2048);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

// The shared attenuation model: k = 25 / range^2, 1 / (1 + k d^2).
float ComputeQuadraticAttenuation(float range);
// The model does not reach zero at the range. With range 10, k is 0.25, so a distance of 5
// (normalized squared distance 0.25) gives 1 / 7.25, about 0.138, and a distance of 10 still gives
// 1 / 26, about 0.038.
float AttenuationTextureValue(float normalizedSquaredDistance);

class Light : public Behaviour
{
    DECLARE_OBJECT_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Light(int memLabel, int creationMode);
    ~Light() override;

    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void OnLoaded(int loadMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetIntensity() const { return m_Intensity; }
    // Clamped to [0, 8].
    void SetIntensity(float intensity);
    int GetShadows() const { return m_Shadows.m_Type; }
    // Writes the field and nothing else, like the other inline shadow setters. Score reads the
    // type afresh at each cull, where any value but 0 multiplies the light's rank by 16.
    void SetShadows(int shadows) { m_Shadows.m_Type = shadows; }
    float GetShadowStrength() const { return m_Shadows.m_Strength; }
    void SetShadowStrength(float value) { m_Shadows.m_Strength = value; }
    float GetShadowBias() const { return m_Shadows.m_Bias; }
    void SetShadowBias(float value) { m_Shadows.m_Bias = value; }
    float GetShadowSoftness() const { return m_Shadows.m_Softness; }
    void SetShadowSoftness(float value) { m_Shadows.m_Softness = value; }
    float GetShadowSoftnessFade() const { return m_Shadows.m_SoftnessFade; }
    void SetShadowSoftnessFade(float value) { m_Shadows.m_SoftnessFade = value; }
    int GetShadowResolution() const;
    float GetRange() const { return m_Range; }
    // Negative and NaN become 0.
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    int GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }
    // AddActiveLight sets hasCookie by testing this pointer for null, so the flag follows the
    // texture actually found and not the stored instance id.
    Texture* GetCookie() const;
    void SetCookieInstanceID(int instanceID);
    int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    void SetFlareInstanceID(int instanceID);
    int GetRenderMode() const { return m_RenderMode; }
    // False (and nothing changes) outside 0..2.
    bool SetRenderMode(int mode);
    // Has an effect on culling only while GetAlreadyLightmapped is true; otherwise
    // LightmappingModeOf reports 0 and the light is handled as fully real-time.
    int GetLightmappingMode() const { return m_Lightmapping; }
    bool GetAlreadyLightmapped() const { return m_ActuallyLightmapped; }
    void SetAlreadyLightmapped(bool value);
    // Tested twice: against the camera's mask in FindActiveLights, then, from the copy in
    // ActiveLight, against the object's layer mask. A mask of 0 therefore removes the light
    // everywhere.
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    void SetDrawHalo(bool value);

    // Multiplies nothing directly: range divided by it is the half width of the cone's end. A 60
    // degree spot has a cotangent of about 1.732, so range 10 gives a half width of about 5.77. It
    // must not be 0.
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    // Range times this is the slant length of the cone, used as the spot's bounding radius: at 60
    // degrees and range 10, about 11.55.
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    int GetLightTextureID() const { return m_LightTexture; }
    int GetLightMatrixKind() const { return m_LightMatrixKind; }
    int GetLightKeyword() const { return m_LightKeyword; }
    int GetHaloHandle() const { return m_HaloHandle; }

    // In light space the light sits at the origin and looks along +z. SpotPyramidCorners inverts
    // this matrix to place the cone in the world.
    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLight; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The transform's forward (0, 0, 1) in world space; forward when there is no transform.
    Vector3f GetWorldForward() const;
    // FindActiveLights drops the light when this is false, before it works out a bounding radius.
    bool HasVisibleExtent() const;

    void OnTransformChanged();
    void RecomputeDerived();
    void UpdateHalo();
    void UpdateFlare();
    void RefreshTransformCache();

    // Leaves out untouched for kind 3.
    void ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    void SetLightKeyword() const;
    void SetLightColorAndTexture(float scale) const;
    void SetupLightShaderParams(float scale) const;
    void BuildVertexLightData(GfxVertexLight& out) const;
    void SetupVertexLight(int index, float scale);

    // The light manager's intrusive list.
    Light* m_ListPrev;
    // Both links must be null before the first AddLight, because RemoveLight reads them to decide
    // whether the light is in the list.
    Light* m_ListNext;

private:
    // Clears the flag only. m_VertexLight keeps its old contents, so it may be used only while the
    // flag is true.
    void MarkVertexLightInvalid() { m_VertexLightValid = false; }
    bool IsActiveAndEnabled();

    Matrix4x4f m_WorldToLight;
    Vector3f m_WorldPosition;
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color;
    // Not the colour used to rank lights: Score multiplies m_Color by m_Intensity itself.
    ColorRGBAf m_FinalColor;
    PPtr<Flare> m_Flare;
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int32_t m_RenderMode;
    int32_t m_Lightmapping;
    int32_t m_Type;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    int m_LightTexture; // instance id
    int m_LightMatrixKind;
    int m_LightKeyword;
    int m_HaloHandle;
    int m_FlareHandle;
    GfxVertexLight m_VertexLight;
    bool m_VertexLightValid;
};

// The names are the keys of the stored data, and the order is the layout of a binary stream, so
// renaming or moving a line changes what existing data loads as.
template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", 2048);
    transfer.Transfer(m_Color, "m_Color", 2048);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", 2048);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", 2048);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", 2048);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", 0x800000);
    // Two bools come just before; the padding puts the next field back on an aligned offset.
    // Reading and writing share this call, so both sides stay in step.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}
