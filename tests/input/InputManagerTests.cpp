/*
 * Drives an input manager as a frame would and checks what the queries answer. Key states,
 * joystick positions and mouse deltas go in first, ProcessInput turns them into axis values over a
 * time step, and InputEndFrame then drops the press and release edges. Axis queries therefore need
 * a ProcessInput after the input changed, while key and button queries answer at once. The last
 * part builds serialized records by hand and compares them byte for byte with what the manager
 * reads and writes. The fixture puts a new manager in the global slot for each test, so no key
 * state carries over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/gui/FrameInput.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerInput.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/input/InputTestSupport.h"

using input_test::InputManagerTest;

TEST_F(InputManagerTest, TheEighteenDefaultAxesInTableOrder)
{
    // Names such as "Horizontal" and "Fire1" occur in more than one row, so rows are matched by
    // index and not by name.
    const struct
    {
        const char* name;
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity, dead, sensitivity;
        bool snap, invert;
        int axis;
    } kExpected[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
        {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0},
        {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1},
        {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2},
        {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0},
        {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1},
        {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0},
        {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0},
    };
    // Reset rebuilds the same table.
    m_Input->GetAxes().clear();
    // The table was emptied just before, so the rows checked below can come only from Reset.
    m_Input->Reset();
    const InputManager::Axes& axes = m_Input->GetAxes();
    ASSERT_EQ(18u, axes.size());
    for (size_t i = 0; i < axes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const InputAxis& a = axes[i];
        const auto& e = kExpected[i];
        EXPECT_EQ(e.name, a.m_Name);
        EXPECT_EQ(e.type, a.type);
        // Axes hold key codes, not names. An empty name maps to code 0, which stands for no
        // button.
        EXPECT_EQ(KeyCodeFromName(e.positive), a.positiveButton);
        EXPECT_EQ(KeyCodeFromName(e.negative), a.negativeButton);
        EXPECT_EQ(KeyCodeFromName(e.altPositive), a.altPositiveButton);
        EXPECT_EQ(KeyCodeFromName(e.altNegative), a.altNegativeButton);
        EXPECT_EQ(e.gravity, a.gravity);
        EXPECT_EQ(e.dead, a.dead);
        EXPECT_EQ(e.sensitivity, a.sensitivity);
        EXPECT_EQ(e.snap, a.snap);
        EXPECT_EQ(e.invert, a.invert);
        EXPECT_EQ(e.axis, a.axis);
        EXPECT_EQ(0, a.joyNum);
    }
}

// Follows the first "Horizontal" axis, whose sensitivity, gravity and snap set the pace. Frames
// last 0.1 seconds, so a rate of 3 gives steps of 0.3.
TEST_F(InputManagerTest, HorizontalRisesSnapsFreezesAndFallsBackToZero)
{
    const core::string horizontal("Horizontal");
    // Held "d": +3 per second up to 1.
    Key("d", true);
    Frame(0.1f);
    EXPECT_NEAR(0.3f, m_Input->GetAxis(horizontal), 1e-6f);
    // The raw value skips the smoothing and is at its full size from the first frame.
    EXPECT_EQ(1.0f, m_Input->GetAxisRaw(horizontal));
    // Six frames would add up to 1.8, so the value must stop at 1.
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_EQ(1.0f, m_Input->GetAxis(horizontal));

    // "left" while positive: 0 in that frame, then -3 per second to -1.
    Key("d", false);
    Key("left", true);
    Frame(0.1f);
    // This is the snap: a press against the current sign drops the value to 0 rather than letting
    // it run down from 1. The new direction starts to count one frame later.
    EXPECT_EQ(0.0f, m_Input->GetAxis(horizontal));
    Frame(0.1f);
    EXPECT_NEAR(-0.3f, m_Input->GetAxis(horizontal), 1e-6f);
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_EQ(-1.0f, m_Input->GetAxis(horizontal));

    // Both directions: frozen, raw 0.
    Key("right", true);
    Frame(0.1f);
    // Opposite buttons cancel in the raw value, but this is not a release: gravity does not pull
    // the value back.
    EXPECT_EQ(-1.0f, m_Input->GetAxis(horizontal));
    EXPECT_EQ(0.0f, m_Input->GetAxisRaw(horizontal));

    // Released: back by gravity 3 per second, stopping exactly at 0.
    Key("right", false);
    Key("left", false);
    Frame(0.1f);
    EXPECT_NEAR(-0.7f, m_Input->GetAxis(horizontal), 1e-6f);
    // From -0.7, four more steps of 0.3 would reach 0.5, so gravity has to stop at 0 and not swing
    // past it.
    for (int i = 0; i < 4; ++i)
        Frame(0.1f);
    EXPECT_EQ(0.0f, m_Input->GetAxis(horizontal));
}

TEST_F(InputManagerTest, JoystickDeadZoneInversionAndMouseAxes)
{
    // Axis 1 of joystick 1 at 0.5: the inverted joystick "Vertical" reads -(0.5 - 0.19) / 0.81.
    m_Input->SetJoystickPosition(1, 1, 0.5f);
    m_Input->ProcessInput(0.02f);
    // The range beyond the dead zone is stretched to start at 0 and still reach 1 at full tilt:
    // 0.31 / 0.81 is about 0.383.
    const float expected = -((0.5f - 0.19f) / (1.0f - 0.19f));
    EXPECT_NEAR(-0.383f, expected, 0.001f);
    // The keyboard "Vertical" is 0 here, so the joystick axis has the larger magnitude and answers
    // for the name.
    EXPECT_FLOAT_EQ(expected, m_Input->GetAxis("Vertical"));
    EXPECT_FLOAT_EQ(expected, m_Input->GetAxisRaw("Vertical"));

    // A tilt inside the dead zone reads 0.
    m_Input->SetJoystickPosition(1, 1, 0.0f);
    // 0.1 is below the dead value of 0.19.
    m_Input->SetJoystickPosition(1, 0, 0.1f);
    m_Input->ProcessInput(0.02f);
    EXPECT_EQ(0.0f, m_Input->GetAxis("Horizontal"));

    // Equal magnitudes: the keyboard axis, listed first, wins.
    m_Input->GetAxes()[0].value = -0.5f;
    // Index 9 is the joystick "Horizontal" in the default table. The values are written straight
    // into the axes, and no ProcessInput may follow before the query, as it would compute them
    // anew.
    m_Input->GetAxes()[9].value = 0.5f;
    EXPECT_EQ(-0.5f, m_Input->GetAxis("Horizontal"));

    // Out-of-table joystick positions are dropped and read 0.
    m_Input->SetJoystickPosition(12, 0, 1.0f);
    m_Input->SetJoystickPosition(1, 20, 1.0f);
    // The read uses the same out-of-table indices as the write, so both directions have to check
    // them.
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(12, 0));
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(1, 20));

    // Mouse axes are not clamped.
    m_Input->SetMouseDelta(40.0f, 0.0f);
    // The delta of 40 times the sensitivity of 0.1 gives 4, well past the limit of 1 that holds
    // for the keyboard axes.
    m_Input->ProcessInput(0.02f);
    EXPECT_FLOAT_EQ(4.0f, m_Input->GetAxis("Mouse X"));
}

// A tap shorter than a frame must not get lost: until the frame ends the key counts as pressed,
// held and released at once.
TEST_F(InputManagerTest, EdgesOfAKeyPressedAndReleasedBetweenFrames)
{
    const int space = KeyCodeFromName("space");
    m_Input->SetKeyState(space, 1);
    m_Input->SetKeyState(space, 0);
    // The key is already up again, yet it reads as held because it went down during this frame.
    EXPECT_TRUE(m_Input->GetKey(space));
    EXPECT_TRUE(m_Input->GetKeyDown(space));
    EXPECT_TRUE(m_Input->GetKeyUp(space));
    // Button queries look up the key edges through the axis's buttons, so no ProcessInput is
    // needed.
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    EXPECT_TRUE(m_Input->GetAnyKeyDown());
    // Ending the frame drops the edges, and with them the held reading of a key that is no longer
    // down.
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->GetKey(space));
    EXPECT_FALSE(m_Input->GetKeyDown(space));
    EXPECT_FALSE(m_Input->GetKeyUp(space));
    EXPECT_FALSE(m_Input->GetAnyKey());

    // A repeated press of a held key leaves no edge; "Fire1" answers for three axes.
    Key("joystick button 0", true);
    // Clears the edge of the first press, so that the next one can be judged alone.
    m_Input->InputEndFrame();
    Key("joystick button 0", true);
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1"));
    EXPECT_TRUE(m_Input->GetButton("Fire1"));
    Key("mouse 0", true);
    // "mouse 0" belongs to another "Fire1" axis than the held joystick button. A fresh press there
    // counts even though the name was already held.
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
}

namespace
{
// A GUI text field that takes the keyboard during the frame.
void TakeTextFieldFocus()
{
    // The callback has no arguments, so it reaches the manager through the global slot that the
    // fixture filled.
    GetInputManager().SetTextFieldInput(true);
}
} // namespace

// Runs a whole player loop with a callback that claims the keyboard halfway. "d" is never released
// by the test, so the zeros at the end come from the change of focus.
TEST_F(InputManagerTest, ATextFieldTakingFocusReleasesKeysAndAxesFromTheNextFrame)
{
    SetFrameInput(&GetPlayerFrameInput());
    Key("d", true);
    m_Input->ProcessInput(0.1f);
    // Without a value above 0 beforehand, the final checks would pass for an axis that never
    // moved.
    ASSERT_GT(m_Input->GetAxis("Horizontal"), 0.0f);

    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // The callback table is shared by the whole process, so the previous entry is kept and put
    // back after the loop.
    const PlayerLoopCallback saved = callbacks.spare18;
    callbacks.spare18 = &TakeTextFieldFocus;
    PlayerLoop();
    callbacks.spare18 = saved;
    SetFrameInput(nullptr);

    EXPECT_FALSE(m_Input->GetKey(KeyCodeFromName("d")));
    EXPECT_EQ(0.0f, m_Input->GetAxis("Horizontal"));
    EXPECT_EQ(0.0f, m_Input->GetAxisRaw("Horizontal"));
}

namespace
{
// Builds the bytes of a serialized record field by field, independently of the transfer code under
// test. The setters return the builder, so a record reads as one chain in file order.
class RecordBytes
{
public:
    RecordBytes& Int(int32_t value) { return Raw(&value, 4); }
    RecordBytes& Float(float value) { return Raw(&value, 4); }
    // A bool takes one byte without padding. Callers put Align after the last of a run of bools.
    RecordBytes& Bool(bool value)
    {
        m_Bytes.push_back(value ? 1 : 0);
        return *this;
    }
    // Pads with zeros to the next multiple of 4, counted from the start of the record. It adds
    // nothing when the size already fits.
    RecordBytes& Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // A string is its length, its characters without a terminator, then padding. "space" takes 4 +
    // 5 = 9 bytes and is padded to 12; an empty string is just the 4 bytes of its length.
    RecordBytes& String(const std::string& text)
    {
        Int(int32_t(text.size()));
        Raw(text.data(), text.size());
        return Align();
    }
    DynamicArray<uint8_t> Buffer() const
    {
        DynamicArray<uint8_t> buffer(kMemTempAlloc);
        for (uint8_t byte : m_Bytes)
            buffer.PushBack(byte);
        return buffer;
    }

private:
    // Copies the value as it lies in memory, so the record has the byte order of the machine that
    // runs the test.
    RecordBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        return *this;
    }
    std::vector<uint8_t> m_Bytes;
};

// A vector with one "Jump" axis in which only the positive button's name varies. With an empty
// name the record is 64 bytes long, with "space" it is 72.
RecordBytes OneAxisRecord(const char* positive)
{
    RecordBytes record;
    // The 1 is the element count. The strings follow in the order of the type tree, where the
    // negative button comes before the positive one, so the varying name is the fifth.
    record.Int(1).String("Jump").String("").String("").String("").String(positive).String("").String("");
    // The two bools fill 2 bytes and Align adds 2 more, which puts the integers on a 4-byte
    // boundary.
    record.Float(1000.0f).Float(0.001f).Float(1000.0f).Bool(false).Bool(false).Align();
    record.Int(0).Int(0).Int(0);
    return record;
}

// A std::vector lets EXPECT_EQ compare the contents and print both sides on failure.
std::vector<uint8_t> Bytes(const DynamicArray<uint8_t>& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}
} // namespace

// Checks the layout first and then the data: the type tree names the fields, and the records show
// how a button travels from name to code and back.
TEST_F(InputManagerTest, TransferStoresButtonsByName)
{
    TypeTree tree;
    GenerateTypeTree(*m_Input, tree);
    EXPECT_EQ("InputManager", tree.m_Type);
    EXPECT_EQ(2, tree.m_Version);
    const TypeTreeNode* axes = FindTypeTreeChild(tree, "m_Axes");
    ASSERT_NE(nullptr, axes);
    EXPECT_EQ("vector", axes->m_Type);
    EXPECT_EQ(0x800, axes->m_MetaFlag & 0x800);
    const TypeTreeNode* axis = FindTypeTreeChild(*axes, "Array.data");
    ASSERT_NE(nullptr, axis);
    EXPECT_EQ("InputAxis", axis->m_Type);
    EXPECT_EQ(3, axis->m_Version);
    const char* const kFields[] = {"m_Name",
                                   "descriptiveName",
                                   "descriptiveNegativeName",
                                   "negativeButton",
                                   "positiveButton",
                                   "altNegativeButton",
                                   "altPositiveButton",
                                   "gravity",
                                   "dead",
                                   "sensitivity",
                                   "snap",
                                   "invert",
                                   "type",
                                   "axis",
                                   "joyNum"};
    // Runs parallel to kFields. The four buttons are strings here although the axis holds them as
    // integers.
    const char* const kTypes[] = {"string", "string", "string", "string", "string",
                                  "string", "string", "float",  "float",  "float",
                                  "bool",   "bool",   "int",    "int",    "int"};
    // Both lists are indexed by the loop below, so a different child count must end the test here.
    ASSERT_EQ(15u, axis->m_Children.size());
    int i = 0;
    for (const TypeTreeNode& field : axis->m_Children)
    {
        EXPECT_EQ(kFields[i], field.m_Name);
        EXPECT_EQ(kTypes[i], field.m_Type) << kFields[i];
        ++i;
    }

    // "Space" is not a key name: no button, written back as "".
    ReadObjectFromBuffer(*m_Input, OneAxisRecord("Space").Buffer());
    // Reading replaces the default table; it does not append to it.
    ASSERT_EQ(1u, m_Input->GetAxes().size());
    EXPECT_EQ(0, m_Input->GetAxes()[0].positiveButton);
    EXPECT_EQ(1000.0f, m_Input->GetAxes()[0].sensitivity);
    DynamicArray<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(*m_Input, written);
    // The unknown name is lost on the way: the record written back equals one that had an empty
    // name from the start.
    EXPECT_EQ(Bytes(OneAxisRecord("").Buffer()), Bytes(written));

    ReadObjectFromBuffer(*m_Input, OneAxisRecord("space").Buffer());
    EXPECT_EQ(32, m_Input->GetAxes()[0].positiveButton);
    // The array still holds the previous record, so writing must replace its contents for the
    // comparison to hold.
    WriteObjectToBuffer(*m_Input, written);
    EXPECT_EQ(Bytes(OneAxisRecord("space").Buffer()), Bytes(written));
}
