// The script side of the component rules and of the object model's naming and removal checks.
#include "Runtime/Mono/ScriptComponentRules.h"
#include "tests/Mono/ObjectQueryTestSupport.h"
#include "tests/core/log/LogCapture.h"

using namespace query_test;
using Velto::Component;
using Velto::GameObject;

namespace
{
// Tests the rules that decide whether a script may be added to or removed from a game object, and
// the names that messages use for it. The fixture adds two helpers to the query fixture: one
// attempts an add that must fail and hands back its message, the other lists the class ids of the
// components in order. Tests build fresh game objects, but script assets are made by EnsureScript
// in the middle of some tests, so the order of steps there is part of what is checked.
class ScriptComponentRuleTest : public QueryTest
{
protected:
    // Checks that the add returned null and left the component count alone, then returns the
    // message for the caller to compare. The checks are EXPECTs because gtest's ASSERT macros
    // can't be used in a function that returns a value.
    std::string RefusalOf(GameObject& gameObject, const char* className)
    {
        core::string error;
        // Counted before the attempt, so a required component that was added ahead of a refused
        // script would show up too.
        const int before = gameObject.GetComponentCount();
        Component* added = AddComponent(gameObject, kClassIDMonoBehaviour, ScriptClass(className), &error);
        EXPECT_EQ(nullptr, added);
        EXPECT_EQ(before, gameObject.GetComponentCount());
        return error.c_str();
    }

    static std::vector<int> ClassesOf(GameObject& gameObject)
    {
        std::vector<int> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return classes;
    }
};

TEST_F(ScriptComponentRuleTest, SingleInstanceClassesSitOnceCountingDerivedScripts)
{
    GameObject* gameObject = NewGameObject("Holder");
    AddScript(*gameObject, "SingleBase");
    // The same class twice gives the short message. Below, where a derived class holds the place,
    // the message names both classes and adds a second line with the rule.
    EXPECT_EQ("Can't add 'SingleBase' to Holder because a 'SingleBase' is already added to the game object!",
              RefusalOf(*gameObject, "SingleBase"));

    GameObject* other = NewGameObject("Other");
    AddScript(*other, "SingleDerived");
    EXPECT_EQ("Can't add 'SingleBase' to Other because a 'SingleDerived' is already added to the game "
              "object!\nA GameObject can only contain one 'SingleBase' component",
              RefusalOf(*other, "SingleBase"));
    // Unmarked scripts may repeat.
    AddScript(*other, "QueryBase");
    AddScript(*other, "QueryBase");
}

TEST_F(ScriptComponentRuleTest, RequiredScriptsAndEngineClassesComeFirst)
{
    // A required script needs a script asset to be added; without one the requirement is dropped.
    GameObject* withoutAsset = NewGameObject();
    // The asset for LoneScript must not exist yet at this point. The add still succeeds, and the
    // object ends up with its Transform and this one script.
    AddScript(*withoutAsset, "NeedsLoneScript");
    EXPECT_EQ(std::vector<int>({kClassIDTransform, kClassIDMonoBehaviour}), ClassesOf(*withoutAsset));

    EnsureScript("LoneScript");
    GameObject* gameObject = NewGameObject();
    MonoBehaviour* needs = AddScript(*gameObject, "NeedsLoneScript");
    // Transform, LoneScript and NeedsLoneScript make three. The required script is at index 1 and
    // the one that asked for it at index 2, because requirements are added first.
    ASSERT_EQ(3, gameObject->GetComponentCount());
    MonoBehaviour* required = static_cast<MonoBehaviour*>(gameObject->GetComponentAtIndex(1));
    EXPECT_EQ(ScriptClass("LoneScript"), required->GetClass());
    EXPECT_EQ(needs, gameObject->GetComponentAtIndex(2));

    // A derived script already there satisfies the requirement.
    GameObject* satisfied = NewGameObject();
    AddScript(*satisfied, "LoneScriptVariant");
    AddScript(*satisfied, "NeedsLoneScript");
    // Transform, the variant and the dependent script. A count of four would mean that LoneScript
    // was added beside its variant.
    EXPECT_EQ(3, satisfied->GetComponentCount());

    GameObject* engine = NewGameObject();
    AddScript(*engine, "NeedsCamera");
    // An engine class needs no script asset, so the camera is added without an EnsureScript call.
    EXPECT_EQ(std::vector<int>({kClassIDTransform, kClassIDCamera, kClassIDMonoBehaviour}),
              ClassesOf(*engine));
}

TEST_F(ScriptComponentRuleTest, ScriptAssetsOfTheWrongKindAreRefused)
{
    GameObject* gameObject = NewGameObject();
    // Both assets exist and resolve to a class, so the refusals below come from the kind of class
    // and not from a missing script.
    MonoScript* abstractScript = EnsureScript("AbstractScript");
    abstractScript->SetName("AbstractScript");
    MonoScript* assetScript = EnsureScript("QueryAsset");
    assetScript->SetName("QueryAsset");
    EXPECT_EQ("Can't add script behaviour AbstractScript. The script class can't be abstract!",
              RefusalOf(*gameObject, "AbstractScript"));
    EXPECT_EQ("Can't add script behaviour QueryAsset. The script needs to derive from MonoBehaviour!",
              RefusalOf(*gameObject, "QueryAsset"));
}

TEST_F(ScriptComponentRuleTest, RemovalNamesTheScriptThatNeedsTheComponent)
{
    GameObject* gameObject = NewGameObject("Rig");
    AddScript(*gameObject, "NeedsCamera");
    Component* camera = gameObject->FindComponentOfExactClass(kClassIDCamera);
    ASSERT_NE(nullptr, camera);
    core::string error;
    // This call just asks and fills in the reason; nothing is destroyed by it.
    EXPECT_FALSE(CanRemoveComponent(*camera, error));
    EXPECT_STREQ("Can't remove Camera because NeedsCamera (Script) depends on it", error.c_str());

    // The capture has to be in place before the destroy call, which reports the same refusal to
    // the log and leaves the camera on its object.
    LogCapture log;
    DestroyObjectChecked(camera);
    EXPECT_EQ(camera, gameObject->FindComponentOfExactClass(kClassIDCamera));
    EXPECT_TRUE(log.Contains("Can't remove Camera because NeedsCamera (Script) depends on it"));
}

TEST_F(ScriptComponentRuleTest, BehavioursAreNamedByTheirScriptClass)
{
    GameObject* gameObject = NewGameObject("Hero");
    MonoBehaviour* behaviour = AddScript(*gameObject, "QueryDerived");
    // The type name is the bare class with a (Script) suffix. The text for scripts is the game
    // object's name followed by the full managed name, namespace included.
    EXPECT_STREQ("QueryDerived (Script)", GetComponentTypeName(behaviour).c_str());
    EXPECT_STREQ("Hero (QueryScripts.QueryDerived)", FormatObjectForScript(behaviour).c_str());
    EXPECT_STREQ("Hero (VeltoEngine.Transform)", FormatObjectForScript(gameObject->GetTransform()).c_str());
}

TEST_F(ScriptComponentRuleTest, AddByNameFindsScriptAssets)
{
    GameObject* gameObject = NewGameObject();
    core::string error;
    // With no script asset for the class, the name finds nothing. This has to run before
    // EnsureScript, which makes the same call succeed.
    EXPECT_EQ(nullptr, AddComponentByName(*gameObject, "SingleDerived", &error));
    EnsureScript("SingleDerived");
    MonoBehaviour* behaviour =
        DynamicObjectCast<MonoBehaviour>(AddComponentByName(*gameObject, "SingleDerived", &error));
    ASSERT_NE(nullptr, behaviour) << error.c_str();
    // Comparing instance ids shows that the behaviour is tied to the asset itself and not merely
    // to a class of the same name.
    EXPECT_EQ(FindScriptForClass(ScriptClass("SingleDerived"))->GetInstanceID(),
              behaviour->GetScriptInstanceID());
}
} // namespace
