/*
 * Brings renderers into and out of the render scene and keeps their matrices, bounds, material
 * slots, sorting keys and property blocks current. Joining is deferred: a renderer is put on a
 * static linked list, and UpdateQueuedRenderers later adds its node through the installed scene
 * hooks and pushes bounds, layer and LOD data to it. Leaving happens at once through
 * RemoveFromScene. Later changes only set dirty flags or touch one node field, and
 * UpdateTransformInfo recomputes the cached matrices and boxes. The hooks have to be installed
 * before a queued update can add anything. The last part answers bounds queries for whole game
 * objects, with or without a renderer.
 */
#include "Runtime/meshes/renderers/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/meshes/renderers/RendererAnimationBindings.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
const RendererSceneHooks* s_SceneHooks = nullptr;
SpriteBoundsFunction s_SpriteBounds = nullptr;
// Head of the waiting list. The links live inside the renderers themselves, so queueing allocates
// nothing, and a renderer can be on one list at a time.
Renderer* s_UpdateListHead = nullptr;
// The list UpdateQueuedRenderers works through; renderers queued meanwhile wait for the next call.
Renderer* s_RunningListHead = nullptr;
// The shared identity transform is kept as an instance id, not a pointer, and is looked up again
// at each use. It is 0 before PostInitializeClass and after CleanupClass.
int s_IdentityTransformID = 0;

// Tested against the game object's supported messages both when the mask changes and when the node
// is updated, so the two paths give the node the same flag.
const uint32_t kWantsWillRenderObjectMask = 16;

Matrix4x4f IdentityMatrix()
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    return matrix;
}

void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<Renderer*>(receiver)->OnTransformChanged(data->GetInt());
}

void HandleLayersChanged(Object* receiver, int, MessageData*)
{
    static_cast<Renderer*>(receiver)->OnLayersChanged();
}

bool WantsWillRenderObject(Velto::GameObject* gameObject)
{
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & kWantsWillRenderObjectMask) != 0;
}

// Appends the source's records to the destination, values word for word.
void AppendBlock(const MaterialPropertyBlock& source, MaterialPropertyBlock& destination)
{
    const DynamicArray<MaterialPropertyBlock::Property>& properties = source.GetProperties();
    const DynamicArray<float>& values = source.GetValues();
    for (uint32_t i = 0; i < properties.Size(); ++i)
    {
        const MaterialPropertyBlock::Property& property = properties[i];
        ShaderLab::FastPropertyName name;
        name.index = property.name;
        const float* words = values.Data() + property.offset;
        if (property.textureDimension != 0)
        {
            // Texture ids are kept bit for bit in the value word.
            int textureID = 0;
            std::memcpy(&textureID, words, sizeof(textureID));
            destination.AddTexture(name, property.textureDimension, textureID);
        }
        else
            destination.AddProperty(name, words, property.rows, property.columns, property.arraySize);
    }
}
} // namespace

void SetRendererSceneHooks(const RendererSceneHooks* hooks)
{
    s_SceneHooks = hooks;
}

const RendererSceneHooks* GetRendererSceneHooks()
{
    return s_SceneHooks;
}

void SetSpriteBoundsFunction(SpriteBoundsFunction function)
{
    s_SpriteBounds = function;
}

Renderer::Renderer(int rendererType, int memLabel, int creationMode)
    : Super(memLabel, creationMode), BaseRenderer(rendererType), m_UpdatePrevious(nullptr),
      m_UpdateNext(nullptr), m_UpdateList(nullptr), m_OwnedProperties(nullptr), m_Enabled(true),
      m_IsRenderable(true), m_UseLightProbes(false), m_LightProbeSearchHint(-1), m_SortingLayerID(0),
      m_SortingOrder(0), m_SortingLayerIndex(0)
{
}

Renderer::~Renderer()
{
    // The base's pointer is cleared before the owned block is released, so it is not left pointing
    // at a block that may be gone.
    SetCustomProperties(nullptr);
    if (m_OwnedProperties != nullptr)
        m_OwnedProperties->Release();
    m_OwnedProperties = nullptr;
    SetUpdateQueued(false);
    // Component::Deactivate took the renderer out of the scene; a renderer that never saw it
    // (destroyed while detached) must not leave a node behind either.
    RemoveFromScene();
}

// ---- Class callbacks.

void Renderer::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDRenderer, kOnTransformChanged, &HandleTransformChanged,
                                               kMessageParameterInt);
    Velto::GameObject::RegisterMessageCallback(kClassIDRenderer, kOnLayersChanged, &HandleLayersChanged,
                                               kMessageParameterNone);
    InitializeRendererAnimationBindings();
}

void Renderer::PostInitializeClass()
{
    // Renderers with a subset table but no static batch root are placed by this object's
    // transform; see GetRenderTransform.
    Velto::GameObject* gameObject =
        CreateGameObjectWithComponentsEx("Renderer identity", 0, 13, "Transform", nullptr);
    Transform* transform = gameObject != nullptr
                               ? static_cast<Transform*>(gameObject->FindComponentOfClass(kClassIDTransform))
                               : nullptr;
    s_IdentityTransformID = transform != nullptr ? transform->GetInstanceID() : 0;
}

void Renderer::CleanupClass()
{
    CleanupRendererAnimationBindings();
    s_IdentityTransformID = 0;
    // Whatever is still queued at exit is forgotten.
    while (s_UpdateListHead != nullptr)
        s_UpdateListHead->SetUpdateQueued(false);
    // Unlinking the first entry moves the head on, which is what ends both loops. This list holds
    // entries only while UpdateQueuedRenderers is at work.
    while (s_RunningListHead != nullptr)
        s_RunningListHead->SetUpdateQueued(false);
}

Transform* Renderer::GetIdentityTransform()
{
    return static_cast<Transform*>(ResolveInstanceIDOfClass(s_IdentityTransformID, kClassIDTransform));
}

// ---- Object life.

void Renderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & 1) == 0)
        SetRenderable(m_IsRenderable);
    Velto::GameObject* gameObject = GetGameObject();
    // Depends on the active state alone, so a disabled renderer can be queued as well;
    // UpdateRenderer then finds that it does not belong and leaves it out. A renderer already in
    // the scene is queued too, which refreshes its node with the loaded values.
    SetUpdateQueued(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    RebuildSortingKey();
}

void Renderer::CheckConsistency()
{
    // Loaded data can hold a subset table whose length differs from the material list, and
    // GetSubsetIndex indexes the table without a check.
    Super::CheckConsistency();
    BringSubsetsInStep();
}

void Renderer::ResetFromContext()
{
    Super::ResetFromContext();
    SetMaterialCount(1);
}

void Renderer::MessageMaskChanged(uint32_t mask)
{
    Super::MessageMaskChanged(mask);
    // Only a live node needs telling. A renderer outside the scene passes the flag on in
    // UpdateSceneNode once it has joined.
    if (IsInScene() && s_SceneHooks != nullptr)
        s_SceneHooks->setNodeWantsWillRender(GetSceneHandle(), (mask & kWantsWillRenderObjectMask) != 0);
}

void Renderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    RemoveFromScene();
    // Comes after the removal, which can send the invisible message; a renderer queued again by a
    // handler is then still taken off the list.
    SetUpdateQueued(false);
}

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    // The shadow flags, lightmap index and tiling offset belong to BaseRenderer and are reached
    // through accessors, so they pass through locals and are written back only when reading. The
    // order of the transfers is the order of the data, so fields cannot be moved freely.
    uint8_t castShadows = GetCastShadows() ? 1 : 0;
    uint8_t receiveShadows = GetReceiveShadows() ? 1 : 0;
    bool castShadowsBool = castShadows != 0;
    bool receiveShadowsBool = receiveShadows != 0;
    transfer.Transfer(castShadowsBool, "m_CastShadows");
    transfer.Transfer(receiveShadowsBool, "m_ReceiveShadows");
    uint8_t lightmapIndex = uint8_t(GetLightmapIndexByte());
    transfer.Transfer(lightmapIndex, "m_LightmapIndex", 0x800001);
    Vector4f tilingOffset = GetLightmapTilingOffsetVector();
    transfer.Transfer(tilingOffset, "m_LightmapTilingOffset", 0xA00001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
    if (transfer.IsReading())
    {
        SetCastShadows(castShadowsBool);
        SetReceiveShadows(receiveShadowsBool);
        // The byte as the file holds it: 255 is none.
        SetLightmapIndex(lightmapIndex == 255 ? -1 : int(lightmapIndex));
        const float values[4] = {tilingOffset.x, tilingOffset.y, tilingOffset.z, tilingOffset.w};
        SetLightmapTilingOffsetValues(values);
        // The layer's index is derived from the stored id and is not itself serialized. The
        // sorting key built from it follows in OnLoaded.
        m_SortingLayerIndex = int16_t(SortingLayerOrderFromId(m_SortingLayerID));
    }
}
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

template <class TransferFunction> void Pipeline::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(Pipeline)

// ---- BaseRenderer.

void Renderer::BecameVisible()
{
    BaseRenderer::BecameVisible();
    // Event callbacks run before the message here and after it in BecameInvisible, so a callback
    // hears of the renderer first when it appears and last when it vanishes.
    InvokeEventCallbacks(kRendererBecameVisibleEvent);
    DispatchMessage(kOnBecameVisible);
}

void Renderer::BecameInvisible()
{
    BaseRenderer::BecameInvisible();
    DispatchMessage(kOnBecameInvisible);
    InvokeEventCallbacks(kRendererBecameInvisibleEvent);
}

int Renderer::GetLayer() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

void Renderer::SendWillRenderObject()
{
    DispatchMessage(kOnWillRenderObject);
}

int Renderer::GetSubsetIndex(int materialIndex) const
{
    // An empty table means that material i draws subset i. With the table {4, 7}, material 1 draws
    // subset 7. The index is not checked, so with a table present it must lie within it.
    if (m_SubsetIndices.empty())
        return materialIndex;
    return int(m_SubsetIndices[size_t(materialIndex)]);
}

// There is no geometry at this level to measure; classes that have some, such as MeshRenderer,
// override this.
void Renderer::UpdateLocalAABB() {}

void Renderer::SetWorldMatrixFromTransform(Transform* transform)
{
    m_TransformInfo.invScale = 1.0F;
    if (transform != nullptr)
        m_TransformInfo.transformType = transform->ComputeLocalToWorld(m_TransformInfo.worldMatrix);
    else
    {
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.transformType = 0;
    }
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    if (IsTransformDirty())
        SetWorldMatrixFromTransform(transform);
    if (IsBoundsDirty())
        UpdateLocalAABB();
    // After a transform change the matrix still includes the scale at this point, so the world box
    // is taken before the code below replaces the matrix.
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    if (m_TransformInfo.transformType != 0 && transform != nullptr)
    {
        Matrix4x4f scaleOnly;
        float scale = 1.0F;
        m_TransformInfo.transformType =
            transform->ComputeWorldMatrixAndScale(m_TransformInfo.worldMatrix, scaleOnly, scale);
        m_TransformInfo.invScale = 1.0F / scale;
        if ((m_TransformInfo.transformType & SCALE_NONUNIFORM) != 0)
        {
            // The matrix holds no scale now: the local box takes it.
            UpdateLocalAABB();
            // The local box is fetched afresh above because the kept one may already carry the
            // scale from an earlier call. A half-width of 1 under an x scale of 2 becomes 2;
            // scaling the kept box again would make it 4.
            AABB scaled;
            TransformAABB(m_TransformInfo.localAABB, scaleOnly, scaled);
            m_TransformInfo.localAABB = scaled;
        }
    }
}

// ---- Materials and subsets.

void Renderer::SetMaterialCount(int count)
{
    if (count < 0)
        count = 0;
    if (size_t(count) == m_Materials.size())
        return;
    // Added slots hold empty references and surplus ones are dropped. The subset table has to
    // follow at once, since both are indexed by material.
    m_Materials.resize(size_t(count));
    BringSubsetsInStep();
    MarkBoundsDirty();
}

void Renderer::BringSubsetsInStep()
{
    // An empty table is left empty on purpose: filling it would also switch GetRenderTransform
    // away from the object's own transform. Otherwise added entries number themselves, so {5, 6}
    // grown to four materials becomes {5, 6, 2, 3}.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    MarkBoundsDirty();
}

void Renderer::SetMaterialSlot(const PPtr<Velto::Material>& material, int index)
{
    // No range check: callers size the list with SetMaterialCount first.
    m_Materials[size_t(index)] = material;
}

Velto::Material* Renderer::GetMaterialInstance(int index)
{
    if (index < 0)
        return nullptr;
    Velto::Material* current =
        index < GetMaterialCount() ? static_cast<Velto::Material*>(m_Materials[size_t(index)]) : nullptr;
    // Current may be null here, for an empty slot or an index past the end. The list grows only if
    // a different, non-null material comes back: index 2 on a renderer with one slot then gives
    // three slots, with slot 1 empty.
    Velto::Material* instance = Velto::Material::GetInstantiatedMaterial(current, this, false);
    if (instance != current && instance != nullptr)
    {
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        m_Materials[size_t(index)] = PPtr<Velto::Material>(instance);
    }
    return instance;
}

void Renderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    // The first call writes out the implied numbering before changing one entry: with three
    // materials, setting material 1 to subset 5 gives {0, 5, 2}. From then on the table is not
    // empty, so the renderer is placed by its static batch root or the identity transform. An
    // index out of range changes no entry, but the table is still built.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (materialIndex >= 0 && size_t(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(materialIndex)] = uint32_t(subsetIndex);
    MarkBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with a temporary gives the storage back too, which clear() need not do. With the
    // table empty, the renderer uses its own transform again.
    std::vector<uint32_t>().swap(m_SubsetIndices);
    MarkBoundsDirty();
}

void Renderer::ScriptSetSubsetIndex(int materialIndex, int subsetIndex)
{
    // Grows the list so that the index has a slot, and never shrinks it. A negative index leaves
    // the count alone and is then ignored by SetSubsetIndex.
    SetMaterialCount(std::max(GetMaterialCount(), materialIndex + 1));
    SetSubsetIndex(materialIndex, subsetIndex);
}

void Renderer::ScriptSetSharedMaterial(const PPtr<Velto::Material>& material)
{
    SetMaterialCount(std::max(GetMaterialCount(), 1));
    SetMaterialSlot(material, 0);
}

void Renderer::ScriptSetSharedMaterials(const PPtr<Velto::Material>* materials, int count)
{
    // A null array with a positive count is ignored and the materials stay as they are; a null
    // array with count 0 goes on and empties the list.
    if (materials == nullptr && count > 0)
        return;
    SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
        SetMaterialSlot(materials[i], i);
}

// ---- Scene membership.

bool Renderer::BelongsInScene()
{
    if (!m_Enabled || !m_IsRenderable)
        return false;
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged value makes SetRenderable weigh membership again with the new enabled
    // flag.
    SetRenderable(m_IsRenderable);
}

void Renderer::SetRenderable(bool renderable)
{
    m_IsRenderable = renderable;
    const bool belongs = BelongsInScene();
    if (belongs == IsInScene())
        return;
    if (belongs)
    {
        // Joining waits for the next UpdateQueuedRenderers, whereas leaving takes effect below at
        // once. Until that update runs, IsInScene stays false for a renderer that already belongs.
        SetUpdateQueued(true);
        return;
    }
    RemoveFromScene();
    SetUpdateQueued(false);
    InvokeEventCallbacks(kRendererBecameInvisibleEvent);
}

void Renderer::LinkUpdate(Renderer*& head)
{
    m_UpdatePrevious = nullptr;
    m_UpdateNext = head;
    if (head != nullptr)
        head->m_UpdatePrevious = this;
    head = this;
    // Remembers which list the renderer is on, so that UnlinkUpdate can move the right head. It
    // also serves as the queued mark. The renderer must be on no list when this is called.
    m_UpdateList = &head;
}

void Renderer::UnlinkUpdate()
{
    // Unlinking a renderer that is on no list does nothing, so callers need not check first.
    if (m_UpdateList == nullptr)
        return;
    if (m_UpdatePrevious != nullptr)
        m_UpdatePrevious->m_UpdateNext = m_UpdateNext;
    else
        *m_UpdateList = m_UpdateNext;
    if (m_UpdateNext != nullptr)
        m_UpdateNext->m_UpdatePrevious = m_UpdatePrevious;
    m_UpdatePrevious = m_UpdateNext = nullptr;
    m_UpdateList = nullptr;
}

void Renderer::SetUpdateQueued(bool queued)
{
    if (queued == IsUpdateQueued())
        return;
    if (queued)
        LinkUpdate(s_UpdateListHead);
    else
        UnlinkUpdate();
}

void Renderer::UpdateQueuedRenderers()
{
    // Renderers that queue themselves again (trails, lines) run at the next call, not this one.
    s_RunningListHead = s_UpdateListHead;
    s_UpdateListHead = nullptr;
    // The entries still name the waiting list as theirs. Without this pass, unlinking the first
    // one would change the waiting head, and the running head would never advance.
    for (Renderer* renderer = s_RunningListHead; renderer != nullptr; renderer = renderer->m_UpdateNext)
        renderer->m_UpdateList = &s_RunningListHead;
    while (s_RunningListHead != nullptr)
    {
        // Takes the head anew each round, because an update may run callbacks that unlink or
        // destroy other renderers, and a saved next pointer could then be stale. The entry is
        // unlinked before its update so that it can queue itself again.
        Renderer* renderer = s_RunningListHead;
        renderer->UnlinkUpdate();
        renderer->UpdateRenderer();
    }
}

void Renderer::UpdateRenderer()
{
    // Conditions may have changed since the renderer was queued, so membership is decided again
    // here.
    if (!BelongsInScene())
    {
        RemoveFromScene();
        return;
    }
    if (!IsInScene())
    {
        // With no hooks installed the renderer simply leaves the queue; something must queue it
        // again later for it to join.
        if (s_SceneHooks == nullptr)
            return;
        SetSceneHandle(s_SceneHooks->addRenderer(*this));
        // Refused while a camera's callbacks run (a manual render from a script): the next
        // update tries again.
        if (!IsInScene())
        {
            SetUpdateQueued(true);
            return;
        }
    }
    UpdateSceneNode();
}

void Renderer::UpdateSceneNode()
{
    if (!IsInScene() || s_SceneHooks == nullptr)
        return;
    AABB bounds;
    GetWorldAABB(bounds);
    // Without a LOD group, or without a hook to ask, the node gets index 0 and mask 0.
    int lodIndex = 0;
    uint32_t lodMask = 0;
    if (GetLODGroup() != nullptr && s_SceneHooks->getLODGroupIndexAndMask != nullptr)
        s_SceneHooks->getLODGroupIndexAndMask(*this, lodIndex, lodMask);
    s_SceneHooks->updateNode(GetSceneHandle(), bounds, GetLayer(), WantsWillRenderObject(GetGameObject()),
                             lodIndex, lodMask);
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    // Visibility is read while the handle is still valid. The handle is then dropped before
    // BecameInvisible runs, so handlers find the renderer already out of the scene, and a nested
    // removal returns at the first check.
    const bool wasVisible = IsVisibleInScene();
    if (s_SceneHooks != nullptr)
        s_SceneHooks->removeRenderer(GetSceneHandle());
    SetSceneHandle(-1);
    if (wasVisible)
        BecameInvisible();
}

void Renderer::MarkBoundsDirty()
{
    // The flag only defers the work to the next bounds request. The scene is told as well, because
    // its node holds a copy of the bounds that would otherwise stay old.
    SetBoundsDirty();
    if (IsInScene() && s_SceneHooks != nullptr)
        s_SceneHooks->queueBoundsRefresh(GetSceneHandle());
}

void Renderer::MarkTransformAndBoundsDirty()
{
    SetTransformDirty();
    MarkBoundsDirty();
}

void Renderer::OnTransformChanged(int /*changeMask*/)
{
    // The kind of change is not looked at: a move, a turn or a new scale each dirty both the
    // matrix and the bounds.
    MarkTransformAndBoundsDirty();
}

void Renderer::OnLayersChanged()
{
    if (IsInScene() && s_SceneHooks != nullptr)
        s_SceneHooks->setNodeLayer(GetSceneHandle(), GetLayer());
}

// ---- Transform.

Transform* Renderer::GetRenderTransform() const
{
    // The subset table decides the space the geometry is in. Without one it is the game object's
    // own; with one it is that of the static batch root, or world space through the identity
    // transform if no root is set. The object's own transform then plays no part in drawing.
    if (m_SubsetIndices.empty())
    {
        Velto::GameObject* gameObject = GetGameObject();
        return gameObject != nullptr
                   ? static_cast<Transform*>(gameObject->FindComponentOfClass(kClassIDTransform))
                   : nullptr;
    }
    Transform* root = m_StaticBatchRoot;
    return root != nullptr ? root : GetIdentityTransform();
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    Transform* transform = GetRenderTransform();
    if (transform == nullptr)
        return IdentityMatrix();
    return transform->GetWorldToLocalMatrix();
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    Transform* transform = GetRenderTransform();
    if (transform == nullptr)
        return IdentityMatrix();
    return transform->GetLocalToWorldMatrix();
}

// ---- Lighting.

void Renderer::SetLightmapTilingOffset(const Vector4f& offset)
{
    const float values[4] = {offset.x, offset.y, offset.z, offset.w};
    const float* current = GetLightmapTilingOffset();
    if (current[0] != values[0] || current[1] != values[1] || current[2] != values[2] ||
        current[3] != values[3])
        SetLightmapTilingOffsetValues(values);
}

Vector4f Renderer::GetLightmapTilingOffsetVector() const
{
    const float* current = GetLightmapTilingOffset();
    return Vector4f(current[0], current[1], current[2], current[3]);
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const Vector3f& defaultPosition) const
{
    Transform* anchor = m_LightProbeAnchor;
    return anchor != nullptr ? anchor->GetPosition() : defaultPosition;
}

// ---- Sorting.

void Renderer::RebuildSortingKey()
{
    // The key combines order and layer index, so it has to be rebuilt whenever either changes.
    SetSortingKey(MakeSortingKey(m_SortingOrder, m_SortingLayerIndex));
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    RebuildSortingKey();
}

void Renderer::SetSortingLayerUniqueID(uint32_t uniqueID)
{
    if (uniqueID == m_SortingLayerID)
        return;
    m_SortingLayerID = uniqueID;
    // The id is what gets saved, while the index gives the layer's place in the sorting. They are
    // set together so that the key never mixes an old index with a new id.
    m_SortingLayerIndex = int16_t(SortingLayerOrderFromId(uniqueID));
    RebuildSortingKey();
}

int Renderer::GetSortingLayerUserID() const
{
    // Index 0 is answered directly with user id 0. The leading :: is needed because the member
    // function of the same name hides the global one.
    return m_SortingLayerIndex == 0 ? 0 : int(::GetSortingLayerUserID(m_SortingLayerIndex));
}

void Renderer::SetSortingLayerUserID(int userID)
{
    SetSortingLayerUniqueID(GetSortingLayerIDFromUserID(uint32_t(userID)));
}

core::string Renderer::GetSortingLayerName() const
{
    return m_SortingLayerIndex == 0 ? core::string() : ::GetSortingLayerName(m_SortingLayerIndex);
}

void Renderer::SetSortingLayerName(const core::string& name)
{
    const int index = GetSortingLayerIndexFromName(name);
    // The name is turned into an index, the index into a user id and that into the unique id,
    // which is the form the renderer stores.
    SetSortingLayerUniqueID(GetSortingLayerIDFromUserID(::GetSortingLayerUserID(index)));
}

// ---- Property block.

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    // The copy is finished before the old block is released, so a caller may pass the renderer's
    // own block, as returned by GetOrCreatePropertyBlock.
    MaterialPropertyBlock* copy = new MaterialPropertyBlock();
    AppendBlock(block, *copy);
    if (m_OwnedProperties != nullptr)
        m_OwnedProperties->Release();
    m_OwnedProperties = copy;
    SetCustomProperties(copy);
    UpdatePropertyBlockHash();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const
{
    // Old contents of the output are dropped, so a renderer without a block yields an empty one.
    // The output must not be the renderer's own block, as this would empty the source before it is
    // copied.
    out.Clear();
    if (m_OwnedProperties != nullptr)
        AppendBlock(*m_OwnedProperties, out);
}

void Renderer::ClearPropertyBlock()
{
    SetCustomProperties(nullptr);
    if (m_OwnedProperties != nullptr)
        m_OwnedProperties->Release();
    m_OwnedProperties = nullptr;
    UpdatePropertyBlockHash();
}

MaterialPropertyBlock& Renderer::GetOrCreatePropertyBlock()
{
    // The block is handed out for changes in place, and the hash is not refreshed here, as those
    // changes come after the return. The reference should not be kept across SetPropertyBlock or
    // ClearPropertyBlock, which release the block.
    if (m_OwnedProperties == nullptr)
    {
        m_OwnedProperties = new MaterialPropertyBlock();
        SetCustomProperties(m_OwnedProperties);
    }
    return *m_OwnedProperties;
}

// ---- Bounds of game objects.

namespace
{
Renderer* RenderableRendererOf(Velto::GameObject& gameObject)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.FindComponentOfClass(kClassIDRenderer));
    if (renderer == nullptr || !renderer->IsRenderable() || !gameObject.IsActiveInHierarchy())
        return nullptr;
    return renderer;
}

Transform* TransformOf(Velto::GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.FindComponentOfClass(kClassIDTransform));
}
} // namespace

// The mesh filter's mesh bounds; filled in by the mesh filter's file (null: none).
bool MeshFilterLocalBounds(Velto::GameObject& gameObject, AABB& out);

bool GetGameObjectWorldBounds(Velto::GameObject& gameObject, AABB& out)
{
    // A usable renderer wins, since its box already allows for static batching. Otherwise a local
    // box from the mesh filter, or failing that from the sprite function, is moved to world space
    // with the object's transform.
    if (Renderer* renderer = RenderableRendererOf(gameObject))
    {
        renderer->GetWorldAABB(out);
        return true;
    }
    AABB local;
    const bool found = MeshFilterLocalBounds(gameObject, local) ||
                       (s_SpriteBounds != nullptr && s_SpriteBounds(gameObject, local));
    if (!found)
    {
        out = AABB::zero;
        return false;
    }
    Transform* transform = TransformOf(gameObject);
    const Matrix4x4f matrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : IdentityMatrix();
    TransformAABB(local, matrix, out);
    return true;
}

bool GetGameObjectLocalBounds(Velto::GameObject& gameObject, AABB& out)
{
    if (Renderer* renderer = RenderableRendererOf(gameObject))
    {
        // The cached matrix and box are read directly below, so pending changes have to be worked
        // in first.
        if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
        {
            renderer->UpdateTransformInfo();
            renderer->ClearDirtyFlags();
        }
        Transform* transform = TransformOf(gameObject);
        const Matrix4x4f worldToLocal =
            transform != nullptr ? transform->GetWorldToLocalMatrix() : IdentityMatrix();
        // The cached box goes to world space and from there into the object's own space. This
        // matters when the two spaces differ: a statically batched box lies in the root's space,
        // and under non-uniform scale the box carries the scale itself. With an x scale of 2, a
        // cached half-width of 2 comes back as 1.
        Matrix4x4f matrix = worldToLocal;
        matrix *= renderer->GetTransformInfo().worldMatrix;
        TransformAABB(renderer->GetTransformInfo().localAABB, matrix, out);
        return true;
    }
    if (MeshFilterLocalBounds(gameObject, out))
        return true;
    out = AABB::zero;
    return false;
}

BaseRenderer* ResolveRendererComponent(int instanceID)
{
    Renderer* renderer = static_cast<Renderer*>(ResolveInstanceIDOfClass(instanceID, kClassIDRenderer));
    // The conversion to BaseRenderer happens here, from a typed Renderer pointer, so the compiler
    // can adjust the address for the second base class. Null stays null.
    return renderer;
}
