using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // Starts the run tracker's sampling twice and prints how many samples one second of game time holds.
    public class RunProbe : MonoBehaviour
    {
        private int m_Frame;

        private void Update()
        {
            m_Frame++;
            RunTracker tracker = RunTracker.Instance;
            if (m_Frame == 2)
            {
                tracker.profile = new StatProfile();
                tracker.StartSampling();
                tracker.StartSampling();
                Console.WriteLine("run: sampling " + tracker.sampling);
            }
            else if (m_Frame == 12)
            {
                Console.WriteLine("run: samples " +
                                  Mathf.RoundToInt(tracker.run.time / tracker.sampleInterval).ToString(CultureInfo.InvariantCulture));
            }
        }
    }
}
