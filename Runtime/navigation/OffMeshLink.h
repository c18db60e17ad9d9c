#pragma once
// OffMeshLink: joins two points of the navigation mesh that the mesh itself does not. A baked
// link controls a connection stored in the mesh (activation, cost, owner); a dynamic link adds
// its own connection between two Transforms and rebuilds it when the link or its ends change.
#include "Runtime/navigation/core/NavMeshTypes.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"

class Transform;

class OffMeshLink : public Behaviour
{
    DECLARE_OBJECT_CLASS(OffMeshLink, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    OffMeshLink(int memLabel, int creationMode);
    ~OffMeshLink() override;

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void ResetFromContext() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    dtPolygonRef GetConnectionRef() const { return m_DtPolyRef != 0 ? m_DtPolyRef : m_ConnectionRef; }
    void UpdatePositions();
    void UpdateMovedPositions();
    dtPolygonRef AddConnection();
    void RemoveConnection(bool unregister);
    bool EndPointsMoved() const;
    // After a mesh change or unload: the connection went with the old mesh data.
    void DropConnection(bool rebuild);

    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool activated);
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost);
    unsigned GetNavMeshLayer() const { return m_NavMeshLayer; }
    void SetNavMeshLayer(unsigned layer);
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool on) { m_BiDirectional = on; }
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool on) { m_AutoUpdatePositions = on; }
    Transform* GetStartTransform() const;
    void SetStartTransform(Transform* start);
    Transform* GetEndTransform() const;
    void SetEndTransform(Transform* end);
    bool GetOccupied() const;
    int& ManagerIndex() { return m_ManagerIndex; }

private:
    void Register();

    unsigned m_NavMeshLayer = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    dtPolygonRef m_DtPolyRef = 0;
    float m_CostOverride = -1.0F;
    bool m_BiDirectional = true;
    bool m_Activated = true;
    bool m_AutoUpdatePositions = false;

    uint8_t m_NeedsUpdate = 0;
    dtPolygonRef m_ConnectionRef = 0;
    int m_ManagerIndex = -1;
};
