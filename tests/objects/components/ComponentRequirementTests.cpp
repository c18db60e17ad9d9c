#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "tests/core/log/LogCapture.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
// (class id, load mode) of every wake-up of a stand-in, in order.
std::vector<std::pair<int, int>>& Wakeups()
{
    static std::vector<std::pair<int, int>> s_Wakeups;
    return s_Wakeups;
}

// What a stand-in does when it is woken (once).
enum StandInAction
{
    kNothing,
    kDestroyItself,
};
StandInAction s_NextAction = kNothing;

// Set by a stand-in that tries to add a component while its game object is destroyed.
bool s_AddWhenDestroyed = false;
// Null both before any attempt and after a refused one, so the error text below is what tells the
// two apart.
Velto::Component* s_AddedWhileDestroyed = nullptr;
core::string s_AddWhileDestroyedError;

// Detaches the component before deleting it, so that the owner's list does not keep an entry for a
// deleted object. A component without an owner is simply deleted.
void RemoveAndDelete(Velto::Component& component)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    if (gameObject != nullptr)
        gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(&component));
    DeleteObject(&component);
}

// A component that reports the id of a class whose own subsystem is not built yet: the rules
// work on class ids alone.
template <int ID> class StandIn : public Velto::Component
{
public:
    StandIn(int memLabel, int creationMode) : Velto::Component(memLabel, creationMode) {}
    ~StandIn() override {}
    int GetClassIdSlot() const override { return ID; }
    void OnLoaded(int loadMode) override
    {
        Velto::Component::OnLoaded(loadMode);
        // Logged before the self-destruction below, so a component that deletes itself still
        // leaves its wake-up in the list.
        Wakeups().push_back(std::make_pair(ID, loadMode));
        if (s_NextAction == kDestroyItself)
        {
            s_NextAction = kNothing;
            // Deletes this object. Nothing after this call may touch a member.
            RemoveAndDelete(*this);
        }
    }
    void BeforeComponentDestroy() override
    {
        Velto::GameObject* gameObject = GetGameObject();
        if (!s_AddWhenDestroyed || gameObject == nullptr)
            return;
        s_AddWhenDestroyed = false;
        s_AddedWhileDestroyed =
            AddComponent(*gameObject, kClassIDBoxCollider, nullptr, &s_AddWhileDestroyedError);
    }
};

// Derives from the real Transform rather than from StandIn, because the replacement test casts the
// result to Transform and reads its local position. It logs no wake-ups.
class StandInRectTransform : public Transform
{
public:
    StandInRectTransform(int memLabel, int creationMode) : Transform(memLabel, creationMode) {}
    ~StandInRectTransform() override {}
    int GetClassIdSlot() const override { return kClassIDRectTransform; }
};

// Gives each class id its own plain function, which is what the factory field of a registry entry
// can hold.
template <int ID> Object* ProduceStandIn(int memLabel, int creationMode)
{
    return ProduceObject<StandIn<ID>>(memLabel, creationMode);
}

// Owns two things that must be undone after each test: the game objects created, kept by instance
// id, and the registry factories replaced. A test that obtains a game object by other means than
// NewGameObject has to add its id to m_GameObjects itself.
class ComponentRequirementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        InitializeConstantStringPool();
        Wakeups().clear();
        s_NextAction = kNothing;
        s_AddWhenDestroyed = false;
        s_AddedWhileDestroyed = nullptr;
        s_AddWhileDestroyedError.clear();
        Install(kClassIDMeshRenderer, &ProduceStandIn<kClassIDMeshRenderer>);
        Install(kClassIDMeshFilter, &ProduceStandIn<kClassIDMeshFilter>);
        Install(kClassIDSpriteRenderer, &ProduceStandIn<kClassIDSpriteRenderer>);
        Install(kClassIDTextMesh, &ProduceStandIn<kClassIDTextMesh>);
        Install(kClassIDRigidbody, &ProduceStandIn<kClassIDRigidbody>);
        Install(kClassIDHingeJoint, &ProduceStandIn<kClassIDHingeJoint>);
        Install(kClassIDBoxCollider, &ProduceStandIn<kClassIDBoxCollider>);
        Install(kClassIDRigidbody2D, &ProduceStandIn<kClassIDRigidbody2D>);
        Install(kClassIDBoxCollider2D, &ProduceStandIn<kClassIDBoxCollider2D>);
        Install(kClassIDHingeJoint2D, &ProduceStandIn<kClassIDHingeJoint2D>);
        Install(kClassIDCamera, &ProduceStandIn<kClassIDCamera>);
        Install(kClassIDAudioSource, &ProduceStandIn<kClassIDAudioSource>);
        Install(kClassIDAudioLowPassFilter, &ProduceStandIn<kClassIDAudioLowPassFilter>);
        Install(kClassIDCanvas, &ProduceStandIn<kClassIDCanvas>);
        Install(kClassIDRectTransform, &ProduceObject<StandInRectTransform>);
    }

    void TearDown() override
    {
        // Ids are used instead of pointers because a test may already have destroyed its object,
        // as the one with the Doomed object does. The objects go before the factories are put
        // back.
        for (int instanceID : m_GameObjects)
            DestroyGameObject(instanceID);
        m_GameObjects.clear();
        // Restores in reverse order, so the oldest saved factory wins if a class was installed
        // twice. With X replaced by A and then by B, the saved values are X and A; going backwards
        // writes A first and X last.
        for (auto it = m_SavedFactories.rbegin(); it != m_SavedFactories.rend(); ++it)
            it->first->factory = it->second;
        m_SavedFactories.clear();
    }

    // The registry keeps the class's row; only its factory is lent for the test.
    void Install(int classID, ObjectFactoryFunction factory)
    {
        // The entry is looked up as read-only, hence the cast. The change is visible to everything
        // in the process that creates this class until TearDown.
        ClassRegistryEntry* entry = const_cast<ClassRegistryEntry*>(Object::FindClassInfo(classID));
        // A failed ASSERT leaves only this function; SetUp carries on with the next class.
        ASSERT_NE(nullptr, entry);
        // The old factory has to be saved before the next statement overwrites it.
        m_SavedFactories.push_back(std::make_pair(entry, entry->factory));
        entry->factory = factory;
    }

    Velto::GameObject* NewGameObject(const char* name = "Go")
    {
        Velto::GameObject* gameObject =
            static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        EXPECT_NE(nullptr, gameObject);
        gameObject->Reset();
        gameObject->SetName(name);
        // The object starts without any component, not even a transform, so the component lists
        // expected by the tests show exactly what the add calls brought in.
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    static std::vector<int> ClassesOf(Velto::GameObject& gameObject)
    {
        std::vector<int> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return classes;
    }

    static std::vector<int> SetOf(const ClassIDSet& set) { return std::vector<int>(set.begin(), set.end()); }

    // Adds and expects success.
    Velto::Component* Add(Velto::GameObject& gameObject, int classID)
    {
        core::string error;
        Velto::Component* component = AddComponent(gameObject, classID, nullptr, &error);
        EXPECT_NE(nullptr, component) << error.c_str();
        // Stricter than a non-null result: the error text must stay empty too. An add can return a
        // component and still write a text, so such a case has to call AddComponent directly.
        EXPECT_EQ("", error);
        return component;
    }

    // Adds, expects the refusal text and no change to the component list.
    void ExpectRefused(Velto::GameObject& gameObject, int classID, const std::string& text)
    {
        const std::vector<int> before = ClassesOf(gameObject);
        core::string error;
        EXPECT_EQ(nullptr, AddComponent(gameObject, classID, nullptr, &error));
        EXPECT_EQ(text, error.c_str());
        // Compares class ids in order, so a required component created before the refusal would be
        // noticed. A refusal that leaves something behind cannot be tested with this helper.
        EXPECT_EQ(before, ClassesOf(gameObject));
    }

    static void DestroyGameObject(int instanceID)
    {
        // An id that no longer resolves to a game object is skipped, which makes it harmless to
        // list an object that a test has destroyed.
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(instanceID));
        if (gameObject == nullptr)
            return;
        gameObject->SetIsPersistent(false);
        Velto::GameObject::Container& entries = gameObject->GetComponentContainerInternal();
        // The loop walks the list by index and leaves its entries in place; they are cleared
        // together afterwards, so that the game object is deleted without entries for components
        // that are gone.
        for (uint32_t i = 0; i < entries.Size(); ++i)
            DeleteObject(Object::IDToPointer(entries[i].component.GetInstanceID()));
        entries.Clear();
        DeleteObject(gameObject);
    }

    std::vector<int> m_GameObjects;
    std::vector<std::pair<ClassRegistryEntry*, ObjectFactoryFunction>> m_SavedFactories;
};

TEST_F(ComponentRequirementTest, RulesFollowTheClassHierarchy)
{
    struct Case
    {
        int classID;
        std::vector<int> required;
        std::vector<int> excluded;
    };
    // Each row gives the direct rules of one class. What a required class needs in turn is not
    // listed: HingeJoint shows only Rigidbody, although adding one also brings a Transform.
    // Unknown ids such as 9999 and -1 must give empty sets.
    const Case cases[] = {
        // Through Renderer.
        {kClassIDMeshRenderer, {kClassIDTransform}, {kClassIDSpriteRenderer}},
        {kClassIDParticleSystemRenderer, {kClassIDTransform}, {}},
        {kClassIDClothRenderer, {kClassIDTransform, kClassIDInteractiveCloth}, {}},
        {kClassIDSpriteRenderer, {kClassIDTransform}, {kClassIDMeshRenderer, kClassIDMeshFilter}},
        {kClassIDTextMesh, {kClassIDTransform, kClassIDMeshRenderer}, {}},
        // Through Joint and Collider2D, and from two rules of Joint2D.
        {kClassIDHingeJoint, {kClassIDRigidbody}, {kClassIDRigidbody2D, kClassIDCollider2D, kClassIDJoint2D}},
        {kClassIDBoxCollider2D,
         {kClassIDTransform},
         {kClassIDRigidbody, kClassIDCollider, kClassIDJoint, kClassIDConstantForce}},
        {kClassIDPolygonCollider2D,
         {kClassIDTransform},
         {kClassIDRigidbody, kClassIDCollider, kClassIDJoint, kClassIDConstantForce}},
        {kClassIDHingeJoint2D,
         {kClassIDTransform, kClassIDRigidbody2D},
         {kClassIDRigidbody, kClassIDCollider, kClassIDJoint, kClassIDConstantForce}},
        {kClassIDAudioLowPassFilter, {kClassIDAudioBehaviour}, {}},
        {kClassIDCanvas, {kClassIDRectTransform}, {}},
        {kClassIDTransform, {}, {}},
        {kClassIDMonoBehaviour, {}, {}},
        {9999, {}, {}},
        {-1, {}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> required = c.required;
        std::vector<int> excluded = c.excluded;
        // Only the table side is sorted, so rows may be written in any order. The set is compared
        // in its own iteration order, which therefore has to be ascending by class id.
        std::sort(required.begin(), required.end());
        std::sort(excluded.begin(), excluded.end());
        EXPECT_EQ(required, SetOf(GetRequiredClasses(c.classID))) << c.classID;
        // The class id is printed on failure, since all rows share these two lines.
        EXPECT_EQ(excluded, SetOf(GetExcludedClasses(c.classID))) << c.classID;
    }

    // Membership is the exact class, not inherited.
    EXPECT_TRUE(IsMultipleAllowed(kClassIDHingeJoint));
    EXPECT_TRUE(IsMultipleAllowed(kClassIDMonoBehaviour));
    EXPECT_TRUE(IsMultipleAllowed(kClassIDPolygonCollider2D));
    // The base Joint is refused although HingeJoint, which derives from it, is allowed. The answer
    // for one class says nothing about its base.
    EXPECT_FALSE(IsMultipleAllowed(kClassIDJoint));
    EXPECT_FALSE(IsMultipleAllowed(kClassIDCollider2D));
    EXPECT_FALSE(IsMultipleAllowed(kClassIDRigidbody));
    EXPECT_FALSE(IsMultipleAllowed(kClassIDWheelCollider));
    EXPECT_FALSE(IsMultipleAllowed(9999));
}

TEST_F(ComponentRequirementTest, BoxCollider2DConflictsWithAnExistingRigidbody)
{
    Velto::GameObject* gameObject = NewGameObject("Crate");
    Add(*gameObject, kClassIDRigidbody);
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDRigidbody}), ClassesOf(*gameObject));
    ExpectRefused(
        *gameObject, kClassIDBoxCollider2D,
        "Can't add component 'BoxCollider2D' to Crate because it conflicts with the existing 'Rigidbody' "
        "derived component!");
    EXPECT_FALSE(CanAddComponentToGameObject(*gameObject, kClassIDBoxCollider2D));
    // Refused for a different reason than the line before: not a conflict, but a second Rigidbody.
    // HingeJoint is accepted because the Rigidbody it requires is already there.
    EXPECT_FALSE(CanAddComponentToGameObject(*gameObject, kClassIDRigidbody));
    EXPECT_TRUE(CanAddComponentToGameObject(*gameObject, kClassIDHingeJoint));

    // The other way round, through the derived collider.
    Velto::GameObject* flat = NewGameObject("Flat");
    // HingeJoint excludes Collider2D, and the BoxCollider2D present derives from it. The message
    // names the component found, not the excluded base.
    Add(*flat, kClassIDBoxCollider2D);
    ExpectRefused(
        *flat, kClassIDHingeJoint,
        "Can't add component 'HingeJoint' to Flat because it conflicts with the existing 'BoxCollider2D' "
        "derived component!");
}

// Pending entries are classes about to be added but not yet on the game object. Here the message
// names the excluded class that matched, so a pending HingeJoint is reported as Joint, and the
// word "existing" is missing.
TEST_F(ComponentRequirementTest, PendingClassesConflictThroughTheExcludedBase)
{
    Velto::GameObject* gameObject = NewGameObject("Crate");
    const struct
    {
        int pendingClass;
        const char* named;
    } cases[] = {{kClassIDRigidbody, "Rigidbody"}, {kClassIDHingeJoint, "Joint"}};
    for (const auto& c : cases)
    {
        ComponentAddList creation;
        ComponentAddList pending;
        pending.PushBack(ComponentAddEntry{c.pendingClass, nullptr});
        core::string error;
        EXPECT_FALSE(
            CheckAddComponent(*gameObject, kClassIDBoxCollider2D, nullptr, creation, pending, &error));
        EXPECT_EQ("Can't add component 'BoxCollider2D' to Crate because it conflicts with the '" +
                      std::string(c.named) + "' derived component!",
                  error.c_str());
        // A refusal must leave both lists as they were: nothing scheduled for creation, and the
        // one pending entry still in place.
        EXPECT_EQ(0u, creation.Size());
        EXPECT_EQ(1u, pending.Size());
    }
    // Without an error text the check still refuses.
    ComponentAddList creation;
    ComponentAddList pending;
    pending.PushBack(ComponentAddEntry{kClassIDRigidbody, nullptr});
    EXPECT_FALSE(CheckAddComponent(*gameObject, kClassIDBoxCollider2D, nullptr, creation, pending, nullptr));
}

// TextMesh requires Transform and MeshRenderer, so adding it to an empty game object yields three
// components, with the requested one last. AddComponent returns the requested one, not the first
// created.
TEST_F(ComponentRequirementTest, RequiredComponentsAreCreatedFirstInClassIDOrder)
{
    Velto::GameObject* gameObject = NewGameObject();
    Velto::Component* textMesh = Add(*gameObject, kClassIDTextMesh);
    ASSERT_NE(nullptr, textMesh);
    EXPECT_EQ(kClassIDTextMesh, textMesh->GetClassID());
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDMeshRenderer, kClassIDTextMesh}),
              ClassesOf(*gameObject));
    EXPECT_EQ(gameObject, textMesh->GetGameObject());
    // Each is attached (woken with 0: the game object is inactive) and then woken as created from code.
    const std::vector<std::pair<int, int>> wakeups = {{kClassIDMeshRenderer, kLoadModeDefault},
                                                      {kClassIDMeshRenderer, kLoadModeCreatedFromCode},
                                                      {kClassIDTextMesh, kLoadModeDefault},
                                                      {kClassIDTextMesh, kLoadModeCreatedFromCode}};
    EXPECT_EQ(wakeups, Wakeups());

    // What is there already is not added again.
    Velto::GameObject* renderer = NewGameObject();
    Add(*renderer, kClassIDMeshRenderer);
    Add(*renderer, kClassIDTextMesh);
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDMeshRenderer, kClassIDTextMesh}),
              ClassesOf(*renderer));
}

// Requirements are followed through: HingeJoint needs Rigidbody, which in turn needs Transform, so
// one add gives three components in the order Transform, Rigidbody, HingeJoint.
TEST_F(ComponentRequirementTest, JointsBringTheirRigidbodyAndMayRepeat)
{
    Velto::GameObject* gameObject = NewGameObject("Door");
    Add(*gameObject, kClassIDHingeJoint);
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDRigidbody, kClassIDHingeJoint}),
              ClassesOf(*gameObject));
    // The second joint finds the Rigidbody already present. Joints may repeat but a Rigidbody may
    // not, as the refusal below shows.
    Add(*gameObject, kClassIDHingeJoint);
    EXPECT_EQ(2, gameObject->CountComponentsOfClass(kClassIDHingeJoint));
    ExpectRefused(
        *gameObject, kClassIDRigidbody,
        "Can't add component 'Rigidbody' to Door because such a component is already added to the game "
        "object!");
    ExpectRefused(
        *gameObject, kClassIDTransform,
        "Can't add component 'Transform' to Door because such a component is already added to the game "
        "object!");

    Velto::GameObject* flat = NewGameObject("Flat");
    // The abstract class is refused before anything is created for it, so the object is still
    // empty when the concrete joint is added next.
    ExpectRefused(
        *flat, kClassIDJoint2D,
        "Cannot add component of type 'Joint2D' because it is abstract. Add component of type that is "
        "derived from 'Joint2D' instead.");
    Add(*flat, kClassIDHingeJoint2D);
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDRigidbody2D, kClassIDHingeJoint2D}),
              ClassesOf(*flat));
}

// AudioLowPassFilter requires AudioBehaviour, which is abstract, so there is no single class to
// create automatically. The caller is told which concrete classes would do. Once an AudioSource is
// present it satisfies the requirement, as it derives from AudioBehaviour.
TEST_F(ComponentRequirementTest, AbstractRequirementNamesTheConcreteClasses)
{
    Velto::GameObject* gameObject = NewGameObject("Speaker");
    ExpectRefused(
        *gameObject, kClassIDAudioLowPassFilter,
        "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the "
        "game object 'Speaker' first.");
    // Transform is concrete, so the check passes even though the game object does not have one
    // yet.
    EXPECT_TRUE(CheckRequiredClassNotAbstract(*gameObject, kClassIDTransform, nullptr));
    Add(*gameObject, kClassIDAudioSource);
    Add(*gameObject, kClassIDAudioLowPassFilter);
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDAudioSource, kClassIDAudioLowPassFilter}),
              ClassesOf(*gameObject));
}

TEST_F(ComponentRequirementTest, ClassesThatAreNoComponentsOrCannotBeProduced)
{
    Velto::GameObject* gameObject = NewGameObject();
    ExpectRefused(*gameObject, kClassIDMaterial,
                  "Can't add component because 'Material' is not derived from Component.");
    ExpectRefused(*gameObject, kClassIDGameObject,
                  "Can't add component because 'GameObject' is not derived from Component.");
    // An id without a registered class has no name to print, hence the empty quotes in the text.
    ExpectRefused(*gameObject, 9999, "Can't add component because '' is not derived from Component.");

    // The transform is created; the light has no factory in this build. What was made stays.
    core::string error;
    // ExpectRefused does not fit here because the component list does change: the required
    // Transform is made before the Light fails and is not rolled back.
    EXPECT_EQ(nullptr, AddComponent(*gameObject, kClassIDLight, nullptr, &error));
    EXPECT_EQ("Can't add component because the component 'Light' can't be produced.", error);
    EXPECT_EQ((std::vector<int>{kClassIDTransform}), ClassesOf(*gameObject));

    // No error text asked for: still refused, nothing written anywhere.
    EXPECT_EQ(nullptr, AddComponent(*gameObject, kClassIDMaterial, nullptr, nullptr));
}

TEST_F(ComponentRequirementTest, ProduceComponentRefusesASecondTransform)
{
    Velto::GameObject* gameObject = NewGameObject();
    Add(*gameObject, kClassIDTransform);
    core::string error;
    // Calls the producing step directly instead of going through AddComponent. Its text differs
    // from the usual "such a component is already added" message, which shows that this step has a
    // guard of its own.
    EXPECT_EQ(nullptr, ProduceComponent(*gameObject, kClassIDTransform, nullptr, nullptr, &error));
    EXPECT_EQ("Can't add a Transform component because one is already added.", error);
    EXPECT_EQ(1, gameObject->GetComponentCount());
}

TEST_F(ComponentRequirementTest, RectTransformReplacesTheTransform)
{
    Velto::GameObject* gameObject = NewGameObject();
    Transform* transform = static_cast<Transform*>(Add(*gameObject, kClassIDTransform));
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    Add(*gameObject, kClassIDMeshRenderer);
    // The old transform pointer must not be used after this call, because the plain Transform has
    // been replaced. The new one takes index 0, ahead of the MeshRenderer, and carries over the
    // local position.
    Velto::Component* rect = Add(*gameObject, kClassIDRectTransform);
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ((std::vector<int>{kClassIDRectTransform, kClassIDMeshRenderer}), ClassesOf(*gameObject));
    EXPECT_EQ(rect, gameObject->GetTransform());
    EXPECT_EQ(Vector3f(1, 2, 3), static_cast<Transform*>(rect)->GetLocalPosition());

    // A canvas needs a rect transform and gets one in place of the plain transform.
    Velto::GameObject* canvas = NewGameObject();
    Add(*canvas, kClassIDTransform);
    // The Canvas requirement triggers the same replacement: a plain Transform does not satisfy a
    // required RectTransform, since the requirement names the derived class.
    Add(*canvas, kClassIDCanvas);
    EXPECT_EQ((std::vector<int>{kClassIDRectTransform, kClassIDCanvas}), ClassesOf(*canvas));
}

TEST_F(ComponentRequirementTest, GeneratedPrefabsAreRefused)
{
    Velto::GameObject* gameObject = NewGameObject("Imported");
    gameObject->SetHideFlags(8);
    gameObject->SetIsPersistent(true);
    ExpectRefused(
        *gameObject, kClassIDTransform,
        "Can't add component 'Transform' to Imported because the game object is a generated prefab and "
        "can only be modified through an AssetPostprocessor.");
    // A persistent object without the flag, or the flag on a scene object, may be changed.
    gameObject->SetHideFlags(0);
    EXPECT_NE(nullptr, AddComponent(*gameObject, kClassIDTransform, nullptr, nullptr));
    // Persistence is cleared before the flag is set again. With both in force, the add below would
    // be refused as above.
    gameObject->SetIsPersistent(false);
    gameObject->SetHideFlags(8);
    EXPECT_NE(nullptr, AddComponent(*gameObject, kClassIDMeshRenderer, nullptr, nullptr));
}

TEST_F(ComponentRequirementTest, AddByName)
{
    Velto::GameObject* gameObject = NewGameObject("Eye");
    core::string error;
    Velto::Component* camera = AddComponentByName(*gameObject, "VeltoEngine.Camera", &error);
    ASSERT_NE(nullptr, camera) << error.c_str();
    EXPECT_EQ(kClassIDCamera, camera->GetClassID());
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDCamera}), ClassesOf(*gameObject));

    // The rows run in order against the same object. The Camera row depends on the camera added
    // above, and the dotted name shows that the part before the dot is dropped from the message.
    const struct
    {
        const char* name;
        const char* text;
    } refusals[] = {
        {"NoSuchClass", "Can't add component because class 'NoSuchClass' doesn't exist!"},
        {"VeltoEngine.Nothing", "Can't add component because class 'Nothing' doesn't exist!"},
        {"Material", "Can't add component because 'Material' is not derived from Component."},
        {"Camera",
         "Can't add component 'Camera' to Eye because such a component is already added to the game "
         "object!"},
        {"", "Can't add component because class '' doesn't exist!"},
    };
    for (const auto& refusal : refusals)
    {
        // The same string is reused for each row, so it is emptied first; otherwise a call that
        // wrote nothing could pass on the text of the previous row.
        error.clear();
        EXPECT_EQ(nullptr, AddComponentByName(*gameObject, refusal.name, &error));
        EXPECT_EQ(refusal.text, error) << refusal.name;
    }
    // A null name is refused like an unknown one, and a null error pointer must be accepted at the
    // same time.
    EXPECT_EQ(nullptr, AddComponentByName(*gameObject, nullptr, nullptr));

    // Several names: each failure is logged and the rest are still added.
    Velto::GameObject* several = NewGameObject("Several");
    LogCapture log;
    // The null character pointer marks the end of the names. The unknown name in the middle must
    // not stop TextMesh from being added.
    AddComponentsByName(*several, "MeshRenderer", "Nope", "TextMesh", static_cast<const char*>(nullptr));
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDMeshRenderer, kClassIDTextMesh}),
              ClassesOf(*several));
    EXPECT_TRUE(log.Contains("Can't add component because class 'Nope' doesn't exist!")) << log.Text();
    // A list with only the end marker adds nothing, so the count stays at three.
    AddComponentsByName(*several, static_cast<const char*>(nullptr));
    EXPECT_EQ(3, several->GetComponentCount());
}

TEST_F(ComponentRequirementTest, ComponentDestroyedWhileBeingAddedGivesNull)
{
    Velto::GameObject* gameObject = NewGameObject("Go");
    Add(*gameObject, kClassIDTransform);
    s_NextAction = kDestroyItself;
    core::string error;
    EXPECT_EQ(nullptr, AddComponent(*gameObject, kClassIDMeshRenderer, nullptr, &error));
    EXPECT_EQ("Can't add component 'MeshRenderer' to Go because it was destroyed while it was being added.",
              error);
    EXPECT_EQ((std::vector<int>{kClassIDTransform}), ClassesOf(*gameObject));

    // A required component destroyed in its own set-up: the rest of the list is still created.
    Velto::GameObject* text = NewGameObject("Text");
    s_NextAction = kDestroyItself;
    error.clear();
    // The MeshRenderer required by TextMesh uses up the action and vanishes, while TextMesh is
    // still made. The result is non-null and the error text is set as well, so callers have to
    // judge success by the pointer, not by an empty text.
    Velto::Component* textMesh = AddComponent(*text, kClassIDTextMesh, nullptr, &error);
    EXPECT_NE(nullptr, textMesh);
    EXPECT_EQ("Can't add component 'MeshRenderer' to Text because it was destroyed while it was being added.",
              error);
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDTextMesh}), ClassesOf(*text));
}
TEST_F(ComponentRequirementTest, NothingIsAddedToAGameObjectBeingDestroyed)
{
    Velto::GameObject* gameObject = NewGameObject("Doomed");
    Add(*gameObject, kClassIDRigidbody);
    // Read before the destruction, because the component cannot be asked afterwards. Index 1 is
    // the Rigidbody; the Transform it requires was created first, at index 0.
    const int rigidbodyID = gameObject->GetComponentAtIndex(1)->GetInstanceID();
    s_AddWhenDestroyed = true;
    LogCapture log;
    DestroyObjectChecked(gameObject);
    EXPECT_EQ(nullptr, s_AddedWhileDestroyed);
    // This text proves that the attempt took place, since the null pointer checked above is also
    // the starting value.
    EXPECT_EQ("Can't add component 'BoxCollider' to Doomed because the game object is being destroyed.",
              s_AddWhileDestroyedError);
    // The whole object went, and no component was left behind.
    EXPECT_EQ(nullptr, Object::IDToPointer(rigidbodyID));
    // Looks through the existing objects for a BoxCollider, which would catch one that was created
    // but not attached to the game object.
    EXPECT_EQ(0, Object::FindAllDerivedObjects(kClassIDBoxCollider, nullptr, false));
}

TEST_F(ComponentRequirementTest, CreateGameObjectWithComponents)
{
    LogCapture log;
    Velto::GameObject* hero = CreateGameObjectWithComponents("Hero", "Transform", "TextMesh", "Nope",
                                                             static_cast<const char*>(nullptr));
    ASSERT_NE(nullptr, hero);
    // This object did not come from NewGameObject, so it has to be registered by hand for TearDown
    // to destroy it.
    m_GameObjects.push_back(hero->GetInstanceID());
    EXPECT_STREQ("Hero", hero->GetName());
    EXPECT_TRUE(log.Contains("Can't add component because class 'Nope' doesn't exist!"));
    EXPECT_TRUE(hero->IsActiveInHierarchy());
    EXPECT_EQ((std::vector<int>{kClassIDTransform, kClassIDMeshRenderer, kClassIDTextMesh}),
              ClassesOf(*hero));
    // Active: each is woken as activated when attached, then as created from code.
    EXPECT_EQ((std::pair<int, int>(kClassIDMeshRenderer, kLoadModeActivated)), Wakeups().front());

    // The 0 makes the object inactive and the 5 becomes its hide flags, as the checks below show.
    // The flags are also passed on to the component added.
    Velto::GameObject* hidden =
        CreateGameObjectWithComponentsEx("Hidden", 0, 5, "Camera", static_cast<const char*>(nullptr));
    ASSERT_NE(nullptr, hidden);
    m_GameObjects.push_back(hidden->GetInstanceID());
    EXPECT_FALSE(hidden->IsSelfActive());
    EXPECT_EQ(5, hidden->GetHideFlags());
    // ASSERT rather than EXPECT, because the next line reads index 1 and needs two components to
    // be there.
    ASSERT_EQ((std::vector<int>{kClassIDTransform, kClassIDCamera}), ClassesOf(*hidden));
    EXPECT_EQ(5, hidden->GetComponentAtIndex(1)->GetHideFlags());

    // A null name gives an empty one, and without class names the object has no components at all:
    // a Transform is not added by default.
    Velto::GameObject* empty =
        CreateGameObjectWithComponentsEx(nullptr, 1, 0, static_cast<const char*>(nullptr));
    ASSERT_NE(nullptr, empty);
    m_GameObjects.push_back(empty->GetInstanceID());
    EXPECT_STREQ("", empty->GetName());
    EXPECT_TRUE(empty->IsSelfActive());
    EXPECT_EQ(0, empty->GetComponentCount());
}
} // namespace
