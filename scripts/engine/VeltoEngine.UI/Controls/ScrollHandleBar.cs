using System;
using System.Collections;
using VeltoEngine.Events;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    public enum ScrollHandleBarDirection
    {
        StartLeft = 0,
        StartRight = 1,
        StartBottom = 2,
        StartTop = 3,
    }

    public enum ScrollHandleBarAxis
    {
        AlongX = 0,
        AlongY = 1,
    }

    [Serializable]
    public class ScrollHandleBarEvent : ScriptEvent<float>
    {
    }

    // A bar whose handle shows a value in [0, 1] and a size: dragged, paged while the pointer is held
    // beside the handle, or stepped with move keys. The handle is placed by its anchors only.
    public class ScrollHandleBar : FocusableControl, IBeginDragHandler, IDragHandler, IInitializePotentialDragHandler,
                                   ICanvasElement
    {
        [SerializeField]
        private RectTransform m_Thumb;
        [SerializeField]
        private ScrollHandleBarEvent m_OnMoved = new ScrollHandleBarEvent();
        private RectTransform m_Track;
        private Coroutine m_PagingRoutine;
        [SerializeField]
        private ScrollHandleBarDirection m_Orientation = ScrollHandleBarDirection.StartLeft;
        [SerializeField]
        private float m_StoredPosition = 1F;
        [SerializeField]
        private float m_ThumbFraction = 0.2F;
        [SerializeField]
        private int m_StepCount;
        private Vector2 m_GrabOffset = Vector2.zero;
        private bool m_PressedOnTrack;

        protected ScrollHandleBar() {}

        public RectTransform thumb
        {
            get { return m_Thumb; }
            set
            {
                if (m_Thumb == value)
                    return;
                m_Thumb = value;
                FindTrack();
                PlaceThumb();
            }
        }

        public ScrollHandleBarDirection orientation
        {
            get { return m_Orientation; }
            set
            {
                if (m_Orientation == value)
                    return;
                m_Orientation = value;
                PlaceThumb();
            }
        }

        public float position
        {
            get
            {
                if (m_StepCount > 1)
                {
                    float last = m_StepCount - 1;
                    return Mathf.Round(m_StoredPosition * last) / last;
                }
                return m_StoredPosition;
            }
            set { Assign(value, true); }
        }

        public float thumbFraction
        {
            get { return m_ThumbFraction; }
            set
            {
                float clamped = Mathf.Clamp01(value);
                if (clamped == m_ThumbFraction)
                    return;
                m_ThumbFraction = clamped;
                PlaceThumb();
            }
        }

        public int stepCount
        {
            get { return m_StepCount; }
            set
            {
                if (m_StepCount == value)
                    return;
                m_StepCount = value;
                Assign(m_StoredPosition, true);
                PlaceThumb();
            }
        }

        public ScrollHandleBarEvent onMoved { get { return m_OnMoved; } set { m_OnMoved = value; } }

        public float nudge
        {
            get
            {
                if (m_StepCount > 1)
                {
                    float last = m_StepCount - 1;
                    return 1F / last;
                }
                return 0.1F;
            }
        }

        public ScrollHandleBarAxis travelAxis
        {
            get
            {
                return m_Orientation == ScrollHandleBarDirection.StartLeft || m_Orientation == ScrollHandleBarDirection.StartRight
                    ? ScrollHandleBarAxis.AlongX : ScrollHandleBarAxis.AlongY;
            }
        }

        public bool inverted
        {
            get { return m_Orientation == ScrollHandleBarDirection.StartRight || m_Orientation == ScrollHandleBarDirection.StartTop; }
        }

        public void Reorient(ScrollHandleBarDirection newOrientation, bool alsoFlipLayout)
        {
            ScrollHandleBarAxis oldAxis = travelAxis;
            bool oldInverted = inverted;
            orientation = newOrientation;
            if (!alsoFlipLayout)
                return;
            RectTransform own = transform as RectTransform;
            if (travelAxis != oldAxis)
                RectTransformUtility.SwapLayoutAxes(own, true, true);
            if (inverted != oldInverted)
                RectTransformUtility.MirrorLayoutOnAxis(own, (int)travelAxis, true, true);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            FindTrack();
            Assign(m_StoredPosition, false);
            PlaceThumb();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            PlaceThumb();
        }

        public virtual void RunRebuild(RebuildStage stage) {}

        public Transform ElementTransform { get { return transform; } }

        // The old raw value is compared with the new stepped one, so re-snapping may notify.
        private void Assign(float input, bool notify)
        {
            float old = m_StoredPosition;
            m_StoredPosition = Mathf.Clamp01(input);
            float stepped = position;
            if (old == stepped)
                return;
            PlaceThumb();
            if (notify)
                m_OnMoved.Raise(stepped);
        }

        private void FindTrack()
        {
            if (m_Thumb != null && m_Thumb.parent != null)
                m_Track = m_Thumb.parent.GetComponent<RectTransform>();
            else
                m_Track = null;
        }

        private void PlaceThumb()
        {
            if (m_Track == null || m_Thumb == null)
                return;
            Vector2 anchorMin = Vector2.zero;
            Vector2 anchorMax = Vector2.one;
            float travel = position * (1F - m_ThumbFraction);
            int a = (int)travelAxis;
            if (inverted)
            {
                anchorMin[a] = 1F - travel - m_ThumbFraction;
                anchorMax[a] = 1F - travel;
            }
            else
            {
                anchorMin[a] = travel;
                anchorMax[a] = travel + m_ThumbFraction;
            }
            m_Thumb.anchorMin = anchorMin;
            m_Thumb.anchorMax = anchorMax;
        }

        private bool AcceptsDrag(PointerEventData eventData)
        {
            return IsOperational() && AcceptsInteraction() && eventData.pointerButton == PointerButton.Primary;
        }

        private void DragThumb(PointerEventData eventData)
        {
            if (eventData.pointerButton != PointerButton.Primary || m_Track == null)
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalOnRect(m_Track, eventData.screenPosition, eventData.pressCamera, out local))
                return;
            Vector2 corner = local - m_GrabOffset - m_Track.rect.position;
            corner = corner - (m_Thumb.rect.size - m_Thumb.sizeDelta) * 0.5F;
            float length = travelAxis == ScrollHandleBarAxis.AlongX ? m_Track.rect.width : m_Track.rect.height;
            float remaining = length * (1F - m_ThumbFraction);
            if (remaining <= 0F)
                return;
            switch (m_Orientation)
            {
                case ScrollHandleBarDirection.StartLeft: Assign(corner.x / remaining, true); break;
                case ScrollHandleBarDirection.StartRight: Assign(1F - corner.x / remaining, true); break;
                case ScrollHandleBarDirection.StartBottom: Assign(corner.y / remaining, true); break;
                case ScrollHandleBarDirection.StartTop: Assign(1F - corner.y / remaining, true); break;
            }
        }

        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!AcceptsDrag(eventData))
                return;
            base.HandlePointerDown(eventData);
            m_PressedOnTrack = true;
            // A routine of an earlier press that has not seen its release yet must not page as well.
            if (m_PagingRoutine != null)
                StopCoroutine(m_PagingRoutine);
            m_PagingRoutine = StartCoroutine(PageWhileHeld(eventData));
        }

        public override void HandlePointerUp(PointerEventData eventData)
        {
            base.HandlePointerUp(eventData);
            m_PressedOnTrack = false;
        }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData)
        {
            eventData.applyDragThreshold = false;
        }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            m_PressedOnTrack = false;
            if (!AcceptsDrag(eventData) || m_Track == null)
                return;
            m_GrabOffset = Vector2.zero;
            Vector2 local;
            if (RectTransformUtility.RectangleContainsScreenPoint(m_Thumb, eventData.screenPosition, eventData.hoverCamera) &&
                RectTransformUtility.ScreenPointToLocalOnRect(m_Thumb, eventData.screenPosition, eventData.pressCamera, out local))
                m_GrabOffset = local - m_Thumb.rect.center;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (!AcceptsDrag(eventData))
                return;
            if (m_Track != null)
                DragThumb(eventData);
        }

        public override void HandleMove(MoveEventData eventData)
        {
            if (!IsOperational() || !AcceptsInteraction())
            {
                base.HandleMove(eventData);
                return;
            }
            bool alongX = travelAxis == ScrollHandleBarAxis.AlongX;
            switch (eventData.direction)
            {
                case NavigationDirection.TowardLeft:
                    if (alongX && FindLeftNeighbour() == null)
                        Assign(inverted ? position + nudge : position - nudge, true);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationDirection.TowardRight:
                    if (alongX && FindRightNeighbour() == null)
                        Assign(inverted ? position - nudge : position + nudge, true);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationDirection.TowardUp:
                    if (!alongX && FindUpNeighbour() == null)
                        Assign(inverted ? position - nudge : position + nudge, true);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationDirection.TowardDown:
                    if (!alongX && FindDownNeighbour() == null)
                        Assign(inverted ? position + nudge : position - nudge, true);
                    else
                        base.HandleMove(eventData);
                    break;
            }
        }

        public override FocusableControl FindLeftNeighbour()
        {
            if (neighbourLinks.kind == NavigationKind.Auto && travelAxis == ScrollHandleBarAxis.AlongX)
                return null;
            return base.FindLeftNeighbour();
        }

        public override FocusableControl FindRightNeighbour()
        {
            if (neighbourLinks.kind == NavigationKind.Auto && travelAxis == ScrollHandleBarAxis.AlongX)
                return null;
            return base.FindRightNeighbour();
        }

        public override FocusableControl FindUpNeighbour()
        {
            if (neighbourLinks.kind == NavigationKind.Auto && travelAxis == ScrollHandleBarAxis.AlongY)
                return null;
            return base.FindUpNeighbour();
        }

        public override FocusableControl FindDownNeighbour()
        {
            if (neighbourLinks.kind == NavigationKind.Auto && travelAxis == ScrollHandleBarAxis.AlongY)
                return null;
            return base.FindDownNeighbour();
        }

        // One page toward the pointer per frame while it is held beside the handle.
        private void PageTowardPointer(PointerEventData eventData)
        {
            if (RectTransformUtility.RectangleContainsScreenPoint(m_Thumb, eventData.screenPosition, eventData.hoverCamera))
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalOnRect(m_Thumb, eventData.screenPosition, eventData.pressCamera, out local))
                return;
            float along = travelAxis == ScrollHandleBarAxis.AlongX ? local.x : local.y;
            if (along < 0F)
                Assign(inverted ? position + m_ThumbFraction : position - m_ThumbFraction, true);
            else
                Assign(inverted ? position - m_ThumbFraction : position + m_ThumbFraction, true);
        }

        private IEnumerator PageWhileHeld(PointerEventData eventData)
        {
            while (m_PressedOnTrack)
            {
                if (m_Thumb != null)
                    PageTowardPointer(eventData);
                yield return new WaitForEndOfFrame();
            }
            m_PagingRoutine = null;
        }
    }
}
