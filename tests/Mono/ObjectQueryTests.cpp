// Destruction from scripts, the null-aware comparison, finding objects of a type, components by
// name and the map from managed classes to native class ids.
#include <algorithm>

#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptableObject.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/objects/NamedObject.h"
#include "tests/Mono/ObjectQueryTestSupport.h"
#include "tests/core/log/LogCapture.h"

using namespace query_test;
using Velto::Component;
using Velto::GameObject;

namespace
{
// Adds the search, sorting and queue helpers to the base fixture. Tests here may destroy their own
// objects: TearDown looks each tracked object up by instance id and skips those already gone.
class ObjectQueryTest : public QueryTest
{
protected:
    // Unwraps the managed result array into native pointers and keeps its order, so the tests can
    // check the order too. A null array, which a refused type gives, becomes an empty vector; the
    // refusal test therefore calls FindAllObjectsOfType itself to tell the two apart.
    static std::vector<Object*> Found(MonoClass* klass, int mode)
    {
        MonoArray* array = FindAllObjectsOfType(TypeOf(klass), mode);
        std::vector<Object*> natives;
        for (int i = 0; array != nullptr && i < ScriptingArrayLength(array); ++i)
            natives.push_back(ScriptingObjectToObject(GetScriptingArrayObjectElement(array, i)));
        return natives;
    }

    // In ascending instance id, the order of the search's result.
    static std::vector<Object*> ById(std::vector<Object*> objects)
    {
        std::sort(objects.begin(), objects.end(),
                  [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        return objects;
    }

    // Pumps the delayed-call queue once by hand, since no player loop runs here. A queued
    // destruction happens only inside this call.
    static void RunDelayedCalls() { GetDelayedCallManager().Update(kRunDynamicFrameRate); }
};

TEST_F(ObjectQueryTest, DestroyWithoutDelayDisablesBehavioursAtOnceButDestroysLater)
{
    // Three levels deep, with one behaviour on each, so the test can see how far down the
    // disabling reaches. The root carries an engine behaviour and the others scripts, which covers
    // both kinds.
    GameObject* root = NewGameObject("Root");
    GameObject* child = NewChild(*root, "Child");
    GameObject* grandChild = NewChild(*child, "GrandChild");
    Behaviour* onRoot = static_cast<Behaviour*>(AddEngine(*root, kClassIDCamera));
    Behaviour* onChild = AddScript(*child, "QueryBase");
    Behaviour* onGrandChild = AddScript(*grandChild, "QueryBase");
    // Read while the root is alive: after the queue runs the pointer dangles, and only the id may
    // be used for the lookup.
    const int rootID = root->GetInstanceID();

    // With zero delay the behaviours are switched off inside this call, while the destruction
    // itself waits in the queue.
    DestroyObjectDelayed(root, 0.0F);
    EXPECT_FALSE(onRoot->GetEnabled());
    EXPECT_FALSE(onChild->GetEnabled());
    // One level of children only.
    EXPECT_TRUE(onGrandChild->GetEnabled());
    EXPECT_EQ(root, Object::IDToPointer(rootID));
    RunDelayedCalls();
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
}

TEST_F(ObjectQueryTest, DestroyWithADelayDisablesNothing)
{
    GameObject* gameObject = NewGameObject();
    Behaviour* behaviour = AddScript(*gameObject, "QueryBase");
    DestroyObjectDelayed(gameObject, 2.5F);
    EXPECT_TRUE(behaviour->GetEnabled());
    // The delay of 2.5 has not passed yet, so this pass leaves the object alone. TearDown clears
    // the pending call before it frees the object.
    RunDelayedCalls();
    EXPECT_NE(nullptr, Object::IDToPointer(gameObject->GetInstanceID()));
}

TEST_F(ObjectQueryTest, UnloadAssetRefusesGameObjectsAttachedComponentsAndAssetBundles)
{
    GameObject* gameObject = NewGameObject("Owner");
    Component* transform = gameObject->GetTransform();
    for (Object* object : std::vector<Object*>{gameObject, transform})
    {
        // A new capture for each object, so the message logged for the game object cannot satisfy
        // the check for its transform.
        LogCapture log;
        const int instanceID = object->GetInstanceID();
        UnloadAssetObject(object);
        EXPECT_EQ(object, Object::IDToPointer(instanceID));
        EXPECT_TRUE(log.Contains("UnloadAsset may only be used on individual assets")) << log.Text();
    }
    // The refusal must also leave the owner intact, with the transform still its first component.
    EXPECT_EQ(transform, gameObject->GetComponentAtIndex(0));

    // An open asset bundle is listed by the bundle manager and is closed through Unload.
    Object* bundle = Object::CreateByClassID(kClassIDAssetBundle);
    // Made directly and never tracked, so TearDown would not free it; the test has to delete it
    // itself.
    ASSERT_NE(nullptr, bundle);
    {
        LogCapture log;
        UnloadAssetObject(bundle);
        EXPECT_EQ(bundle, Object::IDToPointer(bundle->GetInstanceID()));
        EXPECT_TRUE(log.Contains("UnloadAsset may only be used on individual assets")) << log.Text();
    }
    // This bare bundle has no files to unload; the checked destroy refuses bundles, so it is deleted.
    DeleteObject(bundle);

    // A scriptable object is an asset: it goes at once.
    Object* asset =
        ScriptingObjectToObject(CreateScriptableObjectFromType(TypeOf(ScriptClass("QueryAsset"))));
    ASSERT_NE(nullptr, asset);
    const int assetID = asset->GetInstanceID();
    UnloadAssetObject(asset);
    EXPECT_EQ(nullptr, Object::IDToPointer(assetID));
}

TEST_F(ObjectQueryTest, DestroyedObjectsCompareEqualToNullAndToEachOther)
{
    GameObject* first = NewGameObject("First");
    GameObject* second = NewGameObject("Second");
    MonoObject* firstWrapper = GetOrCreateScriptingWrapper(first);
    MonoObject* secondWrapper = GetOrCreateScriptingWrapper(second);
    MonoBehaviour* behaviour = AddScript(*second, "QueryBase");
    // Fetched before the destruction, because the behaviour's pointer cannot be used afterwards to
    // reach its managed instance.
    MonoObject* script = behaviour->GetInstance();
    const int firstID = first->GetInstanceID();

    EXPECT_TRUE(CompareBaseObjects(firstWrapper, firstWrapper));
    EXPECT_FALSE(CompareBaseObjects(firstWrapper, secondWrapper));
    EXPECT_FALSE(CompareBaseObjects(firstWrapper, nullptr));
    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));
    EXPECT_TRUE(IsNativeObjectAlive(script));

    // Only the native halves go; the managed objects held above stay and now count as null.
    DestroyObjectChecked(first);
    DestroyObjectChecked(behaviour);
    EXPECT_FALSE(IsNativeObjectAlive(firstWrapper));
    EXPECT_TRUE(CompareBaseObjects(firstWrapper, nullptr));
    // Two unrelated handles, one of a game object and one of a script, are equal because both
    // natives are dead. A dead and a live one still differ, as the next check shows.
    EXPECT_TRUE(CompareBaseObjects(firstWrapper, script));
    EXPECT_FALSE(CompareBaseObjects(script, secondWrapper));
    // The handle keeps its old id.
    EXPECT_EQ(firstID, ScriptingObjectInstanceID(firstWrapper));
}

TEST_F(ObjectQueryTest, FindObjectsModesFilterSceneObjects)
{
    GameObject* active = NewGameObject("Active");
    GameObject* inactive = NewGameObject("Inactive");
    GameObject* hidden = NewGameObject("Hidden");
    // A derived script, so the searches for QueryBase also prove that subclasses match.
    MonoBehaviour* onActive = AddScript(*active, "QueryDerived");
    MonoBehaviour* onInactive = AddScript(*inactive, "QueryBase");
    MonoBehaviour* onHidden = AddScript(*hidden, "QueryBase");
    // Each object is held back by a different rule: inactive ones appear from the second mode on,
    // and the one with hide flags 4 only in the last, so the three searches give 1, 2 and 3
    // behaviours.
    inactive->SetActive(false);
    hidden->SetHideFlags(4);
    Object* asset =
        ScriptingObjectToObject(CreateScriptableObjectFromType(TypeOf(ScriptClass("QueryAsset"))));
    // No game object owns the asset, so it must be tracked to be freed.
    Track(asset);

    EXPECT_EQ(std::vector<Object*>({onActive}), Found(ScriptClass("QueryBase"), kFindSceneObjects));
    EXPECT_EQ(ById({onActive, onInactive}), Found(ScriptClass("QueryBase"), kFindObjectsIncludingAssets));
    EXPECT_EQ(ById({onActive, onInactive, onHidden}), Found(ScriptClass("QueryBase"), kFindObjectsAll));
    // Scene searches keep scriptable objects; a search by a script class keeps only its kind.
    EXPECT_EQ(std::vector<Object*>({asset}), Found(ScriptClass("QueryAsset"), kFindSceneObjects));
    // Checked by membership, not as a whole list, so other game objects alive in the shared
    // runtime do not matter.
    const std::vector<Object*> gameObjects = Found(EngineClass("GameObject"), kFindSceneObjects);
    EXPECT_NE(gameObjects.end(), std::find(gameObjects.begin(), gameObjects.end(), active));
    EXPECT_EQ(gameObjects.end(), std::find(gameObjects.begin(), gameObjects.end(), inactive));
    EXPECT_TRUE(std::is_sorted(gameObjects.begin(), gameObjects.end(),
                               [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); }));
}

TEST_F(ObjectQueryTest, FindObjectsRefusesTypesOutsideTheEngineObjects)
{
    // One capture serves both refusals, since their messages differ.
    LogCapture log;
    EXPECT_EQ(nullptr, FindAllObjectsOfType(nullptr, kFindSceneObjects));
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: Invalid Type"));
    EXPECT_EQ(nullptr, FindAllObjectsOfType(TypeOf(ScriptClass("QueryDriver")), kFindSceneObjects));
    EXPECT_TRUE(
        log.Contains("FindAllObjectsOfType: The type has to be derived from VeltoEngine.Object. Type is "
                     "QueryDriver."))
        << log.Text();
}

TEST_F(ObjectQueryTest, ManagedClassesMapToNativeClassIDs)
{
    struct Case
    {
        MonoClass* klass;
        int classID;
    };
    // Script behaviours all share the MonoBehaviour id, whatever their name, and a class with no
    // native counterpart gives -1.
    const Case cases[] = {
        {EngineClass("Camera"), kClassIDCamera},
        {EngineClass("GameObject"), kClassIDGameObject},
        {EngineClass("MonoBehaviour"), kClassIDMonoBehaviour},
        {ScriptClass("QueryDerived"), kClassIDMonoBehaviour},
        // Named like an engine class, still a script behaviour.
        {ScriptClass("Camera"), kClassIDMonoBehaviour},
        {ScriptClass("Texture"), kClassIDMonoBehaviour},
        {ScriptClass("QueryDriver"), -1},
    };
    for (const Case& item : cases)
        EXPECT_EQ(item.classID, ScriptingClassToNativeClassID(item.klass))
            << ScriptingClassGetName(item.klass);
    // The way back is checked for an engine class, as several script classes above map to one id.
    EXPECT_EQ(EngineClass("Camera"), GetScriptingClassForClassID(kClassIDCamera));
}

TEST_F(ObjectQueryTest, ComponentByNameTakesEngineClassesThenScripts)
{
    GameObject* gameObject = NewGameObject();
    Component* camera = AddEngine(*gameObject, kClassIDCamera);
    MonoBehaviour* derived = AddScript(*gameObject, "QueryDerived");
    // Gives QueryBase a script asset to be found by name, though the object carries only a
    // QueryDerived. TearDown destroys it if it was not there before the test.
    EnsureScript("QueryBase");

    EXPECT_EQ(camera, ScriptingObjectToObject(GetComponentByName(*gameObject, "Camera")));
    // By the script registered under the name: its class or a derived one.
    EXPECT_EQ(derived->GetInstance(), GetComponentByName(*gameObject, "QueryBase"));
    // Without a registered script, a behaviour's full class name is looked for.
    EXPECT_EQ(derived->GetInstance(), GetComponentByName(*gameObject, "QueryScripts.QueryDerived"));
    // An empty or unknown name gives null, not some first component.
    EXPECT_EQ(nullptr, GetComponentByName(*gameObject, ""));
    EXPECT_EQ(nullptr, GetComponentByName(*gameObject, "Missing"));
}
} // namespace
