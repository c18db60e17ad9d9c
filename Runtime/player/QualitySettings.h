#pragma once
// Named quality levels and the current one. Renderers read the current level's fields directly;
// the texture, level-of-detail and screen settings are pushed whenever the level changes. The
// chosen level survives launches in the player preference "VeltoGraphicsQuality". Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/core/memory/LabelAllocator.h"

// One quality level. A new one has the values of "Fastest".
struct QualitySetting
{
    core::string name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    // Bones per vertex in skinning.
    int32_t blendWeights = 1;
    // Mip levels skipped by every texture.
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    // Multisample count: 0, 2, 4 or 8 once checked.
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;

    // Every field into its range.
    void Clamp();

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// What quality levels ask of the texture, level-of-detail and screen systems. Every operation of
// the base answers as a player without those systems (nothing to apply); start-up installs an
// implementation with SetQualitySettingsServices.
class IQualitySettingsServices
{
public:
    virtual ~IQualitySettingsServices();

    // The global anisotropic filtering mode of all textures.
    virtual void SetAnisotropicFiltering(int /*mode*/) {}
    // The global number of top mip levels all textures skip; reload re-uploads loaded textures.
    virtual void SetMasterTextureLimit(int /*limit*/, bool /*reload*/) {}
    // The level-of-detail manager's bias and maximum level; nothing when there is no manager.
    virtual void SetLODBias(float /*bias*/) {}
    virtual void SetMaximumLODLevel(int /*level*/) {}
    // The screen manager requests its resolution again (pending values, else current ones), so
    // the surfaces are rebuilt with the new multisample and vertical-sync values.
    virtual void RequestCurrentResolution() {}
};

// The installed implementation, or the built-in one.
IQualitySettingsServices& GetQualitySettingsServices();
// Null restores the built-in one. The caller keeps ownership.
void SetQualitySettingsServices(IQualitySettingsServices* services);

class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<QualitySetting, LabelAllocator<QualitySetting, kMemManager>> QualitySettingList;

    enum
    {
        kDefaultLevelCount = 6,
        kGoodLevel = 3,
    };

    // Constructed with no level; Reset or a load fills the list.
    QualitySettings(int memLabel, int creationMode);
    ~QualitySettings() override;

    // Nothing to set up or tear down beyond the class itself.
    static void InitializeClass() {}
    static void CleanupClass() {}

    // The six default levels ("Fastest" ... "Fantastic"), the current one "Good".
    void Reset() override;
    // An empty list gets the "Good" level; every level is clamped; the index is kept in range.
    void CheckConsistency() override;
    // Restores the level remembered in the preferences and applies it.
    void OnLoaded(int loadMode) override;

    // Clamps the index into the list, remembers it in the preferences and applies the level.
    void SelectLevel(int index, bool applyExpensiveChanges);
    // Pushes the current level to the texture and level-of-detail systems; with expensive
    // changes, also to the screen when its multisample or vertical-sync value differs from the
    // level at previousIndex.
    void ApplyCurrentLevel(int previousIndex, bool applyExpensiveChanges);
    // Asks the screen to rebuild its surfaces with the current level's values.
    void ReapplyScreenSettings();

    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetLevelCount() const { return int(m_QualitySettings.size()); }
    // The current level; a "Fastest" level while there is none (before the first load).
    const QualitySetting& GetCurrent() const;
    const QualitySettingList& GetLevels() const { return m_QualitySettings; }
    std::vector<core::string> GetLevelNames() const;
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }

    // Setters of the current level, one per script property. Those below store as given, or
    // with their own clamp, and apply nothing.
    void SetPixelLightCount(int count);
    void SetShadowProjection(int projection);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetSoftVegetation(bool enabled);
    // These store a different value, check the levels and re-apply the current level.
    void SetMasterTextureLimit(int limit);
    void SetAnisotropicFiltering(int mode);
    void SetLodBias(float bias);
    void SetMaximumLODLevel(int level);
    void SetParticleRaycastBudget(int budget);
    void SetBlendWeights(int weights);
    // These store a different value, check the levels and re-apply the screen.
    void SetVSyncCount(int count);
    void SetAntiAliasing(int samples);

private:
    // Null when there is no current level.
    QualitySetting* CurrentOrNull();
    template <class T> void StoreAndReapplyLevel(T QualitySetting::*field, T value);
    template <class T> void StoreAndReapplyScreen(T QualitySetting::*field, T value);

    QualitySettingList m_QualitySettings;
    // Every level's maximumLODLevel is raised to this while playing.
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
};

// The manager of slot 11; callers assume it is present.
QualitySettings& GetQualitySettings();
// The same, or null when the slot is empty.
QualitySettings* GetQualitySettingsOrNull();

template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    const int kFlags = 0x800;
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kFlags);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kFlags);
    transfer.Transfer(shadows, "shadows", kFlags);
    transfer.Transfer(shadowResolution, "shadowResolution", kFlags);
    transfer.Transfer(shadowProjection, "shadowProjection", kFlags);
    transfer.Transfer(shadowCascades, "shadowCascades", kFlags);
    transfer.Transfer(shadowDistance, "shadowDistance", kFlags);
    transfer.Transfer(blendWeights, "blendWeights", kFlags);
    transfer.Transfer(textureQuality, "textureQuality", kFlags);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kFlags);
    transfer.Transfer(antiAliasing, "antiAliasing", kFlags);
    transfer.Transfer(softParticles, "softParticles", kFlags);
    transfer.Transfer(softVegetation, "softVegetation", kFlags | 0x1);
    transfer.Align();
    // Before the two flags in memory, after them in the record.
    transfer.Transfer(vSyncCount, "vSyncCount", kFlags);
    transfer.Transfer(lodBias, "lodBias", kFlags);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kFlags);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kFlags);
    transfer.Align();
}
