#pragma once
// Game managers: project-wide singleton objects. Global managers live for the whole run, level
// managers come with each scene; all of them sit in the 22-slot manager table, fetched by index.
// The loaders that read managers from "mainData" sit with the serializer (GameManagerLoading.h).
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"

class GameManager : public Object
{
    DECLARE_ABSTRACT_OBJECT_CLASS(GameManager, Object)
public:
    GameManager(int memLabel, int creationMode);
    // Clears every table slot that still points at this manager.
    ~GameManager() override;

    // The quit path and the player loop call these on the managers of slots 13 and 14.
    virtual void ApplicationQuitHook();
    virtual void FrameUpdateHook();
};

class LevelGameManager : public GameManager
{
    DECLARE_ABSTRACT_OBJECT_CLASS(LevelGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    LevelGameManager(int memLabel, int creationMode);
    ~LevelGameManager() override;

    // A manager's name is its class name.
    const char* GetName() const override;
};

class GlobalGameManager : public GameManager
{
    DECLARE_ABSTRACT_OBJECT_CLASS(GlobalGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    GlobalGameManager(int memLabel, int creationMode);
    ~GlobalGameManager() override;

    const char* GetName() const override;
};

// Neither base manager has a serialized field of its own.
template <class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

enum ManagerContextSlot
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshLayersSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kSceneSettingsSlot = 17,
    kRenderSettingsSlot = 18,
    kHaloManagerSlot = 19,
    kLightmapSettingsSlot = 20,
    kNavMeshSettingsSlot = 21,
    kGlobalManagerCount = 17,
    kManagerCount = 22,
};

struct ManagerTable
{
    Object* managers[kManagerCount];
    int classIDs[kManagerCount];

    // Every slot's class id from its class name; -1 for a class that is not registered. Run after
    // Object::RegisterAllClasses.
    void InitializeClassIDs();
};

ManagerTable& GetManagerTable();
// The slot's class name ("PlayerSettings" ... "NavMeshSettings"); null outside 0..21.
const char* GetManagerSlotClassName(int slot);

// Callers of the first assume the manager is present.
Object& GetGameManagerByIndex(int slot);
Object* GetGameManagerByIndexOrNull(int slot);
Object* GetGameManagerIfExists(int slot);
bool HasGameManagerAtIndex(int slot);
void SetGameManagerByIndex(int slot, Object* manager);

// Always true in the player: engine code that behaves differently outside play reads it.
bool IsApplicationPlaying();

// A manager made with its defaults: new instance id, "BaseObject" memory, reset, woken with mode
// 0 and named after its class. Null when the class cannot be instantiated.
Object* CreateGameManagerFromCode(int classID);

// Re-fills every slot from the live managers. A global slot (0..16) with no manager adds
// " Missing <class>", one with several adds " Too many instances of <class>"; both leave the slot
// null. Level slots never add text. Empty text: every global manager is there exactly once.
core::string ValidateGlobalManagers();

// Destroys the level managers held in the table (checked immediate destruction).
void DestroyLevelGameManagers();
