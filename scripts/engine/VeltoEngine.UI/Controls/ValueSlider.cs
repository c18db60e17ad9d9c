using System;
using VeltoEngine.Events;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    [Serializable]
    public class SliderValueEvent : ScriptEvent<float>
    {
    }

    // Edits one value between two bounds by drag, click or move keys; shown by re-anchoring a fill
    // and a handle inside their parents.
    public class ValueSlider : FocusableControl, IDragHandler, IInitializePotentialDragHandler, ICanvasElement
    {
        public enum SlideDirection
        {
            Rightward = 0,
            Leftward = 1,
            Upward = 2,
            Downward = 3,
        }

        public enum SlideAxis
        {
            X = 0,
            Y = 1,
        }

        [SerializeField]
        private RectTransform m_FillArea;
        [SerializeField]
        private RectTransform m_KnobArea;
        [SerializeField]
        private SliderValueEvent m_ValueChanged = new SliderValueEvent();
        private SpriteGraphic m_CachedFillGraphic;
        private Transform m_CachedFillTransform;
        private RectTransform m_CachedFillParent;
        private Transform m_CachedKnobTransform;
        private RectTransform m_CachedKnobParent;
        [SerializeField]
        private SlideDirection m_SlideDirection = SlideDirection.Rightward;
        [SerializeField]
        private float m_LowerBound;
        [SerializeField]
        private float m_UpperBound = 1F;
        [SerializeField]
        private bool m_IntegerSteps;
        [SerializeField]
        private float m_Level = 1F;
        private Vector2 m_DragOffset = Vector2.zero;

        protected ValueSlider() {}

        public RectTransform fillArea
        {
            get { return m_FillArea; }
            set
            {
                if (PropertyAssign.AssignReference(ref m_FillArea, value))
                {
                    RefreshCaches();
                    RefreshVisuals();
                }
            }
        }

        public RectTransform knobArea
        {
            get { return m_KnobArea; }
            set
            {
                if (PropertyAssign.AssignReference(ref m_KnobArea, value))
                {
                    RefreshCaches();
                    RefreshVisuals();
                }
            }
        }

        public SlideDirection slideDirection
        {
            get { return m_SlideDirection; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_SlideDirection, value))
                    RefreshVisuals();
            }
        }

        public float lowerBound
        {
            get { return m_LowerBound; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_LowerBound, value))
                {
                    Store(m_Level);
                    RefreshVisuals();
                }
            }
        }

        public float upperBound
        {
            get { return m_UpperBound; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_UpperBound, value))
                {
                    Store(m_Level);
                    RefreshVisuals();
                }
            }
        }

        public bool integerSteps
        {
            get { return m_IntegerSteps; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_IntegerSteps, value))
                {
                    Store(m_Level);
                    RefreshVisuals();
                }
            }
        }

        public float level
        {
            get { return m_IntegerSteps ? Mathf.Round(m_Level) : m_Level; }
            set { Store(value); }
        }

        public float fraction
        {
            get
            {
                if (Mathf.NearlyEqual(m_LowerBound, m_UpperBound))
                    return 0F;
                return Mathf.LerpFactor(m_LowerBound, m_UpperBound, level);
            }
            set { level = Mathf.Lerp(m_LowerBound, m_UpperBound, value); }
        }

        public SliderValueEvent valueChanged { get { return m_ValueChanged; } set { m_ValueChanged = value; } }

        private SlideAxis axis
        {
            get
            {
                return m_SlideDirection == SlideDirection.Rightward || m_SlideDirection == SlideDirection.Leftward
                    ? SlideAxis.X : SlideAxis.Y;
            }
        }

        private bool reversed
        {
            get { return m_SlideDirection == SlideDirection.Leftward || m_SlideDirection == SlideDirection.Downward; }
        }

        private float keyStep
        {
            get
            {
                if (m_IntegerSteps)
                    return 1F;
                float span = m_UpperBound - m_LowerBound;
                return span * 0.1F;
            }
        }

        public void Store(float input)
        {
            Store(input, true);
        }

        public void Store(float input, bool notify)
        {
            float v = Mathf.Clamp(input, m_LowerBound, m_UpperBound);
            if (m_IntegerSteps)
                v = Mathf.Round(v);
            if (m_Level == v)
                return;
            m_Level = v;
            RefreshVisuals();
            if (notify)
                m_ValueChanged.Raise(v);
        }

        public void ChangeDirection(SlideDirection newDirection, bool flipLayout)
        {
            SlideAxis oldAxis = axis;
            bool oldReversed = reversed;
            slideDirection = newDirection;
            if (!flipLayout)
                return;
            RectTransform own = transform as RectTransform;
            if (axis != oldAxis)
                RectTransformUtility.SwapLayoutAxes(own, true, true);
            if (reversed != oldReversed)
                RectTransformUtility.MirrorLayoutOnAxis(own, (int)axis, true, true);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RefreshCaches();
            Store(m_Level, false);
            RefreshVisuals();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            RefreshVisuals();
        }

        private void RefreshCaches()
        {
            if (m_FillArea != null)
            {
                m_CachedFillTransform = m_FillArea.transform;
                m_CachedFillGraphic = m_FillArea.GetComponent<SpriteGraphic>();
                if (m_CachedFillTransform.parent != null)
                    m_CachedFillParent = m_CachedFillTransform.parent.GetComponent<RectTransform>();
            }
            else
            {
                m_CachedFillParent = null;
                m_CachedFillGraphic = null;
            }
            if (m_KnobArea != null)
            {
                m_CachedKnobTransform = m_KnobArea.transform;
                if (m_CachedKnobTransform.parent != null)
                    m_CachedKnobParent = m_CachedKnobTransform.parent.GetComponent<RectTransform>();
            }
            else
            {
                m_CachedKnobParent = null;
            }
        }

        private void RefreshVisuals()
        {
            int a = (int)axis;
            if (m_CachedFillParent != null && m_FillArea != null)
            {
                Vector2 anchorMin = Vector2.zero;
                Vector2 anchorMax = Vector2.one;
                if (m_CachedFillGraphic != null && m_CachedFillGraphic.drawMode == SpriteGraphic.DrawMode.Partial)
                    m_CachedFillGraphic.fillFraction = fraction;
                else if (reversed)
                    anchorMin[a] = 1F - fraction;
                else
                    anchorMax[a] = fraction;
                m_FillArea.anchorMin = anchorMin;
                m_FillArea.anchorMax = anchorMax;
            }
            if (m_CachedKnobParent != null && m_KnobArea != null)
            {
                float p = reversed ? 1F - fraction : fraction;
                Vector2 anchorMin = Vector2.zero;
                Vector2 anchorMax = Vector2.one;
                anchorMin[a] = p;
                anchorMax[a] = p;
                m_KnobArea.anchorMin = anchorMin;
                m_KnobArea.anchorMax = anchorMax;
            }
        }

        private bool CanDrag(PointerEventData eventData)
        {
            return IsOperational() && AcceptsInteraction() && eventData.pointerButton == PointerButton.Primary;
        }

        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            base.HandlePointerDown(eventData);
            m_DragOffset = Vector2.zero;
            if (m_CachedKnobParent != null &&
                RectTransformUtility.RectangleContainsScreenPoint(m_KnobArea, eventData.screenPosition, eventData.hoverCamera))
            {
                Vector2 local;
                if (RectTransformUtility.ScreenPointToLocalOnRect(m_KnobArea, eventData.screenPosition, eventData.pressCamera,
                                                                  out local))
                    m_DragOffset = local;
            }
            else
            {
                DragTo(eventData, eventData.pressCamera);
            }
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            DragTo(eventData, eventData.pressCamera);
        }

        private void DragTo(PointerEventData eventData, Camera camera)
        {
            RectTransform track = (object)m_CachedKnobParent != null ? m_CachedKnobParent : m_CachedFillParent;
            int a = (int)axis;
            if (track == null)
                return;
            Rect area = track.rect;
            float size = area.size[a];
            if (!(size > 0F))
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalOnRect(track, eventData.screenPosition, camera, out local))
                return;
            local = local - area.position - m_DragOffset;
            float t = Mathf.Clamp01(local[a] / size);
            fraction = reversed ? 1F - t : t;
        }

        public override void HandleMove(MoveEventData eventData)
        {
            if (!IsOperational() || !AcceptsInteraction())
            {
                base.HandleMove(eventData);
                return;
            }
            switch (eventData.direction)
            {
                case NavigationDirection.TowardLeft:
                    if (axis == SlideAxis.X && FindLeftNeighbour() == null)
                        Store(reversed ? level + keyStep : level - keyStep);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationDirection.TowardRight:
                    if (axis == SlideAxis.X && FindRightNeighbour() == null)
                        Store(reversed ? level - keyStep : level + keyStep);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationDirection.TowardUp:
                    if (axis == SlideAxis.Y && FindUpNeighbour() == null)
                        Store(reversed ? level - keyStep : level + keyStep);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationDirection.TowardDown:
                    if (axis == SlideAxis.Y && FindDownNeighbour() == null)
                        Store(reversed ? level + keyStep : level - keyStep);
                    else
                        base.HandleMove(eventData);
                    break;
            }
        }

        public override FocusableControl FindLeftNeighbour()
        {
            if (neighbourLinks.kind == NavigationKind.Auto && axis == SlideAxis.X)
                return null;
            return base.FindLeftNeighbour();
        }

        public override FocusableControl FindRightNeighbour()
        {
            if (neighbourLinks.kind == NavigationKind.Auto && axis == SlideAxis.X)
                return null;
            return base.FindRightNeighbour();
        }

        public override FocusableControl FindUpNeighbour()
        {
            if (neighbourLinks.kind == NavigationKind.Auto && axis == SlideAxis.Y)
                return null;
            return base.FindUpNeighbour();
        }

        public override FocusableControl FindDownNeighbour()
        {
            if (neighbourLinks.kind == NavigationKind.Auto && axis == SlideAxis.Y)
                return null;
            return base.FindDownNeighbour();
        }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData)
        {
            eventData.applyDragThreshold = false;
        }

        public virtual void RunRebuild(RebuildStage stage) {}

        public Transform ElementTransform { get { return transform; } }
    }
}
