#include "Runtime/serialize/PreloadManager.h"

#include <cstdio>
#include <new>
#include <utility>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/AtomicOps.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
const size_t kLoadingThreadStackSize = 512 * 1024;
const size_t kLoadingThreadTempAllocatorSize = 256 * 1024;

IPreloadServices s_DefaultPreloadServices;
// Read by the loading thread as well.
std::atomic<IPreloadServices*> s_PreloadServices{nullptr};
PreloadManager* s_PreloadManager = nullptr;

// Default activation: what a scene load needs without the player's level handling.
void RegisterAndAwake(ObjectAwakeQueue& queue)
{
    queue.RegisterAllInObjectTable();
    queue.AwakeInInstanceIDOrder(kLoadModeWokenAfterSceneLoad);
}
} // namespace

PreloadManagerOperation::PreloadManagerOperation()
    : m_Priority(0), m_Done(false), m_Abandoned(false), m_Progress(0.0F)
{
}

void PreloadManagerOperation::Abandon()
{
    m_Abandoned.store(true, std::memory_order_release);
    SetProgress(1.0F);
    SetDone();
}

IPreloadServices::~IPreloadServices() {}

void IPreloadServices::ActivateLoadedLevel(int /*levelIndex*/, const core::string& /*levelPath*/,
                                           ObjectAwakeQueue& queue)
{
    RegisterAndAwake(queue);
}

void IPreloadServices::ActivateLoadedLevelAdditive(const core::string& /*levelPath*/, ObjectAwakeQueue& queue)
{
    RegisterAndAwake(queue);
}

void IPreloadServices::ActivateMainDataLevel(ObjectAwakeQueue& queue)
{
    RegisterAndAwake(queue);
}

IPreloadServices& GetPreloadServices()
{
    IPreloadServices* services = s_PreloadServices.load();
    return services != nullptr ? *services : s_DefaultPreloadServices;
}

void SetPreloadServices(IPreloadServices* services)
{
    s_PreloadServices.store(services);
}

PreloadManager::PreloadManager()
    : m_Queue(kMemSerialization), m_Completed(kMemSerialization), m_Current(nullptr),
      m_AwaitingIntegration(nullptr), m_ScriptDomain(nullptr), m_QuitRequested(false), m_LoopEnded(false),
      m_Stopping(false), m_CompleteEachStep(false), m_RefusedStarts(0), m_StepsToNextStart(0)
{
    m_Thread.SetName("VeltoPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

double PreloadManager::IntegrationBudgetForPriority(int priority)
{
    int milliseconds;
    switch (priority)
    {
    case kLowPriority:
        milliseconds = 2;
        break;
    case kBelowNormalPriority:
        milliseconds = 4;
        break;
    case kNormalPriority:
        milliseconds = 10;
        break;
    case kHighPriority:
        milliseconds = 50;
        break;
    default:
        milliseconds = 4;
        break;
    }
    return milliseconds / 1000.0;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    Mutex::AutoLock lock(m_QueueMutex);
    // The completed list is sized here as well, so that the loading thread never has to grow it
    // (and never fails to) when it retires an operation.
    uint32_t inFlight = m_Queue.Size() + m_Completed.Size() + (m_Current != nullptr ? 1 : 0) + 1;
    if (!m_Queue.Reserve(inFlight) || !m_Completed.Reserve(inFlight))
    {
        // Finished at once, so that nothing waits for it forever.
        VELTO_LOG_ERROR("Not enough memory to queue a loading operation");
        operation->SetProgress(1.0F);
        operation->SetDone();
        return;
    }
    operation->Retain();
    m_Queue.PushBack(operation);
    m_QueueSignal.Post();
}

int PreloadManager::LoadingThreadEntry(void* userData)
{
    return static_cast<PreloadManager*>(userData)->LoadingThreadLoop();
}

int PreloadManager::LoadingThreadLoop()
{
    GetMemoryManager().SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);
    GetPreloadServices().AttachThreadToScriptDomain(m_ScriptDomain);
    m_ScriptDomain = nullptr;

    while (!m_QuitRequested.load() && !m_Thread.IsQuitSignaled())
    {
        m_QueueMutex.Lock();
        if (m_Queue.Empty())
        {
            // Cleared under the queue mutex, so a post made after this look is never lost, and
            // surplus posts from earlier additions do not count as new work.
            m_QueueSignal.Reset();
            m_QueueMutex.Unlock();
            m_QueueSignal.Wait();
            continue;
        }

        // Highest priority first; among equal priorities the earliest queued.
        uint32_t selected = 0;
        int selectedPriority = m_Queue[0]->GetPriority();
        for (uint32_t i = 1; i < m_Queue.Size(); ++i)
        {
            int priority = m_Queue[i]->GetPriority();
            if (priority > selectedPriority)
            {
                selected = i;
                selectedPriority = priority;
            }
        }
        PreloadManagerOperation* operation = m_Queue[selected];
        // The others keep their order.
        for (uint32_t i = selected + 1; i < m_Queue.Size(); ++i)
            m_Queue[i - 1] = m_Queue[i];
        m_Queue.PopBack();
        m_Current = operation;
        m_QueueMutex.Unlock();

        m_IntegrationMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_AwaitingIntegration.store(operation, std::memory_order_seq_cst);
            GetLoadingProgressSignal().Post();
            // Released while waiting, so that LockPreloading can take it meanwhile.
            m_IntegrationMutex.Unlock();
            m_IntegrationDone.Wait();
            m_IntegrationMutex.Lock();
        }

        m_QueueMutex.Lock();
        m_Completed.PushBack(operation);
        m_Current = nullptr;
        m_QueueMutex.Unlock();
        m_IntegrationMutex.Unlock();
        GetLoadingProgressSignal().Post();
    }

    // Looked up again: the services may have been replaced while the thread ran.
    GetPreloadServices().DetachThreadFromScriptDomain();
    m_LoopEnded.store(true);
    GetLoadingProgressSignal().Post();
    return 0;
}

void PreloadManager::StartThreadForQueuedWork()
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Queue.Empty())
            return;
    }
    if (m_StepsToNextStart > 0)
    {
        --m_StepsToNextStart;
        return;
    }
    m_ScriptDomain = GetPreloadServices().GetCurrentScriptDomain();
    m_LoopEnded.store(false);
    if (m_Thread.Run(&PreloadManager::LoadingThreadEntry, this, kLoadingThreadStackSize))
    {
        m_RefusedStarts = 0;
        return;
    }
    m_ScriptDomain = nullptr;
    if (++m_RefusedStarts < kRefusedStartsBeforeGivingUp)
    {
        m_StepsToNextStart = (1 << (m_RefusedStarts - 1)) - 1;
        return;
    }
    // Counted afresh first: what the abandoned operations' coroutines queue gets its own tries.
    m_RefusedStarts = 0;
    m_StepsToNextStart = 0;
    AbandonQueued();
}

void PreloadManager::AbandonQueued()
{
    DynamicArray<PreloadManagerOperation*> abandoned(kMemSerialization);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        abandoned = std::move(m_Queue);
    }
    char message[192];
    snprintf(
        message, sizeof(message),
        "The loading thread could not be started (%d tries): %u queued loading operations end unfinished",
        kRefusedStartsBeforeGivingUp, abandoned.Size());
    VELTO_LOG_ERROR(message);
    // What finished before goes first. Outside the mutex, as completions are: an operation's own ending
    // and its resumed coroutine may queue new work. The queue's references are released here.
    DeliverCompletions();
    for (PreloadManagerOperation* operation : abandoned)
    {
        operation->Abandon();
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void PreloadManager::UpdatePreloading(bool force)
{
    if (!m_Stopping && !m_Thread.IsRunning())
        StartThreadForQueuedWork();

    IPreloadServices& services = GetPreloadServices();
    services.UploadPendingTextures();
    if (services.HasSubstanceSystem() && !services.IsCurrentSubstanceLoadComplete())
        services.UpdateSubstanceMainThread(force);

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->IntegrateThreadedObjects(IntegrationBudgetForPriority(m_Thread.GetPriority()));

    // Only this thread clears the slot, and the loading thread sets it only while it is empty.
    PreloadManagerOperation* awaiting = m_AwaitingIntegration.load(std::memory_order_seq_cst);
    if (awaiting != nullptr && (force || awaiting->GetAllowSceneActivation()))
    {
        m_AwaitingIntegration.store(nullptr, std::memory_order_seq_cst);
        awaiting->IntegrateMainThread();
        FullMemoryBarrier();
        m_IntegrationDone.Post();
    }

    DeliverCompletions();
}

void PreloadManager::DeliverCompletions()
{
    DynamicArray<PreloadManagerOperation*> completed(kMemSerialization);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Completed.Empty())
            return;
        completed = std::move(m_Completed);
    }
    // Outside the mutex: a resumed coroutine may queue new operations.
    for (PreloadManagerOperation* operation : completed)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

bool PreloadManager::AnyMustCompleteNextFrame()
{
    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
    {
        if (operation->MustCompleteNextFrame())
            return true;
    }
    return m_Current != nullptr && m_Current->MustCompleteNextFrame();
}

void PreloadManager::StepFromMainThread()
{
    if (AnyMustCompleteNextFrame())
        WaitForAllAsyncOperationsToComplete();
    else if (m_CompleteEachStep)
        CompleteQueuedWork();
    else
    {
        // A frame's step while the thread works gives it a moment first, as frames paced by the display
        // do: an unpaced loop of frames would otherwise starve it on a busy core.
        if (IsLoadingOrQueued())
            Thread::Sleep(0.001);
        UpdatePreloading(false);
    }
}

void PreloadManager::WaitForLoadingProgress()
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager != nullptr && persistentManager->CanIntegrateThreadedObjects())
        return;
    // The loading thread posts as it allows integration, asks for a light half, retires an
    // operation and ends its loop. A procedural-texture load it waits for is stepped here without
    // a post, so that wait keeps to a millisecond.
    IPreloadServices& services = GetPreloadServices();
    const bool substanceLoading = services.HasSubstanceSystem() && !services.IsCurrentSubstanceLoadComplete();
    GetLoadingProgressSignal().WaitFor(substanceLoading ? 0.001 : 0.02);
}

void PreloadManager::CompleteQueuedWork()
{
    while (IsLoadingOrQueued())
    {
        // A held activation stops the thread at its light half until a step finds it allowed; what
        // is queued behind it waits with it.
        PreloadManagerOperation* awaiting = m_AwaitingIntegration.load(std::memory_order_seq_cst);
        if (awaiting != nullptr && !awaiting->GetAllowSceneActivation())
            break;
        UpdatePreloading(false);
        if (IsLoadingOrQueued())
            WaitForLoadingProgress();
    }
    DeliverCompletions();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    while (IsLoadingOrQueued())
    {
        // An operation whose scene activation is not allowed would hold the loading thread, and
        // with it this wait, for as long as the setting stays: nothing else can move while the
        // thread waits for its light half, so integrate it now.
        PreloadManagerOperation* awaiting = m_AwaitingIntegration.load(std::memory_order_seq_cst);
        bool force = awaiting != nullptr && !awaiting->GetAllowSceneActivation();
        UpdatePreloading(force);
        if (IsLoadingOrQueued())
            WaitForLoadingProgress();
    }
    // The last operation retired after the final step: deliver it now rather than next frame.
    DeliverCompletions();
}

bool PreloadManager::IsLoadingOrQueued()
{
    if (m_IntegrationMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.Empty();
}

void PreloadManager::LockPreloading()
{
    while (!m_IntegrationMutex.TryLock())
    {
        UpdatePreloading(false);
        // The thread posts as it asks for a light half and as it retires an operation, the two
        // points where it lets the mutex go.
        GetLoadingProgressSignal().WaitFor(0.004);
    }
}

void PreloadManager::UnlockPreloading()
{
    m_IntegrationMutex.Unlock();
}

void PreloadManager::Stop()
{
    m_Stopping = true;
    m_QuitRequested.store(true);
    // Forced steps let an operation that waits for its light half finish, so the thread can see
    // the request. The thread posts the progress signal as it asks for a light half and as its loop
    // ends, so the quit waits no longer than the thread takes.
    while (m_Thread.IsRunning() && !m_LoopEnded.load())
    {
        UpdatePreloading(true);
        m_QueueSignal.Post();
        GetLoadingProgressSignal().WaitFor(0.01);
    }
    m_Thread.WaitForExit(true);
    m_QuitRequested.store(false);
    m_Stopping = false;

    DeliverCompletions();

    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_Queue.Clear();
    m_Completed.Clear();
    m_ScriptDomain = nullptr;
    // The refusals counted were for the work just dropped.
    m_RefusedStarts = 0;
    m_StepsToNextStart = 0;
}

int PreloadManager::GetQueuedCount()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return static_cast<int>(m_Queue.Size());
}

PreloadManagerOperation* PreloadManager::GetAwaitingIntegration()
{
    return m_AwaitingIntegration.load(std::memory_order_seq_cst);
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
    {
        void* storage = MallocWithLabel(sizeof(PreloadManager), alignof(PreloadManager), kMemManager, 0,
                                        __FILE__, __LINE__);
        s_PreloadManager = new (storage) PreloadManager();
    }
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerIfExists()
{
    return s_PreloadManager;
}

void ReleasePreloadManager()
{
    PreloadManager* manager = s_PreloadManager;
    if (manager == nullptr)
        return;
    manager->Stop();
    manager->~PreloadManager();
    FreeWithLabel(manager, kMemManager);
    s_PreloadManager = nullptr;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}
