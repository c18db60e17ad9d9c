#pragma once
// LightmapSettings (157): the level manager (slot 20) that lists the scene's baked lightmaps and
// its light-probe set with the lightmap mode; the render loops read it to bind each lightmapped
// renderer's textures. LightProbeGroup (220): a behaviour without run-time work of its own; the
// baked probes live in the LightProbes asset the settings reference.
#include <cstdint>
#include <vector>

#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/textures/Texture2D.h"

// The light-probe set asset (197) belongs to the lighting code above this library; references to
// it are kept by instance id and resolved by class id.
struct LightProbesReferenceType
{
    static int GetClassIDStatic() { return 197; }
    static const char* GetClassStringStatic() { return "LightProbes"; }
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Not serialized and not seen by scripts; set only by copying a whole record.
    PPtr<Texture2D> m_ThirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

enum LightmapsMode
{
    kSingleLightmapsMode = 0,
    kDualLightmapsMode = 1,
    kDirectionalLightmapsMode = 2,
    kRNMMode = 3,
    kLightmapsModeCount = 4,
};
extern const char* const kLightmapsModeNames[kLightmapsModeCount];

enum
{
    kMaxLightmaps = 254,
};

class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The device ids of one lightmap's three textures, 0 for a missing one.
    struct TextureIDs
    {
        TextureID lightmap, indirect, third;
    };

    LightmapSettings(int memLabel, int creationMode);
    ~LightmapSettings() override;

    void OnLoaded(int loadMode) override;

    // The light-probe set, or null.
    Object* GetLightProbes() const;
    void SetLightProbes(Object* lightProbes);
    int GetLightProbesInstanceID() const { return m_LightProbes.GetInstanceID(); }

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const LightmapData* lightmaps, int count);
    // Appends what fits under the 254-lightmap limit and says so when not all fit.
    void AppendLightmaps(const LightmapData* lightmaps, int count);

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    bool UseDualLightmapsInForward() const
    {
        return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
    }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }

    const std::vector<TextureIDs>& GetLightmapTextureIDs() const { return m_LightmapTextureIDs; }
    void UpdateLightmapTextureIds();

private:
    PPtr<LightProbesReferenceType> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode;
    int32_t m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
    std::vector<TextureIDs> m_LightmapTextureIDs;
};

// The manager of the current scene (slot 20), or null.
LightmapSettings* GetLightmapSettings();

class LightProbeGroup : public Behaviour
{
    DECLARE_OBJECT_CLASS(LightProbeGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightProbeGroup(int memLabel, int creationMode);
    ~LightProbeGroup() override;

    // It never joins an update manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
