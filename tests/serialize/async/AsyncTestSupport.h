#pragma once
// Loading-thread tests: operations whose halves a test scripts, a gate that holds the loading
// thread inside an operation, services that record what the manager and the operations ask of
// the layers above, scene files written to temp files, and a frame harness that runs the
// main-thread step, the delayed-call passes and the update managers frame by frame.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/serialize/PreloadManager.h"

namespace async_test
{
// Ids that no engine class and no other serialize test uses.
enum AsyncTestClassIDs
{
    kClassIDScenePiece = 172,
    kClassIDSceneBehaviour = 174,
};

// A component of the test scenes: one value, and the load modes it was woken with.
class ScenePiece : public Velto::Component
{
    DECLARE_OBJECT_CLASS(ScenePiece, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ScenePiece(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~ScenePiece() override {}
    void OnLoaded(int loadMode) override;

    int32_t value = 0;
    std::vector<int> loadModes;

    // Runs inside OnLoaded when set (main thread).
    static std::function<void(ScenePiece&)>& OnAwake()
    {
        static std::function<void(ScenePiece&)> s_OnAwake;
        return s_OnAwake;
    }
};

template <class TransferFunction> void ScenePiece::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
}

// A behaviour of the test scenes in the fixed, update and late managers; every call is logged with
// the harness frame and phase it ran in.
class SceneBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(SceneBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    SceneBehaviour(int memLabel, int creationMode)
        : Super(memLabel, creationMode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
        m_Enabled = 1;
    }
    ~SceneBehaviour() override {}

    void Update() override { Log("Update"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void AddToManager() override;
    void RemoveFromManager() override;

    struct Call
    {
        int frame;
        std::string phase;
        std::string kind;
    };
    static std::vector<Call>& Calls()
    {
        static std::vector<Call> s_Calls;
        return s_Calls;
    }

private:
    void Log(const char* kind);

    BehaviourManagerNode m_UpdateNode;
    BehaviourManagerNode m_FixedNode;
    BehaviourManagerNode m_LateNode;
};

template <class TransferFunction> void SceneBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Class registration, once per process as at start-up.
void EnsureAsyncTestEnvironment();

// For tests that load scenes: the message tables and, when none exists, a persistent manager for
// the test's life. The destructor releases the global preload manager and destroys the scene
// objects left behind.
class ScopedSceneEnvironment
{
public:
    ScopedSceneEnvironment();
    ~ScopedSceneEnvironment();
    ScopedSceneEnvironment(const ScopedSceneEnvironment&) = delete;
    ScopedSceneEnvironment& operator=(const ScopedSceneEnvironment&) = delete;

private:
    bool m_OwnsPersistentManager = false;
};

// Opens once; every Wait after that returns at once.
class Gate
{
public:
    void Open();
    void Wait();
    bool IsOpen();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Open = false;
};

// Thread-safe record of which operations performed, in order.
class OperationLog
{
public:
    void Add(int tag);
    std::vector<int> Get();

private:
    std::mutex m_Mutex;
    std::vector<int> m_Tags;
};

// An operation whose heavy half logs its tag, optionally waits at a gate, and finishes unless it
// has a light half; the light half finishes it.
class ScriptedOperation : public PreloadManagerOperation
{
public:
    ScriptedOperation(int tag, OperationLog* log) : m_Tag(tag), m_Log(log) {}
    ~ScriptedOperation() override { ++DestroyedCount(); }

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return hasLightHalf; }
    bool MustCompleteNextFrame() override { return mustCompleteNextFrame; }
    bool GetAllowSceneActivation() const override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override { allowActivation = allow; }

    bool hasLightHalf = false;
    bool mustCompleteNextFrame = false;
    bool allowActivation = true;
    Gate* gate = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> insideDuringPerform{false};
    int integrateCalls = 0;

    static std::atomic<int>& DestroyedCount()
    {
        static std::atomic<int> s_Count{0};
        return s_Count;
    }

private:
    int m_Tag;
    OperationLog* m_Log;
};

// Records the services' calls; a hook may run at every texture upload (once per main-thread step).
class RecordingServices : public IPreloadServices
{
public:
    RecordingServices() { SetPreloadServices(this); }
    ~RecordingServices() override { SetPreloadServices(nullptr); }

    void UploadPendingTextures() override;
    void ActivateLoadedLevel(int levelIndex, const core::string& levelPath, ObjectAwakeQueue& queue) override;
    void ActivateLoadedLevelAdditive(const core::string& levelPath, ObjectAwakeQueue& queue) override;
    void ActivateMainDataLevel(ObjectAwakeQueue& queue) override;
    void UnloadUnusedAssets(bool includeManagedHeap) override;

    struct Activation
    {
        std::string kind;
        int levelIndex;
        std::string levelPath;
        uint32_t queuedObjects;
    };
    std::vector<Activation> activations;
    int uploads = 0;
    int unloads = 0;
    std::function<void()> onStep;
};

// Coroutine stand-ins: count completions and cleanups per user-data slot.
struct CoroutineRecord
{
    int completions = 0;
    int cleanups = 0;
    Object* lastBehaviour = nullptr;
};
void RecordCompletion(Object* behaviour, void* userData);
void RecordCleanup(void* userData);

// Steps the manager until the predicate holds; false after maxSteps.
bool StepUntil(PreloadManager& manager, const std::function<bool()>& done, int maxSteps = 2000);

// A scene file of `count` game objects, each with a transform, `piecesPerObject` pieces whose
// values count up from 1 and optionally a behaviour, followed by the extra objects. Written to a
// temp file, removed with it.
class TempSceneFile
{
public:
    TempSceneFile(int count, int piecesPerObject, const std::vector<Object*>& extraObjects = {},
                  bool withBehaviours = false);
    ~TempSceneFile();
    const core::string& Path() const { return m_Path; }
    size_t ByteSize() const { return m_ByteSize; }

private:
    core::string m_Path;
    size_t m_ByteSize = 0;
};

// Destroys every live object of the class (and its derived classes).
void DestroyObjectsOfClass(int classID);
// Destroys the pieces, transforms, game objects and preload lists left by a test.
void DestroySceneObjects();

// One frame as the player loop orders the steps that this library and the object model own: the
// loading thread's main-thread step, the delayed calls before the fixed steps, one fixed step
// (fixed updates, fixed delayed calls), Update, the update delayed calls, LateUpdate, the
// delayed calls again, the update manager and the end-of-frame delayed calls. The clock moves by
// a fixed step each frame.
class FrameHarness
{
public:
    explicit FrameHarness(PreloadManager& manager, double frameSeconds = 1.0 / 60.0);
    // The harness running now, or null.
    static FrameHarness* Current();
    ~FrameHarness();
    FrameHarness(const FrameHarness&) = delete;
    FrameHarness& operator=(const FrameHarness&) = delete;

    void RunFrame();
    // Runs frames until the predicate holds after a frame; the number of frames run, or -1.
    int RunFramesUntil(const std::function<bool()>& done, int maxFrames);

    int GetFrameCount() const { return m_FrameCount; }
    double GetTime() const { return m_Time; }
    // The step running now ("preload", "delayed4", "fixed", "update", "lateUpdate", "endOfFrame"),
    // for callbacks that record when they ran.
    const char* GetPhase() const { return m_Phase; }

private:
    PreloadManager& m_Manager;
    double m_FrameSeconds;
    double m_Time = 0.0;
    int m_FrameCount = 0;
    bool m_OwnsBehaviourManagers = false;
    int m_OwnedDelayedCallManager = 0;
    const char* m_Phase = "";
};
} // namespace async_test
