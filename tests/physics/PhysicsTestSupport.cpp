/*
 * Starts the class table, message handlers and physics classes once for the whole test process,
 * then gives each test a reloaded manager and helpers that build its objects. Physics messages
 * reach callbacks registered for the recorder class, which turn them into strings in one shared
 * list and may call a test's hook. That list and the two hook pointers outlive a test and the
 * fixture does not reset them, so a test that uses them has to clear them itself.
 */
#include "tests/physics/PhysicsTestSupport.h"

#include <cstdlib>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/physics/PhysicsStep.h"

namespace physics_test
{
// The header's extern declaration gives this constant external linkage; a namespace-scope const is
// otherwise local to its source file.
const int kRecorderClassID = kClassIDMeshFilter;
void (*g_OnTriggerEnterHook)(Velto::GameObject& receiver, Object* argument) = nullptr;
void (*g_OnControllerHitHook)(Velto::GameObject& receiver, void* record) = nullptr;

std::vector<std::string>& RecordedMessages()
{
    // Built on first use, so it does not depend on the order in which source files initialise
    // their statics.
    static std::vector<std::string> s_Messages;
    return s_Messages;
}

namespace
{
// A component goes by its game object's name, so a collider on "Gate" reads "Gate"; anything else
// goes by its own name.
std::string NameOf(Object* object)
{
    Velto::Component* component = DynamicObjectCast<Velto::Component>(object);
    if (component != nullptr && component->GetGameObject() != nullptr)
        return component->GetGameObject()->GetName();
    return object != nullptr ? object->GetName() : "null";
}

// The message is a template argument, so each message gets a plain function of its own that
// already knows the name to write. A trigger entry reads like "Ball:OnTriggerEnter:Gate".
template <const EngineMessageId* Message> void Record(Object* receiver, int, MessageData* data)
{
    std::string argument;
    // The type tag decides how the payload is read. A tag not handled here leaves the argument
    // empty, so the entry ends in a colon; a float is written with six decimals, 2.5 as
    // "2.500000".
    if (data->type == kClassIDCollider)
        argument = NameOf(reinterpret_cast<Object*>(data->data));
    else if (data->type == kMessageParameterCollision)
    {
        const CollisionView view = GetCollisionView(*reinterpret_cast<Collision*>(data->data));
        argument = view.otherCollider != nullptr ? NameOf(view.otherCollider) : "null";
    }
    else if (data->type == kMessageParameterFloat)
        argument = std::to_string(data->GetFloat());
    // This cast is unchecked: it holds because the callbacks are registered for a component class
    // only.
    Velto::GameObject* gameObject = static_cast<Velto::Component*>(receiver)->GetGameObject();
    // Stored before the hook runs, so the hook finds its own message in the list and anything it
    // sets off is recorded after it.
    RecordedMessages().push_back(std::string(gameObject->GetName()) + ":" + Message->name + ":" + argument);
    if (Message == &kOnTriggerEnter && g_OnTriggerEnterHook != nullptr && data->type == kClassIDCollider)
        g_OnTriggerEnterHook(*gameObject, reinterpret_cast<Object*>(data->data));
}

void RecordControllerHit(Object* receiver, int, MessageData* data)
{
    Velto::GameObject* gameObject = static_cast<Velto::Component*>(receiver)->GetGameObject();
    // The argument stays empty here; the hit record itself is passed only to the hook.
    RecordedMessages().push_back(std::string(gameObject->GetName()) + ":OnControllerColliderHit:");
    if (g_OnControllerHitHook != nullptr)
        g_OnControllerHitHook(*gameObject, reinterpret_cast<void*>(data->data));
}

void RegisterRecorder()
{
    // The parameter type given with each message has to be one that Record tests for, or the entry
    // loses its argument.
    const int recorder = kRecorderClassID;
    Velto::GameObject::RegisterMessageCallback(recorder, kOnTriggerEnter, &Record<&kOnTriggerEnter>,
                                               kClassIDCollider);
    Velto::GameObject::RegisterMessageCallback(recorder, kOnTriggerExit, &Record<&kOnTriggerExit>,
                                               kClassIDCollider);
    Velto::GameObject::RegisterMessageCallback(recorder, kOnTriggerStay, &Record<&kOnTriggerStay>,
                                               kClassIDCollider);
    Velto::GameObject::RegisterMessageCallback(recorder, kOnCollisionEnter, &Record<&kOnCollisionEnter>,
                                               kMessageParameterCollision);
    Velto::GameObject::RegisterMessageCallback(recorder, kOnCollisionExit, &Record<&kOnCollisionExit>,
                                               kMessageParameterCollision);
    Velto::GameObject::RegisterMessageCallback(recorder, kOnCollisionStay, &Record<&kOnCollisionStay>,
                                               kMessageParameterCollision);
    Velto::GameObject::RegisterMessageCallback(recorder, kOnJointBreak, &Record<&kOnJointBreak>,
                                               kMessageParameterFloat);
    Velto::GameObject::RegisterMessageCallback(recorder, kOnControllerColliderHit, &RecordControllerHit,
                                               kMessageParameterScriptObject);
}
} // namespace

void EnsurePhysicsEngine()
{
    // The initialiser of a function-local static runs once, so later calls, one from every SetUp,
    // cost nothing and register nothing twice.
    static const bool s_Ready = []
    {
        // The inert run (StartupTests.cpp) starts this binary again with the kit switched off.
        if (getenv("VELTO_TEST_NO_PHYSICS") != nullptr)
            NxSetPhysicsDisabled(true);
        RegisterMeshClasses();
        RegisterPhysicsClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        GetManagerTable().InitializeClassIDs();
        // This starts the kit, so the switch that disables it has to be thrown earlier.
        Object::InitializeAllClasses();
        // Goes after the message identifiers are set up and before the handlers are initialised.
        RegisterRecorder();
        Velto::GameObject::InitializeMessageHandlers();
        Object* manager = Object::CreateByClassID(kClassIDPhysicsManager);
        SetGameManagerByIndex(kPhysicsManagerSlot, manager);
        manager->OnLoaded(kLoadModeDefault);
        return true;
    }();
    (void)s_Ready;
}

void PhysicsTest::SetUp()
{
    EnsurePhysicsEngine();
    // Without the kit the manager is left as created, and the test body still runs, which the
    // inert test relies on.
    if (GetPhysicsSDK() == nullptr)
        return;
    // The manager is shared by all tests in the process, so it is reset and loaded again before
    // each one.
    Manager().Reset();
    Manager().SetDefaultMaterial(nullptr);
    Manager().OnLoaded(kLoadModeDefault);
}

void PhysicsTest::TearDown()
{
    // Instance IDs are kept rather than pointers, so an object the test already destroyed is
    // skipped instead of touched. Only roots are destroyed, since children go with their parent's
    // hierarchy: for a child made after its parent, the loop passes over the child, then removes
    // both at the parent.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(*it)))
            if (gameObject->GetTransform() == nullptr || gameObject->GetTransform()->GetParent() == nullptr)
                DestroyGameObjectHierarchy(*gameObject);
    m_Objects.clear();
    // The default material may be one of the assets deleted below, so the manager lets go of it
    // first.
    if (GetPhysicsManager() != nullptr)
        Manager().SetDefaultMaterial(nullptr);
    // Assets go after the scene objects, which may still use them until then.
    for (Object* asset : m_Assets)
        DeleteObject(asset);
    m_Assets.clear();
}

Velto::GameObject* PhysicsTest::MakeObject(const char* name, const Vector3f& position,
                                           const Quaternionf& rotation, const Vector3f& scale, int layer)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObject->SetLayer(uint32_t(layer));
    Transform* transform = gameObject->GetTransform();
    transform->SetLocalScale(scale);
    transform->SetPositionAndRotation(position, rotation);
    m_Objects.push_back(gameObject->GetInstanceID());
    return gameObject;
}

Velto::Component* PhysicsTest::AddByClass(Velto::GameObject* gameObject, int classID)
{
    core::string error;
    Velto::Component* component = AddComponent(*gameObject, classID, nullptr, &error);
    // A failed add marks the test as failed but does not stop it, so the caller still receives
    // null.
    EXPECT_NE(nullptr, component) << error.c_str();
    return component;
}

PhysicMaterial* PhysicsTest::NewMaterial(const char* name)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::CreateByClassID(kClassIDPhysicMaterial));
    material->Reset();
    material->SetName(name);
    material->OnLoaded(kLoadModeDefault);
    // The fixture owns the material from here on; a test must not delete it.
    m_Assets.push_back(material);
    return material;
}

Mesh* PhysicsTest::NewMesh()
{
    // Unlike a material, the mesh is handed out without Reset or OnLoaded; the fixture deletes it
    // too.
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    m_Assets.push_back(mesh);
    return mesh;
}
} // namespace physics_test
