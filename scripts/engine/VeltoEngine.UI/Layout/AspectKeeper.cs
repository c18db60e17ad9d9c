using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Keeps its rectangle at a width-to-height ratio, from one of its sides or inside or over its
    // parent. It works at once when changed, not in the layout pass.
    public class AspectKeeper : CanvasBehaviour, ILayoutSelfSizer
    {
        public enum Mode
        {
            Off = 0,
            HeightFromWidth = 1,
            WidthFromHeight = 2,
            FitInside = 3,
            CoverParent = 4,
        }

        [SerializeField]
        protected Mode m_Mode = Mode.Off;
        [SerializeField]
        protected float m_Ratio = 1F;

        private RectTransform m_OwnRect;
        // Its own writes change the rectangle again.
        private bool m_Applying;

        protected AspectKeeper() {}

        public Mode mode
        {
            get { return m_Mode; }
            set { if (PropertyAssign.AssignValue(ref m_Mode, value)) RequestRelayout(); }
        }

        public float ratio
        {
            get { return m_Ratio; }
            set { if (PropertyAssign.AssignValue(ref m_Ratio, value)) RequestRelayout(); }
        }

        private RectTransform ownRect
        {
            get
            {
                if (m_OwnRect == null)
                    m_OwnRect = GetComponent<RectTransform>();
                return m_OwnRect;
            }
        }

        public virtual void ArrangeX() {}

        public virtual void ArrangeY() {}

        protected void RequestRelayout()
        {
            if (IsOperational())
                ApplyAspect();
        }

        private Vector2 ParentSize()
        {
            RectTransform parent = ownRect.parent as RectTransform;
            if (parent == null)
                return Vector2.zero;
            Rect bounds = parent.rect;
            return new Vector2(bounds.width, bounds.height);
        }

        private float SizeDeltaFor(float size, int axis)
        {
            RectTransform rect = ownRect;
            return size - ParentSize()[axis] * (rect.anchorMax[axis] - rect.anchorMin[axis]);
        }

        private void ApplyAspect()
        {
            RectTransform rect = ownRect;
            if (rect == null || m_Applying)
                return;
            m_Applying = true;
            try
            {
                Rect bounds = rect.rect;
                switch (m_Mode)
                {
                    case Mode.HeightFromWidth:
                        rect.SetSizeAlongAxis(RectAxis.Vertical, bounds.width / m_Ratio);
                        break;
                    case Mode.WidthFromHeight:
                        rect.SetSizeAlongAxis(RectAxis.Horizontal, bounds.height * m_Ratio);
                        break;
                    case Mode.FitInside:
                    case Mode.CoverParent:
                        rect.anchorMin = Vector2.zero;
                        rect.anchorMax = Vector2.one;
                        rect.anchoredPosition = Vector2.zero;
                        Vector2 parent = ParentSize();
                        Vector2 delta = Vector2.zero;
                        if ((parent.y * m_Ratio < parent.x) != (m_Mode == Mode.FitInside))
                            delta.y = SizeDeltaFor(parent.x / m_Ratio, 1);
                        else
                            delta.x = SizeDeltaFor(parent.y * m_Ratio, 0);
                        rect.sizeDelta = delta;
                        break;
                }
            }
            finally
            {
                m_Applying = false;
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RequestRelayout();
        }

        protected override void OnDisable()
        {
            LayoutRebuildEntry.MarkForRebuild(ownRect);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            // A disabled keeper holds nothing.
            if (IsOperational())
                ApplyAspect();
        }
    }
}
