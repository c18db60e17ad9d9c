using VeltoEngine;

namespace GUIDemo
{
    // A label, a styled label, a button that logs "clicked" and a window dragged by its title bar;
    // every change of the window's place is printed, and so are the first repaint's skin lookups
    // and each press as Event.current shows it.
    public class GUIDemo : MonoBehaviour
    {
        private Rect m_Window = new Rect(20f, 200f, 200f, 120f);
        private GUIStyle m_Big;
        private bool m_Logged;

        private void OnGUI()
        {
            Event e = Event.current;
            if (m_Big == null)
            {
                m_Big = new GUIStyle(GUI.skin.labelStyle);
                m_Big.fontSize = 20;
                m_Big.normal.textColor = Color.yellow;
            }
            if (!m_Logged && e.type == EventType.Repaint)
            {
                m_Logged = true;
                Debug.Log("repaint " + (int)e.type + " label style '" + GUI.skin.labelStyle.name + "' button found " +
                          (GUI.skin.StyleNamed("BUTTON") == GUI.skin.buttonStyle) + " big " + m_Big.fontSize);
            }
            if (e.type == EventType.MouseDown)
                Debug.Log("mouse down at " + e.mousePosition.x + " " + e.mousePosition.y + " button " + e.button);
            GUI.Label(new Rect(20f, 20f, 280f, 30f), "Hello from OnGUI");
            GUI.Label(new Rect(200f, 20f, 120f, 30f), "Styled", m_Big);
            if (GUI.Button(new Rect(20f, 60f, 160f, 40f), "Press me"))
                Debug.Log("clicked");
            Rect moved = GUI.Window(1, m_Window, DoWindow, "Drag me");
            if (moved.x != m_Window.x || moved.y != m_Window.y)
                Debug.Log("window at " + moved.x + " " + moved.y);
            m_Window = moved;
        }

        private void DoWindow(int id)
        {
            GUI.Label(new Rect(10f, 30f, 180f, 30f), "Inside the window");
            GUI.DragWindow(new Rect(0f, 0f, 10000f, 20f));
        }
    }
}
