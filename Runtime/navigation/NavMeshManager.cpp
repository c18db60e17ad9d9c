/*
 * Owns the crowd and the carving, and drives agents, obstacles and off-mesh links from lists they
 * register in. LoadNavMesh binds the crowd to a mesh and tells the registered objects;
 * UnloadNavMesh detaches them before the crowd goes. Update carves first, then reconnects links,
 * then gives agents in the middle of a link its new reference, and only then simulates, so the
 * crowd steps on the finished mesh. Each registered object stores its own list index, with -1
 * meaning unregistered.
 */
#include "Runtime/navigation/NavMeshManager.h"

#include <new>

#include "Runtime/navigation/NavMeshAgent.h"
#include "Runtime/navigation/NavMeshCarving.h"
#include "Runtime/navigation/NavMeshObstacle.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/OffMeshLink.h"
#include "Runtime/navigation/core/OffMeshLinks.h"
#include "Runtime/objects/GameManager.h"

namespace
{
NavMeshManager* s_Manager = nullptr;

// An agent on an off-mesh link, remembered across the links' update.
struct LinkCrossing // 16 bytes
{
    // Index into m_Agents when captured; the list may shrink before it is used, so it is checked
    // again.
    int agent;
    // Slot and stored index outlast a rebuild, while the polygon reference does not: a link
    // polygon at 40 moves to 46 if carving turns 40 ground polygons into 46.
    int tileSlot;
    int storedIndex; // -1 for a runtime link
    uint32_t userId; // 0 for a stored link
};

// Removes in constant time by moving the last entry into the gap, so list order is not kept. An
// item that is not at its claimed index is ignored. The item's index is reset last, because the
// item may itself be the last entry.
template <class T> void SwapRemove(std::vector<T*>& list, T& item)
{
    const int index = item.ManagerIndex();
    if (index < 0 || index >= int(list.size()) || list[size_t(index)] != &item)
        return;
    T* last = list.back();
    list[size_t(index)] = last;
    last->ManagerIndex() = index;
    list.pop_back();
    item.ManagerIndex() = -1;
}

// Avoidance quality 1 to 4: set 0 with fewer or more sectors, rings and refinements.
const uint8_t kQualitySets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
} // namespace

NavMeshManager::NavMeshManager() = default;

NavMeshManager::~NavMeshManager()
{
    // Objects may outlive the manager; with a stale index the Register methods of a new one would
    // turn them away.
    for (NavMeshAgent* agent : m_Agents)
        agent->ManagerIndex() = -1;
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->ManagerIndex() = -1;
    for (OffMeshLink* link : m_Links)
        link->ManagerIndex() = -1;
    DestroyCrowd();
    delete m_Carving;
}

void NavMeshManager::DestroyCrowd()
{
    if (m_Crowd == nullptr)
        return;
    // The crowd was placed in dtAlloc memory, so its destructor is called by hand and the memory
    // goes back through dtFree.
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
    if (m_Carving == nullptr)
        m_Carving = new NavMeshCarving();
    // The agent radius is read from slot 0, so that slot must hold a tile.
    const dtMeshTile* first = mesh != nullptr && mesh->m_TileCount > 0 ? mesh->getTileByIndex(0) : nullptr;
    if (first == nullptr || first->header == nullptr)
    {
        UnloadNavMesh();
        return;
    }
    // An existing crowd is kept and bound to the new mesh; every failure from here on ends in a
    // full unload.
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
    // Set 0 is the template and stays as it is; sets 1 to 4 differ from it only in these three
    // values. Quality 3 becomes set 3 with 7 sectors, 2 rings and depth 3.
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
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->OnNavMeshChanged();
    for (OffMeshLink* link : m_Links)
        link->DropConnection(true);
}

void NavMeshManager::UnloadNavMesh()
{
    // Agents must leave while the crowd still exists. This loop walks the list itself, so
    // RemoveFromCrowd must not change m_Agents.
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->OnNavMeshCleanup();
    for (OffMeshLink* link : m_Links)
        link->DropConnection(false);
    if (m_Crowd != nullptr)
        m_Crowd->release();
    DestroyCrowd();
}

void NavMeshManager::UnloadIfCurrent(const dtNavMesh* mesh)
{
    // Without the null check, a null mesh would match a manager that has no mesh and unload it.
    if (mesh != nullptr && GetNavMesh() == mesh)
        UnloadNavMesh();
}

void NavMeshManager::Update(float deltaTime)
{
    if (m_Crowd == nullptr || m_Crowd->query() == nullptr)
        return;
    // Stays valid across the carving below, which swaps tiles inside the mesh and not the mesh
    // itself.
    const dtNavMesh* mesh = GetNavMesh();
    std::vector<LinkCrossing> crossings;
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const dtPolygonRef ref = m_Agents[i]->GetCurrentOffMeshLinkRef();
        if (ref == 0)
            continue;
        LinkCrossing crossing = {int(i), int(mesh->decodePolyIdTile(ref)),
                                 getStoredOffMeshLinkIndex(mesh, ref), 0};
        // Run-time links are known by user id. If that lookup fails the id is 0, and the crossing
        // is not recorded.
        if (crossing.storedIndex == -1 && dtStatusFailed(getOffMeshLinkUserId(mesh, ref, &crossing.userId)))
            crossing.userId = 0;
        if (crossing.storedIndex != -1 || crossing.userId != 0)
            crossings.push_back(crossing);
    }
    if (m_Carving != nullptr && m_Carving->Update())
    {
        // The rebuilt tiles dropped every run-time link and may have moved the agents' polygons.
        NavMeshSettings* settings = GetNavMeshSettings();
        if (dtNavMesh* tiled = settings != nullptr ? settings->GetTiledMesh() : nullptr)
            resetDynamicData(tiled);
        for (OffMeshLink* link : m_Links)
            link->DropConnection(true);
        const std::vector<NavMeshAgent*> agents = m_Agents;
        for (NavMeshAgent* agent : agents)
            agent->OnNavMeshChanged();
    }
    // A link may leave the list while it rebuilds: walk a copy.
    const std::vector<OffMeshLink*> links = m_Links;
    const bool playing = IsApplicationPlaying();
    for (OffMeshLink* link : links)
    {
        if (playing)
            link->UpdateMovedPositions();
        else
            link->UpdatePositions();
    }
    // Runs after the links have reconnected, since only then do the new references exist. The user
    // id is the instance id of an OffMeshLink; if that object is gone, ref stays 0 and the agent
    // is left as it is.
    for (const LinkCrossing& crossing : crossings)
    {
        dtPolygonRef ref = 0;
        if (crossing.userId != 0)
        {
            OffMeshLink* link = DynamicObjectCast<OffMeshLink>(Object::IDToPointer(int(crossing.userId)));
            if (link != nullptr)
                ref = link->GetConnectionRef();
        }
        if (ref == 0 && crossing.userId == 0 && crossing.storedIndex != -1)
            ref = storedOffMeshLinkRef(mesh, crossing.tileSlot, crossing.storedIndex);
        if (ref != 0 && size_t(crossing.agent) < m_Agents.size())
            m_Agents[size_t(crossing.agent)]->SetCurrentOffMeshLinkRef(ref);
    }
    // With no time passing, carving and links are still brought up to date, but no agent moves.
    if (deltaTime == 0.0F)
        return;
    m_Crowd->crowdUpdate(deltaTime, &m_Profiler);
    // All agents take over their new state before the first transform is moved.
    for (NavMeshAgent* agent : m_Agents)
        agent->UpdateState();
    for (NavMeshAgent* agent : m_Agents)
        agent->UpdateTransform(deltaTime);
}

// A second registration is ignored, which keeps an object from being listed twice. Obstacles and
// links follow the same scheme.
void NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    if (agent.ManagerIndex() != -1)
        return;
    agent.ManagerIndex() = int(m_Agents.size());
    m_Agents.push_back(&agent);
}

void NavMeshManager::UnregisterAgent(NavMeshAgent& agent)
{
    SwapRemove(m_Agents, agent);
}

void NavMeshManager::SetLayerCostForAgents(int layer, float cost)
{
    if (m_Crowd != nullptr)
        m_Crowd->setAreaCostForAll(layer, cost);
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle)
{
    if (obstacle.ManagerIndex() != -1)
        return;
    obstacle.ManagerIndex() = int(m_Obstacles.size());
    m_Obstacles.push_back(&obstacle);
}

void NavMeshManager::UnregisterObstacle(NavMeshObstacle& obstacle)
{
    SwapRemove(m_Obstacles, obstacle);
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link)
{
    if (link.ManagerIndex() != -1)
        return;
    link.ManagerIndex() = int(m_Links.size());
    m_Links.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(OffMeshLink& link)
{
    SwapRemove(m_Links, link);
}

NavMeshManager* GetNavMeshManager()
{
    return s_Manager;
}

// A repeated call keeps the existing manager; a failed allocation leaves it null, so users of
// GetNavMeshManager must check.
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
    // The pointer is cleared only after the destructor, so code that runs during it can still
    // reach the manager.
    s_Manager->~NavMeshManager();
    dtFree(s_Manager);
    s_Manager = nullptr;
}
