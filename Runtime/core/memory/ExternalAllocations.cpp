/*
 * Keeps a map from key to size, owner and source position, together with a running byte total, all
 * under one mutex. The first registration creates the map; before that, unregistering does nothing
 * and the total is 0. The records themselves live in memory from the memory manager, so
 * registering can fail, and then it leaves no record and no change in the total.
 */
#include "Runtime/core/memory/ExternalAllocations.h"

#include <pthread.h>

#include <cstdio>
#include <map>
#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Mutex.h"

namespace
{
// file is kept as a bare pointer, so the string must outlive the record; a later duplicate report
// prints it.
struct ExternalAllocationRecord
{
    const void* key;
    size_t size;
    const void* owner;
    const char* file;
    int line;
};

// Map nodes under "MemoryProfiler".
template <typename T> class ProfilerAllocator
{
public:
    // The allocator has no state, so all instances compare equal and one may free what another
    // allocated. The converting constructor is needed because std::map rebinds it to its node
    // type.
    typedef T value_type;
    ProfilerAllocator() noexcept {}
    template <typename U> ProfilerAllocator(const ProfilerAllocator<U>&) noexcept {}
    T* allocate(size_t count)
    {
        void* memory = MallocWithLabel(count * sizeof(T), alignof(T), kMemMemoryProfiler, 0, "", __LINE__);
        // Containers expect an exception, not null; RegisterExternalAllocation catches it around
        // the insert.
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) noexcept { FreeWithLabel(pointer, kMemMemoryProfiler); }
    template <typename U> bool operator==(const ProfilerAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const ProfilerAllocator<U>&) const noexcept { return false; }
};

typedef std::map<const void*, ExternalAllocationRecord, std::less<const void*>,
                 ProfilerAllocator<std::pair<const void* const, ExternalAllocationRecord>>>
    RecordMap;

// Built once and never destroyed, so registrations from static destructors still find it.
alignas(Mutex) unsigned char s_MutexStorage[sizeof(Mutex)];
Mutex* s_Mutex = nullptr;
pthread_once_t s_MutexOnce = PTHREAD_ONCE_INIT;
RecordMap* s_Records = nullptr;
size_t s_TotalBytes = 0;

void CreateMutex()
{
    s_Mutex = new (s_MutexStorage) Mutex();
}

Mutex& RegistryMutex()
{
    // Threads that arrive together on first use still get one mutex, fully built before any of
    // them goes on.
    pthread_once(&s_MutexOnce, CreateMutex);
    return *s_Mutex;
}

const char* OrEmpty(const char* text)
{
    // Passing null for %s is undefined behaviour.
    return text != nullptr ? text : "";
}
} // namespace

void RegisterExternalAllocation(const void* key, size_t size, const void* owner, const char* file, int line)
{
    Mutex::AutoLock lock(RegistryMutex());
    if (s_Records == nullptr)
    {
        void* memory = MallocWithLabel(sizeof(RecordMap), alignof(RecordMap), kMemNewDelete, 0, "", __LINE__);
        if (memory == nullptr)
            return;
        s_Records = new (memory) RecordMap();
    }
    // Added before the lookup, so a repeated key raises the total too: sizes 100 and then 50 under
    // one key give 150, while the record keeps 100.
    s_TotalBytes += size;
    RecordMap::iterator found = s_Records->find(key);
    if (found != s_Records->end())
    {
        const ExternalAllocationRecord& old = found->second;
        char message[1024];
        snprintf(message, sizeof(message),
                 "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?", key,
                 OrEmpty(old.file), old.line, int(old.size), OrEmpty(file), line, int(size));
        LogMessage(message, 0, "", 1148, 1);
        return;
    }
    // Without an owner, the key stands in as its own owner.
    ExternalAllocationRecord record = {key, size, owner != nullptr ? owner : key, file, line};
    try
    {
        s_Records->insert(RecordMap::value_type(key, record));
    }
    catch (const std::bad_alloc&)
    {
        // Nothing recorded: the size must not stay in the total either.
        s_TotalBytes -= size;
    }
}

void UnregisterExternalAllocation(const void* key)
{
    if (key == nullptr)
        return;
    Mutex::AutoLock lock(RegistryMutex());
    if (s_Records == nullptr)
        return;
    RecordMap::iterator found = s_Records->find(key);
    if (found == s_Records->end())
        return;
    // The size is read first, because erase invalidates the iterator.
    s_TotalBytes -= found->second.size;
    s_Records->erase(found);
}

size_t GetRegisteredExternalMemory()
{
    Mutex::AutoLock lock(RegistryMutex());
    return s_TotalBytes;
}
