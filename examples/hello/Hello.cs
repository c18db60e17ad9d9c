using VeltoEngine;

namespace Hello
{
    // Logs a line each second of game time and moves its object one unit to the right with it.
    public class Hello : MonoBehaviour
    {
        private int m_Seconds;

        private void Update()
        {
            if (Time.time < m_Seconds + 1)
                return;
            m_Seconds++;
            transform.position += Vector3.right;
            Debug.Log("Hello at " + m_Seconds + " s, x = " + transform.position.x);
        }
    }
}
