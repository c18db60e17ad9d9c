using VeltoEngine;

namespace Hello
{
    // Logs a line each second of game time and moves its object one unit to the right with it; the
    // camera shows the last line as a label.
    public class Hello : MonoBehaviour
    {
        private int m_Seconds;
        private string m_Line = "Hello";

        private void Update()
        {
            if (Time.time < m_Seconds + 1)
                return;
            m_Seconds++;
            transform.position += Vector3.right;
            m_Line = "Hello at " + m_Seconds + " s, x = " + transform.position.x;
            Debug.Log(m_Line);
        }

        private void OnGUI()
        {
            GUI.Label(new Rect(20, 20, 300, 40), m_Line);
        }
    }
}
