#pragma once
// Canvas (223): the root of the canvas UI. Every CanvasRenderer below it contributes an element;
// the canvas turns its elements into batches and batch meshes, and the canvas manager draws them
// (screen-space overlay) or queues them as one-frame renderers for the cameras (screen-space
// camera, world space). Canvases nest: a nested canvas's parent is the nearest ancestor Canvas.
// Render mode, camera, scale factor and reference pixels per unit belong to the root canvas;
// nested canvases read and write them there. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/gui/canvas/CanvasBatching.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"

class Camera;
class CanvasRenderer;
class RectTransform;
namespace Velto
{
class Material;
}

enum CanvasRenderMode
{
    kCanvasScreenSpaceOverlay = 0,
    kCanvasScreenSpaceCamera = 1,
    kCanvasWorldSpace = 2,
};

class Canvas : public Behaviour
{
    DECLARE_OBJECT_CLASS(Canvas, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Canvas(int memLabel, int creationMode);
    ~Canvas() override;

    // The change handler and the canvas manager; the clean-up destroys the manager.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void OnLoaded(int loadMode) override;
    // Scale factor at least 0.001, membership of a nested canvas repaired, overlays re-sorted.
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Script-visible properties (nested canvases read and write the root's where noted).
    int GetRenderMode() const;
    void SetRenderMode(int mode);
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Camera* GetWorldCamera() const;
    void SetWorldCamera(Camera* camera);
    Rectf GetPixelRect() const;
    float GetScaleFactor() const;
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float value);
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool GetPixelPerfect() const;
    void SetPixelPerfect(bool value);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float value);
    int GetRenderOrder() const;
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order);
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(uint32_t id);
    core::string GetSortingLayerName() const;
    void SetSortingLayerName(const core::string& name);
    // "Default UI Material" and "Default Text Material", made on first request.
    static Velto::Material* GetDefaultCanvasMaterial();
    static Velto::Material* GetDefaultCanvasTextMaterial();

    // ---- Values other parts read.
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas* GetRootCanvas();
    const Canvas* GetRootCanvas() const;
    // The root's mode; a camera-space root without a camera behaves as an overlay.
    int GetEffectiveRenderMode() const;
    bool GetEffectivePixelPerfect() const;
    // The canvas whose sorting order and layer sort this canvas's batches.
    const Canvas* GetSortingOwner() const;
    int GetSortingLayerOrder() const { return m_SortingLayerOrder; }
    RectTransform* GetRectTransform() const;

    CanvasRenderData& GetRenderData() { return m_RenderData; }
    CanvasBatchMeshes& GetBatchMeshes() { return m_BatchMeshes; }
    std::vector<Canvas*>& GetChildCanvases() { return m_ChildCanvases; }
    // The batches held by all batch meshes.
    int GetBatchCount() const;

    void SetRendererListDirty() { m_RenderData.rendererListDirty = 1; }
    void SetBatchesDirty() { m_RenderData.batchesDirty = 1; }
    // This canvas and its ancestors get the renderer-list byte, walking up while the canvas
    // just marked has no elements.
    void SetRendererListDirtyUpward();
    void SetBoundsDirtyUpward();

    // ---- Per-frame steps (the canvas manager's).
    // Fits a screen-space root to the screen or its camera, then its child canvases.
    void UpdateCanvasRectTransform(bool placeCamera);
    // Camera-space roots: in front of the camera at the plane distance; the change bits.
    int PlaceCamera();
    // Renderer list, flush and batch build as needed; true when there is at least one batch.
    bool UpdateBatches();
    // The group alpha of the canvas (its parent's, folded through its own groups).
    float GetCanvasAlpha();
    // Union of batch-mesh bounds and child bounds in root-canvas space.
    AABB GetCanvasBounds();
    // Draws this overlay canvas (and its child canvases in place).
    void DrawOverlay();
    // One-frame renderers for the batches; counter is the pass's draw counter.
    void QueueBatches(Camera* camera, int32_t& counter);
    // The overlay projection times the root's local-to-world matrix.
    Matrix4x4f GetOverlayMatrix();

    // "OnTransformChanged" while enabled and in the manager.
    void OnTransformChanged(int mask);

private:
    void LookUpParentCanvas();
    void JoinParentOrManager();
    void LeaveParentOrManager();
    void RebuildRendererList();
    void AssignAbsoluteDepths();
    void SortChildCanvases();
    void UpdateRootMatrix();
    void SendDimensionsChangeToHierarchy();
    void DrawBatches(const Matrix4x4f& projection, size_t& childIndex);

    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    Matrix4x4f m_OverlayMatrix;
    CanvasRenderData m_RenderData;
    CanvasBatchMeshes m_BatchMeshes;
    Canvas* m_ParentCanvas;
    float m_OrderInParent;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    bool m_PixelPerfect;
    bool m_OverridePixelPerfect;
    bool m_ReceivesEvents;
    float m_PlaneDistance;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    bool m_OverrideSorting;
    MinMaxAABB m_Bounds;
    bool m_BoundsDirty;
    int16_t m_SortingLayerOrder;
    std::vector<Canvas*> m_ChildCanvases;
};

// The process-wide list of canvases that draw by themselves and the renderers changed since the
// last frame, with the six per-frame hooks of the player loop.
class CanvasManager
{
public:
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    bool Contains(const Canvas* canvas) const;
    // The canvas's index in the list; the list's length when absent.
    int GetRenderOrder(const Canvas* canvas) const;
    void SortCanvases();
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    // Nothing for a null canvas.
    void MarkRendererDirty(Canvas* canvas, CanvasRenderer* renderer);
    void ForgetRenderer(Canvas* canvas, CanvasRenderer* renderer);
    // Every renderer of the canvas's set flushes; the set empties.
    void FlushDirtyRenderers(Canvas* canvas);
    // The renderer leaves every canvas's set (it is being destroyed).
    void ForgetRendererEverywhere(CanvasRenderer* renderer);
    size_t GetDirtyCount(Canvas* canvas) const;

    // The hooks, in frame order.
    void UpdateScreenSpaceCanvases();
    void PlaceCameraCanvases();
    void EmitWorldCanvases();
    void EmitCameraCanvases();
    void RenderOverlayCanvases();

    // Batches the last camera pass queued.
    int32_t GetLastCameraDrawCount() const { return m_LastCameraDraws; }
    // Batches the last overlay pass drew.
    int GetLastOverlayDrawCount() const { return m_LastOverlayDraws; }
    void AddOverlayDraw() { ++m_LastOverlayDraws; }

private:
    std::vector<Canvas*> m_Canvases;
    std::vector<std::pair<Canvas*, std::vector<CanvasRenderer*>>> m_Dirty;
    int32_t m_LastWorldDraws = 0;
    int32_t m_LastCameraDraws = 0;
    int m_LastOverlayDraws = 0;
};

// Null before the Canvas class starts and after its clean-up.
CanvasManager* GetCanvasManagerPtr();
CanvasManager& GetCanvasManager();

// The player-loop functions of the canvas UI, installed into the loop's slots by the player.
struct CanvasLoopHooks
{
    void (*updateScreenSpaceCanvases)();
    void (*placeCameraCanvases)();
    void (*sendWillRenderCanvases)();
    void (*emitWorldCanvases)();
    void (*emitCameraCanvases)();
    void (*renderOverlayCanvases)();
};
const CanvasLoopHooks& GetCanvasLoopHooks();

// The script side's "Canvas.SendWillRenderCanvases"; the canvas classes install the real call
// (null: the step does nothing).
void SetWillRenderCanvasesFunction(void (*function)());

template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", 0x800);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
}
