using System;
using System.Threading;
using VeltoEngine;

namespace SignalScripts
{
    // At its third frame prints "signals: <mode>" and then stays where VELTO_SIGNAL_PROBE_MODE asks:
    // "script" spins in script code, "native" sleeps in the runtime's native code, and any other
    // mode returns, so that the Player waits between frames.
    public class SignalProbe : MonoBehaviour
    {
        static int s_Spins;
        int m_Update;

        void Update()
        {
            if (++m_Update != 3)
                return;
            string mode = Environment.GetEnvironmentVariable("VELTO_SIGNAL_PROBE_MODE") ?? "idle";
            Console.WriteLine("signals: " + mode);
            if (mode == "script")
            {
                while (true)
                    ++s_Spins;
            }
            if (mode == "native")
                Thread.Sleep(Timeout.Infinite);
        }
    }
}
