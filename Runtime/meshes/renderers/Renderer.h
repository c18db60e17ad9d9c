#pragma once
// Renderer (25): the component base of everything that draws in the scene. It owns the materials
// and static-batch subsets, the lightmap and shadow settings, the sorting layer and order, a
// private property block, membership in the renderer scene (joined lazily through the renderer
// update list) and the became-visible / became-invisible messages. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/meshes/renderers/RendererSceneHooks.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/PPtr.h"

class Transform;

// Events raised on the renderer object (Object::InvokeEventCallbacks).
enum RendererVisibilityEvent
{
    kRendererBecameVisibleEvent = 0,
    kRendererBecameInvisibleEvent = 1,
};

// One draw of a batch run, built by the render loop's batcher.
struct BatchInstanceData
{
    Matrix4x4f xform;
    class Renderer* renderer;
    int subsetIndex;
    int xformType;
};

class Renderer : public Velto::Component, public BaseRenderer
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Renderer, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(int rendererType, int memLabel, int creationMode);
    ~Renderer() override;

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetFromContext() override;
    void MessageMaskChanged(uint32_t mask) override;
    void Deactivate(int operation) override;

    // ---- BaseRenderer.
    void BecameVisible() override;
    void BecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Velto::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetSubsetIndex(int materialIndex) const override;
    void SendWillRenderObject() override;
    const char* GetRendererName() const override { return GetName(); }
    int GetRendererInstanceID() const override { return GetInstanceID(); }
    Renderer* GetRendererComponent() override { return this; }
    const Renderer* GetRendererComponent() const override { return this; }

    // Subclasses fill m_TransformInfo.localAABB.
    virtual void UpdateLocalAABB();

    // ---- Materials and subsets.
    // New entries are null; subsets follow (see SetSubsetIndex). An equal count changes nothing.
    void SetMaterialCount(int count);
    // Into an existing entry: no growth, no check.
    void SetMaterialSlot(const PPtr<Velto::Material>& material, int index);
    const std::vector<PPtr<Velto::Material>>& GetMaterials() const { return m_Materials; }
    // The renderer's own copy of the material at index, growing the list to hold it.
    Velto::Material* GetMaterialInstance(int index);
    // A list as long as the materials (entry i = i) is made first when there is none.
    virtual void SetSubsetIndex(int materialIndex, int subsetIndex);
    void ClearSubsetIndices();
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    const PPtr<Transform>& GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(const PPtr<Transform>& root) { m_StaticBatchRoot = root; }

    // ---- Scene membership.
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsRenderable() const { return m_IsRenderable; }
    void SetRenderable(bool renderable);
    bool IsInScene() const { return GetSceneHandle() != -1; }
    bool IsUpdateQueued() const { return m_UpdateList != nullptr; }
    void SetUpdateQueued(bool queued);
    // Once per frame: takes every renderer off the update list, most recently queued first, and
    // runs its UpdateRenderer.
    static void UpdateQueuedRenderers();
    // Joins or leaves the scene and refreshes the node.
    virtual void UpdateRenderer();
    void MarkBoundsDirty();
    void RemoveFromScene();
    void UpdateSceneNode();
    bool IsVisible() const { return IsVisibleInScene(); }
    // Transform and layer messages.
    void OnTransformChanged(int changeMask);
    void OnLayersChanged();

    // ---- Transform.
    // The game object's transform; for a statically batched renderer its batch root, else the
    // shared identity transform.
    Transform* GetRenderTransform() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    static Transform* GetIdentityTransform();

    // ---- Lighting.
    void SetLightmapTilingOffset(const Vector4f& offset);
    Vector4f GetLightmapTilingOffsetVector() const;
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    const PPtr<Transform>& GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(const PPtr<Transform>& anchor) { m_LightProbeAnchor = anchor; }
    Vector3f GetLightProbeInterpolationPosition(const Vector3f& defaultPosition) const;
    int& GetLightProbeSearchHint() { return m_LightProbeSearchHint; }

    // ---- Sorting.
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerUniqueID(uint32_t uniqueID);
    int GetSortingLayerUserID() const;
    void SetSortingLayerUserID(int userID);
    core::string GetSortingLayerName() const;
    void SetSortingLayerName(const core::string& name);
    int GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int GetSortingLayerIndex() const { return m_SortingLayerIndex; }

    // ---- Property block.
    // Replaces the owned block by a copy of block and rehashes.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Copies the owned block into out, or empties out when there is none.
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void ClearPropertyBlock();
    // Created empty on first use; callers that write into it rehash (UpdatePropertyBlockHash).
    MaterialPropertyBlock& GetOrCreatePropertyBlock();

    // ---- What the script methods do beyond the operations above.
    // "SetSubsetIndex": grows the materials to index + 1 first.
    void ScriptSetSubsetIndex(int materialIndex, int subsetIndex);
    // "set_material", "set_sharedMaterial": at least one slot, then slot 0.
    void ScriptSetSharedMaterial(const PPtr<Velto::Material>& material);
    // "set_sharedMaterials", "set_materials".
    void ScriptSetSharedMaterials(const PPtr<Velto::Material>* materials, int count);

protected:
    // The world matrix and its type from the transform (identity and 0 without one), no inverse
    // scale.
    void SetWorldMatrixFromTransform(Transform* transform);
    // Sets the transform-dirty flag and queues a bounds refresh.
    void MarkTransformAndBoundsDirty();
    bool BelongsInScene();

private:
    void BringSubsetsInStep();
    void RebuildSortingKey();

    void LinkUpdate(Renderer*& head);
    void UnlinkUpdate();

    Renderer* m_UpdatePrevious;
    Renderer* m_UpdateNext;
    Renderer** m_UpdateList; // the head of the list the renderer is in, null when in none
    std::vector<PPtr<Velto::Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    MaterialPropertyBlock* m_OwnedProperties;
    bool m_Enabled;
    bool m_IsRenderable;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LightProbeSearchHint;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayerIndex;
};

// Pipeline (17): an empty component kept for files that name it.
class Pipeline : public Velto::Component
{
    DECLARE_OBJECT_CLASS(Pipeline, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Pipeline(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~Pipeline() override {}
};

// The bounds of a game object from its renderer, else its mesh filter's mesh, else its sprite
// renderer's sprite; false and a zero box without any.
bool GetGameObjectWorldBounds(Velto::GameObject& gameObject, AABB& out);
bool GetGameObjectLocalBounds(Velto::GameObject& gameObject, AABB& out);

// The sprite bounds that GetGameObjectWorldBounds falls back to; the sprite library installs it
// (false: no sprite renderer or no sprite).
typedef bool (*SpriteBoundsFunction)(Velto::GameObject& gameObject, AABB& localBounds);
void SetSpriteBoundsFunction(SpriteBoundsFunction function);

// Instance id -> renderer (null when the id names no loaded Renderer).
BaseRenderer* ResolveRendererComponent(int instanceID);
