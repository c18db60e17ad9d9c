/*
 * Keeps a per-thread chain of transfer scopes, whose innermost one supplies memory and collects
 * faults for the blob helpers.
 */
#include "Runtime/animator/BlobTransfer.h"

namespace tarvel
{
namespace
{
thread_local BlobTransferScope* t_CurrentScope = nullptr;
}

BlobTransferScope::BlobTransferScope(memory::Allocator& allocator)
    : m_Allocator(allocator), m_Previous(t_CurrentScope)
{
    t_CurrentScope = this;
}

BlobTransferScope::~BlobTransferScope()
{
    // Scopes must end in reverse order of creation, on the thread that made them, or the current
    // pointer would name a dead scope.
    t_CurrentScope = m_Previous;
}

BlobTransferScope* BlobTransferScope::Current()
{
    return t_CurrentScope;
}

void BlobTransferScope::ReportFault(const char* what)
{
    if (m_Fault.empty())
        m_Fault = what;
}

namespace blob
{
void ReportFault(const char* what)
{
    // Without a scope the fault is dropped.
    if (BlobTransferScope* scope = BlobTransferScope::Current())
        scope->ReportFault(what);
}

void* Allocate(size_t size, size_t alignment)
{
    BlobTransferScope* scope = BlobTransferScope::Current();
    void* memory = scope == nullptr ? nullptr : scope->GetAllocator().Allocate(size, alignment);
    if (memory == nullptr)
        ReportFault("out of memory");
    return memory;
}
} // namespace blob
} // namespace tarvel
