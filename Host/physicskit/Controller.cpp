// The capsule character controller: collide-and-slide over capsule sweeps, in three passes (up
// by the step offset, along the ground, down again), keeping the skin width from what it hits.
// A step that leaves the capsule higher than the step offset, or on a face steeper than the slope
// limit, is given up and the move made again without it; steep faces turn a fall into a slide.
// The centre is kept in double precision; the kinematic actor follows it for the others.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
namespace
{
const int kSlideIterations = 4;
const float kEpsilon = 1e-6F;
// How far a sweep's contact point may lie off a box face and still be on it.
const float kFaceTolerance = 0.01F;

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
// The normal of the face the capsule stands on, for the slope test: of a box, the most upward of
// the faces the point lies on (a step's edge belongs to its top); of a mesh, the triangle's; else
// the contact's own, which on an edge leans with the capsule's round end.
NxVec3 SurfaceNormal(const NxSweepQueryHit& hit)
{
    if (hit.hitShape == nullptr)
        return hit.normal;
    const NxShape& shape = *hit.hitShape;
    const btTransform pose = ChildWorldTransform(shape);
    if (shape.getType() == NX_SHAPE_BOX)
    {
        const btVector3 local = pose.invXform(ToBt(hit.point));
        const btVector3 half = ToBt(shape.getDimensions());
        bool found = false;
        btVector3 best(0.0F, 0.0F, 0.0F);
        for (int axis = 0; axis < 3; ++axis)
        {
            for (float sign : {-1.0F, 1.0F})
            {
                if (sign * local[axis] < half[axis] - kFaceTolerance)
                    continue;
                btVector3 face(0.0F, 0.0F, 0.0F);
                face[axis] = sign;
                face = pose.getBasis() * face;
                if (!found || face.y() > best.y())
                    best = face;
                found = true;
            }
        }
        return found ? FromBt(best) : hit.normal;
    }
    const NxTriangleMesh* mesh = shape.getType() == NX_SHAPE_MESH ? shape.getTriangleMesh() : nullptr;
    if (mesh != nullptr && size_t(hit.faceID) * 3 + 2 < mesh->getTriangles().size())
    {
        const std::vector<float>& points = mesh->getPoints();
        const uint32_t* corners = &mesh->getTriangles()[size_t(hit.faceID) * 3];
        auto at = [&](uint32_t i) { return btVector3(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]); };
        btVector3 face = (at(corners[1]) - at(corners[0])).cross(at(corners[2]) - at(corners[0]));
        if (face.length2() <= 0.0F)
            return hit.normal;
        face = pose.getBasis() * face.normalized();
        if (face.dot(ToBt(hit.normal)) < 0.0F)
            face = -face;
        return FromBt(face);
    }
    return hit.normal;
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
    // The first hit that the motion runs into: one along a face the capsule only passes by does
    // not stop it.
    NxSweepQueryHit hits[16];
    const uint32_t count = m_Scene->linearCapsuleSweep(
        capsule, motion, NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, groups, 16, hits, m_Actor);
    const float length = Length(motion);
    for (uint32_t i = 0; i < count; ++i)
    {
        NxSweepQueryHit candidate = hits[i];
        if (candidate.t == 0.0F)
        {
            // Touching from the start: the normal is the way from the contact back to the axis.
            const float axisY =
                std::max(float(from[1]) - half, std::min(float(from[1]) + half, candidate.point.y));
            const NxVec3 out = Minus(NxVec3(float(from[0]), axisY, float(from[2])), candidate.point);
            const float distance = Length(out);
            if (distance > kEpsilon)
                candidate.normal = Scale(out, 1.0F / distance);
        }
        if (Dot(candidate.normal, motion) < -1e-4F * length)
        {
            hit = candidate;
            return true;
        }
    }
    return false;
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

uint32_t NxController::MoveOnce(const NxVec3& displacement, uint32_t activeGroups, float lift,
                                std::vector<NxSweepQueryHit>& hits, bool& valid)
{
    valid = true;
    uint32_t flags = 0;
    const float half = m_Height * 0.5F;
    // The feet before the move: the capsule's lowest point, less the skin it keeps off the ground.
    const double ground = m_Position[1] - half - m_Radius - m_SkinWidth;
    // Up: the displacement's rise, plus the lift (taken back below as far as it was gained).
    const float rise = std::max(displacement.y, 0.0F);
    float lifted = 0.0F;
    if (rise + lift > 0.0F)
    {
        const float up = rise + lift;
        NxSweepQueryHit hit;
        float travel = up;
        if (Sweep(m_Position, NxVec3(0.0F, up, 0.0F), activeGroups, hit))
        {
            travel = std::max(0.0F, hit.t * up - m_SkinWidth);
            if (rise > kEpsilon)
                flags |= NXCC_COLLISION_UP;
            hits.push_back(hit);
        }
        m_Position[1] += travel;
        lifted = std::min(lift, travel);
    }
    // Along: slide on what blocks, a few times. A walkable surface is followed in three dimensions
    // (the character walks up it); anything steeper only in the ground plane, like a wall.
    NxVec3 remaining(displacement.x, 0.0F, displacement.z);
    for (int i = 0; i < kSlideIterations && Length(remaining) > kEpsilon; ++i)
    {
        NxSweepQueryHit hit;
        const float length = Length(remaining);
        if (!Sweep(m_Position, remaining, activeGroups, hit))
        {
            m_Position[0] += remaining.x;
            m_Position[1] += remaining.y;
            m_Position[2] += remaining.z;
            break;
        }
        // The skin is kept along the face's normal: the capsule backs off further along the
        // motion the more obliquely it meets the face (up to four skins).
        const float facing = std::max(0.25F, std::fabs(Dot(remaining, hit.normal)) / length);
        const float travel = std::max(0.0F, hit.t * length - m_SkinWidth / facing);
        m_Position[0] += remaining.x * travel / length;
        m_Position[1] += remaining.y * travel / length;
        m_Position[2] += remaining.z * travel / length;
        flags |= NXCC_COLLISION_SIDES;
        hits.push_back(hit);
        const NxVec3 left = Scale(remaining, 1.0F - travel / length);
        NxVec3 normal = hit.normal;
        if (!(normal.y >= m_SlopeLimit))
            normal.y = 0.0F;
        const float n = Length(normal);
        if (n < kEpsilon)
            break;
        normal = Scale(normal, 1.0F / n);
        remaining = Minus(left, Scale(normal, Dot(left, normal)));
    }
    // Down: the lift back, plus the displacement's fall. What is too steep to stand on turns the
    // rest of the fall into a slide along it.
    float fall = std::max(-displacement.y, 0.0F) + lifted;
    NxVec3 down(0.0F, -1.0F, 0.0F);
    for (int i = 0; i < kSlideIterations && fall > kEpsilon; ++i)
    {
        // One skin further, so that standing at the skin's distance still finds the ground.
        NxSweepQueryHit hit;
        const float reach = fall + m_SkinWidth;
        if (!Sweep(m_Position, Scale(down, reach), activeGroups, hit))
        {
            m_Position[0] += down.x * fall;
            m_Position[1] += down.y * fall;
            m_Position[2] += down.z * fall;
            break;
        }
        const float facing = std::max(0.25F, std::fabs(Dot(down, hit.normal)));
        const float travel = std::min(fall, std::max(0.0F, hit.t * reach - m_SkinWidth / facing));
        m_Position[0] += down.x * travel;
        m_Position[1] += down.y * travel;
        m_Position[2] += down.z * travel;
        hits.push_back(hit);
        const bool walkable = SurfaceNormal(hit).y >= m_SlopeLimit;
        if (i == 0 && lift > 0.0F)
        {
            // The lift lets the capsule pass over edges and ride up its rounded end: what it
            // stands on afterwards must be no higher than a step, and no steep face above where
            // it started.
            const double height = double(hit.point.y) - ground;
            if (height > double(m_StepOffset) + 1e-4 || (!walkable && height > double(m_SkinWidth) + 1e-3))
                valid = false;
        }
        // Ground only where the slope is walkable; a steeper face is a side.
        if (walkable)
        {
            flags |= NXCC_COLLISION_DOWN;
            break;
        }
        flags |= NXCC_COLLISION_SIDES;
        const NxVec3 left = Scale(down, fall - travel);
        const NxVec3 along = Minus(left, Scale(hit.normal, Dot(left, hit.normal)));
        fall = Length(along);
        if (!(along.y < -kEpsilon) || fall < kEpsilon)
            break;
        down = Scale(along, 1.0F / fall);
    }
    return flags;
}

uint32_t NxController::move(const NxVec3& displacement, uint32_t activeGroups, float minDistance, float)
{
    const float total = Length(displacement);
    if (total < minDistance || !(total == total))
        return 0;
    const NxVec3 direction = total > 0.0F ? Scale(displacement, 1.0F / total) : NxVec3();
    const bool walking = Length(NxVec3(displacement.x, 0.0F, displacement.z)) > kEpsilon;
    const double start[3] = {m_Position[0], m_Position[1], m_Position[2]};
    std::vector<NxSweepQueryHit> hits;
    bool valid = true;
    uint32_t flags = MoveOnce(displacement, activeGroups, walking ? m_StepOffset : 0.0F, hits, valid);
    if (!valid)
    {
        // The step did not hold: the same move again from where it began, without one.
        for (int i = 0; i < 3; ++i)
            m_Position[i] = start[i];
        hits.clear();
        flags = MoveOnce(displacement, activeGroups, 0.0F, hits, valid);
    }
    SyncActor();
    for (const NxSweepQueryHit& hit : hits)
        Report(hit, direction, total);
    return flags;
}
} // namespace physicskit
