/*
 * Holds the list of quality levels and the current index, and turns changes into calls on a
 * replaceable services object. Loading picks the index from the preferences and SelectLevel writes
 * it back; both then go through ApplyCurrentLevel. The plain setters only edit the current level,
 * while the two StoreAndReapply helpers store, run CheckConsistency and then push, so the services
 * receive checked values. The current level is found by index on each use, and an empty list or an
 * index outside it means there is no level.
 */
#include "Runtime/player/QualitySettings.h"

#include <algorithm>

#include "Runtime/player/PlayerPrefs.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const char kQualityPreferenceKey[] = "VeltoGraphicsQuality";

// The base class does nothing in each operation, so s_Services can start here and never be null;
// callers need no check.
IQualitySettingsServices s_BuiltinServices;
IQualitySettingsServices* s_Services = &s_BuiltinServices;

// A NaN fails both comparisons and would come back unchanged, so the float fields use AtLeastZero
// or a negated test instead.
template <class T> T Clamped(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

// 1..4 with 3 stored as 2: the supported cascade and bone-weight counts.
int32_t ClampToOneTwoOrFour(int32_t value)
{
    value = Clamped(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to a supported count: 1 and negatives give 0, 3 gives 2, 6 gives 4 and 16 gives 8.
int32_t ClampAntiAliasing(int32_t samples)
{
    if (samples < 2)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}

// NaN counts as below the bound.
float AtLeastZero(float value)
{
    return value >= 0.0f ? value : 0.0f;
}

// The rows of kDefaultLevels fill these members by position, so swapping two integers here still
// compiles but gives each the other's values.
struct DefaultLevel
{
    const char* name;
    int32_t pixelLightCount, shadows, shadowResolution, shadowProjection, shadowCascades;
    float shadowDistance;
    int32_t blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation;
    float lodBias;
    int32_t maximumLODLevel, particleRaycastBudget;
};

// The row number is the level index: kGoodLevel (3) has to stay on "Good", and a missing row would
// leave a null name.
const DefaultLevel kDefaultLevels[QualitySettings::kDefaultLevelCount] = {
    {"Fastest", 0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 0, 4},
    {"Fast", 0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 0, 16},
    {"Simple", 1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 0, 64},
    {"Good", 2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 0, 256},
    {"Beautiful", 3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 0, 1024},
    {"Fantastic", 4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 0, 4096},
};

// The index is not checked. A setting that is not copied here keeps QualitySetting's own initial
// value in all default levels.
QualitySetting MakeDefaultLevel(int index)
{
    const DefaultLevel& d = kDefaultLevels[index];
    QualitySetting level;
    level.name = d.name;
    level.pixelLightCount = d.pixelLightCount;
    level.shadows = d.shadows;
    level.shadowResolution = d.shadowResolution;
    level.shadowProjection = d.shadowProjection;
    level.shadowCascades = d.shadowCascades;
    level.shadowDistance = d.shadowDistance;
    level.blendWeights = d.blendWeights;
    level.textureQuality = d.textureQuality;
    level.anisotropicTextures = d.anisotropicTextures;
    level.antiAliasing = d.antiAliasing;
    level.vSyncCount = d.vSyncCount;
    level.softParticles = d.softParticles;
    level.softVegetation = d.softVegetation;
    level.lodBias = d.lodBias;
    level.maximumLODLevel = d.maximumLODLevel;
    level.particleRaycastBudget = d.particleRaycastBudget;
    return level;
}
} // namespace

IQualitySettingsServices::~IQualitySettingsServices() {}

IQualitySettingsServices& GetQualitySettingsServices()
{
    return *s_Services;
}

// Only the pointer is kept, so the object must outlive its installation. Nothing is pushed to it
// until the next apply.
void SetQualitySettingsServices(IQualitySettingsServices* services)
{
    s_Services = services != nullptr ? services : &s_BuiltinServices;
}

void QualitySetting::Clamp()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = Clamped(shadows, 0, 2);
    shadowResolution = Clamped(shadowResolution, 0, 3);
    shadowProjection = Clamped(shadowProjection, 0, 1);
    shadowCascades = ClampToOneTwoOrFour(shadowCascades);
    shadowDistance = AtLeastZero(shadowDistance);
    blendWeights = ClampToOneTwoOrFour(blendWeights);
    textureQuality = Clamped(textureQuality, 0, 10);
    anisotropicTextures = Clamped(anisotropicTextures, 0, 3);
    antiAliasing = ClampAntiAliasing(antiAliasing);
    vSyncCount = Clamped(vSyncCount, 0, 2);
    // The negated test also catches NaN, which a plain "lodBias < 0" would let through.
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = Clamped(maximumLODLevel, 0, 7);
}

// The index is 3 while the list is still empty, so CurrentOrNull gives null until levels exist.
QualitySettings::QualitySettings(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(kGoodLevel)
{
}

QualitySettings::~QualitySettings() {}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // The index is transferred before the list it points into, so its range can only be checked
    // afterwards, in CheckConsistency.
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", 0x800);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", 0x800);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings.clear();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(MakeDefaultLevel(i));
    m_CurrentQuality = kGoodLevel;
}

// The list is filled before the index is clamped, as an empty one would give an upper bound of -1.
// A new object with index 3 and no levels ends with "Good" alone and index 0.
void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevel(kGoodLevel));
    for (QualitySetting& level : m_QualitySettings)
        level.Clamp();
    m_CurrentQuality = Clamped(m_CurrentQuality, 0, GetLevelCount() - 1);
}

void QualitySettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Woken without a check (created and never reset): the current level must exist.
    if (m_QualitySettings.empty())
        CheckConsistency();
    // Without a remembered choice, the index that came with the loaded data stands.
    const int remembered = PlayerPrefs::GetInt(kQualityPreferenceKey, m_CurrentQuality);
    // The preference may not fit this list: a remembered 5 with three levels becomes 2. The
    // preference itself is not rewritten.
    m_CurrentQuality = remembered < 0 ? 0 : std::min(remembered, GetLevelCount() - 1);
    ApplyCurrentLevel(-1, false);
}

void QualitySettings::SelectLevel(int index, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        CheckConsistency();
    const int selected = index < 0 ? 0 : std::min(index, GetLevelCount() - 1);
    // Read before the index is overwritten, so ApplyCurrentLevel can compare the old level's
    // screen values with the new one's.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = selected;
    // The clamped index is saved, not the requested one: with six levels, 9 is remembered as 5.
    PlayerPrefs::SetInt(kQualityPreferenceKey, selected);
    ApplyCurrentLevel(previous, applyExpensiveChanges);
}

void QualitySettings::ApplyCurrentLevel(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting* level = CurrentOrNull();
    if (level == nullptr)
        return;
    IQualitySettingsServices& services = GetQualitySettingsServices();
    services.SetAnisotropicFiltering(level->anisotropicTextures);
    services.SetMasterTextureLimit(level->textureQuality, true);
    services.SetLODBias(level->lodBias);
    // Raised in a local copy so the level keeps its own value: a level with 0 and a stripped
    // maximum of 2 sends 2 while playing and 0 otherwise.
    int maximumLOD = level->maximumLODLevel;
    if (IsApplicationPlaying())
        maximumLOD = std::max(maximumLOD, int(m_StrippedMaximumLODLevel));
    services.SetMaximumLODLevel(maximumLOD);

    if (!applyExpensiveChanges)
        return;
    // Without a previous level to compare with, the screen may hold anything: re-apply it.
    const bool hasPrevious = previousIndex >= 0 && previousIndex < GetLevelCount();
    // hasPrevious is tested first because it guards the indexing. "Good" to "Beautiful" changes
    // multisampling from 0 to 2 and requests the screen again; "Beautiful" to "Fantastic" keeps 2
    // and 1 and does not.
    if (!hasPrevious || m_QualitySettings[size_t(previousIndex)].antiAliasing != level->antiAliasing ||
        m_QualitySettings[size_t(previousIndex)].vSyncCount != level->vSyncCount)
        ReapplyScreenSettings();
}

void QualitySettings::ReapplyScreenSettings()
{
    GetQualitySettingsServices().RequestCurrentResolution();
}

// The pointer leads into the vector, so Reset or anything else that refills the list invalidates
// it.
QualitySetting* QualitySettings::CurrentOrNull()
{
    if (m_CurrentQuality < 0 || m_CurrentQuality >= GetLevelCount())
        return nullptr;
    return &m_QualitySettings[size_t(m_CurrentQuality)];
}

const QualitySetting& QualitySettings::GetCurrent() const
{
    // Static, so the returned reference stays valid when there is no level.
    static const QualitySetting s_NoLevel;
    if (m_CurrentQuality < 0 || m_CurrentQuality >= GetLevelCount())
        return s_NoLevel;
    return m_QualitySettings[size_t(m_CurrentQuality)];
}

std::vector<core::string> QualitySettings::GetLevelNames() const
{
    std::vector<core::string> names;
    names.reserve(m_QualitySettings.size());
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

void QualitySettings::SetPixelLightCount(int count)
{
    if (QualitySetting* level = CurrentOrNull())
        level->pixelLightCount = count;
}

void QualitySettings::SetShadowProjection(int projection)
{
    if (QualitySetting* level = CurrentOrNull())
        level->shadowProjection = Clamped(projection, 0, 1);
}

void QualitySettings::SetShadowCascades(int cascades)
{
    if (QualitySetting* level = CurrentOrNull())
        level->shadowCascades = ClampToOneTwoOrFour(cascades);
}

void QualitySettings::SetShadowDistance(float distance)
{
    if (QualitySetting* level = CurrentOrNull())
        level->shadowDistance = AtLeastZero(distance);
}

void QualitySettings::SetSoftVegetation(bool enabled)
{
    if (QualitySetting* level = CurrentOrNull())
        level->softVegetation = enabled;
}

// The comparison uses the value as given, before clamping: a texture limit of 12 is stored as 10,
// and asking for 12 again counts as a change and re-applies.
template <class T> void QualitySettings::StoreAndReapplyLevel(T QualitySetting::*field, T value)
{
    QualitySetting* level = CurrentOrNull();
    if (level == nullptr || level->*field == value)
        return;
    level->*field = value;
    // Must come before the push so that the services get the clamped value; a NaN bias, for
    // example, arrives as 0.
    CheckConsistency();
    // The whole level is pushed, so even a new bias sends the texture limit with its reload
    // argument. Passing false leaves the screen alone.
    ApplyCurrentLevel(-1, false);
}

// Works like StoreAndReapplyLevel but only asks for the screen. Setting 3 samples stores 2 first,
// so the request is made with a supported count in place.
template <class T> void QualitySettings::StoreAndReapplyScreen(T QualitySetting::*field, T value)
{
    QualitySetting* level = CurrentOrNull();
    if (level == nullptr || level->*field == value)
        return;
    level->*field = value;
    CheckConsistency();
    ReapplyScreenSettings();
}

void QualitySettings::SetMasterTextureLimit(int limit)
{
    StoreAndReapplyLevel(&QualitySetting::textureQuality, int32_t(limit));
}

void QualitySettings::SetAnisotropicFiltering(int mode)
{
    StoreAndReapplyLevel(&QualitySetting::anisotropicTextures, int32_t(mode));
}

void QualitySettings::SetLodBias(float bias)
{
    StoreAndReapplyLevel(&QualitySetting::lodBias, bias);
}

void QualitySettings::SetMaximumLODLevel(int level)
{
    StoreAndReapplyLevel(&QualitySetting::maximumLODLevel, int32_t(level));
}

// No service call carries the budget; readers take it from the current level.
void QualitySettings::SetParticleRaycastBudget(int budget)
{
    StoreAndReapplyLevel(&QualitySetting::particleRaycastBudget, int32_t(budget));
}

void QualitySettings::SetBlendWeights(int weights)
{
    StoreAndReapplyLevel(&QualitySetting::blendWeights, int32_t(weights));
}

void QualitySettings::SetVSyncCount(int count)
{
    StoreAndReapplyScreen(&QualitySetting::vSyncCount, int32_t(count));
}

void QualitySettings::SetAntiAliasing(int samples)
{
    StoreAndReapplyScreen(&QualitySetting::antiAliasing, int32_t(samples));
}

QualitySettings& GetQualitySettings()
{
    // The cast is not checked at run time, so the slot must already hold a QualitySettings.
    return static_cast<QualitySettings&>(GetGameManagerByIndex(kQualitySettingsSlot));
}

QualitySettings* GetQualitySettingsOrNull()
{
    return DynamicObjectCast<QualitySettings>(GetGameManagerIfExists(kQualitySettingsSlot));
}
