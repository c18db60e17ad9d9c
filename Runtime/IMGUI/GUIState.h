#pragma once
// The state that immediate-mode GUI calls read and write while an OnGUI call runs: the current
// event, keyboard focus, colours, the enabled and changed flags, depth, tooltips, the control-id
// bookkeeping of the current owner, the clip stack and the window list. One per process, reached
// through GetGUIState. Main thread only; nothing here is locked.
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/text/TextMeshGenerator.h"

class GUIWindowList;

// Process-wide, created on first use and kept.
struct PersistentGUIState
{
    int32_t nextPermanentID = 1;
    int32_t hotControl = 0; // owns the mouse: a pressed button, a dragged window
    uint8_t hoverAllowed = 1;
};

// Focus types of GetControlID: 0 and 2 are never focusable by keyboard.
enum GUIFocusType
{
    kGUIFocusNative = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

// The control ids of one behaviour or window. Ids repeat from event to event as long as the
// sequence of hints repeats, because each request matches the next entry with the same hint.
class OwnerGUIState
{
public:
    struct Entry
    {
        int32_t hint;
        int32_t id;
        uint8_t focusable;
        uint8_t padding[3];
        Rectf rect;
    };
    OwnerGUIState();

    // Tab state: 1 searching for the focused control, 2 found it, 3 recorded the next one.
    void Reset();
    int GetNextID(int hint, bool focusable);
    // GetNextID plus the tab bookkeeping of a key-down event.
    int GetControlID(int hint, bool focusable, int keyboardControl, const InputEvent& event, bool enabled);
    const DynamicArray<Entry>& GetEntries() const { return m_Entries; }
    Entry* FindEntry(int id);

    int32_t tabState;
    int32_t firstFocusableID;
    int32_t lastFocusableID;
    int32_t previousID;
    int32_t nextID;
    int32_t hasFocus;
    uint32_t readPosition;

private:
    DynamicArray<Entry> m_Entries; // only ever appended to
};

struct NamedControl
{
    int32_t controlID;
    int32_t windowID; // -1 outside any window
};
typedef std::map<std::string, NamedControl> NamedControlMap;

// The manager's master copy of the keyboard state; moved into the GUI state for every event.
struct KeyboardFocusState
{
    int32_t keyboardControl = 0;
    int32_t keyboardFocusVisible = 1;
    GUIWindowList* windows = nullptr;
    NamedControlMap* namedControls = nullptr;
};
// Frees the window list and the named controls the state owns.
void ReleaseKeyboardFocusState(KeyboardFocusState& state);

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    void BeginOnGUI(OwnerGUIState& owner);
    void EndOnGUI();

    int GetControlID(int hint, int focusType);
    int GetControlID(int hint, int focusType, const Rectf& rect);
    int GetPermanentControlID() { return m_Persistent->nextPermanentID++; }
    int GetHotControl() const { return m_Persistent->hotControl; }
    void SetHotControl(int id) { m_Persistent->hotControl = id; }
    bool IsHoverAllowed() const { return m_Persistent->hoverAllowed != 0; }
    void SetHoverAllowed(bool allowed) { m_Persistent->hoverAllowed = allowed ? 1 : 0; }

    void SetNextControlName(const char* name);
    std::string GetNameOfFocusedControl() const;
    void FocusControl(const char* name);

    // Mouse tooltip when set, else keyboard tooltip, else null.
    const UTF16String* GetTooltip() const;
    const UTF16String* GetMouseTooltip() const { return m_MouseTooltip; }
    void SetMouseTooltip(const UTF16String& text);
    void SetKeyboardTooltip(const UTF16String& text);

    // The event GUI calls see; the state starts with one of its own (type 11).
    InputEvent& GetEvent() { return *m_CurrentEvent; }
    void SetEvent(InputEvent& event) { m_CurrentEvent = &event; }
    void SetOwnEventCurrent() { m_CurrentEvent = &m_OwnEvent; }
    bool IsOwnEventCurrent() const { return m_CurrentEvent == &m_OwnEvent; }
    InputEvent& GetOwnEvent() { return m_OwnEvent; }

    void MoveKeyboardStateIn(KeyboardFocusState& master);
    void MoveKeyboardStateOut(KeyboardFocusState& master);

    int32_t keyboardControl;
    NamedControlMap* namedControls;
    GUIWindowList* windows;
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    int32_t enabled;
    int32_t changed;
    int32_t depth;
    int32_t keyboardFocusVisible;
    std::string* pendingControlName;
    OwnerGUIState* currentOwner;
    GUIClipStack clipStack;
    int32_t mouseUsed;
    int32_t onGUIDepth;

private:
    void FreeTooltips();

    UTF16String* m_MouseTooltip;
    UTF16String* m_KeyboardTooltip;
    PersistentGUIState* m_Persistent;
    InputEvent* m_CurrentEvent;
    InputEvent m_OwnEvent;
};

// Made on first use (with the persistent state) and kept until DestroyGUIState.
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
void DestroyGUIState();
PersistentGUIState& GetPersistentGUIState();

// The event type a control sees: 11 where the control must not react (disabled GUI, the mouse
// outside the clip, another control holding the mouse).
int GetTypeForControl(GUIState& state, const InputEvent& event, int id);
// Event.type: the same rule without a control.
int GetFilteredEventType(GUIState& state, const InputEvent& event);
// The control that tab moves the keyboard focus to; 0 when there is none.
int CycleKeyboardFocus(OwnerGUIState* const* owners, int count, bool forward);
