// Creating game objects and adding components from scripts.
#include "Runtime/Mono/CreationHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/Mono/ObjectQueryTestSupport.h"
#include "tests/core/log/LogCapture.h"

using namespace query_test;
using Velto::Component;
using Velto::GameObject;

namespace
{
// Makes game objects and adds components through the calls that serve scripts, then compares the
// returned wrappers with the native object's component list. A component is asked for either by a
// name string or by a managed type. A refused add must return null, and a LogCapture opened
// beforehand shows whether a message was written. The last test leaves the checking to managed
// code, which answers with a string.
class CreationHelperTest : public QueryTest
{
};

TEST_F(CreationHelperTest, NullNameGivesNewGameObjectWithATransform)
{
    GameObject* gameObject = MonoCreateGameObject(nullptr);
    Track(gameObject);
    ASSERT_NE(nullptr, gameObject);
    EXPECT_STREQ("New Game Object", gameObject->GetName());
    // Stops the test on a wrong count, because the next line reads index 0.
    ASSERT_EQ(1, gameObject->GetComponentCount());
    EXPECT_EQ(int(kClassIDTransform), gameObject->GetComponentClassIDAtIndex(0));
    EXPECT_TRUE(gameObject->IsActiveInHierarchy());
}

TEST_F(CreationHelperTest, AddByNameReturnsTheWrapperOrLogsWhy)
{
    GameObject* gameObject = NewGameObject("Target");
    MonoObject* camera = MonoAddComponent(*gameObject, "VeltoEngine.Camera");
    ASSERT_NE(nullptr, camera);
    // The wrapper must unwrap to the very camera that is now attached, not merely to some camera.
    EXPECT_EQ(gameObject->FindComponentOfExactClass(kClassIDCamera), ScriptingObjectToObject(camera));

    LogCapture log;
    EXPECT_EQ(nullptr, MonoAddComponent(*gameObject, "NoSuchClass"));
    EXPECT_TRUE(log.Contains("Can't add component because class 'NoSuchClass' doesn't exist!")) << log.Text();
    // The camera is one of the two, so a refused add that still attached something would give 3.
    EXPECT_EQ(2, gameObject->GetComponentCount());
}

TEST_F(CreationHelperTest, AddByScriptTypeMakesTheScriptAssetAndBindsIt)
{
    GameObject* gameObject = NewGameObject();
    MonoClass* klass = ScriptClass("QueryWithInterface");
    // No script asset exists for the class yet, so the one found below must come from the add.
    ASSERT_EQ(nullptr, FindScriptForClass(klass));
    MonoObject* added = MonoAddComponentWithType(*gameObject, TypeOf(klass));
    ASSERT_NE(nullptr, added);
    MonoScript* script = FindScriptForClass(klass);
    ASSERT_NE(nullptr, script);
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(ScriptingObjectToObject(added));
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ(script->GetInstanceID(), behaviour->GetScriptInstanceID());
    EXPECT_EQ(klass, behaviour->GetClass());

    // An engine type adds the engine class of that name; a type without a class gives null quietly.
    EXPECT_NE(nullptr, MonoAddComponentWithType(*gameObject, TypeOf(EngineClass("Camera"))));
    // Opened after the successful adds, so the silence check covers the null type alone.
    LogCapture log;
    EXPECT_EQ(nullptr, MonoAddComponentWithType(*gameObject, nullptr));
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(CreationHelperTest, AddByTypeLogsTheRefusalWithTheGameObject)
{
    GameObject* gameObject = NewGameObject("Holder");
    // This first add has to succeed, or the second would not be a duplicate.
    ASSERT_NE(nullptr, MonoAddComponentWithType(*gameObject, TypeOf(EngineClass("Camera"))));
    LogCapture log;
    EXPECT_EQ(nullptr, MonoAddComponentWithType(*gameObject, TypeOf(EngineClass("Camera"))));
    EXPECT_TRUE(
        log.Contains("Can't add component 'Camera' to Holder because such a component is already added to "
                     "the game object!"))
        << log.Text();
}

TEST_F(CreationHelperTest, ScriptsCreateGameObjectsAndQueryTheirComponents)
{
    EXPECT_EQ("ok", CallDriver("CreateAndQuery"));
}
} // namespace
