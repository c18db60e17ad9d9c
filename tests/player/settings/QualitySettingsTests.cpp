/*
 * Exercises the quality settings manager by feeding it hand-built binary records or its default
 * levels and checking what it stores, writes back and pushes out. A fake services object,
 * installed for the length of a test, records the pushes, while a PlayerPrefs key carries the
 * remembered level index between manager instances. A typical test makes a manager, loads a record
 * or calls Reset, replaces the recorder with an empty one and then makes the call under test, so
 * that the lists hold only that call's effects. The preference has to be set or deleted before a
 * load, because loading reads it and lets it override the index in the record.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Runtime/player/PlayerPrefs.h"
#include "Runtime/player/QualitySettings.h"
#include "tests/core/log/LogCapture.h"
#include "tests/player/settings/SettingsTestSupport.h"

namespace
{
// The key under which SelectLevel saves the index and from which a load takes it back. It has to
// match the manager's own key, or the preference checks would look at an unrelated entry.
const char kPreference[] = "VeltoGraphicsQuality";

// Records what the current level pushes out.
struct RecordingServices : IQualitySettingsServices
{
    // The lists keep call order, so back() is the latest push and size() tells how often the level
    // was applied. An empty list means the setter under test stayed local to the level.
    std::vector<int> anisotropicModes;
    std::vector<int> textureLimits;
    // Filled in the same call as textureLimits, so equal indices belong to the same push.
    std::vector<bool> textureReloads;
    std::vector<float> lodBiases;
    std::vector<int> maximumLODLevels;
    int resolutionRequests = 0;

    void SetAnisotropicFiltering(int mode) override { anisotropicModes.push_back(mode); }
    void SetMasterTextureLimit(int limit, bool reload) override
    {
        textureLimits.push_back(limit);
        textureReloads.push_back(reload);
    }
    void SetLODBias(float bias) override { lodBiases.push_back(bias); }
    void SetMaximumLODLevel(int level) override { maximumLODLevels.push_back(level); }
    void RequestCurrentResolution() override { ++resolutionRequests; }
};

// One level as the record stores it, from a level in memory.
void AppendLevel(RecordBytes& record, const QualitySetting& level)
{
    // The string is written as a length, its bytes and zero padding to a multiple of 4: "Simple"
    // takes 4 + 6 + 2 = 12 bytes. The ints that follow therefore start aligned.
    record.String(level.name.c_str());
    record.Int(level.pixelLightCount)
        .Int(level.shadows)
        .Int(level.shadowResolution)
        .Int(level.shadowProjection);
    record.Int(level.shadowCascades)
        .Float(level.shadowDistance)
        .Int(level.blendWeights)
        .Int(level.textureQuality);
    record.Int(level.anisotropicTextures).Int(level.antiAliasing);
    // The two bools take one byte each, so Pad adds two zero bytes before vSyncCount. The
    // alignment flag on softVegetation in the type tree stands for the same gap.
    record.Bool(level.softParticles).Bool(level.softVegetation).Pad();
    record.Int(level.vSyncCount)
        .Float(level.lodBias)
        .Int(level.maximumLODLevel)
        .Int(level.particleRaycastBudget);
}

// Builds a whole manager record: current index, level count, the levels, then the stripped
// maximum. Neither the index nor the level values are checked here, which lets tests store an
// index of 7 with no levels, or -4.
DynamicArray<uint8_t> Record(int current, const std::vector<QualitySetting>& levels, int strippedMaximumLOD)
{
    RecordBytes record;
    record.Int(current).Int(int32_t(levels.size()));
    for (const QualitySetting& level : levels)
        AppendLevel(record, level);
    record.Int(strippedMaximumLOD);
    return record.Array();
}

// Isolates each test from the process-wide state the manager touches: the services pointer, the
// saved preference and the manager slot.
class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        // A value left in the preferences would win over the index in a loaded record, so each
        // test starts without one.
        PlayerPrefs::DeleteKey(kPreference);
        // The pointer refers to a member of this fixture. Tests clear the recorder by assigning to
        // that member, which keeps its address and so needs no new registration.
        SetQualitySettingsServices(&m_Services);
    }
    void TearDown() override
    {
        // The recorder dies with the fixture, so the global pointer is cleared first. Managers are
        // deleted later, when m_Cleanup is destroyed, and by then no services are installed.
        SetQualitySettingsServices(nullptr);
        PlayerPrefs::DeleteKey(kPreference);
    }

    // Runs only the constructor, so the manager has no levels until Reset or a load. Keep notes
    // the instance ID for deletion and hands the same pointer back, null included.
    QualitySettings* NewSettings() { return m_Cleanup.Keep(ConstructManager<QualitySettings>()); }
    // With the six default levels, applied at "Good".
    QualitySettings* NewDefaultSettings()
    {
        QualitySettings* settings = NewSettings();
        if (settings != nullptr)
            settings->Reset();
        return settings;
    }
    // Returns copies, so tests can build records from the default levels and compare against them
    // while other managers are made and changed.
    std::vector<QualitySetting> DefaultLevels()
    {
        QualitySettings* settings = NewDefaultSettings();
        return std::vector<QualitySetting>(settings->GetLevels().begin(), settings->GetLevels().end());
    }

    RecordingServices m_Services;
    // Its destructor empties the slot before deleting the managers, so the slot is not left
    // pointing at a deleted one.
    ManagerCleanup m_Cleanup{kQualitySettingsSlot};
};

TEST_F(QualitySettingsTest, ResetMakesTheSixDefaultLevels)
{
    QualitySettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(0, settings->GetLevelCount());
    EXPECT_EQ(0, settings->GetStrippedMaximumLODLevel());
    settings->Reset();
    EXPECT_EQ(3, settings->GetCurrentIndex());
    EXPECT_EQ((std::vector<core::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}),
              settings->GetLevelNames());

    // One row per field, one column per level.
    const struct
    {
        // Ints and bools are widened to float so that one table can hold all the fields. The
        // numbers are small enough to convert exactly, which is why plain equality works.
        const char* field;
        float values[6];
        // The lambdas capture nothing, so they convert to this plain function pointer.
        float (*get)(const QualitySetting&);
    } rows[] = {
        {"pixelLightCount",
         {0, 0, 1, 2, 3, 4},
         [](const QualitySetting& l) { return float(l.pixelLightCount); }},
        {"shadows", {0, 0, 1, 2, 2, 2}, [](const QualitySetting& l) { return float(l.shadows); }},
        {"shadowResolution",
         {0, 0, 0, 1, 2, 2},
         [](const QualitySetting& l) { return float(l.shadowResolution); }},
        {"shadowProjection",
         {1, 1, 1, 1, 1, 1},
         [](const QualitySetting& l) { return float(l.shadowProjection); }},
        {"shadowCascades",
         {1, 1, 1, 2, 2, 4},
         [](const QualitySetting& l) { return float(l.shadowCascades); }},
        {"shadowDistance",
         {15, 20, 20, 40, 70, 150},
         [](const QualitySetting& l) { return l.shadowDistance; }},
        {"blendWeights", {1, 2, 2, 2, 4, 4}, [](const QualitySetting& l) { return float(l.blendWeights); }},
        {"textureQuality",
         {1, 0, 0, 0, 0, 0},
         [](const QualitySetting& l) { return float(l.textureQuality); }},
        {"anisotropicTextures",
         {0, 0, 1, 1, 2, 2},
         [](const QualitySetting& l) { return float(l.anisotropicTextures); }},
        {"antiAliasing", {0, 0, 0, 0, 2, 2}, [](const QualitySetting& l) { return float(l.antiAliasing); }},
        {"vSyncCount", {0, 0, 0, 1, 1, 1}, [](const QualitySetting& l) { return float(l.vSyncCount); }},
        {"softParticles", {0, 0, 0, 0, 1, 1}, [](const QualitySetting& l) { return float(l.softParticles); }},
        {"softVegetation",
         {0, 0, 0, 1, 1, 1},
         [](const QualitySetting& l) { return float(l.softVegetation); }},
        {"lodBias", {0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f}, [](const QualitySetting& l) { return l.lodBias; }},
        {"maximumLODLevel",
         {0, 0, 0, 0, 0, 0},
         [](const QualitySetting& l) { return float(l.maximumLODLevel); }},
        {"particleRaycastBudget",
         {4, 16, 64, 256, 1024, 4096},
         [](const QualitySetting& l) { return float(l.particleRaycastBudget); }},
    };
    // Default-constructed, and compared below with column 0 of each row. Its name is not part of
    // the table and is not compared.
    const QualitySetting fresh;
    for (const auto& row : rows)
    {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(row.values[i], row.get(settings->GetLevels()[size_t(i)]))
                << row.field << " level " << i;
        // A new level has the "Fastest" values.
        EXPECT_EQ(row.values[0], row.get(fresh)) << row.field;
    }
}

TEST_F(QualitySettingsTest, RecordRoundTripsWithItsLayoutAndTypeTree)
{
    QualitySettings* written = NewDefaultSettings();
    ASSERT_NE(nullptr, written);
    const std::vector<QualitySetting> levels(written->GetLevels().begin(), written->GetLevels().end());
    // Built from the levels in memory, so this checks the byte layout and field order rather than
    // the default values, which the Reset test covers.
    const DynamicArray<uint8_t> expected = Record(3, levels, 0);
    EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.end()), BytesOfObject(*written));

    QualitySettings* read = NewSettings();
    ASSERT_NE(nullptr, read);
    // Index 4 and stripped maximum 2 differ from the defaults of 3 and 0, so a field skipped by
    // the read would show up. No preference exists here, so the stored index survives the load.
    const DynamicArray<uint8_t> stored = Record(4, levels, 2);
    LoadRecord(*read, stored);
    EXPECT_EQ(4, read->GetCurrentIndex());
    EXPECT_EQ(2, read->GetStrippedMaximumLODLevel());
    // Writing again after the load gives the same bytes, so the consistency check leaves valid
    // levels untouched.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), BytesOfObject(*read));

    TypeTree tree;
    GenerateTypeTree(*read, tree);
    EXPECT_EQ("QualitySettings", tree.m_Type);
    EXPECT_EQ(5, tree.m_Version);
    EXPECT_EQ((std::vector<std::string>{"m_CurrentQuality:int", "m_QualitySettings:vector",
                                        "m_StrippedMaximumLODLevel:int"}),
              ChildSummary(tree));
    // DeclaredMetaFlags masks out the alignment bits, which the transfer adds by itself, and
    // leaves the flags the routine passed.
    EXPECT_EQ(0x800, DeclaredMetaFlags(*FindChild(tree, "m_CurrentQuality")));
    EXPECT_EQ(0x800, DeclaredMetaFlags(*FindChild(tree, "m_QualitySettings")));
    EXPECT_EQ(0, DeclaredMetaFlags(*FindChild(tree, "m_StrippedMaximumLODLevel")));

    // The vector node's first child is its array node, and the last child of that describes one
    // element.
    const TypeTreeNode& array = FindChild(tree, "m_QualitySettings")->m_Children.front();
    const TypeTreeNode& level = array.m_Children.back();
    EXPECT_EQ("QualitySetting", level.m_Type);
    EXPECT_EQ(2, level.m_Version);
    EXPECT_EQ((std::vector<std::string>{"name:string", "pixelLightCount:int", "shadows:int",
                                        "shadowResolution:int", "shadowProjection:int", "shadowCascades:int",
                                        "shadowDistance:float", "blendWeights:int", "textureQuality:int",
                                        "anisotropicTextures:int", "antiAliasing:int", "softParticles:bool",
                                        "softVegetation:bool", "vSyncCount:int", "lodBias:float",
                                        "maximumLODLevel:int", "particleRaycastBudget:int"}),
              ChildSummary(level));
    // softVegetation carries one extra bit, 0x801 against 0x800 for the other fields.
    for (const TypeTreeNode& field : level.m_Children)
        EXPECT_EQ(field.m_Name == "softVegetation" ? 0x801 : 0x800, DeclaredMetaFlags(field)) << field.m_Name;
    // Alignment has to be read from the raw flag, since DeclaredMetaFlags would have removed it.
    EXPECT_NE(0, FindChild(level, "softVegetation")->m_MetaFlag & kAlignBytesFlag);
}

TEST_F(QualitySettingsTest, LoadRestoresTheRememberedLevelWithinTheList)
{
    const std::vector<QualitySetting> levels = DefaultLevels();
    const struct
    {
        // Separates a missing preference from one that holds 0. Without a preference the stored
        // index 2 stays; with a saved 0 the stored 5 gives way to 0. Saved values outside the six
        // levels are clamped, 9 to 5 and -1 to 0.
        bool hasPreference;
        int preference;
        int stored;
        int expected;
    } cases[] = {{true, 9, 3, 5}, {true, -1, 3, 0}, {false, 0, 2, 2}, {true, 4, 1, 4}, {true, 0, 5, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preference);
        // The third case expects no preference, but the two before it saved one.
        PlayerPrefs::DeleteKey(kPreference);
        if (c.hasPreference)
            PlayerPrefs::SetInt(kPreference, c.preference);
        QualitySettings* settings = NewSettings();
        ASSERT_NE(nullptr, settings);
        // Cleared just before the load, so the count of one below proves that loading applies the
        // level exactly once.
        m_Services = RecordingServices();
        LoadRecord(*settings, Record(c.stored, levels, 0));
        EXPECT_EQ(c.expected, settings->GetCurrentIndex());
        // The level was applied, without touching the screen.
        ASSERT_EQ(1u, m_Services.textureLimits.size());
        EXPECT_EQ(levels[size_t(c.expected)].textureQuality, m_Services.textureLimits[0]);
        EXPECT_TRUE(m_Services.textureReloads[0]);
        EXPECT_EQ(std::vector<float>{levels[size_t(c.expected)].lodBias}, m_Services.lodBiases);
        EXPECT_EQ(0, m_Services.resolutionRequests);
    }
}

TEST_F(QualitySettingsTest, EmptyOrOutOfRangeRecordsAreRepairedSilently)
{
    QualitySettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    LogCapture log;
    // With no levels in the record, the check adds a single "Good" level and the index 7 is
    // clamped to 0, the only valid one.
    LoadRecord(*settings, Record(7, {}, 0));
    ASSERT_EQ(1, settings->GetLevelCount());
    EXPECT_EQ("Good", settings->GetCurrent().name);
    EXPECT_EQ(40.0f, settings->GetShadowDistance());
    EXPECT_EQ(0, settings->GetCurrentIndex());

    // Nearly each field is put outside its range, above or below, to show which way it is pulled
    // back. Cascades and blend weights of 3 fall to 2, the next lower allowed value, rather than
    // rising to 4.
    QualitySetting bad;
    bad.name = "Bad";
    bad.pixelLightCount = -2;
    bad.shadows = 9;
    bad.shadowResolution = -1;
    bad.shadowProjection = 4;
    bad.shadowCascades = 3;
    bad.shadowDistance = -5.0f;
    bad.blendWeights = 3;
    bad.textureQuality = 11;
    bad.anisotropicTextures = 7;
    bad.antiAliasing = 3;
    bad.vSyncCount = 5;
    bad.lodBias = -1.0f;
    bad.maximumLODLevel = 9;
    bad.particleRaycastBudget = -7;
    QualitySettings* repaired = NewSettings();
    ASSERT_NE(nullptr, repaired);
    LoadRecord(*repaired, Record(-4, {bad}, 0));
    const QualitySetting& level = repaired->GetCurrent();
    EXPECT_EQ(0, repaired->GetCurrentIndex());
    EXPECT_EQ(0, level.pixelLightCount);
    EXPECT_EQ(2, level.shadows);
    EXPECT_EQ(0, level.shadowResolution);
    EXPECT_EQ(1, level.shadowProjection);
    EXPECT_EQ(2, level.shadowCascades);
    EXPECT_EQ(0.0f, level.shadowDistance);
    EXPECT_EQ(2, level.blendWeights);
    EXPECT_EQ(10, level.textureQuality);
    EXPECT_EQ(3, level.anisotropicTextures);
    EXPECT_EQ(2, level.antiAliasing);
    EXPECT_EQ(2, level.vSyncCount);
    EXPECT_EQ(0.0f, level.lodBias);
    EXPECT_EQ(7, level.maximumLODLevel);
    // The raycast budget has no lower limit and keeps its negative value.
    EXPECT_EQ(-7, level.particleRaycastBudget);
    // The capture began before the first load, so this covers both repairs.
    EXPECT_TRUE(log.Lines().empty()) << log.Text();

    const struct
    {
        // Values go down to the nearest of 0, 2, 4 and 8: 7 becomes 4, 64 becomes 8, and both -1
        // and 1 become 0.
        int stored, checked;
    } antiAliasing[] = {{-1, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {7, 4}, {8, 8}, {64, 8}};
    for (const auto& c : antiAliasing)
    {
        QualitySetting one;
        one.antiAliasing = c.stored;
        one.Clamp();
        EXPECT_EQ(c.checked, one.antiAliasing) << c.stored;
    }
    // NaN fails every ordered comparison, so a range check written the usual way can let it
    // through. Clamp has to turn it into 0.
    QualitySetting notANumber;
    notANumber.lodBias = std::numeric_limits<float>::quiet_NaN();
    notANumber.shadowDistance = std::numeric_limits<float>::quiet_NaN();
    notANumber.Clamp();
    EXPECT_EQ(0.0f, notANumber.lodBias);
    EXPECT_EQ(0.0f, notANumber.shadowDistance);
}

TEST_F(QualitySettingsTest, SelectingALevelClampsRemembersAndApplies)
{
    QualitySettings* settings = NewDefaultSettings();
    ASSERT_NE(nullptr, settings);
    settings->SelectLevel(5, false);
    EXPECT_EQ(5, settings->GetCurrentIndex());
    // The fallback -9 is no valid index, so a missing preference cannot pass for a saved one.
    EXPECT_EQ(5, PlayerPrefs::GetInt(kPreference, -9));

    // One past the last level keeps the last, writes it again and re-applies it.
    m_Services = RecordingServices();
    // Removed so that finding 5 again proves a new write, even though the index did not change.
    PlayerPrefs::DeleteKey(kPreference);
    settings->SelectLevel(settings->GetCurrentIndex() + 1, false);
    EXPECT_EQ(5, settings->GetCurrentIndex());
    EXPECT_EQ(5, PlayerPrefs::GetInt(kPreference, -9));
    EXPECT_EQ(std::vector<int>{2}, m_Services.anisotropicModes);
    EXPECT_EQ(std::vector<int>{0}, m_Services.textureLimits);

    // Clamped to 0, "Fastest", whose texture quality of 1 is the newest recorded limit.
    settings->SelectLevel(-3, false);
    EXPECT_EQ(0, settings->GetCurrentIndex());
    EXPECT_EQ(0, PlayerPrefs::GetInt(kPreference, -9));
    EXPECT_EQ(1, m_Services.textureLimits.back());
    EXPECT_EQ(0, m_Services.resolutionRequests);
}

TEST_F(QualitySettingsTest, ExpensiveChangesReapplyTheScreenOnlyWhenItsValuesDiffer)
{
    QualitySettings* settings = NewDefaultSettings();
    ASSERT_NE(nullptr, settings);
    const struct
    {
        // A request needs both the expensive flag and a difference in antiAliasing or vSyncCount.
        // Levels 4 and 5 share 2 and 1, so moving between them asks for nothing.
        int from, to;
        bool expensive;
        int requests;
    } cases[] = {
        {3, 4, true, 1},  // antiAliasing 0 -> 2
        {3, 4, false, 0}, // not asked for
        {0, 1, true, 0},  // same multisample and vertical sync
        {2, 3, true, 1},  // vSyncCount 0 -> 1
        {4, 5, true, 0},
    };
    for (const auto& c : cases)
    {
        // The starting level is selected without the expensive flag, and its pushes are then
        // discarded, so only the second switch is counted.
        settings->SelectLevel(c.from, false);
        m_Services = RecordingServices();
        settings->SelectLevel(c.to, c.expensive);
        EXPECT_EQ(c.requests, m_Services.resolutionRequests) << c.from << " -> " << c.to;
    }
}

TEST_F(QualitySettingsTest, StrippedMaximumLevelRaisesTheLevelOfDetailLimitWhilePlaying)
{
    std::vector<QualitySetting> levels(2);
    levels[0].maximumLODLevel = 0;
    levels[1].maximumLODLevel = 5;
    QualitySettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    // The limit pushed out is the larger of the stripped maximum and the level's own value: 2
    // against 0 gives 2 here, and 2 against 5 gives 5 after the switch.
    LoadRecord(*settings, Record(0, levels, 2));
    ASSERT_TRUE(IsApplicationPlaying());
    EXPECT_EQ(std::vector<int>{2}, m_Services.maximumLODLevels);
    settings->SelectLevel(1, false);
    EXPECT_EQ(5, m_Services.maximumLODLevels.back());
}

TEST_F(QualitySettingsTest, SettersClampStoreAndApplyAsEachPropertyDoes)
{
    QualitySettings* settings = NewDefaultSettings();
    ASSERT_NE(nullptr, settings);
    // A reference into the level list, so it shows what each setter stores. It relies on the list
    // not being rebuilt, and the setters below change values in place.
    const QualitySetting& good = settings->GetCurrent();

    const struct
    {
        // Cascades are brought to 1, 2 or 4: 3 falls to 2, values below 1 rise to 1, and 9 stops
        // at 4.
        int value, stored;
    } cascades[] = {{3, 2}, {0, 1}, {-2, 1}, {9, 4}, {4, 4}, {1, 1}};
    for (const auto& c : cascades)
    {
        settings->SetShadowCascades(c.value);
        EXPECT_EQ(c.stored, good.shadowCascades) << c.value;
    }
    settings->SetShadowProjection(-1);
    EXPECT_EQ(0, good.shadowProjection);
    settings->SetShadowProjection(5);
    EXPECT_EQ(1, good.shadowProjection);
    settings->SetShadowDistance(-3.0f);
    EXPECT_EQ(0.0f, good.shadowDistance);
    // Stored as given, unlike on load, where the check raised -2 to 0.
    settings->SetPixelLightCount(-4);
    EXPECT_EQ(-4, good.pixelLightCount);
    settings->SetSoftVegetation(false);
    EXPECT_FALSE(good.softVegetation);
    // The setters so far change the level only. The empty list also shows that Reset pushed no
    // texture limit.
    EXPECT_TRUE(m_Services.textureLimits.empty());
    EXPECT_EQ(0, m_Services.resolutionRequests);

    // Anti-aliasing: the same value does nothing; 3 is stored, checked to 2, then the screen.
    settings->SetAntiAliasing(0);
    EXPECT_EQ(0, m_Services.resolutionRequests);
    settings->SetAntiAliasing(3);
    EXPECT_EQ(2, good.antiAliasing);
    EXPECT_EQ(1, m_Services.resolutionRequests);
    // "Good" already has a vertical sync count of 1, so no request is added.
    settings->SetVSyncCount(1);
    EXPECT_EQ(1, m_Services.resolutionRequests);
    settings->SetVSyncCount(7);
    EXPECT_EQ(2, good.vSyncCount);
    EXPECT_EQ(2, m_Services.resolutionRequests);
    // Anti-aliasing and vertical sync go through the screen request alone and do not re-apply the
    // level.
    EXPECT_TRUE(m_Services.textureLimits.empty());

    // The level setters re-apply the level, and only for a new value.
    settings->SetMasterTextureLimit(0);
    EXPECT_TRUE(m_Services.textureLimits.empty());
    // Clamped to 10 before it is pushed, so the services see the stored value and not the 12
    // passed in.
    settings->SetMasterTextureLimit(12);
    EXPECT_EQ(std::vector<int>{10}, m_Services.textureLimits);
    settings->SetAnisotropicFiltering(2);
    EXPECT_EQ(2, m_Services.anisotropicModes.back());
    settings->SetLodBias(-1.0f);
    EXPECT_EQ(0.0f, good.lodBias);
    EXPECT_EQ(0.0f, m_Services.lodBiases.back());
    settings->SetMaximumLODLevel(3);
    EXPECT_EQ(3, m_Services.maximumLODLevels.back());
    settings->SetBlendWeights(3);
    EXPECT_EQ(2, good.blendWeights);
    settings->SetBlendWeights(4);
    EXPECT_EQ(4, good.blendWeights);
    // Counts applications so far through the texture limit, which is pushed each time the level is
    // applied. The unchanged budget must leave it alone, and the new budget must add exactly one.
    const size_t applied = m_Services.textureLimits.size();
    settings->SetParticleRaycastBudget(good.particleRaycastBudget);
    EXPECT_EQ(applied, m_Services.textureLimits.size());
    settings->SetParticleRaycastBudget(9);
    EXPECT_EQ(9, good.particleRaycastBudget);
    EXPECT_EQ(applied + 1, m_Services.textureLimits.size());
    // Still the two requests from anti-aliasing and vertical sync, so none of the level setters
    // touched the screen.
    EXPECT_EQ(2, m_Services.resolutionRequests);
}

TEST_F(QualitySettingsTest, ManagersCreatedFromCodeHaveTheirDefaults)
{
    // Unlike ConstructManager, this path delivers the six default levels without a call to Reset
    // here.
    QualitySettings* settings = m_Cleanup.Keep(
        DynamicObjectCast<QualitySettings>(CreateGameManagerFromCode(kClassIDQualitySettings)));
    ASSERT_NE(nullptr, settings);
    EXPECT_STREQ("QualitySettings", settings->GetName());
    EXPECT_EQ(6, settings->GetLevelCount());
    EXPECT_EQ(3, settings->GetCurrentIndex());
    // The accessors find the manager through this slot, so it has to be filled before they are
    // called.
    SetGameManagerByIndex(kQualitySettingsSlot, settings);
    EXPECT_EQ(settings, &GetQualitySettings());
    EXPECT_EQ(settings, GetQualitySettingsOrNull());

    // Woken or switched before any level exists: one "Good" level, never a missing one.
    QualitySettings* empty = NewSettings();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ("", empty->GetCurrent().name);
    // Called with an empty list on purpose. After this and the switch below there is exactly one
    // level, and the requested index 2 has been clamped to 0.
    empty->SetAntiAliasing(4);
    empty->SelectLevel(2, true);
    EXPECT_EQ(1, empty->GetLevelCount());
    EXPECT_EQ(0, empty->GetCurrentIndex());
    EXPECT_EQ("Good", empty->GetCurrent().name);
}
} // namespace
