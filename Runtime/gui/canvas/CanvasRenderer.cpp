/*
 * Turns the vertices, colour, material and transform of one UI object into the element records
 * that its canvas batches. Setters store a value, add bits to m_DirtyFlags and tell the
 * CanvasManager; FlushDirtyFlags later copies the marked parts into the elements held by the main
 * and unmask slots. Changes to which elements exist, or to their order, set rendererListDirty on
 * the owning render data instead, and RegisterWithCanvas then marks the parts again. Vertex memory
 * does not wait for a flush: RefreshElementVertices repoints the elements as soon as the buffer
 * may have moved.
 */
#include "Runtime/gui/canvas/CanvasRenderer.h"

#include <cstring>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/gui/canvas/CanvasGroup.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"

namespace
{
// The int payload holds the CHANGED_ bits. InitializeClass registers this handler under
// kClassIDCanvasRenderer, which is what the unchecked cast relies on.
void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(int(data->data));
}

void HandleCanvasGroupChanged(Object* receiver, int, MessageData*)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

typedef ShaderLab::FastPropertyName PropertyName;

// 1 << s with s's low 8 bits; 0 from 32 up.
int StencilBit(int s)
{
    const int shift = s & 0xFF;
    return shift >= 32 ? 0 : int(1u << shift);
}

// Prepares the materials for a mask and its closing element. A source _Stencil of 1 gives bit 2,
// so the mask gets stencil 3, read mask 1 and write mask 2, and the unmask gets stencil 3, read
// mask 3 and write mask 2. Without a _Stencil property the stencil value and both stencil masks
// stay as they were in the new materials.
void DeriveStencilMaterials(Velto::Material& source, Velto::Material& mask, Velto::Material& unmask)
{
    static const PropertyName stencil("_Stencil"), stencilOp("_StencilOp"), readMask("_StencilReadMask"),
        writeMask("_StencilWriteMask"), colorMask("_ColorMask");
    const bool hasStencil = source.HasProperty(stencil);
    const float stencilValue = hasStencil ? source.GetFloat(stencil) : 0.0F;
    const int s = int(stencilValue);
    // For values 32 to 255 the bit is 0, so the write masks set below become 0 as well.
    const int bit = StencilBit(s);
    // The mask writes its own bit on top of the enclosing masks' bits.
    if (source.HasProperty(stencilOp))
        mask.SetFloat(stencilOp, 2.0F);
    if (source.HasProperty(readMask) && hasStencil)
        mask.SetFloat(readMask, stencilValue);
    if (source.HasProperty(writeMask) && hasStencil)
        mask.SetFloat(writeMask, float(bit));
    if (hasStencil)
        mask.SetFloat(stencil, float(s | bit));
    // The closing element clears that bit again and draws no colour.
    unmask.SetFloat(stencilOp, 1.0F);
    unmask.SetFloat(colorMask, 0.0F);
    if (source.HasProperty(readMask) && hasStencil)
        unmask.SetFloat(readMask, float(s | bit));
    if (source.HasProperty(writeMask) && hasStencil)
        unmask.SetFloat(writeMask, float(bit));
    if (hasStencil)
        unmask.SetFloat(stencil, float(s | bit));
}

// Id 0 stands for "no material". An id that no longer leads to a Material is passed over, so a
// derived material destroyed elsewhere does no harm here.
void DestroyMaterialID(int id)
{
    if (id == 0)
        return;
    if (Velto::Material* material = DynamicObjectCast<Velto::Material>(Object::IDToPointer(id)))
        DestroyObjectChecked(material);
}

Transform* TransformOf(const Velto::Component& component)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}
} // namespace

// Resolves the id on every call. The id itself is refreshed in RegisterWithCanvas and on
// CHANGED_PARENT, so before the first of those the result is null even if a canvas exists above.
Canvas* CanvasRenderer::GetCanvas() const
{
    return m_CanvasID != 0 ? DynamicObjectCast<Canvas>(Object::IDToPointer(m_CanvasID)) : nullptr;
}

// Starts at the transform itself, so a canvas on the same game object wins over one further up. A
// transform without a game object is stepped over and does not end the search.
Canvas* FindCanvasAbove(Transform* transform)
{
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
    {
        Velto::GameObject* gameObject = t->GetGameObject();
        if (gameObject == nullptr)
            continue;
        if (Canvas* canvas = static_cast<Canvas*>(gameObject->FindComponentOfExactClass(kClassIDCanvas)))
            return canvas;
    }
    return nullptr;
}

CanvasRenderer::CanvasRenderer(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Color(1.0F, 1.0F, 1.0F, 1.0F), m_Vertices(nullptr), m_VertexCount(0),
      m_Material(0), m_MaskMaterial(0), m_UnmaskMaterial(0), m_Texture(0), m_DirtyFlags(0), m_IsMask(false),
      m_CanvasID(0)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // The elements must not keep a reference into the buffer freed below.
    RefreshElementVertices();
    m_MainSlot.Unregister();
    m_UnmaskSlot.Unregister();
    Clear();
    // Has to come last: MarkDirty inside Clear has just handed this renderer to the manager again,
    // and an entry left there would point at a destroyed object.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->ForgetRendererEverywhere(this);
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)

void CanvasRenderer::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDCanvasRenderer, kOnTransformChanged,
                                               &HandleTransformChanged, kMessageParameterInt);
    Velto::GameObject::RegisterMessageCallback(kClassIDCanvasRenderer, kOnCanvasGroupChanged,
                                               &HandleCanvasGroupChanged, kMessageParameterNone);
}

void CanvasRenderer::CleanupClass() {}

// Asks for a renderer list rebuild when an active, still unregistered renderer appears. Nothing is
// registered here; that happens when a rebuilding canvas calls RegisterWithCanvas. Loads flagged
// kLoadModeFromFile skip the request.
void CanvasRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_MainSlot.IsRegistered() ||
        (loadMode & kLoadModeFromFile))
        return;
    if (Canvas* canvas = FindCanvasAbove(TransformOf(*this)))
        canvas->SetRendererListDirtyUpward();
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainSlot.owner != nullptr)
        m_MainSlot.owner->rendererListDirty = 1;
}

// Bits accumulate until a flush gets through, so several setters in a row cost one write.
// GetCanvas may be null here, for instance before the first registration; the bits are kept all
// the same.
void CanvasRenderer::MarkDirty(int flags)
{
    m_DirtyFlags = uint16_t(m_DirtyFlags | flags);
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->MarkRendererDirty(GetCanvas(), this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    // An exact comparison, so even the smallest change is passed on, and a NaN component counts as
    // changed every time.
    if (color.r == m_Color.r && color.g == m_Color.g && color.b == m_Color.b && color.a == m_Color.a)
        return;
    m_Color = color;
    MarkDirty(kCanvasDirtyColor);
}

void CanvasRenderer::SetAlpha(float alpha)
{
    SetColor(ColorRGBAf(m_Color.r, m_Color.g, m_Color.b, alpha));
}

void CanvasRenderer::SetIsMask(bool mask)
{
    if (mask == m_IsMask)
        return;
    m_IsMask = mask;
    // A mask needs a second element, so a new kind bit alone would not do. Posing as a sibling
    // order change makes a registered renderer's owner rebuild its list; an unregistered one just
    // collects the transform bits.
    OnTransformChanged(CHANGED_SIBLING_ORDER);
}

void CanvasRenderer::DestroyDerivedMaterials()
{
    DestroyMaterialID(m_MaskMaterial);
    DestroyMaterialID(m_UnmaskMaterial);
    m_MaskMaterial = m_UnmaskMaterial = 0;
}

// The derived materials belong to this renderer and are replaced when the material id changes.
// They are a snapshot: setting the same id again does not pick up later changes to the source. A
// new texture alone leaves them in place.
void CanvasRenderer::SetMaterial(int materialID, int textureID)
{
    const bool materialChanged = materialID != m_Material;
    if (materialChanged)
    {
        // Also zeroes both ids, so they stay 0 when the new id leads to no Material.
        DestroyDerivedMaterials();
        m_Material = materialID;
        if (Velto::Material* source = DynamicObjectCast<Velto::Material>(Object::IDToPointer(materialID)))
        {
            Velto::Material* mask = Velto::Material::CreateMaterialFromMaterial(*source, 13);
            Velto::Material* unmask = Velto::Material::CreateMaterialFromMaterial(*source, 13);
            // Stencil values are set when both copies exist. If one creation fails, the other is
            // still stored below, so that it gets destroyed later.
            if (mask != nullptr && unmask != nullptr)
                DeriveStencilMaterials(*source, *mask, *unmask);
            m_MaskMaterial = mask != nullptr ? mask->GetInstanceID() : 0;
            m_UnmaskMaterial = unmask != nullptr ? unmask->GetInstanceID() : 0;
        }
    }
    const bool textureChanged = textureID != m_Texture;
    m_Texture = textureID;
    if (materialChanged || textureChanged)
        MarkDirty(kCanvasDirtyMaterial);
}

Velto::Material* CanvasRenderer::GetMaterial() const
{
    return DynamicObjectCast<Velto::Material>(Object::IDToPointer(m_Material));
}

// Runs at once and not through a dirty bit, because a flush can be put off while the renderer is
// inactive and the elements would meanwhile point into freed memory. Batches are marked since they
// may be built from the old vertices.
void CanvasRenderer::RefreshElementVertices()
{
    CanvasElementSlot* slots[2] = {&m_MainSlot, &m_UnmaskSlot};
    for (CanvasElementSlot* slot : slots)
        if (CanvasElement* element = slot->GetElement())
        {
            element->vertices = m_Vertices;
            element->vertexCount = m_Vertices != nullptr ? m_VertexCount : 0;
            slot->owner->batchesDirty = 1;
        }
}

// Reuses the buffer when the count is unchanged, so the elements' pointers stay valid. Otherwise
// the old buffer is freed before the new one is filled, which is why the source must not be this
// renderer's own buffer. Null or a count of zero or less empties the renderer.
void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    count = vertices != nullptr && count > 0 ? count : 0;
    if (count != m_VertexCount)
    {
        if (m_Vertices != nullptr)
            FreeWithLabel(m_Vertices, GetAllocationLabel());
        m_Vertices = nullptr;
        m_VertexCount = 0;
        if (count != 0)
        {
            m_Vertices = static_cast<UIVertex*>(MallocWithLabel(size_t(count) * sizeof(UIVertex), 16,
                                                                GetAllocationLabel(), 0, __FILE__, __LINE__));
            // The count is set after a successful allocation, so a failed one leaves a consistent
            // empty state and the copy below is skipped.
            if (m_Vertices != nullptr)
                m_VertexCount = count;
        }
    }
    if (m_Vertices != nullptr && m_VertexCount != 0)
        std::memcpy(static_cast<void*>(m_Vertices), vertices, size_t(m_VertexCount) * sizeof(UIVertex));
    // A renderer that cannot flush now keeps its elements pointing at live memory.
    RefreshElementVertices();
    MarkDirty(kCanvasDirtyNewVertices);
}

void CanvasRenderer::SetVerticesFromArray(const UIVertex* vertices, int length, int size)
{
    length = length > 0 ? length : 0;
    // With length 4, a size of 6 gives 4 and a size of -1 gives 0; a negative length gives 0 for
    // any size.
    const int count = size < 0 ? 0 : (size > length ? length : size);
    SetVertices(vertices, count);
}

void CanvasRenderer::Clear()
{
    if (m_Vertices != nullptr)
        FreeWithLabel(m_Vertices, GetAllocationLabel());
    m_Vertices = nullptr;
    m_VertexCount = 0;
    // Comes after the pointer is nulled, so registered elements drop to a null buffer and count 0
    // right away. The mask flag, canvas id and registrations are not touched.
    RefreshElementVertices();
    m_Color = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    DestroyDerivedMaterials();
    m_Material = 0;
    m_Texture = 0;
    MarkDirty(kCanvasDirtyCleared);
}

// The id is updated even when the canvas found is not the rebuilding one; the returned pointer
// lets the caller tell the cases apart.
Canvas* CanvasRenderer::RegisterWithCanvas(Canvas& rebuilding, bool unmaskSlot)
{
    Canvas* canvas = FindCanvasAbove(TransformOf(*this));
    m_CanvasID = canvas != nullptr ? canvas->GetInstanceID() : 0;
    if (canvas == &rebuilding)
    {
        CanvasElementSlot& slot = unmaskSlot ? m_UnmaskSlot : m_MainSlot;
        slot.Register(rebuilding.GetRenderData());
        // A fresh slot's element holds nothing of this renderer yet, so all nine parts are marked
        // for the next flush.
        MarkDirty(kCanvasDirtyRegistered);
    }
    return canvas;
}

// Returns early with the bits intact when no slot is registered or the object is inactive, so the
// work is done once that changes. The order below matters: vertices before bounds, matrix and
// bounds before rect, kind before material, since each later step reads what an earlier one stored
// in the element.
void CanvasRenderer::FlushDirtyFlags()
{
    const int flags = m_DirtyFlags;
    if (flags == 0 || (!m_MainSlot.IsRegistered() && !m_UnmaskSlot.IsRegistered()))
        return;
    Velto::GameObject* gameObject = GetGameObject();
    if ((gameObject == nullptr || !gameObject->IsActiveInHierarchy()) && !(flags & kCanvasDirtyCleared))
        return;
    CanvasElement* mainElement = m_MainSlot.GetElement();
    CanvasElement* closing = m_UnmaskSlot.GetElement();
    CanvasElement* elements[2] = {mainElement, closing};
    CanvasRenderData* owners[2] = {m_MainSlot.owner, m_UnmaskSlot.owner};
    for (CanvasRenderData* owner : owners)
        if (owner != nullptr)
            owner->batchesDirty = 1;
    Transform* transform = TransformOf(*this);

    if (flags & kCanvasDirtyOrder)
    {
        // The closing element takes the main element's index as its order, which ties the pair
        // together; without a registered main slot it gets -1.
        if (mainElement != nullptr)
            mainElement->order = m_MainSlot.elementIndex;
        if (closing != nullptr)
            closing->order = m_MainSlot.IsRegistered() ? m_MainSlot.elementIndex : -1;
    }
    for (int i = 0; i < 2; ++i)
    {
        CanvasElement* e = elements[i];
        if (e == nullptr)
            continue;
        if ((flags & kCanvasDirtyMatrix) && transform != nullptr)
        {
            // Local to world is applied first, then the owner's root matrix, so the element ends
            // up in the space of the render data that holds it.
            Matrix4x4f matrix = owners[i]->rootMatrix;
            matrix *= transform->GetLocalToWorldMatrix();
            e->matrix = matrix;
        }
        if (flags & kCanvasDirtyVertices)
        {
            e->vertices = m_Vertices;
            e->vertexCount = m_VertexCount;
        }
        if (flags & kCanvasDirtyBounds)
        {
            // With no vertices the bounds stay as Init left them, which the rect step below turns
            // into a zero rect.
            e->localBounds.Init();
            for (int v = 0; v < e->vertexCount && e->vertices != nullptr; ++v)
                e->localBounds.Encapsulate(e->vertices[v].position);
        }
        if (flags & kCanvasDirtyRect)
        {
            if (e->localBounds.IsEmpty())
                e->rect = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
            else
            {
                AABB box(e->localBounds.GetCenter(), e->localBounds.GetExtent()), out;
                TransformAABB(box, e->matrix, out);
                // From centre and half size to corner and full size: centre (10, 20) with extent
                // (5, 3) gives x 5, y 17, width 10, height 6.
                e->rect = Rectf(out.m_Center.x - out.m_Extent.x, out.m_Center.y - out.m_Extent.y,
                                2.0F * out.m_Extent.x, 2.0F * out.m_Extent.y);
            }
        }
        // The second slot is the closing element whatever m_IsMask says; the flag decides for the
        // main slot.
        if (flags & kCanvasDirtyKind)
            e->kind =
                i == 1 ? kCanvasElementUnmask : (m_IsMask ? kCanvasElementMask : kCanvasElementOrdinary);
        if (flags & kCanvasDirtyColor)
            e->color = m_Color;
        if (flags & kCanvasDirtyGroupAlpha)
        {
            Canvas* canvas = GetCanvas();
            Transform* stop = canvas != nullptr ? TransformOf(*canvas) : nullptr;
            e->groupAlpha = GetAccumulatedGroupAlpha(transform, stop, 1.0F);
        }
        if (flags & kCanvasDirtyMaterial)
        {
            // Chosen by the kind stored in the element, so a change of kind needs the material bit
            // as well; registration sets both.
            e->material = e->kind == kCanvasElementUnmask ? m_UnmaskMaterial
                          : e->kind == kCanvasElementMask ? m_MaskMaterial
                                                          : m_Material;
            e->texture = m_Texture;
        }
    }
    m_DirtyFlags = 0;
}

// Picks between a list rebuild and plain dirty bits. A new parent or sibling order asks for a
// rebuild, other changes refresh the transform parts.
void CanvasRenderer::OnTransformChanged(int mask)
{
    CanvasManager* manager = GetCanvasManagerPtr();
    Canvas* canvas = GetCanvas();
    if (mask & CHANGED_PARENT)
    {
        // Must precede the new lookup, because the manager is told to forget the renderer under
        // its old canvas.
        if (manager != nullptr)
            manager->ForgetRenderer(canvas, this);
        canvas = FindCanvasAbove(TransformOf(*this));
        m_CanvasID = canvas != nullptr ? canvas->GetInstanceID() : 0;
        if (canvas != nullptr)
        {
            canvas->SetRendererListDirty();
            // The slot may still sit in the previous canvas's render data; that list needs a
            // rebuild too, or the element would linger there.
            if (m_MainSlot.owner != nullptr && m_MainSlot.owner != &canvas->GetRenderData())
                m_MainSlot.owner->rendererListDirty = 1;
            canvas->SetRendererListDirtyUpward();
        }
        else if (m_MainSlot.owner != nullptr)
            m_MainSlot.owner->rendererListDirty = 1;
    }
    if ((mask & CHANGED_SIBLING_ORDER) && m_MainSlot.owner != nullptr)
        m_MainSlot.owner->rendererListDirty = 1;
    // Uses the canvas found above when the parent has just changed, otherwise the stored one.
    if ((mask & (CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE)) && canvas != nullptr &&
        canvas->GetEffectiveRenderMode() != kCanvasWorldSpace && canvas->GetEffectivePixelPerfect())
    {
        if (Velto::GameObject* gameObject = GetGameObject())
            gameObject->DispatchMessage(kOnRectTransformDimensionsChange);
    }
    // Skipped while the owner waits for a rebuild, since registering again marks these bits
    // anyway.
    if (m_MainSlot.owner == nullptr || !m_MainSlot.owner->rendererListDirty)
        MarkDirty(kCanvasDirtyTransform);
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    MarkDirty(kCanvasDirtyGroupAlpha);
}
