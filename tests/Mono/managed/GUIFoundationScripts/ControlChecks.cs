using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using VeltoEngine;
using Table = ScriptChecks.CheckTable;

namespace GUIFoundationScripts
{
    // The script-side controls (hold button, images, button strips, choice grids, sliders, scroll
    // bars and their laid-out forms) driven through sequences of events. The test binary provides
    // the internal calls: each event restarts the owner's control ids and the clip stack as a
    // GUI call does, and the flag-form style draws are recorded.
    public static class ControlChecks
    {
        const BindingFlags kAll = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void BeginTestEvent();

        // "<style> <x>,<y>,<w>,<h> <hover><active><on><focus>" per draw since the last call, ';'-separated.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string TakeStyleDraws();

        // A 4 x 2 texture made by the test binary (no graphics device here to create one from script).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Texture TestTexture();

        public static string[] Run(string group)
        {
            Table t = new Table(group);
            GUIUtility.hotControlId = 0;
            try
            {
                switch (group)
                {
                case "HoldButton": HoldButton(t); break;
                case "ChoiceGrid": ChoiceGrid(t); break;
                case "ButtonStrip": ButtonStrip(t); break;
                case "Sliders": Sliders(t); break;
                case "ScrollBars": ScrollBars(t); break;
                case "Images": Images(t); break;
                case "LayoutControls": LayoutControls(t); break;
                default: t.Equal("group", group, "a known group"); break;
                }
            }
            finally
            {
                GUIUtility.hotControlId = 0;
                SetClock(false);
                Event.current = new Event();
            }
            return t.Rows;
        }

        static Event Begin(EventType type, float x, float y)
        {
            Event e = new Event();
            e.type = type;
            e.mousePosition = new Vector2(x, y);
            Event.current = e;
            BeginTestEvent();
            return e;
        }

        static object Call(Type type, string name, params object[] arguments)
        {
            foreach (MethodInfo method in type.GetMethods(kAll))
                if (method.Name == name && method.GetParameters().Length == arguments.Length)
                    return method.Invoke(null, arguments);
            throw new MissingMethodException(type.Name, name);
        }

        static object Static(Type type, string name)
        {
            return type.GetProperty(name, kAll).GetValue(null, null);
        }

        static void SetStatic(Type type, string name, object value)
        {
            type.GetProperty(name, kAll).SetValue(null, value, null);
        }

        static object Get(object target, string name)
        {
            for (Type type = target.GetType(); type != null; type = type.BaseType)
            {
                FieldInfo field = type.GetField(name, kAll);
                if (field != null)
                    return field.GetValue(target);
            }
            throw new MissingFieldException(target.GetType().Name, name);
        }

        static string R(Rect r)
        {
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }

        static string Ptr(GUIStyle style)
        {
            return ((IntPtr)typeof(GUIStyle).GetField("m_Ptr", kAll).GetValue(style)).ToString("x");
        }

        static GUIStyle Style(int margin)
        {
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(margin, margin, margin, margin);
            return style;
        }

        static GUIContent[] Contents(int count)
        {
            GUIContent[] contents = new GUIContent[count];
            for (int i = 0; i < count; ++i)
                contents[i] = new GUIContent(string.Empty, "tip " + i);
            return contents;
        }

        // Press inside, move out, release outside; then a hold inside.
        static void HoldButton(Table t)
        {
            GUIStyle style = new GUIStyle();
            Rect r = new Rect(10F, 10F, 50F, 20F);
            string seen = "";
            Begin(EventType.Layout, 0F, 0F);
            seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            Begin(EventType.MouseDown, 20F, 20F);
            seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            bool pressed = GUIUtility.hotControlId != 0 && Event.current.type == EventType.Used;
            Begin(EventType.MouseDrag, 100F, 100F);
            seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            Begin(EventType.MouseUp, 100F, 100F);
            seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            t.Equal("press, move out, release outside", seen + " " + pressed + " " + GUIUtility.hotControlId, "ffff True 0");

            seen = "";
            Begin(EventType.MouseDown, 20F, 20F);
            seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            for (int i = 0; i < 3; ++i)
            {
                Begin(EventType.Repaint, 20F, 20F);
                seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            }
            Begin(EventType.Repaint, 100F, 20F);
            seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            Begin(EventType.MouseUp, 59F, 29F);
            seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            Begin(EventType.Repaint, 20F, 20F);
            seen += GUI.HoldButton(r, GUIContent.none, style) ? "T" : "f";
            t.Equal("held inside: every repaint over it, then the release", seen + " " + GUIUtility.hotControlId, "fTTTfTf 0");

            GUIUtility.hotControlId = 0;
        }

        static Rect[] CellRects(Rect r, int count, int columns, float w, float h, GUIStyle s)
        {
            return (Rect[])Call(typeof(GUI), "CellRects", r, count, columns, w, h, s, s, s, s, false);
        }

        static string Draws()
        {
            return TakeStyleDraws();
        }

        // The flags of each recorded draw, in order ("0010 0000").
        static string Flags(string draws)
        {
            if (draws.Length == 0)
                return "";
            List<string> flags = new List<string>();
            foreach (string draw in draws.Split(';'))
            {
                string[] parts = draw.Split(' ');
                flags.Add(parts[2]);
            }
            return string.Join(" ", flags.ToArray());
        }

        static void ChoiceGrid(Table t)
        {
            GUIStyle cell = new GUIStyle();
            cell.margin = new RectOffset(4, 4, 2, 2);
            Rect[] grid = CellRects(new Rect(0F, 0F, 104F, 64F), 5, 2, 50F, 20F, cell);
            t.Equal("5 cells in 2 columns: 3 rows, the last one alone at the left",
                    grid.Length + " " + R(grid[1]) + " " + R(grid[4]), "5 54,0,50,20 0,44,50,20");
            Rect[] halves = CellRects(new Rect(0F, 0F, 105F, 20F), 2, 2, 50.5F, 20F, cell);
            t.Equal("cell edges round half to even", R(halves[0]) + " " + R(halves[1]), "0,0,50,20 54,0,51,20");
            Rect[] two = CellRects(new Rect(0F, 0F, 104F, 20F), 2, 2, 50F, 20F, cell);
            string nearest = "";
            foreach (float x in new float[] { 51F, 53F, 52F, 30F, 500F })
                nearest += Call(typeof(GUI), "CellAtPoint", two, new Vector2(x, 10F), true) + ",";
            nearest += Call(typeof(GUI), "CellAtPoint", two, new Vector2(52F, 10F), false);
            t.Equal("nearest cell: the gap, a tie to the lower index, inside, far", nearest, "0,1,0,0,1,-1");
            t.Equal("cell spacing of 2 and of 4 columns", Call(typeof(GUI), "TotalCellSpacing", 2, cell, Style(3), Style(6), Style(5)) + "," +
                    Call(typeof(GUI), "TotalCellSpacing", 4, cell, Style(3), Style(6), Style(5)), "5,18");

            // Release over the gap between two cells selects the nearer one.
            GUIStyle style = Style(4);
            Rect r = new Rect(0F, 0F, 104F, 20F);
            GUIContent[] contents = Contents(2);
            string released = "";
            foreach (float x in new float[] { 51F, 53F, 52F })
            {
                Begin(EventType.MouseDown, 10F, 10F);
                GUI.ChoiceGrid(r, 1, contents, 2, style);
                bool captured = GUIUtility.hotControlId != 0;
                Begin(EventType.MouseUp, x, 10F);
                GUI.changed = false;
                released += GUI.ChoiceGrid(r, 1, contents, 2, style) + (captured && GUI.changed && GUIUtility.hotControlId == 0 ? "" : "?") + " ";
            }
            t.Equal("release over the gap: nearer, nearer, tie to the lower", released, "0 1 0 ");
            Begin(EventType.MouseDown, 300F, 10F);
            GUI.ChoiceGrid(r, 1, contents, 2, style);
            t.Equal("a press outside the grid is not taken", GUIUtility.hotControlId, 0);

            // Drawing: the selected cell last and on; out-of-range selections draw none on.
            Draws();
            Begin(EventType.Repaint, 60F, 10F);
            GUI.ChoiceGrid(r, 0, contents, 2, style);
            t.Equal("selected 0 drawn last and on, hover over cell 1", Flags(Draws()), "1000 0010");
            t.Equal("the tooltip of the hovered cell", GUI.tooltip, "tip 1");
            foreach (int selected in new int[] { -1, 2 })
            {
                Begin(EventType.Repaint, 300F, 300F);
                GUI.ChoiceGrid(r, selected, contents, 2, style);
                t.Equal("selected " + selected + " draws no cell on", Flags(Draws()), "0000 0000");
            }
            GUI.enabled = false;
            Begin(EventType.Repaint, 60F, 10F);
            GUI.ChoiceGrid(r, -1, contents, 2, style);
            GUI.enabled = true;
            t.Equal("a disabled grid shows no hover", Flags(Draws()), "0000 0000");

            // Zero columns log and keep the selection; no contents keep it silently.
            Begin(EventType.MouseUp, 10F, 10F);
            t.Equal("0 columns keeps the selection", GUI.ChoiceGrid(r, 3, contents, 0, style), 3);
            t.Equal("no contents keep the selection", GUI.ChoiceGrid(r, 3, new GUIContent[0], 2, style), 3);
            Begin(EventType.Repaint, 10F, 10F);
            GUI.ChoiceGrid(r, 0, contents, -1, style);
            t.Equal("negative columns draw nothing", Draws(), "");
        }

        static GUIStyle Named(string name, int margin)
        {
            GUIStyle style = Style(margin);
            style.name = name;
            return style;
        }

        static void ButtonStrip(Table t)
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            GUIStyle left = Named("buttonleft", 1);
            GUIStyle mid = Named("buttonmid", 2);
            GUIStyle right = Named("buttonright", 3);
            skin.customStyles = new GUIStyle[] { left, mid, right };
            GUI.guiSkin = skin;
            try
            {
                GUIStyle button = skin.buttonStyle;
                Rect r = new Rect(0F, 0F, 90F, 20F);
                Draws();
                Begin(EventType.Repaint, 500F, 500F);
                GUI.ButtonStrip(r, -1, Contents(1));
                string one = Draws();
                GUI.ButtonStrip(r, -1, Contents(3));
                string three = Draws();
                t.Equal("one content draws with the base style", one.Split(' ')[0], Ptr(button));
                string[] cells = three.Split(';');
                t.Equal("three contents: first, middle, last", cells[0].Split(' ')[0] + " " + cells[1].Split(' ')[0] + " " + cells[2].Split(' ')[0],
                        Ptr(left) + " " + Ptr(mid) + " " + Ptr(right));

                // Without derived styles every cell uses the base style.
                GUIStyle plain = Named("plain", 0);
                GUI.ButtonStrip(r, -1, Contents(3), plain);
                string[] plainCells = Draws().Split(';');
                t.Equal("no derived styles: the base style", plainCells[0].Split(' ')[0] + " " + plainCells[2].Split(' ')[0], Ptr(plain) + " " + Ptr(plain));

                // Laid out: the widest cell times the count plus the overlapping margins. Cells
                // before the next-to-last are measured with the first style.
                left.fixedWidth = 30F;
                mid.fixedWidth = 20F;
                right.fixedWidth = 10F;
                left.fixedHeight = 12F;
                mid.fixedHeight = 11F;
                right.fixedHeight = 10F;
                // spacing: left's left 1, max(1, 2) twice, max(2, 3) once the middle style is current, right's right 3.
                object item = LaidOutItem(delegate { GUILayout.ButtonStrip(0, Contents(4)); });
                t.Equal("laid-out strip of four", Get(item, "minWidth") + "," + Get(item, "maxWidth") + "," + Get(item, "minHeight"), "131,131,12");
                button.fixedWidth = 7F;
                object single = LaidOutItem(delegate { GUILayout.ButtonStrip(0, Contents(1)); });
                t.Equal("laid-out strip of one: the base style only", Get(single, "minWidth"), 7F);
            }
            finally
            {
                GUI.guiSkin = null;
            }
        }

        // Runs one control in a layout event under a fresh top group and returns its item.
        static object LaidOutItem(Action control)
        {
            Begin(EventType.Layout, 0F, 0F);
            Call(typeof(GUILayoutUtility), "BeginForOwner", 515151);
            control();
            object top = Static(typeof(GUILayoutUtility), "currentGroup");
            IList items = (IList)Get(top, "items");
            return items[items.Count - 1];
        }

        static SliderDragState DragState(int id)
        {
            return (SliderDragState)GUIUtility.GetControlState(typeof(SliderDragState), id);
        }

        static void Sliders(Table t)
        {
            GUIStyle track = new GUIStyle();
            GUIStyle thumb = new GUIStyle();
            Rect r = new Rect(0F, 0F, 200F, 20F);
            string values = "";
            Begin(EventType.MouseDown, 101F, 10F);
            GUI.changed = false;
            values += GUI.HSlider(r, 20F, 0F, 100F, track, thumb) + " " + GUI.changed;
            Begin(EventType.MouseDrag, 121F, 10F);
            values += " " + GUI.HSlider(r, 50.5F, 0F, 100F, track, thumb);
            Begin(EventType.MouseUp, 121F, 10F);
            values += " " + GUI.HSlider(r, 60.5F, 0F, 100F, track, thumb) + " " + GUIUtility.hotControlId;
            t.Equal("horizontal: jump, drag, release", values, "50.5 True 60.5 60.5 0");

            Rect v = new Rect(0F, 0F, 20F, 200F);
            Begin(EventType.MouseDown, 10F, 50F);
            values = GUI.VSlider(v, 20F, 100F, 0F, track, thumb).ToString();
            Begin(EventType.MouseUp, 10F, 50F);
            GUI.VSlider(v, 75F, 100F, 0F, track, thumb);
            t.Equal("vertical reversed: a press a quarter down", values, "75");

        }

        // The clock of the repeat reads this time in place of the local time.
        static DateTime s_Now;

        static void SetClock(bool injected)
        {
            FieldInfo source = typeof(LocalClock).GetField("s_TimeSource", BindingFlags.NonPublic | BindingFlags.Static);
            source.SetValue(null, injected ? (Func<DateTime>)(() => s_Now) : null);
        }

        static float Bar(float value, float size, float left, float right, GUIStyle[] s)
        {
            return GUI.ScrollbarCore(new Rect(0F, 0F, 200F, 20F), value, size, left, right, s[0], s[1], s[2], s[3], true);
        }

        // One press of the first step button: the value after the repaint that steps.
        static float FirstStep(float value, float size, float left, float right, GUIStyle[] s)
        {
            SetStatic(typeof(GUI), "repeatScrollerId", 0);
            Begin(EventType.MouseDown, 5F, 10F);
            Bar(value, size, left, right, s);
            Begin(EventType.Repaint, 5F, 10F);
            float stepped = Bar(value, size, left, right, s);
            Begin(EventType.MouseUp, 50F, 50F);
            Bar(stepped, size, left, right, s);
            return stepped;
        }

        static void ScrollBars(Table t)
        {
            GUIStyle first = new GUIStyle();
            first.fixedWidth = 20F;
            GUIStyle second = new GUIStyle();
            second.fixedWidth = 20F;
            GUIStyle[] s = { new GUIStyle(), new GUIStyle(), first, second };
            s_Now = new DateTime(2020, 1, 1);
            SetClock(true);

            t.Equal("left 100, right 0: the first button increases", FirstStep(50F, 10F, 100F, 0F, s), 60F);
            t.Equal("left 100, right 0: clamped to 100 - size", FirstStep(85F, 10F, 100F, 0F, s), 90F);
            t.Equal("left 0, right 100: the first button decreases, clamped to 0", FirstStep(50F, 10F, 0F, 100F, s) + "," + FirstStep(5F, 10F, 0F, 100F, s), "40,0");

            // Held 400 ms with a repaint every 16 ms: at once, near 250 ms, then about every 30 ms.
            SetStatic(typeof(GUI), "repeatScrollerId", 0);
            float value = 50F;
            Begin(EventType.MouseDown, 195F, 10F);
            value = Bar(value, 10F, 0F, 1000F, s);
            List<string> steps = new List<string>();
            DateTime start = s_Now;
            for (int ms = 0; ms <= 400; ms += 16)
            {
                s_Now = start.AddMilliseconds(ms);
                Begin(EventType.Repaint, 195F, 10F);
                float next = Bar(value, 10F, 0F, 1000F, s);
                if (next != value)
                    steps.Add(ms.ToString());
                value = next;
            }
            t.Equal("held step button steps at", string.Join(" ", steps.ToArray()), "0 256 288 320 352 384");
            t.Equal("value after the steps", value, 110F);
            Begin(EventType.MouseUp, 195F, 10F);
            Bar(value, 10F, 0F, 1000F, s);
            t.Equal("a used release resets the repeating bar", Static(typeof(GUI), "repeatScrollerId") + "," + GUIUtility.hotControlId, "0,0");

            // The styled forms find their part styles by name in the skin.
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            GUIStyle custom = Named("bar", 0);
            GUIStyle customLeft = Named("barleftbutton", 0);
            customLeft.fixedWidth = 30F;
            skin.customStyles = new GUIStyle[] { custom, Named("barthumb", 0), customLeft, Named("barrightbutton", 0) };
            GUI.guiSkin = skin;
            try
            {
                SetStatic(typeof(GUI), "repeatScrollerId", 0);
                Begin(EventType.MouseDown, 25F, 10F);
                GUI.HScrollbar(new Rect(0F, 0F, 200F, 20F), 50F, 10F, 0F, 100F, custom);
                Begin(EventType.Repaint, 25F, 10F);
                t.Equal("the named left button is 30 wide", GUI.HScrollbar(new Rect(0F, 0F, 200F, 20F), 50F, 10F, 0F, 100F, custom), 40F);
                Begin(EventType.MouseUp, 25F, 10F);
                GUI.HScrollbar(new Rect(0F, 0F, 200F, 20F), 40F, 10F, 0F, 100F, custom);
            }
            finally
            {
                GUI.guiSkin = null;
            }
        }

        static void Images(Table t)
        {
            string[] cases = new string[4];
            Rect screen;
            Rect source;
            Rect square = new Rect(0F, 0F, 100F, 100F);
            GUI.ScaledImageRects(square, ImageScaling.Crop, 2F, out screen, out source);
            cases[0] = R(screen) + " " + R(source);
            GUI.ScaledImageRects(square, ImageScaling.Crop, 0.5F, out screen, out source);
            cases[1] = R(source);
            GUI.ScaledImageRects(square, ImageScaling.Fit, 2F, out screen, out source);
            cases[2] = R(screen) + " " + R(source);
            GUI.ScaledImageRects(square, ImageScaling.Fit, 0.5F, out screen, out source);
            cases[3] = R(screen);
            t.Equal("crop of 2:1 into 1:1", cases[0], "0,0,100,100 0.25,0,0.5,1");
            t.Equal("crop of 1:2 into 1:1", cases[1], "0,0.25,1,0.5");
            t.Equal("fit of 2:1 into 1:1: half as high, centred", cases[2], "0,25,100,50 0,0,1,1");
            t.Equal("fit of 1:2 into 1:1", cases[3], "25,0,50,100");
            GUI.ScaledImageRects(square, ImageScaling.Stretch, 2F, out screen, out source);
            t.Equal("stretch", R(screen) + " " + R(source), "0,0,100,100 0,0,1,1");
            t.Equal("scaling 3 gives no rects", GUI.ScaledImageRects(square, (ImageScaling)3, 2F, out screen, out source), false);

            // The record: the texture's own aspect for 0, the colour as bytes, the material.
            Texture wide = TestTexture();
            object[] arguments = { square, wide, ImageScaling.Crop, false, 0F, null };
            MethodInfo build = typeof(GUI).GetMethod("ImageDrawArguments", kAll);
            Color before = GUI.color;
            GUI.color = new Color(1F, 0.5F, 2F, -1F);
            bool built = (bool)build.Invoke(null, arguments);
            GUI.color = before;
            object record = arguments[5];
            Color32 tint = (Color32)Get(record, "color");
            t.Equal("record of a 2:1 texture at aspect 0", built + " " + R((Rect)Get(record, "sourceRect")) + " " + tint.r + "," + tint.g + "," + tint.b + "," + tint.a,
                    "True 0.25,0,0.5,1 255,127,255,0");
            t.Equal("no blend: the blit material", ReferenceEquals(Get(record, "mat"), Static(typeof(GUI), "blitMaterial")) && ReferenceEquals(Get(record, "texture"), wide), true);

            // Only in repaint; a null texture logs and draws nothing; an unknown scaling draws nothing.
            Begin(EventType.Layout, 0F, 0F);
            GUI.DrawImage(square, null);
            Begin(EventType.Repaint, 0F, 0F);
            GUI.DrawImage(square, null);
            GUI.DrawImage(square, wide, (ImageScaling)3);
            // The region form passes a null texture on: the draw call refuses it (the test counts the line).
            GUI.DrawImageRegion(new Rect(1F, 2F, 3F, 4F), null, new Rect(0.5F, 0.5F, 0.25F, 0.25F));
            t.Equal("images drawn", "done", "done");
        }

        static void LayoutControls(Table t)
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.horizontalScrollbarStyle.fixedHeight = 15F;
            skin.verticalScrollbarStyle.fixedWidth = 15F;
            skin.horizontalSliderStyle.fixedHeight = 12F;
            skin.verticalSliderStyle.fixedWidth = 12F;
            skin.buttonStyle.fixedHeight = 20F;
            skin.buttonStyle.fixedWidth = 40F;
            GUI.guiSkin = skin;
            const int owner = 626262;
            try
            {
                string[] results = new string[2];
                for (int pass = 0; pass < 2; ++pass)
                {
                    Begin(pass == 0 ? EventType.Layout : EventType.MouseDown, 5F, 5F);
                    Call(typeof(GUILayoutUtility), "BeginForOwner", owner);
                    string r = GUILayout.HoldButton("hold") + " ";
                    r += GUILayout.HSlider(3F, 0F, 10F) + " ";
                    r += GUILayout.VSlider(4F, 0F, 10F) + " ";
                    r += GUILayout.HScrollbar(5F, 1F, 0F, 10F) + " ";
                    r += GUILayout.VScrollbar(6F, 1F, 0F, 10F) + " ";
                    r += GUILayout.ChoiceGrid(1, Contents(3), 2);
                    if (pass == 0)
                        Call(typeof(GUILayoutUtility), "PerformLayout");
                    results[pass] = r;
                }
                t.Equal("layout event values", results[0], "False 3 4 5 6 1");
                t.Equal("the hold button at the top was pressed", GUIUtility.hotControlId != 0, true);
                object top = Static(typeof(GUILayoutUtility), "currentGroup");
                IList items = (IList)Get(top, "items");
                string sizes = items.Count + " ";
                foreach (int i in new int[] { 0, 1, 3 })
                    sizes += Get(items[i], "minHeight") + "/" + Get(items[i], "maxHeight") + " ";
                t.Equal("items and the fixed heights of button, slider and bar", sizes, "6 20/20 12/12 15/15 ");
                t.Equal("the vertical bar and slider take their fixed widths", Get(items[2], "minWidth") + "," + Get(items[4], "minWidth"), "12,15");
                t.Equal("the grid's type", items[5].GetType().Name, "ChoiceGridItem");
                object negative = LaidOutItem(delegate { GUILayout.ChoiceGrid(0, Contents(5), -2); });
                t.Equal("a grid of negative columns keeps its limits", Get(negative, "minWidth") + "," + Get(negative, "minHeight"), "0,0");
            }
            finally
            {
                GUIUtility.hotControlId = 0;
                GUI.guiSkin = null;
            }
        }
    }
}
