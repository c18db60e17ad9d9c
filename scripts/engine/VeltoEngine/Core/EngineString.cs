using System.Globalization;
using System.Threading;

namespace VeltoEngine
{
    // The one formatting entry point of the value types' text conversions.
    public sealed class EngineString
    {
        public EngineString() {}

        public static string Format(string fmt, params object[] args)
        {
            return string.Format(fmt, args);
        }

        // Called once at scripting start-up: script formatting must not follow the machine's locale.
        public static void PinCulture()
        {
            CultureInfo culture = CultureInfo.GetCultureInfo("en-US");
            CultureInfo.DefaultThreadCurrentCulture = culture;
            CultureInfo.DefaultThreadCurrentUICulture = culture;
            Thread.CurrentThread.CurrentCulture = culture;
            Thread.CurrentThread.CurrentUICulture = culture;
        }
    }
}
