using VeltoEngine;

// One instance of T reachable from everywhere: found in the loaded scenes or created hidden on first
// use, kept across scene loads; a later copy destroys itself when it wakes.
public class PersistentSingleton<T> : MonoBehaviour where T : MonoBehaviour
{
    internal const string ObjectName = "Persistent singleton";
    internal const string DuplicatePrefix = "Destroying a duplicate singleton: ";

    private static T instance;

    public static T Instance
    {
        get
        {
            if (instance == null)
                instance = (T)FindObjectOfType(typeof(T));
            if (instance == null)
            {
                GameObject holder = new GameObject();
                holder.hideFlags = HideFlags.HideAndDontSave;
                holder.name = ObjectName;
                // The component's awake runs inside the add and marks it to survive scene loads.
                instance = holder.AddComponentOfType<T>();
            }
            return instance;
        }
    }

    // Look up only: never creates.
    public static T InstanceIfExists
    {
        get
        {
            if (instance == null)
                instance = (T)FindObjectOfType(typeof(T));
            return instance;
        }
    }

    // A plain message: a derived class that declares its own awake replaces this step.
    private void Awake()
    {
        if (instance != null && instance != this)
        {
            Debug.Log(DuplicatePrefix + name);
            Destroy(gameObject);
            return;
        }
        instance = (T)(MonoBehaviour)this;
        DontDestroyOnLoad(this);
    }
}
