using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // The element base, the widget and its mesh data, driven by hand inside one frame.
    public static class WidgetChecks
    {
        private static float s_Big = 2.5F;

        public static void Sizes(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("sizes", 0);
            UIWidget free = UIScene.Widget<UIWidget>(panel, "free", 0);
            free.width = 1;
            table.Int("width 1 stores the minimum 2", free.width, 2);
            free.SetSize(200, 100);
            table.Same("SetSize(200, 100) in Free mode: aspect", free.aspectRatio, 2F);

            UIWidget follows = UIScene.Widget<UIWidget>(panel, "follows", 0);
            follows.aspectMode = UIAspectMode.WidthFollowsHeight;
            follows.aspectRatio = s_Big;
            follows.width = 300;
            table.Int("WidthFollowsHeight ignores the width setter", follows.width, 100);
            follows.height = 50;
            table.Equal("then height 50 gives", follows.width + "x" + follows.height, "125x50");

            // Anchored left and right, centre pivot: an odd difference loses its lowest bit.
            GameObject frame = UIScene.Object("frame", null);
            int[,] cases = {{103, -1, 1}, {99, 1, -1}, {104, -2, 2}};
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                UIWidget w = UIScene.Widget<UIWidget>(panel, "anchored " + i, 0);
                w.anchorLeft.target = frame.transform;
                w.anchorRight.target = frame.transform;
                w.ResolveAnchors();
                float left = w.cornersLocal[0].x + w.transform.localPosition.x;
                float right = w.cornersLocal[2].x + w.transform.localPosition.x;
                w.width = cases[i, 0];
                float newLeft = w.cornersLocal[0].x + w.transform.localPosition.x;
                float newRight = w.cornersLocal[2].x + w.transform.localPosition.x;
                table.Equal("width 100 -> " + cases[i, 0] + " moves the edges by",
                            (newLeft - left) + "/" + (newRight - right), cases[i, 1] + "/" + cases[i, 2]);
            }

            UIWidget turned = UIScene.Widget<UIWidget>(panel, "pivot", 0);
            turned.SetSize(100, 50);
            Vector3 drawnBefore = turned.cornersWorld[0];
            turned.pivot = UIWidgetPivot.BottomLeft;
            table.Same("pivot centre -> bottom-left moves the transform", turned.transform.localPosition,
                       new Vector3(-50F, -25F, 0F));
            table.Same("and the drawn rectangle stays", turned.cornersWorld[0], drawnBefore);
            UIScene.Clear();
        }

        public static void Anchors(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("anchors", 0);
            GameObject target = UIScene.Object("target", panel.gameObject);
            UIWidget w = UIScene.Widget<UIWidget>(panel, "tied", 0);
            w.AnchorTo(target, 10, 20, -10, -20);
            table.Equal("AnchorTo relatives (l, b, r, t)",
                        w.anchorLeft.relative + " " + w.anchorBottom.relative + " " + w.anchorRight.relative + " " +
                            w.anchorTop.relative, "0 0 1 1");
            table.Equal("AnchorTo offsets (l, b, r, t)",
                        w.anchorLeft.offset + " " + w.anchorBottom.offset + " " + w.anchorRight.offset + " " +
                            w.anchorTop.offset, "10 20 -10 -20");

            float[,] sets = {{0.5F, 2.5F, 3F}, {0.5F, -2.5F, -2F}, {0.5F, -2.6F, -3F}};
            for (int i = 0; i < sets.GetLength(0); i++)
            {
                UISideAnchor side = new UISideAnchor();
                side.Set(sets[i, 0], sets[i, 1]);
                table.Int("Set(" + sets[i, 0] + ", " + sets[i, 1] + ") offset", side.offset, (int)sets[i, 2]);
            }
            float[,] nearest = {{-10F, 5F, 30F, 0.5F, 5F}, {5F, 5F, 30F, 1F, 30F}, {1F, 5F, 30F, 0F, 1F}};
            for (int i = 0; i < nearest.GetLength(0); i++)
            {
                UISideAnchor side = new UISideAnchor();
                side.SetToNearest(nearest[i, 0], nearest[i, 1], nearest[i, 2]);
                table.Equal("SetToNearest(" + nearest[i, 0] + ", " + nearest[i, 1] + ", " + nearest[i, 2] + ")",
                            side.relative + " " + side.offset, nearest[i, 3] + " " + nearest[i, 4]);
            }

            // Four anchors on one widget 20 units smaller on each axis, centred the same way.
            UIWidget outer = UIScene.Widget<UIWidget>(panel, "outer", 0);
            outer.SetSize(200, 120);
            UIWidget inner = UIScene.Widget<UIWidget>(panel, "inner", 0);
            inner.anchorLeft.Set(outer.transform, 0F, 10F);
            inner.anchorRight.Set(outer.transform, 1F, -10F);
            inner.anchorBottom.Set(outer.transform, 0F, 10F);
            inner.anchorTop.Set(outer.transform, 1F, -10F);
            inner.ResolveAndRunAnchors();
            table.Equal("anchored inside another widget", inner.width + "x" + inner.height, "180x100");
            table.Same("at its centre", inner.transform.localPosition, outer.transform.localPosition);

            // A side that follows a camera takes the edges of its view: an orthographic size of 100 on
            // the 750 x 1334 screen is 112.4 units wide.
            GameObject eye = UIScene.Object("eye", null);
            Camera cam = eye.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 100F;
            UIWidget filling = UIScene.Widget<UIWidget>(panel, "filling", 0);
            filling.AnchorTo(eye, 0, 0, 0, 0);
            table.Equal("anchored to an orthographic camera's view", filling.width + "x" + filling.height, "112x200");

            UIWidget plain = UIScene.Widget<UIWidget>(panel, "plain", 0);
            table.Bool("a new element without anchors leaves no pass pending", plain.anchorPassPending, false);
            UIScene.Clear();
        }

        public static void Order(CheckTable table)
        {
            table.Int("NextFreeDepth without panels", UIPanel.NextFreeDepth(), 0);
            UIPanel deep = UIScene.Panel("order", 2);
            UIWidget w = UIScene.Widget<UIWidget>(deep, "three", 3);
            table.Int("raycastDepth of depth 3 in a depth-2 panel", w.raycastDepth, 2003);
            table.Int("NextFreeDepth after a depth-2 panel", UIPanel.NextFreeDepth(), 3);

            Material first = UIScene.Look("first");
            Material second = UIScene.Look("second");
            bool firstLower = first.GetInstanceID() < second.GetInstanceID();
            QuadWidget a = UIScene.Quad(deep, "a", 5, firstLower ? second : first);
            QuadWidget b = UIScene.Quad(deep, "b", 5, null);
            QuadWidget c = UIScene.Quad(deep, "c", 5, firstLower ? first : second);
            table.Int("equal depth: lower material id first", UIWidget.CompareByDepth(c, a), -1);
            table.Int("equal depth: the widget without material last", UIWidget.CompareByDepth(b, a), 1);
            table.Int("same material is a tie", UIWidget.CompareByDepth(b, b), 0);
            int ia = deep.memberWidgets.IndexOf(a);
            int ib = deep.memberWidgets.IndexOf(b);
            int ic = deep.memberWidgets.IndexOf(c);
            table.Bool("members inserted in that order", ic < ia && ia < ib, true);

            UIPanel p1 = UIScene.Panel("equal 1", 7);
            UIPanel p2 = UIScene.Panel("equal 2", 7);
            int expected = p1.GetInstanceID() < p2.GetInstanceID() ? -1 : 1;
            table.Int("equal-depth panels by instance id", UIPanel.ComparePanels(p1, p2), expected);
            table.Int("a missing panel compares equal", UIPanel.ComparePanels(p1, null), 0);
            UIScene.Clear();
        }

        public static void MeshData(CheckTable table)
        {
            UIWidgetMeshData data = new UIWidgetMeshData();
            data.TransformToPanel(Matrix4x4.identity);
            table.Bool("empty data has no panel vertices", data.HasPanelVertices, false);
            data.positions.Add(new Vector3(1F, 2F, 0F));
            data.uvs.Add(Vector2.zero);
            data.colors.Add(new Color32(1, 2, 3, 4));
            table.Bool("before the transform the sizes differ", data.HasPanelVertices, false);
            data.TransformToPanel(Matrix4x4.identity);
            table.Same("identity normal", data.panelNormal, new Vector3(0F, 0F, -1F));
            table.Same("identity tangent", data.panelTangent, new Vector4(1F, 0F, 0F, -1F));
            data.TransformToPanel(Matrix4x4.TRS(new Vector3(5F, 0F, 0F), Quaternion.identity, new Vector3(-2F, 1F, 1F)));
            table.Same("mirrored point", data.panelPositions[0], new Vector3(3F, 2F, 0F));
            table.Same("a mirroring matrix keeps w -1", data.panelTangent, new Vector4(-1F, 0F, 0F, -1F));
            GrowList<Vector3> p = new GrowList<Vector3>();
            GrowList<Vector2> u = new GrowList<Vector2>();
            GrowList<Color32> c = new GrowList<Color32>();
            GrowList<Vector3> n = new GrowList<Vector3>();
            GrowList<Vector4> t = new GrowList<Vector4>();
            data.AppendTo(p, u, c, null, null);
            table.Int("append without normals", p.count + u.count + c.count + n.count, 3);
            data.AppendTo(p, u, c, n, t);
            table.Equal("append with normals", p.count + " " + n.count + " " + t.count, "2 1 1");

            UIPanel panel = UIScene.Panel("hidden", 0);
            QuadWidget w = UIScene.Quad(panel, "quad", 0, UIScene.Look("hidden"));
            int frame = Time.frameCount;
            table.Bool("a new quad fills", w.UpdateGeometry(frame), true);
            table.Int("with four vertices", w.meshData.positions.count, 4);
            w.color = new Color(1F, 1F, 1F, 0.001F);
            table.Bool("hidden: one update empties the quads", w.UpdateGeometry(frame), true);
            table.Int("leaving none", w.meshData.positions.count, 0);
            table.Bool("the next update has nothing to do", w.UpdateGeometry(frame), false);
            UIScene.Clear();
        }

        // The element tree: children join and leave their parent element; only alpha marks them.
        public static void Tree(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("tree", 0);
            UIWidget parent = UIScene.Widget<UIWidget>(panel, "parent", 0);
            GameObject childObject = UIScene.Object("child", parent.gameObject);
            UIWidget child = childObject.AddComponentOfType<UIWidget>();
            child.Start();
            table.Bool("a started child joins its parent element", parent.childElements.Includes(child), true);
            table.Bool("whose parent element is the widget, not the panel", child.parentElement == parent, true);
            child.changedFlag = false;
            parent.color = new Color(0.5F, 1F, 1F, 1F);
            table.Bool("a colour change without alpha leaves the child", child.changedFlag, false);
            parent.color = new Color(0.5F, 1F, 1F, 0.5F);
            table.Bool("an alpha change marks the child", child.changedFlag, true);
            parent.opacity = 1.5F;
            table.Same("opacity is not clamped", parent.opacity, 1.5F);
            childObject.SetActive(false);
            table.Bool("disabling leaves the parent's list", parent.childElements.Includes(child), false);
            childObject.SetActive(true);
            table.Bool("enabling again rejoins it", parent.childElements.Includes(child), true);

            GameObject lateObject = UIScene.Object("late", parent.gameObject);
            UIWidget late = lateObject.AddComponentOfType<UIWidget>();
            int before = parent.childElements.count;
            lateObject.SetActive(false);
            table.Int("disabling before Start leaves the list as it was", parent.childElements.count, before);
            table.Bool("and nothing named it", parent.childElements.Includes(late), false);
            UIScene.Clear();
        }
    }
}
