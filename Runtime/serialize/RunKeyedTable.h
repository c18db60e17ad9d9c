#pragma once
// An open-addressed table with linear probes for keys that come in runs (the loader's file
// locations and instance ids). With a hash that keeps a run of four keys in four neighbouring
// slots, the slots of 16 bytes or less of a run share one cache line and a lookup in order
// touches a new line once per run. Two key values mark the empty and erased slots; erased slots
// count towards the load until the table is rebuilt, and the table never shrinks.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/objects/ObjectIdMap.h"

// RunStride: the key distance from one run to the next; a new entry starts loading the next
// run's line, as loads make their entries in key order.
template <class Key, class Value, class Hash, Key EmptyKey, Key ErasedKey, Key RunStride, int Label>
class RunKeyedTable
{
    static_assert(std::is_trivially_copyable<Key>::value && std::is_trivially_copyable<Value>::value,
                  "slots are copied and freed as plain memory");

public:
    typedef std::pair<Key, Value> value_type;

    // Live entries in slot order.
    class const_iterator
    {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef RunKeyedTable::value_type value_type;
        typedef ptrdiff_t difference_type;
        typedef const value_type* pointer;
        typedef const value_type& reference;

        reference operator*() const { return *m_Slot; }
        pointer operator->() const { return m_Slot; }
        const_iterator& operator++()
        {
            ++m_Slot;
            Skip();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_Slot == other.m_Slot; }
        bool operator!=(const const_iterator& other) const { return m_Slot != other.m_Slot; }

    private:
        friend class RunKeyedTable;
        const_iterator(const value_type* slot, const value_type* end) : m_Slot(slot), m_End(end) { Skip(); }
        void Skip()
        {
            while (m_Slot != m_End && IsMarker(m_Slot->first))
                ++m_Slot;
        }
        const value_type* m_Slot;
        const value_type* m_End;
    };

    RunKeyedTable() { Allocate(kMinBuckets); }
    ~RunKeyedTable() { object_id_map_detail::Free(m_Slots, Label); }
    RunKeyedTable(const RunKeyedTable&) = delete;
    RunKeyedTable& operator=(const RunKeyedTable&) = delete;

    // The key's value, or null. Marker keys are never held.
    const Value* Find(Key key) const
    {
        const size_t slot = FindSlot(key);
        return slot != kNoSlot ? &m_Slots[slot].second : nullptr;
    }
    // The key's value and false when held; otherwise a new entry holding `value` and true. The
    // pointer is valid until the next insert. Marker keys give null.
    std::pair<Value*, bool> FindOrInsert(Key key, const Value& value)
    {
        if (IsMarker(key))
            return std::make_pair(static_cast<Value*>(nullptr), false);
        size_t slot = Home(key);
        size_t firstErased = kNoSlot;
        for (;; slot = (slot + 1) & m_Mask)
        {
            const Key held = m_Slots[slot].first;
            if (held == key)
                return std::make_pair(&m_Slots[slot].second, false);
            if (held == EmptyKey)
                break;
            if (held == ErasedKey && firstErased == kNoSlot)
                firstErased = slot;
        }
        if (firstErased != kNoSlot)
        {
            --m_Erased;
            slot = firstErased;
        }
        else if (m_Size + m_Erased + 1 > BucketCount() / 2)
        {
            Rebuild(m_Size + 1 > BucketCount() / 2 ? 2 * BucketCount() : BucketCount());
            slot = Home(key);
            while (m_Slots[slot].first != EmptyKey)
                slot = (slot + 1) & m_Mask;
        }
        m_Slots[slot].first = key;
        m_Slots[slot].second = value;
        ++m_Size;
        __builtin_prefetch(&m_Slots[Home(Key(Unsigned(key) + Unsigned(RunStride)))], 1);
        return std::make_pair(&m_Slots[slot].second, true);
    }
    // Sets the key's value, adding the entry when needed.
    void Set(Key key, const Value& value)
    {
        const std::pair<Value*, bool> entry = FindOrInsert(key, value);
        if (entry.first != nullptr)
            *entry.first = value;
    }
    bool Erase(Key key)
    {
        const size_t slot = FindSlot(key);
        if (slot == kNoSlot)
            return false;
        m_Slots[slot].first = ErasedKey;
        m_Slots[slot].second = Value();
        --m_Size;
        ++m_Erased;
        return true;
    }
    // Rebuilds the table at its size without the erased slots.
    void DropErasedSlots()
    {
        if (m_Erased != 0)
            Rebuild(BucketCount());
    }

    size_t Size() const { return m_Size; }
    size_t BucketCount() const { return m_Mask + 1; }
    const_iterator begin() const { return const_iterator(m_Slots, m_Slots + BucketCount()); }
    const_iterator end() const { return const_iterator(m_Slots + BucketCount(), m_Slots + BucketCount()); }

private:
    static const size_t kMinBuckets = 64;
    static const size_t kNoSlot = ~size_t(0);

    typedef typename std::make_unsigned<Key>::type Unsigned;

    static bool IsMarker(Key key) { return key == EmptyKey || key == ErasedKey; }
    size_t Home(Key key) const { return Hash()(key) & m_Mask; }
    size_t FindSlot(Key key) const
    {
        if (IsMarker(key))
            return kNoSlot;
        for (size_t slot = Home(key);; slot = (slot + 1) & m_Mask)
        {
            const Key held = m_Slots[slot].first;
            if (held == key)
                return slot;
            if (held == EmptyKey)
                return kNoSlot;
        }
    }
    void Allocate(size_t buckets)
    {
        m_Slots =
            static_cast<value_type*>(object_id_map_detail::Allocate(buckets * sizeof(value_type), Label, 64));
        for (size_t i = 0; i < buckets; ++i)
            new (&m_Slots[i]) value_type(EmptyKey, Value());
        m_Mask = buckets - 1;
        m_Size = 0;
        m_Erased = 0;
    }
    void Rebuild(size_t buckets)
    {
        value_type* const old = m_Slots;
        const size_t oldBuckets = BucketCount();
        Allocate(buckets);
        for (size_t i = 0; i < oldBuckets; ++i)
        {
            if (IsMarker(old[i].first))
                continue;
            size_t slot = Home(old[i].first);
            while (m_Slots[slot].first != EmptyKey)
                slot = (slot + 1) & m_Mask;
            m_Slots[slot] = old[i];
            ++m_Size;
        }
        object_id_map_detail::Free(old, Label);
    }

    value_type* m_Slots;
    size_t m_Mask; // bucket count - 1; the count is a power of two
    size_t m_Size;
    size_t m_Erased;
};
