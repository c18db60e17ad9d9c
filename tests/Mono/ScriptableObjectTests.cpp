// Scriptable objects: made by type, by script name and with new; the refusals of the by-name form.
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptableObject.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/Mono/ObjectQueryTestSupport.h"
#include "tests/core/log/LogCapture.h"

using namespace query_test;

namespace
{
class ScriptableObjectTest : public QueryTest
{
protected:
    // The counters are static fields of a script class that stays loaded between tests. Without
    // the reset, the exact counts expected below would depend on which tests ran earlier.
    void SetUp() override
    {
        QueryTest::SetUp();
        SetStaticCount("awakeCount", 0);
        SetStaticCount("enableCount", 0);
    }

    static int StaticCount(const char* name)
    {
        int value = 0;
        MonoClass* klass = ScriptClass("QueryAsset");
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass),
                                    mono_class_get_field_from_name(klass, name), &value);
        return value;
    }

    static void SetStaticCount(const char* name, int value)
    {
        MonoClass* klass = ScriptClass("QueryAsset");
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass),
                                    mono_class_get_field_from_name(klass, name), &value);
    }

    // The native behaviour behind a managed scriptable object, tracked for clean-up.
    MonoBehaviour* NativeOf(MonoObject* instance)
    {
        // The cast gives null when the native object is not a MonoBehaviour. Tracking happens
        // here, ahead of the caller's assertions, so a failing test still has its object cleaned
        // up.
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(ScriptingObjectToObject(instance));
        Track(behaviour);
        return behaviour;
    }
};

TEST_F(ScriptableObjectTest, ByTypeAndByNameMakeAnAwakeBehaviourWithoutGameObject)
{
    MonoBehaviour* byType = NativeOf(CreateScriptableObjectFromType(TypeOf(ScriptClass("QueryAsset"))));
    ASSERT_NE(nullptr, byType);
    EXPECT_EQ(nullptr, byType->GetGameObject());
    EXPECT_EQ(int(kScriptKindScriptableObject), byType->GetScriptKind());
    // Both callbacks have run by the time the create call returns; no frame has to pass.
    EXPECT_EQ(1, StaticCount("awakeCount"));
    EXPECT_EQ(1, StaticCount("enableCount"));

    // Creation by name needs a script known under that name, whereas the creation by type above
    // went without one.
    EnsureScript("QueryAsset");
    // The capture starts after the first creation, so the warning check below covers the by-name
    // form alone.
    LogCapture log;
    MonoBehaviour* byName = NativeOf(CreateScriptableObjectByName("QueryAsset"));
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(ScriptClass("QueryAsset"), byName->GetClass());
    EXPECT_EQ(2, StaticCount("awakeCount"));
    // The managed constructor found the instance already bound: no warning.
    EXPECT_FALSE(log.Contains("must be instantiated"));
}

TEST_F(ScriptableObjectTest, ByNameRefusesUnknownNamesAndBehaviourScripts)
{
    // With its script present, QueryBase gets past the name lookup and is refused for its base
    // class. NoSuchScript fails one stage earlier.
    EnsureScript("QueryBase");
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"NoSuchScript",
         "Instance of NoSuchScript couldn't be created because there is no script with that name."},
        {"QueryBase", "Instance of QueryBase couldn't be created. The the script class needs to derive from "
                      "ScriptableObject."},
    };
    for (const Case& item : cases)
    {
        // A new capture for each case keeps the text of one refusal from satisfying the check for
        // the next.
        LogCapture log;
        EXPECT_EQ(nullptr, CreateScriptableObjectByName(item.name)) << item.name;
        EXPECT_TRUE(log.Contains(item.text)) << log.Text();
    }
}

TEST_F(ScriptableObjectTest, NewInScriptWarnsAndStillMakesAWorkingObject)
{
    EnsureScript("QueryAsset");
    LogCapture log;
    EXPECT_EQ("ok", CallDriver("ScriptableObjects"));
    // The warning does not stop the creation: the driver script still reports "ok".
    EXPECT_TRUE(
        log.Contains("QueryScripts.QueryAsset must be instantiated using the ScriptableObject.CreateInstance "
                     "method instead of new QueryAsset."))
        << log.Text();
    // SetUp zeroed the counter, so these three awakes all stem from the driver call.
    EXPECT_EQ(3, StaticCount("awakeCount"));
}

TEST_F(ScriptableObjectTest, ScriptableObjectMapsToTheBehaviourClassID)
{
    // The engine's base class and a script class derived from it give the same ID, in line with
    // the MonoBehaviour that stands behind a scriptable object natively.
    EXPECT_EQ(int(kClassIDMonoBehaviour), ScriptingClassToNativeClassID(EngineClass("ScriptableObject")));
    EXPECT_EQ(int(kClassIDMonoBehaviour), ScriptingClassToNativeClassID(ScriptClass("QueryAsset")));
}
} // namespace
