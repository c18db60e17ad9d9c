// The GUI manager's dispatch and the GUI state: focus, depth order, tab cycling, control ids,
// used events and exceptions, through native participants.
#include "tests/IMGUI/IMGUITestSupport.h"

// Sends events through the GUI manager to test behaviours whose onGUI lambdas play the part of
// scripts, and checks what they saw and what state is left. A behaviour that uses layout is called
// with a Layout event before the real one, so the lambdas filter on the event type or allow for
// two calls. Setting the type to Used is how a lambda claims an event. The GUI state and the
// keyboard focus are shared objects reached through global getters, and the last two tests drive
// the GUI state directly instead of dispatching.
TEST_F(IMGUITest, TapOnEmptySpaceClearsTheKeyboardControl)
{
    TestGUIBehaviour& behaviour = AddBehaviour();
    behaviour.onGUI = [](GUIState& state) { state.GetControlID(1, kGUIFocusKeyboard); };
    GetGUIManager().GetMasterKeyboardState().keyboardControl = 42;
    Dispatch(MouseEvent(kInputEventMouseDown, 5.0F, 5.0F));
    EXPECT_EQ(GetGUIManager().GetMasterKeyboardState().keyboardControl, 0);
    // A used mouse-down keeps it.
    GetGUIManager().GetMasterKeyboardState().keyboardControl = 42;
    behaviour.onGUI = [](GUIState& state)
    {
        if (state.GetEvent().type == kInputEventMouseDown)
            state.GetEvent().type = kInputEventUsed;
    };
    EXPECT_EQ(Dispatch(MouseEvent(kInputEventMouseDown, 5.0F, 5.0F)), uint32_t(kInputEventUsed));
    EXPECT_EQ(GetGUIManager().GetMasterKeyboardState().keyboardControl, 42);
    EXPECT_TRUE(GetGUIManager().GetGUIUsedTheMouse());
}

TEST_F(IMGUITest, LowDepthIsCalledFirstForInputAndLastForRepaint)
{
    std::vector<int> order;
    TestGUIBehaviour& back = AddBehaviour();
    TestGUIBehaviour& front = AddBehaviour();
    back.onGUI = [&order](GUIState& state)
    {
        // The depth is set inside onGUI, so it is known only once the lambda has run; the Layout
        // call before the mouse-up supplies it for sorting.
        state.depth = 5;
        // Leaving out Layout keeps one entry per behaviour for each event sent.
        if (state.GetEvent().type != kInputEventLayout)
            order.push_back(5);
    };
    front.onGUI = [&order](GUIState& state)
    {
        state.depth = 0;
        if (state.GetEvent().type != kInputEventLayout)
            order.push_back(0);
    };
    Dispatch(MouseEvent(kInputEventMouseUp, 1.0F, 1.0F));
    // Input goes to the front first so that it can claim the event, although the back was added
    // first. Repaint runs the other way so that the front is painted over the back.
    EXPECT_EQ(order, (std::vector<int>{0, 5}));
    order.clear();
    InputEvent repaint = MouseEvent(kInputEventRepaint, 1.0F, 1.0F);
    GetGUIManager().DoGUIEvent(repaint, false);
    EXPECT_EQ(order, (std::vector<int>{5, 0}));

    // The front one uses the event: the back one never sees it.
    order.clear();
    front.onGUI = [&order](GUIState& state)
    {
        state.depth = 0;
        // The type is checked so that the Layout call is neither recorded nor marked as used.
        if (state.GetEvent().type == kInputEventMouseUp)
        {
            order.push_back(0);
            state.GetEvent().type = kInputEventUsed;
        }
    };
    Dispatch(MouseEvent(kInputEventMouseUp, 1.0F, 1.0F));
    EXPECT_EQ(order, (std::vector<int>{0}));
}

TEST_F(IMGUITest, TabCyclesForwardAndShiftTabBackwardWithWrapping)
{
    TestGUIBehaviour& behaviour = AddBehaviour();
    std::vector<int> ids;
    behaviour.onGUI = [&ids](GUIState& state)
    {
        // The lambda runs for Layout and again for the key, so the list is emptied to hold just
        // the three ids of the latest call.
        ids.clear();
        for (int i = 0; i < 3; ++i)
            ids.push_back(state.GetControlID(7, kGUIFocusKeyboard));
    };
    Dispatch(KeyDown(9));
    ASSERT_EQ(ids.size(), 3u);
    // This is a reference to the live state, so every check below reads the focus left by the
    // Dispatch just before it.
    KeyboardFocusState& keyboard = GetGUIManager().GetMasterKeyboardState();
    EXPECT_EQ(keyboard.keyboardControl, ids[0]) << "nothing focused: the first control";
    Dispatch(KeyDown(9));
    EXPECT_EQ(keyboard.keyboardControl, ids[1]);
    Dispatch(KeyDown(9, 1));
    EXPECT_EQ(keyboard.keyboardControl, ids[0]) << "shift + tab goes back";
    Dispatch(KeyDown(9, 1));
    // The focus was on the first of three controls, so one step back lands on the third.
    EXPECT_EQ(keyboard.keyboardControl, ids[2]) << "and wraps to the last control";
    Dispatch(KeyDown(25, 0));
    EXPECT_EQ(keyboard.keyboardControl, ids[0]) << "25 cycles too; forward wraps to the first";
}

TEST_F(IMGUITest, ControlIDsRepeatInOnGUIAndIncreaseOutsideIt)
{
    GUIState& state = GetGUIState();
    // Outside OnGUI the same hint gives a new id on every call, since no owner's list of controls
    // is there to match against.
    const int first = state.GetControlID(1, kGUIFocusNative);
    const int second = state.GetControlID(1, kGUIFocusNative);
    EXPECT_EQ(second, first + 1);
    TestGUIBehaviour& behaviour = AddBehaviour();
    std::vector<int> ids;
    behaviour.onGUI = [&ids](GUIState& gui)
    {
        ids.push_back(gui.GetControlID(3, kGUIFocusNative));
        ids.push_back(gui.GetControlID(4, kGUIFocusNative));
    };
    Dispatch(MouseEvent(kInputEventMouseUp, 0.0F, 0.0F));
    // Two calls with two controls each give four ids. The pairs must match across calls, because
    // hot and keyboard control are remembered by id from one event to the next.
    ASSERT_EQ(ids.size(), 4u) << "layout and input";
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(ids[1], ids[3]);
    EXPECT_NE(ids[0], ids[1]);
    // A used event hands out -1.
    behaviour.onGUI = [&ids](GUIState& gui)
    {
        // Returning on Layout leaves the mouse-up as the one event that is marked used and adds an
        // id. The list is not emptied, so the result is read from its end.
        if (gui.GetEvent().type == kInputEventLayout)
            return;
        gui.GetEvent().type = kInputEventUsed;
        ids.push_back(gui.GetControlID(3, kGUIFocusNative));
    };
    Dispatch(MouseEvent(kInputEventMouseUp, 0.0F, 0.0F));
    EXPECT_EQ(ids.back(), -1);
}

TEST_F(IMGUITest, UsedEventsLeaveTheQueueAndMovesReachNoOnGUI)
{
    TestGUIBehaviour& behaviour = AddBehaviour();
    behaviour.onGUI = [](GUIState& state)
    {
        if (state.GetEvent().type == kInputEventMouseDown)
            state.GetEvent().type = kInputEventUsed;
    };
    InputEventQueue& queue = GetInputEventQueue();
    queue.Push(MouseEvent(kInputEventMouseMove, 1.0F, 1.0F));
    queue.Push(MouseEvent(kInputEventMouseDown, 1.0F, 1.0F));
    queue.Push(MouseEvent(kInputEventMouseUp, 1.0F, 1.0F));
    GetGUIManager().DoInputEvents();
    // The used mouse-down is taken out of the queue. The move stays queued for other readers even
    // though no onGUI was called for it.
    ASSERT_EQ(queue.Size(), 2);
    EXPECT_EQ(queue.Get(0).type, uint32_t(kInputEventMouseMove));
    EXPECT_EQ(queue.Get(1).type, uint32_t(kInputEventMouseUp));
    for (uint32_t type : behaviour.seen)
        EXPECT_NE(type, uint32_t(kInputEventMouseMove));
    // Finding the mouse-down shows that the behaviour was called at all; with an empty list the
    // loop above would pass without checking anything.
    EXPECT_NE(std::find(behaviour.seen.begin(), behaviour.seen.end(), uint32_t(kInputEventMouseDown)),
              behaviour.seen.end());
}

TEST_F(IMGUITest, ThrowingOnGUILeavesAnEmptyClipStackAndNoOwner)
{
    TestGUIBehaviour& thrower = AddBehaviour();
    TestGUIBehaviour& next = AddBehaviour();
    thrower.throws = true;
    thrower.onGUI = [](GUIState& state)
    {
        // This push has no matching Pop, so the clean-up after the exception has to drop the clip.
        state.clipStack.Push(state.GetEvent(), Rectf(0.0F, 0.0F, 5.0F, 5.0F), Vector2f(0.0F, 0.0F),
                             Vector2f(0.0F, 0.0F), false);
    };
    uint32_t clipsSeen = 0;
    next.onGUI = [&clipsSeen](GUIState& state) { clipsSeen = state.clipStack.GetCount(); };
    Dispatch(MouseEvent(kInputEventMouseUp, 0.0F, 0.0F));
    GUIState& state = GetGUIState();
    EXPECT_EQ(state.clipStack.GetCount(), 0u);
    EXPECT_EQ(state.currentOwner, nullptr);
    EXPECT_EQ(state.onGUIDepth, 0);
    // The one entry is the base clip; a clip left over from the thrower would make it two.
    EXPECT_EQ(clipsSeen, 1u) << "the next behaviour gets a fresh stack";
}

TEST_F(IMGUITest, BehavioursWithoutLayoutAreCalledAtOnceAndStateResetsPerCall)
{
    TestGUIBehaviour& direct = AddBehaviour();
    direct.useLayout = false;
    TestGUIBehaviour& laid = AddBehaviour();
    ColorRGBAf seenColor;
    // Starting from -1 tells a lambda that was not called apart from one that saw the GUI enabled
    // or disabled.
    int seenEnabled = -1;
    direct.onGUI = [](GUIState& state)
    {
        state.color = ColorRGBAf(1.0F, 0.0F, 0.0F, 1.0F);
        state.enabled = 0;
    };
    laid.onGUI = [&](GUIState& state)
    {
        seenColor = state.color;
        seenEnabled = state.enabled;
    };
    Dispatch(MouseEvent(kInputEventMouseUp, 0.0F, 0.0F));
    // Without layout there is no Layout call, so the mouse-up is the first and only event seen.
    EXPECT_EQ(direct.seen, (std::vector<uint32_t>{kInputEventMouseUp}));
    EXPECT_EQ(laid.seen, (std::vector<uint32_t>{kInputEventLayout, kInputEventMouseUp}));
    // Green tells the two colours apart: it is 1 in the default and 0 in the red set by the other
    // behaviour.
    EXPECT_FLOAT_EQ(seenColor.g, 1.0F);
    EXPECT_EQ(seenEnabled, 1);
}

TEST_F(IMGUITest, NamedControlsFocusAndReportTheirName)
{
    GUIState& state = GetGUIState();
    OwnerGUIState owner;
    // BeginOnGUI and EndOnGUI are paired by hand here, as no dispatch surrounds the calls.
    state.BeginOnGUI(owner);
    // The name attaches to the next id handed out, so it has to be set before GetControlID, and
    // FocusControl can find it only after that.
    state.SetNextControlName("ok");
    const int id = state.GetControlID(5, kGUIFocusKeyboard);
    state.FocusControl("ok");
    EXPECT_EQ(state.keyboardControl, id);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "ok");
    state.keyboardControl = 0;
    EXPECT_EQ(state.GetNameOfFocusedControl(), "");
    // An unknown name gives no control the focus.
    state.FocusControl("missing");
    EXPECT_EQ(state.keyboardControl, 0);
    state.EndOnGUI();
}

TEST_F(IMGUITest, ControlTypesFollowEnabledClipAndHotControl)
{
    GUIState& state = GetGUIState();
    InputEvent event = MouseEvent(kInputEventMouseDown, 5.0F, 5.0F);
    state.SetEvent(event);
    state.clipStack.Begin(event);
    // One combination of GUI state and event type, with the type the control should be told. A hot
    // value of 0 means that no control is hot.
    struct Case
    {
        int enabled;
        bool insideClip;
        int hot;
        int id;
        uint32_t type;
        int expected;
    };
    // Disabled controls ignore input, even when hot, but still see Repaint. Outside the clip mouse
    // events are ignored and keys pass, unless the asking control 3 is hot, which lets its drag
    // through. With control 9 hot, control 3 gets neither drags nor keys.
    const Case cases[] = {
        {1, true, 0, 3, kInputEventMouseDown, kInputEventMouseDown},
        {0, true, 0, 3, kInputEventMouseDown, kInputEventIgnore},
        {0, true, 0, 3, kInputEventRepaint, kInputEventRepaint},
        {1, false, 0, 3, kInputEventMouseDown, kInputEventIgnore},
        {1, false, 0, 3, kInputEventKeyDown, kInputEventKeyDown},
        {1, false, 3, 3, kInputEventMouseDrag, kInputEventMouseDrag},
        {1, false, 9, 3, kInputEventMouseDrag, kInputEventIgnore},
        {1, false, 9, 3, kInputEventKeyDown, kInputEventIgnore},
        {0, true, 3, 3, kInputEventMouseUp, kInputEventIgnore},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " inside " << c.insideClip << " hot "
                                        << c.hot << " type " << c.type);
        state.enabled = c.enabled;
        state.SetHotControl(c.hot);
        // The clips are set up with a mouse event, and the type under test is put in afterwards,
        // just before the question is asked.
        event.type = kInputEventMouseDown;
        state.clipStack.Clear();
        state.clipStack.Begin(event);
        // A clip from 100 to 105 does not contain the mouse, which was placed at (5, 5).
        if (!c.insideClip)
            state.clipStack.Push(event, Rectf(100.0F, 100.0F, 5.0F, 5.0F), Vector2f(0.0F, 0.0F),
                                 Vector2f(0.0F, 0.0F), false);
        event.type = c.type;
        EXPECT_EQ(GetTypeForControl(state, event, c.id), c.expected);
    }
    // The GUI state outlives this test, so hot control, enabled flag and clips are put back, and
    // the state returns to its own event because the one used here is a local variable.
    state.SetHotControl(0);
    state.enabled = 1;
    state.clipStack.Clear();
    state.SetOwnEventCurrent();
}
