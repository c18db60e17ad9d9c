/*
 * Keeps the set of enabled GUI elements and draws or hit-tests them for a camera. AddToManager and
 * RemoveFromManager queue instance IDs, and RenderGUILayer replays the queue into the set before
 * it sorts and draws. HitTest reads the set without replaying, so a newly enabled element can't be
 * hit before a render. IDs are resolved to pointers at each use, and those that no longer give an
 * element are skipped. RenderCameraGUILayer is the way in from the camera.
 */
#include "Runtime/gui/GUIElement.h"

#include <algorithm>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
struct PendingChange
{
    bool add;
    int instanceID;
};

struct GUIElementRegistry
{
    std::set<int> elements;
    std::vector<PendingChange> pending;
};

GUIElementRegistry* s_Registry = nullptr;
std::vector<int> s_LastRendered;

GUIElementRegistry& Registry()
{
    // Elements may be enabled before the layer class starts (tests, tools).
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
    return *s_Registry;
}

// Replays in queue order, so the last change to an element wins: add 7, remove 7, add 7 leaves 7
// in. Adding an ID twice has no further effect, since the elements are a set.
void ApplyPendingChanges()
{
    GUIElementRegistry& registry = Registry();
    for (const PendingChange& change : registry.pending)
    {
        if (change.add)
            registry.elements.insert(change.instanceID);
        else
            registry.elements.erase(change.instanceID);
    }
    registry.pending.clear();
}

float LocalZ(GUIElement& element)
{
    Velto::GameObject* gameObject = element.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0F;
}

// Layer 5 gives 32. Without a game object the result is 0, which matches no culling mask, so the
// element is neither drawn nor hit.
uint32_t LayerBit(GUIElement& element)
{
    Velto::GameObject* gameObject = element.GetGameObject();
    return gameObject != nullptr ? (1u << (gameObject->GetLayer() & 31u)) : 0u;
}

Camera* CameraOf(Behaviour& behaviour)
{
    Velto::GameObject* gameObject = behaviour.GetGameObject();
    if (gameObject == nullptr)
        return nullptr;
    return DynamicObjectCast<Camera>(gameObject->FindComponentOfExactClass(kClassIDCamera));
}
} // namespace

GUIElement::GUIElement(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    m_Enabled = 1;
}

GUIElement::~GUIElement() {}

IMPLEMENT_OBJECT_SERIALIZE(GUIElement)

void GUIElement::AddToManager()
{
    Registry().pending.push_back(PendingChange{true, GetInstanceID()});
}

void GUIElement::RemoveFromManager()
{
    Registry().pending.push_back(PendingChange{false, GetInstanceID()});
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // Right and top edges are excluded: x 10 with width 20 covers 10 up to but not including 30,
    // so touching rectangles never share a point.
    return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
}

GUILayer::GUILayer(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    m_Enabled = 1;
}

GUILayer::~GUILayer() {}

IMPLEMENT_OBJECT_SERIALIZE(GUILayer)

void GUILayer::InitializeClass()
{
    Registry();
}

void GUILayer::CleanupClass()
{
    delete s_Registry;
    // Changes still queued go too; the null lets Registry() build a new, empty one on the next
    // use.
    s_Registry = nullptr;
}

void GUILayer::RenderGUILayer()
{
    ApplyPendingChanges();
    s_LastRendered.clear();
    GUIElementRegistry& registry = Registry();
    if (registry.elements.empty())
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(registry.elements.size());
    for (int id : registry.elements)
        if (GUIElement* element = DynamicObjectCast<GUIElement>(Object::IDToPointer(id)))
            elements.push_back(element);
    // Lowest z is drawn first, so higher elements land on top, in step with HitTest, which picks
    // the highest z. Elements with equal z have no fixed order.
    std::sort(elements.begin(), elements.end(),
              [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetPixelRect();
    for (GUIElement* element : elements)
        if ((LayerBit(*element) & mask) != 0)
        {
            // Recorded before the call, so an element that then draws nothing, such as an empty
            // text, is listed as well.
            s_LastRendered.push_back(element->GetInstanceID());
            element->RenderGUIElement(cameraRect);
        }
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport =
        camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
    if (viewport.x < 0.0F || viewport.x >= 1.0F || viewport.y < 0.0F || viewport.y >= 1.0F)
        return nullptr;
    RenderManager* renderManager = GetRenderManager();
    const Rectf window = renderManager != nullptr ? renderManager->GetWindowRect() : Rectf();
    // A viewport x of 0.5 in a window 800 wide becomes 400, the window-pixel scale that
    // GUIText::GetScreenRect uses.
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    const Rectf cameraRect = camera->GetPixelRect();
    // Layer 2 ignores hit tests.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);
    GUIElement* best = nullptr;
    float bestZ = 0.0F;
    for (int id : Registry().elements)
    {
        GUIElement* element = DynamicObjectCast<GUIElement>(Object::IDToPointer(id));
        if (element == nullptr || (LayerBit(*element) & mask) == 0 || !element->HitTest(point, cameraRect))
            continue;
        const float z = LocalZ(*element);
        // The strict comparison keeps the first of equal z values, which is the lowest instance ID
        // because the set iterates in ascending order.
        if (best == nullptr || z > bestZ)
            best = element, bestZ = z;
    }
    return best;
}

const std::vector<int>& GetLastRenderedGUIElements()
{
    return s_LastRendered;
}

void RenderCameraGUILayer(Camera& camera)
{
    // Cleared before the checks, so a camera without an enabled layer leaves an empty list, not
    // the previous camera's.
    s_LastRendered.clear();
    Velto::GameObject* gameObject = camera.GetGameObject();
    if (gameObject == nullptr)
        return;
    GUILayer* layer = DynamicObjectCast<GUILayer>(gameObject->FindComponentOfExactClass(kClassIDGUILayer));
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}
