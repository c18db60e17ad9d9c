#pragma once
// What the build holds: the scenes in build order with the data file of each, the engine version
// the content was made with, a few build-time switches and the per-class hashes that asset
// bundles are checked against. Loaded once from "mainData" and read-only afterwards.
#include <cstdint>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/core/memory/LabelAllocator.h"

// One entry of the class-hash table; serialized as a map pair.
struct RuntimeClassHash
{
    int32_t classID;
    uint32_t hash;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(hash, "second");
    }
};

class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<core::string, LabelAllocator<core::string, kMemManager>> StringList;

    BuildSettings(int memLabel, int creationMode);
    ~BuildSettings() override;

    // Derives the scene file names and the packed version.
    void OnLoaded(int loadMode) override;

    // The data file of a level ("mainData", "level0", ...); empty out of range.
    core::string GetSceneFileName(int index) const;
    // The first level whose file name without folder and extension equals `name`, ignoring ASCII
    // case; -1 when none does.
    int FindLevelIndexByName(const core::string& name) const;
    // The level's file name without folder and extension; empty out of range.
    core::string GetLevelName(int index) const;
    int GetLevelCount() const { return int(levels.size()); }
    // 0 for a class id the table does not hold.
    uint32_t GetRuntimeClassHash(int classID) const;

    // Scene paths in build order, as serialized.
    StringList levels;
    // Data file of each level, derived on load; never serialized.
    StringList sceneFileNames;
    // Sorted by class id.
    DynamicArray<RuntimeClassHash> runtimeClassHashes;
    // Reserved flags are kept so that the record keeps its layout; the player reads none of them.
    bool reservedFlags1To3[3];
    bool enableDynamicBatching;
    bool reservedFlags4To11[8];
    bool isDebugBuild;
    bool usesOnMouseEvents;
    core::string reservedString;
    // PackVersionString of m_Version; never serialized.
    uint32_t numericVersion;
    core::string m_Version;
};

// The manager of slot 10; callers assume it is present.
BuildSettings& GetBuildSettings();
// The same, or null when the slot is empty.
BuildSettings* GetBuildSettingsOrNull();
