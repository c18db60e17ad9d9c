#pragma once
// Shared by the immediate-mode GUI tests: native participants of the GUI manager that record the
// events they see and run a test's body as their OnGUI, a fixture with a fresh manager and GUI
// state, and the built-in resources of the built Data folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gui/GUITestSupport.h"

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
        if (GetPersistentManagerPtr() == nullptr)
            InitPersistentManager();
        GetPersistentManagerPtr()->SetPathRemap("library/velto default resources",
                                                VELTO_IMGUI_BUILTIN_RESOURCES);
        RegisterBuiltinResources();
        return AreBuiltinResourcesRegistered();
    }();
    return s_Ready;
}

// What a case loaded from the built-in resources file (shaders, font and its texture, skin) stays
// for the process; a later lookup loads it again.
inline void DestroyLoadedBuiltinResources()
{
    std::set<int> loaded;
    GetPersistentManager().CollectLoadedInstanceIDs(GetBuiltinResourceTable().GetPath(), loaded);
    for (int instanceID : loaded)
        DestroyObjectByInstanceID(instanceID);
}
