using VeltoEngine;
using VeltoEngine.UI;

namespace UIBench
{
    // 200 laid-out rectangles, a column of rows of fixed-size children, updated two ways: by a
    // full layout rebuild from the column, and by writing the sizes and positions that the
    // rebuild gives straight into the same rectangles.
    public static class LayoutLoops
    {
        const int ChildrenPerRow = 9;
        static RectTransform s_Root;
        static RectTransform[] s_Rects;
        static Vector2[] s_Sizes;
        static Vector2[] s_Positions;

        static RectTransform MakeRect(string name, Transform parent)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            RectTransform rect = go.GetComponent<RectTransform>();
            if (parent != null)
                rect.SetParent(parent, false);
            return rect;
        }

        // rows rows of nine children: ten elements a row. Returns the number of laid-out rectangles.
        public static int Prepare(int rows)
        {
            s_Root = MakeRect("column", null);
            s_Root.sizeDelta = new Vector2(400F, 800F);
            ColumnLayout column = s_Root.gameObject.AddComponentOfType<ColumnLayout>();
            column.gap = 2F;
            int count = rows * (ChildrenPerRow + 1);
            s_Rects = new RectTransform[count];
            int at = 0;
            for (int r = 0; r < rows; r++)
            {
                RectTransform row = MakeRect("row", s_Root);
                RowLayout rowLayout = row.gameObject.AddComponentOfType<RowLayout>();
                rowLayout.gap = 3F;
                s_Rects[at++] = row;
                for (int c = 0; c < ChildrenPerRow; c++)
                {
                    RectTransform child = MakeRect("cell", row);
                    LayoutSizeOverride sizes = child.gameObject.AddComponentOfType<LayoutSizeOverride>();
                    sizes.minimumWidth = 10F;
                    sizes.naturalWidth = 30F;
                    sizes.naturalHeight = 20F;
                    s_Rects[at++] = child;
                }
            }
            Canvas.UpdateCanvasesNow();
            s_Sizes = new Vector2[count];
            s_Positions = new Vector2[count];
            for (int i = 0; i < count; i++)
            {
                s_Sizes[i] = s_Rects[i].sizeDelta;
                s_Positions[i] = s_Rects[i].anchoredPosition;
            }
            return count;
        }

        public static int Rebuild(int times)
        {
            for (int t = 0; t < times; t++)
            {
                LayoutRebuildEntry.MarkForRebuild(s_Root);
                Canvas.UpdateCanvasesNow();
            }
            return s_Rects.Length;
        }

        public static int SetDirectly(int times)
        {
            for (int t = 0; t < times; t++)
                for (int i = 0; i < s_Rects.Length; i++)
                {
                    s_Rects[i].sizeDelta = s_Sizes[i];
                    s_Rects[i].anchoredPosition = s_Positions[i];
                }
            return s_Rects.Length;
        }
    }
}
