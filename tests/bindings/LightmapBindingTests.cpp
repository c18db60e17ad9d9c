// VeltoEngine.LightmapSettings seen from script code: the mode check, the lightmaps as copies in
// both directions (the third lightmap is not carried), the light-probe reference, and a scene
// without lightmap settings.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/textures/LightmapSettings.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;
using bindings_test::Invoke;
using bindings_test::ProbeClass;

std::string CallLightmapProbe(const char* method)
{
    return Invoke(ProbeClass("LightmapProbes"), nullptr, method, nullptr, 0);
}

class LightmapBindingTest : public BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        m_Previous = GetGameManagerIfExists(kLightmapSettingsSlot);
        m_Settings = static_cast<LightmapSettings*>(Object::CreateByClassID(kClassIDLightmapSettings));
        ASSERT_NE(m_Settings, nullptr);
        SetGameManagerByIndex(kLightmapSettingsSlot, m_Settings);
    }

    void TearDown() override
    {
        SetGameManagerByIndex(kLightmapSettingsSlot, m_Previous);
        DestroyObjectChecked(m_Settings);
        for (Texture2D* texture : m_Textures)
            DestroyObjectChecked(texture);
        BindingSceneTest::TearDown();
    }

    Texture2D* NewTexture(const char* name)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
        texture->SetName(name);
        m_Textures.push_back(texture);
        return texture;
    }

    Object* m_Previous = nullptr;
    LightmapSettings* m_Settings = nullptr;
    std::vector<Texture2D*> m_Textures;
};

TEST_F(LightmapBindingTest, OnlyTheFourModesAreStoredAndOtherValuesRaise)
{
    const std::string refused = "System.ArgumentException:Invalid value for lightmapsmode";
    EXPECT_EQ(CallLightmapProbe("Modes"), "0>0:none|1>1:none|3>3:none|4>2:" + refused + "|-1>2:" + refused +
                                              "|2147483647>2:" + refused + "|-2147483648>2:" + refused);
    EXPECT_EQ(m_Settings->GetLightmapsMode(), 2);
}

TEST_F(LightmapBindingTest, LightmapsAreCopiedBothWaysWithoutTheThirdLightmap)
{
    Texture2D* a = NewTexture("A");
    Texture2D* b = NewTexture("B");
    Texture2D* third = NewTexture("C");
    LightmapData stored[2];
    stored[0].m_Lightmap = a;
    stored[0].m_IndirectLightmap = b;
    stored[0].m_ThirdLightmap = third;
    stored[1].m_IndirectLightmap = a;
    m_Settings->SetLightmaps(stored, 2);

    // Read as Texture2D handles; changing the answer leaves the settings alone; a null element and
    // a new record are set as entries without lightmaps.
    EXPECT_EQ(CallLightmapProbe("RoundTrip"), "2:AB,-A|True|A|4");
    const std::vector<LightmapData>& lightmaps = m_Settings->GetLightmaps();
    ASSERT_EQ(lightmaps.size(), 4u);
    EXPECT_EQ(lightmaps[0].m_Lightmap.GetInstanceID(), a->GetInstanceID());
    EXPECT_EQ(lightmaps[0].m_IndirectLightmap.GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(lightmaps[1].m_Lightmap.GetInstanceID(), 0);
    EXPECT_EQ(lightmaps[1].m_IndirectLightmap.GetInstanceID(), a->GetInstanceID());
    for (const LightmapData& data : lightmaps)
        EXPECT_EQ(data.m_ThirdLightmap.GetInstanceID(), 0);
    for (size_t i = 2; i < 4; ++i)
    {
        EXPECT_EQ(lightmaps[i].m_Lightmap.GetInstanceID(), 0);
        EXPECT_EQ(lightmaps[i].m_IndirectLightmap.GetInstanceID(), 0);
    }
    EXPECT_EQ(m_Settings->GetLightmapTextureIDs().size(), 4u);

    // A null array sets no lightmaps; reading them then gives an empty array.
    EXPECT_EQ(CallLightmapProbe("NullArray"), "0");
    EXPECT_TRUE(m_Settings->GetLightmaps().empty());
}

TEST_F(LightmapBindingTest, TheLightProbeReferenceAnswersOnlyALightProbeSet)
{
    // A reference to an object of another class does not come back as light probes.
    m_Settings->SetLightProbes(NewTexture("NotProbes"));
    EXPECT_EQ(CallLightmapProbe("Probes"), "True|True|0");
    EXPECT_EQ(m_Settings->GetLightProbesInstanceID(), 0);
}

TEST_F(LightmapBindingTest, WithoutLightmapSettingsGettersAnswerEmptyAndSettersDoNothing)
{
    SetGameManagerByIndex(kLightmapSettingsSlot, nullptr);
    EXPECT_EQ(CallLightmapProbe("WithoutSettings"),
              "System.ArgumentException:Invalid value for lightmapsmode|none|none|none|0|0|0|True");
}
} // namespace
