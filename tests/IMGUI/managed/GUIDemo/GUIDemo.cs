using VeltoEngine;

namespace GUIDemo
{
    // A label, a button that logs "clicked" and a window dragged by its title bar; every change of
    // the window's place is printed.
    public class GUIDemo : MonoBehaviour
    {
        private Rect m_Window = new Rect(20f, 200f, 200f, 120f);

        private void OnGUI()
        {
            GUI.Label(new Rect(20f, 20f, 280f, 30f), "Hello from OnGUI");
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
