#pragma once
// Object references in memory: PPtr holds an instance id and resolves it on use, loading the target
// through the persistent manager when needed. The resolved object's class is checked against T,
// so an id of another class (a corrupt or hostile file) gives null instead of a wrong cast.
#include <cstdint>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"

// Resolution helpers (main thread unless noted).
// Null for ids 0 or below; otherwise loads through the persistent manager.
Object* ReadPersistentObject(int instanceID);
// Id 0: null; the id map; then ReadPersistentObject. No type check.
Object* ResolveInstanceID(int instanceID);
// Any thread: on the main thread ResolveInstanceID, elsewhere a locked lookup and a threaded load.
Object* FindOrLoadObjectThreadSafe(int instanceID);
bool IsObjectAvailable(int instanceID);
// Persistent manager holds the object-table lock: replaces with 0 every id present in the id map.
void ZeroLoadedInstanceIDs(int* instanceIDs, int count);

// The object resolved for the id when it is, or derives from, classID; null otherwise.
Object* ResolveInstanceIDOfClass(int instanceID, int classID);

// "PPtr<" + name + ">", built once per name and kept for the program's life.
const char* MakePPtrTypeString(const char* className);

template <class T> class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
    static PPtr FromInstanceID(int instanceID)
    {
        PPtr result;
        result.m_InstanceID = instanceID;
        return result;
    }

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
        return *this;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    operator T*() const
    {
        return static_cast<T*>(ResolveInstanceIDOfClass(m_InstanceID, T::GetClassIDStatic()));
    }
    T* operator->() const { return *this; }
    T& operator*() const { return *static_cast<T*>(*this); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const char* const s_TypeString = MakePPtrTypeString(T::GetClassStringStatic());
        return s_TypeString;
    }

    // Defined in Runtime/objects/PPtrTransfer.h.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    int m_InstanceID;
};
