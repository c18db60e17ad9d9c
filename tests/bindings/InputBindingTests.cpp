// Input and the sensors seen from script code: key codes and names at and beyond the edges, mouse
// buttons far outside the key codes, axes configured twice, the touch list without fingers and the
// sensor objects; a platform layer with motion, location and heading filled by the test.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/input/InputManager.h"
#include "Runtime/input/KeyCodes.h"
#include "Runtime/input/PlatformInput.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string CallInputProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("InputProbes"), nullptr, method, nullptr, 0);
}

class InputBindingTest : public BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        if (!KeyNameTablesExist())
            CreateKeyNameTables();
        if (GetInputManagerPtr() == nullptr)
            SetGameManagerByIndex(kInputManagerSlot, CreateGameManagerFromCode(kClassIDInputManager));
        m_Input = GetInputManagerPtr();
        ASSERT_NE(m_Input, nullptr);
        m_Input->ResetInput();
    }
    void TearDown() override
    {
        m_Input->ResetInput();
        SetPlatformInput(nullptr);
        BindingSceneTest::TearDown();
    }

    InputManager* m_Input = nullptr;
};

TEST_F(InputBindingTest, KeyCodesOutsideTheKeysRaiseAndMouseButtonsOutsideThemReadFalse)
{
    m_Input->SetKeyState(569, 1);
    m_Input->SetKeyState(KeyCodeFromName("space"), 1);
    m_Input->SetKeyState(kKeyCodeMouse0, 1);
    EXPECT_EQ(CallInputProbe("Keys"), "False|True|VeltoException:Invalid KeyCode enum.|"
                                      "VeltoException:Invalid KeyCode enum.|"
                                      "VeltoException:Input Key named: nokey is unknown|"
                                      "VeltoException:Input Key named:  is unknown|True|True|False|True|"
                                      "False|False|False|False");
}

TEST_F(InputBindingTest, AnAxisNamedTwiceAnswersTheLargerMagnitudeAndTheMouseHasNoDepth)
{
    InputAxis small;
    small.m_Name = "Twice";
    small.value = 0.25f;
    small.rawValue = 0.25f;
    InputAxis large = small;
    large.value = -0.75f;
    large.rawValue = -1.0f;
    large.positiveButton = KeyCodeFromName("a");
    m_Input->GetAxes().push_back(small);
    m_Input->GetAxes().push_back(large);
    m_Input->SetKeyState(KeyCodeFromName("a"), 1);
    m_Input->SetMousePosition(12.5f, 7.0f);
    m_Input->SetScrollDelta(1.0f, 2.0f);
    EXPECT_EQ(CallInputProbe("AxesAndMouse"), "-0.75|-1|0|True|False|12.5,7,0|0|True|True");
    m_Input->GetAxes().pop_back();
    m_Input->GetAxes().pop_back();
}

TEST_F(InputBindingTest, NoFingersGiveEmptyArraysAndOutOfBoundsIndices)
{
    EXPECT_EQ(CallInputProbe("TouchesWithoutFingers"),
              "0|0|False|VeltoException:Index out of bounds.|VeltoException:Index out of bounds.|0");
}

TEST_F(InputBindingTest, TextInputSettingsRoundTrip)
{
    EXPECT_EQ(CallInputProbe("TextInput"), "3,4|1|False|True|[]");
}

// A device with motion, a location and a heading.
class FakeSensors : public IPlatformInput
{
public:
    bool IsGyroAvailable() override { return true; }
    void GetGyro(GyroRecord& gyro) override
    {
        gyro = GyroRecord();
        gyro.attitude[3] = 0.5f;
    }
    int GetLocationStatus() override { return kServiceRunning; }
    void GetLastLocation(LocationRecord& location) override
    {
        location = LocationRecord();
        location.latitude = 48.5f;
    }
    bool GetCompassEnabled() override { return true; }
    int GetJoystickCount() override { return 2; }
};

TEST_F(InputBindingTest, SensorObjectsAreMadeOnceAndReadThePlatform)
{
    {
        mono_test::MonoLogCapture log;
        // Without hardware: the identity attitude; the last location comes with the console line.
        EXPECT_EQ(CallInputProbe("Sensors"), "True|False|1|0|0|False|1|0|0");
        EXPECT_EQ(log.CountConsole("Location service updates are not enabled. Check "
                                   "Handheld.locationServiceStatus before querying last location.\n"),
                  1)
            << log.console();
    }
    FakeSensors sensors;
    SetPlatformInput(&sensors);
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallInputProbe("Sensors"), "True|True|0.5|2|48.5|True|1|0|2");
    EXPECT_EQ(log.CountConsole("Location service updates are not enabled"), 0);
}
} // namespace

namespace
{
std::string CallServiceProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("ServiceProbes"), nullptr, method, nullptr, 0);
}

// Integer ranges never reach the far end, whichever way round; the float range runs from max
// towards min and never reaches min.
TEST_F(BindingSceneTest, RandomRangesKeepTheirEnds)
{
    EXPECT_EQ(CallServiceProbe("Ranges"), "345|234|False|True|5|7|3");
}

// A missing string is empty, not null; a value of another kind gives the default.
TEST_F(BindingSceneTest, PreferencesAnswerOnlyTheirOwnKind)
{
    EXPECT_EQ(CallServiceProbe("PreferenceKinds"), "True|42|2.5|1.5|0");
}
} // namespace

namespace
{
std::string CallMotionProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("MotionProbes"), nullptr, method, nullptr, 0);
}

// Looking at its own position leaves the rotation; self and world turns of an unrotated root
// agree; rotating around a point moves on the circle and turns; the child walk reads the live
// hierarchy, so removing the current child skips the next.
TEST_F(BindingSceneTest, TransformFormsBuiltFromTheInternalCalls)
{
    EXPECT_EQ(CallMotionProbe("TransformForms"),
              "True|0.000,0.707,0.000,0.707|0.000,0.707,0.000,0.707|"
              "0.000,0.000,-1.000 0.000,0.707,0.000,0.707|0.000,0.000,1.000|"
              "1.000,0.000,-1.000|c0c1c2|c0c2");
}

// Level 1 warns, 2 and any other level is an error, 0 a plain entry; all from the script log's
// fixed place.
TEST_F(BindingSceneTest, ScriptLogLevelsMapToTheirEntryKinds)
{
    mono_test::MonoLogCapture log;
    CallMotionProbe("LogLevels");
    EXPECT_EQ(log.CountLog(kLogTypeWarning, "level 1"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "level 2"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "level 7"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeLog, "level 0"), 1);
    EXPECT_EQ(log.CountConsole("(Filename: artifacts/iPhonePlayer-armv7Generated/VeltoEngineDebug Line: 49)"),
              4)
        << log.console();
}
} // namespace
