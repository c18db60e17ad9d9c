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

class BaseRenderer;
class LODGroup;
struct CullingParameters;

enum
{
    kMaximumLODLevels = 8,
};

struct LOD
{
    float screenRelativeHeight = 0.0F;
    std::vector<int> renderers; // instance ids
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
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    DynamicArray<LODGroupRecord> m_Records;
    float m_LODBias;
    int m_MaximumLODLevel;
};

LODGroupManager* GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();

// The group: its data, its registration with the manager and the renderers it claimed. The group
// transform is given as its local-to-world matrix.
class LODGroup
{
public:
    explicit LODGroup(const char* name = "LODGroup");
    // Unregisters, so neither the record nor a renderer keeps a pointer to a freed group.
    ~LODGroup();
    LODGroup(const LODGroup&) = delete;
    LODGroup& operator=(const LODGroup&) = delete;

    void Reset();
    void CheckConsistency();
    // OnLoaded of an active group: re-registers it.
    void Register();
    void Unregister();
    void SyncLODGroupManager();

    void SetLocalReferencePoint(const Vector3f& point);
    void SetSize(float size);
    void SetLODs(const std::vector<LOD>& lods);
    void SetScreenRelativeTransitionHeight(float height);
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void ForceLOD(int index);
    // "OnTransformChanged": bit 8 of the mask is a scale change.
    void SetLocalToWorld(const Matrix4x4f& matrix, int changeMask = 0x100);

    int GetLODCount() const { return int(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }
    float GetSize() const { return m_Size; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    int GetLODGroupIndex() const { return m_ManagerIndex; }
    // Also writes the index into the scene node of every cached renderer.
    void SetLODGroupIndex(int index);
    const char* GetName() const { return m_Name.c_str(); }
    void GetLODGroupIndexAndMask(const BaseRenderer& renderer, int& index, uint32_t& mask) const;
    void RemoveFromCachedRenderers(BaseRenderer* renderer);
    int GetCachedRendererCount() const { return int(m_CachedRenderers.size()); }

    Vector3f GetWorldReferencePoint() const;
    float GetWorldSpaceScale() const;

private:
    void RegisterCachedRenderers();
    void ClearCachedRenderers();

    std::string m_Name;
    Vector3f m_LocalReferencePoint;
    float m_Size;
    std::vector<LOD> m_LODs;
    int m_ManagerIndex; // -1 not registered, 0 registered while disabled, else the record
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    std::vector<BaseRenderer*> m_CachedRenderers;
    Matrix4x4f m_LocalToWorld;
};
