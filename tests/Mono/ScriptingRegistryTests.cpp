// The type and method registries, the common handle table and the map of engine class ids to
// managed engine classes.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingMethodFactory_Mono.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingTypeRegistry.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ClassIDs.h"
#include "tests/Mono/support/GCState.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
MonoClass* const kFoundClass = reinterpret_cast<MonoClass*>(0x1000);

// Answers "Found" in any namespace and counts the questions.
class CountingTypeProvider : public IScriptingTypeProvider
{
public:
    ScriptingNativeTypePtr FindType(const char* assemblyName, const char* nameSpace,
                                    const char* name) override
    {
        ++findCount;
        lastQuery = std::string(assemblyName) + "|" + nameSpace + "|" + name;
        return std::string(name) == "Found" ? kFoundClass : nullptr;
    }
    ScriptingClassPtr ClassFromNativeType(ScriptingNativeTypePtr nativeType) override
    {
        ++classFromNativeCount;
        return nativeType;
    }
    void ReleaseType(ScriptingNativeTypePtr) override {}

    int findCount = 0;
    int classFromNativeCount = 0;
    std::string lastQuery;
};

TEST(ScriptingTypeRegistryTest, HitsAndMissesAreCachedUnderTheQualifiedName)
{
    CountingTypeProvider provider;
    ScriptingTypeRegistry registry(&provider);

    EXPECT_EQ(kFoundClass, registry.GetType("VeltoEngine.dll", "VeltoEngine", "Found"));
    EXPECT_EQ("VeltoEngine.dll|VeltoEngine|Found", provider.lastQuery);
    EXPECT_EQ(kFoundClass, registry.GetType("VeltoEngine.dll", "VeltoEngine", "Found"));
    EXPECT_EQ(1, provider.findCount);

    // A miss asks the provider once.
    EXPECT_EQ(nullptr, registry.GetType("VeltoEngine.dll", "", "Missing"));
    EXPECT_EQ(nullptr, registry.GetType("VeltoEngine.dll", nullptr, "Missing"));
    EXPECT_EQ(2, provider.findCount);

    // The assembly is part of the key; "A.B" + "C" and "A" + "B.C" meet in one qualified name.
    EXPECT_EQ(kFoundClass, registry.GetType("Other.dll", "VeltoEngine", "Found"));
    EXPECT_EQ(3, provider.findCount);
    registry.GetType("Game.dll", "A.B", "C");
    registry.GetType("Game.dll", "A", "B.C");
    EXPECT_EQ(4, provider.findCount);
    EXPECT_EQ(4u, registry.GetCachedTypeCount());

    // The hit also filled the native-type cache.
    const int conversions = provider.classFromNativeCount;
    EXPECT_EQ(kFoundClass, registry.GetTypeForNativeType(kFoundClass));
    EXPECT_EQ(conversions, provider.classFromNativeCount);

    registry.Clear();
    EXPECT_EQ(0u, registry.GetCachedTypeCount());
    registry.GetType("VeltoEngine.dll", "VeltoEngine", "Found");
    EXPECT_EQ(5, provider.findCount);
    EXPECT_EQ(nullptr, registry.ClassFromSystemType(nullptr));
}

TEST(ScriptingTypeRegistryTest, ClassOfAManagedTypeObject)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoClass* klass = manager.FindClassInImages("RuntimeFixtures", "BaseScript");
    ASSERT_NE(nullptr, klass);
    MonoObject* typeObject =
        reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
    EXPECT_EQ(klass, manager.GetTypeRegistry().ClassFromSystemType(typeObject));
}

// The runtime's factory, counting what the registry asks of it.
class CountingMethodFactory : public ScriptingMethodFactory_Mono
{
public:
    ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name, int searchFlags) override
    {
        ++getCount;
        return ScriptingMethodFactory_Mono::GetMethod(klass, name, searchFlags);
    }
    ScriptingMethodPtr GetMethodForRuntimeMethod(ScriptingRuntimeMethodPtr method) override
    {
        ++forRuntimeCount;
        return ScriptingMethodFactory_Mono::GetMethodForRuntimeMethod(method);
    }
    void ReleaseMethod(ScriptingMethodPtr method) override
    {
        ++releaseCount;
        ScriptingMethodFactory_Mono::ReleaseMethod(method);
    }
    int getCount = 0;
    int forRuntimeCount = 0;
    int releaseCount = 0;
};

class ScriptingMethodRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = &mono_test::GetLoadedMonoManager();
        m_Registry.reset(new ScriptingMethodRegistry(&m_Factory, &m_Manager->GetTypeRegistry()));
        m_Base = Fixture("BaseScript");
        m_Derived = Fixture("DerivedScript");
        ASSERT_NE(nullptr, m_Base);
        ASSERT_NE(nullptr, m_Derived);
    }
    MonoClass* Fixture(const char* name) { return m_Manager->FindClassInImages("RuntimeFixtures", name); }
    static std::string NameOf(ScriptingMethodPtr method)
    {
        return method != nullptr ? mono_method_get_name(method->method) : "(null)";
    }

    MonoManager* m_Manager = nullptr;
    CountingMethodFactory m_Factory;
    std::unique_ptr<ScriptingMethodRegistry> m_Registry;
    MonoClass* m_Base = nullptr;
    MonoClass* m_Derived = nullptr;
};

TEST_F(ScriptingMethodRegistryTest, BaseClassesAreSearchedUnlessFlagEightIsSet)
{
    ScriptingMethodPtr inherited = m_Registry->GetMethod(m_Derived, "OnlyInBase", 0);
    ASSERT_NE(nullptr, inherited);
    EXPECT_EQ(m_Base, mono_method_get_class(inherited->method));
    EXPECT_TRUE(inherited->isInstance);
    EXPECT_EQ(nullptr, inherited->directEntry);
    // The base's own entry serves the next look-up on the base.
    const int asked = m_Factory.getCount;
    EXPECT_EQ(inherited, m_Registry->GetMethod(m_Base, "OnlyInBase", 0));
    EXPECT_EQ(asked, m_Factory.getCount);

    EXPECT_EQ(nullptr, m_Registry->GetMethod(Fixture("BaseScript"), "NoSuchMethod", 0));
    ScriptingMethodRegistry fresh(&m_Factory, &m_Manager->GetTypeRegistry());
    EXPECT_EQ(nullptr, fresh.GetMethod(m_Derived, "OnlyInBase", kScriptingMethodNoBaseClasses));
}

TEST_F(ScriptingMethodRegistryTest, FlagsSelectAmongOverloadsAndMissesAreCached)
{
    ScriptingMethodPtr staticMixed = m_Registry->GetMethod(m_Derived, "Mixed", kScriptingMethodStaticOnly);
    ASSERT_NE(nullptr, staticMixed);
    EXPECT_FALSE(staticMixed->isInstance);

    // The stored static handle fails flag 1: the factory is asked again.
    int asked = m_Factory.getCount;
    ScriptingMethodPtr instanceMixed =
        m_Registry->GetMethod(m_Derived, "Mixed", kScriptingMethodInstanceOnly);
    ASSERT_NE(nullptr, instanceMixed);
    EXPECT_TRUE(instanceMixed->isInstance);
    EXPECT_GT(m_Factory.getCount, asked);
    // The cache keeps the static method first, and now holds the instance one as well.
    asked = m_Factory.getCount;
    EXPECT_EQ(staticMixed, m_Registry->GetMethod(m_Derived, "Mixed", 0));
    EXPECT_EQ(instanceMixed, m_Registry->GetMethod(m_Derived, "Mixed", kScriptingMethodInstanceOnly));
    EXPECT_EQ(asked, m_Factory.getCount);

    // Flag 4: without parameters only.
    EXPECT_EQ(nullptr, m_Registry->GetMethod(m_Derived, "WithParameter", kScriptingMethodNoParameters));
    asked = m_Factory.getCount;
    EXPECT_EQ(nullptr, m_Registry->GetMethod(m_Derived, "WithParameter", kScriptingMethodNoParameters));
    EXPECT_EQ(asked, m_Factory.getCount);

    EXPECT_EQ(nullptr, m_Registry->GetMethod(nullptr, "Mixed", 0));
    EXPECT_EQ("Twice",
              NameOf(m_Registry->GetMethod("RuntimeFixtures.dll", "RuntimeFixtures", "BaseScript", "Twice")));
    EXPECT_EQ(nullptr,
              m_Registry->GetMethod("RuntimeFixtures.dll", "RuntimeFixtures", "NoSuchClass", "Twice"));
}

TEST_F(ScriptingMethodRegistryTest, MethodListsWalkTheClassThenItsBases)
{
    std::vector<ScriptingMethodPtr> methods;
    m_Registry->GetMethods(m_Derived, kScriptingMethodNoBaseClasses, methods);
    std::vector<std::string> names;
    for (ScriptingMethodPtr method : methods)
        names.push_back(NameOf(method));
    EXPECT_EQ((std::vector<std::string>{".ctor", "Mixed", "Mixed", "WithParameter"}), names);

    methods.clear();
    m_Registry->GetMethods(m_Derived, kScriptingMethodStaticOnly, methods);
    names.clear();
    for (ScriptingMethodPtr method : methods)
        names.push_back(NameOf(method));
    // Derived's static Mixed, then Base's static Twice, then what System.Object declares static.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ("Mixed", names[0]);
    EXPECT_EQ("Twice", names[1]);
    for (ScriptingMethodPtr method : methods)
        EXPECT_FALSE(method->isInstance) << NameOf(method);

    // One handle per runtime method, however often it is listed.
    methods.clear();
    m_Registry->GetMethods(m_Derived, 0, methods);
    const int made = m_Factory.forRuntimeCount;
    std::vector<ScriptingMethodPtr> again;
    m_Registry->GetMethods(m_Derived, 0, again);
    EXPECT_EQ(made, m_Factory.forRuntimeCount);
    EXPECT_EQ(methods, again);
}

TEST_F(ScriptingMethodRegistryTest, ReleaseAllReleasesEachHandleOnce)
{
    // One handle reached through two classes and through the runtime-method cache.
    ScriptingMethodPtr inherited = m_Registry->GetMethod(m_Derived, "OnlyInBase", 0);
    ASSERT_NE(nullptr, inherited);
    m_Registry->GetMethod(m_Derived, "NoSuchMethod", 0);
    std::vector<ScriptingMethodPtr> methods;
    m_Registry->GetMethods(m_Base, kScriptingMethodNoBaseClasses, methods);

    const int made = m_Factory.forRuntimeCount;
    m_Registry->ReleaseAll();
    // Every handle the factory made, plus the one null the caches share.
    EXPECT_EQ(made + 1, m_Factory.releaseCount);
    m_Factory.releaseCount = 0;
    m_Registry->ReleaseAll();
    EXPECT_EQ(0, m_Factory.releaseCount);
    EXPECT_NE(nullptr, m_Registry->GetMethod(m_Derived, "OnlyInBase", 0));
}

TEST(CommonScriptingHandlesTest, RequiredSlotsOfTheEngineModuleAreFilled)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    const CommonScriptingHandles& handles = manager.commonHandles;
    EXPECT_EQ(&handles, &GetCommonScriptingHandles());

    EXPECT_EQ(manager.GetEngineClass("MonoBehaviour"), handles.monoBehaviour);
    EXPECT_EQ(manager.GetEngineClass("Object"), handles.engineObject);
    EXPECT_EQ(handles.event, handles.guiEvent);
    EXPECT_EQ(mono_get_enum_class(), handles.enumClass);
    EXPECT_EQ(mono_get_single_class(), handles.single);
    ASSERT_NE(nullptr, handles.floatArray);
    EXPECT_EQ(mono_get_single_class(), mono_class_get_element_class(handles.floatArray));
    EXPECT_EQ(mono_get_string_class(), handles.string);
    ASSERT_NE(nullptr, handles.enumeratorMoveNext);
    EXPECT_STREQ("MoveNext", mono_method_get_name(handles.enumeratorMoveNext->method));
    ASSERT_NE(nullptr, handles.setProjectFolder);
    EXPECT_EQ(nullptr, handles.reserved101);
    EXPECT_EQ(nullptr, handles.reserved102);
}

TEST(CommonScriptingHandlesTest, TheEngineModuleLeavesNoRequiredSlotEmpty)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    const CommonScriptingHandles saved = manager.commonHandles;
    mono_test::MonoLogCapture log;
    manager.FillCommonHandles();
    for (const mono_test::CapturedLogEntry& entry : log.entries())
        ADD_FAILURE() << entry.text;
    EXPECT_EQ(saved.monoBehaviour, manager.commonHandles.monoBehaviour);
    EXPECT_EQ(saved.setProjectFolder, manager.commonHandles.setProjectFolder);
}

// With another module in the engine's place, every required slot it lacks is reported, the
// optional ones stay silent, and the pass fills what the core library has.
TEST(CommonScriptingHandlesTest, FillingReportsEachMissingRequiredSlotAndGoesOn)
{
    mono_test::GetLoadedMonoManager();
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
    ASSERT_NE(nullptr, manager);
    manager->Reset();
    manager->GetAssemblyNames() = {"RuntimeFixtures.dll", "VeltoEditor.dll"};
    // That module has none of the engine's records: the layout check would refuse it.
    const ManagedLayoutCheck layoutCheck = SetManagedLayoutCheck(nullptr);
    {
        mono_test::MonoLogCapture log;
        EXPECT_EQ(MonoManager::kReloadSucceeded, manager->ReloadAssembly());
        EXPECT_EQ(1, log.CountLog(0, "Unable to find type [VeltoEngine.dll]VeltoEngine.MonoBehaviour"));
        // Two slots hold Event: each reports its own miss.
        EXPECT_EQ(2, log.CountLog(0, "Unable to find type [VeltoEngine.dll]VeltoEngine.Event"));
        EXPECT_EQ(1, log.CountLog(0, "Unable to find method OnBeforeSerialize in "
                                     "[VeltoEngine.dll]VeltoEngine.ISerializationCallbackReceiver"));
        EXPECT_EQ(1, log.CountLog(0, "Mono Class HideInInspector couldn't be found!"));
        EXPECT_EQ(0, log.CountLog(0, "VeltoEngine.WWW"));
        EXPECT_EQ(0, log.CountLog(0, "FireBannerWasClicked"));
        EXPECT_EQ(0, log.CountLog(0, "GameCenterPlatform"));
        EXPECT_EQ(0, log.CountLog(0, "System.String"));
    }
    const CommonScriptingHandles& handles = manager->commonHandles;
    EXPECT_EQ(nullptr, handles.monoBehaviour);
    EXPECT_EQ(nullptr, handles.setProjectFolder);
    EXPECT_EQ(mono_get_string_class(), handles.string);
    EXPECT_NE(nullptr, handles.enumeratorMoveNext);
    EXPECT_NE(nullptr, handles.floatArray);
    DeleteObject(manager);
    SetManagedLayoutCheck(layoutCheck);
    mono_test::GetLoadedMonoManager();
}

// Engine code runs GC-safe between script calls; the start-up lookups take the runtime's loader
// locks and must leave that state, or a contended lock aborts the process.
TEST(CommonScriptingHandlesTest, StartUpLookupsRunInTheGCUnsafeState)
{
    mono_test::GetLoadedMonoManager();
    ASSERT_FALSE(mono_test::InGCUnsafeState());
    static std::vector<bool> s_CheckStates;
    static std::vector<bool> s_LogStates;
    s_CheckStates.clear();
    s_LogStates.clear();
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
    ASSERT_NE(nullptr, manager);
    manager->Reset();
    manager->GetAssemblyNames() = {"RuntimeFixtures.dll", "VeltoEditor.dll"};
    const ManagedLayoutCheck layoutCheck = SetManagedLayoutCheck(
        []
        {
            s_CheckStates.push_back(mono_test::InGCUnsafeState());
            return true;
        });
    ClearLogListeners();
    // The fixture module lacks the engine's classes: the handle fill logs each miss.
    AddLogListener(
        [](int, const char* format, va_list args)
        {
            if (mono_test::FormatLogText(format, args).find("Unable to find") != std::string::npos)
                s_LogStates.push_back(mono_test::InGCUnsafeState());
        });
    EXPECT_EQ(MonoManager::kReloadSucceeded, manager->ReloadAssembly());
    ClearLogListeners();
    DeleteObject(manager);
    SetManagedLayoutCheck(layoutCheck);
    mono_test::GetLoadedMonoManager();

    EXPECT_EQ(std::vector<bool>{true}, s_CheckStates);
    ASSERT_FALSE(s_LogStates.empty());
    EXPECT_EQ(std::vector<bool>(s_LogStates.size(), true), s_LogStates);
    EXPECT_FALSE(mono_test::InGCUnsafeState());
}

// The runtime's allocations by vtable, from UTF-16 and of ranked arrays stay in the caller's state;
// called from the GC-safe state, a collection one of them starts stops the world from a blocking
// thread and aborts the process. Only these allocate here, so the collections start inside them.
TEST(CommonScriptingHandlesTest, AllocationsFromTheGCSafeStateStartCollectionsSafely)
{
#if defined(__SANITIZE_THREAD__)
    // The collector stops the world with a signal; the thread sanitizer holds it back from a thread
    // waiting in an intercepted lock, the finalizer thread on the allocation lock the collecting
    // thread holds, and this test's thousands of collections soon meet that.
    GTEST_SKIP() << "the thread sanitizer holds back the collector's stop signal from a waiting thread";
#endif
    mono_test::GetLoadedMonoManager();
    ASSERT_FALSE(mono_test::InGCUnsafeState());
    const uint16_t text[] = {'w', 'a', 'v', 'e', 0};
    const int collections = mono_gc_collection_count(0);
    for (int i = 0; i < 20000; ++i)
    {
        ASSERT_NE(nullptr, InstantiateScriptingWrapperForClassID(kClassIDComponent));
        ASSERT_EQ(4, mono_string_length(ScriptingStringNewFromUTF16(text, 4)));
        ASSERT_NE(nullptr, NewScriptingArray2D(32, 32, mono_get_single_class()));
    }
    EXPECT_GT(mono_gc_collection_count(0), collections);
    EXPECT_FALSE(mono_test::InGCUnsafeState());
}

TEST(ClassIDToScriptingClassTest, EngineClassesMapToTheirNearestManagedClass)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoClass* engineObject = manager.GetEngineClass("Object");
    MonoClass* component = manager.GetEngineClass("Component");
    MonoClass* behaviour = manager.GetEngineClass("Behaviour");
    ASSERT_NE(nullptr, engineObject);
    ASSERT_NE(nullptr, component);

    EXPECT_EQ(engineObject, manager.ClassIDToScriptingClass(kClassIDObject));
    EXPECT_EQ(component, manager.ClassIDToScriptingClass(kClassIDComponent));
    EXPECT_EQ(behaviour, manager.ClassIDToScriptingClass(kClassIDBehaviour));
    EXPECT_EQ(kClassIDObject, manager.ScriptingClassToClassID(engineObject));
    EXPECT_EQ(kClassIDComponent, manager.ScriptingClassToClassID(component));

    // A manager class known only natively takes its nearest engine base's managed class and has
    // no reverse entry of its own.
    EXPECT_EQ(nullptr, manager.GetEngineClass("LevelGameManager", true));
    EXPECT_EQ(engineObject, manager.ClassIDToScriptingClass(kClassIDLevelGameManager));
    // Not engine classes: the corlib's Object and a fixture class.
    EXPECT_EQ(-1, manager.ScriptingClassToClassID(mono_get_object_class()));
    EXPECT_EQ(-1,
              manager.ScriptingClassToClassID(manager.FindClassInImages("RuntimeFixtures", "BaseScript")));
    EXPECT_EQ(-1, manager.ScriptingClassToClassID(nullptr));
}

TEST(ClassIDToScriptingClassTest, WrappersComeFromTheClassIDsVTable)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoObject* wrapper = InstantiateScriptingWrapperForClassID(kClassIDComponent);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(manager.GetEngineClass("Component"), mono_object_get_class(wrapper));
    // No class has id 7; ids outside the table.
    EXPECT_EQ(nullptr, InstantiateScriptingWrapperForClassID(7));
    EXPECT_EQ(nullptr, InstantiateScriptingWrapperForClassID(-1));
    EXPECT_EQ(nullptr, InstantiateScriptingWrapperForClassID(1 << 20));
    EXPECT_EQ(nullptr, manager.CreateInstance(nullptr));
    MonoObject* instance = manager.CreateInstance(manager.FindClassInImages("RuntimeFixtures", "BaseScript"));
    ASSERT_NE(nullptr, instance);
}
} // namespace
