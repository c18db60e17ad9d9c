/*
 * Fills the manager table in three situations: a few slots early, all global slots at player
 * start, and every slot after a scene load. The two file-based paths first list the file's global
 * managers by class id, then resolve them slot by slot. They differ on a missing manager: the
 * early path stops with an error, the full one creates the manager from code and validates the
 * finished table. The path after a scene load reads no file itself: it repairs and wakes the
 * queued managers, then matches live objects to slots by class id.
 */
#include "Runtime/serialize/GameManagerLoading.h"

#include <algorithm>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/LoadRepairScope.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"

namespace
{
struct ManagerInFile
{
    int classID;
    int instanceID;
};

// The global managers stored in a file, by class id.
class ManagersInFile
{
public:
    explicit ManagersInFile(const core::string& fileName) : m_Pairs(kMemTempAlloc)
    {
        // Without a persistent manager the list stays empty, so each Load returns null: the
        // preload then fails at its first slot, while the full load creates its managers from
        // code.
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager == nullptr)
        {
            VELTO_LOG_ERROR("Loading the global managers needs the persistent manager");
            return;
        }
        // Held while the file pointer is in use and ids are mapped; the sort below touches only
        // this object's own list and runs after the release.
        manager->Lock();
        if (SerializedFile* file = manager->GetSerializedFileByPath(fileName))
        {
            DynamicArray<int32_t> localIDs(kMemTempAlloc);
            file->GetAllLocalIDs(localIDs);
            for (int32_t localID : localIDs)
            {
                const int classID = file->GetClassID(localID);
                // The file can hold other kinds of objects, and only global managers get an
                // instance id requested here.
                if (!Object::IsDerivedFromClassID(classID, kClassIDGlobalGameManager))
                    continue;
                m_Pairs.PushBack(
                    ManagerInFile{classID, manager->GetInstanceIDFromPathAndLocalID(fileName, localID)});
            }
        }
        manager->Unlock();
        // Load searches by bisection and depends on this order. Entries of equal class keep no
        // particular order among themselves.
        std::sort(m_Pairs.begin(), m_Pairs.end(),
                  [](const ManagerInFile& a, const ManagerInFile& b) { return a.classID < b.classID; });
    }

    // Loads the manager of exactly that class; null when the file has none or it cannot be read.
    Object* Load(int classID) const
    {
        // The search gives the first entry not below classID, which may be another class. With
        // classes 1, 5 and 9 stored, asking for 6 lands on 9 and fails the equality test; asking
        // for 10 lands on the end.
        const ManagerInFile* found =
            std::lower_bound(m_Pairs.begin(), m_Pairs.end(), classID,
                             [](const ManagerInFile& pair, int id) { return pair.classID < id; });
        if (found == m_Pairs.end() || found->classID != classID)
            return nullptr;
        return ResolveInstanceID(found->instanceID);
    }

private:
    DynamicArray<ManagerInFile> m_Pairs;
};

// The five managers the start without graphics needs, in the order it loads them.
const int kPreloadedSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                               kGraphicsSettingsSlot, kQualitySettingsSlot};
} // namespace

void PreloadGlobalManagers(core::string& error, const core::string& fileName)
{
    error.clear();
    const ManagersInFile managers(fileName);
    ManagerTable& table = GetManagerTable();
    const int count = int(sizeof(kPreloadedSlots) / sizeof(kPreloadedSlots[0]));
    for (int position = 0; position < count; ++position)
    {
        const int slot = kPreloadedSlots[position];
        const int classID = table.classIDs[slot];
        // A slot whose class id is -1 has no class to look up, so it takes the same failure path
        // as a manager that could not be read.
        Object* manager = classID != -1 ? managers.Load(classID) : nullptr;
        // The slot is set before the check, so a failing slot holds whatever Load gave, null
        // included. Slots earlier in the list stay filled and later ones are not touched.
        SetGameManagerByIndex(slot, manager);
        if (manager == nullptr || !manager->IsDerivedFrom(classID))
        {
            // The first number is the table slot, the second the place in kPreloadedSlots: a
            // failing input manager reports i=1.
            error = FormatString("Could..... not preload global game manager #%i   i=%i", slot, position);
            return;
        }
    }
}

void PlayerLoadGlobalManagers(core::string& error, const core::string& fileName)
{
    error.clear();
    const ManagersInFile managers(fileName);
    ManagerTable& table = GetManagerTable();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int classID = table.classIDs[slot];
        if (classID == -1)
        {
            // Cleared, not skipped, so no earlier pointer survives in a slot without a class.
            SetGameManagerByIndex(slot, nullptr);
            continue;
        }
        Object* manager = managers.Load(classID);
        if (manager == nullptr)
        {
            // A class that cannot be made leaves the slot empty; the validation reports it.
            manager = CreateGameManagerFromCode(classID);
            ConsolePrintf("Loading manager failed, creating from code %d\n", classID);
        }
        SetGameManagerByIndex(slot, manager);
    }

    // Runs once all slots are set. On a problem the table stays as filled, but the id counters
    // below are not moved.
    const core::string problems = ValidateGlobalManagers();
    if (!problems.empty())
    {
        error = FormatString("PlayerLoadGlobalManagers: %s\n", problems.c_str());
        return;
    }
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->InitInstanceIDCounters();
    else
        ResetRuntimeInstanceIDCounter();
}

void RebuildManagerTableAfterLevelLoad(ObjectAwakeQueue& queue)
{
    // The loaded managers wake first, by instance id, before anything looks them up. Read from a
    // file, they are repaired first, all of them before the first wakes.
    const DynamicArray<ObjectAwakeQueue::Record>& loaded = queue.GetBucket(ObjectAwakeQueue::kManagerBucket);
    // Ids are copied because the bucket is read-only here and has to be sorted. Keeping ids
    // instead of pointers also lets both passes below resolve again and skip an object that no
    // longer resolves.
    DynamicArray<int> loadedIDs(kMemTempAlloc);
    loadedIDs.Reserve(loaded.Size());
    for (const ObjectAwakeQueue::Record& record : loaded)
        loadedIDs.PushBack(record.instanceID);
    std::sort(loadedIDs.begin(), loadedIDs.end());
    {
        // The scope closes with this block, so it covers the consistency checks of all loaded
        // managers and none of the wake calls that follow.
        LoadRepairScope repairs;
        for (int instanceID : loadedIDs)
        {
            if (Object* manager = ResolveInstanceID(instanceID))
                manager->CheckConsistency();
        }
    }
    for (int instanceID : loadedIDs)
    {
        if (Object* manager = ResolveInstanceID(instanceID))
            manager->OnLoaded(kLoadModeWokenAfterSceneLoad);
    }
    // The reference named loaded points into this bucket, so nothing may read it from here on.
    queue.ClearBucket(ObjectAwakeQueue::kManagerBucket);

    // Collected after the wake pass, so the list reflects managers that waking has created or
    // destroyed.
    DynamicArray<Object*> live(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDGameManager, live, false);
    // Puts managers of one class next to each other, which the bisection and the run count below
    // both need.
    std::sort(live.begin(), live.end(),
              [](const Object* a, const Object* b) { return a->GetClassID() < b->GetClassID(); });

    ManagerTable& table = GetManagerTable();
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        // Emptied first, so a slot without a class ends up null and no old pointer is visible
        // while a replacement is being created.
        SetGameManagerByIndex(slot, nullptr);
        const int classID = table.classIDs[slot];
        if (classID == -1)
            continue;
        // The range from first to last covers all live managers of this class. With live classes
        // 3, 7, 7, 9 and a slot of class 7, first is at 1 and last at 3: two managers, so the
        // error is logged and the one at 1 is kept. The sort does not fix which of the two that
        // is.
        Object** first =
            std::lower_bound(live.begin(), live.end(), classID,
                             [](const Object* object, int id) { return object->GetClassID() < id; });
        Object** last = first;
        while (last != live.end() && (*last)->GetClassID() == classID)
            ++last;
        if (first == last)
        {
            SetGameManagerByIndex(slot, CreateGameManagerFromCode(classID));
            continue;
        }
        if (last - first > 1)
        {
            const std::string message =
                std::string("Multiple managers are loaded of type: ") + GetManagerSlotClassName(slot);
            VELTO_LOG_ERROR(message.c_str());
        }
        SetGameManagerByIndex(slot, *first);
    }
}
