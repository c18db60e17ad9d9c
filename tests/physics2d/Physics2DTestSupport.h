#pragma once
// The 2D physics tests run on the real world in this process: the class table, the message
// handlers and the class initialisation (which creates the module) once per process, a
// Physics2DSettings in its manager slot, and a fixture that builds small scenes in code.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"

namespace physics2d_test
{
void EnsurePhysics2DEngine();

// Makes every transform record the six 2D contact messages (MessageTests.cpp); runs once, before
// the message handlers are frozen.
void RegisterContactMessageRecorder();
// Called by the recorder for every message it hears, with the receiving game object's id and the
// other side's collider's id.
extern void (*g_OnContactMessage)(const char* message, int receiver, int other);

// A rotation about z by degrees.
Quaternionf RotationZ(float degrees);

class Physics2DTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Physics2DSettings& Settings();
    // An active game object with a transform, placed in world space under `parent`.
    Velto::GameObject* MakeObject(const char* name, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F),
                                  const Quaternionf& rotation = Quaternionf::identity(),
                                  const Vector3f& scale = Vector3f(1.0F, 1.0F, 1.0F),
                                  Velto::GameObject* parent = nullptr);
    template <class T> T* Add(Velto::GameObject* gameObject)
    {
        return static_cast<T*>(AddByClass(gameObject, T::GetClassIDStatic()));
    }
    Velto::Component* AddByClass(Velto::GameObject* gameObject, int classID);
    // One fixed step of the module, as the player loop runs it.
    void Step(int count = 1);

    std::vector<int> m_Objects;
};
} // namespace physics2d_test
