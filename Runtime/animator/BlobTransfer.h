#pragma once
// Transfers of the runtime's constant blobs. A pointer member is streamed as its target's fields
// inline; a blob array as an int32 count and its elements. Reading takes every record and array
// from the allocator of the innermost BlobTransferScope; writing gives a null member a default
// record from it first, so the stream always holds a complete record there. A read checks each
// count against the bytes left before it allocates, and a scope remembers the first fault.
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <type_traits>

#include "Runtime/animation/Motion.h"
#include "Runtime/animator/OffsetPtr.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"

namespace tarvel
{
class BlobTransferScope
{
public:
    explicit BlobTransferScope(memory::Allocator& allocator);
    ~BlobTransferScope();
    BlobTransferScope(const BlobTransferScope&) = delete;
    BlobTransferScope& operator=(const BlobTransferScope&) = delete;

    static BlobTransferScope* Current();
    memory::Allocator& GetAllocator() const { return m_Allocator; }

    // The first fault of the transfer, kept; later ones are dropped.
    void ReportFault(const char* what);
    bool HasFault() const { return !m_Fault.empty(); }
    const std::string& GetFault() const { return m_Fault; }

private:
    memory::Allocator& m_Allocator;
    BlobTransferScope* m_Previous;
    std::string m_Fault;
};

namespace blob
{
template <class T> using IsRead = std::is_same<T, BinaryReadTransfer>;
template <class T> using IsWrite = std::is_same<T, BinaryWriteTransfer>;
template <class T> using IsTypeTree = std::is_same<T, TypeTreeTransfer>;

// Elements whose stream bytes are their memory bytes.
template <class E>
struct IsRaw : std::integral_constant<bool, std::is_arithmetic<E>::value || std::is_same<E, Vector2f>::value>
{
};

template <class E, class Enable = void> struct StreamSize
{
    static constexpr size_t kMin = E::kMinStreamBytes;
};
template <class E> struct StreamSize<E, typename std::enable_if<IsRaw<E>::value>::type>
{
    static constexpr size_t kMin = sizeof(E);
};
template <class R> struct StreamSize<OffsetPtr<R>>
{
    static constexpr size_t kMin = R::kMinStreamBytes;
};

template <class E> constexpr int ElementMetaFlags()
{
    if constexpr (std::is_same<E, Vector2f>::value)
        return Vector2f::kTransferMetaFlags;
    else
        return 0;
}

void ReportFault(const char* what);

// Memory of `size` bytes from the current scope; null (a fault) without one or when it fails.
void* Allocate(size_t size, size_t alignment);

template <class T> T* NewRecord()
{
    void* memory = Allocate(sizeof(T), alignof(T));
    return memory == nullptr ? nullptr : new (memory) T();
}

// The count and elements of one blob array; `alignAfter` marks the stream padding that follows
// the bool values of a value array.
template <class TransferFunction, class E>
void TransferArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<E>& data, const char* name,
                   bool alignAfter = false)
{
    if constexpr (IsTypeTree<TransferFunction>::value)
    {
        transfer.BeginTransfer(name, "vector", &data, 0);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", &size, 0);
        E element{};
        transfer.Transfer(element, "data", ElementMetaFlags<E>());
        transfer.EndArrayTransfer();
        if (alignAfter)
            transfer.Align();
        transfer.EndTransfer();
        if (alignAfter)
            transfer.Align();
    }
    else if constexpr (IsRead<TransferFunction>::value)
    {
        BlockStreamReader& reader = transfer.GetCachedReader();
        int32_t stored = 0;
        reader.ReadSInt32(stored);
        count = 0;
        data.Set(nullptr);
        if (!reader.CheckArrayCount(stored, StreamSize<E>::kMin))
        {
            ReportFault(name);
            return;
        }
        if (stored != 0)
        {
            E* elements = static_cast<E*>(Allocate(size_t(stored) * sizeof(E), alignof(E)));
            if (elements == nullptr)
                return;
            if constexpr (std::is_same<E, bool>::value)
            {
                // Any byte but 0 is true: a stored 2 never becomes an invalid bool.
                uint8_t* bytes = reinterpret_cast<uint8_t*>(elements);
                reader.Read(bytes, size_t(stored));
                for (int32_t i = 0; i < stored; ++i)
                    bytes[i] = bytes[i] != 0 ? 1 : 0;
            }
            else if constexpr (IsRaw<E>::value)
                reader.Read(elements, size_t(stored) * sizeof(E));
            else
            {
                for (int32_t i = 0; i < stored; ++i)
                    new (&elements[i]) E();
                for (int32_t i = 0; i < stored; ++i)
                    transfer.Transfer(elements[i], "data");
            }
            count = uint32_t(stored);
            data.Set(elements);
        }
        if (alignAfter)
            transfer.Align();
    }
    else if constexpr (IsWrite<TransferFunction>::value)
    {
        BlockStreamWriter& writer = transfer.GetCachedWriter();
        E* elements = data.Get();
        const uint32_t written = elements == nullptr ? 0 : count;
        writer.WriteSInt32(int32_t(written));
        if constexpr (IsRaw<E>::value)
        {
            if (written != 0)
                writer.Write(elements, size_t(written) * sizeof(E));
        }
        else
        {
            for (uint32_t i = 0; i < written; ++i)
                transfer.Transfer(elements[i], "data");
        }
        if (alignAfter)
            transfer.Align();
    }
}

// A fixed array of capacity N ("staticvector"): written as N and all N elements. A read takes a
// stored count up to N; a larger or negative count fails the object and reads nothing into it.
template <class TransferFunction, class E, size_t N>
void TransferFixedArray(TransferFunction& transfer, E (&data)[N], const char* name)
{
    static_assert(std::is_arithmetic<E>::value, "fixed arrays hold plain values");
    if constexpr (IsTypeTree<TransferFunction>::value)
    {
        transfer.BeginTransfer(name, "staticvector", &data, 0);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", &size, 0);
        E element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (IsRead<TransferFunction>::value)
    {
        BlockStreamReader& reader = transfer.GetCachedReader();
        int32_t stored = 0;
        reader.ReadSInt32(stored);
        if (stored < 0 || size_t(stored) > N || !reader.CheckArrayCount(stored, sizeof(E)))
        {
            ReportFault(name);
            return;
        }
        reader.Read(data, size_t(stored) * sizeof(E));
    }
    else if constexpr (IsWrite<TransferFunction>::value)
    {
        BlockStreamWriter& writer = transfer.GetCachedWriter();
        writer.WriteSInt32(int32_t(N));
        writer.Write(data, N * sizeof(E));
    }
}

// An asset's name table ("m_TOS"): path ids with their names, stored as a map of pairs. A repeated
// id keeps its first name.
template <class TransferFunction>
void TransferNameTable(TransferFunction& transfer, std::map<uint32_t, core::string>& table)
{
    if constexpr (IsTypeTree<TransferFunction>::value)
    {
        transfer.BeginTransfer("m_TOS", "map", &table, 0);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", &size, 0);
        transfer.BeginTransfer("data", "pair", nullptr, 0);
        uint32_t first = 0;
        core::string second;
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (IsRead<TransferFunction>::value)
    {
        table.clear();
        BlockStreamReader& reader = transfer.GetCachedReader();
        int32_t count = 0;
        reader.ReadSInt32(count);
        // An entry takes at least its id and the name's length.
        if (!reader.CheckArrayCount(count, 8))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            uint32_t id = 0;
            core::string name;
            transfer.Transfer(id, "first");
            transfer.Transfer(name, "second");
            table.emplace(id, name);
        }
    }
    else if constexpr (IsWrite<TransferFunction>::value)
    {
        transfer.GetCachedWriter().WriteSInt32(int32_t(table.size()));
        for (auto& entry : table)
        {
            uint32_t id = entry.first;
            transfer.Transfer(id, "first");
            transfer.Transfer(entry.second, "second");
        }
    }
}
} // namespace blob

template <class T> template <class TransferFunction> void OffsetPtr<T>::Transfer(TransferFunction& transfer)
{
    if constexpr (blob::IsTypeTree<TransferFunction>::value)
    {
        T element{};
        transfer.Transfer(element, "data");
    }
    else if constexpr (blob::IsRead<TransferFunction>::value || blob::IsWrite<TransferFunction>::value)
    {
        if (IsNull())
        {
            if (T* created = blob::NewRecord<T>())
                Set(created);
            else
            {
                // Without memory the stream still has to stay in step.
                T element{};
                transfer.Transfer(element, "data");
                return;
            }
        }
        transfer.Transfer(*Get(), "data");
    }
}
} // namespace tarvel
