#pragma once
// RectTransform (224): the transform of canvas UI objects. Besides position, rotation and scale it
// places a rectangle in its parent's rectangle: two anchors as fractions of the parent rectangle,
// a size delta added to the anchored span, the pivot's anchored position and the pivot as a
// fraction of its own rectangle. It keeps the local position's x and y on the pivot point, caches
// the local rectangle and tells its components and descendants when their rectangles change. A
// plain parent Transform counts as a rectangle of zero size at the origin. Main thread only.
#include <cstdint>

#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/Transform.h"

class RectTransform : public Transform
{
    DECLARE_OBJECT_CLASS(RectTransform, Transform)
    DECLARE_OBJECT_SERIALIZE()
public:
    // UpdateRect result bits.
    enum
    {
        kPositionChanged = 1,
        kRectChanged = 2,
    };

    RectTransform(int memLabel, int creationMode);
    ~RectTransform() override;

    // The field rename of older data, the message handler and the reparent hooks.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void ResetFromContext() override;
    void OnLoaded(int loadMode) override;
    void MessageMaskChanged(uint32_t mask) override;
    void Deactivate(int operation) override;

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // A value within the tolerance of the stored one changes nothing.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // The cached rectangle relative to the pivot point; recomputed first while all four are 0.
    Rectf GetRect();
    // The rectangle in the parent's space (the parent's rect when it is a rect transform).
    Rectf GetRectInParentSpace() const;
    // Brings the local position and the cached rect up to date; kPositionChanged | kRectChanged.
    int UpdateRect();
    // UpdateRect, then the changed descendants (deepest first) and this object hear
    // "OnRectTransformDimensionsChange".
    void UpdateRectTransform();

    // The "OnTransformChanged" follow-up.
    void OnTransformChanged(int mask);

    // The halves of a reparent that keeps the world pose.
    void BeginReparent(Vector3f& worldPosition, Rectf& recordedRect);
    void EndReparent(const Vector3f& worldPosition, const Rectf& recordedRect);

private:
    bool SetIfChanged(Vector2f& field, const Vector2f& value);
    void SendReapplyDrivenProperties();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_PositionPending;
};

// Both components within max(0.00008, 0.000001 × the larger magnitude) of each other.
bool RectTransformValuesApproximatelyEqual(const Vector2f& a, const Vector2f& b);

// The script side's "SendReapplyDrivenProperties": RectTransform's static script method, called
// only while the scripting manager exists. The canvas classes install it; null sends nothing.
typedef void (*ReapplyDrivenPropertiesFunction)(RectTransform& rect);
void SetReapplyDrivenPropertiesFunction(ReapplyDrivenPropertiesFunction function);

template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", Vector2f::kTransferMetaFlags);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", Vector2f::kTransferMetaFlags);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", Vector2f::kTransferMetaFlags);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", Vector2f::kTransferMetaFlags);
    transfer.Transfer(m_Pivot, "m_Pivot", Vector2f::kTransferMetaFlags);
}
