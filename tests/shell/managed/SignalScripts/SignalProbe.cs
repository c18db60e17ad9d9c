using System;
using System.Threading;
using VeltoEngine;

namespace SignalScripts
{
    // At its second frame reads a field through a null reference and divides by zero, and prints
    // "signals: caught <exception> <exception>". At its third prints "signals: <mode>" and then
    // stays where VELTO_SIGNAL_PROBE_MODE asks: "script" spins in script code, "native" sleeps in
    // the runtime's native code, and any other mode returns, so that the Player waits between
    // frames.
    public class SignalProbe : MonoBehaviour
    {
        class Holder
        {
            public int value = 1;
        }

        static int s_Spins;
        // Not constants, so that the faults happen when the code runs.
        static int s_Zero = Environment.TickCount < 0 ? 0 : 0;
        static Holder s_Missing = Environment.TickCount < 0 ? new Holder() : null;
        int m_Update;

        void Update()
        {
            ++m_Update;
            if (m_Update == 2)
            {
                string caught = "signals: caught";
                try
                {
                    s_Spins += s_Missing.value;
                }
                catch (Exception exception)
                {
                    caught += " " + exception.GetType().Name;
                }
                try
                {
                    s_Spins += 7 / s_Zero;
                }
                catch (Exception exception)
                {
                    caught += " " + exception.GetType().Name;
                }
                Console.WriteLine(caught);
            }
            if (m_Update != 3)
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
