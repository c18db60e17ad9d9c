using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    // Controls driven by handler calls, each group on objects of its own with a fresh event center.
    public static class ControlChecks
    {
        public static void Run(CheckTable table, Action<CheckTable, List<GameObject>, UIEventCenter> group)
        {
            UIEventCenter.ActiveInstance = null;
            ProbeLog.Lines.Clear();
            GraphicsChecks.Run(table, (t, made) =>
            {
                GameObject centerObject = new GameObject("center");
                made.Add(centerObject);
                group(t, made, centerObject.AddComponentOfType<UIEventCenter>());
            });
            UIEventCenter.ActiveInstance = null;
            ProbeLog.Lines.Clear();
        }

        private static string N(float value)
        {
            return value.ToString("0.###", CultureInfo.InvariantCulture);
        }

        private static object Call(object target, string method, params object[] arguments)
        {
            MethodInfo info = target.GetType().GetMethod(method, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public);
            return info.Invoke(target, arguments);
        }

        private static PointerEventData Pointer(UIEventCenter center, PointerButton button, float x, float y)
        {
            PointerEventData data = new PointerEventData(center);
            data.pointerButton = button;
            data.screenPosition = new Vector2(x, y);
            return data;
        }

        private static MoveEventData Move(UIEventCenter center, NavigationDirection direction)
        {
            MoveEventData data = new MoveEventData(center);
            data.direction = direction;
            return data;
        }

        // A rect transform with its lower-left corner at (x, y) of its parent's rect (pivot and anchors at the lower left).
        private static RectTransform Box(List<GameObject> made, string name, Transform parent, float x, float y, float w, float h)
        {
            GameObject go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            made.Add(go);
            RectTransform rt = go.GetComponent<RectTransform>();
            if (parent != null)
                rt.SetParent(parent, false);
            rt.anchorMin = Vector2.zero;
            rt.anchorMax = Vector2.zero;
            rt.pivot = Vector2.zero;
            rt.sizeDelta = new Vector2(w, h);
            rt.anchoredPosition = new Vector2(x, y);
            return rt;
        }

        private static string Selected(UIEventCenter center)
        {
            return center.selection == null ? "none" : center.selection.name;
        }

        // A button showing its state by tint without fades: the look is the name of the state colour
        // its renderer shows.
        private sealed class TintLook
        {
            public Graphic graphic;
            public ColorBlock colours;

            public string Look
            {
                get
                {
                    Color c = graphic.ownCanvasRenderer.GetColor();
                    if (c == colours.idleColor)
                        return "idle";
                    if (c == colours.hoverColor)
                        return "hover";
                    if (c == colours.heldColor)
                        return "held";
                    if (c == colours.inactiveColor)
                        return "inactive";
                    return c.ToString();
                }
            }
        }

        private static TintLook AddTintedButton(List<GameObject> made, out ClickButton button)
        {
            RectTransform box = Box(made, "button", null, 0F, 0F, 100F, 40F);
            TintLook look = new TintLook();
            look.graphic = box.gameObject.AddComponentOfType<PlainGraphic>();
            button = box.gameObject.AddComponentOfType<ClickButton>();
            look.colours = ColorBlock.Defaults;
            look.colours.fadeSeconds = 0F;
            button.stateColors = look.colours;
            return look;
        }

        public static void States(CheckTable table, List<GameObject> made, UIEventCenter center)
        {
            ClickButton button;
            TintLook look = AddTintedButton(made, out button);
            table.Bool("it takes the graphic on its object", button.stateGraphic == look.graphic, true);
            table.Equal("enabled: idle", button.CurrentState + " " + look.Look, "Idle idle");

            // Each step acts on the button, then its stored state, its look and the selection are read.
            Action[] steps = {
                () => button.HandlePointerEnter(Pointer(center, PointerButton.Primary, 0F, 0F)),
                () => button.HandlePointerDown(Pointer(center, PointerButton.Secondary, 0F, 0F)),
                () => button.HandlePointerDown(Pointer(center, PointerButton.Primary, 0F, 0F)),
                () => button.acceptsInput = false,
                () => button.acceptsInput = true,
                () => button.HandlePointerUp(Pointer(center, PointerButton.Primary, 0F, 0F)),
                () => button.HandlePointerExit(Pointer(center, PointerButton.Primary, 0F, 0F)),
                () => center.SetSelection(null),
            };
            string[] expected = {
                "Hovered hover none", "Hovered hover none", "Held held button",
                "Held inactive button", "Held held button", "Hovered hover button",
                "Hovered hover button", "Idle idle none",
            };
            string[] labels = {
                "pointer enters", "a secondary press changes nothing", "a primary press holds and selects",
                "made non-interactable while held: Held under the inactive look", "interactable again: held look",
                "released over it (still selected)", "left while selected: the focus keeps the hover",
                "deselected: idle",
            };
            for (int i = 0; i < steps.Length; i++)
            {
                steps[i]();
                table.Equal(labels[i], button.CurrentState + " " + look.Look + " " + Selected(center), expected[i]);
            }

            NavigationSetting off = NavigationSetting.Default;
            off.kind = NavigationKind.Off;
            button.neighbourLinks = off;
            button.HandlePointerEnter(Pointer(center, PointerButton.Primary, 0F, 0F));
            button.HandlePointerDown(Pointer(center, PointerButton.Primary, 0F, 0F));
            table.Equal("navigation Off: the press shows Held but does not select",
                        button.CurrentState + " " + look.Look + " " + Selected(center), "Held held none");
            button.HandlePointerUp(Pointer(center, PointerButton.Primary, 0F, 0F));

            // The state colour times tintScale, alpha included.
            ColorBlock scaled = look.colours;
            scaled.tintScale = 0.5F;
            button.stateColors = scaled;
            button.HandlePointerDown(Pointer(center, PointerButton.Primary, 0F, 0F));
            table.Same("tint: held colour times tintScale", look.graphic.ownCanvasRenderer.GetColor(), look.colours.heldColor * 0.5F);
            button.stateColors = look.colours;

            // No enabled center: pressing and taking the focus do nothing to the selection, and do not throw.
            button.HandlePointerUp(Pointer(center, PointerButton.Primary, 0F, 0F));
            button.neighbourLinks = NavigationSetting.Default;
            center.enabled = false;
            button.HandlePointerDown(Pointer(center, PointerButton.Primary, 0F, 0F));
            button.TakeFocus();
            table.Equal("no center: held, nothing selected", button.CurrentState + " " + Selected(center), "Held none");
            center.enabled = true;
            button.TakeFocus();
            table.Equal("TakeFocus with a center selects", Selected(center), "button");

            button.enabled = false;
            table.Bool("disabled: out of the control list", FocusableControl.AllControls.Contains(button), false);
            table.Same("and the white look at once", look.graphic.ownCanvasRenderer.GetColor(), Color.white);
            button.enabled = true;
            table.Equal("enabled again: idle", button.CurrentState.ToString(), "Idle");
        }

        // A canvas group (or none) on the control's object, its parent and its grandparent; the walk runs
        // when the engine reports a change. A group that ignores its parents ends the look at its own
        // object only: the walk goes on upwards.
        public static void CanvasGroups(CheckTable table, List<GameObject> made, UIEventCenter center)
        {
            // groups from the control up (- none, o interactable, x not, i interactable and ignoring parents)
            object[][] cases = {
                new object[] {"---", true},
                new object[] {"o-o", true},
                new object[] {"-x-", false},
                new object[] {"x--", false},
                new object[] {"i-x", false},
                new object[] {"io-", true},
            };
            foreach (object[] row in cases)
            {
                string groups = (string)row[0];
                RectTransform top = Box(made, "top", null, 0F, 0F, 100F, 100F);
                RectTransform middle = Box(made, "middle", top, 0F, 0F, 50F, 50F);
                RectTransform child = Box(made, "child", middle, 0F, 0F, 10F, 10F);
                RectTransform[] levels = {child, middle, top};
                for (int i = 0; i < 3; i++)
                {
                    if (groups[i] == '-')
                        continue;
                    CanvasGroup group = levels[i].gameObject.AddComponentOfType<CanvasGroup>();
                    group.interactable = groups[i] != 'x';
                    group.ignoreParentGroups = groups[i] == 'i';
                }
                ClickButton button = child.gameObject.AddComponentOfType<ClickButton>();
                Call(button, "OnCanvasGroupChanged");
                table.Bool("groups " + groups, button.AcceptsInteraction(), (bool)row[1]);
            }
        }

        public static void Navigation(CheckTable table, List<GameObject> made, UIEventCenter center)
        {
            RectTransform root = Box(made, "root", null, 0F, 0F, 400F, 400F);
            // Each control is 20 x 20; the origin control O is at (100, 100).
            Func<string, float, float, ClickButton> add = (label, x, y) =>
                Box(made, label, root, x, y, 20F, 20F).gameObject.AddComponentOfType<ClickButton>();
            ClickButton o = add("O", 100F, 100F);
            ClickButton right = add("R", 200F, 100F);
            add("U", 100F, 200F);
            // Beside O's right edge (x 120), straight up: dot 0 for a search to the right.
            ClickButton beside = add("Beside", 110F, 300F);
            Func<FocusableControl, string> name = c => c == null ? "none" : c.name;

            table.Equal("right", name(o.FindRightNeighbour()), "R");
            table.Equal("up", name(o.FindUpNeighbour()), "U");
            table.Equal("a zero direction finds nothing", name(o.SearchNeighbour(Vector3.zero)), "none");
            right.gameObject.SetActive(false);
            table.Equal("a candidate at dot 0 is never chosen", name(o.FindRightNeighbour()), "none");
            right.gameObject.SetActive(true);
            beside.gameObject.SetActive(false);

            // Two candidates mirrored about O's right axis score the same: the earlier enabled one wins.
            right.gameObject.SetActive(false);
            ClickButton high = add("High", 200F, 150F);
            ClickButton low = add("Low", 200F, 50F);
            table.Equal("equal scores: the earlier enabled", name(o.FindRightNeighbour()), "High");
            high.enabled = false;
            high.enabled = true;
            table.Equal("re-enabled, it comes last", name(o.FindRightNeighbour()), "Low");
            low.acceptsInput = false;
            table.Equal("a non-interactable candidate is skipped", name(o.FindRightNeighbour()), "High");
            NavigationSetting off = NavigationSetting.Default;
            off.kind = NavigationKind.Off;
            high.neighbourLinks = off;
            table.Equal("and one with navigation Off", name(o.FindRightNeighbour()), "none");
            right.gameObject.SetActive(true);

            NavigationSetting sideways = NavigationSetting.Default;
            sideways.kind = NavigationKind.Sideways;
            o.neighbourLinks = sideways;
            table.Equal("Sideways: no search up", name(o.FindUpNeighbour()) + " " + name(o.FindRightNeighbour()), "none R");

            NavigationSetting manual = NavigationSetting.Default;
            manual.kind = NavigationKind.Manual;
            manual.upNeighbour = right;
            o.neighbourLinks = manual;
            table.Equal("Manual: the stored link, a null link does not fall back",
                        name(o.FindUpNeighbour()) + " " + name(o.FindRightNeighbour()), "R none");
            center.SetSelection(o.gameObject);
            o.HandleMove(Move(center, NavigationDirection.TowardRight));
            table.Equal("a move toward a null link keeps the selection", Selected(center), "O");
            right.enabled = false;
            o.HandleMove(Move(center, NavigationDirection.TowardUp));
            table.Equal("a disabled link target is not selected", Selected(center), "O");
            right.enabled = true;
            o.HandleMove(Move(center, NavigationDirection.TowardUp));
            table.Equal("an enabled one is", Selected(center), "R");

            // Turned a quarter counter-clockwise, the control's left is the world's down.
            o.neighbourLinks = NavigationSetting.Default;
            ClickButton down = add("D", 100F, 0F);
            o.transform.localRotation = Quaternion.Euler(0F, 0F, 90F);
            table.Equal("a turned control searches in its own frame", name(o.FindLeftNeighbour()), "D");
            table.Equal("edge point of a 20 x 20 rect toward (1, 0.5)",
                        FocusableControl.EdgePointOf((RectTransform)down.transform, new Vector2(1F, 0.5F)).ToString(),
                        new Vector3(20F, 15F, 0F).ToString());
        }

        public static void Buttons(CheckTable table, List<GameObject> made, UIEventCenter center)
        {
            RectTransform box = Box(made, "button", null, 0F, 0F, 100F, 40F);
            box.gameObject.AddComponentOfType<PlainGraphic>();
            ShowProbeButton button = box.gameObject.AddComponentOfType<ShowProbeButton>();
            bool disableOnClick = false;
            button.clicked.Subscribe(() =>
            {
                ProbeLog.Lines.Add("clicked");
                if (disableOnClick)
                    button.acceptsInput = false;
            });
            ProbeLog.Lines.Clear();
            // Each step, then what it raised and which looks it showed, in order.
            Action[] steps = {
                () => button.HandlePointerClick(Pointer(center, PointerButton.Secondary, 0F, 0F)),
                () => button.HandlePointerClick(Pointer(center, PointerButton.Primary, 0F, 0F)),
                () => button.HandleSubmit(center.sharedEventData),
                () => { disableOnClick = true; button.HandleSubmit(center.sharedEventData); },
                () => button.HandlePointerClick(Pointer(center, PointerButton.Primary, 0F, 0F)),
                () => button.HandleSubmit(center.sharedEventData),
            };
            string[] labels = {
                "a secondary click does nothing", "a primary click fires", "a submit fires, then shows the held look",
                "a listener making it non-interactable: the inactive look, no held look",
                "a click on a non-interactable button raises nothing", "nor does a submit",
            };
            string[] expected = {"", "clicked", "clicked show Held", "clicked show Inactive", "", ""};
            for (int i = 0; i < steps.Length; i++)
            {
                steps[i]();
                table.Equal(labels[i], ProbeLog.Take(), expected[i]);
            }
            table.Equal("the stored state stays Idle", button.CurrentState.ToString(), "Idle");
        }

        private static Toggle AddToggle(List<GameObject> made, string name, ToggleSet set)
        {
            RectTransform box = Box(made, name, null, 0F, 0F, 20F, 20F);
            RectTransform check = Box(made, name + " check", box, 0F, 0F, 20F, 20F);
            check.gameObject.AddComponentOfType<PlainGraphic>();
            Toggle toggle = box.gameObject.AddComponentOfType<Toggle>();
            toggle.checkGraphic = check.GetComponent<Graphic>();
            toggle.transitionMode = Toggle.CheckTransition.Instant;
            toggle.valueChanged.Subscribe(on => ProbeLog.Lines.Add(name + ":" + (on ? "on" : "off")));
            toggle.toggleSet = set;
            return toggle;
        }

        private static string States(params Toggle[] toggles)
        {
            string text = "";
            foreach (Toggle t in toggles)
                text += (t.switchedOn ? "1" : "0") + (t.checkGraphic.ownCanvasRenderer.GetColor().a == 1F ? "+" : "-");
            return text;
        }

        public static void Toggles(CheckTable table, List<GameObject> made, UIEventCenter center)
        {
            GameObject setObject = new GameObject("set");
            made.Add(setObject);
            ToggleSet set = setObject.AddComponentOfType<ToggleSet>();
            Toggle a = AddToggle(made, "a", set);
            Toggle b = AddToggle(made, "b", set);
            Toggle c = AddToggle(made, "c", set);
            PointerEventData primary = Pointer(center, PointerButton.Primary, 0F, 0F);

            // Each step, then the events it raised and value + check alpha of a, b, c.
            Action[] steps = {
                () => a.HandlePointerClick(primary),
                () => a.HandlePointerClick(primary),
                () => b.HandlePointerClick(primary),
                () => c.HandlePointerClick(Pointer(center, PointerButton.Secondary, 0F, 0F)),
                () => c.HandleSubmit(center.sharedEventData),
                () => set.TurnAllOff(),
            };
            string[] labels = {
                "the first one on", "clicking the one that is on leaves it on and raises true",
                "turning one on turns each other off with false", "a secondary click changes nothing",
                "a submit toggles", "TurnAllOff",
            };
            string[] expected = {
                "a:on | 1+0-0-", "a:on | 1+0-0-", "a:off b:on | 0-1+0-", " | 0-1+0-", "b:off c:on | 0-0-1+",
                "c:off | 0-0-0-",
            };
            for (int i = 0; i < steps.Length; i++)
            {
                steps[i]();
                table.Equal(labels[i], ProbeLog.Take() + " | " + States(a, b, c), expected[i]);
            }

            b.switchedOn = true;
            ProbeLog.Lines.Clear();
            b.enabled = false;
            table.Bool("a disabled toggle that is on is not counted", set.HasMemberOn(), false);
            b.enabled = true;
            table.Bool("enabled again it counts", set.HasMemberOn(), true);
            int on = 0;
            foreach (Toggle t in set.MembersOn())
                on += t == b ? 1 : 10;
            table.Int("MembersOn lists just it", on, 1);

            set.permitAllOff = true;
            b.HandlePointerClick(primary);
            table.Equal("permitAllOff: the one on turns off", ProbeLog.Take() + " " + set.HasMemberOn(), "b:off False");

            // Moved to another set, a toggle leaves the first one.
            GameObject otherObject = new GameObject("other set");
            made.Add(otherObject);
            ToggleSet other = otherObject.AddComponentOfType<ToggleSet>();
            a.switchedOn = true;
            a.toggleSet = other;
            table.Bool("the old set no longer counts a moved toggle", set.HasMemberOn(), false);
            c.switchedOn = true;
            table.Equal("and turning a member of it on leaves the moved one alone", ProbeLog.Take() + " | " + States(a, c),
                        "a:on c:on | 1+1+");
            string message = "";
            try
            {
                set.TurnOthersOff(a);
            }
            catch (ArgumentException failure)
            {
                message = failure.Message;
            }
            table.Bool("notifying a set about a toggle it does not hold is an argument error naming both",
                       message.Contains("a ") && message.Contains("set "), true);
        }

        // A horizontal slider on a 200 x 20 track at the origin, with a fill and a 20 wide handle.
        private static ValueSlider MakeSlider(List<GameObject> made, out RectTransform fill, out RectTransform knob)
        {
            RectTransform box = Box(made, "slider", null, 0F, 0F, 200F, 20F);
            RectTransform fillTrack = Box(made, "fill track", box, 0F, 0F, 200F, 20F);
            fill = Box(made, "fill", fillTrack, 0F, 0F, 0F, 0F);
            RectTransform knobTrack = Box(made, "knob track", box, 0F, 0F, 200F, 20F);
            knob = Box(made, "knob", knobTrack, 0F, 0F, 20F, 20F);
            knob.pivot = new Vector2(0.5F, 0.5F);
            knob.anchoredPosition = Vector2.zero;
            ValueSlider slider = box.gameObject.AddComponentOfType<ValueSlider>();
            slider.fillArea = fill;
            slider.knobArea = knob;
            slider.valueChanged.Subscribe(v => ProbeLog.Lines.Add(N(v)));
            return slider;
        }

        private static string Anchors(RectTransform rt)
        {
            return N(rt.anchorMin.x) + "," + N(rt.anchorMin.y) + ".." + N(rt.anchorMax.x) + "," + N(rt.anchorMax.y);
        }

        public static void Sliders(CheckTable table, List<GameObject> made, UIEventCenter center)
        {
            RectTransform fill;
            RectTransform knob;
            ValueSlider slider = MakeSlider(made, out fill, out knob);
            ProbeLog.Lines.Clear();
            slider.level = 0.25F;
            table.Equal("value event, fill and handle anchors", ProbeLog.Take() + " " + Anchors(fill) + " " + Anchors(knob),
                        "0.25 0,0..0.25,1 0.25,0..0.25,1");
            slider.level = 0.25F;
            table.Equal("the same value raises nothing", ProbeLog.Take(), "");
            slider.lowerBound = 0.5F;
            table.Equal("a lower bound above the value clamps it, with the event", ProbeLog.Take() + " " + N(slider.level), "0.5 0.5");
            slider.upperBound = 0.5F;
            table.Same("lower = upper: fraction 0", slider.fraction, 0F);
            table.Equal("and the handle at the start", Anchors(knob), "0,0..0,1");

            slider.upperBound = 10F;
            slider.lowerBound = 0F;
            slider.integerSteps = true;
            float[][] steps = {new[] {2.5F, 2F}, new[] {3.5F, 4F}, new[] {-3F, 0F}, new[] {7.4F, 7F}};
            foreach (float[] row in steps)
            {
                slider.level = row[0];
                table.Same("integer steps: " + N(row[0]), slider.level, row[1]);
            }
            slider.integerSteps = false;
            slider.upperBound = 1F;
            slider.level = 0.5F;
            ProbeLog.Lines.Clear();

            // The handle spans x 90..110 at value 0.5; screen and world agree without a camera.
            slider.HandlePointerDown(Pointer(center, PointerButton.Primary, 105F, 10F));
            table.Equal("a press on the handle does not move the value", ProbeLog.Take() + N(slider.level), "0.5");
            slider.HandleDrag(Pointer(center, PointerButton.Primary, 55F, 10F));
            table.Equal("a drag keeps where the handle was taken", ProbeLog.Take(), "0.25");
            slider.HandlePointerDown(Pointer(center, PointerButton.Primary, 150F, 10F));
            table.Equal("a press beside it jumps", ProbeLog.Take(), "0.75");
            slider.HandlePointerDown(Pointer(center, PointerButton.Secondary, 20F, 10F));
            table.Equal("a secondary press does nothing", ProbeLog.Take(), "");

            center.SetSelection(slider.gameObject);
            slider.HandleMove(Move(center, NavigationDirection.TowardLeft));
            table.Equal("Auto navigation: left lowers the value by a tenth", ProbeLog.Take() + " " + Selected(center), "0.65 slider");
            slider.slideDirection = ValueSlider.SlideDirection.Leftward;
            slider.HandleMove(Move(center, NavigationDirection.TowardLeft));
            table.Equal("Leftward: left raises it", ProbeLog.Take() + " " + Anchors(fill) + " " + Anchors(knob),
                        "0.75 0.25,0..1,1 0.25,0..0.25,1");
            slider.HandleMove(Move(center, NavigationDirection.TowardUp));
            table.Equal("up is not its axis: no change", ProbeLog.Take(), "");

            // A fill graphic that draws part of itself keeps its whole rect.
            slider.slideDirection = ValueSlider.SlideDirection.Rightward;
            SpriteGraphic partial = fill.gameObject.AddComponentOfType<SpriteGraphic>();
            partial.drawMode = SpriteGraphic.DrawMode.Partial;
            slider.fillArea = null;
            slider.fillArea = fill;
            slider.level = 0.4F;
            table.Equal("partial fill: fillFraction shows the value", N(partial.fillFraction) + " " + Anchors(fill), "0.4 0,0..1,1");
        }

        // A horizontal bar on a 200 x 20 track with its handle as the track's child.
        private static ScrollHandleBar MakeBar(List<GameObject> made, string name, ScrollHandleBarDirection orientation)
        {
            RectTransform box = Box(made, name, null, 0F, 0F, 200F, 20F);
            RectTransform track = Box(made, name + " track", box, 0F, 0F, 200F, 20F);
            RectTransform thumb = Box(made, name + " thumb", track, 0F, 0F, 0F, 0F);
            thumb.pivot = new Vector2(0.5F, 0.5F);
            ScrollHandleBar bar = box.gameObject.AddComponentOfType<ScrollHandleBar>();
            bar.orientation = orientation;
            bar.thumb = thumb;
            bar.onMoved.Subscribe(v => ProbeLog.Lines.Add(name + " " + N(v)));
            return bar;
        }

        public static void HandleBars(CheckTable table, List<GameObject> made, UIEventCenter center)
        {
            ScrollHandleBar bar = MakeBar(made, "bar", ScrollHandleBarDirection.StartLeft);
            bar.position = 0.5F;
            ProbeLog.Lines.Clear();
            table.Equal("handle anchors at 0.5, size 0.2", Anchors(bar.thumb), "0.4,0..0.6,1");

            bar.stepCount = 5;
            float[][] reads = {new[] {0.3F, 0.25F}, new[] {0.375F, 0.5F}, new[] {0.9F, 1F}};
            foreach (float[] row in reads)
            {
                bar.position = row[0];
                table.Same("5 steps: " + N(row[0]) + " reads", bar.position, row[1]);
            }
            table.Same("nudge with 5 steps", bar.nudge, 0.25F);
            bar.stepCount = 0;
            bar.position = 0.3F;
            bar.stepCount = 5;
            ProbeLog.Lines.Clear();
            bar.position = 0.26F;
            table.Equal("raw 0.3 set to 0.26 raises the stepped value", ProbeLog.Take(), "bar 0.25");
            bar.stepCount = 0;
            bar.position = 0.3F;
            ProbeLog.Lines.Clear();
            bar.position = 0.3F;
            table.Equal("steps off: the stored raw value raises nothing", ProbeLog.Take(), "");

            ScrollHandleBar back = MakeBar(made, "back", ScrollHandleBarDirection.StartRight);
            back.position = 0F;
            ProbeLog.Lines.Clear();
            table.Equal("right to left at 0: the handle at the right end", Anchors(back.thumb), "0.8,0..1,1");
            center.SetSelection(back.gameObject);
            back.HandleMove(Move(center, NavigationDirection.TowardLeft));
            table.Equal("left raises it by the nudge and keeps the selection", ProbeLog.Take() + " " + Selected(center), "back 0.1 back");
            NavigationSetting manual = NavigationSetting.Default;
            manual.kind = NavigationKind.Manual;
            manual.rightNeighbour = bar;
            back.neighbourLinks = manual;
            back.HandleMove(Move(center, NavigationDirection.TowardRight));
            table.Equal("Manual with a right link: right selects it", ProbeLog.Take() + Selected(center), "bar");

            // Dragging: the handle is taken at its centre; a full-size handle cannot move.
            bar.position = 0F;
            ProbeLog.Lines.Clear();
            PointerEventData drag = Pointer(center, PointerButton.Primary, 20F, 10F);
            bar.HandleBeginDrag(drag);
            drag.screenPosition = new Vector2(100F, 10F);
            bar.HandleDrag(drag);
            table.Equal("dragged by 80 of 160", ProbeLog.Take(), "bar 0.5");
            bar.thumbFraction = 1F;
            drag.screenPosition = new Vector2(190F, 10F);
            bar.HandleDrag(drag);
            table.Equal("a handle filling the bar does not drag", ProbeLog.Take(), "");

            // Held to the right of a 0.2 handle at 0.2: one page per frame until it reaches the pointer.
            bar.thumbFraction = 0.2F;
            bar.position = 0.2F;
            ProbeLog.Lines.Clear();
            PointerEventData press = Pointer(center, PointerButton.Primary, 190F, 10F);
            bar.HandlePointerDown(press);
            IEnumerator frames = (IEnumerator)Call(bar, "PageWhileHeld", press);
            for (int i = 0; i < 4; i++)
                frames.MoveNext();
            table.Equal("paging while held", ProbeLog.Take(), "bar 0.4 bar 0.6 bar 0.8 bar 1");
            bar.HandlePointerUp(press);
            table.Bool("released: the routine ends", frames.MoveNext(), false);
        }

        // A 100 x 100 view at the origin holding content 100 wide and 300 high, its top at the view's top.
        private static ScrollPane MakePane(List<GameObject> made, ScrollPaneMovement mode)
        {
            RectTransform view = Box(made, "view", null, 0F, 0F, 100F, 100F);
            RectTransform content = Box(made, "content", view, 0F, 0F, 100F, 300F);
            content.anchorMin = new Vector2(0F, 1F);
            content.anchorMax = new Vector2(0F, 1F);
            content.pivot = new Vector2(0F, 1F);
            content.anchoredPosition = Vector2.zero;
            ScrollPane pane = view.gameObject.AddComponentOfType<ScrollPane>();
            pane.movedContent = content;
            pane.boundsMode = mode;
            pane.onPositionChanged.Subscribe(p => ProbeLog.Lines.Add("moved " + N(p.y)));
            return pane;
        }

        private static void Frame(ScrollPane pane, float dt)
        {
            Call(pane, "Advance", dt);
        }

        public static void Panes(CheckTable table, List<GameObject> made, UIEventCenter center)
        {
            ScrollPane pane = MakePane(made, ScrollPaneMovement.Springy);
            Frame(pane, 0.02F);
            ProbeLog.Lines.Clear();
            table.Same("at the top: relative position 1", pane.relativeY, 1F);
            Frame(pane, 0.02F);
            table.Equal("a frame without a change raises nothing", ProbeLog.Take(), "");

            // Dragged down by 50 past the top edge: the content lags behind the pointer.
            PointerEventData drag = Pointer(center, PointerButton.Primary, 50F, 50F);
            pane.HandleBeginDrag(drag);
            drag.screenPosition = new Vector2(50F, 0F);
            pane.HandleDrag(drag);
            table.Near("Springy over-stretch of 50 in a view of 100 stands about 21.6 beyond",
                       -pane.movedContent.anchoredPosition.y, 21.57F, 0.01F);
            Frame(pane, 0F);
            table.Bool("a frame of no time while dragging keeps the motion finite", float.IsNaN(pane.motion.y) ||
                       float.IsInfinity(pane.motion.y), false);
            pane.HandleEndDrag(drag);
            for (int i = 0; i < 50; i++)
                Frame(pane, 0.02F);
            table.Near("released, it springs back to the edge", pane.movedContent.anchoredPosition.y, 0F, 0.01F);
            pane.HandleDrag(Pointer(center, PointerButton.Secondary, 50F, -50F));
            table.Near("a secondary drag does not move it", pane.movedContent.anchoredPosition.y, 0F, 0.01F);

            // Inertia in a free pane: 0.135 of the speed is kept per second; below 1 unit/s it stops.
            pane.boundsMode = ScrollPaneMovement.Free;
            pane.motion = new Vector2(0F, 1000F);
            string speeds = "";
            for (int i = 0; i < 4; i++)
            {
                Frame(pane, 1F);
                speeds += N(pane.motion.y) + " ";
            }
            table.Equal("speed after each second", speeds, "135 18.225 2.46 0 ");
            table.Near("the distance covered", pane.movedContent.anchoredPosition.y, 155.685F, 0.02F);
            pane.HandleInitializePotentialDrag(Pointer(center, PointerButton.Secondary, 0F, 0F));
            table.Same("a potential drag with any button stops the inertia", pane.motion.y, 0F);

            // Fenced: a wheel turned far past the end stops exactly at the edge (content bottom on view bottom).
            pane.boundsMode = ScrollPaneMovement.Fenced;
            pane.movedContent.anchoredPosition = Vector2.zero;
            PointerEventData wheel = Pointer(center, PointerButton.Primary, 50F, 50F);
            wheel.wheelDelta = new Vector2(0F, -1000F);
            pane.HandleScroll(wheel);
            table.Same("Fenced wheel past the end", pane.movedContent.anchoredPosition.y, 200F);
            pane.scrollsHorizontally = false;
            wheel.wheelDelta = new Vector2(-30F, 0F);
            pane.HandleScroll(wheel);
            table.Same("vertical only: a sideways wheel scrolls vertically", pane.movedContent.anchoredPosition.y, 170F);
            table.Near("and the relative position follows", pane.relativeY, 0.15F, 1E-5F);

            // The relative position moves the content's local position (its top 100 above the view's origin
            // plus the 100 hidden below).
            pane.relativeY = 0.5F;
            table.Same("relativeY 0.5 moves the content halfway", pane.movedContent.localPosition.y, 200F);
            table.Near("and reads back", pane.relativeY, 0.5F, 1E-6F);

            // A vertical bar follows the pane and drives it.
            RectTransform barBox = Box(made, "vbar", null, 0F, 0F, 20F, 100F);
            RectTransform barTrack = Box(made, "vbar track", barBox, 0F, 0F, 20F, 100F);
            RectTransform thumb = Box(made, "vbar thumb", barTrack, 0F, 0F, 0F, 0F);
            ScrollHandleBar bar = barBox.gameObject.AddComponentOfType<ScrollHandleBar>();
            bar.orientation = ScrollHandleBarDirection.StartBottom;
            bar.thumb = thumb;
            pane.verticalBar = bar;
            ProbeLog.Lines.Clear();
            pane.movedContent.anchoredPosition = new Vector2(0F, 50F);
            Frame(pane, 0.02F);
            table.Equal("a moved content: one event with its relative position", ProbeLog.Take(), "moved 0.75");
            table.Equal("the bar shows a third of it at 0.75", N(bar.thumbFraction) + " " + N(bar.position), "0.333 0.75");
            bar.position = 0F;
            table.Same("the bar at 0 moves the content to the bottom", pane.movedContent.localPosition.y, 300F);
            pane.verticalBar = null;
            bar.position = 1F;
            table.Same("a detached bar moves nothing", pane.movedContent.localPosition.y, 300F);
            // Past the end, the bar it updates reads 0; that must not snap the content back to the edge.
            pane.verticalBar = bar;
            pane.boundsMode = ScrollPaneMovement.Springy;
            pane.movedContent.anchoredPosition = new Vector2(0F, 260F);
            Frame(pane, 0.02F);
            table.Bool("a springy over-stretch with a bar keeps springing", pane.relativeY < 0F && bar.thumbFraction < 0.3F, true);
            pane.verticalBar = null;

            // Content smaller than the view: the edge comparison, and the pivot keeps it in place.
            pane.movedContent.sizeDelta = new Vector2(100F, 50F);
            pane.movedContent.anchoredPosition = Vector2.zero;
            table.Same("small content at the top reads 0", pane.relativeY, 0F);
            pane.relativeY = 1F;
            table.Same("and stays where the pivot puts it", pane.movedContent.localPosition.y, 100F);
        }
    }

    // Logs each look a button is asked to show.
    public class ShowProbeButton : ClickButton
    {
        protected override void ShowState(VisualState state, bool instant)
        {
            ProbeLog.Lines.Add("show " + state);
            base.ShowState(state, instant);
        }
    }
}
