// Asset bundles from scripts: a bundle made by the bundle builder with a text asset and a prefab,
// opened from a file, from memory at once and through a creation request, looked up by name and
// type, loaded asynchronously and unloaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/serialize/AssetBundle.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Tools/bundlebuilder/BundleBuilder.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/support/TempRoot.h"

namespace
{
// Builds a small bundle from this text and hands it to static methods of the managed class
// BundleDriver, most of which answer with one string that the tests compare whole. In the text,
// each container entry names a slice of m_PreloadTable: the greeting takes one object from index 0
// (@2), the box two from index 1 (@3 and @4, its transform). The fixture builds the bytes anew for
// each test. On the way out it finishes pending loads before it unloads the bundles, then destroys
// what outlived them.
const char* const kBundleText = R"(
AssetBundle 1 {
    m_Name = "scripted"
    m_PreloadTable = [@2, @3, @4]
    m_Container = [
        { first = "assets/box.prefab", second = { preloadIndex = 1, preloadSize = 2, asset = @3 } },
        { first = "assets/greeting.txt", second = { preloadIndex = 0, preloadSize = 1, asset = @2 } }
    ]
    m_MainAsset = { preloadIndex = 0, preloadSize = 1, asset = @2 }
    m_RuntimeCompatibility = 1
}
TextAsset 2 { m_Name = "greeting" m_Script = "hello" }
GameObject 3 {
    m_Component = [{ first = 4, second = @4 }]
    m_Name = "Box"
    m_IsActive = true
}
Transform 4 { m_GameObject = @3 m_Father = null }
)";

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. Each
// builder error becomes a failure of its own; warnings are collected but not reported.
std::vector<uint8_t> BuildScriptedBundle()
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    EXPECT_TRUE(BuildAssetBundle({BundleContentText{"CAB-scripted", kBundleText, "scripted"}}, bytes, errors,
                                 warnings));
    for (const std::string& error : errors)
        ADD_FAILURE() << error;
    return bytes;
}

MonoClass* Driver()
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("BundleScripts", "BundleDriver");
}

// A managed null reads "(null)", which keeps it apart from the word "null" that the driver itself
// returns as a string. The cast is unchecked, so this is only for methods that return a string.
std::string AsText(MonoObject* result)
{
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "(null)";
}

// The arguments are managed objects or null, passed as an array of pointers. An exception that
// escapes the method fails the test, but the result is still returned, so callers must be ready
// for null.
MonoObject* Call(const char* method, std::vector<void*> arguments)
{
    MonoException* exception = nullptr;
    MonoObject* result = CallStaticMethod(Driver(), method, arguments.data(), &exception);
    EXPECT_EQ(nullptr, exception) << method;
    return result;
}

MonoArray* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    MonoArray* array = NewScriptingArray(mono_get_byte_class(), int(bytes.size()));
    // An empty array has no element 0 to take the address of. Bytes hold no references, so a plain
    // memory copy is enough.
    if (!bytes.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

class AssetBundleScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        ASSERT_NE(nullptr, Driver());
        // Made only if the process has no persistent manager yet. TearDown deletes m_OwnManager
        // alone, so a manager that was already there is left in place, and deleting null does
        // nothing.
        if (GetPersistentManagerPtr() == nullptr)
        {
            m_OwnManager = new PathNamePersistentManager();
            m_OwnManager->InitInstanceIDCounters();
        }
        test_support::TempName folder("velto_bundle_script_test_XXXXXX");
        // mkdtemp writes the final name over the X characters, so the folder name is valid only
        // after this call.
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        m_Bundle = BuildScriptedBundle();
    }

    void TearDown() override
    {
        // Comes first, because an operation still running could be using a bundle that is about to
        // be unloaded.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        DynamicArray<int> bundles;
        Object::FindAllDerivedObjects(kClassIDAssetBundle, &bundles, false);
        for (int instanceID : bundles)
        {
            // The IDs were collected beforehand, so each is looked up again and skipped if its
            // bundle is already gone.
            if (AssetBundle* bundle = static_cast<AssetBundle*>(Object::IDToPointer(instanceID)))
                UnloadAssetBundle(bundle, true);
        }
        // These objects were cut loose from their bundle, so unloading the bundles does not reach
        // them.
        for (int instanceID : m_Detached)
            DestroyObjectByInstanceID(instanceID);
        delete m_OwnManager;
        m_OwnManager = nullptr;
        RemovePath(m_Folder.c_str());
    }

    PathNamePersistentManager* m_OwnManager = nullptr;
    std::string m_Folder;
    std::vector<uint8_t> m_Bundle;
    std::vector<int> m_Detached;
};

TEST_F(AssetBundleScriptTest, ScriptsOpenABundleFileLookUpItsAssetsAndUnloadIt)
{
    const std::string path = m_Folder + "/scripted.bundle";
    ASSERT_TRUE(WriteBytesToFile(m_Bundle.data(), m_Bundle.size(), path.c_str()));
    // Text assets from elsewhere in the process may already exist, so the test compares counts
    // before and after instead of expecting exactly one.
    const int textAssetsBefore = Object::FindAllDerivedObjects(kClassIDTextAsset, nullptr, false);
    // The whole script run comes back as one line, with loaded objects written as name:type. The
    // NullReferenceException in it was caught by the driver; had it escaped, Call would have
    // reported a failure.
    const std::string seen = AsText(Call("OpenFile", {ScriptingStringNew(path.c_str())}));
    EXPECT_EQ("True;False;greeting:TextAsset;hello;null;Box:GameObject;greeting:TextAsset;1;1;"
              "NullReferenceException (null);hello;True",
              seen);
    // The text asset outlived the bundle, detached from its file.
    DynamicArray<int> texts;
    Object::FindAllDerivedObjects(kClassIDTextAsset, &texts, false);
    EXPECT_EQ(textAssetsBefore + 1, int(texts.Size()));
    for (int instanceID : texts)
    {
        Object* text = Object::IDToPointer(instanceID);
        if (text != nullptr && std::string(text->GetName()) == "greeting")
        {
            EXPECT_FALSE(text->IsPersistent());
            // Remembered for TearDown, since no bundle owns the text asset any more.
            m_Detached.push_back(instanceID);
        }
    }
    // A missing file gives the driver's own "null" and no exception, which Call would have
    // reported.
    EXPECT_EQ("null", AsText(Call("OpenFile", {ScriptingStringNew((m_Folder + "/missing.bundle").c_str())})));
}

TEST_F(AssetBundleScriptTest, CreationRequestsGiveTheirBundleOnceDone)
{
    // Null bytes give no request at all, unlike the bad bytes below, which give a request without
    // a bundle.
    EXPECT_EQ(nullptr, Call("StartFromMemory", {nullptr}));
    EXPECT_EQ("null", AsText(Call("DescribeRequest", {nullptr})));

    // Bad bytes: done at once, no bundle.
    MonoObject* bad = Call("StartFromMemory", {ManagedBytes({1, 2, 3})});
    ASSERT_NE(nullptr, bad);
    EXPECT_EQ("True;1;null", AsText(Call("DescribeRequest", {bad})));

    MonoObject* request = Call("StartFromMemory", {ManagedBytes(m_Bundle)});
    ASSERT_NE(nullptr, request);
    // During the wait only native code refers to the request. The handle keeps the collector from
    // freeing it, and the pointer is fetched again afterwards in case the object has moved.
    const uint32_t handle = ScriptingGCHandleNew(request);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    request = ScriptingGCHandleGetTarget(handle);
    EXPECT_EQ("True;1;scripted:AssetBundle", AsText(Call("DescribeRequest", {request})));

    // Needs the finished request, because the asset is loaded from the bundle the request carries.
    MonoObject* load = Call("StartAssetLoad", {request});
    ASSERT_NE(nullptr, load);
    // The load object needs a handle of its own for the second wait, for the same reason as the
    // request.
    const uint32_t loadHandle = ScriptingGCHandleNew(load);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    load = ScriptingGCHandleGetTarget(loadHandle);
    EXPECT_EQ("True;greeting:TextAsset", AsText(Call("FinishAssetLoad", {request, load})));
    // Both handles are freed only after the last use of the objects; a handle left behind would
    // keep its object alive.
    ScriptingGCHandleFree(loadHandle);
    ScriptingGCHandleFree(handle);
}

TEST_F(AssetBundleScriptTest, ImmediateCreationFromMemory)
{
    // The text asset, the box and its transform.
    EXPECT_EQ("True;scripted:AssetBundle;3", AsText(Call("Immediate", {ManagedBytes(m_Bundle)})));
    // Four bytes that are no bundle give null at once, without an exception.
    EXPECT_EQ("True;null", AsText(Call("Immediate", {ManagedBytes({9, 9, 9, 9})})));
}
} // namespace
