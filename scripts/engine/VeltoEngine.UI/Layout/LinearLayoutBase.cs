namespace VeltoEngine.UI
{
    // Shares space along the group's direction and sizes children across it. Between the minimum
    // and natural totals every child shrinks by the same fraction; beyond the natural total the
    // surplus goes by grow weight; below the minimum total children overflow.
    public abstract class LinearLayoutBase : ChildLayoutBase
    {
        [SerializeField]
        protected float m_Gap;
        [SerializeField]
        protected bool m_ChildrenGrowX = true;
        [SerializeField]
        protected bool m_ChildrenGrowY = true;

        protected LinearLayoutBase() {}

        public float gap
        {
            get { return m_Gap; }
            set { AssignSetting(ref m_Gap, value); }
        }

        public bool childrenGrowX
        {
            get { return m_ChildrenGrowX; }
            set { AssignSetting(ref m_ChildrenGrowX, value); }
        }

        public bool childrenGrowY
        {
            get { return m_ChildrenGrowY; }
            set { AssignSetting(ref m_ChildrenGrowY, value); }
        }

        private void ChildSizes(RectTransform child, int axis, out float min, out float natural, out float grow)
        {
            min = LayoutSizeQuery.MinimumSizeOf(child, axis);
            natural = LayoutSizeQuery.NaturalSizeOf(child, axis);
            grow = LayoutSizeQuery.GrowSizeOf(child, axis);
            if (axis == 0 ? m_ChildrenGrowX : m_ChildrenGrowY)
                grow = Mathf.Max(grow, 1F);
        }

        protected void MeasureAlong(int axis, bool vertical)
        {
            float pad = InsetSum(axis);
            float minSum = pad;
            float naturalSum = pad;
            float growSum = 0F;
            bool across = vertical ^ (axis == 1);
            for (int i = 0; i < arrangedChildren.Count; i++)
            {
                float min, natural, grow;
                ChildSizes(arrangedChildren[i], axis, out min, out natural, out grow);
                if (across)
                {
                    minSum = Mathf.Max(min + pad, minSum);
                    naturalSum = Mathf.Max(natural + pad, naturalSum);
                    growSum = Mathf.Max(grow, growSum);
                }
                else
                {
                    minSum += min + m_Gap;
                    naturalSum += natural + m_Gap;
                    growSum += grow;
                }
            }
            if (!across && arrangedChildren.Count > 0)
            {
                minSum -= m_Gap;
                naturalSum -= m_Gap;
            }
            naturalSum = Mathf.Max(minSum, naturalSum);
            StoreMeasured(minSum, naturalSum, growSum, axis);
        }

        protected void ArrangeAlong(int axis, bool vertical)
        {
            float size = RectSize(axis);
            bool across = vertical ^ (axis == 1);
            if (across)
            {
                float inner = size - InsetSum(axis);
                for (int i = 0; i < arrangedChildren.Count; i++)
                {
                    RectTransform child = arrangedChildren[i];
                    float min, natural, grow;
                    ChildSizes(child, axis, out min, out natural, out grow);
                    float cap = grow > 0F ? size : natural;
                    float childSize = Mathf.Clamp(inner, min, cap);
                    PlaceChild(child, axis, LeadingOffset(axis, childSize), childSize);
                }
                return;
            }

            float pos = InsetLead(axis);
            float totalMin = MeasuredMin(axis);
            float totalNatural = MeasuredNatural(axis);
            float totalGrow = MeasuredGrow(axis);
            if (totalGrow == 0F && totalNatural < size)
                pos = LeadingOffset(axis, totalNatural - InsetSum(axis));
            float lerp = 0F;
            if (totalMin != totalNatural)
                lerp = Mathf.Clamp01((size - totalMin) / (totalNatural - totalMin));
            float perGrow = 0F;
            if (size > totalNatural && totalGrow > 0F)
                perGrow = (size - totalNatural) / totalGrow;
            for (int i = 0; i < arrangedChildren.Count; i++)
            {
                RectTransform child = arrangedChildren[i];
                float min, natural, grow;
                ChildSizes(child, axis, out min, out natural, out grow);
                float childSize = Mathf.Lerp(min, natural, lerp) + grow * perGrow;
                PlaceChild(child, axis, pos, childSize);
                pos += childSize + m_Gap;
            }
        }
    }

    // Children side by side along x.
    public class RowLayout : LinearLayoutBase
    {
        protected RowLayout() {}

        public override void MeasureX()
        {
            base.MeasureX();
            MeasureAlong(0, false);
        }

        public override void MeasureY()
        {
            MeasureAlong(1, false);
        }

        public override void ArrangeX()
        {
            ArrangeAlong(0, false);
        }

        public override void ArrangeY()
        {
            ArrangeAlong(1, false);
        }
    }

    // Children one below the other along y.
    public class ColumnLayout : LinearLayoutBase
    {
        protected ColumnLayout() {}

        public override void MeasureX()
        {
            base.MeasureX();
            MeasureAlong(0, true);
        }

        public override void MeasureY()
        {
            MeasureAlong(1, true);
        }

        public override void ArrangeX()
        {
            ArrangeAlong(0, true);
        }

        public override void ArrangeY()
        {
            ArrangeAlong(1, true);
        }
    }
}
