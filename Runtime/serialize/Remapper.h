#pragma once
// Maps every object of a serialized file, named by (file index, local id), to an instance id and
// back. File objects get positive even ids (counter + 2); a whole scene can instead take a
// preallocated run of ids, first + 2 x local id, that needs no map entries at all.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <set>

#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/memory/LabelAllocator.h"
#include "Runtime/core/memory/MemoryPool.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/objects/RunKeyedTable.h"

struct ObjectFileLocation
{
    int32_t serializedFileIndex;
    int32_t localID;

    bool operator<(const ObjectFileLocation& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localID < other.localID;
    }
    bool operator==(const ObjectFileLocation& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localID == other.localID;
    }
};

// Single nodes from a fixed-size pool; anything larger or more than one at a time from the heap.
// The pool has no lock: the owner of the container serialises access.
namespace pool_allocator_detail
{
void* AllocateFromHeap(size_t bytes);
void FreeToHeap(void* pointer);
} // namespace pool_allocator_detail

template <class T> class PoolNodeAllocator
{
public:
    typedef T value_type;
    template <class U> struct rebind
    {
        typedef PoolNodeAllocator<U> other;
    };

    explicit PoolNodeAllocator(MemoryPool* pool) noexcept : m_Pool(pool) {}
    template <class U> PoolNodeAllocator(const PoolNodeAllocator<U>& other) noexcept : m_Pool(other.GetPool())
    {
    }

    T* allocate(size_t count)
    {
        void* storage = UsesPool(count) ? m_Pool->Allocate(sizeof(T))
                                        : pool_allocator_detail::AllocateFromHeap(count * sizeof(T));
        if (storage == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(storage);
    }
    void deallocate(T* pointer, size_t count) noexcept
    {
        if (UsesPool(count))
            m_Pool->Deallocate(pointer);
        else
            pool_allocator_detail::FreeToHeap(pointer);
    }

    MemoryPool* GetPool() const { return m_Pool; }
    template <class U> bool operator==(const PoolNodeAllocator<U>& other) const
    {
        return m_Pool == other.GetPool();
    }
    template <class U> bool operator!=(const PoolNodeAllocator<U>& other) const
    {
        return m_Pool != other.GetPool();
    }

private:
    bool UsesPool(size_t count) const
    {
        return m_Pool != nullptr && count == 1 && sizeof(T) <= size_t(m_Pool->GetBlockSize());
    }
    MemoryPool* m_Pool;
};

// Bytes of one pooled map or list node: room for the tree links and a small key and value.
const int kPersistentPoolNodeBytes = 64;
const int kPersistentPoolChunkBytes = 0x4000;

class Remapper
{
public:
    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // (-1, 0) and false for an id no file object has.
    bool InstanceIDToLocation(int instanceID, ObjectFileLocation& location) const;
    // File index -1 gives 0; otherwise the id the location has, or a new one.
    int LocationToInstanceID(const ObjectFileLocation& location);
    // Removes every entry of the file and appends the ids they had.
    void RemoveFile(int serializedFileIndex, DynamicArray<int>& removedInstanceIDs);
    void Remove(int instanceID);
    // Ids of the file whose object is in the instance-id map.
    void CollectLoadedInstanceIDs(int serializedFileIndex, std::set<int>& instanceIDs) const;

    int GetInstanceIDCounter() const { return m_InstanceIDCounter; }
    void SetInstanceIDCounter(int counter) { m_InstanceIDCounter = counter; }

    // Ids first .. last of the file are first + 2 x local id. False (and nothing set) when the run
    // would not fit below the largest instance id.
    bool PreallocateIDs(int serializedFileIndex, int32_t largestLocalID, int& firstInstanceID);
    void ClearPreallocatedIDs() { m_PreallocatedFileIndex = -1; }
    bool IsPreallocatedID(int instanceID) const
    {
        return m_PreallocatedFileIndex != -1 && instanceID >= m_PreallocatedFirst &&
               instanceID <= m_PreallocatedLast;
    }
    int GetPreallocatedFileIndex() const { return m_PreallocatedFileIndex; }

    size_t Size() const { return m_LocationToID.Size() + m_DenseCount; }

private:
    // Both tables are open-addressed: a load looks up every reference it reads, and a tree node
    // per object cost more than the lookups. Locations are keyed as file index << 32 | local id.
    // Local ids come in runs as well: the same grouping as InstanceIDRunHash.
    struct LocationKeyHash
    {
        size_t operator()(uint64_t key) const
        {
            const uint32_t localID = uint32_t(key);
            return MixRunOfFour((key & 0xffffffff00000000ull) | (localID >> 2), localID & 3u);
        }
    };
    // No file index -1 entry exists: its local ids 0 and 1 mark the empty and erased slots.
    static constexpr uint64_t kEmptyLocationKey = 0xffffffff00000000ull;
    static constexpr uint64_t kErasedLocationKey = 0xffffffff00000001ull;
    typedef RunKeyedTable<uint64_t, int, LocationKeyHash, kEmptyLocationKey, kErasedLocationKey, 4,
                          kMemSerialization>
        LocationToIDMap;
    typedef RunKeyedTable<int, ObjectFileLocation, InstanceIDRunHash, INT_MIN, INT_MIN + 1, 8,
                          kMemSerialization>
        IDToLocationMap;

    // Files number their objects from 1 up, and a load meets them about in that order: the ids of a
    // file's small local ids sit in an array indexed by local id (0: none), where the locations of a
    // load lie next to each other. A local id far past the file's entries, which would leave the
    // array mostly empty, goes to the hashed table instead. A location is in one of the two.
    typedef std::vector<int, LabelAllocator<int, kMemSerialization>> DenseIDs;
    struct FileIDs
    {
        DenseIDs dense;
        size_t denseCount = 0;  // non-zero ids in dense
        size_t hashedCount = 0; // the file's entries in m_LocationToID
    };
    // A new local id goes to the array while it is below its size or at most this far past twice
    // the file's entries. Files past the last tracked index keep everything hashed.
    static const int32_t kDenseSlack = 4096;
    static const int kMaxTrackedFiles = 1 << 16;
    FileIDs* FindFileIDs(int serializedFileIndex)
    {
        return serializedFileIndex >= 0 && size_t(serializedFileIndex) < m_Files.size()
                   ? &m_Files[size_t(serializedFileIndex)]
                   : nullptr;
    }
    const FileIDs* FindFileIDs(int serializedFileIndex) const
    {
        return const_cast<Remapper*>(this)->FindFileIDs(serializedFileIndex);
    }
    // The locations of the ids the counter hands out (positive, even), in pages of 4096 ids indexed
    // by id: a load's new ids follow one another. Other ids go to m_IDToLocation. File index -1
    // marks a slot without a location.
    static const size_t kLocationPageShift = 12;
    static const size_t kLocationPageMask = (size_t(1) << kLocationPageShift) - 1;
    struct LocationPage
    {
        LocationPage()
        {
            for (ObjectFileLocation& location : locations)
                location = ObjectFileLocation{-1, 0};
        }
        ObjectFileLocation locations[size_t(1) << kLocationPageShift];
        size_t count = 0;
    };
    static bool IsPagedID(int instanceID) { return instanceID > 0 && (instanceID & 1) == 0; }
    const ObjectFileLocation* FindLocation(int instanceID) const;
    void SetLocation(int instanceID, const ObjectFileLocation& location);
    void EraseLocation(int instanceID);

    // The file's entry, made on first need; null for an index that is not tracked.
    FileIDs* TrackFile(int serializedFileIndex);
    // The slot of the location's id in its file's array, or null when the array has none for it.
    int* FindDenseSlot(const ObjectFileLocation& location);
    // The id of a location that has none in the array: the hashed one, or a new one, made in the
    // array when it belongs there.
    int FindOrAddLocation(const ObjectFileLocation& location);
    // A new id for the location in its slot of the file's array.
    int AddDenseLocation(FileIDs& file, int& slot, const ObjectFileLocation& location);
    // The next file-object id; 0 (logged) once they run out.
    int TakeInstanceID();

    static uint64_t LocationKey(const ObjectFileLocation& location)
    {
        return (uint64_t(uint32_t(location.serializedFileIndex)) << 32) | uint32_t(location.localID);
    }
    static bool IsMarkerID(int instanceID) { return instanceID == kEmptyID || instanceID == kDeletedID; }
    void DropErasedSlots();

    // No file object has these: ids count up in twos from a positive start.
    static constexpr int kEmptyID = INT_MIN;
    static constexpr int kDeletedID = INT_MIN + 1;

    LocationToIDMap m_LocationToID;
    IDToLocationMap m_IDToLocation;
    std::vector<LocationPage*, LabelAllocator<LocationPage*, kMemSerialization>> m_LocationPages;
    std::vector<FileIDs, LabelAllocator<FileIDs, kMemSerialization>> m_Files; // by file index
    size_t m_DenseCount = 0;
    int m_InstanceIDCounter;
    int m_PreallocatedFirst;
    int m_PreallocatedLast;
    int m_PreallocatedFileIndex;
};
