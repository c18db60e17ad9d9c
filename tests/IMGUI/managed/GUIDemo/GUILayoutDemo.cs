using VeltoEngine;

namespace GUIDemo
{
    // The demo drawn with automatic layout: a label and a row with a button that logs "clicked", a
    // flexible gap and a second button, a fixed area with a column, and a laid-out window dragged by
    // any point. The button's rectangle is printed once for the layout event and once for repaint.
    public class GUILayoutDemo : MonoBehaviour
    {
        private Rect m_Window = new Rect(20f, 200f, 200f, 120f);
        private bool m_LoggedLayout;
        private bool m_LoggedRepaint;

        private void OnGUI()
        {
            EventType type = Event.current.type;
            GUILayout.Label("Laid out by the GUI");
            GUILayout.BeginRow(GUILayout.FixedWidthOption(300f));
            bool tapped = GUILayout.Button("Tap");
            Rect button = GUILayoutUtility.LastReservedRect();
            GUILayout.FlexibleGap();
            GUILayout.Button("Right");
            GUILayout.EndRow();
            if (tapped)
                Debug.Log("clicked");
            if ((type == EventType.Layout && !m_LoggedLayout) || (type == EventType.Repaint && !m_LoggedRepaint))
            {
                if (type == EventType.Layout)
                    m_LoggedLayout = true;
                else
                    m_LoggedRepaint = true;
                Debug.Log("button in " + type + " at " + button.x + " " + button.y + " " + button.width + " " + button.height);
            }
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
