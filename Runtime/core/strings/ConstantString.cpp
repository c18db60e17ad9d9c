#include "Runtime/core/strings/ConstantString.h"

#include <cstring>
#include <new>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/core/threads/AtomicOps.h"

namespace
{
// The pool object is a "String", its texts "StaticString", its array a "DynamicArray".
const int kLabelString = kMemString;
const int kLabelStaticString = kMemStaticString;
const int kLabelDynamicArray = kMemDynamicArray;

// Heap copies start with this header. The count has its own word: sharing 16 bits with the
// label would let the 65536th copy carry into the label and free under the wrong one.
struct CopyHeader
{
    int32_t refCount;
    int32_t label;
};
static_assert(sizeof(CopyHeader) % 2 == 0, "the characters must sit at an even address");

CopyHeader* HeaderOf(uintptr_t word)
{
    return reinterpret_cast<CopyHeader*>((word - 1) - sizeof(CopyHeader));
}

ConstantStringPool* g_ConstantStringPool = nullptr;

StartupCleanupRegistration s_PoolRegistration(InitializeConstantStringPool, CleanupConstantStringPool);
} // namespace

void ConstantString::Assign(const char* text, int label)
{
    // Resolve the new value before dropping the old one: the text may be this string's own.
    uintptr_t word = 0;
    const char* pooled = g_ConstantStringPool != nullptr ? g_ConstantStringPool->Find(text) : nullptr;
    if (pooled != nullptr)
    {
        word = reinterpret_cast<uintptr_t>(pooled);
    }
    else
    {
        const size_t length = strlen(text);
        void* block = MallocWithLabel(sizeof(CopyHeader) + length + 1, 16, label, 0, "", 79);
        if (block != nullptr)
        {
            CopyHeader* header = static_cast<CopyHeader*>(block);
            header->refCount = 1;
            header->label = label;
            char* chars = reinterpret_cast<char*>(header + 1);
            memcpy(chars, text, length + 1);
            word = reinterpret_cast<uintptr_t>(chars) | 1;
        }
    }
    const uintptr_t old = m_Word;
    m_Word = word;
    Release(old);
}

void ConstantString::CopyFrom(const ConstantString& other)
{
    // Take the new reference first so that copying from itself (or a sharer) frees nothing.
    const uintptr_t word = other.m_Word;
    if (word & 1)
        AtomicIncrement(&HeaderOf(word)->refCount);
    const uintptr_t old = m_Word;
    m_Word = word;
    Release(old);
}

void ConstantString::SetEmpty()
{
    Clear();
    if (g_ConstantStringPool != nullptr)
        m_Word = reinterpret_cast<uintptr_t>(g_ConstantStringPool->GetEmpty());
}

void ConstantString::Clear()
{
    const uintptr_t old = m_Word;
    m_Word = 0;
    Release(old);
}

void ConstantString::Release(uintptr_t word)
{
    if ((word & 1) == 0)
        return;
    CopyHeader* header = HeaderOf(word);
    if (AtomicDecrement(&header->refCount) == 0)
        FreeWithLabel(header, header->label);
}

const char* ConstantString::c_str() const
{
    if (m_Word == 0)
        return "";
    return reinterpret_cast<const char*>(m_Word & ~uintptr_t(1));
}

ConstantStringPool::ConstantStringPool() : m_Texts(kLabelDynamicArray) {}

ConstantStringPool::~ConstantStringPool()
{
    for (char* text : m_Texts)
        FreeWithLabel(text, kLabelStaticString);
    m_Texts.FreeAndReset();
}

const char* ConstantStringPool::Add(const char* text)
{
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(MallocWithLabel(length + 1, 16, kLabelStaticString, 0, "", 63));
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, text, length + 1);
    if (!m_Texts.PushBack(copy))
    {
        FreeWithLabel(copy, kLabelStaticString);
        return nullptr;
    }
    return copy;
}

const char* ConstantStringPool::Find(const char* text) const
{
    // Most texts asked about are names that no pooled text shares even the first byte with.
    for (const char* pooled : m_Texts)
    {
        if (pooled[0] == text[0] && strcmp(pooled, text) == 0)
            return pooled;
    }
    return nullptr;
}

ConstantStringPool* GetConstantStringPool()
{
    return g_ConstantStringPool;
}

void InitializeConstantStringPool()
{
    if (g_ConstantStringPool != nullptr)
        return;
    void* memory = MallocWithLabel(sizeof(ConstantStringPool), alignof(ConstantStringPool), kLabelString, 0,
                                   "", __LINE__);
    if (memory == nullptr)
        return;
    ConstantStringPool* pool = new (memory) ConstantStringPool();
    pool->Add("");
    pool->Add("TextMesh");
    g_ConstantStringPool = pool;
}

void CleanupConstantStringPool()
{
    ConstantStringPool* pool = g_ConstantStringPool;
    if (pool == nullptr)
        return;
    g_ConstantStringPool = nullptr;
    pool->~ConstantStringPool();
    FreeWithLabel(pool, kLabelString);
}
