using System.Runtime.CompilerServices;

// Core-library internal calls that the device's core library declares and this one does not,
// declared where a test can ask the runtime for their bodies: the runtime binds an internal call
// by its class and method name, whichever assembly declares it.
namespace System
{
    public static class Console
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToVeltoLog(string text);
    }

    public static class Environment
    {
        public static extern bool SocketSecurityEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string EmbeddingHostName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
