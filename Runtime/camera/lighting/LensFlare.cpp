/*
 * Keeps a table of flare records and, for each camera registered by a FlareLayer, an array with
 * one visibility value per record, then draws the visible flares as textured quads. LensFlare
 * components and lights take a slot with AddFlare, copy their state into it with UpdateFlare and
 * give it back with RemoveFlare. The camera hook runs RenderFlares, which first fades the current
 * camera's values by viewport and ray tests, then passes visible records to DrawFlare. A handle is
 * an index into the table, so slots are reused but never moved, and the visibility arrays must
 * stay as long as the table.
 */
#include "Runtime/camera/lighting/LensFlare.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/Texture.h"

namespace
{
FlareRaycastFunction s_Raycast = nullptr;
// Remembered by instance id, so a material destroyed elsewhere resolves to null in
// GetFlareMaterial instead of dangling.
int s_FlareMaterialID = 0;

const ShaderLab::FastPropertyName& FlareTextureName()
{
    static const ShaderLab::FastPropertyName s_Name("_FlareTexture");
    return s_Name;
}

// Laid over the vertex chunk memory in DrawFlare, so the fields must keep the order and size of
// the channels requested there: 12 + 4 + 8 bytes.
struct FlareVertex // 24 bytes
{
    Vector3f position;
    ColorRGBAByte color;
    float u, v;
};

uint8_t ToByte(float value)
{
    // Colour times intensity can pass 1, so it is clamped first; adding 0.5 rounds to nearest, so
    // 0.5 becomes 128.
    const float clamped = std::min(std::max(value, 0.0F), 1.0F);
    return uint8_t(clamped * 255.0F + 0.5F);
}

ColorRGBAByte ToBytes(const ColorRGBAf& c)
{
    return ColorRGBAByte(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}

void HandleLensFlareTransformChanged(Object* receiver, int, MessageData*)
{
    LensFlare* flare = static_cast<LensFlare*>(receiver);
    if (flare->GetHandle() != -1)
        flare->UpdateFlare();
}

void RenderFlaresForCamera(Camera&)
{
    // The camera passed in is not used: RenderFlares asks the render manager for the current one.
    GetFlareManager().RenderFlares();
}
} // namespace

void SetFlareRaycastFunction(FlareRaycastFunction function)
{
    s_Raycast = function;
}

FlareRaycastFunction GetFlareRaycastFunction()
{
    return s_Raycast;
}

Flare::Flare(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_TextureLayout(0), m_UseFog(true), m_HalfTexelX(0.0F),
      m_HalfTexelY(0.0F)
{
}

Flare::~Flare() {}

IMPLEMENT_OBJECT_SERIALIZE(Flare)

void Flare::Reset()
{
    Super::Reset();
    m_Elements.assign(1, FlareElement());
    m_UseFog = true;
    m_TextureLayout = 0;
}

void Flare::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The loaded data may name another texture, so the insets are marked stale for DrawFlare to
    // work out again.
    m_HalfTexelX = m_HalfTexelY = -1.0F;
}

// The insets hx and hy keep texture filtering from reaching into the neighbouring cell. DrawFlare
// flips the v values with 1 - v.
void GetFlareImageRect(int layout, uint32_t k, float hx, float hy, float& umin, float& umax, float& vmin,
                       float& vmax)
{
    if (layout == 0)
    {
        // One image over the full width and half the height, then cells of 0.5 by 0.25 in two
        // columns. Image 4 gives c = 1, r = 1, so u 0.5 to 1 and v 0.75 to 1 before the insets.
        if (k == 0)
        {
            umin = hx, umax = 1.0F - hx, vmin = hy, vmax = 0.5F - hy;
            return;
        }
        const int c = int((k - 1) & 1), r = int((k - 1) >> 1);
        umin = 0.5F * c + hx, umax = 0.5F * (c + 1) - hx;
        vmin = 0.5F + 0.25F * r + hy, vmax = 0.5F + 0.25F * (r + 1) - hy;
        return;
    }
    if (layout == 1)
    {
        // The same big image, then two cells of 0.5 by 0.25 on the left (1 and 2) and eight of
        // 0.25 by 0.125 on the right (3 to 10). Image 6 gives c = 1, r = 1, so u 0.75 to 1 and v
        // 0.625 to 0.75. Images 0 to 2 are inset only at their upper bounds.
        if (k <= 2)
        {
            umin = 0.0F;
            umax = (k == 0 ? 1.0F : 0.5F) - hx;
            vmin = k == 0 ? 0.0F : (k == 1 ? 0.5F : 0.75F);
            vmax = (k == 0 ? 0.5F : (k == 1 ? 0.75F : 1.0F)) - hy;
            return;
        }
        const int c = int((k - 3) & 1), r = int((k - 3) >> 1);
        umin = 0.5F + 0.25F * c + hx, umax = 0.5F + 0.25F * (c + 1) - hx;
        vmin = 0.5F + 0.125F * r + hy, vmax = 0.5F + 0.125F * (r + 1) - hy;
        return;
    }
    // A grid of (L - 1) x (L - 1); layouts below 2 other than 0 and 1 fall back to one image.
    const int n = layout >= 2 ? layout - 1 : 1;
    // Cells run row by row: layout 4 is a 3 x 3 grid, where image 5 is column 2, row 1, with u 2/3
    // to 1 and v 1/3 to 2/3.
    const int c = int(k % uint32_t(n)), r = int(k / uint32_t(n));
    umin = float(c) / n + hx, umax = float(c + 1) / n - hx;
    vmin = float(r) / n + hy, vmax = float(r + 1) / n - hy;
}

// Hands out the first free slot, or a new one at the end. A reused slot still holds its former
// owner's fields, so the caller has to follow up with UpdateFlare.
int FlareManager::AddFlare()
{
    DropDestroyedCameras();
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (!m_Records[i].inUse)
        {
            m_Records[i].inUse = true;
            // The former flare's fade must not carry over: the new one starts at 0 for each camera
            // and fades in.
            for (auto& camera : m_Cameras)
                camera.second[i] = 0.0F;
            return int(i);
        }
    // With no asset id and all layers ignored, a new record is neither faded nor drawn until
    // UpdateFlare fills it in.
    FlareRecord record = {
        ColorRGBAf(), Vector3f(0.0F, 0.0F, 0.0F), 0, 0xffffffffu, 0xffffffffu, 0.0F, 3.0F, false, true};
    m_Records.push_back(record);
    for (auto& camera : m_Cameras)
        camera.second.push_back(0.0F);
    return int(m_Records.size() - 1);
}

// Overwrites the whole record except inUse. An index outside the table, such as the -1 of an
// unregistered component, is ignored.
void FlareManager::UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional,
                               float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask,
                               uint32_t ignoreLayers)
{
    if (index < 0 || size_t(index) >= m_Records.size())
        return;
    FlareRecord& record = m_Records[size_t(index)];
    // Keeping the id lets an asset destroyed later resolve to null in RenderFlares, which then
    // skips the flare.
    record.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    record.position = position;
    record.directional = directional;
    record.brightness = brightness;
    record.color = color;
    record.fadeSpeed = fadeSpeed;
    record.layerMask = layerMask;
    record.ignoreLayers = ignoreLayers;
}

// Only frees the slot. Erasing the record would shift those after it and break the indices held as
// handles.
void FlareManager::RemoveFlare(int index)
{
    if (index >= 0 && size_t(index) < m_Records.size())
        m_Records[size_t(index)].inUse = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    DropDestroyedCameras();
    // assign replaces an existing array, so adding a camera a second time restarts its flares from
    // 0.
    m_Cameras[camera.GetInstanceID()].assign(m_Records.size(), 0.0F);
}

void FlareManager::RemoveCamera(int cameraInstanceID)
{
    m_Cameras.erase(cameraInstanceID);
}

void FlareManager::DropDestroyedCameras()
{
    for (auto it = m_Cameras.begin(); it != m_Cameras.end();)
    {
        if (Object::IDToPointer(it->first) == nullptr)
            it = m_Cameras.erase(it);
        else
            ++it;
    }
}

// The pointer reaches into the map and holds until this camera's entry is erased; other cameras
// coming or going do not move it.
const std::vector<float>* FlareManager::GetVisibility(int cameraInstanceID) const
{
    auto it = m_Cameras.find(cameraInstanceID);
    return it != m_Cameras.end() ? &it->second : nullptr;
}

void FlareManager::UpdateVisibility(Camera& camera)
{
    auto found = m_Cameras.find(camera.GetInstanceID());
    if (found == m_Cameras.end() || m_Records.empty())
        return;
    std::vector<float>& visibility = found->second;
    const float farPlane = camera.GetFar();
    const Vector3f eye = camera.GetPosition();
    for (size_t i = 0; i < m_Records.size() && i < visibility.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        // The ray can hit only those layers of the flare's own mask that are not ignored. When
        // none is left the value stays as it is: mask 2 with 6 ignored gives 0, so a new flare
        // there remains at 0.
        const uint32_t rayMask = record.layerMask & ~record.ignoreLayers;
        if (!record.inUse || rayMask == 0)
            continue;
        // Outside play the step is a whole unit, so speed 3 switches a flare fully on or off in
        // one update. In play, speed 3 with a delta time of 0.02 gives 0.06 up and 0.03 down:
        // about 17 frames in, 34 out.
        const float step = IsApplicationPlaying() ? GetRenderDeltaTime() : 1.0F;
        const float up = record.fadeSpeed * step;
        const float down = up * 0.5F;
        float target = 0.0F;
        const Vector3f v =
            camera.WorldToViewportPoint(record.directional ? eye + record.position : record.position);
        const bool inside =
            v.x > 0.0F && v.x < 1.0F && v.y > 0.0F && v.y < 1.0F && (record.directional || v.z < farPlane);
        if (inside)
        {
            Ray ray;
            float length;
            if (record.directional)
            {
                // The ray runs against the light's direction, over a fixed length since there is
                // no end point.
                ray.m_Origin = eye;
                ray.m_Direction = -record.position;
                length = 10000.0F;
            }
            else
            {
                const Vector3f offset = record.position - eye;
                length = Magnitude(offset);
                ray.m_Origin = eye;
                // A flare exactly at the eye has no direction, and dividing by its zero length
                // would give NaN.
                ray.m_Direction = length > 0.0F ? offset / length : Vector3f(0.0F, 0.0F, 1.0F);
            }
            target = s_Raycast != nullptr && s_Raycast(ray, length, rayMask) ? 0.0F : 1.0F;
        }
        float& value = visibility[i];
        if (target > value)
            value = std::min(value + up, 1.0F);
        else if (target < value)
            value = std::max(value - down, 0.0F);
    }
}

void FlareManager::RenderFlares()
{
    // Cleared before the early returns, so the count belongs to the latest call even when nothing
    // is drawn.
    m_LastPassSetups = 0;
    DropDestroyedCameras();
    Velto::Material* material = GetFlareMaterial();
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (material == nullptr || material->GetShader() == nullptr || camera == nullptr)
        return;
    const float nearPlane = camera->GetNear();
    UpdateVisibility(*camera);
    auto found = m_Cameras.find(camera->GetInstanceID());
    if (found == m_Cameras.end())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    Matrix4x4f identity;
    identity.SetIdentity();
    // DrawFlare writes vertices already in view space, so the view matrix must not be applied to
    // them again.
    device.SetViewMatrix(identity.GetPtr());
    const Matrix4x4f& m = camera->GetWorldToCameraMatrix();
    const Texture* previous = nullptr;
    const VertexChannelBindings* channels = nullptr;
    const std::vector<float>& visibility = found->second;
    for (size_t i = 0; i < m_Records.size() && i < visibility.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        Flare* flare = PPtr<Flare>::FromInstanceID(record.flare);
        if (!record.inUse || visibility[i] <= 0.0F || flare == nullptr)
            continue;
        // A directional flare is turned round to face the light and scaled by twice the near
        // distance: with near 0.3, a view-space direction of (0, 0, 1) becomes (0, 0, -0.6).
        const Vector3f q = record.directional ? m.MultiplyVector3(record.position) * (-2.0F * nearPlane)
                                              : m.MultiplyPoint3(record.position);
        Texture* texture = flare->m_FlareTexture;
        if (texture == nullptr)
            continue;
        // Only a change of texture needs a new pass set-up. Records are drawn in table order, so
        // textures A, B, A take three.
        if (texture != previous)
        {
            if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
                global->SetTexture(FlareTextureName(), texture);
            channels = material->SetPassWithShader(0, material->GetShader(), 0);
            ++m_LastPassSetups;
            previous = texture;
        }
        // After a failed set-up channels is null, and flares are skipped until the texture changes
        // and another set-up is tried.
        if (channels != nullptr)
            DrawFlare(*flare, q, visibility[i] * record.brightness, record, channels);
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

// Builds one quad per element around the view-space point q and draws them as one chunk.
// channelData is the VertexChannelBindings from the pass set-up, and intensity already combines
// visibility and brightness.
void FlareManager::DrawFlare(Flare& flare, const Vector3f& q, float intensity, const FlareRecord& record,
                             const void* channelData)
{
    const VertexChannelBindings& channels = *static_cast<const VertexChannelBindings*>(channelData);
    Texture* texture = flare.m_FlareTexture;
    if (flare.m_HalfTexelX == -1.0F)
    {
        flare.m_HalfTexelX = texture != nullptr ? texture->GetTexelSizeX() * 0.5F : 0.0F;
        flare.m_HalfTexelY = texture != nullptr ? texture->GetTexelSizeY() * 0.5F : 0.0F;
    }
    const float hx = flare.m_HalfTexelX, hy = flare.m_HalfTexelY;
    const float l2 = q.x * q.x + q.y * q.y;
    // The unit direction from the screen centre to the flare, used by rotating elements. Close to
    // the centre it falls back to (1, 0) to avoid dividing by zero.
    const float dx = l2 > 1e-5F ? q.x / std::sqrt(l2) : 1.0F;
    const float dy = l2 > 1e-5F ? q.y / std::sqrt(l2) : 0.0F;
    if (flare.m_UseFog)
        if (RenderSettings* settings = GetRenderSettings())
            intensity *= 1.0F - settings->GetFogFactor(q.z);
    // Checked before the buffer is touched, so no chunk of zero vertices is requested.
    if (flare.m_Elements.empty())
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const uint32_t mask =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    void* memory = nullptr;
    uint16_t* indices = nullptr;
    const uint32_t vertexCount = uint32_t(flare.m_Elements.size()) * 4u;
    if (!vbo.GetChunk(mask, vertexCount, 0, kPrimitiveQuads, &memory, &indices))
        return;
    FlareVertex* out = static_cast<FlareVertex*>(memory);
    for (const FlareElement& element : flare.m_Elements)
    {
        float umin, umax, vmin, vmax;
        GetFlareImageRect(flare.m_TextureLayout, element.m_ImageIndex, hx, hy, umin, umax, vmin, vmax);
        // Zooming elements shrink as the intensity falls; the others keep their size.
        const float scale = element.m_Zoom ? 0.01F * intensity : 0.01F;
        // Growing with depth cancels the perspective division, so the size on screen does not
        // depend on distance. Size 0.5 at q.z = -10 and full intensity gives s = -0.05.
        const float s = element.m_Size * q.z * scale;
        // Unrotated, a and b are both s and the square is axis-aligned. Rotated, a corner points
        // along (dx, dy); 1.4 is about the square root of 2, the ratio of half diagonal to half
        // side, so the square keeps its size.
        const float a = element.m_Rotate ? dy * 1.4F * s : s;
        const float b = element.m_Rotate ? dx * 1.4F * s : s;
        // Position 0 is at the light, 1 at the screen centre, and larger values lie on the
        // opposite side: q.x = 4 with position 1.5 gives -2.
        const Vector3f c((1.0F - element.m_Position) * q.x, (1.0F - element.m_Position) * q.y, q.z);
        ColorRGBAf color = element.m_Color;
        // m_Fade counts only for elements tinted by the light; the others take the intensity
        // regardless.
        if (element.m_UseLightColor)
        {
            color = ColorRGBAf(color.r * record.color.r, color.g * record.color.g, color.b * record.color.b,
                               color.a * record.color.a);
            if (element.m_Fade)
                color = ColorRGBAf(color.r * intensity, color.g * intensity, color.b * intensity,
                                   color.a * intensity);
        }
        else
            color = ColorRGBAf(color.r * intensity, color.g * intensity, color.b * intensity,
                               color.a * intensity);
        const ColorRGBAByte bytes = ToBytes(color);
        // The corners go round the square, each a quarter turn from the last, in the order a quad
        // needs.
        out[0] = {Vector3f(c.x - b, c.y - a, c.z), bytes, umax, 1.0F - vmin};
        out[1] = {Vector3f(c.x + a, c.y - b, c.z), bytes, umin, 1.0F - vmin};
        out[2] = {Vector3f(c.x + b, c.y + a, c.z), bytes, umin, 1.0F - vmax};
        out[3] = {Vector3f(c.x - a, c.y + b, c.z), bytes, umax, 1.0F - vmax};
        out += 4;
    }
    vbo.ReleaseChunk(vertexCount, 0);
    vbo.DrawChunk(channels);
}

FlareManager& GetFlareManager()
{
    static FlareManager* s_Manager = new FlareManager();
    // Tried on each access, so the material can exist before the first draw.
    GetFlareMaterial();
    return *s_Manager;
}

Velto::Material* GetFlareMaterial()
{
    Velto::Material* stale = PPtr<Velto::Material>::FromInstanceID(s_FlareMaterialID);
    if (stale != nullptr && stale->GetShader() != nullptr)
        return stale;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Flare") : nullptr;
    // A stale material and its id are kept until a shader is found, so a later call can still
    // destroy it.
    if (shader == nullptr)
        return nullptr;
    // A material whose shader went away (unloaded with its file) is made again once it is back;
    // nothing else holds the old one.
    if (stale != nullptr)
        DestroyObjectChecked(stale);
    Velto::Material* material = Velto::Material::CreateMaterial(*shader, 13);
    s_FlareMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void InstallFlareRenderHook()
{
    SetCameraRenderFlaresFunction(&RenderFlaresForCamera);
}

LensFlare::LensFlare(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Color(1.0F, 1.0F, 1.0F, 0.0F), m_Brightness(1.0F), m_FadeSpeed(3.0F),
      m_Handle(-1), m_Directional(false)
{
    m_IgnoreLayers.m_Bits = 6u;
    m_Enabled = 1;
}

// Gives the slot back if the object dies while registered. RemoveFromManager leaves -1, so a slot
// that may already have a new owner is not freed twice.
LensFlare::~LensFlare()
{
    if (m_Handle != -1)
        GetFlareManager().RemoveFlare(m_Handle);
}

IMPLEMENT_OBJECT_SERIALIZE(LensFlare)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

void LensFlare::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDLensFlare, kOnTransformChanged,
                                               &HandleLensFlareTransformChanged, 0);
    InstallFlareRenderHook();
}

void LensFlare::Reset()
{
    Super::Reset();
    m_Brightness = 1.0F;
    m_Color = ColorRGBAf(1.0F, 1.0F, 1.0F, 0.0F);
    m_Directional = false;
    m_FadeSpeed = 3.0F;
    m_IgnoreLayers.m_Bits = 6u;
}

void LensFlare::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A registered component needs its record refreshed after a load; an unregistered one gets it
    // from AddToManager.
    if ((loadMode & 1) == 0 && m_Handle != -1)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    m_Handle = GetFlareManager().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    GetFlareManager().RemoveFlare(m_Handle);
    m_Handle = -1;
}

// Like the setters below, stores the value at any time but passes it on only while registered;
// AddToManager later copies all fields at once.
void LensFlare::SetFlareInstanceID(int id)
{
    m_Flare.SetInstanceID(id);
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetBrightness(float value)
{
    m_Brightness = value;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetFadeSpeed(float value)
{
    m_FadeSpeed = value;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetIgnoreLayers(uint32_t mask)
{
    m_IgnoreLayers.m_Bits = mask;
    if (m_Handle != -1)
        UpdateFlare();
}

// Copies the whole state, with position and layer read afresh. Without a game object the layer
// mask is 0, which makes UpdateVisibility pass over the record.
void LensFlare::UpdateFlare()
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    Vector3f position(0.0F, 0.0F, 0.0F);
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F))
                                 : transform->GetPosition();
    GetFlareManager().UpdateFlare(
        m_Handle, m_Flare, position, m_Directional, m_Brightness, m_Color, m_FadeSpeed,
        gameObject != nullptr ? LayerToMask(int(gameObject->GetLayer())) : 0u, m_IgnoreLayers.m_Bits);
}

FlareLayer::~FlareLayer()
{
    if (m_CameraID != 0)
        GetFlareManager().RemoveCamera(m_CameraID);
}

void FlareLayer::AddToManager()
{
    Velto::GameObject* gameObject = GetGameObject();
    Camera* camera = gameObject != nullptr
                         ? static_cast<Camera*>(gameObject->FindComponentOfExactClass(kClassIDCamera))
                         : nullptr;
    // Without a camera there is nothing to keep visibility for.
    if (camera == nullptr)
        return;
    m_CameraID = camera->GetInstanceID();
    GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (m_CameraID != 0)
        GetFlareManager().RemoveCamera(m_CameraID);
    // Keeps the destructor from erasing an array that was registered again in the meantime.
    m_CameraID = 0;
}
