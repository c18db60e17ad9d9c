#pragma once
// Shared by the immediate-mode GUI tests: native participants of the GUI manager that record the
// events they see and run a test's body as their OnGUI, a fixture with a fresh manager and GUI
// state, the built-in resources of the built Data folder and a fixture that draws through them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/shaders/Material.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/support/BuiltinResourcesFile.h"
#include "tests/support/ObjectsMadeDuringTest.h"

class TestGUIBehaviour : public GUIBehaviour
{
public:
    bool CanRunOnGUI() override { return true; }
    bool UsesGUILayout() override { return useLayout; }
    OwnerGUIState& GetOwnerGUIState() override { return owner; }
    bool InvokeOnGUI(int, bool& handled) override
    {
        GUIState& state = GetGUIState();
        seen.push_back(state.GetEvent().type);
        if (onGUI)
            onGUI(state);
        if (throws)
        {
            handled = false;
            return false;
        }
        return true;
    }

    std::function<void(GUIState&)> onGUI;
    std::vector<uint32_t> seen;
    OwnerGUIState owner;
    bool useLayout = true;
    bool throws = false;
};

class IMGUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GUIManager::Destroy();
        GUIManager::Create();
        GetPersistentGUIState().hotControl = 0;
        GetPersistentGUIState().hoverAllowed = 1;
        GetInputEventQueue().Clear();
    }
    void TearDown() override
    {
        m_Behaviours.clear();
        GUIManager::Destroy();
        GetInputEventQueue().Clear();
    }
    TestGUIBehaviour& AddBehaviour()
    {
        m_Behaviours.emplace_back(new TestGUIBehaviour());
        GetGUIManager().AddBehaviour(*m_Behaviours.back());
        return *m_Behaviours.back();
    }
    static InputEvent MouseEvent(uint32_t type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition.x = x;
        event.mousePosition.y = y;
        event.pressure = 1.0F;
        event.clickCount = 1;
        return event;
    }
    static InputEvent KeyDown(uint16_t character, int modifiers = 0)
    {
        InputEvent event;
        event.type = kInputEventKeyDown;
        event.character = character;
        event.modifiers = modifiers;
        return event;
    }
    // One event through the manager in input mode; returns its final type.
    static uint32_t Dispatch(InputEvent event)
    {
        GetGUIManager().DoGUIEvent(event, true);
        return event.type;
    }

    std::vector<std::unique_ptr<TestGUIBehaviour>> m_Behaviours;
};

// The built Data folder's built-in resources, registered once for the process.
inline bool EnsureBuiltinResources()
{
    static const bool s_Ready = []
    {
        EnsureGUIClassesInitialized();
        return RegisterBuiltinResourcesFile(VELTO_IMGUI_BUILTIN_RESOURCES);
    }();
    return s_Ready;
}

inline GUIContent TextContent(const char* text)
{
    GUIContent content;
    content.text = UTF16String(text);
    return content;
}

// Drawing through the built-in resources on a device of each API level with a fresh GUI manager.
class IMGUIDrawGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureGUIClassesInitialized();
        GLESDeviceTest::SetUp();
        ASSERT_TRUE(EnsureBuiltinResources());
        ResetGUIBuiltinsForTests();
        GetRenderManager()->SetWindowRect(
            Rectf(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize)));
        GUIManager::Destroy();
        GUIManager::Create();
        GetPersistentGUIState().hotControl = 0;
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        m_Behaviour.reset();
        GUIManager::Destroy();
        ForgetGUIClipTextureForTests();
        for (Velto::Material* material :
             {GetGUIBlendMaterialIfMade(), GetGUITextMaterialIfMade(), GetGUIBlitMaterialIfMade()})
            if (material != nullptr)
                DestroyObjectChecked(material);
        ResetGUIBuiltinsForTests();
        for (Object* object : m_Owned)
            DestroyObjectChecked(object);
        // The styles' own textures (the cursor and selection fill) would stay made for the process.
        m_MadeTextures.Destroy();
        GLESDeviceTest::TearDown();
    }
    // One repaint through the GUI manager on a black screen with the body as the only OnGUI.
    void Repaint(std::function<void(GUIState&)> body)
    {
        m_Behaviour.reset(new TestGUIBehaviour());
        // Styles draw in the repaint only, as the controls do.
        m_Behaviour->onGUI = [body](GUIState& state)
        {
            if (state.GetEvent().type == kInputEventRepaint)
                body(state);
        };
        GetGUIManager().AddBehaviour(*m_Behaviour);
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F).GetPtr(), 1.0F, 0);
        InputEvent repaint;
        repaint.type = kInputEventRepaint;
        GetGUIManager().DoGUIEvent(repaint, false);
        device.FinishRendering();
    }
    // Channel c (0 red, 1 green) of the pixel at GUI coordinates (x, y), rows from the top.
    static int Channel(float x, float y, int c)
    {
        uint8_t pixel[4] = {};
        GetGLDispatch().ReadPixels(int(x), kTestBackBufferSize - 1 - int(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                   pixel);
        return pixel[c];
    }
    static int Red(float x, float y) { return Channel(x, y, 0); }

    std::unique_ptr<TestGUIBehaviour> m_Behaviour;
    std::vector<Object*> m_Owned;
    ObjectsMadeDuringTest m_MadeTextures{Texture2D::GetClassIDStatic()};
};
