#pragma once
// TerrainData: the asset a terrain is made of (heightmap, splat, detail and tree records), and
// the set of game objects that use it, told of each change through "OnTerrainChanged".
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/terrain/DetailDatabase.h"
#include "Runtime/terrain/Heightmap.h"
#include "Runtime/terrain/SplatDatabase.h"
#include "Runtime/terrain/TreeDatabase.h"
#include "Runtime/textures/Texture2D.h"

class TerrainData : public NamedObject, public TerrainChangeListener
{
    DECLARE_OBJECT_CLASS(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    TerrainData(int memLabel, int creationMode);
    ~TerrainData() override;

    // The terrain manager is what cameras and navigation reach while the class is up.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void OnLoadedOnLoaderThread() override;
    void CheckConsistency() override;

    void AddUser(Velto::GameObject* user);
    void RemoveUser(Velto::GameObject* user);
    bool HasUser(Velto::GameObject* user) const;
    const std::set<int>& GetUsers() const { return m_Users; }
    void NotifyUsers(int flags) override;
    const char* GetTerrainName() const override { return GetName(); }
    int GetTerrainInstanceID() const override { return GetInstanceID(); }

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }

private:
    template <class TransferFunction> void TransferHeightmap(TransferFunction& transfer);

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users;
};

// Attaches the terrain classes to the class table (before the class callbacks run).
void RegisterTerrainClasses();
