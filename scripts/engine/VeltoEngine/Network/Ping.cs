using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // A ping to an address measured in the background; poll isDone, then read time.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Ping
    {
        // The native ping record; null after DestroyPing.
        internal IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Ping(string address);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DestroyPing();

        ~Ping()
        {
            DestroyPing();
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern string ip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
