#include "Runtime/navigation/NavMeshManager.h"

#include <new>

#include "Runtime/navigation/NavMeshAgent.h"

namespace
{
NavMeshManager* s_Manager = nullptr;

// Avoidance quality 1 to 4: set 0 with fewer or more sectors, rings and refinements.
const uint8_t kQualitySets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
} // namespace

NavMeshManager::NavMeshManager() = default;

NavMeshManager::~NavMeshManager()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->ManagerIndex() = -1;
    DestroyCrowd();
}

void NavMeshManager::DestroyCrowd()
{
    if (m_Crowd == nullptr)
        return;
    m_Crowd->~dtCrowdSimulation();
    dtFree(m_Crowd);
    m_Crowd = nullptr;
}

const dtNavMesh* NavMeshManager::GetNavMesh() const
{
    const dtNavMeshQuery* query = GetNavMeshQuery();
    return query != nullptr ? query->mesh() : nullptr;
}

void NavMeshManager::LoadNavMesh(const dtNavMesh* mesh, dtHeightQuery* heightQuery)
{
    const dtMeshTile* first = mesh != nullptr && mesh->m_TileCount > 0 ? mesh->getTileByIndex(0) : nullptr;
    if (first == nullptr || first->header == nullptr)
    {
        UnloadNavMesh();
        return;
    }
    if (m_Crowd == nullptr)
    {
        void* memory = dtAlloc(sizeof(dtCrowdSimulation));
        m_Crowd = memory != nullptr ? new (memory) dtCrowdSimulation() : nullptr;
        if (m_Crowd == nullptr || !m_Crowd->crowdInit(4, 100))
        {
            UnloadNavMesh();
            return;
        }
    }
    if (!m_Crowd->crowdBindMesh(mesh, first->header->walkableRadius * 10.0F))
    {
        UnloadNavMesh();
        return;
    }
    m_Crowd->crowdSetHeightQuery(heightQuery);
    const dtAvoidanceParams base = *m_Crowd->avoidanceParams(0);
    for (int i = 0; i < 4; ++i)
    {
        dtAvoidanceParams params = base;
        params.sectorCount = kQualitySets[i][0];
        params.ringCount = kQualitySets[i][1];
        params.refineDepth = kQualitySets[i][2];
        m_Crowd->setAvoidanceParams(i + 1, params);
    }
    // An agent may leave the list while it re-enters the crowd: walk a copy.
    const std::vector<NavMeshAgent*> agents = m_Agents;
    for (NavMeshAgent* agent : agents)
        agent->OnNavMeshChanged();
}

void NavMeshManager::UnloadNavMesh()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    if (m_Crowd != nullptr)
        m_Crowd->release();
    DestroyCrowd();
}

void NavMeshManager::UnloadIfCurrent(const dtNavMesh* mesh)
{
    if (mesh != nullptr && GetNavMesh() == mesh)
        UnloadNavMesh();
}

void NavMeshManager::Update(float deltaTime)
{
    if (m_Crowd == nullptr || m_Crowd->query() == nullptr)
        return;
    if (deltaTime == 0.0F)
        return;
    m_Crowd->crowdUpdate(deltaTime, &m_Profiler);
    for (NavMeshAgent* agent : m_Agents)
        agent->UpdateState();
    for (NavMeshAgent* agent : m_Agents)
        agent->UpdateTransform(deltaTime);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    if (agent.ManagerIndex() != -1)
        return;
    agent.ManagerIndex() = int(m_Agents.size());
    m_Agents.push_back(&agent);
}

void NavMeshManager::UnregisterAgent(NavMeshAgent& agent)
{
    const int index = agent.ManagerIndex();
    if (index < 0 || index >= int(m_Agents.size()) || m_Agents[size_t(index)] != &agent)
        return;
    NavMeshAgent* last = m_Agents.back();
    m_Agents[size_t(index)] = last;
    last->ManagerIndex() = index;
    m_Agents.pop_back();
    agent.ManagerIndex() = -1;
}

void NavMeshManager::SetLayerCostForAgents(int layer, float cost)
{
    if (m_Crowd != nullptr)
        m_Crowd->setAreaCostForAll(layer, cost);
}

NavMeshManager* GetNavMeshManager()
{
    return s_Manager;
}

void CreateNavMeshManager()
{
    if (s_Manager != nullptr)
        return;
    void* memory = dtAlloc(sizeof(NavMeshManager));
    s_Manager = memory != nullptr ? new (memory) NavMeshManager() : nullptr;
}

void DestroyNavMeshManager()
{
    if (s_Manager == nullptr)
        return;
    s_Manager->~NavMeshManager();
    dtFree(s_Manager);
    s_Manager = nullptr;
}
