/*
 * Turns a resource path into a set of objects to load. Assets sit in a multimap under their path
 * keys, and a second table, sorted by instance id, lists what each asset needs. Transfer reads and
 * writes both and sorts the second after a read, because FindDependency runs a binary search on
 * it. LoadResourcesAsync ties the parts together: it finds the path's entries, walks their
 * dependencies without loading them, and queues one preload operation with the ids.
 * PreloadDependencies walks the same table but resolves each reference on the spot.
 */
#include "Runtime/serialize/ResourceManager.h"

#include <algorithm>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// One container entry as the file holds it.
struct ContainerEntry
{
    core::string first;
    PPtr<Object> second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The multimap's file form: a "map" array of pairs in key order.
struct ContainerArray : std::vector<ContainerEntry>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(static_cast<std::vector<ContainerEntry>&>(*this));
    }
};

bool DependencyLess(const ResourceManager::Dependency& lhs, const ResourceManager::Dependency& rhs)
{
    return lhs.m_Object.GetInstanceID() < rhs.m_Object.GetInstanceID();
}
} // namespace

template <class TransferFunction> void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

ResourceManager::~ResourceManager() {}

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    // Starts empty for a read and as a copy of the multimap for any other pass, so that a write or
    // a remap has entries to work on.
    ContainerArray container;
    if (!transfer.IsReading())
    {
        container.reserve(m_Container.size());
        for (const Container::value_type& entry : m_Container)
            container.push_back(ContainerEntry{entry.first, entry.second});
    }
    transfer.Transfer(container, "m_Container");
    // A remap may have changed the references; a read brings new entries. Equal keys keep file
    // order: the multimap inserts each after its equals.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_Container.clear();
        for (ContainerEntry& entry : container)
            m_Container.emplace(std::move(entry.first), entry.second);
    }

    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
        SortDependentAssets();
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void ResourceManager::SortDependentAssets()
{
    // Stable, so when two rows carry the same id the first one listed stays first, and that is the
    // row lower_bound finds.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &DependencyLess);
}

ResourceManager::Range ResourceManager::FindResources(const core::string& path) const
{
    // Only the query is lowered: "UI/Icon" finds the key "ui/icon".
    return m_Container.equal_range(ToLowerCopy(path));
}

const ResourceManager::Dependency* ResourceManager::FindDependency(int instanceID) const
{
    Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    DependencyContainer::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, &DependencyLess);
    // lower_bound stops at the first id not less than the key. With rows 4 and 9, a search for 7
    // lands on 9, so the id must be compared before the row is returned.
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    std::set<int> visited;
    PreloadDependenciesRecursive(instanceID, visited);
}

void ResourceManager::PreloadDependenciesRecursive(int instanceID, std::set<int>& visited)
{
    if (visited.count(instanceID) != 0)
        return;
    const Dependency* dependency = FindDependency(instanceID);
    if (dependency == nullptr)
        return;
    // Marked before the walk goes deeper, so that two assets naming each other end the recursion.
    // Ids without a row are not marked, as they have nothing to expand.
    visited.insert(instanceID);
    // The list is copied: a load may read this manager again and reorder its table.
    const std::vector<PPtr<Object>> dependencies = dependency->m_Dependencies;
    for (const PPtr<Object>& reference : dependencies)
    {
        ResolveInstanceID(reference.GetInstanceID());
        PreloadDependenciesRecursive(reference.GetInstanceID(), visited);
    }
}

void ResourceManager::CollectDependencies(int instanceID, std::set<int>& instanceIDs) const
{
    // The result set is also the visited set: cycles end here, and a caller that passes one set
    // for several roots walks shared branches once. An id that is already in the set is not
    // expanded.
    if (!instanceIDs.insert(instanceID).second)
        return;
    const Dependency* dependency = FindDependency(instanceID);
    if (dependency == nullptr)
        return;
    for (const PPtr<Object>& reference : dependency->m_Dependencies)
        CollectDependencies(reference.GetInstanceID(), instanceIDs);
}

void ResourceManager::AddResource(const core::string& path, int instanceID)
{
    m_Container.emplace(path, PPtr<Object>::FromInstanceID(instanceID));
}

void ResourceManager::SetDependentAssets(const DependencyContainer& dependencies)
{
    m_DependentAssets = dependencies;
    SortDependentAssets();
}

ResourceManager* GetResourceManagerPtr()
{
    Object* manager = GetGameManagerIfExists(kResourceManagerSlot);
    // The slot gives a plain Object, so the class id is tested before the cast.
    return manager != nullptr && manager->GetClassID() == kClassIDResourceManager
               ? static_cast<ResourceManager*>(manager)
               : nullptr;
}

ResourceManager& GetResourceManager()
{
    return *GetResourceManagerPtr();
}

PreloadLevelOperation* LoadResourcesAsync(const core::string& path)
{
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
        return CreateFinishedPreloadOperation();
    const ResourceManager::Range range =
        path.empty() ? manager->AllResources() : manager->FindResources(path);
    if (range.first == range.second)
        return CreateFinishedPreloadOperation();

    std::set<int> instanceIDs;
    // Two entries with ids 10 and 12 that both need 7 give the set 7, 10, 12: no duplicates, in
    // ascending order.
    for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
        manager->CollectDependencies(it->second.GetInstanceID(), instanceIDs);
    instanceIDs.erase(0);

    PreloadLevelOperation* operation =
        new PreloadLevelOperation(core::string(), core::string(), -1, kPreloadResources, false);
    DynamicArray<int>& preload = operation->GetPreloadIDs();
    for (int instanceID : instanceIDs)
        preload.PushBack(instanceID);
    // Queued last, when the id list is complete.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
