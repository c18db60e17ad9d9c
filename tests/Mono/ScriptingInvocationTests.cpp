// Script invocation: argument blocks, the checks, static calls by name and the Invoke family.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
MonoClass* FixtureClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("BindingFixtures", name);
}

// Looks the method up with no search flags, so static and instance methods are both accepted.
ScriptingMethod* FixtureMethod(const char* className, const char* methodName)
{
    return mono_test::GetLoadedMonoManager().GetMethodRegistry().GetMethod(FixtureClass(className),
                                                                           methodName, 0);
}

int StaticInt(const char* className, const char* fieldName)
{
    MonoClass* klass = FixtureClass(className);
    int value = 0;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass),
                                mono_class_get_field_from_name(klass, fieldName), &value);
    return value;
}

// A script behaviour stand-in: a native object bound to a BindingFixtures.Invoker instance.
struct InvokerFixture
{
    InvokerFixture()
    {
        // The manager is shared by the process: the first fixture creates it, and later ones find
        // the slot filled.
        if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
            SetGameManagerByIndex(kDelayedCallManagerSlot,
                                  CreateGameManagerFromCode(kClassIDDelayedCallManager));
        // Any native object with an instance ID would serve here, because queued calls refer to
        // their target by that ID. The text itself plays no part.
        native = static_cast<TextAsset*>(Object::CreateByClassID(kClassIDTextAsset));
        instance = ScriptingObjectNew(FixtureClass("Invoker"));
        // The binding is what leads from the native target of a queued call to the script
        // instance. The last test cuts it and the call comes to nothing.
        BindScriptingWrapper(instance, native);
    }
    ~InvokerFixture() { DestroyObjectByInstanceID(native->GetInstanceID()); }

    // The first argument is added even when null, so the script method receives a null reference.
    // Pending and Cancel use this to mean any name. The rate is passed only on request, because 0
    // is itself a meaningful value.
    MonoObject* Call(const char* method, MonoObject* first = nullptr, float rate = 0.0F,
                     bool passRate = false)
    {
        ScriptingInvocation invocation(FixtureClass("Invoker"), method);
        invocation.object = instance;
        invocation.arguments.AddObject(first);
        if (passRate)
            invocation.arguments.AddFloat(rate);
        return invocation.Invoke();
    }
    MonoObject* Name(const char* text) { return reinterpret_cast<MonoObject*>(ScriptingStringNew(text)); }
    bool Pending(const char* name) { return IsBoxedBoolTrue(Call("Pending", name ? Name(name) : nullptr)); }
    int Calls()
    {
        int value = 0;
        mono_field_get_value(instance, mono_class_get_field_from_name(FixtureClass("Invoker"), "calls"),
                             &value);
        return value;
    }

    TextAsset* native;
    MonoObject* instance;
};
} // namespace

TEST(ScriptingInvocationTest, ArgumentsKeepKindsAndScalarWordsAreAddressed)
{
    mono_test::GetLoadedMonoManager();
    ScriptingArguments arguments;
    arguments.AddBoolean(true);
    arguments.AddInt(-7);
    arguments.AddFloat(2.5F);
    // A null C string is stored as an empty managed string, which the length check of 0 at the end
    // confirms.
    arguments.AddString(nullptr);
    ASSERT_EQ(arguments.count, 4);
    EXPECT_EQ(arguments.kinds[0], ScriptingArguments::kArgumentBoolean);
    EXPECT_EQ(arguments.kinds[3], ScriptingArguments::kArgumentString);
    // Scalars are passed as addresses of words inside the argument block, so a copied block has to
    // point into its own words. References such as the string are passed directly, without that
    // extra step.
    ScriptingArguments copy = arguments;
    void** in = copy.InArgs();
    // A boolean fills a whole 32-bit word, so true reads back as 1.
    EXPECT_EQ(*static_cast<int32_t*>(in[0]), 1);
    EXPECT_EQ(*static_cast<int32_t*>(in[1]), -7);
    EXPECT_EQ(*static_cast<float*>(in[2]), 2.5F);
    EXPECT_EQ(in[2], &copy.values[2]); // the copy's own word, not the original's
    EXPECT_EQ(ScriptingStringLength(static_cast<MonoString*>(in[3])), 0);
}

TEST(ScriptingInvocationTest, ChecksRefuseWrongTargetsWithTheirMessages)
{
    mono_test::GetLoadedMonoManager();
    LogListenerCapture log;
    ScriptingInvocationNoArgs none;
    // A default-constructed invocation has no method, and that is refused before anything is
    // called.
    EXPECT_FALSE(none.Check());
    EXPECT_TRUE(log.Contains("Failed to call function because it was null"));

    ScriptingInvocationNoArgs instance(FixtureMethod("Calls", "InstanceMethod"));
    // A failed check makes InvokeChecked return null without running the method. A null result
    // alone does not prove a refusal, so the log is examined too.
    EXPECT_EQ(instance.InvokeChecked(), nullptr);
    EXPECT_TRUE(
        log.Contains("Failed to call instance function InstanceMethod because the no object was provided"));

    ScriptingInvocationNoArgs staticWithObject(FixtureMethod("Calls", "Empty"));
    staticWithObject.object = ScriptingObjectNew(FixtureClass("Calls"));
    EXPECT_FALSE(staticWithObject.Check());
    EXPECT_TRUE(log.Contains("Failed to call static function Empty because an object was provided"));

    // TakeOne has one parameter: no arguments fail the check and one passes. The same invocation
    // can be checked again after its arguments change.
    ScriptingInvocation wrongCount(FixtureMethod("Calls", "TakeOne"));
    EXPECT_FALSE(wrongCount.Check());
    wrongCount.arguments.AddInt(1);
    EXPECT_TRUE(wrongCount.Check());
}

TEST(ScriptingInvocationTest, ExtraArgumentsAreDroppedAndBoolResultsRead)
{
    mono_test::GetLoadedMonoManager();
    ScriptingInvocation invocation(FixtureClass("Calls"), "TakeOne");
    invocation.arguments.AddInt(41);
    invocation.arguments.AddInt(99);
    // The count is cut to the method's single parameter from the end, so 41 stays and 99 is
    // dropped.
    invocation.AdjustArgumentCount();
    EXPECT_EQ(invocation.arguments.count, 1);
    // The static counter keeps its value between tests, so only the difference is compared: from
    // 3, say, it must go to 4.
    const int before = StaticInt("Calls", "s_Count");
    invocation.InvokeChecked();
    EXPECT_EQ(StaticInt("Calls", "s_Count"), before + 1);
    EXPECT_EQ(StaticInt("Calls", "s_LastArgument"), 41);

    ScriptingInvocationNoArgs boolCall(FixtureMethod("Calls", "ReturnTrue"));
    EXPECT_TRUE(boolCall.InvokeBool(nullptr));
}

TEST(ScriptingInvocationTest, RaisedExceptionIsKeptLoggedAndNeverEscapes)
{
    mono_test::GetLoadedMonoManager();
    LogListenerCapture log;
    ScriptingInvocationNoArgs invocation(FixtureMethod("Calls", "Throw"));
    MonoException* exception = nullptr;
    // The exception is reported through the out parameter, the invocation's own member and the
    // log, while the call itself returns null.
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(invocation.exception, exception);
    EXPECT_TRUE(log.Contains("ScriptedTraceException: scripted failure"));
    // The method throws again here, and InvokeBool turns the missing result into false.
    EXPECT_FALSE(invocation.InvokeBool(nullptr));
}

TEST(ScriptingInvocationTest, StaticCallsByNameReportMissingMethods)
{
    mono_test::GetLoadedMonoManager();
    LogListenerCapture log;
    // The by-name form reports one shared message for a missing class or method. The next call
    // starts from a known class, so its message can name the method as the missing part.
    EXPECT_EQ(CallStaticMethodByName("NoSuchClass", "Run", nullptr), nullptr);
    EXPECT_TRUE(
        log.Contains("Couldn't call method Run because the class NoSuchClass or method couldn't be found."));
    EXPECT_EQ(CallStaticMethod(FixtureClass("Calls"), "Missing", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method Missing in class Calls because it wasn't found."));
    MonoObject* result = CallStaticMethod(FixtureClass("Calls"), "ReturnTrue", nullptr);
    EXPECT_TRUE(IsBoxedBoolTrue(result));
}

TEST(ScriptingInvocationTest, InvokeRepeatingRejectsTinyRatesWithTheEngineException)
{
    InvokerFixture fixture;
    struct Case
    {
        float rate;
        const char* message;
        bool repeats;
    };
    // The limit spares exactly 0, which means a single call. 0.000005 lies between 0 and 0.00001
    // and is rejected, as is -1; 0.00002 is above the limit and repeats.
    const Case cases[] = {
        {0.000005F, "Invoke repeat rate has to be larger than 0.00001F)", false},
        {-1.0F, "Invoke repeat rate has to be larger than 0.00001F)", false},
        {0.0F, "", false},
        {0.00002F, "", true},
    };
    for (const Case& c : cases)
    {
        MonoObject* message = fixture.Call("TryRepeat", fixture.Name("Tick"), c.rate, true);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(message)), c.message) << c.rate;
        // An empty message means that the script call raised nothing, and only then may a pending
        // entry exist.
        const bool scheduled = c.message[0] == '\0';
        EXPECT_EQ(fixture.Pending("Tick"), scheduled) << c.rate;
        bool repeats = false;
        // A rejected rate leaves no entry for this target, so repeats keeps its false.
        for (const DelayedCall& call : GetDelayedCallManager().GetCallQueue())
            if (call.target == fixture.native->GetInstanceID())
                repeats = call.repeat;
        EXPECT_EQ(repeats, c.repeats) << c.rate;
        // Without this, an entry left by one case would still be pending in the next and falsify
        // its checks.
        fixture.Call("Cancel", nullptr);
    }
}

TEST(ScriptingInvocationTest, CancelByNameKeepsOtherNamesAndDueInvokesCallTheScript)
{
    InvokerFixture fixture;
    fixture.Call("Schedule", fixture.Name("Tick"), 0.0F, true);
    fixture.Call("Schedule", fixture.Name("Tock"), 0.0F, true);
    EXPECT_TRUE(fixture.Pending("Tick"));
    fixture.Call("Cancel", fixture.Name("Tick"));
    EXPECT_FALSE(fixture.Pending("Tick"));
    EXPECT_TRUE(fixture.Pending("Tock"));
    // A null name asks whether anything is pending, and Tock still is.
    EXPECT_TRUE(fixture.Pending(nullptr));

    GetDelayedCallManager().Update(kRunDynamicFrameRate);
    // The cancelled Tick adds nothing, so the 100 comes from Tock alone. Having run once, Tock
    // also leaves the queue.
    EXPECT_EQ(fixture.Calls(), 100);
    EXPECT_FALSE(fixture.Pending(nullptr));

    fixture.Call("Schedule", fixture.Name("Tick"), 0.0F, true);
    // Cancelling with a null name removes the pending calls whatever they are called.
    fixture.Call("Cancel", nullptr);
    EXPECT_FALSE(fixture.Pending(nullptr));
}

TEST(ScriptingInvocationTest, DueInvokeWithoutManagedInstanceDoesNothing)
{
    InvokerFixture fixture;
    fixture.Call("Schedule", fixture.Name("Tick"), 0.0F, true);
    // Only the native side forgets the script object. The queue still holds the target's ID, so
    // the call comes due, finds no instance and does nothing. The fixture keeps its own pointer,
    // through which the count of 0 is read.
    fixture.native->SetCachedScriptingObject(nullptr);
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
    EXPECT_EQ(fixture.Calls(), 0);
}
