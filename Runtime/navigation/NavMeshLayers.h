#pragma once
// NavMeshLayers: the global table of the 32 navigation layers (the area kinds of the mesh's
// polygons), each with its name and the cost multiplier paths pay to cross it.
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"

struct NavMeshLayerData
{
    core::string name;
    float cost = 1.0F;
    int editType = 0; // bit 0: the name may be edited, bit 1: the cost

    static const char* GetTypeString() { return "NavMeshLayerData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class NavMeshLayers : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshLayers, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static const int kLayerCount = 32;
    static const int kNotWalkable = 1;

    NavMeshLayers(int memLabel, int creationMode);
    ~NavMeshLayers() override;

    void OnLoaded(int) override {}
    void CheckConsistency() override {}
    void Reset() override;

    // Out-of-range indices log "Index out of bounds"; the getter then returns 0.
    void SetLayerCost(int layer, float cost);
    float GetLayerCost(int layer) const;
    // The first layer with exactly this name, -1 when none.
    int GetNavMeshLayerFromName(const core::string& name) const;
    const NavMeshLayerData& GetLayer(int layer) const { return m_Layers[layer]; }

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

NavMeshLayers* GetNavMeshLayers();
