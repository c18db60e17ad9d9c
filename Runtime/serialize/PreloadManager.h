#pragma once
// The background-loading manager. Operations are queued on the main thread; the "VeltoPreload"
// thread runs their heavy half (Perform) one at a time, highest priority first, and the main
// thread's once-per-frame step runs their light half (IntegrateMainThread), gives the persistent
// manager a time budget for integrating what the thread has read, and resumes the coroutines that
// wait on finished operations.
//
// Lock order: the integration mutex, then the queue mutex, then the persistent manager's locks.
#include <atomic>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/serialize/AsyncOperation.h"
#include "Runtime/serialize/PreloadSignal.h"

class ObjectAwakeQueue;
struct LoadProgress;

// An operation of the loading thread.
class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation();

    bool IsDone() const override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }
    // Read by the loading thread without a lock when it selects the next operation.
    int GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // The heavy half, on the loading thread.
    virtual void Perform() = 0;
    // The light half, on the main thread; runs only when HasIntegrateMainThread answers true.
    virtual void IntegrateMainThread() {}
    virtual bool HasIntegrateMainThread() { return false; }
    // Asks the main thread to finish the whole queue at its next step.
    virtual bool MustCompleteNextFrame() { return false; }

    // Progress first, then done: a reader that sees done also sees the final progress.
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }
    void SetDone() { m_Done.store(true, std::memory_order_release); }
    // Where a load-progress record publishes, from the loading thread (done orders it for readers).
    std::atomic<float>* GetProgressOutput() { return &m_Progress; }

    // Ends the operation without its loading-thread half, the thread refused by the machine: done, and
    // failed as a caller of its kind sees a failure (main thread, no manager lock held). Overrides end
    // their own way first and then call this.
    virtual void Abandon();
    bool WasAbandoned() const { return m_Abandoned.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_Priority;
    std::atomic<bool> m_Done;
    std::atomic<bool> m_Abandoned;
    std::atomic<float> m_Progress;
};

// What the loading thread and its operations ask of subsystems above serialization: texture
// upload, procedural textures, the scripting runtime and scene activation. Every default answers
// as a player without that service would; start-up installs the real ones.
class IPreloadServices
{
public:
    virtual ~IPreloadServices();

    // Uploads the textures whose data the loading threads finished (main thread).
    virtual void UploadPendingTextures() {}

    // The procedural-texture system, when there is one.
    virtual bool HasSubstanceSystem() { return false; }
    virtual bool IsCurrentSubstanceLoadComplete() { return true; }
    virtual void UpdateSubstanceMainThread(bool /*force*/) {}
    virtual void IncrementSubstanceLoadGeneration() {}
    virtual void WaitForCurrentSubstanceLoad(LoadProgress& /*progress*/) {}

    // The scripting domain the loading thread attaches to; null when there is no runtime.
    virtual void* GetCurrentScriptDomain() { return nullptr; }
    virtual void AttachThreadToScriptDomain(void* /*domain*/) {}
    virtual void DetachThreadFromScriptDomain() {}

    // Scene activation for the three scene-load modes (main thread). The defaults register the
    // queued objects and wake them in instance-id order.
    virtual void ActivateLoadedLevel(int levelIndex, const core::string& levelPath, ObjectAwakeQueue& queue);
    virtual void ActivateLoadedLevelAdditive(const core::string& levelPath, ObjectAwakeQueue& queue);
    virtual void ActivateMainDataLevel(ObjectAwakeQueue& queue);
    // The unused-asset collection, with or without the managed-heap walk (main thread).
    virtual void UnloadUnusedAssets(bool /*includeManagedHeap*/) {}
};

// The installed implementation, or the built-in one.
IPreloadServices& GetPreloadServices();
// Null restores the built-in one. The caller keeps ownership.
void SetPreloadServices(IPreloadServices* services);

class PreloadManager
{
public:
    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation, queues it and wakes the loading thread (main thread).
    void AddToQueue(PreloadManagerOperation* operation);

    // The player loop's once-per-frame step.
    void StepFromMainThread();
    // In a frame-exact run (a fixed frame time) the loading thread's speed must not decide on which
    // frame a load completes: each step then finishes everything queued before it, but for an
    // operation whose scene activation is held, which waits at the step that finds it allowed.
    void SetCompleteEachStep(bool complete) { m_CompleteEachStep = complete; }
    // One main-thread step; force integrates a waiting light half even when its scene activation
    // is not allowed.
    void UpdatePreloading(bool force);
    // Steps until nothing is queued or running.
    void WaitForAllAsyncOperationsToComplete();
    // True while the loading thread runs an operation or something is queued.
    bool IsLoadingOrQueued();

    // Holds the loading thread between operations (main thread).
    void LockPreloading();
    void UnlockPreloading();

    // Ends the loading thread. Operations that never ran are cleaned up and released without their
    // completion; the next queued operation starts the thread again.
    void Stop();

    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }

    // The persistent manager's integration budget per step for a thread priority, in seconds.
    static double IntegrationBudgetForPriority(int priority);

    // A loading thread the machine refuses is asked for again at steps 1, 2, 4 ... apart; after this
    // many refusals in a row what is queued ends unfinished (abandoned, its coroutine resumed), so that
    // no wait for it lasts for ever.
    static const int kRefusedStartsBeforeGivingUp = 8;

    // For tests and tools.
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    int GetQueuedCount();
    PreloadManagerOperation* GetAwaitingIntegration();

private:
    static int LoadingThreadEntry(void* userData);
    int LoadingThreadLoop();
    void DeliverCompletions();
    bool AnyMustCompleteNextFrame();
    void CompleteQueuedWork();
    // Sleeps until the loading thread has something for the main thread, unless it has now.
    void WaitForLoadingProgress();
    // Starts the loading thread for queued work, or counts the machine's refusal.
    void StartThreadForQueuedWork();
    void AbandonQueued();

    Thread m_Thread;
    PreloadSignal m_IntegrationDone;
    PreloadSignal m_QueueSignal;
    Mutex m_QueueMutex;
    Mutex m_IntegrationMutex;
    DynamicArray<PreloadManagerOperation*> m_Queue;
    DynamicArray<PreloadManagerOperation*> m_Completed;
    PreloadManagerOperation* m_Current;
    std::atomic<PreloadManagerOperation*> m_AwaitingIntegration;
    void* m_ScriptDomain;
    std::atomic<bool> m_QuitRequested;
    // Set by the loading thread as its loop ends, just before it returns.
    std::atomic<bool> m_LoopEnded;
    // Set while Stop drains the thread: no step may start it again meanwhile.
    bool m_Stopping;
    bool m_CompleteEachStep;
    // Refused thread starts in a row, and the steps left before the next try.
    int m_RefusedStarts;
    int m_StepsToNextStart;
};

// The process-wide manager, created on the first call.
PreloadManager& GetPreloadManager();
// Null until the first GetPreloadManager.
PreloadManager* GetPreloadManagerIfExists();
// Stops and destroys the manager (player shutdown).
void ReleasePreloadManager();
// Stops the manager when it exists (scripting-runtime reloads).
void StopPreloadManager();
