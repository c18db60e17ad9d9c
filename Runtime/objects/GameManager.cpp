#include "Runtime/objects/GameManager.h"

#include "Runtime/serialize/SerializeMacros.h"

namespace
{
const char* const kManagerSlotClassNames[kManagerCount] = {
    "PlayerSettings",   "InputManager",      "TagManager",      "AudioManager",       "ScriptMapper",
    "MonoManager",      "GraphicsSettings",  "TimeManager",     "DelayedCallManager", "PhysicsManager",
    "BuildSettings",    "QualitySettings",   "ResourceManager", "NetworkManager",     "MasterServerInterface",
    "NavMeshLayers",    "Physics2DSettings", "SceneSettings",   "RenderSettings",     "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

// Null pointers at static initialisation; class ids come from InitializeClassIDs.
ManagerTable s_ManagerTable = {};

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < kManagerCount;
}
} // namespace

void ManagerTable::InitializeClassIDs()
{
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
    return *s_ManagerTable.managers[slot];
}

Object* GetGameManagerByIndexOrNull(int slot)
{
    return IsValidSlot(slot) ? s_ManagerTable.managers[slot] : nullptr;
}

Object* GetGameManagerIfExists(int slot)
{
    return GetGameManagerByIndexOrNull(slot);
}

bool HasGameManagerAtIndex(int slot)
{
    return GetGameManagerByIndexOrNull(slot) != nullptr;
}

void SetGameManagerByIndex(int slot, Object* manager)
{
    if (IsValidSlot(slot))
        s_ManagerTable.managers[slot] = manager;
}

GameManager::GameManager(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

GameManager::~GameManager()
{
    // A destroyed manager never stays in the table.
    for (Object*& manager : s_ManagerTable.managers)
    {
        if (manager == this)
            manager = nullptr;
    }
}

void GameManager::ApplicationQuitHook() {}

void GameManager::FrameUpdateHook() {}

LevelGameManager::LevelGameManager(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

LevelGameManager::~LevelGameManager() {}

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
