// A 32 x 32 interactive cloth draped on a sphere collider for 300 fixed steps through the engine,
// in steps per second, against the same cloth as a bare Bullet soft body stepped in the same run;
// and a four-wheel car driven on a plane by motor torque, per step, against a bare Bullet box
// body stepped in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <BulletSoftBody/btSoftBody.h>
#include <btBulletDynamicsCommon.h>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/InteractiveCloth.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SphereCollider.h"
#include "Runtime/physics/WheelCollider.h"
#include "bench/physics/PhysicsBenchEngine.h"
#include "bench/support/BenchClock.h"

namespace
{
const int kGrid = 32;
const int kClothSteps = 300;
const int kCarSteps = 300;

float FixedDelta()
{
    return 0.02F;
}
const PhysicsHost kBenchHost = {nullptr, nullptr, &FixedDelta, nullptr, nullptr, nullptr, nullptr};

void EnsureEngine()
{
    EnsurePhysicsBenchEngine();
    SetPhysicsHost(&kBenchHost);
}

void GridPoints(std::vector<Vector3f>& points, std::vector<uint32_t>& triangles)
{
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x)
            points.push_back(Vector3f(-1.0F + 2.0F * x / (kGrid - 1), 0.0F, -1.0F + 2.0F * z / (kGrid - 1)));
    for (int z = 0; z + 1 < kGrid; ++z)
        for (int x = 0; x + 1 < kGrid; ++x)
        {
            const uint32_t a = uint32_t(z * kGrid + x), b = a + 1, c = a + kGrid, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
}

Velto::Component* Add(Velto::GameObject* gameObject, int classID)
{
    return AddComponent(*gameObject, classID, nullptr, nullptr);
}

void BM_ClothDrapedOnASphereEngineAgainstBareSoftBody(benchmark::State& state)
{
    EnsureEngine();
    std::vector<Vector3f> points, normals;
    std::vector<uint32_t> triangles;
    GridPoints(points, triangles);
    normals.assign(points.size(), Vector3f(0, 1, 0));
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    mesh->SetVertices(points.data(), uint32_t(points.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, 0);
    double engineSeconds = 0.0, rawSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Velto::GameObject* ball = CreateGameObjectWithComponents("Ball", "Transform", nullptr);
            static_cast<SphereCollider*>(Add(ball, kClassIDSphereCollider))->SetRadius(0.5F);
            Velto::GameObject* sheet = CreateGameObjectWithComponents("Sheet", "Transform", nullptr);
            sheet->GetTransform()->SetPosition(Vector3f(0, 1, 0));
            InteractiveCloth* cloth = static_cast<InteractiveCloth*>(Add(sheet, kClassIDInteractiveCloth));
            cloth->SetEnabled(true);
            cloth->SetSharedMesh(mesh);
            const auto start = std::chrono::steady_clock::now();
            for (int step = 0; step < kClothSteps; ++step)
            {
                cloth->FixedUpdate();
                PhysicsFixedStep();
            }
            engineSeconds += SecondsSince(start);
            DestroyGameObjectHierarchy(*sheet);
            DestroyGameObjectHierarchy(*ball);
        }
        {
            btSoftBodyWorldInfo info;
            info.m_gravity = btVector3(0, -9.81F, 0);
            std::vector<btVector3> x;
            for (const Vector3f& p : points)
                x.push_back(btVector3(p.x, 1.0F, p.z));
            std::vector<btScalar> m(points.size(), 0.01F);
            btSoftBody body(&info, int(x.size()), x.data(), m.data());
            for (size_t t = 0; t < triangles.size(); t += 3)
            {
                body.appendLink(int(triangles[t]), int(triangles[t + 1]), nullptr, true);
                body.appendLink(int(triangles[t + 1]), int(triangles[t + 2]), nullptr, true);
                body.appendLink(int(triangles[t + 2]), int(triangles[t]), nullptr, true);
            }
            body.generateBendingConstraints(2, body.appendMaterial());
            body.m_cfg.piterations = 5;
            const auto start = std::chrono::steady_clock::now();
            for (int step = 0; step < kClothSteps; ++step)
            {
                body.predictMotion(0.02F);
                body.solveConstraints();
                body.integrateMotion();
            }
            rawSeconds += SecondsSince(start);
        }
        state.ResumeTiming();
    }
    DeleteObject(mesh);
    const double iterations = double(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["engine_steps_per_second"] =
        engineSeconds > 0.0 ? kClothSteps * iterations / engineSeconds : 0.0;
    state.counters["bare_soft_body_steps_per_second"] =
        rawSeconds > 0.0 ? kClothSteps * iterations / rawSeconds : 0.0;
    // The engine adds collisions with the sphere, the mesh write-back and the fixed step.
    state.counters["ratio_to_bare_soft_body"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
}
BENCHMARK(BM_ClothDrapedOnASphereEngineAgainstBareSoftBody)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FourWheelCarEngineAgainstBareBox(benchmark::State& state)
{
    EnsureEngine();
    double engineSeconds = 0.0, rawSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Velto::GameObject* ground = CreateGameObjectWithComponents("Ground", "Transform", nullptr);
            ground->GetTransform()->SetPosition(Vector3f(0, -0.5F, 0));
            static_cast<BoxCollider*>(Add(ground, kClassIDBoxCollider))->SetSize(Vector3f(400, 1, 400));
            Velto::GameObject* chassis = CreateGameObjectWithComponents("Chassis", "Transform", nullptr);
            chassis->GetTransform()->SetPosition(Vector3f(0, 0.9F, 0));
            static_cast<BoxCollider*>(Add(chassis, kClassIDBoxCollider))->SetSize(Vector3f(1.6F, 0.4F, 3.6F));
            static_cast<Rigidbody*>(Add(chassis, kClassIDRigidbody))->SetMass(100.0F);
            std::vector<WheelCollider*> wheels;
            for (float x : {-0.8F, 0.8F})
                for (float z : {-1.5F, 1.5F})
                {
                    Velto::GameObject* w = CreateGameObjectWithComponents("Wheel", "Transform", nullptr);
                    w->GetTransform()->SetParent(chassis->GetTransform());
                    w->GetTransform()->SetPosition(Vector3f(x, 0.7F, z));
                    WheelCollider* wheel = static_cast<WheelCollider*>(Add(w, kClassIDWheelCollider));
                    wheel->SetRadius(0.4F);
                    wheel->SetSuspensionDistance(0.3F);
                    JointSpring spring;
                    spring.spring = 5000.0F;
                    spring.damper = 500.0F;
                    wheel->SetSuspensionSpring(spring);
                    wheel->SetMotorTorque(40.0F);
                    wheels.push_back(wheel);
                }
            const auto start = std::chrono::steady_clock::now();
            for (int step = 0; step < kCarSteps; ++step)
                PhysicsFixedStep();
            engineSeconds += SecondsSince(start);
            DestroyGameObjectHierarchy(*chassis);
            DestroyGameObjectHierarchy(*ground);
        }
        {
            btDefaultCollisionConfiguration configuration;
            btCollisionDispatcher dispatcher(&configuration);
            btDbvtBroadphase broadphase;
            btSequentialImpulseConstraintSolver solver;
            btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
            world.setGravity(btVector3(0, -9.81F, 0));
            btBoxShape groundShape(btVector3(200, 0.5F, 200)), boxShape(btVector3(0.8F, 0.2F, 1.8F));
            btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0F, nullptr, &groundShape);
            groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5F, 0));
            btRigidBody groundBody(groundInfo);
            btVector3 inertia;
            boxShape.calculateLocalInertia(100.0F, inertia);
            btRigidBody::btRigidBodyConstructionInfo boxInfo(100.0F, nullptr, &boxShape, inertia);
            boxInfo.m_startWorldTransform.setOrigin(btVector3(0, 0.2F, 0));
            btRigidBody box(boxInfo);
            world.addRigidBody(&groundBody);
            world.addRigidBody(&box);
            const auto start = std::chrono::steady_clock::now();
            for (int step = 0; step < kCarSteps; ++step)
                world.stepSimulation(0.02F, 0, 0.02F);
            rawSeconds += SecondsSince(start);
            world.removeRigidBody(&box);
            world.removeRigidBody(&groundBody);
        }
        state.ResumeTiming();
    }
    const double steps = kCarSteps * double(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["engine_us_per_step"] = 1e6 * engineSeconds / steps;
    state.counters["bare_box_us_per_step"] = 1e6 * rawSeconds / steps;
    // The engine adds four wheel rays, the tyre model and the pose write-back.
    state.counters["ratio_to_bare_box"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
}
BENCHMARK(BM_FourWheelCarEngineAgainstBareBox)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
