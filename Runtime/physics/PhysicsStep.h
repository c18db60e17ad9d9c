#pragma once
// The time side of 3D physics: the five player-loop hooks (fixed step, zero-time step, pre-step
// transform sync, interpolation, cloth step) and the contact, trigger and joint-break reports
// that the kit gathers during a step and the manager delivers after the poses are written.
#include <cstdint>
#include <vector>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/math/Vector3.h"

class Collider;
class Rigidbody;

// One contact point of a report; either collider is null when the kit deleted that shape.
struct ContactPointRecord
{
    Collider* thisCollider;
    Collider* otherCollider;
    Vector3f point;
    Vector3f normal;
};

// A touching pair as delivered with "OnCollisionEnter", "OnCollisionExit" and "OnCollisionStay"
// (parameter kind 100004). The receiver side is set during delivery.
struct Collision
{
    uint32_t events;
    uint8_t receiverSide;
    Rigidbody* bodies[2];
    Collider* colliders[2];
    Vector3f normalForce;
    Vector3f frictionForce;
    Vector3f relativeVelocity;
    std::vector<ContactPointRecord> points;
};

// What the receiver of a collision message sees.
struct CollisionView
{
    Rigidbody* otherRigidbody;
    Collider* otherCollider;
    Vector3f relativeVelocity;
    std::vector<ContactPointRecord> points; // this collider first, normals towards the receiver
};
CollisionView GetCollisionView(const Collision& collision);

// The report objects on a main scene, and their removal.
void InstallPhysicsReports(NxScene& scene);
void DetachPhysicsReports(NxScene& scene);
// Delivers and empties the gathered reports (immediate destruction refused meanwhile).
void DeliverPhysicsReports();

// The hooks.
void PhysicsFixedStep();
void PhysicsSimulateZeroTime();
void PhysicsSyncTransformsBeforeFixedStep();
void PhysicsInterpolateRigidbodies();
void PhysicsStepClothScenes();

// False while interpolation writes poses: bodies ignore their own transform changes.
bool RigidbodyTransformMessagesEnabled();

// Blend factor of interpolation: α from the time since the latest fixed step (subtracted in
// double, so that long sessions do not lose the fraction), clamped to [0, 1]; delta gets the
// unclamped time.
float ComputeInterpolationBlend(double frameTime, double fixedTime, float fixedDeltaTime, float* delta);
// The cloth jobs' gravity factor: fixed step over the smoothed frame time; 0 (skip the jobs)
// while the smoothed time is not positive.
float ComputeClothTimeFactor(float fixedDeltaTime, float smoothedFrameTime);
float GetClothSmoothedFrameTime();
// One cloth job at a time on the calling thread instead of one job per scene on the workers.
void SetClothJobsSerialized(bool serialized);
void ResetClothSmoothedFrameTime();
