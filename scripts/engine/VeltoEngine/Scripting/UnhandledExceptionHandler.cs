using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Catches the runtime's unhandled exceptions (those of script threads): logs the exception
    // chain and hands the fault to the native side. The scripting host calls RegisterUECatcher by
    // name once the engine module is loaded.
    internal sealed class UnhandledExceptionHandler
    {
        private static void RegisterUECatcher()
        {
            // The host calls this after every load of the engine module: subscribe once.
            AppDomain.CurrentDomain.UnhandledException -= OnUnhandledException;
            AppDomain.CurrentDomain.UnhandledException += OnUnhandledException;
        }

        private static void OnUnhandledException(object sender, UnhandledExceptionEventArgs args)
        {
            Exception exception = args.ExceptionObject as Exception;
            if (exception != null)
                LogExceptionChain("Unhandled Exception: ", exception);
            NativeUnhandledExceptionHandler();
        }

        private static void LogExceptionChain(string title, Exception exception)
        {
            string text = title + exception.GetType().FullName + ": " + exception.Message;
            if (exception.StackTrace != null)
                text += "\n" + exception.StackTrace;
            Debug.LogError(text);
            if (exception.InnerException != null)
                LogExceptionChain("Inner Exception: ", exception.InnerException);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void NativeUnhandledExceptionHandler();
    }
}
