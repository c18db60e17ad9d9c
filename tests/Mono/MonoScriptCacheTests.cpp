// The script method cache: classification, the fixed slots and their form checks, the shared
// caches and their table, and MonoScript binding.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>

#include <thread>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// Going through the loaded manager makes the first call load the runtime. The result is null for a
// class that does not exist, which some tests below want.
MonoClass* ScriptClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("LifecycleScripts", name);
}

// The shared cache of the class, held for one test.
struct BuiltCache
{
    // Accepts the name of an absent class: the null class still yields a cache, of the missing
    // kind, so the pointer can be used without a check.
    explicit BuiltCache(const char* className)
    {
        MonoClass* klass = ScriptClass(className);
        cache = GetOrCreateScriptCache(klass, nullptr);
        cache->AddRef();
    }
    // Gives back the one reference taken above. If no script or other test holds the cache, it
    // leaves the table here, so the next BuiltCache of the class builds it afresh and logs its
    // messages again.
    ~BuiltCache() { cache->Release(); }
    MonoScriptCache* cache;
};

// Console entries with their level: mode 2052 prints at level 3 and names the cache's file.
struct ConsoleEntries
{
    LogCapture capture;
    bool HasScriptError(const std::string& text) const
    {
        for (const ConsoleLine& line : capture.Lines())
        {
            // Text, level and file name must all match on one line. The same words printed at
            // another level, or from another source file, do not count.
            if (line.level == 3 && line.text.find(text) != std::string::npos &&
                line.text.find("Filename: Runtime/Mono/MonoScriptCache") != std::string::npos)
                return true;
        }
        return false;
    }
};
} // namespace

TEST(MonoScriptCache, ClassifiesScriptKinds)
{
    // The suffix `1 is part of the name that metadata gives a generic class with one type
    // parameter.
    const struct
    {
        const char* className;
        int kind;
    } cases[] = {
        {"LifecycleProbe", kScriptKindMonoBehaviour}, {"DataAsset", kScriptKindScriptableObject},
        {"AbstractScript", kScriptKindAbstract},      {"GenericScript`1", kScriptKindGeneric},
        {"NotAScript", kScriptKindNotDerived},
    };
    for (const auto& c : cases)
    {
        // Needed before the cache is built: an absent class would otherwise show up only as the
        // missing kind.
        ASSERT_NE(ScriptClass(c.className), nullptr) << c.className;
        BuiltCache built(c.className);
        EXPECT_EQ(built.cache->GetScriptKind(), c.kind) << c.className;
        // Compares two truth values: the method list is empty exactly when the kind is negative. A
        // class that cannot serve as a script gets a cache, but no methods.
        EXPECT_EQ(built.cache->GetMethods().Empty(), c.kind < 0) << c.className;
    }
    BuiltCache missing("NoSuchClass");
    EXPECT_EQ(missing.cache->GetScriptKind(), kScriptKindMissing);
    EXPECT_EQ(missing.cache->GetKey(), "ClassNotFound");
    // An empty class name is replaced by 'Unknown' in the message. The usable kind below gives no
    // message at all.
    EXPECT_EQ(MonoScriptCache::GetScriptKindMessage(kScriptKindAbstract, ""),
              "The class named 'Unknown' is abstract. The script class can't be abstract!");
    EXPECT_EQ(MonoScriptCache::GetScriptKindMessage(kScriptKindMonoBehaviour, "A"), "");
}

TEST(MonoScriptCache, FixedSlotsFollowTheMethodForms)
{
    // Opened before the caches are built, because form errors are logged during the build and
    // would otherwise be missed.
    ConsoleEntries log;
    {
        BuiltCache probe("LifecycleProbe");
        const MonoScriptCache& cache = *probe.cache;
        for (int slot : {kScriptSlotUpdate, kScriptSlotLateUpdate, kScriptSlotFixedUpdate, kScriptSlotAwake,
                         kScriptSlotStart, kScriptSlotOnEnable, kScriptSlotOnDisable,
                         kScriptSlotCoroutineStart, kScriptSlotOnDestroy})
            EXPECT_NE(cache.GetMethod(slot), nullptr) << slot;
        EXPECT_EQ(cache.GetMethod(kScriptSlotMain), nullptr);
        EXPECT_EQ(cache.GetMethod(kScriptSlotGUI), nullptr);
        // An ordinary Start fills both slots with the same method.
        EXPECT_EQ(cache.GetMethod(kScriptSlotStart), cache.GetMethod(kScriptSlotCoroutineStart));
    }
    {
        BuiltCache coroutineStart("CoroutineStart");
        // A coroutine Start fills only the coroutine slot. The empty plain slot beside it is what
        // tells the two forms apart.
        EXPECT_EQ(coroutineStart.cache->GetMethod(kScriptSlotStart), nullptr);
        EXPECT_NE(coroutineStart.cache->GetMethod(kScriptSlotCoroutineStart), nullptr);
        BuiltCache plainStart("PlainStart");
        EXPECT_NE(plainStart.cache->GetMethod(kScriptSlotStart), nullptr);
        EXPECT_NE(plainStart.cache->GetMethod(kScriptSlotCoroutineStart), nullptr);
    }
    EXPECT_EQ(log.capture.Text().find("Script error"), std::string::npos) << log.capture.Text();
}

TEST(MonoScriptCache, WrongFormsAreLoggedAsScriptErrors)
{
    ConsoleEntries log;
    BuiltCache update("UpdateCoroutine");
    // A method of the wrong form leaves its slot null, so it is treated as absent besides being
    // reported.
    EXPECT_EQ(update.cache->GetMethod(kScriptSlotUpdate), nullptr);
    EXPECT_TRUE(log.HasScriptError("Script error (UpdateCoroutine): Update() can not be a coroutine."))
        << log.capture.Text();

    BuiltCache awake("AwakeWithParameter");
    EXPECT_EQ(awake.cache->GetMethod(kScriptSlotAwake), nullptr);
    EXPECT_TRUE(log.HasScriptError("Script error (AwakeWithParameter): Awake() can not take parameters."));

    // RenderTexture derives from Texture: a base-class parameter accepts it.
    BuiltCache textures("ImageOfTextures");
    EXPECT_NE(textures.cache->GetMethod(kScriptSlotRenderImage), nullptr);
    BuiltCache one("ImageOfOne");
    EXPECT_EQ(one.cache->GetMethod(kScriptSlotRenderImage), nullptr);
    EXPECT_TRUE(
        log.HasScriptError("Script error (ImageOfOne): OnRenderImage.\nThe function must have exactly 2 "
                           "parameters.\nThe function will be ignored."));
}

TEST(MonoScriptCache, DerivedMethodsHideBaseMethods)
{
    BuiltCache derived("DerivedScript");
    ScriptingMethodPtr update = derived.cache->GetMethod(kScriptSlotUpdate);
    ASSERT_NE(update, nullptr);
    // The handle's declaring class shows which Update won. A base method in the slot would report
    // the base class here.
    EXPECT_EQ(mono_method_get_class(update->method), ScriptClass("DerivedScript"));
    EXPECT_NE(derived.cache->FindMethod("Shared"), nullptr);
    // Names are matched with case.
    EXPECT_EQ(derived.cache->FindMethod("shared"), nullptr);
}

TEST(MonoScriptCache, OneCachePerClassReleasedWithItsLastHolder)
{
    MonoClass* klass = ScriptClass("PlainStart");
    // Later counts are relative to this one, so caches held elsewhere in the process do not
    // disturb the test.
    const int before = GetScriptCacheCount();
    // Two scripts for one class: the second must take the existing cache, so the table grows by
    // one entry and not by two.
    MonoScript* first = CreateMonoScriptForClass(klass);
    MonoScript* second = CreateMonoScriptForClass(klass);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetScriptCache(), nullptr);
    EXPECT_EQ(first->GetScriptCache(), second->GetScriptCache());
    EXPECT_EQ(first->GetScriptCache()->GetRefCount(), 3); // the table and the two scripts
    EXPECT_EQ(first->GetAssemblyName(), "LifecycleScripts.dll");
    EXPECT_EQ(first->GetScriptFullClassName(), "LifecycleScripts.PlainStart");
    MonoScript* found = FindScriptForClass(klass);
    // Both scripts stand for the class, and which of them the look-up meets first is not promised.
    EXPECT_TRUE(found == first || found == second);
    EXPECT_EQ(GetScriptCacheCount(), before + 1);
    // The count falls from 3 to 2, the table and the second script, so the entry stays. Destroying
    // the second script leaves only the table's reference, and that alone does not keep a cache
    // alive.
    DestroyObjectByInstanceID(first->GetInstanceID());
    EXPECT_EQ(GetScriptCacheCount(), before + 1);
    DestroyObjectByInstanceID(second->GetInstanceID());
    EXPECT_EQ(GetScriptCacheCount(), before);
}

TEST(MonoScriptCache, EqualHashesWithDifferentKeysKeepTheirOwnCaches)
{
    // Two classes whose keys hash alike must not share a table entry: the key text decides.
    MonoScriptCache* a = new MonoScriptCache(nullptr, "Image:Space:First", 1234u);
    MonoScriptCache* b = new MonoScriptCache(nullptr, "Image:Space:Second", 1234u);
    RegisterScriptCache(a);
    RegisterScriptCache(b);
    EXPECT_EQ(FindScriptCache(1234u, "Image:Space:First"), a);
    EXPECT_EQ(FindScriptCache(1234u, "Image:Space:Second"), b);
    // An equal hash is not enough: with no matching key the answer is null, not one of the two
    // neighbours.
    EXPECT_EQ(FindScriptCache(1234u, "Image:Space:Third"), nullptr);
    // A single Release takes the entry out of the table, so the test deletes nothing itself and
    // must not use the pointer afterwards. The neighbour with the same hash has to survive the
    // removal.
    a->Release();
    EXPECT_EQ(FindScriptCache(1234u, "Image:Space:First"), nullptr);
    EXPECT_EQ(FindScriptCache(1234u, "Image:Space:Second"), b);
    b->Release();
    EXPECT_EQ(FindScriptCache(1234u, "Image:Space:Second"), nullptr);
}

TEST(MonoScript, MissingClassBindsTheMissingKind)
{
    MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassIDMonoScript));
    ASSERT_NE(script, nullptr);
    // The order is class name, namespace, assembly. Setting the names binds nothing yet; OnLoaded
    // does that.
    script->SetScriptNames("Nowhere", "LifecycleScripts", "LifecycleScripts.dll");
    script->OnLoaded(kLoadModeFromFile);
    EXPECT_EQ(script->GetClass(), nullptr);
    EXPECT_EQ(script->GetScriptKind(), kScriptKindMissing);
    // Bit 2 of the load mode leaves the binding alone.
    script->SetScriptNames("PlainStart", "LifecycleScripts", "LifecycleScripts.dll");
    script->OnLoaded(2);
    EXPECT_EQ(script->GetScriptKind(), kScriptKindMissing);
    // The names set before the previous call take effect only now, which shows that the call with
    // mode 2 really skipped the binding.
    script->OnLoaded(kLoadModeFromFile);
    EXPECT_EQ(script->GetClass(), ScriptClass("PlainStart"));
    DestroyObjectByInstanceID(script->GetInstanceID());
}

// A script read from a file whose manager record does not list it (a scene's own) is found by its
// class and by its names, then known.
TEST(MonoScript, LookupsFindALoadedScriptTheManagerDoesNotList)
{
    // Held by reference, so each GetScripts call below sees the list as the look-ups have changed
    // it.
    const ScriptingManager& manager = mono_test::GetLoadedMonoManager();
    // Builds a script from its names and binds it without registering it, unlike
    // CreateMonoScriptForClass, whose scripts are listed at once.
    const auto loaded = [](const char* className)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassIDMonoScript));
        script->SetScriptNames(className, "LifecycleScripts", "LifecycleScripts.dll");
        script->OnLoaded(kLoadModeFromFile);
        return script;
    };
    MonoScript* plain = loaded("PlainStart");
    MonoScript* coroutine = loaded("CoroutineStart");
    MonoScript* derived = loaded("DerivedScript");
    ASSERT_EQ(manager.GetScripts().count(plain->GetInstanceID()), 0u);
    EXPECT_EQ(FindScriptForClass(ScriptClass("PlainStart")), plain);
    // The look-up itself added the script, so a later one can find it through the list.
    EXPECT_EQ(manager.GetScripts().count(plain->GetInstanceID()), 1u);
    EXPECT_EQ(FindScriptByClassName("CoroutineStart"), coroutine);
    EXPECT_EQ(FindScriptByFullName("DerivedScript", "LifecycleScripts", "LifecycleScripts.dll"), derived);
    // An empty namespace is compared like any other and does not match every namespace.
    EXPECT_EQ(FindScriptByFullName("DerivedScript", "", "LifecycleScripts.dll"), nullptr);
    for (MonoScript* script : {plain, coroutine, derived})
        DestroyObjectByInstanceID(script->GetInstanceID());
}

// A destroyed script leaves the manager's list at the next lookup that meets it.
TEST(MonoScript, LookupsDropScriptsThatWereDestroyed)
{
    const ScriptingManager& manager = mono_test::GetLoadedMonoManager();
    MonoScript* gone = CreateMonoScriptForClass(ScriptClass("PlainStart"));
    MonoScript* kept = CreateMonoScriptForClass(ScriptClass("CoroutineStart"));
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(kept, nullptr);
    // The ids are saved first, because the objects cannot be asked for them once destroyed.
    const int goneID = gone->GetInstanceID();
    const int keptID = kept->GetInstanceID();
    EXPECT_EQ(manager.GetScripts().count(goneID), 1u);
    DestroyObjectByInstanceID(goneID);

    // A name no script has: the walk meets every entry.
    EXPECT_EQ(FindScriptByClassName("NoScriptIsNamedSo"), nullptr);
    EXPECT_EQ(manager.GetScripts().count(goneID), 0u);
    // The walk removes only entries whose object is gone; a living script with another name stays
    // listed.
    EXPECT_EQ(manager.GetScripts().count(keptID), 1u);
    DestroyObjectByInstanceID(keptID);
    // The look-up by full name must clear out dead entries just as the one by class name does.
    EXPECT_EQ(FindScriptByFullName("NoScriptIsNamedSo", "", ""), nullptr);
    EXPECT_EQ(manager.GetScripts().count(keptID), 0u);
}

// The loading thread rebinds the scripts it loads (OnLoadedOnLoaderThread) while the main thread
// binds and releases its own: the two threads create, share and destroy the same caches, so the
// table and the last releases must not interleave.
TEST(MonoScript, BindingOnTheLoadingThreadAndTheMainThreadKeepsTheCachesWhole)
{
    // Nowhere is not a class, so the cache of the missing kind is contended for along with the two
    // real ones.
    const char* const kClassNames[] = {"PlainStart", "CoroutineStart", "Nowhere"};
    const int kRounds = 3000;
    // Taken before any cache is made here, so the last check of the test demands that every one of
    // them is gone again.
    const int before = GetScriptCacheCount();
    auto makeScript = []
    {
        MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassIDMonoScript));
        script->SetScriptNames("Nowhere", "LifecycleScripts", "LifecycleScripts.dll");
        return script;
    };
    MonoScript* loaded = makeScript();
    MonoScript* mainScript = makeScript();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(mainScript, nullptr);
    // The runtime loads the classes' method metadata once, before the race: the test is about the
    // engine's table, which is made and emptied again at every round below.
    for (const char* name : kClassNames)
    {
        // Built and released at once. Only the runtime's own metadata stays loaded; the cache is
        // not kept for the race.
        BuiltCache warm(name);
    }

    std::thread loader(
        [&]
        {
            // Mono requires a thread to be attached before it works with managed classes. The
            // scope covers the whole loop and ends before the thread does.
            ScriptingThreadAttachScope attach(GetScriptingRootDomain());
            for (int round = 0; round < kRounds; ++round)
            {
                // Each thread touches only its own script, so what the two share is the table and
                // the caches.
                loaded->SetScriptNames(kClassNames[round % 3], "LifecycleScripts", "LifecycleScripts.dll");
                loaded->OnLoadedOnLoaderThread();
            }
        });
    for (int round = 0; round < kRounds; ++round)
    {
        // One class ahead of the loader: in round 0 the loader binds PlainStart and this thread
        // CoroutineStart. The threads are not kept in step, so they still meet on the same class.
        mainScript->SetScriptNames(kClassNames[(round + 1) % 3], "LifecycleScripts", "LifecycleScripts.dll");
        mainScript->OnLoaded(kLoadModeFromFile);
    }
    // Nothing is inspected before the loader has ended, so the checks below read settled values.
    loader.join();

    // Each script holds the cache of its last class, counted once besides the table's reference.
    const MonoScriptCache* loadedCache = loaded->GetScriptCache();
    const MonoScriptCache* mainCache = mainScript->GetScriptCache();
    ASSERT_NE(loadedCache, nullptr);
    ASSERT_NE(mainCache, nullptr);
    // The last round is 2999: the loader ends on 2999 % 3 = 2, Nowhere, whose class is null, and
    // the main thread on 3000 % 3 = 0, PlainStart. The caches must therefore differ.
    EXPECT_EQ(loaded->GetClass(), ScriptClass(kClassNames[(kRounds - 1) % 3]));
    EXPECT_EQ(mainScript->GetClass(), ScriptClass(kClassNames[kRounds % 3]));
    EXPECT_NE(loadedCache, mainCache);
    EXPECT_EQ(FindScriptCache(loadedCache->GetKeyHash(), loadedCache->GetKey()), loadedCache);
    EXPECT_EQ(FindScriptCache(mainCache->GetKeyHash(), mainCache->GetKey()), mainCache);
    EXPECT_GE(loadedCache->GetRefCount(), 2);
    EXPECT_GE(mainCache->GetRefCount(), 2);
    DestroyObjectByInstanceID(loaded->GetInstanceID());
    DestroyObjectByInstanceID(mainScript->GetInstanceID());
    EXPECT_EQ(GetScriptCacheCount(), before);
}
