/*
 * Carries procedural materials through linking, generation and upload. A job holds a material with
 * the input values to apply and the outputs it yields; it moves from m_PendingJobs to m_Queue,
 * becomes m_CurrentJob while it is computed, then waits in m_CompletedJobs until Update uploads
 * and destroys it. Unlinked materials go through m_LinkList first, and the linking pass decides
 * which of them are queued. Whoever takes a job off its list owns it, and each list has its own
 * mutex. The engine's hooks find the job they serve through m_CurrentJob, and the code that
 * removes a material, texture or archive must clear it from all of these places.
 */
#include "Runtime/textures/procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"

namespace
{
SubstanceSystem* gSystem = nullptr;
double (*gTimeSource)() = nullptr;
const int kJobsPerWake = 40;
// The pause between two checks in the loops that wait for another thread by polling.
const double kPollSleep = 0.001;

// Each level from 0 to 2 doubles the one before: level 0 gives 0x4000000, level 1 gives 0x8000000.
// Level 3 gives 0, and any other level gives 1, a marker that ApplyMemoryBudget replaces with
// level 0's value when it sets a processing budget.
uint32_t BudgetForLevel(int level)
{
    switch (level)
    {
    case 0:
        return 0x4000000u;
    case 1:
        return 0x8000000u;
    case 2:
        return 0x10000000u;
    case 3:
        return 0u;
    default:
        return 1u;
    }
}

// The caller holds the mutex of the list for the length of the search.
template <class List> bool OwnsJob(const List& jobs, ProceduralMaterial* material)
{
    for (SubstanceJob* job : jobs)
        if (job->material == material)
            return true;
    return false;
}

// The job found may be changed only while the list's mutex is still held; once it is released
// another thread can take the job or destroy it.
template <class List> SubstanceJob* FindJob(List& jobs, ProceduralMaterial* material)
{
    for (SubstanceJob* job : jobs)
        if (job->material == material)
            return job;
    return nullptr;
}

void LogMaterialError(const char* message)
{
    LogMessage(message, 0, "", __LINE__, 1);
}
} // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return gSystem;
}

void CreateSubstanceSystem()
{
    if (gSystem == nullptr)
        gSystem = new SubstanceSystem;
}

void DestroySubstanceSystem()
{
    // The destructor waits for the worker, and gSystem still points to the object until that is
    // over.
    delete gSystem;
    gSystem = nullptr;
}

void SetSubstanceTimeSource(double (*source)())
{
    // A null source is allowed: Update then leaves the animated materials alone.
    gTimeSource = source;
}

SubstanceSystem::SubstanceSystem()
{
    // The hooks below cast their data argument back to a SubstanceSystem, which is why the object
    // itself is handed over here.
    if (substanceEngineContextCreate(&m_Context, this, 0x10003, 0) != 0)
        LogMaterialError("Failed to create the substance context");
    // The hooks are set before the worker starts, so that no job runs with half of them in place.
    // A failed context skips them, but the thread is still started.
    if (m_Context != nullptr)
    {
        substanceEngineContextSetHook(m_Context, kSubstanceHookMalloc, reinterpret_cast<void*>(&OnMalloc));
        substanceEngineContextSetHook(m_Context, kSubstanceHookFree, reinterpret_cast<void*>(&OnFree));
        substanceEngineContextSetHook(m_Context, kSubstanceHookInputImageLock,
                                      reinterpret_cast<void*>(&OnInputImageLock));
        substanceEngineContextSetHook(m_Context, kSubstanceHookBudgetRequest,
                                      reinterpret_cast<void*>(&RaiseBudgetCallback));
        substanceEngineContextSetHook(m_Context, kSubstanceHookOutputComputed,
                                      reinterpret_cast<void*>(&OnOutputComputed));
    }
    m_Thread.SetName("VeltoSubstanceThread");
    // Low priority matches the initial m_ProcessorUsage of 1, for which SetProcessorUsage picks
    // the same.
    m_Thread.SetPriority(kLowPriority);
    // Without it (the machine's thread limit) the main thread's steps run the jobs.
    m_HasWorker = m_Thread.Run(&ThreadMain, this);
}

SubstanceSystem::~SubstanceSystem()
{
    // Quit request first, then one post so that the worker sees it.
    __atomic_store_n(&m_Quit, true, __ATOMIC_SEQ_CST);
    m_Semaphore.Signal();
    // The worker uses the jobs and the context, so both are freed after it has ended. A worker in
    // the middle of a wake finishes its kJobsPerWake rounds before it sees the request.
    m_Thread.WaitForExit(true);
    for (std::list<SubstanceJob*>* jobs : {&m_PendingJobs, &m_Queue, &m_CompletedJobs})
    {
        for (SubstanceJob* job : *jobs)
            DestroyJob(job);
        jobs->clear();
    }
    substanceEngineContextDestroy(m_Context);
}

// Raises small alignments to 16: a request for 4 gets 16, a request for 64 keeps 64. When memory
// runs out the engine receives null and the failure is logged.
void* SubstanceSystem::OnMalloc(void*, size_t size, size_t alignment)
{
    void* block = MallocWithLabel(size, alignment < 16 ? 16 : alignment, kMemSubstance,
                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block == nullptr)
        LogMaterialError("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return block;
}

// Accepts null, so callers can pass the pixels of a record that was never filled. The label has to
// be the one OnMalloc allocates with.
void SubstanceSystem::OnFree(void*, void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, kMemSubstance);
}

// Frees the job with the pixels its output records still hold; the material is not touched. The
// caller takes the job off its list or clears that list under the same lock, or a dangling pointer
// would stay behind.
void SubstanceSystem::DestroyJob(SubstanceJob* job)
{
    for (auto& entry : job->outputs)
        OnFree(nullptr, entry.second.pixels);
    delete job;
}

int SubstanceSystem::ThreadMain(void* self)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
    while (!__atomic_load_n(&system.m_Quit, __ATOMIC_SEQ_CST))
    {
        system.m_Semaphore.WaitForSignal();
        if (__atomic_load_n(&system.m_Quit, __ATOMIC_SEQ_CST))
            break;
        // Rounds beyond the last job cost little, because ProcessNextJob returns as soon as it
        // finds the queue empty.
        for (int i = 0; i < kJobsPerWake; ++i)
            system.ProcessNextJob();
        // Cleared after the whole batch, not at its start. Until then the compare-and-swap from 0
        // to 1 in Update fails, so one wake gets one signal, and WaitForWorkerToSleep can read the
        // value as "still busy".
        __atomic_store_n(&system.m_WakePosted, 0, __ATOMIC_SEQ_CST);
    }
    return 0;
}

void SubstanceSystem::ProcessJobsHere()
{
    for (int i = 0; i < kJobsPerWake; ++i)
        ProcessNextJob();
}

void SubstanceSystem::ProcessNextJob()
{
    // Linking comes before each job, so materials that arrive during a wake are linked in it, and
    // the jobs this adds to m_Queue can be taken right below.
    LinkPendingMaterials();
    SubstanceJob* job = nullptr;
    {
        std::lock_guard<std::recursive_mutex> queueLock(m_QueueMutex);
        if (m_Queue.empty())
            return;
        // Taken while the queue is still locked, so a job passes from m_Queue to m_CurrentJob in
        // one step. IsProcessing, which looks at the queue and then at the current job, cannot
        // miss it in between.
        std::lock_guard<std::recursive_mutex> currentLock(m_CurrentJobMutex);
        job = m_Queue.front();
        m_CurrentJob = job;
        m_Queue.pop_front();
    }
    ProceduralMaterial* material = job->material;
    // The job is off the list by now, so its values can be read without a lock: SetInputValue no
    // longer finds it and starts a new pending job instead.
    for (const auto& value : job->values)
        material->ApplyInputValue(value.first, value.second);
    // Emptied for each job, so that OnOutputComputed cannot match a uid to a texture left over
    // from an earlier material.
    m_OutputTextures.clear();
    bool generated = material->Generate(job->outputs);
    // A one-time request: the handle goes back from its processing budget to its cache budget, the
    // input images are released and the flag is cleared, so the next generation keeps them unless
    // it is asked again.
    if (material->HasFlag(kProceduralFlagReleaseAfterGeneration))
    {
        ApplyMemoryBudget(material, false, false);
        material->ReleaseTextureInputImages();
        material->SetFlag(kProceduralFlagReleaseAfterGeneration, false);
    }
    // The job enters m_CompletedJobs before m_CurrentJob is cleared. RemoveMaterial waits for the
    // current job to end and then empties the completed list, so a gap here would let a finished
    // job escape it.
    if (generated)
    {
        std::lock_guard<std::recursive_mutex> completedLock(m_CompletedMutex);
        m_CompletedJobs.push_back(job);
    }
    std::lock_guard<std::recursive_mutex> currentLock(m_CurrentJobMutex);
    // A failed job has nothing to upload, so it ends here and its values are lost with it.
    if (!generated)
        DestroyJob(job);
    m_CurrentJob = nullptr;
}

void SubstanceSystem::LinkPendingMaterials()
{
    {
        // A first look that leaves m_LinkingMutex alone, so a call with nothing to link does not
        // wait for a RelinkNow on another thread.
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        if (m_LinkList.empty())
            return;
    }
    // Held to the end of the pass: RemoveMaterial takes it too, so no material of the copy can be
    // removed while it is being linked. It comes before m_LinkListMutex here and there, and
    // reversing the order in one place could deadlock.
    std::lock_guard<std::recursive_mutex> linking(m_LinkingMutex);
    std::vector<ProceduralMaterial*> copy;
    {
        // Copied only now, because the list may have changed, or been emptied, during the wait for
        // the linking mutex.
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        copy = m_LinkList;
    }
    if (copy.empty())
        return;
    // Works on the copy with the list unlocked, so other threads can go on adding materials; those
    // wait for the next pass.
    PackSubstances(copy);
    for (ProceduralMaterial* material : copy)
    {
        // While playing, a material of behaviour 0 or 5 is only linked unless it carries the flag;
        // one of behaviour 2 is queued at once. Outside play every material that is not broken is
        // queued.
        if (!material->IsBroken() &&
            (material->HasFlag(kProceduralFlagGenerateAfterLink) || !IsApplicationPlaying() ||
             (material->GetLoadingBehavior() != 0 && material->GetLoadingBehavior() != 5)))
            QueueProcessing(material);
        // Taken off the list after it was queued, not before: IsProcessing and IsLoadBatchDone
        // read the link list first and the queue later, so the material stays visible to them
        // throughout.
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        m_LinkList.erase(std::remove(m_LinkList.begin(), m_LinkList.end(), material), m_LinkList.end());
    }
    // The last material of the pass gives up its processing budget and input images once it is
    // generated. If it was not queued above, the flag waits for its next generation.
    copy.back()->SetFlag(kProceduralFlagReleaseAfterGeneration, true);
}

void SubstanceSystem::QueueOrphanedOutputs(const std::set<int>& instanceIDs)
{
    std::lock_guard<std::mutex> lock(m_OrphanedOutputsMutex);
    m_OrphanedOutputs.insert(m_OrphanedOutputs.end(), instanceIDs.begin(), instanceIDs.end());
}

void SubstanceSystem::DestroyOrphanedOutputs()
{
    std::vector<int> orphaned;
    {
        // The swap lets the objects be destroyed with the mutex free. It is not recursive, so a
        // destruction that queued further ids would otherwise lock itself out; such ids wait for
        // the next call.
        std::lock_guard<std::mutex> lock(m_OrphanedOutputsMutex);
        orphaned.swap(m_OrphanedOutputs);
    }
    // An id already gone (the collection, a script's Destroy) names nothing and is skipped.
    for (int instanceID : orphaned)
        DestroyObjectByInstanceID(instanceID);
}

void SubstanceSystem::Update(int flushQueue)
{
    DestroyOrphanedOutputs();
    // Without a worker a batch runs right here. Otherwise a signal is posted only if the previous
    // wake is over, so signals do not pile up while a long job runs.
    if (!IsIdle())
    {
        if (!m_HasWorker)
            ProcessJobsHere();
        else if (__sync_bool_compare_and_swap(&m_WakePosted, 0, 1))
            m_Semaphore.Signal();
    }
    {
        // Values from SetInputValue last until this point: those that no QueueProcessing has moved
        // to the queue by now are dropped with their job.
        std::lock_guard<std::recursive_mutex> lock(m_PendingMutex);
        for (SubstanceJob* job : m_PendingJobs)
            DestroyJob(job);
        m_PendingJobs.clear();
    }
    // The waiting functions call Update(0) in a loop, and m_Waiting keeps the animation from
    // advancing inside them.
    if (!m_Waiting && flushQueue == 0 && gTimeSource != nullptr)
    {
        std::lock_guard<std::recursive_mutex> lock(m_AnimatedMutex);
        float time = float(gTimeSource());
        for (ProceduralMaterial* material : m_AnimatedMaterials)
            material->UpdateAnimation(time);
    }
    // Runs at most 41 times, from 0 to kJobsPerWake inclusive, so a long completed list is spread
    // over several frames.
    for (int uploaded = 0; uploaded <= kJobsPerWake; ++uploaded)
    {
        SubstanceJob* job = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(m_CompletedMutex);
            if (m_CompletedJobs.empty())
                break;
            job = m_CompletedJobs.front();
            m_CompletedJobs.pop_front();
        }
        // The job is in no list now, so the upload runs unlocked and the worker can keep adding
        // finished jobs. DestroyJob then frees the pixels still held.
        for (auto& entry : job->outputs)
            entry.first->UploadGeneratedOutput(entry.second);
        DestroyJob(job);
    }
    // Only 1 empties the queue; another nonzero value merely holds back the animation above.
    if (flushQueue == 1)
        ClearProcessingQueue();
}

// Takes one lock at a time, so the answer describes a passing moment. Finished jobs that still
// wait for their upload count as work.
bool SubstanceSystem::IsIdle()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        if (!m_LinkList.empty())
            return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_PendingMutex);
        if (!m_PendingJobs.empty())
            return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        if (!m_Queue.empty())
            return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_CompletedMutex);
        if (!m_CompletedJobs.empty())
            return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_CurrentJobMutex);
    return m_CurrentJob == nullptr;
}

// Visits the places in the order a material travels through them, so one that moves on during the
// check is met further down. Only the current batch counts: with batch 3 loading, a job of a batch
// 2 material does not hold it up.
bool SubstanceSystem::IsLoadBatchDone()
{
    const int batch = GetLoadBatch();
    {
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        for (ProceduralMaterial* material : m_LinkList)
            if (material->GetLoadBatch() == batch)
                return false;
    }
    auto inBatch = [batch](std::list<SubstanceJob*>& jobs)
    {
        for (SubstanceJob* job : jobs)
            if (job->material->GetLoadBatch() == batch)
                return true;
        return false;
    };
    {
        std::lock_guard<std::recursive_mutex> lock(m_PendingMutex);
        if (inBatch(m_PendingJobs))
            return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        if (inBatch(m_Queue))
            return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_CurrentJobMutex);
        if (m_CurrentJob != nullptr && m_CurrentJob->material->GetLoadBatch() == batch)
            return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_CompletedMutex);
    return !inBatch(m_CompletedJobs);
}

void SubstanceSystem::WaitForLoadBatch(LoadProgress* progress)
{
    m_Waiting = true;
    auto linkListSize = [this]()
    {
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        return int(m_LinkList.size());
    };
    int waiting = linkListSize();
    // If 5 materials wait, the total grows by 5; when the next check finds 3, the progress
    // advances by 2.
    if (progress != nullptr)
        progress->total += waiting;
    while (!IsLoadBatchDone())
    {
        // Uploads belong to the main thread. A wait on another thread only polls, so it ends only
        // if the main thread keeps calling Update.
        if (CurrentThreadIsMainThread())
            Update(0);
        if (progress != nullptr)
        {
            const int now = linkListSize();
            if (waiting > now)
                LoadProgress::Advance(progress, waiting - now);
            waiting = now;
        }
        Thread::Sleep(kPollSleep);
    }
    m_Waiting = false;
}

void SubstanceSystem::QueueLinking(ProceduralMaterial* material)
{
    // A material that has a handle is already linked; RelinkNow is the way to link it again.
    if (material->IsBroken() || material->GetSubstanceHandle() != nullptr)
        return;
    SubstanceJob* pending = nullptr;
    {
        // The pending job is taken out and its values are put straight on the material; left in
        // the list, they would be discarded by the next Update.
        std::lock_guard<std::recursive_mutex> lock(m_PendingMutex);
        if ((pending = FindJob(m_PendingJobs, material)) != nullptr)
            m_PendingJobs.remove(pending);
    }
    // Applied outside the pending lock: setters take the input lock first and the pending lock
    // inside it.
    if (pending != nullptr)
    {
        for (const auto& value : pending->values)
            material->ApplyInputValue(value.first, value.second);
        DestroyJob(pending);
    }
    std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
    if (std::find(m_LinkList.begin(), m_LinkList.end(), material) == m_LinkList.end())
        m_LinkList.push_back(material);
}

// Links only: neither the link list nor the job queue is touched, so generating has to be asked
// for separately.
void SubstanceSystem::RelinkNow(ProceduralMaterial* material)
{
    // The worker's passes and this one share the packages' per-pass state.
    std::lock_guard<std::recursive_mutex> linking(m_LinkingMutex);
    PackSubstances(std::vector<ProceduralMaterial*>{material});
}

void SubstanceSystem::QueueProcessing(ProceduralMaterial* material)
{
    if (material->IsBroken())
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        // Linking runs first; generating after it is decided in LinkPendingMaterials, where a
        // playing material of behaviour 0 or 5 needs the flag to be generated.
        if (IsApplicationPlaying() &&
            (material->GetLoadingBehavior() == 0 || material->GetLoadingBehavior() == 5))
            material->SetFlag(kProceduralFlagGenerateAfterLink, true);
        QueueLinking(material);
        return;
    }
    {
        // A queued material needs no second job, since SetInputValue writes later values into the
        // one that is waiting.
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        if (OwnsJob(m_Queue, material))
            return;
    }
    // Held while the job changes lists, so no other thread can add a value to it or destroy it on
    // the way. The queue mutex is taken inside this one.
    std::lock_guard<std::recursive_mutex> pending(m_PendingMutex);
    if (SubstanceJob* job = FindJob(m_PendingJobs, material))
    {
        m_PendingJobs.remove(job);
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        m_Queue.push_back(job);
        return;
    }
    // With no pending values the job is empty, and the material is generated from the inputs it
    // already has.
    SubstanceJob* job = new SubstanceJob;
    job->material = material;
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    m_Queue.push_back(job);
}

void SubstanceSystem::QueueProcessingAndRelease(ProceduralMaterial* material)
{
    // Set before queueing, because the worker may take the job at once and reads the flag when it
    // has generated.
    material->SetFlag(kProceduralFlagReleaseAfterGeneration, true);
    QueueProcessing(material);
}

// Stores a value where the next generation will find it, without asking for one: an unlinked
// material takes it directly, a linked one through its queued or pending job. QueueProcessing has
// to follow before the next Update.
void SubstanceSystem::SetInputValue(ProceduralMaterial* material, const std::string& name,
                                    const SubstanceValue& value)
{
    if (material->IsBroken())
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        material->ApplyInputValue(name, value);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        // Changed under the queue lock, which the worker needs to take the job. A later value
        // replaces an earlier one of the same name: after 0.2 and then 0.5, only 0.5 is applied.
        if (SubstanceJob* job = FindJob(m_Queue, material))
        {
            job->values[name] = value;
            return;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_PendingMutex);
        if (SubstanceJob* job = FindJob(m_PendingJobs, material))
        {
            job->values[name] = value;
            return;
        }
    }
    {
        // A linked material that is waiting in the link list takes the value itself, so the coming
        // pass does not depend on a pending job that Update may drop.
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        if (std::find(m_LinkList.begin(), m_LinkList.end(), material) != m_LinkList.end())
        {
            material->ApplyInputValue(name, value);
            return;
        }
    }
    // Also reached while the material is being computed: the running job is in neither list, so
    // the new value starts a job of its own.
    SubstanceJob* job = new SubstanceJob;
    job->material = material;
    job->values[name] = value;
    std::lock_guard<std::recursive_mutex> lock(m_PendingMutex);
    m_PendingJobs.push_back(job);
}

// Follows a material from the link list to the completed list, in the order it moves. A pending
// job does not count, as nobody has asked for its generation; a finished one counts until Update
// takes it for upload.
bool SubstanceSystem::IsProcessing(ProceduralMaterial* material)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        if (std::find(m_LinkList.begin(), m_LinkList.end(), material) != m_LinkList.end())
            return true;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        if (OwnsJob(m_Queue, material))
            return true;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_CurrentJobMutex);
        if (m_CurrentJob != nullptr && m_CurrentJob->material == material)
            return true;
    }
    std::lock_guard<std::recursive_mutex> lock(m_CompletedMutex);
    return OwnsJob(m_CompletedJobs, material);
}

void SubstanceSystem::WaitForMaterial(ProceduralMaterial* material)
{
    m_Waiting = true;
    while (IsProcessing(material))
    {
        // On the main thread Update wakes the worker and uploads. Another thread can post the wake
        // itself, but a generated job leaves the completed list only when the main thread runs
        // Update.
        if (CurrentThreadIsMainThread())
            Update(0);
        else if (m_HasWorker && __sync_bool_compare_and_swap(&m_WakePosted, 0, 1))
            m_Semaphore.Signal();
        Thread::Sleep(kPollSleep);
    }
    m_Waiting = false;
}

// m_WakePosted stays 1 from the signal to the end of the batch it started. Without a worker it is
// never set, so this returns at once.
void SubstanceSystem::WaitForWorkerToSleep()
{
    while (__atomic_load_n(&m_WakePosted, __ATOMIC_SEQ_CST) != 0)
        Thread::Sleep(kPollSleep);
}

void SubstanceSystem::AddAnimatedMaterial(ProceduralMaterial* material)
{
    if (!material->HasFlag(kProceduralFlagAnimated))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_AnimatedMutex);
    // A second entry would animate the material twice per frame.
    if (std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material) ==
        m_AnimatedMaterials.end())
        m_AnimatedMaterials.push_back(material);
}

// Clears every reference the system holds to the material, so that it can be destroyed afterwards.
// The order matters: first the lists that feed new work, then the running job, then the completed
// list where that job ends up.
void SubstanceSystem::RemoveMaterial(ProceduralMaterial* material)
{
    if (material->HasFlag(kProceduralFlagRemoved))
        return;
    {
        std::lock_guard<std::recursive_mutex> animated(m_AnimatedMutex);
        m_AnimatedMaterials.erase(
            std::remove(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material),
            m_AnimatedMaterials.end());
        // Waits for a linking pass in progress, which works on its own copy of the list and may
        // still queue the material. The queue is therefore emptied after this block.
        std::lock_guard<std::recursive_mutex> linking(m_LinkingMutex);
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        m_LinkList.erase(std::remove(m_LinkList.begin(), m_LinkList.end(), material), m_LinkList.end());
    }
    auto dropJobs = [this, material](std::list<SubstanceJob*>& jobs)
    {
        for (auto it = jobs.begin(); it != jobs.end();)
            if ((*it)->material == material)
            {
                DestroyJob(*it);
                it = jobs.erase(it);
            }
            else
                ++it;
    };
    {
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        dropJobs(m_Queue);
    }
    // A pending job would keep a pointer to the destroyed material until the next Update.
    {
        std::lock_guard<std::recursive_mutex> lock(m_PendingMutex);
        dropJobs(m_PendingJobs);
    }
    for (;;)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_CurrentJobMutex);
            // Compares handle records, not materials, so it also waits for a job of another
            // material that shares this one's record.
            if (m_CurrentJob == nullptr ||
                m_CurrentJob->material->GetHandleRecord() != material->GetHandleRecord())
                break;
        }
        Thread::Sleep(kPollSleep);
    }
    {
        // Must follow the wait, since the job that was running may just have been added here.
        std::lock_guard<std::recursive_mutex> lock(m_CompletedMutex);
        dropJobs(m_CompletedJobs);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_BudgetMutex);
        // ApplyProcessingBudget reads the handle of the last budgeted material, which would
        // otherwise be a dangling pointer.
        if (m_LastBudgetedMaterial == material)
            m_LastBudgetedMaterial = nullptr;
    }
    material->SetFlag(kProceduralFlagRemoved, true);
}

void SubstanceSystem::RemoveTexture(ProceduralTexture* texture)
{
    ProceduralMaterial* owner = texture->GetOwner();
    // The running job may be writing this texture's output, so the wait comes before the lists are
    // searched. A texture without an owner is not waited for.
    for (;;)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_CurrentJobMutex);
            if (m_CurrentJob == nullptr || owner == nullptr || m_CurrentJob->material != owner)
                break;
        }
        Thread::Sleep(kPollSleep);
    }
    // Removes one output and frees its pixels; the job keeps its others. An entry left behind
    // would have Update upload into a destroyed texture.
    auto dropOutput = [this, texture](std::list<SubstanceJob*>& jobs)
    {
        for (SubstanceJob* job : jobs)
        {
            auto it = job->outputs.find(texture);
            if (it == job->outputs.end())
                continue;
            OnFree(nullptr, it->second.pixels);
            job->outputs.erase(it);
        }
    };
    {
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        dropOutput(m_Queue);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_PendingMutex);
        dropOutput(m_PendingJobs);
    }
    std::lock_guard<std::recursive_mutex> lock(m_CompletedMutex);
    dropOutput(m_CompletedJobs);
}

// Gathers the package's materials first and removes them once all the locks are free, because
// RemoveMaterial sleeps until the worker is done, and the worker needs those locks to finish.
void SubstanceSystem::RemoveArchive(SubstanceArchive* archive)
{
    std::vector<ProceduralMaterial*> materials;
    auto collect = [&](ProceduralMaterial* material)
    {
        // A material can be in several lists at once, so it is collected only once.
        if (material->GetPackage() == archive &&
            std::find(materials.begin(), materials.end(), material) == materials.end())
            materials.push_back(material);
    };
    {
        std::lock_guard<std::recursive_mutex> lock(m_AnimatedMutex);
        for (ProceduralMaterial* material : m_AnimatedMaterials)
            collect(material);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_LinkListMutex);
        for (ProceduralMaterial* material : m_LinkList)
            collect(material);
    }
    for (auto* jobs : {&m_PendingJobs, &m_Queue, &m_CompletedJobs})
    {
        std::recursive_mutex& mutex = jobs == &m_Queue         ? m_QueueMutex
                                      : jobs == &m_PendingJobs ? m_PendingMutex
                                                               : m_CompletedMutex;
        std::lock_guard<std::recursive_mutex> lock(mutex);
        for (SubstanceJob* job : *jobs)
            collect(job->material);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_CurrentJobMutex);
        if (m_CurrentJob != nullptr)
            collect(m_CurrentJob->material);
    }
    for (ProceduralMaterial* material : materials)
    {
        // Only the package goes away while its materials live on. Restoring the flag keeps a later
        // RemoveMaterial from returning early and leaving newer jobs behind.
        bool removed = material->HasFlag(kProceduralFlagRemoved);
        RemoveMaterial(material);
        material->SetFlag(kProceduralFlagRemoved, removed);
    }
}

// The running job and the finished ones stay. Input values held by the dropped jobs are lost, as
// they have not reached their materials yet.
void SubstanceSystem::ClearProcessingQueue()
{
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    for (SubstanceJob* job : m_Queue)
        DestroyJob(job);
    m_Queue.clear();
}

// Usages 2 and 3 run the worker at normal priority, the others at low. A handle learns of the new
// usage when ApplyMemoryBudget next fills a record for it.
void SubstanceSystem::SetProcessorUsage(int usage)
{
    m_ProcessorUsage = usage;
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

void SubstanceSystem::FillResourceRecord(uint8_t record[88], int usage, int processorCount,
                                         uint32_t memoryBudget)
{
    memset(record, 0, kSubstanceResourceBytes);
    // With 8 processors half is 4: usage 2 marks slots 0 to 3 with 9 and the rest with 1. Usage 1
    // gives 9 to slot 0 alone, and usages 0 and 3 give it to every slot. A count of 0 or 1 still
    // yields one slot for usage 2.
    int half = processorCount < 1 ? 0 : processorCount / 2;
    if (half < 1)
        half = 1;
    for (int i = 0; i < kSubstanceProcessorSlots; ++i)
    {
        bool unused = (i >= half && usage == 2) || (usage == 1 && i > 0);
        record[kSubstanceResourceProcessorOffset + i] = unused ? 1 : 9;
    }
    // Copied bytewise, as the offset within a byte array promises no alignment for a 32-bit write.
    memcpy(record + kSubstanceResourceMemoryOffset, &memoryBudget, 4);
}

// Sets the handle's resources from the material's processing level or, between generations, from
// its cache level. Without a handle it returns before the level is raised, and engine failures are
// logged without stopping it.
void SubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool forProcessing, bool raiseLevel)
{
    SubstanceHandle* handle = material->GetSubstanceHandle();
    if (handle == nullptr)
        return;
    // The raised level stays with the material: going from 1 to 2 turns 0x8000000 into 0x10000000,
    // and later processing starts from there.
    if (raiseLevel)
        ++material->ProcessingBudgetLevel();
    uint32_t budget = 0;
    if (forProcessing)
    {
        budget = BudgetForLevel(material->ProcessingBudgetLevel());
        if (budget == 1)
            budget = 0x4000000u;
    }
    else
        budget = BudgetForLevel(material->GetCacheBudgetLevel());
    uint8_t record[kSubstanceResourceBytes];
    FillResourceRecord(record, m_ProcessorUsage, int(std::thread::hardware_concurrency()), budget);
    if (substanceHandleSetResources(handle, 0, record, nullptr, 0) != 0)
        LogMaterialError("Failed to set substance memory budget");
    // Raising is requested by RaiseBudgetCallback, from inside a call the engine makes, so no
    // further run is started on the handle then.
    if (!raiseLevel && substanceHandleRun(handle, 0) != 0)
        LogMaterialError("Failed to update substance memory budget");
}

void SubstanceSystem::ApplyProcessingBudget()
{
    std::lock_guard<std::recursive_mutex> lock(m_BudgetMutex);
    // Read without m_CurrentJobMutex, which suits the thread that runs the job, since that thread
    // is also the one that changes the pointer.
    ProceduralMaterial* current = m_CurrentJob != nullptr ? m_CurrentJob->material : nullptr;
    if (current == nullptr)
        return;
    // The previous material falls back to its cache budget. If both share one handle this is
    // skipped, because the processing budget is about to be set on that same handle.
    if (m_LastBudgetedMaterial != nullptr &&
        m_LastBudgetedMaterial->GetSubstanceHandle() != current->GetSubstanceHandle())
        ApplyMemoryBudget(m_LastBudgetedMaterial, false, false);
    m_LastBudgetedMaterial = current;
    ApplyMemoryBudget(current, true, false);
}

// Takes over the pixels in the records: they go to the current job, which frees them later, or are
// freed at once when no job is running. The caller must not free them again.
void SubstanceSystem::AddRestoredOutputs(const std::map<ProceduralTexture*, SubstanceOutputRecord>& outputs)
{
    if (m_CurrentJob == nullptr)
    {
        for (const auto& entry : outputs)
            OnFree(nullptr, entry.second.pixels);
        return;
    }
    // The old records are overwritten below, so their pixels are freed first or they would leak.
    for (auto& entry : m_CurrentJob->outputs)
        OnFree(nullptr, entry.second.pixels);
    m_CurrentJob->outputs = outputs;
}

void SubstanceSystem::OnOutputComputed(void* data, SubstanceHandle* handle, unsigned outputIndex)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(data);
    SubstanceOutputDesc description;
    if (substanceHandleDescribeOutput(handle, outputIndex, &description) != 0)
        return;
    // A uid that was not registered for this job is ignored without a message.
    auto it = system.m_OutputTextures.find(description.uid);
    if (it == system.m_OutputTextures.end() || system.m_CurrentJob == nullptr)
        return;
    ProceduralTexture* texture = it->second;
    if (texture->GetLinkedUID() != description.uid)
    {
        char message[96];
        snprintf(message, sizeof(message), "Received Substance output %08x with no associated texture",
                 description.uid);
        LogMessage(message, 0, "", __LINE__, 512);
        return;
    }
    // An output computed twice in one job reuses its record, so the earlier pixels are freed
    // before the record is zeroed and filled again.
    SubstanceOutputRecord& record = system.m_CurrentJob->outputs[texture];
    OnFree(nullptr, record.pixels);
    memset(&record, 0, sizeof(record));
    if (substanceHandleTakeOutputs(handle, kSubstanceByUID, description.uid, 1, &record) != 0)
    {
        // Without this, Update would upload the empty record.
        system.m_CurrentJob->outputs.erase(texture);
        LogMaterialError("Failed to retrieve substance texture data");
    }
}

void SubstanceSystem::OnInputImageLock(void* data, unsigned inputIndex, void* description)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(data);
    if (system.m_CurrentJob != nullptr && description != nullptr)
        system.m_CurrentJob->material->ApplyTextureInput(
            inputIndex, *static_cast<SubstanceTextureInputDesc*>(description));
}

void SubstanceSystem::RaiseBudgetCallback(void* data)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(data);
    // Level 3 is the last step. Raising it to 4 would make BudgetForLevel return 1, which
    // ApplyMemoryBudget turns into 0x4000000, the value of level 0.
    if (system.m_CurrentJob != nullptr && system.m_CurrentJob->material->ProcessingBudgetLevel() != 3)
        system.ApplyMemoryBudget(system.m_CurrentJob->material, true, true);
}
