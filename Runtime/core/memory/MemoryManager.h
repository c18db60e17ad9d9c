#pragma once
// Process-wide memory manager: maps each memory label to the allocator that serves it and offers
// the allocation entry points of the whole program. It and its allocators live in a static arena,
// so it can serve the very first allocation of the process.
#include <cstddef>
#include <new>
#include <utility>

#include "Runtime/core/memory/MemoryLabels.h"

class BaseAllocator;
class StackAllocator;
template <class UnderlyingAllocator> class TLSAllocator;
template <class LLAllocator> class DynamicHeapAllocator;
struct LowLevelAllocator;

// Options bit 0: return null silently on failure (no out-of-memory report).
enum
{
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempAllocatorSize = 131072;
    static constexpr size_t kThreadTempAllocatorSize = 65536;
    static constexpr size_t kFallbackPoolSize = 1048576;

    MemoryManager();

    // Alignment is rounded up to a multiple of 16. Labels outside 0 to 85 are served as "Default".
    void* Allocate(size_t size, size_t alignment, int label, int options = 0, const char* file = "",
                   int line = 0);
    void* Reallocate(void* ptr, size_t size, size_t alignment, int label, int options = 0,
                     const char* file = "", int line = 0);
    // A label whose allocator does not own the block is no error: the owner is searched for.
    void Deallocate(void* ptr, int label);

    // The allocator serving a label; null for labels outside 0 to 85.
    BaseAllocator* GetAllocator(int label);
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);

    // Gives the calling thread its temporary stack allocator (0: the default size). The main
    // thread's first call builds the allocators. A thread that has one already keeps it.
    void ThreadInitialize(size_t stackSize = 0);
    // Removes the calling thread's stack allocator; on the main thread also shuts the manager down.
    void ThreadCleanup();
    void InitializeAllocators();
    // Resizes the calling thread's stack allocator block to exactly size bytes.
    void SetTempAllocatorSize(size_t size);
    void FrameMaintenance(bool cleanup);

    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();

    // The allocators the manager created, in creation order (the thread and fallback allocators
    // are held apart).
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) { return m_Allocators[index]; }
    TLSAllocator<StackAllocator>* GetThreadAllocator() { return m_ThreadTempAllocator; }
    DynamicHeapAllocator<LowLevelAllocator>* GetFallbackAllocator() { return m_FallbackAllocator; }
    bool IsInitialized() const { return m_IsInitialized; }
    bool IsActive() const { return __atomic_load_n(&m_IsActive, __ATOMIC_ACQUIRE); }

private:
    BaseAllocator* AllocatorForLabel(int label);
    void SetAllocatorForLabel(int label, BaseAllocator* allocator);
    void AddAllocator(BaseAllocator* allocator);
    void FreeThroughOwner(void* ptr);
    void OutOfMemoryReport(size_t size, size_t alignment, int label, const char* file, int line);

    int m_NumAllocators;
    bool m_IsInitialized;
    bool m_IsActive;
    // Read once per use from other threads: shut-down clears it while they may be starting.
    TLSAllocator<StackAllocator>* LoadThreadAllocator() const
    {
        return __atomic_load_n(&m_ThreadTempAllocator, __ATOMIC_ACQUIRE);
    }
    TLSAllocator<StackAllocator>* m_ThreadTempAllocator;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    // The allocators of before shut-down: static tables destroyed after it still free their blocks.
    int m_NumRetiredAllocators;
    BaseAllocator* m_RetiredAllocators[kMaxAllocators];
    BaseAllocator* m_AllocatorMap[kMemLabelCount];
};

MemoryManager& GetMemoryManager();

// Entry points. "file" and "line" only name the caller in reports. The flag word of NewWithLabel
// is accepted and ignored.
void* NewWithLabel(size_t size, int label, int flags, size_t alignment, const char* file, int line);
void* MallocWithLabel(size_t size, size_t alignment, int label, int options, const char* file, int line);
void* ReallocWithLabel(void* ptr, size_t size, size_t alignment, int label, int options, const char* file,
                       int line);
void FreeWithLabel(void* ptr, int label);

// A T built in storage of the label; null when the storage cannot be had.
template <class T, class... Args> T* NewLabelled(int label, Args&&... args)
{
    void* storage = MallocWithLabel(sizeof(T), alignof(T), label, 0, __FILE__, __LINE__);
    return storage != nullptr ? new (storage) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys an object NewLabelled made with the same label; null is ignored.
template <class T> void DeleteLabelled(T* object, int label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, label);
}
