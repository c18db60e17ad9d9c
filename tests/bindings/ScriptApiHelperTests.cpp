// Game objects, settings, diagnostics, the host's script helpers, stack-trace formatting and the
// listener primitives seen from script code.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/player/PlayerPrefs.h"
#include "Runtime/player/QualitySettings.h"
#include "bindings/DeviceInfoBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string CallApiProbe(const char* method, MonoObject* argument = nullptr)
{
    void* arguments[] = {argument};
    return bindings_test::Invoke(bindings_test::ProbeClass("ScriptApiProbes"), nullptr, method,
                                 argument != nullptr ? arguments : nullptr, argument != nullptr ? 1 : 0);
}

std::string CallLookupProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("ComponentLookupProbes"), nullptr, method, nullptr,
                                 0);
}

// The typed component look-ups and FindObjectOfType answer as the look-ups they stand for.
TEST_F(BindingSceneTest, TypedComponentLookUpsAnswerAsTheLookUpsByType)
{
    EXPECT_EQ(CallLookupProbe("TypedLookUps"),
              "True/False|True/True|True/True|True/True|True/True|True/True|True/True|True/False|True/False|"
              "True/False");
    EXPECT_EQ(CallLookupProbe("FirstFoundObject"), "True/False|True/False|2|True/True|True/True|True");
    EXPECT_EQ(
        CallLookupProbe("TypedLookUpsOffTheMainThread"),
        "VeltoEngine.VeltoException:VeltoEngine.GameObject::GetComponent can only be called from the "
        "main thread.|VeltoEngine.VeltoException:VeltoEngine.Component::GetComponent can only be called "
        "from the main thread.");
}

TEST_F(BindingSceneTest, GameObjectDefaultsTagsLayersSearchesAndActivity)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallApiProbe("GameObjects"),
              "New Game Object|1|True|System.ArgumentException:Type cannot be null.|"
              "VeltoEngine.VeltoException:Tag: Nope is not defined!|5|0|True|True|"
              "False|True");
    EXPECT_EQ(
        log.CountLog(kLogTypeError,
                     "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
        1);
    EXPECT_EQ(log.CountLog(kLogTypeError,
                           "gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();"),
              1);
}

TEST_F(BindingSceneTest, SiblingShortcutsFindTheFirstComponentOfTheirClassFromObjectAndComponent)
{
    // A mark "!" would say that the game object's and the component's shortcut disagree.
    const std::string none =
        "null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null";
    EXPECT_EQ(
        CallApiProbe("SiblingShortcuts"),
        "Rigidbody,null,Light,Animation,ConstantForce,MeshRenderer,AudioSource,null,null,null,null,"
        "SphereCollider,null,HingeJoint,EllipsoidParticleEmitter,ParticleSystem|"
        "null,Rigidbody2D,null,null,null,null,null,GUIText,null,GUIText,null,null,CircleCollider2D,null,null,"
        "null|"
        "null,null,null,null,null,null,null,null,null,GUITexture,GUITexture,null,null,null,null,null|" +
            none + "|System.NullReferenceException:");
}

TEST_F(BindingSceneTest, SingleSearchesOverSubtreeAndAncestrySkipInactiveObjects)
{
    // Active: a leaf finds its parent's script, a sibling's subtree has none and its ancestry
    // reaches the root's. Inactive root: nothing from the searches over active objects, both
    // scripts with inactive ones included, and GetComponent still finds an inactive one.
    EXPECT_EQ(CallApiProbe("SubtreeAndAncestry"), "True,True,True,True|True,True,0,2,True");
}

TEST_F(BindingSceneTest, ResultListsKeepALongEnoughArrayAndGrowAShortOneExactly)
{
    // Same array, length 10, slots 3..9 cleared, count 3; a capacity-2 list gets an array of 3.
    EXPECT_EQ(CallApiProbe("ListFilling"),
              "True|10|True|3|3|3|System.ArgumentException:The results list cannot be null");
}

TEST_F(BindingSceneTest, ProfilerReproductionSystemInfoAndExceptionResultCodes)
{
    mono_test::MonoLogCapture log;
    const std::string invalid = "System.ArgumentException:Failed SupportsRenderTextureFormat; format is not "
                                "a valid RenderTextureFormat";
    EXPECT_EQ(CallApiProbe("Diagnostics"),
              "False|VeltoEngine.VeltoException:This method only works with internal development builds.|" +
                  invalid + "|" + invalid +
                  "|-1|Handheld|True|-2147467261|-2147467261|-2147467261|-2147467261");
    EXPECT_EQ(log.CountLog(kLogTypeError, "Profiler is not supported in this build"), 1);
}

TEST_F(BindingSceneTest, SelectingAQualityLevelWithNoLevelsDoesNothing)
{
    Object* previous = GetGameManagerIfExists(kQualitySettingsSlot);
    QualitySettings* empty =
        DynamicObjectCast<QualitySettings>(Object::CreateByClassID(kClassIDQualitySettings));
    ASSERT_NE(empty, nullptr);
    SetGameManagerByIndex(kQualitySettingsSlot, empty);
    PlayerPrefs::DeleteKey("VeltoGraphicsQuality");
    const int index = empty->GetCurrentIndex();
    // Clamping into an empty list would select -1; nothing is selected or saved instead.
    EXPECT_EQ(CallApiProbe("QualityWithoutLevels"), std::to_string(index) + "|0");
    EXPECT_EQ(empty->GetLevelCount(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("VeltoGraphicsQuality"));
    SetGameManagerByIndex(kQualitySettingsSlot, previous);
    DestroyObjectChecked(empty);
}

TEST(ProfilerMemoryTotals, SaturateAtTheLargestSignedTotal)
{
    const struct
    {
        size_t bytes;
        uint32_t expected;
    } cases[] = {{0, 0},
                 {1024, 1024},
                 {size_t(INT32_MAX), uint32_t(INT32_MAX)},
                 {size_t(3) << 30, uint32_t(INT32_MAX)},
                 {size_t(1) << 40, uint32_t(INT32_MAX)}};
    for (const auto& c : cases)
        EXPECT_EQ(SaturatedScriptMemoryTotal(c.bytes), c.expected) << c.bytes;
}

TEST_F(BindingSceneTest, LayerMasksFromNamesSkipUnknownNames)
{
    mono_test::MonoLogCapture log;
    // Layers 0 and 4 give 17 with or without a name that no layer bears.
    EXPECT_EQ(CallApiProbe("LayerMasks"), "[]|17|17|1024");
    EXPECT_EQ(log.CountLog(kLogTypeError, "Layer index out of bounds"), 1);
}

TEST_F(BindingSceneTest, ScreenResolutionsAreANewArrayOnEveryRead)
{
    EXPECT_EQ(CallApiProbe("Screens"), "0|True");
}

TEST_F(BindingSceneTest, HostHelpersRequiredComponentsSingleInstanceAndInvokeByName)
{
    // Directly below MonoBehaviour: the attribute's three fields as they are; two levels below:
    // only the set types. The base-most marked class; a private method called with no argument.
    // The GUI state cache keeps an object of the same type and replaces one of another.
    EXPECT_EQ(CallApiProbe("HostHelpers"), "True|True|True|0|3|True|True|1|MarkedBase|1|True|0.5");
}

TEST_F(BindingSceneTest, PostprocessedTracesAreRelativeUseForwardSlashesAndDropModuleIds)
{
    MonoString* root = ScriptingStringNew("/home/dev/Game");
    EXPECT_EQ(CallApiProbe("StackTraces", reinterpret_cast<MonoObject*>(root)),
              "[]|Game.Player.Update () (at Assets/Scripts/Player.cs:12)/nGame.Player.Run ()/n|True|"
              "InvalidOperationException");
}

TEST_F(BindingSceneTest, OcclusionComponentsStoreTheirValuesAndRaiseOnceGone)
{
    EXPECT_EQ(CallApiProbe("SceneComponents"),
              "False|True|(1.0, 2.0, 3.0)|(4.0, 5.0, 6.0)|System.NullReferenceException:");
}

TEST_F(BindingSceneTest, ListenerPermissionArgumentCacheAndActionCombination)
{
    EXPECT_EQ(CallApiProbe("Listeners"), "True|False|True|[]|2");
}
} // namespace
