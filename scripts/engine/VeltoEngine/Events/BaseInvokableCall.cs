using System;
using System.Reflection;

namespace VeltoEngine.Events
{
    // The base of the calls an event keeps: a target and a method bound later, or a delegate.
    public abstract class BaseInvokableCall
    {
        // Formatted with the argument's type first and the expected type second.
        private const string kWrongArgumentType = "Passed argument is of the wrong type. Type: {0} Expected: {1}";

        protected BaseInvokableCall() {}

        protected BaseInvokableCall(object target, MethodInfo function)
        {
            if (target == null)
                throw new ArgumentNullException("target");
            if (function == null)
                throw new ArgumentNullException("function");
        }

        public abstract bool Matches(object target, MethodInfo method);

        public abstract void Call(object[] args);

        // Instance methods need a live target.
        protected static bool AllowInvoke(Delegate @delegate)
        {
            return @delegate.Method.IsStatic || @delegate.Target != null;
        }

        // Null passes, and so does any instance of T; sealed value types are compared by class, so no
        // conversion is tried (a boxed enum is not its underlying integer).
        protected static void CheckArgumentType<T>(object arg)
        {
            if (arg == null)
                return;
            if (typeof(T).IsValueType ? arg.GetType() == typeof(T) : arg is T)
                return;
            throw new ArgumentException(EngineString.Format(kWrongArgumentType, new object[] {arg.GetType(), typeof(T)}));
        }
    }
}
