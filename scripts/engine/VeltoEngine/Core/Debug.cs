using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Script logging into the engine's central log.
    public sealed class Debug
    {
        // Levels the engine maps to a log kind: 0 log, 1 warning, anything else error.
        private const int kLevelError = 2;

        public Debug() {}

        public static void LogError(object message)
        {
            Internal_Log(kLevelError, message != null ? message.ToString() : "Null", null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Log(int level, string message, Object context);
    }
}
