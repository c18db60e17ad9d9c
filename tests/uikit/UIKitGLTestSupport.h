#pragma once
// The UI kit's script tests on the OpenGL ES device of each API level: the delayed calls, a host
// screen the test may resize and an engine clock stepping 1/60 s per frame.
#include "Runtime/camera/RenderManager.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "bindings/ScreenBindings.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace uikit_test
{
// The player's default screen unless a test sets another.
class TestScreen : public IScreenBindingServices
{
public:
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    float GetDPI() override { return dpi; }

    int width = 750;
    int height = 1334;
    float dpi = 0.0f;
};

class UIKitGLTest : public bindings_test::RenderingBindingGLTest
{
protected:
    void SetUp() override
    {
        RenderingBindingGLTest::SetUp();
        if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
            SetGameManagerByIndex(kDelayedCallManagerSlot,
                                  CreateGameManagerFromCode(kClassIDDelayedCallManager));
        SetScreenBindingServices(&m_Screen);
        if (m_NeedsRenderManager && GetRenderManager() == nullptr)
        {
            CreateRenderManager();
            m_OwnRenderManager = true;
        }
        GetTimeManager().SetFrameStep(1.0 / 60.0);
        NextFrame();
    }

    void TearDown() override
    {
        if (m_OwnRenderManager)
            DestroyRenderManager();
        m_OwnRenderManager = false;
        GetTimeManager().SetFrameStep(0.0);
        SetScreenBindingServices(nullptr);
        RenderingBindingGLTest::TearDown();
    }

    // The delayed-call passes of a frame, then the clock moves on.
    static void NextFrame()
    {
        DelayedCallManager& calls = GetDelayedCallManager();
        calls.Update(kRunDynamicFrameRate);
        calls.Update(kEndOfFrame);
        GetTimeManager().Update();
    }

    TestScreen m_Screen;
    // Set by a test whose cameras need a render manager; one made here goes again at tear-down.
    bool m_NeedsRenderManager = false;

private:
    bool m_OwnRenderManager = false;
};
} // namespace uikit_test
