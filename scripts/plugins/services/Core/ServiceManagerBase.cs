using System;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;

// The base of the service managers: each lives on an object named after its type (the name the
// native bridge posts its callbacks to), under one shared parent, for the whole run.
public class ServiceManagerBase : MonoBehaviour
{
    private const string kSharedParentName = "Services";

    private static GameObject s_SharedParent;
    private static MainThreadDispatcher s_Dispatcher;
    private static ServiceHelperComponent s_HelperComponent;

    protected virtual void Awake()
    {
        gameObject.name = GetType().Name;
        DontDestroyOnLoad(this);
    }

    public static GameObject sharedParent
    {
        get
        {
            if (s_SharedParent != null)
                return s_SharedParent;
            s_SharedParent = GameObject.Find(kSharedParentName);
            if (s_SharedParent == null)
            {
                s_SharedParent = new GameObject(kSharedParentName);
                DontDestroyOnLoad(s_SharedParent);
            }
            return s_SharedParent;
        }
    }

    public static MainThreadDispatcher dispatcher
    {
        get
        {
            if (s_Dispatcher != null)
                return s_Dispatcher;
            s_Dispatcher = FindObjectOfType(typeof(MainThreadDispatcher)) as MainThreadDispatcher;
            if (s_Dispatcher == null)
                s_Dispatcher = sharedParent.AddComponentOfType<MainThreadDispatcher>();
            return s_Dispatcher;
        }
    }

    public static MonoBehaviour helperComponent
    {
        get
        {
            if (s_HelperComponent == null)
                s_HelperComponent = sharedParent.AddComponentOfType<ServiceHelperComponent>();
            return s_HelperComponent;
        }
    }

    public static void ensureManager(Type type)
    {
        GameObject manager = null;
        try
        {
            if (FindObjectOfType(type) != null)
                return;
            manager = new GameObject(type.FullName);
            if (manager.AddComponentOfType(type) == null)
                throw new InvalidOperationException("the component could not be added");
            manager.transform.parent = sharedParent.transform;
            DontDestroyOnLoad(manager);
        }
        catch (Exception e)
        {
            if (manager != null)
                DestroyImmediate(manager);
            Debug.LogWarning("Could not create the " + type.FullName + " object: " + e.Message +
                             ". Its callbacks are lost until an object named " + type.Name +
                             " carries the component.");
        }
    }

    // An instance handler whose object is gone is not called.
    public static void safeInvoke(Delegate handler, object[] arguments)
    {
        MethodInfo method = handler.Method;
        object target = handler.Target;
        if (!method.IsStatic && (target == null || (target is Object && (Object)target == null)))
        {
            Debug.LogError("Event handler " + method.DeclaringType.Name + "." + method.Name +
                           " was not called: its object has been destroyed.");
            return;
        }
        method.Invoke(target, arguments);
    }

    public static void fire(Action handlers)
    {
        fireAll(handlers, new object[0]);
    }

    public static void fire<T>(Action<T> handlers, T argument)
    {
        fireAll(handlers, new object[] { argument });
    }

    public static void fire<T, U>(Action<T, U> handlers, T first, U second)
    {
        fireAll(handlers, new object[] { first, second });
    }

    public static void fire<T, U, V>(Action<T, U, V> handlers, T first, U second, V third)
    {
        fireAll(handlers, new object[] { first, second, third });
    }

    private static void fireAll(Delegate handlers, object[] arguments)
    {
        if (handlers == null)
            return;
        foreach (Delegate handler in handlers.GetInvocationList())
            safeInvoke(handler, arguments);
    }
}

// The extra component the shared parent carries on request.
public class ServiceHelperComponent : MonoBehaviour
{
}
