#include <gtest/gtest.h>

#include <vector>

#include "Runtime/core/log/Log.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/shell/InputTestFixture.h"

using shell_input_test::ShellInputTest;

TEST_F(ShellInputTest, ATapWithinOneFrameIsBeganThenEndedThenGone)
{
    HostInput& host = HostInput::Shared();
    host.TouchBegan(0, 40.0f, 60.0f);
    host.TouchEnded(0, 40.0f, 60.0f);
    Frame();
    ASSERT_EQ(1, GetTouchCount());
    TouchRecord touch = Touch();
    EXPECT_EQ(kTouchBegan, touch.phase);
    EXPECT_EQ(1, touch.tapCount);
    // View points (40, 60) of 160 x 240 on a 320 x 480 screen, origin bottom left.
    EXPECT_FLOAT_EQ(80.0f, touch.position[0]);
    EXPECT_FLOAT_EQ(360.0f, touch.position[1]);
    EXPECT_FLOAT_EQ(40.0f, touch.rawPosition[0]);
    Frame();
    ASSERT_EQ(1, GetTouchCount());
    EXPECT_EQ(kTouchEnded, Touch().phase);
    Frame();
    EXPECT_EQ(0, GetTouchCount());
}

// A touch that begins and ends at another place in one frame shows its begin's place in that frame
// and its end's in the next (the begin showed the end's place: a touch from a button to beside it, in
// one long frame, was a touch beside the button).
TEST_F(ShellInputTest, AnEndInTheBeganFrameShowsItsPlaceTheNextFrame)
{
    HostInput& host = HostInput::Shared();
    host.TouchBegan(0, 40.0f, 60.0f);
    host.TouchMoved(0, 50.0f, 60.0f);
    host.TouchEnded(0, 100.0f, 120.0f);
    Frame();
    ASSERT_EQ(1, GetTouchCount());
    TouchRecord touch = Touch();
    EXPECT_EQ(kTouchBegan, touch.phase);
    EXPECT_FLOAT_EQ(100.0f, touch.position[0]);
    EXPECT_FLOAT_EQ(360.0f, touch.position[1]);
    EXPECT_FLOAT_EQ(50.0f, touch.rawPosition[0]);
    EXPECT_FLOAT_EQ(20.0f, touch.deltaPosition[0]);
    Frame();
    ASSERT_EQ(1, GetTouchCount());
    touch = Touch();
    EXPECT_EQ(kTouchEnded, touch.phase);
    EXPECT_FLOAT_EQ(200.0f, touch.position[0]);
    EXPECT_FLOAT_EQ(240.0f, touch.position[1]);
    EXPECT_FLOAT_EQ(100.0f, touch.rawPosition[0]);
    EXPECT_FLOAT_EQ(120.0f, touch.rawPosition[1]);
    EXPECT_FLOAT_EQ(100.0f, touch.deltaPosition[0]);
    EXPECT_FLOAT_EQ(-120.0f, touch.deltaPosition[1]);
}

// The end that a touch's record shows only in the next frame tells its time in the frame the touch
// began in, through the platform input, and in no other frame or touch: a touch still down and one
// that ended in a later frame have none.
TEST_F(ShellInputTest, AnEndHeldForTheNextFrameTellsItsTimeInTheBeganFrame)
{
    HostInput& host = HostInput::Shared();
    IPlatformInput& platform = GetShellPlatformInput();
    float seconds = 0.0f;
    host.SetClock(1.0);
    host.TouchBegan(0, 40.0f, 60.0f);
    host.SetClock(1.125);
    host.TouchEnded(0, 40.0f, 60.0f);
    host.SetClock(1.0625);
    host.TouchBegan(1, 80.0f, 60.0f);
    Frame();
    ASSERT_EQ(2, GetTouchCount());
    ASSERT_TRUE(platform.GetTouchTime(0, seconds));
    EXPECT_FLOAT_EQ(1.0f, seconds);
    ASSERT_TRUE(platform.GetTouchHeldEndTime(0, seconds));
    EXPECT_FLOAT_EQ(1.125f, seconds);
    EXPECT_FALSE(platform.GetTouchHeldEndTime(1, seconds));
    EXPECT_FALSE(platform.GetTouchHeldEndTime(2, seconds));
    host.SetClock(1.25);
    host.TouchEnded(1, 80.0f, 60.0f);
    Frame();
    ASSERT_EQ(2, GetTouchCount());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(kTouchEnded, Touch(i).phase);
        EXPECT_FALSE(platform.GetTouchHeldEndTime(i, seconds)) << i;
    }
    ASSERT_TRUE(platform.GetTouchTime(0, seconds));
    EXPECT_FLOAT_EQ(1.125f, seconds);
    Frame();
    EXPECT_FALSE(platform.GetTouchHeldEndTime(0, seconds));
}

TEST_F(ShellInputTest, PhasesMergeWithinAFrame)
{
    HostInput& host = HostInput::Shared();
    host.TouchBegan(0, 10.0f, 10.0f);
    host.TouchMoved(0, 20.0f, 10.0f);
    Frame();
    // Began then moved: still began.
    EXPECT_EQ(kTouchBegan, Touch().phase);
    Frame();
    EXPECT_EQ(kTouchStationary, Touch().phase);
    host.TouchMoved(0, 30.0f, 10.0f);
    host.TouchMoved(0, 40.0f, 10.0f);
    Frame();
    // Two moves: moved, deltas summed (20 points = 40 pixels).
    EXPECT_EQ(kTouchMoved, Touch().phase);
    EXPECT_FLOAT_EQ(40.0f, Touch().deltaPosition[0]);
    host.TouchMoved(0, 50.0f, 10.0f);
    host.TouchEnded(0, 50.0f, 10.0f);
    Frame();
    EXPECT_EQ(kTouchEnded, Touch().phase);
}

TEST_F(ShellInputTest, SeventeenthTouchAndStaleTouches)
{
    HostInput& host = HostInput::Shared();
    for (int finger = 0; finger < 17; ++finger)
        host.TouchBegan(finger, float(finger), 5.0f);
    Frame();
    EXPECT_EQ(16, GetTouchCount());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i, Touch(i).fingerId);

    // Finger 3 leaves the system's sets without an end: cancelled with the error, once.
    LogListenerCapture log;
    host.ForgetTouch(3);
    host.TouchMoved(0, 1.0f, 1.0f);
    ASSERT_EQ(1u, log.Count());
    EXPECT_TRUE(log.Contains("Stale touch detected!"));
    EXPECT_EQ(kTouchCancelled, GetTouchSlot(3).record.phase);
}

TEST_F(ShellInputTest, TouchesAsTheMouseAndItsEvents)
{
    HostInput& host = HostInput::Shared();
    const int mouse0 = KeyCodeFromName("mouse 0");
    const int mouse1 = KeyCodeFromName("mouse 1");
    host.TouchBegan(0, 40.0f, 60.0f);
    Frame();
    EXPECT_TRUE(m_Input->GetKeyDown(mouse0));
    // The first touch's delta is measured from (0, 0).
    EXPECT_FLOAT_EQ(80.0f, m_Input->GetMouseDeltaX());
    EndFrame();

    host.TouchBegan(1, 40.0f, 60.0f);
    Frame();
    EXPECT_TRUE(m_Input->GetKey(mouse1));
    EndFrame();
    // A resting pair moves nothing: no type 2 or 3.
    Frame();
    for (int i = 0; i < GetInputEventQueue().Size(); ++i)
    {
        EXPECT_NE(uint32_t(kInputEventMouseMove), GetInputEventQueue().Get(i).type);
        EXPECT_NE(uint32_t(kInputEventMouseDrag), GetInputEventQueue().Get(i).type);
    }
    EndFrame();

    // Lifting the second finger: a mouse-up of button 1 and one far away.
    host.TouchEnded(1, 40.0f, 60.0f);
    Frame();
    Frame();
    InputEventQueue& queue = GetInputEventQueue();
    std::vector<InputEvent> ups;
    for (int i = 0; i < queue.Size(); ++i)
        if (queue.Get(i).type == kInputEventMouseUp)
            ups.push_back(queue.Get(i));
    ASSERT_EQ(2u, ups.size());
    EXPECT_EQ(1, ups[0].button);
    EXPECT_FLOAT_EQ(80.0f, ups[0].mousePosition.x);
    EXPECT_FLOAT_EQ(480.0f - 360.0f, ups[0].mousePosition.y);
    EXPECT_EQ(0, ups[1].button);
    EXPECT_EQ(3.4028235e38f, ups[1].mousePosition.x);
    EXPECT_EQ(3.4028235e38f, ups[1].mousePosition.y);
    EXPECT_FALSE(m_Input->GetKey(mouse1));
    EndFrame();
    host.TouchEnded(0, 40.0f, 60.0f);
    Frame();
    Frame();
    EndFrame();

    // Without the mouse simulation "mouse 0" stays, the position still follows.
    m_Input->SetSimulateMouseWithTouches(false);
    host.TouchBegan(0, 10.0f, 20.0f);
    Frame();
    EXPECT_FALSE(m_Input->GetKey(mouse0));
    EXPECT_FALSE(m_Input->GetKeyDown(mouse0));
    EXPECT_FLOAT_EQ(20.0f, m_Input->GetMousePositionX());
    EXPECT_FLOAT_EQ(440.0f, m_Input->GetMousePositionY());
}

TEST_F(ShellInputTest, IgnoredAndEngineMeasuredViews)
{
    View small(MakeRect(0.0f, 0.0f, 80.0f, 120.0f));
    View ignored(MakeRect(0.0f, 0.0f, 80.0f, 120.0f));
    SetViewTouchProcessing(&small, 1);
    SetViewTouchProcessing(&ignored, 0);
    HostInput& host = HostInput::Shared();
    host.TouchBegan(0, 40.0f, 60.0f, 1, &small);
    host.TouchBegan(1, 40.0f, 60.0f, 1, &ignored);
    Frame();
    ASSERT_EQ(1, GetTouchCount());
    // Measured in the engine view's 160 x 240 points, not the small view's.
    EXPECT_FLOAT_EQ(80.0f, Touch().position[0]);
    ResetViewTouchProcessing(&small);
    ResetViewTouchProcessing(&ignored);
}

// The host's wheel reaches the input manager's scroll delta (with it a mouse-move event) and the
// queue as a scroll-wheel event; a touch in the same frame zeroes the delta, as the device does.
TEST_F(ShellInputTest, HostWheelBecomesTheScrollDeltaUnlessTouchesMove)
{
    HostInput& host = HostInput::Shared();
    std::string error;
    ASSERT_TRUE(host.LoadScript("1 wheel 0 2.5\n3 wheel 1 1\n3 down 0 10 10\n", error)) << error;
    host.BeginFrame();
    Frame();
    EXPECT_FLOAT_EQ(0.0f, m_Input->GetScrollDeltaX());
    EXPECT_FLOAT_EQ(2.5f, m_Input->GetScrollDeltaY());
    bool moved = false;
    int wheels = 0;
    for (int i = 0; i < GetInputEventQueue().Size(); ++i)
    {
        const InputEvent& event = GetInputEventQueue().Get(i);
        moved = moved || event.type == uint32_t(kInputEventMouseMove);
        if (event.type != uint32_t(kInputEventScrollWheel))
            continue;
        ++wheels;
        EXPECT_FLOAT_EQ(0.0f, event.delta.x);
        EXPECT_FLOAT_EQ(2.5f, event.delta.y);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(1, wheels);
    EndFrame();

    host.BeginFrame();
    Frame();
    EXPECT_FLOAT_EQ(0.0f, m_Input->GetScrollDeltaY());
    for (int i = 0; i < GetInputEventQueue().Size(); ++i)
        EXPECT_NE(uint32_t(kInputEventScrollWheel), GetInputEventQueue().Get(i).type);
    EndFrame();

    host.BeginFrame();
    Frame();
    EXPECT_FLOAT_EQ(0.0f, m_Input->GetScrollDeltaX());
    EXPECT_FLOAT_EQ(0.0f, m_Input->GetScrollDeltaY());
}
