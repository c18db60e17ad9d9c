using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.UI;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    // A layout element of priority 0 with sizes set by the test (a graphic or text stands in here),
    // logging its measures.
    public class ProbeLayoutElement : MonoBehaviour, ILayoutElement
    {
        public float reportedMinimumWidth = -1F;
        public float reportedNaturalWidth = -1F;

        public void MeasureX() { ProbeLog.Lines.Add("measure " + name); }
        public void MeasureY() {}
        public float minimumWidth { get { return reportedMinimumWidth; } }
        public float naturalWidth { get { return reportedNaturalWidth; } }
        public float growWidth { get { return -1F; } }
        public float minimumHeight { get { return -1F; } }
        public float naturalHeight { get { return -1F; } }
        public float growHeight { get { return -1F; } }
        public int sizePriority { get { return 0; } }
    }

    public class ProbeGroup : MonoBehaviour, ILayoutContainer
    {
        public void ArrangeX() { ProbeLog.Lines.Add("group " + name); }
        public void ArrangeY() {}
    }

    public class ProbeSizer : MonoBehaviour, ILayoutSelfSizer
    {
        public void ArrangeX() { ProbeLog.Lines.Add("sizer " + name); }
        public void ArrangeY() {}
    }

    // Runs the scaler's frame step from a test.
    public class SteppedScaler : CanvasResolutionScaler
    {
        public void Step() { Update(); }
    }

    public static class LayoutChecks
    {
        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static RectTransform MakeRect(string name, Transform parent, float width, float height)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            if (parent == null)
                s_Made.Add(go);
            RectTransform rect = go.GetComponent<RectTransform>();
            if (parent != null)
                rect.SetParent(parent, false);
            rect.anchorMin = new Vector2(0F, 1F);
            rect.anchorMax = new Vector2(0F, 1F);
            rect.sizeDelta = new Vector2(width, height);
            return rect;
        }

        // A child whose natural size (and optionally minimum width) an override gives.
        private static LayoutSizeOverride Fixed(string name, Transform parent, float width, float height, float minWidth)
        {
            RectTransform rect = MakeRect(name, parent, 33F, 33F);
            LayoutSizeOverride sizes = rect.gameObject.AddComponentOfType<LayoutSizeOverride>();
            sizes.naturalWidth = width;
            sizes.naturalHeight = height;
            sizes.minimumWidth = minWidth;
            return sizes;
        }

        private static void Cleanup()
        {
            foreach (GameObject go in s_Made)
                Object.DestroyImmediate(go);
            s_Made.Clear();
            Canvas.UpdateCanvasesNow();
            ProbeLog.Lines.Clear();
        }

        // Left edge and top edge (downward) of a child in its parent.
        private static float Left(RectTransform rect)
        {
            return rect.anchoredPosition.x - rect.sizeDelta.x * rect.pivot.x;
        }

        private static float Top(RectTransform rect)
        {
            return -rect.anchoredPosition.y - rect.sizeDelta.y * (1F - rect.pivot.y);
        }

        private static string Placed(Transform parent)
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < parent.childCount; i++)
            {
                RectTransform child = (RectTransform)parent.GetChild(i);
                parts.Add(Left(child) + "," + Top(child) + " " + child.rect.width + "x" + child.rect.height);
            }
            return string.Join(" | ", parts.ToArray());
        }

        private static string QueuedLayout()
        {
            FieldInfo field = typeof(CanvasRebuildQueue).GetField("m_LayoutQueue", BindingFlags.NonPublic | BindingFlags.Instance);
            IList queue = (IList)field.GetValue(CanvasRebuildQueue.Instance);
            List<string> names = new List<string>();
            foreach (object entry in queue)
                names.Add(((LayoutRebuildEntry)entry).target.name);
            return string.Join(" ", names.ToArray());
        }

        public static void SizeQueries(CheckTable table)
        {
            RectTransform rect = MakeRect("sized", null, 10F, 10F);
            ProbeLayoutElement graphic = rect.gameObject.AddComponentOfType<ProbeLayoutElement>();
            graphic.reportedNaturalWidth = 80F;
            LayoutSizeOverride sizes = rect.gameObject.AddComponentOfType<LayoutSizeOverride>();
            sizes.naturalWidth = 50F;
            ILayoutElement source;
            float natural = LayoutSizeQuery.ReadSizeProperty(rect, e => e.naturalWidth, 0F, out source);
            table.Same("priority 1 beats a larger priority-0 value", natural, 50F);
            table.Bool("and is the source", ReferenceEquals(source, sizes), true);
            sizes.enabled = false;
            table.Same("a disabled override is ignored", LayoutSizeQuery.NaturalWidthOf(rect), 80F);

            ProbeLayoutElement second = rect.gameObject.AddComponentOfType<ProbeLayoutElement>();
            graphic.reportedNaturalWidth = 30F;
            second.reportedNaturalWidth = 60F;
            table.Same("equal priority: the largest", LayoutSizeQuery.NaturalSizeOf(rect, 0), 60F);

            graphic.reportedNaturalWidth = -1F;
            second.reportedNaturalWidth = -1F;
            natural = LayoutSizeQuery.ReadSizeProperty(rect, e => e.naturalWidth, 0F, out source);
            table.Same("all -1: the default", natural, 0F);
            table.Bool("with no source", source == null, true);

            sizes.enabled = true;
            sizes.minimumWidth = 70F;
            table.Same("natural is never below minimum", LayoutSizeQuery.NaturalWidthOf(rect), 70F);
            table.Same("minimum", LayoutSizeQuery.MinimumSizeOf(rect, 0), 70F);
            table.Same("an unset grow reads 0", LayoutSizeQuery.GrowSizeOf(rect, 1), 0F);
            table.Same("a null rectangle reads 0 whatever the default",
                       LayoutSizeQuery.ReadSizeProperty(null, e => e.naturalWidth, 5F), 0F);
            Cleanup();
        }

        public static void Rebuild(CheckTable table)
        {
            RectTransform panel = MakeRect("panel", null, 400F, 400F);
            RectTransform column = MakeRect("column", panel, 300F, 300F);
            ColumnLayout columnLayout = column.gameObject.AddComponentOfType<ColumnLayout>();
            RectTransform row = MakeRect("row", column, 300F, 100F);
            row.gameObject.AddComponentOfType<RowLayout>();
            LayoutSizeOverride a = Fixed("a", row, 50F, 20F, -1F);
            LayoutSizeOverride b = Fixed("b", row, 50F, 20F, -1F);
            Canvas.UpdateCanvasesNow();

            LayoutRebuildEntry.MarkForRebuild((RectTransform)a.transform);
            LayoutRebuildEntry.MarkForRebuild((RectTransform)b.transform);
            LayoutRebuildEntry.MarkForRebuild(row);
            table.Equal("children of a row in a column in a plain panel queue the column once", QueuedLayout(), "column");
            Canvas.UpdateCanvasesNow();
            table.Equal("and the pass places them, grown to fill the column", Placed(row), "0,0 150x300 | 150,0 150x300");

            RectTransform fitted = MakeRect("fitted", null, 10F, 10F);
            fitted.gameObject.AddComponentOfType<ContentSizeDriver>();
            Canvas.UpdateCanvasesNow();
            LayoutRebuildEntry.MarkForRebuild(fitted);
            table.Equal("a fitter without a group parent queues itself", QueuedLayout(), "fitted");
            Canvas.UpdateCanvasesNow();

            RectTransform plain = MakeRect("plain", null, 10F, 10F);
            Canvas.UpdateCanvasesNow();
            LayoutRebuildEntry.MarkForRebuild(plain);
            LayoutRebuildEntry.MarkForRebuild(null);
            table.Equal("a plain rectangle queues nothing", QueuedLayout(), "");

            // The engine asking to reapply a driven rectangle's values marks it.
            MethodInfo reapply = typeof(RectTransform).GetMethod("SendReapplyDrivenProperties", BindingFlags.NonPublic | BindingFlags.Static);
            reapply.Invoke(null, new object[] {(RectTransform)b.transform});
            table.Equal("a reapply request marks the rectangle", QueuedLayout(), "column");
            Canvas.UpdateCanvasesNow();

            // Disabling an override takes its sizes out of the layout at once.
            RectTransform lone = MakeRect("lone", null, 200F, 50F);
            RowLayout loneRow = lone.gameObject.AddComponentOfType<RowLayout>();
            loneRow.childrenGrowX = false;
            LayoutSizeOverride only = Fixed("only", lone, 50F, 20F, -1F);
            Canvas.UpdateCanvasesNow();
            only.enabled = false;
            table.Equal("disabling an override queues its group", QueuedLayout(), "lone");
            Canvas.UpdateCanvasesNow();
            table.Same("and its width is gone from the layout", only.GetComponent<RectTransform>().rect.width, 0F);

            columnLayout.enabled = false;
            Canvas.UpdateCanvasesNow();
            LayoutRebuildEntry.MarkForRebuild((RectTransform)a.transform);
            table.Equal("a disabled group is no container", QueuedLayout(), "row");
            Canvas.UpdateCanvasesNow();

            // Group before sizer in component order; the sizer still arranges first. Measures run
            // children first; a rectangle without layout components hides its subtree.
            RectTransform both = MakeRect("both", null, 10F, 10F);
            both.gameObject.AddComponentOfType<ProbeGroup>();
            both.gameObject.AddComponentOfType<ProbeSizer>();
            both.gameObject.AddComponentOfType<ProbeLayoutElement>();
            RectTransform inner = MakeRect("inner", both, 10F, 10F);
            inner.gameObject.AddComponentOfType<ProbeLayoutElement>();
            RectTransform bare = MakeRect("bare", both, 10F, 10F);
            RectTransform hidden = MakeRect("hidden", bare, 10F, 10F);
            hidden.gameObject.AddComponentOfType<ProbeLayoutElement>();
            Canvas.UpdateCanvasesNow();
            ProbeLog.Lines.Clear();
            LayoutRebuildEntry.MarkForRebuild(both);
            Canvas.UpdateCanvasesNow();
            table.Equal("measure bottom-up, self-sizer before group", ProbeLog.Take(),
                        "measure inner measure both sizer both group both");
            Cleanup();
        }

        public static void LinearGroups(CheckTable table)
        {
            // width, grow x, minimum width of each child, anchor: expected placement.
            object[][] rows = {
                new object[] {200F, false, -1F, TextAnchor.UpperCenter, "15,0 50x20 | 75,0 50x20 | 135,0 50x20"},
                new object[] {200F, true, -1F, TextAnchor.UpperCenter, "0,0 60x20 | 70,0 60x20 | 140,0 60x20"},
                new object[] {110F, false, 20F, TextAnchor.UpperLeft, "0,0 30x20 | 40,0 30x20 | 80,0 30x20"},
                new object[] {40F, false, 20F, TextAnchor.UpperLeft, "0,0 20x20 | 30,0 20x20 | 60,0 20x20"},
                new object[] {200F, false, -1F, TextAnchor.LowerRight, "30,80 50x20 | 90,80 50x20 | 150,80 50x20"},
            };
            foreach (object[] c in rows)
            {
                RectTransform rect = MakeRect("row", null, (float)c[0], 100F);
                RowLayout row = rect.gameObject.AddComponentOfType<RowLayout>();
                row.gap = 10F;
                row.childrenGrowX = (bool)c[1];
                row.childrenGrowY = false;
                row.childAnchor = (TextAnchor)c[3];
                for (int i = 0; i < 3; i++)
                    Fixed("c" + i, rect, 50F, 20F, (float)c[2]);
                Canvas.UpdateCanvasesNow();
                table.Equal("row width " + c[0] + " grow " + c[1] + " min " + c[2] + " " + c[3], Placed(rect), c[4]);
            }
            Cleanup();

            // A top group whose own rectangle changes lays out again; so does one that gains a child.
            RectTransform resized = MakeRect("resized", null, 200F, 100F);
            RowLayout resizedRow = resized.gameObject.AddComponentOfType<RowLayout>();
            resizedRow.childrenGrowY = false;
            Fixed("a", resized, 50F, 20F, -1F);
            Canvas.UpdateCanvasesNow();
            resized.sizeDelta = new Vector2(300F, 100F);
            Canvas.UpdateCanvasesNow();
            table.Equal("a resized top group grows its children again", Placed(resized), "0,0 300x20");
            MakeRect("b", resized, 7F, 7F);
            Canvas.UpdateCanvasesNow();
            table.Equal("a new child is laid out", Placed(resized), "0,0 175x20 | 175,0 125x0");
            Cleanup();

            // Excluded (even by a disabled override) and inactive children are neither measured nor placed.
            RectTransform skipping = MakeRect("skipping", null, 200F, 100F);
            RowLayout skippingRow = skipping.gameObject.AddComponentOfType<RowLayout>();
            skippingRow.childAnchor = TextAnchor.UpperCenter;
            skippingRow.childrenGrowX = false;
            skippingRow.childrenGrowY = false;
            skippingRow.gap = 10F;
            Fixed("a", skipping, 50F, 20F, -1F);
            LayoutSizeOverride excluded = Fixed("excluded", skipping, 500F, 20F, -1F);
            excluded.excludeFromLayout = true;
            excluded.enabled = false;
            Fixed("b", skipping, 50F, 20F, -1F);
            Fixed("inactive", skipping, 500F, 20F, -1F).gameObject.SetActive(false);
            Fixed("c", skipping, 50F, 20F, -1F);
            Canvas.UpdateCanvasesNow();
            table.Equal("excluded and inactive children are skipped", Placed(skipping),
                        "15,0 50x20 | -16.5,-16.5 33x33 | 75,0 50x20 | -16.5,-16.5 33x33 | 135,0 50x20");
            table.Same("their sizes are not counted", skippingRow.naturalWidth, 170F);

            // Columns stack along y; a column that grows children across fills its width.
            RectTransform columnRect = MakeRect("column", null, 120F, 200F);
            ColumnLayout column = columnRect.gameObject.AddComponentOfType<ColumnLayout>();
            column.inset = new RectOffset(5, 5, 10, 0);
            column.gap = 4F;
            column.childrenGrowY = false;
            Fixed("a", columnRect, 50F, 20F, -1F);
            Fixed("b", columnRect, 50F, 30F, -1F);
            Canvas.UpdateCanvasesNow();
            table.Equal("column with inset and gap", Placed(columnRect), "5,10 110x20 | 5,34 110x30");
            table.Same("column natural height includes inset and one gap", column.naturalHeight, 64F);
            table.Same("column natural width is the widest child plus inset", column.naturalWidth, 60F);

            RectTransform emptyRect = MakeRect("empty", null, 100F, 100F);
            RowLayout empty = emptyRect.gameObject.AddComponentOfType<RowLayout>();
            empty.inset = new RectOffset(3, 4, 5, 6);
            empty.gap = 10F;
            Canvas.UpdateCanvasesNow();
            table.Same("no children: along total is the inset, no gap taken", empty.naturalWidth, 7F);
            table.Same("no children: across total is the inset", empty.minimumHeight, 11F);
            Cleanup();
        }

        public static void Grid(CheckTable table)
        {
            // rule, fixedCount, corner, children: expected natural size and placement of child 0 and child 3.
            object[][] rows = {
                new object[] {CellGridLayout.CountRule.Free, 2, CellGridLayout.OriginCorner.TopLeft, 5, "h 200; 0: 0,0; 3: 0,100"},
                new object[] {CellGridLayout.CountRule.Free, 2, CellGridLayout.OriginCorner.TopRight, 5, "h 200; 0: 200,0; 3: 200,100"},
                new object[] {CellGridLayout.CountRule.FixedRows, 2, CellGridLayout.OriginCorner.TopLeft, 5, "w 300; 0: 0,0; 3: 0,100"},
                new object[] {CellGridLayout.CountRule.FixedColumns, 3, CellGridLayout.OriginCorner.TopLeft, 6, "h 200; 0: 0,0; 3: 0,100"},
                new object[] {CellGridLayout.CountRule.FixedColumns, 3, CellGridLayout.OriginCorner.BottomLeft, 6, "h 200; 0: 0,100; 3: 0,0"},
                new object[] {CellGridLayout.CountRule.FixedColumns, 0, CellGridLayout.OriginCorner.TopLeft, 4, "h 400; 0: 0,0; 3: 0,300"},
                new object[] {CellGridLayout.CountRule.FixedRows, -3, CellGridLayout.OriginCorner.TopLeft, 4, "w 400; 0: 0,0; 3: 300,0"},
            };
            foreach (object[] c in rows)
            {
                RectTransform rect = MakeRect("grid", null, 350F, 400F);
                CellGridLayout grid = rect.gameObject.AddComponentOfType<CellGridLayout>();
                grid.countRule = (CellGridLayout.CountRule)c[0];
                grid.fixedCount = (int)c[1];
                grid.originCorner = (CellGridLayout.OriginCorner)c[2];
                for (int i = 0; i < (int)c[3]; i++)
                    MakeRect("cell" + i, rect, 7F, 7F);
                Canvas.UpdateCanvasesNow();
                RectTransform first = (RectTransform)rect.GetChild(0);
                RectTransform fourth = (RectTransform)rect.GetChild(3);
                bool byWidth = grid.countRule == CellGridLayout.CountRule.FixedRows;
                string text = (byWidth ? "w " + grid.naturalWidth : "h " + grid.naturalHeight) + "; 0: " + Left(first) + "," +
                              Top(first) + "; 3: " + Left(fourth) + "," + Top(fourth);
                table.Equal(c[0] + " " + c[1] + " " + c[2] + " with " + c[3], text, c[4]);
                table.Int("fixedCount is stored as given", grid.fixedCount, (int)c[1]);
                table.Same("cells take the cell size", first.rect.width, 100F);
            }
            Cleanup();

            // A plain child added later is placed: the group hears its child list change.
            RectTransform growing = MakeRect("growing", null, 350F, 400F);
            growing.gameObject.AddComponentOfType<CellGridLayout>();
            MakeRect("first", growing, 7F, 7F);
            Canvas.UpdateCanvasesNow();
            RectTransform late = MakeRect("late", growing, 7F, 7F);
            Canvas.UpdateCanvasesNow();
            table.Equal("a child added after a pass gets its cell", Left(late) + "," + Top(late) + " " + late.rect.width, "100,0 100");
            Cleanup();

            // Fewer children than a line: the real block is aligned, not the empty cells; grow is unset.
            RectTransform few = MakeRect("few", null, 350F, 400F);
            CellGridLayout fewGrid = few.gameObject.AddComponentOfType<CellGridLayout>();
            fewGrid.childAnchor = TextAnchor.UpperCenter;
            MakeRect("only", few, 7F, 7F);
            Canvas.UpdateCanvasesNow();
            table.Same("one child centred alone", Left((RectTransform)few.GetChild(0)), 125F);
            table.Same("the grid reports no grow weight", fewGrid.growWidth + fewGrid.growHeight, -2F);
            Cleanup();
        }

        public static void Fitters(CheckTable table)
        {
            RectTransform parent = MakeRect("parent", null, 400F, 400F);
            // mode, ratio: expected size.
            object[][] rows = {
                new object[] {AspectKeeper.Mode.FitInside, 2F, "400x200"},
                new object[] {AspectKeeper.Mode.FitInside, 0.5F, "200x400"},
                new object[] {AspectKeeper.Mode.CoverParent, 2F, "800x400"},
                new object[] {AspectKeeper.Mode.HeightFromWidth, 2F, "300x150"},
                new object[] {AspectKeeper.Mode.WidthFromHeight, 2F, "200x100"},
            };
            foreach (object[] c in rows)
            {
                RectTransform rect = MakeRect("kept", parent, 300F, 100F);
                AspectKeeper keeper = rect.gameObject.AddComponentOfType<AspectKeeper>();
                keeper.ratio = (float)c[1];
                keeper.mode = (AspectKeeper.Mode)c[0];
                table.Equal("aspect " + c[0] + " ratio " + c[1], rect.rect.width + "x" + rect.rect.height, c[2]);
            }

            RectTransform rowRect = MakeRect("row", null, 10F, 40F);
            RowLayout row = rowRect.gameObject.AddComponentOfType<RowLayout>();
            row.inset = new RectOffset(5, 7, 0, 0);
            row.gap = 10F;
            ContentSizeDriver driver = rowRect.gameObject.AddComponentOfType<ContentSizeDriver>();
            driver.widthSource = ContentSizeDriver.SizeSource.Natural;
            for (int i = 0; i < 3; i++)
                Fixed("c" + i, rowRect, 50F, 20F, 30F);
            Canvas.UpdateCanvasesNow();
            table.Same("natural width of a row, inset included", rowRect.rect.width, 182F);
            table.Equal("its children get their natural widths", Placed(rowRect), "5,0 50x40 | 65,0 50x40 | 125,0 50x40");
            driver.widthSource = ContentSizeDriver.SizeSource.Minimum;
            Canvas.UpdateCanvasesNow();
            table.Same("minimum width of the row", rowRect.rect.width, 122F);
            driver.heightSource = ContentSizeDriver.SizeSource.Natural;
            Canvas.UpdateCanvasesNow();
            table.Same("height from the row's tallest child", rowRect.rect.height, 20F);
            Cleanup();
        }

        // The host's screen is 1600 x 600 with no density.
        public static void Scaler(CheckTable table)
        {
            GameObject root = new GameObject("scaled", typeof(RectTransform));
            s_Made.Add(root);
            Canvas canvas = root.AddComponentOfType<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            SteppedScaler scaler = root.AddComponentOfType<SteppedScaler>();
            scaler.scaleRule = CanvasResolutionScaler.ScaleRule.FollowScreen;
            scaler.widthHeightBlend = 0.5F;
            scaler.Step();
            table.Near("blend 0.5 of 2x wide and 1x high", canvas.scaleFactor, 1.4142135F, 1e-5F);
            scaler.matchRule = CanvasResolutionScaler.MatchRule.UseSmallerRatio;
            scaler.Step();
            table.Same("smaller ratio", canvas.scaleFactor, 1F);
            scaler.matchRule = CanvasResolutionScaler.MatchRule.UseLargerRatio;
            scaler.Step();
            table.Same("larger ratio", canvas.scaleFactor, 2F);

            // Unusable input keeps the last scale: no 0, infinity or NaN reaches the canvas.
            scaler.matchRule = (CanvasResolutionScaler.MatchRule)7;
            scaler.Step();
            table.Same("an unknown match rule keeps the last scale", canvas.scaleFactor, 2F);
            Vector2[] designs = {new Vector2(0F, 600F), new Vector2(800F, -600F), new Vector2(0F, 0F)};
            foreach (CanvasResolutionScaler.MatchRule rule in new[] {CanvasResolutionScaler.MatchRule.BlendWidthHeight,
                                                                     CanvasResolutionScaler.MatchRule.UseSmallerRatio,
                                                                     CanvasResolutionScaler.MatchRule.UseLargerRatio})
                foreach (Vector2 design in designs)
                {
                    scaler.matchRule = rule;
                    scaler.designResolution = design;
                    scaler.Step();
                    table.Same("design " + design + " with " + rule + " keeps the last scale", canvas.scaleFactor, 2F);
                }
            scaler.designResolution = new Vector2(800F, 600F);
            scaler.matchRule = CanvasResolutionScaler.MatchRule.UseSmallerRatio;
            scaler.Step();
            table.Same("a usable design scales again", canvas.scaleFactor, 1F);

            scaler.scaleRule = CanvasResolutionScaler.ScaleRule.FixedPhysical;
            scaler.Step();
            table.Near("no density, type points: 96 / 72", canvas.scaleFactor, 1.3333334F, 1e-6F);
            table.Same("sprite pixels per unit over the sprite density", canvas.referencePixelsPerUnit, 75F);
            scaler.scaleRule = CanvasResolutionScaler.ScaleRule.FixedPixels;
            scaler.fixedScale = 3F;
            scaler.Step();
            table.Same("fixed pixels", canvas.scaleFactor, 3F);
            canvas.renderMode = RenderMode.WorldSpace;
            scaler.worldPixelsPerUnit = 4F;
            scaler.Step();
            table.Same("a world canvas takes the world pixels per unit", canvas.scaleFactor, 4F);
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;

            scaler.enabled = false;
            table.Same("disabled: scale 1", canvas.scaleFactor, 1F);
            table.Same("disabled: 100 pixels per unit", canvas.referencePixelsPerUnit, 100F);

            GameObject nested = new GameObject("nested", typeof(RectTransform));
            nested.transform.SetParent(root.transform, false);
            nested.AddComponentOfType<Canvas>();
            SteppedScaler inner = nested.AddComponentOfType<SteppedScaler>();
            inner.fixedScale = 5F;
            inner.Step();
            table.Same("a nested canvas is not scaled", canvas.scaleFactor, 1F);
            Cleanup();
        }
    }
}
