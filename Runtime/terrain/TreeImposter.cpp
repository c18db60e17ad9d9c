/*
 * Draws each tree prototype once into its own strip of a shared texture, so that trees can be
 * shown as flat pictures. The constructor turns the prototype aspects into cells and makes the
 * texture and a disabled orthographic camera. Update compares the viewer's angles with those of
 * the last render, clears the whole texture and lets RenderPrototype fill the cells one by one.
 * Cells match prototypes by list position and are laid out only in the constructor, so a changed
 * prototype list needs a new TreeImposter.
 */
#include "Runtime/terrain/TreeImposter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/terrain/TreeDatabase.h"
#include "Runtime/textures/RenderTexture.h"

namespace
{
const int kRuntimeHideFlags = 13;
const int kDontSaveHideFlags = 4;
const float kTwoPi = 6.28318530718F;
const float kPi = 3.14159265359F;

// A missing or broken aspect (flat prefab mesh) draws as a square cell.
float CellAspect(float aspect)
{
    return std::isfinite(aspect) && aspect > 0.0F ? std::min(aspect, 1.0F) : 1.0F;
}

// The difference of two angles brought into the range -pi to pi, so that a turn across zero stays
// small: 0.01 minus 6.28 is -6.27, and one full turn added gives about 0.013.
float WrappedDifference(float a, float b)
{
    float d = a - b;
    d -= std::floor(d / kTwoPi) * kTwoPi;
    if (d > kPi)
        d -= kTwoPi;
    return d;
}
} // namespace

TreeImposterLayout ComputeTreeImposterLayout(const std::vector<float>& aspects)
{
    TreeImposterLayout layout;
    float sum = 0.0F;
    for (float aspect : aspects)
        sum += float(kTreeImposterCellHeight) * CellAspect(aspect) + 1.0F;
    const unsigned e = unsigned(sum + 0.5F);
    unsigned f = 1;
    while (f < e && f < (1U << 30))
        f <<= 1;
    // f is the first power of two not below e; the nearer of f and f / 2 wins, a tie going to f.
    // Aspects 0.5 and 1 sum to 129 + 257 = 386, which is 130 above 256 and 126 below 512, so the
    // width is 512. An empty list gives 0 here, which the clamp below lifts to 1.
    unsigned width = (e - f / 2 < f - e) ? f / 2 : f;
    width = std::max(1U, std::min(width, unsigned(kTreeImposterMaxWidth)));
    layout.width = int(width);
    const float g = float(width);
    float offset = 0.0F;
    for (float aspect : aspects)
    {
        // Shares are fractions of the unrounded sum, so cells keep their proportions when the
        // width is rounded or capped. For aspects 0.5 and 1 they are 128 / 386 and 256 / 386.
        const float share = float(kTreeImposterCellHeight) * CellAspect(aspect) / sum;
        layout.cells.push_back(Rectf(offset + 1.0F / g, 0.0F, share - 2.0F / g, 1.0F));
        offset += share;
    }
    return layout;
}

bool TreeImposterNeedsRender(float lastPitch, float lastYaw, float pitch, float yaw)
{
    if (std::isinf(lastPitch) || std::isinf(lastYaw))
        return true;
    const float limit = 0.0017453292F;
    // Written as a negated test so that an angle that is not a number also asks for a render.
    return !(std::fabs(WrappedDifference(pitch, lastPitch)) < limit &&
             std::fabs(WrappedDifference(yaw, lastYaw)) < limit);
}

void GetTreeBillboardParameters(float lastPitch, float& pitchTerm, float& squashFactor)
{
    float p = lastPitch * 0.5F / kPi * 360.0F;
    // Brings a pitch just below a full turn back to a small negative one: 350 degrees becomes -10,
    // whose size of 10 stays under the 40 degree threshold.
    if (p > 90.0F)
        p -= 360.0F;
    pitchTerm = 1.0F - std::cos(p * kPi / 180.0F);
    const float a = std::fabs(p);
    squashFactor = 0.0F;
    if (a >= 40.0F)
    {
        const float x = std::min(1.0F, std::max(0.0F, (a - 40.0F) / 50.0F));
        // A smooth step from 40 to 90 degrees: a pitch of 65 gives x = 0.5 and a factor of 0.5. Up
        // to 40 degrees the lower limit of 0.1 holds.
        squashFactor = 3.0F * x * x - 2.0F * x * x * x;
    }
    squashFactor = std::max(squashFactor, 0.1F);
}

TreeImposter::TreeImposter(TreeDatabase& database)
    : m_Database(database), m_LastPitch(std::numeric_limits<float>::infinity()),
      m_LastYaw(std::numeric_limits<float>::infinity())
{
    m_CameraToWorld.SetIdentity();
    if (!RenderTexture::IsEnabled())
        return;
    m_Valid = true;
    std::vector<float> aspects;
    for (const TreePrototypeData* record : database.GetPrototypeData())
        aspects.push_back(record->aspect);
    const TreeImposterLayout layout = ComputeTreeImposterLayout(aspects);
    m_Cells = layout.cells;
    m_Texture = CreateTexture(layout.width);
    Velto::GameObject* object = CreateGameObjectWithComponents("Imposter Camera", "Camera", nullptr);
    if (object == nullptr)
        return;
    object->SetHideFlags(kRuntimeHideFlags);
    Camera* camera = static_cast<Camera*>(object->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    if (camera == nullptr)
        return;
    m_CameraID = camera->GetInstanceID();
    camera->SetTargetTexture(m_Texture);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.2F, 0.2F, 0.2F, 0.0F));
    camera->SetOrthographic(true);
    // With an empty culling mask the camera draws no scene objects. Its manual renders serve to
    // set target, viewport and matrices and to clear; RenderPrototype issues the tree draws
    // itself.
    camera->SetCullingMask(0);
    camera->SetEnabled(false);
}

TreeImposter::~TreeImposter()
{
    // The camera goes before the texture, so that it never targets a deleted one.
    if (Camera* camera = GetCamera())
        if (Velto::GameObject* object = camera->GetGameObject())
            DestroyGameObjectHierarchy(*object);
    DeleteObject(m_Texture);
    m_Texture = nullptr;
}

Camera* TreeImposter::GetCamera() const
{
    return PPtr<Camera>::FromInstanceID(m_CameraID);
}

RenderTexture* TreeImposter::CreateTexture(int width)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::CreateByClassID(kClassIDRenderTexture));
    if (texture == nullptr)
        return nullptr;
    if (texture->GetInstanceID() == 0)
        Object::AssignNewInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(kDontSaveHideFlags);
    texture->SetWidth(width);
    texture->SetHeight(kTreeImposterCellHeight);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(1);
    // Update compares this flag with the active colour space and replaces the texture when they
    // differ, so both must use the same test.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace);
    texture->SetName("Tree Imposter Texture");
    GfxDevice* device = GetGfxDeviceUnchecked();
    const int kind = device != nullptr ? device->GetRenderer() : 0;
    texture->SetMipMap(kind != 8 && kind != 11);
    texture->SetMipMapBias(-1.0F);
    texture->OnLoaded(kLoadModeCreatedFromCode);
    return texture;
}

bool TreeImposter::Update(Camera& renderingCamera)
{
    Camera* camera = GetCamera();
    if (!m_Valid || camera == nullptr || m_Texture == nullptr)
        return false;
    bool recreated = false;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    if (m_Texture->GetSRGBReadWrite() != linear)
    {
        RenderTexture* texture = CreateTexture(m_Texture->GetWidth());
        // The camera is moved to the new texture before the old one is deleted. The caller must
        // rebind the texture too, which the true result tells it.
        camera->SetTargetTexture(texture);
        DeleteObject(m_Texture);
        m_Texture = texture;
        recreated = true;
    }
    Transform* transform = renderingCamera.GetGameObject() != nullptr
                               ? renderingCamera.GetGameObject()->GetTransform()
                               : nullptr;
    const Vector3f euler =
        transform != nullptr ? QuaternionToEuler(transform->GetRotation()) : Vector3f(0, 0, 0);
    const float pitch = euler.x;
    const float yaw = euler.y;
    // A texture that is not created holds no picture, so it is rendered even when the angles have
    // not moved.
    if (m_Texture->IsCreated() && !TreeImposterNeedsRender(m_LastPitch, m_LastYaw, pitch, yaw))
        return recreated;
    m_LastPitch = pitch;
    m_LastYaw = yaw;
    Transform* cameraTransform = camera->GetGameObject()->GetTransform();
    cameraTransform->SetLocalEulerAngles(Vector3f(pitch * 57.2957763671875F, yaw * 57.2957763671875F, 0.0F));
    camera->TransformChanged();
    m_CameraToWorld = camera->GetCameraToWorldMatrix();

    RenderManager* manager = GetRenderManager();
    Camera* previous = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    camera->SetNormalizedViewportRect(Rectf(0.0F, 0.0F, 1.0F, 1.0F));
    camera->SetClearFlags(kCameraClearSolidColor);
    // This pass clears the whole texture once. RenderPrototype leaves the camera with one cell as
    // viewport and clearing off, which is why both are set again before it.
    camera->RenderManually(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr,
                           core::string());
    const std::vector<TreePrototypeData*>& records = m_Database.GetPrototypeData();
    for (size_t i = 0; i < records.size() && i < m_Cells.size(); ++i)
        RenderPrototype(*camera, *records[i], m_Cells[i]);
    ++m_RenderCount;
    if (manager != nullptr)
    {
        // The passes above leave their render state in place, so the camera that was current
        // before has to set up its own again.
        manager->SetCurrentCamera(previous);
        if (previous != nullptr)
            previous->SetupRender(0);
    }
    return recreated;
}

void TreeImposter::RenderPrototype(Camera& camera, const TreePrototypeData& record, const Rectf& cell)
{
    static const ShaderLab::FastPropertyName kColor("_Color");
    static const ShaderLab::FastPropertyName kHalfOverCutoff("_HalfOverCutoff");
    static const ShaderLab::FastPropertyName kBendTree("_TerrainEngineBendTree");
    Mesh* mesh = record.mesh;
    if (record.billboardMaterials.empty() || mesh == nullptr)
        return;
    Transform* transform = camera.GetGameObject()->GetTransform();
    const float distance = 2.0F * (record.boundsHeight + record.width);
    // Aims at half the bounds height below the top, then backs off along the view direction. With
    // topHeight 10, boundsHeight 8 and width 4 the target is y = 6 and the distance 24; being
    // orthographic, the distance does not change the picture's size.
    transform->SetPosition(Vector3f(0.0F, record.topHeight - 0.5F * record.boundsHeight, 0.0F));
    const Vector3f forward = transform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F));
    transform->SetPosition(transform->GetPosition() - forward * distance);
    camera.TransformChanged();
    camera.SetClearFlags(kCameraClearDontClear);
    camera.SetNormalizedViewportRect(cell);
    camera.SetAspect(std::min(record.aspect, 1.0F));
    // The larger side decides, matching the aspect capped at 1: a tree 4 high and 8 wide gets a
    // half size of 4, a square view of 8 by 8 that holds its full width.
    camera.SetOrthographicSize(0.5F * std::max(record.boundsHeight, record.width));
    camera.RenderManually(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr,
                          core::string());
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (size_t i = 0; i < record.billboardMaterials.size(); ++i)
    {
        Velto::Material* material = record.billboardMaterials[i];
        if (material == nullptr)
            continue;
        if (i < record.materialColors.size())
            material->SetColor(kColor, record.materialColors[i]);
        if (i < record.inverseCutoff.size())
            material->SetFloat(kHalfOverCutoff, record.inverseCutoff[i]);
        // The picture is taken without wind bend, whatever matrix the material held before.
        material->SetMatrix(kBendTree, identity);
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            const VertexChannelBindings* channels = material->SetPass(pass);
            if (channels == nullptr)
                continue;
            device.SetWorldMatrixAndType(identity.m_Data, 0);
            if (i < mesh->GetSubMeshCount())
                DrawMeshSubset(*channels, *mesh, int(i));
        }
    }
}
