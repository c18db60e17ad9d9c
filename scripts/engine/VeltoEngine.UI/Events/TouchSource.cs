using System.Text;

namespace VeltoEngine.EventSystems
{
    // Touch screens: one pointer record per finger, dropped when the finger is lifted, so each new
    // touch starts its click count afresh.
    public class TouchSource : PointerInputSource
    {
        private Vector2 m_PreviousMousePosition;
        private Vector2 m_MousePosition;
        [SerializeField]
        private bool m_AllowOnStandalone;

        public bool allowOnStandalone
        {
            get { return m_AllowOnStandalone; }
            set { m_AllowOnStandalone = value; }
        }

        // Tracked every frame; the touch processing does not use them.
        internal Vector2 previousMousePosition { get { return m_PreviousMousePosition; } }
        internal Vector2 mousePosition { get { return m_MousePosition; } }

        public override void Refresh()
        {
            m_PreviousMousePosition = m_MousePosition;
            Vector3 mouse = Input.mousePosition;
            m_MousePosition = new Vector2(mouse.x, mouse.y);
        }

        public override bool IsSupported()
        {
            return true;
        }

        public bool UsesMouseEmulation()
        {
            return false;
        }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            for (int i = 0; i < Input.touchCount; i++)
            {
                TouchPhase phase = Input.GetTouch(i).phase;
                if (phase == TouchPhase.Began || phase == TouchPhase.Moved || phase == TouchPhase.Stationary)
                    return true;
            }
            return false;
        }

        public override void Deactivate()
        {
            base.Deactivate();
            DropAllPointers();
        }

        public override void RunFrame()
        {
            HandleTouches();
        }

        public void HandleTouches()
        {
            for (int i = 0; i < Input.touchCount; i++)
            {
                Touch touch = Input.GetTouch(i);
                bool pressed;
                bool released;
                PointerEventData data = TouchPointerData(touch, out pressed, out released);
                HandleTouchPress(data, pressed, released);
                if (!released)
                {
                    HandleMove(data);
                    HandleDrag(data);
                }
                else
                {
                    ForgetPointer(data);
                }
            }
        }

        public void EmulateTouchWithMouse()
        {
            MouseSnapshot snapshot = ReadMouse();
            ButtonFrameData left = snapshot.Button(PointerButton.Primary).frameData;
            PointerEventData data = left.pointer;
            if (left.WentDown())
                data.movement = Vector2.zero;
            HandleTouchPress(data, left.WentDown(), left.WentUp());
            if (Input.GetMouseButton(0))
            {
                HandleMove(data);
                HandleDrag(data);
            }
        }

        public void HandleTouchPress(PointerEventData data, bool pressed, bool released)
        {
            GameObject over = data.currentHit.hitObject;
            if (pressed)
            {
                ResetForPress(data, over);
                // The finger first enters the object, then presses it.
                if (data.hoverTarget != over)
                    UpdateHoverTarget(data, over);
                DispatchPress(data, over);
            }
            if (released)
            {
                HandlerDispatch.SendTo(data.pressTarget, data, HandlerDispatch.PointerUpCall);
                GameObject clickTarget = HandlerDispatch.FindHandlerObject<IPointerClickHandler>(over);
                if (data.pressTarget == clickTarget && data.clickAllowed)
                    HandlerDispatch.SendTo(data.pressTarget, data, HandlerDispatch.PointerClickCall);
                else if (data.dragTarget != null)
                    HandlerDispatch.SendUpHierarchy(over, data, HandlerDispatch.DropCall);
                data.clickAllowed = false;
                data.pressTarget = null;
                data.rawPressTarget = null;
                if (data.dragTarget != null && data.isDragging)
                    HandlerDispatch.SendTo(data.dragTarget, data, HandlerDispatch.EndDragCall);
                data.isDragging = false;
                data.dragTarget = null;
                HandlerDispatch.SendUpHierarchy(data.hoverTarget, data, HandlerDispatch.PointerExitCall);
                data.hoverTarget = null;
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder("Touch input source");
            foreach (System.Collections.Generic.KeyValuePair<int, PointerEventData> entry in pointers)
            {
                if (entry.Value == null)
                    continue;
                text.AppendLine();
                text.Append("Finger " + entry.Key + ": ");
                text.Append(entry.Value);
            }
            return text.ToString();
        }
    }
}
