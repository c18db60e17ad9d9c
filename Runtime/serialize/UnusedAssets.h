#pragma once
// Unused-asset collection: a mark-and-sweep over every object of the instance-id map. Roots are
// the global managers, the scene's components, asset bundles, objects with hide flag 4 and, with
// the managed walk, every engine object that live script objects reach. What stays unmarked is
// deleted in one batch; file objects load again from their file when next referenced. Main
// thread only.
#include <cstddef>

class Object;

// Hands one instance id to the collector's marking.
typedef void (*MarkInstanceIDFunction)(int instanceID, void* userData);

// The scripting side's part of the walk, installed from above; every entry may be null (then
// script behaviours are followed through their transfer alone).
struct UnusedAssetScriptHooks
{
    // Starts the managed-heap walk: every engine object it reaches goes to mark. Null when no
    // walk can run.
    void* (*beginWalk)(int expectedCount, MarkInstanceIDFunction mark, void* userData);
    // From the static fields of every loaded class outside the core library.
    void (*walkFromStatics)(void* walk);
    // A script behaviour: its script asset, then its script instance (when it has one) and the
    // enumerators of its running coroutines.
    void (*followScriptBehaviour)(void* walk, Object& behaviour);
    void (*endWalk)(void* walk);
    // An unmarked script behaviour stops before it is deleted.
    void (*disableScriptableObjectForUnload)(Object& behaviour);
};

// Null restores the defaults (all null). The structure is copied.
void SetUnusedAssetScriptHooks(const UnusedAssetScriptHooks* hooks);

// What one collection did, as its console report states it (times in milliseconds).
struct UnusedAssetReport
{
    int unloadedCount = 0;
    int loadedCountNow = 0;
    float totalMs = 0.0F;
    float findLiveObjectsMs = 0.0F;
    float createObjectMappingMs = 0.0F;
    float markObjectsMs = 0.0F;
    float deleteObjectsMs = 0.0F;
};

// One collection; prints the two console lines.
UnusedAssetReport UnloadUnusedAssets(bool walkManaged);

// Classes whose objects are marked but whose references are never followed: a bundle, the
// resource manager or the script mapper does not keep what it lists alive.
bool IsGarbageWalkLeafClass(int classID);
