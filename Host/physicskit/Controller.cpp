// The capsule character controller: collide-and-slide over capsule sweeps, in three passes (up
// by the step offset, along the ground, down again), keeping the skin width from what it hits.
// The centre is kept in double precision; the kinematic actor follows it for the others.
#include <algorithm>
#include <cmath>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
namespace
{
const int kSlideIterations = 4;
const float kEpsilon = 1e-6F;

float Length(const NxVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

NxVec3 Scale(const NxVec3& v, float s)
{
    return NxVec3(v.x * s, v.y * s, v.z * s);
}

float Dot(const NxVec3& a, const NxVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

NxVec3 Minus(const NxVec3& a, const NxVec3& b)
{
    return NxVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}
} // namespace

NxController* NxScene::createCapsuleController(const NxCapsuleControllerDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    NxCapsuleShapeDesc shape;
    shape.radius = desc.radius;
    shape.height = desc.height;
    NxBodyDesc body;
    body.flags = NX_BF_KINEMATIC | NX_BF_DISABLE_GRAVITY;
    body.mass = 1.0F;
    NxActorDesc actorDesc;
    actorDesc.body = &body;
    actorDesc.shapes.push_back(&shape);
    actorDesc.globalPose.t = desc.position;
    NxActor* actor = createActor(actorDesc);
    if (actor == nullptr || actor->getNbShapes() == 0)
    {
        if (actor != nullptr)
            releaseActor(*actor);
        return nullptr;
    }
    NxController* controller = new NxController();
    controller->m_Scene = this;
    controller->m_Actor = actor;
    controller->m_Report = desc.callback;
    controller->m_Position[0] = desc.position.x;
    controller->m_Position[1] = desc.position.y;
    controller->m_Position[2] = desc.position.z;
    controller->m_Radius = desc.radius;
    controller->m_Height = desc.height;
    controller->m_StepOffset = desc.stepOffset;
    controller->m_SlopeLimit = desc.slopeLimit;
    controller->m_SkinWidth = desc.skinWidth;
    controller->userData = desc.userData;
    m_Controllers.push_back(controller);
    return controller;
}

void NxScene::releaseController(NxController& controller)
{
    m_Controllers.erase(std::remove(m_Controllers.begin(), m_Controllers.end(), &controller),
                        m_Controllers.end());
    if (controller.m_Actor != nullptr)
        releaseActor(*controller.m_Actor);
    delete &controller;
}

void NxController::setPosition(const double position[3])
{
    for (int i = 0; i < 3; ++i)
        m_Position[i] = position[i];
    SyncActor();
}

void NxController::getPosition(double position[3]) const
{
    for (int i = 0; i < 3; ++i)
        position[i] = m_Position[i];
}

void NxController::setRadius(float radius)
{
    if (!(radius > 0.0F))
        return;
    m_Radius = radius;
    m_Actor->getShapes()[0]->setRadius(radius);
}

void NxController::setHeight(float height)
{
    if (!(height > 0.0F))
        return;
    m_Height = height;
    m_Actor->getShapes()[0]->setHeight(height);
}

void NxController::setCollision(bool enabled)
{
    m_Collision = enabled;
    if (enabled)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

void NxController::SyncActor()
{
    m_Actor->setGlobalPosition(NxVec3(float(m_Position[0]), float(m_Position[1]), float(m_Position[2])));
}

bool NxController::Sweep(const double from[3], const NxVec3& motion, uint32_t groups,
                         NxSweepQueryHit& hit) const
{
    if (Length(motion) < kEpsilon)
        return false;
    const float half = m_Height * 0.5F;
    NxCapsule capsule;
    capsule.p0 = NxVec3(float(from[0]), float(from[1]) - half, float(from[2]));
    capsule.p1 = NxVec3(float(from[0]), float(from[1]) + half, float(from[2]));
    capsule.radius = m_Radius;
    return m_Scene->linearCapsuleSweep(capsule, motion, NX_SF_STATICS | NX_SF_DYNAMICS, groups, 1, &hit,
                                       m_Actor) > 0;
}

void NxController::Report(const NxSweepQueryHit& hit, const NxVec3& direction, float length)
{
    if (m_Report == nullptr || hit.hitShape == nullptr)
        return;
    NxControllerShapeHit report;
    report.controller = this;
    report.shape = hit.hitShape;
    report.worldPos[0] = hit.point.x;
    report.worldPos[1] = hit.point.y;
    report.worldPos[2] = hit.point.z;
    report.worldNormal = hit.normal;
    report.dir = direction;
    report.length = length;
    m_Report->onShapeHit(report);
}

uint32_t NxController::move(const NxVec3& displacement, uint32_t activeGroups, float minDistance, float)
{
    const float total = Length(displacement);
    if (total < minDistance || !(total == total))
        return 0;
    const NxVec3 direction = total > 0.0F ? Scale(displacement, 1.0F / total) : NxVec3();
    uint32_t flags = 0;
    const NxVec3 side(displacement.x, 0.0F, displacement.z);
    const bool walking = Length(side) > kEpsilon;
    // Up: the displacement's rise, plus the step offset when walking (taken back at the end).
    const float rise = std::max(displacement.y, 0.0F);
    const float lift = walking ? m_StepOffset : 0.0F;
    auto advance = [&](NxVec3 motion, uint32_t flag, bool reportFlagOnlyWhenReal, float real) -> NxVec3
    {
        NxSweepQueryHit hit;
        const float length = Length(motion);
        if (!Sweep(m_Position, motion, activeGroups, hit))
        {
            m_Position[0] += motion.x;
            m_Position[1] += motion.y;
            m_Position[2] += motion.z;
            return NxVec3();
        }
        const float travel = std::max(0.0F, hit.t * length - m_SkinWidth);
        const NxVec3 step = length > 0.0F ? Scale(motion, travel / length) : NxVec3();
        m_Position[0] += step.x;
        m_Position[1] += step.y;
        m_Position[2] += step.z;
        if (!reportFlagOnlyWhenReal || real > kEpsilon)
            flags |= flag;
        Report(hit, direction, total);
        return hit.normal;
    };
    if (rise + lift > 0.0F)
        advance(NxVec3(0.0F, rise + lift, 0.0F), NXCC_COLLISION_UP, true, rise);
    // Along: slide on what blocks, a few times.
    NxVec3 remaining = side;
    for (int i = 0; i < kSlideIterations && Length(remaining) > kEpsilon; ++i)
    {
        NxSweepQueryHit hit;
        const float length = Length(remaining);
        if (!Sweep(m_Position, remaining, activeGroups, hit))
        {
            m_Position[0] += remaining.x;
            m_Position[2] += remaining.z;
            break;
        }
        const float travel = std::max(0.0F, hit.t * length - m_SkinWidth);
        m_Position[0] += remaining.x * travel / length;
        m_Position[2] += remaining.z * travel / length;
        flags |= NXCC_COLLISION_SIDES;
        Report(hit, direction, total);
        NxVec3 left = Scale(remaining, 1.0F - travel / length);
        // Keep only the part along the wall, in the ground plane.
        NxVec3 normal(hit.normal.x, 0.0F, hit.normal.z);
        const float n = Length(normal);
        if (n < kEpsilon)
            break;
        normal = Scale(normal, 1.0F / n);
        remaining = Minus(left, Scale(normal, Dot(left, normal)));
    }
    // Down: the step offset back, plus the displacement's fall.
    const float fall = std::max(-displacement.y, 0.0F) + lift;
    if (fall > 0.0F)
    {
        // One skin further, so that standing at the skin's distance still finds the ground.
        NxSweepQueryHit hit;
        const float reach = fall + m_SkinWidth;
        const NxVec3 motion(0.0F, -reach, 0.0F);
        if (!Sweep(m_Position, motion, activeGroups, hit))
        {
            m_Position[1] -= fall;
        }
        else
        {
            const float travel = std::min(fall, std::max(0.0F, hit.t * reach - m_SkinWidth));
            m_Position[1] -= travel;
            // Ground only where the slope is walkable; a steeper face is a side.
            flags |= hit.normal.y >= m_SlopeLimit ? NXCC_COLLISION_DOWN : NXCC_COLLISION_SIDES;
            Report(hit, direction, total);
        }
    }
    SyncActor();
    return flags;
}
} // namespace physicskit
