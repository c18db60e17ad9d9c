/*
 * Collects objects as records of pointer, instance id and class id, sorted into buckets by class,
 * then enters them in the id map and wakes them bucket by bucket in ascending index order. Objects
 * need their final instance id before they are added, since the record keeps a copy of it.
 * Registration goes through the stored pointers and must come before waking, which looks each
 * object up again by id. Waking leaves the records in place, so a second wake call would run over
 * them again until the buckets are cleared.
 */
#include "Runtime/objects/ObjectAwakeQueue.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/LoadRepairScope.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/objects/PPtr.h"

// One initialiser per bucket, so that each array gets the label; a larger bucket array needs a
// longer list here.
ObjectAwakeQueue::ObjectAwakeQueue(int memLabel)
    : m_Buckets{DynamicArray<Record>(memLabel), DynamicArray<Record>(memLabel),
                DynamicArray<Record>(memLabel), DynamicArray<Record>(memLabel),
                DynamicArray<Record>(memLabel), DynamicArray<Record>(memLabel),
                DynamicArray<Record>(memLabel), DynamicArray<Record>(memLabel)}
{
}

// The bucket number is the wake-up rank, lower first. Exact class ids are tested before the
// derived-from tests, otherwise an Animator or a Canvas would match Component and land in 4. Those
// later tests need the class registry to be filled.
int ObjectAwakeQueue::BucketOf(int classID)
{
    if (classID == kClassIDAnimator)
        return 5;
    if (classID == kClassIDMonoBehaviour)
        return kScriptBucket;
    if (classID == kClassIDTerrainData)
        return 6;
    if (classID == kClassIDRigidbody2D || classID == kClassIDRigidbody)
        return 2;
    if (classID == kClassIDGameObject)
        return 4;
    if (classID == kClassIDCanvas)
        return 3;
    if (Object::IsDerivedFromClassID(classID, kClassIDComponent))
        return 4;
    if (Object::IsDerivedFromClassID(classID, kClassIDGameManager))
        return kManagerBucket;
    return kAssetBucket;
}

// Ascending execution order; equal orders put the higher instance id first. Orders 0, 0, -100 for
// ids 10, 20, 30 give 30, 20, 10.
void ObjectAwakeQueue::SortScripts(DynamicArray<Record>& scripts, int (*executionOrder)(int instanceID))
{
    if (scripts.Size() < 2)
        return;
    // The order is looked up once per record, not once per comparison.
    std::vector<std::pair<int, Record>> keyed;
    keyed.reserve(scripts.Size());
    for (const Record& record : scripts)
        keyed.emplace_back(executionOrder(record.instanceID), record);
    std::sort(keyed.begin(), keyed.end(),
              [](const std::pair<int, Record>& a, const std::pair<int, Record>& b)
              {
                  if (a.first != b.first)
                      return a.first < b.first;
                  return a.second.instanceID > b.second.instanceID;
              });
    for (uint32_t i = 0; i < scripts.Size(); ++i)
        scripts[i] = keyed[i].second;
}

// The class mix is not known yet, so each bucket from 1 up gets room for the whole count. Bucket 0
// is passed over and grows as records arrive.
void ObjectAwakeQueue::Reserve(uint32_t count)
{
    for (int bucket = 1; bucket < kBucketCount; ++bucket)
        m_Buckets[bucket].Reserve(m_Buckets[bucket].Size() + count);
}

void ObjectAwakeQueue::Add(Object* object)
{
    if (object == nullptr)
        return;
    // Asked of the object itself: one made without an instance id has no class id cached yet.
    const int classID = object->GetClassIdSlot();
    m_Buckets[BucketOf(classID)].PushBack(Record{object, object->GetInstanceID(), classID});
}

uint32_t ObjectAwakeQueue::Size() const
{
    uint32_t size = 0;
    for (const DynamicArray<Record>& bucket : m_Buckets)
        size += bucket.Size();
    return size;
}

namespace
{
// The id map is larger than the caches: walking a queue, the slot of the id a few records ahead
// is fetched while the current one is handled.
const uint32_t kPrefetchDistance = 8;
} // namespace

// One hold of the lock covers the whole queue, hence the NoLock call inside. The stored pointers
// are used directly, so every queued object must still be alive.
void ObjectAwakeQueue::RegisterAllInObjectTable()
{
    const ObjectIdMap& map = GetObjectIdMap();
    LockObjectTable();
    for (const DynamicArray<Record>& bucket : m_Buckets)
    {
        // With 20 records, this primes slots 0 to 7; the main loop then fetches 8 at i = 0 and 19
        // at i = 11, and nothing after that.
        const uint32_t count = bucket.Size();
        for (uint32_t i = 0; i < count && i < kPrefetchDistance; ++i)
            map.Prefetch(bucket[i].instanceID);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (i + kPrefetchDistance < count)
                map.Prefetch(bucket[i + kPrefetchDistance].instanceID);
            Object::RegisterInstanceIDNoLock(bucket[i].object);
        }
    }
    UnlockObjectTable();
}

// Sorts within each bucket only, so the bucket still decides first: id 9 in bucket 4 wakes before
// id 2 in bucket 5.
void ObjectAwakeQueue::AwakeInInstanceIDOrder(int loadMode)
{
    for (DynamicArray<Record>& bucket : m_Buckets)
        std::sort(bucket.begin(), bucket.end(),
                  [](const Record& a, const Record& b) { return a.instanceID < b.instanceID; });
    Awake(loadMode);
}

void ObjectAwakeQueue::AwakeInScriptOrder(int loadMode)
{
    SortScripts(m_Buckets[kScriptBucket], &GetScriptExecutionOrder);
    Awake(loadMode);
}

// The repair pass tests a bit, not a value: mode 3 includes kLoadModeFromFile and takes it, while
// 4 and 8 go straight to waking.
void ObjectAwakeQueue::Awake(int loadMode)
{
    const ObjectIdMap& map = GetObjectIdMap();
    auto prefetchAhead = [&map](const DynamicArray<Record>& records, uint32_t i)
    {
        if (i + kPrefetchDistance < records.Size())
            map.Prefetch(records[i + kPrefetchDistance].instanceID);
    };
    // Objects from a file are repaired before anything wakes, so that no wake-up sees another
    // object of the batch unrepaired.
    if ((loadMode & kLoadModeFromFile) != 0)
    {
        // What these repairs load is repaired after them, not inside them.
        LoadRepairScope repairs;
        for (int bucket = 0; bucket < kBucketCount; ++bucket)
        {
            for (uint32_t i = 0; i < m_Buckets[bucket].Size(); ++i)
            {
                prefetchAhead(m_Buckets[bucket], i);
                if (Object* object = ResolveInstanceID(m_Buckets[bucket][i].instanceID))
                    object->CheckConsistency();
            }
        }
        repairs.Finish();
    }
    // Indexed, not iterated: a wake-up may destroy objects, but never adds to this queue.
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        for (uint32_t i = 0; i < m_Buckets[bucket].Size(); ++i)
        {
            prefetchAhead(m_Buckets[bucket], i);
            // Looked up afresh because an earlier repair or wake-up may have destroyed the object;
            // a null result is skipped.
            if (Object* object = ResolveInstanceID(m_Buckets[bucket][i].instanceID))
                object->OnLoaded(loadMode);
        }
    }
}

void ObjectAwakeQueue::ClearBucket(int bucket)
{
    if (bucket >= 0 && bucket < kBucketCount)
        m_Buckets[bucket].FreeAndReset();
}

// Drops the records only; the objects they point to are not deleted.
void ObjectAwakeQueue::Clear()
{
    for (DynamicArray<Record>& bucket : m_Buckets)
        bucket.FreeAndReset();
}

// An id that resolves to nothing, an object that is no MonoBehaviour and an unset query all give
// 0, so they rank equal to a script of order 0.
int GetScriptExecutionOrder(int instanceID)
{
    Object* object = ResolveInstanceID(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(kClassIDMonoBehaviour))
        return 0;
    const ScriptObjectQueries& queries = GetScriptObjectQueries();
    return queries.getScriptExecutionOrder != nullptr ? queries.getScriptExecutionOrder(instanceID) : 0;
}

// Equal orders put the lower id first, the reverse of the tie rule in SortScripts. Equal ids give
// false, as a sort predicate requires.
bool CompareByExecutionOrder(int instanceIDA, int instanceIDB)
{
    const int orderA = GetScriptExecutionOrder(instanceIDA);
    const int orderB = GetScriptExecutionOrder(instanceIDB);
    if (orderA != orderB)
        return orderA < orderB;
    return instanceIDA < instanceIDB;
}
