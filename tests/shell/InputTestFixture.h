#pragma once
// The shell's input tests: a screen of 320 x 480 pixels seen through a 160 x 240 point view, the
// host's feed delivering straight into the touch table, the input manager in slot 1 and a fresh
// event queue.
#include <gtest/gtest.h>

#include "Classes/ScreenManager.h"
#include "Classes/Sensors.h"
#include "Classes/TouchInput.h"
#include "Host/app/Views.h"
#include "Host/input/HostInput.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "tests/input/InputTestSupport.h"

namespace shell_input_test
{
using input_test::EnsureInputClassesRegistered;

class ShellInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureInputClassesRegistered();
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().RequestResolution(0, 0, true, -1);
        ReportDrawableSize(320, 480, 1);
        m_View.reset(new View(MakeRect(0.0f, 0.0f, 160.0f, 240.0f)));
        m_Input = static_cast<InputManager*>(CreateGameManagerFromCode(kClassIDInputManager));
        SetGameManagerByIndex(kInputManagerSlot, m_Input);
        HostInput::Shared().Reset();
        HostInput::Shared().SetDefaultTouchView(m_View.get());
        HostInput::Shared().SetTouchReceiver(&ProcessTouches);
        ResetSensorsForTests();
        SetTouchEngineView(m_View.get());
        InitTouches();
        ResetTouchMouseStateForTests();
        GetInputEventQueue().Clear();
    }
    void TearDown() override
    {
        HostInput::Shared().Reset();
        ResetSensorsForTests();
        SetTouchEngineView(nullptr);
        GetInputEventQueue().Clear();
        SetGameManagerByIndex(kInputManagerSlot, nullptr);
        DeleteObject(m_Input);
    }

    // The per-frame input step, then the end of the engine frame.
    void Frame() { UpdateTouchesPerFrame(); }
    void EndFrame()
    {
        m_Input->InputEndFrame();
        GetInputEventQueue().Clear();
    }
    TouchRecord Touch(int index = 0)
    {
        TouchRecord touch = {};
        EXPECT_TRUE(GetTouch(index, touch));
        return touch;
    }

    std::unique_ptr<View> m_View;
    InputManager* m_Input = nullptr;
};
} // namespace shell_input_test
