#pragma once
// The 3D physics tests run on the real kit in this process: the class table, the message handlers
// and the class initialisation (which starts the kit) once per process, a PhysicsManager in its
// manager slot, and a fixture that builds small scenes in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"

class Mesh;
class PhysicMaterial;

namespace physics_test
{
void EnsurePhysicsEngine();

// Physics messages that reached a game object through its recording component (a placeholder
// class of no other use here, kRecorderClassID): "object:message:argument" (the argument's game object, or
// the other side's game object of a collision, or the float of a joint break).
extern const int kRecorderClassID;
std::vector<std::string>& RecordedMessages();
// Runs inside the recording of "OnTriggerEnter", with the receiver and the collider argument.
extern void (*g_OnTriggerEnterHook)(Velto::GameObject& receiver, Object* argument);
// Runs inside the recording of "OnControllerColliderHit", with the native hit record.
extern void (*g_OnControllerHitHook)(Velto::GameObject& receiver, void* record);

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    PhysicsManager& Manager() { return *GetPhysicsManager(); }
    Velto::GameObject* MakeObject(const char* name, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F),
                                  const Quaternionf& rotation = Quaternionf::identity(),
                                  const Vector3f& scale = Vector3f(1.0F, 1.0F, 1.0F), int layer = 0);
    template <class T> T* Add(Velto::GameObject* gameObject)
    {
        return static_cast<T*>(AddByClass(gameObject, T::GetClassIDStatic()));
    }
    Velto::Component* AddByClass(Velto::GameObject* gameObject, int classID);
    PhysicMaterial* NewMaterial(const char* name);
    Mesh* NewMesh();

    std::vector<int> m_Objects;
    std::vector<Object*> m_Assets;
};

// A physics test that needs the kit (skipped without it) and runs with a host of its own, set for
// each test and taken off after it. A fixture that adds to SetUp returns at once when IsSkipped().
class KitTest : public PhysicsTest
{
protected:
    explicit KitTest(const PhysicsHost* host) : m_Host(host) {}
    void SetUp() override
    {
        PhysicsTest::SetUp();
        if (GetPhysicsSDK() == nullptr)
            GTEST_SKIP() << "no kit";
        SetPhysicsHost(m_Host);
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        SetPhysicsHost(nullptr);
    }

private:
    const PhysicsHost* m_Host;
};
} // namespace physics_test
