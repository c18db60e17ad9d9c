// Application seen from script code: platform and version answers, the hosting-page calls, level
// loads that are not in the build, the log handler's codes and threads, screenshots, permission
// requests and paths; the resource path rules, layer names and bundles from bad bytes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "Host/app/Sandbox.h"
#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/serialize/AsyncOperation.h"
#include "Runtime/serialize/ResourceManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/player/ScreenshotRequest.h"
#include "Runtime/player/UserAuthorization.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"
#include "tests/support/TempRoot.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string CallApplicationProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("ApplicationProbes"), nullptr, method, nullptr, 0);
}

TEST_F(BindingSceneTest, ApplicationReportsTheIPhonePlayer)
{
    EXPECT_EQ(CallApplicationProbe("Platform"),
              "8|True|False|False|False|True|4.6.1f1|0|0|1|False|0|False|[]|04618001");
}

TEST_F(BindingSceneTest, ExternalCallsAreOnlyLogged)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallApplicationProbe("ExternalCalls"), "done");
    // ExternalCall("f") and ExternalEval("f()") give the same text; a script ending in ';' and an
    // empty one pass unchanged; arguments become literals (64-bit integers and booleans quoted).
    EXPECT_EQ(log.CountLog(kLogTypeLog, "External Call: f();"), 3) << log.console();
    int empty = 0;
    for (const mono_test::CapturedLogEntry& entry : log.entries())
        empty += entry.text.find_first_not_of(" \n", 14) == std::string::npos &&
                         entry.text.rfind("External Call:", 0) == 0
                     ? 1
                     : 0;
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(log.CountLog(kLogTypeLog, "External Call: g(1, \"2\", \"a\\\"b\\n\", \"\\\"\", \"c\", new "
                                        "Array(3, 4), null, 1.5, \"True\");"),
              1)
        << log.console();
}

TEST_F(BindingSceneTest, LevelsOutsideTheBuildAreRefusedWithTheBuildSettingsHint)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallApplicationProbe("Levels"), "True|-1|[]");
    EXPECT_EQ(
        log.CountLog(kLogTypeError,
                     "Level 'nope' (-1) couldn't be loaded because it has not been added to the build "
                     "settings.\nTo add a level to the build settings use the menu File->Build Settings..."),
        2)
        << log.console();
}

TEST_F(BindingSceneTest, LogHandlerGetsTypeCodesOnlyOnItsThreadsAndDoesNotRecurse)
{
    mono_test::MonoLogCapture log;
    const std::string seen = CallApplicationProbe("LogHandlers");
    // Error, warning, log and exception by their codes; a worker's message only for the threaded
    // registration; a handler that logs is called once; a removed handler is not called.
    const size_t exception = seen.find("4:InvalidOperationException: x");
    EXPECT_EQ(seen.substr(0, 12), "0:e,2:w,3:l,") << seen;
    EXPECT_NE(exception, std::string::npos) << seen;
    EXPECT_EQ(seen.substr(seen.find('|')), "||3:worker|3:once|") << seen;
    EXPECT_EQ(log.CountLog(kLogTypeLog, "again once"), 0);
}

TEST_F(BindingSceneTest, AnAssertionReachesTheHandlerAsCodeOne)
{
    MonoClass* klass = bindings_test::ProbeClass("ApplicationProbes");
    EXPECT_EQ(bindings_test::Invoke(klass, nullptr, "StartRecording", nullptr, 0), "(null)");
    LogMessage("asserted", 0, "", __LINE__, 0x2);
    EXPECT_EQ(bindings_test::Invoke(klass, nullptr, "StopRecording", nullptr, 0), "1:asserted");
}

// An engine thread that the runtime does not know reaches a threaded handler, attached for the
// call only.
TEST_F(BindingSceneTest, AThreadedHandlerHearsAnEngineThread)
{
    MonoClass* klass = bindings_test::ProbeClass("ApplicationProbes");
    EXPECT_EQ(bindings_test::Invoke(klass, nullptr, "StartRecordingThreaded", nullptr, 0), "(null)");
    std::thread worker([] { LogMessage("engine worker", 0, "", __LINE__, 4); });
    worker.join();
    EXPECT_EQ(bindings_test::Invoke(klass, nullptr, "StopRecording", nullptr, 0), "3:engine worker");
}

TEST_F(BindingSceneTest, ScreenshotsGoToDocumentsWithTheSuperSizeClamped)
{
    test_support::TempName home("velto-screenshot-XXXXXX");
    ASSERT_NE(mkdtemp(home), nullptr);
    ASSERT_TRUE(SetupSandbox(home));
    ClearPendingScreenshot();
    EXPECT_EQ(CallApplicationProbe("Screenshot"), "queued");
    const ScreenshotRequest* request = GetPendingScreenshot();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->superSize, 16);
    EXPECT_EQ(request->path, GetSandboxDocumentsFolder() + "/s.png");
    QueueScreenshot("t.png", -3);
    EXPECT_EQ(GetPendingScreenshot()->superSize, 0);
    ClearPendingScreenshot();
    // Documents and Caches exist, so the paths are answered.
    const std::string paths = CallApplicationProbe("Paths");
    EXPECT_NE(paths.find("|" + GetSandboxDocumentsFolder() + "|" + GetSandboxCachesFolder()),
              std::string::npos)
        << paths;
    system((std::string("rm -rf '") + home + "'").c_str());
}

TEST_F(BindingSceneTest, ResourcePathRulesAndLayerNames)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallApplicationProbe("Resources"),
              "True|System.ArgumentException:Invalid path|System.NullReferenceException:(null)|"
              "System.NullReferenceException:(null)|System.NullReferenceException:(null)|[]|Default|-1|0");
    EXPECT_EQ(log.CountLog(kLogTypeError, "Layer index out of bounds"), 1);
}

TEST_F(BindingSceneTest, ABundleFromThreeRandomBytesIsADoneRequestWithoutABundle)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallApplicationProbe("BundleFromGarbage"), "True|1|True|True");
    EXPECT_EQ(log.CountLog(kLogTypeError, "Error parsing asset bundle") +
                  log.CountLog(kLogTypeError, "Asset bundle is incomplete"),
              1)
        << log.console();
}

// "foo/bar" and "foobar/baz" hold text assets, "things/holder" a game object with its transform.
TEST_F(BindingSceneTest, ResourcePathsIgnoreCaseAndMatchWholeFolders)
{
    ASSERT_EQ(GetGameManagerIfExists(kResourceManagerSlot), nullptr);
    ResourceManager* manager =
        static_cast<ResourceManager*>(Object::CreateByClassID(kClassIDResourceManager));
    ASSERT_NE(manager, nullptr);
    SetGameManagerByIndex(kResourceManagerSlot, manager);
    Object* bar = Object::CreateByClassID(kClassIDTextAsset);
    bar->SetName("Bar");
    Object* baz = Object::CreateByClassID(kClassIDTextAsset);
    Velto::GameObject* holder = CreateGameObjectWithComponentsEx("Holder", 0, 0, "Transform", nullptr);
    manager->AddResource("foo/bar", bar->GetInstanceID());
    manager->AddResource("foobar/baz", baz->GetInstanceID());
    manager->AddResource("things/holder", holder->GetInstanceID());
    const std::string seen =
        bindings_test::Invoke(bindings_test::ProbeClass("ResourcePathProbes"), nullptr, "Paths", nullptr, 0);
    EXPECT_EQ(seen, "Bar|True|Holder|0|1|1|2|1");
    SetGameManagerByIndex(kResourceManagerSlot, nullptr);
    DestroyObjectChecked(holder);
    DestroyObjectChecked(bar);
    DestroyObjectChecked(baz);
    DestroyObjectChecked(manager);
}

class DoneOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }
};

// A second release (dispose, then the finaliser) finds the field cleared and drops nothing more.
TEST_F(BindingSceneTest, AnOperationHandleReleasesItsReferenceOnce)
{
    DoneOperation* operation = new DoneOperation();
    operation->Retain();
    MonoClass* klass = GetCommonScriptingHandles().asyncOperation;
    MonoObject* handle = ScriptingObjectNew(klass);
    MonoClassField* field = mono_class_get_field_from_name(klass, "m_Ptr");
    AsyncOperation* pointer = operation;
    mono_field_set_value(handle, field, &pointer);
    MonoMethod* destroy = mono_class_get_method_from_name(klass, "InternalDestroy", 0);
    ASSERT_NE(destroy, nullptr);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(destroy, handle, nullptr, &exception);
    mono_runtime_invoke(destroy, handle, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(operation->GetRetainCount(), 1);
    void* after = reinterpret_cast<void*>(1);
    mono_field_get_value(handle, field, &after);
    EXPECT_EQ(after, nullptr);
    MonoMethod* isDone = mono_class_get_method_from_name(klass, "get_isDone", 0);
    mono_runtime_invoke(isDone, handle, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    operation->Release();
}

// Mode 0 ends the process at once and abnormally, after its line. The child is a fresh start of
// this binary (not a fork of a process whose runtime threads may hold a lock), its line on stderr.
TEST_F(BindingSceneTest, CommitSuicideEndsTheProcessAbnormally)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            CallApplicationProbe("Suicide");
            _exit(0);
        },
        [](int status) { return WIFSIGNALED(status); },
        "Committing suicide -- Intentionally Dereferencing NULL pointer");
}
} // namespace
