using VeltoEngine;

// One lazily found or created instance per manager class; none is handed out once torn down.
public class UIKitSingleton<T> : MonoBehaviour where T : MonoBehaviour
{
    private static T instance;
    private static readonly object instanceLock = new object();
    private static bool shuttingDown;

    public static T Instance
    {
        get
        {
            if (shuttingDown)
            {
                Debug.LogWarning("UIKitSingleton: instance of " + typeof(T) + " already destroyed, returning null.");
                return null;
            }
            lock (instanceLock)
            {
                if (instance == null)
                {
                    Object[] found = FindObjectsOfType(typeof(T));
                    instance = found.Length > 0 ? (T)found[0] : null;
                    if (found.Length > 1)
                    {
                        Debug.LogError("UIKitSingleton: more than one " + typeof(T) + " in the scene.");
                        return instance;
                    }
                    if (instance == null)
                    {
                        GameObject holder = new GameObject(UIKitConstants.SingletonObjectPrefix + typeof(T));
                        instance = holder.AddComponentOfType<T>();
                        Debug.Log("UIKitSingleton: created an instance of " + typeof(T) + ".");
                    }
                    else
                    {
                        Debug.Log("UIKitSingleton: using instance already created: " + instance.gameObject.name);
                    }
                }
                return instance;
            }
        }
    }

    // The created object is not kept across scene loads, so a scene change tears it down too.
    protected virtual void OnDestroy()
    {
        shuttingDown = true;
    }
}
