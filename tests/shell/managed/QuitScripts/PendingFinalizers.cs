using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Threading;
using VeltoEngine;

namespace QuitScripts
{
    // At quit, leaves the engine's script wrappers queued for finalization behind a finalizer that
    // holds the runtime's finalizer thread for a while, so that they are still pending when the
    // Player's clean-up starts. Prints "quit probe: ..." lines.
    public class PendingFinalizers : MonoBehaviour
    {
        const int kEachKind = 50;

        // Its finalizer keeps the finalizer thread busy: everything queued after it waits.
        class Gate
        {
            public static volatile bool entered;

            ~Gate()
            {
                entered = true;
                Console.WriteLine("quit probe: the gate holds the finalizer thread");
                Thread.Sleep(300);
                Console.WriteLine("quit probe: the gate lets the finalizers go");
            }
        }

        List<object> m_Wrappers = new List<object>();

        void Start()
        {
            MakeWrappers(m_Wrappers);
            Console.WriteLine("quit probe: " + m_Wrappers.Count + " wrappers made");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void MakeWrappers(List<object> wrappers)
        {
            for (int i = 0; i < kEachKind; i++)
            {
                wrappers.Add(new AsyncOperation());
                wrappers.Add(new AnimationCurve(new Keyframe(0F, 0F), new Keyframe(1F, 1F)));
                wrappers.Add(new Gradient());
                wrappers.Add(new GUIStyle());
                wrappers.Add(new RectOffset());
                wrappers.Add(new Event());
                wrappers.Add(new NavMeshPath());
                wrappers.Add(new Ping("127.0.0.1"));
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void DropGate()
        {
            new Gate();
        }

        void OnApplicationQuit()
        {
            // Until the finalizer thread has entered the gate, however late a loaded machine runs
            // it (a bound for a hang only: 30 s).
            for (int tries = 0; tries < 3000 && !Gate.entered; tries++)
            {
                DropGate();
                GC.Collect();
                Thread.Sleep(10);
            }
            m_Wrappers.Clear();
            m_Wrappers = null;
            GC.Collect();
            Console.WriteLine("quit probe: the gate " + (Gate.entered ? "is" : "is not") +
                              " closed and the wrappers are dropped");
        }
    }
}
