#pragma once
// ResourceManager: the global manager of the game's resources. It maps lower-case resource paths
// to assets (several assets may share a path) and records for each asset the other assets it
// depends on, so that a load can bring the whole closure in. Lookups resolve lazily: an asset
// loads from its file the first time it is dereferenced. Main thread.
#include <map>
#include <set>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"

class PreloadLevelOperation;

class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Keys compare byte by byte (unsigned), a prefix first; equal keys keep insertion order.
    typedef std::multimap<core::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    struct Dependency
    {
        PPtr<Object> m_Object;
        std::vector<PPtr<Object>> m_Dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    // Sorted by m_Object's instance id after every read, for binary search.
    typedef std::vector<Dependency> DependencyContainer;

    ResourceManager(int memLabel, int creationMode);
    ~ResourceManager() override;

    // The bundle, the resource manager and the script mapper keep nothing alive.
    bool IgnoredByGarbageWalk() const override { return true; }

    // The whole container, in key order.
    Range AllResources() const { return Range(m_Container.begin(), m_Container.end()); }
    // The entries whose key equals the path lowered (A to Z only); empty for unknown paths.
    Range FindResources(const core::string& path) const;

    // Loads the id's dependency closure; each id is expanded at most once per call.
    void PreloadDependencies(int instanceID);
    // The id and every id it depends on, into the set; nothing loads.
    void CollectDependencies(int instanceID, std::set<int>& instanceIDs) const;
    // Null when the id has no entry.
    const Dependency* FindDependency(int instanceID) const;

    // Builders and tests: one entry per call (the path is stored as given), and the dependency
    // table as a whole (sorted here).
    void AddResource(const core::string& path, int instanceID);
    void SetDependentAssets(const DependencyContainer& dependencies);
    const DependencyContainer& GetDependentAssets() const { return m_DependentAssets; }

private:
    void SortDependentAssets();
    void PreloadDependenciesRecursive(int instanceID, std::set<int>& visited);

    Container m_Container;
    DependencyContainer m_DependentAssets;
};

// The manager in slot 12 of the manager context; null before the managers are loaded.
ResourceManager* GetResourceManagerPtr();
// The caller knows the manager exists.
ResourceManager& GetResourceManager();

// FindResources of the path, or everything for an empty path, with all dependencies, as one
// preload operation (mode 6) that is queued; a finished operation when nothing matches. The
// caller keeps the creation reference.
PreloadLevelOperation* LoadResourcesAsync(const core::string& path);
