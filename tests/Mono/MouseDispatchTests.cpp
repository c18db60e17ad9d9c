// Which object each channel of the mouse dispatch finds, from script code in this process: the
// pointer sits at the centre of a 750 x 1334 screen and CanvasScripts.MouseChecks builds cameras
// and colliders around it. The message order itself is checked through the Player.
#include <gtest/gtest.h>

#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/gui/GUIElement.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// The parameter is the name of a managed check group, so each group runs as a test of its own.
class MouseDispatchTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Creates only the managers that are not there yet, because they live on in the process for
    // the tests that follow.
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        if (GetRenderManager() == nullptr)
            CreateRenderManager();
        // Saved before the override, so that TearDown can put the real rectangle back.
        m_Window = GetRenderManager()->GetWindowRect();
        GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 750.0F, 1334.0F));
        if (GetInputManagerPtr() == nullptr)
            SetGameManagerByIndex(kInputManagerSlot, CreateGameManagerFromCode(kClassIDInputManager));
        // Half of 750 and half of 1334.
        GetInputManager().SetMousePosition(375.0F, 667.0F);
        if (GetPhysics2DSettingsOrNull() == nullptr)
        {
            Object* settings = Object::CreateByClassID(kClassIDPhysics2DSettings);
            settings->Reset();
            SetGameManagerByIndex(kPhysics2DSettingsSlot, settings);
        }
        // Comes after the settings, so the physics world is not created without them.
        if (GetPhysics2DWorld() == nullptr)
            CreatePhysics2DModule();
    }
    void TearDown() override { GetRenderManager()->SetWindowRect(m_Window); }

    Rectf m_Window;
};

TEST_P(MouseDispatchTest, ScriptCodeGivesTheExpectedTable)
{
    // This group alone needs native work first: its scene is built by script code, then the GUI
    // layer of the returned camera is rendered before the checks run.
    if (std::string(GetParam()) == "EventMask")
    {
        MonoClass* klass =
            mono_test::GetLoadedMonoManager().FindClassInImages("CanvasScripts", "MouseChecks");
        MonoMethod* build =
            klass != nullptr ? mono_class_get_method_from_name(klass, "BuildEventMaskScene", 0) : nullptr;
        ASSERT_NE(nullptr, build);
        MonoObject* exception = nullptr;
        Camera* camera =
            ScriptingObjectToObjectOf<Camera>(mono_runtime_invoke(build, nullptr, nullptr, &exception));
        // The exception is tested before the camera, so a failure in the script is reported as
        // such and not as a missing camera.
        ASSERT_EQ(nullptr, exception);
        ASSERT_NE(nullptr, camera);
        RenderCameraGUILayer(*camera);
    }
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("CanvasScripts", "MouseChecks", GetParam()));
}

// Each string is both the group to run and the test's name suffix, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Groups, MouseDispatchTest,
                         ::testing::Values("RenderTextureCamera", "EventMask", "ClearFlags"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace
