/*
 * Keeps a tree of canvases, works out which renderers belong to each and turns them into batched
 * meshes. A canvas that has joined is listed either in the manager (a root, or one that overrides
 * sorting) or in its parent's m_ChildCanvases; m_ParentCanvas is set for nested ones in both
 * cases. Render mode, camera and scale are read from the root. Many changes just set dirty flags,
 * and UpdateBatches later does the work in a fixed order: renderer list, pending renderer changes,
 * then batches.
 */
#include "Runtime/gui/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/math/MathConstants.h"
#include "Runtime/gui/canvas/CanvasGroup.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/gui/canvas/CanvasRenderer.h"
#include "Runtime/gui/canvas/RectTransform.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"

namespace
{
// Null before InitializeClass and after CleanupClass, which is why the methods below test it.
CanvasManager* s_Manager = nullptr;
Velto::Material* s_DefaultMaterial = nullptr;
Velto::Material* s_DefaultTextMaterial = nullptr;

// Skipped for a canvas that is disabled or not added: AddToManager looks up the parent and the
// root matrix itself when the canvas joins.
void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    Canvas* canvas = static_cast<Canvas*>(receiver);
    if (canvas->GetEnabled() && canvas->IsAddedToManager())
        canvas->OnTransformChanged(int(data->data));
}

Transform* TransformOf(const Velto::Component& component)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

// Depth first in hierarchy order, active or not: a game object before its children.
void CollectRenderers(Transform* transform, std::vector<CanvasRenderer*>& out)
{
    if (transform == nullptr)
        return;
    // The components are searched by class id, and that test is what makes the static_cast valid.
    if (Velto::GameObject* gameObject = transform->GetGameObject())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (gameObject->GetComponentClassIDAtIndex(i) == kClassIDCanvasRenderer)
                if (Velto::Component* component = gameObject->GetComponentAtIndex(i))
                    out.push_back(static_cast<CanvasRenderer*>(component));
    for (int i = 0; i < transform->GetChildCount(); ++i)
        CollectRenderers(transform->GetChild(i), out);
}

// Returns null when the mapper or the shader can't be found. The callers test their cached pointer
// for null, so a later call tries again.
Velto::Material* MakeDefaultMaterial(const char* shaderName, const char* materialName)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Velto::Material* material = Velto::Material::CreateMaterial(*shader, 13);
    if (material != nullptr)
        material->SetName(materialName);
    return material;
}

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix4x4f m;
    QuaternionToMatrix4x4(q, m);
    return m.MultiplyVector3(v);
}

// Compares the components exactly. q and -q are the same rotation but count as different here,
// which leads to an extra write and no wrong placement.
bool QuaternionsEqual(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace

// ---- Canvas

CanvasManager* GetCanvasManagerPtr()
{
    return s_Manager;
}

Canvas::Canvas(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_RenderMode(kCanvasWorldSpace), m_ParentCanvas(nullptr),
      m_OrderInParent(0.0F), m_ScaleFactor(1.0F), m_ReferencePixelsPerUnit(100.0F), m_PixelPerfect(false),
      m_OverridePixelPerfect(false), m_ReceivesEvents(true), m_PlaneDistance(100.0F), m_SortingLayerID(0),
      m_SortingOrder(0), m_OverrideSorting(false), m_BoundsDirty(true), m_SortingLayerOrder(0)
{
    m_Enabled = 1;
    m_OverlayMatrix.SetIdentity();
}

// Clears the pointers that other canvases hold to this one. Two searches are needed: a nested
// canvas that overrides sorting keeps its m_ParentCanvas but is listed in the manager, while the
// others are in m_ChildCanvases.
Canvas::~Canvas()
{
    if (s_Manager != nullptr)
    {
        s_Manager->RemoveCanvas(this);
        for (Canvas* canvas : s_Manager->GetCanvases())
            if (canvas->m_ParentCanvas == this)
                canvas->m_ParentCanvas = nullptr;
    }
    for (Canvas* child : m_ChildCanvases)
        if (child->m_ParentCanvas == this)
            child->m_ParentCanvas = nullptr;
    if (m_ParentCanvas != nullptr)
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_ChildCanvases;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    ReleaseBatchMeshes(m_BatchMeshes);
}

IMPLEMENT_OBJECT_SERIALIZE(Canvas)

void Canvas::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDCanvas, kOnTransformChanged, &HandleTransformChanged,
                                               kMessageParameterInt);
    if (s_Manager == nullptr)
        s_Manager = new CanvasManager();
}

void Canvas::CleanupClass()
{
    delete s_Manager;
    s_Manager = nullptr;
    s_DefaultMaterial = nullptr;
    s_DefaultTextMaterial = nullptr;
}

void Canvas::Reset()
{
    Super::Reset();
    m_Enabled = 1;
    m_RenderMode = kCanvasWorldSpace;
    m_Camera = PPtr<Camera>();
    m_PlaneDistance = 100.0F;
    m_PixelPerfect = false;
    m_OverridePixelPerfect = false;
    m_ReceivesEvents = true;
    m_OverrideSorting = false;
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
    m_ScaleFactor = 1.0F;
    m_ReferencePixelsPerUnit = 100.0F;
}

void Canvas::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    m_RenderData.SetBothDirty();
    if (s_Manager != nullptr && s_Manager->Contains(this) && loadMode == kLoadModeDefault)
    {
        UpdateCanvasRectTransform(true);
        SendDimensionsChangeToHierarchy();
    }
    // SortChildCanvases compares the layer's order, not its id, so the order is looked up again
    // once loading has set the id.
    if (loadMode & (kLoadModeFromFile | kLoadModeCreatedFromCode | kLoadModeActivated))
        m_SortingLayerOrder = int16_t(SortingLayerOrderFromId(m_SortingLayerID));
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // The rect's size is divided by the scale factor, so it must stay above zero.
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001F);
    if (m_ParentCanvas != nullptr && IsAddedToManager() && s_Manager != nullptr)
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_ChildCanvases;
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        // Puts the canvas into the one list its flag calls for, in case m_OverrideSorting was
        // changed without SetOverrideSorting. Membership is tested before adding, so repeated
        // calls make no duplicates.
        if (m_OverrideSorting)
        {
            if (listed)
                siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
            if (!s_Manager->Contains(this))
                s_Manager->AddCanvas(this);
        }
        else
        {
            s_Manager->RemoveCanvas(this);
            if (!listed)
                siblings.push_back(this);
        }
    }
    if (GetEffectiveRenderMode() == kCanvasScreenSpaceOverlay && s_Manager != nullptr)
        s_Manager->SortCanvases();
}

void Canvas::LookUpParentCanvas()
{
    // The search starts at the parent transform, so a canvas doesn't find itself.
    Transform* transform = TransformOf(*this);
    m_ParentCanvas = transform != nullptr ? FindCanvasAbove(transform->GetParent()) : nullptr;
}

// Joining twice adds no second entry to either list. The parent needs a new renderer list because
// its elements include a placeholder for this canvas.
void Canvas::JoinParentOrManager()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (s_Manager != nullptr && !s_Manager->Contains(this))
            s_Manager->AddCanvas(this);
        return;
    }
    std::vector<Canvas*>& siblings = m_ParentCanvas->m_ChildCanvases;
    if (std::find(siblings.begin(), siblings.end(), this) == siblings.end())
        siblings.push_back(this);
    m_ParentCanvas->SetRendererListDirty();
}

// m_ParentCanvas must still be the parent being left, since its child list is the one searched.
// The parent is marked dirty just when an entry was removed; a canvas that overrides sorting had
// none there.
void Canvas::LeaveParentOrManager()
{
    if (s_Manager != nullptr)
        s_Manager->RemoveCanvas(this);
    if (m_ParentCanvas != nullptr)
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_ChildCanvases;
        const size_t before = siblings.size();
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (siblings.size() != before)
            m_ParentCanvas->SetRendererListDirty();
    }
}

// Enters the manager first as if it were a root and leaves it again once the lookup finds a parent
// whose sorting it follows. UpdateRootMatrix has to come after the lookup because it climbs
// m_ParentCanvas to the root.
void Canvas::AddToManager()
{
    if (s_Manager != nullptr)
        s_Manager->AddCanvas(this);
    LookUpParentCanvas();
    if (m_ParentCanvas != nullptr && !m_OverrideSorting && s_Manager != nullptr)
        s_Manager->RemoveCanvas(this);
    JoinParentOrManager();
    UpdateCanvasRectTransform(true);
    UpdateRootMatrix();
    m_RenderData.SetBothDirty();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_RenderData.SetBothDirty();
}

void Canvas::RemoveFromManager()
{
    // Must run before m_ParentCanvas is cleared, or the parent would keep this canvas in its child
    // list.
    LeaveParentOrManager();
    m_ParentCanvas = nullptr;
    ReleaseBatchMeshes(m_BatchMeshes);
    m_RenderData.UnregisterAll();
}

Canvas* Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

const Canvas* Canvas::GetRootCanvas() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

// The root decides for the whole tree. Camera mode without a camera has nothing to be placed in
// front of, so it counts as overlay; the stored mode stays and takes effect once a camera is set.
int Canvas::GetEffectiveRenderMode() const
{
    const Canvas* root = GetRootCanvas();
    if (root->m_RenderMode == kCanvasScreenSpaceCamera && root->GetWorldCamera() == nullptr)
        return kCanvasScreenSpaceOverlay;
    return root->m_RenderMode;
}

bool Canvas::GetEffectivePixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

// The nearest canvas, this one included, that overrides sorting, or else the root.
// AssignAbsoluteDepths numbers from there.
const Canvas* Canvas::GetSortingOwner() const
{
    const Canvas* canvas = this;
    while (!canvas->m_OverrideSorting && canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

// A game object can have a plain Transform, so the class id is tested before the cast and callers
// must expect null.
RectTransform* Canvas::GetRectTransform() const
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    return transform != nullptr && transform->GetClassID() == kClassIDRectTransform
               ? static_cast<RectTransform*>(transform)
               : nullptr;
}

int Canvas::GetBatchCount() const
{
    int count = 0;
    for (const auto& pair : m_BatchMeshes)
        count += pair.second.GetBatchCount();
    return count;
}

// Marks this canvas and climbs on while the canvases are empty. A parent makes a placeholder for a
// child canvas when one of the child's renderers registers, so an empty canvas may not have one
// yet and its parent has to be rebuilt too. A canvas with elements is still marked, but ends the
// climb.
void Canvas::SetRendererListDirtyUpward()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
    {
        canvas->m_RenderData.rendererListDirty = 1;
        if (canvas->m_RenderData.elements.Size() != 0)
            break;
    }
}

// A parent's cached bounds enclose those of its children, so the flag has to reach the root.
void Canvas::SetBoundsDirtyUpward()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

void Canvas::SendDimensionsChangeToHierarchy()
{
    if (Transform* transform = TransformOf(*this))
    {
        MessageData none;
        transform->DispatchMessageToHierarchy(kOnRectTransformDimensionsChange, none);
    }
}

// Keeps the root's world-to-local matrix in this canvas's own render data, so placeholder matrices
// come out in the root's space however deep the canvas is nested.
void Canvas::UpdateRootMatrix()
{
    Canvas* root = GetRootCanvas();
    Transform* transform = TransformOf(*root);
    if (transform != nullptr)
        m_RenderData.rootMatrix = transform->GetWorldToLocalMatrix();
    else
        m_RenderData.rootMatrix.SetIdentity();
}

// ---- Properties

int Canvas::GetRenderMode() const
{
    return GetEffectiveRenderMode();
}

// Acts on the root, whichever canvas it is called on. The test is against the stored mode, not the
// effective one, so a switch to overlay goes through even when camera mode has already fallen back
// to it.
void Canvas::SetRenderMode(int mode)
{
    Canvas* root = GetRootCanvas();
    if (mode == root->m_RenderMode)
        return;
    root->m_RenderMode = mode;
    // Layers play no part in overlay sorting and SetSortingLayerID refuses changes in that mode,
    // so the layer goes back to the default here.
    if (mode == kCanvasScreenSpaceOverlay)
    {
        root->m_SortingLayerID = GetSortingLayerIDFromName("Default");
        root->m_SortingLayerOrder = int16_t(SortingLayerOrderFromId(root->m_SortingLayerID));
    }
    root->UpdateCanvasRectTransform(true);
    if (s_Manager != nullptr)
        s_Manager->SortCanvases();
}

Camera* Canvas::GetWorldCamera() const
{
    return GetRootCanvas()->m_Camera;
}

void Canvas::SetWorldCamera(Camera* camera)
{
    Canvas* root = GetRootCanvas();
    const int id = camera != nullptr ? camera->GetInstanceID() : 0;
    if (root->m_Camera.GetInstanceID() != id)
        root->m_Camera.SetInstanceID(id);
}

// Camera mode returns the camera's rectangle with its own x and y; otherwise the result has the
// window's size and starts at 0.
Rectf Canvas::GetPixelRect() const
{
    if (GetEffectiveRenderMode() == kCanvasScreenSpaceCamera)
        if (Camera* camera = GetWorldCamera())
            return camera->GetPixelRect();
    const RenderManager* manager = GetRenderManager();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    return Rectf(0.0F, 0.0F, window.width, window.height);
}

float Canvas::GetScaleFactor() const
{
    return GetRootCanvas()->m_ScaleFactor;
}

void Canvas::SetScaleFactor(float value)
{
    Canvas* root = GetRootCanvas();
    // std::max(NaN, 0.0001) gives the NaN back, so the clamp below wouldn't stop it and the rect's
    // size would become NaN.
    if (std::isnan(value))
        return;
    value = std::max(value, 0.0001F);
    if (value == root->m_ScaleFactor)
        return;
    root->m_ScaleFactor = value;
    // The rect is resized first so that receivers of the message find the new size.
    root->UpdateCanvasRectTransform(true);
    root->SendDimensionsChangeToHierarchy();
}

float Canvas::GetReferencePixelsPerUnit() const
{
    return GetRootCanvas()->m_ReferencePixelsPerUnit;
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas* root = GetRootCanvas();
    value = std::max(value, 0.0001F);
    if (value == root->m_ReferencePixelsPerUnit)
        return;
    root->m_ReferencePixelsPerUnit = value;
    // The canvas's own rect doesn't depend on this value, so telling the hierarchy is enough.
    root->SendDimensionsChangeToHierarchy();
}

bool Canvas::GetPixelPerfect() const
{
    return GetEffectivePixelPerfect();
}

void Canvas::SetPixelPerfect(bool value)
{
    if (value == GetEffectivePixelPerfect())
        return;
    m_PixelPerfect = value;
    SendDimensionsChangeToHierarchy();
}

void Canvas::SetPlaneDistance(float value)
{
    m_PlaneDistance = value;
    if (IsRootCanvas())
    {
        if (s_Manager != nullptr)
            s_Manager->SortCanvases();
        m_RenderData.SetBothDirty();
    }
}

int Canvas::GetRenderOrder() const
{
    return s_Manager != nullptr ? s_Manager->GetRenderOrder(this) : 0;
}

// Moves a nested canvas between its parent's child list and the manager. m_ParentCanvas stays set
// either way, so mode, camera and scale still come from the root. On a canvas without a parent the
// call does nothing and the flag keeps its value.
void Canvas::SetOverrideSorting(bool value)
{
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    std::vector<Canvas*>& siblings = m_ParentCanvas->m_ChildCanvases;
    if (value)
    {
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_ParentCanvas->SetRendererListDirty();
        if (s_Manager != nullptr)
            s_Manager->AddCanvas(this);
    }
    else
    {
        if (std::find(siblings.begin(), siblings.end(), this) == siblings.end())
            siblings.push_back(this);
        m_ParentCanvas->SetRendererListDirty();
        if (s_Manager != nullptr)
            s_Manager->RemoveCanvas(this);
    }
    m_RenderData.SetBothDirty();
}

void Canvas::SetSortingOrder(int order)
{
    // Kept in 16 bits, which leaves the range -32768 to 32767.
    m_SortingOrder = int16_t(order);
    if (GetEffectiveRenderMode() == kCanvasScreenSpaceOverlay && s_Manager != nullptr)
        s_Manager->SortCanvases();
}

// Has no effect in overlay mode. An unknown id falls back to 0, and the layer's order is refreshed
// together with the id because the sort reads the order.
void Canvas::SetSortingLayerID(uint32_t id)
{
    if (GetEffectiveRenderMode() == kCanvasScreenSpaceOverlay)
        return;
    if (!IsSortingLayerIDValid(id))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    m_SortingLayerOrder = int16_t(SortingLayerOrderFromId(id));
}

core::string Canvas::GetSortingLayerName() const
{
    return GetSortingLayerNameFromID(m_SortingLayerID);
}

void Canvas::SetSortingLayerName(const core::string& name)
{
    SetSortingLayerID(name.empty() ? 0u : GetSortingLayerIDFromName(name));
}

Velto::Material* Canvas::GetDefaultCanvasMaterial()
{
    if (s_DefaultMaterial == nullptr)
        s_DefaultMaterial = MakeDefaultMaterial("UI/Default", "Default UI Material");
    return s_DefaultMaterial;
}

Velto::Material* Canvas::GetDefaultCanvasTextMaterial()
{
    if (s_DefaultTextMaterial == nullptr)
        s_DefaultTextMaterial = MakeDefaultMaterial("UI/Default Font", "Default Text Material");
    return s_DefaultTextMaterial;
}

// ---- Placement

void Canvas::UpdateCanvasRectTransform(bool placeCamera)
{
    // Just roots in overlay or camera mode have their rect driven from here; nested and world
    // space canvases keep their own placement.
    if (m_ParentCanvas != nullptr)
        return;
    const int mode = GetEffectiveRenderMode();
    if (mode != kCanvasScreenSpaceOverlay && mode != kCanvasScreenSpaceCamera)
        return;
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr)
        return;
    // The setters below can cause messages whose handlers may destroy the object, so the id is
    // taken first and checked before the pointer is used again.
    const int selfID = rect->GetInstanceID();
    // With both anchors in one point, the size delta is the size itself.
    rect->SetAnchorMin(Vector2f(0.0F, 0.0F));
    rect->SetAnchorMax(Vector2f(0.0F, 0.0F));
    rect->SetPivot(Vector2f(0.5F, 0.5F));
    if (!ObjectStillExists(selfID, rect))
        return;
    float w = 0.0F, h = 0.0F, scale = m_ScaleFactor;
    Camera* camera = mode == kCanvasScreenSpaceCamera ? GetWorldCamera() : nullptr;
    if (camera != nullptr)
    {
        const Rectf pixels = camera->GetPixelRect();
        w = pixels.width;
        h = pixels.height;
        // World height that the camera sees at the plane distance. Divided by the pixel height it
        // gives the size of one pixel: orthographic size 5 and 1000 pixels give 10 / 1000 = 0.01.
        // With a scale factor of 2 the rect is 500 high at scale 0.02, which again covers 10
        // units.
        const float visibleHeight =
            camera->GetOrthographic()
                ? 2.0F * camera->GetOrthographicSize()
                : 2.0F * m_PlaneDistance * std::tan(camera->GetFov() * 0.5F * kPI / 180.0F);
        scale = h != 0.0F ? visibleHeight / h * m_ScaleFactor : m_ScaleFactor;
    }
    else
    {
        const RenderManager* manager = GetRenderManager();
        const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
        w = window.width;
        h = window.height;
    }
    const Vector2f size(w / m_ScaleFactor, h / m_ScaleFactor);
    if (rect->GetSizeDelta() != size)
        rect->SetSizeDelta(size);
    // Collects what the direct writes below change, so that one notification at the end covers
    // them together.
    int mask = 0;
    const Vector3f& local = rect->GetLocalScale();
    if (local.x != scale || local.y != scale || local.z != scale)
    {
        rect->SetLocalValuesInternal(rect->GetLocalPosition(), rect->GetLocalRotation(),
                                     Vector3f(scale, scale, scale));
        mask |= CHANGED_SCALE;
    }
    if (mode == kCanvasScreenSpaceOverlay)
    {
        // The pivot is in the middle, so half the window's size puts the lower left corner at 0:
        // 1920 by 1080 gives (960, 540).
        rect->SetAnchoredPosition(Vector2f(w / 2.0F, h / 2.0F));
        if (!QuaternionsEqual(rect->GetLocalRotation(), Quaternionf::identity()))
        {
            rect->SetLocalValuesInternal(rect->GetLocalPosition(), Quaternionf::identity(),
                                         rect->GetLocalScale());
            mask |= CHANGED_ROTATION;
        }
    }
    else if (placeCamera)
        mask |= PlaceCamera();
    if (mask != 0 && ObjectStillExists(selfID, rect))
        rect->NotifyTransformChanged(mask);
}

// Puts the canvas m_PlaneDistance in front of the camera, turned the same way, and returns the
// CHANGED_ bits without notifying; the caller must do that. A camera at (0, 1, -10) without
// rotation and a distance of 100 give (0, 1, 90).
int Canvas::PlaceCamera()
{
    if (m_ParentCanvas != nullptr || m_RenderMode != kCanvasScreenSpaceCamera)
        return 0;
    Camera* camera = GetWorldCamera();
    Transform* canvasTransform = TransformOf(*this);
    Transform* cameraTransform = camera != nullptr ? TransformOf(*camera) : nullptr;
    if (canvasTransform == nullptr || cameraTransform == nullptr)
        return 0;
    // A camera on or below the canvas would be moved by the very placement that depends on it, so
    // nothing is done then.
    for (Transform* t = cameraTransform; t != nullptr; t = t->GetParent())
        if (t == canvasTransform)
            return 0;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform->GetPositionAndRotation(cameraPosition, cameraRotation);
    const Vector3f position = cameraPosition + Rotate(cameraRotation, Vector3f(0.0F, 0.0F, m_PlaneDistance));
    Vector3f oldPosition;
    Quaternionf oldRotation;
    canvasTransform->GetPositionAndRotation(oldPosition, oldRotation);
    int mask = 0;
    if (oldPosition != position)
        mask |= CHANGED_POSITION;
    if (!QuaternionsEqual(oldRotation, cameraRotation))
        mask |= CHANGED_ROTATION;
    if (mask != 0)
        canvasTransform->SetPositionAndRotationWithoutNotification(position, cameraRotation);
    return mask;
}

void Canvas::OnTransformChanged(int mask)
{
    if (mask & CHANGED_PARENT)
    {
        Canvas* old = m_ParentCanvas;
        LookUpParentCanvas();
        if (old != m_ParentCanvas)
        {
            Canvas* fresh = m_ParentCanvas;
            // Both chains are marked: the old one loses this canvas's box and the new one gains
            // it.
            if (old != nullptr)
                old->SetBoundsDirtyUpward();
            SetBoundsDirtyUpward();
            // LookUpParentCanvas has already overwritten m_ParentCanvas, but LeaveParentOrManager
            // takes the canvas out of the list of whatever parent it points to. So the old parent
            // is put back for the leave and the new one for the join.
            m_ParentCanvas = old;
            LeaveParentOrManager();
            m_ParentCanvas = fresh;
            JoinParentOrManager();
        }
    }
    if ((mask & CHANGED_SIBLING_ORDER) && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetRendererListDirty();
    // Comes after the change of parent, since the root may now be another canvas.
    UpdateRootMatrix();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBatchesDirty();
}

// ---- Renderer list, depths, batches

float Canvas::GetCanvasAlpha()
{
    const float parentAlpha = m_ParentCanvas != nullptr ? m_ParentCanvas->GetCanvasAlpha() : 1.0F;
    // The group walk for this canvas stops at the parent canvas, as the groups from there upwards
    // are already counted in parentAlpha.
    Transform* stop = m_ParentCanvas != nullptr ? TransformOf(*m_ParentCanvas) : nullptr;
    return GetAccumulatedGroupAlpha(TransformOf(*this), stop, parentAlpha);
}

// Rebuilds the elements in hierarchy order. RegisterWithCanvas answers with the canvas a renderer
// joined; renderers of a nested canvas leave one placeholder for the child canvas directly below
// this one. Example: renderer A, child canvas B with two renderers, then renderer C give A, the
// placeholder for B, C.
void Canvas::RebuildRendererList()
{
    std::vector<CanvasRenderer*> renderers;
    CollectRenderers(TransformOf(*this), renderers);
    m_RenderData.UnregisterAll();
    // -1 means not placed yet. The placeholder step below tests it, so further renderers of the
    // same child add no second placeholder.
    for (Canvas* child : m_ChildCanvases)
        child->m_OrderInParent = -1.0F;

    std::vector<CanvasRenderer*> masks;
    float nextOrder = 0.0F;
    for (CanvasRenderer* renderer : renderers)
    {
        Transform* transform = TransformOf(*renderer);
        // The stack holds the masks whose subtree is still being walked. When the next renderer
        // lies outside the top one, that mask is registered a second time, after its descendants:
        // mask M with child X, then a sibling Y, registers M, X, M again, Y.
        while (!masks.empty())
        {
            CanvasRenderer* top = masks.back();
            Transform* maskTransform = TransformOf(*top);
            if (top == renderer ||
                (transform != nullptr && maskTransform != nullptr && transform->IsChildOf(maskTransform)))
                break;
            masks.pop_back();
            top->RegisterWithCanvas(*this, true);
        }
        if (renderer->GetIsMask())
            masks.push_back(renderer);
        Canvas* canvas = renderer->RegisterWithCanvas(*this, false);
        if (canvas == nullptr || canvas == this)
            continue;
        Canvas* child = canvas;
        // The renderer may sit several canvases down, so climb to the one whose parent is this
        // canvas.
        while (child != nullptr && child->m_ParentCanvas != this)
            child = child->m_ParentCanvas;
        // A canvas that overrides sorting is not in the child list and so gets no placeholder; its
        // place comes from the manager.
        if (child == nullptr || child->m_OrderInParent != -1.0F ||
            std::find(m_ChildCanvases.begin(), m_ChildCanvases.end(), child) == m_ChildCanvases.end())
            continue;
        CanvasElement placeholder = CanvasElement::MakeReset();
        Matrix4x4f matrix = m_RenderData.rootMatrix;
        if (Transform* childTransform = TransformOf(*child))
            matrix *= childTransform->GetLocalToWorldMatrix();
        placeholder.matrix = matrix;
        Rectf r(0.0F, 0.0F, 0.0F, 0.0F);
        if (RectTransform* rect = child->GetRectTransform())
            r = rect->GetRect();
        // A rect can have a negative width or height, so the corners are put in order before a box
        // is made of them.
        const Vector3f lo(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0.0F);
        const Vector3f hi(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0.0F);
        placeholder.localBounds = MinMaxAABB(lo, hi);
        AABB box((lo + hi) * 0.5F, (hi - lo) * 0.5F), out;
        TransformAABB(box, matrix, out);
        // The box is axis aligned after the transform, so a rotated child gets a rect larger than
        // its own.
        placeholder.rect = Rectf(out.m_Center.x - out.m_Extent.x, out.m_Center.y - out.m_Extent.y,
                                 2.0F * out.m_Extent.x, 2.0F * out.m_Extent.y);
        placeholder.nestedCanvas = 1;
        m_RenderData.elements.PushBack(placeholder);
        child->m_OrderInParent = nextOrder;
        nextOrder += 1.0F;
    }
    // Masks still open at the end of the hierarchy are closed here, innermost first.
    while (!masks.empty())
    {
        CanvasRenderer* top = masks.back();
        masks.pop_back();
        top->RegisterWithCanvas(*this, true);
    }
    // The order matters: the sort reads the m_OrderInParent values set above, and the depth walk
    // takes the children in sorted order.
    SortChildCanvases();
    AssignAbsoluteDepths();
    m_RenderData.batchesDirty = 1;
    m_RenderData.rendererListDirty = 0;
}

// The keys are the layer (not in overlay mode), the sorting order, then the place in the
// hierarchy. The sort is stable, so canvases equal in these keep their order.
void Canvas::SortChildCanvases()
{
    const bool byLayer = GetEffectiveRenderMode() != kCanvasScreenSpaceOverlay;
    std::stable_sort(m_ChildCanvases.begin(), m_ChildCanvases.end(),
                     [byLayer](const Canvas* a, const Canvas* b)
                     {
                         if (byLayer && a->m_SortingLayerOrder != b->m_SortingLayerOrder)
                             return a->m_SortingLayerOrder < b->m_SortingLayerOrder;
                         if (a->m_SortingOrder != b->m_SortingOrder)
                             return a->m_SortingOrder < b->m_SortingOrder;
                         // Children without a placeholder go last. Compared as plain numbers their
                         // -1 would put them first; -1, 0, 1 has to come out as 0, 1, -1.
                         const bool aUnset = a->m_OrderInParent == -1.0F,
                                    bUnset = b->m_OrderInParent == -1.0F;
                         if (aUnset != bUnset)
                             return bUnset;
                         return a->m_OrderInParent < b->m_OrderInParent;
                     });
}

namespace
{
// Numbers the slots of a whole subtree, with counter shared by the recursion. A gap in the element
// indices is read as a child canvas's placeholder, and the next child is numbered there. Example:
// slots at indices 0 and 2 around a child with three renderers get depths 0 and 4, and the child's
// get 1 to 3.
void WalkDepths(Canvas& canvas, int& counter)
{
    std::vector<Canvas*>& children = canvas.GetChildCanvases();
    size_t child = 0;
    int next = 0;
    CanvasRenderData& data = canvas.GetRenderData();
    for (uint32_t i = 0; i < data.slots.Size(); ++i)
    {
        CanvasElementSlot* slot = data.slots[i];
        if (slot == nullptr)
            continue;
        while (slot->elementIndex > next && child < children.size())
        {
            WalkDepths(*children[child++], counter);
            ++next;
        }
        slot->absoluteDepth = counter++;
        next = slot->elementIndex + 1;
    }
    // Children that come after the last slot, or have no placeholder, are numbered here.
    while (child < children.size())
        WalkDepths(*children[child++], counter);
}
} // namespace

// Starts from the sorting owner instead of this canvas, because a renderer added here shifts the
// depths that follow it in sibling and parent canvases.
void Canvas::AssignAbsoluteDepths()
{
    int counter = 0;
    WalkDepths(*const_cast<Canvas*>(GetSortingOwner()), counter);
}

// Returns whether there is anything to draw. The rebuild comes before the batches because it
// replaces the elements and sets batchesDirty.
bool Canvas::UpdateBatches()
{
    const float alpha = GetCanvasAlpha();
    if (m_RenderData.rendererListDirty)
        RebuildRendererList();
    if (s_Manager != nullptr)
        s_Manager->FlushDirtyRenderers(this);
    if (m_RenderData.batchesDirty)
    {
        // At an alpha of 0 the count passed is 0, so a fully transparent canvas is built without
        // elements.
        BuildCanvasBatches(m_RenderData.elements.Data(), alpha > 0.0F ? int(m_RenderData.elements.Size()) : 0,
                           alpha, m_BatchMeshes);
        m_RenderData.batchesDirty = 0;
        SetBoundsDirtyUpward();
    }
    return GetBatchCount() > 0;
}

// The result is cached until SetBoundsDirtyUpward marks it, and includes the child canvases by
// recursion.
AABB Canvas::GetCanvasBounds()
{
    if (m_BoundsDirty)
    {
        m_Bounds.Init();
        for (auto& pair : m_BatchMeshes)
            if (pair.second.mesh != nullptr && pair.second.mesh->GetVertexCount() != 0)
            {
                const AABB& box = pair.second.mesh->GetLocalAABB();
                m_Bounds.Encapsulate(box.GetMin());
                m_Bounds.Encapsulate(box.GetMax());
            }
        for (Canvas* child : m_ChildCanvases)
        {
            const AABB box = child->GetCanvasBounds();
            // A canvas with nothing to show answers with the zero box; enclosing that would
            // stretch the bounds to the origin.
            if (box.m_Extent.x != 0.0F || box.m_Extent.y != 0.0F || box.m_Extent.z != 0.0F ||
                box.m_Center != Vector3f::zero)
            {
                m_Bounds.Encapsulate(box.GetMin());
                m_Bounds.Encapsulate(box.GetMax());
            }
        }
        m_BoundsDirty = false;
    }
    // If nothing was enclosed the caller gets the zero box, the value the test above looks for in
    // children.
    if (m_Bounds.IsEmpty())
        return AABB::zero;
    return AABB(m_Bounds.GetCenter(), m_Bounds.GetExtent());
}
