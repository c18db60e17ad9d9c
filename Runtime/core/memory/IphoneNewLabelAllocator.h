#pragma once
// Serves the global new and delete straight from the C library. It keeps no statistics.
#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/PointerOwnerTable.h"
#include "Runtime/core/threads/Mutex.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    // Only blocks it handed out: asking the C library about a pointer it never returned is not
    // safe here, unlike on the device.
    bool Contains(const void* pointer) override;
    // The C library's usable size, so a block moved to another label keeps its contents.
    size_t GetPtrSize(const void* block) const override;
    void* GetRealPointer(void* block) override { return block; }

    // The C library's size of a block.
    virtual size_t GetMallocSize(const void* block) const;

private:
    // Ownership only: the C library keeps the memory itself.
    PointerOwnerTable m_Table;
    Mutex m_Mutex;
};
