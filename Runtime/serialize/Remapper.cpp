/*
 * Gives the objects of serialized files their instance ids and finds the way back from an id to
 * its location. A location is looked up in the preallocated run, then in its file's array, then in
 * the hashed table; an id is looked up in the run, then in the pages or, if it is not positive and
 * even, in a second table. A new id outside the run is entered in both directions. The counts must
 * move with the entries, because they decide where new locations go and which scans can be
 * skipped. The tables have no lock of their own, so callers must serialise access.
 */
#include "Runtime/serialize/Remapper.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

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
    : m_InstanceIDCounter(0), m_PreallocatedFirst(0), m_PreallocatedLast(0), m_PreallocatedFileIndex(-1)
{
}

Remapper::~Remapper()
{
    for (LocationPage* page : m_LocationPages)
        DeleteLabelled(page, kMemSerialization);
}

// The pointer leads into the tables, so it must not be kept across a change to them. Ids of the
// preallocated run are not found here.
const ObjectFileLocation* Remapper::FindLocation(int instanceID) const
{
    if (!IsPagedID(instanceID))
        return m_IDToLocation.Find(instanceID);
    // Halving drops the bit that is 0 in every paged id. Id 10000 gives slot 5000, which is page
    // 1, entry 904.
    const size_t slot = size_t(instanceID) >> 1;
    const size_t page = slot >> kLocationPageShift;
    if (page >= m_LocationPages.size() || m_LocationPages[page] == nullptr)
        return nullptr;
    const ObjectFileLocation& location = m_LocationPages[page]->locations[slot & kLocationPageMask];
    return location.serializedFileIndex != -1 ? &location : nullptr;
}

void Remapper::SetLocation(int instanceID, const ObjectFileLocation& location)
{
    if (!IsPagedID(instanceID))
    {
        // The two marker ids stand for empty and erased slots inside the table, so they cannot be
        // stored as keys.
        if (!IsMarkerID(instanceID))
            m_IDToLocation.Set(instanceID, location);
        return;
    }
    const size_t slot = size_t(instanceID) >> 1;
    const size_t page = slot >> kLocationPageShift;
    // Pages skipped by the growth stay null and cost one pointer each until an id falls into them.
    if (page >= m_LocationPages.size())
        m_LocationPages.resize(page + 1, nullptr);
    if (m_LocationPages[page] == nullptr)
        m_LocationPages[page] = NewLabelled<LocationPage>(kMemSerialization);
    LocationPage& held = *m_LocationPages[page];
    ObjectFileLocation& entry = held.locations[slot & kLocationPageMask];
    // Overwriting a used slot must not raise the count, or the page would never get back to 0 and
    // be freed.
    if (entry.serializedFileIndex == -1)
        ++held.count;
    entry = location;
}

void Remapper::EraseLocation(int instanceID)
{
    if (!IsPagedID(instanceID))
    {
        m_IDToLocation.Erase(instanceID);
        return;
    }
    const size_t slot = size_t(instanceID) >> 1;
    const size_t page = slot >> kLocationPageShift;
    if (page >= m_LocationPages.size() || m_LocationPages[page] == nullptr)
        return;
    LocationPage* held = m_LocationPages[page];
    ObjectFileLocation& entry = held->locations[slot & kLocationPageMask];
    // Erasing an id twice must not lower the count twice: it is unsigned and also decides when the
    // page is deleted.
    if (entry.serializedFileIndex == -1)
        return;
    entry = ObjectFileLocation{-1, 0};
    // A page of ids that have all gone is not needed again: ids are never handed out twice.
    if (--held->count == 0)
    {
        DeleteLabelled(held, kMemSerialization);
        m_LocationPages[page] = nullptr;
    }
}

bool Remapper::InstanceIDToLocation(int instanceID, ObjectFileLocation& location) const
{
    if (IsPreallocatedID(instanceID))
    {
        location.serializedFileIndex = m_PreallocatedFileIndex;
        // Reverses first + 2 x local id: with a run starting at 100, id 106 is local id 3.
        location.localID = (instanceID - m_PreallocatedFirst) / 2;
        return true;
    }
    const ObjectFileLocation* found = FindLocation(instanceID);
    if (found == nullptr)
    {
        location.serializedFileIndex = -1;
        location.localID = 0;
        return false;
    }
    location = *found;
    return true;
}

// A slot that is returned may still hold 0, meaning no id yet. The pointer is good only until the
// file's array is resized.
int* Remapper::FindDenseSlot(const ObjectFileLocation& location)
{
    FileIDs* file = FindFileIDs(location.serializedFileIndex);
    if (file == nullptr || location.localID <= 0 || size_t(location.localID) >= file->dense.size())
        return nullptr;
    return &file->dense[size_t(location.localID)];
}

Remapper::FileIDs* Remapper::TrackFile(int serializedFileIndex)
{
    if (serializedFileIndex < 0 || serializedFileIndex >= kMaxTrackedFiles)
        return nullptr;
    // Growing m_Files can move its elements, so pointers from earlier FindFileIDs or TrackFile
    // calls do not survive this.
    if (size_t(serializedFileIndex) >= m_Files.size())
        m_Files.resize(size_t(serializedFileIndex) + 1);
    return &m_Files[size_t(serializedFileIndex)];
}

int Remapper::TakeInstanceID()
{
    // Tested before adding, so the counter cannot overflow. The last id handed out is 2147483646;
    // starting from a counter of 0, the first is 2.
    if (m_InstanceIDCounter > INT_MAX - 2)
    {
        VELTO_LOG_ERROR("Out of instance ids for objects of serialized files.");
        return 0;
    }
    m_InstanceIDCounter += 2;
    return m_InstanceIDCounter;
}

int Remapper::LocationToInstanceID(const ObjectFileLocation& location)
{
    if (location.serializedFileIndex == -1)
        return 0;
    // Only local ids inside the run take its ids: anything else would land on ids the counter
    // hands out after the run.
    if (location.serializedFileIndex == m_PreallocatedFileIndex && location.localID >= 0)
    {
        // Worked out in 64 bits, as a large local id would overflow an int. In a run from 100 to
        // 120, local id 3 gives 106, while local id 11 would give 122 and goes on to the tables.
        const int64_t id = int64_t(m_PreallocatedFirst) + 2 * int64_t(location.localID);
        if (id <= m_PreallocatedLast)
            return int(id);
    }
    if (int* dense = FindDenseSlot(location))
    {
        if (*dense != 0)
            return *dense;
        // A new location inside the file's array, and the file has nothing hashed that could hold
        // it: the id goes straight into the array.
        FileIDs& file = m_Files[size_t(location.serializedFileIndex)];
        if (file.hashedCount == 0)
            return AddDenseLocation(file, *dense, location);
    }
    return FindOrAddLocation(location);
}

int Remapper::AddDenseLocation(FileIDs& file, int& slot, const ObjectFileLocation& location)
{
    // The id is taken first, so that running out leaves the slot and the counts untouched.
    const int instanceID = TakeInstanceID();
    if (instanceID == 0)
        return 0;
    slot = instanceID;
    ++file.denseCount;
    ++m_DenseCount;
    SetLocation(instanceID, location);
    return instanceID;
}

// Called only when the file's array holds no id for the location, so filling its slot cannot
// replace one.
int Remapper::FindOrAddLocation(const ObjectFileLocation& location)
{
    const uint64_t key = LocationKey(location);
    FileIDs* file = TrackFile(location.serializedFileIndex);
    const int32_t localID = location.localID;
    // A file with 1000 entries takes new local ids up to 4096 + 2000 = 6096 into its array, even
    // when the array is still shorter.
    const bool toArray =
        file != nullptr && localID > 0 &&
        (size_t(localID) < file->dense.size() ||
         int64_t(localID) <= kDenseSlack + 2 * int64_t(file->denseCount + file->hashedCount));
    if (toArray)
    {
        // The location may have been hashed before the array reached it. In a new file local id
        // 5000 is over the limit of 4096 and is hashed; local id 4096 then grows the array to
        // 8192, which now covers 5000 with a 0 in its slot. Without this lookup the object would
        // get a second id.
        if (file->hashedCount != 0)
        {
            if (const int* held = m_LocationToID.Find(key))
                return *held;
        }
        if (size_t(localID) >= file->dense.size())
        {
            // Doubling from at least 64 keeps repeated growth rare: local id 100 in an empty array
            // gives a size of 128.
            size_t size = std::max<size_t>(file->dense.size(), 64);
            while (size <= size_t(localID))
                size *= 2;
            file->dense.resize(size, 0);
        }
        return AddDenseLocation(*file, file->dense[size_t(localID)], location);
    }

    // One probe finds the id or the slot for a new one.
    const std::pair<int*, bool> slot = m_LocationToID.FindOrInsert(key, 0);
    if (slot.first == nullptr)
        return 0;
    if (!slot.second)
        return *slot.first;
    int* const held = slot.first;
    const int instanceID = TakeInstanceID();
    if (instanceID == 0)
    {
        // The probe has already inserted the key with id 0. Left in place, it would be returned as
        // a held id and counted by Size.
        m_LocationToID.Erase(key);
        return 0;
    }
    *held = instanceID;
    if (file != nullptr)
        ++file->hashedCount;
    SetLocation(instanceID, location);
    return instanceID;
}

// Ids of a preallocated run have no entries, so they are not appended here; ClearPreallocatedIDs
// ends the run.
void Remapper::RemoveFile(int serializedFileIndex, DynamicArray<int>& removedInstanceIDs)
{
    // The ids go out in local id order, as callers have always seen them.
    std::vector<std::pair<int32_t, int>> entries;
    FileIDs* file = FindFileIDs(serializedFileIndex);
    if (file != nullptr && file->denseCount != 0)
    {
        for (size_t localID = 1; localID < file->dense.size(); ++localID)
        {
            if (file->dense[localID] != 0)
                entries.emplace_back(int32_t(localID), file->dense[localID]);
        }
        // The array keeps its room for the next load of the file.
        std::fill(file->dense.begin(), file->dense.end(), 0);
        m_DenseCount -= file->denseCount;
        file->denseCount = 0;
    }
    const size_t denseEntries = entries.size();
    // The whole table is scanned only if the file may have entries there. A null file has no count
    // to consult, as with an index past the tracked ones, so it needs the scan.
    if (file == nullptr || file->hashedCount != 0)
    {
        for (LocationToIDMap::const_iterator i = m_LocationToID.begin(); i != m_LocationToID.end(); ++i)
        {
            if (int32_t(i->first >> 32) == serializedFileIndex)
                entries.emplace_back(int32_t(uint32_t(i->first)), i->second);
        }
        // Erased after the scan, so the table does not change under its iterator. Entries before
        // denseEntries came from the array and have no hashed key.
        for (size_t i = denseEntries; i < entries.size(); ++i)
            m_LocationToID.Erase(LocationKey(ObjectFileLocation{serializedFileIndex, entries[i].first}));
        if (file != nullptr)
            file->hashedCount = 0;
    }
    // Hashed entries arrive in table order behind those of the array; sorting the pairs merges
    // both groups by local id.
    std::sort(entries.begin(), entries.end());
    for (const std::pair<int32_t, int>& entry : entries)
    {
        removedInstanceIDs.PushBack(entry.second);
        EraseLocation(entry.second);
    }
    if (!entries.empty())
        DropErasedSlots();
}

void Remapper::DropErasedSlots()
{
    // Rebuilt at their size, the tables keep their room for the next load, without the erased
    // slots a removed file left on the probe chains.
    m_LocationToID.DropErasedSlots();
    m_IDToLocation.DropErasedSlots();
}

// An id without a stored location, such as one from the preallocated run, is left alone.
void Remapper::Remove(int instanceID)
{
    const ObjectFileLocation* found = FindLocation(instanceID);
    if (found == nullptr)
        return;
    const ObjectFileLocation location = *found;
    int* dense = FindDenseSlot(location);
    // The slot is cleared only if it holds this very id; otherwise the hashed table is tried.
    if (dense != nullptr && *dense == instanceID)
    {
        *dense = 0;
        --FindFileIDs(location.serializedFileIndex)->denseCount;
        --m_DenseCount;
    }
    else if (m_LocationToID.Erase(LocationKey(location)))
    {
        if (FileIDs* file = FindFileIDs(location.serializedFileIndex))
            --file->hashedCount;
    }
    // Comes last, since the forward entry can be found only through the location stored here.
    EraseLocation(instanceID);
}

void Remapper::CollectLoadedInstanceIDs(int serializedFileIndex, std::set<int>& instanceIDs) const
{
    // The object table stays locked for the whole scan, so all ids are checked against the same
    // state of the map. The ids are added to the caller's set, which is not emptied first.
    LockObjectTable();
    const ObjectIdMap& map = GetObjectIdMap();
    const FileIDs* file = FindFileIDs(serializedFileIndex);
    if (file != nullptr)
    {
        for (int instanceID : file->dense)
        {
            if (instanceID != 0 && map.Find(instanceID) != nullptr)
                instanceIDs.insert(instanceID);
        }
    }
    if (file == nullptr || file->hashedCount != 0)
    {
        for (LocationToIDMap::const_iterator i = m_LocationToID.begin(); i != m_LocationToID.end(); ++i)
        {
            if (int32_t(i->first >> 32) == serializedFileIndex && map.Find(i->second) != nullptr)
                instanceIDs.insert(i->second);
        }
    }
    UnlockObjectTable();
}

// With the counter at 100 and a largest local id of 10, the run is 102 to 122 and the next counted
// id is 124. Local id 0 owns the first id, so a negative largest local id still reserves one. Only
// one run exists at a time: a new one replaces the old, whose ids then no longer resolve through
// it.
bool Remapper::PreallocateIDs(int serializedFileIndex, int32_t largestLocalID, int& firstInstanceID)
{
    // Checked in 64 bits: a run past the largest id would wrap into run-time (negative) ids.
    const int64_t count = 2 * int64_t(largestLocalID < 0 ? 0 : largestLocalID);
    const int64_t first = int64_t(m_InstanceIDCounter) + 2;
    if (first + count > int64_t(INT_MAX) - 1)
        return false;
    firstInstanceID = int(first);
    // Moving the counter to the end of the run keeps TakeInstanceID from handing out the same ids
    // again.
    m_InstanceIDCounter = int(first + count);
    m_PreallocatedFirst = int(first);
    m_PreallocatedLast = int(first + count);
    m_PreallocatedFileIndex = serializedFileIndex;
    return true;
}
