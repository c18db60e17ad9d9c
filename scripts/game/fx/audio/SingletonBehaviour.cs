using System;
using VeltoEngine;
using Object = VeltoEngine.Object;

public interface ISingletonBehaviour
{
    bool IsSingletonCandidate { get; }
}

// The audio kit's process-wide instance of T: found among the loaded objects (candidates only), or
// made from a template when asked; the instance announces itself once on its own game object.
public class SingletonBehaviour<T> : MonoBehaviour, ISingletonBehaviour where T : MonoBehaviour
{
    internal const string AnnounceMessage = "OnSingletonReady";
    internal const string MissingPrefix = "No singleton instance of ";
    internal const string MissingSuffix = " is loaded";
    internal const string TemplateMissingPrefix = "The singleton template does not carry ";
    internal const string SecondCandidatePrefix = "More than one singleton candidate awake: ";

    public static T Instance
    {
        get { return GetSingleton(true, true); }
    }

    public static T InstanceIfExists
    {
        get { return GetSingleton(false, false); }
    }

    public static T EnsureInstance()
    {
        return GetSingleton(true, true);
    }

    public static void SetAutoCreateTemplate(GameObject template)
    {
        SingletonState<T>.template = template;
    }

    public static void SetSingletonType(Type type)
    {
        SingletonState<T>.type = type;
    }

    public virtual bool IsSingletonCandidate
    {
        get { return true; }
    }

    protected virtual void Awake()
    {
        if (IsSingletonCandidate)
            SingletonState<T>.OnAwake((T)(MonoBehaviour)this);
    }

    protected virtual void OnDestroy()
    {
        if (IsSingletonCandidate)
            SingletonState<T>.OnDestroyed();
    }

    private static T GetSingleton(bool reportIfMissing, bool autoCreate)
    {
        if (SingletonState<T>.instance != null)
            return SingletonState<T>.instance;
        T candidate = FindCandidate();
        if (candidate != null)
        {
            SingletonState<T>.Announce(candidate);
            SingletonState<T>.instance = candidate;
            return candidate;
        }
        GameObject template = SingletonState<T>.template;
        if (autoCreate && template != null)
        {
            Object copy = Instantiate(template);
            if (copy != null)
                copy.name = template.name;
            T found = (T)FindObjectOfType(SingletonState<T>.type);
            if (found == null)
            {
                Debug.LogError(TemplateMissingPrefix + SingletonState<T>.type.Name);
                return null;
            }
            SingletonState<T>.instance = found;
            return found;
        }
        if (reportIfMissing)
            Debug.LogError(MissingPrefix + SingletonState<T>.type.Name + MissingSuffix);
        return null;
    }

    private static T FindCandidate()
    {
        Object[] loaded = FindObjectsOfType(SingletonState<T>.type);
        if (loaded == null)
            return null;
        for (int i = 0; i < loaded.Length; i++)
        {
            ISingletonBehaviour behaviour = loaded[i] as ISingletonBehaviour;
            if (behaviour != null && behaviour.IsSingletonCandidate)
                return loaded[i] as T;
        }
        return null;
    }
}

// Static state of one singleton class.
public static class SingletonState<T> where T : MonoBehaviour
{
    public static T instance;
    public static Type type = typeof(T);
    public static GameObject template;
    public static int awakeCount;
    public static bool announced;

    public static void OnAwake(T behaviour)
    {
        awakeCount += 1;
        if (awakeCount > 1)
            Debug.LogError(SingletonBehaviour<T>.SecondCandidatePrefix + type.Name);
        else
            instance = behaviour;
        Announce(behaviour);
    }

    public static void OnDestroyed()
    {
        if (awakeCount <= 0)
            return;
        awakeCount -= 1;
        if (awakeCount == 0)
        {
            announced = false;
            instance = null;
        }
    }

    public static void Announce(T behaviour)
    {
        if (announced || behaviour == null)
            return;
        announced = true;
        behaviour.SendMessage(SingletonBehaviour<T>.AnnounceMessage, SendMessageOptions.DontRequireReceiver);
    }
}
