// Windows: modal refusal, dragging, bounds, focus and the modal window's grip on the mouse.
#include "tests/IMGUI/IMGUITestSupport.h"

namespace
{
// Runs a test's body as a window function.
struct WindowBody
{
    std::function<void(GUIWindow&)> body;
    // The data pointer is the WindowBody that Delegate stored, which lets a lambda with captures
    // run behind a plain function pointer.
    static bool Invoke(GUIWindow& window, void* data)
    {
        static_cast<WindowBody*>(data)->body(window);
        return true;
    }
};

// The delegate keeps only the address of the body, so the body must outlive every call that can
// still run the window function.
GUIWindowDelegate Delegate(WindowBody& body)
{
    GUIWindowDelegate function;
    function.invoke = &WindowBody::Invoke;
    function.data = &body;
    return function;
}
} // namespace

TEST_F(IMGUITest, SecondModalWindowIsRefusedAndDragNeedsAWindow)
{
    GUIState& state = GetGUIState();
    WindowBody body;
    body.body = [](GUIWindow&) {};
    DoWindow(1, Rectf(0.0F, 0.0F, 10.0F, 10.0F), Delegate(body), GUIContent(), nullptr, false, true);
    LogCapture log;
    // Differs from the first window's rect, so the check tells the caller's own rect handed back
    // from that of the window already shown.
    const Rectf passed(5.0F, 6.0F, 7.0F, 8.0F);
    EXPECT_EQ(DoWindow(2, passed, Delegate(body), GUIContent(), nullptr, false, true), passed);
    EXPECT_TRUE(log.Contains("You cannot show two modal windows at once"));
    EXPECT_TRUE(HasModalWindow());
    // No window function is running at this point, so the call only logs.
    DragWindow(Rectf(0.0F, 0.0F, 100.0F, 100.0F));
    EXPECT_TRUE(log.Contains("Dragwindow can only be called within a window callback"));
    // The pointer is cleared along with the delete, so nothing that reads the state later finds a
    // freed list.
    delete state.windows;
    state.windows = nullptr;
}

TEST_F(IMGUITest, WindowsBoundsOfAnEmptyListAreInverted)
{
    GUIState& state = GetGUIState();
    // With no list at all the bounds are a default rect; a list without windows is the separate
    // case below.
    EXPECT_EQ(GetWindowsBounds(), Rectf());
    state.windows = new GUIWindowList();
    // The position is the largest finite float and the size its negative, so a caller has to rule
    // out an empty list before using the result as an area.
    const Rectf empty = GetWindowsBounds();
    EXPECT_FLOAT_EQ(empty.x, 3.4028235e38F);
    EXPECT_FLOAT_EQ(empty.y, 3.4028235e38F);
    EXPECT_FLOAT_EQ(empty.width, -3.4028235e38F);
    EXPECT_FLOAT_EQ(empty.height, -3.4028235e38F);
    WindowBody body;
    body.body = [](GUIWindow&) {};
    DoWindow(1, Rectf(10.0F, 10.0F, 20.0F, 20.0F), Delegate(body), GUIContent(), nullptr, false, false);
    DoWindow(2, Rectf(50.0F, 0.0F, 10.0F, 5.0F), Delegate(body), GUIContent(), nullptr, false, false);
    // The union runs from x = 10 to 50 + 10 = 60 and from y = 0 to 10 + 20 = 30, hence 50 x 30.
    EXPECT_EQ(GetWindowsBounds(), Rectf(10.0F, 0.0F, 50.0F, 30.0F));
    BringWindowToBack(1);
    delete state.windows;
    state.windows = nullptr;
}

// A behaviour that shows one draggable window and a button behind it, through the manager.
class WindowDispatchTest : public IMGUITest
{
protected:
    void SetUp() override
    {
        // The base fixture replaces the GUI manager, so the behaviour can be added only
        // afterwards.
        IMGUITest::SetUp();
        m_Window.body = [this](GUIWindow& window)
        {
            GUIState& state = GetGUIState();
            m_WindowTypes.push_back(GetTypeForControl(state, state.GetEvent(), 1));
            // The handle is in window coordinates: the top 20 pixels. A press at (30, 25) on a
            // window at (20, 20) lands at (10, 5), inside it.
            DragWindow(Rectf(0.0F, 0.0F, 10000.0F, 20.0F));
            (void)window;
        };
        TestGUIBehaviour& behaviour = AddBehaviour();
        behaviour.onGUI = [this](GUIState& state)
        {
            // The returned rect is stored and passed in again at the next event; without that a
            // drag would not last.
            m_Rect = DoWindow(7, m_Rect, Delegate(m_Window), GUIContent(), nullptr, false, m_Modal);
            // The ID is requested during layout as well, so both kinds of pass ask for the same
            // controls in the same order. Only the other events are recorded.
            const int id = state.GetControlID(99, kGUIFocusNative);
            if (state.GetEvent().type != kInputEventLayout)
                m_BehindTypes.push_back(GetTypeForControl(state, state.GetEvent(), id));
        };
    }
    WindowBody m_Window;
    Rectf m_Rect = Rectf(20.0F, 20.0F, 100.0F, 80.0F);
    bool m_Modal = false;
    std::vector<int> m_WindowTypes;
    std::vector<int> m_BehindTypes;
};

TEST_F(WindowDispatchTest, DraggingTheTitleMovesTheWindow)
{
    InputEvent down = MouseEvent(kInputEventMouseDown, 30.0F, 25.0F);
    EXPECT_EQ(Dispatch(down), uint32_t(kInputEventUsed));
    EXPECT_NE(GetGUIState().GetHotControl(), 0);
    EXPECT_EQ(GetGUIManager().GetMasterKeyboardState().windows->focusedWindowID, 7);
    InputEvent drag = MouseEvent(kInputEventMouseDrag, 60.0F, 45.0F);
    EXPECT_EQ(Dispatch(drag), uint32_t(kInputEventUsed));
    Dispatch(MouseEvent(kInputEventMouseUp, 60.0F, 45.0F));
    EXPECT_EQ(GetGUIState().GetHotControl(), 0);
    // The mouse went from (30, 25) to (60, 45), so the window moves by (30, 20) from (20, 20) and
    // keeps its size.
    EXPECT_EQ(m_Rect, Rectf(50.0F, 40.0F, 100.0F, 80.0F));
    // Outside every window: the focus goes.
    Dispatch(MouseEvent(kInputEventMouseDown, 500.0F, 500.0F));
    EXPECT_EQ(GetGUIManager().GetMasterKeyboardState().windows->focusedWindowID, -1);
}

TEST_F(WindowDispatchTest, MouseDownOutsideAModalWindowIsIgnoredBehindIt)
{
    m_Modal = true;
    // A first event gets the modal window into the list, so it is already there when the press
    // arrives.
    Dispatch(MouseEvent(kInputEventMouseUp, 0.0F, 0.0F));
    ASSERT_TRUE(GetGUIManager().GetMasterKeyboardState().windows != nullptr);
    // Drops what the first event recorded, so the last entry belongs to the press.
    m_BehindTypes.clear();
    Dispatch(MouseEvent(kInputEventMouseDown, 500.0F, 500.0F));
    ASSERT_FALSE(m_BehindTypes.empty());
    EXPECT_EQ(m_BehindTypes.back(), int(kInputEventIgnore));
}

TEST_F(WindowDispatchTest, AWindowNoLongerShownGoesAtTheNextLayout)
{
    Dispatch(MouseEvent(kInputEventMouseDown, 30.0F, 25.0F));
    Dispatch(MouseEvent(kInputEventMouseUp, 30.0F, 25.0F));
    // Replaces the OnGUI from SetUp, so the window is no longer requested.
    m_Behaviours[0]->onGUI = [](GUIState&) {};
    Dispatch(MouseEvent(kInputEventMouseUp, 30.0F, 25.0F));
    GUIWindowList* list = GetGUIManager().GetMasterKeyboardState().windows;
    ASSERT_NE(list, nullptr);
    // Only the window's entry goes, and its focus with it; the list itself stays allocated.
    EXPECT_EQ(list->windows.Size(), 0u);
    EXPECT_EQ(list->focusedWindowID, -1);
}
