using System.Collections.Generic;
using VeltoEngine;
using ScriptChecks;

namespace UIKitScripts
{
    // The measured grid and the fixed-cell table: placement, order, pivots and requests.
    public static class LayoutChecks
    {
        // A child object holding one widget of the given size; its pivot decides where the widget lies
        // relative to the child's origin.
        private static Transform Cell(UIPanel panel, GameObject parent, string name, int w, int h, UIWidgetPivot pivot)
        {
            QuadWidget q = UIScene.Quad(panel, name, 0, UIScene.Look(name));
            q.transform.parent = parent.transform;
            q.pivot = pivot;
            q.SetSize(w, h);
            q.transform.localPosition = Vector3.zero;
            return q.transform;
        }

        private static string Positions(Transform t)
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < t.childCount; i++)
            {
                Vector3 p = t.GetChild(i).localPosition;
                // Adding zero turns a negative zero into a plain one.
                parts.Add((p.x + 0F) + "," + (p.y + 0F));
            }
            return string.Join(" ", parts.ToArray());
        }

        private static string Names(List<Transform> list)
        {
            List<string> names = new List<string>();
            for (int i = 0; i < list.Count; i++)
                names.Add(list[i].name);
            return string.Join(" ", names.ToArray());
        }

        public static void Grid(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("grid", 0);

            // Ten-unit centred squares: limits 2 and 0, down and up; margins widen every cell.
            object[,] cases = {
                { 2, UIGridLayout.Growth.GrowDown, 0F, "5,-5 15,-5 5,-15 15,-15 5,-25" },
                { 0, UIGridLayout.Growth.GrowDown, 0F, "5,-5 15,-5 25,-5 35,-5 45,-5" },
                { 2, UIGridLayout.Growth.GrowUp, 0F, "5,5 15,5 5,15 15,15 5,25" },
                { 2, UIGridLayout.Growth.GrowDown, 1F, "6,-6 18,-6 6,-18 18,-18 6,-30" },
            };
            for (int c = 0; c < cases.GetLength(0); c++)
            {
                GameObject go = UIScene.Object("squares " + c, panel.gameObject);
                for (int i = 0; i < 5; i++)
                    Cell(panel, go, "s" + i, 10, 10, UIWidgetPivot.Center);
                UIGridLayout grid = go.AddComponentOfType<UIGridLayout>();
                grid.columnLimit = (int)cases[c, 0];
                grid.growth = (UIGridLayout.Growth)cases[c, 1];
                grid.cellMargin = new Vector2((float)cases[c, 2], (float)cases[c, 2]);
                grid.Start();
                table.Equal("five squares, limit " + cases[c, 0] + ", " + cases[c, 1] + ", margin " + cases[c, 2],
                            Positions(go.transform), cases[c, 3]);
                table.Bool("disabled after start (case " + c + ")", grid.enabled, false);
            }

            // One column, widths 10 and 30, centred in the cell: the narrow one starts 10 further right.
            GameObject column = UIScene.Object("column", panel.gameObject);
            Transform narrow = Cell(panel, column, "narrow", 10, 10, UIWidgetPivot.Center);
            Transform wide = Cell(panel, column, "wide", 30, 10, UIWidgetPivot.Center);
            UIGridLayout centred = column.AddComponentOfType<UIGridLayout>();
            centred.columnLimit = 1;
            centred.cellPivot = 4;
            centred.Start();
            table.Same("centred cell: narrow left edge - wide left edge",
                       (narrow.localPosition.x - 5F) - (wide.localPosition.x - 15F), 10F);

            // A widget right of its origin: the left edge, not the origin, meets the cell's edge.
            GameObject offset = UIScene.Object("offset", panel.gameObject);
            Cell(panel, offset, "left pivot", 20, 10, UIWidgetPivot.Left);
            Cell(panel, offset, "after", 10, 10, UIWidgetPivot.Center);
            offset.AddComponentOfType<UIGridLayout>().Start();
            table.Equal("a left-pivot child sits at its origin, the next after its width", Positions(offset.transform),
                        "0,-5 25,-5");

            // Inactive children keep their place and take no cell, but the block pivot still moves them.
            GameObject skipping = UIScene.Object("skipping", panel.gameObject);
            Cell(panel, skipping, "a", 10, 10, UIWidgetPivot.Center);
            Transform hidden = Cell(panel, skipping, "hidden", 10, 10, UIWidgetPivot.Center);
            hidden.localPosition = new Vector3(100F, 100F, 0F);
            hidden.gameObject.SetActive(false);
            Cell(panel, skipping, "b", 10, 10, UIWidgetPivot.Center);
            UIGridLayout skip = skipping.AddComponentOfType<UIGridLayout>();
            skip.Start();
            table.Equal("an inactive child takes no cell", Positions(skipping.transform), "5,-5 100,100 15,-5");
            skip.blockPivot = 4;
            skip.Arrange();
            table.Equal("the centre pivot shifts every child by half the block", Positions(skipping.transform),
                        "-5,0 90,105 5,0");

            // Ordering by name and by position; a comparer when one is set.
            GameObject sorted = UIScene.Object("sorted", panel.gameObject);
            Cell(panel, sorted, "c", 10, 10, UIWidgetPivot.Center).localPosition = new Vector3(0F, 5F, 0F);
            Cell(panel, sorted, "a", 10, 10, UIWidgetPivot.Center).localPosition = new Vector3(20F, 9F, 0F);
            Cell(panel, sorted, "b", 10, 10, UIWidgetPivot.Center).localPosition = new Vector3(10F, 1F, 0F);
            UIGridLayout order = sorted.AddComponentOfType<UIGridLayout>();
            object[,] orders = {
                { UIGridLayout.ChildOrder.Unsorted, "c a b" }, { UIGridLayout.ChildOrder.ByName, "a b c" },
                { UIGridLayout.ChildOrder.LeftToRight, "c b a" }, { UIGridLayout.ChildOrder.TopToBottom, "a c b" },
                { UIGridLayout.ChildOrder.ByComparer, "a b c" },
            };
            for (int i = 0; i < orders.GetLength(0); i++)
            {
                order.childOrder = (UIGridLayout.ChildOrder)orders[i, 0];
                table.Equal("child order " + orders[i, 0], Names(order.GetChildList()), orders[i, 1]);
            }
            order.childComparer = (x, y) => -UIGridLayout.CompareByName(x, y);
            table.Equal("child order by a comparer", Names(order.GetChildList()), "c b a");

            // Requests: false arranges nothing; true arranges at the next update only; after each arrangement
            // the callback runs.
            int arranged = 0;
            order.afterArrange = () => arranged++;
            order.enabled = false;
            order.RequestArrange(false);
            order.Update();
            table.Equal("RequestArrange(false): still disabled, nothing arranged", order.enabled + " " + arranged, "False 0");
            order.enabled = true;
            order.Update();
            table.Equal("an update without a request arranges nothing and disables", order.enabled + " " + arranged, "False 0");
            order.RequestArrange(true);
            table.Equal("RequestArrange(true) enables and marks", order.enabled + " " + order.arrangePending, "True True");
            order.Update();
            table.Equal("the update arranges once", order.enabled + " " + arranged + " " + order.arrangePending, "False 1 False");
            UIScene.Clear();
        }

        public static void Table(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("table", 0);
            GameObject go = UIScene.Object("cells", panel.gameObject);
            string[] names = { "d", "b", "c", "a", "e" };
            for (int i = 0; i < names.Length; i++)
                UIScene.Object(names[i], go).transform.localPosition = new Vector3(7F * (float)i, 3F, 1F);
            UITableLayout t = go.AddComponentOfType<UITableLayout>();
            t.cellSizeX = 10F;
            t.cellSizeY = 20F;

            // Flows and cells per line, with z kept.
            object[,] flows = {
                { UITableLayout.Flow.RowsFirst, 0, "0,0 10,0 20,0 30,0 40,0" },
                { UITableLayout.Flow.RowsFirst, 2, "0,0 10,0 0,-20 10,-20 0,-40" },
                { UITableLayout.Flow.ColumnsFirst, 2, "0,0 0,-20 10,0 10,-20 20,0" },
            };
            for (int i = 0; i < flows.GetLength(0); i++)
            {
                t.flow = (UITableLayout.Flow)flows[i, 0];
                t.perLine = (int)flows[i, 1];
                t.ArrangeChildren();
                table.Equal(flows[i, 0] + ", per line " + flows[i, 1], Positions(go.transform),
                            flows[i, 2]);
            }
            table.Same("z is kept", go.transform.GetChild(4).localPosition.z, 1F);

            // A centre pivot on two lines of two cells across (RowsFirst, per line 2: largest x 1, largest y 2).
            t.flow = UITableLayout.Flow.RowsFirst;
            t.alignPivot = 4;
            t.ArrangeChildren();
            table.Equal("centre pivot shifts by half the largest cell offsets", Positions(go.transform),
                        "-5,20 5,20 -5,0 5,0 -5,-20");
            t.alignPivot = 0;

            // Sorting, and SnapToCells ignoring it.
            t.sortOrder = UITableLayout.SortOrder.ByName;
            table.Equal("sorted by name", Names(t.GetChildList()), "a b c d e");
            t.flow = UITableLayout.Flow.SnapToCells;
            table.Equal("SnapToCells ignores the sort", Names(t.GetChildList()), "d b c a e");
            for (int i = 0; i < names.Length; i++)
                go.transform.GetChild(i).localPosition = new Vector3(6F * (float)i, -11F * (float)i, 0F);
            t.ArrangeChildren();
            table.Equal("SnapToCells rounds to the cell grid", Positions(go.transform), "0,0 10,-20 10,-20 20,-40 20,-40");
            t.flow = UITableLayout.Flow.RowsFirst;
            t.sortOrder = UITableLayout.SortOrder.ByCallback;
            table.Equal("ByCallback without a comparison keeps child order", Names(t.GetChildList()), "d b c a e");
            t.customCompare = (x, y) => -UITableLayout.CompareByName(x, y);
            table.Equal("ByCallback with a comparison", Names(t.GetChildList()), "e d c b a");
            t.sortOrder = UITableLayout.SortOrder.Unsorted;
            t.legacySorted = true;
            t.ArrangeChildren();
            table.Equal("the legacy switch turns into ByName", t.sortOrder + " " + t.legacySorted, "ByName False");

            // Index queries: the length itself is past the end.
            int count = t.GetChildList().Count;
            table.Equal("GetChild(0), GetChild(count), GetChild(-1)",
                        t.GetChild(0).name + " " + (t.GetChild(count) == null) + " " + (t.GetChild(-1) == null), "a True True");
            table.Int("GetIndex of a stranger", t.GetIndex(panel.transform), -1);

            // Adding and removing lay out at once, without the callback.
            int arranged = 0;
            t.arrangedHandler = () => arranged++;
            GameObject loose = UIScene.Object("f", null);
            t.AddChild(loose.transform);
            table.Equal("an added child is placed at once", loose.transform.parent == go.transform
                        ? loose.transform.localPosition.x + " " + arranged : "not adopted", "10 0");
            Transform first = t.GetChild(0);
            table.Bool("removing a child", t.RemoveChild(first), true);
            table.Equal("the rest close up (b takes the first cell); the removed one keeps its parent",
                        go.transform.GetChild(1).localPosition.x + " " + (first.parent == go.transform), "0 True");
            table.Bool("removing a stranger", t.RemoveChild(panel.transform), false);

            // skipInactive leaves a child out of the cells, yet the pivot shift reaches it.
            Transform hidden = t.GetChild(1);
            hidden.gameObject.SetActive(false);
            hidden.localPosition = new Vector3(100F, 0F, 0F);
            t.skipInactive = true;
            t.alignPivot = 2;
            t.ArrangeChildren();
            table.Same("an inactive child keeps its place but is shifted", hidden.localPosition, new Vector3(90F, 0F, 0F));
            hidden.gameObject.SetActive(true);
            t.skipInactive = false;
            t.alignPivot = 0;

            // Requests, and a first start that never animates.
            arranged = 0;
            t.enabled = false;
            t.arrangeRequest = false;
            table.Bool("a false request leaves the layout off", t.enabled, false);
            t.arrangeRequest = true;
            table.Bool("a true request enables it", t.enabled, true);
            t.Update();
            table.Equal("the update arranges and disables", t.enabled + " " + arranged, "False 1");

            GameObject fresh = UIScene.Object("fresh", panel.gameObject);
            for (int i = 0; i < 3; i++)
                UIScene.Object("n" + i, fresh).transform.localPosition = new Vector3(55F, 55F, 0F);
            UITableLayout starting = fresh.AddComponentOfType<UITableLayout>();
            starting.animated = true;
            starting.Start();
            bool anySpring = false;
            for (int i = 0; i < 3; i++)
                anySpring |= fresh.transform.GetChild(i).GetComponent<UISpringMover>() != null;
            table.Equal("the first start places at once and keeps animated",
                        Positions(fresh.transform) + " " + anySpring + " " + starting.animated, "0,0 200,0 400,0 False True");
            UIScene.Clear();
        }
    }
}
