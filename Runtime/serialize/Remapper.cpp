#include "Runtime/serialize/Remapper.h"

#include <climits>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectIdMap.h"

namespace pool_allocator_detail
{
void* AllocateFromHeap(size_t bytes)
{
    return MallocWithLabel(bytes, 16, kMemSerialization, 0, __FILE__, __LINE__);
}
void FreeToHeap(void* pointer)
{
    FreeWithLabel(pointer, kMemSerialization);
}
} // namespace pool_allocator_detail

Remapper::Remapper()
    : m_Pool(NewLabelled<MemoryPool>(kMemPoolAlloc, false, "Remapper pool", kPersistentPoolNodeBytes,
                                     kPersistentPoolChunkBytes, kMemPoolAlloc)),
      m_LocationToID(NewLabelled<LocationToIDMap>(kMemPoolAlloc, std::less<ObjectFileLocation>(),
                                                  LocationAllocator(m_Pool))),
      m_IDToLocation(NewLabelled<IDToLocationMap>(kMemPoolAlloc, std::less<int>(), IDAllocator(m_Pool))),
      m_InstanceIDCounter(0), m_PreallocatedFirst(0), m_PreallocatedLast(0), m_PreallocatedFileIndex(-1)
{
}

Remapper::~Remapper()
{
    // The maps give their nodes back before the pool goes.
    DeleteLabelled(m_LocationToID, kMemPoolAlloc);
    DeleteLabelled(m_IDToLocation, kMemPoolAlloc);
    DeleteLabelled(m_Pool, kMemPoolAlloc);
}

bool Remapper::InstanceIDToLocation(int instanceID, ObjectFileLocation& location) const
{
    if (IsPreallocatedID(instanceID))
    {
        location.serializedFileIndex = m_PreallocatedFileIndex;
        location.localID = (instanceID - m_PreallocatedFirst) / 2;
        return true;
    }
    const IDToLocationMap::const_iterator found = m_IDToLocation->find(instanceID);
    if (found == m_IDToLocation->end())
    {
        location.serializedFileIndex = -1;
        location.localID = 0;
        return false;
    }
    location = found->second;
    return true;
}

int Remapper::LocationToInstanceID(const ObjectFileLocation& location)
{
    if (location.serializedFileIndex == -1)
        return 0;
    // Only local ids inside the run take its ids: anything else would land on ids the counter
    // hands out after the run.
    if (location.serializedFileIndex == m_PreallocatedFileIndex && location.localID >= 0)
    {
        const int64_t id = int64_t(m_PreallocatedFirst) + 2 * int64_t(location.localID);
        if (id <= m_PreallocatedLast)
            return int(id);
    }
    const LocationToIDMap::const_iterator found = m_LocationToID->find(location);
    if (found != m_LocationToID->end())
        return found->second;

    if (m_InstanceIDCounter > INT_MAX - 2)
    {
        VELTO_LOG_ERROR("Out of instance ids for objects of serialized files.");
        return 0;
    }
    m_InstanceIDCounter += 2;
    const int instanceID = m_InstanceIDCounter;
    m_LocationToID->emplace(location, instanceID);
    m_IDToLocation->emplace(instanceID, location);
    return instanceID;
}

void Remapper::RemoveFile(int serializedFileIndex, DynamicArray<int>& removedInstanceIDs)
{
    const ObjectFileLocation first = {serializedFileIndex, INT_MIN};
    LocationToIDMap::iterator i = m_LocationToID->lower_bound(first);
    while (i != m_LocationToID->end() && i->first.serializedFileIndex <= serializedFileIndex)
    {
        if (i->first.serializedFileIndex != serializedFileIndex)
        {
            LogMessage("i->first.serializedFileIndex != serializedFileIndex", 0, "", __LINE__, 1);
            ++i;
            continue;
        }
        removedInstanceIDs.PushBack(i->second);
        m_IDToLocation->erase(i->second);
        i = m_LocationToID->erase(i);
    }
}

void Remapper::Remove(int instanceID)
{
    const IDToLocationMap::iterator found = m_IDToLocation->find(instanceID);
    if (found == m_IDToLocation->end())
        return;
    m_LocationToID->erase(found->second);
    m_IDToLocation->erase(found);
}

void Remapper::CollectLoadedInstanceIDs(int serializedFileIndex, std::set<int>& instanceIDs) const
{
    const ObjectFileLocation first = {serializedFileIndex, INT_MIN};
    LockObjectTable();
    const ObjectIdMap& map = GetObjectIdMap();
    for (LocationToIDMap::const_iterator i = m_LocationToID->lower_bound(first);
         i != m_LocationToID->end() && i->first.serializedFileIndex == serializedFileIndex; ++i)
    {
        if (map.Find(i->second) != nullptr)
            instanceIDs.insert(i->second);
    }
    UnlockObjectTable();
}

bool Remapper::PreallocateIDs(int serializedFileIndex, int32_t largestLocalID, int& firstInstanceID)
{
    // Checked in 64 bits: a run past the largest id would wrap into run-time (negative) ids.
    const int64_t count = 2 * int64_t(largestLocalID < 0 ? 0 : largestLocalID);
    const int64_t first = int64_t(m_InstanceIDCounter) + 2;
    if (first + count > int64_t(INT_MAX) - 1)
        return false;
    firstInstanceID = int(first);
    m_InstanceIDCounter = int(first + count);
    m_PreallocatedFirst = int(first);
    m_PreallocatedLast = int(first + count);
    m_PreallocatedFileIndex = serializedFileIndex;
    return true;
}
