using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // The engine's entry for invoking a list of listener methods on one target with one argument
    // list; a listener that throws is logged and the next one still runs.
    public class WeakListenerBindings
    {
        public WeakListenerBindings() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeCallbacks(object target, GCHandle methodsHandle, object[] args);
    }
}
