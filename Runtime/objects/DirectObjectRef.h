#pragma once
// A reference that pays for the id lookup once: one word holding either the target pointer (bit 0
// clear, null for none) or an unresolved instance id with bit 0 set. Ids are even, so both fit.
// Resolving writes the word back: two threads must not resolve the same field at once.
#include <cstdint>

#include "Runtime/objects/PPtr.h"

template <class T> class DirectObjectRef
{
public:
    DirectObjectRef() : m_Word(0) {}
    DirectObjectRef(T* object) : m_Word(reinterpret_cast<uintptr_t>(object)) {}

    DirectObjectRef& operator=(T* object)
    {
        m_Word = reinterpret_cast<uintptr_t>(object);
        return *this;
    }

    // Resolves on first access; a target that cannot be found leaves null for good.
    T* Get()
    {
        if ((m_Word & 1u) != 0)
        {
            int instanceID = UnresolvedInstanceID();
            m_Word = reinterpret_cast<uintptr_t>(
                static_cast<T*>(ResolveInstanceIDOfClass(instanceID, T::GetClassIDStatic())));
        }
        return reinterpret_cast<T*>(m_Word);
    }
    operator T*() { return Get(); }
    T* operator->() { return Get(); }

    // The id without resolving: an unresolved word's id, a pointer's target id, 0 for null.
    int GetInstanceID() const
    {
        if ((m_Word & 1u) != 0)
            return UnresolvedInstanceID();
        const T* object = reinterpret_cast<const T*>(m_Word);
        return object != nullptr ? object->GetInstanceID() : 0;
    }
    // Id 0 becomes the word 1, which resolves to null.
    void SetUnresolvedInstanceID(int instanceID)
    {
        m_Word = static_cast<uintptr_t>(static_cast<uint32_t>(instanceID) & ~1u) | 1u;
    }
    bool IsUnresolved() const { return (m_Word & 1u) != 0; }
    // Null when unresolved or empty; no lookup.
    T* GetResolvedPointer() const { return (m_Word & 1u) != 0 ? nullptr : reinterpret_cast<T*>(m_Word); }
    uintptr_t GetRawWord() const { return m_Word; }

    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }

    // Same file form as a PPtr. Reading always leaves the unresolved id; a remap that returns a
    // different id stores it unresolved too.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int instanceID = GetInstanceID();
        PPtr<T> reference = PPtr<T>::FromInstanceID(instanceID);
        reference.Transfer(transfer);
        if (transfer.IsReading() || reference.GetInstanceID() != instanceID)
            SetUnresolvedInstanceID(reference.GetInstanceID());
    }

private:
    int UnresolvedInstanceID() const
    {
        return static_cast<int>(static_cast<uint32_t>(m_Word & ~static_cast<uintptr_t>(1)));
    }

    uintptr_t m_Word;
};
