#pragma once
// The terrain module as the cameras and navigation see it: the terrain module registers its
// manager at start-up and clears it at shut-down; callers do nothing while there is none.
class Camera;
struct AABB;
struct SceneNode;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // Level selection and node renderers of every terrain the camera sees, added to the camera's
    // intermediate renderers before its cull reads them.
    virtual void CullAllTerrains(Camera& camera) = 0;
    // Renderers the terrains own (their near trees) that the camera's cull takes after that pass.
    virtual void CollectTreeRenderers(Camera& camera, const SceneNode*& nodes, const AABB*& bounds,
                                      int& count)
    {
        (void)camera;
        nodes = nullptr;
        bounds = nullptr;
        count = 0;
    }
};

inline ITerrainManager*& TerrainManagerSlot()
{
    static ITerrainManager* s_Manager = nullptr;
    return s_Manager;
}
inline ITerrainManager* GetITerrainManager()
{
    return TerrainManagerSlot();
}
inline void SetITerrainManager(ITerrainManager* manager)
{
    TerrainManagerSlot() = manager;
}
