using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Sizes an author sets by hand; they outrank what graphics and groups report. -1 leaves a size
    // to the other components.
    public class LayoutSizeOverride : CanvasBehaviour, ILayoutElement, ILayoutExclusion
    {
        [SerializeField]
        private bool m_ExcludeFromLayout;
        [SerializeField]
        private float m_MinimumWidth = -1F;
        [SerializeField]
        private float m_MinimumHeight = -1F;
        [SerializeField]
        private float m_NaturalWidth = -1F;
        [SerializeField]
        private float m_NaturalHeight = -1F;
        [SerializeField]
        private float m_GrowWidth = -1F;
        [SerializeField]
        private float m_GrowHeight = -1F;

        protected LayoutSizeOverride() {}

        public bool excludeFromLayout
        {
            get { return m_ExcludeFromLayout; }
            set { if (PropertyAssign.AssignValue(ref m_ExcludeFromLayout, value)) RequestRelayout(); }
        }

        public float minimumWidth
        {
            get { return m_MinimumWidth; }
            set { if (PropertyAssign.AssignValue(ref m_MinimumWidth, value)) RequestRelayout(); }
        }

        public float minimumHeight
        {
            get { return m_MinimumHeight; }
            set { if (PropertyAssign.AssignValue(ref m_MinimumHeight, value)) RequestRelayout(); }
        }

        public float naturalWidth
        {
            get { return m_NaturalWidth; }
            set { if (PropertyAssign.AssignValue(ref m_NaturalWidth, value)) RequestRelayout(); }
        }

        public float naturalHeight
        {
            get { return m_NaturalHeight; }
            set { if (PropertyAssign.AssignValue(ref m_NaturalHeight, value)) RequestRelayout(); }
        }

        public float growWidth
        {
            get { return m_GrowWidth; }
            set { if (PropertyAssign.AssignValue(ref m_GrowWidth, value)) RequestRelayout(); }
        }

        public float growHeight
        {
            get { return m_GrowHeight; }
            set { if (PropertyAssign.AssignValue(ref m_GrowHeight, value)) RequestRelayout(); }
        }

        public int sizePriority { get { return 1; } }

        public void MeasureX() {}

        public void MeasureY() {}

        protected void RequestRelayout()
        {
            if (IsOperational())
                LayoutRebuildEntry.MarkForRebuild(transform as RectTransform);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RequestRelayout();
        }

        // Marked whatever the state: by now the component no longer counts as operational, and the
        // sizes it gave must leave the layout.
        protected override void OnDisable()
        {
            LayoutRebuildEntry.MarkForRebuild(transform as RectTransform);
            base.OnDisable();
        }

        protected override void OnTransformParentChanged()
        {
            RequestRelayout();
        }

        protected override void OnBeforeTransformParentChanged()
        {
            RequestRelayout();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            RequestRelayout();
        }
    }
}
