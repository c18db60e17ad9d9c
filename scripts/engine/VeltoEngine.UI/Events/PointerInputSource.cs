using System.Collections.Generic;
using System.Text;

namespace VeltoEngine.EventSystems
{
    // What the mouse and touch sources share: one pointer record per key, read from the device and
    // raycast once per frame, then moved and dragged.
    public abstract class PointerInputSource : InputSource
    {
        // Presses on one target closer than this count as one multi-click.
        protected const float kMultiClickSeconds = 0.3F;

        public const int kPrimaryMouseKey = -1;
        public const int kSecondaryMouseKey = -2;
        public const int kTertiaryMouseKey = -3;

        private readonly Dictionary<int, PointerEventData> m_Pointers = new Dictionary<int, PointerEventData>();
        private readonly MouseSnapshot m_MouseSnapshot = new MouseSnapshot();

        public class ButtonFrameData
        {
            public PointerEventData pointer;
            public ButtonFrameChange change = ButtonFrameChange.Unchanged;

            public bool WentDown()
            {
                return change == ButtonFrameChange.PressedNow || change == ButtonFrameChange.PressedAndReleasedNow;
            }

            public bool WentUp()
            {
                return change == ButtonFrameChange.ReleasedNow || change == ButtonFrameChange.PressedAndReleasedNow;
            }
        }

        public class TrackedButton
        {
            public PointerButton button;
            public ButtonFrameData frameData;
        }

        public class MouseSnapshot
        {
            private readonly List<TrackedButton> m_Buttons = new List<TrackedButton>();

            public List<TrackedButton> buttons { get { return m_Buttons; } }

            public bool AnyPressedThisFrame()
            {
                for (int i = 0; i < m_Buttons.Count; i++)
                {
                    if (m_Buttons[i].frameData.WentDown())
                        return true;
                }
                return false;
            }

            public bool AnyReleasedThisFrame()
            {
                for (int i = 0; i < m_Buttons.Count; i++)
                {
                    if (m_Buttons[i].frameData.WentUp())
                        return true;
                }
                return false;
            }

            public TrackedButton Button(PointerButton b)
            {
                for (int i = 0; i < m_Buttons.Count; i++)
                {
                    if (m_Buttons[i].button == b)
                        return m_Buttons[i];
                }
                TrackedButton added = new TrackedButton();
                added.button = b;
                added.frameData = new ButtonFrameData();
                m_Buttons.Add(added);
                return added;
            }

            public void Record(PointerButton b, ButtonFrameChange change, PointerEventData data)
            {
                ButtonFrameData frame = Button(b).frameData;
                frame.change = change;
                frame.pointer = data;
            }
        }

        protected Dictionary<int, PointerEventData> pointers { get { return m_Pointers; } }

        // True only when a new record was made.
        protected bool FetchPointer(int key, out PointerEventData data, bool create)
        {
            if (m_Pointers.TryGetValue(key, out data))
                return false;
            if (!create)
            {
                data = null;
                return false;
            }
            data = new PointerEventData(eventCenter);
            data.pointerKey = key;
            m_Pointers.Add(key, data);
            return true;
        }

        protected PointerEventData LastPointerData(int key)
        {
            PointerEventData data;
            m_Pointers.TryGetValue(key, out data);
            return data;
        }

        protected void ForgetPointer(PointerEventData data)
        {
            m_Pointers.Remove(data.pointerKey);
        }

        protected void CopyPointer(PointerEventData from, PointerEventData to)
        {
            to.screenPosition = from.screenPosition;
            to.movement = from.movement;
            to.wheelDelta = from.wheelDelta;
            to.currentHit = from.currentHit;
        }

        protected static ButtonFrameChange FrameChangeOf(int mouseButton)
        {
            bool pressed = Input.GetMouseButtonDown(mouseButton);
            bool released = Input.GetMouseButtonUp(mouseButton);
            if (pressed && released)
                return ButtonFrameChange.PressedAndReleasedNow;
            if (pressed)
                return ButtonFrameChange.PressedNow;
            if (released)
                return ButtonFrameChange.ReleasedNow;
            return ButtonFrameChange.Unchanged;
        }

        // A finger seen for the first time counts as pressed whatever its phase.
        protected PointerEventData TouchPointerData(Touch touch, out bool pressed, out bool released)
        {
            PointerEventData data;
            bool created = FetchPointer(touch.touchId, out data, true);
            data.ClearConsumed();
            pressed = created || touch.phase == TouchPhase.Began;
            released = touch.phase == TouchPhase.Canceled || touch.phase == TouchPhase.Ended;
            if (created)
                data.screenPosition = touch.position;
            data.movement = pressed ? Vector2.zero : touch.position - data.screenPosition;
            data.screenPosition = touch.position;
            data.pointerButton = PointerButton.Primary;
            RaycastInto(data);
            return data;
        }

        private void RaycastInto(PointerEventData data)
        {
            eventCenter.RaycastEverything(data, hitCache);
            data.currentHit = FirstUsableHit(hitCache);
            hitCache.Clear();
        }

        // One raycast serves all three buttons.
        protected virtual MouseSnapshot ReadMouse()
        {
            PointerEventData left;
            bool created = FetchPointer(kPrimaryMouseKey, out left, true);
            left.ClearConsumed();
            Vector3 mouse = Input.mousePosition;
            Vector2 position = new Vector2(mouse.x, mouse.y);
            if (created)
                left.screenPosition = position;
            left.movement = position - left.screenPosition;
            left.screenPosition = position;
            Vector3 wheel = Input.mouseScrollDelta;
            left.wheelDelta = new Vector2(wheel.x, wheel.y);
            left.pointerButton = PointerButton.Primary;
            RaycastInto(left);

            PointerEventData right;
            FetchPointer(kSecondaryMouseKey, out right, true);
            CopyPointer(left, right);
            right.pointerButton = PointerButton.Secondary;
            PointerEventData middle;
            FetchPointer(kTertiaryMouseKey, out middle, true);
            CopyPointer(left, middle);
            middle.pointerButton = PointerButton.Tertiary;

            m_MouseSnapshot.Record(PointerButton.Primary, FrameChangeOf(0), left);
            m_MouseSnapshot.Record(PointerButton.Secondary, FrameChangeOf(1), right);
            m_MouseSnapshot.Record(PointerButton.Tertiary, FrameChangeOf(2), middle);
            return m_MouseSnapshot;
        }

        public static bool DragStarts(Vector2 pressPosition, Vector2 currentPosition, float threshold, bool useThreshold)
        {
            if (!useThreshold)
                return true;
            Vector2 d = pressPosition - currentPosition;
            return (double)d.x * d.x + (double)d.y * d.y >= (double)threshold * threshold;
        }

        protected virtual void HandleMove(PointerEventData data)
        {
            UpdateHoverTarget(data, data.currentHit.hitObject);
        }

        // Once a drag takes the press away from the pressed object, that object gets its pointer-up
        // and no click follows.
        protected virtual void HandleDrag(PointerEventData data)
        {
            bool moving = data.HasMoved();
            if (moving && data.dragTarget != null && !data.isDragging &&
                DragStarts(data.pressScreenPosition, data.screenPosition, (float)eventCenter.dragStartPixels,
                           data.applyDragThreshold))
            {
                HandlerDispatch.SendTo(data.dragTarget, data, HandlerDispatch.BeginDragCall);
                data.isDragging = true;
            }
            if (data.isDragging && moving && data.dragTarget != null)
            {
                if (data.pressTarget != data.dragTarget)
                {
                    HandlerDispatch.SendTo(data.pressTarget, data, HandlerDispatch.PointerUpCall);
                    data.clickAllowed = false;
                    data.pressTarget = null;
                    data.rawPressTarget = null;
                }
                HandlerDispatch.SendTo(data.dragTarget, data, HandlerDispatch.DragCall);
            }
        }

        public override bool IsPointerOverObject(int pointerKey)
        {
            PointerEventData data = LastPointerData(pointerKey);
            return data != null && data.hoverTarget != null;
        }

        protected void DropAllPointers()
        {
            BaseEventData baseData = PrepareBaseData();
            foreach (PointerEventData data in m_Pointers.Values)
                UpdateHoverTarget(data, null);
            m_Pointers.Clear();
            eventCenter.SetSelection(null, baseData);
        }

        // A press begins: the pointer's press state starts over and a selection the press does not
        // belong to is dropped.
        protected void ResetForPress(PointerEventData data, GameObject over)
        {
            data.clickAllowed = true;
            data.movement = Vector2.zero;
            data.isDragging = false;
            data.applyDragThreshold = true;
            data.pressScreenPosition = data.screenPosition;
            data.pressHit = data.currentHit;
            DeselectIfNotSelectable(over, data);
        }

        // Sends the press up from `over`, counts repeated clicks on one target and readies a drag.
        protected void DispatchPress(PointerEventData data, GameObject over)
        {
            GameObject target = HandlerDispatch.SendUpHierarchy(over, data, HandlerDispatch.PointerDownCall);
            if (target == null)
                target = HandlerDispatch.FindHandlerObject<IPointerClickHandler>(over);
            float time = Time.unscaledTime;
            if (target == data.previousPressTarget && time - data.lastClickTime < kMultiClickSeconds)
                data.clickCounter += 1;
            else
                data.clickCounter = 1;
            data.pressTarget = target;
            data.rawPressTarget = over;
            data.lastClickTime = time;
            data.dragTarget = HandlerDispatch.FindHandlerObject<IDragHandler>(over);
            if (data.dragTarget != null)
                HandlerDispatch.SendTo(data.dragTarget, data, HandlerDispatch.InitializePotentialDragCall);
        }

        protected void DeselectIfNotSelectable(GameObject over, BaseEventData data)
        {
            if (HandlerDispatch.FindHandlerObject<ISelectHandler>(over) != eventCenter.selection)
                eventCenter.SetSelection(null, data);
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder("Pointer input source: " + GetType());
            foreach (KeyValuePair<int, PointerEventData> entry in m_Pointers)
            {
                if (entry.Value == null)
                    continue;
                text.AppendLine();
                text.AppendLine("Pointer " + entry.Key + ":");
                text.Append(entry.Value);
            }
            return text.ToString();
        }
    }
}
