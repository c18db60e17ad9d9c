// VeltoEngine.RenderSettings seen from script code: every value reaches the scene's render settings
// (slot 18) and reads back as set, a density above 1 included; without settings the getters
// answer zeros.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/camera/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;
using bindings_test::Invoke;
using bindings_test::ProbeClass;

TEST_F(BindingSceneTest, RenderSettingsValuesReachTheScenesSettings)
{
    Object* previous = GetGameManagerIfExists(kRenderSettingsSlot);
    RenderSettings* settings =
        static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::GetClassIDStatic()));
    ASSERT_NE(nullptr, settings);
    settings->Reset();
    SetGameManagerByIndex(kRenderSettingsSlot, settings);
    EXPECT_EQ(Invoke(ProbeClass("RenderSettingsProbes"), nullptr, "SetAndRead", nullptr, 0),
              "True|Linear|0.75|1.5|2|40|0.2|0.75|2|4");
    EXPECT_TRUE(settings->GetUseFog());
    EXPECT_EQ(1, settings->GetFogMode());
    EXPECT_EQ(1.5F, settings->GetFogDensity());
    EXPECT_EQ(40.0F, settings->GetLinearFogEnd());
    EXPECT_FLOAT_EQ(0.3F, settings->GetAmbientLight().b);
    EXPECT_EQ(4.0F, settings->GetFlareFadeSpeed());
    SetGameManagerByIndex(kRenderSettingsSlot, previous);
    DestroyObjectChecked(settings);
}
} // namespace
