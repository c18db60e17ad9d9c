using System;
using VeltoEngine.Events;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    public enum ScrollPaneMovement
    {
        Free = 0,
        Springy = 1,
        Fenced = 2,
    }

    [Serializable]
    public class ScrollPaneEvent : ScriptEvent<Vector2>
    {
    }

    // Moves a content rect inside this object's rect (the view) by drag, wheel, inertia, two optional
    // bars or a normalised position. Positions are in the view's local space.
    public class ScrollPane : CanvasBehaviour, IInitializePotentialDragHandler, IBeginDragHandler, IDragHandler,
                              IEndDragHandler, IScrollHandler, ICanvasElement
    {
        [SerializeField]
        private RectTransform m_MovedContent;
        [SerializeField]
        private ScrollHandleBar m_HorizontalBar;
        [SerializeField]
        private ScrollHandleBar m_VerticalBar;
        [SerializeField]
        private ScrollPaneEvent m_OnPositionChanged = new ScrollPaneEvent();
        private RectTransform m_ViewTransform;
        private readonly Vector3[] m_CornerBuffer = new Vector3[4];
        [SerializeField]
        private bool m_ScrollsHorizontally = true;
        [SerializeField]
        private bool m_ScrollsVertically = true;
        [SerializeField]
        private ScrollPaneMovement m_BoundsMode = ScrollPaneMovement.Springy;
        [SerializeField]
        private float m_SpringTime = 0.1F;
        [SerializeField]
        private bool m_KeepsMomentum = true;
        [SerializeField]
        private float m_MomentumRetention = 0.135F;
        [SerializeField]
        private float m_WheelFactor = 1F;
        private Vector2 m_DragStartPointer = Vector2.zero;
        private Vector2 m_DragStartContent = Vector2.zero;
        private Bounds m_ContentBox;
        private Bounds m_ViewBox;
        private Vector2 m_Motion;
        private bool m_DragActive;
        private Vector2 m_LastPosition = Vector2.zero;
        private Bounds m_LastContentBox;
        private Bounds m_LastViewBox;
        private bool m_LayoutReady;
        private bool m_SyncingBars;
        private EventAction<float> m_HorizontalListener;
        private EventAction<float> m_VerticalListener;

        protected ScrollPane()
        {
            m_HorizontalListener = SetHorizontalFromBar;
            m_VerticalListener = SetVerticalFromBar;
        }

        public RectTransform movedContent { get { return m_MovedContent; } set { m_MovedContent = value; } }
        public bool scrollsHorizontally { get { return m_ScrollsHorizontally; } set { m_ScrollsHorizontally = value; } }
        public bool scrollsVertically { get { return m_ScrollsVertically; } set { m_ScrollsVertically = value; } }
        public ScrollPaneMovement boundsMode { get { return m_BoundsMode; } set { m_BoundsMode = value; } }
        public float springTime { get { return m_SpringTime; } set { m_SpringTime = value; } }
        public bool keepsMomentum { get { return m_KeepsMomentum; } set { m_KeepsMomentum = value; } }
        public float momentumRetention { get { return m_MomentumRetention; } set { m_MomentumRetention = value; } }
        public float wheelFactor { get { return m_WheelFactor; } set { m_WheelFactor = value; } }
        public ScrollPaneEvent onPositionChanged { get { return m_OnPositionChanged; } set { m_OnPositionChanged = value; } }
        public Vector2 motion { get { return m_Motion; } set { m_Motion = value; } }

        public ScrollHandleBar horizontalBar
        {
            get { return m_HorizontalBar; }
            set
            {
                if (m_HorizontalBar != null)
                    m_HorizontalBar.onMoved.Unsubscribe(m_HorizontalListener);
                m_HorizontalBar = value;
                if (m_HorizontalBar != null)
                    m_HorizontalBar.onMoved.Subscribe(m_HorizontalListener);
            }
        }

        public ScrollHandleBar verticalBar
        {
            get { return m_VerticalBar; }
            set
            {
                if (m_VerticalBar != null)
                    m_VerticalBar.onMoved.Unsubscribe(m_VerticalListener);
                m_VerticalBar = value;
                if (m_VerticalBar != null)
                    m_VerticalBar.onMoved.Subscribe(m_VerticalListener);
            }
        }

        private RectTransform viewTransform
        {
            get
            {
                if (m_ViewTransform == null)
                    m_ViewTransform = GetComponent<RectTransform>();
                return m_ViewTransform;
            }
        }

        public Vector2 relativePosition
        {
            get { return new Vector2(relativeX, relativeY); }
            set
            {
                SetRelativePosition(value.x, 0);
                SetRelativePosition(value.y, 1);
            }
        }

        public float relativeX
        {
            get { return RelativeAlong(0); }
            set { SetRelativePosition(value, 0); }
        }

        public float relativeY
        {
            get { return RelativeAlong(1); }
            set { SetRelativePosition(value, 1); }
        }

        // A bar the pane itself is updating clamps an over-stretched position to [0, 1]; fed back,
        // that would snap the content to the edge instead of letting it spring back.
        private void SetHorizontalFromBar(float value)
        {
            if (!m_SyncingBars)
                SetRelativePosition(value, 0);
        }

        private void SetVerticalFromBar(float value)
        {
            if (!m_SyncingBars)
                SetRelativePosition(value, 1);
        }

        public virtual void Halt()
        {
            m_Motion = Vector2.zero;
        }

        public override bool IsOperational()
        {
            return base.IsOperational() && m_MovedContent != null;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_HorizontalBar != null)
                m_HorizontalBar.onMoved.Subscribe(m_HorizontalListener);
            if (m_VerticalBar != null)
                m_VerticalBar.onMoved.Subscribe(m_VerticalListener);
            CanvasRebuildQueue.QueueLayoutRebuild(this);
        }

        protected override void OnDisable()
        {
            CanvasRebuildQueue.Dequeue(this);
            if (m_HorizontalBar != null)
                m_HorizontalBar.onMoved.Unsubscribe(m_HorizontalListener);
            if (m_VerticalBar != null)
                m_VerticalBar.onMoved.Unsubscribe(m_VerticalListener);
            m_LayoutReady = false;
            base.OnDisable();
        }

        public virtual void RunRebuild(RebuildStage stage)
        {
            if (stage != RebuildStage.AfterLayout)
                return;
            RefreshBoxes();
            SyncBars(Vector2.zero);
            RememberState();
            m_LayoutReady = true;
        }

        public Transform ElementTransform { get { return transform; } }

        protected virtual void MoveContentTo(Vector2 position)
        {
            Vector2 current = m_MovedContent.anchoredPosition;
            if (!m_ScrollsHorizontally)
                position.x = current.x;
            if (!m_ScrollsVertically)
                position.y = current.y;
            if (position != current)
            {
                m_MovedContent.anchoredPosition = position;
                RefreshBoxes();
            }
        }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData)
        {
            m_Motion = Vector2.zero;
        }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            if (eventData.pointerButton != PointerButton.Primary || !IsOperational())
                return;
            RefreshBoxes();
            m_DragStartPointer = Vector2.zero;
            RectTransformUtility.ScreenPointToLocalOnRect(viewTransform, eventData.screenPosition, eventData.pressCamera,
                                                          out m_DragStartPointer);
            m_DragStartContent = m_MovedContent.anchoredPosition;
            m_DragActive = true;
        }

        public virtual void HandleEndDrag(PointerEventData eventData)
        {
            if (eventData.pointerButton != PointerButton.Primary)
                return;
            m_DragActive = false;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (eventData.pointerButton != PointerButton.Primary || !IsOperational())
                return;
            Vector2 pointer;
            if (!RectTransformUtility.ScreenPointToLocalOnRect(viewTransform, eventData.screenPosition, eventData.pressCamera,
                                                               out pointer))
                return;
            RefreshBoxes();
            Vector2 position = m_DragStartContent + (pointer - m_DragStartPointer);
            Vector2 offset = OffsetIntoView(position - m_MovedContent.anchoredPosition);
            position += offset;
            if (m_BoundsMode == ScrollPaneMovement.Springy)
            {
                if (offset.x != 0F)
                    position.x = position.x - StretchResistance(offset.x, m_ViewBox.size.x);
                if (offset.y != 0F)
                    position.y = position.y - StretchResistance(offset.y, m_ViewBox.size.y);
            }
            MoveContentTo(position);
        }

        public virtual void HandleScroll(PointerEventData eventData)
        {
            if (!IsOperational())
                return;
            ForceLayoutIfNeeded();
            RefreshBoxes();
            Vector2 delta = eventData.wheelDelta;
            delta.y = -delta.y;
            // A wheel turned across the single allowed axis still scrolls it.
            if (m_ScrollsVertically && !m_ScrollsHorizontally && Mathf.Abs(delta.x) > Mathf.Abs(delta.y))
            {
                delta.y = delta.x;
                delta.x = 0F;
            }
            if (m_ScrollsHorizontally && !m_ScrollsVertically && Mathf.Abs(delta.y) > Mathf.Abs(delta.x))
            {
                delta.x = delta.y;
                delta.y = 0F;
            }
            Vector2 position = m_MovedContent.anchoredPosition + delta * m_WheelFactor;
            if (m_BoundsMode == ScrollPaneMovement.Fenced)
                position += OffsetIntoView(position - m_MovedContent.anchoredPosition);
            MoveContentTo(position);
            RefreshBoxes();
        }

        protected virtual void LateUpdate()
        {
            Advance(Time.unscaledDeltaTime);
        }

        // One frame of spring, inertia and notification over the time step dt.
        private void Advance(float dt)
        {
            if (m_MovedContent == null)
                return;
            ForceLayoutIfNeeded();
            RefreshBoxes();
            Vector2 offset = OffsetIntoView(Vector2.zero);
            if (!m_DragActive && (offset != Vector2.zero || m_Motion != Vector2.zero))
            {
                Vector2 position = m_MovedContent.anchoredPosition;
                for (int axis = 0; axis < 2; axis++)
                {
                    if (m_BoundsMode == ScrollPaneMovement.Springy && offset[axis] != 0F)
                    {
                        float speed = m_Motion[axis];
                        float current = m_MovedContent.anchoredPosition[axis];
                        float target = current + offset[axis];
                        position[axis] = Mathf.DampTowards(current, target, ref speed, m_SpringTime, float.PositiveInfinity, dt);
                        m_Motion[axis] = speed;
                    }
                    else if (m_KeepsMomentum)
                    {
                        float kept = Mathf.Pow(m_MomentumRetention, dt);
                        m_Motion[axis] = m_Motion[axis] * kept;
                        if (Mathf.Abs(m_Motion[axis]) < 1F)
                            m_Motion[axis] = 0F;
                        position[axis] = position[axis] + m_Motion[axis] * dt;
                    }
                    else
                    {
                        m_Motion[axis] = 0F;
                    }
                }
                if (m_Motion != Vector2.zero)
                {
                    if (m_BoundsMode == ScrollPaneMovement.Fenced)
                        position += OffsetIntoView(position - m_MovedContent.anchoredPosition);
                    MoveContentTo(position);
                }
            }
            // A frame without time (the first one, a paused host) gives no velocity.
            if (m_DragActive && m_KeepsMomentum && dt > 0F)
            {
                Vector2 newMotion = (m_MovedContent.anchoredPosition - m_LastPosition) / dt;
                m_Motion = Vector2.Lerp(m_Motion, newMotion, dt * 10F);
            }
            if (m_ViewBox != m_LastViewBox || m_ContentBox != m_LastContentBox ||
                m_MovedContent.anchoredPosition != m_LastPosition)
            {
                SyncBars(offset);
                m_OnPositionChanged.Raise(relativePosition);
                RememberState();
            }
        }

        private void ForceLayoutIfNeeded()
        {
            if (!m_LayoutReady && !CanvasRebuildQueue.IsInLayoutPass())
                Canvas.UpdateCanvasesNow();
        }

        private void RefreshBoxes()
        {
            RectTransform view = viewTransform;
            if (view == null)
                return;
            Rect r = view.rect;
            m_ViewBox = new Bounds(new Vector3(r.center.x, r.center.y, 0F), new Vector3(r.width, r.height, 0F));
            m_ContentBox = MeasureContent();
            if (m_MovedContent == null)
                return;
            Vector3 size = m_ContentBox.size;
            Vector3 center = m_ContentBox.center;
            Vector3 excess = m_ViewBox.size - size;
            Vector2 pivot = m_MovedContent.pivot;
            if (excess.x > 0F)
            {
                center.x = center.x - excess.x * (pivot.x - 0.5F);
                size.x = m_ViewBox.size.x;
            }
            if (excess.y > 0F)
            {
                center.y = center.y - excess.y * (pivot.y - 0.5F);
                size.y = m_ViewBox.size.y;
            }
            m_ContentBox.size = size;
            m_ContentBox.center = center;
        }

        private Bounds MeasureContent()
        {
            if (m_MovedContent == null)
                return new Bounds(Vector3.zero, Vector3.zero);
            Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
            Vector3 max = new Vector3(-float.MaxValue, -float.MaxValue, -float.MaxValue);
            m_MovedContent.FillWorldCorners(m_CornerBuffer);
            Matrix4x4 toView = viewTransform.worldToLocalMatrix;
            for (int i = 0; i < 4; i++)
            {
                Vector3 corner = toView.TransformPointAffine(m_CornerBuffer[i]);
                min = Vector3.Min(corner, min);
                max = Vector3.Max(corner, max);
            }
            Bounds box = new Bounds(min, Vector3.zero);
            box.Enclose(max);
            return box;
        }

        // How far the content, moved by delta, must be shifted back: x keeps the left edge, y the top.
        private Vector2 OffsetIntoView(Vector2 delta)
        {
            Vector2 offset = Vector2.zero;
            if (m_BoundsMode == ScrollPaneMovement.Free)
                return offset;
            Vector2 min = m_ContentBox.min;
            Vector2 max = m_ContentBox.max;
            if (m_ScrollsHorizontally)
            {
                min.x = min.x + delta.x;
                max.x = max.x + delta.x;
                if (min.x > m_ViewBox.min.x)
                    offset.x = m_ViewBox.min.x - min.x;
                else if (max.x < m_ViewBox.max.x)
                    offset.x = m_ViewBox.max.x - max.x;
            }
            if (m_ScrollsVertically)
            {
                min.y = min.y + delta.y;
                max.y = max.y + delta.y;
                if (max.y < m_ViewBox.max.y)
                    offset.y = m_ViewBox.max.y - max.y;
                else if (min.y > m_ViewBox.min.y)
                    offset.y = m_ViewBox.min.y - min.y;
            }
            return offset;
        }

        // Grows with the over-stretch and never reaches the view size.
        private static float StretchResistance(float overStretch, float viewSize)
        {
            float kept = 1F / (Mathf.Abs(overStretch) * 0.55F / viewSize + 1F);
            return (1F - kept) * viewSize * Mathf.Sign(overStretch);
        }

        private void RememberState()
        {
            m_LastPosition = m_MovedContent != null ? m_MovedContent.anchoredPosition : Vector2.zero;
            m_LastViewBox = m_ViewBox;
            m_LastContentBox = m_ContentBox;
        }

        private void SyncBars(Vector2 offset)
        {
            m_SyncingBars = true;
            try
            {
                if (m_HorizontalBar != null)
                {
                    float shown = m_ViewBox.size.x - Mathf.Abs(offset.x);
                    m_HorizontalBar.thumbFraction = Mathf.Clamp01(shown / m_ContentBox.size.x);
                    m_HorizontalBar.position = relativeX;
                }
                if (m_VerticalBar != null)
                {
                    float shown = m_ViewBox.size.y - Mathf.Abs(offset.y);
                    m_VerticalBar.thumbFraction = Mathf.Clamp01(shown / m_ContentBox.size.y);
                    m_VerticalBar.position = relativeY;
                }
            }
            finally
            {
                m_SyncingBars = false;
            }
        }

        private float RelativeAlong(int axis)
        {
            RefreshBoxes();
            float contentSize = m_ContentBox.size[axis];
            float viewSize = m_ViewBox.size[axis];
            if (contentSize > viewSize || float.IsNaN(contentSize) || float.IsNaN(viewSize))
                return (m_ViewBox.min[axis] - m_ContentBox.min[axis]) / (contentSize - viewSize);
            return m_ViewBox.min[axis] > m_ContentBox.min[axis] ? 1F : 0F;
        }

        private void SetRelativePosition(float value, int axis)
        {
            if (m_MovedContent == null)
                return;
            ForceLayoutIfNeeded();
            RefreshBoxes();
            float hidden = m_ContentBox.size[axis] - m_ViewBox.size[axis];
            float wantedMin = m_ViewBox.min[axis] - value * hidden;
            Vector3 local = m_MovedContent.localPosition;
            float newLocal = local[axis] + wantedMin - m_ContentBox.min[axis];
            if (Mathf.Abs(local[axis] - newLocal) > 0.01F)
            {
                local[axis] = newLocal;
                m_MovedContent.localPosition = local;
                m_Motion[axis] = 0F;
                RefreshBoxes();
            }
        }
    }
}
