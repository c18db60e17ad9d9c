using System;
using System.Collections.Generic;
using System.Reflection;

namespace VeltoEngine.Events
{
    // The built calls of one event: the persistent ones, then those added at run time.
    public class EventCallSet
    {
        private readonly List<BaseInvokableCall> m_PersistentCalls = new List<BaseInvokableCall>();
        private readonly List<BaseInvokableCall> m_RuntimeCalls = new List<BaseInvokableCall>();
        // Each raise walks its own snapshot with its own argument array, so a listener that raises
        // this event again, or throws, cannot empty the list an outer raise is walking, leave
        // entries in it, or change the arguments its remaining listeners get. Frames are reused.
        private readonly Stack<RaiseFrame> m_FramePool = new Stack<RaiseFrame>();

        internal sealed class RaiseFrame
        {
            internal readonly List<BaseInvokableCall> snapshot = new List<BaseInvokableCall>();
            internal object[] arguments;
        }

        public int Count
        {
            get { return m_PersistentCalls.Count + m_RuntimeCalls.Count; }
        }

        public void AddPersistentCall(BaseInvokableCall call)
        {
            m_PersistentCalls.Add(call);
        }

        public void AddRuntimeCall(BaseInvokableCall call)
        {
            m_RuntimeCalls.Add(call);
        }

        public void RemoveRuntimeCalls(object targetObj, MethodInfo method)
        {
            List<BaseInvokableCall> matching = new List<BaseInvokableCall>();
            for (int i = 0; i < m_RuntimeCalls.Count; ++i)
            {
                if (m_RuntimeCalls[i].Matches(targetObj, method))
                    matching.Add(m_RuntimeCalls[i]);
            }
            m_RuntimeCalls.RemoveAll(matching.Contains);
        }

        public void ClearRuntimeCalls()
        {
            m_RuntimeCalls.Clear();
        }

        public void ClearPersistentCalls()
        {
            m_PersistentCalls.Clear();
        }

        // A frame from the pool whose argument array has that length.
        internal RaiseFrame TakeFrame(int argumentCount)
        {
            RaiseFrame frame = m_FramePool.Count > 0 ? m_FramePool.Pop() : new RaiseFrame();
            if (frame.arguments == null || frame.arguments.Length != argumentCount)
                frame.arguments = new object[argumentCount];
            return frame;
        }

        public void Raise(object[] parameters)
        {
            Raise(m_FramePool.Count > 0 ? m_FramePool.Pop() : new RaiseFrame(), parameters);
        }

        // Raises with the frame's arguments and gives the frame back.
        internal void Raise(RaiseFrame frame)
        {
            Raise(frame, frame.arguments);
        }

        private void Raise(RaiseFrame frame, object[] parameters)
        {
            List<BaseInvokableCall> snapshot = frame.snapshot;
            try
            {
                snapshot.AddRange(m_PersistentCalls);
                snapshot.AddRange(m_RuntimeCalls);
                for (int i = 0; i < snapshot.Count; ++i)
                    snapshot[i].Call(parameters);
            }
            finally
            {
                snapshot.Clear();
                if (frame.arguments != null)
                    Array.Clear(frame.arguments, 0, frame.arguments.Length);
                m_FramePool.Push(frame);
            }
        }
    }

    [Serializable]
    public abstract class ScriptEventBase : ISerializationCallbackReceiver
    {
        [NonSerialized]
        private EventCallSet m_Calls;
        [SerializeField]
        private PersistentCallList m_PersistentCalls;
        [SerializeField]
        private string m_TypeName;
        [NonSerialized]
        private bool m_CallsDirty = true;

        protected ScriptEventBase()
        {
            m_CallsDirty = true;
            m_Calls = new EventCallSet();
            m_PersistentCalls = new PersistentCallList();
            m_TypeName = GetType().AssemblyQualifiedName;
        }

        public void OnBeforeSerialize() {}

        public void OnAfterDeserialize()
        {
            MarkPersistentCallsDirty();
            m_TypeName = GetType().AssemblyQualifiedName;
        }

        protected abstract MethodInfo FindEventMethod(string name, object targetObj);

        // A persisted listener whose method was found is built only when this accepts it; events
        // whose rows come from scene data narrow what those rows may call.
        protected virtual bool AcceptsPersistentCall(PersistentCall call, MethodInfo method)
        {
            return true;
        }

        internal bool Accepts(PersistentCall call, MethodInfo method)
        {
            return AcceptsPersistentCall(call, method);
        }

        internal abstract BaseInvokableCall BuildCall(object target, MethodInfo theFunction);

        internal MethodInfo FindMethod(PersistentCall call)
        {
            Type argumentType = typeof(Object);
            if (!string.IsNullOrEmpty(call.arguments.objectArgumentAssemblyTypeName))
                argumentType = Type.GetType(call.arguments.objectArgumentAssemblyTypeName, false) ?? typeof(Object);
            return FindMethod(call.methodName, call.target, call.mode, argumentType);
        }

        internal MethodInfo FindMethod(string name, object listener, PersistentCallMode mode, Type argumentType)
        {
            switch (mode)
            {
            case PersistentCallMode.FromEvent:
                return FindEventMethod(name, listener);
            case PersistentCallMode.NoArgument:
                return FindValidMethod(listener, name, new Type[0]);
            case PersistentCallMode.ObjectArgument:
                return FindValidMethod(listener, name, new Type[] {argumentType ?? typeof(Object)});
            case PersistentCallMode.IntArgument:
                return FindValidMethod(listener, name, new Type[] {typeof(int)});
            case PersistentCallMode.FloatArgument:
                return FindValidMethod(listener, name, new Type[] {typeof(float)});
            case PersistentCallMode.StringArgument:
                return FindValidMethod(listener, name, new Type[] {typeof(string)});
            case PersistentCallMode.BoolArgument:
                return FindValidMethod(listener, name, new Type[] {typeof(bool)});
            default:
                return null;
            }
        }

        public int PersistentCount
        {
            get { return m_PersistentCalls.Count; }
        }

        public Object PersistentTarget(int index)
        {
            PersistentCall call = m_PersistentCalls.Get(index);
            return call != null ? call.target : null;
        }

        public string PersistentMethodName(int index)
        {
            PersistentCall call = m_PersistentCalls.Get(index);
            return call != null ? call.methodName : string.Empty;
        }

        // The stored persistent data; its set operations do not mark the event dirty by themselves.
        public PersistentCallList persistentCalls
        {
            get { return m_PersistentCalls; }
        }

        // The event's own assembly-qualified type name, kept with the serialized data.
        internal string typeName
        {
            get { return m_TypeName; }
        }

        internal EventCallSet callSet
        {
            get { return m_Calls; }
        }

        public void MarkPersistentCallsDirty()
        {
            m_Calls.ClearPersistentCalls();
            m_CallsDirty = true;
        }

        internal void RebuildPersistentCallsIfDirty()
        {
            if (!m_CallsDirty)
                return;
            m_PersistentCalls.BuildInto(m_Calls, this);
            m_CallsDirty = false;
        }

        public void SetPersistentCallState(int index, int state)
        {
            PersistentCall call = m_PersistentCalls.Get(index);
            if (call != null)
                call.callState = state;
            MarkPersistentCallsDirty();
        }

        public void AddRuntimeListener(object targetObj, MethodInfo method)
        {
            AddInvokableCall(BuildCall(targetObj, method));
        }

        public void AddInvokableCall(BaseInvokableCall call)
        {
            m_Calls.AddRuntimeCall(call);
        }

        public void RemoveRuntimeListener(object targetObj, MethodInfo method)
        {
            m_Calls.RemoveRuntimeCalls(targetObj, method);
        }

        public void RemoveAllRuntimeListeners()
        {
            m_Calls.ClearRuntimeCalls();
        }

        protected void Raise(object[] parameters)
        {
            RebuildPersistentCallsIfDirty();
            m_Calls.Raise(parameters);
        }

        // The frame of one raise; fill its arguments, then raise it.
        internal EventCallSet.RaiseFrame TakeRaiseFrame(int argumentCount)
        {
            return m_Calls.TakeFrame(argumentCount);
        }

        internal void Raise(EventCallSet.RaiseFrame frame)
        {
            RebuildPersistentCallsIfDirty();
            m_Calls.Raise(frame);
        }

        public override string ToString()
        {
            return base.ToString() + " " + GetType().FullName;
        }

        // The first class up the chain with an instance method of that name that takes the types,
        // where every parameter agrees with its requested type on being primitive.
        public static MethodInfo FindValidMethod(object obj, string functionName, Type[] argumentTypes)
        {
            Type type = obj.GetType();
            while (type != typeof(object) && type != null)
            {
                MethodInfo method = type.GetMethod(functionName,
                    BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic, null, argumentTypes, null);
                if (method != null)
                {
                    ParameterInfo[] parameters = method.GetParameters();
                    bool agrees = true;
                    for (int i = 0; i < parameters.Length; ++i)
                    {
                        if (argumentTypes[i].IsPrimitive != parameters[i].ParameterType.IsPrimitive)
                        {
                            agrees = false;
                            break;
                        }
                    }
                    if (agrees)
                        return method;
                }
                type = type.BaseType;
            }
            return null;
        }
    }

    [Serializable]
    public class ScriptEvent : ScriptEventBase
    {
        public ScriptEvent() {}

        public void Subscribe(EventAction call)
        {
            AddInvokableCall(BuildCall(call));
        }

        public void Unsubscribe(EventAction call)
        {
            RemoveRuntimeListener(call.Target, call.Method);
        }

        protected override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new Type[0]);
        }

        internal override BaseInvokableCall BuildCall(object target, MethodInfo theFunction)
        {
            return new ActionInvokableCall(target, theFunction);
        }

        private static BaseInvokableCall BuildCall(EventAction action)
        {
            return new ActionInvokableCall(action);
        }

        public void Raise()
        {
            Raise(TakeRaiseFrame(0));
        }
    }

    [Serializable]
    public class ScriptEvent<T0> : ScriptEventBase
    {
        public ScriptEvent() {}

        public void Subscribe(EventAction<T0> call)
        {
            AddInvokableCall(BuildCall(call));
        }

        public void Unsubscribe(EventAction<T0> call)
        {
            RemoveRuntimeListener(call.Target, call.Method);
        }

        protected override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new Type[] {typeof(T0)});
        }

        internal override BaseInvokableCall BuildCall(object target, MethodInfo theFunction)
        {
            return new DelegateInvokableCall<T0>(target, theFunction);
        }

        private static BaseInvokableCall BuildCall(EventAction<T0> action)
        {
            return new DelegateInvokableCall<T0>(action);
        }

        public void Raise(T0 arg0)
        {
            EventCallSet.RaiseFrame frame = TakeRaiseFrame(1);
            frame.arguments[0] = arg0;
            Raise(frame);
        }
    }

    [Serializable]
    public class ScriptEvent<T0, T1> : ScriptEventBase
    {
        public ScriptEvent() {}

        public void Subscribe(EventAction<T0, T1> call)
        {
            AddInvokableCall(BuildCall(call));
        }

        public void Unsubscribe(EventAction<T0, T1> call)
        {
            RemoveRuntimeListener(call.Target, call.Method);
        }

        protected override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new Type[] {typeof(T0), typeof(T1)});
        }

        internal override BaseInvokableCall BuildCall(object target, MethodInfo theFunction)
        {
            return new DelegateInvokableCall<T0, T1>(target, theFunction);
        }

        private static BaseInvokableCall BuildCall(EventAction<T0, T1> action)
        {
            return new DelegateInvokableCall<T0, T1>(action);
        }

        public void Raise(T0 arg0, T1 arg1)
        {
            EventCallSet.RaiseFrame frame = TakeRaiseFrame(2);
            frame.arguments[0] = arg0;
            frame.arguments[1] = arg1;
            Raise(frame);
        }
    }

    [Serializable]
    public class ScriptEvent<T0, T1, T2> : ScriptEventBase
    {
        public ScriptEvent() {}

        public void Subscribe(EventAction<T0, T1, T2> call)
        {
            AddInvokableCall(BuildCall(call));
        }

        public void Unsubscribe(EventAction<T0, T1, T2> call)
        {
            RemoveRuntimeListener(call.Target, call.Method);
        }

        protected override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new Type[] {typeof(T0), typeof(T1), typeof(T2)});
        }

        internal override BaseInvokableCall BuildCall(object target, MethodInfo theFunction)
        {
            return new DelegateInvokableCall<T0, T1, T2>(target, theFunction);
        }

        private static BaseInvokableCall BuildCall(EventAction<T0, T1, T2> action)
        {
            return new DelegateInvokableCall<T0, T1, T2>(action);
        }

        public void Raise(T0 arg0, T1 arg1, T2 arg2)
        {
            EventCallSet.RaiseFrame frame = TakeRaiseFrame(3);
            frame.arguments[0] = arg0;
            frame.arguments[1] = arg1;
            frame.arguments[2] = arg2;
            Raise(frame);
        }
    }

    [Serializable]
    public class ScriptEvent<T0, T1, T2, T3> : ScriptEventBase
    {
        public ScriptEvent() {}

        public void Subscribe(EventAction<T0, T1, T2, T3> call)
        {
            AddInvokableCall(BuildCall(call));
        }

        public void Unsubscribe(EventAction<T0, T1, T2, T3> call)
        {
            RemoveRuntimeListener(call.Target, call.Method);
        }

        protected override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new Type[] {typeof(T0), typeof(T1), typeof(T2), typeof(T3)});
        }

        internal override BaseInvokableCall BuildCall(object target, MethodInfo theFunction)
        {
            return new DelegateInvokableCall<T0, T1, T2, T3>(target, theFunction);
        }

        private static BaseInvokableCall BuildCall(EventAction<T0, T1, T2, T3> action)
        {
            return new DelegateInvokableCall<T0, T1, T2, T3>(action);
        }

        public void Raise(T0 arg0, T1 arg1, T2 arg2, T3 arg3)
        {
            EventCallSet.RaiseFrame frame = TakeRaiseFrame(4);
            frame.arguments[0] = arg0;
            frame.arguments[1] = arg1;
            frame.arguments[2] = arg2;
            frame.arguments[3] = arg3;
            Raise(frame);
        }
    }
}
