/*
 * Routes labelled allocations, reallocations and frees to the allocator mapped to the label. The
 * first GetMemoryManager call builds the manager with one fallback allocator behind every label;
 * the main thread's ThreadInitialize then builds the others, remaps the labels and sets the active
 * flag. Frees go by address when the label does not fit: the block's owner is searched for. The
 * main thread's ThreadCleanup retires the allocators and gives the labels back to the fallback.
 * The label map and the active flag are read atomically, so choosing an allocator takes no lock
 * here.
 */
#include "Runtime/core/memory/MemoryManager.h"

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/DefaultAllocator.h"
#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/IphoneNewLabelAllocator.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/MemoryOverview.h"
#include "Runtime/core/memory/StackAllocator.h"
#include "Runtime/core/memory/TLSAllocator.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utility/FrameCode.h"

namespace
{
typedef VeltoDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackAllocator;
typedef TLSAllocator<StackAllocator> ThreadAllocator;

// Rounds up to a multiple of 16, so 40 bytes take a slot of 48 and the next object starts aligned.
constexpr size_t ArenaSlot(size_t bytes)
{
    return (bytes + 15) & ~size_t(15);
}

// The manager and every allocator it creates; nothing else is placed here.
constexpr size_t kArenaSize = ArenaSlot(sizeof(MemoryManager)) + ArenaSlot(sizeof(FallbackAllocator)) +
                              ArenaSlot(sizeof(ThreadAllocator)) + 4 * ArenaSlot(sizeof(DefaultAllocator)) +
                              ArenaSlot(sizeof(IphoneNewLabelAllocator));

// The base alignment and the slot sizes together keep each object on a 16-byte boundary. The size
// counts four DefaultAllocator slots: default, game object, gfx and profiler.
alignas(16) unsigned char s_Arena[kArenaSize];
size_t s_ArenaUsed = 0;

// Only the first call and the main thread's set-up carve from the arena.
void* ArenaAllocate(size_t bytes)
{
    const size_t slot = ArenaSlot(bytes);
    // Reached when an allocator is created without its slot being added to kArenaSize.
    if (s_ArenaUsed + slot > kArenaSize)
    {
        fputs("The memory manager's static arena is exhausted\n", stderr);
        abort();
    }
    void* memory = s_Arena + s_ArenaUsed;
    s_ArenaUsed += slot;
    return memory;
}

// Published with release and read with acquire, so a thread that sees the pointer also sees the
// finished manager.
MemoryManager* s_MemoryManager = nullptr;
pthread_once_t s_MemoryManagerOnce = PTHREAD_ONCE_INIT;

// Runs inside pthread_once. Nothing called from the constructor may call GetMemoryManager: the
// pointer is still null, and the nested pthread_once would wait for itself.
void CreateMemoryManager()
{
    MemoryManager* manager = new (ArenaAllocate(sizeof(MemoryManager))) MemoryManager();
    __atomic_store_n(&s_MemoryManager, manager, __ATOMIC_RELEASE);
}

size_t RoundAlignment(size_t alignment)
{
    // Without this case, 0 - 1 would wrap to the largest size_t and the sum below would come back
    // to 0. Other values round up: 1 and 16 give 16, 17 gives 32.
    if (alignment == 0)
        return 16;
    return ((alignment - 1) | 15) + 1;
}

// The out-of-memory report is written into a fixed buffer: the heap has just failed.
const size_t kReportCapacity = 30720;
// Shared by all threads; s_ReportMutex must be held from the first write until the text has been
// logged.
char s_ReportBuffer[kReportCapacity];
pthread_mutex_t s_ReportMutex = PTHREAD_MUTEX_INITIALIZER;
// A report whose own logging runs out of memory must not report again on the same thread.
thread_local bool t_InReport = false;

} // namespace

// After the first call this costs a single atomic load. Threads racing on the first call all wait
// in pthread_once, so the second load finds the pointer set.
VELTO_FRAME_CODE MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = __atomic_load_n(&s_MemoryManager, __ATOMIC_ACQUIRE);
    if (manager != nullptr)
        return *manager;
    pthread_once(&s_MemoryManagerOnce, CreateMemoryManager);
    return *__atomic_load_n(&s_MemoryManager, __ATOMIC_ACQUIRE);
}

MemoryManager::MemoryManager()
    : m_NumAllocators(0), m_IsInitialized(false), m_IsActive(false), m_ThreadTempAllocator(nullptr),
      m_FallbackAllocator(nullptr), m_NumRetiredAllocators(0)
{
    for (BaseAllocator*& allocator : m_Allocators)
        allocator = nullptr;
    for (BaseAllocator*& allocator : m_RetiredAllocators)
        allocator = nullptr;
    // Must exist before the constructor returns, because Allocate uses it directly while the
    // manager is inactive.
    m_FallbackAllocator = new (ArenaAllocate(sizeof(FallbackAllocator)))
        FallbackAllocator(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    for (int label = 0; label < kMemLabelCount; ++label)
        m_AllocatorMap[label] = m_FallbackAllocator;
}

BaseAllocator* MemoryManager::GetAllocator(int label)
{
    if (label < 0 || label >= kMemLabelCount)
        return nullptr;
    return __atomic_load_n(&m_AllocatorMap[label], __ATOMIC_ACQUIRE);
}

// GetAllocator answers null for a label outside the map, -1 for instance, and the default label's
// allocator then steps in.
BaseAllocator* MemoryManager::AllocatorForLabel(int label)
{
    BaseAllocator* allocator = GetAllocator(label);
    return allocator != nullptr ? allocator : GetAllocator(kMemDefault);
}

// The label is not checked here, so callers must pass one from 0 to kMemLabelCount - 1.
void MemoryManager::SetAllocatorForLabel(int label, BaseAllocator* allocator)
{
    __atomic_store_n(&m_AllocatorMap[label], allocator, __ATOMIC_RELEASE);
}

// The order of adding is also the order in which GetAllocatorContainingPtr asks the allocators.
void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_NumAllocators >= kMaxAllocators)
    {
        fputs("The memory manager's allocator list is full\n", stderr);
        abort();
    }
    m_Allocators[m_NumAllocators++] = allocator;
}

// Other threads may allocate meanwhile: until the active flag is set they get fallback blocks,
// which later frees find by searching for the owner.
void MemoryManager::InitializeAllocators()
{
    m_ThreadTempAllocator = new (ArenaAllocate(sizeof(ThreadAllocator))) ThreadAllocator("ALLOC_TEMP_THREAD");

    DefaultAllocator* defaultAllocator =
        new (ArenaAllocate(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator);
    // Every label gets the default allocator first and the exceptions are set afterwards; run
    // later, this loop would erase them.
    for (int label = 0; label < kMemLabelCount; ++label)
        SetAllocatorForLabel(label, defaultAllocator);
    SetAllocatorForLabel(kMemTempAlloc, m_ThreadTempAllocator);
    SetAllocatorForLabel(kMemStaticString, m_FallbackAllocator);

    IphoneNewLabelAllocator* newDelete =
        new (ArenaAllocate(sizeof(IphoneNewLabelAllocator))) IphoneNewLabelAllocator("IOS new_delete");
    AddAllocator(newDelete);
    SetAllocatorForLabel(kMemNewDelete, newDelete);

    DefaultAllocator* gameObject =
        new (ArenaAllocate(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_GAMEOBJECT");
    DefaultAllocator* gfx = new (ArenaAllocate(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_GFX");
    DefaultAllocator* profiler =
        new (ArenaAllocate(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_PROFILER");
    AddAllocator(gameObject);
    AddAllocator(gfx);
    AddAllocator(profiler);

    const int gfxLabels[] = {kMemDynamicGeometry, kMemVertexData,      kMemImmediateGeometry,
                             kMemGeometry,        kMemBatchedGeometry, kMemTexture};
    for (int label : gfxLabels)
        SetAllocatorForLabel(label, gfx);
    SetAllocatorForLabel(kMemBaseObject, gameObject);
    SetAllocatorForLabel(kMemProfiler, profiler);
    SetAllocatorForLabel(kMemMemoryProfiler, profiler);
    SetAllocatorForLabel(kMemMemoryProfilerString, profiler);

    m_IsInitialized = true;
    // Comes last: the release store makes the filled label map visible to any thread that reads
    // the flag as true.
    __atomic_store_n(&m_IsActive, true, __ATOMIC_RELEASE);
}

// Tries the calling thread's stack for temporary memory, then the label's allocator. While the
// manager is inactive the fallback's answer is returned as it is, so a null there produces no
// report.
void* MemoryManager::Allocate(size_t size, size_t alignment, int label, int options, const char* file,
                              int line)
{
    alignment = RoundAlignment(alignment);
    if (!IsActive())
        return m_FallbackAllocator->Allocate(size, alignment);

    if (label == kMemTempAlloc)
    {
        TLSAllocator<StackAllocator>* threads = LoadThreadAllocator();
        if (void* block = threads != nullptr ? threads->Allocate(size, alignment) : nullptr)
            return block;
        // No stack on this thread, or its overflow failed: the default label serves it.
        label = kMemDefault;
    }
    // A temporary request that ended up here carries the default label by now, and a report names
    // that one.
    void* block = AllocatorForLabel(label)->Allocate(size, alignment);
    if (block == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryReport(size, alignment, label, file, line);
    return block;
}

// Frees a block by its address alone. While the manager is active, a block no allocator claims
// goes to the C library, which covers new and delete blocks that could not be entered in their
// owner table.
void MemoryManager::FreeThroughOwner(void* ptr)
{
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
        owner->Deallocate(ptr);
    else if (IsActive())
        free(ptr);
    // After shut-down a block no allocator, live or retired, owns is left alone.
}

void MemoryManager::Deallocate(void* ptr, int label)
{
    if (ptr == nullptr)
        return;
    if (IsActive())
    {
        if (label == kMemTempAlloc)
        {
            // TryDeallocate may refuse the block, for instance because Allocate had passed the
            // request on to the default label; the same label is therefore tried next.
            TLSAllocator<StackAllocator>* threads = LoadThreadAllocator();
            if (threads != nullptr && threads->TryDeallocate(ptr))
                return;
            label = kMemDefault;
        }
        BaseAllocator* allocator = AllocatorForLabel(label);
        // The label alone proves nothing: a block allocated before set-up lies in the fallback
        // even if its label now maps to the gfx allocator. Such a block goes on to
        // FreeThroughOwner.
        if (allocator->Contains(ptr))
        {
            allocator->Deallocate(ptr);
            return;
        }
    }
    FreeThroughOwner(ptr);
}

// Asks the live allocators, the fallback, the thread stacks and then the retired ones. After
// shut-down the live list is empty and the thread allocator pointer is null, so just the fallback
// and the retired allocators are left to answer.
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsActive() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    TLSAllocator<StackAllocator>* threads = LoadThreadAllocator();
    if (threads != nullptr && threads->Contains(ptr))
        return threads;
    for (int i = 0; i < m_NumRetiredAllocators; ++i)
    {
        if (m_RetiredAllocators[i]->Contains(ptr))
            return m_RetiredAllocators[i];
    }
    return nullptr;
}

// Resizes in place when the label's allocator holds the block, and otherwise moves the block
// there. A null block makes this a plain allocation.
void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, int label, int options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    alignment = RoundAlignment(alignment);
    if (!IsActive())
    {
        // A block of an allocator retired at shut-down moves to the fallback.
        BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
        if (owner == nullptr || owner == m_FallbackAllocator)
            return m_FallbackAllocator->Reallocate(ptr, size, alignment);
        void* block = m_FallbackAllocator->Allocate(size, alignment);
        if (block == nullptr)
            return nullptr;
        const size_t oldSize = owner->GetPtrSize(ptr);
        // Copies the smaller of the two sizes: shrinking from 100 to 40 bytes copies 40, growing
        // from 40 to 100 also copies 40.
        memcpy(block, ptr, oldSize < size ? oldSize : size);
        owner->Deallocate(ptr);
        return block;
    }

    const bool reportFailure = (options & kAllocateOptionReturnNullIfOutOfMemory) == 0;
    if (label == kMemTempAlloc)
    {
        TLSAllocator<StackAllocator>* threads = LoadThreadAllocator();
        // A null answer does not end the call; the block is then resized or moved under the
        // default label.
        if (void* block = threads != nullptr ? threads->Reallocate(ptr, size, alignment) : nullptr)
            return block;
        label = kMemDefault;
    }
    BaseAllocator* allocator = AllocatorForLabel(label);
    if (allocator->Contains(ptr))
    {
        void* block = allocator->Reallocate(ptr, size, alignment);
        if (block == nullptr && reportFailure)
            OutOfMemoryReport(size, alignment, label, file, line);
        return block;
    }

    // The block belongs elsewhere: move it under the asked label.
    void* block = allocator->Allocate(size, alignment);
    // The old block has not been touched yet, so on failure the caller still owns it with its
    // contents.
    if (block == nullptr)
    {
        if (reportFailure)
            OutOfMemoryReport(size, alignment, label, file, line);
        return nullptr;
    }
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    const size_t oldSize = owner != nullptr ? owner->GetPtrSize(ptr) : 0;
    memcpy(block, ptr, oldSize < size ? oldSize : size);
    // Comes after the copy, since the old contents are gone once the owner has the block back. The
    // owner is looked up again by address, because the asked label's allocator does not hold this
    // block.
    FreeThroughOwner(ptr);
    return block;
}

void MemoryManager::OutOfMemoryReport(size_t size, size_t alignment, int label, const char* file, int line)
{
    // Besides ending the recursion, this keeps the thread from locking s_ReportMutex a second
    // time, which would block it forever. The flag is per thread, so reports from other threads
    // merely wait their turn.
    if (t_InReport)
        return;
    t_InReport = true;
    pthread_mutex_lock(&s_ReportMutex);
    size_t length = 0;
    s_ReportBuffer[0] = '\0';
    length = AppendFormatToBuffer(s_ReportBuffer, kReportCapacity, length,
                                  "Could not allocate memory: System out of memory!\n");
    // Each append continues at the length the previous one returned. The alignment printed is the
    // rounded one, so a request for 4 shows as 16.
    length = AppendFormatToBuffer(s_ReportBuffer, kReportCapacity, length,
                                  "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                                  int(alignment), GetMemoryLabelName(label));
    length =
        AppendFormatToBuffer(s_ReportBuffer, kReportCapacity, length,
                             "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    AppendMemoryOverview(s_ReportBuffer, kReportCapacity, length);
    // Logged before the unlock, as another thread's report would overwrite the buffer.
    ConsolePrintf("%s", s_ReportBuffer);
    LogMessage(s_ReportBuffer, 0, "", 917, 0x8011);
    pthread_mutex_unlock(&s_ReportMutex);
    t_InReport = false;
}

void MemoryManager::ThreadInitialize(size_t stackSize)
{
    size_t defaultSize = kThreadTempAllocatorSize;
    // m_IsInitialized stays true after shut-down, so a later call from the main thread does not
    // build the allocators again and use up the arena.
    if (CurrentThreadIsMainThread() && !m_IsInitialized)
    {
        InitializeAllocators();
        defaultSize = kMainThreadTempAllocatorSize;
    }
    // Before set-up, or after shut-down, there is no thread allocator to join.
    TLSAllocator<StackAllocator>* threads = LoadThreadAllocator();
    if (threads == nullptr || threads->GetCurrentAllocator() != nullptr)
        return;
    // Holds just the StackAllocator object. On the main thread's first call the allocators are
    // already active here, so the block comes from the one serving kMemManager.
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
    if (memory == nullptr)
        return;
    StackAllocator* stack =
        new (memory) StackAllocator(stackSize != 0 ? stackSize : defaultSize, "ALLOC_TEMP_THREAD");
    threads->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    // Must precede the shut-down part, which empties this list. On threads other than the main one
    // this and the stack's removal are all that happens.
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (TLSAllocator<StackAllocator>* threads = LoadThreadAllocator())
        threads->ThreadCleanup();

    if (!CurrentThreadIsMainThread())
        return;
    // Shut-down: from here on the fallback allocator serves every label.
    __atomic_store_n(&m_IsActive, false, __ATOMIC_RELEASE);
    // Threads starting or ending now may still hold the pointer: the allocator itself stays alive.
    __atomic_store_n(&m_ThreadTempAllocator, nullptr, __ATOMIC_RELEASE);
    // They stay alive (they live in the static arena): blocks they hold are freed through them.
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        // The retired list is as long as the live one, and a second clean-up finds no live
        // allocators left to add.
        m_RetiredAllocators[m_NumRetiredAllocators++] = m_Allocators[i];
        m_Allocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    // A thread that read the active flag just before it was cleared still goes through this map,
    // and now reaches the fallback as well.
    for (int label = 0; label < kMemLabelCount; ++label)
        SetAllocatorForLabel(label, m_FallbackAllocator);
}

void MemoryManager::SetTempAllocatorSize(size_t size)
{
    // Null before set-up and again after shut-down; the requested size is then dropped, not
    // remembered.
    if (m_ThreadTempAllocator == nullptr)
        return;
    if (StackAllocator* own = m_ThreadTempAllocator->GetCurrentAllocator())
        own->SetBlockSize(size);
}

// Covers the thread allocator and the listed allocators; the fallback is not among them.
VELTO_FRAME_CODE void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

// Leaves out the fallback, so static strings and blocks from before set-up are not counted. After
// shut-down the sum is 0.
size_t MemoryManager::GetTotalAllocatedMemory()
{
    size_t total = m_ThreadTempAllocator != nullptr ? m_ThreadTempAllocator->GetAllocatedMemorySize() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetAllocatedMemorySize();
    return total;
}

size_t MemoryManager::GetTotalReservedMemory()
{
    size_t total = m_ThreadTempAllocator != nullptr ? m_ThreadTempAllocator->GetReservedSizeTotal() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetReservedSizeTotal();
    return total;
}

size_t MemoryManager::GetTotalUnusedReservedMemory()
{
    const size_t reserved = GetTotalReservedMemory();
    const size_t used = GetTotalAllocatedMemory();
    // The two sums are taken one after the other without a lock, so the used total can overtake
    // the reserved one. Reserved 4096 and used 5000 give 0 instead of a huge wrapped value.
    return reserved > used ? reserved - used : 0;
}

// Returns null on failure instead of throwing, after the out-of-memory report that options 0 asks
// for.
void* NewWithLabel(size_t size, int label, int, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, 0, file, line);
}

void* MallocWithLabel(size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* ReallocWithLabel(void* ptr, size_t size, size_t alignment, int label, int options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

// The label is where the search starts, so a wrong one costs time but still reaches the block's
// owner.
void FreeWithLabel(void* ptr, int label)
{
    GetMemoryManager().Deallocate(ptr, label);
}
