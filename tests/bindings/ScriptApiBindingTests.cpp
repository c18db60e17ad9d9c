// The bodies seen from script code: objects and handles, components and tags, transforms,
// behaviours' invokes and coroutines, time, random numbers, preferences, the log and the console,
// and asynchronous operations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/threads.h>

#include "Host/app/UserDefaults.h"
#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/serialize/AsyncOperation.h"
#include "bindings/BindingRegistration.h"
#include "bindings/ScriptValueBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"
#include "tests/support/TempRoot.h"

namespace
{
using bindings_test::BindingSceneTest;
using bindings_test::CallProbe;

// Calls probe methods written in script code and compares the string they return, its fields
// joined by '|', so that values, nulls and exceptions of the managed side are checked as text.
// Where an effect shows elsewhere, the tests also look at the captured log, a saved file, a retain
// count or the native function behind a binding. Probes without an instance go through CallProbe;
// those that need a component go through CallOn, on a MonoBehaviour that AddProbe put on a game
// object. RunPasses stands between two calls where delayed work has to happen.
const char kDetached[] = "VeltoEngine.VeltoException:The component is not attached to any game object!";

TEST_F(BindingSceneTest, ObjectNamesIdentityAndDestroyedHandles)
{
    EXPECT_EQ(CallProbe("NamesAndIdentity"), "A (VeltoEngine.GameObject)|null|True|New Game Object");
    // After destruction: equal to null, the old id kept, two destroyed handles equal, Equals of a
    // string false while alive and true once gone, the destroyed name an empty-message
    // NullReferenceException, the null reference one from the call itself.
    EXPECT_EQ(CallProbe("DestroyedHandles"),
              "True|True|True|False|True|System.NullReferenceException:|System.NullReferenceException");
    // The copy bears the source's name with "(Clone)" appended, so C gives C(Clone).
    EXPECT_EQ(CallProbe("Instantiation"), "System.ArgumentException|System.NullReferenceException:|C(Clone)");
    EXPECT_EQ(CallProbe("InstantiatedCrossReferences"), "True|True|True");
}

TEST_F(BindingSceneTest, FindObjectOfTypeOfARejectedTypeIsNull)
{
    mono_test::MonoLogCapture log;
    // A type that the search rejects gives null to the script and one logged error, not an
    // exception.
    EXPECT_EQ(CallProbe("FindObjectOfRejectedType"), "True");
    EXPECT_EQ(log.CountLog(kLogTypeError, "FindAllObjectsOfType"), 1);
}

TEST_F(BindingSceneTest, DetachedComponentAnswersOnlyGameObjectAndActive)
{
    // Creating the transform by class ID, with no game object around it, is what makes it
    // detached.
    Object* transform = Object::CreateByClassID(kClassIDTransform);
    ASSERT_NE(transform, nullptr);
    MonoObject* wrapper = GetOrCreateScriptingWrapper(transform);
    ASSERT_NE(wrapper, nullptr);
    // A std::string, because two character arrays cannot be joined with +.
    const std::string detached = kDetached;
    // The first two fields are the answers that still work; the nine that follow must all be the
    // same exception.
    EXPECT_EQ(CallProbe("DetachedComponent", wrapper),
              "False|True|" + detached + "|" + detached + "|" + detached + "|" + detached + "|" + detached +
                  "|" + detached + "|" + detached + "|" + detached + "|" + detached);
    // No game object owns this transform, so the test destroys it itself.
    DestroyObjectChecked(transform);
}

// These tests start no graphics device: a texture made from a script raises instead of reaching
// for one.
TEST_F(BindingSceneTest, TexturesMadeBeforeTheGraphicsDeviceRaise)
{
    // A precondition, not a result: with a device running, the textures could be created and the
    // messages below would not appear.
    ASSERT_FALSE(GfxDeviceExists());
    const std::string text = bindings_test::Invoke(bindings_test::ProbeClass("TextureProbes"), nullptr,
                                                   "TexturesBeforeTheDevice", nullptr, 0);
    EXPECT_EQ(text, "VeltoException:Failed to create Texture2D: there is no graphics device yet.|"
                    "VeltoException:Failed to create Cubemap: there is no graphics device yet.|"
                    "VeltoException:Failed to create Texture3D: there is no graphics device yet.|0");
}

TEST_F(BindingSceneTest, TagsRaiseForUndefinedNamesAndSearchesAnswerEmptyArrays)
{
    EXPECT_EQ(CallProbe("Tags"), "VeltoEngine.VeltoException:Tag: Nope is not defined!|"
                                 "VeltoEngine.VeltoException:Tag: nope is not defined!|"
                                 "System.ArgumentException:Type cannot be null.|0|Untagged|True|True");
    // The raised message is cut to its 5120-byte buffer, not overrun.
    const std::string longTag = CallProbe("LongTag");
    const std::string prefix = "VeltoEngine.VeltoException:";
    // The probe answers the length of the text and its beginning. The 5120-byte buffer leaves 5119
    // characters beside the terminator, and the 27-character type prefix is added outside it: 27 +
    // 5119 = 5146.
    EXPECT_EQ(longTag, std::to_string(prefix.size() + 5119) + "|" + (prefix + "Tag: xxxxxxxx"));
}

TEST_F(BindingSceneTest, TransformRotationsChildrenAndSiblingOrder)
{
    EXPECT_EQ(CallProbe("Rotations"), "(0,0,0,1)|(0,0,0,1)");
    // A child index out of bounds raises and does not answer null. The last field is three
    // positions written one after another with no separator.
    EXPECT_EQ(CallProbe("Children"),
              "VeltoEngine.VeltoException:Transform child out of bounds|"
              "VeltoEngine.VeltoException:Transform child out of bounds|c1c2c0|0|True|True|"
              "(1.00,2.00,3.00)(2.00,2.00,3.00)(3.00,2.00,3.00)");
}

TEST_F(BindingSceneTest, InvokeChecksTheRateAndRunsOnlyInALaterPass)
{
    Velto::GameObject* owner = NewGameObject("Owner");
    MonoBehaviour* probe = AddProbe(*owner);
    ASSERT_NE(probe, nullptr);
    const std::string rate = "VeltoEngine.VeltoException:Invoke repeat rate has to be larger than 0.00001F)";
    // Both rates raise, and the two False answers show that a refused call leaves nothing
    // scheduled.
    EXPECT_EQ(CallOn(*probe, "BadRepeatRates"), rate + "|" + rate + "|False|False");
    // Right after scheduling, the method has run 0 times and is still pending. After the passes
    // below it has run once and is pending no more: "1|False".
    EXPECT_EQ(CallOn(*probe, "InvokeNow"), "0|True");
    RunPasses();
    EXPECT_EQ(CallOn(*probe, "AfterFrames"), "1|False");
}

TEST_F(BindingSceneTest, CoroutinesOnAnInactiveObjectAreRefusedWithTheirMessages)
{
    Velto::GameObject* owner = NewGameObject("Sleeper");
    MonoBehaviour* probe = AddProbe(*owner);
    ASSERT_NE(probe, nullptr);
    // Deactivated only once the probe is attached and its instance exists, so that the refusal
    // comes from the inactive object and from nothing else.
    owner->SetActive(false);
    mono_test::MonoLogCapture log;
    // Neither start raises: the script gets its two True answers and the reasons are in the log.
    // One message names the routine and the other has no name to give; neither text contains the
    // other, so the counts cannot mix.
    EXPECT_EQ(CallOn(*probe, "StartWhileInactive"), "True|True");
    EXPECT_EQ(
        log.CountLog(kLogTypeError,
                     "Coroutine couldn't be started because the the game object 'Sleeper' is inactive!"),
        1);
    EXPECT_EQ(
        log.CountLog(
            kLogTypeError,
            "Coroutine 'Routine' couldn't be started because the the game object 'Sleeper' is inactive!"),
        1);
}

TEST_F(BindingSceneTest, BoolArgumentsCountAnyNonZeroAndResultsAreZeroOrOne)
{
    Velto::GameObject* owner = NewGameObject("Flags");
    MonoBehaviour* probe = AddProbe(*owner);
    ASSERT_NE(probe, nullptr);
    MonoObject* instance = probe->GetCachedScriptingObject();
    MonoClass* behaviour = GetCommonScriptingHandles().monoBehaviour;
    // The enabled property belongs to Behaviour, the parent of MonoBehaviour, while useGUILayout
    // is MonoBehaviour's own; the table names below show the same split.
    MonoClass* base = mono_class_get_parent(behaviour);
    MonoMethod* setEnabled = mono_class_get_method_from_name(base, "set_enabled", 1);
    MonoMethod* setLayout = mono_class_get_method_from_name(behaviour, "set_useGUILayout", 1);
    ASSERT_NE(setEnabled, nullptr);
    ASSERT_NE(setLayout, nullptr);

    int count = 0;
    // The getters are taken from the binding table and called natively, so that the test sees the
    // raw byte they return. Read through managed code, a 2 could pass for a plain true.
    const InternalCallEntry* table = GetInternalCallTable(count);
    typedef MonoBoolean (*BoolGetter)(MonoObject*);
    BoolGetter getEnabled = nullptr;
    BoolGetter getLayout = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // The table holds the body as a const void pointer, so the const has to be cast away
        // before the cast to a function pointer.
        if (std::strcmp(table[i].scriptName, "VeltoEngine.Behaviour::get_enabled") == 0)
            getEnabled = reinterpret_cast<BoolGetter>(const_cast<void*>(table[i].body));
        if (std::strcmp(table[i].scriptName, "VeltoEngine.MonoBehaviour::get_useGUILayout") == 0)
            getLayout = reinterpret_cast<BoolGetter>(const_cast<void*>(table[i].body));
    }
    // A name missing from the table leaves the pointer null; stopping here avoids a call through
    // it.
    ASSERT_NE(getEnabled, nullptr);
    ASSERT_NE(getLayout, nullptr);

    // 2 and 255 are the telling cases: a one-bit field that took 2 unconverted would keep its low
    // bit and read 0.
    for (MonoBoolean raw : {MonoBoolean(0), MonoBoolean(1), MonoBoolean(2), MonoBoolean(255)})
    {
        // For a value type the argument slot holds the address of the value.
        void* arguments[] = {&raw};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(setEnabled, instance, arguments, &exception);
        ASSERT_EQ(exception, nullptr);
        mono_runtime_invoke(setLayout, instance, arguments, &exception);
        ASSERT_EQ(exception, nullptr);
        // Compared with exactly 1, not merely with non-zero. The cast to int makes a failure print
        // the byte as a number.
        EXPECT_EQ(getEnabled(instance), raw != 0 ? 1 : 0) << int(raw);
        EXPECT_EQ(getLayout(instance), raw != 0 ? 1 : 0) << int(raw);
    }
}

TEST_F(BindingSceneTest, TimeRefusesScalesOutOfRangeAndClampsTheFixedStep)
{
    mono_test::MonoLogCapture log;
    // Two scales out of range are refused with one error each and leave the scale at 1, while the
    // limit 100 is accepted. The fixed step is clamped instead of refused.
    EXPECT_EQ(CallProbe("TimeSettings"), "1|1|100|10|True|10|0.0001|0.02");
    EXPECT_EQ(log.CountLog(kLogTypeError, "Time.timeScale is out of range. Needs to be between 0 and 100."),
              2);
}

TEST_F(BindingSceneTest, RandomFollowsTheSeededSequence)
{
    // Given the same seed as the script, so that it yields the values the script should draw.
    bindings_test::ReferenceRandom reference(42);
    // Seed 42 reads back; equal bounds draw nothing; then ten values; the seed word has moved.
    std::string expected = "42|5|42";
    for (int i = 0; i < 10; ++i)
    {
        char text[64];
        // Nine significant digits are enough to bring any float back unchanged.
        std::snprintf(text, sizeof(text), "%.9g", double(reference.Value()));
        float parsed = 0.0F;
        std::sscanf(text, "%g", &parsed);
        expected += "|";
        expected += text;
    }
    expected += "|True";
    // The managed round-trip format may print fewer digits: compare as floats.
    const std::string actual = CallProbe("RandomSequence");
    std::istringstream actualParts(actual), expectedParts(expected);
    std::string a, e;
    int index = 0;
    // Walks both strings field by field. Fields 0 to 2 (seed, equal bounds, seed) and the final
    // True are compared as text; fields 3 to 12 are the ten values and are compared as floats, so
    // field 3 is reported as value 0.
    while (std::getline(expectedParts, e, '|'))
    {
        ASSERT_TRUE(std::getline(actualParts, a, '|')) << actual;
        if (index >= 3 && index < 13)
            EXPECT_EQ(std::stof(a), std::stof(e)) << "value " << index - 3 << " of " << actual;
        else
            EXPECT_EQ(a, e) << actual;
        ++index;
    }
    EXPECT_EQ(CallProbe("RandomShapes"), "True|True|True");
}

TEST_F(BindingSceneTest, PreferencesMapKeysAndSaveToThePlist)
{
    // mkdtemp writes the directory's real name over the X characters, so it needs a buffer it may
    // change and not a literal.
    test_support::TempName folder("velto-bindings-prefs-XXXXXX");
    ASSERT_NE(mkdtemp(folder), nullptr);
    // Has to precede the probe, so that its preferences are saved under the temporary folder and
    // not among the user's own.
    ASSERT_TRUE(SetStandardUserDefaultsLocation(folder, "com.velto.bindingstest"));
    EXPECT_EQ(CallProbe("Preferences"), "3|default|True");
    const std::string plist = std::string(folder) + "/Library/Preferences/com.velto.bindingstest.plist";
    std::ifstream file(plist, std::ios::binary);
    ASSERT_TRUE(file.good()) << plist;
    // Read as raw bytes: a plist may be binary, and a plain ASCII key can be found in either form.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The character '@' is replaced on the way to the file: "a_b" must be there and "a@b" must
    // not.
    EXPECT_NE(bytes.find("a_b"), std::string::npos);
    EXPECT_EQ(bytes.find("a@b"), std::string::npos);
    // Moves the defaults away from the folder before it is deleted, so that a later save does not
    // go there.
    SetStandardUserDefaultsLocation("", "com.velto.bindingstest");
    RemovePath(core::string(folder));
}

TEST_F(BindingSceneTest, ConsoleWritesPassThroughAndDebugLogsItsLevels)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallProbe("ConsoleAndLog"), "System.NullReferenceException");
    // Text from separate writes must come out joined, as "ab"; "a" followed by a line break would
    // mean that a write had been given a line of its own.
    EXPECT_NE(log.console().find("ab"), std::string::npos) << log.console();
    EXPECT_EQ(log.console().find("a\n"), std::string::npos) << log.console();
    // Logging a null reference gives the text "Null".
    EXPECT_EQ(log.CountLog(kLogTypeLog, "Null"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Opening Console File is not supported on this platform."), 1);
}

TEST_F(BindingSceneTest, ListenerListsRunEveryListenerAndLogTheOneThatThrows)
{
    mono_test::MonoLogCapture log;
    const std::string seen =
        bindings_test::Invoke(bindings_test::ProbeClass("ListenerProbes"), nullptr, "InvokeList", nullptr, 0);
    // The second listener throws, yet the third still runs, with the same argument and in order.
    // The failure is logged as two entries: the event's own message and the listener's.
    EXPECT_EQ(seen, "first:x third:x");
    EXPECT_EQ(log.CountLog(kLogTypeException, "Error Invoking VeltoEvent"), 1) << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeException, "listener x"), 1) << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeException, "listener y"), 0);
}

// The value objects' finalizers on another thread only queue their native values; the main thread
// frees them. On the main thread a finalizer frees at once.
TEST_F(BindingSceneTest, ValueObjectFinalizersOffTheMainThreadQueueTheirNativeValues)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    // Emptied first, so that the counts below start at 0.
    ReleaseQueuedScriptValues();
    std::vector<MonoObject*> objects;
    std::vector<uint32_t> pins;
    for (const char* name : {"GUIStyle", "RectOffset", "Gradient", "AnimationCurve"})
    {
        MonoClass* klass = manager.GetEngineClass(name, true);
        ASSERT_NE(klass, nullptr) << name;
        MonoObject* object = mono_object_new(mono_domain_get(), klass);
        // mono_object_new merely allocates. The constructor that runs here is what creates the
        // native value, so m_Ptr is read after it.
        mono_runtime_object_init(object);
        MonoClassField* field = mono_class_get_field_from_name(klass, "m_Ptr");
        ASSERT_NE(field, nullptr) << name;
        void* native = nullptr;
        mono_field_get_value(object, field, &native);
        // With a null pointer the finalizer would have nothing to release and the counts below
        // would prove nothing.
        ASSERT_NE(native, nullptr) << name;
        objects.push_back(object);
        // The collector does not scan the vector's storage. Without a handle an object could be
        // collected early, and its own finalizer would then disturb the counts.
        pins.push_back(mono_gchandle_new(object, 1));
    }
    // Calls Finalize as an ordinary method, so that the test and not the collector decides which
    // thread it runs on.
    auto finalize = [&](MonoObject* object)
    {
        MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(object), "Finalize", 0);
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, object, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
    };
    std::thread other(
        [&]
        {
            // A native thread must be attached to the runtime before it runs managed code, and it
            // detaches again before it ends.
            mono_thread_attach(mono_get_root_domain());
            // Stops one short of the end: of the four objects, three are finalized here and the
            // last is left for the main thread.
            for (size_t i = 0; i + 1 < objects.size(); ++i)
                finalize(objects[i]);
            mono_thread_detach(mono_thread_current());
        });
    // Joined before the count is read, so that all three releases are already queued.
    other.join();
    EXPECT_EQ(GetQueuedScriptValueReleaseCount(), 3);
    // The last one on the main thread: freed at once, nothing queued.
    finalize(objects.back());
    EXPECT_EQ(GetQueuedScriptValueReleaseCount(), 3);
    // A second finalize finds the field cleared and frees nothing twice.
    finalize(objects.front());
    EXPECT_EQ(GetQueuedScriptValueReleaseCount(), 3);
    // The main thread's drain runs in the frame's delayed-call pass.
    RunPasses();
    EXPECT_EQ(GetQueuedScriptValueReleaseCount(), 0);
    // The handles go last. From here on the collector may finalize the objects again, which does
    // no harm because their pointers are already cleared.
    for (uint32_t pin : pins)
        mono_gchandle_free(pin);
}

// An operation that is half done and does not finish. SetPriority stores what it gets without a
// check, so the handling of a negative value has to come from the binding.
class FixedOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.5F; }
    int GetPriority() const override { return priority; }
    void SetPriority(int value) override { priority = value; }
    // Starts at 3, so the 0 that the probe answers cannot be the old value left in place.
    int priority = 3;
};

TEST_F(BindingSceneTest, OperationPriorityRefusesNegativesAndScriptMadeOperationsEndQuietly)
{
    FixedOperation* operation = new FixedOperation();
    MonoClass* klass = GetCommonScriptingHandles().asyncOperation;
    MonoObject* managed = ScriptingObjectNew(klass);
    // Converted to the base type before it is stored, because the field keeps a bare address with
    // no type. The field setter takes the address of the value, hence the separate variable.
    AsyncOperation* pointer = operation;
    mono_field_set_value(managed, mono_class_get_field_from_name(klass, "m_Ptr"), &pointer);
    {
        mono_test::MonoLogCapture log;
        EXPECT_EQ(CallProbe("Operation", managed), "0");
        EXPECT_EQ(log.CountLog(kLogTypeError, "Priority can't be set to negative value"), 1);
    }
    // What the finalizer does: the managed side's reference is dropped.
    MonoMethod* finalize = mono_class_get_method_from_name(klass, "Finalize", 0);
    ASSERT_NE(finalize, nullptr);
    MonoObject* exception = nullptr;
    // A second reference keeps the operation alive past the finalizer so that its count can be
    // read: 1 + 1 - 1 = 1. The Release below gives up the last one.
    operation->Retain();
    mono_runtime_invoke(finalize, managed, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(operation->GetRetainCount(), 1);
    operation->Release();

    // An operation made by a script has no native object behind it, so using it raises GetRef,
    // whereas finalizing it must pass without an exception.
    EXPECT_EQ(CallProbe("ScriptMadeOperation"), "System.NullReferenceException:GetRef");
    MonoObject* scriptMade = ScriptingObjectNew(klass);
    mono_runtime_invoke(finalize, scriptMade, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(BindingSceneTest, FloatStoresRoundAndTheCultureIsPinned)
{
    // The last field shows the pinned culture at work: 1.5 keeps its point, where a culture with a
    // decimal comma would print 1,5.
    EXPECT_EQ(CallProbe("StoresRound"), "1|0|en-US|1.5");
}
} // namespace
