/*
 * Looks assets up by lower-cased name and loads the objects each one depends on before handing it
 * out. A lookup yields a range of container entries, and each entry points at a slice of the
 * shared preload table. The synchronous loads go through CollectAssets or PreloadAssetSlice and
 * end in LoadPreloadSlice, which resolves the slice's ids at once, while LoadAssetAsync copies the
 * same ids into a queued operation. The bundle also owns the records of how its files were opened,
 * until TakeFileRecords hands them over.
 */
#include "Runtime/serialize/AssetBundle.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const int kDontSaveHideFlags = 4;

// The slice [index, index + size) when it lies inside a table of `count` entries.
bool SliceInsideTable(const AssetBundleAssetInfo& info, size_t count)
{
    // Negative values must go before the unsigned casts below, which would turn -1 into
    // 4294967295.
    if (info.preloadIndex < 0 || info.preloadSize < 0)
        return false;
    // The sum is taken in 64 bits so that two large values cannot wrap around and pass. With a
    // table of 10 entries, 6+4 passes and 7+4 gives 11 and fails; an empty slice at index 10 still
    // passes.
    return uint64_t(uint32_t(info.preloadIndex)) + uint64_t(uint32_t(info.preloadSize)) <= uint64_t(count);
}

// The name's first entry, or the main asset for an empty name; false when the name has none.
bool FindSliceEntry(const AssetBundle& bundle, const core::string& name, AssetBundleAssetInfo& info)
{
    if (name.empty())
    {
        // An empty name succeeds even when no main asset was set; the default info then has a
        // slice size of 0, so nothing is preloaded.
        info = bundle.m_MainAsset;
        return true;
    }
    const AssetBundle::AssetRange range = bundle.FindAssets(name);
    if (range.first == range.second)
        return false;
    info = range.first->second;
    return true;
}
} // namespace

bool ClassIDAssetFilter::IsOfType(Object& asset) const
{
    return asset.IsDerivedFrom(m_ClassID);
}

Object* ClassIDAssetFilter::FindComponentOfType(Object& gameObject) const
{
    Velto::GameObject* go = DynamicObjectCast<Velto::GameObject>(&gameObject);
    if (go == nullptr)
        return nullptr;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        // The class id is tested first, so only the matching component is fetched.
        if (Object::IsDerivedFromClassID(go->GetComponentClassIDAtIndex(i), m_ClassID))
            return go->GetComponentAtIndex(i);
    }
    return nullptr;
}

AssetBundle::AssetBundle(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_RuntimeCompatibility(0), m_PreloadTable(memLabel),
      m_MemoryStream(nullptr), m_CachedFileNames(nullptr), m_FileEntries(nullptr)
{
    SetHideFlags(kDontSaveHideFlags);
}

AssetBundle::~AssetBundle()
{
    // The stream is shared and is given up through its setter, which releases one reference; the
    // two lists are owned outright and deleted. After TakeFileRecords all three are null and
    // nothing happens here.
    SetMemoryStream(nullptr);
    delete m_CachedFileNames;
    delete m_FileEntries;
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

void AssetBundle::SetFileEntries(BundleFileEntryList* entries)
{
    // Setting the list already held must do nothing, or the delete below would free the list being
    // kept.
    if (entries == m_FileEntries)
        return;
    delete m_FileEntries;
    m_FileEntries = entries;
}

void AssetBundle::SetMemoryStream(AssetBundleMemoryStream* stream)
{
    if (stream == m_MemoryStream)
        return;
    // Retained before the old stream is released, so the new one survives even if the old one held
    // the last other reference to it.
    if (stream != nullptr)
        stream->Retain();
    if (m_MemoryStream != nullptr)
        m_MemoryStream->Release();
    m_MemoryStream = stream;
}

void AssetBundle::SetCachedFileNames(std::vector<core::string>* names)
{
    if (names == m_CachedFileNames)
        return;
    delete m_CachedFileNames;
    m_CachedFileNames = names;
}

void AssetBundle::TakeFileRecords(BundleFileEntryList*& entries, AssetBundleMemoryStream*& stream,
                                  std::vector<core::string>*& cachedNames)
{
    entries = m_FileEntries;
    stream = m_MemoryStream;
    cachedNames = m_CachedFileNames;
    // Cleared without a delete or Release, because ownership has moved to the caller; the
    // destructor would otherwise free the records a second time.
    m_FileEntries = nullptr;
    m_MemoryStream = nullptr;
    m_CachedFileNames = nullptr;
}

AssetBundle::AssetRange AssetBundle::FindAssets(const core::string& name) const
{
    // Only the name asked for is lowered, not the stored keys, so a key containing capitals A to Z
    // is never found. A missing name gives an empty range.
    return m_Container.equal_range(ToLowerCopy(name));
}

bool AssetBundle::Contains(const core::string& name) const
{
    const AssetRange range = FindAssets(name);
    return range.first != range.second;
}

void AssetBundle::LoadPreloadSlice(const AssetBundleAssetInfo& info)
{
    // Tested before the bounds, so an empty slice reports no error whatever its index.
    if (info.preloadSize == 0)
        return;
    if (!SliceInsideTable(info, m_PreloadTable.Size()))
    {
        const std::string message = FormatString(
            "Asset bundle '%s': the preload slice %d+%d of an asset lies outside its table of %u "
            "entries; the slice is skipped",
            GetName(), int(info.preloadIndex), int(info.preloadSize), unsigned(m_PreloadTable.Size()));
        VELTO_LOG_ERROR(message.c_str());
        return;
    }
    for (int32_t i = 0; i < info.preloadSize; ++i)
        ResolveInstanceID(m_PreloadTable[uint32_t(info.preloadIndex + i)].GetInstanceID());
}

void AssetBundle::CollectAssets(AssetRange range, const AssetTypeFilter& filter, bool firstOnly,
                                DynamicArray<Object*>& result)
{
    for (AssetMap::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        // Copied: loading may run code that looks the bundle up again.
        const AssetBundleAssetInfo info = entry->second;
        // The asset is resolved before its slice because the filter needs the object itself; an
        // entry that does not match never loads its slice.
        Object* asset = ResolveInstanceID(info.asset.GetInstanceID());
        if (asset == nullptr)
            continue;
        const int assetID = asset->GetInstanceID();
        if (filter.IsOfType(*asset))
        {
            LoadPreloadSlice(info);
            // The slice may have replaced nothing, but never trust a pointer across loads.
            if (Object* loaded = Object::IDToPointer(assetID))
            {
                result.PushBack(loaded);
                if (firstOnly)
                    return;
            }
        }
        // Not an alternative to the test above: without firstOnly, one game object entry can add
        // both itself and a component. The object is looked up again by id because the slice load
        // may have run in between.
        Object* gameObject = Object::IDToPointer(assetID);
        if (gameObject != nullptr && gameObject->IsDerivedFrom(kClassIDGameObject))
        {
            if (Object* component = filter.FindComponentOfType(*gameObject))
            {
                const int componentID = component->GetInstanceID();
                LoadPreloadSlice(info);
                if (Object* loaded = Object::IDToPointer(componentID))
                {
                    result.PushBack(loaded);
                    if (firstOnly)
                        return;
                }
            }
        }
    }
}

Object* AssetBundle::LoadAsset(const core::string& name, const AssetTypeFilter& filter)
{
    DynamicArray<Object*> result(kMemTempAlloc);
    // Entries sharing a name are tried in file order until one matches the filter, so a first
    // entry of another type does not hide a later match.
    CollectAssets(FindAssets(name), filter, true, result);
    return result.Empty() ? nullptr : result[0];
}

void AssetBundle::LoadAllAssets(const AssetTypeFilter& filter, DynamicArray<Object*>& result)
{
    CollectAssets(AssetRange(m_Container.begin(), m_Container.end()), filter, false, result);
}

void AssetBundle::PreloadAssetSlice(const core::string& name)
{
    AssetBundleAssetInfo info;
    if (!FindSliceEntry(*this, name, info))
        return;
    if (Object::IDToPointer(info.asset.GetInstanceID()) != nullptr)
        return;
    LoadPreloadSlice(info);
}

Object* AssetBundle::GetMainAsset()
{
    PreloadAssetSlice(core::string());
    return ResolveInstanceID(m_MainAsset.asset.GetInstanceID());
}

PreloadLevelOperation* AssetBundle::LoadAssetAsync(const core::string& name)
{
    AssetBundleAssetInfo info;
    if (!FindSliceEntry(*this, name, info))
        return CreateFinishedPreloadOperation();
    if (Object::IDToPointer(info.asset.GetInstanceID()) != nullptr || info.preloadSize == 0)
        return CreateFinishedPreloadOperation();
    // Checked here as well as in LoadPreloadSlice, because the loop below indexes the table
    // directly.
    if (!SliceInsideTable(info, m_PreloadTable.Size()))
    {
        LoadPreloadSlice(info); // reports the bad slice
        return CreateFinishedPreloadOperation();
    }

    PreloadLevelOperation* operation =
        new PreloadLevelOperation(core::string(), core::string(), -1, kPreloadAssetBundle, false);
    DynamicArray<int>& ids = operation->GetPreloadIDs();
    ids.Reserve(uint32_t(info.preloadSize));
    // Only the slice's ids are queued; the asset's own id is included only if the slice lists it.
    for (int32_t i = 0; i < info.preloadSize; ++i)
        ids.PushBack(m_PreloadTable[uint32_t(info.preloadIndex + i)].GetInstanceID());
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
