/*
 * Keeps one obstacle in step with the navigation system in either of two forms: a cylinder in the
 * crowd, known by m_CrowdHandle, or a carver, known by m_CarvingIndex, where -1 means not entered.
 * AddToManager and OnNavMeshChanged enter it, SetCarving switches the form, and RemoveFromManager
 * takes it out of both. Transform messages update the crowd at once, but for carving they only set
 * bits in m_Flags. NeedsRecarve weighs those bits against the last carve, and CaptureCarveShape
 * records a new shape and clears them.
 */
#include "Runtime/navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/navigation/NavMeshCarving.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
const float kMinimumSize = 0.00001F;

// A NaN fails the comparison and comes back as the minimum, so a clamped size is never NaN.
float AtLeast(float value, float minimum)
{
    return value > minimum ? value : minimum;
}

float LengthSquared(const Vector3f& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(int(data->data));
}

// The message carries the address of the vector, not a plain number as the transform message does;
// a null address is ignored.
void HandleVelocityChange(Object* receiver, int, MessageData* data)
{
    if (const Vector3f* velocity = reinterpret_cast<const Vector3f*>(data->data))
        static_cast<NavMeshObstacle*>(receiver)->OnDidVelocityChange(*velocity);
}

// Null both when there is no manager and when the manager has no crowd, so callers need a single
// test.
dtCrowdSimulation* Crowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}
} // namespace

NavMeshObstacle::NavMeshObstacle(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    // Gives the radius, height, threshold and carve switch their first values; the class has no
    // initialisers for them.
    Reset();
}

NavMeshObstacle::~NavMeshObstacle()
{
    // Does nothing if RemoveFromManager has already run, because the handle is then -1.
    RemoveFromCrowd();
}

void NavMeshObstacle::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDNavMeshObstacle, kOnTransformChanged,
                                               &HandleTransformChanged, kMessageParameterInt);
    Velto::GameObject::RegisterMessageCallback(kClassIDNavMeshObstacle, kOnDidVelocityChange,
                                               &HandleVelocityChange, kMessageParameterVelocity);
}

template <class TransferFunction> void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
}
IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)

void NavMeshObstacle::Reset()
{
    Super::Reset();
    // Added from a script it starts enabled, as every behaviour does.
    m_Enabled = 1;
    m_MoveThreshold = 0.0F;
    m_Radius = 0.5F;
    m_Height = 2.0F;
    m_Carve = false;
}

void NavMeshObstacle::ResetFromContext()
{
    Super::ResetFromContext();
    AABB bounds;
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && GetGameObjectLocalBounds(*gameObject, bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        // Reach is measured from the object's origin as centre plus half extent: a box centred at
        // 0 with extents (0.5, 1, 0.25) gives radius 0.5 and height 2.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0F * (c.y + e.y));
        return;
    }
    SetRadius(0.5F);
    SetHeight(2.0F);
}

// Loaded values bypass the setters, so the lower limits are applied here as well. A threshold of 0
// is allowed and lets any measurable change cause a recarve.
void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = AtLeast(m_Radius, kMinimumSize);
    m_Height = AtLeast(m_Height, kMinimumSize);
    m_MoveThreshold = AtLeast(m_MoveThreshold, 0.0F);
}

uint32_t NavMeshObstacle::ComputeMessageMask()
{
    return 32; // "OnTransformChanged"
}

void NavMeshObstacle::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // While the manager index is -1, the carving state is left for AddToManager to settle.
    if (m_ManagerIndex != -1)
        UpdateCarvingState();
    if (Crowd() != nullptr && m_CrowdHandle != -1)
        UpdateCrowdShape();
}

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterObstacle(*this);
    // AddToCrowd ignores a carver and UpdateCarvingState registers only a carver, so calling both
    // covers either form.
    AddToCrowd();
    UpdateCarvingState();
}

void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowd();
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
        return;
    manager->UnregisterObstacle(*this);
    if (m_CarvingIndex != -1 && manager->GetCarving() != nullptr)
        manager->GetCarving()->RemoveObstacle(m_CarvingIndex);
}

Transform* NavMeshObstacle::GetTransformOrNull() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

// The cylinder has one radius, so the larger of the x and z scales counts, and mirrored scales
// lose their sign. Scale (2, 3, -4) with radius 0.5 and height 2 gives radius 2 and height 6.
void NavMeshObstacle::ScaledSize(float& radius, float& height) const
{
    Vector3f scale(1.0F, 1.0F, 1.0F);
    if (const Transform* transform = GetTransformOrNull())
        scale = transform->GetLossyScale();
    radius = std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius;
    height = std::fabs(scale.y) * m_Height;
}

void NavMeshObstacle::AddToCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    // A held handle ends the call, so repeated calls never make a second crowd obstacle. Carvers
    // stay out, and nothing is added outside play mode.
    if (!IsApplicationPlaying() || m_CrowdHandle != -1 || m_Carve || manager == nullptr ||
        manager->GetNavMeshQuery() == nullptr || manager->GetCrowd() == nullptr)
        return;
    m_CrowdHandle = manager->GetCrowd()->addCrowdObstacle();
    if (m_CrowdHandle != -1)
        UpdateCrowdShape();
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (m_CrowdHandle == -1)
        return;
    if (dtCrowdSimulation* crowd = Crowd())
        crowd->removeCrowdObstacle(&m_CrowdHandle);
    // Cleared even when the crowd is already gone, since a stale handle would keep AddToCrowd from
    // making a new obstacle.
    m_CrowdHandle = -1;
}

// Sends position, velocity and scaled size together, because a newly made crowd obstacle has
// received none of them yet.
void NavMeshObstacle::UpdateCrowdShape()
{
    dtCrowdSimulation* crowd = Crowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    if (const Transform* transform = GetTransformOrNull())
    {
        const Vector3f p = transform->GetPosition();
        const float position[3] = {p.x, p.y, p.z};
        crowd->setObstaclePosition(m_CrowdHandle, position);
    }
    const float velocity[3] = {m_Velocity.x, m_Velocity.y, m_Velocity.z};
    crowd->setObstacleVelocity(m_CrowdHandle, velocity);
    float radius = 0.0F;
    float height = 0.0F;
    ScaledSize(radius, height);
    crowd->setObstacleShape(m_CrowdHandle, radius, height);
}

// A carver is cut out of the mesh instead of being a crowd obstacle.
void NavMeshObstacle::UpdateCarvingState()
{
    NavMeshManager* manager = GetNavMeshManager();
    NavMeshCarving* carving = manager != nullptr ? manager->GetCarving() : nullptr;
    if (carving == nullptr)
        return;
    // m_Carve is the wanted state and m_CarvingIndex the present one; the obstacle is added or
    // removed only when they disagree.
    if (m_Carve && m_CarvingIndex == -1)
    {
        m_CarvingIndex = carving->AddObstacle(*this);
        RemoveFromCrowd();
    }
    else if (!m_Carve && m_CarvingIndex != -1)
    {
        carving->RemoveObstacle(m_CarvingIndex);
        // m_Carve is already false here, so AddToCrowd accepts the obstacle.
        AddToCrowd();
    }
    // Set even when the form stays the same: after a load the sizes may differ although the
    // Transform reported no change.
    m_Flags |= kForceRecarve;
}

void NavMeshObstacle::OnNavMeshChanged()
{
    // A carver registered before the manager had its carving object becomes one now.
    UpdateCarvingState();
    AddToCrowd();
    // Repeated here because UpdateCarvingState returns before setting it when there is no carving
    // object.
    m_Flags |= kForceRecarve;
}

// Only the crowd handle is dropped; the carving index is kept across an unload.
void NavMeshObstacle::OnNavMeshCleanup()
{
    RemoveFromCrowd();
}

void NavMeshObstacle::OnTransformChanged(int mask)
{
    // Mask bits 1, 2 and 8 become flags 1, 2 and 4, so mask 9 sets flags 5. They are added to the
    // old flags and stay until the next carve.
    if ((mask & 1) != 0)
        m_Flags |= kPositionChanged;
    if ((mask & 2) != 0)
        m_Flags |= kRotationChanged;
    if ((mask & 8) != 0)
        m_Flags |= kScaleChanged;
    dtCrowdSimulation* crowd = Crowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    // Rotation is not passed on, since the crowd is given only position, velocity, radius and
    // height.
    if ((mask & 1) != 0)
    {
        if (const Transform* transform = GetTransformOrNull())
        {
            const Vector3f p = transform->GetPosition();
            const float position[3] = {p.x, p.y, p.z};
            crowd->setObstaclePosition(m_CrowdHandle, position);
        }
    }
    if ((mask & 8) != 0)
    {
        float radius = 0.0F;
        float height = 0.0F;
        ScaledSize(radius, height);
        crowd->setObstacleShape(m_CrowdHandle, radius, height);
    }
}

void NavMeshObstacle::OnDidVelocityChange(const Vector3f& velocity)
{
    SetVelocity(velocity);
}

// Stores the unscaled radius; UpdateCrowdShape applies the Transform's scale before the crowd sees
// it.
void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = AtLeast(radius, kMinimumSize);
    if (m_CrowdHandle != -1)
        UpdateCrowdShape();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = AtLeast(height, kMinimumSize);
    if (m_CrowdHandle != -1)
        UpdateCrowdShape();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    m_Velocity = velocity;
    dtCrowdSimulation* crowd = Crowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    crowd->setObstacleVelocity(m_CrowdHandle, v);
}

void NavMeshObstacle::SetCarving(bool carve)
{
    if (carve == m_Carve)
        return;
    m_Carve = carve;
    UpdateCarvingState();
}

bool NavMeshObstacle::NeedsRecarve() const
{
    if (m_Flags == 0)
        return false;
    // A forced recarve comes before the Transform test and ignores the threshold.
    if ((m_Flags & kForceRecarve) != 0)
        return true;
    const Transform* transform = GetTransformOrNull();
    if (transform == nullptr)
        return false;
    // Both sides are squared to avoid square roots: with threshold 0.5 the limit is 0.25, and a
    // move of 0.6 gives 0.36 and recarves.
    const float threshold2 = m_MoveThreshold * m_MoveThreshold;
    if ((m_Flags & kPositionChanged) != 0 &&
        LengthSquared(transform->GetPosition() - m_CarvedPosition) > threshold2)
        return true;
    if ((m_Flags & kRotationChanged) != 0)
    {
        // A quaternion and its negative are the same rotation, hence the absolute value. The cap
        // at 1 keeps a rounding error from making acos return NaN.
        const float cosine = std::min(std::fabs(Dot(transform->GetRotation(), m_CarvedRotation)), 1.0F);
        const float angle = 2.0F * std::acos(cosine);
        // The scale's largest axis, so that a unit scale leaves the turned extents as they are.
        const float scale = std::max(std::max(std::fabs(m_CarvedScale.x), std::fabs(m_CarvedScale.y)),
                                     std::fabs(m_CarvedScale.z));
        // Angle times scaled size approximates the arc an outer corner travels. With size and
        // scale 1, a quarter turn gives about 1.57 squared, or 2.47, against the squared
        // threshold.
        if (angle * angle * m_CarvedSizeSquared * scale * scale > threshold2)
            return true;
    }
    if ((m_Flags & kScaleChanged) != 0 &&
        m_CarvedSizeSquared * LengthSquared(m_CarvedScale - transform->GetLossyScale()) > threshold2)
        return true;
    // The flags stay set and the next test still compares with the last carve, so slow drift adds
    // up: with threshold 1, steps of 0.3 in one direction trigger at the fourth.
    return false;
}

// Renderer bounds take precedence over the radius and height. The call also moves the reference
// pose for NeedsRecarve, so it belongs with an actual carve.
void NavMeshObstacle::CaptureCarveShape(NavMeshCarveShape& shape)
{
    Transform* transform = GetTransformOrNull();
    Velto::GameObject* gameObject = GetGameObject();
    AABB bounds;
    if (gameObject != nullptr && GetGameObjectLocalBounds(*gameObject, bounds))
        shape.extents = bounds.m_Extent;
    else
        shape.extents = Vector3f(m_Radius, m_Height, m_Radius);
    if (transform != nullptr)
    {
        shape.localToWorld = transform->GetLocalToWorldMatrix();
        m_CarvedPosition = transform->GetPosition();
        m_CarvedRotation = transform->GetRotation();
        m_CarvedScale = transform->GetLossyScale();
    }
    // Taken from unscaled extents; NeedsRecarve brings the scale in itself.
    m_CarvedSizeSquared = LengthSquared(shape.extents);
    // Without this the force bit would make NeedsRecarve answer true every time.
    m_Flags = 0;
}
