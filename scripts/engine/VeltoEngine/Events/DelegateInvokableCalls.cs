using System;
using System.Reflection;

namespace VeltoEngine.Events
{
    public delegate void EventAction<T0>(T0 arg0);
    public delegate void EventAction<T0, T1>(T0 arg0, T1 arg1);
    public delegate void EventAction<T0, T1, T2>(T0 arg0, T1 arg1, T2 arg2);
    public delegate void EventAction<T0, T1, T2, T3>(T0 arg0, T1 arg1, T2 arg2, T3 arg3);

    // Calls with one to four typed arguments; the parameterless one is ActionInvokableCall.
    public class DelegateInvokableCall<T1> : BaseInvokableCall
    {
        private EventAction<T1> m_Delegate;

        protected event EventAction<T1> Delegate
        {
            add { lock (this) m_Delegate = (EventAction<T1>)System.Delegate.Combine(m_Delegate, value); }
            remove { lock (this) m_Delegate = (EventAction<T1>)System.Delegate.Remove(m_Delegate, value); }
        }

        public DelegateInvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction<T1>)System.Delegate.CreateDelegate(typeof(EventAction<T1>), target, theFunction);
        }

        public DelegateInvokableCall(EventAction<T1> action)
        {
            Delegate += action;
        }

        public override void Call(object[] args)
        {
            if (args.Length != 1)
                throw new ArgumentException("Passed argument 'args' is invalid size. Expected size is 1");
            CheckArgumentType<T1>(args[0]);
            if (m_Delegate != null && AllowInvoke(m_Delegate))
                m_Delegate((T1)args[0]);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }

    public class DelegateInvokableCall<T1, T2> : BaseInvokableCall
    {
        private EventAction<T1, T2> m_Delegate;

        protected event EventAction<T1, T2> Delegate
        {
            add { lock (this) m_Delegate = (EventAction<T1, T2>)System.Delegate.Combine(m_Delegate, value); }
            remove { lock (this) m_Delegate = (EventAction<T1, T2>)System.Delegate.Remove(m_Delegate, value); }
        }

        public DelegateInvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction<T1, T2>)System.Delegate.CreateDelegate(typeof(EventAction<T1, T2>), target, theFunction);
        }

        public DelegateInvokableCall(EventAction<T1, T2> action)
        {
            Delegate += action;
        }

        public override void Call(object[] args)
        {
            if (args.Length != 2)
                throw new ArgumentException("Passed argument 'args' is invalid size. Expected size is 2");
            CheckArgumentType<T1>(args[0]);
            CheckArgumentType<T2>(args[1]);
            if (m_Delegate != null && AllowInvoke(m_Delegate))
                m_Delegate((T1)args[0], (T2)args[1]);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }

    public class DelegateInvokableCall<T1, T2, T3> : BaseInvokableCall
    {
        private EventAction<T1, T2, T3> m_Delegate;

        protected event EventAction<T1, T2, T3> Delegate
        {
            add { lock (this) m_Delegate = (EventAction<T1, T2, T3>)System.Delegate.Combine(m_Delegate, value); }
            remove { lock (this) m_Delegate = (EventAction<T1, T2, T3>)System.Delegate.Remove(m_Delegate, value); }
        }

        public DelegateInvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction<T1, T2, T3>)System.Delegate.CreateDelegate(typeof(EventAction<T1, T2, T3>), target, theFunction);
        }

        public DelegateInvokableCall(EventAction<T1, T2, T3> action)
        {
            Delegate += action;
        }

        public override void Call(object[] args)
        {
            if (args.Length != 3)
                throw new ArgumentException("Passed argument 'args' is invalid size. Expected size is 3");
            CheckArgumentType<T1>(args[0]);
            CheckArgumentType<T2>(args[1]);
            CheckArgumentType<T3>(args[2]);
            if (m_Delegate != null && AllowInvoke(m_Delegate))
                m_Delegate((T1)args[0], (T2)args[1], (T3)args[2]);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }

    public class DelegateInvokableCall<T1, T2, T3, T4> : BaseInvokableCall
    {
        private EventAction<T1, T2, T3, T4> m_Delegate;

        protected event EventAction<T1, T2, T3, T4> Delegate
        {
            add { lock (this) m_Delegate = (EventAction<T1, T2, T3, T4>)System.Delegate.Combine(m_Delegate, value); }
            remove { lock (this) m_Delegate = (EventAction<T1, T2, T3, T4>)System.Delegate.Remove(m_Delegate, value); }
        }

        public DelegateInvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction<T1, T2, T3, T4>)System.Delegate.CreateDelegate(
                typeof(EventAction<T1, T2, T3, T4>), target, theFunction);
        }

        public DelegateInvokableCall(EventAction<T1, T2, T3, T4> action)
        {
            Delegate += action;
        }

        public override void Call(object[] args)
        {
            if (args.Length != 4)
                throw new ArgumentException("Passed argument 'args' is invalid size. Expected size is 4");
            CheckArgumentType<T1>(args[0]);
            CheckArgumentType<T2>(args[1]);
            CheckArgumentType<T3>(args[2]);
            CheckArgumentType<T4>(args[3]);
            if (m_Delegate != null && AllowInvoke(m_Delegate))
                m_Delegate((T1)args[0], (T2)args[1], (T3)args[2], (T4)args[3]);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }

    // A persisted listener with its one argument fixed when it was built.
    public class StoredArgumentInvokableCall<T> : DelegateInvokableCall<T>
    {
        private readonly object[] m_Arg1;

        public StoredArgumentInvokableCall(Object target, MethodInfo theFunction, T argument) : base(target, theFunction)
        {
            m_Arg1 = new object[1];
            m_Arg1[0] = argument;
        }

        public override void Call(object[] args)
        {
            base.Call(m_Arg1);
        }
    }
}
