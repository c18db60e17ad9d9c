#pragma once
// NavMeshSettings: the scene's reference to its NavMesh asset. On load it hands the asset's live
// mesh to the navigation manager, which it creates and destroys with its class.
#include "Runtime/navigation/NavMeshAsset.h"
#include "Runtime/objects/GameManager.h"

class NavMeshSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    NavMeshSettings(int memLabel, int creationMode);
    ~NavMeshSettings() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void Reset() override {}

    NavMesh* GetNavMesh() const { return m_NavMesh; }
    void SetNavMesh(NavMesh* navMesh) { m_NavMesh = navMesh; }
    dtNavMesh* GetTiledMesh() const;

    // Off-mesh link changes on the current mesh; false when there is none.
    bool SetOffMeshConnectionUserID(dtPolygonRef ref, int instanceID);
    bool SetOffMeshConnectionCostModifier(dtPolygonRef ref, float cost);
    bool SetOffMeshConnectionActivated(dtPolygonRef ref, bool activated);

private:
    PPtr<NavMesh> m_NavMesh;
};

NavMeshSettings* GetNavMeshSettings();
