using System;
using VeltoEngine;

namespace TimeScripts
{
    // Prints the clocks each frame, as "time: <frameCount> <time> <deltaTime> <unscaledTime>
    // <unscaledDeltaTime> <realtimeSinceStartup> <fixed steps so far>", and each fixed step as
    // "fixed: <fixedTime> <time>"; halves the time scale after frame 10. The camera's clear colour
    // follows the game time, so that the screenshot shows the last frame's time.
    public class TimeProbe : MonoBehaviour
    {
        int m_FixedSteps;

        void FixedUpdate()
        {
            ++m_FixedSteps;
            Console.WriteLine("fixed: " + Time.fixedTime.ToString("R") + " " + Time.time.ToString("R"));
        }

        void Update()
        {
            Console.WriteLine("time: " + Time.frameCount + " " + Time.time.ToString("R") + " " +
                              Time.deltaTime.ToString("R") + " " + Time.unscaledTime.ToString("R") + " " +
                              Time.unscaledDeltaTime.ToString("R") + " " +
                              Time.realtimeSinceStartup.ToString("R") + " " + m_FixedSteps);
            if (Time.frameCount == 10)
                Time.timeScale = 0.5f;
            float t = Time.time;
            GetComponent<Camera>().backgroundColor = new Color(t % 1.0f, (t * 0.37f) % 1.0f, 0.25f, 1.0f);
        }
    }
}
