using System;

namespace VeltoEngine
{
    // What survives between the events of one slider control: where and at which value a drag
    // began. Kept in the GUI state cache under the control id.
    public class SliderDragState
    {
        public float dragStartPixel;
        public float dragStartValue;
        public bool dragging;
    }

    // The clock of the held page movement's repeat; checks put their own time source in
    // s_TimeSource (null: the local time).
    public static class LocalClock
    {
        private static Func<DateTime> s_TimeSource = null;

        public static DateTime currentTime
        {
            get { return s_TimeSource != null ? s_TimeSource() : DateTime.Now; }
        }
    }

    // One call of a slider or scroll-bar thumb: the track, the value, the thumb's extent in value
    // units and the range (rangeEnd may be below rangeStart: a reversed slider).
    //
    // Process handles the current event for the control: a press on the thumb starts a drag, a
    // press on the track jumps or (scroll bars) pages, and a held page movement repeats on paint.
    public struct SliderHandler
    {
        public readonly Rect trackRect;
        public readonly float inputValue;
        public readonly float thumbExtent;
        public readonly float rangeStart;
        public readonly float rangeEnd;
        public readonly GUIStyle trackStyle;
        public readonly GUIStyle thumbStyle;
        public readonly bool isHorizontal;
        public readonly int controlId;

        // A thumb is hit within at least this many pixels, centred on it.
        private const float kMinimumHitSize = 12F;
        private const float kPageFraction = 0.9F;

        public SliderHandler(Rect trackRect, float inputValue, float thumbExtent, float rangeStart, float rangeEnd,
                             GUIStyle trackStyle, GUIStyle thumbStyle, bool isHorizontal, int controlId)
        {
            this.trackRect = trackRect;
            this.inputValue = inputValue;
            this.thumbExtent = thumbExtent;
            this.rangeStart = rangeStart;
            this.rangeEnd = rangeEnd;
            this.trackStyle = trackStyle;
            this.thumbStyle = thumbStyle;
            this.isHorizontal = isHorizontal;
            this.controlId = controlId;
        }

        private float MinValue()
        {
            return rangeStart < rangeEnd ? rangeStart : rangeEnd;
        }

        private float MaxValue()
        {
            float larger = rangeStart > rangeEnd ? rangeStart : rangeEnd;
            return larger - thumbExtent;
        }

        private float Clamp(float value)
        {
            float low = MinValue();
            float high = MaxValue();
            if (value < low)
                return low;
            return value > high ? high : value;
        }

        public float ClampedValue()
        {
            return Clamp(inputValue);
        }

        // The GUI's slider core calls it by this name.
        public float Run()
        {
            return Process();
        }

        public float Process()
        {
            if (trackStyle == null || thumbStyle == null)
                return inputValue;
            Event current = Event.current;
            if (current == null)
                return inputValue;
            switch (current.GetTypeForControl(controlId))
            {
                case EventType.MouseDown: return OnMouseDown(current);
                case EventType.MouseDrag: return OnMouseDrag(current);
                case EventType.MouseUp: return OnMouseUp(current);
                case EventType.Repaint: return OnRepaint(current);
            }
            return inputValue;
        }

        private float OnMouseDown(Event current)
        {
            Vector2 mouse = current.mousePosition;
            if (!trackRect.Contains(mouse) || rangeStart == rangeEnd)
                return inputValue;
            GUI.scrollTroughSide = 0;
            GUIUtility.hotControl = controlId;
            current.Use();
            Rect thumb = ThumbRect();
            if (ThumbHitRect(thumb).Contains(mouse))
            {
                StartDrag(State(), MousePosition(current), ClampedValue());
                return inputValue;
            }
            GUI.changed = true;
            if (UsesPageMovement())
            {
                State().dragging = false;
                GUI.nextScrollStepTime = FirstRepeatTime(LocalClock.currentTime);
                GUI.scrollTroughSide = TroughSide(current, thumb);
                return PageMovementValue(MousePosition(current), PageBound(thumb));
            }
            float value = ValueUnderMouse(MousePosition(current), isHorizontal ? thumb.width : thumb.height, PixelsPerValue());
            StartDrag(State(), MousePosition(current), value);
            return Clamp(value);
        }

        private float OnMouseDrag(Event current)
        {
            if (GUIUtility.hotControl != controlId)
                return inputValue;
            SliderDragState state = State();
            if (!state.dragging)
                return inputValue;
            GUI.changed = true;
            current.Use();
            return DragValue(state, MousePosition(current), PixelsPerValue());
        }

        private float OnMouseUp(Event current)
        {
            if (GUIUtility.hotControl == controlId)
            {
                current.Use();
                GUIUtility.hotControl = 0;
            }
            return inputValue;
        }

        private float OnRepaint(Event current)
        {
            Rect thumb = ThumbRect();
            trackStyle.Draw(trackRect, GUIContent.none, controlId);
            thumbStyle.Draw(thumb, GUIContent.none, controlId);
            Vector2 mouse = current.mousePosition;
            if (GUIUtility.hotControl != controlId || !trackRect.Contains(mouse) || rangeStart == rangeEnd)
                return inputValue;
            if (thumb.Contains(mouse))
            {
                if (GUI.scrollTroughSide != 0)
                    GUIUtility.hotControl = 0;
                return inputValue;
            }
            GUI.InternalRepaintEditorWindow();
            DateTime now = LocalClock.currentTime;
            if (now < GUI.nextScrollStepTime)
                return inputValue;
            if (TroughSide(current, thumb) != GUI.scrollTroughSide)
                return inputValue;
            GUI.nextScrollStepTime = NextRepeatTime(now);
            if (UsesPageMovement())
            {
                State().dragging = false;
                GUI.changed = true;
                return PageMovementValue(MousePosition(current), PageBound(thumb));
            }
            return ClampedValue();
        }

        private bool UsesPageMovement()
        {
            return thumbExtent != 0F && GUI.usePageScrollbars;
        }

        private SliderDragState State()
        {
            return (SliderDragState)GUIUtility.GetControlState(typeof(SliderDragState), controlId);
        }

        // The pointer along the track, from the track's left (or top) edge.
        private float MousePosition(Event current)
        {
            Vector2 mouse = current.mousePosition;
            return isHorizontal ? mouse.x - trackRect.x : mouse.y - trackRect.y;
        }

        private int TroughSide(Event current, Rect thumb)
        {
            Vector2 mouse = current.mousePosition;
            if (isHorizontal)
                return mouse.x > thumb.x ? 1 : -1;
            return mouse.y > thumb.y ? 1 : -1;
        }

        private float PageBound(Rect thumb)
        {
            if (isHorizontal)
                return thumb.x + thumb.width - trackRect.x;
            return thumb.y + thumb.height - trackRect.y;
        }

        public float ThumbSize()
        {
            if (isHorizontal)
                return thumbStyle.fixedWidth != 0F ? thumbStyle.fixedWidth : (float)thumbStyle.padding.horizontal;
            return thumbStyle.fixedHeight != 0F ? thumbStyle.fixedHeight : (float)thumbStyle.padding.vertical;
        }

        public float PixelsPerValue()
        {
            float size = ThumbSize();
            RectOffset padding = trackStyle.padding;
            if (isHorizontal)
                return (trackRect.width - padding.horizontal - size) / (rangeEnd - rangeStart);
            return (trackRect.height - padding.vertical - size) / (rangeEnd - rangeStart);
        }

        public Rect ThumbRect()
        {
            float p = PixelsPerValue();
            float s = ThumbSize();
            float c = ClampedValue();
            RectOffset padding = trackStyle.padding;
            Rect thumb = new Rect();
            if (isHorizontal)
            {
                if (rangeStart < rangeEnd)
                {
                    thumb.x = (c - rangeStart) * p + trackRect.x + padding.left;
                    thumb.width = thumbExtent * p + s;
                }
                else
                {
                    thumb.x = (c + thumbExtent - rangeStart) * p + trackRect.x + padding.left;
                    thumb.width = thumbExtent * -p + s;
                }
                thumb.y = trackRect.y + padding.top;
                thumb.height = trackRect.height - padding.vertical;
            }
            else
            {
                if (rangeStart < rangeEnd)
                {
                    thumb.y = (c - rangeStart) * p + trackRect.y + padding.top;
                    thumb.height = thumbExtent * p + s;
                }
                else
                {
                    thumb.y = (c + thumbExtent - rangeStart) * p + trackRect.y + padding.top;
                    thumb.height = thumbExtent * -p + s;
                }
                thumb.x = trackRect.x + padding.left;
                thumb.width = trackRect.width - padding.horizontal;
            }
            return thumb;
        }

        // Starting a drag with value: the state's start pixel, start value and dragging flag.
        public void StartDrag(SliderDragState state, float mouseCoordinate, float value)
        {
            state.dragStartPixel = mouseCoordinate;
            state.dragStartValue = value;
            state.dragging = true;
        }

        public float DragValue(SliderDragState state, float mouseCoordinate, float pixelsPerValue)
        {
            return Clamp(state.dragStartValue + (mouseCoordinate - state.dragStartPixel) / pixelsPerValue);
        }

        // The value that puts the thumb's centre under the pointer (a jump on the track).
        public float ValueUnderMouse(float mouseCoordinate, float thumbLength, float pixelsPerValue)
        {
            return (mouseCoordinate - thumbLength * 0.5F) / pixelsPerValue + rangeStart - thumbExtent * 0.5F;
        }

        // Nine tenths of the thumb's extent towards the pointer, clamped.
        public float PageMovementValue(float mouseCoordinate, float pageBound)
        {
            float direction = rangeStart <= rangeEnd ? 1F : -1F;
            float value = mouseCoordinate > pageBound ? inputValue + thumbExtent * direction * kPageFraction
                                                      : inputValue - thumbExtent * direction * kPageFraction;
            return Clamp(value);
        }

        // The thumb's rectangle widened and heightened to at least 12 pixels about its centre.
        public static Rect ThumbHitRect(Rect thumb)
        {
            Rect hit = thumb;
            if (hit.width < kMinimumHitSize)
            {
                hit.x = hit.x - (kMinimumHitSize - hit.width) / 2F;
                hit.width = kMinimumHitSize;
            }
            if (hit.height < kMinimumHitSize)
            {
                hit.y = hit.y - (kMinimumHitSize - hit.height) / 2F;
                hit.height = kMinimumHitSize;
            }
            return hit;
        }

        // The next step of a held page movement: 250 ms after the press, then every 30 ms.
        public static DateTime FirstRepeatTime(DateTime now)
        {
            return now.AddMilliseconds(250);
        }

        public static DateTime NextRepeatTime(DateTime now)
        {
            return now.AddMilliseconds(30);
        }
    }
}
