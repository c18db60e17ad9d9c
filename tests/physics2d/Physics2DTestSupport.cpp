/*
 * Boots the object model once per process and gives each test reset settings and an empty object
 * list. SetUp does the boot before anything else, because Settings() dereferences the settings
 * object that the boot puts in its manager slot. MakeObject records instance ids in m_Objects, and
 * TearDown works from that list to destroy the scene.
 */
#include "tests/physics2d/Physics2DTestSupport.h"

#include <cmath>

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace physics2d_test
{
void EnsurePhysics2DEngine()
{
    // The initialiser of a function-local static runs once, so the call from every later SetUp
    // does nothing.
    static const bool s_Ready = []
    {
        RegisterPhysics2DClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        GetManagerTable().InitializeClassIDs();
        Object::InitializeAllClasses();
        RegisterContactMessageRecorder();
        Velto::GameObject::InitializeMessageHandlers();
        Object* settings = Object::CreateByClassID(kClassIDPhysics2DSettings);
        SetGameManagerByIndex(kPhysics2DSettingsSlot, settings);
        return true;
    }();
    (void)s_Ready;
}

Quaternionf RotationZ(float degrees)
{
    // A quaternion holds half the angle: 90 degrees gives pi/4, so z and w both come out near
    // 0.707.
    const float half = 0.5F * degrees * kDegreesToRadians2D;
    return Quaternionf(0.0F, 0.0F, std::sin(half), std::cos(half));
}

void Physics2DTest::SetUp()
{
    EnsurePhysics2DEngine();
    Settings().Reset();
    Settings().ApplyGravity();
    // Reset keeps the matrix's bits; every test starts with all layers colliding.
    for (int i = 0; i < Physics2DSettings::kLayerCount; ++i)
        for (int j = i; j < Physics2DSettings::kLayerCount; ++j)
            Settings().IgnoreLayerCollision(i, j, false);
}

// Ids are looked up afresh, so one that no longer resolves to a game object is skipped. An object
// that still has a parent is skipped too.
void Physics2DTest::TearDown()
{
    // Children go with their parents; later ids first.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(*it)))
            if (gameObject->GetTransform() == nullptr || gameObject->GetTransform()->GetParent() == nullptr)
                DestroyGameObjectHierarchy(*gameObject);
    m_Objects.clear();
    Settings().Reset();
}

Physics2DSettings& Physics2DTest::Settings()
{
    return *GetPhysics2DSettingsOrNull();
}

Velto::GameObject* Physics2DTest::MakeObject(const char* name, const Vector3f& position,
                                             const Quaternionf& rotation, const Vector3f& scale,
                                             Velto::GameObject* parent)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    Transform* transform = gameObject->GetTransform();
    if (parent != nullptr)
        transform->SetParent(parent->GetTransform());
    // Follows SetParent, so the position and rotation hold in world space, while the scale stays
    // relative to the parent.
    transform->SetLocalScale(scale);
    transform->SetPositionAndRotation(position, rotation);
    m_Objects.push_back(gameObject->GetInstanceID());
    return gameObject;
}

Velto::Component* Physics2DTest::AddByClass(Velto::GameObject* gameObject, int classID)
{
    core::string error;
    // A failure is recorded without stopping the test, and the caller then gets null.
    Velto::Component* component = AddComponent(*gameObject, classID, nullptr, &error);
    EXPECT_NE(nullptr, component) << error.c_str();
    return component;
}

void Physics2DTest::Step(int count)
{
    for (int i = 0; i < count; ++i)
        GetPhysics2DManager()->FixedStep();
}
} // namespace physics2d_test
