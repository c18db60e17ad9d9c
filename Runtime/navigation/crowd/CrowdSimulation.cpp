/*
 * Owns the pools of agents, obstacles and move requests, and runs the update that moves the
 * agents. Callers bind a mesh, add agents and give them a target or a finished path; crowdUpdate
 * then serves the path requests, rebuilds the proximity grid, splits the active agents into slices
 * and runs the phases in a fixed order. Agents, filters, link records and snapshots share one slot
 * index, which stays the same when the pools grow, though pointers into them do not. Free agent
 * slots form a list through neighbourCount. Calls that change an agent from outside set
 * remainingDistance to -1 where the cached value no longer holds.
 */
#include "Runtime/navigation/crowd/CrowdSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/navigation/crowd/CrowdMath.h"

namespace
{
// Moves the first `count` records into a new array of `capacity` default records.
template <class T> T* grownArray(T* old, int count, int capacity)
{
    T* array = static_cast<T*>(dtAlloc(sizeof(T) * size_t(capacity)));
    if (array == nullptr)
        return nullptr;
    // The old records are moved from but still constructed, so the caller has to pass the old
    // array to destroyArray afterwards.
    for (int i = 0; i < count; ++i)
        new (&array[i]) T(std::move(old[i]));
    for (int i = count; i < capacity; ++i)
        new (&array[i]) T();
    return array;
}

template <class T> void destroyArray(T*& array, int count)
{
    if (array == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        array[i].~T();
    // Destructors run first because dtFree releases only the memory. The pointer is then cleared,
    // so a second call does nothing.
    dtFree(array);
    array = nullptr;
}

// For records that may be copied as bytes. Entries past `count` start as zero, which the callers
// rely on: a link record with ref 0 is not on a link, and an obstacle flag of 0 is a free slot.
template <class T> T* grownPlain(T* old, int count, int capacity)
{
    T* array = static_cast<T*>(dtAlloc(sizeof(T) * size_t(capacity)));
    if (array == nullptr)
        return nullptr;
    if (count > 0)
        std::memcpy(static_cast<void*>(array), old, sizeof(T) * size_t(count));
    std::memset(static_cast<void*>(array + count), 0, sizeof(T) * size_t(capacity - count));
    return array;
}
} // namespace

dtCrowdSimulation::dtCrowdSimulation() = default;

dtCrowdSimulation::~dtCrowdSimulation()
{
    release();
}

// Returns the crowd to its empty state. Pointers and counts are cleared together, so it can run on
// a crowd that was never initialised and again from the destructor.
void dtCrowdSimulation::release()
{
    // The snapshots are owned one by one, so they go before the table that holds their pointers,
    // and before m_Capacity is cleared.
    for (int i = 0; m_Snapshots != nullptr && i < m_Capacity; ++i)
        destroySearchTreeSnapshot(m_Snapshots[i]);
    dtFree(m_Snapshots);
    m_Snapshots = nullptr;
    destroyArray(m_Agents, m_Capacity);
    destroyArray(m_Filters, m_Capacity);
    dtFree(m_Links);
    m_Links = nullptr;
    dtFree(m_Requests);
    m_Requests = nullptr;
    dtFree(m_ActiveAgents);
    m_ActiveAgents = nullptr;
    dtFree(m_SteerPositions);
    m_SteerPositions = nullptr;
    dtFree(m_OccupiedLinks);
    m_OccupiedLinks = nullptr;
    dtFree(m_Obstacles);
    m_Obstacles = nullptr;
    dtFree(m_ObstacleUsed);
    m_ObstacleUsed = nullptr;
    dtFree(m_ActiveObstacles);
    m_ActiveObstacles = nullptr;
    dtFree(m_PathResult);
    m_PathResult = nullptr;
    m_PathQueue.release();
    destroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    for (dtNavMeshQuery*& worker : m_WorkerQueries)
    {
        destroyNavMeshQuery(worker);
        worker = nullptr;
    }
    m_Mesh = nullptr;
    m_Capacity = 0;
    m_FreeHead = 0;
    m_ObstacleCapacity = 0;
    m_ObstacleCount = 0;
    m_ActiveCount = 0;
    m_ActiveObstacleCount = 0;
    m_OccupiedCapacity = 0;
    m_OccupiedCount = 0;
    m_RequestCount = 0;
}

// Starts from an empty crowd on each call, so earlier agents and the bound mesh are gone and
// crowdBindMesh has to follow. A capacity of 0 is accepted; the pools then grow on the first add.
bool dtCrowdSimulation::crowdInit(int capacity, int pathBudget)
{
    release();
    m_PathBudget = pathBudget;
    for (dtAvoidanceParams& params : m_AvoidanceParams)
        params = dtAvoidanceParams();
    m_PathResult = static_cast<dtPolygonRef*>(dtAlloc(sizeof(dtPolygonRef) * MaxPathResult));
    if (m_PathResult == nullptr)
        return false;
    if (capacity > 0 && (!growAgents(capacity) || !growObstacles(capacity)))
        return false;
    return true;
}

// Enlarges the arrays that are indexed by slot or bounded by the number of agents. Slots keep
// their index, but the arrays move, so pointers and references to agents, filters or link records
// taken earlier are no longer good.
bool dtCrowdSimulation::growAgents(int capacity)
{
    if (capacity <= m_Capacity)
        return false;
    dtSimAgent* agents = grownArray(m_Agents, m_Capacity, capacity);
    dtQueryFilter* filters = grownArray(m_Filters, m_Capacity, capacity);
    dtLinkTraversal* links = grownPlain(m_Links, m_Capacity, capacity);
    dtTargetRequest* requests = grownPlain(m_Requests, m_RequestCount, capacity);
    // The active list and the steer positions are not copied, as crowdUpdate fills them anew
    // before it reads them.
    int* active = static_cast<int*>(dtAlloc(sizeof(int) * size_t(capacity)));
    float* steer = static_cast<float*>(dtAlloc(sizeof(float) * 3 * size_t(capacity)));
    dtPolygonRef* occupied = grownPlain(m_OccupiedLinks, m_OccupiedCount, capacity);
    SearchTreeSnapshot** snapshots = grownPlain(m_Snapshots, m_Capacity, capacity);
    if (agents == nullptr || filters == nullptr || links == nullptr || requests == nullptr ||
        active == nullptr || steer == nullptr || occupied == nullptr || snapshots == nullptr)
    {
        dtFree(snapshots);
        destroyArray(agents, capacity);
        destroyArray(filters, capacity);
        dtFree(links);
        dtFree(requests);
        dtFree(active);
        dtFree(steer);
        dtFree(occupied);
        return false;
    }
    // The new slots come first on the free list, in index order.
    for (int i = m_Capacity; i < capacity - 1; ++i)
        agents[i].neighbourCount = i + 1;
    agents[capacity - 1].neighbourCount = m_FreeHead == m_Capacity ? capacity : m_FreeHead;
    m_FreeHead = m_Capacity;

    const int old = m_Capacity;
    destroyArray(m_Agents, old);
    destroyArray(m_Filters, old);
    dtFree(m_Links);
    dtFree(m_Requests);
    dtFree(m_ActiveAgents);
    dtFree(m_SteerPositions);
    dtFree(m_OccupiedLinks);
    // Only the table is freed; the snapshots live on through the pointers copied into the new one.
    dtFree(m_Snapshots);
    m_Snapshots = snapshots;
    m_Agents = agents;
    m_Filters = filters;
    m_Links = links;
    m_Requests = requests;
    m_ActiveAgents = active;
    m_SteerPositions = steer;
    m_OccupiedLinks = occupied;
    m_Capacity = capacity;
    rebuildGridStorage();
    return true;
}

bool dtCrowdSimulation::growObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return false;
    dtCrowdObstacle* obstacles = grownPlain(m_Obstacles, m_ObstacleCapacity, capacity);
    // The flags of the added slots are zero, so addCrowdObstacle finds them free.
    uint8_t* used = grownPlain(m_ObstacleUsed, m_ObstacleCapacity, capacity);
    int* active = static_cast<int*>(dtAlloc(sizeof(int) * size_t(capacity)));
    if (obstacles == nullptr || used == nullptr || active == nullptr)
    {
        dtFree(obstacles);
        dtFree(used);
        dtFree(active);
        return false;
    }
    dtFree(m_Obstacles);
    dtFree(m_ObstacleUsed);
    dtFree(m_ActiveObstacles);
    m_Obstacles = obstacles;
    m_ObstacleUsed = used;
    m_ActiveObstacles = active;
    m_ObstacleCapacity = capacity;
    rebuildGridStorage();
    return true;
}

void dtCrowdSimulation::rebuildGridStorage()
{
    // A grid that cannot grow keeps its old pool; items beyond it are then not found.
    m_Grid.init((m_Capacity + m_ObstacleCapacity) * 4);
}

// Points the agents' corridors, the path queue and the queries at the mesh. The queries are
// created anew, so a height query has to be set again after this. When it returns false, part of
// the objects may already have been replaced.
bool dtCrowdSimulation::crowdBindMesh(const dtNavMesh* mesh, float radius)
{
    m_Mesh = mesh;
    // Agents kept across a change of mesh must not check their paths against the old one, which
    // may be freed next.
    for (int i = 0; i < m_Capacity; ++i)
        m_Agents[i].corridor.setMesh(mesh);
    if (!m_PathQueue.init(MaxPathResult, 4096, mesh))
        return false;
    destroyNavMeshQuery(m_Query);
    m_Query = createNavMeshQuery(mesh, 512);
    if (m_Query == nullptr)
        return false;
    for (dtNavMeshQuery*& worker : m_WorkerQueries)
    {
        destroyNavMeshQuery(worker);
        // One query per possible job, so that slices of a phase can search at the same time.
        worker = createNavMeshQuery(mesh, 0);
        if (worker == nullptr)
            return false;
    }
    // Half size of the box in which addCrowdAgent and relocateAgent look for a polygon: radius 0.5
    // gives 1 to each side and 0.75 up and down.
    m_Extents[0] = 2.0F * radius;
    m_Extents[1] = 1.5F * radius;
    m_Extents[2] = 2.0F * radius;
    return true;
}

// Reaches only the queries that exist now, so call it after crowdBindMesh.
void dtCrowdSimulation::crowdSetHeightQuery(dtHeightQuery* heightQuery)
{
    if (m_Query != nullptr)
        m_Query->setHeightQuery(heightQuery);
    for (dtNavMeshQuery* worker : m_WorkerQueries)
    {
        if (worker != nullptr)
            worker->setHeightQuery(heightQuery);
    }
    if (m_PathQueue.query() != nullptr)
        m_PathQueue.query()->setHeightQuery(heightQuery);
}

bool dtCrowdSimulation::setAvoidanceParams(int index, const dtAvoidanceParams& params)
{
    if (index < 0 || index >= AvoidanceSetCount)
        return false;
    m_AvoidanceParams[index] = params;
    return true;
}

const dtAvoidanceParams* dtCrowdSimulation::avoidanceParams(int index) const
{
    return index >= 0 && index < AvoidanceSetCount ? &m_AvoidanceParams[index] : nullptr;
}

// Places an agent on the polygon nearest to `position` and returns its slot in `index`, or -1 on
// failure. It may grow the pool, which moves the agents, so pointers from agentAt must be fetched
// again.
bool dtCrowdSimulation::addCrowdAgent(int* index, const float* position, const dtSimAgentParams& params)
{
    *index = -1;
    // The pool doubles when full, 1, 2, 4, 8, so repeated adding copies each agent only a few
    // times on average.
    if (m_FreeHead >= m_Capacity && !growAgents(m_Capacity > 0 ? m_Capacity * 2 : 1))
        return false;
    const int slot = m_FreeHead;
    // Taken after the growth above, which would have left an earlier reference dangling.
    dtSimAgent& agent = m_Agents[slot];
    if (m_Query == nullptr)
        return false;
    dtQueryFilter filter;
    filter.includeMask = params.walkableMask;
    dtPolygonRef ref = 0;
    float nearest[3];
    m_Query->findNearestPoly(position, m_Extents, &filter, &ref, nearest);
    if (ref == 0 || !agent.corridor.corridorInit(m_Mesh, MaxPathResult))
        return false; // the slot is still the head of the free list
    // While the slot was free this field held the next free slot, so it must be read before it is
    // reset to a neighbour count below.
    m_FreeHead = agent.neighbourCount;

    *index = slot;
    agent.corridor.resetTo(ref, nearest);
    agent.walls.clearWalls();
    agent.params = dtSimAgentParams();
    updateAgentParameters(slot, params);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    vzero(agent.displacement);
    vzero(agent.desiredVelocity);
    vzero(agent.velocity);
    vzero(agent.newVelocity);
    vzero(agent.previousPosition);
    vcopy(agent.position, nearest);
    // Negative means not computed yet; agentRemainingDistance then works it out when asked.
    agent.remainingDistance = -1.0F;
    agent.topologyTimer = 0.0F;
    agent.desiredSpeed = 0.0F;
    agent.state = AgentIdle;
    agent.active = 1;
    agent.stopped = 0;
    agent.braking = 0;
    // If the slot's former agent left a request behind, this makes updateMoveRequests drop it
    // instead of serving it to the new agent.
    agent.requestPending = 0;
    return true;
}

void dtCrowdSimulation::removeCrowdAgent(int* index)
{
    if (index == nullptr || !validAgent(*index))
        return;
    const int slot = *index;
    // Frees the link the agent may be on, which would otherwise stay marked as occupied until the
    // next update.
    completeOffMeshLink(slot);
    dtSimAgent& agent = m_Agents[slot];
    agent.active = 0;
    agent.corridor.release();
    destroySearchTreeSnapshot(m_Snapshots[slot]);
    m_Snapshots[slot] = nullptr;
    // The slot goes to the front of the free list, so the next added agent receives it.
    agent.neighbourCount = m_FreeHead;
    m_FreeHead = slot;
    *index = -1;
}

// Checks only the range of the index, not that the agent is active, because addCrowdAgent calls it
// before it sets `active`. The filter is touched only if the mask differs, so changing speed or
// radius does not make the path stale.
void dtCrowdSimulation::updateAgentParameters(int index, const dtSimAgentParams& params)
{
    if (index < 0 || index >= m_Capacity)
        return;
    m_Agents[index].params = params;
    if (params.walkableMask != m_Filters[index].includeMask)
    {
        m_Filters[index].includeMask = params.walkableMask;
        filterChanged(index);
    }
}

// Marks the path stale after a change of mask or costs. A full path within a single polygon and
// without corners is left alone, as it crosses nothing that the filter could change.
void dtCrowdSimulation::filterChanged(int index)
{
    dtSimAgent& agent = m_Agents[index];
    if (agent.cornerCount > 0 || agent.corridor.pathCount() > 1 ||
        (agent.corridor.flags() & CorridorPartial) != 0)
        agent.corridor.markStale(true);
    // A search still running was started with the old filter, so its stamp is invalidated and the
    // result will not pass as current.
    if (dtTargetRequest* request = findRequest(index))
        m_PathQueue.invalidateRequestStamp(request->handle);
}

void dtCrowdSimulation::setAreaCost(int index, int area, float cost)
{
    if (index < 0 || index >= m_Capacity || area < 0 || area >= 32)
        return;
    // Setting the same cost again is common and must not make the path stale.
    if (m_Filters[index].areaCost[area] == cost)
        return;
    m_Filters[index].areaCost[area] = cost;
    filterChanged(index);
}

// Free slots are included, so an agent added later to one of them starts with this cost:
// addCrowdAgent sets the mask of the slot's filter but not its costs.
void dtCrowdSimulation::setAreaCostForAll(int area, float cost)
{
    for (int i = 0; i < m_Capacity; ++i)
        setAreaCost(i, area, cost);
}

void dtCrowdSimulation::copyAreaCosts(int index, const float* costs, int count)
{
    if (index < 0 || index >= m_Capacity)
        return;
    count = std::min(count, 32);
    // Changes are gathered so that filterChanged runs once however many costs differ.
    bool changed = false;
    for (int i = 0; i < count; ++i)
    {
        if (m_Filters[index].areaCost[i] != costs[i])
        {
            m_Filters[index].areaCost[i] = costs[i];
            changed = true;
        }
    }
    if (changed)
        filterChanged(index);
}

dtTargetRequest* dtCrowdSimulation::findRequest(int index)
{
    for (int i = 0; i < m_RequestCount; ++i)
    {
        if (m_Requests[i].agent == index)
            return &m_Requests[i];
    }
    return nullptr;
}

// Callers look with findRequest first, so there is at most one request per agent and m_Capacity
// entries are enough. The returned pointer is valid only until the list is compacted or grown.
dtTargetRequest* dtCrowdSimulation::appendRequest(int index)
{
    if (m_RequestCount >= m_Capacity)
        return nullptr;
    dtTargetRequest* request = &m_Requests[m_RequestCount++];
    std::memset(static_cast<void*>(request), 0, sizeof(dtTargetRequest));
    request->agent = index;
    return request;
}

// Records a new target; the search begins at the next crowdUpdate. A request the agent already has
// is overwritten, so the newest target wins, and forgetting its handle means that the result of
// the older search is no longer picked up.
bool dtCrowdSimulation::requestMoveTarget(int index, dtPolygonRef ref, const float* position)
{
    if (!validAgent(index))
        return false;
    dtTargetRequest* request = findRequest(index);
    if (request == nullptr)
        request = appendRequest(index);
    if (request == nullptr)
        return false;
    request->targetRef = ref;
    vcopy(request->targetPos, position);
    request->handle = 0;
    request->state = RequestPending;
    // A new target replaces an adjustment of the old one.
    request->retargetRef = 0;
    vzero(request->retargetPos);
    // A chain of polygons from the requested one to where the target is now. It grows if
    // adjustMoveTarget shifts the target while the search runs, and is later joined to the end of
    // the found path.
    request->temporary[0] = ref;
    request->temporaryCount = 1;
    dtSimAgent& agent = m_Agents[index];
    // An agent on a link has to finish it first; completeOffMeshLink then sets it walking.
    if (agent.state != AgentOnLink)
        agent.state = AgentWalking;
    agent.requestPending = 1;
    return true;
}

// Shifts the target a little without a new search. If a request is under way the shift is applied
// to it; otherwise an entry in state RequestRetarget is made that changes the corridor directly at
// the next update.
bool dtCrowdSimulation::adjustMoveTarget(int index, dtPolygonRef ref, const float* position)
{
    if (!validAgent(index))
        return false;
    dtTargetRequest* request = findRequest(index);
    if (request == nullptr)
    {
        request = appendRequest(index);
        if (request == nullptr)
            return false;
        request->state = RequestRetarget;
    }
    request->retargetRef = ref;
    vcopy(request->retargetPos, position);
    dtSimAgent& agent = m_Agents[index];
    if (agent.state != AgentOnLink)
        agent.state = AgentWalking;
    agent.requestPending = 1;
    return true;
}

// Serves the requests in three steps: start searches and apply shifted targets, give the path
// queue its budget of work, then take finished paths and drop the requests that are done. A
// request usually goes from pending to searching to done or failed, and a long search stays in the
// list over several updates.
void dtCrowdSimulation::updateMoveRequests()
{
    for (int i = 0; i < m_RequestCount; ++i)
    {
        dtTargetRequest& request = m_Requests[i];
        dtSimAgent& agent = m_Agents[request.agent];
        const dtQueryFilter* filter = &m_Filters[request.agent];
        // The agent was removed, its slot reused or its path reset since the request was made.
        if (!agent.active || !agent.requestPending)
        {
            request.state = RequestFailed;
            continue;
        }
        if (request.retargetRef != 0)
        {
            if (request.state == RequestRetarget)
            {
                agent.corridor.retarget(request.retargetPos, m_Query, filter);
                request.state = RequestDone;
            }
            else
            {
                const int kMaxVisited = 16;
                dtPolygonRef visited[kMaxVisited];
                int visitedCount = 0;
                float result[3];
                vcopy(result, request.targetPos);
                // The target slides over the mesh from its last known polygon towards the wanted
                // point, so it ends on a reachable spot. The crossed polygons are added to the
                // temporary chain.
                m_Query->slideAlongSurface(request.temporary[request.temporaryCount - 1], request.targetPos,
                                           request.retargetPos, filter, result, visited, &visitedCount,
                                           kMaxVisited);
                request.temporaryCount = spliceEndMoved(request.temporary, request.temporaryCount,
                                                        dtTargetRequest::MaxTemporary, visited, visitedCount);
                vcopy(request.targetPos, result);
                request.retargetRef = 0;
                vzero(request.retargetPos);
            }
        }
        if (request.state == RequestPending)
        {
            const dtPolygonRef first = agent.corridor.firstPoly();
            const uint32_t handle = m_PathQueue.queuePathRequest(
                first, request.targetRef, agent.corridor.position(), request.targetPos, filter, m_Debug);
            // A handle of 0 means the queue took nothing; the request stays pending and is tried
            // again next update.
            if (handle != 0)
            {
                request.handle = handle;
                float position[3];
                vcopy(position, agent.corridor.position());
                // The old route is cut to the polygon the search starts from. The agent may still
                // move meanwhile, and what the corridor gains by that is joined to the result
                // below.
                agent.corridor.assignPath(position, &first, 1, false, m_Query);
                request.state = RequestSearching;
            }
        }
    }

    m_PathQueue.updatePathRequests(m_PathBudget);

    int kept = 0;
    for (int i = 0; i < m_RequestCount; ++i)
    {
        dtTargetRequest& request = m_Requests[i];
        dtSimAgent& agent = m_Agents[request.agent];
        if (request.state == RequestSearching)
        {
            const dtResult status = m_PathQueue.pathRequestStatus(request.handle);
            if (dtStatusFailed(status))
            {
                request.handle = 0;
                request.state = RequestFailed;
                agent.corridor.setCorridorValid(false);
            }
            else if (dtStatusSucceed(status))
            {
                int count = 0;
                uint32_t stamp = 0;
                SearchTreeSnapshot* snapshot = nullptr;
                const bool taken =
                    dtStatusSucceed(m_PathQueue.takePathResult(request.handle, m_PathResult, &count, &stamp,
                                                               MaxPathResult, m_Debug ? &snapshot : nullptr));
                if (snapshot != nullptr)
                {
                    snapshot->agentIndex = request.agent;
                    // One snapshot is kept per agent, so the older one is destroyed before it is
                    // replaced.
                    destroySearchTreeSnapshot(m_Snapshots[request.agent]);
                    m_Snapshots[request.agent] = snapshot;
                }
                request.handle = 0;
                agent.corridor.setStamp(stamp);
                bool valid = taken && count > 0;
                // The target moved during the search, so the found path is extended along the
                // temporary chain.
                if (valid && request.temporaryCount > 1)
                    count = spliceEndMoved(m_PathResult, count, MaxPathResult, request.temporary,
                                           request.temporaryCount);
                const dtAgentCorridor& corridor = agent.corridor;
                // The result must begin where the corridor now ends, or the two cannot be joined.
                if (valid && m_PathResult[0] != corridor.lastPoly())
                    valid = false;
                if (valid && corridor.pathCount() > 1)
                {
                    // The corridor's last polygon is also the first of the result, so it is left
                    // out of the prefix. Corridor A B C and result C D E give prefix 2 and the
                    // path A B C D E.
                    const int prefix = corridor.pathCount() - 1;
                    // If the joined path is too long its far end is cut off; the test of the last
                    // polygon below then pulls the target back onto what is left.
                    count = std::min(count, MaxPathResult - prefix);
                    // Source and destination overlap, hence memmove; the prefix is written only
                    // after the result has made room for it.
                    std::memmove(m_PathResult + prefix, m_PathResult, sizeof(dtPolygonRef) * size_t(count));
                    std::memcpy(m_PathResult, corridor.path(), sizeof(dtPolygonRef) * size_t(prefix));
                    count += prefix;
                }
                // The path ends short of the requested polygon, for example when the goal cannot
                // be reached. The target moves to the nearest point of the last polygon, so that
                // corridor and target agree.
                if (valid && m_PathResult[count - 1] != request.targetRef)
                {
                    float nearest[3];
                    if (m_Query->nearestPointOnPoly(m_PathResult[count - 1], request.targetPos, nearest) ==
                        StatusSuccess)
                        vcopy(request.targetPos, nearest);
                    else
                        valid = false;
                }
                if (valid)
                {
                    agent.corridor.assignPath(request.targetPos, m_PathResult, count,
                                              (status & StatusPartialResult) != 0, m_Query);
                    request.state = RequestDone;
                }
                else
                {
                    request.state = RequestFailed;
                }
            }
        }
        if (request.state == RequestFailed || request.state == RequestDone)
        {
            agent.requestPending = 0;
            continue;
        }
        // Requests still running move down over the finished ones and keep their order. The
        // agent's slot is stored in the record, so its place in the list does not matter.
        if (kept != i)
            m_Requests[kept] = request;
        ++kept;
    }
    m_RequestCount = kept;
}

// Improves the route of at most one agent per update, which keeps the cost level in large crowds.
// Of the agents past half a second the one that has waited longest is taken: with timers at 0.6,
// 0.9 and 0.7 it is the second, and the others keep their time for later updates.
void dtCrowdSimulation::optimizeOneTopology(float dt)
{
    int best = -1;
    float bestTime = 0.5F;
    for (int i = 0; i < m_ActiveCount; ++i)
    {
        dtSimAgent& agent = m_Agents[m_ActiveAgents[i]];
        // A path of one or two polygons is too short to be worth a search, so its timer stands
        // still.
        if (agent.state != AgentWalking || agent.corridor.pathCount() <= 2)
            continue;
        agent.topologyTimer += dt;
        if (agent.topologyTimer > bestTime)
        {
            bestTime = agent.topologyTimer;
            best = m_ActiveAgents[i];
        }
    }
    if (best < 0)
        return;
    const dtAgentCorridor& corridor = m_Agents[best].corridor;
    m_Agents[best].corridor.shortcutTopology(m_Query, &m_Filters[best]);
    m_Agents[best].topologyTimer = 0.0F;
    if (m_Snapshots[best] != nullptr && m_Query->mainPool() != nullptr)
        m_Snapshots[best]->capture(*m_Query->mainPool(), corridor.firstPoly(), corridor.lastPoly(),
                                   corridor.position(), corridor.target());
}

const SearchTreeSnapshot* dtCrowdSimulation::searchSnapshotOf(int index) const
{
    return index >= 0 && index < m_Capacity ? m_Snapshots[index] : nullptr;
}

// Puts active agents and obstacles into the grid, each as a box around its place now and in two
// seconds. The index given to each item is the id that neighbourPosition and findAgentNeighbours
// decode.
void dtCrowdSimulation::rebuildProximityGrid()
{
    // Grid ids have 16 bits. Agents go first, and obstacles get only the ids that are left.
    const int agents = std::min(m_ActiveCount, 65535);
    const int obstacles = std::min(m_ActiveObstacleCount, 65535 - agents);
    float cellWidth = 0.0F;
    float cellDepth = 0.0F;
    for (int i = 0; i < agents + obstacles; ++i)
    {
        const float* v;
        float r;
        if (i < agents)
        {
            const dtSimAgent& agent = m_Agents[m_ActiveAgents[i]];
            v = agent.velocity;
            r = agent.params.radius;
        }
        else
        {
            const dtCrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[i - agents]];
            v = obstacle.velocity;
            r = obstacle.radius;
        }
        // The full width of the item's box: radius 0.5 at speed 3 along x needs 1 + 6 = 7. The
        // largest box sets the cell size, so one fast agent makes the cells wide for all.
        cellWidth = std::max(cellWidth, 2.0F * r + 2.0F * std::fabs(v[0]));
        cellDepth = std::max(cellDepth, 2.0F * r + 2.0F * std::fabs(v[2]));
    }
    // Zero-sized obstacles only: any cell size finds them.
    m_Grid.resetGrid(cellWidth > 0.0F ? cellWidth : 1.0F, cellDepth > 0.0F ? cellDepth : 1.0F);
    for (int i = 0; i < agents + obstacles; ++i)
    {
        const float* p;
        const float* v;
        float r;
        if (i < agents)
        {
            const dtSimAgent& agent = m_Agents[m_ActiveAgents[i]];
            p = agent.position;
            v = agent.velocity;
            r = agent.params.radius;
        }
        else
        {
            const dtCrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[i - agents]];
            p = obstacle.position;
            v = obstacle.velocity;
            r = obstacle.radius;
        }
        const float ax = p[0] + 2.0F * v[0];
        const float az = p[2] + 2.0F * v[2];
        m_Grid.addGridItem(uint16_t(i), std::min(p[0], ax) - r, std::min(p[2], az) - r,
                           std::max(p[0], ax) + r, std::max(p[2], az) + r);
    }
}

void dtCrowdSimulation::insertOccupied(dtPolygonRef ref)
{
    // A link is listed once even if two records name it. The capacity set by crowdUpdate is the
    // number of active agents, each of which holds at most one link.
    if (isLinkOccupied(ref) || m_OccupiedCount >= m_OccupiedCapacity)
        return;
    m_OccupiedLinks[m_OccupiedCount++] = ref;
}

void dtCrowdSimulation::removeOccupied(dtPolygonRef ref)
{
    for (int i = 0; i < m_OccupiedCount; ++i)
    {
        if (m_OccupiedLinks[i] == ref)
        {
            // The last entry fills the gap; the order of this list has no meaning.
            m_OccupiedLinks[i] = m_OccupiedLinks[--m_OccupiedCount];
            return;
        }
    }
}

bool dtCrowdSimulation::isLinkOccupied(dtPolygonRef ref) const
{
    for (int i = 0; i < m_OccupiedCount; ++i)
    {
        if (m_OccupiedLinks[i] == ref)
            return true;
    }
    return false;
}

// Advances the crowd by dt. Path requests come first, so new paths count in this update, and the
// grid is built before the neighbour phase that queries it. Links are triggered before steering,
// so agents that have just entered one are left out of it.
void dtCrowdSimulation::crowdUpdate(float dt, dtContext* profiler)
{
    const bool timed = profiler != nullptr && profiler->timersEnabled != 0;
    m_ActiveCount = 0;
    for (int i = 0; i < m_Capacity; ++i)
    {
        // Built in slot order, so positions in this list, and with them the neighbour ids, follow
        // from the slots alone.
        if (m_Agents[i].active)
            m_ActiveAgents[m_ActiveCount++] = i;
    }
    if (m_ActiveCount == 0 || m_Query == nullptr)
        return;
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
    {
        if (m_ObstacleUsed[i])
            m_ActiveObstacles[m_ActiveObstacleCount++] = i;
    }

    // The list of occupied links is rebuilt from the traversal records, which are the real source;
    // the calls during the update only keep it current.
    m_OccupiedCapacity = m_ActiveCount;
    m_OccupiedCount = 0;
    for (int i = 0; i < m_ActiveCount; ++i)
    {
        const dtPolygonRef ref = m_Links[m_ActiveAgents[i]].ref;
        if (ref != 0)
            insertOccupied(ref);
    }

    if (timed)
        profiler->beginTimer(6);
    updateMoveRequests();
    optimizeOneTopology(dt);
    if (timed)
    {
        profiler->endTimer(6);
        profiler->beginTimer(4);
    }
    rebuildProximityGrid();
    if (timed)
        profiler->endTimer(4);

    JobScheduler* scheduler = m_Scheduler != nullptr ? m_Scheduler : GetJobScheduler();
    const int workers = scheduler != nullptr ? scheduler->GetWorkerCount() : 0;
    m_JobCount = 1;
    // Small crowds stay in one slice, as handing out jobs would cost more than it gains. With 3
    // workers the limit is 16 jobs or MaxJobs, whichever is less, and each job gets at least
    // AgentsPerJob agents.
    if (workers > 0 && m_ActiveCount >= AgentsPerJob)
        m_JobCount = std::max(1, std::min(std::min(MaxJobs, 4 * workers + 4), m_ActiveCount / AgentsPerJob));
    m_LastJobCount = m_JobCount;
    int start = 0;
    for (int k = 0; k < m_JobCount; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder: 10 agents in 3 jobs give
        // 10 / 3 = 3, 7 / 2 = 3 and 4 / 1 = 4, so no agent is missed.
        const int count = (m_ActiveCount - start) / (m_JobCount - k);
        m_Slices[k] = Slice{this, k, start, count, 0, dt};
        start += count;
    }

    runPhase(PhaseNeighbours, dt);
    triggerOffMeshLinks();
    for (int i = 0; i < m_ActiveCount; ++i)
        vcopy(&m_SteerPositions[i * 3], m_Agents[m_ActiveAgents[i]].position);
    runPhase(PhaseSteer, dt);
    runPhase(PhasePlan, dt);
    runPhase(PhaseIntegrate, dt);
    // Both calls write agents outside any slice order, so they run here between the phases;
    // finishAgentMoves then brings the resulting positions back onto the mesh.
    resolveCollisions();
    traverseOffMeshLinks(dt);
    runPhase(PhaseFinish, dt);
}

const dtSimAgent* dtCrowdSimulation::agentAt(int index) const
{
    return index >= 0 && index < m_Capacity ? &m_Agents[index] : nullptr;
}

dtSimAgent* dtCrowdSimulation::agentAt(int index)
{
    return index >= 0 && index < m_Capacity ? &m_Agents[index] : nullptr;
}

const dtLinkTraversal* dtCrowdSimulation::linkTraversal(int index) const
{
    return index >= 0 && index < m_Capacity ? &m_Links[index] : nullptr;
}

const dtQueryFilter* dtCrowdSimulation::filterOf(int index) const
{
    return index >= 0 && index < m_Capacity ? &m_Filters[index] : nullptr;
}

// Null also for a free slot, which the obstacle setters use as their test.
const dtCrowdObstacle* dtCrowdSimulation::obstacleAt(int index) const
{
    return index >= 0 && index < m_ObstacleCapacity && m_ObstacleUsed[index] ? &m_Obstacles[index] : nullptr;
}

// Length of the way over the corners, in three dimensions. It is known only when the last corner
// is the goal: the corner list is limited, so a far goal yields infinity, not an estimate.
float dtCrowdSimulation::remainingAlongCorners(const dtSimAgent& agent) const
{
    if (agent.cornerCount > 0)
    {
        if ((agent.cornerFlags[agent.cornerCount - 1] & StraightEnd) == 0)
            return INFINITY;
        float sum = 0.0F;
        const float* from = agent.position;
        for (int i = 0; i < agent.cornerCount; ++i)
        {
            sum += vdist(from, &agent.cornerPoints[i * 3]);
            from = &agent.cornerPoints[i * 3];
        }
        return sum;
    }
    // No corners but a single polygon: the straight line to the target is the way.
    if (agent.corridor.pathCount() == 1)
        return vdist(agent.position, agent.corridor.target());
    return INFINITY;
}

float dtCrowdSimulation::agentRemainingDistance(int index)
{
    if (!validAgent(index))
        return INFINITY;
    dtSimAgent& agent = m_Agents[index];
    // Infinity also passes this test, so an unknown distance from the last update is returned
    // without collecting corners again.
    if (agent.remainingDistance >= 0.0F)
        return agent.remainingDistance;
    if (agent.state == AgentOnLink)
        return INFINITY;
    agent.corridor.collectCorners(agent.cornerPoints, agent.cornerFlags, agent.cornerRefs, &agent.cornerCount,
                                  dtSimAgent::MaxCorners, m_Query);
    return remainingAlongCorners(agent);
}

const float* dtCrowdSimulation::steeringTargetOf(int index) const
{
    if (index < 0 || index >= m_Capacity)
        return nullptr;
    const dtSimAgent& agent = m_Agents[index];
    return agent.cornerCount > 0 ? agent.cornerPoints : agent.corridor.target();
}

// Gives the agent a ready path in place of a search. The path is accepted if it contains the
// agent's polygon, or if moving along it from startPosition leads into that polygon; otherwise the
// agent stays where it is, idle and with an invalid corridor.
void dtCrowdSimulation::setAgentPath(int index, const float* startPosition, const float* target,
                                     const dtPolygonRef* path, int count, bool partial)
{
    if (!validAgent(index))
        return;
    completeOffMeshLink(index);
    dtSimAgent& agent = m_Agents[index];
    agent.cornerCount = 0;
    const dtPolygonRef r = agent.corridor.firstPoly();
    float p[3];
    // Read after completeOffMeshLink, which may have moved the agent to the end of its link.
    vcopy(p, agent.position);
    auto refuse = [&]()
    {
        // Polygon and position were saved before the corridor was touched, so a refusal after
        // assignPath can still restore them.
        agent.corridor.resetTo(r, p);
        agent.corridor.setCorridorValid(false);
        agent.state = AgentIdle;
        agent.remainingDistance = -1.0F;
    };
    if (count <= 0 || path == nullptr)
    {
        refuse();
        return;
    }
    int i = 0;
    if (r != 0)
    {
        // Stays at count if the agent's polygon is not on the path. For path A B C D with the
        // agent in C, i becomes 2 and only C D is used.
        i = count;
        for (int k = 0; k < count; ++k)
        {
            if (path[k] == r)
            {
                i = k;
                break;
            }
        }
    }
    const dtQueryFilter* filter = &m_Filters[index];
    for (int k = i; k < count; ++k)
    {
        if (!m_Query->passesFilter(path[k], filter))
        {
            refuse();
            return;
        }
    }
    if (i < count)
    {
        agent.corridor.assignPath(target, path + i, count - i, partial, m_Query);
    }
    else
    {
        agent.corridor.assignPath(target, path, count, partial, m_Query);
        agent.corridor.setPosition(startPosition);
        // The corridor starts at the path's own start and is moved to the agent, picking up the
        // polygons in between. Ending elsewhere than in the agent's polygon means the path does
        // not join up with it.
        agent.corridor.advancePosition(p, m_Query, filter);
        if (agent.corridor.firstPoly() != r)
        {
            refuse();
            return;
        }
    }
    agent.corridor.collectCorners(agent.cornerPoints, agent.cornerFlags, agent.cornerRefs, &agent.cornerCount,
                                  dtSimAgent::MaxCorners, m_Query);
    agent.state = AgentWalking;
    agent.remainingDistance = -1.0F;
}

// Drops path, link and target but keeps the agent in its place. Clearing requestPending makes
// updateMoveRequests discard a search still under way.
void dtCrowdSimulation::resetAgentPath(int index)
{
    if (!validAgent(index))
        return;
    completeOffMeshLink(index);
    dtSimAgent& agent = m_Agents[index];
    agent.cornerCount = 0;
    agent.requestPending = 0;
    agent.corridor.resetTo(agent.corridor.firstPoly(), agent.position);
    agent.state = AgentIdle;
    agent.remainingDistance = -1.0F;
    vzero(agent.desiredVelocity);
}

// Finds the agent's polygon again when the old one may be gone. The new path leads at most to the
// old next corner, so it is marked stale and partial; false means there is no polygon within
// reach.
bool dtCrowdSimulation::relocateAgent(int index)
{
    if (!validAgent(index))
        return false;
    dtSimAgent& agent = m_Agents[index];
    const dtQueryFilter* filter = &m_Filters[index];
    dtPolygonRef ref = 0;
    float nearest[3];
    m_Query->findNearestPoly(agent.corridor.position(), m_Extents, filter, &ref, nearest);
    if (ref == 0)
    {
        resetAgentPath(index);
        agent.corridor.setCorridorValid(false);
        agent.cornerCount = 0;
        return false;
    }
    vcopy(agent.position, nearest);
    agent.corridor.resetTo(ref, nearest);
    agent.corridor.markStale(true);
    agent.corridor.setCorridorPartial(true);
    // To keep the agent moving until it has a new path, a straight corridor is laid towards its
    // old next corner.
    if (agent.cornerCount > 0)
    {
        agent.cornerCount = 1;
        const int kMaxPolys = 32;
        dtPolygonRef polys[kMaxPolys];
        int polyCount = 0;
        float t = 0.0F;
        float hit[3];
        float normal[3];
        m_Query->castRayCollect(ref, nearest, agent.cornerPoints, filter, &t, hit, normal, polys, &polyCount,
                                kMaxPolys);
        if (polyCount > 0)
        {
            float point[3];
            // The ray may end early: from x 0 to a corner at x 10 with t = 0.4 the new goal is x
            // 4. Values above 1 are limited so that the goal does not lie beyond the corner.
            const float s = std::min(t, 1.0F);
            for (int k = 0; k < 3; ++k)
                point[k] = nearest[k] + (agent.cornerPoints[k] - nearest[k]) * s;
            agent.corridor.assignPath(point, polys, polyCount, true, m_Query);
            // Set again after assignPath, so the mark holds whatever that call does to the flags.
            agent.corridor.markStale(true);
            vcopy(agent.cornerPoints, point);
            agent.cornerRefs[0] = polys[polyCount - 1];
        }
        else
        {
            vcopy(agent.cornerPoints, nearest);
            agent.cornerRefs[0] = ref;
        }
        // The shortened way ends at this point, so the corner now counts as the goal and the agent
        // can brake for it.
        agent.cornerFlags[0] = StraightEnd;
    }
    return true;
}

// Moves the agent over the mesh towards `point`. The result is taken from the corridor and can lie
// short of the point where the mesh ends.
void dtCrowdSimulation::moveAgent(int index, const float* point)
{
    if (!validAgent(index))
        return;
    dtSimAgent& agent = m_Agents[index];
    agent.corridor.advancePosition(point, m_Query, &m_Filters[index]);
    vcopy(agent.position, agent.corridor.position());
    agent.remainingDistance = -1.0F;
}

void dtCrowdSimulation::setAgentPosition(int index, const float* point)
{
    if (!validAgent(index))
        return;
    dtSimAgent& agent = m_Agents[index];
    vcopy(agent.position, point);
    agent.remainingDistance = -1.0F;
    // An agent with a path keeps its corridor here; for a walking one finishAgentMoves later
    // brings the two together.
    if (agent.state != AgentIdle)
        return;
    agent.corridor.advancePosition(point, m_Query, &m_Filters[index]);
    float p[3];
    vcopy(p, agent.corridor.position());
    // An idle agent has no route to keep, so the corridor is cut to the polygon it now stands in.
    agent.corridor.resetTo(agent.corridor.firstPoly(), p);
    vcopy(agent.position, p);
    agent.cornerCount = 0;
}

// Stops the agent but keeps its path, so clearing the flag resumes the walk. It also halts the
// traversal of a link.
void dtCrowdSimulation::setAgentStopped(int index, bool stopped)
{
    if (validAgent(index))
        m_Agents[index].stopped = stopped ? 1 : 0;
}

void dtCrowdSimulation::setAgentVelocity(int index, const float* velocity)
{
    if (validAgent(index))
        vcopy(m_Agents[index].velocity, velocity);
}

// Ends a traversal: frees the link, sets the agent walking and puts it at the link end. It does
// nothing if the agent is on no link, so other methods call it without testing first.
void dtCrowdSimulation::completeOffMeshLink(int index)
{
    if (index < 0 || index >= m_Capacity)
        return;
    dtLinkTraversal& link = m_Links[index];
    if (link.ref == 0)
        return;
    // Must come before ref is cleared, as ref is what identifies the entry.
    removeOccupied(link.ref);
    link.ref = 0;
    dtSimAgent& agent = m_Agents[index];
    agent.state = AgentWalking;
    vcopy(agent.position, link.end);
}

// Replaces the link an agent is on, for a link that has got a new reference. The old entry goes
// first so that the list does not keep a link that no agent holds.
void dtCrowdSimulation::setLinkTraversalRef(int index, dtPolygonRef ref)
{
    if (!validAgent(index) || m_Links[index].ref == 0 || ref == 0)
        return;
    removeOccupied(m_Links[index].ref);
    m_Links[index].ref = ref;
    insertOccupied(ref);
}

// Takes the lowest free slot or doubles the pool, and returns -1 if that fails. The new obstacle
// has no size until setObstacleShape is called.
int dtCrowdSimulation::addCrowdObstacle()
{
    int slot = -1;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
    {
        if (!m_ObstacleUsed[i])
        {
            slot = i;
            break;
        }
    }
    if (slot < 0)
    {
        // The first added slot has the index of the old capacity, so it is noted before the growth
        // changes that value.
        slot = m_ObstacleCapacity;
        if (!growObstacles(m_ObstacleCapacity > 0 ? m_ObstacleCapacity * 2 : 1))
            return -1;
    }
    std::memset(&m_Obstacles[slot], 0, sizeof(dtCrowdObstacle));
    m_ObstacleUsed[slot] = 1;
    ++m_ObstacleCount;
    return slot;
}

// The caller's index is set to -1, so a second call with the same variable is ignored.
void dtCrowdSimulation::removeCrowdObstacle(int* index)
{
    if (index == nullptr || *index < 0 || *index >= m_ObstacleCapacity || !m_ObstacleUsed[*index])
        return;
    m_ObstacleUsed[*index] = 0;
    --m_ObstacleCount;
    *index = -1;
}

void dtCrowdSimulation::setObstaclePosition(int index, const float* position)
{
    if (obstacleAt(index) != nullptr)
        vcopy(m_Obstacles[index].position, position);
}

void dtCrowdSimulation::setObstacleVelocity(int index, const float* velocity)
{
    if (obstacleAt(index) != nullptr)
        vcopy(m_Obstacles[index].velocity, velocity);
}

void dtCrowdSimulation::setObstacleShape(int index, float radius, float height)
{
    if (obstacleAt(index) == nullptr)
        return;
    // Used from the next crowdUpdate on, when the grid is built from the new radius.
    m_Obstacles[index].radius = radius;
    m_Obstacles[index].height = height;
}
