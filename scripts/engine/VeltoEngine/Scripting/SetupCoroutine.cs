using System;
using System.Reflection;

namespace VeltoEngine
{
    // Calls by name that the engine makes through reflection (messages with a value, statics).
    internal class SetupCoroutine
    {
        private const BindingFlags kMemberFlags =
            BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;
        private const BindingFlags kStaticFlags =
            BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
            {
                args = new object[1];
                args[0] = variable;
            }
            return behaviour.GetType().InvokeMember(name, kMemberFlags, null, behaviour, args, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
            {
                args = new object[1];
                args[0] = variable;
            }
            return klass.InvokeMember(name, kStaticFlags, null, null, args, null, null, null);
        }
    }
}
