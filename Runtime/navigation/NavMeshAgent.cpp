/*
 * Ties a game object to an agent in the crowd simulation: settings and goals go in, and position
 * and heading come back to the transform. The crowd handle is the link between the two, and most
 * calls do nothing or return a neutral value while the agent has none. UpdateState settles
 * stopping and repathing, while UpdateTransform copies the simulated result to the object.
 * m_WritingTransform marks the agent's own transform writes, so that they do not return through
 * OnTransformChanged as outside moves.
 */
#include "Runtime/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/navigation/NavMeshLayers.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/OffMeshLink.h"
#include "Runtime/navigation/core/OffMeshLinks.h"
#include "Runtime/navigation/crowd/CrowdMath.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
const float kMinimumSize = 0.00001F;
// Large, but its square, 1e30, still fits in a float.
const float kMaximumSpeed = 1e15F;
const float kPi = 3.14159265358979323846F;

void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(int(data->data));
}

// NaN fails the comparison, so it yields the minimum as well.
float AtLeast(float value, float minimum)
{
    return value > minimum ? value : minimum;
}

void LogAgentWarning(const char* text, int context)
{
    LogMessage(text, 0, "", __LINE__, 0x200, context);
}
} // namespace

// Infinity marks values not known yet: the destinations until the agent joins a crowd, and the yaw
// until UpdateRotation reads it from the transform.
NavMeshAgent::NavMeshAgent(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Destination(INFINITY, INFINITY, INFINITY),
      m_RequestedDestination(INFINITY, INFINITY, INFINITY), m_CachedYaw(INFINITY)
{
    Reset();
}

NavMeshAgent::~NavMeshAgent()
{
    // The manager must not keep a pointer to a destroyed agent.
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterAgent(*this);
}

void NavMeshAgent::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDNavMeshAgent, kOnTransformChanged,
                                               &HandleTransformChanged, kMessageParameterInt);
}

// Writes the fields only. An agent already in the crowd keeps its old simulation parameters until
// UpdateActiveAgentParameters runs.
void NavMeshAgent::Reset()
{
    Super::Reset();
    // Added from a script it starts enabled and joins the crowd, as every behaviour does.
    m_Enabled = 1;
    m_Radius = 0.5F;
    m_Speed = 3.5F;
    m_Acceleration = 8.0F;
    m_AvoidancePriority = 50;
    m_AngularSpeed = 120.0F;
    m_StoppingDistance = 0.0F;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0F;
    m_BaseOffset = 0.0F;
    m_WalkableMask = 0xffffffffu;
    m_ObstacleAvoidanceType = 4;
    SetFlag(kUpdatePosition | kUpdateRotation, true);
    SetFlag(kStoppedFrozen, false);
    m_RememberedLink = 0;
}

void NavMeshAgent::ResetFromContext()
{
    Super::ResetFromContext();
    // These go through the setters, so an agent in the crowd gets the new size and offset at once.
    SetRadius(0.5F);
    SetHeight(2.0F);
    SetBaseOffset(0.0F);
}

// The order of the calls is the order of the stored data, and the names are its keys, including
// the one without a prefix. Changing either affects how existing data is read.
template <class TransferFunction> void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    // Kept within 0 to 99 because FillAgentParameters passes on 99 minus this value.
    m_AvoidancePriority = std::min(std::max(m_AvoidancePriority, 0), 99);
    // The negated test also catches NaN, which would pass a plain check for a negative speed.
    // Infinity is cut by the upper limit below.
    if (!(m_Speed >= 0.0F))
        m_Speed = 0.0F;
    if (m_Speed > kMaximumSpeed)
        m_Speed = kMaximumSpeed;
    if (!(m_StoppingDistance > 0.0F))
        m_StoppingDistance = 0.0F;
    if (!(m_Acceleration > 0.0F))
        m_Acceleration = 0.0F;
    if (!(m_AngularSpeed > 0.0F))
        m_AngularSpeed = 0.0F;
    m_Height = AtLeast(m_Height, kMinimumSize);
    m_Radius = AtLeast(m_Radius, kMinimumSize);
}

void NavMeshAgent::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::AddToManager()
{
    // Registration does not depend on the crowd accepting the agent. One that was left out gets
    // another attempt in OnNavMeshChanged.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterAgent(*this);
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterAgent(*this);
}

// Looked up on each call and not cached, so callers must expect null even while the agent still
// holds a handle.
dtCrowdSimulation* NavMeshAgent::Crowd() const
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

Transform* NavMeshAgent::GetTransformOrNull() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

// The point where the object meets the mesh, in world space: the base offset is taken down the
// object's own y axis. With an offset of 1 and no rotation or scale it lies 1 unit below the
// object's position.
Vector3f NavMeshAgent::GroundPoint() const
{
    const Transform* transform = GetTransformOrNull();
    return transform != nullptr ? transform->TransformPoint(Vector3f(0.0F, -m_BaseOffset, 0.0F))
                                : Vector3f(0.0F, 0.0F, 0.0F);
}

// Logs an error naming the operation when it fails. After a true result the caller may use Crowd()
// and the handle without testing them again.
bool NavMeshAgent::CheckInCrowd(const char* operation) const
{
    if (InCrowd() && Crowd() != nullptr)
        return true;
    const std::string text = std::string("\"") + operation +
                             "\" can only be called on an active agent that has been placed on a NavMesh.";
    LogMessage(text.c_str(), 0, "", __LINE__, 1, GetInstanceID());
    return false;
}

// Null has two causes: the agent is not in the crowd, which is logged, or there are no settings or
// no mesh, which is silent.
const NavMesh* NavMeshAgent::QueryMesh(const char* operation) const
{
    if (!CheckInCrowd(operation))
        return nullptr;
    const NavMeshSettings* settings = GetNavMeshSettings();
    return settings != nullptr ? settings->GetNavMesh() : nullptr;
}

void NavMeshAgent::FillAgentParameters(dtSimAgentParams& params) const
{
    Vector3f scale(1.0F, 1.0F, 1.0F);
    if (const Transform* transform = GetTransformOrNull())
        scale = transform->GetLossyScale();
    // The agent has one radius, so the larger horizontal scale decides, and fabs handles mirrored
    // objects. A radius of 0.5 under a scale of (2, 1, -3) becomes 1.5.
    params.radius = AtLeast(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z)), kMinimumSize);
    params.height = AtLeast(m_Height * std::fabs(scale.y), kMinimumSize);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The scale is turned round for the simulation: 0 here becomes 99 there, and 50 becomes 49.
    params.priority = 99 - m_AvoidancePriority;
    params.obstacleAvoidanceType = uint8_t(m_ObstacleAvoidanceType & 0xff);
    params.walkableMask = m_WalkableMask;
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? UpdateAvoidance : 0) |
                                 (m_AutoTraverseOffMeshLink ? UpdateTraverseLinks : 0) |
                                 (m_AutoBraking ? UpdateAutoBraking : 0));
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    // Runs before the crowd test, so the fields are brought into range even outside the crowd.
    // Setters that store their argument unchecked depend on this.
    CheckConsistency();
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return;
    dtSimAgentParams params;
    FillAgentParameters(params);
    crowd->updateAgentParameters(m_CrowdHandle, params);
}

void NavMeshAgent::AddToCrowd()
{
    // Outside play mode the agent stays out of the crowd, without a warning.
    if (!IsApplicationPlaying())
        return;
    NavMeshManager* manager = GetNavMeshManager();
    dtCrowdSimulation* crowd = Crowd();
    if (manager == nullptr || manager->GetNavMeshQuery() == nullptr || crowd == nullptr)
    {
        LogAgentWarning("Failed to create agent because there is no valid NavMesh", 0);
        return;
    }
    dtSimAgentParams params;
    FillAgentParameters(params);
    const Vector3f start = GroundPoint();
    const float p[3] = {start.x, start.y, start.z};
    // A local handle, so a refused agent leaves m_CrowdHandle as it was.
    int handle = -1;
    if (!crowd->addCrowdAgent(&handle, p, params))
    {
        LogAgentWarning("Failed to create agent because it is not close enough to the NavMesh",
                        GetInstanceID());
        return;
    }
    m_CrowdHandle = handle;
    const dtSimAgent& agent = *crowd->agentAt(handle);
    m_TargetPolygon = agent.corridor.firstPoly();
    // The agent starts with its own place on the mesh as its goal. Overwriting the requested
    // destination too drops a goal from an earlier stay in the crowd, so a repath cannot bring it
    // back.
    m_Destination = Vector3f(agent.corridor.position());
    m_RequestedDestination = m_Destination;
    m_CachedYaw = INFINITY;
    if (const NavMeshLayers* layers = GetNavMeshLayers())
    {
        // The agent starts from the shared layer costs. Each new entry copies them again,
        // including the one made by Warp.
        float costs[NavMeshLayers::kLayerCount];
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
            costs[i] = layers->GetLayerCost(i);
        crowd->copyAreaCosts(handle, costs, NavMeshLayers::kLayerCount);
    }
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (!InCrowd())
        return;
    if (dtCrowdSimulation* crowd = Crowd())
        crowd->removeCrowdAgent(&m_CrowdHandle);
    // Cleared here as well, because without a crowd nothing else would reset the handle.
    m_CrowdHandle = -1;
    m_TargetPolygon = kNoPolygon;
}

void NavMeshAgent::OnNavMeshChanged()
{
    if (!InCrowd())
    {
        AddToCrowd();
        return;
    }
    // The remembered polygon belonged to the mesh before the change. Clearing it makes
    // SetDestination request a full path and not just shift the end of the old one.
    m_TargetPolygon = kNoPolygon;
    dtCrowdSimulation* crowd = Crowd();
    if (crowd == nullptr || !crowd->relocateAgent(m_CrowdHandle))
    {
        RemoveFromCrowd();
        return;
    }
    if (m_AutoRepath && (m_Flags & kDestinationRequested) != 0)
    {
        // SetDestination wakes a stopped agent and turns position updates on, so both states are
        // saved and put back. The raw requested point is used, not the snapped one, so it is
        // matched afresh against the changed mesh.
        const bool stopped = (m_Flags & kStopped) != 0;
        const bool updatePosition = GetUpdatePosition();
        SetDestination(m_RequestedDestination);
        SetFlag(kStopped, stopped);
        SetFlag(kUpdatePosition, updatePosition);
    }
}

void NavMeshAgent::OnTransformChanged(int mask)
{
    // Without the second test, each position the agent writes would be fed back into the
    // simulation as an outside move.
    if (!InCrowd() || m_WritingTransform)
        return;
    dtCrowdSimulation* crowd = Crowd();
    if (crowd == nullptr)
        return;
    if ((mask & 1) != 0)
    {
        const Vector3f p = GroundPoint();
        const float point[3] = {p.x, p.y, p.z};
        crowd->setAgentPosition(m_CrowdHandle, point);
    }
    // Someone else turned the object, so the next UpdateRotation must read the yaw again.
    if ((mask & 2) != 0)
        m_CachedYaw = INFINITY;
    // Scale enters the simulated radius and height, so they are worked out again.
    if ((mask & 8) != 0)
        UpdateActiveAgentParameters();
}

void NavMeshAgent::UpdateState()
{
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return;
    const float remaining = crowd->agentRemainingDistance(m_CrowdHandle);
    // The comparison is strict, so a stopping distance of 0 is not met by a remaining distance of
    // 0. HasPath keeps an agent without a path from being marked as arrived.
    SetFlag(kWithinStoppingDistance, remaining < m_StoppingDistance && HasPath());
    // Resume clears only kStopped; the freeze on rotation ends here, at the next update.
    if ((m_Flags & kStopped) == 0)
        SetFlag(kStoppedFrozen, false);
    crowd->setAgentStopped(m_CrowdHandle, (m_Flags & (kWithinStoppingDistance | kStopped)) != 0);
    if (m_AutoRepath && (m_Flags & kDestinationRequested) != 0)
    {
        const dtSimAgent& agent = *crowd->agentAt(m_CrowdHandle);
        const uint8_t corridor = agent.corridor.flags();
        // Two cases call for a new path: the corridor is no longer valid, or the agent has come
        // within its radius of the end of a partial path that has gone stale. An agent on a link
        // is left alone in the second case.
        if ((corridor & CorridorValid) == 0 ||
            (agent.state != AgentOnLink && (corridor & CorridorPartial) != 0 && agent.corridor.isStale() &&
             remaining <= agent.params.radius))
        {
            m_TargetPolygon = kNoPolygon;
            SetDestination(m_RequestedDestination);
        }
    }
}

// The reverse of GroundPoint: moves the object so that its ground point lands on the simulated
// position. The guard flag is up only during the write.
void NavMeshAgent::PlaceOnAgent(bool notify)
{
    Transform* transform = GetTransformOrNull();
    dtCrowdSimulation* crowd = Crowd();
    if (transform == nullptr || crowd == nullptr || !InCrowd())
        return;
    const Vector3f at(crowd->agentAt(m_CrowdHandle)->position);
    const Vector3f position = transform->PositionToPlaceLocalPointAt(Vector3f(0.0F, -m_BaseOffset, 0.0F), at);
    m_WritingTransform = true;
    if (notify)
        transform->SetPosition(position);
    else
        transform->SetPositionWithoutNotification(position);
    m_WritingTransform = false;
}

void NavMeshAgent::UpdateTransform(float dt)
{
    Transform* transform = GetTransformOrNull();
    if (!InCrowd() || transform == nullptr || Crowd() == nullptr)
        return;
    int mask = 0;
    if (GetUpdatePosition())
    {
        // Position and rotation are both written silently, so that listeners get a single
        // notification below with the combined mask.
        PlaceOnAgent(false);
        mask |= 1;
    }
    if (GetUpdateRotation() && (m_Flags & kStoppedFrozen) == 0)
    {
        UpdateRotation(dt);
        mask |= 2;
    }
    if (mask == 0)
        return;
    // Raised again because PlaceOnAgent and UpdateRotation have already lowered it, and the
    // notification also reaches this agent's own handler.
    m_WritingTransform = true;
    transform->NotifyTransformChanged(mask);
    m_WritingTransform = false;
}

// Expects the caller to have checked the crowd, the handle and the transform, as UpdateTransform
// does.
void NavMeshAgent::UpdateRotation(float dt)
{
    Transform* transform = GetTransformOrNull();
    const dtSimAgent& agent = *Crowd()->agentAt(m_CrowdHandle);
    if (m_CachedYaw == INFINITY)
        m_CachedYaw = QuaternionToEuler(transform->GetRotation()).y;
    const float* v = agent.velocity;
    // Below about 0.03 units per second the direction is mostly noise, so the heading is held.
    if (v[0] * v[0] + v[2] * v[2] > 0.001F)
    {
        // With x first, an angle of 0 faces +z and a velocity along +x gives a quarter turn.
        const float target = std::atan2(v[0], v[2]);
        float d = target - m_CachedYaw;
        // Brings the difference to the shorter way round. From 170 to -170 degrees it is -340; the
        // floor step makes that 20. Results above half a turn become negative.
        d = d - std::floor(d / (2.0F * kPi)) * 2.0F * kPi;
        if (d > kPi)
            d = d - 2.0F * kPi;
        const float speed = std::sqrt(vlenSq(v));
        // Three limits apply: the angular speed, a rate that shrinks with the angle left, and the
        // angle itself against overshoot. At 120 degrees per second and a step of 0.02 seconds the
        // first allows 2.4 degrees. With 0.1 radians left at speed 3.5 the second is lower, at
        // 0.45 radians per second.
        const float turn = std::min(
            std::min(2.0F * kPi * m_AngularSpeed / 360.0F, std::fabs(d) * (speed + 1.0F)) * dt, std::fabs(d));
        m_CachedYaw += d >= 0.0F ? turn : -turn;
    }
    // A rotation about y alone, so pitch and roll set on the object are lost. It is written even
    // when the agent stands still.
    const Quaternionf rotation(0.0F, std::sin(m_CachedYaw * 0.5F), 0.0F, std::cos(m_CachedYaw * 0.5F));
    m_WritingTransform = true;
    transform->SetRotationWithoutNotification(rotation);
    m_WritingTransform = false;
}

dtPolygonRef NavMeshAgent::GetCurrentOffMeshLinkRef() const
{
    dtCrowdSimulation* crowd = Crowd();
    return InCrowd() && crowd != nullptr ? crowd->linkTraversal(m_CrowdHandle)->ref : 0;
}

void NavMeshAgent::SetCurrentOffMeshLinkRef(dtPolygonRef ref)
{
    dtCrowdSimulation* crowd = Crowd();
    if (InCrowd() && crowd != nullptr)
        crowd->setLinkTraversalRef(m_CrowdHandle, ref);
}

bool NavMeshAgent::CheckFinite(const char* operation, const Vector3f& value) const
{
    if (std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z))
        return true;
    const std::string text = std::string("\"") + operation + "\" was given a value that is not finite.";
    LogMessage(text.c_str(), 0, "", __LINE__, 1, GetInstanceID());
    return false;
}

// Snaps the target to the mesh and sends the agent there. False means the request was refused at
// some step, and m_Destination then keeps its old value.
bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    if (!CheckFinite("SetDestination", target) || !CheckInCrowd("SetDestination"))
        return false;
    dtCrowdSimulation* crowd = Crowd();
    // Stored before the search, so the request is remembered even if no polygon is found, and a
    // later automatic repath can use it.
    m_RequestedDestination = target;
    SetFlag(kDestinationRequested, true);
    const float p[3] = {target.x, target.y, target.z};
    dtPolygonRef ref = 0;
    float nearest[3];
    // Uses the agent's own filter, so polygons it may not walk on are not chosen. A ref of 0 means
    // nothing lies within the search extents.
    crowd->query()->findNearestPoly(p, crowd->queryExtents(), crowd->filterOf(m_CrowdHandle), &ref, nearest);
    if (ref == 0)
        return false;
    // A new path is needed only for another polygon or a stale path. A target moving within the
    // same polygon just shifts the end of the current path.
    if (m_TargetPolygon == kNoPolygon || m_TargetPolygon != ref || IsPathStale())
    {
        if (!crowd->requestMoveTarget(m_CrowdHandle, ref, nearest))
            return false;
        m_TargetPolygon = ref;
    }
    else if (!crowd->adjustMoveTarget(m_CrowdHandle, ref, nearest))
    {
        return false;
    }
    m_Destination = Vector3f(nearest);
    // A new destination wakes a stopped agent, including one halted by Stop(true), which had
    // turned position updates off.
    if ((m_Flags & kStopped) != 0)
    {
        SetFlag(kStopped, false);
        SetUpdatePosition(true);
    }
    return true;
}

Vector3f NavMeshAgent::GetDestination() const
{
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return m_Destination;
    const dtSimAgent& agent = *crowd->agentAt(m_CrowdHandle);
    // While a request is pending the corridor may still lead to the previous target, so the stored
    // destination is the better answer.
    if (!HasPath() || agent.requestPending)
        return m_Destination;
    return Vector3f(agent.corridor.target());
}

float NavMeshAgent::GetRemainingDistance() const
{
    if (!CheckInCrowd("GetRemainingDistance"))
        return INFINITY;
    return Crowd()->agentRemainingDistance(m_CrowdHandle);
}

bool NavMeshAgent::HasPath() const
{
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr || m_TargetPolygon == kNoPolygon)
        return false;
    const dtSimAgent& agent = *crowd->agentAt(m_CrowdHandle);
    // On a link, or waiting for one, the agent counts as having a path without any corners; when
    // walking it needs at least one.
    return agent.state == AgentOnLink || agent.state == AgentWaitingForLink ||
           (agent.state == AgentWalking && agent.cornerCount > 0);
}

bool NavMeshAgent::PathPending() const
{
    dtCrowdSimulation* crowd = Crowd();
    return InCrowd() && crowd != nullptr && crowd->agentAt(m_CrowdHandle)->requestPending != 0;
}

bool NavMeshAgent::IsPathStale() const
{
    dtCrowdSimulation* crowd = Crowd();
    return InCrowd() && crowd != nullptr && crowd->agentAt(m_CrowdHandle)->corridor.isStale();
}

int NavMeshAgent::GetPathStatus() const
{
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return kPathInvalid;
    const uint8_t flags = crowd->agentAt(m_CrowdHandle)->corridor.flags();
    // Validity is tested first, so a corridor that is partial but not valid is reported as
    // invalid.
    if ((flags & CorridorValid) == 0)
        return kPathInvalid;
    return (flags & CorridorPartial) != 0 ? kPathPartial : kPathComplete;
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    dtCrowdSimulation* crowd = Crowd();
    return InCrowd() && crowd != nullptr && crowd->agentAt(m_CrowdHandle)->state == AgentOnLink;
}

Vector3f NavMeshAgent::GetPathEndPosition() const
{
    // Out of the crowd no slot is read: the destination on the mesh stands in.
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return m_Destination;
    return Vector3f(crowd->agentAt(m_CrowdHandle)->corridor.target());
}

Vector3f NavMeshAgent::GetVelocity() const
{
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return Vector3f(crowd->agentAt(m_CrowdHandle)->previousPosition);
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    dtCrowdSimulation* crowd = Crowd();
    // Refuses NaN and infinity before they reach the simulation. Being outside the crowd is not
    // logged here, unlike in methods that use CheckInCrowd.
    if (!InCrowd() || crowd == nullptr || !CheckFinite("velocity", velocity))
        return;
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    crowd->setAgentVelocity(m_CrowdHandle, v);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return Vector3f(crowd->agentAt(m_CrowdHandle)->newVelocity);
}

Vector3f NavMeshAgent::GetNextPosition() const
{
    const Transform* transform = GetTransformOrNull();
    dtCrowdSimulation* crowd = Crowd();
    if (transform == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    if (!InCrowd() || crowd == nullptr)
        return transform->GetPosition();
    // Converts the simulated ground position back to the object's own position, so the base offset
    // is included.
    return transform->PositionToPlaceLocalPointAt(Vector3f(0.0F, -m_BaseOffset, 0.0F),
                                                  Vector3f(crowd->agentAt(m_CrowdHandle)->position));
}

void NavMeshAgent::SetNextPosition(const Vector3f& position)
{
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return;
    const float point[3] = {position.x, position.y, position.z};
    crowd->moveAgent(m_CrowdHandle, point);
    // With position updates off only the simulated agent moves. Here listeners are notified at
    // once, as this happens outside UpdateTransform.
    if (GetUpdatePosition())
        PlaceOnAgent(true);
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
    const Transform* transform = GetTransformOrNull();
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
        return transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    return Vector3f(crowd->steeringTargetOf(m_CrowdHandle));
}

bool NavMeshAgent::CalculatePath(const Vector3f& target, NavMeshPath& path) const
{
    const NavMesh* navMesh = QueryMesh("CalculatePolygonPath");
    if (navMesh == nullptr)
        return false;
    const dtCrowdSimulation* crowd = Crowd();
    // Starts from the agent's place in its corridor and uses its own filter, but leaves its
    // current path unchanged.
    const Vector3f from(crowd->agentAt(m_CrowdHandle)->corridor.position());
    return CalculatePolygonPath(*navMesh, path, from, target, *crowd->filterOf(m_CrowdHandle)) > 0;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (!CheckInCrowd("SetPath"))
        return false;
    // Comes before the path is examined, so passing an invalid path still clears the current one.
    // It also withdraws the requested destination, so automatic repathing does not replace the
    // path given here.
    ResetPath();
    if (path.status == kPathInvalid || path.polygonCount <= 0)
        return false;
    dtCrowdSimulation* crowd = Crowd();
    const float start[3] = {path.start.x, path.start.y, path.start.z};
    const float end[3] = {path.end.x, path.end.y, path.end.z};
    crowd->setAgentPath(m_CrowdHandle, start, end, path.polygons, path.polygonCount,
                        path.status == kPathPartial);
    const dtPolygonRef last = crowd->agentAt(m_CrowdHandle)->corridor.lastPoly();
    // The corridor must end on the path's last polygon. If not, m_TargetPolygon stays cleared and
    // HasPath reports false.
    if (last != path.polygons[path.polygonCount - 1])
        return false;
    m_TargetPolygon = last;
    return true;
}

void NavMeshAgent::ResetPath()
{
    if (!CheckInCrowd("ResetPath"))
        return;
    Crowd()->resetAgentPath(m_CrowdHandle);
    // Dropping kDestinationRequested keeps UpdateState and OnNavMeshChanged from asking for the
    // old goal again. Clearing kStopped means a stopped agent does not stay stopped.
    SetFlag(kWithinStoppingDistance | kStopped | kDestinationRequested, false);
    m_TargetPolygon = kNoPolygon;
}

void NavMeshAgent::CopyPathTo(NavMeshPath& path) const
{
    dtCrowdSimulation* crowd = Crowd();
    if (!InCrowd() || crowd == nullptr)
    {
        path.polygonCount = 0;
        path.status = kPathInvalid;
        return;
    }
    const dtAgentCorridor& corridor = crowd->agentAt(m_CrowdHandle)->corridor;
    // Capped at the size of the fixed array in the path.
    path.polygonCount = std::min(corridor.pathCount(), int(NavMeshPath::kMaxPolygons));
    std::copy(corridor.path(), corridor.path() + path.polygonCount, path.polygons);
    path.start = Vector3f(corridor.position());
    path.end = Vector3f(corridor.target());
    path.status = GetPathStatus();
}

bool NavMeshAgent::FindClosestEdge(NavMeshHit& hit) const
{
    const NavMesh* navMesh = QueryMesh("DistanceToEdge");
    if (navMesh == nullptr)
        return false;
    const dtCrowdSimulation* crowd = Crowd();
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    return ::FindClosestEdge(*navMesh, hit, Vector3f(crowd->agentAt(m_CrowdHandle)->corridor.position()),
                             *crowd->filterOf(m_CrowdHandle));
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit& hit) const
{
    const NavMesh* navMesh = QueryMesh("Raycast");
    if (navMesh == nullptr)
        return false;
    const dtCrowdSimulation* crowd = Crowd();
    return ::Raycast(*navMesh, hit, Vector3f(crowd->agentAt(m_CrowdHandle)->corridor.position()), target,
                     *crowd->filterOf(m_CrowdHandle));
}

// Looks along the path for the first place the narrowed mask does not allow, up to maxDistance.
// True means a block was found; false means the stretch is clear or there was nothing to examine.
bool NavMeshAgent::SamplePathPosition(uint32_t mask, float maxDistance, NavMeshHit& hit) const
{
    const NavMesh* navMesh = QueryMesh("SamplePathPosition");
    if (navMesh == nullptr)
        return false;
    const dtCrowdSimulation* crowd = Crowd();
    const dtSimAgent& agent = *crowd->agentAt(m_CrowdHandle);
    // A copy, so narrowing the mask does not change how the agent itself moves.
    dtQueryFilter filter = *crowd->filterOf(m_CrowdHandle);
    filter.includeMask &= mask;
    const Vector3f start(agent.corridor.position());
    const dtPolygonRef linkRef = crowd->linkTraversal(m_CrowdHandle)->ref;
    const dtPolygonRef current =
        agent.state == AgentOnLink && linkRef != 0 ? linkRef : agent.corridor.firstPoly();
    const bool blockedHere = !crowd->query()->passesFilter(agent.corridor.firstPoly(), &filter);
    if (agent.cornerCount == 0 || maxDistance <= 0.0F || blockedHere)
    {
        // Of the three reasons to be here, only a blocked polygon under the agent counts as a hit.
        // That is the case left when there are corners and a positive distance.
        const bool found = agent.cornerCount != 0 && maxDistance > 0.0F;
        hit.position = found ? start : Vector3f(agent.position);
        hit.normal = Vector3f(0.0F, 0.0F, 0.0F);
        hit.distance = 0.0F;
        hit.mask = crowd->query()->polyFlagsOf(current);
        hit.hit = found ? 1 : 0;
        return found;
    }
    float sum = 0.0F;
    Vector3f cur = start;
    for (int i = 0; i < agent.cornerCount; ++i)
    {
        const Vector3f corner(&agent.cornerPoints[i * 3]);
        const Vector3f d(corner.x - cur.x, corner.y - cur.y, corner.z - cur.z);
        const float b = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float rest = maxDistance - sum;
        // The segment that uses up the remaining distance is cut short. With a limit of 5 and
        // segments of 3 and 4, the second has 2 left and ends halfway. Testing b above 0 avoids
        // dividing by zero on repeated corners.
        const bool last = b >= rest;
        const Vector3f end = last && b > 0.0F ? Vector3f(cur.x + d.x * rest / b, cur.y + d.y * rest / b,
                                                         cur.z + d.z * rest / b)
                                              : corner;
        // A blocked point on the last, shortened segment counts as well: it lies within reach.
        if (::Raycast(*navMesh, hit, cur, end, filter))
        {
            // The ray measures from the start of its segment, so the length already walked is
            // added.
            hit.distance += sum;
            return true;
        }
        if (last)
        {
            hit.distance = maxDistance;
            return false;
        }
        cur = end;
        sum += b;
    }
    return false;
}

OffMeshLinkData NavMeshAgent::GetCurrentOffMeshLinkData() const
{
    OffMeshLinkData data = {};
    const dtCrowdSimulation* crowd = Crowd();
    const NavMeshManager* manager = GetNavMeshManager();
    if (!IsOnOffMeshLink() || manager == nullptr)
        return data;
    // Needs no null check: IsOnOffMeshLink is true only when there is a crowd.
    const dtLinkTraversal& link = *crowd->linkTraversal(m_CrowdHandle);
    uint32_t userId = 0;
    uint16_t linkType = 0;
    int active = 0;
    if (getOffMeshLinkInfo(manager->GetNavMesh(), link.ref, &userId, &linkType, &active))
    {
        data.valid = 1;
        data.instanceID = int32_t(userId);
        data.linkType = linkType;
        data.activated = active;
    }
    // The end points come from the traversal itself, so they are filled in even when the lookup
    // above fails and valid stays 0.
    data.start = Vector3f(link.start);
    data.end = Vector3f(link.end);
    return data;
}

OffMeshLinkData NavMeshAgent::GetNextOffMeshLinkData() const
{
    OffMeshLinkData data = {};
    const dtCrowdSimulation* crowd = Crowd();
    const NavMeshManager* manager = GetNavMeshManager();
    if (!InCrowd() || crowd == nullptr || manager == nullptr)
        return data;
    const dtAgentCorridor& corridor = crowd->agentAt(m_CrowdHandle)->corridor;
    if ((corridor.flags() & CorridorValid) == 0)
        return data;
    const dtNavMesh* mesh = manager->GetNavMesh();
    // Starts at 1 because the end points are asked for relative to the polygon before the link.
    // Ordinary polygons fail the lookup and are skipped, so the first link ahead is returned.
    for (int i = 1; i < corridor.pathCount(); ++i)
    {
        uint32_t userId = 0;
        uint16_t linkType = 0;
        int active = 0;
        if (!getOffMeshLinkInfo(mesh, corridor.path()[i], &userId, &linkType, &active))
            continue;
        float start[3];
        float end[3];
        if (dtStatusFailed(
                mesh->getOffMeshLinkEndPoints(corridor.path()[i - 1], corridor.path()[i], start, end)))
            return OffMeshLinkData();
        data.valid = 1;
        data.instanceID = int32_t(userId);
        data.linkType = linkType;
        data.activated = active;
        data.start = Vector3f(start);
        data.end = Vector3f(end);
        return data;
    }
    return data;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    const dtPolygonRef ref = GetCurrentOffMeshLinkRef();
    int id = 0;
    if (activated)
    {
        // Switching on uses the id remembered when a link was switched off, and uses it up. Only
        // one id is held, so switching off a second link replaces the first.
        id = m_RememberedLink;
        m_RememberedLink = 0;
    }
    else
    {
        uint32_t userId = 0;
        if (NavMeshManager* manager = GetNavMeshManager())
            getOffMeshLinkUserId(manager->GetNavMesh(), ref, &userId);
        id = int(userId);
        m_RememberedLink = id;
    }
    if (OffMeshLink* link = DynamicObjectCast<OffMeshLink>(Object::IDToPointer(id)))
    {
        link->SetActivated(activated);
        return;
    }
    // No OffMeshLink object has this id, so the connection is switched in the mesh data through
    // its polygon ref.
    if (NavMeshSettings* settings = GetNavMeshSettings())
        settings->SetOffMeshConnectionActivated(ref, activated);
}

// Leaves the crowd, moves the object and joins again at the new place, which discards the path. If
// joining fails it returns false, but the object stays where it was moved.
bool NavMeshAgent::Warp(const Vector3f& position)
{
    if (!CheckFinite("Warp", position))
        return false;
    // Must come before the move: outside the crowd, OnTransformChanged ignores the notification
    // from SetPosition.
    RemoveFromCrowd();
    if (Transform* transform = GetTransformOrNull())
        transform->SetPosition(position);
    AddToCrowd();
    return InCrowd();
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!CheckInCrowd("Move"))
        return;
    dtCrowdSimulation* crowd = Crowd();
    const float* p = crowd->agentAt(m_CrowdHandle)->position;
    const float target[3] = {p[0] + offset.x, p[1] + offset.y, p[2] + offset.z};
    crowd->moveAgent(m_CrowdHandle, target);
    if (GetUpdatePosition())
        PlaceOnAgent(true);
}

// The flag alone takes effect at the next UpdateState, which passes it to the crowd, and the agent
// may still slow down in the simulation. With stopUpdates the velocity is zeroed at once, and the
// object keeps its position and rotation.
void NavMeshAgent::Stop(bool stopUpdates)
{
    if (!CheckInCrowd("Stop"))
        return;
    SetFlag(kStopped, true);
    if (!stopUpdates)
        return;
    const float zero[3] = {0.0F, 0.0F, 0.0F};
    Crowd()->setAgentVelocity(m_CrowdHandle, zero);
    SetFlag(kUpdatePosition, false);
    SetFlag(kStoppedFrozen, true);
}

void NavMeshAgent::Resume()
{
    if (!CheckInCrowd("Resume"))
        return;
    SetFlag(kStopped, false);
    // If position updates were off, this also moves the simulated agent to where the object now
    // stands.
    SetUpdatePosition(true);
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (!CheckInCrowd("CompleteOffMeshLink"))
        return;
    Crowd()->completeOffMeshLink(m_CrowdHandle);
}

void NavMeshAgent::SetLayerCost(int layer, float cost)
{
    if (!CheckInCrowd("SetLayerCost"))
        return;
    // The unsigned cast lets one test reject negative indices too: -1 becomes 4294967295.
    if (unsigned(layer) >= 32u)
    {
        LogMessage("Index out of bounds", 0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    Crowd()->setAreaCost(m_CrowdHandle, layer, cost);
}

float NavMeshAgent::GetLayerCost(int layer) const
{
    // The 0 returned on failure can be told from a stored cost only by the logged error.
    if (!CheckInCrowd("GetLayerCost"))
        return 0.0F;
    if (unsigned(layer) >= 32u)
    {
        LogMessage("Index out of bounds", 0, "", __LINE__, 1, GetInstanceID());
        return 0.0F;
    }
    return Crowd()->filterOf(m_CrowdHandle)->areaCost[layer];
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = AtLeast(radius, kMinimumSize);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = AtLeast(height, kMinimumSize);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetSpeed(float speed)
{
    // NaN gets past this line, but CheckConsistency turns it into 0 before the crowd sees it.
    m_Speed = speed < 0.0F ? 0.0F : std::min(speed, kMaximumSpeed);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    // Stored as given; the call below replaces a negative value or NaN with 0 before passing it
    // on. The same holds for the angular speed.
    m_Acceleration = acceleration;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAngularSpeed(float angularSpeed)
{
    m_AngularSpeed = angularSpeed;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAvoidancePriority(int priority)
{
    // Values outside 0 to 99 are clamped by the call below.
    m_AvoidancePriority = priority;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int type)
{
    // Type 0 also takes the avoidance flag out of the agent's update flags.
    m_ObstacleAvoidanceType = type;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool on)
{
    m_AutoTraverseOffMeshLink = on;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoBraking(bool on)
{
    m_AutoBraking = on;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    if (mask == m_WalkableMask)
        return;
    m_WalkableMask = mask;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    // The offset is not a simulation parameter, so the agent stays put and the object shifts
    // around it.
    m_BaseOffset = offset;
    if (InCrowd() && GetUpdatePosition())
        PlaceOnAgent(true);
}

void NavMeshAgent::SetUpdatePosition(bool on)
{
    // An unchanged value must not go further, or enabling twice would reset the simulated
    // position.
    if (on == GetUpdatePosition())
        return;
    SetFlag(kUpdatePosition, on);
    dtCrowdSimulation* crowd = Crowd();
    if (!on || !InCrowd() || crowd == nullptr)
        return;
    // On being switched back on, the agent jumps to the object and not the object to the agent, so
    // moves made in the meantime are kept.
    const Vector3f p = GroundPoint();
    const float point[3] = {p.x, p.y, p.z};
    crowd->setAgentPosition(m_CrowdHandle, point);
}

void NavMeshAgent::SetUpdateRotation(bool on)
{
    SetFlag(kUpdateRotation, on);
    if (on)
    {
        // The object may have been turned while updates were off, so turning continues from its
        // present heading.
        if (const Transform* transform = GetTransformOrNull())
            m_CachedYaw = QuaternionToEuler(transform->GetRotation()).y;
    }
}
