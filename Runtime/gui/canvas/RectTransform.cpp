/*
 * Derives a rectangle and the transform's local position from anchors, pivot, size delta and
 * anchored position, measured against the parent's rect. Setters go through SetIfChanged to
 * UpdateRectTransform, which recomputes this rect and, when it changed, those of the child rect
 * transforms, then sends the dimensions message. The reverse path is OnTransformChanged, which
 * turns a local position set from outside into an anchored position. The CHANGED_AWAKE bit keeps
 * the two paths from feeding each other. The reparent hooks preserve size and world position
 * across a change of parent.
 */
#include "Runtime/gui/canvas/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/sprites/SpriteRenderer.h"

namespace
{
// One callback for all rect transforms; while it is null, SendReapplyDrivenProperties does
// nothing.
ReapplyDrivenPropertiesFunction s_ReapplyDrivenProperties = nullptr;

void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(int(data->data));
}

// The cast is unchecked, so the hooks must be called with rect transforms. The rect travels as raw
// bytes and is copied with memcpy, as a byte array need not be aligned for a Rectf.
void RecordBeforeReparent(Transform& transform, Vector3f& worldPosition, uint8_t (&rectangle)[16])
{
    Rectf rect;
    static_cast<RectTransform&>(transform).BeginReparent(worldPosition, rect);
    std::memcpy(rectangle, &rect, sizeof(rect));
}

void RestoreAfterReparent(Transform& transform, const Vector3f& worldPosition, const uint8_t (&rectangle)[16])
{
    Rectf rect;
    std::memcpy(&rect, rectangle, sizeof(rect));
    static_cast<RectTransform&>(transform).EndReparent(worldPosition, rect);
}

void SendDimensionsChange(Transform& transform)
{
    if (Velto::GameObject* gameObject = transform.GetGameObject())
        gameObject->DispatchMessage(kOnRectTransformDimensionsChange);
}

// Children first: their rects follow this one's, and they hear the message before their parent.
void UpdateChildRects(Transform& transform)
{
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        // A child that is a plain Transform ends the descent. Rect transforms below it measure
        // against a zero rect, so this change cannot affect them.
        Transform* child = transform.GetChild(i);
        if (child == nullptr || child->GetClassID() != kClassIDRectTransform)
            continue;
        RectTransform& rect = static_cast<RectTransform&>(*child);
        // A child that merely moved is skipped with its subtree, because its own children depend
        // on its pivot-relative rect and not on its position. A child destroyed during the update
        // reports no rect change either, so it is not touched again.
        if ((rect.UpdateRect() & RectTransform::kRectChanged) == 0)
            continue;
        UpdateChildRects(rect);
        SendDimensionsChange(rect);
    }
}
} // namespace

static_assert(sizeof(Rectf) == 16, "the reparent hooks carry the rect in 16 bytes");

// The tolerance is 0.00008 up to a magnitude of 80 and grows in proportion from there: near 1000
// it is 0.001. The negated comparison makes NaN count as different.
bool RectTransformValuesApproximatelyEqual(const Vector2f& a, const Vector2f& b)
{
    for (int i = 0; i < 2; ++i)
    {
        const float larger = std::max(std::fabs(a[i]), std::fabs(b[i]));
        if (!(std::fabs(a[i] - b[i]) < std::max(0.00008F, 0.000001F * larger)))
            return false;
    }
    return true;
}

void SetReapplyDrivenPropertiesFunction(ReapplyDrivenPropertiesFunction function)
{
    s_ReapplyDrivenProperties = function;
}

RectTransform::RectTransform(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Rect(0.0F, 0.0F, 0.0F, 0.0F), m_AnchorMin(0.5F, 0.5F),
      m_AnchorMax(0.5F, 0.5F), m_AnchoredPosition(0.0F, 0.0F), m_SizeDelta(100.0F, 100.0F),
      m_Pivot(0.5F, 0.5F), m_PositionPending(false)
{
    // The rect transform follows its own position changes, whatever its game object's mask holds.
    SetSendsChangeMessage(true);
}

RectTransform::~RectTransform() {}

IMPLEMENT_OBJECT_SERIALIZE(RectTransform)

void RectTransform::InitializeClass()
{
    RegisterFieldRename("RectTransform", "m_Position", "m_AnchoredPosition");
    Velto::GameObject::RegisterMessageCallback(kClassIDRectTransform, kOnTransformChanged,
                                               &HandleTransformChanged, kMessageParameterInt);
    // Static because the hooks are handed over by address and have to outlive this call;
    // CleanupClass withdraws them.
    static const RectTransformReparentHooks s_Hooks = {&RecordBeforeReparent, &RestoreAfterReparent};
    SetRectTransformReparentHooks(&s_Hooks);
}

void RectTransform::CleanupClass()
{
    SetRectTransformReparentHooks(nullptr);
}

void RectTransform::Reset()
{
    Super::Reset();
    m_Rect = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    m_AnchorMin = Vector2f(0.5F, 0.5F);
    m_AnchorMax = Vector2f(0.5F, 0.5F);
    m_AnchoredPosition = Vector2f(0.0F, 0.0F);
    m_SizeDelta = Vector2f(100.0F, 100.0F);
    m_Pivot = Vector2f(0.5F, 0.5F);
    m_PositionPending = false;
}

// Fits the rect to a sprite on the same game object. A sprite of 200 by 100 with 100 pixels per
// unit gives size (2, 1); bounds with centre (0.5, 0) and extents (1, 0.5) then give pivot (0.25,
// 0.5). Without a sprite renderer the defaults stay; without a sprite the size becomes 1 by 1.
void RectTransform::ResetFromContext()
{
    Super::ResetFromContext();
    Velto::GameObject* gameObject = GetGameObject();
    SpriteRenderer* renderer =
        gameObject != nullptr
            ? static_cast<SpriteRenderer*>(gameObject->FindComponentOfExactClass(kClassIDSpriteRenderer))
            : nullptr;
    if (renderer == nullptr)
        return;
    Sprite* sprite = renderer->GetSprite();
    if (sprite == nullptr)
    {
        m_SizeDelta = Vector2f(1.0F, 1.0F);
        return;
    }
    const float pixelsToUnits = sprite->GetPixelsToUnits();
    const Rectf& rect = sprite->GetRect();
    if (pixelsToUnits != 0.0F)
        m_SizeDelta = Vector2f(rect.width / pixelsToUnits, rect.height / pixelsToUnits);
    const Vector2f size = m_SizeDelta;
    // Guards the divisions below; a zero side leaves the pivot as it was.
    if (size.x != 0.0F && size.y != 0.0F)
    {
        Vector3f center, extents;
        sprite->GetBounds(center, extents);
        m_Pivot = Vector2f((extents.x - center.x) / size.x, (extents.y - center.y) / size.y);
    }
}

void RectTransform::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateRectTransform();
    // The update above has already set the local position from the rect, so there is nothing left
    // to settle.
    m_PositionPending = false;
    SendReapplyDrivenProperties();
}

void RectTransform::MessageMaskChanged(uint32_t)
{
    SetSendsChangeMessage(true);
}

void RectTransform::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The removal message is for a destroyed component, not for a mere deactivation; driven
    // properties are reapplied in both cases.
    if (operation == Velto::kDeactivateComponentDestroyed)
    {
        MessageData none;
        DispatchMessageToHierarchy(kOnRectTransformRemoved, none);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (s_ReapplyDrivenProperties != nullptr)
        s_ReapplyDrivenProperties(*this);
}

// Compares with the stored value, so small steps that are ignored one by one still get through
// once they add up. The update may run message receivers, so no member is read after it.
bool RectTransform::SetIfChanged(Vector2f& field, const Vector2f& value)
{
    if (RectTransformValuesApproximatelyEqual(field, value))
        return false;
    field = value;
    UpdateRectTransform();
    return true;
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetIfChanged(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetIfChanged(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetIfChanged(m_AnchoredPosition, value);
}

// Resizes around the pivot: the size delta cancels out of the pivot point, so the local position
// stays put apart from rounding.
void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetIfChanged(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetIfChanged(m_Pivot, value);
}

// An all-zero rect means "not computed yet". The recomputation can move the transform and send a
// change message, so this getter may have side effects.
Rectf RectTransform::GetRect()
{
    if (m_Rect.x == 0.0F && m_Rect.y == 0.0F && m_Rect.width == 0.0F && m_Rect.height == 0.0F)
        UpdateRect();
    return m_Rect;
}

// Anchors pick points in the parent's rect, and the size delta adds to the distance between them.
// In a parent of x -50 and width 100, anchors 0 and 1 with size delta -20, pivot 0.5 and anchored
// position 0 give x -40 and width 80. Under a parent that is not a rect transform the anchors have
// no effect.
Rectf RectTransform::GetRectInParentSpace() const
{
    Rectf parent(0.0F, 0.0F, 0.0F, 0.0F);
    Transform* father = GetParent();
    if (father != nullptr && father->GetClassID() == kClassIDRectTransform)
        parent = static_cast<RectTransform*>(father)->GetRect();
    Rectf r;
    r.x = parent.x + parent.width * m_AnchorMin.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    r.y = parent.y + parent.height * m_AnchorMin.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    r.width = parent.width * (m_AnchorMax.x - m_AnchorMin.x) + m_SizeDelta.x;
    r.height = parent.height * (m_AnchorMax.y - m_AnchorMin.y) + m_SizeDelta.y;
    return r;
}

int RectTransform::UpdateRect()
{
    int result = 0;
    const Rectf r = GetRectInParentSpace();
    const Vector2f pivotPoint(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y);
    const Vector3f& position = GetLocalPosition();
    // Taken before anything is sent, since the id cannot be read from a destroyed object.
    const int selfID = GetInstanceID();
    if (position.x != pivotPoint.x || position.y != pivotPoint.y)
    {
        SetLocalValuesInternal(Vector3f(pivotPoint.x, pivotPoint.y, position.z), GetLocalRotation(),
                               GetLocalScale());
        // CHANGED_AWAKE marks the move as this class's own, so OnTransformChanged ignores it
        // instead of deriving the anchored position from it.
        NotifyTransformChanged(CHANGED_POSITION | CHANGED_AWAKE);
        // A receiver may have destroyed this transform.
        if (!ObjectStillExists(selfID, this))
            return result | kPositionChanged;
        result |= kPositionChanged;
    }
    // Stored relative to the pivot, so moving the element alone does not count as a rect change: x
    // 0, width 20 and pivot 0.5 give a local x of -10.
    const Rectf local(r.x - pivotPoint.x, r.y - pivotPoint.y, r.width, r.height);
    if (local != m_Rect)
    {
        m_Rect = local;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::UpdateRectTransform()
{
    const int selfID = GetInstanceID();
    if ((UpdateRect() & kRectChanged) == 0 || !ObjectStillExists(selfID, this))
        return;
    UpdateChildRects(*this);
    SendDimensionsChange(*this);
}

void RectTransform::OnTransformChanged(int mask)
{
    if (mask & CHANGED_PARENT)
    {
        UpdateRectTransform();
        return;
    }
    // Only position changes the rect transform did not make itself.
    if ((mask & (CHANGED_POSITION | CHANGED_AWAKE | CHANGED_SIBLING_ORDER)) != CHANGED_POSITION)
        return;
    const Rectf r = GetRectInParentSpace();
    const Vector2f pivotPoint(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y);
    // Here the rect fields win over the local position: it is overwritten with the pivot point,
    // the difference below becomes zero and the anchored position stays.
    if (m_PositionPending)
    {
        const Vector3f& position = GetLocalPosition();
        SetLocalValuesInternal(Vector3f(pivotPoint.x, pivotPoint.y, position.z), GetLocalRotation(),
                               GetLocalScale());
        InvalidateCache();
        m_PositionPending = false;
    }
    const Vector3f& position = GetLocalPosition();
    // The anchored position enters the pivot point one to one, so the same shift can be added:
    // pivot point 10, new position 15 and anchored position 10 give 15.
    SetAnchoredPosition(Vector2f(m_AnchoredPosition.x + (position.x - pivotPoint.x),
                                 m_AnchoredPosition.y + (position.y - pivotPoint.y)));
}

void RectTransform::BeginReparent(Vector3f& worldPosition, Rectf& recordedRect)
{
    worldPosition = GetPosition();
    recordedRect = GetRect();
}

void RectTransform::EndReparent(const Vector3f& worldPosition, const Rectf& recordedRect)
{
    UpdateRect();
    const Rectf now = m_Rect;
    // The size delta adds directly to the size, so the difference restores it: recorded width 100
    // against 150 now lowers the delta by 50.
    m_SizeDelta = Vector2f(m_SizeDelta.x + (recordedRect.width - now.width),
                           m_SizeDelta.y + (recordedRect.height - now.height));
    UpdateRect();
    const Vector3f difference = worldPosition - GetPosition();
    Transform* parent = GetParent();
    // The anchored position is measured along the parent's axes, so the world offset is converted
    // into the parent's space.
    const Matrix4x4f worldToLocal =
        parent != nullptr ? parent->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    const Vector3f local = worldToLocal.MultiplyVector3(difference);
    m_AnchoredPosition = Vector2f(m_AnchoredPosition.x + local.x, m_AnchoredPosition.y + local.y);
    UpdateRectTransform();
}
