// The option-table tween component as script code under the player's JIT options: each group of
// HashTweenScripts.HashTweenChecks returns a table of what script code computed against what is
// expected. Script code drives the tweens' frames itself; the time manager is advanced once at
// 60 frames a second, so every frame of a group reads the same delta time.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Runs named groups of script checks and compares both their result tables and the log they leave.
// Both tests go through RunHashGroup, which loads the scripting manager, prepares the engine
// managers and the clock here, and then calls the group. A manager is created only when its slot
// is empty, so later groups reuse what earlier ones installed. The tests differ in the log they
// accept: the parameterised one wants it quiet, the table-driven one wants a given number of
// messages.
void EnsureSixtiethFrame()
{
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    // Retired tweens are destroyed through the deferred destruction.
    if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
        SetGameManagerByIndex(kDelayedCallManagerSlot, CreateGameManagerFromCode(kClassIDDelayedCallManager));
    TimeManager* time = static_cast<TimeManager*>(GetGameManagerIfExists(kTimeManagerSlot));
    if (time == nullptr)
    {
        time = static_cast<TimeManager*>(CreateGameManagerFromCode(kClassIDTimeManager));
        // A fatal assertion needs a function returning void, which is why this helper returns
        // nothing. On failure it leaves before a null manager is put in the slot.
        ASSERT_NE(nullptr, time);
        SetGameManagerByIndex(kTimeManagerSlot, time);
    }
    // Scale and capture rate have to be set before Update, the call that advances the clock: one
    // step is then 1/60 s, about 0.0167, however long the test really takes.
    time->SetTimeScale(1.0F);
    time->SetCaptureFramerate(60);
    time->Update();
    // Set back to 0 after the single step, because the manager stays in its slot and would
    // otherwise keep the fixed rate for whoever updates it next.
    time->SetCaptureFramerate(0);
}

std::vector<std::string> RunHashGroup(const char* group)
{
    // Called for its effect alone, ahead of everything that needs the scripting side; the result
    // is not used.
    mono_test::GetLoadedMonoManager();
    EnsureSixtiethFrame();
    return mono_test::RunManagedCheckGroup("HashTweenScripts", "HashTweenChecks", group);
}

class HashTweenScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(HashTweenScriptTest, ScriptCodeGivesTheExpectedTable)
{
    // Has to exist before the group runs, since the counts below cover what is logged during the
    // run.
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunHashGroup(GetParam()));
    // Passing rows are not enough for these groups: errors, warnings and exceptions are each
    // counted as well, and the console text is printed when a count is off.
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
}

// A group runs only if it is named in a list, here or in the table below. The lambda turns the
// group name into the test name, so names must be unique and hold only characters GoogleTest
// accepts there, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Groups, HashTweenScriptTest,
                         ::testing::Values("Curves", "Defaults", "Options", "ValueTweens", "ColorTweens",
                                           "RunCycle", "Conflicts", "Overlay", "TransformTargets",
                                           "PathSlots", "Splines", "TransformSteps", "RigidBodySteps",
                                           "ShakeAndPunch", "FromForms", "Registry", "PausedDelay"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Groups whose script code makes the component report: the rows pass and the log holds exactly
// the expected lines.
struct ReportingGroup
{
    const char* group;
    int logType;
    int count;
    // A fragment of the message, not the whole line: BadPath stops after "a path " and expects
    // three messages containing it.
    const char* part;
};

TEST(HashTweenReportTest, BadInputIsReportedOnceAndNothingRunsOn)
{
    // The warning rows quote the fallback that is used instead, Once or ExponentialOut; the
    // remaining rows are errors.
    const ReportingGroup groups[] = {
        {"OddOptionList", kLogTypeError, 1, "an option list needs an even number of elements"},
        {"UnknownLoop", kLogTypeWarning, 1, "option loop on looped names no LoopKind: sideways; using Once"},
        {"UnknownEase", kLogTypeWarning, 1,
         "option ease on eased names no EaseKind: wobbly; using ExponentialOut"},
        {"EaseOutOfRange", kLogTypeWarning, 1,
         "option ease on eased names no EaseKind: 40; using ExponentialOut"},
        {"NoAudioSource", kLogTypeError, 1, "an audio tween needs an audio source on: silent"},
        {"UnknownKind", kLogTypeError, 1, "no tween of kind and variant wobble/to on: odd"},
        {"PunchEaseOnValue", kLogTypeError, 1, "ease kind 32 has no curve for the value tween on: valued"},
        {"CallbackNotText", kLogTypeError, 1,
         "callbacks are given by method name (text); onstart on: called"},
        {"ValueWithoutCallback", kLogTypeError, 1,
         "a value tween needs the from, to and onupdate options: valued"},
        {"ValueOfBadType", kLogTypeError, 1,
         "a value tween animates a float, Vector2, Vector3, Rect or Color, not: String"},
        {"FadeWithoutOverlay", kLogTypeError, 2, "no fade overlay exists"},
        {"NoOptions", kLogTypeError, 1, "no tween options for this component on: bare"},
        {"FacingWithoutTarget", kLogTypeError, 1, "a facing tween needs the looktarget option on: facer"},
        {"AxisOfWrongType", kLogTypeError, 1, "option y on typed holds String, not a Single."},
        {"SinglePointPath", kLogTypeError, 1, "a path move needs more than one point on: lone"},
        {"BadPath", kLogTypeError, 3, "HashTweenComponent: a path "},
        {"PolylineHandles", kLogTypeError, 2, "drawing with editor handles is not available"},
        {"SplineHandles", kLogTypeError, 60, "drawing with editor handles is not available"},
    };
    for (const ReportingGroup& expected : groups)
    {
        // All rows share the same assertions, so the trace tells which group failed.
        SCOPED_TRACE(std::string(expected.group) + ": " + expected.part);
        // Created anew for each row so that counts start from nothing. PolylineHandles and
        // SplineHandles look for the same text, 2 and 60 times; one capture for both would hold 62
        // by the second.
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(RunHashGroup(expected.group));
        EXPECT_EQ(expected.count, capture.CountLog(expected.logType, expected.part)) << capture.console();
        EXPECT_EQ(expected.count, capture.CountLog(expected.logType, "")) << capture.console();
        // Bad input has to be reported through the log, so an exception fails the row even when
        // its expected messages are there.
        EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
    }
}
} // namespace
