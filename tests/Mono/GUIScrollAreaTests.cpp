// Clip groups, scroll areas and windows from script code in real GUI calls: a script behaviour's
// OnGUI runs through the GUI manager's dispatch (BeginGUI, the layout event, the event, EndGUI)
// for each scenario's events, and the behaviour writes the rows of GUIFoundationScripts's
// ScrollAreaChecks as it sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/MonoGUIBehaviour.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Feeds fixed lists of input events to a managed behaviour through the GUI manager and then reads
// back what it recorded. Each scenario runs in a set order: a "select" call names it to the
// managed side, a ProbeInGUI sends its events one by one, and a second call with the bare name
// fetches the checks. The log capture is opened first and spans all three steps, so the message
// counts at the end cover the probe's setup and teardown too.
InputEvent Mouse(uint32_t type, float x, float y, float deltaY = 0.0F)
{
    InputEvent event;
    event.type = type;
    event.mousePosition.x = x;
    event.mousePosition.y = y;
    event.delta.y = deltaY;
    event.clickCount = 1;
    event.pressure = 1.0F;
    return event;
}

// Sets only the type and the character; everything else, the pointer position included, keeps
// InputEvent's defaults.
InputEvent Key(uint16_t character)
{
    InputEvent event;
    event.type = kInputEventKeyDown;
    event.character = character;
    return event;
}

// The pointer is put at (0, 0), so a repaint does not carry on the position of the mouse event
// before it.
InputEvent Repaint()
{
    return Mouse(kInputEventRepaint, 0.0F, 0.0F);
}

// The probe behaviour on a game object, linked into the GUI manager as the player links it.
class ProbeInGUI
{
public:
    ProbeInGUI()
    {
        // Called for its effect: the managed assemblies must be loaded before the probe's class is
        // looked up below.
        mono_test::GetLoadedMonoManager();
        // The managers may be left from an earlier scenario in the same process, since the
        // destructor does not remove them.
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        RegisterIMGUI();
        // This state outlasts a single probe, so a control left hot by an earlier scenario could
        // otherwise still claim the mouse here.
        GetPersistentGUIState().hotControl = 0;
        m_Script = CreateMonoScriptForClass(
            mono_test::GetLoadedMonoManager().FindClassInImages("GUIFoundationScripts", "ScrollAreaProbe"));
        m_GameObject = CreateGameObjectWithComponentsEx("ScrollAreaProbe", 0, 0, "Transform", nullptr);
        MonoBehaviour* behaviour =
            static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
        behaviour->Reset();
        m_GameObject->AddComponentInternal(behaviour);
        // The script is set before Activate, so the behaviour already has its managed class when
        // the game object becomes active.
        behaviour->SetScript(m_Script);
        m_GameObject->Activate();
    }
    // Undoes the setup in dependency order: the game object goes while its script still exists,
    // then the script, and the behaviour hooks are replaced by an empty set before the GUI itself
    // is cleaned up.
    ~ProbeInGUI()
    {
        DestroyGameObjectHierarchy(*m_GameObject);
        DestroyObjectByInstanceID(m_Script->GetInstanceID());
        SetMonoBehaviourGUIHooks(MonoBehaviourGUIHooks());
        CleanupIMGUI();
    }
    // Takes the event by value, so the dispatch works on a copy and the scenario's list stays as
    // written. The flag is false for a repaint and true for every other type.
    void Send(InputEvent event) { GetGUIManager().DoGUIEvent(event, event.type != kInputEventRepaint); }

private:
    MonoScript* m_Script;
    Velto::GameObject* m_GameObject;
};

struct Scenario
{
    // Serves as the managed scenario name and as the suffix of the test name, so it must be unique
    // and hold only characters that gtest accepts there.
    const char* name;
    std::vector<InputEvent> events;
};

class GUIScrollAreaTest : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(GUIScrollAreaTest, ScriptSeesTheExpectedRows)
{
    const Scenario& scenario = GetParam();
    mono_test::MonoLogCapture log;
    // For "Wheel" the argument is "select Wheel". This has to come before the probe exists, so
    // that the behaviour's first event already belongs to the right scenario.
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup(
        "GUIFoundationScripts", "ScrollAreaChecks", (std::string("select ") + scenario.name).c_str()));
    {
        // The inner scope destroys the probe before the results are fetched, so the recorded rows
        // have to outlive the behaviour.
        ProbeInGUI probe;
        for (const InputEvent& event : scenario.events)
            probe.Send(event);
    }
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GUIFoundationScripts", "ScrollAreaChecks", scenario.name));
    // Only the throwing scenarios report an exception, once; nothing complains about the clip stack.
    const int thrown = log.CountLog(kLogTypeException, "thrown inside a scroll area") +
                       log.CountLog(kLogTypeError, "thrown inside a scroll area");
    const std::string name = scenario.name;
    // The comparison binds tighter than the conditional, so the two throwing names expect 1 and
    // the others 0. The count adds both log types, so one exception reported under each would give
    // 2 and fail.
    EXPECT_EQ(thrown, name == "Throws" || name == "WindowThrows" ? 1 : 0) << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "GUIClip"), 0) << log.console();
    // Every bar finds its thumb and buttons by name.
    EXPECT_EQ(log.CountLog(kLogTypeWarning, "Unable to find style"), 0) << log.console();
}

// One probe receives a scenario's whole list, so a press affects the events after it. "Windows"
// presses at (100, 100), drags to (130, 120), a move of 30 by 20, and releases there before the
// final repaint.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, GUIScrollAreaTest,
    ::testing::Values(Scenario{"VerticalBar",
                               {Repaint(), Mouse(kInputEventMouseDown, 202.0F, 210.0F),
                                Mouse(kInputEventMouseUp, 202.0F, 210.0F),
                                Mouse(kInputEventMouseDown, 190.0F, 210.0F),
                                Mouse(kInputEventMouseUp, 190.0F, 210.0F)}},
                      Scenario{"Wheel",
                               {Mouse(kInputEventScrollWheel, 50.0F, 50.0F, 1.0F), Repaint(),
                                Mouse(kInputEventScrollWheel, 50.0F, 50.0F, 1.0F), Repaint(),
                                Mouse(kInputEventScrollWheel, 250.0F, 250.0F, 1.0F), Repaint()}},
                      Scenario{"ScrollToShow", {Repaint(), Repaint()}}, Scenario{"Throws", {Repaint()}},
                      Scenario{"ClipGroups", {Mouse(kInputEventMouseDown, 60.0F, 70.0F), Repaint()}},
                      Scenario{"LaidOut", {Repaint()}}, Scenario{"WindowThrows", {Repaint(), Repaint()}},
                      Scenario{"Order",
                               {Repaint(), Mouse(kInputEventMouseDown, 75.0F, 75.0F),
                                Mouse(kInputEventMouseUp, 75.0F, 75.0F), Repaint(),
                                Mouse(kInputEventMouseDown, 75.0F, 75.0F),
                                Mouse(kInputEventMouseUp, 75.0F, 75.0F), Repaint(), Key('a'), Repaint()}},
                      Scenario{"Modal",
                               {Repaint(), Mouse(kInputEventMouseDown, 160.0F, 160.0F),
                                Mouse(kInputEventMouseUp, 160.0F, 160.0F), Repaint()}},
                      Scenario{"Windows",
                               {Repaint(), Mouse(kInputEventMouseDown, 100.0F, 100.0F),
                                Mouse(kInputEventMouseDrag, 130.0F, 120.0F),
                                Mouse(kInputEventMouseUp, 130.0F, 120.0F), Repaint()}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });
} // namespace
