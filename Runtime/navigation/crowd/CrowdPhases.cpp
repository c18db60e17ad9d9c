// The per-agent phases of a crowd update. Phases over slices write only their own agents; the
// serial ones (link triggers, collisions, link traversal) run between them on the caller.
#include <algorithm>
#include <cmath>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/navigation/core/OffMeshLinks.h"
#include "Runtime/navigation/crowd/CrowdMath.h"
#include "Runtime/navigation/crowd/CrowdSimulation.h"

namespace
{
const int ObstaclePriority = 255;

// Weight of a neighbour by priority: equal, other more important, other less important.
float byPriority(int own, int other, float equal, float higher)
{
    if (other == own)
        return equal;
    // A larger number is the more important one, and the less important side gives way: own 50
    // against other 60 returns `higher`, own 60 against other 50 returns 0.
    return other > own ? higher : 0.0F;
}
} // namespace

// Entry point of a slice, run either as a job or directly by runPhase. `data` points into
// m_Slices, so that array must not be rewritten before the phase has ended. Each slice has its own
// job number, which picks the worker query or avoidance query it uses, so two slices running at
// once do not share a search state.
int32_t dtCrowdSimulation::runSlice(void* data)
{
    const Slice* slice = static_cast<const Slice*>(data);
    dtCrowdSimulation* crowd = slice->crowd;
    switch (slice->phase)
    {
    case PhaseNeighbours:
        // The order matters: the wall test reads the corners left by the previous update,
        // refreshAgentPaths then collects new ones, and checkPathValidity tests the path up to the
        // first of those new corners.
        crowd->findNeighboursAndWalls(slice->start, slice->count, slice->job);
        crowd->refreshAgentPaths(slice->start, slice->count, slice->job);
        crowd->checkPathValidity(slice->start, slice->count, slice->job);
        break;
    case PhaseSteer:
        crowd->steerAgents(slice->start, slice->count, slice->dt);
        break;
    case PhasePlan:
        crowd->planAgentVelocities(slice->start, slice->count, slice->job);
        break;
    case PhaseIntegrate:
        crowd->integrateAgents(slice->start, slice->count, slice->dt);
        break;
    case PhaseFinish:
        crowd->finishAgentMoves(slice->start, slice->count, slice->job, slice->dt);
        break;
    default:
        break;
    }
    return 0;
}

void dtCrowdSimulation::runPhase(int phase, float dt)
{
    // Phase and dt are written into the slices before any job is submitted, because the jobs read
    // them from there.
    for (int k = 0; k < m_JobCount; ++k)
    {
        m_Slices[k].phase = phase;
        m_Slices[k].dt = dt;
    }
    JobScheduler* scheduler = m_Scheduler != nullptr ? m_Scheduler : GetJobScheduler();
    // With a single slice or no scheduler no group is made, and -1 leads into the direct loop
    // below.
    const int group = m_JobCount > 1 && scheduler != nullptr ? scheduler->CreateJobGroup(m_JobCount) : -1;
    if (group < 0)
    {
        // Slices are independent, so running them here in order gives the same result.
        for (int k = 0; k < m_JobCount; ++k)
            runSlice(&m_Slices[k]);
        return;
    }
    for (int k = 0; k < m_JobCount; ++k)
        scheduler->SubmitJob(group, &dtCrowdSimulation::runSlice, &m_Slices[k], nullptr);
    // Blocks until the slices are done. The next phase reads what this one wrote for other agents,
    // so phases must not overlap.
    scheduler->WaitForGroup(group);
}

// Neighbour ids are positions in the active lists, agents first and obstacles after them. With 10
// active agents, id 3 is m_ActiveAgents[3] and id 12 is m_ActiveObstacles[2]. The ids hold only
// for the current update, as crowdUpdate rebuilds both lists.
const float* dtCrowdSimulation::neighbourPosition(int id) const
{
    if (id < m_ActiveCount)
        return m_Agents[m_ActiveAgents[id]].position;
    return m_Obstacles[m_ActiveObstacles[id - m_ActiveCount]].position;
}

// Fills the agent's neighbour list with what it touches now or would touch within two seconds at
// present velocities, nearest contact first. It reads other agents but writes only this one, so
// slices can run it side by side.
void dtCrowdSimulation::findAgentNeighbours(int activeIndex)
{
    dtSimAgent& agent = m_Agents[m_ActiveAgents[activeIndex]];
    const float* p = agent.position;
    const float* v = agent.velocity;
    const float r = agent.params.radius;
    // The search box covers the agent's place now and in two seconds, widened by its radius.
    // rebuildProximityGrid stores items with the same kind of box, so two paths that meet within
    // that time have overlapping boxes.
    const float ax = p[0] + 2.0F * v[0];
    const float az = p[2] + 2.0F * v[2];
    const int kMaxIds = 64;
    uint16_t ids[kMaxIds];
    const int flags = (v[0] < 0.0F ? 1 : 0) | (v[2] < 0.0F ? 2 : 0);
    const int n = m_Grid.queryGridItems(std::min(p[0], ax) - r, std::min(p[2], az) - r,
                                        std::max(p[0], ax) + r, std::max(p[2], az) + r, ids, kMaxIds, flags);
    agent.neighbourCount = 0;
    for (int i = 0; i < n; ++i)
    {
        const int id = ids[i];
        const float* op;
        const float* ov;
        float orad;
        float oheight;
        if (id < m_ActiveCount)
        {
            // The agent's own box is in the grid too, so its own id has to be skipped.
            if (id == activeIndex)
                continue;
            const dtSimAgent& other = m_Agents[m_ActiveAgents[id]];
            // Less important agents are dropped here, which makes them invisible to separation,
            // avoidance and collision push alike: they must make way, not this agent.
            if (other.params.priority < agent.params.priority)
                continue;
            op = other.position;
            ov = other.velocity;
            orad = other.params.radius;
            oheight = other.params.height;
        }
        else
        {
            if (id - m_ActiveCount >= m_ActiveObstacleCount)
                continue;
            const dtCrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[id - m_ActiveCount]];
            op = obstacle.position;
            ov = obstacle.velocity;
            orad = obstacle.radius;
            oheight = obstacle.height;
        }
        // Positions are at the foot of the body, so the vertical extents are compared. With height
        // 2 at y 0, a neighbour standing at y 2.5 is on another level and is skipped.
        if (p[1] + agent.params.height < op[1] || op[1] + oheight < p[1])
            continue;
        const float dist = vdist2D(p, op);
        // Free space between the two circles; zero or less means they already touch, and such
        // neighbours keep key 0 and sort to the front.
        const float gap = dist - orad - r;
        float key = 0.0F;
        if (gap > 0.00001F)
        {
            const float closing = (op[0] - p[0]) * (v[0] - ov[0]) + (op[2] - p[2]) * (v[2] - ov[2]);
            if (closing <= 0.0F)
                continue; // not approaching: no contact ahead
            // Time to contact: `closing` is the approach speed times dist, so gap / (closing /
            // dist) becomes dist * gap / closing. At dist 5 with two radii of 0.5 the gap is 4;
            // approaching at 2 gives closing 10 and key 5 * 4 / 10 = 2, just within the limit.
            key = dist * gap / closing;
            // Written as a negated range so that a NaN key is rejected as well.
            if (!(key >= 0.0F && key <= 2.0F))
                continue;
        }
        // Sorted insert; equal keys keep the order they were found in.
        int at = agent.neighbourCount;
        while (at > 0 && agent.neighbours[at - 1].key > key)
            --at;
        // The list is full and this contact comes later than, or level with, the ones in it.
        if (at >= dtSimAgent::MaxNeighbours)
            continue;
        // When the list is full the last entry is overwritten by the shift, so the latest contact
        // drops out. Inserting key 0.7 into 0, 0.5, 1.2 gives at = 2 and moves 1.2 up by one.
        const int last = std::min(agent.neighbourCount, dtSimAgent::MaxNeighbours - 1);
        for (int k = last; k > at; --k)
            agent.neighbours[k] = agent.neighbours[k - 1];
        agent.neighbours[at].index = id;
        agent.neighbours[at].key = key;
        agent.neighbourCount = std::min(agent.neighbourCount + 1, dtSimAgent::MaxNeighbours);
    }
}

// Prepares what steering and avoidance need for each agent of the slice: its neighbours and the
// wall segments around it. The corner data read here was collected by finishAgentMoves or a path
// call before this update.
void dtCrowdSimulation::findNeighboursAndWalls(int start, int count, int job)
{
    dtNavMeshQuery* query = m_WorkerQueries[job];
    for (int i = start; i < start + count; ++i)
    {
        const int slot = m_ActiveAgents[i];
        dtSimAgent& agent = m_Agents[slot];
        if (agent.state == AgentOnLink || (agent.params.updateFlags & UpdateAvoidance) == 0)
        {
            // An empty list also switches off separation and collision push for this agent, since
            // steerAgents and resolveCollisions walk the same list.
            agent.neighbourCount = 0;
            continue;
        }
        findAgentNeighbours(i);

        const dtAgentCorridor& corridor = agent.corridor;
        // No wall segments are kept when the path starts and ends in the same polygon, or when the
        // next corner is the goal or the start of a link.
        if (corridor.pathCount() == 0 || corridor.firstPoly() == corridor.lastPoly() ||
            (agent.cornerCount > 0 && (agent.cornerFlags[0] & (StraightEnd | StraightOffMesh)) != 0))
        {
            agent.walls.clearWalls();
            continue;
        }
        // The range grows with speed: at speed 3 and radius 0.5 it is 6.5, so the walls are
        // collected again once the agent is 1.625, a quarter of that, from the old centre.
        const float range = 2.0F * std::sqrt(vlenSq(agent.velocity)) + agent.params.radius;
        const float* c = agent.walls.centre();
        const float dx = agent.position[0] - c[0];
        const float dz = agent.position[2] - c[2];
        // The cleared centre lies at the largest float, so its distance overflows to infinity.
        const float distSq = dx * dx + dz * dz;
        // The negated test matters: an infinite distance after clearWalls fails the comparison and
        // forces a rebuild.
        if (!(distSq < (0.25F * range) * (0.25F * range)))
            agent.walls.rebuildWalls(corridor.firstPoly(), agent.position, range, query, &m_Filters[slot]);
    }
}

// Collects the next corners of walking agents and pulls the corridor straight where a direct line
// is possible and cheaper. Agents in other states keep the corners they have, so an agent waiting
// at a link still has its link corner for triggerOffMeshLinks.
void dtCrowdSimulation::refreshAgentPaths(int start, int count, int job)
{
    dtNavMeshQuery* query = m_WorkerQueries[job];
    for (int i = start; i < start + count; ++i)
    {
        const int slot = m_ActiveAgents[i];
        dtSimAgent& agent = m_Agents[slot];
        if (agent.state != AgentWalking)
            continue;
        const dtQueryFilter* filter = &m_Filters[slot];
        dtAgentCorridor& corridor = agent.corridor;
        const dtResult status = corridor.collectCorners(agent.cornerPoints, agent.cornerFlags,
                                                        agent.cornerRefs, &agent.cornerCount, 3, query);
        if (agent.cornerCount == 0)
            continue;
        const float* pos = corridor.position();
        // With a single corner there is no later corner to cut across to; the only choice is to
        // straighten the way to that corner, and only if it is more than 0.01 away.
        if (agent.cornerCount == 1)
        {
            if ((status & StatusPartialResult) != 0)
                corridor.setCorridorValid(false);
            else if (vdist2DSq(pos, agent.cornerPoints) >= 0.0001F)
                corridor.shortcutVisible(agent.cornerPoints, query, filter);
            continue;
        }
        const float* corner1 = &agent.cornerPoints[3];
        // The second corner lies practically on the agent, so a ray towards it would have no
        // useful direction.
        if (vdist2DSq(pos, corner1) < 0.0001F)
            continue;
        float t = 0.0F;
        uint32_t hitMask = 0;
        float c1 = 0.0F;
        query->castRay(corridor.firstPoly(), pos, corner1, filter, &t, nullptr, &hitMask, &c1, nullptr);
        // A ray that stops before its end means something blocks the direct line to the second
        // corner.
        if (t != 1.0F)
            continue;
        float c2 = 0.0F;
        float c3 = 0.0F;
        query->castRay(corridor.firstPoly(), pos, agent.cornerPoints, filter, &t, nullptr, &hitMask, &c2,
                       nullptr);
        query->castRay(agent.cornerRefs[0], agent.cornerPoints, corner1, filter, &t, nullptr, &hitMask, &c3,
                       nullptr);
        // A clear line is not enough, because it may cross costly areas. The direct cost c1 must
        // beat both legs through the first corner: 12 against 5 + 6 keeps the corner, 10 against 5
        // + 6 takes the shortcut.
        if (c1 < c2 + c3)
            corridor.shortcutVisible(corner1, query, filter);
    }
}

// Walks the path from its start to the next polygon of interest and clears the valid flag when
// something on the way no longer passes. The rest of the path is left unchecked, which bounds the
// work on long paths. A corridor already marked invalid is skipped, so this method cannot make it
// valid again.
void dtCrowdSimulation::checkPathValidity(int start, int count, int job)
{
    dtNavMeshQuery* query = m_WorkerQueries[job];
    for (int i = start; i < start + count; ++i)
    {
        const int slot = m_ActiveAgents[i];
        dtSimAgent& agent = m_Agents[slot];
        dtAgentCorridor& corridor = agent.corridor;
        if ((corridor.flags() & CorridorValid) == 0)
            continue;
        const dtPolygonRef* path = corridor.path();
        const int n = corridor.pathCount();
        dtPolygonRef check = 0;
        // The polygon to reach is that of the next corner; without one it is the second polygon of
        // the path, or the only one.
        if (agent.cornerCount > 0 && agent.cornerRefs[0] != 0)
            check = agent.cornerRefs[0];
        else if (n > 1)
            check = path[1];
        else if (n > 0)
            check = path[0];
        if (check == 0)
            continue;
        bool valid = true;
        for (int k = 0; k < n && valid; ++k)
        {
            if (!query->passesFilter(path[k], &m_Filters[slot]))
                valid = false;
            else if (path[k] == check)
            {
                // Both polygons can pass the filter while the connection between them is gone, so
                // the step into the checked polygon is tested as well.
                if (k > 0)
                    valid = isConnectedToDynamicLink(m_Mesh, path[k - 1], check);
                break;
            }
        }
        corridor.setCorridorValid(valid);
    }
}

// Puts agents that have reached the start of a link onto it, one agent per link. It runs on the
// caller because the list of occupied links is shared: the first agent in active order takes a
// free link, and later ones see it as occupied.
void dtCrowdSimulation::triggerOffMeshLinks()
{
    for (int i = 0; i < m_ActiveCount; ++i)
    {
        const int slot = m_ActiveAgents[i];
        dtSimAgent& agent = m_Agents[slot];
        if (agent.state == AgentOnLink)
            continue;
        const int last = agent.cornerCount - 1;
        // For radius 0.5 the agent must be within 1.125 of the link start. The comparison is made
        // on squares to avoid a root.
        const float reach = 2.25F * agent.params.radius;
        const bool near = agent.cornerCount > 0 && (agent.cornerFlags[last] & StraightOffMesh) != 0 &&
                          vdist2DSq(agent.position, &agent.cornerPoints[last * 3]) < reach * reach;
        if (!near)
        {
            // The agent was pushed away from the link or its path changed, so it walks again.
            if (agent.state == AgentWaitingForLink)
                agent.state = AgentWalking;
            continue;
        }
        // Set before the test for occupancy, so an agent that finds the link taken stays in this
        // state; steerAgents gives waiting agents speed 0, and the test is repeated each update.
        agent.state = AgentWaitingForLink;
        const dtPolygonRef link = agent.cornerRefs[last];
        if (isLinkOccupied(link))
            continue;
        dtLinkTraversal& record = m_Links[slot];
        float startPoint[3];
        float endPoint[3];
        // The link could not be entered; the flag tells that the path no longer holds, and the
        // link is not marked occupied.
        if (!agent.corridor.enterOffMeshLink(link, startPoint, endPoint, m_Query))
        {
            agent.corridor.setCorridorValid(false);
            continue;
        }
        // From here on the link belongs to this agent until completeOffMeshLink, which finds it
        // through record.ref.
        insertOccupied(link);
        // Traversal first blends from this point to the link start, so the agent does not jump
        // there.
        vcopy(record.entry, agent.position);
        vcopy(record.start, startPoint);
        vcopy(record.end, endPoint);
        record.ref = link;
        record.t = 0.0F;
        record.length = vdist2D(startPoint, endPoint);
        agent.state = AgentOnLink;
        // Corners and neighbours describe the walk that has just ended. Clearing them keeps the
        // later phases of this update from steering or pushing by them.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// Sets the velocity each agent would like to have: towards its next corner, slowed near the goal,
// then bent away from close neighbours. The result goes to planAgentVelocities, or straight to
// integrateAgents while the agent is braking.
void dtCrowdSimulation::steerAgents(int start, int count, float dt)
{
    for (int i = start; i < start + count; ++i)
    {
        dtSimAgent& agent = m_Agents[m_ActiveAgents[i]];
        agent.braking = 0;
        if (agent.state == AgentIdle || agent.state == AgentOnLink)
        {
            agent.desiredSpeed = 0.0F;
            vzero(agent.desiredVelocity);
            continue;
        }
        const dtAgentCorridor& corridor = agent.corridor;
        float dir[3] = {0.0F, 0.0F, 0.0F};
        if (agent.state == AgentWalking)
        {
            const float* target = nullptr;
            // The first corner is the steering target; without corners the agent heads for the
            // corridor's target itself.
            if (agent.cornerCount > 0)
                target = agent.cornerPoints;
            else if (corridor.pathCount() > 0)
                target = corridor.target();
            if (target != nullptr)
            {
                dir[0] = target[0] - agent.position[0];
                dir[2] = target[2] - agent.position[2];
                const float len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
                // Standing exactly on the target leaves the direction at zero instead of dividing
                // by zero.
                if (len > 0.0F)
                {
                    dir[0] /= len;
                    dir[2] /= len;
                }
            }
        }
        float speed = (agent.stopped || agent.state == AgentWaitingForLink) ? 0.0F : agent.params.maxSpeed;
        const float radius = agent.params.radius;
        if ((agent.params.updateFlags & UpdateAutoBraking) != 0)
        {
            const float* end = nullptr;
            if (agent.cornerCount > 0)
            {
                // Braking applies only if the last known corner is the goal. If it is not, `end`
                // stays null, the distance is infinite and d below becomes the full braking zone
                // of two radii.
                if ((agent.cornerFlags[agent.cornerCount - 1] & StraightEnd) != 0)
                    end = &agent.cornerPoints[(agent.cornerCount - 1) * 3];
            }
            else
            {
                end = corridor.target();
            }
            const float endDist = end != nullptr ? vdist2D(agent.position, end) : INFINITY;
            const float d = std::min(2.0F * radius, endDist);
            const float current = std::sqrt(vlenSq(agent.velocity));
            const float step = current * dt;
            // Arrival: either the remaining distance is covered within this step, or the step is
            // longer than the whole braking zone and would jump over the goal. With radius 0.5,
            // speed 30 and dt 0.05 the step is 1.5, so a goal 1.2 away counts as reached.
            if ((d < step + 0.0001F && d < 2.0F * radius) ||
                (2.0F * radius < step && std::min(step, endDist) < step))
            {
                speed = 0.0F;
                agent.corridor.snapToTarget();
                vcopy(agent.position, agent.corridor.position());
                // integrateAgents moves the agent by its old velocity before it takes a new one,
                // so without this the agent would slide off the goal again.
                vzero(agent.velocity);
                agent.walls.clearWalls();
                agent.braking = 1;
            }
            else if (d < 2.0F * radius && d * agent.params.maxSpeed < 2.0F * radius * current)
            {
                // Braking starts once current / maxSpeed exceeds d / (2 * radius). The
                // deceleration v * v / (2 * d) brings speed to zero exactly over d: at speed 3, d
                // 0.75 and dt 0.02 it is 6, so the new speed is 2.88.
                speed = current - current * current * dt / (2.0F * d);
                agent.walls.clearWalls();
                // Tells integrateAgents to take the lower speed at once, without the acceleration
                // limit, which could otherwise carry the agent past the goal.
                agent.braking = 1;
            }
        }
        agent.desiredSpeed = speed;
        vset(agent.desiredVelocity, dir[0] * speed, dir[1] * speed, dir[2] * speed);

        if (agent.neighbourCount == 0)
            continue;
        // Neighbours are read as they were before this phase: an arrival above moves an agent.
        const float* own = agent.position;
        const float range = 2.5F * radius;
        float disp[3] = {0.0F, 0.0F, 0.0F};
        float weights = 0.0F;
        for (int k = 0; k < agent.neighbourCount; ++k)
        {
            const int id = agent.neighbours[k].index;
            if (id >= m_ActiveCount)
                continue;
            const dtSimAgent& other = m_Agents[m_ActiveAgents[id]];
            // The copy crowdUpdate made before this phase, indexed by active position, not by
            // slot. Reading other.position here would race with the arrival case in another slice.
            const float* op = &m_SteerPositions[id * 3];
            const float dx = own[0] - op[0];
            const float dz = own[2] - op[2];
            const float distSq = dx * dx + dz * dz;
            // Nearly coincident agents have no usable direction and would divide by almost zero;
            // resolveCollisions handles them.
            if (distSq < 0.00001F || distSq > range * range)
                continue;
            const float dist = std::sqrt(distSq);
            const float w = byPriority(agent.params.priority, other.params.priority, 1.0F, 2.0F);
            // The push fades with the square of distance and is gone at 2.5 radii. For radius 0.5
            // and dist 0.625, half the range, an equal neighbour gives (1 - 0.25) * 0.7 = 0.525.
            // Dividing by dist turns dx and dz into a unit direction.
            const float s = (1.0F - (dist / range) * (dist / range)) * 0.7F * w / dist;
            disp[0] += dx * s;
            disp[2] += dz * s;
            weights += 1.0F;
        }
        if (weights > 0.0001F)
        {
            float* dv = agent.desiredVelocity;
            dv[0] += disp[0] / weights;
            dv[2] += disp[2] / weights;
            const float lenSq = vlenSq(dv);
            const float maxSq = agent.desiredSpeed * agent.desiredSpeed;
            if (lenSq > maxSq)
            {
                const float scale = maxSq / lenSq;
                dv[0] *= scale;
                dv[1] *= scale;
                dv[2] *= scale;
            }
        }
    }
}

// Turns the desired velocity into newVelocity, the one that avoids neighbours and walls. Other
// agents' position, velocity and desiredVelocity are only read and only newVelocity is written, so
// the order of the slices has no effect.
void dtCrowdSimulation::planAgentVelocities(int start, int count, int job)
{
    dtAvoidanceQuery& avoidance = m_AvoidanceQueries[job];
    for (int i = start; i < start + count; ++i)
    {
        dtSimAgent& agent = m_Agents[m_ActiveAgents[i]];
        if (agent.state == AgentOnLink)
            continue;
        if ((agent.params.updateFlags & UpdateAvoidance) == 0)
        {
            vcopy(agent.newVelocity, agent.desiredVelocity);
            continue;
        }
        avoidance.resetAvoidance();
        for (int k = 0; k < agent.neighbourCount; ++k)
        {
            const int id = agent.neighbours[k].index;
            if (id < m_ActiveCount)
            {
                const dtSimAgent& other = m_Agents[m_ActiveAgents[id]];
                // Equals each take half of the evasion; facing a more important agent, this one
                // takes the whole of it.
                const float w = byPriority(agent.params.priority, other.params.priority, 0.5F, 1.0F);
                avoidance.addAvoidCircle(other.position, other.params.radius, w, other.velocity,
                                         other.desiredVelocity);
            }
            else
            {
                const dtCrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[id - m_ActiveCount]];
                // An obstacle does not plan, so its actual velocity also stands for its desired
                // one, and its weight is full because it will not make way.
                avoidance.addAvoidCircle(obstacle.position, obstacle.radius, 1.0F, obstacle.velocity,
                                         obstacle.velocity);
            }
        }
        for (int k = 0; k < agent.walls.count(); ++k)
        {
            const float* s = agent.walls.segment(k);
            // The sign tells which side of the directed segment the agent is on; segments seen
            // from the other side are left out.
            if (triArea2D(agent.position, s, s + 3) < 0.0F)
                continue;
            avoidance.addAvoidSegment(s, s + 3);
        }
        // A type beyond the last parameter set uses the last one instead of reading past the
        // array.
        const int set = std::min<int>(agent.params.obstacleAvoidanceType, AvoidanceSetCount - 1);
        avoidance.sampleVelocity(agent.position, agent.params.radius, agent.desiredSpeed, agent.velocity,
                                 agent.desiredVelocity, agent.newVelocity, m_AvoidanceParams[set]);
    }
}

namespace
{
// Moves `velocity` towards `target` by at most `limit`.
void accelerate(float* velocity, const float* target, float limit)
{
    float delta[3] = {target[0] - velocity[0], target[1] - velocity[1], target[2] - velocity[2]};
    const float lenSq = vlenSq(delta);
    // Lands exactly on the target when it is within reach. It also covers equal velocities, so the
    // division below does not see a zero length. From 0 to 4 with limit 1 the velocity becomes 1.
    if (lenSq <= limit * limit)
    {
        vcopy(velocity, target);
        return;
    }
    const float scale = limit / std::sqrt(lenSq);
    velocity[0] += delta[0] * scale;
    velocity[1] += delta[1] * scale;
    velocity[2] += delta[2] * scale;
}
} // namespace

// Moves each agent by its velocity and then updates that velocity, so a newly planned velocity
// shows in the position one update later.
void dtCrowdSimulation::integrateAgents(int start, int count, float dt)
{
    for (int i = start; i < start + count; ++i)
    {
        dtSimAgent& agent = m_Agents[m_ActiveAgents[i]];
        // Saved before the test for links, because traverseOffMeshLinks moves those agents later
        // and finishAgentMoves needs their starting point too.
        vcopy(agent.previousPosition, agent.position);
        if (agent.state == AgentOnLink)
            continue;
        agent.position[0] += agent.velocity[0] * dt;
        agent.position[1] += agent.velocity[1] * dt;
        agent.position[2] += agent.velocity[2] * dt;
        const float limit = agent.params.maxAcceleration * dt;
        if (!agent.braking)
        {
            accelerate(agent.velocity, agent.newVelocity, limit);
        }
        else if (vlenSq(agent.desiredVelocity) > vlenSq(agent.velocity))
        {
            // Braking, but slower than the wanted speed: the agent still has to gain speed and
            // does so within its acceleration limit. The reached velocity is copied back so that
            // desired, new and actual velocity agree.
            accelerate(agent.velocity, agent.desiredVelocity, limit);
            vcopy(agent.desiredVelocity, agent.velocity);
            vcopy(agent.newVelocity, agent.velocity);
        }
        else
        {
            // Slowing down while braking takes effect in full at once, whatever maxAcceleration
            // allows.
            vcopy(agent.velocity, agent.desiredVelocity);
            vcopy(agent.newVelocity, agent.desiredVelocity);
        }
    }
}

// Pushes overlapping agents apart using the neighbour lists of this update. Each round first
// computes every displacement from unchanged positions and only then applies them, so the result
// does not depend on agent order.
void dtCrowdSimulation::resolveCollisions()
{
    // Moving one pair apart can press another together, so the push is repeated with the new
    // positions.
    for (int iteration = 0; iteration < 4; ++iteration)
    {
        for (int i = 0; i < m_ActiveCount; ++i)
        {
            const int slot = m_ActiveAgents[i];
            dtSimAgent& agent = m_Agents[slot];
            if (agent.state == AgentOnLink)
                continue;
            vzero(agent.displacement);
            float weights = 0.0F;
            for (int k = 0; k < agent.neighbourCount; ++k)
            {
                const int id = agent.neighbours[k].index;
                const float* op = neighbourPosition(id);
                float otherRadius;
                int otherPriority;
                int otherSlot;
                if (id < m_ActiveCount)
                {
                    otherSlot = m_ActiveAgents[id];
                    otherRadius = m_Agents[otherSlot].params.radius;
                    otherPriority = m_Agents[otherSlot].params.priority;
                }
                else
                {
                    otherSlot = m_ActiveCount;
                    otherRadius = m_Obstacles[m_ActiveObstacles[id - m_ActiveCount]].radius;
                    otherPriority = ObstaclePriority;
                }
                float diff[3] = {agent.position[0] - op[0], 0.0F, agent.position[2] - op[2]};
                const float rsum = agent.params.radius + otherRadius;
                const float distSq = diff[0] * diff[0] + diff[2] * diff[2];
                // Neighbours were chosen by a forecast of two seconds, so many of them do not
                // touch yet.
                if (distSq > rsum * rsum)
                    continue;
                const float dist = std::sqrt(distSq);
                float pen;
                if (dist < 0.0001F)
                {
                    // On top of each other: step sideways, the two agents to opposite sides.
                    const float sign = slot <= otherSlot ? 1.0F : -1.0F;
                    // The desired velocity turned by a right angle in the x-z plane; without a
                    // desired velocity no push results.
                    diff[0] = agent.desiredVelocity[2] * sign;
                    diff[2] = -agent.desiredVelocity[0] * sign;
                    pen = 0.01F;
                }
                else
                {
                    const float k2 = id < m_ActiveCount
                                         ? byPriority(agent.params.priority, otherPriority, 0.5F, 1.0F)
                                         : 1.0F;
                    // Equal agents each take 35 percent of the overlap. With radii of 0.5 and dist
                    // 0.8 the overlap is 0.2 and the factor 0.0875; times the offset of 0.8 each
                    // moves 0.07. Stopping short of the full correction lets several contacts
                    // settle over the rounds.
                    pen = (rsum - dist) * k2 * 0.7F / dist;
                }
                agent.displacement[0] += diff[0] * pen;
                agent.displacement[2] += diff[2] * pen;
                weights += 1.0F;
            }
            // The mean of the pushes, so that an agent in a crowd of contacts is not thrown out by
            // their sum.
            if (weights > 0.0001F)
            {
                agent.displacement[0] /= weights;
                agent.displacement[1] /= weights;
                agent.displacement[2] /= weights;
            }
        }
        for (int i = 0; i < m_ActiveCount; ++i)
        {
            dtSimAgent& agent = m_Agents[m_ActiveAgents[i]];
            if (agent.state == AgentOnLink)
                continue;
            agent.position[0] += agent.displacement[0];
            agent.position[1] += agent.displacement[1];
            agent.position[2] += agent.displacement[2];
        }
    }
}

// Moves agents along their links by distance travelled, first from where they entered to the link
// start, then from there to the link end. Since integrateAgents leaves these agents alone, the
// position is set here.
void dtCrowdSimulation::traverseOffMeshLinks(float dt)
{
    for (int i = 0; i < m_ActiveCount; ++i)
    {
        const int slot = m_ActiveAgents[i];
        dtSimAgent& agent = m_Agents[slot];
        dtLinkTraversal& link = m_Links[slot];
        // A stopped agent halts in the middle of its link. Without UpdateTraverseLinks the agent
        // is not moved here and stays on the link until something calls completeOffMeshLink.
        if (agent.stopped || link.ref == 0 || (agent.params.updateFlags & UpdateTraverseLinks) == 0)
            continue;
        // t counts distance along the link, at twice the agent's maximum speed: with maxSpeed 3.5
        // it grows by 7 per second.
        link.t += dt * 2.0F * agent.params.maxSpeed;
        if (link.t > link.length)
            completeOffMeshLink(slot);
        // Part of the length is spent on the blend to the link start. For radius 0.5 and length 4
        // that is min(1.125, 0.6) = 0.6.
        const float ta = std::min(2.25F * agent.params.radius, 0.15F * link.length);
        float dir[3];
        if (link.t < ta)
        {
            // Reached only if t is below ta, so ta is positive here.
            const float s = link.t / ta;
            for (int k = 0; k < 3; ++k)
            {
                agent.position[k] = link.entry[k] + (link.start[k] - link.entry[k]) * s;
                dir[k] = link.start[k] - link.entry[k];
            }
        }
        else
        {
            // A link of no length: its end, not a division by zero.
            const float span = link.length - ta;
            // Share of the way from start to end: with length 4 and ta 0.6, t = 2.3 gives 1.7 /
            // 3.4 = 0.5, the middle of the link.
            const float s = span > 0.000001F ? (link.t - ta) / span : 1.0F;
            for (int k = 0; k < 3; ++k)
            {
                agent.position[k] =
                    span > 0.000001F ? link.start[k] + (link.end[k] - link.start[k]) * s : link.end[k];
                dir[k] = link.end[k] - link.start[k];
            }
        }
        const float len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
        // The reported velocity is level and has maxSpeed. A purely vertical link has no direction
        // in the plane and reports zero.
        if (len > 0.0F)
            vset(agent.velocity, dir[0] / len * agent.params.maxSpeed, 0.0F,
                 dir[2] / len * agent.params.maxSpeed);
        else
            vzero(agent.velocity);
    }
}

// Ends the update for each agent: brings the moved position back onto the mesh through the
// corridor and collects the corners that the next update starts from.
void dtCrowdSimulation::finishAgentMoves(int start, int count, int job, float dt)
{
    dtNavMeshQuery* query = m_WorkerQueries[job];
    for (int i = start; i < start + count; ++i)
    {
        const int slot = m_ActiveAgents[i];
        dtSimAgent& agent = m_Agents[slot];
        if (dt > 0.0F)
        {
            // From here until the next integrateAgents, previousPosition holds a velocity, the
            // distance moved in this update divided by dt, not a position.
            for (int k = 0; k < 3; ++k)
                agent.previousPosition[k] = (agent.position[k] - agent.previousPosition[k]) / dt;
        }
        else
        {
            vzero(agent.previousPosition);
        }
        if (agent.state == AgentOnLink)
        {
            // An agent on a link has no corner list to measure, so the distance counts as unknown.
            agent.remainingDistance = INFINITY;
            continue;
        }
        // The corridor follows the agent to its new place and limits the move to what the mesh and
        // filter permit; the position is then taken from the corridor, so the two agree.
        agent.corridor.advancePosition(agent.position, query, &m_Filters[slot]);
        vcopy(agent.position, agent.corridor.position());
        agent.corridor.collectCorners(agent.cornerPoints, agent.cornerFlags, agent.cornerRefs,
                                      &agent.cornerCount, dtSimAgent::MaxCorners, query);
        agent.remainingDistance = remainingAlongCorners(agent);
    }
}
