#pragma once
// The one procedural-texture system: links and computes procedural materials on the
// "VeltoSubstanceThread" worker; the main thread uploads finished outputs once per frame.
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/core/threads/Semaphore.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"

struct SubstanceJob
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> values;
    std::map<ProceduralTexture*, SubstanceOutputRecord> outputs;
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Main thread, once per frame; flushQueue drops the jobs not yet started.
    void Update(int flushQueue);
    bool IsIdle();
    bool IsLoadBatchDone();
    // Blocks until the current load batch is generated; a progress record counts the materials
    // that leave the link list meanwhile.
    void WaitForLoadBatch(LoadProgress* progress = nullptr);
    // The level loading starts a batch: the materials made from now on belong to it.
    void BeginLoadBatch() { __atomic_add_fetch(&m_LoadBatch, 1, __ATOMIC_SEQ_CST); }
    // The loading thread begins batches while the main thread reads them.
    int GetLoadBatch() const { return __atomic_load_n(&m_LoadBatch, __ATOMIC_SEQ_CST); }

    void QueueLinking(ProceduralMaterial* material);
    // Links one material on the calling thread, after any pass the worker is running.
    void RelinkNow(ProceduralMaterial* material);
    void QueueProcessing(ProceduralMaterial* material);
    void QueueProcessingAndRelease(ProceduralMaterial* material);
    void SetInputValue(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    bool IsProcessing(ProceduralMaterial* material);
    // Returns once the worker has finished its current wake and waits for the next one, so that
    // what is queued afterwards stays queued until the next Update.
    void WaitForWorkerToSleep();
    void WaitForMaterial(ProceduralMaterial* material);
    void AddAnimatedMaterial(ProceduralMaterial* material);
    void RemoveMaterial(ProceduralMaterial* material);
    void RemoveArchive(SubstanceArchive* archive);
    // A destroyed output: waits while its material is in work, then drops it from every job.
    void RemoveTexture(ProceduralTexture* texture);
    void ClearProcessingQueue();
    // Outputs of a material that is being destroyed, by instance id: a destructor cannot destroy
    // objects, so they wait for the next Update. Any thread.
    void QueueOrphanedOutputs(const std::set<int>& instanceIDs);
    // Main thread: destroys the queued outputs that still exist.
    void DestroyOrphanedOutputs();

    void SetProcessorUsage(int usage);
    int GetProcessorUsage() const { return m_ProcessorUsage; }
    // Fills the kit's 88-byte resource record for a usage on n processors.
    static void FillResourceRecord(uint8_t record[88], int usage, int processorCount, uint32_t memoryBudget);
    void ApplyMemoryBudget(ProceduralMaterial* material, bool forProcessing, bool raiseLevel);
    void ApplyProcessingBudget();

    // Worker thread.
    void AddRestoredOutputs(const std::map<ProceduralTexture*, SubstanceOutputRecord>& outputs);
    SubstanceJob* GetCurrentJob() { return m_CurrentJob; }
    SubstanceContext* GetContext() { return m_Context; }
    std::map<uint32_t, ProceduralTexture*>& GetOutputTextures() { return m_OutputTextures; }
    const Thread& GetThread() const { return m_Thread; }

    // The kit's allocation hooks, also used by the output cache.
    static void* OnMalloc(void* data, size_t size, size_t alignment);
    static void OnFree(void* data, void* pointer);

private:
    static int ThreadMain(void* self);
    // A wake's worth of jobs on the main thread's step, when there is no worker.
    void ProcessJobsHere();
    void ProcessNextJob();
    void LinkPendingMaterials();
    void DestroyJob(SubstanceJob* job);
    static void OnOutputComputed(void* data, SubstanceHandle* handle, unsigned outputIndex);
    static void RaiseBudgetCallback(void* data);
    static void OnInputImageLock(void* data, unsigned inputIndex, void* description);

    SubstanceContext* m_Context = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputTextures;
    volatile int m_LoadBatch = 0;
    std::list<SubstanceJob*> m_PendingJobs, m_Queue, m_CompletedJobs;
    std::vector<ProceduralMaterial*> m_LinkList;
    Thread m_Thread;
    bool m_HasWorker = false;
    std::recursive_mutex m_QueueMutex, m_CompletedMutex, m_CurrentJobMutex, m_LinkListMutex, m_PendingMutex;
    SubstanceJob* m_CurrentJob = nullptr;
    ProceduralMaterial* m_LastBudgetedMaterial = nullptr;
    std::recursive_mutex m_BudgetMutex, m_LinkingMutex, m_AnimatedMutex;
    std::vector<ProceduralMaterial*> m_AnimatedMaterials;
    std::mutex m_OrphanedOutputsMutex;
    std::vector<int> m_OrphanedOutputs;
    int m_ProcessorUsage = 1;
    volatile bool m_Waiting = false;
    Semaphore m_Semaphore;
    int m_WakePosted = 0;
    bool m_Quit = false;
};

// Null before CreateSubstanceSystem and after DestroySubstanceSystem.
SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();
// The time the animated materials receive; the player installs its time manager's clock.
void SetSubstanceTimeSource(double (*source)());
