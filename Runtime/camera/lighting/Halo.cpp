/*
 * Draws halos from a flat list of records that HaloManager owns. A Halo component holds a handle
 * to its record and pushes its position, colour, size and layer there through UpdateHalo;
 * rendering reads the records and not the components. HaloManager registers with the render
 * manager on load, and RenderCustom then builds one vertex chunk in camera space and draws it in
 * one call. Handle 0 means not registered, so an update before AddToManager does nothing.
 */
#include "Runtime/camera/lighting/Halo.h"

#include <cstring>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"

namespace
{
int s_HaloMaterialID = 0;

struct HaloVertex // 24 bytes: position, colour, texture coordinate
{
    Vector3f position;
    ColorRGBAByte color;
    float u, v;
};

// The manager keeps its own copy of the position, so without this push a moved halo would be drawn
// at its old place.
void HandleHaloTransformChanged(Object* receiver, int, MessageData*)
{
    static_cast<Halo*>(receiver)->UpdateHalo();
}
} // namespace

HaloManager::HaloManager(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Halos(kMemDynamicArray)
{
}

HaloManager::~HaloManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCustomRenderable(this);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

void HaloManager::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (RenderManager* manager = GetRenderManager())
    {
        // Once per manager, however often it is loaded.
        manager->RemoveCustomRenderable(this);
        manager->AddCustomRenderable(kHaloQueue, this);
    }
}

int HaloManager::AddHalo()
{
    // The list stays in ascending handle order, so the last handle plus one is free: 1, 2, 4 gives
    // 5. Starting at 1 leaves 0 to mean not registered.
    const int handle = m_Halos.Empty() ? 1 : m_Halos.Back().handle + 1;
    HaloRecord record = {Vector3f(0.0F, 0.0F, 0.0F), ColorRGBAByte(0, 0, 0, 255), 1.0F, handle, 1u};
    m_Halos.PushBack(record);
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBAByte& color, float size,
                             uint32_t layerMask)
{
    for (HaloRecord& record : m_Halos)
        if (record.handle == handle)
        {
            record.position = position;
            record.color = color;
            record.size = size;
            record.layerMask = layerMask;
            return;
        }
}

void HaloManager::RemoveHalo(int handle)
{
    for (uint32_t i = 0; i < m_Halos.Size(); ++i)
        if (m_Halos[i].handle == handle)
        {
            // Shifts the later records down instead of moving the last one into the gap, because
            // AddHalo relies on the last record having the highest handle.
            for (uint32_t j = i + 1; j < m_Halos.Size(); ++j)
                m_Halos[j - 1] = m_Halos[j];
            m_Halos.PopBack();
            return;
        }
}

void HaloManager::RenderCustom(int)
{
    RenderRenderable(GetCustomRenderCullResults());
}

// Fades a halo out as the camera comes near. viewZ is negative in front of the camera; nearer than
// size the halo is skipped, and from twice size on the colour is unchanged.
bool HaloManager::ComputeHaloColor(float viewZ, float size, ColorRGBAByte& color)
{
    if (viewZ > -size)
        return false;
    if (viewZ > -2.0F * size)
    {
        // t runs from 0 at distance size towards 255 at twice size, so t + 1 is at most 256 and
        // each product fits a byte after the shift. With size 5 and viewZ -7.5, t is 128 and a
        // channel of 128 becomes 64. A size of 0 never reaches this division.
        const int t = int(-255.0F * (viewZ / size + 1.0F) + 0.5F);
        for (int c = 0; c < 4; ++c)
            color[c] = uint8_t((int(color[c]) * (t + 1)) >> 8);
    }
    return true;
}

void HaloManager::RenderRenderable(const CullResults* results)
{
    if (m_Halos.Empty() || (results != nullptr && results->replacementShader != 0))
        return;
    Velto::Material* material = GetHaloMaterial();
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr || shader == nullptr)
        return;
    // Only the first kMaxHalos records are considered, and those skipped in the loop count towards
    // that limit.
    const uint32_t count = m_Halos.Size() < uint32_t(kMaxHalos) ? m_Halos.Size() : uint32_t(kMaxHalos);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    void* memory = nullptr;
    uint16_t* indices = nullptr;
    if (!vbo.GetChunk(channels, kHaloVerticesPerHalo * count, 0, kPrimitiveTriangleStripDeprecated, &memory,
                      &indices))
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    HaloVertex* out = static_cast<HaloVertex*>(memory);
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const HaloRecord& record = m_Halos[i];
        const Vector3f v = worldToCamera.MultiplyPoint3(record.position);
        const float s = record.size;
        ColorRGBAByte color = record.color;
        if ((record.layerMask & cullingMask) == 0 || !ComputeHaloColor(v.z, s, color))
            continue;
        // The camera looks down negative z, so adding a third of the size pulls the centre towards
        // it and makes the halo a shallow cone. As v.z is at most -s here, the centre still stays
        // in front of the camera.
        const Vector3f c(v.x, v.y, v.z + 0.333F * s);
        const HaloVertex center = {c, color, 0.5F, 0.5F};
        auto ring = [&](float dx, float dy, float u, float tv) {
            return HaloVertex{Vector3f(v.x + dx, v.y + dy, v.z), color, u, tv};
        };
        // The centre is repeated between the rim corners, so one strip acts as a fan: triangles
        // with two equal corners cover nothing, and the others form eight visible ones around the
        // square. The doubled centre at both ends joins consecutive halos through empty triangles.
        const HaloVertex strip[kHaloVerticesPerHalo] = {center,
                                                        center,
                                                        ring(-s, 0, 0, 0.5F),
                                                        center,
                                                        ring(-s, -s, 0, 0),
                                                        center,
                                                        ring(0, -s, 0.5F, 0),
                                                        center,
                                                        ring(s, -s, 1, 0),
                                                        center,
                                                        ring(s, 0, 1, 0.5F),
                                                        center,
                                                        ring(s, s, 1, 1),
                                                        center,
                                                        ring(0, s, 0.5F, 1),
                                                        center,
                                                        ring(-s, s, 0, 1),
                                                        center,
                                                        ring(-s, 0, 0, 0.5F),
                                                        center,
                                                        center};
        std::memcpy(out, strip, sizeof(strip));
        out += kHaloVerticesPerHalo;
        ++written;
    }
    // The chunk was reserved for count halos; skipped ones leave it shorter, so the number really
    // written is reported, even when it is 0.
    vbo.ReleaseChunk(kHaloVerticesPerHalo * written, 0);
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in camera space, so the view matrix must not move them again.
    device.SetViewMatrix(identity.GetPtr());
    if (const VertexChannelBindings* bindings = material->SetPassWithShader(0, shader, 0))
        if (written != 0)
            vbo.DrawChunk(*bindings);
    // Put back also when the pass gives no bindings and nothing is drawn.
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

HaloManager* GetHaloManager()
{
    return DynamicObjectCast<HaloManager>(GetGameManagerIfExists(kHaloManagerSlot));
}

Velto::Material* GetHaloMaterial()
{
    Velto::Material* stale = PPtr<Velto::Material>::FromInstanceID(s_HaloMaterialID);
    if (stale != nullptr && stale->GetShader() != nullptr)
        return stale;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Halo") : nullptr;
    // Leaves the old material and its ID alone, so a later call can try again.
    if (shader == nullptr)
        return nullptr;
    // A material whose shader went away (unloaded with its file) is made again once it is back;
    // nothing else holds the old one.
    if (stale != nullptr)
        DestroyObjectChecked(stale);
    Velto::Material* material = Velto::Material::CreateMaterial(*shader, 13);
    s_HaloMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

Halo::Halo(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Color(128, 128, 128, 255), m_Size(5.0F), m_Handle(0)
{
    m_Enabled = 1;
}

Halo::~Halo()
{
    if (m_Handle != 0)
        if (HaloManager* manager = GetHaloManager())
            manager->RemoveHalo(m_Handle);
}

IMPLEMENT_OBJECT_SERIALIZE(Halo)
IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)

void Halo::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDHalo, kOnTransformChanged, &HandleHaloTransformChanged,
                                               0);
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAByte(128, 128, 128, 255);
    m_Size = 5.0F;
}

void Halo::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & 1) == 0)
        UpdateHalo();
    // Called for its side effect: with the shader present, the material is made at load and not at
    // the first draw.
    GetHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManager();
    if (manager == nullptr)
        return;
    // The handle must be stored before UpdateHalo, which returns at once while it is 0 and would
    // leave the record black with size 1.
    m_Handle = manager->AddHalo();
    UpdateHalo();
}

void Halo::RemoveFromManager()
{
    // A handle of 0 matches no record. Clearing the handle afterwards matters because AddHalo can
    // give the same number to another halo, which the destructor would then remove.
    if (HaloManager* manager = GetHaloManager())
        manager->RemoveHalo(m_Handle);
    m_Handle = 0;
}

void Halo::SetColor(const ColorRGBAByte& color)
{
    m_Color = color;
    UpdateHalo();
}

void Halo::SetSize(float size)
{
    m_Size = size;
    UpdateHalo();
}

void Halo::UpdateHalo()
{
    HaloManager* manager = GetHaloManager();
    Velto::GameObject* gameObject = GetGameObject();
    if (m_Handle == 0 || manager == nullptr || gameObject == nullptr)
        return;
    Transform* transform = gameObject->GetTransform();
    // The layer goes in as a mask, which RenderRenderable tests against the camera's culling mask.
    manager->UpdateHalo(m_Handle,
                        transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F), m_Color,
                        m_Size, LayerToMask(int(gameObject->GetLayer())));
}
