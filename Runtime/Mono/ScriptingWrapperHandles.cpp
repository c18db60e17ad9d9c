#include "Runtime/Mono/ScriptingWrapperHandles.h"

#include <atomic>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/containers/IndexFreeList.h"
#include "Runtime/core/threads/LightweightLock.h"

namespace
{
// 32 KB arrays; 4096 of them hold 16 million wrappers, past any scene.
const uint32_t kSlotsPerPage = 4096;
const uint32_t kMaxPages = 4096;
// Runtime handles keep their type in the low three bits, never all clear.
const uint32_t kRuntimeHandleTypeMask = 7;
const int kHandleShift = 3;

struct Page
{
    std::atomic<MonoArray*> array{nullptr};
    MonoObject** slots = nullptr;
    // The pinned runtime handle that keeps the array.
    uint32_t runtimeHandle = 0;
};

struct WrapperHandleTable
{
    LightweightLock lock;
    // Slot ids from 1; id n is slot n - 1.
    IndexFreeList ids;
    std::atomic<size_t> inUse{0};
    std::atomic<size_t> capacity{0};
    Page pages[kMaxPages];
};

WrapperHandleTable& Table()
{
    static WrapperHandleTable* s_Table = new WrapperHandleTable();
    return *s_Table;
}

// The collector linked here never moves objects and keeps no remembered set, so its reference
// barrier is a plain store; its exported entry adds a thread-state change that costs as much as
// the runtime handle a slot replaces. The slot arrays are pinned.
void StoreSlot(MonoObject** slot, MonoObject* value)
{
    __atomic_store_n(slot, value, __ATOMIC_RELEASE);
}

bool IsSlotHandle(uint32_t handle)
{
    return (handle & kRuntimeHandleTypeMask) == 0;
}

int32_t TakeSlotID(WrapperHandleTable& table)
{
    table.lock.Lock();
    const int32_t id = table.ids.Allocate();
    table.lock.Unlock();
    return id;
}

void GiveBackSlotID(WrapperHandleTable& table, int32_t id)
{
    table.lock.Lock();
    table.ids.Release(id);
    table.lock.Unlock();
}

// The page's array, made on the first slot taken from it. Two threads may make one each: the
// first published stays and the other's array goes back to the collector.
MonoArray* EnsurePage(WrapperHandleTable& table, uint32_t index)
{
    Page& page = table.pages[index];
    if (MonoArray* array = page.array.load(std::memory_order_acquire))
        return array;
    MonoArray* made = nullptr;
    uint32_t handle = 0;
    RunInGCUnsafeState(
        [&]
        {
            made = mono_array_new(mono_domain_get(), mono_get_object_class(), kSlotsPerPage);
            handle = made != nullptr ? mono_gchandle_new(reinterpret_cast<MonoObject*>(made), 1) : 0;
        });
    if (made == nullptr)
        return nullptr;
    table.lock.Lock();
    MonoArray* published = page.array.load(std::memory_order_relaxed);
    if (published == nullptr)
    {
        page.slots = ScriptingArrayObjectSlot(made, 0);
        page.runtimeHandle = handle;
        page.array.store(made, std::memory_order_release);
        table.capacity.fetch_add(kSlotsPerPage, std::memory_order_relaxed);
    }
    table.lock.Unlock();
    if (published == nullptr)
        return made;
    mono_gchandle_free(handle);
    return published;
}
} // namespace

uint32_t ScriptingWrapperHandleNew(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return 0;
    WrapperHandleTable& table = Table();
    const int32_t id = TakeSlotID(table);
    const uint32_t slot = uint32_t(id - 1);
    MonoArray* array =
        id > 0 && slot / kSlotsPerPage < kMaxPages ? EnsurePage(table, slot / kSlotsPerPage) : nullptr;
    if (array == nullptr)
    {
        if (id > 0)
            GiveBackSlotID(table, id);
        return mono_gchandle_new(wrapper, 1);
    }
    StoreSlot(table.pages[slot / kSlotsPerPage].slots + slot % kSlotsPerPage, wrapper);
    table.inUse.fetch_add(1, std::memory_order_relaxed);
    return uint32_t(id) << kHandleShift;
}

void ScriptingWrapperHandleFree(uint32_t handle)
{
    if (handle == 0)
        return;
    if (!IsSlotHandle(handle))
    {
        mono_gchandle_free(handle);
        return;
    }
    WrapperHandleTable& table = Table();
    const int32_t id = int32_t(handle >> kHandleShift);
    const uint32_t slot = uint32_t(id - 1);
    Page& page = table.pages[slot / kSlotsPerPage];
    StoreSlot(page.slots + slot % kSlotsPerPage, nullptr);
    table.inUse.fetch_sub(1, std::memory_order_relaxed);
    GiveBackSlotID(table, id);
}

MonoObject* ScriptingWrapperHandleGetTarget(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    if (!IsSlotHandle(handle))
        return mono_gchandle_get_target(handle);
    const uint32_t slot = (handle >> kHandleShift) - 1;
    const Page& page = Table().pages[slot / kSlotsPerPage];
    return page.array.load(std::memory_order_acquire) != nullptr
               ? __atomic_load_n(page.slots + slot % kSlotsPerPage, __ATOMIC_ACQUIRE)
               : nullptr;
}

size_t ScriptingWrapperHandlesInUse()
{
    return Table().inUse.load(std::memory_order_relaxed);
}

size_t ScriptingWrapperHandleCapacity()
{
    return Table().capacity.load(std::memory_order_relaxed);
}
