/*
 * Hands script code pinned float arrays sized to the block in hand. Both request calls go through
 * one lookup that differs only in pool and length limit, and GC handles keep the arrays alive
 * until the destructor or an eviction frees them. Data turns such an array into a raw sample
 * pointer.
 */
#include "Runtime/audio/ScriptSampleBuffers.h"

#include <initializer_list>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

ScriptSampleBuffers::ScriptSampleBuffers(int readerLength, int filterLength)
    : m_Domain(mono_domain_get()), m_ReaderLength(readerLength), m_FilterLength(filterLength), m_Reader(),
      m_Filter()
{
}

ScriptSampleBuffers::~ScriptSampleBuffers()
{
    for (Pool* pool : {&m_Reader, &m_Filter})
        for (int i = 0; i < pool->used; ++i)
            mono_gchandle_free(pool->handles[i]);
}

float* ScriptSampleBuffers::Data(ScriptingArrayPtr array)
{
    return array != nullptr ? reinterpret_cast<float*>(mono_array_addr_with_size(array, sizeof(float), 0))
                            : nullptr;
}

ScriptingArrayPtr ScriptSampleBuffers::Get(Pool& pool, int n, int limit)
{
    if (n < 1 || n > limit || m_Domain == nullptr)
        return nullptr;
    for (int i = 0; i < pool.used; ++i)
        if (pool.counts[i] == n)
            return pool.arrays[i];
    // A count not seen before: a new pinned array; with every slot taken the first one goes.
    int slot = pool.used;
    if (slot == kMaxCounts)
    {
        slot = 0;
        mono_gchandle_free(pool.handles[0]);
        // The slot is blanked before the allocation below can fail: a count of 0 matches no
        // request, since n is at least 1.
        pool.handles[0] = 0;
        pool.counts[0] = 0;
        pool.arrays[0] = nullptr;
    }
    else
        ++pool.used;
    MonoArray* array = mono_array_new(m_Domain, mono_get_single_class(), uintptr_t(n));
    if (array == nullptr)
        return nullptr;
    pool.counts[slot] = n;
    // The 1 asks for a pinned handle, so the address Data returns stays valid while the slot holds
    // the array.
    pool.handles[slot] = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), 1);
    pool.arrays[slot] = array;
    return array;
}

ScriptingArrayPtr ScriptSampleBuffers::GetReaderBuffer(int n)
{
    return Get(m_Reader, n, m_ReaderLength);
}

ScriptingArrayPtr ScriptSampleBuffers::GetFilterBuffer(int n)
{
    return Get(m_Filter, n, m_FilterLength);
}
