using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;

public delegate void UICallbackHandler();

// A control's event target: a handler, or a behaviour's method named in scene data and resolved at
// first use. Named methods must be public: scene data never reaches a behaviour's private code.
[Serializable]
public class UICallbackBinding
{
    private static readonly int sharedHashCode = "UICallbackBinding".GetHashCode();

    [SerializeField] private MonoBehaviour receiver;
    [SerializeField] private string handlerName;
    [SerializeField] private UICallbackArgument[] arguments;
    [NonSerialized] private UICallbackHandler boundHandler;
    [NonSerialized] private MethodInfo resolvedMethod;
    [NonSerialized] private object[] argumentBuffer;
    public bool fireOnce;
    [NonSerialized] private bool isDirectHandler;
    [NonSerialized] private bool isResolved;

    public UICallbackBinding()
    {
    }

    public UICallbackBinding(UICallbackHandler handler)
    {
        Bind(handler);
    }

    public UICallbackBinding(MonoBehaviour receiver, string handlerName)
    {
        Bind(receiver, handlerName);
    }

    public MonoBehaviour Receiver
    {
        get { return receiver; }
        set
        {
            receiver = value;
            ClearCache();
        }
    }

    public string HandlerName
    {
        get { return handlerName; }
        set
        {
            handlerName = value;
            ClearCache();
        }
    }

    public UICallbackArgument[] Arguments
    {
        get
        {
            if (!isResolved)
                Resolve();
            return arguments;
        }
    }

    public bool IsBound
    {
        get
        {
            if (!isResolved)
                Resolve();
            return (isDirectHandler && boundHandler != null) || (receiver != null && !string.IsNullOrEmpty(handlerName));
        }
    }

    public bool IsActive
    {
        get
        {
            if (!isResolved)
                Resolve();
            if (isDirectHandler && boundHandler != null)
                return true;
            if (receiver == null)
                return false;
            return receiver.enabled;
        }
    }

    private void ClearCache()
    {
        boundHandler = null;
        isDirectHandler = false;
        isResolved = false;
        resolvedMethod = null;
        arguments = null;
    }

    public void Bind(UICallbackHandler handler)
    {
        Reset();
        if (IsUsableHandler(handler))
            receiver = handler.Target as MonoBehaviour;
        if (receiver == null)
        {
            isDirectHandler = true;
            boundHandler = handler;
            handlerName = null;
        }
        else
        {
            // Code that hands over a delegate may name any method it can reach; only names that
            // arrive without one (scene data) are held to public methods.
            handlerName = HandlerNameOf(handler);
            boundHandler = handler;
            isDirectHandler = false;
        }
    }

    public void Bind(MonoBehaviour receiver, string handlerName)
    {
        Reset();
        this.receiver = receiver;
        this.handlerName = handlerName;
    }

    public void Reset()
    {
        receiver = null;
        handlerName = null;
        isDirectHandler = false;
        boundHandler = null;
        arguments = null;
        isResolved = false;
        resolvedMethod = null;
        argumentBuffer = null;
    }

    public void Resolve()
    {
        isResolved = true;
        if (isDirectHandler)
            return;
        if (boundHandler != null && (object)(boundHandler.Target as MonoBehaviour) == (object)receiver &&
            HandlerNameOf(boundHandler) == handlerName)
            return;
        if (receiver == null || string.IsNullOrEmpty(handlerName))
            return;

        resolvedMethod = null;
        MethodInfo found = null;
        for (Type type = receiver.GetType(); type != null; type = type.BaseType)
        {
            try
            {
                found = type.GetMethod(handlerName, BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
                                                    BindingFlags.DeclaredOnly);
            }
            catch (AmbiguousMatchException)
            {
                found = null;
            }
            if (found != null)
                break;
        }
        if (found == null)
        {
            Debug.LogError("Could not find method '" + handlerName + "' on " + receiver.GetType(), receiver);
            return;
        }
        if (!found.IsPublic)
        {
            Debug.LogError("Refused to bind method '" + handlerName + "' on " + receiver.GetType() +
                           ": a callback must be a public method", receiver);
            return;
        }
        resolvedMethod = found;
        if (found.ReturnType != typeof(void))
        {
            Debug.LogError(receiver.GetType() + "." + handlerName + " must have a 'void' return type.", receiver);
            return;
        }
        ParameterInfo[] parameters = found.GetParameters();
        if (parameters.Length == 0)
        {
            boundHandler = (UICallbackHandler)Delegate.CreateDelegate(typeof(UICallbackHandler), receiver, found);
            argumentBuffer = null;
            arguments = null;
            return;
        }
        boundHandler = null;
        if (arguments == null || arguments.Length != parameters.Length)
        {
            arguments = new UICallbackArgument[parameters.Length];
            for (int i = 0; i < parameters.Length; i++)
                arguments[i] = new UICallbackArgument();
        }
        for (int i = 0; i < parameters.Length; i++)
            arguments[i].requiredType = parameters[i].ParameterType;
    }

    // False when nothing was called, also when the arguments did not fit the method.
    public bool Execute()
    {
        if (!isResolved)
            Resolve();
        if (boundHandler != null)
        {
            boundHandler();
            return true;
        }
        if (resolvedMethod == null)
            return false;
        if (arguments == null || arguments.Length == 0)
        {
            resolvedMethod.Invoke(receiver, null);
            return true;
        }
        if (argumentBuffer == null || argumentBuffer.Length != arguments.Length)
            argumentBuffer = new object[arguments.Length];
        bool called = true;
        try
        {
            for (int i = 0; i < arguments.Length; i++)
                argumentBuffer[i] = arguments[i] != null ? arguments[i].ResolveValue() : null;
            resolvedMethod.Invoke(receiver, argumentBuffer);
        }
        catch (ArgumentException failure)
        {
            LogMismatch(failure);
            called = false;
        }
        catch (TargetParameterCountException failure)
        {
            LogMismatch(failure);
            called = false;
        }
        finally
        {
            for (int i = 0; i < argumentBuffer.Length; i++)
                argumentBuffer[i] = null;
        }
        return called;
    }

    private void LogMismatch(Exception failure)
    {
        ParameterInfo[] parameters = resolvedMethod.GetParameters();
        string[] expected = new string[parameters.Length];
        for (int i = 0; i < parameters.Length; i++)
            expected[i] = parameters[i].ParameterType.ToString();
        string[] given = new string[arguments.Length];
        for (int i = 0; i < arguments.Length; i++)
            given[i] = arguments[i] != null ? arguments[i].GetArgumentType().ToString() : typeof(void).ToString();
        string target = receiver != null ? receiver.GetType() + "." + resolvedMethod.Name : resolvedMethod.Name;
        Debug.LogError("Could not call " + target + ": " + failure.Message + "\n  Expected: " +
                       (expected.Length > 0 ? string.Join(", ", expected) : "<none>") + "\n  Received: " +
                       (given.Length > 0 ? string.Join(", ", given) : "<none>") + "\n");
    }

    public override bool Equals(object other)
    {
        if (other == null)
            return !IsBound;
        UICallbackHandler handler = other as UICallbackHandler;
        if (handler != null)
        {
            if (handler.Equals(boundHandler))
                return true;
            return (object)(handler.Target as MonoBehaviour) == (object)receiver && receiver != null &&
                   string.Equals(HandlerNameOf(handler), handlerName);
        }
        UICallbackBinding binding = other as UICallbackBinding;
        if (binding != null)
            return (object)binding.receiver == (object)receiver && binding.handlerName == handlerName;
        return false;
    }

    public override int GetHashCode()
    {
        return sharedHashCode;
    }

    public override string ToString()
    {
        if (receiver != null)
        {
            string typeName = receiver.GetType().ToString();
            int dot = typeName.LastIndexOf('.');
            if (dot > 0)
                typeName = typeName.Substring(dot + 1);
            if (!string.IsNullOrEmpty(handlerName))
                return typeName + "/" + handlerName;
            return typeName + "/[undefined]";
        }
        return isDirectHandler ? "[delegate]" : null;
    }

    public static string HandlerNameOf(UICallbackHandler handler)
    {
        return handler.Method.Name;
    }

    public static bool IsUsableHandler(UICallbackHandler handler)
    {
        return handler != null && handler.Method != null;
    }

    // Fires every entry; a callback may change the list while it runs.
    public static void ExecuteAll(List<UICallbackBinding> list)
    {
        if (list == null)
            return;
        int i = 0;
        while (i < list.Count)
        {
            UICallbackBinding binding = list[i];
            if (binding == null)
            {
                i++;
                continue;
            }
            try
            {
                binding.Execute();
            }
            catch (Exception exception)
            {
                Debug.LogError(exception.InnerException != null ? exception.InnerException.Message : exception.Message);
            }
            if (i >= list.Count)
                break;
            if (list[i] != binding)
                continue;
            if (binding.fireOnce)
                list.RemoveAt(i);
            else
                i++;
        }
    }

    public static bool AnyBound(List<UICallbackBinding> list)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; i++)
        {
            if (list[i] != null && list[i].IsBound)
                return true;
        }
        return false;
    }

    public static UICallbackBinding Replace(List<UICallbackBinding> list, UICallbackHandler handler)
    {
        if (list == null)
            return null;
        list.Clear();
        UICallbackBinding binding = new UICallbackBinding(handler);
        list.Add(binding);
        return binding;
    }

    public static void Replace(List<UICallbackBinding> list, UICallbackBinding binding)
    {
        if (list == null)
            return;
        list.Clear();
        list.Add(binding);
    }

    public static UICallbackBinding Append(List<UICallbackBinding> list, UICallbackHandler handler)
    {
        return Append(list, handler, false);
    }

    public static UICallbackBinding Append(List<UICallbackBinding> list, UICallbackHandler handler, bool fireOnce)
    {
        if (list == null)
        {
            Debug.LogWarning("Attempting to add a callback to a list that's null");
            return null;
        }
        for (int i = 0; i < list.Count; i++)
        {
            UICallbackBinding entry = list[i];
            if (entry != null && entry.Equals(handler))
                return entry;
        }
        UICallbackBinding binding = new UICallbackBinding(handler);
        binding.fireOnce = fireOnce;
        list.Add(binding);
        return binding;
    }

    public static void Append(List<UICallbackBinding> list, UICallbackBinding binding)
    {
        Append(list, binding, binding.fireOnce);
    }

    public static void Append(List<UICallbackBinding> list, UICallbackBinding binding, bool fireOnce)
    {
        if (binding.isDirectHandler || binding.receiver == null || string.IsNullOrEmpty(binding.handlerName))
        {
            Append(list, binding.boundHandler, fireOnce);
            return;
        }
        if (list == null)
        {
            Debug.LogWarning("Attempting to add a callback to a list that's null");
            return;
        }
        for (int i = 0; i < list.Count; i++)
        {
            UICallbackBinding entry = list[i];
            if (entry != null && entry.Equals(binding))
                return;
        }
        UICallbackBinding copy = new UICallbackBinding(binding.receiver, binding.handlerName);
        copy.fireOnce = fireOnce;
        copy.boundHandler = binding.boundHandler;
        if (binding.arguments != null && binding.arguments.Length > 0)
        {
            copy.arguments = new UICallbackArgument[binding.arguments.Length];
            for (int i = 0; i < binding.arguments.Length; i++)
                copy.arguments[i] = binding.arguments[i];
        }
        list.Add(copy);
    }

    public static bool Detach(List<UICallbackBinding> list, UICallbackHandler handler)
    {
        return DetachFirst(list, handler);
    }

    public static bool Detach(List<UICallbackBinding> list, UICallbackBinding binding)
    {
        return DetachFirst(list, binding);
    }

    private static bool DetachFirst(List<UICallbackBinding> list, object match)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; i++)
        {
            UICallbackBinding entry = list[i];
            if (entry != null && entry.Equals(match))
            {
                list.RemoveAt(i);
                return true;
            }
        }
        return false;
    }
}
