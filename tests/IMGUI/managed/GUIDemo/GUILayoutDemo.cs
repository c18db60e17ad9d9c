using VeltoEngine;

namespace GUIDemo
{
    // The demo drawn with automatic layout: a label and a row with a button that logs "clicked", a
    // flexible gap and a second button; a button strip, a horizontal scroll bar and a scroll area of
    // six lines under it; a fixed area with a column, and a laid-out window dragged by any point.
    // The button's rectangle is printed once for the layout event and once for repaint, the other
    // controls' rectangles once, and every change of the strip's selection.
    public class GUILayoutDemo : MonoBehaviour
    {
        private Rect m_Window = new Rect(20f, 200f, 200f, 120f);
        private bool m_LoggedLayout;
        private bool m_LoggedRepaint;
        private int m_Strip;
        private float m_Bar;
        private Vector2 m_Scroll;
        private GUISkin m_Skin;

        // The built-in skin has no scroll-bar looks: the demo gives its bars and area the box's and
        // the button's backgrounds, and its window room for the title.
        private GUISkin DemoSkin()
        {
            if (m_Skin != null)
                return m_Skin;
            GUISkin builtin = GUI.skin;
            m_Skin = ScriptableObject.CreateInstance<GUISkin>();
            m_Skin.boxStyle = builtin.boxStyle;
            m_Skin.buttonStyle = builtin.buttonStyle;
            m_Skin.labelStyle = builtin.labelStyle;
            // Room for the title above the window's laid-out content.
            m_Skin.windowStyle = new GUIStyle(builtin.windowStyle);
            m_Skin.windowStyle.padding = new RectOffset(8, 8, 22, 8);
            m_Skin.windowStyle.contentOffset = new Vector2(0f, -19f);
            m_Skin.horizontalScrollbarStyle = Part(builtin.boxStyle, 0f, 14f);
            m_Skin.horizontalScrollbarThumbStyle = Part(builtin.buttonStyle, 0f, 14f);
            m_Skin.verticalScrollbarStyle = Part(builtin.boxStyle, 14f, 0f);
            m_Skin.verticalScrollbarThumbStyle = Part(builtin.buttonStyle, 14f, 0f);
            m_Skin.scrollViewStyle = new GUIStyle(builtin.boxStyle);
            m_Skin.scrollViewStyle.padding = new RectOffset(0, 0, 0, 0);
            return m_Skin;
        }

        private static GUIStyle Part(GUIStyle look, float width, float height)
        {
            GUIStyle style = new GUIStyle(look);
            style.fixedWidth = width;
            style.fixedHeight = height;
            style.padding = new RectOffset(0, 0, 0, 0);
            style.border = new RectOffset(2, 2, 2, 2);
            return style;
        }

        private static void LogRect(string what, Rect r)
        {
            Debug.Log(what + " at " + r.x + " " + r.y + " " + r.width + " " + r.height);
        }

        private void OnGUI()
        {
            GUI.skin = DemoSkin();
            EventType type = Event.current.type;
            bool firstRepaint = type == EventType.Repaint && !m_LoggedRepaint;
            GUILayout.Label("Laid out by the GUI");
            GUILayout.BeginRow(GUILayout.FixedWidthOption(300f));
            bool tapped = GUILayout.Button("Tap");
            Rect button = GUILayoutUtility.LastReservedRect();
            GUILayout.FlexibleGap();
            GUILayout.Button("Right");
            GUILayout.EndRow();
            if (tapped)
                Debug.Log("clicked");
            if ((type == EventType.Layout && !m_LoggedLayout) || firstRepaint)
            {
                if (type == EventType.Layout)
                    m_LoggedLayout = true;
                else
                    m_LoggedRepaint = true;
                LogRect("button in " + type, button);
            }

            int strip = GUILayout.ButtonStrip(m_Strip, new string[] { "One", "Two", "Three" });
            if (firstRepaint)
                LogRect("strip", GUILayoutUtility.LastReservedRect());
            if (strip != m_Strip)
                Debug.Log("strip selected " + strip);
            m_Strip = strip;
            m_Bar = GUILayout.HScrollbar(m_Bar, 20f, 0f, 100f, GUILayout.FixedWidthOption(180f));
            if (firstRepaint)
                LogRect("scroll bar", GUILayoutUtility.LastReservedRect());
            m_Scroll = GUILayout.BeginScrollArea(m_Scroll, GUILayout.FixedWidthOption(180f), GUILayout.FixedHeightOption(70f));
            for (int i = 0; i < 6; ++i)
                GUILayout.Label("Line " + i);
            GUILayout.EndScrollArea();
            if (firstRepaint)
                LogRect("scroll area", GUILayoutUtility.LastReservedRect());

            GUILayout.BeginFixedArea(new Rect(200f, 100f, 110f, 80f));
            GUILayout.BeginColumn(GUI.skin.boxStyle);
            GUILayout.Label("In an area");
            GUILayout.Gap(10f);
            GUILayout.EndColumn();
            GUILayout.EndFixedArea();
            Rect moved = GUILayout.Window(2, m_Window, DoWindow, "Laid-out window");
            if (moved.x != m_Window.x || moved.y != m_Window.y)
                Debug.Log("window at " + moved.x + " " + moved.y + " size " + moved.width + " " + moved.height);
            m_Window = moved;
        }

        private void DoWindow(int id)
        {
            GUILayout.Label("Inside the laid-out window");
            GUILayout.Button("In window");
            GUI.DragWindow();
        }
    }
}
