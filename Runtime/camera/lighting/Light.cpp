/*
 * Turns a light's settings into what rendering consumes: final colour, cone terms, light texture,
 * matrix kind and shader keyword. Setters such as SetRange store a value, drop the cached vertex
 * light and call RecomputeDerived, which also pushes the result into the light's halo and flare
 * records. The world position is cached by RefreshTransformCache, which has to run before
 * UpdateFlare and before the light is set up for drawing. For drawing, SetupLightShaderParams
 * writes the shader constants of one light, while SetupVertexLight fills a device light slot from
 * cached data.
 */
#include "Runtime/camera/lighting/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/camera/lighting/Halo.h"
#include "Runtime/camera/lighting/LensFlare.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/textures/Texture.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
const ShaderLab::FastPropertyName& LightTexture0Name()
{
    static const ShaderLab::FastPropertyName s_Name("_LightTexture0");
    return s_Name;
}

void HandleTransformChanged(Object* receiver, int, MessageData*)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

void RefreshLightFromSettings(Object& object)
{
    // Halo and flare strength come from the render settings, so a change there has to be pushed
    // into both records again.
    Light& light = static_cast<Light&>(object);
    light.UpdateHalo();
    light.UpdateFlare();
}

// The cone terms of a full angle in degrees.
void ConeTerms(float spotAngle, float& cotangent, float& secant)
{
    // Half the full angle in radians: 30 degrees gives h = 0.2618, cotangent 3.732 and secant
    // 1.0353. CheckConsistency holds the angle to 1..179, where neither sine nor cosine is 0.
    const float h = spotAngle * 0.5F / 360.0F * 2.0F * 3.14159265358979F;
    cotangent = std::cos(h) / std::sin(h);
    secant = 1.0F / std::cos(h);
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out(a);
    out *= b;
    return out;
}

uint8_t ToByte(float value)
{
    const float clamped = std::min(std::max(value, 0.0F), 1.0F);
    return uint8_t(clamped * 255.0F + 0.5F);
}
} // namespace

// With this factor q, 1 / (1 + q * d * d) falls to 1/26 at d = range. Range 10 gives 0.25.
float ComputeQuadraticAttenuation(float range)
{
    return 25.0F / (range * range);
}

// With x as squared distance over squared range, 25 * x is the same falloff as the quadratic term
// above.
float AttenuationTextureValue(float x)
{
    const float a = 1.0F / (1.0F + 25.0F * x);
    if (x < 0.64F)
        return a;
    if (x > 1.0F)
        return 0.0F;
    // From x = 0.64, which is 0.8 of the range, a linear ramp takes the value to exactly 0 at 1,
    // where the bare curve would still be 1/26. At x = 0.82 the ramp is 0.5 and the result 0.0465
    // * 0.5 = 0.023.
    return a * (1.0F + (x - 0.64F) / -0.36F);
}

// The handles have different empty values: a halo handle is never 0, while flare handles are table
// indices for which 0 is a real slot, hence -1. The two cone constants belong to the 30 degree
// angle.
Light::Light(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_ListPrev(nullptr), m_ListNext(nullptr),
      m_WorldPosition(0.0F, 0.0F, 0.0F), m_Color(1.0F, 1.0F, 1.0F, 1.0F),
      m_FinalColor(1.0F, 1.0F, 1.0F, 1.0F), m_Intensity(1.0F), m_Range(10.0F), m_SpotAngle(30.0F),
      m_CookieSize(10.0F), m_CotanHalfSpotAngle(3.7320509F), m_InvCosHalfSpotAngle(1.0352762F),
      m_RenderMode(0), m_Lightmapping(1), m_Type(kLightPoint), m_DrawHalo(false),
      m_ActuallyLightmapped(false), m_LightTexture(0), m_LightMatrixKind(kLightMatrixPoint),
      m_LightKeyword(kLightKeywordDirectional), m_HaloHandle(0), m_FlareHandle(-1), m_VertexLight(),
      m_VertexLightValid(false)
{
    // A light added to a game object lights at once.
    m_Enabled = 1;
    m_WorldToLight.SetIdentity();
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
}

Light::~Light()
{
    // The manager was given this object by reference, so it has to let go before the memory does.
    GetLightManager().RemoveLight(*this);
}

IMPLEMENT_OBJECT_SERIALIZE(Light)

void Light::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDLight, kOnTransformChanged, &HandleTransformChanged,
                                               0);
    SetRefreshLightFunction(&RefreshLightFromSettings);
}

void Light::Reset()
{
    Super::Reset();
    m_Shadows = ShadowSettings();
    m_Color = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    m_Intensity = 1.0F;
    m_Range = 10.0F;
    m_SpotAngle = 30.0F;
    m_CookieSize = 10.0F;
    m_Lightmapping = 1;
    // The cone terms of 30 degrees, set by hand because Reset does not call RecomputeDerived;
    // change them together with m_SpotAngle.
    m_CotanHalfSpotAngle = 3.7320509F;
    m_InvCosHalfSpotAngle = 1.0352762F;
    m_RenderMode = 0;
    m_DrawHalo = false;
    m_Type = kLightPoint;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    MarkVertexLightInvalid();
}

Texture* Light::GetCookie() const
{
    // Resolved by id on each call, so a destroyed cookie reads as null.
    return PPtr<Texture>::FromInstanceID(m_Cookie.GetInstanceID());
}

// Forces the fields into the ranges that the other methods rely on. A cookie that does not fit the
// light type is dropped by setting its id to 0.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = GetCookie())
    {
        const bool isCube = cookie->GetClassID() == kClassIDCubemap;
        // Point lights need a cubemap and the other types must not have one.
        if (m_Type == kLightPoint ? !isCube : isCube)
            m_Cookie.SetInstanceID(0);
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            LogMessage("Spotlight cookies must be square (width and height must be equal)", 0, "", __LINE__,
                       1, GetInstanceID());
            m_Cookie.SetInstanceID(0);
        }
    }
    // Written as a comparison so that NaN becomes 0; std::max(m_Range, 0.0F) would let it through.
    m_Range = m_Range > 0.0F ? m_Range : 0.0F;
    m_SpotAngle = std::min(std::max(m_SpotAngle, 1.0F), 179.0F);
    m_CookieSize = m_CookieSize > 0.0F ? m_CookieSize : 0.0F;
    m_Shadows.m_Bias = std::min(std::max(m_Shadows.m_Bias, 0.0F), 10.0F);
    m_Shadows.m_Softness = std::min(std::max(m_Shadows.m_Softness, 1.0F), 8.0F);
    m_Shadows.m_SoftnessFade = std::min(std::max(m_Shadows.m_SoftnessFade, 0.1F), 5.0F);
    if (m_RenderMode < 0 || m_RenderMode >= kLightRenderModeCount)
        m_RenderMode = 0;
}

bool Light::IsActiveAndEnabled()
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
}

void Light::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & 1) == 0 && IsActiveAndEnabled())
    {
        // Refreshed first because UpdateFlare reads the cached m_WorldPosition.
        RefreshTransformCache();
        UpdateHalo();
        UpdateFlare();
    }
    MarkVertexLightInvalid();
    // Runs last for each load and updates halo and flare once more, now with the final colour of
    // the loaded fields.
    RecomputeDerived();
}

void Light::AddToManager()
{
    // The cached position must be current before the light joins the manager and before its flare
    // record is written.
    RefreshTransformCache();
    GetLightManager().AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    GetLightManager().RemoveLight(*this);
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManager())
            halos->RemoveHalo(m_HaloHandle);
        // Cleared even when the halo manager is already gone, so a later UpdateHalo asks for a new
        // record instead of using a stale handle.
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        GetFlareManager().RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::RefreshTransformCache()
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return;
    // Scale is left out, so scaling the game object does not alter the distances that m_Range is
    // measured against.
    m_WorldToLight = transform->GetWorldToLocalMatrixNoScale();
    m_WorldPosition = transform->GetPosition();
}

Vector3f Light::GetWorldForward() const
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F))
                                : Vector3f(0.0F, 0.0F, 1.0F);
}

// The type decides texture, matrix kind, keyword and the layout of the vertex light, so the
// derived values and the cache are both renewed.
void Light::SetType(int type)
{
    m_Type = type;
    MarkVertexLightInvalid();
    RecomputeDerived();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    MarkVertexLightInvalid();
    RecomputeDerived();
}

void Light::SetIntensity(float intensity)
{
    // NaN compares false both ways and ends up 0.
    m_Intensity = intensity > 0.0F ? std::min(intensity, 8.0F) : 0.0F;
    MarkVertexLightInvalid();
    RecomputeDerived();
}

int Light::GetShadowResolution() const
{
    // A resolution of -1 defers to the quality settings.
    return m_Shadows.m_Resolution != -1 ? m_Shadows.m_Resolution : GetRenderQuality().shadowResolution;
}

void Light::SetRange(float range)
{
    // The comparison is false for NaN too.
    m_Range = range > 0.0F ? range : 0.0F;
    MarkVertexLightInvalid();
    RecomputeDerived();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    // Has to come before RecomputeDerived, where ConeTerms divides by sine and cosine: an angle of
    // 0 becomes 1, and 200 becomes 179.
    CheckConsistency();
    MarkVertexLightInvalid();
    RecomputeDerived();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    CheckConsistency();
    MarkVertexLightInvalid();
    RecomputeDerived();
}

void Light::SetCookieInstanceID(int instanceID)
{
    if (instanceID == m_Cookie.GetInstanceID())
        return;
    m_Cookie.SetInstanceID(instanceID);
    // May set the id back to 0, so it precedes the choice of texture and keyword. The cached
    // vertex light holds nothing from the cookie and stays valid.
    CheckConsistency();
    RecomputeDerived();
}

void Light::SetFlareInstanceID(int instanceID)
{
    if (instanceID != m_Flare.GetInstanceID())
        m_Flare.SetInstanceID(instanceID);
    // Runs for an unchanged id too, which refreshes the record. An inactive light gets its flare
    // from AddToManager instead.
    if (IsActiveAndEnabled())
        UpdateFlare();
}

// Refuses an unknown mode and keeps the old one, whereas CheckConsistency falls back to 0. No
// derived value depends on the mode, so nothing is recomputed.
bool Light::SetRenderMode(int mode)
{
    if (mode < 0 || mode >= kLightRenderModeCount)
        return false;
    m_RenderMode = mode;
    return true;
}

void Light::SetAlreadyLightmapped(bool value)
{
    if (value == m_ActuallyLightmapped)
        return;
    m_ActuallyLightmapped = value;
    MarkVertexLightInvalid();
}

void Light::SetDrawHalo(bool value)
{
    m_DrawHalo = value;
    // Serves both directions: UpdateHalo creates the record or removes it according to the flag.
    UpdateHalo();
}

void Light::OnTransformChanged()
{
    // Outside the manager the transform cache may lag behind, as AddToManager refreshes it. The
    // vertex light is dropped in both cases.
    if (IsAddedToManager())
    {
        RefreshTransformCache();
        RecomputeDerived();
    }
    MarkVertexLightInvalid();
}

// Tells whether the light can reach anything. The limits also rule out a range of 0, by which
// ComputeLightMatrix divides; types other than spot and point have no extent to test.
bool Light::HasVisibleExtent() const
{
    switch (m_Type)
    {
    case kLightSpot:
        return m_Range >= 0.001F && m_SpotAngle >= 0.001F;
    case kLightPoint:
        return m_Range >= 1e-8F;
    default:
        return true;
    }
}

// Chooses texture, matrix kind and keyword by type, then works out colour and cone terms, and
// finally updates halo and flare. It has to follow a change to any field it reads.
void Light::RecomputeDerived()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
    case kLightSpot:
    {
        Texture* texture = cookie;
        // A spot light without a cookie of its own takes the one from the render settings; with
        // neither, the id is 0.
        if (texture == nullptr)
            if (RenderSettings* settings = GetRenderSettings())
                texture = settings->GetSpotCookie();
        m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        m_LightMatrixKind = kLightMatrixSpot;
        m_LightKeyword = kLightKeywordSpot;
        break;
    }
    case kLightDirectional:
        m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : 0;
        // Without a cookie there is nothing to project, so the kind is set to the one for which
        // ComputeLightMatrix writes nothing.
        m_LightMatrixKind = cookie != nullptr ? kLightMatrixDirectionalCookie : kLightMatrixNone;
        m_LightKeyword = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightPoint:
    {
        // The falloff texture takes the cookie's place when there is none, and the keyword tells
        // the shader which of the two is bound.
        Texture* texture = cookie != nullptr ? cookie : Texture2D::GetLightFalloffTexture();
        m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        m_LightMatrixKind = kLightMatrixPoint;
        m_LightKeyword = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
        break;
    }
    default:
        break;
    }
    ColorRGBAf color = m_Color;
    // Converted before the intensity is applied because the conversion is not linear: converting
    // the product would change brightness by a factor other than the intensity.
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    m_FinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity,
                              color.a * m_Intensity);
    ConeTerms(m_SpotAngle, m_CotanHalfSpotAngle, m_InvCosHalfSpotAngle);
    // Comes after the colour, since UpdateFlare passes m_FinalColor on.
    UpdateHalo();
    UpdateFlare();
}

// Brings the halo record in line with the light: created when first needed, rewritten while shown,
// and removed once the flag, the game object or the enabled state rules it out.
void Light::UpdateHalo()
{
    Velto::GameObject* gameObject = GetGameObject();
    HaloManager* halos = GetHaloManager();
    if (m_DrawHalo && gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled() &&
        halos != nullptr)
    {
        RenderSettings* settings = GetRenderSettings();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.0F;
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        // Strength 0.5, intensity 1 and colour (1, 0.5, 0, 1) give scale 0.5 and bytes 128, 64, 0,
        // 128; range 10 gives size 5. Alpha counts twice in its own channel, through scale and
        // directly. m_Color is used here, so no colour space conversion applies.
        const float scale = strength * m_Intensity * m_Color.a;
        const ColorRGBAByte color(ToByte(m_Color.r * scale), ToByte(m_Color.g * scale),
                                  ToByte(m_Color.b * scale), ToByte(m_Color.a * scale));
        Transform* transform = gameObject->GetTransform();
        // Read straight from the transform, so the halo does not depend on RefreshTransformCache
        // having run.
        const Vector3f position = transform != nullptr ? transform->GetPosition() : m_WorldPosition;
        halos->UpdateHalo(m_HaloHandle, position, color, strength * m_Range,
                          LayerToMask(int(gameObject->GetLayer())));
    }
    else if (m_HaloHandle != 0)
    {
        if (halos != nullptr)
            halos->RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

// Follows the same life cycle as UpdateHalo, but takes the position of a light that is not
// directional from the cached m_WorldPosition, which has to be refreshed beforehand.
void Light::UpdateFlare()
{
    Velto::GameObject* gameObject = GetGameObject();
    Flare* flare = PPtr<Flare>::FromInstanceID(m_Flare.GetInstanceID());
    FlareManager& flares = GetFlareManager();
    if (flare != nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
    {
        const bool directional = m_Type == kLightDirectional;
        const Vector3f point = directional ? GetWorldForward() : m_WorldPosition;
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        RenderSettings* settings = GetRenderSettings();
        // Without render settings, strength 1 and fade speed 3 apply, as in a new LensFlare. The
        // final 6 ignores layer bits 1 and 2, also that component's default.
        flares.UpdateFlare(m_FlareHandle, flare, point, directional,
                           settings != nullptr ? settings->GetFlareStrength() : 1.0F, m_FinalColor,
                           settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0F,
                           LayerToMask(int(gameObject->GetLayer())), 6u);
    }
    else if (m_FlareHandle != -1)
    {
        flares.RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Writes out only for the kinds that have a matrix, so the caller has to fill it beforehand.
void Light::ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    Matrix4x4f scale;
    switch (m_LightMatrixKind)
    {
    case kLightMatrixPoint:
        // Makes the range the unit of length: with range 10, a point 5 away ends up at length 0.5.
        scale.SetScale(Vector3f(1.0F / m_Range, 1.0F / m_Range, 1.0F / m_Range));
        out = Multiply(scale, worldToLight);
        break;
    case kLightMatrixDirectionalCookie:
    {
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5F, 0.5F, 0.0F));
        // Scaling comes first, then the shift: a cookie size of 10 takes x from -5..5 to 0..1,
        // which centres the cookie on the light's axis. Depth is flattened to 0.
        scale.SetScale(Vector3f(1.0F / m_CookieSize, 1.0F / m_CookieSize, 0.0F));
        out = Multiply(Multiply(translate, scale), worldToLight);
        break;
    }
    case kLightMatrixSpot:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        // Makes w equal to z * 2 * tan(half angle). On the cone's edge x is z * tan(half angle),
        // so x / w is 0.5 at every depth; for 90 degrees the cotangent is 1 and w = 2z.
        projection.Get(3, 2) = 2.0F / m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0F;
        scale.SetScale(Vector3f(1.0F / m_Range, 1.0F / m_Range, 1.0F / m_Range));
        out = Multiply(Multiply(projection, scale), worldToLight);
        break;
    }
    default:
        break;
    }
}

void Light::SetLightKeyword() const
{
    // Clears what the previous light enabled, so that its variant is not still selected along with
    // this one. The loop relies on the enum numbering these keywords in one run.
    for (int bit = kLightKeywordSpot; bit <= kLightKeywordPointCookie; ++bit)
        GlobalShaderKeywords.Disable(bit);
    GlobalShaderKeywords.Enable(m_LightKeyword);
}

void Light::SetLightColorAndTexture(float scale) const
{
    GfxDevice& device = GetGfxDevice();
    device.GetBuiltinParamValues().SetVectorParam(ShaderLab::kShaderVecLightColor0,
                                                  Vector4f(m_FinalColor.r * scale, m_FinalColor.g * scale,
                                                           m_FinalColor.b * scale, m_FinalColor.a * scale));
    // If the id no longer resolves, the global texture property is left as it was.
    if (Texture* texture = PPtr<Texture>::FromInstanceID(m_LightTexture))
        if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
            global->SetTexture(LightTexture0Name(), texture);
}

void Light::SetupLightShaderParams(float scale) const
{
    GfxDevice& device = GetGfxDevice();
    Vector4f position;
    if (m_Type == kLightDirectional)
    {
        const Vector3f forward = GetWorldForward();
        // The fourth component tells the cases apart: 0 with the direction towards the light, 1
        // with a world position.
        position = Vector4f(-forward.x, -forward.y, -forward.z, 0.0F);
    }
    else
        position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0F);
    device.GetBuiltinParamValues().SetVectorParam(ShaderLab::kShaderVecWorldSpaceLightPos0, position);
    Matrix4x4f matrix;
    // Needed for kLightMatrixNone, where the next call leaves the matrix untouched.
    matrix.SetIdentity();
    ComputeLightMatrix(m_WorldToLight, matrix);
    device.GetBuiltinParamValues().SetMatrixParam(ShaderLab::kShaderMatLightMatrix, matrix);
    SetLightKeyword();
    SetLightColorAndTexture(scale);
}

// Describes the light for the device in world space. A spot angle of -1 marks a light without a
// cone, and a directional light has attenuation 0 because it does not fall off with distance.
void Light::BuildVertexLightData(GfxVertexLight& out) const
{
    out.type = m_Type;
    const Vector3f forward = GetWorldForward();
    switch (m_Type)
    {
    case kLightSpot:
        out.position[0] = m_WorldPosition.x;
        out.position[1] = m_WorldPosition.y;
        out.position[2] = m_WorldPosition.z;
        out.position[3] = 1.0F;
        out.spotDirection[0] = forward.x;
        out.spotDirection[1] = forward.y;
        out.spotDirection[2] = forward.z;
        out.spotDirection[3] = 0.0F;
        out.quadAtten = ComputeQuadraticAttenuation(m_Range);
        out.spotAngle = m_SpotAngle;
        break;
    case kLightDirectional:
        // The forward direction goes in unchanged, whereas SetupLightShaderParams negates it; mind
        // the sign when moving code between the two.
        out.position[0] = forward.x;
        out.position[1] = forward.y;
        out.position[2] = forward.z;
        out.position[3] = 0.0F;
        out.spotDirection[0] = 1.0F;
        out.spotDirection[1] = out.spotDirection[2] = out.spotDirection[3] = 0.0F;
        out.quadAtten = 0.0F;
        out.spotAngle = -1.0F;
        break;
    case kLightPoint:
        out.position[0] = m_WorldPosition.x;
        out.position[1] = m_WorldPosition.y;
        out.position[2] = m_WorldPosition.z;
        out.position[3] = 1.0F;
        out.spotDirection[0] = 1.0F;
        out.spotDirection[1] = out.spotDirection[2] = out.spotDirection[3] = 0.0F;
        out.quadAtten = ComputeQuadraticAttenuation(m_Range);
        out.spotAngle = -1.0F;
        break;
    case kLightArea:
        break;
    default:
        LogMessage("Unsupported light type", 0, "", __LINE__, 1, GetInstanceID());
        break;
    }
    out.color[0] = m_FinalColor.r;
    out.color[1] = m_FinalColor.g;
    out.color[2] = m_FinalColor.b;
    out.color[3] = m_FinalColor.a;
    out.range = m_Range;
}

void Light::SetupVertexLight(int index, float scale)
{
    // Rebuilt only after MarkVertexLightInvalid, so a change to any field that
    // BuildVertexLightData reads has to call that.
    if (!m_VertexLightValid)
    {
        BuildVertexLightData(m_VertexLight);
        m_VertexLightValid = true;
    }
    // The scale goes into a copy, since it may differ between calls and would otherwise build up
    // in the cache. Alpha is not scaled.
    GfxVertexLight data = m_VertexLight;
    data.color[0] = m_FinalColor.r * scale;
    data.color[1] = m_FinalColor.g * scale;
    data.color[2] = m_FinalColor.b * scale;
    GetGfxDevice().SetLight(index, data);
}
