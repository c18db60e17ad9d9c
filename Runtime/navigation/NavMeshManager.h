#pragma once
// The navigation manager: owns the crowd built on the scene's mesh and steps it once a frame,
// just before the scripts' Update. It lives from the class initialisation of NavMeshSettings to
// its clean-up; the scene's NavMeshSettings hands it the mesh to use.
#include <vector>

#include "Runtime/navigation/crowd/CrowdSimulation.h"

class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;

class NavMeshManager
{
public:
    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Builds the crowd on a mesh with at least one tile and a header in slot 0; anything else
    // (null included) unloads.
    void LoadNavMesh(const dtNavMesh* mesh, dtHeightQuery* heightQuery);
    void UnloadNavMesh();
    void UnloadIfCurrent(const dtNavMesh* mesh);
    // Updates the off-mesh links, then steps the crowd; nothing moves while the frame's delta time
    // is 0. Agents crossing a link keep it when the link was rebuilt under a new reference.
    void Update(float deltaTime);
    void SetLayerCostForAgents(int layer, float cost);

    // Registration keeps each agent's manager index; removal moves the last agent into the hole.
    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(NavMeshAgent& agent);
    const std::vector<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    void RegisterObstacle(NavMeshObstacle& obstacle);
    void UnregisterObstacle(NavMeshObstacle& obstacle);
    void RegisterOffMeshLink(OffMeshLink& link);
    void UnregisterOffMeshLink(OffMeshLink& link);

    dtCrowdSimulation* GetCrowd() const { return m_Crowd; }
    // Made at the first mesh hand-over; lives as long as the manager.
    NavMeshCarving* GetCarving() const { return m_Carving; }
    dtNavMeshQuery* GetNavMeshQuery() const { return m_Crowd != nullptr ? m_Crowd->query() : nullptr; }
    const dtNavMesh* GetNavMesh() const;

private:
    void DestroyCrowd();

    std::vector<NavMeshAgent*> m_Agents;
    std::vector<NavMeshObstacle*> m_Obstacles;
    std::vector<OffMeshLink*> m_Links;
    dtCrowdSimulation* m_Crowd = nullptr;
    NavMeshCarving* m_Carving = nullptr;
    dtContext m_Profiler;
};

NavMeshManager* GetNavMeshManager();
void CreateNavMeshManager();
void DestroyNavMeshManager();
