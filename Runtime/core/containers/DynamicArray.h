#pragma once
// Growable array of trivially copyable elements, on labelled storage that it may not own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/core/memory/MemoryLabels.h"

namespace dynamic_array_detail
{
enum
{
    kDynamicArrayLabel = kMemDynamicArray,
};
// Out of line so that this header does not pull in the memory manager.
// Each returns null on failure, after the failure has been reported.
void* Allocate(size_t bytes, size_t alignment, int label, int line);
void* Reallocate(void* ptr, size_t bytes, size_t alignment, int label, int line);
void Free(void* ptr, int label);
void ReportGrowFailure(size_t count, size_t elementSize, int label);
} // namespace dynamic_array_detail

template <typename T> class DynamicArray
{
    static_assert(std::is_trivially_copyable<T>::value, "DynamicArray moves its elements bit-wise");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    enum : uint32_t
    {
        kForeignStorageBit = 0x80000000u,
        kCapacityMask = 0x7fffffffu,
    };

    explicit DynamicArray(int label = dynamic_array_detail::kDynamicArrayLabel)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
    }

    // Wraps storage owned by someone else; it is copied into owned storage on the first growth.
    DynamicArray(T* storage, uint32_t size, uint32_t capacity,
                 int label = dynamic_array_detail::kDynamicArrayLabel)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        AssignExternal(storage, size, capacity);
    }

    DynamicArray(const DynamicArray& other)
        : m_Data(nullptr), m_Label(other.m_Label), m_Size(0), m_Capacity(0)
    {
        Assign(other.begin(), other.end());
    }

    DynamicArray(DynamicArray&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }

    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other)
            Assign(other.begin(), other.end());
        return *this;
    }

    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        if (this != &other)
        {
            FreeStorage();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    ~DynamicArray() { FreeStorage(); }

    // Frees owned storage; wrapped storage is left alone.
    void FreeStorage()
    {
        if (m_Data != nullptr && OwnsStorage())
            dynamic_array_detail::Free(m_Data, m_Label);
        m_Data = nullptr;
    }

    void FreeAndReset()
    {
        FreeStorage();
        m_Size = 0;
        m_Capacity = 0;
    }

    void AssignExternal(T* storage, uint32_t size, uint32_t capacity)
    {
        FreeStorage();
        m_Data = storage;
        m_Capacity = (capacity & kCapacityMask) | kForeignStorageBit;
        m_Size = size <= (capacity & kCapacityMask) ? size : (capacity & kCapacityMask);
    }

    // Returns false when the storage could not grow; the old storage and elements are kept.
    bool Reserve(uint32_t count)
    {
        if (Capacity() >= count)
            return true;
        if (count > kCapacityMask)
        {
            dynamic_array_detail::ReportGrowFailure(count, sizeof(T), m_Label);
            return false;
        }
        const size_t bytes = size_t(count) * sizeof(T);
        if (!OwnsStorage())
        {
            T* fresh = static_cast<T*>(dynamic_array_detail::Allocate(bytes, alignof(T), m_Label, 316));
            if (fresh == nullptr)
            {
                dynamic_array_detail::ReportGrowFailure(count, sizeof(T), m_Label);
                return false;
            }
            if (m_Size != 0)
                std::memcpy(static_cast<void*>(fresh), m_Data, size_t(m_Size) * sizeof(T));
            m_Data = fresh;
        }
        else
        {
            T* grown =
                static_cast<T*>(dynamic_array_detail::Reallocate(m_Data, bytes, alignof(T), m_Label, 334));
            if (grown == nullptr)
            {
                dynamic_array_detail::ReportGrowFailure(count, sizeof(T), m_Label);
                return false;
            }
            m_Data = grown;
        }
        m_Capacity = count;
        return true;
    }

    // Reference to a new last element whose value the caller writes. When the array cannot grow
    // the size stays and the reference is to a scratch element that nothing reads.
    T& EmplaceBack()
    {
        if (m_Size + 1 > Capacity())
        {
            uint32_t grown = m_Capacity << 1;
            if (grown == 0)
                grown = 1;
            if (!Reserve(grown))
                return Scratch();
        }
        return m_Data[m_Size++];
    }

    // Copies the value first: it may live in this array's storage, which growth can move.
    bool PushBack(const T& value)
    {
        const T copy = value;
        if (m_Size + 1 > Capacity())
        {
            uint32_t grown = m_Capacity << 1;
            if (grown == 0)
                grown = 1;
            if (!Reserve(grown))
                return false;
        }
        m_Data[m_Size++] = copy;
        return true;
    }

    bool ResizeFill(uint32_t count, const T& value, bool doubleOnGrowth = false)
    {
        const T copy = value;
        if (Capacity() < count)
        {
            const uint64_t twice = uint64_t(Capacity()) * 2;
            const uint32_t target = (doubleOnGrowth && count < twice) ? uint32_t(twice) : count;
            if (!Reserve(target))
                return false;
        }
        if (count > m_Size)
        {
            // A local pointer lets the compiler vectorise; byte arrays (stream writers) take memset.
            T* const first = m_Data + m_Size;
            if constexpr (sizeof(T) == 1 && std::is_trivially_copyable<T>::value)
                std::memset(first, *reinterpret_cast<const unsigned char*>(&copy), count - m_Size);
            else
                std::fill(first, m_Data + count, copy);
        }
        m_Size = count;
        return true;
    }

    // Replaces the contents with [first, last). A range inside this array needs no growth.
    bool Assign(const T* first, const T* last)
    {
        const size_t count = size_t(last - first);
        if (count > kCapacityMask)
        {
            dynamic_array_detail::ReportGrowFailure(count, sizeof(T), m_Label);
            return false;
        }
        if (Capacity() < count)
        {
            // Nothing of the old contents needs carrying over into the new block.
            const uint32_t oldSize = m_Size;
            m_Size = 0;
            if (!Reserve(uint32_t(count)))
            {
                m_Size = oldSize;
                return false;
            }
        }
        if (count != 0)
            std::memmove(static_cast<void*>(m_Data), first, count * sizeof(T));
        m_Size = uint32_t(count);
        return true;
    }

    void Clear() { m_Size = 0; }
    void PopBack()
    {
        if (m_Size != 0)
            --m_Size;
    }

    uint32_t Size() const { return m_Size; }
    bool Empty() const { return m_Size == 0; }
    uint32_t Capacity() const { return m_Capacity & kCapacityMask; }
    bool OwnsStorage() const { return (m_Capacity & kForeignStorageBit) == 0; }
    int Label() const { return m_Label; }

    T* Data() { return m_Data; }
    const T* Data() const { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& Back() { return m_Data[m_Size - 1]; }
    const T& Back() const { return m_Data[m_Size - 1]; }

    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }

private:
    static T& Scratch()
    {
        alignas(T) static thread_local unsigned char s_Scratch[sizeof(T)];
        return *reinterpret_cast<T*>(s_Scratch);
    }

    T* m_Data;
    int m_Label;
    uint32_t m_Size;
    uint32_t m_Capacity;
};
