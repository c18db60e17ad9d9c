#include "Runtime/core/containers/IndexFreeList.h"

void IndexFreeList::Initialize()
{
    m_Next.FreeAndReset();
    m_Next.PushBack(2);
    m_NextFree = 1;
}

int32_t IndexFreeList::Allocate()
{
    const int32_t id = m_NextFree;
    if (uint32_t(id) == m_Next.Size() && !m_Next.PushBack(id + 1))
        return 0;
    m_NextFree = m_Next[uint32_t(id)];
    return id;
}

void IndexFreeList::Release(int32_t id)
{
    // Id 0 is never handed out and ids past the list were never handed out either.
    if (id <= 0 || uint32_t(id) >= m_Next.Size())
        return;
    m_Next[uint32_t(id)] = m_NextFree;
    m_NextFree = id;
}
