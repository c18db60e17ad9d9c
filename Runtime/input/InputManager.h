#pragma once
// The input manager: the project's virtual axes and, for the current frame, the state of every
// key, mouse button and joystick button, the mouse, the scroll wheel and the joystick axes. The
// platform layer feeds it before each frame; scripts and the GUI read it. Global manager slot 1.
// Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/input/KeyCodes.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/core/memory/LabelAllocator.h"

class InputManager;

enum InputAxisType
{
    kInputAxisButton = 0,
    kInputAxisMouseMovement = 1,
    kInputAxisJoystick = 2,
};

// One virtual axis. Buttons are key codes in memory and key names in files.
class InputAxis
{
public:
    InputAxis();
    virtual ~InputAxis();

    // The frame's step: button axes move towards their pressed direction or fall back by gravity,
    // mouse axes scale the frame's movement, joystick axes apply the dead zone.
    virtual void Update(const InputManager& input, float deltaTime);

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    core::string m_Name;
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton;
    int32_t negativeButton;
    int32_t altPositiveButton;
    int32_t altNegativeButton;
    int32_t joyNum;
    int32_t type;
    float value;
    float rawValue;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;

private:
    void ApplyGravity(float deltaTime);
};

class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kJoystickRows = 12, // row 0: every joystick together
        kJoystickAxes = 20,
        kKeyWords = (kKeyCodeCount + 31) / 32,
    };
    typedef std::vector<InputAxis, LabelAllocator<InputAxis, kMemInput>> Axes;

    InputManager(int memLabel, int creationMode);
    ~InputManager() override;

    // The key-name maps live as long as the class.
    static void InitializeClass();
    static void CleanupClass();

    // The 18 default axes again, and an empty composition string.
    void Reset() override;
    // Loaded data starts from a clean frame.
    void CheckConsistency() override;

    // Feeding, by the platform layer before the frame's player loop.
    void SetKeyState(int code, int down);
    // Row 0..11, axis 0..19; anything else is dropped.
    void SetJoystickPosition(int row, int axis, float value);
    void SetMousePosition(float x, float y)
    {
        m_MousePosition[0] = x;
        m_MousePosition[1] = y;
    }
    void SetMouseDelta(float x, float y)
    {
        m_MouseDelta[0] = x;
        m_MouseDelta[1] = y;
    }
    void SetScrollDelta(float x, float y)
    {
        m_ScrollDelta[0] = x;
        m_ScrollDelta[1] = y;
    }

    // Key tests. GetKey counts a key pressed and released within the frame as held.
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    bool GetMouseButton(int button) const { return GetKey(kKeyCodeMouse0 + button); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(kKeyCodeMouse0 + button); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(kKeyCodeMouse0 + button); }
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;

    // Over every axis of the name; unknown names give false or 0.
    bool GetButton(const core::string& name) const;
    bool GetButtonDown(const core::string& name) const;
    bool GetButtonUp(const core::string& name) const;
    float GetAxis(const core::string& name) const;
    float GetAxisRaw(const core::string& name) const;

    // 0 outside the table.
    float GetJoystickPosition(int row, int axis) const;
    float GetMousePositionX() const { return m_MousePosition[0]; }
    float GetMousePositionY() const { return m_MousePosition[1]; }
    float GetMouseDeltaX() const { return m_MouseDelta[0]; }
    float GetMouseDeltaY() const { return m_MouseDelta[1]; }
    float GetScrollDeltaX() const { return m_ScrollDelta[0]; }
    float GetScrollDeltaY() const { return m_ScrollDelta[1]; }

    const core::string& GetInputString() const { return m_InputString; }
    // A character typed this frame (UTF-8), as the device's keyboard adds it.
    void AppendInputString(const char* text) { m_InputString += text; }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool GetEatKeyPressOnTextFieldFocus() const { return m_EatKeyPressOnTextFieldFocus; }
    void SetEatKeyPressOnTextFieldFocus(bool eat) { m_EatKeyPressOnTextFieldFocus = eat; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void GetCompositionCursorPos(float position[2]) const
    {
        position[0] = m_CompositionCursorPos[0];
        position[1] = m_CompositionCursorPos[1];
    }
    void SetCompositionCursorPos(const float position[2])
    {
        m_CompositionCursorPos[0] = position[0];
        m_CompositionCursorPos[1] = position[1];
    }
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool quit) { m_QuitRequested = quit; }

    // Per frame. ProcessInput combines the joysticks into row 0 and updates every axis with the
    // frame's delta time; InputEndFrame forgets the frame's edges, deltas and typed text;
    // ResetInput forgets everything held (keys, axes, joysticks, deltas).
    void ProcessInput(float deltaTime);
    void InputEndFrame();
    void ResetInput();

    Axes& GetAxes() { return m_Axes; }
    const Axes& GetAxes() const { return m_Axes; }

    // Rows 0..14 of the default table, then the submit and cancel rows.
    void MakeDefaultAxes();
    void AddSubmitCancelAxes();

private:
    static void SetBit(uint32_t* bits, int code, bool on);
    static bool TestBit(const uint32_t* bits, int code);

    Axes m_Axes;
    uint32_t m_KeysHeld[kKeyWords];
    uint32_t m_KeysDown[kKeyWords];
    uint32_t m_KeysUp[kKeyWords];
    float m_MouseDelta[2];
    float m_ScrollDelta[2];
    float m_MousePosition[2];
    float m_Joysticks[kJoystickRows][kJoystickAxes];
    core::string m_InputString;
    core::string m_CompositionString;
    float m_CompositionCursorPos[2];
    int32_t m_IMECompositionMode;
    bool m_IMEIsSelected;
    bool m_TextFieldInput;
    bool m_EatKeyPressOnTextFieldFocus;
    bool m_QuitRequested;
    bool m_SimulateMouseWithTouches;
};

// The manager of global slot 1, or null while the slot is empty.
InputManager* GetInputManagerPtr();
// Callers assume it is present.
InputManager& GetInputManager();

// The input library's class describers, attached before the class table is registered.
void RegisterInputClasses();

template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    // Buttons are stored by name: a code without a name writes "", an unknown name reads as 0.
    int32_t* const codes[4] = {&negativeButton, &positiveButton, &altNegativeButton, &altPositiveButton};
    const char* const names[4] = {"negativeButton", "positiveButton", "altNegativeButton",
                                  "altPositiveButton"};
    for (int i = 0; i < 4; ++i)
    {
        core::string name;
        if (!transfer.IsReading())
            name = KeyCodeToName(*codes[i]);
        transfer.Transfer(name, names[i], 0x800);
        if (transfer.IsReading())
            *codes[i] = KeyCodeFromName(name);
    }
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", 0x800);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", 0x800);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}
