using System.Text;

namespace VeltoEngine.EventSystems
{
    public enum NavigationDirection
    {
        TowardLeft = 0,
        TowardUp = 1,
        TowardRight = 2,
        TowardDown = 3,
        NoDirection = 4,
    }

    // Left, right and middle mouse buttons; touches are always Primary.
    public enum PointerButton
    {
        Primary = 0,
        Secondary = 1,
        Tertiary = 2,
    }

    // What a button did this frame.
    public enum ButtonFrameChange
    {
        PressedNow = 0,
        ReleasedNow = 1,
        PressedAndReleasedNow = 2,
        Unchanged = 3,
    }

    // The record every event carries; input sources reuse it after clearing the consumed flag.
    public class BaseEventData
    {
        private readonly UIEventCenter m_EventCenter;
        private bool m_Consumed;

        public BaseEventData(UIEventCenter center)
        {
            m_EventCenter = center;
        }

        public UIEventCenter eventCenter { get { return m_EventCenter; } }

        public void ClearConsumed()
        {
            m_Consumed = false;
        }

        public void Consume()
        {
            m_Consumed = true;
        }

        public bool IsConsumed { get { return m_Consumed; } }

        public InputSource activeSource { get { return m_EventCenter.activeSource; } }

        // Writing goes through the center, so the select and deselect events carry this record.
        public GameObject selection
        {
            get { return m_EventCenter.selection; }
            set { m_EventCenter.SetSelection(value, this); }
        }
    }

    public class MoveEventData : BaseEventData
    {
        public MoveEventData(UIEventCenter center) : base(center)
        {
            axisVector = Vector2.zero;
            direction = NavigationDirection.NoDirection;
        }

        public Vector2 axisVector { get; set; }
        public NavigationDirection direction { get; set; }
    }

    // One pointer (a finger or a mouse button) across frames.
    public class PointerEventData : BaseEventData
    {
        private GameObject m_PressTarget;

        public PointerEventData(UIEventCenter center) : base(center)
        {
            pointerKey = -1;
            applyDragThreshold = true;
            pointerButton = PointerButton.Primary;
        }

        // A change moves the old target into previousPressTarget; multi-click counting compares them.
        public GameObject pressTarget
        {
            get { return m_PressTarget; }
            set
            {
                if (m_PressTarget == value)
                    return;
                previousPressTarget = m_PressTarget;
                m_PressTarget = value;
            }
        }

        public GameObject hoverTarget { get; set; }
        public GameObject previousPressTarget { get; set; }
        public GameObject rawPressTarget { get; set; }
        public GameObject dragTarget { get; set; }
        public RaycastResult currentHit { get; set; }
        public RaycastResult pressHit { get; set; }
        public bool clickAllowed { get; set; }
        public int pointerKey { get; set; }
        public Vector2 screenPosition { get; set; }
        public Vector2 movement { get; set; }
        public Vector2 pressScreenPosition { get; set; }
        public Vector3 hitWorldPosition { get; set; }
        public Vector3 hitWorldNormal { get; set; }
        public float lastClickTime { get; set; }
        public int clickCounter { get; set; }
        public Vector2 wheelDelta { get; set; }
        public bool applyDragThreshold { get; set; }
        public bool isDragging { get; set; }
        public PointerButton pointerButton { get; set; }

        public bool HasMoved()
        {
            return movement.lengthSquared > 0F;
        }

        public bool HasScrolled()
        {
            return wheelDelta.lengthSquared > 0F;
        }

        public Camera hoverCamera
        {
            get { return currentHit.raycaster == null ? null : currentHit.raycaster.viewCamera; }
        }

        public Camera pressCamera
        {
            get { return pressHit.raycaster == null ? null : pressHit.raycaster.viewCamera; }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("Position: " + screenPosition);
            text.AppendLine("Movement: " + movement);
            text.AppendLine("Click allowed: " + clickAllowed);
            text.AppendLine("Hover target: " + Describe(hoverTarget));
            text.AppendLine("Press target: " + Describe(pressTarget));
            text.AppendLine("Previous press target: " + Describe(previousPressTarget));
            text.AppendLine("Drag target: " + Describe(dragTarget));
            text.AppendLine("Use drag threshold: " + applyDragThreshold);
            return text.ToString();
        }

        private static string Describe(GameObject target)
        {
            return target == null ? "none" : target.name;
        }
    }

    // One ray hit, copied by value.
    public struct RaycastResult
    {
        private GameObject m_HitObject;
        public PointerRaycaster raycaster;
        public float hitDistance;
        // The result list's count when the hit was appended: it makes the hit order total.
        public float orderIndex;
        // Drawing depth of the hit element (larger is in front); 0 for physics hits.
        public int sortDepth;

        public GameObject hitObject
        {
            get { return m_HitObject; }
            set { m_HitObject = value; }
        }

        public bool IsUsable()
        {
            return raycaster != null && m_HitObject != null;
        }

        public void Reset()
        {
            m_HitObject = null;
            raycaster = null;
            hitDistance = 0F;
            orderIndex = 0F;
            sortDepth = 0;
        }

        public override string ToString()
        {
            if (!IsUsable())
                return "";
            return "Name: " + m_HitObject.name + "\neventCamera: " + raycaster.viewCamera + "\nsortDepth: " +
                   sortDepth + "\nhitDistance: " + hitDistance + "\norderIndex: " + orderIndex;
        }
    }
}
