#pragma once
// Repairs (Object::CheckConsistency) and wake-ups (Object::OnLoaded) of objects read from files.
// A repair resolves references, and resolving a reference can read another object. While a repair
// runs, such an object is only read and queued; it is repaired once the running repair returns,
// and every repair of the batch comes before its first wake-up. So no repair ever runs inside the
// resolve of another object's reference: a child adding itself to its parent's list, or a
// component to its game object's, never moves an array that a caller is still resolving into, and
// a repair that deletes a duplicate never frees an object in the middle of its own resolve.
// Main thread (each thread would have its own batch).
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

class Object;

// Repairs and wakes the object now (with whatever it loads on the way), or queues it while a batch
// is open. Null is ignored.
void RepairAndWakeLoadedObject(Object* object, int loadMode);
// The same for an object the caller has just made under its instance id, when the id map's removal
// stamp (ObjectRemovalStamp) read before it was made is given: while the stamp has not moved the
// object is known to be in the map, and it is not looked up again.
void RepairAndWakeLoadedObject(Object* object, int loadMode, uint32_t stampBeforeCreation);

// Opens a batch around repairs the caller runs itself (an awake queue repairing its records):
// objects loaded meanwhile are queued instead of repaired inside those repairs. With a batch
// already open the scope passes everything on to that one.
class LoadRepairScope
{
public:
    LoadRepairScope();
    ~LoadRepairScope();
    LoadRepairScope(const LoadRepairScope&) = delete;
    LoadRepairScope& operator=(const LoadRepairScope&) = delete;

    // Queued in the open batch (this one or an outer one). Null is ignored.
    static void Add(Object* object, int loadMode);
    static bool IsOpen();

    // Closes the batch: repairs what it queued (and whatever those repairs load), then wakes it
    // all in load order. The destructor calls it when the caller did not.
    void Finish();

private:
    struct Entry
    {
        int instanceID;
        Object* object;
        int loadMode;
        uint32_t removalStamp; // ObjectRemovalStamp when queued
        bool wasInMap;         // in the id map when queued
    };

    static bool StillExists(const Entry& entry);
    // Queues in the open batch, or repairs and wakes in a batch of its own when none is open.
    static void AddKnown(Object* object, int loadMode, bool knownInMap);
    friend void RepairAndWakeLoadedObject(Object*, int, uint32_t);
    void RepairQueued();

    // Most batches are one object and its few components: they stay in the scope itself.
    enum
    {
        kInlineEntries = 16
    };
    Entry m_InlineEntries[kInlineEntries];
    DynamicArray<Entry> m_Entries;
    uint32_t m_Repaired;
    bool m_Owner; // false when an outer batch was open
};
