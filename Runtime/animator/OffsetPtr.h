#pragma once
// The self-relative pointer of the animation runtime's blobs. Its 8 bytes are one signed 64-bit
// little-endian byte offset from the pointer field to its target (0 is null), so a blob copied
// as raw bytes to any address stays valid, and records may lie further apart than 2 GiB.
// A blob array is a uint32 count (a field of the owning record) and an OffsetPtr to the elements.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvel
{
template <class T> class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() : m_Bytes{} {}
    // Copying would change the target: blobs move as raw bytes only.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return GetOffset() == 0; }
    T* Get() const
    {
        const int64_t offset = GetOffset();
        if (offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(uintptr_t(this) + uint64_t(offset));
    }
    void Set(T* target)
    {
        SetOffset(target == nullptr ? 0 : int64_t(uint64_t(uintptr_t(target)) - uint64_t(uintptr_t(this))));
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

    int64_t GetOffset() const
    {
        uint64_t word = 0;
        for (int i = 7; i >= 0; --i)
            word = (word << 8) | m_Bytes[i];
        return int64_t(word);
    }
    void SetOffset(int64_t offset)
    {
        uint64_t word = uint64_t(offset);
        for (int i = 0; i < 8; ++i, word >>= 8)
            m_Bytes[i] = uint8_t(word);
    }

    static const char* GetTypeString() { return "OffsetPtr"; }
    // Blob transfers (read, write, type tree); defined with the blob transfer helpers.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // Bytes keep the pointer at 4-byte alignment, as the record layouts place it.
    alignas(4) uint8_t m_Bytes[8];
};

static_assert(sizeof(OffsetPtr<int>) == 8 && alignof(OffsetPtr<int>) == 4, "offset pointer layout");
} // namespace tarvel
