#pragma once
// Levels of detail: LODGroup lists up to 8 levels, each with the renderers that draw it and the
// smallest screen-relative height it is used at; the manager keeps one flat record per enabled
// group and gives every camera one mask byte and one fade value per record. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/SerializeMacros.h"

class BaseRenderer;
class LODGroup;
struct CullingParameters;

enum
{
    kMaximumLODLevels = 8,
};

// One renderer reference of a level as files hold it.
struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    float screenRelativeHeight = 0.0F;
    std::vector<int> renderers; // instance ids

    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        std::vector<LODRenderer> references;
        if (!transfer.IsReading())
            for (int id : renderers)
                references.push_back(LODRenderer{PPtr<Renderer>::FromInstanceID(id)});
        transfer.Transfer(references, "renderers");
        if (transfer.IsReading() || transfer.IsReadingPPtr())
        {
            renderers.clear();
            for (const LODRenderer& reference : references)
                renderers.push_back(reference.renderer.GetInstanceID());
        }
    }
};

struct LODGroupRecord
{
    Vector3f worldReferencePoint{0.0F, 0.0F, 0.0F};
    float maxDistanceSqr = 0.0F;
    float distances[kMaximumLODLevels] = {};
    int lodCount = 0;
    float fadeDistance = 0.0F;
    LODGroup* group = nullptr;
    uint32_t forceLODMask = 0;
};

class LODGroupManager
{
public:
    LODGroupManager();

    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint,
                                  float worldSize);
    void RemoveLODGroup(LODGroup& group);
    // Both outputs hold GetRecordCount() entries.
    void CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, float* fades) const;

    int GetRecordCount() const { return int(m_Records.Size()); }
    LODGroupRecord& GetRecord(int index) { return m_Records[uint32_t(index)]; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }
    float GetLODBias() const { return m_LODBias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }

private:
    DynamicArray<LODGroupRecord> m_Records;
    float m_LODBias;
    int m_MaximumLODLevel;
};

LODGroupManager* GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();

// LODGroup (205): the group's data, its registration with the manager and the renderers it
// claimed. The group transform is its game object's; without one it is the identity.
class LODGroup : public Velto::Component
{
    DECLARE_OBJECT_CLASS(LODGroup, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    LODGroup(int memLabel, int creationMode);
    // Unregisters, so neither the record nor a renderer keeps a pointer to a freed group.
    ~LODGroup() override;

    // Creates the LOD manager and listens for transform changes; clean-up destroys the manager.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void ResetFromContext() override;
    void CheckConsistency() override;
    // Registers an active group, unregisters an inactive one.
    void OnLoaded(int loadMode) override;
    void Deactivate(int operation) override;
    void Register();
    void Unregister();
    void SyncLODGroupManager();

    void SetLocalReferencePoint(const Vector3f& point);
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetSize(float size);
    void SetLODs(const std::vector<LOD>& lods);
    void SetScreenRelativeTransitionHeight(float height);
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void ForceLOD(int index);
    // Fits the reference point and size around the claimed levels' renderers.
    void RecalculateBounds();
    // "OnTransformChanged": the transform's scale bit (8) refills the record, any other change
    // moves only its reference point.
    void SetLocalToWorld(const Matrix4x4f& matrix, int changeMask = 8);
    void OnTransformChanged(int changeMask);

    int GetLODCount() const { return int(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }
    float GetSize() const { return m_Size; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    int GetLODGroupIndex() const { return m_ManagerIndex; }
    // Also writes the index into the scene node of every cached renderer.
    void SetLODGroupIndex(int index);
    void GetLODGroupIndexAndMask(const BaseRenderer& renderer, int& index, uint32_t& mask) const;
    void RemoveFromCachedRenderers(BaseRenderer* renderer);
    int GetCachedRendererCount() const { return int(m_CachedRenderers.size()); }

    Vector3f GetWorldReferencePoint() const;
    float GetWorldSpaceScale() const;

private:
    void RegisterCachedRenderers();
    void ClearCachedRenderers();

    void UpdateLocalToWorld();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    std::vector<LOD> m_LODs;
    int m_ManagerIndex; // -1 not registered, 0 registered while disabled, else the record
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    std::vector<BaseRenderer*> m_CachedRenderers;
    Matrix4x4f m_LocalToWorld;
};

template <class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
}
