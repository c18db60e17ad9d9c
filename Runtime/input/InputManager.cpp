/*
 * Turns raw key, mouse and joystick state into named axes and buttons that are looked up by
 * string. Setters record the state as it arrives; ProcessInput then merges the joysticks and
 * advances each axis by the frame's time, and the queries read the results. InputEndFrame drops
 * what belongs to one frame only, so it has to follow the frame's queries. Several axes may share
 * a name: button queries accept a match from any of them, and axis queries take the value of
 * largest magnitude.
 */
#include "Runtime/input/InputManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
float Magnitude(float value)
{
    return std::fabs(value);
}

struct DefaultAxis
{
    const char* name;
    int type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
    int axis;
};

// Key preset: gravity 3, sensitivity 3, snap. Button preset: 1000, 1000, no snap.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Vertical", 0, "up", "down", "w", "s", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", 0, "space", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Mouse X", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 0},
    {"Mouse Y", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 1},
    {"Mouse ScrollWheel", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 2},
    {"Horizontal", 2, "", "", "", "", 0.0f, 0.19f, 1.0f, false, false, 0},
    {"Vertical", 2, "", "", "", "", 0.0f, 0.19f, 1.0f, false, true, 1},
    {"Fire1", 0, "joystick button 0", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", 0, "joystick button 1", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", 0, "joystick button 2", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", 0, "joystick button 3", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
};

// The two Submit rows share a name, and the lookups go through all axes, so the keys of either row
// trigger it.
const DefaultAxis kSubmitCancelAxes[] = {
    {"Submit", 0, "return", "", "joystick button 0", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Submit", 0, "enter", "", "space", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
};

InputAxis MakeAxis(const DefaultAxis& row)
{
    // joyNum stays at the constructor's 0, so the default joystick axes read row 0, the merged row
    // that ProcessInput builds.
    InputAxis axis;
    axis.m_Name = row.name;
    axis.type = row.type;
    axis.positiveButton = KeyCodeFromName(row.positive);
    axis.negativeButton = KeyCodeFromName(row.negative);
    axis.altPositiveButton = KeyCodeFromName(row.altPositive);
    axis.altNegativeButton = KeyCodeFromName(row.altNegative);
    axis.gravity = row.gravity;
    axis.dead = row.dead;
    axis.sensitivity = row.sensitivity;
    axis.snap = row.snap;
    axis.invert = row.invert;
    axis.axis = row.axis;
    return axis;
}
} // namespace

InputAxis::InputAxis()
    : positiveButton(0), negativeButton(0), altPositiveButton(0), altNegativeButton(0), joyNum(0), type(0),
      value(0.0f), rawValue(0.0f), axis(0), gravity(0.0f), dead(0.001f), sensitivity(0.1f), snap(false),
      invert(false)
{
}

InputAxis::~InputAxis() {}

void InputAxis::ApplyGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    const float step = deltaTime * gravity;
    if (value > 0.0f)
    {
        value -= step;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += step;
        if (value > 0.0f)
            value = 0.0f;
    }
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value of an inverted axis is the negated one.
    if (invert)
        value = -value;
    if (type == kInputAxisJoystick)
    {
        rawValue = input.GetJoystickPosition(joyNum, axis);
        // Sensitivity is applied before the dead zone, so dead is measured in scaled units. What
        // lies beyond it is stretched to start from 0: with dead 0.19 and sensitivity 1, a
        // position of 0.595 gives (0.595 - 0.19) / 0.81 = 0.5.
        const float v = rawValue * sensitivity;
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (-dead < v && v < dead)
            value = 0.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
    }
    else if (type == kInputAxisMouseMovement)
    {
        // Mouse movement is already an amount per frame, so deltaTime plays no part, and the
        // result is not limited to -1..1. An axis number other than 0, 1 or 3 reads the vertical
        // scroll.
        switch (axis)
        {
        case 0:
            rawValue = input.GetMouseDeltaX();
            break;
        case 1:
            rawValue = input.GetMouseDeltaY();
            break;
        case 3:
            rawValue = input.GetScrollDeltaX();
            break;
        default:
            rawValue = input.GetScrollDeltaY();
            break;
        }
        value = rawValue * sensitivity;
    }
    else if (type == kInputAxisButton)
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        rawValue = 0.0f;
        // With both directions held, value stays where it is, without gravity, while rawValue
        // reads 0.
        if (positive && negative)
        {
        }
        else if (positive)
        {
            // With snap, the first frame of a reversal only sets value to 0; the climb starts on
            // the next. At sensitivity 3 and 0.02 s frames, -0.4 goes to 0, then 0.06.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // Without snap, gravity helps sensitivity as long as the value is still on the
                // opposite side.
                value += deltaTime * sensitivity;
                if (value < 0.0f)
                    value += deltaTime * gravity;
            }
            if (value > 1.0f)
                value = 1.0f;
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0.0f)
                    value -= deltaTime * gravity;
            }
            if (value < -1.0f)
                value = -1.0f;
            rawValue = -1.0f;
        }
        else
            ApplyGravity(deltaTime);
    }
    // The flip at the top of the function undoes this one for value, which button axes build up
    // over frames. rawValue needs no such step, since each of the three branches computes it
    // afresh.
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

InputManager::InputManager(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Axes(), m_KeysHeld(), m_KeysDown(), m_KeysUp(), m_MouseDelta(),
      m_ScrollDelta(), m_MousePosition(), m_Joysticks(), m_CompositionCursorPos(), m_IMECompositionMode(0),
      m_IMEIsSelected(false), m_TextFieldInput(false), m_EatKeyPressOnTextFieldFocus(true),
      m_QuitRequested(false), m_SimulateMouseWithTouches(true)
{
    MakeDefaultAxes();
}

InputManager::~InputManager() {}

void InputManager::InitializeClass()
{
    CreateKeyNameTables();
}

void InputManager::CleanupClass()
{
    DestroyKeyNameTables();
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Only the axes are transferred here; key sets, deltas and joystick positions are run-time
    // state.
    transfer.Transfer(m_Axes, "m_Axes", 0x800);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefaultAxes appends, so the list has to be emptied first or the defaults would appear
    // twice.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Clears the state the axes and keys had built up, so stale values do not carry over onto the
    // checked settings.
    ResetInput();
}

void InputManager::MakeDefaultAxes()
{
    for (const DefaultAxis& row : kDefaultAxes)
        m_Axes.push_back(MakeAxis(row));
    AddSubmitCancelAxes();
}

void InputManager::AddSubmitCancelAxes()
{
    for (const DefaultAxis& row : kSubmitCancelAxes)
        m_Axes.push_back(MakeAxis(row));
}

// The upper bits of the code pick the 32-bit word and the lower five the bit: code 70 is bit 6 of
// word 2. There is no range check here or in TestBit; callers must have done it.
void InputManager::SetBit(uint32_t* bits, int code, bool on)
{
    const uint32_t mask = 1u << (code & 31);
    if (on)
        bits[code >> 5] |= mask;
    else
        bits[code >> 5] &= ~mask;
}

bool InputManager::TestBit(const uint32_t* bits, int code)
{
    return (bits[code >> 5] & (1u << (code & 31))) != 0;
}

// Records edges as well as the held state. A repeated press of a held key sets no new down edge,
// and releasing a key that is not held sets no up edge. Any value of down other than 1 is a
// release.
void InputManager::SetKeyState(int code, int down)
{
    // Codes outside the sets are the binding's to refuse; here they are dropped.
    if (code < 0 || code >= kKeyCodeCount)
        return;
    // Read before the held bit is overwritten below; the edges depend on the previous state.
    const bool held = TestBit(m_KeysHeld, code);
    if (down == 1)
    {
        if (!held)
            SetBit(m_KeysDown, code, true);
    }
    else if (held)
        SetBit(m_KeysUp, code, true);
    SetBit(m_KeysHeld, code, down == 1);
}

bool InputManager::GetKey(int code) const
{
    if (code < 0 || code >= kKeyCodeCount)
        return false;
    // The down edge is included so that a key pressed and released within one frame still reads as
    // held until InputEndFrame.
    return TestBit(m_KeysHeld, code) || TestBit(m_KeysDown, code);
}

bool InputManager::GetKeyDown(int code) const
{
    return code >= 0 && code < kKeyCodeCount && TestBit(m_KeysDown, code);
}

bool InputManager::GetKeyUp(int code) const
{
    return code >= 0 && code < kKeyCodeCount && TestBit(m_KeysUp, code);
}

bool InputManager::GetAnyKey() const
{
    for (int i = 0; i < kKeyWords; ++i)
    {
        if (m_KeysHeld[i] != 0 || m_KeysDown[i] != 0)
            return true;
    }
    return false;
}

bool InputManager::GetAnyKeyDown() const
{
    for (int i = 0; i < kKeyWords; ++i)
    {
        if (m_KeysDown[i] != 0)
            return true;
    }
    return false;
}

// Accepts axes of any type, whereas GetButtonDown and GetButtonUp look only at button axes.
bool InputManager::GetButton(const core::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name == name && (GetKey(axis.positiveButton) || GetKey(axis.negativeButton) ||
                                    GetKey(axis.altPositiveButton) || GetKey(axis.altNegativeButton)))
            return true;
    }
    return false;
}

bool InputManager::GetButtonDown(const core::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type == kInputAxisButton && axis.m_Name == name &&
            (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
             GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton)))
            return true;
    }
    return false;
}

bool InputManager::GetButtonUp(const core::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type == kInputAxisButton && axis.m_Name == name &&
            (GetKeyUp(axis.positiveButton) || GetKeyUp(axis.negativeButton) ||
             GetKeyUp(axis.altPositiveButton) || GetKeyUp(axis.altNegativeButton)))
            return true;
    }
    return false;
}

// An unknown name gives 0. The comparison is strict, so on equal magnitudes the earlier axis wins:
// 0.4 from keys and -0.7 from a stick under one name give -0.7, but 0.5 and -0.5 give 0.5 if it
// comes first.
float InputManager::GetAxis(const core::string& name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name == name && Magnitude(axis.value) > Magnitude(result))
            result = axis.value;
    }
    return result;
}

float InputManager::GetAxisRaw(const core::string& name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name != name)
            continue;
        // Mouse and joystick axes answer their processed value.
        const float raw = axis.type == kInputAxisButton ? axis.rawValue : axis.value;
        if (Magnitude(raw) > Magnitude(result))
            result = raw;
    }
    return result;
}

// Positions outside the table are dropped. Row 0 can be written, but ProcessInput overwrites it.
void InputManager::SetJoystickPosition(int row, int axis, float value)
{
    if (row < 0 || row >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return;
    m_Joysticks[row][axis] = value;
}

float InputManager::GetJoystickPosition(int row, int axis) const
{
    if (row < 0 || row >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return 0.0f;
    return m_Joysticks[row][axis];
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0 is rebuilt from the other rows, taking for each axis the position furthest from 0 with
    // its sign. This must be done before the axes update, because those with joyNum 0 read it.
    float* combined = m_Joysticks[0];
    for (int axis = 0; axis < kJoystickAxes; ++axis)
        combined[axis] = 0.0f;
    for (int row = 1; row < kJoystickRows; ++row)
    {
        for (int axis = 0; axis < kJoystickAxes; ++axis)
        {
            if (Magnitude(m_Joysticks[row][axis]) > Magnitude(combined[axis]))
                combined[axis] = m_Joysticks[row][axis];
        }
    }
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Held keys and joystick positions survive the frame. If this ran before ProcessInput, a key
// tapped within the frame would be lost to the axes, since only its down edge still shows it.
void InputManager::InputEndFrame()
{
    memset(m_KeysDown, 0, sizeof(m_KeysDown));
    memset(m_KeysUp, 0, sizeof(m_KeysUp));
    m_MouseDelta[0] = m_MouseDelta[1] = 0.0f;
    m_ScrollDelta[0] = m_ScrollDelta[1] = 0.0f;
    m_InputString.clear();
}

// Held keys are dropped without an up edge, so a later release of such a key reports nothing,
// while another press message counts as a new down edge. The mouse position and the text typed
// this frame are left as they are.
void InputManager::ResetInput()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    memset(m_KeysHeld, 0, sizeof(m_KeysHeld));
    memset(m_KeysDown, 0, sizeof(m_KeysDown));
    memset(m_KeysUp, 0, sizeof(m_KeysUp));
    memset(m_Joysticks, 0, sizeof(m_Joysticks));
    m_MouseDelta[0] = m_MouseDelta[1] = 0.0f;
    m_ScrollDelta[0] = m_ScrollDelta[1] = 0.0f;
}

InputManager* GetInputManagerPtr()
{
    // The cast keeps a null result null, so callers of this form must check it.
    return static_cast<InputManager*>(GetGameManagerIfExists(kInputManagerSlot));
}

InputManager& GetInputManager()
{
    return static_cast<InputManager&>(GetGameManagerByIndex(kInputManagerSlot));
}

void RegisterInputClasses()
{
    AttachBuiltClass(InputManager::GetClassIDStatic(), &DescribeBuiltClass<InputManager>);
}
