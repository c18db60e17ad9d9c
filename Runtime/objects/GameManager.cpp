/*
 * Maps fixed slots to the live manager objects of the engine and implements the base classes of
 * those managers. InitializeClassIDs turns the slot class names into class ids, and
 * ValidateGlobalManagers uses these ids to fill the pointers from the live objects, so it has to
 * run second. The lookups then only read the table. An entry does not keep its manager alive; the
 * base destructor clears it when the manager goes.
 */
#include "Runtime/objects/GameManager.h"

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// The position in this list is the slot number: DelayedCallManager stands at index 8, its manager
// slot. Moving an entry changes which manager a slot lookup returns.
const char* const kManagerSlotClassNames[kManagerCount] = {
    "PlayerSettings",   "InputManager",      "TagManager",      "AudioManager",       "ScriptMapper",
    "MonoManager",      "GraphicsSettings",  "TimeManager",     "DelayedCallManager", "PhysicsManager",
    "BuildSettings",    "QualitySettings",   "ResourceManager", "NetworkManager",     "MasterServerInterface",
    "NavMeshLayers",    "Physics2DSettings", "SceneSettings",   "RenderSettings",     "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

// Null pointers at static initialisation; class ids come from InitializeClassIDs.
ManagerTable s_ManagerTable = {};

// Never written: the player is always playing.
const bool s_IsApplicationPlaying = true;

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < kManagerCount;
}
} // namespace

void ManagerTable::InitializeClassIDs()
{
    // An id of -1 marks a slot that ValidateGlobalManagers leaves empty and does not report.
    for (int slot = 0; slot < kManagerCount; ++slot)
        classIDs[slot] = -1;
    for (int slot = 0; slot < kManagerCount; ++slot)
        classIDs[slot] = Object::FindClassIDByName(kManagerSlotClassNames[slot]);
}

ManagerTable& GetManagerTable()
{
    return s_ManagerTable;
}

const char* GetManagerSlotClassName(int slot)
{
    return IsValidSlot(slot) ? kManagerSlotClassNames[slot] : nullptr;
}

Object& GetGameManagerByIndex(int slot)
{
    // Unchecked: the slot must be in range and filled. Callers that cannot promise this use
    // GetGameManagerByIndexOrNull.
    return *s_ManagerTable.managers[slot];
}

VELTO_FRAME_CODE Object* GetGameManagerByIndexOrNull(int slot)
{
    return IsValidSlot(slot) ? s_ManagerTable.managers[slot] : nullptr;
}

VELTO_FRAME_CODE Object* GetGameManagerIfExists(int slot)
{
    return GetGameManagerByIndexOrNull(slot);
}

bool HasGameManagerAtIndex(int slot)
{
    return GetGameManagerByIndexOrNull(slot) != nullptr;
}

void SetGameManagerByIndex(int slot, Object* manager)
{
    // The class of the manager is not compared with the slot. A pointer set here lasts until the
    // next ValidateGlobalManagers, which rebuilds all slots.
    if (IsValidSlot(slot))
        s_ManagerTable.managers[slot] = manager;
}

bool IsApplicationPlaying()
{
    return s_IsApplicationPlaying;
}

Object* CreateGameManagerFromCode(int classID)
{
    // The new manager is not entered in the table here; that takes SetGameManagerByIndex or
    // ValidateGlobalManagers.
    Object* manager = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->OnLoaded(kLoadModeDefault);
    manager->SetName(Object::GetClassNameByID(classID));
    return manager;
}

core::string ValidateGlobalManagers()
{
    DynamicArray<Object*> managers(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDGameManager, managers, false);
    core::string text;
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        // Cleared first, so a slot with no match, or with several, ends up null instead of keeping
        // an old pointer.
        s_ManagerTable.managers[slot] = nullptr;
        const int classID = s_ManagerTable.classIDs[slot];
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        for (Object* manager : managers)
        {
            // Instances of derived classes count as matches too.
            if (manager->IsDerivedFrom(classID))
            {
                found = manager;
                ++count;
            }
        }
        // Only an exact single match fills the slot. For a global slot, two InputManager objects
        // add " Too many instances of InputManager" and none adds " Missing InputManager"; the
        // slots from kGlobalManagerCount on stay null without a message. An empty result therefore
        // means that no global slot with a known class id had a problem.
        if (count == 1)
            s_ManagerTable.managers[slot] = found;
        else if (slot < kGlobalManagerCount)
        {
            text += count > 1 ? " Too many instances of " : " Missing ";
            text += kManagerSlotClassNames[slot];
        }
    }
    return text;
}

void DestroyLevelGameManagers()
{
    // Ids are gathered before anything is destroyed, because each manager's destructor writes to
    // the table being walked here.
    DynamicArray<int> instanceIDs(kMemDynamicArray);
    for (Object* manager : s_ManagerTable.managers)
    {
        if (manager != nullptr && manager->IsDerivedFrom(kClassIDLevelGameManager))
            instanceIDs.PushBack(manager->GetInstanceID());
    }
    // Destroying one manager may take another with it: each id is looked up again.
    for (int instanceID : instanceIDs)
    {
        if (Object* manager = Object::IDToPointer(instanceID))
            DestroyObjectChecked(manager, false);
    }
}

GameManager::GameManager(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

GameManager::~GameManager()
{
    // A destroyed manager never stays in the table.
    for (Object*& manager : s_ManagerTable.managers)
    {
        // All slots are compared, so a manager entered in more than one leaves no dangling pointer
        // behind.
        if (manager == this)
            manager = nullptr;
    }
}

void GameManager::ApplicationQuitHook() {}

void GameManager::FrameUpdateHook() {}

LevelGameManager::LevelGameManager(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

LevelGameManager::~LevelGameManager() {}

// Gives the class name, whatever name SetName was passed.
const char* LevelGameManager::GetName() const
{
    return GetClassName();
}

GlobalGameManager::GlobalGameManager(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

GlobalGameManager::~GlobalGameManager() {}

const char* GlobalGameManager::GetName() const
{
    return GetClassName();
}

IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
