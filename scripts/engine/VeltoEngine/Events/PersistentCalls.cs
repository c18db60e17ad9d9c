using System;
using System.Collections.Generic;
using System.Reflection;

namespace VeltoEngine.Events
{
    // How a persisted listener gets its argument.
    [Serializable]
    public enum PersistentCallMode
    {
        FromEvent = 0,
        NoArgument = 1,
        ObjectArgument = 2,
        IntArgument = 3,
        FloatArgument = 4,
        StringArgument = 5,
        BoolArgument = 6,
    }

    // A listener kept as data: target, method name and argument, built into a call on first use.
    [Serializable]
    public class PersistentCall
    {
        [SerializeField]
        private Object m_Target;
        [SerializeField]
        private string m_MethodName;
        [SerializeField]
        private CallArgumentCache m_Arguments = new CallArgumentCache();
        [SerializeField]
        private PersistentCallMode m_Mode = PersistentCallMode.FromEvent;
        // 0 is off; anything else runs.
        [SerializeField]
        private int m_CallState = 2;

        public Object target { get { return m_Target; } }
        public string methodName { get { return m_MethodName; } }
        public PersistentCallMode mode { get { return m_Mode; } set { m_Mode = value; } }
        public CallArgumentCache arguments { get { return m_Arguments; } }
        public int callState { get { return m_CallState; } set { m_CallState = value; } }

        public bool IsValid()
        {
            return target != null && !string.IsNullOrEmpty(methodName);
        }

        public BaseInvokableCall BuildRuntimeCall(ScriptEventBase theEvent)
        {
            if (m_CallState == 0 || theEvent == null)
                return null;
            MethodInfo method = theEvent.FindMethod(this);
            if (method == null || !theEvent.Accepts(this, method))
                return null;
            // A method that the lookup accepts may still not bind to the call's delegate type (an
            // integer argument offered to a float parameter): such a call is skipped like a missing one.
            try
            {
                switch (m_Mode)
                {
                case PersistentCallMode.FromEvent:
                    return theEvent.BuildCall(target, method);
                case PersistentCallMode.NoArgument:
                    return new ActionInvokableCall(target, method);
                case PersistentCallMode.ObjectArgument:
                    return BuildObjectArgumentCall(target, method, m_Arguments);
                case PersistentCallMode.IntArgument:
                    return new StoredArgumentInvokableCall<int>(target, method, m_Arguments.intArgument);
                case PersistentCallMode.FloatArgument:
                    return new StoredArgumentInvokableCall<float>(target, method, m_Arguments.floatArgument);
                case PersistentCallMode.StringArgument:
                    return new StoredArgumentInvokableCall<string>(target, method, m_Arguments.stringArgument);
                case PersistentCallMode.BoolArgument:
                    return new StoredArgumentInvokableCall<bool>(target, method, m_Arguments.boolArgument);
                default:
                    return null;
                }
            }
            catch (ArgumentException)
            {
                return null;
            }
            catch (TargetInvocationException)
            {
                return null;
            }
        }

        public static BaseInvokableCall BuildObjectArgumentCall(Object target, MethodInfo method, CallArgumentCache arguments)
        {
            Type argumentType = typeof(Object);
            if (!string.IsNullOrEmpty(arguments.objectArgumentAssemblyTypeName))
                argumentType = Type.GetType(arguments.objectArgumentAssemblyTypeName, false) ?? typeof(Object);
            Type callType = typeof(StoredArgumentInvokableCall<>).MakeGenericType(new Type[] {argumentType});
            ConstructorInfo constructor = callType.GetConstructor(new Type[] {typeof(Object), typeof(MethodInfo), argumentType});
            Object argument = arguments.objectArgument;
            if (argument != null && !argumentType.IsAssignableFrom(argument.GetType()))
                argument = null;
            // A destroyed object passes null too: the null-aware test above sees it as null.
            object passed = argument != null ? (object)argument : null;
            return constructor.Invoke(new object[] {target, method, passed}) as BaseInvokableCall;
        }

        public void SetTarget(Object newTarget, string newMethodName)
        {
            m_Target = newTarget;
            m_MethodName = newMethodName;
        }

        public void ClearTarget()
        {
            m_MethodName = string.Empty;
            m_Target = null;
        }
    }

    [Serializable]
    public class PersistentCallList
    {
        [SerializeField]
        private List<PersistentCall> m_Calls = new List<PersistentCall>();

        public int Count { get { return m_Calls.Count; } }

        public List<PersistentCall> All() { return m_Calls; }

        public PersistentCall Get(int index) { return m_Calls[index]; }

        public void AddNew() { m_Calls.Add(new PersistentCall()); }

        public void Add(PersistentCall call) { m_Calls.Add(call); }

        public void RemoveAt(int index) { m_Calls.RemoveAt(index); }

        public void Clear() { m_Calls.Clear(); }

        public void SetEventArgumentCall(int index, Object target, string methodName)
        {
            SetCall(index, target, methodName, PersistentCallMode.FromEvent);
        }

        public void SetNoArgumentCall(int index, Object target, string methodName)
        {
            SetCall(index, target, methodName, PersistentCallMode.NoArgument);
        }

        public void SetObjectCall(int index, Object target, Object argument, string methodName)
        {
            SetCall(index, target, methodName, PersistentCallMode.ObjectArgument);
            Get(index).arguments.objectArgument = argument;
        }

        public void SetIntCall(int index, Object target, int argument, string methodName)
        {
            SetCall(index, target, methodName, PersistentCallMode.IntArgument);
            Get(index).arguments.intArgument = argument;
        }

        public void SetFloatCall(int index, Object target, float argument, string methodName)
        {
            SetCall(index, target, methodName, PersistentCallMode.FloatArgument);
            Get(index).arguments.floatArgument = argument;
        }

        public void SetStringCall(int index, Object target, string argument, string methodName)
        {
            SetCall(index, target, methodName, PersistentCallMode.StringArgument);
            Get(index).arguments.stringArgument = argument;
        }

        public void SetBoolCall(int index, Object target, bool argument, string methodName)
        {
            SetCall(index, target, methodName, PersistentCallMode.BoolArgument);
            Get(index).arguments.boolArgument = argument;
        }

        private void SetCall(int index, Object target, string methodName, PersistentCallMode mode)
        {
            PersistentCall call = Get(index);
            call.SetTarget(target, methodName);
            call.mode = mode;
        }

        public void ClearCall(int index)
        {
            Get(index).ClearTarget();
        }

        public void RemoveMatching(Object target, string methodName)
        {
            List<PersistentCall> matching = new List<PersistentCall>();
            foreach (PersistentCall call in m_Calls)
            {
                if (call.target == target && call.methodName == methodName)
                    matching.Add(call);
            }
            m_Calls.RemoveAll(matching.Contains);
        }

        public void BuildInto(EventCallSet callSet, ScriptEventBase theEvent)
        {
            foreach (PersistentCall call in m_Calls)
            {
                if (!call.IsValid())
                    continue;
                BaseInvokableCall runtimeCall = call.BuildRuntimeCall(theEvent);
                if (runtimeCall != null)
                    callSet.AddPersistentCall(runtimeCall);
            }
        }
    }
}
