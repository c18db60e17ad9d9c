#pragma once
// The crowd: every navigation agent of the scene, stepped once per frame. An update applies the
// queued move requests through the shared path queue, shortens one agent's path, refills the
// proximity grid and then runs the per-agent phases (neighbours and walls, link triggers,
// steering, avoidance, integration, collisions, link traversal, corridor), the per-agent ones in
// slices on the job scheduler. Every agent reads its neighbours as they were before the phase,
// so the result does not depend on the number of jobs.
#include "Runtime/navigation/crowd/LocalWalls.h"
#include "Runtime/navigation/crowd/ObstacleAvoidance.h"
#include "Runtime/navigation/crowd/PathCorridor.h"
#include "Runtime/navigation/crowd/PathRequestQueue.h"
#include "Runtime/navigation/crowd/ProximityGrid.h"

class JobScheduler;

// Timing hooks around the update's sections; all do nothing here.
class dtContext
{
public:
    virtual ~dtContext() {}
    virtual void clearLog() {}
    virtual void logMessage(const char* message) { (void)message; }
    virtual void clearTimers() {}
    virtual void beginTimer(int label) { (void)label; }
    virtual void endTimer(int label) { (void)label; }
    virtual int timerTotal(int label) const
    {
        (void)label;
        return -1;
    }

    uint8_t logEnabled = 1;
    uint8_t timersEnabled = 1;
};

enum : uint8_t
{
    AgentIdle = 0,
    AgentWalking = 1,
    AgentOnLink = 2,
    AgentWaitingForLink = 3,
};

enum : uint8_t
{
    UpdateAvoidance = 1,
    UpdateTraverseLinks = 2,
    UpdateAutoBraking = 4,
};

enum : uint8_t
{
    RequestFailed = 0,
    RequestDone = 1,
    RequestPending = 2,
    RequestSearching = 3,
    RequestRetarget = 4,
};

struct dtSimAgentParams
{
    float radius = 0.5F;
    float height = 2.0F;
    float maxAcceleration = 8.0F;
    float maxSpeed = 3.5F;
    int priority = 49; // larger = more important
    uint8_t updateFlags = UpdateAvoidance | UpdateTraverseLinks | UpdateAutoBraking;
    uint8_t obstacleAvoidanceType = 0;
    uint32_t walkableMask = 0xffffffffu;
};

struct dtCrowdNeighbour
{
    int index; // active agents first, then active obstacles
    float key; // time to contact, 0 when touching
};

struct dtSimAgent
{
    static constexpr int MaxNeighbours = 8;
    static const int MaxCorners = 4;

    dtAgentCorridor corridor;
    dtLocalWalls walls;
    dtSimAgentParams params;
    dtCrowdNeighbour neighbours[MaxNeighbours] = {};
    int neighbourCount = 0; // the next free slot while the slot is free
    dtPolygonRef cornerRefs[MaxCorners] = {};
    float cornerPoints[MaxCorners * 3] = {};
    uint8_t cornerFlags[MaxCorners] = {};
    int cornerCount = 0;
    float position[3] = {};
    float displacement[3] = {};
    float desiredVelocity[3] = {};
    float velocity[3] = {};
    float newVelocity[3] = {};
    float previousPosition[3] = {};  // after the update: the velocity measured over the frame
    float remainingDistance = -1.0F; // -1 = to be recomputed
    float topologyTimer = 0.0F;
    float desiredSpeed = 0.0F;
    uint8_t state = AgentIdle;
    uint8_t active = 0;
    uint8_t stopped = 0;
    uint8_t braking = 0;
    uint8_t requestPending = 0;
};

struct dtLinkTraversal
{
    float entry[3];
    float start[3];
    float end[3];
    dtPolygonRef ref; // 0 = not on a link
    float t;
    float length; // 2D
};

struct dtTargetRequest
{
    static const int MaxTemporary = 32;

    uint8_t state;
    int agent;
    dtPolygonRef targetRef;
    float targetPos[3];
    uint32_t handle;
    dtPolygonRef retargetRef;
    float retargetPos[3];
    dtPolygonRef temporary[MaxTemporary];
    int temporaryCount;
};

struct dtCrowdObstacle
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
};

class dtCrowdSimulation
{
public:
    static const int AvoidanceSetCount = 5;
    static constexpr int MaxJobs = 16;
    static const int MaxPathResult = 256;
    static const int AgentsPerJob = 50;

    dtCrowdSimulation();
    ~dtCrowdSimulation();
    dtCrowdSimulation(const dtCrowdSimulation&) = delete;
    dtCrowdSimulation& operator=(const dtCrowdSimulation&) = delete;

    bool crowdInit(int capacity, int pathBudget);
    void release();
    bool crowdBindMesh(const dtNavMesh* mesh, float radius);
    void crowdSetHeightQuery(dtHeightQuery* heightQuery);
    // The scheduler the per-agent phases run on; null (the default) means the process-wide one.
    void setJobScheduler(JobScheduler* scheduler) { m_Scheduler = scheduler; }
    // While debugging, each agent keeps a snapshot of its last path search.
    void setDebug(bool debug) { m_Debug = debug; }
    const SearchTreeSnapshot* searchSnapshotOf(int index) const;

    bool setAvoidanceParams(int index, const dtAvoidanceParams& params);
    const dtAvoidanceParams* avoidanceParams(int index) const;

    bool addCrowdAgent(int* index, const float* position, const dtSimAgentParams& params);
    void removeCrowdAgent(int* index);
    void updateAgentParameters(int index, const dtSimAgentParams& params);
    void setAreaCost(int index, int area, float cost);
    void setAreaCostForAll(int area, float cost);
    void copyAreaCosts(int index, const float* costs, int count);

    bool requestMoveTarget(int index, dtPolygonRef ref, const float* position);
    bool adjustMoveTarget(int index, dtPolygonRef ref, const float* position);
    void setAgentPath(int index, const float* startPosition, const float* target, const dtPolygonRef* path,
                      int count, bool partial);
    void resetAgentPath(int index);
    bool relocateAgent(int index);
    void moveAgent(int index, const float* point);
    void setAgentPosition(int index, const float* point);
    void setAgentStopped(int index, bool stopped);
    void setAgentVelocity(int index, const float* velocity);
    void completeOffMeshLink(int index);
    // The link an agent is crossing, renamed after the link was rebuilt under a new reference.
    void setLinkTraversalRef(int index, dtPolygonRef ref);
    bool isLinkOccupied(dtPolygonRef ref) const;

    int addCrowdObstacle();
    void removeCrowdObstacle(int* index);
    void setObstaclePosition(int index, const float* position);
    void setObstacleVelocity(int index, const float* velocity);
    void setObstacleShape(int index, float radius, float height);

    void crowdUpdate(float dt, dtContext* profiler);

    int capacity() const { return m_Capacity; }
    int freeHead() const { return m_FreeHead; }
    int obstacleCount() const { return m_ObstacleCount; }
    int requestCount() const { return m_RequestCount; }
    // The job count of the last update.
    int lastJobCount() const { return m_LastJobCount; }
    const dtSimAgent* agentAt(int index) const;
    dtSimAgent* agentAt(int index);
    const dtLinkTraversal* linkTraversal(int index) const;
    const dtQueryFilter* filterOf(int index) const;
    const dtCrowdObstacle* obstacleAt(int index) const;
    float agentRemainingDistance(int index);
    const float* steeringTargetOf(int index) const;
    const float* queryExtents() const { return m_Extents; }
    dtNavMeshQuery* query() const { return m_Query; }
    const dtSpatialHashGrid& grid() const { return m_Grid; }

private:
    enum
    {
        PhaseNeighbours,
        PhaseSteer,
        PhasePlan,
        PhaseIntegrate,
        PhaseFinish,
    };
    struct Slice
    {
        dtCrowdSimulation* crowd;
        int job;
        int start;
        int count;
        int phase;
        float dt;
    };

    bool growAgents(int capacity);
    bool growObstacles(int capacity);
    void rebuildGridStorage();
    bool validAgent(int index) const { return index >= 0 && index < m_Capacity && m_Agents[index].active; }
    void filterChanged(int index);
    dtTargetRequest* findRequest(int index);
    dtTargetRequest* appendRequest(int index);
    void updateMoveRequests();
    void optimizeOneTopology(float dt);
    void rebuildProximityGrid();
    void insertOccupied(dtPolygonRef ref);
    void removeOccupied(dtPolygonRef ref);
    float remainingAlongCorners(const dtSimAgent& agent) const;

    // Per-agent phases over active-list positions [start, start + count), with job's query.
    void runPhase(int phase, float dt);
    static int32_t runSlice(void* slice);
    void findNeighboursAndWalls(int start, int count, int job);
    void refreshAgentPaths(int start, int count, int job);
    void checkPathValidity(int start, int count, int job);
    void triggerOffMeshLinks();
    void steerAgents(int start, int count, float dt);
    void planAgentVelocities(int start, int count, int job);
    void integrateAgents(int start, int count, float dt);
    void resolveCollisions();
    void traverseOffMeshLinks(float dt);
    void finishAgentMoves(int start, int count, int job, float dt);
    void findAgentNeighbours(int activeIndex);
    const float* neighbourPosition(int id) const;

    int m_Capacity = 0;
    int m_FreeHead = 0;
    int m_PathBudget = 0;
    dtSimAgent* m_Agents = nullptr;
    dtLinkTraversal* m_Links = nullptr;
    dtQueryFilter* m_Filters = nullptr;
    SearchTreeSnapshot** m_Snapshots = nullptr; // one per agent slot, mostly null
    dtPathRequestQueue m_PathQueue;
    dtAvoidanceParams m_AvoidanceParams[AvoidanceSetCount];
    dtSpatialHashGrid m_Grid;
    dtPolygonRef* m_PathResult = nullptr;
    dtPolygonRef* m_OccupiedLinks = nullptr;
    int m_OccupiedCapacity = 0;
    int m_OccupiedCount = 0;
    int* m_ActiveAgents = nullptr;
    int m_ActiveCount = 0;
    int* m_ActiveObstacles = nullptr;
    int m_ActiveObstacleCount = 0;
    int m_ObstacleCapacity = 0;
    int m_ObstacleCount = 0;
    uint8_t* m_ObstacleUsed = nullptr;
    dtCrowdObstacle* m_Obstacles = nullptr;
    bool m_Debug = false;
    float m_Extents[3] = {0.0F, 0.0F, 0.0F};
    dtTargetRequest* m_Requests = nullptr;
    int m_RequestCount = 0;
    dtNavMeshQuery* m_Query = nullptr;
    const dtNavMesh* m_Mesh = nullptr;

    // Positions of the active agents when steering began: steering snaps arriving agents while
    // other slices read them for separation.
    float* m_SteerPositions = nullptr;
    dtNavMeshQuery* m_WorkerQueries[MaxJobs] = {};
    dtAvoidanceQuery m_AvoidanceQueries[MaxJobs];
    Slice m_Slices[MaxJobs] = {};
    int m_JobCount = 1;
    int m_LastJobCount = 0;
    JobScheduler* m_Scheduler = nullptr;
};
