using System.Runtime.CompilerServices;

// The engine's core-library internal calls declared where a test can call them: the runtime binds
// an internal call by its class and method name, whichever assembly declares it.
namespace System
{
    public static class Console
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToVeltoLog(string text);
    }
}
