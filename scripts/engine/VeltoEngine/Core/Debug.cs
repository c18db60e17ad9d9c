using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Script logging into the engine's central log; debug lines and the developer console do
    // nothing on this platform.
    public sealed class Debug
    {
        // Levels the engine maps to a log kind: 0 log, 1 warning, anything else error.
        private const int kLevelLog = 0;
        private const int kLevelWarning = 1;
        private const int kLevelError = 2;
        private const string kNullMessage = "Null";

        public Debug() {}

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration)
        {
            DrawLine(start, end, color, duration, true);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color)
        {
            DrawLine(start, end, color, 0F, true);
        }

        public static void DrawLine(Vector3 start, Vector3 end)
        {
            DrawLine(start, end, new Color(1F, 1F, 1F, 1F), 0F, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color,
                                                          float duration, bool depthTest);

        // Each component added in its own expression: the sum is rounded as one formula.
        public static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest)
        {
            float x = start.x + dir.x;
            float y = start.y + dir.y;
            float z = start.z + dir.z;
            DrawLine(start, new Vector3(x, y, z), color, duration, depthTest);
        }

        public static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration)
        {
            DrawRay(start, dir, color, duration, true);
        }

        public static void DrawRay(Vector3 start, Vector3 dir, Color color)
        {
            DrawRay(start, dir, color, 0F, true);
        }

        public static void DrawRay(Vector3 start, Vector3 dir)
        {
            DrawRay(start, dir, new Color(1F, 1F, 1F, 1F), 0F, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DebugBreak();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Log(int level, string message, Object context);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_LogException(Exception exception, Object obj);

        public static void Log(object message)
        {
            Internal_Log(kLevelLog, message != null ? message.ToString() : kNullMessage, null);
        }

        public static void Log(object message, Object context)
        {
            Internal_Log(kLevelLog, message != null ? message.ToString() : kNullMessage, context);
        }

        public static void LogError(object message)
        {
            Internal_Log(kLevelError, message != null ? message.ToString() : kNullMessage, null);
        }

        public static void LogError(object message, Object context)
        {
            Internal_Log(kLevelError, message.ToString(), context);
        }

        public static void LogWarning(object message)
        {
            Internal_Log(kLevelWarning, message.ToString(), null);
        }

        public static void LogWarning(object message, Object context)
        {
            Internal_Log(kLevelWarning, message.ToString(), context);
        }

        public static void LogException(Exception exception)
        {
            Internal_LogException(exception, null);
        }

        public static void LogException(Exception exception, Object context)
        {
            Internal_LogException(exception, context);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearDeveloperConsole();

        public static extern bool developerConsoleVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool isDebugBuild
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenConsoleFile();
    }
}
