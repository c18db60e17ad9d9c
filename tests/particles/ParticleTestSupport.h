/*
 * Connects the particle code to values that a test controls. The host callbacks read Clock() on
 * each call, so writing to its fields is enough to change the time step, the raycast budget or the
 * ray caster. ParticleTest puts the host in place before each test, and MakeObject() notes the
 * instance IDs that TearDown() uses for destruction. Frame() runs one update and then moves the
 * time on. The function-local statics live as long as the process, so state kept in them outlasts
 * a single test unless it is reset.
 */
#pragma once
// A headless engine for particle tests: the player's classes registered once, a clock the test
// sets, fake gravity and ray casts, and game objects with a ParticleSystem that is stopped and
// empty until the test plays it.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemRenderer.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/support/EngineClasses.h"

namespace particle_test
{
struct FakePhysics : IPhysics
{
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    Vector3f GetGravity() override { return gravity; }
};

// Horizontal floors y = height, each a collider; records which particle indices were cast.
struct FakeRaycast : IRaycast
{
    struct Floor
    {
        float height;
        int32_t colliderID;
        int32_t receiverID;
    };
    std::vector<Floor> floors;
    // Guards castIndices and batches when batches arrive from several threads at once.
    std::mutex mutex;
    std::vector<int32_t> castIndices;
    int batches = 0;

    int BatchIntersect(const BatchSegment* rays, int rayCount, BatchResult* hits, int, bool) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++batches;
        int written = 0;
        for (int r = 0; r < rayCount; ++r)
        {
            const BatchSegment& ray = rays[r];
            // Recorded before the length test, so a ray too short to hit anything still counts as
            // cast.
            castIndices.push_back(ray.unused);
            const Vector3f d = ray.end - ray.start;
            // A segment shorter than about 1e-6 has no usable direction and cannot hit.
            if (SqrMagnitude(d) < 1e-12f)
                continue;
            // Hits lie between 0 and 1 along the segment, so 2 is beyond them all and the first
            // hit found replaces it. With two floors at the same height, the one listed first
            // wins.
            float best = 2.0f;
            const Floor* hitFloor = nullptr;
            for (const Floor& floor : floors)
            {
                // A ray parallel to the floors would divide by zero below.
                if (d.y == 0.0f)
                    continue;
                // Fraction of the segment at which it crosses the floor. From y = 1 to y = -1 with
                // a floor at 0, it is (0 - 1) / -2 = 0.5.
                const float t = (floor.height - ray.start.y) / d.y;
                if (t >= 0.0f && t <= 1.0f && t < best)
                    best = t, hitFloor = &floor;
            }
            if (hitFloor == nullptr)
                continue;
            // Hits are packed without gaps, so each stores the index of its ray. A ray gives at
            // most one hit, so room for rayCount results is enough. The normal points up even for
            // a ray that comes from below.
            hits[written++] = {int32_t(r),
                               {ray.start + d * best, Vector3f(0.0f, 1.0f, 0.0f), hitFloor->colliderID,
                                hitFloor->receiverID}};
        }
        return written;
    }
};

// The two pointers are not owned; whoever sets them keeps the objects alive while systems update.
struct TestClock
{
    float deltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    double time = 0.0;
    int raycastBudget = 4;
    FakePhysics* physics = nullptr;
    FakeRaycast* raycast = nullptr;
};
// An inline function with a local static gives all test sources the same clock.
inline TestClock& Clock()
{
    static TestClock s_Clock;
    return s_Clock;
}

inline const ParticleSystemHost& TestHost()
{
    // Two neighbouring entries return the same Clock().time, so these two times cannot drift apart
    // in a test.
    static const ParticleSystemHost s_Host = {
        [] { return Clock().deltaTime; },
        [] { return Clock().fixedDeltaTime; },
        [] { return Clock().time; },
        [] { return Clock().time; },
        [] { return Clock().raycastBudget; },
        []() -> IPhysics* { return Clock().physics; },
        []() -> IRaycast* { return Clock().raycast; },
    };
    return s_Host;
}

using test_support::LogText;
using test_support::RecordLog;

// "OnParticleCollision" as the transforms receive it: (receiving game object, argument's game object).
inline std::vector<std::pair<int, int>>& ParticleMessages()
{
    static std::vector<std::pair<int, int>> s_Messages;
    return s_Messages;
}

inline bool& ImmediateDestroyForbiddenInHandler()
{
    static bool s_Forbidden = false;
    return s_Forbidden;
}

inline void RecordParticleMessage(Object* receiver, int, MessageData* data)
{
    // A message is noted only if the receiver is a transform with a game object and an argument
    // came along.
    Transform* transform = DynamicObjectCast<Transform>(receiver);
    Object* argument = data != nullptr ? reinterpret_cast<Object*>(data->data) : nullptr;
    if (transform != nullptr && transform->GetGameObject() != nullptr && argument != nullptr)
        ParticleMessages().push_back(
            {transform->GetGameObject()->GetInstanceID(), argument->GetInstanceID()});
    // Sits outside the condition, so it reflects the latest message even when that one was not
    // noted.
    ImmediateDestroyForbiddenInHandler() = IsImmediateDestroyForbidden() != 0;
}

// The player's host as the real start-up installed it.
inline const ParticleSystemHost*& PlayerHost()
{
    static const ParticleSystemHost* s_PlayerHost = nullptr;
    return s_PlayerHost;
}

inline void EnsureEngine()
{
    // The initializer of a local static runs once per process, however many tests call this. The
    // order inside matters: classes are registered before they are initialized, and the callback
    // is added before the message handlers are set up.
    static const bool s_Ready = []
    {
        RegisterPlayerClasses();
        // Has to be read here, before SetUp() puts the test host in its place.
        PlayerHost() = GetParticleSystemHost();
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        GetManagerTable().InitializeClassIDs();
        Object::InitializeAllClasses();
        Velto::GameObject::RegisterMessageCallback(kClassIDTransform, kOnParticleCollision,
                                                   &RecordParticleMessage, kClassIDGameObject);
        Velto::GameObject::InitializeMessageHandlers();
        AddLogListener(&RecordLog);
        return true;
    }();
    (void)s_Ready;
}

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        // A fresh clock also drops the ray caster of the previous test, which was often a local
        // variable there. The gravity source is set again right after, since it belongs to the
        // current fixture.
        Clock() = TestClock();
        Clock().physics = &physics;
        SetParticleSystemHost(&TestHost());
        LogText().clear();
    }
    void TearDown() override
    {
        // Jobs must be finished before any object they may still use is destroyed.
        ParticleSystem::WaitForUpdateJobs();
        // Goes backwards, so later objects are destroyed first. IDs are looked up again instead of
        // keeping pointers, so an object that the test already destroyed comes back as null and is
        // skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Velto::GameObject* gameObject =
                    DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(*it)))
                DestroyGameObjectHierarchy(*gameObject);
            else if (Object::IDToPointer(*it) != nullptr)
                DestroyObjectByInstanceID(*it);
        m_Objects.clear();
        InstallParticleSystemRendererHooks();
        SetWindZoneProvider(nullptr);
        SetParticleSystemHost(&TestHost());
    }

    Velto::GameObject& MakeObject(const char* name)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // A system that is stopped and empty: the test sets it up and plays it.
    ParticleSystem& MakeSystem(const char* name = "Particles")
    {
        Velto::GameObject& gameObject = MakeObject(name);
        core::string error;
        ParticleSystem* system =
            static_cast<ParticleSystem*>(AddComponent(gameObject, kClassIDParticleSystem, nullptr, &error));
        EXPECT_NE(system, nullptr) << error.c_str();
        // The log is cleared last, so messages from creation do not count for the test. A test
        // that needs earlier log text must read it before making another system.
        system->Stop();
        system->Clear();
        LogText().clear();
        return *system;
    }

    static Transform& TransformOf(ParticleSystem& system) { return *system.GetGameObject()->GetTransform(); }

    // One frame through the two loop hooks.
    static void Frame(float dt)
    {
        Clock().deltaTime = dt;
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        // Time moves on after both hooks, so the whole update sees the time at the start of the
        // frame.
        Clock().time += dt;
    }

    static bool Logged(const char* text) { return LogText().find(text) != std::string::npos; }

    FakePhysics physics;
    std::vector<int> m_Objects;
};
} // namespace particle_test
