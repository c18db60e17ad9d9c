#pragma once
// CanvasRenderer (222): the geometry of one canvas UI element. Scripts push a quad list of
// UIVertex records, a colour, a material and a texture and the mask flag; the renderer finds its
// canvas (the nearest Canvas on its game object or an ancestor), registers one element there (two
// for a mask: the mask and its closing element), records what changed as dirty bits and writes
// only those into its elements when the canvas manager flushes it. Main thread only.
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/gui/canvas/CanvasBatching.h"
#include "Runtime/objects/Component.h"

class Canvas;
namespace Velto
{
class Material;
}

enum CanvasRendererDirtyFlags
{
    kCanvasDirtyRect = 0x001,
    kCanvasDirtyMatrix = 0x002,
    kCanvasDirtyBounds = 0x004,
    kCanvasDirtyMaterial = 0x008,
    kCanvasDirtyKind = 0x010,
    kCanvasDirtyVertices = 0x020,
    kCanvasDirtyColor = 0x040,
    kCanvasDirtyGroupAlpha = 0x080,
    kCanvasDirtyOrder = 0x100,
    // Lets an inactive renderer be flushed once.
    kCanvasDirtyCleared = 0x200,

    kCanvasDirtyRegistered = 0x1FF,
    kCanvasDirtyTransform = 0x193,
    kCanvasDirtyNewVertices = 0x025,
};

class CanvasRenderer : public Velto::Component
{
    DECLARE_OBJECT_CLASS(CanvasRenderer, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    CanvasRenderer(int memLabel, int creationMode);
    ~CanvasRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetAlpha(float alpha);
    float GetAlpha() const { return m_Color.a; }
    bool GetIsMask() const { return m_IsMask; }
    void SetIsMask(bool mask);
    // Instance ids; the derived mask and unmask materials are made for every material set.
    void SetMaterial(int materialID, int textureID);
    Velto::Material* GetMaterial() const;
    int GetMaskMaterialID() const { return m_MaskMaterial; }
    int GetUnmaskMaterialID() const { return m_UnmaskMaterial; }
    int GetTextureID() const { return m_Texture; }
    // Copies count records; the elements' vertex references follow at once.
    void SetVertices(const UIVertex* vertices, int count);
    // The first size records of an array of length records; size is clamped to 0..length.
    void SetVerticesFromArray(const UIVertex* vertices, int length, int size);
    const UIVertex* GetVertices() const { return m_Vertices; }
    int GetVertexCount() const { return m_VertexCount; }
    // No vertices, white, no material or texture; lets an inactive renderer flush once.
    void Clear();
    // The main slot's element index / absolute depth; -1 when unregistered.
    int GetRelativeDepth() const { return m_MainSlot.elementIndex; }
    int GetAbsoluteDepth() const { return m_MainSlot.absoluteDepth; }

    // Looks the canvas up again; registers the main slot (or the unmask slot) only when that
    // canvas is the rebuilding one. Returns the renderer's canvas.
    Canvas* RegisterWithCanvas(Canvas& rebuilding, bool unmaskSlot);
    // Writes the dirty parts into the elements.
    void FlushDirtyFlags();
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged();

    // The canvas found for the renderer, null when none or when it has gone.
    Canvas* GetCanvas() const;
    CanvasElementSlot& GetMainSlot() { return m_MainSlot; }
    CanvasElementSlot& GetUnmaskSlot() { return m_UnmaskSlot; }
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }

private:
    void MarkDirty(int flags);
    void DestroyDerivedMaterials();
    // The elements' vertex reference and count, refreshed at once.
    void RefreshElementVertices();

    ColorRGBAf m_Color;
    UIVertex* m_Vertices;
    int32_t m_VertexCount;
    int32_t m_Material;
    int32_t m_MaskMaterial;
    int32_t m_UnmaskMaterial;
    int32_t m_Texture;
    uint16_t m_DirtyFlags;
    bool m_IsMask;
    int32_t m_CanvasID; // an instance id, so that a canvas that goes away leaves nothing dangling
    CanvasElementSlot m_MainSlot;
    CanvasElementSlot m_UnmaskSlot;
};

// The nearest Canvas (exact class) on the transform's game object or an ancestor's; null when none.
Canvas* FindCanvasAbove(class Transform* transform);

template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
