#pragma once
// What changed in a terrain data asset; the argument of "OnTerrainChanged".
enum TerrainChangedFlags
{
    kTerrainHeightsChanged = 1,
    kTerrainTreeInstancesChanged = 2,
    kTerrainHeightsChangedLodDeferred = 4,
    kTerrainRebuildAll = 8,
    kTerrainDetailLayersChanged = 16,
    kTerrainDataDestroyed = 256,
};

// The asset that holds a heightmap hears of its changes through this.
class TerrainChangeListener
{
public:
    virtual ~TerrainChangeListener() {}
    virtual void NotifyUsers(int flags) = 0;
    // The name errors about the terrain's data carry.
    virtual const char* GetTerrainName() const { return ""; }
    // The context object of messages about it (0 for none).
    virtual int GetTerrainInstanceID() const { return 0; }
};
