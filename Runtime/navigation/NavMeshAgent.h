#pragma once
// NavMeshAgent: moves its game object over the navigation mesh. While enabled on an active object
// it holds one slot of the crowd, pushes its settings into it as crowd parameters, and every
// frame writes the crowd's result back into its Transform (position over the base offset and a
// yaw limited by the angular speed). Operations that need the crowd log an error naming
// themselves when the agent is not placed on a mesh.
#include "Runtime/core/math/Vector3.h"
#include "Runtime/navigation/NavMeshPaths.h"
#include "Runtime/objects/Behaviour.h"

class Transform;
class dtCrowdSimulation;
struct dtSimAgentParams;

// The link an agent crosses or will cross; all zero for none.
struct OffMeshLinkData // 40 bytes
{
    int32_t valid;
    int32_t activated;
    int32_t instanceID; // the link's OffMeshLink component, 0 for a baked link without one
    int32_t linkType;
    Vector3f start;
    Vector3f end;
};

class NavMeshAgent : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kWithinStoppingDistance = 4,
        kStopped = 8,
        kStoppedFrozen = 16,
        kDestinationRequested = 32,
    };
    static const dtPolygonRef kNoPolygon = 0xffffffffu;

    NavMeshAgent(int memLabel, int creationMode);
    ~NavMeshAgent() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetFromContext() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void AddToCrowd();
    void RemoveFromCrowd();
    void OnNavMeshChanged();
    void OnTransformChanged(int mask);
    void UpdateState();
    void UpdateTransform(float dt);
    void UpdateActiveAgentParameters();
    void FillAgentParameters(dtSimAgentParams& params) const;
    bool InCrowd() const { return m_CrowdHandle != -1; }
    int GetCrowdHandle() const { return m_CrowdHandle; }
    int& ManagerIndex() { return m_ManagerIndex; }
    dtPolygonRef GetCurrentOffMeshLinkRef() const;
    void SetCurrentOffMeshLinkRef(dtPolygonRef ref);

    // Path operations.
    bool SetDestination(const Vector3f& target);
    Vector3f GetDestination() const;
    float GetRemainingDistance() const;
    bool HasPath() const;
    bool PathPending() const;
    bool IsPathStale() const;
    int GetPathStatus() const;
    bool IsOnOffMeshLink() const;
    Vector3f GetPathEndPosition() const;
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetDesiredVelocity() const;
    Vector3f GetNextPosition() const;
    // Moves the simulated position along the mesh; nothing while the agent is not placed.
    void SetNextPosition(const Vector3f& position);
    Vector3f GetSteeringTarget() const;
    bool CalculatePath(const Vector3f& target, NavMeshPath& path) const;
    bool SetPath(const NavMeshPath& path);
    void ResetPath();
    void CopyPathTo(NavMeshPath& path) const;
    bool FindClosestEdge(NavMeshHit& hit) const;
    bool Raycast(const Vector3f& target, NavMeshHit& hit) const;
    // The first point within maxDistance along the path where the mask's layers end.
    bool SamplePathPosition(uint32_t mask, float maxDistance, NavMeshHit& hit) const;
    OffMeshLinkData GetCurrentOffMeshLinkData() const;
    OffMeshLinkData GetNextOffMeshLinkData() const;
    void ActivateCurrentOffMeshLink(bool activated);
    bool Warp(const Vector3f& position);
    void Move(const Vector3f& offset);
    void Stop(bool stopUpdates);
    void Resume();
    void CompleteOffMeshLink();
    void SetLayerCost(int layer, float cost);
    float GetLayerCost(int layer) const;

    // Properties.
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float angularSpeed);
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int priority);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int type);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool on);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool on);
    bool GetAutoRepath() const { return m_AutoRepath; }
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    void SetAutoRepath(bool on) { m_AutoRepath = on; }
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset);
    bool GetUpdatePosition() const { return (m_Flags & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool on);
    bool GetUpdateRotation() const { return (m_Flags & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool on);
    uint8_t GetFlags() const { return m_Flags; }

private:
    bool CheckInCrowd(const char* operation) const;
    // False, with an error naming the operation, when a value from outside is not finite.
    bool CheckFinite(const char* operation, const Vector3f& value) const;
    // The scene's mesh for a query from the agent; null (logged when not placed) when there is none.
    const NavMesh* QueryMesh(const char* operation) const;
    dtCrowdSimulation* Crowd() const;
    Transform* GetTransformOrNull() const;
    Vector3f GroundPoint() const;   // the Transform's world point of local (0, -baseOffset, 0)
    void PlaceOnAgent(bool notify); // the Transform over the crowd agent's position
    void UpdateRotation(float dt);
    void SetFlag(uint8_t bit, bool on) { m_Flags = uint8_t(on ? (m_Flags | bit) : (m_Flags & ~bit)); }

    float m_Radius;
    float m_Speed;
    float m_Acceleration;
    int m_AvoidancePriority;
    float m_AngularSpeed;
    float m_StoppingDistance;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    float m_Height;
    float m_BaseOffset;
    uint32_t m_WalkableMask;
    int m_ObstacleAvoidanceType;

    Vector3f m_Destination;
    Vector3f m_RequestedDestination;
    float m_CachedYaw;
    int m_CrowdHandle = -1;
    int m_RememberedLink = 0;
    int m_ManagerIndex = -1;
    dtPolygonRef m_TargetPolygon = kNoPolygon;
    uint8_t m_Flags = 0;
    // Set while the agent writes its own Transform: its change notice is not for the agent.
    bool m_WritingTransform = false;
};
