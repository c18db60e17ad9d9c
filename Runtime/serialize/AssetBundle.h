#pragma once
// AssetBundle: the object that describes an opened bundle. It names the bundle's assets by lower-case
// path, lists for each asset the objects to load first (a slice of the preload table), names the
// main asset and records the script and class versions the bundle was built against. The bundle's
// files are opened by AssetBundleLoading.h, which makes or loads this object.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"

class AssetBundleMemoryStream;
class PreloadLevelOperation;

// One asset of the container: its slice of the preload table and the asset itself.
struct AssetBundleAssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// A script the bundle was built with and the serialization hash it had then.
struct AssetBundleScriptInfo
{
    core::string className;
    core::string nameSpace;
    core::string assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }
};

// A class id and its serialization hash, stored as a map pair.
struct AssetBundleClassHash
{
    int32_t classID = 0;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(hash, "second");
    }
};

// One container entry as stored: a map pair of key and asset info.
struct AssetBundleContainerPair
{
    core::string first;
    AssetBundleAssetInfo second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A serialized file inside a bundle file: its name, absolute offset and size in that file.
struct BundleFileEntry
{
    core::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
};
typedef std::vector<BundleFileEntry> BundleFileEntryList;

// Which objects a lookup wants. The scripting side matches script types; code below it matches
// engine classes (ClassIDAssetFilter).
class AssetTypeFilter
{
public:
    virtual ~AssetTypeFilter() {}
    // The asset itself is of the requested type.
    virtual bool IsOfType(Object& asset) const = 0;
    // For a game object asset: its first component of the requested type, or null.
    virtual Object* FindComponentOfType(Object& gameObject) const = 0;
};

// Objects of an engine class or one derived from it; a game object's first such component.
class ClassIDAssetFilter : public AssetTypeFilter
{
public:
    explicit ClassIDAssetFilter(int classID) : m_ClassID(classID) {}
    bool IsOfType(Object& asset) const override;
    Object* FindComponentOfType(Object& gameObject) const override;

private:
    int m_ClassID;
};

class AssetBundle : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Keys compare as unsigned bytes; equal keys keep their insertion (file) order.
    typedef std::multimap<core::string, AssetBundleAssetInfo> AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> AssetRange;

    AssetBundle(int memLabel, int creationMode);
    // Releases the memory stream and frees the file records.
    ~AssetBundle() override;

    // Bundles go only when they are unloaded; the unused-asset walk neither collects nor follows them.
    bool IgnoredByGarbageWalk() const override { return true; }

    // Lookups lower the name (A to Z only) first.
    AssetRange FindAssets(const core::string& name) const;
    bool Contains(const core::string& name) const;
    // The first object CollectAssets yields for the name, or null.
    Object* LoadAsset(const core::string& name, const AssetTypeFilter& filter);
    // What CollectAssets yields over the whole container, in key order.
    void LoadAllAssets(const AssetTypeFilter& filter, DynamicArray<Object*>& result);
    // Loads the main asset's slice, then resolves the main asset; null without one.
    Object* GetMainAsset();
    // Loads the slice of the name's first entry (the main asset's for an empty name) unless the
    // asset is in memory already.
    void PreloadAssetSlice(const core::string& name);
    // A queued preload of the entry's slice, or a finished operation when there is nothing to load.
    // The caller keeps the creation reference.
    PreloadLevelOperation* LoadAssetAsync(const core::string& name);
    // For each entry of the range: the asset when it is of the type, then with a game object asset
    // its first component of the type; the entry's slice is loaded for each hit.
    void CollectAssets(AssetRange range, const AssetTypeFilter& filter, bool firstOnly,
                       DynamicArray<Object*>& result);

    // Resolves (and so loads) every id of a slice. Slices that run outside the table are skipped
    // with an error.
    void LoadPreloadSlice(const AssetBundleAssetInfo& info);

    // How the bundle's files were opened; at most one is set. The bundle owns the entry list and the
    // file-name list and holds one reference on the stream.
    BundleFileEntryList* GetFileEntries() const { return m_FileEntries; }
    void SetFileEntries(BundleFileEntryList* entries);
    AssetBundleMemoryStream* GetMemoryStream() const { return m_MemoryStream; }
    // Retains the stream; null releases the one held.
    void SetMemoryStream(AssetBundleMemoryStream* stream);
    void SetCachedFileNames(std::vector<core::string>* names);
    // The three records handed to the caller, which then owns them (the stream's reference too).
    void TakeFileRecords(BundleFileEntryList*& entries, AssetBundleMemoryStream*& stream,
                         std::vector<core::string>*& cachedNames);

    uint32_t m_RuntimeCompatibility;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<AssetBundleClassHash> m_ClassCompatibility;
    AssetBundleAssetInfo m_MainAsset;
    DynamicArray<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;

private:
    AssetBundleMemoryStream* m_MemoryStream;
    std::vector<core::string>* m_CachedFileNames;
    BundleFileEntryList* m_FileEntries;
};

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");

    // The container is stored as a map of pairs in key order.
    std::vector<AssetBundleContainerPair> container;
    if (!transfer.IsReading())
    {
        container.reserve(m_Container.size());
        for (const AssetMap::value_type& entry : m_Container)
            container.push_back(AssetBundleContainerPair{entry.first, entry.second});
    }
    transfer.TransferWithTypeString(container, "m_Container", "map");
    if (transfer.IsReading())
    {
        m_Container.clear();
        for (AssetBundleContainerPair& pair : container)
            m_Container.emplace(std::move(pair.first), pair.second);
    }
    else if (transfer.IsReadingPPtr())
    {
        // A remap that writes back: the pairs come back in the order they went out.
        size_t index = 0;
        for (AssetMap::value_type& entry : m_Container)
            entry.second.asset = container[index++].second.asset;
    }

    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}
