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

    // The clock of the held page movement's repeat.
    public static class LocalClock
    {
        public static DateTime currentTime
        {
            get { return DateTime.Now; }
        }
    }

    // One call of a slider or scroll-bar thumb: the track, the value, the thumb's extent in value
    // units and the range (rangeEnd may be below rangeStart: a reversed slider).
    //
    // The value rules are here; the event handling (Process) reads the current GUI event, the
    // styles' sizes and paddings and the GUI's hot control and repeat statics, which come with
    // the GUI classes.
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
