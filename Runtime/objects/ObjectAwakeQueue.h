#pragma once
// A batch of freshly loaded, cloned or activated objects, woken in a fixed order of kinds so that
// managers and assets are ready before the components and scripts that use them: managers,
// assets, rigid bodies, canvases, game objects and components, animators, terrain data, script
// behaviours. Records keep the instance id, so an object destroyed by an earlier wake-up is
// skipped instead of touched. The loader and the activation walk share this one queue.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

class Object;

class ObjectAwakeQueue
{
public:
    enum
    {
        kManagerBucket = 0,
        kAssetBucket = 1,
        kScriptBucket = 7,
        kBucketCount = 8,
    };

    struct Record
    {
        Object* object;
        int instanceID;
        int classID;
    };

    explicit ObjectAwakeQueue(int memLabel);
    ObjectAwakeQueue(const ObjectAwakeQueue&) = delete;
    ObjectAwakeQueue& operator=(const ObjectAwakeQueue&) = delete;

    // Room for n records in every bucket but the managers' (which grows on demand).
    void Reserve(uint32_t count);
    // Null is ignored.
    void Add(Object* object);

    // Enters every queued object into the instance-id map under one hold of the object-table lock.
    void RegisterAllInObjectTable();

    // Buckets in order, each sorted by instance id ascending; Object::OnLoaded (mode) on every
    // record whose id still resolves. With a from-file mode (bit 0 set) every object first gets
    // its Object::CheckConsistency, all of them before the first wake-up.
    void AwakeInInstanceIDOrder(int loadMode);
    // The same walk; only the script bucket is sorted (execution order ascending, then instance id
    // descending), the others keep their insertion order.
    void AwakeInScriptOrder(int loadMode);

    void ClearBucket(int bucket);
    void Clear();

    static int BucketOf(int classID);
    // Execution order ascending (as executionOrder gives it for an instance id), then instance id
    // descending; each record's order is asked once.
    static void SortScripts(DynamicArray<Record>& scripts, int (*executionOrder)(int instanceID));

    uint32_t GetBucketSize(int bucket) const { return m_Buckets[bucket].Size(); }
    const DynamicArray<Record>& GetBucket(int bucket) const { return m_Buckets[bucket]; }
    uint32_t Size() const;

private:
    void Awake(int loadMode);

    DynamicArray<Record> m_Buckets[kBucketCount];
};

// 0 unless the id resolves to a script behaviour whose script is known to the scripting host; then
// that script's execution order.
int GetScriptExecutionOrder(int instanceID);
// a before b: lower execution order first, equal orders by lower instance id.
bool CompareByExecutionOrder(int instanceIDA, int instanceIDB);
