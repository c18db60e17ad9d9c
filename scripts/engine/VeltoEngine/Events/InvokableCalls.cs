using System;
using System.Reflection;

namespace VeltoEngine.Events
{
    public delegate void EventAction();

    // Calls a parameterless action.
    public class ActionInvokableCall : BaseInvokableCall
    {
        private EventAction Delegate;

        // The combined action, for the listener list and its tests.
        public EventAction action
        {
            get { return Delegate; }
        }

        public ActionInvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate = (EventAction)System.Delegate.Combine(
                Delegate, System.Delegate.CreateDelegate(typeof(EventAction), target, theFunction));
        }

        public ActionInvokableCall(EventAction action)
        {
            Delegate = (EventAction)System.Delegate.Combine(Delegate, action);
        }

        public void Add(EventAction action)
        {
            Delegate = (EventAction)System.Delegate.Combine(Delegate, action);
        }

        public void Remove(EventAction action)
        {
            Delegate = (EventAction)System.Delegate.Remove(Delegate, action);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return Delegate != null && Delegate.Target == target && Delegate.Method.Equals(method);
        }

        public override void Call(object[] args)
        {
            if (AllowInvoke(Delegate))
                Delegate();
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
