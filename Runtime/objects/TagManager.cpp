/*
 * Keeps the process-wide tag and layer names, and answers lookups on the sorting layers held by
 * the current TagManager. Tags and layers live in one lazily made table object that works without
 * a manager, while sorting layers fall back to a single default layer when there is none. Reading
 * a TagManager clears the shared tables, registers the built-in names and then adds the user names
 * from the data. Registration never overwrites an entry, so that clearing has to come first.
 */
#include "Runtime/objects/TagManager.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// std::map requires the allocator's value type to be exactly pair<const Key, Value>, so the const
// has to stay.
template <class Key, class Value>
using LabelledMap =
    std::map<Key, Value, std::less<Key>, LabelAllocator<std::pair<const Key, Value>, kMemManager>>;

// The two directions are filled separately and may differ. If a second layer, say 9, is registered
// as "Water", NameToLayer("Water") still gives 4 while LayerToName(9) gives "Water".
struct TagTables
{
    LabelledMap<core::string, int> tagNumbersByName;
    LabelledMap<int, core::string> tagNamesByNumber;
    core::string layerNames[kLayerCount];
    LabelledMap<core::string, int> layerNumbersByName;

    // Empties the tables in place, so references obtained from GetTagTables stay valid. An empty
    // layer name marks a slot that RegisterDefaultLayer may fill.
    void Clear()
    {
        tagNumbersByName.clear();
        tagNamesByNumber.clear();
        for (core::string& name : layerNames)
            name.clear();
        layerNumbersByName.clear();
    }
};

TagTables* s_TagTables = nullptr;

StartupCleanupRegistration s_TagTablesRegistration(InitializeTagTables, CleanupTagTables);

// Creates the tables on demand, so a lookup made before start-up has run, or after cleanup, finds
// empty tables instead of a null pointer.
TagTables& GetTagTables()
{
    InitializeTagTables();
    return *s_TagTables;
}

const char* const kDefaultSortingLayerName = "Default";
const char* const kUnknownSortingLayerName = "<unknown layer>";

// Registration messages are plain log entries about the manager, when there is one.
void LogRegistration(const std::string& text)
{
    const TagManager* manager = GetTagManagerIfExists();
    LogMessage(text.c_str(), 0, "", __LINE__, 4, manager != nullptr ? manager->GetInstanceID() : 0);
}

// The layers of the manager in the table, or the one default layer when there is none.
const TagManager::SortingLayers& CurrentSortingLayers(int& defaultIndex)
{
    // Never freed: it may be asked for during static destruction.
    static const TagManager::SortingLayers* s_OnlyDefault =
        new TagManager::SortingLayers(1, SortingLayerEntry(kDefaultSortingLayerName, 0, 0));
    const TagManager* manager = GetTagManagerIfExists();
    if (manager == nullptr)
    {
        defaultIndex = 0;
        return *s_OnlyDefault;
    }
    // The index belongs to the list returned with it, so use the two together. The reference
    // points into the manager and its elements move when the layers are reset or read again.
    defaultIndex = manager->GetDefaultSortingLayerIndex();
    return manager->GetSortingLayers();
}

// -1 when no layer has the id.
int FindSortingLayerPositionByID(const TagManager::SortingLayers& layers, uint32_t uniqueID)
{
    // With duplicate ids the first layer in the list wins.
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (layers[i].uniqueID == uniqueID)
            return int(i);
    }
    return -1;
}

// The entry at a relative index, or null out of range.
const SortingLayerEntry* SortingLayerAtRelativeIndex(int relativeIndex)
{
    int defaultIndex = 0;
    const TagManager::SortingLayers& layers = CurrentSortingLayers(defaultIndex);
    // Relative index 0 is the default layer and negative ones lie before it. With three layers and
    // the default at position 1, -1 gives position 0, 1 gives position 2, and 2 gives position 3,
    // which is out of range. The 64-bit sum keeps extreme arguments from overflowing.
    const int64_t position = int64_t(relativeIndex) + defaultIndex;
    if (position < 0 || position >= int64_t(layers.size()))
        return nullptr;
    return &layers[size_t(position)];
}
} // namespace

// Tag and layer tables

void InitializeTagTables()
{
    if (s_TagTables == nullptr)
        s_TagTables = new TagTables();
}

void CleanupTagTables()
{
    delete s_TagTables;
    // Without the reset, the next GetTagTables would hand out freed memory instead of making new
    // tables.
    s_TagTables = nullptr;
}

int StringToTag(const core::string& name)
{
    const TagTables& tables = GetTagTables();
    auto found = tables.tagNumbersByName.find(name);
    return found != tables.tagNumbersByName.end() ? found->second : -1;
}

core::string TagToString(int tag)
{
    const TagTables& tables = GetTagTables();
    auto found = tables.tagNamesByNumber.find(tag);
    return found != tables.tagNamesByNumber.end() ? found->second : core::string();
}

int NameToLayer(const core::string& name)
{
    const TagTables& tables = GetTagTables();
    auto found = tables.layerNumbersByName.find(name);
    return found != tables.layerNumbersByName.end() ? found->second : -1;
}

core::string LayerToName(int layer)
{
    // The unsigned cast turns a negative number into a huge one, so a single comparison rejects
    // both ends of the range.
    if (static_cast<unsigned>(layer) >= static_cast<unsigned>(kLayerCount))
    {
        VELTO_LOG_ERROR("Layer index out of bounds");
        return core::string();
    }
    return GetTagTables().layerNames[layer];
}

void RegisterDefaultTag(int tag, const core::string& name)
{
    TagTables& tables = GetTagTables();
    const std::string text(name.c_str(), name.size());
    // The insert runs for empty names too; the second test only silences the message, since a tag
    // list may hold several empty names.
    if (!tables.tagNumbersByName.insert(std::make_pair(name, tag)).second && !name.empty())
        LogRegistration("Default GameObject Tag: " + text + " already registered");
    if (!tables.tagNamesByNumber.insert(std::make_pair(tag, name)).second)
        LogRegistration("Default GameObject Tag for name: " + text + " already registered");
}

void RegisterDefaultLayer(int layer, const core::string& name)
{
    // The name table has 32 slots; a number outside them would write past it.
    if (static_cast<unsigned>(layer) >= static_cast<unsigned>(kLayerCount))
    {
        VELTO_LOG_ERROR("Layer index out of bounds");
        return;
    }
    TagTables& tables = GetTagTables();
    const std::string text(name.c_str(), name.size());
    if (!tables.layerNumbersByName.insert(std::make_pair(name, layer)).second && !name.empty())
        LogRegistration("Default GameObject BitMask: " + text + " already registered");
    // Registering an empty name leaves the slot open, so a later call can still name the layer. A
    // slot that has a name keeps it.
    core::string& slot = tables.layerNames[layer];
    if (slot.empty())
        slot = name;
    else
        LogRegistration("Default GameObject BitMask for name: " + text + " already registered");
}

void RegisterDefaultTagsAndLayers()
{
    // This affects the manager found in the manager table, which need not be the object being
    // read.
    GetTagTables().Clear();
    if (TagManager* manager = GetTagManagerIfExists())
        manager->ResetSortingLayers();

    // "GameController" is registered before "Player"; the numbers are what count.
    RegisterDefaultTag(kUntaggedTag, "Untagged");
    RegisterDefaultTag(kRespawnTag, "Respawn");
    RegisterDefaultTag(kFinishTag, "Finish");
    RegisterDefaultTag(kEditorOnlyTag, "EditorOnly");
    RegisterDefaultTag(kMainCameraTag, "MainCamera");
    RegisterDefaultTag(kGameControllerTag, "GameController");
    RegisterDefaultTag(kPlayerTag, "Player");

    // Layers 3, 6 and 7 are built in but have no name.
    RegisterDefaultLayer(0, "Default");
    RegisterDefaultLayer(1, "TransparentFX");
    RegisterDefaultLayer(2, "Ignore Raycast");
    RegisterDefaultLayer(4, "Water");
    RegisterDefaultLayer(5, "UI");
}

// TagManager

TagManager::TagManager(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_DefaultSortingLayerIndex(0)
{
    ResetSortingLayers();
}

TagManager::~TagManager() {}

// Leaves one layer with both ids 0, so the list is not empty and the default index is within it.
void TagManager::ResetSortingLayers()
{
    m_SortingLayers.clear();
    m_SortingLayers.push_back(SortingLayerEntry(kDefaultSortingLayerName, 0, 0));
    m_DefaultSortingLayerIndex = 0;
}

// The order of the transfers below is the serialized layout and must be the same for reading and
// writing. Tags and layer names go through local variables because they live in the shared tables,
// not in the object.
template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    if (transfer.IsReading())
        RegisterDefaultTagsAndLayers();

    // User tags. The written list always ends with an empty name.
    std::vector<core::string> tags;
    if (transfer.IsWriting())
    {
        const TagTables& tables = GetTagTables();
        // The map is ordered by number, so names are collected in ascending order. Only their
        // positions are stored: reading numbers them anew from kFirstUserTag.
        for (auto it = tables.tagNamesByNumber.lower_bound(kFirstUserTag);
             it != tables.tagNamesByNumber.end() && it->first <= kLastUserTag; ++it)
            tags.push_back(it->second);
        // Reading registers the closing empty name as a tag as well. {"Enemy"} is written as
        // {"Enemy", ""}; after a read the next write collects both and adds nothing, so the list
        // does not grow.
        if (tags.empty() || !tags.back().empty())
            tags.push_back(core::string());
    }
    transfer.Transfer(tags, "tags", 0x800);
    if (transfer.IsReading())
    {
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterDefaultTag(kFirstUserTag + int(i), tags[i]);
    }

    // Layer names. The built-in ones are written but never taken from a file.
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        char fieldName[32];
        const bool builtin = layer < kFirstUserLayer;
        std::snprintf(fieldName, sizeof(fieldName), builtin ? "Builtin Layer %d" : "User Layer %d", layer);
        core::string name;
        if (transfer.IsWriting())
            name = GetTagTables().layerNames[layer];
        // Built-in names are transferred on reading too, and then dropped, because the read must
        // step past them to reach the fields that follow.
        transfer.Transfer(name, fieldName, builtin ? 0x10 : 0);
        if (transfer.IsReading() && !builtin)
            RegisterDefaultLayer(layer, name);
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    if (transfer.IsReading())
    {
        // The default is the first layer whose userID is 0: user ids 5, 0, 7 give index 1. If no
        // layer has it, one is inserted at the front, which moves the others up by one and keeps
        // the index valid.
        int defaultIndex = -1;
        for (size_t i = 0; i < m_SortingLayers.size() && defaultIndex < 0; ++i)
        {
            if (m_SortingLayers[i].userID == 0)
                defaultIndex = int(i);
        }
        if (defaultIndex < 0)
        {
            m_SortingLayers.insert(m_SortingLayers.begin(),
                                   SortingLayerEntry(kDefaultSortingLayerName, 0, 0));
            defaultIndex = 0;
        }
        m_DefaultSortingLayerIndex = defaultIndex;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager* GetTagManagerIfExists()
{
    return DynamicObjectCast<TagManager>(GetGameManagerIfExists(kTagManagerSlot));
}

// Sorting layers

core::string GetSortingLayerName(int relativeIndex)
{
    const SortingLayerEntry* entry = SortingLayerAtRelativeIndex(relativeIndex);
    return entry != nullptr ? entry->name : core::string();
}

uint32_t GetSortingLayerUserID(int relativeIndex)
{
    // Out of range gives 0, which is also the default layer's user id, so the result alone does
    // not tell the two apart.
    const SortingLayerEntry* entry = SortingLayerAtRelativeIndex(relativeIndex);
    return entry != nullptr ? entry->userID : 0;
}

uint32_t GetSortingLayerIDFromName(const core::string& name)
{
    // An empty or unknown name yields 0, the id that the lookups below treat as the default layer.
    if (name.empty())
        return 0;
    int defaultIndex = 0;
    for (const SortingLayerEntry& entry : CurrentSortingLayers(defaultIndex))
    {
        if (entry.name == name)
            return entry.uniqueID;
    }
    return 0;
}

core::string GetSortingLayerNameFromID(uint32_t uniqueID)
{
    // Id 0 is answered without the list, so it gives "Default" whatever name the manager's own
    // default entry carries.
    if (uniqueID == 0)
        return kDefaultSortingLayerName;
    int defaultIndex = 0;
    const TagManager::SortingLayers& layers = CurrentSortingLayers(defaultIndex);
    const int position = FindSortingLayerPositionByID(layers, uniqueID);
    return position >= 0 ? layers[size_t(position)].name : core::string(kUnknownSortingLayerName);
}

int SortingLayerOrderFromId(uint32_t uniqueID)
{
    if (uniqueID == 0)
        return 0;
    int defaultIndex = 0;
    const TagManager::SortingLayers& layers = CurrentSortingLayers(defaultIndex);
    const int position = FindSortingLayerPositionByID(layers, uniqueID);
    // Gives the inverse of SortingLayerAtRelativeIndex: with the default at position 2, the layer
    // at position 0 has order -2 and the one at 3 has order 1. An unknown id gets 0 and so sorts
    // with the default layer.
    return position >= 0 ? position - defaultIndex : 0;
}

uint32_t GetSortingLayerIDFromUserID(uint32_t userID)
{
    int defaultIndex = 0;
    // There is no shortcut for 0 here: the search returns the uniqueID stored with that user id,
    // which may differ from 0.
    for (const SortingLayerEntry& entry : CurrentSortingLayers(defaultIndex))
    {
        if (entry.userID == userID)
            return entry.uniqueID;
    }
    return 0;
}

int GetSortingLayerIndexFromName(const core::string& name)
{
    if (name.empty())
        return 0;
    int defaultIndex = 0;
    const TagManager::SortingLayers& layers = CurrentSortingLayers(defaultIndex);
    for (size_t i = 0; i < layers.size(); ++i)
    {
        // Gives the same relative order as SortingLayerOrderFromId, taking the first layer of that
        // name.
        if (layers[i].name == name)
            return int(i) - defaultIndex;
    }
    return 0;
}

bool IsSortingLayerIDValid(uint32_t uniqueID)
{
    // Id 0 stands for the default layer, so it is valid even when no listed layer carries it.
    if (uniqueID == 0)
        return true;
    int defaultIndex = 0;
    return FindSortingLayerPositionByID(CurrentSortingLayers(defaultIndex), uniqueID) >= 0;
}
