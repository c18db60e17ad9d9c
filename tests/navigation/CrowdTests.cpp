// The crowd: agent slots, move requests, topology shortcuts and the update phases (steering,
// collisions, link traversal), and the same result on any number of jobs.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/navigation/crowd/CrowdSimulation.h"
#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
std::vector<float> V(const float* p)
{
    return std::vector<float>(p, p + 3);
}

// A crowd on a flat square of tiles (nx x nz polygons each), run on its own scheduler.
struct CrowdScene
{
    // Builds tiles x tiles tiles, each tileSize wide with cells x cells squares. The defaults give
    // one 10 x 10 square and no workers, so most scenes run their updates serially.
    explicit CrowdScene(int tiles = 1, int cells = 1, float tileSize = 10.0F, int workers = 0)
        : params(Params(16, 256, tileSize)), mesh(params), scheduler(workers, 16)
    {
        for (int ty = 0; ty < tiles; ++ty)
        {
            for (int tx = 0; tx < tiles; ++tx)
            {
                dtPolygonRef ref = 0;
                EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, tx, ty, cells, cells), &ref));
                bases.push_back(ref);
            }
        }
        // The starting capacity of 4 is what the slot test relies on when its fifth agent makes
        // the crowd grow.
        EXPECT_TRUE(crowd.crowdInit(4, 100));
        EXPECT_TRUE(crowd.crowdBindMesh(mesh.mesh, 0.5F));
        crowd.setJobScheduler(&scheduler);
    }
    // Adds an agent on the ground plane and returns its slot. A refused agent fails the test, so
    // callers can use the index unchecked.
    int Add(float x, float z, dtSimAgentParams agent = dtSimAgentParams())
    {
        const float p[3] = {x, 0.0F, z};
        int index = -1;
        EXPECT_TRUE(crowd.addCrowdAgent(&index, p, agent));
        return index;
    }
    dtPolygonRef PolyAt(float x, float z) const
    {
        const float p[3] = {x, 0.0F, z};
        dtPolygonRef ref = 0;
        float nearest[3];
        crowd.query()->findNearestPoly(p, crowd.queryExtents(), &filter, &ref, nearest);
        return ref;
    }
    // A one-polygon path on the square under the agent, to the target.
    void Walk(int index, float x, float z)
    {
        const float target[3] = {x, 0.0F, z};
        // The polygon is looked up at the target, not at the agent. On a scene of one square the
        // two are the same.
        const dtPolygonRef ref = PolyAt(x, z);
        crowd.setAgentPath(index, crowd.agentAt(index)->position, target, &ref, 1, false);
    }
    const dtSimAgent& A(int index) const { return *crowd.agentAt(index); }

    // The mesh is built from params, so params has to be declared first. The crowd comes after the
    // mesh and the scheduler it uses and is destroyed before them.
    dtMeshParams params;
    Mesh mesh;
    JobScheduler scheduler;
    dtCrowdSimulation crowd;
    std::vector<dtPolygonRef> bases;
    dtQueryFilter filter;
};

// Sets the update flags outright instead of adding to the defaults, so that agents made here
// behave the same whatever the defaults are.
dtSimAgentParams Idle(float radius = 0.5F, int priority = 49)
{
    dtSimAgentParams params;
    params.radius = radius;
    params.priority = priority;
    params.updateFlags = UpdateAvoidance | UpdateTraverseLinks | UpdateAutoBraking;
    return params;
}
} // namespace

TEST(Crowd, SlotsGrowByDoublingAndAreReusedFromTheFreeList)
{
    CrowdScene s;
    EXPECT_EQ(4, s.crowd.capacity());
    std::vector<int> indexes;
    for (int i = 0; i < 5; ++i)
        indexes.push_back(s.Add(1.0F + float(i), 5.0F));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), indexes);
    // The fifth agent finds no free slot among four, which doubles the capacity to 8.
    EXPECT_EQ(8, s.crowd.capacity());
    // The new slots are chained in index order; the last one ends the list.
    EXPECT_EQ(5, s.crowd.freeHead());
    // While a slot is free, neighbourCount holds the index of the next free slot. Slot 7 holds 8,
    // the capacity, which marks the end of the list. The field must not be read as a number of
    // neighbours unless the agent is active.
    EXPECT_EQ(6, s.A(5).neighbourCount);
    EXPECT_EQ(7, s.A(6).neighbourCount);
    EXPECT_EQ(8, s.A(7).neighbourCount);
    // Agents keep their corridors across the growth.
    EXPECT_EQ(s.PolyAt(1.0F, 5.0F), s.A(0).corridor.firstPoly());
    EXPECT_EQ((std::vector<float>{1.0F, 0.0F, 5.0F}), V(s.A(0).position));

    // Out of reach of the mesh: refused, and the slot stays first on the list.
    const float far[3] = {50.0F, 0.0F, 5.0F};
    // A start value that is neither a valid result nor -1 shows that the refusal writes -1 itself.
    int index = 7;
    EXPECT_FALSE(s.crowd.addCrowdAgent(&index, far, Idle()));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(5, s.crowd.freeHead());

    int removed = 2;
    // Removal takes the index by pointer and sets it to -1, so the caller is not left with an
    // index that may soon belong to another agent.
    s.crowd.removeCrowdAgent(&removed);
    EXPECT_EQ(-1, removed);
    EXPECT_EQ(0, s.A(2).active);
    // The slot just freed goes to the head of the list and is used first. The next agent then gets
    // 5, the old head.
    EXPECT_EQ(2, s.Add(3.0F, 5.0F));
    EXPECT_EQ(5, s.Add(3.0F, 6.0F));
}

// The queue names agents by slot, so a request can outlive its agent and meet a new one in the
// same slot. The new agent must not inherit the move.
TEST(Crowd, RequestOfARemovedAgentIsDroppedAndNothingRunsWithoutAgents)
{
    CrowdScene s;
    int index = s.Add(2.0F, 2.0F);
    const float target[3] = {8.0F, 0.0F, 8.0F};
    ASSERT_TRUE(s.crowd.requestMoveTarget(index, s.PolyAt(8.0F, 8.0F), target));
    // The request is only recorded at this point; searching for a path is left to the update.
    EXPECT_EQ(1, s.A(index).requestPending);
    s.crowd.removeCrowdAgent(&index);
    s.crowd.crowdUpdate(0.1F, nullptr);
    EXPECT_EQ(1, s.crowd.requestCount()); // no active agent: requests are left alone

    const int other = s.Add(2.0F, 2.0F); // takes the slot back, without a request of its own
    s.crowd.crowdUpdate(0.1F, nullptr);
    // The new agent makes the update run, which clears the old request. The agent stays idle on a
    // path of one polygon, so the old target never reached it.
    EXPECT_EQ(0, s.crowd.requestCount());
    EXPECT_EQ(AgentIdle, s.A(other).state);
    EXPECT_EQ(1, s.A(other).corridor.pathCount());
}

// Follows one request from queueing to arrival on a mesh of 20 x 20.
TEST(Crowd, AMoveRequestIsSearchedFollowedAndEndsOnTheTarget)
{
    CrowdScene s(2, 4); // 2 x 2 tiles of 4 x 4 squares
    const int index = s.Add(1.0F, 1.0F);
    const float target[3] = {18.0F, 0.0F, 17.0F};
    ASSERT_TRUE(s.crowd.requestMoveTarget(index, s.PolyAt(18.0F, 17.0F), target));
    // The search is short enough to be queued, finished and handed to the agent within this one
    // update.
    s.crowd.crowdUpdate(0.05F, nullptr);
    const dtSimAgent& agent = s.A(index);
    EXPECT_EQ(0, agent.requestPending);
    EXPECT_EQ(AgentWalking, agent.state);
    EXPECT_GT(agent.corridor.pathCount(), 2);
    EXPECT_EQ(s.PolyAt(18.0F, 17.0F), agent.corridor.lastPoly());
    const float first = s.crowd.agentRemainingDistance(index);
    // On flat open ground the path is a straight line of about 23.35. The tolerance covers the
    // little the agent may have moved in the first update.
    EXPECT_NEAR(std::sqrt(17.0F * 17.0F + 16.0F * 16.0F), first, 0.5F);

    // The limit of 400 updates, or 20 seconds, ends the loop if the agent never arrives.
    for (int i = 0; i < 400 && s.crowd.agentRemainingDistance(index) > 0.0F; ++i)
        s.crowd.crowdUpdate(0.05F, nullptr);
    // Arrival is exact, without a tolerance: the agent is put on the target and its velocity is
    // cleared.
    EXPECT_EQ(V(target), V(agent.position));
    EXPECT_EQ((std::vector<float>{0.0F, 0.0F, 0.0F}), V(agent.velocity));
    EXPECT_EQ(0.0F, s.crowd.agentRemainingDistance(index));
}

TEST(Crowd, WhileDebuggingEachAgentKeepsItsLastSearch)
{
    CrowdScene s(2, 4);
    // Debugging has to be on before the request, since the search tree is kept from the search as
    // it runs.
    s.crowd.setDebug(true);
    const int index = s.Add(1.0F, 1.0F);
    const int other = s.Add(1.0F, 3.0F);
    const float near[3] = {6.0F, 0.0F, 1.0F};
    const float far[3] = {18.0F, 0.0F, 17.0F};
    ASSERT_TRUE(s.crowd.requestMoveTarget(index, s.PolyAt(6.0F, 1.0F), near));
    s.crowd.crowdUpdate(0.05F, nullptr);
    const SearchTreeSnapshot* first = s.crowd.searchSnapshotOf(index);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(index, first->agentIndex);
    EXPECT_EQ(s.PolyAt(6.0F, 1.0F), first->endRef);
    // This agent never asked for a path, so it has no search to show.
    EXPECT_EQ(nullptr, s.crowd.searchSnapshotOf(other));

    ASSERT_TRUE(s.crowd.requestMoveTarget(index, s.PolyAt(18.0F, 17.0F), far));
    s.crowd.crowdUpdate(0.05F, nullptr);
    // The snapshot is fetched again because the new search replaces the old one; first is not used
    // after this update.
    const SearchTreeSnapshot* second = s.crowd.searchSnapshotOf(index);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(s.PolyAt(18.0F, 17.0F), second->endRef);
    EXPECT_GT(second->nodeCount(), 2);
}

// Shortcuts are rationed: of two agents that are both due, one update serves the one with the
// larger timer.
TEST(Crowd, OnlyTheLongestWaitingAgentGetsItsTopologyShortcut)
{
    CrowdScene s(1, 4);
    const int a = s.Add(1.0F, 1.0F);
    const int b = s.Add(1.0F, 8.0F);
    // Paths of four squares each, along x.
    for (int index : {a, b})
    {
        const float z = s.A(index).position[2];
        // Squares are 2.5 wide, so the four x values fall on the four squares of one row. The
        // agents at z = 1 and z = 8 use different rows.
        std::vector<dtPolygonRef> path;
        for (float x : {1.0F, 3.5F, 6.0F, 8.5F})
            path.push_back(s.PolyAt(x, z));
        const float target[3] = {9.0F, 0.0F, z};
        s.crowd.setAgentPath(index, s.A(index).position, target, path.data(), int(path.size()), false);
        ASSERT_EQ(AgentWalking, s.A(index).state);
    }
    // The timers are set by hand, just before the update, so that b has waited longer than a.
    s.crowd.agentAt(a)->topologyTimer = 0.6F;
    s.crowd.agentAt(b)->topologyTimer = 0.7F;
    s.crowd.crowdUpdate(0.01F, nullptr);
    // The agent passed over keeps counting, 0.6 + 0.01, and so moves up for a later turn, while
    // the one served starts again from 0.
    EXPECT_FLOAT_EQ(0.61F, s.A(a).topologyTimer);
    EXPECT_EQ(0.0F, s.A(b).topologyTimer);
}

TEST(Crowd, OverlapsArePushedApartByPriority)
{
    struct Case
    {
        const char* name;
        int priorityA;
        int priorityB;
        float movedA;
        float movedB;
    };
    // Each pass takes 0.7 of the overlap away, shared by priority; four passes per update. With
    // equal priorities the first pass moves each agent 0.2 x 0.5 x 0.7 = 0.07.
    const float passes = 1.0F + 0.3F + 0.09F + 0.027F;
    // The agents stand 0.8 apart and their radii add up to 1, so the overlap is 0.2. A pass leaves
    // 0.3 of it, which makes the sum 1 + 0.3 + 0.09 + 0.027 = 1.417. With equal priorities each
    // agent moves 0.07 * 1.417, about 0.099. Otherwise the less important one moves by the whole
    // 0.14 * 1.417, about 0.198.
    const Case cases[] = {
        {"equal priorities share the push", 49, 49, 0.07F * passes, 0.07F * passes},
        {"the more important agent stays", 60, 49, 0.0F, 0.14F * passes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CrowdScene s;
        const int a = s.Add(4.6F, 5.0F, Idle(0.5F, c.priorityA));
        const int b = s.Add(5.4F, 5.0F, Idle(0.5F, c.priorityB));
        s.crowd.crowdUpdate(0.02F, nullptr);
        EXPECT_NEAR(4.6F - c.movedA, s.A(a).position[0], 1e-5F);
        EXPECT_NEAR(5.4F + c.movedB, s.A(b).position[0], 1e-5F);
        // The push runs along the line between the centres, here the x axis, so z must stay
        // exactly as it was.
        EXPECT_EQ(5.0F, s.A(a).position[2]);
        // The more important agent does not even list the other as a neighbour, which is why it
        // does not give way. A higher number means more important.
        EXPECT_EQ(c.priorityA > c.priorityB ? 0 : 1, s.A(a).neighbourCount);
    }
}

// At speed 1 a step of 0.02 seconds covers 0.02, four times the 0.005 left to the target. Without
// braking the agent would overshoot and have to turn back.
TEST(Crowd, AutoBrakingStopsExactlyOnTheTarget)
{
    CrowdScene s;
    const int index = s.Add(5.0F, 5.0F);
    s.Walk(index, 5.005F, 5.0F);
    const float speed[3] = {1.0F, 0.0F, 0.0F};
    // The velocity is set after the path, so that the agent enters the update already moving.
    s.crowd.setAgentVelocity(index, speed);
    s.crowd.crowdUpdate(0.02F, nullptr);
    EXPECT_EQ((std::vector<float>{5.005F, 0.0F, 5.0F}), V(s.A(index).position));
    EXPECT_EQ((std::vector<float>{0.0F, 0.0F, 0.0F}), V(s.A(index).velocity));
    EXPECT_EQ(1, s.A(index).braking);
}

// An agent arriving in steering is moved onto its target at once, here towards a walker beside
// it; the walker separates from where the other was before the phase (too far to matter), in
// whichever order the two are stepped.
TEST(Crowd, SteeringReadsNeighboursAsTheyWereBeforeThePhase)
{
    std::vector<float> results[2];
    for (int order = 0; order < 2; ++order)
    {
        SCOPED_TRACE(order);
        CrowdScene s;
        // The arriving agent is small and fast: at speed 10 it covers up to 1 in a step of 0.1
        // seconds, enough for the 0.8 to its target.
        dtSimAgentParams fast = Idle(0.1F);
        fast.maxSpeed = 10.0F;
        int arriving;
        int walker;
        if (order == 0)
        {
            arriving = s.Add(4.9F, 5.0F, fast);
            walker = s.Add(3.0F, 5.0F, Idle(0.5F));
        }
        else
        {
            walker = s.Add(3.0F, 5.0F, Idle(0.5F));
            arriving = s.Add(4.9F, 5.0F, fast);
        }
        s.Walk(arriving, 4.1F, 5.0F); // reached within this step
        s.Walk(walker, 3.0F, 9.0F);
        const float v[3] = {-10.0F, 0.0F, 0.0F};
        s.crowd.setAgentVelocity(arriving, v);
        s.crowd.crowdUpdate(0.1F, nullptr);
        // Without this the test could pass because the walker had no neighbour to separate from.
        ASSERT_EQ(1, s.A(walker).neighbourCount);
        EXPECT_EQ((std::vector<float>{4.1F, 0.0F, 5.0F}), V(s.A(arriving).position));
        results[order] = V(s.A(walker).desiredVelocity);
        // The walker heads straight along z. Before the phase the other agent is 1.9 away, and
        // after it 1.1. Reading the new position could add a sideways push, which would show up as
        // an x other than 0.
        EXPECT_EQ(0.0F, results[order][0]);
    }
    // Equal results for both orders show that the step order of the agents has no effect on the
    // walker.
    EXPECT_EQ(results[0], results[1]);
}

TEST(Crowd, AVerticalLinkOfNoLengthPutsTheAgentOnItsEnd)
{
    // A floor and, beside it, a platform 3 m higher, joined by a ladder straight up their
    // common side.
    const dtMeshParams params = Params(16, 64);
    Mesh mesh(params);
    NavTileSource tile;
    // The first four vertices form the floor, x from 0 to 5 at height 0; the others form the
    // platform, x from 5 to 10 at height 3. They share the side x = 5 in plan but not in height.
    tile.verts = {0, 0, 0, 0, 0, 10, 5, 0, 10, 5, 0, 0, 5, 3, 0, 5, 3, 10, 10, 3, 10, 10, 3, 0};
    tile.polys.resize(2);
    tile.polys[0].verts = {0, 1, 2, 3};
    tile.polys[1].verts = {4, 5, 6, 7};
    NavTileBounds(params, tile);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, tile, &base));
    const dtPolygonRef ground = base;
    const dtPolygonRef upper = base | 1;
    const float bottom[3] = {5.0F, 0.0F, 5.0F};
    const float top[3] = {5.0F, 3.0F, 5.0F};
    // The link is added to a tile already in the mesh. Its ends differ in height alone, so its
    // length on the ground plane is 0.
    const dtPolygonRef ladder = addDynamicOffMeshLink(mesh.mesh, bottom, top, 1, 1, 0);
    ASSERT_NE(0u, ladder);

    dtCrowdSimulation crowd;
    JobScheduler serial(0, 16);
    crowd.setJobScheduler(&serial);
    ASSERT_TRUE(crowd.crowdInit(4, 100));
    ASSERT_TRUE(crowd.crowdBindMesh(mesh.mesh, 0.5F));
    int index = -1;
    const float start[3] = {4.2F, 0.0F, 5.0F};
    ASSERT_TRUE(crowd.addCrowdAgent(&index, start, Idle()));
    const dtPolygonRef path[3] = {ground, ladder, upper};
    const float target[3] = {7.0F, 3.0F, 5.0F};
    crowd.setAgentPath(index, start, target, path, 3, false);
    const dtSimAgent& agent = *crowd.agentAt(index);
    // setAgentPath collects the corners itself. The link must be the next corner before the first
    // update, or the agent could not enter it there.
    ASSERT_EQ(1, agent.cornerCount);
    ASSERT_EQ(StraightOffMesh, agent.cornerFlags[0] & StraightOffMesh);

    // Entered and, being of no length, crossed within the same update.
    crowd.crowdUpdate(0.02F, nullptr);
    // A reference of 0 means that no traversal is under way. The link must also be given up, or it
    // would stay occupied with nobody on it.
    EXPECT_EQ(0u, crowd.linkTraversal(index)->ref);
    EXPECT_FALSE(crowd.isLinkOccupied(ladder));
    EXPECT_EQ(AgentWalking, agent.state);
    EXPECT_EQ(V(top), V(agent.position));
    // A link of no horizontal length has no direction to take a speed from, so the agent comes off
    // it at rest.
    EXPECT_EQ((std::vector<float>{0.0F, 0.0F, 0.0F}), V(agent.velocity));
    EXPECT_EQ(upper, agent.corridor.firstPoly());
    // Keeps the agent walking for a while, since a bad value left by the crossing would spread to
    // its position in later updates. It has to move on from x = 5 and stay at the platform's
    // height.
    for (int i = 0; i < 20; ++i)
        crowd.crowdUpdate(0.02F, nullptr);
    EXPECT_FALSE(std::isnan(agent.position[0]));
    EXPECT_GT(agent.position[0], 5.0F);
    EXPECT_EQ(3.0F, agent.position[1]);
}

namespace
{
// Every kinematic field of every agent, for byte-wise comparison.
std::vector<float> Snapshot(const dtCrowdSimulation& crowd)
{
    std::vector<float> out;
    for (int i = 0; i < crowd.capacity(); ++i)
    {
        const dtSimAgent& a = *crowd.agentAt(i);
        // Free slots are left out, so the length of a snapshot depends on how many agents are
        // active.
        if (!a.active)
            continue;
        for (const float* field :
             {a.position, a.velocity, a.desiredVelocity, a.newVelocity, a.previousPosition})
            out.insert(out.end(), field, field + 3);
        // Corner points past cornerCount are not current and could differ between runs without
        // meaning anything.
        out.insert(out.end(), a.cornerPoints, a.cornerPoints + 3 * a.cornerCount);
        // Counts and states are small integers, which a float holds exactly, so everything fits in
        // one buffer.
        out.push_back(float(a.neighbourCount));
        out.push_back(float(a.state));
    }
    return out;
}

// 800 agents on a 40 m square, each sent to the opposite side, half by search and half along
// the polygon they stand on; a few obstacles in the middle.
std::vector<std::vector<float>> RunCrossing(int workers, int* jobs)
{
    CrowdScene s(2, 4, 20.0F, workers);
    std::vector<int> agents;
    // The grid has room for 28 x 29 = 812 agents and is cut off at 800. The last column is at x =
    // 36.6 and the last row at z = 36.75, inside the square.
    for (int j = 0; j < 28; ++j)
    {
        for (int i = 0; i < 29 && agents.size() < 800; ++i)
        {
            // Priorities run from 40 to 59 and avoidance types from 0 to 4, mixed over the grid so
            // that neighbours differ and the uneven cases are run too.
            dtSimAgentParams params = Idle(0.3F, 40 + (i + j) % 20);
            params.obstacleAvoidanceType = uint8_t((i * 7 + j) % 5);
            agents.push_back(s.Add(3.0F + float(i) * 1.2F, 3.0F + float(j) * 1.25F, params));
        }
    }
    for (size_t k = 0; k < agents.size(); ++k)
    {
        const float* p = s.A(agents[k]).position;
        // Mirrors the position through the centre (20, 20): an agent at (3, 3) is sent to (37,
        // 37), so the crowd has to pass through the middle.
        const float target[3] = {40.0F - p[0], 0.0F, 40.0F - p[2]};
        if (k % 2 == 0)
            s.crowd.requestMoveTarget(agents[k], s.PolyAt(target[0], target[2]), target);
        else
            s.Walk(agents[k], p[0] + (k % 4 == 1 ? 1.0F : -1.0F), p[2]);
    }
    for (int o = 0; o < 3; ++o)
    {
        // Each obstacle is created first and then given its place and size through its index. They
        // stand at x = 15, 20 and 25 on the line z = 20.
        const int obstacle = s.crowd.addCrowdObstacle();
        const float p[3] = {15.0F + 5.0F * float(o), 0.0F, 20.0F};
        s.crowd.setObstaclePosition(obstacle, p);
        s.crowd.setObstacleShape(obstacle, 1.0F, 2.0F);
    }
    std::vector<std::vector<float>> frames;
    for (int step = 0; step < 30; ++step)
    {
        s.crowd.crowdUpdate(0.05F, nullptr);
        // A snapshot per update, not just one at the end, lets the caller name the first update in
        // which two runs differ.
        frames.push_back(Snapshot(s.crowd));
    }
    *jobs = s.crowd.lastJobCount();
    return frames;
}
} // namespace

// Runs the same scene with no workers and with four and expects the same bits. Float sums depend
// on their order, so the result must not depend on how agents are divided among jobs or on which
// job ends first.
TEST(Crowd, SixteenJobsGiveTheSameCrowdAsOne)
{
    int serialJobs = 0;
    int parallelJobs = 0;
    const std::vector<std::vector<float>> serial = RunCrossing(0, &serialJobs);
    const std::vector<std::vector<float>> parallel = RunCrossing(4, &parallelJobs);
    // The job counts are checked because two runs that both used one job would match without
    // showing anything.
    EXPECT_EQ(1, serialJobs);
    EXPECT_EQ(16, parallelJobs);
    ASSERT_EQ(serial.size(), parallel.size());
    for (size_t step = 0; step < serial.size(); ++step)
    {
        // memcmp below reads the serial length from both buffers, so the lengths must agree first.
        ASSERT_EQ(serial[step].size(), parallel[step].size());
        // Compares bytes rather than values, so even 0 and -0 count as different, while equal NaN
        // patterns would match instead of failing.
        ASSERT_EQ(
            0, std::memcmp(serial[step].data(), parallel[step].data(), sizeof(float) * serial[step].size()))
            << "first difference after update " << step;
    }
    // The crowd did move.
    EXPECT_NE(serial.front(), serial.back());
}

// The crowd is bound to a second mesh while it has an agent. The corridor must then watch the
// change stamp of the new mesh and not that of the old one.
TEST(Crowd, AgentsKeptAcrossANewMeshCheckTheirPathsAgainstIt)
{
    CrowdScene s;
    const int index = s.Add(5.0F, 5.0F);
    Mesh other(s.params);
    ASSERT_EQ(StatusSuccess, AddTile(other.mesh, GridTile(s.params, 0, 0, 1, 1)));
    ASSERT_TRUE(s.crowd.crowdBindMesh(other.mesh, 0.5F));
    // Places the kept agent on the new mesh, since its polygon reference came from the old one.
    ASSERT_TRUE(s.crowd.relocateAgent(index));
    // Clears any staleness left by the switch, so that the check after the bump shows the effect
    // of the new mesh's stamp alone.
    s.crowd.agentAt(index)->corridor.markStale(false);
    EXPECT_FALSE(s.A(index).corridor.isStale());
    other->bumpChangeStamp();
    EXPECT_TRUE(s.A(index).corridor.isStale());
}
