using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;
using Table = ScriptChecks.CheckTable;

namespace GUIFoundationScripts
{
    // The managed GUI foundation as script code sees it: one row per check, "ok" or "FAIL", the
    // case, what script code computed and what was expected.
    public static class GUIChecks
    {
        const BindingFlags kAll = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        static object Call(Type type, object target, string name, params object[] arguments)
        {
            foreach (MethodInfo method in type.GetMethods(kAll))
                if (method.Name == name && method.GetParameters().Length == arguments.Length)
                    return method.Invoke(target, arguments);
            throw new MissingMethodException(type.Name, name);
        }

        static string Key(string key)
        {
            Event e = Event.KeyEventFromString(key);
            return (int)e.type + "," + (int)e.keyCode + "," + (int)e.modifiers + "," + (int)e.character;
        }

        public static string[] Run(string group)
        {
            Table t = new Table(group);
            switch (group)
            {
            case "Events": Events(t); break;
            case "Styles": Styles(t); break;
            case "Contents": Contents(t); break;
            case "Skins": Skins(t); break;
            case "Utility": Utility(t); break;
            case "Layout": Layout(t); break;
            case "LayoutPasses": LayoutPasses(t); break;
            default: t.Equal("group", group, "a known group"); break;
            }
            return t.Rows;
        }

        static void Events(Table t)
        {
            t.Equal("empty", Key(""), "4,0,0,0");
            t.Equal("null", Key(null), "4,0,0,0");
            t.Equal("shift a", Key("#a"), "4,97,1,0");
            t.Equal("a", Key("a"), "4,97,0,97");
            t.Equal("A", Key("A"), "4,97,0,97");
            t.Equal("four prefixes", Key("&^%#up"), "4,273,79,0");
            t.Equal("return", Key("return"), "4,13,0,10");
            t.Equal("up sets 64", Key("up"), "4,273,64,0");
            t.Equal("tab leaves 64", Key("tab"), "4,9,0,0");
            t.Equal("f15", Key("f15"), "4,296,64,0");
            t.Equal("page down pair", Key("pgdown") == Key("page down"), true);
            t.Equal("named key code", Key("escape"), "4,27,0,0");
            Event plain = new Event();
            plain.type = EventType.Layout;
            plain.modifiers = EventModifiers.Modifier4;
            t.Equal("hash", plain.GetHashCode(), 37 | 4);
            t.Equal("same key string equal", Event.KeyEventFromString("^x").Equals(Event.KeyEventFromString("^x")), true);
            Event bits = new Event();
            bits.hasModifier16 = true;
            t.Equal("modifier 16", (int)bits.modifiers, 16);
            bits.hasModifier32 = true;
            bits.hasModifier16 = false;
            t.Equal("modifier 32 alone", (int)bits.modifiers, 32);
            bits.pointerRay = new Ray(Vector3.zero, Vector3.right);
            t.Equal("pointer ray", bits.pointerRay.origin.ToString() + bits.pointerRay.direction, Vector3.up.ToString() + Vector3.up);
            Event target = new Event();
            target.clickCount = 2;
            t.Equal("pop empty", Event.PopEvent(target) + "," + target.clickCount, "False,2");

            // Null stands for the master event once the host has made it; before that there is
            // nothing to stand for, the current event stays null and the setter raises.
            FieldInfo master = typeof(Event).GetField("s_MasterEvent", kAll);
            Event savedMaster = (Event)master.GetValue(null);
            Event savedCurrent = Event.current;
            master.SetValue(null, null);
            typeof(Event).GetField("s_Current", kAll).SetValue(null, null);
            string raised = "nothing";
            try
            {
                Event.current = null;
            }
            catch (NullReferenceException)
            {
                raised = "NullReferenceException";
            }
            t.Equal("null before the master event", raised + "," + (Event.current == null), "NullReferenceException,True");
            Call(typeof(Event), null, "Internal_MakeMasterEventCurrent");
            Event made = Event.current;
            Event.current = new Event();
            Event.current = null;
            t.Equal("null after the master event", made != null && ReferenceEquals(Event.current, made), true);
            if (savedMaster != null)
                master.SetValue(null, savedMaster);
            if (savedCurrent != null)
                Event.current = savedCurrent;
        }

        static void Styles(Table t)
        {
            RectOffset offset = new RectOffset(1, 2, 3, 4);
            t.Equal("horizontal vertical", offset.horizontal + "," + offset.vertical, "3,7");
            Rect added = offset.Add(new Rect(10F, 10F, 100F, 50F));
            t.Equal("add", added, new Rect(9F, 7F, 103F, 57F));
            t.Equal("remove", offset.Remove(added), new Rect(10F, 10F, 100F, 50F));
            GUIStyle style = new GUIStyle();
            style.padding = new RectOffset(1, 2, 3, 4);
            t.Equal("padded", style.CalcPaddedSize(new Vector2(10.2F, 5F)), new Vector2(14F, 12F));
            style.fixedWidth = 50F;
            t.Equal("padded fixed width", style.CalcPaddedSize(new Vector2(10.2F, 5F)), new Vector2(50F, 12F));
            style.wordWrap = true;
            style.imagePosition = ImagePosition.ImageOnly;
            t.Equal("height with image only", style.heightDependsOnWidth, false);
            style.imagePosition = ImagePosition.TextOnly;
            t.Equal("height with wrap", style.heightDependsOnWidth, true);
            style.fixedHeight = 3F;
            t.Equal("height with fixed height", style.heightDependsOnWidth, false);
            t.Equal("normal is one view", ReferenceEquals(style.normal, style.normal), true);
            style.normal.textColor = Color.blue;
            t.Equal("copy carries the view's change", new GUIStyle(style).normal.textColor, Color.blue);
            GUIStyle other = new GUIStyle();
            other.normal.textColor = Color.green;
            style.hover = other.normal;
            other.normal.textColor = Color.red;
            t.Equal("assignment copies values", style.hover.textColor, Color.green);
            GUIStyle dead = new GUIStyle();
            Call(typeof(GUIStyle), dead, "Cleanup");
            string message;
            try
            {
                message = dead.name;
            }
            catch (NullReferenceException e)
            {
                message = e.Message;
            }
            t.Equal("after cleanup", message, "GetRef");
            t.Equal("empty style shared", ReferenceEquals(GUIStyle.emptyStyle, GUIStyle.emptyStyle), true);
        }

        static void Contents(Table t)
        {
            GUIContent a = (GUIContent)Call(typeof(GUIContent), null, "Scratch", "a");
            GUIContent b = (GUIContent)Call(typeof(GUIContent), null, "Scratch", "b");
            t.Equal("scratch is one object", ReferenceEquals(a, b) + "," + b.text, "True,b");
            Call(typeof(GUIContent), null, "ClearScratch");
            t.Equal("cleared text", b.text == null, true);
            t.Equal("hash of empty", Call(typeof(GUIContent), new GUIContent(""), "GetTextHash"), 0);
            t.Equal("hash of null", Call(typeof(GUIContent), new GUIContent((string)null), "GetTextHash"), 0);
            t.Equal("null text kept", new GUIContent((string)null).text == null, true);
            GUIContent[] many = (GUIContent[])Call(typeof(GUIContent), null, "ContentsFor", (object)new string[] {"x", null});
            t.Equal("contents for texts", many.Length + "," + many[0].text + "," + (many[1].text == null), "2,x,True");
        }

        static void Skins(Table t)
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            // The engine enables the new skin, which builds its table: every style is there before
            // any lookup, named as the table names it.
            int unset = 0;
            foreach (PropertyInfo property in typeof(GUISkin).GetProperties())
                if (property.PropertyType == typeof(GUIStyle) && property.GetValue(skin, null) == null)
                    ++unset;
            t.Equal("styles of a new skin left null", unset, 0);
            t.Equal("a new skin's label style", skin.labelStyle != null ? skin.labelStyle.name : "null", "label");
            GUISkin byType = (GUISkin)ScriptableObject.CreateInstance(typeof(GUISkin));
            t.Equal("a skin made from its type: button style", byType.buttonStyle != null ? byType.buttonStyle.name : "null",
                    "button");
            t.Equal("upper-case lookup", ReferenceEquals(skin.StyleNamed("LABEL"), skin.labelStyle), true);
            GUIStyle custom = new GUIStyle();
            custom.name = "window";
            skin.customStyles = new GUIStyle[] {null, custom};
            t.Equal("custom wins the lookup", ReferenceEquals(skin.StyleNamed("window"), custom), true);
            t.Equal("property keeps the built-in", ReferenceEquals(skin.windowStyle, custom), false);
            t.Equal("missing is null for try", skin.TryStyleNamed("nope") == null, true);
            GUIStyle fallback = skin.StyleNamed("nope");
            t.Equal("fallback", fallback.normal.textColor + "," + fallback.stretchHeight, Color.red + ",True");
            int count = 0;
            foreach (GUIStyle unused in skin)
                ++count;
            t.Equal("enumerated styles", count, 20);
            skin.textSettings.cursorFlashSpeed = 0F;
            t.Equal("flash speed 0", skin.textSettings.cursorFlashSpeed, 0F);
            skin.textSettings.cursorFlashSpeed = -0.5F;
            t.Equal("flash speed platform", skin.textSettings.cursorFlashSpeed, 2F);
            t.Equal("settings defaults", skin.textSettings.selectWordOnDoubleClick + "," + skin.textSettings.textSelectionColor,
                    "True," + new Color(0.5F, 0.5F, 1F));
        }

        static void Utility(Table t)
        {
            bool abort = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", new ArgumentException("x", new GUIAbortException()));
            bool direct = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", new GUIAbortException());
            bool other = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", new InvalidOperationException());
            bool none = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", (object)null);
            t.Equal("abort results", abort + "," + direct + "," + other + "," + none, "True,True,False,False");
            string thrown;
            try
            {
                GUIUtility.AbortGUI();
                thrown = "nothing";
            }
            catch (GUIAbortException)
            {
                thrown = "abort";
            }
            t.Equal("AbortGUI throws", thrown, "abort");
            t.Equal("to screen rect keeps size", GUIUtility.ToScreenRect(new Rect(1F, 2F, 30F, 40F)).size, new Vector2(30F, 40F));
        }

        static readonly Type s_Item = typeof(GUILayoutUtility).Assembly.GetType("VeltoEngine.LayoutItem");
        static readonly Type s_Group = typeof(GUILayoutUtility).Assembly.GetType("VeltoEngine.LayoutGroupItem");
        static readonly Type s_Aspect = typeof(GUILayoutUtility).Assembly.GetType("VeltoEngine.AspectItem");

        static object New(Type type, params object[] arguments)
        {
            return Activator.CreateInstance(type, kAll, null, arguments, null);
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

        static object Get(object target, string name, bool property)
        {
            return target.GetType().GetProperty(name, kAll).GetValue(target, null);
        }

        static void Set(object target, string name, object value)
        {
            for (Type type = target.GetType(); type != null; type = type.BaseType)
            {
                FieldInfo field = type.GetField(name, kAll);
                if (field != null)
                {
                    field.SetValue(target, value);
                    return;
                }
            }
            throw new MissingFieldException(target.GetType().Name, name);
        }

        static string R(Rect r)
        {
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }

        static string R(object item)
        {
            return R((Rect)Get(item, "rect"));
        }

        static object Item(float w, float h, GUIStyle style, int stretch)
        {
            object item = New(s_Item, w, w, h, h, style, null);
            Set(item, "stretchWidth", stretch);
            return item;
        }

        static GUIStyle Margins(int m)
        {
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(m, m, m, m);
            return style;
        }

        // Items and groups measured and arranged by hand.
        static void Layout(Table t)
        {
            GUIStyle padded = new GUIStyle();
            padded.padding = new RectOffset(4, 4, 4, 4);
            object column = New(s_Group, padded, null);
            Call(s_Group, column, "AddItem", Item(10F, 20F, Margins(4), 0));
            Call(s_Group, column, "AddItem", Item(10F, 30F, Margins(4), 0));
            Call(s_Group, column, "MeasureWidth");
            Call(s_Group, column, "MeasureHeight");
            t.Equal("styled column min height", Get(column, "minHeight"), 62F);

            object row = New(s_Group);
            Set(row, "vertical", false);
            Call(s_Group, row, "AddItem", Item(30F, 10F, Margins(4), 0));
            Call(s_Group, row, "AddItem", Item(40F, 10F, Margins(4), 0));
            Call(s_Group, row, "MeasureWidth");
            RectOffset gm = (RectOffset)Get(row, "groupMargin");
            t.Equal("unstyled row takes the outer margins", gm.left + "," + gm.right, "4,4");
            t.Equal("unstyled row width is sum plus one gap", Get(row, "minWidth"), 74F);

            foreach (float x in new float[] { 10.5F, 11.5F, 12.25F })
            {
                object one = New(s_Group);
                Set(one, "vertical", false);
                object child = Item(5F, 5F, GUIStyle.emptyStyle, 0);
                Call(s_Group, one, "AddItem", child);
                Call(s_Group, one, "MeasureWidth");
                Call(s_Group, one, "ArrangeHorizontal", x, 5F);
                t.Equal("child x rounds half to even from " + x, ((Rect)Get(child, "rect")).x, x == 10.5F ? 10F : (x == 11.5F ? 12F : 12F));
            }

            // Surplus, no surplus and a lack of width in a row of two 20-wide children.
            object[][] cases = {
                new object[] { "weight 1 takes all surplus", 1, 0, 100F, "0,0,80,0 80,0,20,0" },
                new object[] { "weights 0 leave the surplus empty", 0, 0, 100F, "0,0,20,0 20,0,20,0" },
                new object[] { "below the minimum every child overflows", 1, 0, 30F, "0,0,20,0 20,0,20,0" },
            };
            foreach (object[] c in cases)
            {
                object g = New(s_Group);
                Set(g, "vertical", false);
                object a = Item(20F, 0F, GUIStyle.emptyStyle, (int)c[1]);
                object b = Item(20F, 0F, GUIStyle.emptyStyle, (int)c[2]);
                Call(s_Group, g, "AddItem", a);
                Call(s_Group, g, "AddItem", b);
                Call(s_Group, g, "MeasureWidth");
                Call(s_Group, g, "ArrangeHorizontal", 0F, (float)c[3]);
                t.Equal((string)c[0], R(a) + " " + R(b), c[4]);
            }

            object empty = New(s_Group);
            Set(empty, "rect", new Rect(1F, 2F, 3F, 4F));
            Call(s_Group, empty, "ArrangeVertical", 7F, 9F);
            t.Equal("empty group arranges only itself", R(empty), "1,7,3,9");

            object aspect = New(s_Aspect, 2F, null);
            Call(s_Item, aspect, "ArrangeHorizontal", 0F, 100F);
            Call(s_Aspect, aspect, "MeasureHeight");
            t.Equal("aspect 2 at width 100", Get(aspect, "minHeight") + "," + Get(aspect, "maxHeight"), "50,50");

            Type scrollType = typeof(GUILayoutUtility).Assembly.GetType("VeltoEngine.ScrollGroupItem");
            object scroll = New(scrollType);
            Set(scroll, "horizontalBarStyle", new GUIStyle());
            Set(scroll, "verticalBarStyle", new GUIStyle());
            Call(s_Group, scroll, "AddItem", Item(500F, 20F, GUIStyle.emptyStyle, 0));
            Call(scrollType, scroll, "MeasureWidth");
            float scrollMin = (float)Get(scroll, "minWidth");
            Call(scrollType, scroll, "ArrangeHorizontal", 0F, 300F);
            t.Equal("scroll group over wide content", Get(scroll, "showsHorizontalBar") + "," + Get(scroll, "viewWidth") + "," +
                    ((Rect)Get(scroll, "rect")).width + "," + scrollMin, "True,500,300,32");

            Type gridType = typeof(GUILayoutUtility).Assembly.GetType("VeltoEngine.ChoiceGridItem");
            GUIStyle cell = new GUIStyle();
            cell.margin = new RectOffset(4, 4, 2, 2);
            GUIContent[] cells = { new GUIContent("a"), new GUIContent("bbbb"), new GUIContent("c"), new GUIContent("dd"), new GUIContent("e") };
            float cw = 0F;
            float ch = 0F;
            foreach (GUIContent c in cells)
            {
                Vector2 size = cell.CalcSize(c);
                cw = size.x > cw ? size.x : cw;
                ch = size.y > ch ? size.y : ch;
            }
            object grid = New(gridType, cells, 2, cell, null);
            t.Equal("grid of 5 in 2 columns", Get(grid, "RowCount", true) + "," + Get(grid, "minWidth") + "," + Get(grid, "minHeight"),
                    "3," + (cw * 2F + 4F) + "," + (ch * 3F + 4F));
            object noColumns = New(gridType, cells, 0, cell, null);
            t.Equal("grid of 0 columns keeps its limits", Get(noColumns, "minWidth") + "," + Get(noColumns, "minHeight"), "0,0");

            GUILayoutOption off = GUILayout.StretchWidthOption(false);
            object stored = typeof(GUILayoutOption).GetField("argument", kAll).GetValue(off);
            t.Equal("stretch option stores an int", stored.GetType().Name + " " + stored, "Int32 0");
            object capped = New(s_Item, 10F, 0F, 0F, 0F, GUIStyle.emptyStyle, new GUILayoutOption[] { GUILayout.MaxWidthOption(0F) });
            t.Equal("max width 0 leaves 0", Get(capped, "maxWidth") + "," + Get(capped, "minWidth"), "0,0");
            object limits = New(s_Item, 0F, 0F, 0F, 0F, GUIStyle.emptyStyle,
                                new GUILayoutOption[] { GUILayout.MinWidthOption(30F), GUILayout.MaxWidthOption(20F), GUILayout.FixedHeightOption(7F) });
            t.Equal("min then smaller max", Get(limits, "minWidth") + "," + Get(limits, "maxWidth") + "," + Get(limits, "minHeight") + "," + Get(limits, "maxHeight"), "20,20,7,7");

            object spacer = typeof(GUILayoutUtility).GetProperty("spacerStyle", kAll).GetValue(null, null);
            ((GUIStyle)spacer).stretchWidth = true;
            object again = typeof(GUILayoutUtility).GetProperty("spacerStyle", kAll).GetValue(null, null);
            t.Equal("spacer style is one object that never stretches", ReferenceEquals(spacer, again) + "," + ((GUIStyle)again).stretchWidth, "True,False");

            string wrongType;
            try
            {
                Call(typeof(GUILayoutUtility), null, "CreateGroupOfType", typeof(string));
                wrongType = "nothing";
            }
            catch (TargetInvocationException e)
            {
                wrongType = e.InnerException.GetType().Name;
            }
            t.Equal("a group class must derive from the group", wrongType, "ArgumentException");
        }

        static Event Current(EventType type)
        {
            Event e = new Event();
            e.type = type;
            Event.current = e;
            return e;
        }

        // The layout event records, the end of it arranges, the repaint event walks.
        static void LayoutPasses(Table t)
        {
            const int owner = 424242;
            object top;
            try
            {
                Current(EventType.Layout);
                Call(typeof(GUILayoutUtility), null, "BeginForOwner", owner);
                Rect a = GUILayoutUtility.ReserveRect(100F, 20F);
                Rect b = GUILayoutUtility.ReserveRect(60F, 30F);
                t.Equal("layout event gives the placeholder", R(a) + " " + R(b), "0,0,1,1 0,0,1,1");
                Call(typeof(GUILayoutUtility), null, "PerformLayout");
                top = typeof(GUILayoutUtility).GetProperty("currentGroup", kAll).GetValue(null, null);
                float expectedWidth = Screen.width < 100 ? (float)Screen.width : 100F;
                t.Equal("top group width is min(screen, max width)", ((Rect)Get(top, "rect")).width, expectedWidth);

                Current(EventType.Repaint);
                Call(typeof(GUILayoutUtility), null, "BeginForOwner", owner);
                a = GUILayoutUtility.ReserveRect(100F, 20F);
                b = GUILayoutUtility.ReserveRect(60F, 30F);
                t.Equal("repaint gives the arranged rects", a.y + "," + a.height + " " + b.y + "," + b.height, "0,20 20,30");
                t.Equal("last reserved rect", R(GUILayoutUtility.LastReservedRect()), R(b));
                string message;
                try
                {
                    GUILayoutUtility.ReserveRect(1F, 1F);
                    message = "nothing";
                }
                catch (ArgumentException e)
                {
                    message = e.Message;
                }
                t.Equal("one more rect names cursor, count and event", message.Contains("2") && message.Contains("Repaint"), true);

                // Fewer calls in a later event are fine; the used event appends groups but no items.
                Current(EventType.Layout);
                Rect gridRect = (Rect)typeof(GUILayoutUtility).Assembly.GetType("VeltoEngine.ChoiceGridItem").GetMethod("ReserveGridRect", kAll)
                    .Invoke(null, new object[] { new GUIContent[] { new GUIContent("x") }, 1, GUIStyle.emptyStyle, null });
                t.Equal("grid rect in the layout event", R(gridRect), "0,0,0,0");

                Current(EventType.Used);
                int before = ((System.Collections.IList)Get(top, "items")).Count;
                object g = Call(typeof(GUILayoutUtility), null, "OpenGroup", GUIStyle.emptyStyle, null, s_Group);
                Rect placeholder = GUILayoutUtility.ReserveRect(5F, 5F);
                Call(typeof(GUILayoutUtility), null, "CloseGroup");
                t.Equal("used event appends a group, no item", (((System.Collections.IList)Get(top, "items")).Count - before) + " " +
                        ((System.Collections.IList)Get(g, "items")).Count + " " + R(placeholder), "1 0 0,0,1,1");

                // A group call that meets a plain item in a walk.
                Current(EventType.Layout);
                Call(typeof(GUILayoutUtility), null, "BeginForOwner", owner);
                GUILayoutUtility.ReserveRect(10F, 10F);
                Call(typeof(GUILayoutUtility), null, "PerformLayout");
                Current(EventType.Repaint);
                Call(typeof(GUILayoutUtility), null, "BeginForOwner", owner);
                string mismatch;
                try
                {
                    Call(typeof(GUILayoutUtility), null, "OpenGroup", GUIStyle.emptyStyle, null, s_Group);
                    mismatch = "nothing";
                }
                catch (TargetInvocationException e)
                {
                    mismatch = e.InnerException.GetType().Name + " " + e.InnerException.Message.EndsWith("Repaint");
                }
                t.Equal("group call meeting an item", mismatch, "ArgumentException True");

                // Groups left open by a throwing call are dropped at the next begin.
                Current(EventType.Layout);
                Call(typeof(GUILayoutUtility), null, "BeginForOwner", owner);
                Call(typeof(GUILayoutUtility), null, "OpenGroup", GUIStyle.emptyStyle, null, s_Group);
                Call(typeof(GUILayoutUtility), null, "PerformLayout");
                Current(EventType.Repaint);
                Call(typeof(GUILayoutUtility), null, "BeginForOwner", owner);
                Call(typeof(GUILayoutUtility), null, "OpenGroup", GUIStyle.emptyStyle, null, s_Group);
                Call(typeof(GUILayoutUtility), null, "ResetGroupStack");
                object current = typeof(GUILayoutUtility).GetProperty("currentGroup", kAll).GetValue(null, null);
                object cache = typeof(GUILayoutUtility).GetField("activeCache", kAll).GetValue(null);
                t.Equal("reset leaves only the top group", ((System.Collections.ICollection)Get(cache, "groupStack")).Count + " " +
                        ((System.Collections.IList)Get(current, "items")).Count, "1 1");
            }
            finally
            {
                Event.current = new Event();
            }
        }
    }
}
