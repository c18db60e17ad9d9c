/*
 * Registers the test classes with the object system, builds small hierarchies in code and frees
 * them afterwards. SetUp must run first, since the helpers create their objects by class id. Each
 * object made here is recorded by instance id, not by pointer, so teardown can tell which ones
 * still exist after a test or a parent's destruction has removed some.
 */
#include "tests/serialize/clone/CloneTestSupport.h"

#include "Runtime/objects/SerializeMacros.h"

namespace clone_test
{
IMPLEMENT_OBJECT_SERIALIZE(CloneProbe)
IMPLEMENT_OBJECT_SERIALIZE(CloneAsset)

namespace
{
// The factory of CloneUnproducible: returning null makes the creation of a shell fail on demand.
Object* ProduceNothing(int, int)
{
    return nullptr;
}
} // namespace

void EnsureCloneTestClassesRegistered()
{
    // A static initializer, so the registration runs once per process however many tests call
    // this.
    static const bool s_Registered = []
    {
        // The callbacks are added only while the game object class is unknown, since other test
        // code in the same process may have done it already.
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        // The engine's classes first: a class finds its base only when that is registered.
        Object::RegisterAllClasses();
        Object::RegisterClassInfo(kClassIDCloneProbe, kClassIDComponent, "CloneProbe",
                                  int(sizeof(CloneProbe)), &ProduceObject<CloneProbe>, false);
        Object::RegisterClassInfo(kClassIDCloneAsset, kClassIDNamedObject, "CloneAsset",
                                  int(sizeof(CloneAsset)), &ProduceObject<CloneAsset>, false);
        Object::RegisterClassInfo(kClassIDCloneUnproducible, kClassIDComponent, "CloneUnproducible",
                                  int(sizeof(CloneUnproducible)), &ProduceNothing, false);
        // The registered base is MonoBehaviour although the C++ base is CloneProbe, so class id
        // checks and the C++ type disagree on purpose here.
        Object::RegisterClassInfo(kClassIDCloneScript, kClassIDMonoBehaviour, "CloneScript",
                                  int(sizeof(CloneScript)), &ProduceObject<CloneScript>, false);
        // The second pass takes in the four classes just added.
        Object::RegisterAllClasses();
        InitializeConstantStringPool();
        return true;
    }();
    (void)s_Registered;
}

void CloneTest::SetUp()
{
    EnsureCloneTestClassesRegistered();
    // Done for every test, because TearDown clears the dispatch table again.
    Velto::GameObject::InitializeMessageIdentifiers();
    Velto::GameObject::InitializeMessageHandlers();
}

void CloneTest::TearDown()
{
    // The first pass destroys root game objects with their hierarchies and deletes objects that
    // are not game objects. For the usual scene, destroying Outside also removes Root, A, B and C,
    // whose ids then find nothing.
    for (int instanceID : m_Owned)
    {
        Object* object = Object::IDToPointer(instanceID);
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(object);
        if (gameObject != nullptr && gameObject->GetTransform() != nullptr)
        {
            // Only roots go through the hierarchy destruction; children go with them.
            if (gameObject->GetTransform()->GetParent() == nullptr)
                DestroyObjectChecked(gameObject);
        }
        else if (object != nullptr)
            DeleteObject(object);
    }
    // The second pass takes what is left, such as an owned child whose parent was never owned.
    for (int instanceID : m_Owned)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectChecked(object);
    }
    m_Owned.clear();
    CleanupMessageDispatchTable();
}

Velto::GameObject* CloneTest::Node(Transform* parent, const char* name, int value)
{
    Velto::GameObject* gameObject =
        static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    CloneProbe* probe = static_cast<CloneProbe*>(Object::CreateByClassID(kClassIDCloneProbe));
    probe->Reset();
    probe->value = value;
    gameObject->AddComponentInternal(probe);
    if (parent != nullptr)
    {
        // The link is set by hand in both directions, child to parent and parent to child, and
        // only then is the game object told of its new parent.
        transform->SetFatherInternal(parent);
        parent->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
        gameObject->TransformParentHasChanged();
    }
    // Comes last, so that the components, the probe value and the parent are in place when
    // activation runs.
    gameObject->Activate();
    Own(gameObject);
    return gameObject;
}

CloneProbe* CloneTest::ProbeOf(Velto::GameObject* gameObject)
{
    // The lookup is by exact class, so a CloneScript on the same object is not returned even
    // though it derives from CloneProbe.
    return gameObject != nullptr
               ? static_cast<CloneProbe*>(gameObject->FindComponentOfExactClass(kClassIDCloneProbe))
               : nullptr;
}

CloneAsset* CloneTest::NewAsset(const char* name)
{
    CloneAsset* asset = static_cast<CloneAsset*>(Object::CreateByClassID(kClassIDCloneAsset));
    asset->Reset();
    asset->SetName(name);
    Own(asset);
    return asset;
}
} // namespace clone_test
