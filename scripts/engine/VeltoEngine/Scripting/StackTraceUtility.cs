using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace VeltoEngine
{
    // Turns managed exceptions and call stacks into the text the engine's log shows.
    public class StackTraceUtility
    {
        private const string kLineSeparator = "\n";
        private const string kLocationOpening = " (at ";
        private const string kClosing = ")";
        // Mono's raw frames: "at Type.Method (args) [0x0001c] in /path/File.cs:12".
        private const string kFramePrefix = "at ";
        private const string kOffsetMarker = "[0x";
        private const string kClosingBracket = "]";
        private const string kLocationMarker = "  in ";
        private const string kLocationNoise = " in <filename unknown>:0";
        // Mono 6.8 names a frame without debug information by its module's id: " in <0123...>:0".
        private const string kModuleIdOpening = " in <";
        private const string kModuleIdClosing = ">:0";

        private static string projectRoot = "";

        internal static void SetProjectFolder(string folder)
        {
            projectRoot = folder;
        }

        public static string ExtractStackTrace()
        {
            StackTrace trace = new StackTrace(1, true);
            return FormatStackTrace(trace);
        }

        private static bool IsSystemFrame(object text)
        {
            string frame = (string)text;
            return frame.StartsWith("VeltoEngine.Debug:Internal_Log") || frame.StartsWith("VeltoEngine.Debug:Log") ||
                   frame.StartsWith("VeltoEngine.StackTraceUtility:") || frame.StartsWith("VeltoEngine.MonoBehaviour:print") ||
                   frame.StartsWith("VeltoEngine.Application:CallLogCallback") || frame.StartsWith("System.Environment:");
        }

        public static string ExceptionToText(object exception)
        {
            string message;
            string stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kLineSeparator + stackTrace;
        }

        internal static void ExtractStringFromExceptionInternal(object exceptiono, out string message, out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");
            Exception exception = exceptiono as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception");

            StringBuilder builder = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string trace = "";
            while (exception != null)
            {
                if (trace.Length == 0)
                    trace = exception.StackTrace;
                else
                    trace = exception.StackTrace + kLineSeparator + trace;

                string description = exception.GetType().Name;
                string exceptionMessage = exception.Message;
                if (exceptionMessage != null && exceptionMessage.Trim().Length != 0)
                    description = description + ": " + exceptionMessage;
                message = description;
                if (exception.InnerException != null)
                    trace = "Rethrow as " + description + kLineSeparator + trace;
                exception = exception.InnerException;
            }
            builder.Append(trace + kLineSeparator);
            StackTrace current = new StackTrace(1, true);
            builder.Append(FormatStackTrace(current));
            stackTrace = builder.ToString();
        }

        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return String.Empty;
            string[] lines = oldString.Split('\n');
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();

            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n')
                    continue;
                if (line.StartsWith("in (unmanaged)"))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith("VeltoEngine.DebugInternal:"))
                    break;
                if (stripEngineInternalInformation && i < lines.Length - 1 && IsSystemFrame(line))
                {
                    if (IsSystemFrame(lines[i + 1]))
                        continue;
                    int cut = line.IndexOf(" (at");
                    if (cut != -1)
                        line = line.Substring(0, cut);
                }
                if (line.IndexOf("(wrapper managed-to-native)") != -1 || line.IndexOf("(wrapper delegate-invoke)") != -1 ||
                    line.IndexOf("at <0x00000> <unknown method>") != -1)
                    continue;
                if (stripEngineInternalInformation && line.StartsWith("[") && line.EndsWith(kClosingBracket))
                    continue;
                if (line.StartsWith(kFramePrefix))
                    line = line.Remove(0, kFramePrefix.Length);

                int offset = line.IndexOf(kOffsetMarker);
                int closing = offset != -1 ? line.IndexOf(kClosingBracket, offset) : -1;
                if (offset != -1 && closing > offset)
                    line = line.Remove(offset, closing - offset + 1);

                line = line.Replace(kLocationNoise, "");
                line = RemoveModuleIdLocation(line);
                if (projectRoot.Length != 0)
                    line = line.Replace(projectRoot, "");
                line = line.Replace('\\', '/');

                int location = line.LastIndexOf(kLocationMarker);
                if (location != -1)
                {
                    line = line.Remove(location, kLocationMarker.Length);
                    line = line.Insert(location, kLocationOpening);
                    line = line + kClosing;
                }
                builder.Append(line + kLineSeparator);
            }
            return builder.ToString();
        }

        private static string RemoveModuleIdLocation(string line)
        {
            int open = line.IndexOf(kModuleIdOpening);
            if (open == -1)
                return line;
            int close = line.IndexOf(kModuleIdClosing, open + kModuleIdOpening.Length);
            if (close == -1)
                return line;
            for (int i = open + kModuleIdOpening.Length; i < close; i++)
            {
                if (Uri.IsHexDigit(line[i]) == false)
                    return line;
            }
            return line.Remove(open, close + kModuleIdClosing.Length - open).TrimEnd();
        }

        internal static string FormatStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                string nameSpace = type.Namespace;
                if (nameSpace != null && nameSpace.Length != 0)
                {
                    builder.Append(nameSpace);
                    builder.Append(".");
                }
                builder.Append(type.Name);
                builder.Append(":");
                builder.Append(method.Name);
                builder.Append("(");
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(", ");
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(kClosing);

                string file = frame.GetFileName();
                if (file != null && !(type.Name == "Debug" && type.Namespace == "VeltoEngine"))
                {
                    builder.Append(kLocationOpening);
                    if (projectRoot.Length != 0 && file.StartsWith(projectRoot))
                        file = file.Substring(projectRoot.Length);
                    builder.Append(file);
                    builder.Append(":");
                    builder.Append(frame.GetFileLineNumber().ToString());
                    builder.Append(kClosing);
                }
                builder.Append(kLineSeparator);
            }
            return builder.ToString();
        }
    }
}
