// The canvas manager's list and dirty sets, the per-frame hooks, and how canvases draw (overlay)
// or queue their batches for the cameras (camera and world space).
#include <algorithm>
#include <cstring>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/renderloops/IntermediateRenderer.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/gui/canvas/CanvasRenderer.h"
#include "Runtime/gui/canvas/RectTransform.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"

namespace
{
// Installed through SetWillRenderCanvasesFunction; while it is null the hook does nothing.
void (*s_WillRenderCanvases)() = nullptr;

// The device's comparison order: less-or-equal 4, always 8.
const float kZTestLessEqual = 4.0F;
const float kZTestAlways = 8.0F;

// The value is a global shader property and stays until the next call, so the world, camera and
// overlay passes each set it before handling their canvases.
void SetGUIZTestMode(float mode)
{
    static const ShaderLab::FastPropertyName s_Name("velto_GUIZTestMode");
    if (ShaderLab::PropertySheet* sheet = ShaderLab::GetGlobalProperties())
        sheet->SetFloat(s_Name, mode);
}

Transform* TransformOf(const Velto::Component& component)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

int ModeRank(const Canvas* canvas)
{
    // The sort uses the mode's numeric value, so renumbering the render modes would change the
    // order of the canvases.
    return canvas->GetEffectiveRenderMode();
}

// The block's textures into the material's sheet, where the pass set-up binds them.
void ApplyBlockTextures(const MaterialPropertyBlock& block, Velto::Material& material)
{
    ShaderLab::PropertySheet* sheet = material.GetWritableProperties();
    if (sheet == nullptr)
        return;
    const float* values = block.GetValues().Data();
    for (const MaterialPropertyBlock::Property& property : block.GetProperties())
    {
        // Only textures are copied here; the block as a whole goes to the device separately in
        // DrawBatches.
        if (property.textureDimension == 0)
            continue;
        ShaderLab::FastPropertyName name;
        name.index = property.name;
        if (!material.HasProperty(name))
            continue;
        int textureID = 0;
        // The texture id lies as raw integer bits in the block's float array. Copying the bytes
        // keeps it exact, where a cast from float would convert the number.
        std::memcpy(&textureID, values + property.offset, sizeof(textureID));
        sheet->SetTextureId(name, textureID, 1, 1, 1.0F, 1.0F, 1.0F, 1.0F);
    }
}

void CallHook(void (CanvasManager::*step)())
{
    // The loop may call a hook while no manager exists; the step is then skipped.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        (manager->*step)();
}

void UpdateScreenSpaceCanvasesHook()
{
    CallHook(&CanvasManager::UpdateScreenSpaceCanvases);
}
void PlaceCameraCanvasesHook()
{
    CallHook(&CanvasManager::PlaceCameraCanvases);
}
void SendWillRenderCanvasesHook()
{
    if (s_WillRenderCanvases != nullptr)
        s_WillRenderCanvases();
}
void EmitWorldCanvasesHook()
{
    CallHook(&CanvasManager::EmitWorldCanvases);
}
void EmitCameraCanvasesHook()
{
    CallHook(&CanvasManager::EmitCameraCanvases);
}
void RenderOverlayCanvasesHook()
{
    CallHook(&CanvasManager::RenderOverlayCanvases);
}
} // namespace

void SetWillRenderCanvasesFunction(void (*function)())
{
    s_WillRenderCanvases = function;
}

const CanvasLoopHooks& GetCanvasLoopHooks()
{
    // The entries are matched to the members of CanvasLoopHooks by position, so both orders have
    // to change together.
    static const CanvasLoopHooks s_Hooks = {&UpdateScreenSpaceCanvasesHook, &PlaceCameraCanvasesHook,
                                            &SendWillRenderCanvasesHook,    &EmitWorldCanvasesHook,
                                            &EmitCameraCanvasesHook,        &RenderOverlayCanvasesHook};
    return s_Hooks;
}

CanvasManager& GetCanvasManager()
{
    // The manager must exist here. Code that can run without one uses GetCanvasManagerPtr and
    // tests the result.
    return *GetCanvasManagerPtr();
}

// ---- CanvasManager

bool CanvasManager::Contains(const Canvas* canvas) const
{
    // Compares addresses only and never looks into the canvas, so the loops below can ask about
    // one that may have gone since they took their copy.
    return std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end();
}

void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas == nullptr || Contains(canvas))
        return;
    if (canvas->GetEffectiveRenderMode() == kCanvasScreenSpaceOverlay)
    {
        // An overlay canvas goes in front of the first overlay with a greater sorting order, and
        // equal orders keep their arrival order. With overlays of order 0 and 5 listed, another of
        // order 0 lands between them. When no greater one exists, find_if gives the end and the
        // canvas is appended.
        auto at = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                               [canvas](const Canvas* other)
                               {
                                   return other->GetEffectiveRenderMode() == kCanvasScreenSpaceOverlay &&
                                          other->GetSortingOrder() > canvas->GetSortingOrder();
                               });
        m_Canvases.insert(at, canvas);
    }
    else
        m_Canvases.push_back(canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    m_Canvases.erase(std::remove(m_Canvases.begin(), m_Canvases.end(), canvas), m_Canvases.end());
    // The dirty entry goes too; otherwise its key would outlive the canvas and could match a later
    // one at the same address.
    m_Dirty.erase(std::remove_if(m_Dirty.begin(), m_Dirty.end(),
                                 [canvas](const std::pair<Canvas*, std::vector<CanvasRenderer*>>& entry)
                                 { return entry.first == canvas; }),
                  m_Dirty.end());
}

int CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    // For a canvas that is not listed this is the list's size, one past the last valid position.
    return int(it - m_Canvases.begin());
}

void CanvasManager::SortCanvases()
{
    // The stable sort keeps canvases that compare equal, such as all world-space ones, in the
    // order they had.
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(),
                     [](const Canvas* a, const Canvas* b)
                     {
                         const int ma = ModeRank(a), mb = ModeRank(b);
                         if (ma != mb)
                             return ma < mb;
                         // Larger plane distances come first: 100 is placed before 10, so the
                         // nearer canvas is queued later.
                         if (ma == kCanvasScreenSpaceCamera)
                             return a->GetPlaneDistance() > b->GetPlaneDistance();
                         if (ma == kCanvasScreenSpaceOverlay)
                             return a->GetSortingOrder() < b->GetSortingOrder();
                         return false;
                     });
}

// Each canvas has at most one entry, and a renderer appears in it at most once however often it is
// marked before a flush.
void CanvasManager::MarkRendererDirty(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr || renderer == nullptr)
        return;
    for (auto& entry : m_Dirty)
        if (entry.first == canvas)
        {
            if (std::find(entry.second.begin(), entry.second.end(), renderer) == entry.second.end())
                entry.second.push_back(renderer);
            return;
        }
    m_Dirty.emplace_back(canvas, std::vector<CanvasRenderer*>{renderer});
}

void CanvasManager::ForgetRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    // The canvas's entry stays even when its list becomes empty, and MarkRendererDirty fills it
    // again later.
    for (auto& entry : m_Dirty)
        if (entry.first == canvas)
            entry.second.erase(std::remove(entry.second.begin(), entry.second.end(), renderer),
                               entry.second.end());
}

void CanvasManager::ForgetRendererEverywhere(CanvasRenderer* renderer)
{
    // Searches the sets of all canvases, so the caller does not have to know which of them still
    // list the renderer.
    for (auto& entry : m_Dirty)
        entry.second.erase(std::remove(entry.second.begin(), entry.second.end(), renderer),
                           entry.second.end());
}

size_t CanvasManager::GetDirtyCount(Canvas* canvas) const
{
    // A canvas without an entry and one whose entry was emptied by a flush both give 0.
    for (const auto& entry : m_Dirty)
        if (entry.first == canvas)
            return entry.second.size();
    return 0;
}

// The stored renderer pointers are used without a check, so a renderer must be taken out with
// ForgetRenderer or ForgetRendererEverywhere before it is destroyed.
void CanvasManager::FlushDirtyRenderers(Canvas* canvas)
{
    for (auto& entry : m_Dirty)
        if (entry.first == canvas)
        {
            // Flushing never adds to the set; swap it out so that the set is empty afterwards.
            std::vector<CanvasRenderer*> renderers;
            renderers.swap(entry.second);
            for (CanvasRenderer* renderer : renderers)
                renderer->FlushDirtyFlags();
            return;
        }
}

void CanvasManager::UpdateScreenSpaceCanvases()
{
    // The loop runs over a copy because an update may add or remove canvases, which would
    // invalidate iterators into m_Canvases. Contains drops those that left meanwhile; one added
    // during the loop waits for the next call. The other per-frame passes work the same way.
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (Contains(canvas))
            canvas->UpdateCanvasRectTransform(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
    {
        // Contains has to be tested first, since GetEffectiveRenderMode already reads the canvas.
        if (!Contains(canvas) || canvas->GetEffectiveRenderMode() != kCanvasScreenSpaceCamera)
            continue;
        // The mask tells which parts of the transform changed. It is passed on as it is, and 0
        // sends no notification.
        const int mask = canvas->PlaceCamera();
        if (mask != 0)
            if (Transform* transform = TransformOf(*canvas))
                transform->NotifyTransformChanged(mask);
    }
}

void CanvasManager::EmitWorldCanvases()
{
    SetGUIZTestMode(kZTestLessEqual);
    // One counter runs through all canvases of the pass, so a later canvas gets higher numbers
    // than an earlier one; its final value is the number of batches queued.
    int32_t counter = 0;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (Contains(canvas) && canvas->GetEffectiveRenderMode() == kCanvasWorldSpace)
            canvas->QueueBatches(nullptr, counter);
    m_LastWorldDraws = counter;
}

void CanvasManager::EmitCameraCanvases()
{
    SetGUIZTestMode(kZTestLessEqual);
    // Counting starts again at 0, independent of the world pass.
    int32_t counter = 0;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (Contains(canvas) && canvas->GetEffectiveRenderMode() == kCanvasScreenSpaceCamera)
            canvas->QueueBatches(canvas->GetWorldCamera(), counter);
    m_LastCameraDraws = counter;
}

void CanvasManager::RenderOverlayCanvases()
{
    // Reset before the device check, so that a frame without a device reports 0 and not the count
    // of an earlier frame.
    m_LastOverlayDraws = 0;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    const RenderManager* renderManager = GetRenderManager();
    const Rectf window = renderManager != nullptr ? renderManager->GetWindowRect() : Rectf();
    // Adding 0.5 rounds to the nearest pixel: a width of 1279.6 gives 1280, where the cast alone
    // would cut it to 1279.
    device->SetViewport(0, 0, int(window.width + 0.5F), int(window.height + 0.5F));
    SetGUIZTestMode(kZTestAlways);
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (Contains(canvas) && canvas->GetEffectiveRenderMode() == kCanvasScreenSpaceOverlay)
            canvas->DrawOverlay();
}

// ---- Canvas drawing

Matrix4x4f Canvas::GetOverlayMatrix()
{
    const RenderManager* manager = GetRenderManager();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    // One unit is one window pixel, with the origin in a corner: in an 800 by 600 window the point
    // (400, 300) lands in the centre.
    m_OverlayMatrix.SetOrtho(0.0F, window.width, 0.0F, window.height, -1000.0F, 1000.0F);
    // Batch vertices are in root-canvas space, for nested canvases too, so the root's transform is
    // used. Multiplied on the right, it applies to a vertex before the projection does.
    if (Transform* transform = TransformOf(*GetRootCanvas()))
        m_OverlayMatrix *= transform->GetLocalToWorldMatrix();
    return m_OverlayMatrix;
}

void Canvas::DrawOverlay()
{
    // UpdateBatches stands first so that it runs on each call. Its false result ends the draw only
    // when there are no children, since they may have something to draw although this canvas has
    // not.
    if (!UpdateBatches() && m_ChildCanvases.empty())
        return;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    // Without batches there are no placeholders to mark where the children belong, so they are
    // drawn directly, in list order.
    if (GetBatchCount() == 0)
    {
        const std::vector<Canvas*> children = m_ChildCanvases;
        for (Canvas* child : children)
            child->DrawOverlay();
        return;
    }
    device->SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);
    const Matrix4x4f projection = GetOverlayMatrix();
    size_t childIndex = 0;
    DrawBatches(projection, childIndex);
    device->SetSRGBWrite(false);
}

void Canvas::DrawBatches(const Matrix4x4f& projection, size_t& childIndex)
{
    GfxDevice& device = GetGfxDevice();
    CanvasManager* manager = GetCanvasManagerPtr();
    for (auto& pair : m_BatchMeshes)
    {
        CanvasBatchMesh& entry = pair.second;
        for (int k = 0; k < entry.GetBatchCount(); ++k)
        {
            // The n-th placeholder, counted across all meshes by childIndex, stands for the n-th
            // child canvas, so both orders must agree. Batches A, placeholder, B, placeholder draw
            // A, child 0, B, child 1, which puts each child between its parent's batches. A
            // placeholder with no child left draws nothing.
            if (entry.nested[uint32_t(k)] != 0)
            {
                if (childIndex < m_ChildCanvases.size())
                    m_ChildCanvases[childIndex++]->DrawOverlay();
                continue;
            }
            // The batch holds an instance id, not a pointer, so the material is looked up for each
            // draw and a batch whose id no longer gives a material is skipped.
            Velto::Material* material =
                DynamicObjectCast<Velto::Material>(Object::IDToPointer(entry.materials[uint32_t(k)]));
            if (material == nullptr || entry.mesh == nullptr || entry.mesh->GetVertexCount() == 0)
                continue;
            float deviceProjection[16];
            // The matrices are set for each batch, not once before the loop, because a nested
            // canvas drawn in between sets the device's matrices as well.
            ToDeviceProjectionMatrix(deviceProjection, projection.GetPtr(), device.GetInvertProjection());
            device.SetProjectionMatrix(deviceProjection);
            // The root's transform is already part of the projection; view and world have to be
            // identity or it would be applied twice.
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetViewMatrix(identity.GetPtr());
            device.SetWorldMatrix(identity.GetPtr());
            Shader* shader = material->GetShader();
            ShaderLab::IntShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
            if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
                continue;
            const MaterialPropertyBlock* block = entry.properties[uint32_t(k)];
            const int passes = material->GetPassCount();
            for (int pass = 0; pass < passes; ++pass)
            {
                ShaderLab::Pass* p = runtime->GetActiveSubShader().GetPass(pass);
                // Only passes with the light mode Always are drawn; the pass index still counts
                // the others.
                if (p == nullptr || p->GetLightMode() != ShaderLab::kLightModeAlways)
                    continue;
                // The order matters: SetPass binds textures from the material's sheet, so the
                // block's textures must be there first, while its values go to the device
                // afterwards, on top of the material's.
                if (block != nullptr)
                    ApplyBlockTextures(*block, *material);
                const VertexChannelBindings* channels = material->SetPass(pass);
                if (block != nullptr)
                    device.SetMaterialProperties(*block);
                if (channels == nullptr)
                    continue;
                // The batch index is also the submesh index. Placeholders take up an index too, so
                // k must not be replaced by a count of drawn batches.
                DrawMeshSubset(*channels, *entry.mesh, k);
                // Counts passes drawn, not batches: a batch with two matching passes adds 2.
                if (manager != nullptr)
                    manager->AddOverlayDraw();
            }
        }
    }
}

void Canvas::QueueBatches(Camera* camera, int32_t& counter)
{
    // Follows the same rule as DrawOverlay: children can still have batches when this canvas has
    // none.
    if (!UpdateBatches() && m_ChildCanvases.empty())
        return;
    if (GetBatchCount() == 0)
    {
        // The children go on with the same camera and counter, so their numbers continue where the
        // caller stopped.
        const std::vector<Canvas*> children = m_ChildCanvases;
        for (Canvas* child : children)
            child->QueueBatches(camera, counter);
        return;
    }
    Canvas* root = GetRootCanvas();
    Transform* rootTransform = TransformOf(*root);
    // Here the root's transform is handed to each renderer as its matrix; the overlay path folds
    // it into the projection instead.
    const Matrix4x4f matrix =
        rootTransform != nullptr ? rootTransform->GetLocalToWorldMatrix() : Matrix4x4f().SetIdentity();
    Velto::GameObject* gameObject = GetGameObject();
    const int layer = gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
    // Each batch gets the bounds of the whole root canvas, so position cannot tell the batches
    // apart and their order has to come from the counter.
    const AABB bounds = root->GetCanvasBounds();
    // The sorting order and layer come from the canvas that owns the sorting, which need not be
    // this one.
    const Canvas* owner = GetSortingOwner();
    const uint32_t sortingKey =
        BaseRenderer::MakeSortingKey(owner->GetSortingOrder(), owner->GetSortingLayerOrder());
    RendererScene* scene = GetRendererScene();
    size_t childIndex = 0;
    for (auto& pair : m_BatchMeshes)
    {
        CanvasBatchMesh& entry = pair.second;
        for (int k = 0; k < entry.GetBatchCount(); ++k)
        {
            if (entry.nested[uint32_t(k)] != 0 && childIndex < m_ChildCanvases.size())
            {
                // The child queues its batches at this point of the sequence. A parent with batch
                // A, a child holding X, and batch B gives A 1, X 2 and B 3.
                m_ChildCanvases[childIndex++]->QueueBatches(camera, counter);
                continue;
            }
            // With neither a camera nor a scene there is no list to take a renderer. Leaving
            // before the increment keeps the counter equal to the number queued.
            if (camera == nullptr && scene == nullptr)
                continue;
            // 32 bits: a 16-bit counter would wrap after 32767 batches in one pass.
            ++counter;
            MeshIntermediateRendererWithDistanceSortingOrder* renderer =
                new MeshIntermediateRendererWithDistanceSortingOrder(counter);
            // The last argument is the submesh to draw, which is the batch's index in this mesh.
            renderer->Initialize(matrix, entry.drawable, bounds, entry.materials[uint32_t(k)], layer, false,
                                 false, k);
            if (const MaterialPropertyBlock* block = entry.properties[uint32_t(k)])
                renderer->SetCustomProperties(block);
            renderer->SetSortingKey(sortingKey);
            // A camera canvas is queued for its own camera only, a world canvas in the scene's
            // shared list. No pointer to the renderer is kept here after Add.
            if (camera != nullptr)
                camera->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
            else
                scene->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
        }
    }
}
