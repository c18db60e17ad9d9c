/*
 * Reads and writes the build's settings record and answers lookups of levels and class hashes from
 * it. Transfer fills the stored fields and sorts the hash table; OnLoaded must follow, as it
 * derives the data file names and the packed version from them. From then on levels and
 * sceneFileNames have equal length, and one index addresses the same level in both.
 */
#include "Runtime/player/BuildSettings.h"

#include <algorithm>

#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const char kDefaultVersion[] = "1.6.0";
const char kFirstSceneFile[] = "mainData";

// The part of a level path that name lookups see: the last component without its extension.
core::string LevelNameOfPath(const core::string& path)
{
    return RemovePathExtension(GetLastPathComponent(path));
}

// Compares an entry with a bare id, in the argument order that std::lower_bound uses.
bool ClassHashLess(const RuntimeClassHash& entry, int classID)
{
    return entry.classID < classID;
}
} // namespace

// numericVersion is packed from the constant, not from m_Version, because it is declared earlier
// and so is initialized before m_Version exists.
BuildSettings::BuildSettings(int memLabel, int creationMode)
    : Super(memLabel, creationMode), runtimeClassHashes(kMemManager), reservedFlags1To3(),
      enableDynamicBatching(true), reservedFlags4To11(), isDebugBuild(true), usesOnMouseEvents(true),
      numericVersion(PackVersionString(kDefaultVersion)), m_Version(kDefaultVersion)
{
}

BuildSettings::~BuildSettings() {}

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    // The stored order differs from the memory order: flag 3 and the batching switch follow
    // flags 4 to 11.
    transfer.Transfer(reservedFlags1To3[0], "m_ReservedFlag1");
    transfer.Transfer(reservedFlags1To3[1], "m_ReservedFlag2");
    // Entry i names flag i + 4: index 0 is flag 4 and index 7 is flag 11.
    static const char* const kFlag4To11Names[8] = {"m_ReservedFlag4",  "m_ReservedFlag5", "m_ReservedFlag6",
                                                   "m_ReservedFlag7",  "m_ReservedFlag8", "m_ReservedFlag9",
                                                   "m_ReservedFlag10", "m_ReservedFlag11"};
    for (int i = 0; i < 8; ++i)
        transfer.Transfer(reservedFlags4To11[i], kFlag4To11Names[i]);
    transfer.Transfer(reservedFlags1To3[2], "m_ReservedFlag3");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(reservedString, "m_ReservedString");
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
    // Lookups search the table by class id; a table stored out of order would answer wrong hashes.
    if (transfer.IsReading())
        std::stable_sort(runtimeClassHashes.begin(), runtimeClassHashes.end(),
                         [](const RuntimeClassHash& a, const RuntimeClassHash& b)
                         { return a.classID < b.classID; });
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

void BuildSettings::OnLoaded(int)
{
    // Copied for its length only, since each entry is overwritten below. Three levels give
    // "mainData", "level0" and "level1".
    sceneFileNames = levels;
    if (sceneFileNames.empty())
    {
        // There is always one level: level 0, stored in the first data file.
        sceneFileNames.push_back(kFirstSceneFile);
        // The empty path keeps both lists at one entry, so GetLevelCount reports 1.
        levels.push_back(core::string());
    }
    else
    {
        // Level i > 0 is stored in "level<i-1>"; the names in `levels` serve name lookups only.
        sceneFileNames[0] = kFirstSceneFile;
        for (size_t i = 1; i < sceneFileNames.size(); ++i)
            sceneFileNames[i] = FormatString("level%d", int(i - 1)).c_str();
    }
    // Reading replaces m_Version only; until this line runs, the packed number still belongs to
    // the previous text.
    numericVersion = PackVersionString(m_Version.c_str());
}

core::string BuildSettings::GetSceneFileName(int index) const
{
    // Before the first OnLoaded the list is empty, so every index gives an empty string.
    if (index < 0 || size_t(index) >= sceneFileNames.size())
        return core::string();
    return sceneFileNames[size_t(index)];
}

int BuildSettings::FindLevelIndexByName(const core::string& name) const
{
    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Only the stored path is reduced to its bare name. A search text that includes a folder
        // or an extension is compared as it stands.
        if (CompareStringNoCase(LevelNameOfPath(levels[i]).c_str(), name.c_str()) == 0)
            return int(i);
    }
    return -1;
}

core::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || size_t(index) >= levels.size())
        return core::string();
    return LevelNameOfPath(levels[size_t(index)]);
}

uint32_t BuildSettings::GetRuntimeClassHash(int classID) const
{
    // Needs the order by class id that Transfer establishes on reading. That sort is stable, so of
    // two entries with the same id the one stored first is found.
    const RuntimeClassHash* found =
        std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID, &ClassHashLess);
    // The search stops at the first id not below the wanted one. With ids 1, 4 and 20, looking for
    // 5 lands on 20, and the mismatch gives 0.
    if (found == runtimeClassHashes.end() || found->classID != classID)
        return 0;
    return found->hash;
}

BuildSettings& GetBuildSettings()
{
    // Neither presence nor type is checked here, so the slot must already hold a BuildSettings.
    return static_cast<BuildSettings&>(GetGameManagerByIndex(kBuildSettingsSlot));
}

BuildSettings* GetBuildSettingsOrNull()
{
    return DynamicObjectCast<BuildSettings>(GetGameManagerIfExists(kBuildSettingsSlot));
}
