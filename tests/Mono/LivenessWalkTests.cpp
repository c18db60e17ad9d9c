// The managed-heap liveness walk over the test runtime's heap: static roots (an array of structs
// holding engine objects), a cycle back to the root, native-reference classes, a walk far beyond
// its first capacity; walks from engine code run in the runtime's GC-unsafe state; and shader
// property ids from script strings.
#include <gtest/gtest.h>

#include <mono/metadata/object.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ManagedHeapWalk.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "bindings/PrimitiveBindings.h"
#include "tests/Mono/support/GCState.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// SetUp asserts that Statics is found, so the tests pass that lookup on without checking it again.
MonoClass* ScriptClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("LivenessScripts", name);
}

// Appends instead of assigning, so a walk that reports in several batches still ends up whole.
// userData must be the vector given to LivenessCalculationBegin.
void Collect(const uintptr_t* entries, size_t count, void* userData)
{
    std::vector<uintptr_t>& reported = *static_cast<std::vector<uintptr_t>*>(userData);
    reported.insert(reported.end(), entries, entries + count);
}

// The tag is or-ed into the address before comparing, so the default counts untagged entries only:
// an object at 0x1000 matches 0x1000 with tag 0 and 0x1001 with tag 1.
size_t CountOf(const std::vector<uintptr_t>& reported, MonoObject* object, uintptr_t tag = 0)
{
    return size_t(std::count(reported.begin(), reported.end(), reinterpret_cast<uintptr_t>(object) | tag));
}

class LivenessWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        m_EngineObject = GetCommonScriptingHandles().engineObject;
        ASSERT_NE(m_EngineObject, nullptr);
        ASSERT_NE(ScriptClass("Statics"), nullptr);
    }
    void TearDown() override
    {
        // Script statics outlive a test. Emptying them keeps this test's objects out of the next
        // test's static roots, and drops the references before the assets behind the wrappers are
        // destroyed.
        CallStaticMethod(ScriptClass("Statics"), "Clear", nullptr);
        for (int instanceID : m_Made)
            DestroyObjectByInstanceID(instanceID);
    }

    // A text asset made in code and its wrapper.
    MonoObject* NewAssetWrapper()
    {
        Object* asset = Object::CreateByClassID(kClassIDTextAsset);
        // TearDown destroys by instance ID, so the fixture keeps no pointer to the asset.
        m_Made.push_back(asset->GetInstanceID());
        return GetOrCreateScriptingWrapper(asset);
    }

    // Runs one whole walk with engine objects as the filter. The vector is read only after
    // LivenessCalculationEnd, and expected sizes the walk without limiting what it finds.
    std::vector<uintptr_t> WalkStatics(size_t expected = 10)
    {
        std::vector<uintptr_t> reported;
        LivenessState* state = LivenessCalculationBegin(m_EngineObject, expected, &Collect, &reported);
        LivenessCalculationFromStatics(state);
        LivenessCalculationEnd(state);
        return reported;
    }

    MonoClass* m_EngineObject = nullptr;
    std::vector<int> m_Made;
};

TEST_F(LivenessWalkTest, StaticArrayOfStructsReportsTheEngineObjectsItHolds)
{
    MonoObject* first = NewAssetWrapper();
    MonoObject* second = NewAssetWrapper();
    MonoObject* unheld = NewAssetWrapper();
    ASSERT_NE(first, nullptr);
    // The wrappers exist but no static holds them yet, so a walk that listed the whole heap would
    // fail here.
    EXPECT_EQ(CountOf(WalkStatics(), first), 0u);

    void* arguments[] = {first, second};
    CallStaticMethod(ScriptClass("Statics"), "SetSlots", arguments);
    const std::vector<uintptr_t> reported = WalkStatics();
    EXPECT_EQ(CountOf(reported, first), 1u);
    EXPECT_EQ(CountOf(reported, second), 1u);
    EXPECT_EQ(CountOf(reported, unheld), 0u);
    // Only engine objects pass the filter: the array itself is not reported.
    for (uintptr_t entry : reported)
        EXPECT_TRUE(ScriptingClassIsSubclassOf(
            ScriptingObjectGetClass(reinterpret_cast<MonoObject*>(entry & ~uintptr_t(1))), m_EngineObject));
}

TEST_F(LivenessWalkTest, CycleBackToTheRootReportsEveryObjectOnce)
{
    MonoObject* asset = NewAssetWrapper();
    void* arguments[] = {asset};
    MonoObject* root = CallStaticMethod(ScriptClass("Statics"), "MakeRing", arguments);
    ASSERT_NE(root, nullptr);
    std::vector<uintptr_t> reported;
    // A null filter class lets the plain ring members through as well, which the count of four
    // relies on.
    LivenessState* state = LivenessCalculationBegin(nullptr, 0, &Collect, &reported);
    LivenessCalculationFromRoot(root, state);
    // A second root over the same objects adds nothing: marks last for the whole walk.
    LivenessCalculationFromRoot(root, state);
    LivenessCalculationEnd(state);
    // root, its two ring members and the asset; the root once, reached through the ring.
    EXPECT_EQ(reported.size(), 4u);
    EXPECT_EQ(CountOf(reported, root), 1u);
    EXPECT_EQ(CountOf(reported, asset), 1u);
    // Sorting brings equal entries together, so adjacent_find reaching the end proves there are no
    // duplicates. The size alone could hide one object reported twice and another left out.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(std::adjacent_find(reported.begin(), reported.end()), reported.end());
}

// Level loads walk from engine code, which runs GC-safe; the walk loads classes and takes the
// runtime's locks, and a contended one aborts the process unless the walk left that state.
TEST_F(LivenessWalkTest, WalksFromEngineCodeRunInTheGCUnsafeState)
{
    // Starting in the GC-safe state is what gives the recorded values meaning: a thread already
    // unsafe would record true whatever the walk did.
    ASSERT_FALSE(mono_test::InGCUnsafeState());
    MonoObject* asset = NewAssetWrapper();
    // Both slots hold the same asset, which is still reported once, so the static walk makes a
    // single callback.
    void* slots[] = {asset, asset};
    CallStaticMethod(ScriptClass("Statics"), "SetSlots", slots);
    void* ringArguments[] = {asset};
    MonoObject* root = CallStaticMethod(ScriptClass("Statics"), "MakeRing", ringArguments);
    ASSERT_NE(root, nullptr);

    // The callback captures nothing and reaches this vector through its static storage. It must be
    // cleared because it keeps its contents if the test is repeated in the same process.
    static std::vector<bool> s_Unsafe;
    s_Unsafe.clear();
    const LivenessCallback record = [](const uintptr_t*, size_t, void*)
    { s_Unsafe.push_back(mono_test::InGCUnsafeState()); };
    LivenessState* statics = LivenessCalculationBegin(m_EngineObject, 0, record, nullptr);
    LivenessCalculationFromStatics(statics);
    LivenessCalculationEnd(statics);
    // The walk has to put the thread back as it found it, not only enter the unsafe state.
    EXPECT_FALSE(mono_test::InGCUnsafeState());
    LivenessState* fromRoot = LivenessCalculationBegin(m_EngineObject, 0, record, nullptr);
    LivenessCalculationFromRoot(root, fromRoot);
    LivenessCalculationEnd(fromRoot);
    EXPECT_FALSE(mono_test::InGCUnsafeState());
    // Each walk reports the asset, in one batch.
    EXPECT_EQ(s_Unsafe, std::vector<bool>({true, true}));
}

TEST_F(LivenessWalkTest, NativeReferenceClassesAreReportedTagged)
{
    // A 64-bit value goes to the script method by address, unlike the object references in the
    // other tests, which are passed as they are.
    int64_t record = 0x12340;
    void* arguments[] = {&record};
    CallStaticMethod(ScriptClass("Statics"), "SetNative", arguments);
    // Until its class is registered the holder is dropped by the engine-object filter.
    // Registration alone makes the same static show up in the next walk.
    EXPECT_TRUE(WalkStatics().empty());

    static std::vector<void*> s_Records;
    s_Records.clear();
    LivenessRegisterNativeReferenceClass(ScriptClass("NativeHolder"),
                                         [](void* nativeRecord, void (*)(int, void*), void*)
                                         { s_Records.push_back(nativeRecord); });
    const std::vector<uintptr_t> reported = WalkStatics();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0] & 1u, 1u);
    // Bit 0 is the tag and not part of the address, so it is masked off before the object is
    // touched.
    MonoObject* holder = reinterpret_cast<MonoObject*>(reported[0] & ~uintptr_t(1));
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(holder)), "NativeHolder");
    EXPECT_NE(LivenessFindNativeReferenceMarker(ScriptClass("NativeHolder")), nullptr);
    EXPECT_EQ(LivenessFindNativeReferenceMarker(ScriptClass("Node")), nullptr);
}

TEST_F(LivenessWalkTest, WalkBeyondItsFirstCapacityFindsTheSame)
{
    MonoObject* asset = NewAssetWrapper();
    int count = 20000;
    void* arguments[] = {&count, asset};
    MonoObject* chain = CallStaticMethod(ScriptClass("Statics"), "MakeChain", arguments);
    ASSERT_NE(chain, nullptr);
    // The handle keeps the chain alive across both walks and serves as their root, so it is freed
    // only after the loop.
    uint32_t handle = ScriptingGCHandleNew(chain);
    std::vector<size_t> visited;
    // One estimate lies far below the 20000 links and forces growth, the other lies above them;
    // both must give the same result.
    for (size_t expected : {size_t(1), size_t(100000)})
    {
        std::vector<uintptr_t> reported;
        LivenessState* state = LivenessCalculationBegin(m_EngineObject, expected, &Collect, &reported);
        LivenessCalculationFromGCHandle(handle, state);
        // Read before LivenessCalculationEnd, which finishes with the state.
        visited.push_back(LivenessVisitedCount(state));
        LivenessCalculationEnd(state);
        EXPECT_EQ(reported, std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(asset)}) << expected;
    }
    EXPECT_EQ(visited[0], visited[1]);
    // Visited counts the objects walked, not those reported: the links fail the filter but still
    // count, while only the asset at the end reaches the callback.
    EXPECT_GE(visited[0], size_t(count));
    ScriptingGCHandleFree(handle);
}

TEST(ShaderPropertyNames, ScriptStringsInternLikeTheirText)
{
    mono_test::GetLoadedMonoManager();
    // A null string gives -1 and is not interned as an empty name.
    EXPECT_EQ(PropertyNameFromScriptString(nullptr), -1);
    const std::string longName(300, 'p');
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, so \x9Fe would be read as one value.
    const std::string nonASCII = "_Gr\xC3\xB6\xC3\x9F"
                                 "e";
    for (const std::string& name : {std::string("_MainTex"), longName, nonASCII})
    {
        // The name becomes a managed UTF-16 string here, so equal indices show that converting it
        // back gives the same UTF-8 bytes.
        MonoString* text = ScriptingStringNewFromStdString(name);
        EXPECT_EQ(PropertyNameFromScriptString(text), ShaderLab::FastPropertyName(name.c_str()).index)
            << name;
    }
    // Guards against a lookup that gives every name the same index.
    EXPECT_NE(PropertyNameFromScriptString(ScriptingStringNew("_MainTex")),
              PropertyNameFromScriptString(ScriptingStringNew("_Color")));
}
} // namespace
