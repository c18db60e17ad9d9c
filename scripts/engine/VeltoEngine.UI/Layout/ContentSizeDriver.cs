using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Sizes its own rectangle to the minimum or natural layout size of what is on it (a text, a
    // group), per axis.
    public class ContentSizeDriver : CanvasBehaviour, ILayoutSelfSizer
    {
        public enum SizeSource
        {
            Free = 0,
            Minimum = 1,
            Natural = 2,
        }

        [SerializeField]
        protected SizeSource m_WidthSource = SizeSource.Free;
        [SerializeField]
        protected SizeSource m_HeightSource = SizeSource.Free;

        private RectTransform m_OwnRect;

        protected ContentSizeDriver() {}

        public SizeSource widthSource
        {
            get { return m_WidthSource; }
            set { if (PropertyAssign.AssignValue(ref m_WidthSource, value)) RequestRelayout(); }
        }

        public SizeSource heightSource
        {
            get { return m_HeightSource; }
            set { if (PropertyAssign.AssignValue(ref m_HeightSource, value)) RequestRelayout(); }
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

        public virtual void ArrangeX()
        {
            FitAlongAxis(0);
        }

        public virtual void ArrangeY()
        {
            FitAlongAxis(1);
        }

        private void FitAlongAxis(int axis)
        {
            RectTransform rect = ownRect;
            if (rect == null)
                return;
            SizeSource fit = axis == 0 ? m_WidthSource : m_HeightSource;
            if (fit == SizeSource.Minimum)
                rect.SetSizeAlongAxis((RectAxis)axis, LayoutSizeQuery.MinimumSizeOf(rect, axis));
            else if (fit == SizeSource.Natural)
                rect.SetSizeAlongAxis((RectAxis)axis, LayoutSizeQuery.NaturalSizeOf(rect, axis));
        }

        protected void RequestRelayout()
        {
            if (IsOperational())
                LayoutRebuildEntry.MarkForRebuild(ownRect);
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
            RequestRelayout();
        }
    }
}
