namespace VeltoEngine.UI
{
    // Places every taking-part child in a cell of one size, line by line from a corner; the
    // children's own sizes are ignored.
    public class CellGridLayout : ChildLayoutBase
    {
        public enum OriginCorner
        {
            TopLeft = 0,
            TopRight = 1,
            BottomLeft = 2,
            BottomRight = 3,
        }

        public enum FillAxis
        {
            RowsFirst = 0,
            ColumnsFirst = 1,
        }

        public enum CountRule
        {
            Free = 0,
            FixedColumns = 1,
            FixedRows = 2,
        }

        [SerializeField]
        protected OriginCorner m_OriginCorner = OriginCorner.TopLeft;
        [SerializeField]
        protected FillAxis m_FillAxis = FillAxis.RowsFirst;
        [SerializeField]
        protected Vector2 m_CellExtent = new Vector2(100F, 100F);
        [SerializeField]
        protected Vector2 m_CellSpacing = Vector2.zero;
        [SerializeField]
        protected CountRule m_CountRule = CountRule.Free;
        [SerializeField]
        protected int m_FixedCount = 2;

        protected CellGridLayout() {}

        public OriginCorner originCorner
        {
            get { return m_OriginCorner; }
            set { AssignSetting(ref m_OriginCorner, value); }
        }

        public FillAxis fillAxis
        {
            get { return m_FillAxis; }
            set { AssignSetting(ref m_FillAxis, value); }
        }

        public Vector2 cellExtent
        {
            get { return m_CellExtent; }
            set { AssignSetting(ref m_CellExtent, value); }
        }

        public Vector2 cellSpacing
        {
            get { return m_CellSpacing; }
            set { AssignSetting(ref m_CellSpacing, value); }
        }

        public CountRule countRule
        {
            get { return m_CountRule; }
            set { AssignSetting(ref m_CountRule, value); }
        }

        // Stored as given; a count below 1 lays out as 1 (0 would divide by zero on every pass).
        public int fixedCount
        {
            get { return m_FixedCount; }
            set { AssignSetting(ref m_FixedCount, value); }
        }

        private int UsableCount
        {
            get { return m_FixedCount < 1 ? 1 : m_FixedCount; }
        }

        // Lines needed for n cells at perLine a line; the 0.001 keeps an exact multiple from rounding up.
        private static int LinesFor(int n, int perLine)
        {
            return Mathf.CeilToInt((float)n / perLine - 0.001F);
        }

        private float GridWidth(int columns)
        {
            return InsetSum(0) + (m_CellExtent.x + m_CellSpacing.x) * columns - m_CellSpacing.x;
        }

        private int FreeCellsAlong(int axis, float size)
        {
            float room = size - InsetSum(axis) + m_CellSpacing[axis] + 0.001F;
            return Mathf.Max(1, Mathf.FloorToInt(room / (m_CellExtent[axis] + m_CellSpacing[axis])));
        }

        public override void MeasureX()
        {
            base.MeasureX();
            int n = arrangedChildren.Count;
            int minCols;
            int prefCols;
            if (m_CountRule == CountRule.FixedColumns)
            {
                minCols = prefCols = UsableCount;
            }
            else if (m_CountRule == CountRule.FixedRows)
            {
                minCols = prefCols = LinesFor(n, UsableCount);
            }
            else
            {
                minCols = 1;
                prefCols = Mathf.CeilToInt(Mathf.Sqrt(n));
            }
            StoreMeasured(GridWidth(minCols), GridWidth(prefCols), -1F, 0);
        }

        public override void MeasureY()
        {
            int n = arrangedChildren.Count;
            int minRows;
            if (m_CountRule == CountRule.FixedColumns)
                minRows = LinesFor(n, UsableCount);
            else if (m_CountRule == CountRule.FixedRows)
                minRows = UsableCount;
            else
                minRows = Mathf.CeilToInt((float)n / FreeCellsAlong(0, RectSize(0)));
            float height = InsetSum(1) + (m_CellExtent.y + m_CellSpacing.y) * minRows - m_CellSpacing.y;
            StoreMeasured(height, height, -1F, 1);
        }

        public override void ArrangeX()
        {
            PlaceCellsAlong(0);
        }

        public override void ArrangeY()
        {
            PlaceCellsAlong(1);
        }

        private void PlaceCellsAlong(int axis)
        {
            if (axis == 0)
            {
                for (int i = 0; i < arrangedChildren.Count; i++)
                {
                    RectTransform child = arrangedChildren[i];
                    child.anchorMin = new Vector2(0F, 1F);
                    child.anchorMax = new Vector2(0F, 1F);
                    child.sizeDelta = m_CellExtent;
                }
                return;
            }

            int n = arrangedChildren.Count;
            int cellsX;
            int cellsY;
            if (m_CountRule == CountRule.FixedColumns)
            {
                cellsX = UsableCount;
                cellsY = LinesFor(n, cellsX);
            }
            else if (m_CountRule == CountRule.FixedRows)
            {
                cellsY = UsableCount;
                cellsX = LinesFor(n, cellsY);
            }
            else
            {
                cellsX = FreeCellsAlong(0, RectSize(0));
                cellsY = FreeCellsAlong(1, RectSize(1));
            }
            int cornerX = (int)m_OriginCorner % 2;
            int cornerY = (int)m_OriginCorner / 2;
            int perLine;
            int usedX;
            int usedY;
            if (m_FillAxis == FillAxis.RowsFirst)
            {
                perLine = cellsX;
                usedX = Mathf.Clamp(cellsX, 1, n);
                usedY = Mathf.Clamp(cellsY, 1, Mathf.CeilToInt((float)n / perLine));
            }
            else
            {
                perLine = cellsY;
                usedY = Mathf.Clamp(cellsY, 1, n);
                usedX = Mathf.Clamp(cellsX, 1, Mathf.CeilToInt((float)n / perLine));
            }
            float blockX = usedX * m_CellExtent.x + (usedX - 1) * m_CellSpacing.x;
            float blockY = usedY * m_CellExtent.y + (usedY - 1) * m_CellSpacing.y;
            float startX = LeadingOffset(0, blockX);
            float startY = LeadingOffset(1, blockY);
            for (int i = 0; i < n; i++)
            {
                int px;
                int py;
                if (m_FillAxis == FillAxis.RowsFirst)
                {
                    px = i % perLine;
                    py = i / perLine;
                }
                else
                {
                    px = i / perLine;
                    py = i % perLine;
                }
                if (cornerX == 1)
                    px = usedX - 1 - px;
                if (cornerY == 1)
                    py = usedY - 1 - py;
                RectTransform child = arrangedChildren[i];
                PlaceChild(child, 0, startX + (m_CellExtent.x + m_CellSpacing.x) * px, m_CellExtent.x);
                PlaceChild(child, 1, startY + (m_CellExtent.y + m_CellSpacing.y) * py, m_CellExtent.y);
            }
        }
    }
}
