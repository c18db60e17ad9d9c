namespace VeltoEngine.EventSystems
{
    // Mouse (three buttons and a wheel) plus navigation from two input-manager axes and the submit
    // and cancel buttons.
    public class MouseAndAxesSource : PointerInputSource
    {
        public enum InputStyle
        {
            Pointer = 0,
        }

        [SerializeField]
        private string m_HorizontalAxisName = "Horizontal";
        [SerializeField]
        private string m_VerticalAxisName = "Vertical";
        [SerializeField]
        private string m_SubmitButtonName = "Submit";
        [SerializeField]
        private string m_CancelButtonName = "Cancel";
        private float m_NextNavigationTime;
        private Vector2 m_PreviousMousePosition;
        private Vector2 m_MousePosition;
        [SerializeField]
        private float m_NavigationRepeatRate = 10F;
        [SerializeField]
        private bool m_AllowOnMobile;

        public InputStyle inputStyle { get { return InputStyle.Pointer; } }

        public string horizontalAxisName
        {
            get { return m_HorizontalAxisName; }
            set { m_HorizontalAxisName = value; }
        }

        public string verticalAxisName
        {
            get { return m_VerticalAxisName; }
            set { m_VerticalAxisName = value; }
        }

        public string submitButtonName
        {
            get { return m_SubmitButtonName; }
            set { m_SubmitButtonName = value; }
        }

        public string cancelButtonName
        {
            get { return m_CancelButtonName; }
            set { m_CancelButtonName = value; }
        }

        public float navigationRepeatRate
        {
            get { return m_NavigationRepeatRate; }
            set { m_NavigationRepeatRate = value; }
        }

        public bool allowOnMobile
        {
            get { return m_AllowOnMobile; }
            set { m_AllowOnMobile = value; }
        }

        internal float nextNavigationTime
        {
            get { return m_NextNavigationTime; }
            set { m_NextNavigationTime = value; }
        }

        internal Vector2 previousMousePosition
        {
            get { return m_PreviousMousePosition; }
            set { m_PreviousMousePosition = value; }
        }

        internal Vector2 mousePosition
        {
            get { return m_MousePosition; }
            set { m_MousePosition = value; }
        }

        private static Vector2 MouseNow()
        {
            Vector3 mouse = Input.mousePosition;
            return new Vector2(mouse.x, mouse.y);
        }

        public override void Refresh()
        {
            m_PreviousMousePosition = m_MousePosition;
            m_MousePosition = MouseNow();
        }

        public override bool IsSupported()
        {
            return m_AllowOnMobile;
        }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            if (Input.GetButtonDown(m_SubmitButtonName) || Input.GetButtonDown(m_CancelButtonName))
                return true;
            if (!Mathf.NearlyEqual(Input.GetAxisRaw(m_HorizontalAxisName), 0F) ||
                !Mathf.NearlyEqual(Input.GetAxisRaw(m_VerticalAxisName), 0F))
                return true;
            Vector2 d = m_MousePosition - m_PreviousMousePosition;
            if ((double)d.x * d.x + (double)d.y * d.y > 0.0)
                return true;
            return Input.GetMouseButtonDown(0);
        }

        // Deselects and re-selects, so the selected object gets a fresh select event.
        public override void Activate()
        {
            base.Activate();
            m_MousePosition = MouseNow();
            m_PreviousMousePosition = m_MousePosition;
            GameObject toSelect = eventCenter.selection;
            if (toSelect == null)
                toSelect = eventCenter.previousSelection;
            if (toSelect == null)
                toSelect = eventCenter.initialSelection;
            eventCenter.SetSelection(null, PrepareBaseData());
            eventCenter.SetSelection(toSelect, PrepareBaseData());
        }

        public override void Deactivate()
        {
            base.Deactivate();
            DropAllPointers();
        }

        public override void RunFrame()
        {
            bool consumed = SendSelectionTick();
            if (eventCenter.navigationEnabled)
            {
                if (!consumed)
                    consumed = SendNavigation();
                if (!consumed)
                    SendSubmitOrCancel();
            }
            HandleMouse();
        }

        public bool SendSelectionTick()
        {
            if (eventCenter.selection == null)
                return false;
            BaseEventData data = PrepareBaseData();
            HandlerDispatch.SendTo(eventCenter.selection, data, HandlerDispatch.UpdateSelectedCall);
            return data.IsConsumed;
        }

        public bool SendSubmitOrCancel()
        {
            if (eventCenter.selection == null)
                return false;
            BaseEventData data = PrepareBaseData();
            if (Input.GetButtonDown(m_SubmitButtonName))
                HandlerDispatch.SendTo(eventCenter.selection, data, HandlerDispatch.SubmitCall);
            if (Input.GetButtonDown(m_CancelButtonName))
                HandlerDispatch.SendTo(eventCenter.selection, data, HandlerDispatch.CancelCall);
            return data.IsConsumed;
        }

        public bool NavigationAllowed(float time)
        {
            return Input.GetButtonDown(m_HorizontalAxisName) || Input.GetButtonDown(m_VerticalAxisName) ||
                   time > m_NextNavigationTime;
        }

        // A fresh press always gives a full step; a held axis keeps its raw value.
        public Vector2 RawNavigationVector()
        {
            Vector2 v = new Vector2(Input.GetAxisRaw(m_HorizontalAxisName), Input.GetAxisRaw(m_VerticalAxisName));
            if (Input.GetButtonDown(m_HorizontalAxisName))
            {
                if (v.x < 0F)
                    v.x = -1F;
                if (v.x > 0F)
                    v.x = 1F;
            }
            if (Input.GetButtonDown(m_VerticalAxisName))
            {
                if (v.y < 0F)
                    v.y = -1F;
                if (v.y > 0F)
                    v.y = 1F;
            }
            return v;
        }

        public bool SendNavigation()
        {
            float time = Time.unscaledTime;
            if (!NavigationAllowed(time))
                return false;
            Vector2 v = RawNavigationVector();
            MoveEventData data = PrepareMoveData(v.x, v.y, 0.6F);
            if (!Mathf.NearlyEqual(data.axisVector.x, 0F) || !Mathf.NearlyEqual(data.axisVector.y, 0F))
                HandlerDispatch.SendTo(eventCenter.selection, data, HandlerDispatch.MoveCall);
            m_NextNavigationTime = time + 1F / m_NavigationRepeatRate;
            return data.IsConsumed;
        }

        public static bool MouseMatters(bool pressed, bool released, PointerEventData primary)
        {
            return pressed || released || primary.HasMoved() || primary.HasScrolled();
        }

        // An idle mouse causes no processing, even when the object under it changed.
        public void HandleMouse()
        {
            MouseSnapshot snapshot = ReadMouse();
            bool pressed = snapshot.AnyPressedThisFrame();
            bool released = snapshot.AnyReleasedThisFrame();
            ButtonFrameData left = snapshot.Button(PointerButton.Primary).frameData;
            if (!MouseMatters(pressed, released, left.pointer))
                return;
            HandleMouseButton(left);
            HandleMove(left.pointer);
            HandleDrag(left.pointer);
            ButtonFrameData right = snapshot.Button(PointerButton.Secondary).frameData;
            HandleMouseButton(right);
            HandleDrag(right.pointer);
            ButtonFrameData middle = snapshot.Button(PointerButton.Tertiary).frameData;
            HandleMouseButton(middle);
            HandleDrag(middle.pointer);
            Vector2 wheel = left.pointer.wheelDelta;
            if (!Mathf.NearlyEqual(wheel.x * wheel.x + wheel.y * wheel.y, 0F))
            {
                GameObject target = HandlerDispatch.FindHandlerObject<IScrollHandler>(left.pointer.currentHit.hitObject);
                HandlerDispatch.SendUpHierarchy(target, left.pointer, HandlerDispatch.ScrollCall);
            }
        }

        public void HandleMouseButton(ButtonFrameData frame)
        {
            PointerEventData data = frame.pointer;
            GameObject over = data.currentHit.hitObject;
            if (frame.WentDown())
            {
                ResetForPress(data, over);
                DispatchPress(data, over);
            }
            if (frame.WentUp())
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
                if (over != data.hoverTarget)
                {
                    UpdateHoverTarget(data, null);
                    UpdateHoverTarget(data, over);
                }
            }
        }
    }
}
