using System;
using VeltoEngine;

namespace AnimationScripts
{
    // Logs each animation event with its argument and where the cube is; the frames advance by a
    // fixed 1/60 s so that the run is the same on every machine.
    public class EventLogger : MonoBehaviour
    {
        // The level load restarts the clocks after Awake: the capture rate is set from Start on.
        void Start()
        {
            Time.captureFramerate = 60;
        }

        int m_Frames;

        // Written by the clip's float curves, in step with the cube's x.
        public float speed = -1;
        public bool moving;

        void Update()
        {
            m_Frames++;
            if (m_Frames == 1)
                Console.WriteLine("anim: frame 1 moving " + moving);
            if (m_Frames == 30)
                Console.WriteLine("anim: frame 30 x " + transform.localPosition.x.ToString("0.0") + " speed " +
                                  speed.ToString("0.0") + " moving " + moving);
        }

        void OnStep(string text)
        {
            Console.WriteLine("anim: event " + text + " x " + transform.localPosition.x.ToString("0.0"));
        }
    }
}
