using VeltoEngine;

// The instance of T that the scene already holds; never creates one. A destroyed instance reads as
// null, so the next read searches again.
public class SceneSingleton<T> : MonoBehaviour where T : MonoBehaviour
{
    private static T instance;

    public static T Instance
    {
        get
        {
            if (instance == null)
                instance = (T)FindObjectOfType(typeof(T));
            return instance;
        }
        set { instance = value; }
    }

    // Whichever instance the engine finds first, not necessarily this one.
    private void Awake()
    {
        instance = (T)FindObjectOfType(typeof(T));
    }
}
