using System;
using System.Reflection;
using System.Threading;

namespace RuntimeFixtures
{
    // Exceptions nobody catches: on a script thread of their own, or handed to the domain's
    // handlers on the calling thread as the runtime does for its main thread.
    public static class ThreadFaults
    {
        public static void ThrowOnScriptThread()
        {
            Thread thread = new Thread(Throw);
            thread.Start();
            thread.Join();
        }

        public static void RaiseOnThisThread()
        {
            FieldInfo field =
                typeof(AppDomain).GetField("UnhandledException", BindingFlags.Instance | BindingFlags.NonPublic);
            UnhandledExceptionEventHandler handlers =
                (UnhandledExceptionEventHandler)field.GetValue(AppDomain.CurrentDomain);
            handlers(AppDomain.CurrentDomain,
                     new UnhandledExceptionEventArgs(new InvalidOperationException("thrown on the main thread"), true));
        }

        private static void Throw()
        {
            throw new InvalidOperationException("thrown on a script thread", new ArgumentException("the inner cause"));
        }
    }
}
