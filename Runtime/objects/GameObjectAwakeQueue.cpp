/*
 * Sorts woken objects into eight buckets by class and then wakes them bucket by bucket, so that a
 * kind with a lower bucket number is loaded before the later ones. Add files an object together
 * with its instance id; AwakeInScriptOrder sorts the script bucket, resolves the ids again, calls
 * OnLoaded and empties the queue. BucketOf and SortScripts are static and use no queue state.
 */
#include "Runtime/objects/GameObjectAwakeQueue.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"

GameObjectAwakeQueue::GameObjectAwakeQueue(int memLabel)
    : m_Buckets{DynamicArray<Record>(memLabel), DynamicArray<Record>(memLabel),
                DynamicArray<Record>(memLabel), DynamicArray<Record>(memLabel),
                DynamicArray<Record>(memLabel), DynamicArray<Record>(memLabel),
                DynamicArray<Record>(memLabel), DynamicArray<Record>(memLabel)}
{
}

// The tests run from special to general, because the first match wins. A MonoBehaviour is a
// component too: it gets 7 from the equality test, but would get 4 if the component test came
// first.
int GameObjectAwakeQueue::BucketOf(int classID)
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

void GameObjectAwakeQueue::Add(Object* object)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    m_Buckets[BucketOf(classID)].PushBack(Record{object, object->GetInstanceID(), classID});
}

void GameObjectAwakeQueue::SortScripts(DynamicArray<Record>& scripts, int (*executionOrder)(int instanceID))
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
                  // Equal orders put the higher instance id first: (order 0, id 10), (0, 12) and
                  // (-5, 20) come out as ids 20, 12, 10.
                  return a.second.instanceID > b.second.instanceID;
              });
    for (uint32_t i = 0; i < scripts.Size(); ++i)
        scripts[i] = keyed[i].second;
}

void GameObjectAwakeQueue::AwakeInScriptOrder(int loadMode)
{
    // With no query installed the order is 0 throughout, so scripts then wake by descending
    // instance id alone.
    SortScripts(m_Buckets[kScriptBucket],
                [](int instanceID)
                {
                    const ScriptObjectQueries& queries = GetScriptObjectQueries();
                    return queries.getScriptExecutionOrder != nullptr
                               ? queries.getScriptExecutionOrder(instanceID)
                               : 0;
                });

    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        // A wake-up may activate further objects, but never through this queue.
        for (uint32_t i = 0; i < m_Buckets[bucket].Size(); ++i)
        {
            // Resolved from the id, since an earlier OnLoaded may have destroyed the object and
            // left the stored pointer stale.
            Object* object = Object::IDToPointer(m_Buckets[bucket][i].instanceID);
            if (object != nullptr)
                object->OnLoaded(loadMode);
        }
    }
    Clear();
}

void GameObjectAwakeQueue::Clear()
{
    for (DynamicArray<Record>& bucket : m_Buckets)
        bucket.FreeAndReset();
}
