using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Widget geometry helpers, the drag-scrolled panel, centring on a child and the recycled list.
    public static class ScrollChecks
    {
        // The host's screen density is set by the test; each step checks one density.
        public static void Density(CheckTable table, int dpi)
        {
            int expected = dpi == 96 ? 100 : dpi == 160 ? 60 : dpi == 132 ? 74 : -1;
            table.Int("ScaleForDensity(100) at " + dpi + " dpi", UIGeometryMath.ScaleForDensity(100F), expected);
        }

        public static void Geometry(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("geometry", 0);
            GameObject tree = UIScene.Object("tree", panel.gameObject);
            QuadWidget only = UIScene.Quad(panel, "only", 0, UIScene.Look("only"));
            only.transform.parent = tree.transform;
            only.transform.localPosition = new Vector3(30F, 0F, 0F);
            only.enabled = false;
            Bounds b = UIGeometryMath.RelativeWidgetBounds(tree.transform);
            table.Equal("a tree whose only widget is disabled: the zero box", b.center + " " + b.size,
                        Vector3.zero + " " + Vector3.zero);
            only.enabled = true;
            b = UIGeometryMath.RelativeWidgetBounds(tree.transform);
            table.Same("enabled: its box", b.center, new Vector3(30F, 0F, 0F));
            Bounds wb = UIGeometryMath.WorldWidgetBounds(tree.transform);
            table.Same("world bounds of the same tree", wb.size, new Vector3(100F, 100F, 0F));

            Vector2 a = new Vector2(1F, 1F);
            table.Same("segment of one point: distance to it", UIGeometryMath.DistanceToSegment(new Vector2(4F, 5F), a, a),
                       5F);
            table.Same("beyond the end", UIGeometryMath.DistanceToSegment(new Vector2(13F, 4F), new Vector2(0F, 0F),
                                                                          new Vector2(10F, 0F)), 5F);
            Vector2[] quad = { new Vector2(0F, 0F), new Vector2(0F, 10F), new Vector2(10F, 10F), new Vector2(10F, 0F) };
            table.Same("inside the quad", UIGeometryMath.DistanceToQuad(quad, new Vector2(5F, 5F)), 0F);
            table.Same("outside the quad: to the nearest edge", UIGeometryMath.DistanceToQuad(quad, new Vector2(5F, 13F)),
                       3F);
            float[,] offsets = { { 0F, 1F, 0F }, { 0.5F, 1F, 1F }, { 1F, 0.5F, 5F }, { 0.3F, 0.7F, 4F }, { 1F, 0F, 8F } };
            for (int i = 0; i < offsets.GetLength(0); i++)
                table.Int("OffsetToPivot(" + offsets[i, 0] + ", " + offsets[i, 1] + ")",
                          UIGeometryMath.OffsetToPivot(new Vector2(offsets[i, 0], offsets[i, 1])), (int)offsets[i, 2]);

            table.Same("SpringFactor over 0 s", UIGeometryMath.SpringFactor(8F, 0F), 0F);
            table.Same("SpringFactor over 5 s equals 1 s", UIGeometryMath.SpringFactor(8F, 5F),
                       UIGeometryMath.SpringFactor(8F, 1F));
            float[,] turns = { { 350F, 10F, 5F, 355F }, { 0F, 3F, 5F, 3F }, { 10F, 350F, 5F, 5F } };
            for (int i = 0; i < turns.GetLength(0); i++)
                table.Same("TurnToward(" + turns[i, 0] + ", " + turns[i, 1] + ", " + turns[i, 2] + ")",
                           UIGeometryMath.TurnToward(turns[i, 0], turns[i, 1], turns[i, 2]), turns[i, 3]);
            Vector3 v = new Vector3(100F, 0F, 0F);
            Vector3 moved = UIGeometryMath.DampVelocity(ref v, 9F, 1F);
            float total = Mathf.Pow(0.991F, 1000F);
            table.Near("DampVelocity: distance", moved.x, 100F * ((total - 1F) / Mathf.Log(0.991F)) * 0.06F, 1e-3F);
            table.Near("and the velocity left", v.x, 100F * total, 1e-4F);
            // Strength 0 damps nothing: a second's 1000 steps move 0.06 of the velocity each.
            Vector2 still = new Vector2(10F, -5F);
            Vector2 coasted = UIGeometryMath.DampVelocity(ref still, 0F, 1F);
            table.Near("DampVelocity at strength 0: distance", coasted.x, 600F, 1e-3F);
            table.Near("and the velocity kept", still.y, -5F, 0F);

            QuadWidget w = UIScene.Quad(panel, "moved", 0, UIScene.Look("moved"));
            w.transform.localPosition = Vector3.zero;
            UIGeometryMath.MoveWidget(w, 0.5F, -0.5F);
            table.Same("MoveWidget(0.5, -0.5) moves by whole units", w.transform.localPosition, new Vector3(1F, 0F, 0F));
            w.transform.localPosition = Vector3.zero;
            UIGeometryMath.ResizeFromPivot(w, 4, 101F, 100F, 2, 2);
            table.Equal("a centred widget asked for 101: unchanged", w.width + " " + w.transform.localPosition.x, "100 0");
            UIGeometryMath.ResizeFromPivot(w, 4, 104F, 100F, 2, 2);
            Vector3[] c = w.cornersLocal;
            table.Equal("asked for 104: both edges move by 2", w.width + " " + c[0].x + " " + c[2].x, "104 -52 52");
            QuadWidget left = UIScene.Quad(panel, "left pivot", 0, UIScene.Look("left"));
            left.pivot = UIWidgetPivot.Left;
            left.transform.localPosition = Vector3.zero;
            UIGeometryMath.ResizeFromPivot(left, 3, 120F, 0F, 10, 10);
            Vector3[] lc = left.cornersLocal;
            table.Equal("the left edge dragged past the minimum stops there, the right edge stays",
                        left.width + " " + (left.transform.localPosition.x + lc[2].x), "10 100");

            GameObject nowhere = UIScene.Object("no camera", null);
            nowhere.layer = 30;
            table.Same("ScreenToLocal without a camera for the layer", UIGeometryMath.ScreenToLocal(new Vector2(7F, 8F),
                                                                                                    nowhere.transform),
                       new Vector2(7F, 8F));
            UIScene.Clear();
        }

        // A 200 x 200 view at the origin over a column of items 100 wide and 40 high, from y = 100 down.
        private static UIDragScroller View(string name, int items, UIDragScroller.ScrollAxes axes)
        {
            UIPanel panel = UIScene.Panel(name, 0);
            panel.clipRect = new Vector4(0F, 0F, 200F, 200F);
            UIDragScroller s = panel.gameObject.AddComponentOfType<UIDragScroller>();
            s.axes = axes;
            s.Awake();
            for (int i = 0; i < items; i++)
            {
                QuadWidget q = UIScene.Quad(panel, name + " item " + i, 0, UIScene.Look(name));
                q.SetSize(100, 40);
                q.transform.localPosition = new Vector3(0F, 80F - 40F * (float)i, 0F);
            }
            return s;
        }

        public static void Scroller(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            UIDragScroller fits = View("fitting", 2, UIDragScroller.ScrollAxes.AlongY);
            table.Equal("Awake gives the panel constrain-only clipping", fits.panel.clipping.ToString(), "ConstrainOnly");
            fits.lockWhenFitting = true;
            fits.PressContent(true);
            table.Bool("content that fits with lockWhenFitting: a press leaves moving false", fits.moving, false);

            // Scroll bars: 400 of content in a 200 view.
            UIDragScroller tall = View("tall", 10, UIDragScroller.ScrollAxes.AlongY);
            UIScrollTrack bar = UIScene.Object("tall bar", null).AddComponentOfType<UIScrollTrack>();
            tall.verticalBar = bar;
            tall.RefreshScrollBars(true);
            table.Equal("top of a 400 list in a 200 view: bar value and size", bar.value + " " + bar.thumbFraction,
                        "0 0.5");
            tall.MoveContentBy(new Vector3(0F, 200F, 0F));
            table.Equal("scrolled to the end", bar.value + " " + bar.thumbFraction, "1 0.5");
            table.Same("the clip offset moves against the content", tall.panel.clipOffset, new Vector2(0F, -200F));
            // The bar drives the content: its callbacks reach the scroller once it is enabled with the bar.
            UIDragScroller driven = View("driven", 10, UIDragScroller.ScrollAxes.AlongY);
            UIScrollTrack drivenBar = UIScene.Object("driven bar", null).AddComponentOfType<UIScrollTrack>();
            driven.verticalBar = drivenBar;
            driven.enabled = false;
            driven.enabled = true;
            drivenBar.value = 0F;
            drivenBar.value = 1F;
            table.Equal("bar at 1: content at the end, clip offset against it",
                        driven.transform.localPosition.y + " " + driven.panel.clipOffset.y, "200 -200");
            drivenBar.value = 0.5F;
            table.Same("bar at 0.5: half way", driven.transform.localPosition.y, 100F);

            // Released momentum coasts, dies away and reports the rest once.
            UIDragScroller coast = View("coast", 10, UIDragScroller.ScrollAxes.AlongY);
            int rests = 0;
            int coasts = 0;
            coast.cameToRest = () => rests++;
            coast.coasting = () => coasts++;
            coast.currentMomentum = new Vector3(0F, 10F, 0F);
            for (int i = 0; i < 100; i++)
                coast.Step(0.05F);
            float expected = 10F * ((Mathf.Pow(0.991F, 1000F) - 1F) / Mathf.Log(0.991F)) * 0.06F;
            table.Near("momentum 10 coasts the distance of its damping", coast.transform.localPosition.y, expected, 0.05F);
            table.Equal("came to rest once after coasting: moving, rests", coast.moving + " " + rests + " " + (coasts > 10),
                        "False 1 True");

            UIDragScroller exact = View("exact", 5, UIDragScroller.ScrollAxes.AlongY);
            UIScrollTrack exactBar = UIScene.Object("exact bar", null).AddComponentOfType<UIScrollTrack>();
            exact.verticalBar = exactBar;
            exact.RefreshScrollBars(true);
            table.Equal("content that exactly fits: inverted bar value and size", exactBar.value + " " +
                        exactBar.thumbFraction, "0 1");

            // Clamping ignores offsets of squared length 0.1 or less.
            UIDragScroller clamp = View("clamp", 10, UIDragScroller.ScrollAxes.AlongY);
            clamp.dragFeel = UIDragScroller.DragFeel.Rigid;
            clamp.MoveContentBy(new Vector3(0F, -0.3F, 0F));
            clamp.ForgetBounds();
            table.Equal("0.3 past the edge is ignored", clamp.ClampContent(true) + " " + clamp.transform.localPosition.y,
                        "False -0.3");
            clamp.MoveContentBy(new Vector3(0F, -0.7F, 0F));
            clamp.ForgetBounds();
            table.Equal("1 past the edge is pulled back", clamp.ClampContent(true) + " " + clamp.transform.localPosition.y,
                        "True 0");

            // A rubber-band drag more than 1 past the edge moves half the pointer distance and halves momentum.
            Camera cam = ValueChecks.MakeEventCamera();
            UIDragScroller rubber = View("rubber", 10, UIDragScroller.ScrollAxes.AlongY);
            rubber.softStart = false;
            rubber.MoveContentBy(new Vector3(0F, -50F, 0F));
            UICamera.MouseOrTouch touch = new UICamera.MouseOrTouch();
            touch.position = ValueChecks.Screen(cam, 0F, 0F);
            UICamera.currentPointer = touch;
            UICamera.pointerId = 0;
            UICamera.lastHitPoint = new Vector3(0F, 0F, 0F);
            rubber.PressContent(true);
            table.Bool("a press on content that overflows: moving", rubber.moving, true);
            float before = rubber.transform.localPosition.y;
            touch.position = ValueChecks.Screen(cam, 0F, -20F);
            rubber.DragContent();
            table.Near("past the edge: half of a 20 drag", rubber.transform.localPosition.y - before, -10F, 1e-3F);
            table.Near("and half the momentum", rubber.momentum.y, -20F * 0.35F * 0.67F * 0.5F, 1e-3F);
            table.Equal("the drag stops the touch from tapping", touch.clickMode.ToString(), "NoClick");
            rubber.rubberBand = false;
            before = rubber.transform.localPosition.y;
            touch.position = ValueChecks.Screen(cam, 0F, -40F);
            rubber.DragContent();
            table.Near("without rubber band the whole distance", rubber.transform.localPosition.y - before, -20F, 1e-3F);

            rubber.PressContent(false);

            // With softStart the first drag step takes off what the touch moved before the drag began.
            UIDragScroller soft = View("soft", 10, UIDragScroller.ScrollAxes.AlongY);
            touch = new UICamera.MouseOrTouch();
            touch.position = ValueChecks.Screen(cam, 0F, 0F);
            UICamera.currentPointer = touch;
            UICamera.lastHitPoint = Vector3.zero;
            soft.PressContent(true);
            touch.totalDelta = ValueChecks.Screen(cam, 0F, 30F) - ValueChecks.Screen(cam, 0F, 0F);
            touch.position = ValueChecks.Screen(cam, 0F, 30F);
            soft.DragContent();
            table.Same("softStart: the first drag step does not jump", soft.transform.localPosition.y, 0F);
            touch.position = ValueChecks.Screen(cam, 0F, 50F);
            soft.DragContent();
            table.Near("the next one follows the touch", soft.transform.localPosition.y, 20F, 1e-3F);
            soft.PressContent(false);

            // The wheel: turning the other way drops what is left before adding.
            UIDragScroller wheel = View("wheel", 10, UIDragScroller.ScrollAxes.AlongY);
            wheel.MoveContentBy(new Vector3(0F, 100F, 0F));
            wheel.ScrollContent(1F);
            wheel.ScrollContent(1F);
            wheel.ScrollContent(-1F);
            wheel.Step(0.05F);
            table.Bool("down twice then up once: the content moves as for one turn up",
                       wheel.transform.localPosition.y > 100F, true);
            table.Bool("released past the edge with CoastAndBounce: a glide back", rubber.GetComponent<UIPanelSpring>() != null
                       && rubber.GetComponent<UIPanelSpring>().enabled, true);
            UIScene.Clear();
            BehaviourChecks.ResetCamera();
        }

        public static void Centring(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            UIDragScroller s = View("centring", 0, UIDragScroller.ScrollAxes.AlongY);
            GameObject content = UIScene.Object("pages", s.gameObject);
            for (int i = 0; i < 3; i++)
            {
                GameObject page = UIScene.Object("page " + i, content);
                page.transform.localPosition = new Vector3(30F, -150F * (float)i, 0F);
            }
            UIScrollSnapToChild snap = content.AddComponentOfType<UIScrollSnapToChild>();
            s.momentum = new Vector3(0F, 0F, 0F);
            snap.Recenter();
            table.Equal("centred on the nearest page", snap.centredObject ? snap.centredObject.name : "none", "page 0");
            table.Bool("the scroller knows its snapper", s.snapper == snap, true);
            s.momentum = new Vector3(0F, 50F, 0F);
            snap.Recenter();
            UIPanelSpring glide = s.GetComponent<UIPanelSpring>();
            table.Equal("upward momentum picks the page below", snap.centredObject.name, "page 1");
            table.Equal("a vertical scroller never glides along x", glide.targetPosition.x + " " + glide.targetPosition.y,
                        "0 150");
            s.momentum = Vector3.zero;
            for (int i = 0; i < 3; i++)
                content.transform.GetChild(i).gameObject.SetActive(false);
            snap.Recenter();
            table.Equal("all pages inactive: centredObject stays", snap.centredObject.name, "page 1");

            // A tap on an item whose snapper is disabled does nothing.
            content.transform.GetChild(2).gameObject.SetActive(true);
            UISnapOnTap tap = content.transform.GetChild(2).gameObject.AddComponentOfType<UISnapOnTap>();
            snap.enabled = false;
            glide.targetPosition = Vector3.zero;
            tap.OnTap();
            table.Same("a tap with the snapper disabled", glide.targetPosition, Vector3.zero);
            snap.enabled = true;
            tap.OnTap();
            table.Equal("a tap centres its item", snap.centredObject.name + " " + glide.targetPosition.y, "page 2 300");

            // Paging: a long travel from the centred page steps through a sorted table's children.
            for (int i = 0; i < 3; i++)
                content.transform.GetChild(i).gameObject.SetActive(true);
            UITableLayout pages = content.AddComponentOfType<UITableLayout>();
            pages.enabled = false;
            pages.sortOrder = UITableLayout.SortOrder.ByY;
            snap.pageThreshold = 50F;
            UICamera.MouseOrTouch saved = UICamera.currentPointer;
            UICamera.currentPointer = new UICamera.MouseOrTouch();
            float[] travels = { -100F, -100F, 100F, 40F };
            string[] centred = { "page 0", "page 1", "page 0", "page 0" };
            for (int i = 0; i < travels.Length; i++)
            {
                if (i > 1)
                    snap.Recenter();
                UICamera.currentPointer.totalDelta = new Vector2(0F, travels[i]);
                snap.Recenter();
                table.Equal("travel " + travels[i] + " (step " + i + ")", snap.centredObject.name, centred[i]);
            }
            UICamera.currentPointer = saved;
            UIScene.Clear();
        }

        private static UIRecycledList List(string name, UIDragScroller.ScrollAxes axes, int items, out UIDragScroller s)
        {
            s = View(name, 0, axes);
            GameObject content = UIScene.Object(name + " list", s.gameObject);
            for (int i = 0; i < items; i++)
                UIScene.Object("item " + i, content);
            return content.AddComponentOfType<UIRecycledList>();
        }

        private static string Names(UIRecycledList list)
        {
            List<string> names = new List<string>();
            for (int i = 0; i < list.managedItems.Count; i++)
                names.Add(list.managedItems[i].name + "@" + list.managedItems[i].localPosition.x);
            return string.Join(" ", names.ToArray());
        }

        public static void Recycled(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            UIDragScroller s;
            UIRecycledList list = List("row", UIDragScroller.ScrollAxes.AlongX, 10, out s);
            List<string> refreshed = new List<string>();
            list.itemRefresh = (go, slot, at) => refreshed.Add(slot + ":" + at);
            list.Start();
            table.Int("the first pass refreshes every item", refreshed.Count, 10);
            refreshed.Clear();
            s.panel.clipOffset = new Vector2(550F, 0F);
            Transform first = list.managedItems[0];
            // Items 6 to 9 wrapped to the left at the start and come back now.
            table.Equal("the view's centre 550 right of item 0: it moves to 1000 and is named 10",
                        first.name + " " + first.localPosition.x + " " + string.Join(",", refreshed.ToArray()),
                        "10 1000 0:10,6:6,7:7,8:8,9:9");
            table.Bool("an unlimited list may scroll freely", s.keepInsideView, false);

            // Limited to 0..9, nothing wraps past the end and the scroller keeps the content in view.
            UIDragScroller ls;
            UIRecycledList limited = List("limited", UIDragScroller.ScrollAxes.AlongX, 10, out ls);
            limited.maxListIndex = 9;
            limited.Start();
            ls.panel.clipOffset = new Vector2(550F, 0F);
            table.Equal("limited to 0..9: item 0 stays, keepInsideView", limited.managedItems[0].localPosition.x + " " +
                        ls.keepInsideView, "0 True");

            UIDragScroller vs;
            UIRecycledList column = List("column", UIDragScroller.ScrollAxes.AlongY, 10, out vs);
            int index = 99;
            column.itemRefresh = (go, slot, i) => index = i;
            column.Start();
            column.RefreshItem(column.managedItems[3], 3);
            table.Equal("a vertical item at y = -300 has index -3", column.managedItems[3].localPosition.y + " " + index,
                        "-300 -3");

            UIDragScroller ans;
            UIRecycledList any = List("any", UIDragScroller.ScrollAxes.AnyDirection, 4, out ans);
            ans.keepInsideView = true;
            any.Start();
            table.Equal("AnyDirection: no items managed and keepInsideView off", any.managedItems.Count + " " +
                        ans.keepInsideView, "0 False");

            // A spacing of 0 or less wraps nothing and computes no index.
            UIDragScroller zs;
            UIRecycledList zero = List("zero", UIDragScroller.ScrollAxes.AlongX, 3, out zs);
            zero.Start();
            int calls = 0;
            zero.itemRefresh = (go, slot, i) => calls++;
            zero.itemSpacing = 0;
            string placed = Names(zero);
            zs.panel.clipOffset = new Vector2(700F, 0F);
            zero.Wrap();
            zero.RefreshItem(zero.managedItems[1], 1);
            table.Equal("spacing 0: names, positions and refreshes unchanged", Names(zero) + " " + calls, placed + " 0");
            UIScene.Clear();
        }
    }
}
