using System;

namespace VeltoEngine
{
    // Script hosting of the platform's own script language: this platform has none, so running
    // does nothing and evaluating raises.
    public sealed class PlatformScript
    {
        public static void RunText(string text) {}

        public static void RunTextWithArguments(string text, object arguments) {}

        public static T EvaluateText<T>(string text, object[] arguments)
        {
            throw new NotSupportedException("Evaluating platform script text is not supported on this platform.");
        }
    }

    // Named values of the platform: none here, every lookup raises.
    public sealed class PlatformInfo
    {
        public static string FirstConstant
        {
            get { return LookupNamedValue("FirstConstant"); }
        }

        public static string SecondConstant
        {
            get { return LookupNamedValue("SecondConstant"); }
        }

        public static string LookupNamedValue(string name)
        {
            object[] arguments = new object[] { name };
            throw new NotSupportedException(
                string.Format("Platform value '{0}' is not available on this platform.", arguments));
        }
    }

    // Markers that the platform's own tools would read; nothing reads them here.
    public sealed class FirstMarkerAttribute : Attribute
    {
        public FirstMarkerAttribute() {}
    }

    public sealed class SecondMarkerAttribute : Attribute
    {
        public SecondMarkerAttribute() {}
    }

    public sealed class ThirdMarkerAttribute : Attribute
    {
        public ThirdMarkerAttribute() {}
    }
}
