/*
 * Supplies the scripted operations, recording services, temporary scenes and frame loop with which
 * the loading-thread tests drive a PreloadManager. Control alternates between two threads: the
 * loading thread runs an operation's Perform, which may block on a Gate, while the test steps the
 * manager through StepUntil or FrameHarness. Gate and OperationLog are shared by both threads and
 * guard their state with a mutex. Scene tests need the classes registered first, then the message
 * tables and a persistent manager, and the teardown ends the loading thread before it destroys
 * objects. The harness is reached through one file-wide pointer, which lets plain clock functions
 * and logged behaviours find the current frame.
 */
#include "tests/serialize/async/AsyncTestSupport.h"

#include <cstdio>

#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/objects/SerializeMacros.h"
#include "tests/serialize/SceneFileWriter.h"
#include "tests/support/TempRoot.h"

namespace async_test
{
IMPLEMENT_OBJECT_SERIALIZE(ScenePiece)
IMPLEMENT_OBJECT_SERIALIZE(SceneBehaviour)

void SceneBehaviour::AddToManager()
{
    // The behaviour sits in three managers at once, so each gets a node of its own.
    // RemoveFromManager has to pair the same nodes with the same managers.
    GetBehaviourManager().QueueBehaviour(m_UpdateNode, 0);
    GetFixedBehaviourManager().QueueBehaviour(m_FixedNode, 0);
    GetLateBehaviourManager().QueueBehaviour(m_LateNode, 0);
}

void SceneBehaviour::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedNode);
    GetLateBehaviourManager().RemoveBehaviour(m_LateNode);
}

void SceneBehaviour::Log(const char* kind)
{
    // Calls made outside a harness are logged with frame -1 and an empty phase, which keeps them
    // distinct from harness frames, whose numbers start at 1.
    FrameHarness* harness = FrameHarness::Current();
    Calls().push_back({harness != nullptr ? harness->GetFrameCount() : -1,
                       harness != nullptr ? harness->GetPhase() : "", kind});
}

void ScenePiece::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The mode is stored before the hook runs, so a hook that inspects the piece already finds the
    // current load in loadModes.
    loadModes.push_back(loadMode);
    if (OnAwake())
        OnAwake()(*this);
}

void EnsureAsyncTestEnvironment()
{
    // The initialiser of a function-local static runs once, even if several threads arrive
    // together, so later calls fall straight through.
    static const bool s_Registered = []
    {
        // Another test in the same process may have registered the engine's callbacks already;
        // finding the game object class is taken as the sign of that.
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        // The engine's classes first: a class finds its base only when that is registered.
        Object::RegisterAllClasses();
        Object::RegisterClassInfo(kClassIDScenePiece, kClassIDComponent, "ScenePiece",
                                  int(sizeof(ScenePiece)), &ProduceObject<ScenePiece>, false);
        Object::RegisterClassInfo(kClassIDSceneBehaviour, kClassIDBehaviour, "SceneBehaviour",
                                  int(sizeof(SceneBehaviour)), &ProduceObject<SceneBehaviour>, false);
        // The second pass takes in the two test classes just added, whose bases were registered by
        // the first.
        Object::RegisterAllClasses();
        InitializeConstantStringPool();
        return true;
    }();
    (void)s_Registered;
}

ScopedSceneEnvironment::ScopedSceneEnvironment()
{
    EnsureAsyncTestEnvironment();
    Velto::GameObject::InitializeMessageIdentifiers();
    Velto::GameObject::InitializeMessageHandlers();
    // An existing manager is left alone, and the flag keeps the destructor from tearing down one
    // that this object did not create.
    if (GetPersistentManagerPtr() == nullptr)
    {
        InitPersistentManager();
        m_OwnsPersistentManager = true;
    }
}

ScopedSceneEnvironment::~ScopedSceneEnvironment()
{
    // The loading thread goes first: nothing may read while objects and files go away.
    ReleasePreloadManager();
    DestroySceneObjects();
    if (m_OwnsPersistentManager)
        CleanupPersistentManager();
    CleanupMessageDispatchTable();
}

void Gate::Open()
{
    // The flag changes under the mutex so that a waiter cannot see it false, miss the notification
    // and then sleep for good.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Open = true;
    m_Condition.notify_all();
}

void Gate::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate covers spurious wake-ups and also a gate that was opened before the wait
    // began.
    m_Condition.wait(lock, [this] { return m_Open; });
}

bool Gate::IsOpen()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Open;
}

void OperationLog::Add(int tag)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Tags.push_back(tag);
}

std::vector<int> OperationLog::Get()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The copy is made while the lock is held, so the caller can walk it while the loading thread
    // goes on adding tags.
    return m_Tags;
}

void ScriptedOperation::Perform()
{
    // Set before the gate, so a test can poll it to learn that the thread is inside the heavy
    // half. The tag is logged before the gate too, which makes the log an order of starts.
    started = true;
    if (m_Log != nullptr)
        m_Log->Add(m_Tag);
    if (gate != nullptr)
        gate->Wait();
    if (hasLightHalf)
    {
        // The operation stays at 0.9 and not done until IntegrateMainThread completes it.
        SetProgress(0.9F);
        return;
    }
    SetProgress(1.0F);
    SetDone();
}

void ScriptedOperation::IntegrateMainThread()
{
    ++integrateCalls;
    SetProgress(1.0F);
    SetDone();
}

void RecordingServices::UploadPendingTextures()
{
    ++uploads;
    if (onStep)
        onStep();
}

void RecordingServices::ActivateLoadedLevel(int levelIndex, const core::string& levelPath,
                                            ObjectAwakeQueue& queue)
{
    // Recorded before the base call, so queuedObjects is the size handed in, whatever activation
    // then does with the queue.
    activations.push_back({"replace", levelIndex, levelPath.c_str(), queue.Size()});
    IPreloadServices::ActivateLoadedLevel(levelIndex, levelPath, queue);
}

void RecordingServices::ActivateLoadedLevelAdditive(const core::string& levelPath, ObjectAwakeQueue& queue)
{
    activations.push_back({"additive", -1, levelPath.c_str(), queue.Size()});
    IPreloadServices::ActivateLoadedLevelAdditive(levelPath, queue);
}

void RecordingServices::ActivateMainDataLevel(ObjectAwakeQueue& queue)
{
    activations.push_back({"mainData", -1, "", queue.Size()});
    IPreloadServices::ActivateMainDataLevel(queue);
}

void RecordingServices::UnloadUnusedAssets(bool /*includeManagedHeap*/)
{
    // Unlike the activations, this is not passed on to the base; the request is only counted.
    ++unloads;
}

void RecordCompletion(Object* behaviour, void* userData)
{
    CoroutineRecord* record = static_cast<CoroutineRecord*>(userData);
    ++record->completions;
    record->lastBehaviour = behaviour;
}

void RecordCleanup(void* userData)
{
    ++static_cast<CoroutineRecord*>(userData)->cleanups;
}

bool StepUntil(PreloadManager& manager, const std::function<bool()>& done, int maxSteps)
{
    // The predicate is checked before each step and once more after the last, so a condition that
    // already holds costs no step, and maxSteps of 0 still tests it once.
    for (int i = 0; i < maxSteps; ++i)
    {
        if (done())
            return true;
        manager.UpdatePreloading(false);
        // A frame's worth of time for the loading thread: the step itself never sleeps.
        Thread::Sleep(0.001);
    }
    return done();
}

TempSceneFile::TempSceneFile(int count, int piecesPerObject, const std::vector<Object*>& extraObjects,
                             bool withBehaviours)
{
    scene_file_test::SceneFileWriter writer(test_support::TempPath("velto_async_scene_XXXXXX").c_str());
    m_Path = writer.Path();
    // The counter runs on across objects: two objects with three pieces each hold 1, 2, 3 and 4,
    // 5, 6.
    int32_t pieceValue = 1;
    for (int i = 0; i < count; ++i)
    {
        Velto::GameObject& gameObject = writer.AddGameObject("Piece");
        for (int p = 0; p < piecesPerObject; ++p)
            writer.NewComponent<ScenePiece>(gameObject, kClassIDScenePiece).value = pieceValue++;
        if (withBehaviours)
            writer.NewComponent<SceneBehaviour>(gameObject, kClassIDSceneBehaviour);
    }
    for (Object* extra : extraObjects)
        writer.AddObject(*extra);
    m_ByteSize = writer.Finish();
}

TempSceneFile::~TempSceneFile()
{
    std::remove(m_Path.c_str());
}

void DestroyObjectsOfClass(int classID)
{
    // The pointers are collected first, so the deletions do not disturb the search for objects.
    DynamicArray<Object*> objects;
    Object::FindAllDerivedObjectPointers(classID, objects, false);
    for (Object* object : objects)
        DeleteObject(object);
}

void DestroySceneObjects()
{
    // Components go before the game objects that hold them. Each class is searched for when its
    // turn comes, so objects that went with an earlier deletion are not listed.
    for (int classID : {int(kClassIDScenePiece), int(kClassIDSceneBehaviour), int(kClassIDTransform),
                        int(kClassIDGameObject), int(kClassIDPreloadData)})
        DestroyObjectsOfClass(classID);
}

namespace
{
// Set by the constructor and cleared by the destructor, so tests use one harness at a time.
FrameHarness* s_Harness = nullptr;

double HarnessTime()
{
    return s_Harness != nullptr ? s_Harness->GetTime() : 0.0;
}

int HarnessFrameCount()
{
    return s_Harness != nullptr ? s_Harness->GetFrameCount() : 0;
}
} // namespace

FrameHarness* FrameHarness::Current()
{
    return s_Harness;
}

FrameHarness::FrameHarness(PreloadManager& manager, double frameSeconds)
    : m_Manager(manager), m_FrameSeconds(frameSeconds)
{
    s_Harness = this;
    // The clock is static because its address is handed over, and its functions take no context,
    // so they find the harness through s_Harness.
    static const DelayedCallClock s_Clock = {&HarnessTime, &HarnessFrameCount};
    SetDelayedCallClock(&s_Clock);
    if (!BehaviourManagersExist())
    {
        CreateBehaviourManagers();
        m_OwnsBehaviourManagers = true;
    }
    if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
    {
        Object* delayedCalls = Object::CreateByClassID(kClassIDDelayedCallManager);
        delayedCalls->Reset();
        SetGameManagerByIndex(kDelayedCallManagerSlot, delayedCalls);
        // The ID is kept instead of the pointer, and doubles as the ownership mark: 0 means that a
        // manager was already there and must stay.
        m_OwnedDelayedCallManager = delayedCalls->GetInstanceID();
    }
}

FrameHarness::~FrameHarness()
{
    // The clock is withdrawn after the managers have gone, so it remains usable while they are
    // being destroyed.
    if (m_OwnedDelayedCallManager != 0)
        DeleteObject(Object::IDToPointer(m_OwnedDelayedCallManager));
    if (m_OwnsBehaviourManagers)
        DestroyBehaviourManagers();
    SetDelayedCallClock(nullptr);
    s_Harness = nullptr;
}

void FrameHarness::RunFrame()
{
    // Count and time move before any step, so the first frame is number 1 at time frameSeconds.
    // With the default 1/60, the third frame runs at about 0.05 seconds.
    ++m_FrameCount;
    m_Time += m_FrameSeconds;
    DelayedCallManager& delayedCalls = GetDelayedCallManager();

    m_Phase = "preload";
    m_Manager.StepFromMainThread();
    m_Phase = "delayed4";
    delayedCalls.Update(kRunStartupFrame);
    m_Phase = "fixed";
    GetFixedBehaviourManager().Update();
    delayedCalls.Update(kRunFixedFrameRate);
    m_Phase = "update";
    GetBehaviourManager().Update();
    delayedCalls.Update(kRunDynamicFrameRate);
    m_Phase = "lateUpdate";
    GetLateBehaviourManager().Update();
    // The same mask as after Update, run a second time; the phase label tells a callback which of
    // the two passes it ran in.
    delayedCalls.Update(kRunDynamicFrameRate);
    GetUpdateManager().Update();
    m_Phase = "endOfFrame";
    delayedCalls.Update(kEndOfFrame);
    m_Phase = "";
}

int FrameHarness::RunFramesUntil(const std::function<bool()>& done, int maxFrames)
{
    // The predicate is tested after a frame and never before the first, so at least one frame runs
    // even if it already holds. A maxFrames of 0 gives -1.
    for (int i = 1; i <= maxFrames; ++i)
    {
        RunFrame();
        if (done())
            return i;
        // The frame's own time, in which the loading thread goes on: the step never sleeps.
        Thread::Sleep(0.001);
    }
    return -1;
}
} // namespace async_test
