using System.Collections.Generic;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // What every layout group shares: the inset, where the children's block sits, the children that
    // take part, the measured totals and the placing helpers. Positions on y run down from the top.
    public abstract class ChildLayoutBase : CanvasBehaviour, ILayoutElement, ILayoutContainer
    {
        // Null lays out as a zero inset.
        [SerializeField]
        protected RectOffset m_Inset = new RectOffset();
        [SerializeField]
        protected TextAnchor m_ChildAnchor = TextAnchor.UpperLeft;

        private RectTransform m_OwnRect;
        private readonly List<RectTransform> m_ArrangedChildren = new List<RectTransform>();
        private Vector2 m_MeasuredMin = Vector2.zero;
        private Vector2 m_MeasuredNatural = Vector2.zero;
        private Vector2 m_MeasuredGrow = Vector2.zero;

        protected ChildLayoutBase() {}

        public RectOffset inset
        {
            get { return m_Inset; }
            set { AssignSetting(ref m_Inset, value); }
        }

        public TextAnchor childAnchor
        {
            get { return m_ChildAnchor; }
            set { AssignSetting(ref m_ChildAnchor, value); }
        }

        protected RectTransform ownRect
        {
            get
            {
                if (m_OwnRect == null)
                    m_OwnRect = GetComponent<RectTransform>();
                return m_OwnRect;
            }
        }

        protected List<RectTransform> arrangedChildren { get { return m_ArrangedChildren; } }

        public virtual void MeasureX()
        {
            m_ArrangedChildren.Clear();
            RectTransform rect = ownRect;
            if (rect == null)
                return;
            List<Component> components = ComponentListPool.Take();
            for (int i = 0; i < rect.childCount; i++)
            {
                RectTransform child = rect.GetChild(i) as RectTransform;
                if (child == null || !child.gameObject.activeInHierarchy)
                    continue;
                child.GetComponents(typeof(Component), components);
                ILayoutExclusion exclusion = null;
                for (int c = 0; c < components.Count && exclusion == null; c++)
                    exclusion = components[c] as ILayoutExclusion;
                components.Clear();
                if (exclusion != null && exclusion.excludeFromLayout)
                    continue;
                m_ArrangedChildren.Add(child);
            }
            ComponentListPool.GiveBack(components);
        }

        public abstract void MeasureY();

        public abstract void ArrangeX();

        public abstract void ArrangeY();

        public virtual float minimumWidth { get { return m_MeasuredMin.x; } }
        public virtual float naturalWidth { get { return m_MeasuredNatural.x; } }
        public virtual float growWidth { get { return m_MeasuredGrow.x; } }
        public virtual float minimumHeight { get { return m_MeasuredMin.y; } }
        public virtual float naturalHeight { get { return m_MeasuredNatural.y; } }
        public virtual float growHeight { get { return m_MeasuredGrow.y; } }
        public virtual int sizePriority { get { return 0; } }

        protected float MeasuredMin(int axis)
        {
            return m_MeasuredMin[axis];
        }

        protected float MeasuredNatural(int axis)
        {
            return m_MeasuredNatural[axis];
        }

        protected float MeasuredGrow(int axis)
        {
            return m_MeasuredGrow[axis];
        }

        protected void StoreMeasured(float min, float natural, float grow, int axis)
        {
            m_MeasuredMin[axis] = min;
            m_MeasuredNatural[axis] = natural;
            m_MeasuredGrow[axis] = grow;
        }

        protected int InsetSum(int axis)
        {
            RectOffset padding = m_Inset;
            if (padding == null)
                return 0;
            return axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
        }

        protected int InsetLead(int axis)
        {
            RectOffset padding = m_Inset;
            if (padding == null)
                return 0;
            return axis == 0 ? padding.left : padding.top;
        }

        protected float RectSize(int axis)
        {
            RectTransform rect = ownRect;
            if (rect == null)
                return 0F;
            Rect bounds = rect.rect;
            return axis == 0 ? bounds.width : bounds.height;
        }

        // Where a block of the given size (inset excluded) starts so that childAnchor places it.
        protected float LeadingOffset(int axis, float requiredSpaceWithoutPadding)
        {
            float required = requiredSpaceWithoutPadding + InsetSum(axis);
            float surplus = RectSize(axis) - required;
            int anchor = (int)m_ChildAnchor;
            float alignment = axis == 0 ? (anchor % 3) * 0.5F : (anchor / 3) * 0.5F;
            return InsetLead(axis) + surplus * alignment;
        }

        protected void PlaceChild(RectTransform child, int axis, float pos, float size)
        {
            if (child == null)
                return;
            child.PlaceAtParentEdge(axis == 0 ? RectEdge.Left : RectEdge.Top, pos, size);
        }

        protected bool isTopContainer
        {
            get
            {
                Transform parent = transform.parent;
                if (parent == null)
                    return true;
                List<Component> components = ComponentListPool.Take();
                parent.GetComponents(typeof(Component), components);
                bool found = false;
                for (int i = 0; i < components.Count && !found; i++)
                    found = components[i] is ILayoutContainer;
                ComponentListPool.GiveBack(components);
                return !found;
            }
        }

        protected void RequestRelayout()
        {
            if (IsOperational())
                LayoutRebuildEntry.MarkForRebuild(ownRect);
        }

        protected void AssignSetting<T>(ref T field, T value)
        {
            if ((object)field == null && (object)value == null)
                return;
            if ((object)field != null && field.Equals(value))
                return;
            field = value;
            RequestRelayout();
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

        protected override void OnDidApplyAnimationProperties()
        {
            RequestRelayout();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            if (isTopContainer)
                RequestRelayout();
        }

        protected virtual void OnTransformChildrenChanged()
        {
            RequestRelayout();
        }
    }
}
