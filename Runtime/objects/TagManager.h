#pragma once
// Tags, layers and sorting layers.
//
// Tags and layers are process-wide tables that exist before and without a TagManager object:
// a game object stores its tag as a 16-bit number and its layer as 0..31. Reading a TagManager
// starts the tables again from the built-in entries and adds the project's user tags and layers.
// Sorting layers live in the TagManager itself (manager slot 2); renderers store their uniqueID.
#include <cstdint>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/core/memory/LabelAllocator.h"

enum TagManagerConstants
{
    kUntaggedTag = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    // User tags are numbered in file order from here; writing keeps numbers up to kLastUserTag.
    kFirstUserTag = 20000,
    kLastUserTag = 30000,

    kLayerCount = 32,
    // Layers 0 to 7 are built in; 8 to 31 belong to the project.
    kFirstUserLayer = 8,
};

// Tags and layers (main thread only; the tables are not locked).
// -1 when the name is not registered.
int StringToTag(const core::string& name);
// Empty when the number is not registered.
core::string TagToString(int tag);
// -1 when no layer has the name.
int NameToLayer(const core::string& name);
// The stored name (possibly empty) of layer 0..31; any other number logs an error and gives "".
core::string LayerToName(int layer);
// Keep the first entry when a name or number is registered again (and log it).
void RegisterDefaultTag(int tag, const core::string& name);
void RegisterDefaultLayer(int layer, const core::string& name);
// Back to the built-in tags and layers only; a TagManager in the manager table is reset to the
// one "Default" sorting layer.
void RegisterDefaultTagsAndLayers();

// Created lazily on first use as well, so that code running before the start-up callbacks finds
// the tables.
void InitializeTagTables();
void CleanupTagTables();

// One sorting layer. Renderers store uniqueID; userID 0 marks the default layer.
struct SortingLayerEntry
{
    core::string name;
    uint32_t userID = 0;
    uint32_t uniqueID = 0;
    // Not serialized and read by nothing here.
    bool locked = false;

    SortingLayerEntry() {}
    SortingLayerEntry(const char* layerName, uint32_t layerUserID, uint32_t layerUniqueID)
        : name(layerName), userID(layerUserID), uniqueID(layerUniqueID)
    {
    }

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<SortingLayerEntry, LabelAllocator<SortingLayerEntry, kMemManager>> SortingLayers;

    TagManager(int memLabel, int creationMode);
    ~TagManager() override;

    // Project settings stay loaded whatever refers to them.
    bool IgnoredByGarbageWalk() const override { return true; }

    const SortingLayers& GetSortingLayers() const { return m_SortingLayers; }
    // Position of the default layer in GetSortingLayers().
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }
    // One layer ("Default", userID 0, uniqueID 0), which is the default.
    void ResetSortingLayers();

private:
    SortingLayers m_SortingLayers;
    int m_DefaultSortingLayerIndex;
};

// The TagManager of the manager table, or null.
TagManager* GetTagManagerIfExists();

// Sorting layers of the TagManager in the manager table. A relative index is a position in the
// list minus the default layer's position: 0 is the default, negative ones draw before it.
// Without a TagManager the list is the one default layer. None of these fail.
core::string GetSortingLayerName(int relativeIndex);
uint32_t GetSortingLayerUserID(int relativeIndex);
// 0 for an empty or unknown name; the first equal name wins.
uint32_t GetSortingLayerIDFromName(const core::string& name);
// "Default" for 0, "<unknown layer>" for an id no layer has.
core::string GetSortingLayerNameFromID(uint32_t uniqueID);
// 0 for id 0 and for unknown ids.
int SortingLayerOrderFromId(uint32_t uniqueID);
uint32_t GetSortingLayerIDFromUserID(uint32_t userID);
int GetSortingLayerIndexFromName(const core::string& name);
bool IsSortingLayerIDValid(uint32_t uniqueID);

template <class TransferFunction> void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name", 1);
    transfer.Transfer(userID, "userID");
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}
