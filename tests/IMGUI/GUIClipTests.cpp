// The GUI clip stack: local mouse positions, cutting to the parent, balance errors, the matrix
// refusal and the clip-texture matrix of an empty clip.
#include <cmath>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/input/InputEvent.h"
#include "tests/core/log/LogCapture.h"
#include <gtest/gtest.h>

namespace
{
// Checks the clip stack on its own, with hand-made events and no graphics device. Begin lays the
// base entry, Push and Pop add and remove clips, and End closes the pass. The stack writes the
// mouse position, local to the current clip, back into the event, so one event object goes through
// the whole sequence. Refused calls are recognised by their log text.
InputEvent MouseAt(float x, float y)
{
    InputEvent event;
    event.type = kInputEventMouseDown;
    event.mousePosition.x = x;
    event.mousePosition.y = y;
    return event;
}

void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}
} // namespace

TEST(GUIClipStack, PushedRectsGiveLocalMouseAndAreCutToTheirParent)
{
    GUIClipStack clip;
    InputEvent event = MouseAt(15.0F, 20.0F);
    clip.Begin(event);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 15.0F);
    // The clip starts at (10, 10), so the mouse at (15, 20) becomes (5, 10) in its coordinates.
    clip.Push(event, Rectf(10.0F, 10.0F, 50.0F, 50.0F), Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    ExpectRect(clip.GetTopmostRect(), 10.0F, 10.0F, 50.0F, 50.0F);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 5.0F);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 10.0F);
    EXPECT_TRUE(clip.IsEnabled());

    // A child reaching 20 pixels past the parent's left edge keeps its origin there.
    clip.Push(event, Rectf(-20.0F, 0.0F, 100.0F, 30.0F), Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    // On screen the child runs from x 10 - 20 = -10 to 90; cut to the parent's 10 to 60 it keeps
    // width 50. The 20 units lost on the left stay in the scroll offset, so the visible part
    // starts at local x 20 and the mouse is at 15 + 10 = 25.
    ExpectRect(clip.GetTopmostRect(), 10.0F, 10.0F, 50.0F, 30.0F);
    EXPECT_FLOAT_EQ(clip.GetTop().scrollOffset.x, -20.0F);
    ExpectRect(clip.GetVisibleRect(), 20.0F, 0.0F, 50.0F, 30.0F);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 25.0F);
    // Unclip of Clip is the point with an identity matrix.
    const Vector2f back = clip.Unclip(clip.Clip(Vector2f(33.0F, 17.0F)));
    EXPECT_FLOAT_EQ(back.x, 33.0F);
    EXPECT_FLOAT_EQ(back.y, 17.0F);

    // Two pops match the two pushes; the base entry stays for End to remove.
    clip.Pop(event);
    clip.Pop(event);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 15.0F);
    clip.End(event);
    EXPECT_EQ(clip.GetCount(), 0u);
}

TEST(GUIClipStack, PoppingTheBaseAndUnbalancedPushesAreLogged)
{
    GUIClipStack clip;
    InputEvent event = MouseAt(1.0F, 1.0F);
    clip.Begin(event);
    {
        LogCapture log;
        clip.Pop(event);
        EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
        EXPECT_EQ(clip.GetCount(), 1u);
    }
    // With the base entry this makes four, so End finds three too many, reports that once and
    // takes off one.
    for (int i = 0; i < 3; ++i)
        clip.Push(event, Rectf(0.0F, 0.0F, 10.0F, 10.0F), Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    LogCapture log;
    clip.End(event);
    const std::string text = log.Text();
    const std::string message =
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    ASSERT_NE(text.find(message), std::string::npos);
    EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos) << "logged once";
    EXPECT_EQ(clip.GetCount(), 3u) << "only one entry is removed";
    // Clear removes the base too, so the next Push has no parent to be cut to.
    clip.Clear();
    LogCapture pushLog;
    clip.Push(event, Rectf(0.0F, 0.0F, 1.0F, 1.0F), Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    EXPECT_TRUE(pushLog.Contains("GUIClip pushing empty stack not allowed."));
}

TEST(GUIClipStack, ScrollWheelKeepsItsDeltaThroughPushes)
{
    GUIClipStack clip;
    InputEvent event = MouseAt(30.0F, 30.0F);
    event.type = kInputEventScrollWheel;
    event.delta.x = 0.0F;
    event.delta.y = 3.0F;
    clip.Begin(event);
    clip.Push(event, Rectf(10.0F, 10.0F, 50.0F, 50.0F), Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    // For a wheel event the delta is an amount to scroll, not a position, so the clip's origin of
    // (10, 10) must not leak into it.
    EXPECT_FLOAT_EQ(event.delta.y, 3.0F);
    clip.Pop(event);
    EXPECT_FLOAT_EQ(event.delta.y, 3.0F);
}

TEST(GUIClipStack, SingularMatrixIsRefusedAndTheOldOneKept)
{
    GUIClipStack clip;
    InputEvent event = MouseAt(40.0F, 40.0F);
    clip.Begin(event);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0F, 2.0F, 1.0F));
    clip.SetMatrix(event, scale);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 20.0F) << "the mouse follows the matrix";
    // A Z scale of 0 makes the determinant 0, so the matrix has no inverse to map the mouse with.
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1.0F, 1.0F, 0.0F));
    LogCapture log;
    clip.SetMatrix(event, flat);
    EXPECT_TRUE(
        log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                     "Did you scale by 0 on Z-axis?"));
    EXPECT_TRUE(CompareApproximately(clip.GetMatrix(), scale));
    EXPECT_FLOAT_EQ(event.mousePosition.x, 20.0F);
}

TEST(GUIClipStack, AnEmptyClipMapsEverythingOntoTheZeroBorderTexel)
{
    GUIClipStack clip;
    InputEvent event = MouseAt(0.0F, 0.0F);
    clip.Begin(event);
    clip.Push(event, Rectf(10.0F, 10.0F, 50.0F, 50.0F), Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    // Entirely to the right of the parent: nothing of it is visible.
    clip.Push(event, Rectf(80.0F, 0.0F, 10.0F, 10.0F), Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    EXPECT_FLOAT_EQ(clip.GetVisibleRect().width, 0.0F);
    const Matrix4x4f m = MakeGUIClipTextureMatrix(clip.GetVisibleRect());
    // Scaling by 1 / width would give infinity or NaN for this zero width.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m[i])) << i;
    for (const Vector2f& p : {Vector2f(0.0F, 0.0F), Vector2f(-100.0F, 5.0F), Vector2f(1e6F, -3.0F)})
    {
        const Vector3f uv = m.MultiplyPoint3(Vector3f(p.x, p.y, 0.0F));
        EXPECT_FLOAT_EQ(uv.x, 0.0F);
        EXPECT_FLOAT_EQ(uv.y, 0.0F);
    }
    // A visible rect maps onto texels 1 to 15.
    const Matrix4x4f visible = MakeGUIClipTextureMatrix(Rectf(10.0F, 20.0F, 100.0F, 50.0F));
    // On 16 texels, 1 / 16 = 0.0625 is where texel 1 starts and 15 / 16 = 0.9375 where the last
    // inner texel ends.
    EXPECT_FLOAT_EQ(visible.MultiplyPoint3(Vector3f(10.0F, 20.0F, 0.0F)).x, 0.0625F);
    EXPECT_FLOAT_EQ(visible.MultiplyPoint3(Vector3f(110.0F, 70.0F, 0.0F)).y, 0.9375F);
}
