using System;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // A component with members of several kinds for member references and links.
    public class MemberProbe : MonoBehaviour
    {
        public int count;
        public float amount;
        public string text;
        public Vector3 place;
        public static int sharedCount;
        public int updates;
        private int hidden = 0;

        public int Hidden
        {
            get { return hidden; }
        }

        public string Label
        {
            get { return text; }
            set { text = value; }
        }

        public void Update()
        {
            updates++;
        }

        public void Reset()
        {
            count = -1;
        }
    }

    // Springs, value drivers, member references and links; also the dispatcher of the motion groups.
    public static class MotionChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "TweenFactor": TweenChecks.Factor(table); break;
                case "TweenEasing": TweenChecks.Easing(table); break;
                case "TweenCallbacks": TweenChecks.Callbacks(table); break;
                case "TweenValues": TweenComponentChecks.Values(table); break;
                case "TweenStarts": TweenComponentChecks.ImmediateStarts(table); break;
                case "Springs": Springs(table); break;
                case "Drivers": Drivers(table); break;
                case "MemberRefs": MemberRefs(table); break;
                case "ValueLinks": ValueLinks(table); break;
                case "InvokeByName": InvokeByName(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }

        private static void Springs(CheckTable table)
        {
            table.Near("strength 10 over 16 ms covers 1 - 0.99^16", UIGeometryMath.SpringFactor(10F, 0.016F),
                       1F - Mathf.Pow(0.99F, 16F), 0.00001F);
            table.Same("a 1.5 s frame moves like a 1 s frame", UIGeometryMath.SpringFactor(10F, 1.5F),
                       UIGeometryMath.SpringFactor(10F, 1F));
            table.Same("a frame of 0 does not move", UIGeometryMath.SpringFactor(10F, 0F), 0F);
            table.Same("the vector step goes that share of the way",
                       UIGeometryMath.SpringStep(Vector3.zero, new Vector3(100F, 0F, 0F), 10F, 0.016F).x,
                       Vector3.Lerp(Vector3.zero, new Vector3(100F, 0F, 0F), UIGeometryMath.SpringFactor(10F, 0.016F)).x);

            // A panel spring already at its target arrives in its first step, once.
            UIPanel panel = UIScene.Panel("spring", 0);
            panel.clipping = UIClipKind.ConstrainOnly;
            panel.clipRect = new Vector4(0F, 0F, 100F, 100F);
            int finished = 0;
            UIPanelSpring spring = UIPanelSpring.Begin(panel.gameObject, panel.transform.localPosition, 10F);
            spring.onFinished = delegate { finished++; };
            spring.Advance();
            table.Equal("already at the target: finished, enabled", finished + " " + spring.enabled, "1 False");

            // Moving it shifts the clip offset the other way.
            Vector3 start = panel.transform.localPosition;
            Vector2 clipStart = panel.clipOffset;
            spring = UIPanelSpring.Begin(panel.gameObject, start + new Vector3(0F, 50F, 0F), 10F);
            spring.Advance();
            Vector3 moved = panel.transform.localPosition - start;
            table.Bool("the panel moved towards the target", moved.y > 0F && moved.y < 50F, true);
            table.Near("the clip offset moved back by as much", panel.clipOffset.y - clipStart.y, -moved.y, 0.0001F);

            // A mover's arrival threshold comes from the distance at its first step and is kept on re-targeting.
            GameObject go = UIScene.Object("mover", null);
            UISpringMover mover = UISpringMover.Begin(go, new Vector3(100F, 0F, 0F), 10F);
            table.Equal("a new mover: enabled, threshold", mover.enabled + " " + mover.arrivalThreshold, "True 0");
            mover.useUnscaledTime = true;
            mover.Update();
            table.Near("the first step sets the local threshold", mover.arrivalThreshold, 100F * 100F * 0.00001F, 0.00001F);
            UISpringMover.Begin(go, new Vector3(1000F, 0F, 0F), 10F);
            table.Near("Begin while running keeps it", mover.arrivalThreshold, 0.1F, 0.00001F);
            mover.enabled = false;
            UISpringMover.Begin(go, new Vector3(0F, 0F, 0F), 10F);
            table.Same("Begin on a stopped mover clears it", mover.arrivalThreshold, 0F);
            int arrivals = 0;
            mover.onFinished = delegate { arrivals += UISpringMover.current == mover ? 1 : 100; };
            go.transform.localPosition = new Vector3(0.001F, 0F, 0F);
            mover.arrivalThreshold = 1F;
            mover.Update();
            table.Equal("arrival: exact target, notified as current, disabled",
                        go.transform.localPosition.x + " " + arrivals + " " + mover.enabled, "0 1 False");

            // The panel keeps content inside its clip with a spring, or at once.
            GameObject content = UIScene.Object("content", panel.gameObject);
            Bounds b = new Bounds(new Vector3(80F, 0F, 0F), new Vector3(20F, 20F, 0F));
            table.Bool("spring constrain reports a shift", panel.KeepInsideClip(content.transform, ref b, false), true);
            UISpringMover m = content.GetComponent<UISpringMover>();
            table.Equal("it starts a mover: strength, unscaled, world, target x",
                        m.strength + " " + m.useUnscaledTime + " " + m.worldSpace + " " + m.targetPosition.x,
                        "13 True False -40");
            table.Same("and does not move the content yet", content.transform.localPosition.x, 0F);
            b = new Bounds(new Vector3(80F, 0F, 0F), new Vector3(20F, 20F, 0F));
            panel.KeepInsideClip(content.transform, ref b, true);
            table.Equal("immediate: moved, bounds moved, mover off",
                        content.transform.localPosition.x + " " + b.center.x + " " + m.enabled, "-40 40 False");
            QuadWidget inside = UIScene.Quad(panel, "inside", 0, UIScene.Look("inside"));
            inside.SetSize(20, 20);
            table.Bool("the bounds form: content already inside stays", panel.KeepInsideClip(inside.transform, true), false);
            inside.transform.localPosition = new Vector3(0F, 60F, 0F);
            table.Bool("the bounds form: content above the clip is measured and moved",
                       panel.KeepInsideClip(inside.transform, true), true);
            table.Near("down to the clip's top edge", inside.transform.localPosition.y + 10F,
                       panel.clipOffset.y + panel.clipRect.y + panel.clipRect.w * 0.5F, 0.001F);
            UIScene.Clear();
        }

        private static void Drivers(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("drivers", 0);
            QuadWidget w = UIScene.Quad(panel, "sized", 0, UIScene.Look("sized"));
            UISizeDriver size = w.gameObject.AddComponentOfType<UISizeDriver>();
            size.Awake();
            float[] widths = { 100.5F, 101.5F, 0.4F, 37F };
            int[] expected = { 100, 102, 2, 37 };
            for (int i = 0; i < widths.Length; i++)
            {
                size.widthValue = widths[i];
                size.heightValue = 20F;
                size.LateUpdate();
                table.Int("width value " + widths[i], w.width, expected[i]);
            }

            // A driver on a panel that is also a widget's object sets both.
            GameObject both = UIScene.Object("both", panel.gameObject);
            QuadWidget bw = both.AddComponentOfType<QuadWidget>();
            bw.look = UIScene.Look("both");
            UIPanel inner = both.AddComponentOfType<UIPanel>();
            UIOpacityDriver opacity = both.AddComponentOfType<UIOpacityDriver>();
            opacity.Awake();
            opacity.opacityValue = 0.25F;
            opacity.LateUpdate();
            table.Equal("opacity driver: widget, panel", bw.opacity + " " + inner.opacity, "0.25 0.25");

            UIColorDriver colour = w.gameObject.AddComponentOfType<UIColorDriver>();
            colour.Awake();
            colour.colorValue = new Color(1F, 0F, 0F, 1F);
            colour.LateUpdate();
            table.Same("colour driver", w.color, new Color(1F, 0F, 0F, 1F));

            GameObject plain = UIScene.Object("plain", null);
            plain.AddComponentOfType<UISizeDriver>().LateUpdate();
            plain.AddComponentOfType<UIOpacityDriver>().LateUpdate();
            UITaggedMarker marker = plain.AddComponentOfType<UITaggedMarker>();
            marker.Awake();
            table.Equal("drivers without a widget do nothing; the marker sets its tag", plain.tag, UIKitConstants.MarkerTag);
            UIScene.Clear();
        }

        private static string Write(UIMemberRef r, object value)
        {
            return r.TrySet(value) ? "stored" : "refused";
        }

        private static void MemberRefs(CheckTable table)
        {
            GameObject go = UIScene.Object("members", null);
            MemberProbe probe = go.AddComponentOfType<MemberProbe>();
            UIMemberRef count = new UIMemberRef(probe, "count");
            UIMemberRef text = new UIMemberRef(probe, "text");
            UIMemberRef amount = new UIMemberRef(probe, "amount");

            table.Equal("the text 42 to an int", Write(count, "42") + " " + probe.count, "stored 42");
            table.Equal("the text 4x2 to an int", Write(count, "4x2") + " " + probe.count, "refused 42");
            table.Equal("2.5 to an int rounds to even", Write(count, 2.5F) + " " + probe.count, "stored 2");
            table.Equal("3.5 to an int rounds to even", Write(count, 3.5F) + " " + probe.count, "stored 4");
            table.Equal("the int 7 to a string", Write(text, 7) + " " + probe.text, "stored 7");
            table.Equal("the text 1.5 to a float", Write(amount, "1.5") + " " + probe.amount, "stored 1.5");
            table.Equal("none to a string member", Write(text, null) + " " + (probe.text == null), "stored True");
            table.Equal("a vector to an int", Write(count, Vector3.one), "refused");
            table.Equal("read back", count.Get() + " " + count.memberType, "4 System.Int32");
            table.Equal("none goes straight to the field", Write(count, null) + " " + probe.count, "stored 0");
            probe.count = 4;

            // Scene data reaches public instance members only.
            MemberProbe.sharedCount = 5;
            table.Equal("a static field is not reached", Write(new UIMemberRef(probe, "sharedCount"), 9) + " " + MemberProbe.sharedCount,
                        "refused 5");
            table.Equal("a private field is not reached", Write(new UIMemberRef(probe, "hidden"), 9) + " " + probe.Hidden,
                        "refused 0");
            table.Bool("nor read", new UIMemberRef(probe, "hidden").Get() == null, true);
            table.Equal("a read-only property refuses", Write(new UIMemberRef(probe, "Hidden"), 9), "refused");
            table.Equal("a property is written", Write(new UIMemberRef(probe, "Label"), 3) + " " + probe.text, "stored 3");
            table.Equal("a missing member", Write(new UIMemberRef(probe, "nothing"), 1) + " " + new UIMemberRef(probe, "nothing").memberType,
                        "refused System.Void");

            // The target can change after a read.
            MemberProbe other = UIScene.Object("other", null).AddComponentOfType<MemberProbe>();
            other.count = 11;
            table.Equal("before", count.Get(), 4);
            count.component = other;
            table.Equal("a new component is looked up again", count.Get(), 11);

            table.Equal("Describe", UIMemberRef.Describe(probe, "count"), "MemberProbe.count");
            table.Equal("Describe without a name", UIMemberRef.Describe(probe, ""), "MemberProbe" + UIKitConstants.MemberUnnamedSuffix);
            table.Bool("Describe without a component", UIMemberRef.Describe(null, "count") == null, true);
            table.Bool("an empty reference equals none", new UIMemberRef().Equals(null), true);
            table.Bool("equal references", new UIMemberRef(probe, "count").Equals(new UIMemberRef(probe, "count")), true);
            table.Bool("different names differ", new UIMemberRef(probe, "count").Equals(new UIMemberRef(probe, "text")), false);
            table.Bool("static conversion check: float to string", UIMemberRef.CanConvert(typeof(float), typeof(string)), true);
            table.Bool("static conversion check: string to int needs a value", UIMemberRef.CanConvert(typeof(string), typeof(int)), false);
            UIScene.Clear();
        }

        private static void ValueLinks(CheckTable table)
        {
            GameObject go = UIScene.Object("links", null);
            MemberProbe a = go.AddComponentOfType<MemberProbe>();
            MemberProbe b = go.AddComponentOfType<MemberProbe>();
            UIValueLink link = go.AddComponentOfType<UIValueLink>();
            link.sourceRef = new UIMemberRef(a, "count");
            link.targetRef = new UIMemberRef(b, "text");

            a.count = 3;
            link.Sync();
            table.Equal("one way: the int becomes the label's text", b.text, "3");
            link.syncDirection = 1;
            b.text = "8";
            link.Sync();
            table.Int("backward: the text becomes the int", a.count, 8);

            link.syncDirection = 2;
            link.Sync();
            table.Equal("both ways across value types: nothing", a.count + " " + b.text, "8 8");

            link.targetRef = new UIMemberRef(b, "count");
            a.count = 1;
            link.Sync();
            table.Int("both ways: the first step copies the source", b.count, 1);
            b.count = 2;
            link.Sync();
            table.Int("a change on the target goes back", a.count, 2);
            a.count = 5;
            b.count = 6;
            link.Sync();
            table.Equal("both changed: the source wins", a.count + " " + b.count, "5 5");

            // Timing 0 copies once at start and stops.
            link.syncDirection = 0;
            link.syncTiming = 0;
            a.count = 9;
            link.Start();
            a.count = 10;
            link.Update();
            link.LateUpdate();
            link.FixedUpdate();
            table.Equal("timing 0: one copy, then disabled", b.count + " " + link.enabled, "9 False");
            link.enabled = true;
            Action[] messages = { link.Update, link.LateUpdate, link.FixedUpdate };
            for (int timing = 1; timing <= 3; timing++)
            {
                link.syncTiming = timing;
                a.count = 20 + timing;
                int before = b.count;
                for (int m = 0; m < messages.Length; m++)
                {
                    if (m != timing - 1)
                        messages[m]();
                }
                table.Int("timing " + timing + ": the other messages copy nothing", b.count, before);
                messages[timing - 1]();
                table.Int("timing " + timing + ": its own message copies", b.count, 20 + timing);
            }
            link.targetRef = new UIMemberRef(null, "count");
            a.count = 99;
            link.Sync();
            table.Int("an invalid side: nothing", b.count, 23);
            UIScene.Clear();
        }

        private static void InvokeByName(CheckTable table)
        {
            GameObject root = UIScene.Object("invoke", null);
            GameObject child = UIScene.Object("child", root);
            MemberProbe top = root.AddComponentOfType<MemberProbe>();
            MemberProbe below = child.AddComponentOfType<MemberProbe>();
            UIKitTools.InvokeByNameInTree<MemberProbe>(root, "Update");
            table.Equal("a frame message runs by name over the tree", top.updates + " " + below.updates, "1 1");
            UIKitTools.InvokeByName<MemberProbe>(root, "Reset");
            UIKitTools.InvokeByNameInTree<MemberProbe>(root, "set_count");
            table.Equal("other names are refused", top.count + " " + below.count, "0 0");
            table.Equal("hierarchy path", UIKitTools.HierarchyPath(child), "invoke/child");
            table.Equal("hierarchy path of nothing", UIKitTools.HierarchyPath(null), "");
            UIScene.Clear();
        }
    }
}
