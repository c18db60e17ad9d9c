#pragma once
// The objects an activation walk woke, kept until the walk is over and then woken in a fixed order
// of kinds: managers, assets, rigid bodies, canvases, game objects and components, animators,
// terrain data, script behaviours (these by execution order). Records hold the instance id as well,
// so an object destroyed by an earlier wake-up is skipped.
// The loader's awake queue shares this order (BucketOf is the one table of kinds, SortScripts the
// one script order).
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

class Object;

class GameObjectAwakeQueue
{
public:
    enum
    {
        kManagerBucket = 0,
        kAssetBucket = 1,
        kScriptBucket = 7,
        kBucketCount = 8,
    };

    explicit GameObjectAwakeQueue(int memLabel);

    void Add(Object* object);
    // Object::OnLoaded (mode) on every record that still resolves; only the script bucket is
    // sorted (execution order ascending, then instance id descending).
    void AwakeInScriptOrder(int loadMode);
    void Clear();

    struct Record
    {
        Object* object;
        int instanceID;
        int classID;
    };

    static int BucketOf(int classID);
    // Execution order ascending (as executionOrder gives it for an instance id), then instance id
    // descending; each record's order is asked once.
    static void SortScripts(DynamicArray<Record>& scripts, int (*executionOrder)(int instanceID));
    uint32_t GetBucketSize(int bucket) const { return m_Buckets[bucket].Size(); }

private:
    DynamicArray<Record> m_Buckets[kBucketCount];
};
