#pragma once
// The GUI manager: the behaviours with OnGUI, in order of addition, called once for each of the
// frame's queued input events and once for the repaint, in depth order, with the windows routed
// between them; it reports to the player loop whether the GUI consumed the mouse. Main thread only.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/input/InputEvent.h"

// One participant of the dispatch: a script behaviour with OnGUI (through the scripting host) or
// a native stand-in. Linked into the manager's list by AddBehaviour and unlinked when it goes.
class GUIBehaviour
{
public:
    GUIBehaviour();
    virtual ~GUIBehaviour();
    GUIBehaviour(const GUIBehaviour&) = delete;
    GUIBehaviour& operator=(const GUIBehaviour&) = delete;

    // False without a script instance or an OnGUI method: the call is then skipped as not used.
    virtual bool CanRunOnGUI() = 0;
    virtual bool UsesGUILayout() = 0;
    virtual OwnerGUIState& GetOwnerGUIState() = 0;
    // BeginGUI, OnGUI and EndGUI of the script. When OnGUI throws: false, with `handled` telling
    // whether the script's exception handler took it (otherwise it has been logged).
    virtual bool InvokeOnGUI(int layoutFlag, bool& handled) = 0;

    bool IsLinked() const { return m_Linked; }
    void Unlink();

private:
    friend class GUIManager;
    bool m_Linked;
};

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();

    static void Create();
    static void Destroy();

    void AddBehaviour(GUIBehaviour& behaviour);
    void RemoveBehaviour(GUIBehaviour& behaviour);

    // Every queued input event to the behaviours; the used ones leave the queue.
    void DoInputEvents();
    // The repaint pass, with the last event's mouse position.
    void Repaint();
    void DoGUIEvent(InputEvent& event, bool input);
    bool GetGUIUsedTheMouse() const { return m_MouseUsed != 0; }
    double GetLastInputTime() const { return m_LastInputTime; }
    KeyboardFocusState& GetMasterKeyboardState() { return m_Keyboard; }
    // Set by the scripts' window code when a window took the last event.
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_DidGUIWindowsEatLastEvent = eaten ? 1 : 0; }

    // The behaviour's OnGUI call between the clip stack and the GUI state; whether it used the event.
    static bool CallOnGUI(GUIBehaviour& behaviour, int layoutFlag);

private:
    struct LayoutNode
    {
        int32_t depth;
        GUIBehaviour* behaviour;
    };
    bool IsLive(GUIBehaviour* behaviour) const { return m_Live.count(behaviour) != 0; }

    std::vector<GUIBehaviour*> m_Behaviours; // order of addition
    std::unordered_set<GUIBehaviour*> m_Live;
    uint8_t m_MouseUsed;
    std::vector<LayoutNode> m_Layout;
    double m_LastInputTime;
    InputEvent m_LastEvent;
    KeyboardFocusState m_Keyboard;
    uint8_t m_DidGUIWindowsEatLastEvent = 0;
};

// Made on first use when Create has not run.
GUIManager& GetGUIManager();

// Hooks of the layers above: the scripting host's master-event call, the real time of an input,
// the cursor lock and the authorization dialog. Each may stay null.
struct GUIManagerHooks
{
    // Event.Internal_MakeMasterEventCurrent.
    void (*makeMasterEventCurrent)() = nullptr;
    double (*realtimeSinceStartup)() = nullptr;
    bool (*isCursorLocked)() = nullptr;
    // The user-authorization dialog's behaviour; null when there is none.
    GUIBehaviour* (*authorizationDialog)() = nullptr;
};
void SetGUIManagerHooks(const GUIManagerHooks& hooks);
const GUIManagerHooks& GetGUIManagerHooks();

// Puts the manager on the player loop's GUI slots (text-cache ageing stays as it was).
void InstallFrameGUI();
void UninstallFrameGUI();
