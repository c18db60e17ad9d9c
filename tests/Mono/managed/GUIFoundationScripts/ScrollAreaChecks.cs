using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;

namespace GUIFoundationScripts
{
    // Clip groups, scroll areas and windows in real GUI calls: the test picks a scenario, sends its
    // events through the GUI manager to a ScrollAreaProbe, then reads the rows the probe wrote.
    public static class ScrollAreaChecks
    {
        const BindingFlags kAll = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        internal static string scenario = "";
        internal static readonly List<string> rows = new List<string>();
        internal static readonly HashSet<string> seen = new HashSet<string>();

        // What each scenario must have checked once its events ran.
        static readonly Dictionary<string, string[]> s_Expected = new Dictionary<string, string[]> {
            { "VerticalBar", new[] { "no background", "press at 202", "press at 190", "layout ids", "clip", "visible area", "returned", "ids match layout", "fits ids match layout" } },
            { "Wheel", new[] { "wheel used 0", "wheel used 1", "wheel used 2", "seen at next begin", "clamped at the end", "outside ignored" } },
            { "ScrollToShow", new[] { "hidden step 0", "still", "visible", "step 50", "centred", "no area" } },
            { "Throws", new[] { "thrown", "no stale area", "end without area" } },
            { "ClipGroups", new[] { "plain group", "plain mouse", "styled mouse", "local mouse", "to screen" } },
            { "LaidOut", new[] { "bars by name", "laid-out clip", "laid-out content" } },
            { "WindowThrows", new[] { "window threw", "window area dropped" } },
            { "Order", new[] { "pressed", "keyed" } },
            { "Modal", new[] { "modal known", "modal function", "behind blocked" } },
            { "Windows", new[] { "window skin", "caller skin", "pass keeps the group", "dragged anywhere" } },
        };

        public static string[] Run(string group)
        {
            if (group.StartsWith("select "))
            {
                scenario = group.Substring(7);
                rows.Clear();
                seen.Clear();
                ScrollAreaProbe.Reset();
                return new[] { "ok   select " + scenario };
            }
            List<string> result = new List<string>(rows);
            string[] expected;
            if (!s_Expected.TryGetValue(group, out expected))
                expected = new[] { "a known scenario" };
            foreach (string name in expected)
                result.Add(string.Format("{0,-4} {1}.{2} was checked", seen.Contains(name) ? "ok" : "FAIL", group, name));
            return result.ToArray();
        }

        internal static void Equal(string name, object actual, object expected)
        {
            string a = actual == null ? "null" : actual.ToString();
            string e = expected == null ? "null" : expected.ToString();
            seen.Add(name);
            rows.Add(string.Format("{0,-4} {1}.{2}: {3} (expected {4})", a == e ? "ok" : "FAIL", scenario, name, a, e));
        }

        internal static object Invoke(Type type, string name, params object[] arguments)
        {
            foreach (MethodInfo method in type.GetMethods(kAll))
                if (method.Name == name && method.GetParameters().Length == arguments.Length)
                    return method.Invoke(null, arguments);
            throw new MissingMethodException(type.Name, name);
        }

        internal static object Field(object target, string name)
        {
            return target.GetType().GetField(name, kAll).GetValue(target);
        }

        internal static string R(Rect r)
        {
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }
    }

    public class ScrollAreaProbe : MonoBehaviour
    {
        static GUISkin s_Skin;
        static Vector2 s_Scroll;
        static Rect s_Window;
        static int s_IdAfterLayout;
        static int s_IdAfterFitsLayout;
        static int s_WindowCalls;
        static GUIStyle s_HorizontalBar;
        static GUIStyle s_VerticalBar;

        internal static void Reset()
        {
            s_Scroll = Vector2.zero;
            s_Window = new Rect(20F, 20F, 100F, 100F);
            s_IdAfterLayout = 0;
            s_IdAfterFitsLayout = 0;
            s_WindowCalls = 0;
            s_Released = false;
            s_Pressed = "";
            s_Keyed = "";
            s_Aborts = 0;
        }

        // Bars with room of their own: 15 wide (high) plus a margin of 3 (2) toward the content.
        static GUISkin Skin()
        {
            if (s_Skin != null)
                return s_Skin;
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            s_HorizontalBar = new GUIStyle();
            s_HorizontalBar.fixedHeight = 15F;
            s_HorizontalBar.margin = new RectOffset(0, 0, 2, 0);
            skin.horizontalScrollbarStyle = s_HorizontalBar;
            s_VerticalBar = new GUIStyle();
            s_VerticalBar.fixedWidth = 15F;
            s_VerticalBar.margin = new RectOffset(3, 0, 0, 0);
            skin.verticalScrollbarStyle = s_VerticalBar;
            // A background with bars of its own, found by its name, and one without.
            s_List = Named("list", 0F, 0F, 0);
            s_Plain = Named("plain", 0F, 0F, 0);
            skin.customStyles = new GUIStyle[] {
                s_List, s_Plain, Named("listVerticalScrollbar", 9F, 0F, 1), Named("listVerticalScrollbarthumb", 0F, 0F, 0),
                Named("listVerticalScrollbarupbutton", 0F, 0F, 0), Named("listVerticalScrollbardownbutton", 0F, 0F, 0) };
            s_Skin = skin;
            return s_Skin;
        }

        static GUIStyle s_List;
        static GUIStyle s_Plain;

        static GUIStyle Named(string name, float width, float height, int left)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            style.fixedWidth = width;
            style.fixedHeight = height;
            style.margin = new RectOffset(left, 0, 0, 0);
            return style;
        }

        static object Innermost()
        {
            return ScrollAreaChecks.Invoke(typeof(GUI), "InnermostScrollArea");
        }

        void OnGUI()
        {
            GUI.guiSkin = Skin();
            switch (ScrollAreaChecks.scenario)
            {
            case "VerticalBar": VerticalBar(); break;
            case "Wheel": Wheel(); break;
            case "ScrollToShow": ScrollToShow(); break;
            case "Throws": Throws(); break;
            case "ClipGroups": ClipGroups(); break;
            case "LaidOut": LaidOut(); break;
            case "Windows": Windows(); break;
            case "Modal": Modal(); break;
            case "Order": Order(); break;
            case "WindowThrows": WindowThrows(); break;
            }
        }

        // Taller content than the area: only the vertical bar, and the clip loses its room.
        void VerticalBar()
        {
            EventType type = Event.current.type;
            int before = GUIUtility.GetControlID(1001, FocusType.Passive);
            Vector2 back = GUI.BeginScrollArea(new Rect(10F, 20F, 200F, 200F), new Vector2(0F, 40F), new Rect(0F, 0F, 100F, 500F));
            Rect clip = GUIClip.topmostRect;
            object state = Innermost();
            Rect visible = (Rect)ScrollAreaChecks.Field(state, "visibleArea");
            GUI.EndScrollArea();
            int next = GUIUtility.GetControlID(1002, FocusType.Passive);
            // Content exactly the area's size: no bar either way.
            GUI.BeginScrollArea(new Rect(0F, 0F, 200F, 200F), Vector2.zero, new Rect(0F, 0F, 200F, 200F));
            GUI.EndScrollArea();
            int afterFits = GUIUtility.GetControlID(1003, FocusType.Passive);
            // The form with flags and bars but no background repaints without one.
            GUI.BeginScrollArea(new Rect(0F, 0F, 50F, 50F), Vector2.zero, new Rect(0F, 0F, 100F, 100F), false, false, s_HorizontalBar, s_VerticalBar);
            GUI.EndScrollArea();
            if (type == EventType.Repaint)
                ScrollAreaChecks.Equal("no background", ScrollAreaChecks.Invoke(typeof(GUI), "InnermostScrollArea") == null, true);
            if (type == EventType.Layout)
            {
                // The area's own id and the six its two bars take in the other events.
                if (s_IdAfterLayout == 0)
                    ScrollAreaChecks.Equal("layout ids", next - before + "," + (afterFits - next), "8,8");
                s_IdAfterLayout = next;
                s_IdAfterFitsLayout = afterFits;
                return;
            }
            // A press in the bar's trough below the thumb pages down; one in the content does not.
            if (type == EventType.MouseDown)
                ScrollAreaChecks.Equal("press at " + Event.current.mousePosition.x, back.y > 40F, Event.current.mousePosition.x > 195F);
            if (type != EventType.Repaint)
                return;
            ScrollAreaChecks.Equal("clip", ScrollAreaChecks.R(clip), "10,20,182,200");
            ScrollAreaChecks.Equal("visible area", visible.width + "," + visible.height, "188,200");
            ScrollAreaChecks.Equal("returned", back.x + "," + back.y, "0,40");
            ScrollAreaChecks.Equal("ids match layout", next, s_IdAfterLayout);
            ScrollAreaChecks.Equal("fits ids match layout", afterFits, s_IdAfterFitsLayout);
        }

        // One wheel line is 20 units; the caller sees it at the area's next begin.
        void Wheel()
        {
            Event current = Event.current;
            EventType type = current.type;
            s_Scroll = GUI.BeginScrollArea(new Rect(0F, 0F, 200F, 200F), s_Scroll, new Rect(0F, 0F, 100F, 500F));
            GUI.EndScrollArea();
            if (type == EventType.ScrollWheel)
                ScrollAreaChecks.Equal("wheel used " + s_WindowCalls, current.type, s_WindowCalls < 2 ? EventType.Used : EventType.ScrollWheel);
            if (type != EventType.Repaint)
                return;
            ++s_WindowCalls;
            if (s_WindowCalls == 1)
            {
                ScrollAreaChecks.Equal("seen at next begin", s_Scroll.y, 20F);
                s_Scroll.y = 290F;
            }
            else if (s_WindowCalls == 2)
                ScrollAreaChecks.Equal("clamped at the end", s_Scroll.y, 300F);
            else if (s_WindowCalls == 3)
                ScrollAreaChecks.Equal("outside ignored", s_Scroll.y, 300F);
        }

        void ScrollToShow()
        {
            EventType type = Event.current.type;
            if (type != EventType.Repaint)
                return;
            ScrollAreaChecks.Equal("no area", GUI.ScrollToShowStep(new Rect(0F, 0F, 1F, 1F), 0F), false);
            s_Scroll = GUI.BeginScrollArea(new Rect(0F, 0F, 200F, 200F), s_Scroll, new Rect(0F, 0F, 100F, 500F));
            object state = Innermost();
            ++s_WindowCalls;
            if (s_WindowCalls == 1)
            {
                ScrollAreaChecks.Equal("hidden step 0", GUI.ScrollToShowStep(new Rect(0F, 300F, 10F, 10F), 0F), true);
                ScrollAreaChecks.Equal("still", ((Vector2)ScrollAreaChecks.Field(state, "scrollOffset")).y, 0F);
                ScrollAreaChecks.Equal("visible", GUI.ScrollToShowStep(new Rect(0F, 50F, 10F, 10F), 0F), false);
                GUI.ScrollToShowStep(new Rect(0F, 300F, 10F, 10F), 50F);
                ScrollAreaChecks.Equal("step 50", ((Vector2)ScrollAreaChecks.Field(state, "scrollOffset")).y, 50F);
                // Taller than the view: its middle goes to the view's middle.
                GUI.ScrollToShow(new Rect(0F, 100F, 10F, 400F));
            }
            else if (s_WindowCalls == 2)
            {
                ScrollAreaChecks.Equal("centred", s_Scroll.y, 200F);
            }
            GUI.EndScrollArea();
        }

        // A call that throws inside an area leaves it open; the next call must not see it.
        void Throws()
        {
            EventType type = Event.current.type;
            ++s_WindowCalls;
            if (s_WindowCalls == 1)
            {
                GUI.BeginScrollArea(new Rect(0F, 0F, 200F, 200F), Vector2.zero, new Rect(0F, 0F, 100F, 500F));
                ScrollAreaChecks.Equal("thrown", Innermost() != null, true);
                throw new InvalidOperationException("thrown inside a scroll area");
            }
            if (s_WindowCalls != 2)
                return;
            ScrollAreaChecks.Equal("no stale area", Innermost() == null && !GUI.ScrollToShowStep(new Rect(0F, 300F, 1F, 1F), 0F), true);
            string ended;
            try
            {
                GUI.EndScrollArea();
                ended = "nothing";
            }
            catch (InvalidOperationException)
            {
                ended = "empty stack";
            }
            ScrollAreaChecks.Equal("end without area", ended + " in " + type, "empty stack in " + type);
        }

        static bool MouseUsed()
        {
            return (bool)typeof(GUIUtility).GetProperty("mouseUsed", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null, null);
        }

        void ClipGroups()
        {
            Event current = Event.current;
            EventType type = current.type;
            int before = GUIUtility.GetControlID(FocusType.Passive);
            GUI.BeginClipGroup(new Rect(50F, 50F, 100F, 100F));
            int after = GUIUtility.GetControlID(FocusType.Passive);
            bool plainMouse = MouseUsed();
            Vector2 local = current.mousePosition;
            Vector2 screen = GUIUtility.ToScreenPoint(Vector2.zero);
            GUI.EndClipGroup();
            GUIStyle styled = new GUIStyle();
            GUI.BeginClipGroup(new Rect(50F, 50F, 100F, 100F), styled);
            bool styledMouse = MouseUsed();
            GUI.EndClipGroup();
            if (type == EventType.Repaint)
                ScrollAreaChecks.Equal("plain group", after - before, 2);
            if (type != EventType.MouseDown)
                return;
            ScrollAreaChecks.Equal("plain mouse", plainMouse, false);
            ScrollAreaChecks.Equal("styled mouse", styledMouse, true);
            ScrollAreaChecks.Equal("local mouse", local.x + "," + local.y, "10,20");
            ScrollAreaChecks.Equal("to screen", screen.x + "," + screen.y, "50,50");
        }

        // A laid-out area of 200 by 200 over a 100 by 500 item: the content narrows by the bar's room.
        void LaidOut()
        {
            EventType type = Event.current.type;
            GUILayout.BeginScrollArea(Vector2.zero, s_HorizontalBar, s_VerticalBar, GUILayout.FixedWidthOption(200F), GUILayout.FixedHeightOption(200F));
            Rect clip = GUIClip.topmostRect;
            Rect item = GUILayoutUtility.ReserveRect(100F, 500F);
            GUILayout.EndScrollArea();
            // The background's own vertical bar (9 wide, margin 1), or the skin's when it has none.
            GUILayout.BeginScrollArea(Vector2.zero, s_List, GUILayout.FixedWidthOption(200F), GUILayout.FixedHeightOption(200F));
            Rect listClip = GUIClip.topmostRect;
            GUILayoutUtility.ReserveRect(100F, 500F);
            GUILayout.EndScrollArea();
            GUILayout.BeginScrollArea(Vector2.zero, s_Plain, GUILayout.FixedWidthOption(200F), GUILayout.FixedHeightOption(200F));
            Rect plainClip = GUIClip.topmostRect;
            GUILayoutUtility.ReserveRect(100F, 500F);
            GUILayout.EndScrollArea();
            if (type != EventType.Repaint)
                return;
            Rect plainArea = GUILayoutUtility.LastReservedRect();
            ScrollAreaChecks.Equal("bars by name", (listClip.width - plainClip.width) + " " + (plainArea.width - plainClip.width), "8 18");
            ScrollAreaChecks.Equal("laid-out clip", clip.width + "," + clip.height, "182,200");
            ScrollAreaChecks.Equal("laid-out content", ScrollAreaChecks.R(item), "0,0,182,500");
        }

        // The window function draws with the skin of its Window call; the caller's skin and layout
        // group come back after it; a window without a drag rect drags from anywhere in it.
        void Windows()
        {
            EventType type = Event.current.type;
            GUISkin own = Skin();
            s_Window = GUI.Window(5, s_Window, DoWindow, "w");
            GUI.guiSkin = ScriptableObject.CreateInstance<GUISkin>();
            GUISkin caller = GUI.guiSkin;
            if (type == EventType.Layout)
            {
                object group = typeof(GUILayoutUtility).GetProperty("currentGroup", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null, null);
                ScrollAreaChecks.Invoke(typeof(GUI), "EndWindowPass");
                object after = typeof(GUILayoutUtility).GetProperty("currentGroup", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null, null);
                ScrollAreaChecks.Equal("pass keeps the group", ReferenceEquals(group, after) && s_WindowCalls > 0, true);
                ScrollAreaChecks.Equal("caller skin", ReferenceEquals(GUI.guiSkin, caller), true);
                ScrollAreaChecks.Equal("window skin", ReferenceEquals(s_WindowSkin, own), true);
            }
            if (type == EventType.Repaint && s_Released)
                ScrollAreaChecks.Equal("dragged anywhere", ScrollAreaChecks.R(s_Window), "50,40,100,100");
        }

        // A modal window takes the presses meant for a button behind it.
        void Modal()
        {
            EventType type = Event.current.type;
            GUI.ModalWindow(6, new Rect(10F, 10F, 100F, 100F), DoModal, "modal");
            if (GUI.Button(new Rect(150F, 150F, 50F, 50F), "behind"))
                s_Released = true;
            if (type != EventType.Repaint || s_WindowCalls == 0)
                return;
            ScrollAreaChecks.Equal("modal known", GUIUtility.hasModalWindow, true);
            ScrollAreaChecks.Equal("modal function", s_ModalId, 6);
            ScrollAreaChecks.Equal("behind blocked", s_Released, false);
        }

        // Two overlapping windows: the first declared is in front until the second is brought
        // forward; keys go to the focused window.
        void Order()
        {
            EventType type = Event.current.type;
            GUI.Window(1, new Rect(0F, 0F, 100F, 100F), RecordPress, "one");
            GUI.Window(2, new Rect(50F, 50F, 100F, 100F), RecordPress, "two");
            if (type != EventType.Repaint)
                return;
            ++s_WindowCalls;
            if (s_WindowCalls == 2)
                GUI.BringWindowToFront(2);
            else if (s_WindowCalls == 3)
                GUI.FocusWindow(1);
            else if (s_WindowCalls == 4)
            {
                ScrollAreaChecks.Equal("pressed", s_Pressed, "1,2,");
                ScrollAreaChecks.Equal("keyed", s_Keyed, "1,");
            }
        }

        // A window function that throws inside its scroll area leaves neither the area nor its clip; one
        // that aborts inside a clip group leaves no clip.
        void WindowThrows()
        {
            GUI.Window(8, new Rect(0F, 0F, 100F, 100F), ThrowInArea, "throws");
            GUI.Window(9, new Rect(100F, 0F, 100F, 100F), AbortInGroup, "aborts");
            if (Event.current.type != EventType.Layout || s_WindowCalls != 0)
                return;
            ScrollAreaChecks.Invoke(typeof(GUI), "EndWindowPass");
            ScrollAreaChecks.Equal("window threw", s_WindowCalls + " " + s_Aborts, "1 1");
            ScrollAreaChecks.Equal("window area dropped", Innermost() == null, true);
        }

        static int s_Aborts;

        // An abort needs no report, but its group is left open all the same.
        void AbortInGroup(int id)
        {
            if (++s_Aborts != 1)
                return;
            GUI.BeginClipGroup(new Rect(0F, 0F, 50F, 50F));
            GUIUtility.AbortGUI();
        }

        void ThrowInArea(int id)
        {
            if (++s_WindowCalls != 1)
                return;
            GUI.BeginScrollArea(new Rect(0F, 0F, 50F, 50F), Vector2.zero, new Rect(0F, 0F, 100F, 500F));
            throw new InvalidOperationException("thrown inside a scroll area");
        }

        static string s_Pressed = "";
        static string s_Keyed = "";

        void RecordPress(int id)
        {
            EventType type = Event.current.type;
            if (type == EventType.MouseDown)
                s_Pressed += id + ",";
            else if (type == EventType.KeyDown)
                s_Keyed += id + ",";
        }

        static int s_ModalId;

        void DoModal(int id)
        {
            ++s_WindowCalls;
            s_ModalId = id;
        }

        static GUISkin s_WindowSkin;
        static bool s_Released;

        // Pressed far from the title: the whole window is the drag area.
        void DoWindow(int id)
        {
            ++s_WindowCalls;
            if (Event.current.type == EventType.MouseUp)
                s_Released = true;
            s_WindowSkin = GUI.guiSkin;
            GUI.DragWindow();
        }
    }
}
