#pragma once
// Hands out small integer ids from 1 upwards and takes the last released id back first.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

class IndexFreeList
{
public:
    IndexFreeList() : m_NextFree(1) { Initialize(); }

    void Initialize();
    // Returns 0 (never a valid id) when the list could not grow.
    int32_t Allocate();
    void Release(int32_t id);

private:
    // Entry i holds the id that becomes free once id i is handed out.
    DynamicArray<int32_t> m_Next;
    int32_t m_NextFree;
};
