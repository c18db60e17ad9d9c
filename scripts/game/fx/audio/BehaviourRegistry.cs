using System;
using System.Collections.Generic;
using VeltoEngine;

public interface IRegisteredBehaviour
{
    // The class at which registration stops; it is not registered itself.
    Type RegistryRootType { get; }
}

// The live behaviours of every class, so the kit lists its playing objects without a scene search.
public static class BehaviourRegistry
{
    internal const string AlreadyRegistered = "BehaviourRegistry: the object is already registered";
    internal const string NotRegistered = "BehaviourRegistry: the object is not registered";

    private static readonly Dictionary<Type, HashSet<IRegisteredBehaviour>> sets =
        new Dictionary<Type, HashSet<IRegisteredBehaviour>>();

    public static void Register(IRegisteredBehaviour behaviour)
    {
        Type root = behaviour.RegistryRootType;
        for (Type type = behaviour.GetType(); type != null && type != root; type = type.BaseType)
        {
            HashSet<IRegisteredBehaviour> set;
            if (!sets.TryGetValue(type, out set))
            {
                set = new HashSet<IRegisteredBehaviour>();
                sets.Add(type, set);
            }
            if (!set.Add(behaviour))
                Debug.LogError(AlreadyRegistered);
        }
    }

    public static void Unregister(IRegisteredBehaviour behaviour)
    {
        Type root = behaviour.RegistryRootType;
        for (Type type = behaviour.GetType(); type != null && type != root; type = type.BaseType)
        {
            HashSet<IRegisteredBehaviour> set;
            if (!sets.TryGetValue(type, out set) || !set.Remove(behaviour))
                Debug.LogError(NotRegistered);
        }
    }

    public static T[] GetAll<T>() where T : class
    {
        HashSet<IRegisteredBehaviour> set;
        if (!sets.TryGetValue(typeof(T), out set))
            return new T[0];
        T[] all = new T[set.Count];
        int i = 0;
        foreach (IRegisteredBehaviour behaviour in set)
            all[i++] = behaviour as T;
        return all;
    }

    public static object[] GetAll(Type type)
    {
        HashSet<IRegisteredBehaviour> set;
        if (type == null || !sets.TryGetValue(type, out set))
            return new object[0];
        object[] all = new object[set.Count];
        int i = 0;
        foreach (IRegisteredBehaviour behaviour in set)
            all[i++] = behaviour;
        return all;
    }

    public static int Count<T>()
    {
        HashSet<IRegisteredBehaviour> set;
        return sets.TryGetValue(typeof(T), out set) ? set.Count : 0;
    }
}

// A behaviour that is in the registry while it lives (between its awake and its destroy).
public class RegisteredBehaviour : MonoBehaviour, IRegisteredBehaviour
{
    internal const string AwokenTwice = "RegisteredBehaviour: awake while registered: ";
    internal const string UnbalancedDestroy = "RegisteredBehaviour: unbalanced destroy of ";

    private bool registered;
    private bool unregistered;

    public virtual Type RegistryRootType
    {
        get { return typeof(RegisteredBehaviour); }
    }

    protected virtual void Awake()
    {
        if (!registered)
        {
            BehaviourRegistry.Register(this);
            registered = true;
            unregistered = false;
        }
        else
        {
            Debug.LogWarning(AwokenTwice + name);
        }
    }

    protected virtual void OnDestroy()
    {
        if (registered && !unregistered)
        {
            BehaviourRegistry.Unregister(this);
            registered = false;
            unregistered = true;
        }
        else if (registered || !unregistered)
        {
            Debug.LogWarning(UnbalancedDestroy + name + ", registered " + registered + ", unregistered " +
                             unregistered);
        }
    }
}
