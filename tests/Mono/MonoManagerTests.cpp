// MonoManager: class look-ups over the loaded images, the assembly mask, reloads with corrupt,
// absent and missing assemblies, and its serialized form.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/serialize/TransferTestUtility.h"

namespace
{
// The log type handed to the CountLog calls of these tests, which count errors only. Console text
// is counted apart, through CountConsole.
const int kLogTypeErrorEntry = 0;

// A manager of the test's own in slot 5 for its lifetime; the loaded one takes the slot back.
class ScratchMonoManager
{
public:
    // Leaves a manager that is reset and named but has loaded nothing. A test that needs images or
    // class handles must call ReloadAssembly itself.
    explicit ScratchMonoManager(const std::vector<core::string>& names)
    {
        // Called for its effect: the loaded manager must take the slot before the new one is
        // created. In the reverse order it would take the slot back from the scratch manager
        // before the test began.
        mono_test::GetLoadedMonoManager();
        manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
        manager->Reset();
        // Assigned after Reset, so the list is exactly the test's own, whatever Reset leaves in
        // it.
        manager->GetAssemblyNames() = names;
    }
    ~ScratchMonoManager()
    {
        DeleteObject(manager);
        // The result is ignored on purpose. The call puts the loaded manager back once the scratch
        // one is deleted, so the next test finds slot 5 filled.
        mono_test::GetLoadedMonoManager();
    }
    // A copy would hold the same pointer, and the second destructor would delete the manager
    // again.
    ScratchMonoManager(const ScratchMonoManager&) = delete;
    ScratchMonoManager& operator=(const ScratchMonoManager&) = delete;

    MonoManager* manager;
};

// A file in the test Data folder's Managed/ for the test's lifetime.
class ManagedFile
{
public:
    ManagedFile(const char* name, const std::string& bytes)
        : m_Path(std::string(mono_test::GetTestManagedFolder()) + "/" + name)
    {
        // Binary mode writes the bytes unchanged on every platform. An existing file of that name
        // is truncated here and removed by the destructor, so the name must not belong to an
        // assembly that other tests load.
        FILE* file = fopen(m_Path.c_str(), "wb");
        if (file != nullptr)
        {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
    }
    ~ManagedFile() { remove(m_Path.c_str()); }

private:
    std::string m_Path;
};

// Entries 0 and 1 are fixed, so the first script passed in is entry 2 and the rest follow in the
// order given. The tests rely on these positions when they index the mask, the paths and the
// images.
std::vector<core::string> EngineAndScripts(std::initializer_list<const char*> scripts)
{
    std::vector<core::string> names = {"VeltoEngine.dll", "VeltoEditor.dll"};
    for (const char* script : scripts)
        names.push_back(script);
    return names;
}

TEST(MonoManagerTest, TheManagerIsSlotFiveAndClassOneSixteen)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    EXPECT_EQ(&manager, GetMonoManagerIfExists());
    EXPECT_EQ(&manager, &GetMonoManager());
    // The cast goes to the base type first, so both addresses compared are those of the base part.
    EXPECT_EQ(static_cast<ScriptingManager*>(&manager), &GetScriptingManager());
    EXPECT_EQ(kClassIDMonoManager, manager.GetClassID());
    EXPECT_EQ(kClassIDGlobalGameManager, Object::GetSuperClassID(kClassIDMonoManager));
    EXPECT_STREQ("MonoManager", manager.GetName());

    // Any other object in the slot is no MonoManager.
    Object* other = Object::CreateByClassID(kClassIDGameObject);
    SetGameManagerByIndex(kMonoManagerSlot, other);
    EXPECT_EQ(nullptr, GetMonoManagerIfExists());
    SetGameManagerByIndex(kMonoManagerSlot, nullptr);
    EXPECT_EQ(nullptr, GetMonoManagerIfExists());
    // Deleted only after the slot was cleared, so the slot never holds a deleted object.
    DeleteObject(other);
    // The slot is empty at this point. Getting the same address back shows that the helper
    // restores the existing manager instead of making another, which ScratchMonoManager depends
    // on.
    EXPECT_EQ(&manager, &mono_test::GetLoadedMonoManager());
}

TEST(MonoManagerTest, ClassLookupsPreferTheCoreLibraryThenImagesInOrder)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    // The reference for the look-ups below. RuntimeFixtures.dll declares a class with the same
    // full name, as the last two checks of this test confirm, so a look-up that returns this
    // pointer has preferred the core library.
    MonoClass* corlibBuilder = mono_class_from_name(mono_get_corlib(), "System.Text", "StringBuilder");
    ASSERT_NE(nullptr, corlibBuilder);
    EXPECT_EQ(corlibBuilder, manager.FindClassInImages("System.Text", "StringBuilder"));
    // Naming the assembly does not change the preference here. FindClassInAssembly, given the same
    // three names in the table below, returns the fixture's class instead.
    EXPECT_EQ(corlibBuilder, manager.FindType("RuntimeFixtures.dll", "System.Text", "StringBuilder"));

    const int fixtures = manager.GetAssemblyIndexFromAssemblyName("RuntimeFixtures.dll");
    // Must stop the test on failure: an unknown name gives -1, which the cast to size_t below
    // would turn into a huge index.
    ASSERT_GE(fixtures, MonoManager::kFirstScriptAssemblyIndex);
    MonoImage* fixtureImage = manager.GetImages()[size_t(fixtures)];
    ASSERT_NE(nullptr, fixtureImage);
    EXPECT_EQ(fixtures, manager.GetAssemblyIndexFromImage(fixtureImage));
    EXPECT_EQ(0, manager.GetAssemblyIndexFromImage(manager.GetEngineImage()));
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromAssemblyName("Absent.dll"));
    // The core library takes part in the look-ups but is no entry of the manager, so it has no
    // index.
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromImage(mono_get_corlib()));

    struct Case
    {
        const char* assembly;
        const char* nameSpace;
        const char* name;
        MonoClass* expected;
    };
    const Case cases[] = {
        // By entry of m_AssemblyNames: that image only.
        {"RuntimeFixtures.dll", "System.Text", "StringBuilder",
         mono_class_from_name(fixtureImage, "System.Text", "StringBuilder")},
        {"RuntimeFixtures.dll", "RuntimeFixtures", "BaseScript",
         manager.FindClassInImages("RuntimeFixtures", "BaseScript")},
        // Entry 1 is never loaded.
        {"VeltoEditor.dll", "VeltoEngine", "Object", nullptr},
        // Not an entry: an assembly the runtime loaded under the name without ".dll".
        {"mscorlib.dll", "System", "String", mono_get_string_class()},
        {"NotLoaded.dll", "System", "String", nullptr},
        {"RuntimeFixtures.dll", "RuntimeFixtures", "NoSuchClass", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.assembly) + " " + c.nameSpace + "." + c.name);
        // The argument order is class, namespace, assembly, the reverse of FindType above.
        EXPECT_EQ(c.expected, manager.FindClassInAssembly(c.name, c.nameSpace, c.assembly));
    }
    // These two keep the first case from passing for nothing: the fixture's class must exist and
    // must differ from the core library's.
    EXPECT_NE(corlibBuilder, cases[0].expected);
    EXPECT_NE(nullptr, cases[0].expected);
}

TEST(MonoManagerTest, EngineClassLookupsReportMissingClassesUnlessOptional)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    mono_test::MonoLogCapture log;
    EXPECT_NE(nullptr, manager.GetEngineClass("MonoBehaviour"));
    EXPECT_NE(nullptr, manager.GetEngineClassInNamespace("FormerlySerializedAsAttribute",
                                                         "VeltoEngine.Serialization"));
    EXPECT_TRUE(log.entries().empty());

    // With the second argument true a missing class is an accepted answer and logs nothing. The
    // same name without it, two lines on, must log one error.
    EXPECT_EQ(nullptr, manager.GetEngineClass("NoSuchEngineClass", true));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(nullptr, manager.GetEngineClass("NoSuchEngineClass"));
    EXPECT_EQ(
        1,
        log.CountLog(
            kLogTypeErrorEntry,
            "Mono Class NoSuchEngineClass couldn't be found! This might lead to random crashes later on!"));

    EXPECT_NE(nullptr, FindMethodInEngineNamespaces("StackTraceUtility", "SetProjectFolder"));
    EXPECT_EQ(nullptr, FindMethodInEngineNamespaces("StackTraceUtility", "NoSuchMethod"));
    EXPECT_EQ(nullptr, FindMethodInEngineNamespaces("NoSuchClass", "SetProjectFolder"));
    // The method was found a few lines up, so the null here is the code look-up's own answer and
    // not the result of a missing method.
    EXPECT_EQ(nullptr,
              LookupAOTMethodCode(FindMethodInEngineNamespaces("StackTraceUtility", "SetProjectFolder")));
}

TEST(MonoManagerTest, AssemblyMaskHasTheEngineAndTheScriptsThatExist)
{
    // One flag for each name, found without any reload: engine true, VeltoEditor.dll false,
    // RuntimeFixtures.dll true because the file exists, Absent.dll false.
    ScratchMonoManager scratch(EngineAndScripts({"RuntimeFixtures.dll", "Absent.dll"}));
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), scratch.manager->GetAvailableDllAssemblyMask());
    EXPECT_EQ("Managed/Absent.dll", scratch.manager->GetAssemblyPath(3));

    // Changing the names on the same manager shortens the mask from four flags to two, so the mask
    // follows the current list and is not kept from the earlier call.
    scratch.manager->GetAssemblyNames() = EngineAndScripts({});
    EXPECT_EQ((std::vector<bool>{true, false}), scratch.manager->GetAvailableDllAssemblyMask());
}

TEST(MonoManagerTest, ACorruptScriptAssemblyFailsAloneAndTheRestLoads)
{
    // Declared before the manager, so it is destroyed after it and the file stays on disk for as
    // long as the manager lives. The text opens with the two letters of a Windows executable but
    // has no valid header behind them.
    ManagedFile corrupt("CorruptScripts.dll", "MZ this is no assembly");
    ScratchMonoManager scratch(EngineAndScripts({"CorruptScripts.dll", "Absent.dll", "RuntimeFixtures.dll"}));
    mono_test::MonoLogCapture log;
    // The failure is remembered and does not end the reload: the checks below find the fixture
    // assembly, listed after the corrupt one, loaded.
    EXPECT_EQ(MonoManager::kReloadScriptAssemblyFailed, scratch.manager->ReloadAssembly());

    EXPECT_EQ(1, log.CountConsole("Begin MonoManager ReloadAssembly\n"));
    EXPECT_EQ(1, log.CountConsole("Failed loading assembly Managed/CorruptScripts.dll\n"));
    EXPECT_EQ(1, log.CountLog(kLogTypeErrorEntry,
                              "Loading script assembly \"Managed/CorruptScripts.dll\" failed!"));
    EXPECT_EQ(1, log.CountConsole("- Completed reload, in "));
    // An absent script assembly is skipped without a word.
    EXPECT_EQ(0, log.CountConsole("Absent"));
    EXPECT_EQ(0, log.CountLog(kLogTypeErrorEntry, "Absent"));

    const std::vector<MonoImage*>& images = scratch.manager->GetImages();
    // Two fixed entries and three scripts. An entry that did not load keeps a null place, so image
    // indices still match name indices and RuntimeFixtures.dll stays at 4.
    ASSERT_EQ(5u, images.size());
    EXPECT_NE(nullptr, images[0]);
    EXPECT_EQ(nullptr, images[1]);
    EXPECT_EQ(nullptr, images[2]);
    EXPECT_EQ(nullptr, images[3]);
    EXPECT_NE(nullptr, images[4]);
    // The common handles are filled in, which they are not when the engine assembly fails, as in
    // the next test.
    EXPECT_NE(nullptr, scratch.manager->commonHandles.monoBehaviour);
}

TEST(MonoManagerTest, AMissingEngineAssemblyEmptiesTheTablesAndEndsTheReload)
{
    // Entry 0 is taken as the engine assembly whatever its name, so a name without a file there is
    // the engine failure. RuntimeFixtures.dll is listed to show that a loadable script is not
    // reached.
    ScratchMonoManager scratch({"NoEngine.dll", "VeltoEditor.dll", "RuntimeFixtures.dll"});
    mono_test::MonoLogCapture log;
    EXPECT_EQ(MonoManager::kReloadEngineAssemblyFailed, scratch.manager->ReloadAssembly());
    EXPECT_EQ(1, log.CountConsole("Failed loading assembly Managed/NoEngine.dll\n"));
    EXPECT_EQ(1,
              log.CountLog(kLogTypeErrorEntry, "Loading script assembly \"Managed/NoEngine.dll\" failed!"));
    // No end phase: the script assembly is not loaded and no completion is reported.
    EXPECT_EQ(0, log.CountConsole("into Velto Child Domain"));
    EXPECT_EQ(0, log.CountConsole("- Completed reload"));
    EXPECT_EQ(nullptr, scratch.manager->GetEngineImage());
    EXPECT_EQ(nullptr, scratch.manager->commonHandles.monoBehaviour);
    // A wrapper request must give null too, and not an object of a class known before the failed
    // reload.
    EXPECT_EQ(nullptr, InstantiateScriptingWrapperForClassID(kClassIDComponent));
}

TEST(MonoManagerTest, AnotherReloadIsReportedAndGoesOn)
{
    ScratchMonoManager scratch(EngineAndScripts({"RuntimeFixtures.dll"}));
    {
        mono_test::MonoLogCapture log;
        EXPECT_EQ(MonoManager::kReloadSucceeded, scratch.manager->ReloadAssembly());
        // The first reload says nothing about repetition, so the error counted below belongs to
        // the second one alone.
        EXPECT_EQ(0, log.CountLog(kLogTypeErrorEntry, "Reload Assembly may not be called multiple times"));
    }
    // A new capture after the first has gone out of scope, so the completion line of the first
    // reload is not counted again.
    mono_test::MonoLogCapture log;
    EXPECT_EQ(MonoManager::kReloadSucceeded, scratch.manager->ReloadAssembly());
    EXPECT_EQ(1, log.CountLog(kLogTypeErrorEntry,
                              "Reload Assembly may not be called multiple times in the player"));
    EXPECT_EQ(1, log.CountConsole("- Completed reload, in "));
    EXPECT_NE(nullptr, scratch.manager->commonHandles.monoBehaviour);
    EXPECT_NE(nullptr, InstantiateScriptingWrapperForClassID(kClassIDComponent));
}

// A reload frees every method handle: the behaviours drop their instances and caches first, so
// that none dispatches through a freed handle afterwards.
TEST(MonoManagerTest, AReloadDropsTheBehavioursInstancesAndCaches)
{
    ScratchMonoManager scratch(EngineAndScripts({"LifecycleScripts.dll"}));
    ASSERT_EQ(MonoManager::kReloadSucceeded, scratch.manager->ReloadAssembly());
    MonoClass* klass = scratch.manager->FindClassInImages("LifecycleScripts", "PlainStart");
    ASSERT_NE(nullptr, klass);
    Velto::GameObject* gameObject = CreateGameObjectWithComponentsEx("Reloaded", 0, 0, "Transform", nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
    behaviour->Reset();
    gameObject->AddComponentInternal(behaviour);
    behaviour->SetClass(klass);
    MonoScriptCache* cache = behaviour->GetScriptCache();
    ASSERT_NE(nullptr, cache);
    // Cache and instance must both exist before the reload, otherwise the null checks after it
    // would prove nothing.
    ASSERT_NE(nullptr, behaviour->GetInstance());
    // The table and the behaviour account for two references. A count above 2 means a further
    // holder keeps the cache alive, and only then is the count read again: 3 before must be 2
    // after.
    const int heldBefore = cache->GetRefCount();

    {
        mono_test::MonoLogCapture log;
        EXPECT_EQ(MonoManager::kReloadSucceeded, scratch.manager->ReloadAssembly());
    }
    EXPECT_EQ(nullptr, behaviour->GetScriptCache());
    EXPECT_EQ(nullptr, behaviour->GetInstance());
    // With the cache gone, asking for a method must answer null and not read a slot.
    EXPECT_EQ(nullptr, behaviour->GetMethod(kScriptSlotStart));
    // Its reference went back (the cache itself may have gone with it).
    if (heldBefore > 2)
    {
        EXPECT_EQ(heldBefore - 1, cache->GetRefCount());
    }
    DestroyGameObjectHierarchy(*gameObject);
}

TEST(MonoManagerTest, SerializedFormHoldsTheScriptsAndTheAssemblyNames)
{
    mono_test::GetLoadedMonoManager();
    // Plain game objects serve as the scripts: the manager keeps instance ids, as the comparison
    // at the end of the test shows, so the type does not matter to the set.
    Object* scriptA = Object::CreateByClassID(kClassIDGameObject);
    Object* scriptB = Object::CreateByClassID(kClassIDGameObject);
    // Declared outside the block because the bytes must outlive the first manager. The reader is
    // created only after that one is gone, as both want the same slot.
    DynamicArray<uint8_t> bytes;
    {
        ScratchMonoManager scratch(EngineAndScripts({"Game.dll"}));
        // Registered with one repeated, so that the set has to drop the duplicate: three calls,
        // two entries.
        scratch.manager->RegisterScript(scriptB);
        scratch.manager->RegisterScript(scriptA);
        scratch.manager->RegisterScript(scriptA);
        EXPECT_EQ(2u, scratch.manager->GetScripts().size());

        FakeResolver resolver;
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.SetFlagsAndTargetPlatform(0, BinaryWriteTransfer::kNativeTargetPlatform);
        transfer.GetCachedWriter().Init(&cacher);
        scratch.manager->TransferEntry(transfer);
        // Ends the cached writing. The buffer is examined only after this call, so that it holds
        // everything written.
        transfer.GetCachedWriter().CompleteWriting();

        TypeTree tree;
        GenerateTypeTree(*scratch.manager, tree);
        EXPECT_EQ("MonoManager", tree.m_Type);
        EXPECT_EQ(2, tree.m_Version);
        const TypeTreeNode* scripts = FindTypeTreeChild(tree, "m_Scripts");
        ASSERT_NE(nullptr, scripts);
        EXPECT_EQ("set", scripts->m_Type);
        // The path names a child at each step. The set and the vector share the shape Array, then
        // data, and data describes one element.
        const TypeTreeNode* element = FindTypeTreeChild(tree, "m_Scripts.Array.data");
        ASSERT_NE(nullptr, element);
        EXPECT_EQ("PPtr<MonoScript>", element->m_Type);
        ASSERT_NE(nullptr, FindTypeTreeChild(tree, "m_Scripts.Array.data.m_PathID"));
        const TypeTreeNode* names = FindTypeTreeChild(tree, "m_AssemblyNames");
        ASSERT_NE(nullptr, names);
        EXPECT_EQ("vector", names->m_Type);
        const TypeTreeNode* name = FindTypeTreeChild(tree, "m_AssemblyNames.Array.data");
        ASSERT_NE(nullptr, name);
        EXPECT_EQ("string", name->m_Type);
        // The names are the last child of the tree, as they come last in the serialized data.
        EXPECT_EQ(&tree.m_Children.back(), names);
    }

    // Count 2, then the two references in id order, then the names.
    ASSERT_GE(bytes.Size(), 4u);
    int32_t count = 0;
    // The set's element count opens the data, with no version or header before it. The value 2
    // also shows that the repeated registration was not written.
    memcpy(&count, bytes.Data(), 4);
    EXPECT_EQ(2, count);

    // Starts without names, so what is compared at the end can have come only from the bytes.
    ScratchMonoManager reader({});
    FakeResolver resolver;
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    reader.manager->TransferEntry(transfer);
    // Reading must end exactly at the size written: a smaller position would mean that data was
    // left over, for instance by a field written but not read.
    EXPECT_EQ(bytes.Size(), transfer.GetCachedReader().EndReading());
    // The set iterates by ascending id. Which object got the smaller id is not assumed, hence min
    // and max.
    const std::vector<int> expected = {std::min(scriptA->GetInstanceID(), scriptB->GetInstanceID()),
                                       std::max(scriptA->GetInstanceID(), scriptB->GetInstanceID())};
    EXPECT_EQ(expected,
              std::vector<int>(reader.manager->GetScripts().begin(), reader.manager->GetScripts().end()));
    EXPECT_EQ(EngineAndScripts({"Game.dll"}), reader.manager->GetAssemblyNames());
    DeleteObject(scriptA);
    DeleteObject(scriptB);
}
} // namespace
