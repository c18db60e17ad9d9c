using System;
using System.Reflection;

namespace VeltoEngine.Events
{
    public delegate void VeltoAction();

    // Base of every listener call a listener list can invoke.
    public abstract class BaseInvokableCall
    {
        protected BaseInvokableCall() {}

        protected BaseInvokableCall(object target, MethodInfo function)
        {
            if (target == null)
                throw new ArgumentNullException("target");
            if (function == null)
                throw new ArgumentNullException("function");
        }

        public abstract void Invoke(object[] args);

        public abstract bool Find(object targetObj, MethodInfo method);

        protected static void ThrowOnInvalidArg<T>(object arg)
        {
            if (arg != null && !(arg is T))
                throw new ArgumentException(EngineString.Format("Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}",
                                                                arg.GetType(), typeof(T)));
        }

        // A delegate to an instance method needs a live target.
        protected static bool AllowInvoke(Delegate @delegate)
        {
            if (@delegate.Method.IsStatic)
                return true;
            return @delegate.Target != null;
        }
    }

    // Calls a parameterless action.
    public class ActionInvokableCall : BaseInvokableCall
    {
        private VeltoAction Delegate;

        // The combined action, for the listener list and its tests.
        public VeltoAction action
        {
            get { return Delegate; }
        }

        public ActionInvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate = (VeltoAction)System.Delegate.Combine(
                Delegate, System.Delegate.CreateDelegate(typeof(VeltoAction), target, theFunction));
        }

        public ActionInvokableCall(VeltoAction action)
        {
            Delegate = (VeltoAction)System.Delegate.Combine(Delegate, action);
        }

        public void Add(VeltoAction action)
        {
            Delegate = (VeltoAction)System.Delegate.Combine(Delegate, action);
        }

        public void Remove(VeltoAction action)
        {
            Delegate = (VeltoAction)System.Delegate.Remove(Delegate, action);
        }

        public override void Invoke(object[] args)
        {
            if (AllowInvoke(Delegate))
                Delegate();
        }

        public override bool Find(object targetObj, MethodInfo method)
        {
            return Delegate != null && Delegate.Target == targetObj && Delegate.Method.Equals(method);
        }
    }

    // The one fixed argument of a persisted listener.
    [Serializable]
    public class CallArgumentCache
    {
        [SerializeField]
        private Object m_ObjectArgument;
        [SerializeField]
        private string m_ObjectArgumentAssemblyTypeName;
        [SerializeField]
        private int m_IntArgument;
        [SerializeField]
        private string m_StringArgument;
        [SerializeField]
        private float m_FloatArgument;
        [SerializeField]
        private bool m_BoolArgument;

        public CallArgumentCache() {}

        public Object objectArgument
        {
            get { return m_ObjectArgument; }
            set
            {
                m_ObjectArgument = value;
                m_ObjectArgumentAssemblyTypeName = value != null ? value.GetType().AssemblyQualifiedName : string.Empty;
            }
        }

        public string objectArgumentAssemblyTypeName
        {
            get { return m_ObjectArgumentAssemblyTypeName; }
        }

        public int intArgument
        {
            get { return m_IntArgument; }
            set { m_IntArgument = value; }
        }

        public string stringArgument
        {
            get { return m_StringArgument; }
            set { m_StringArgument = value; }
        }

        public float floatArgument
        {
            get { return m_FloatArgument; }
            set { m_FloatArgument = value; }
        }

        public bool boolArgument
        {
            get { return m_BoolArgument; }
            set { m_BoolArgument = value; }
        }
    }
}
