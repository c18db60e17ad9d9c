using System.Threading;
using VeltoEngine;

// The instance of T that the scene already holds; never creates one. A destroyed instance reads as
// null, so the next read searches again. A search that finds none is remembered until a level
// loads, a T is made, wakes or is enabled, or the instance is written, so a scene without a T is
// not searched every read.
public class SceneSingleton<T> : MonoBehaviour where T : MonoBehaviour
{
    private static T instance;
    private static bool noneFound;
    // The level and its age when the search found none: a later load changes one or the other.
    private static int noneLevel;
    private static float noneLevelAge;
    // Ts made so far, and when the search found none: a T made since (which may be made asleep
    // and woken with a start-up of its own) makes the next read search. Counted where every T
    // passes, whatever messages its class declares.
    private static int made;
    private static int madeAtNone;

    protected SceneSingleton()
    {
        Interlocked.Increment(ref made);
    }

    public static T Instance
    {
        get
        {
            if (instance == null && !KnownAbsent())
            {
                instance = (T)FindObjectOfType(typeof(T));
                if (instance == null)
                {
                    noneFound = true;
                    noneLevel = Application.loadedLevel;
                    noneLevelAge = Time.timeSinceLevelLoad;
                    madeAtNone = made;
                }
            }
            return instance;
        }
        set
        {
            instance = value;
            noneFound = false;
        }
    }

    private static bool KnownAbsent()
    {
        if (noneFound && (Application.loadedLevel != noneLevel || Time.timeSinceLevelLoad < noneLevelAge ||
                          made != madeAtNone))
            noneFound = false;
        return noneFound;
    }

    // Whichever instance the engine finds first, not necessarily this one.
    private void Awake()
    {
        noneFound = false;
        instance = (T)FindObjectOfType(typeof(T));
    }

    // A T woken again is in the scene again; a T with an OnEnable of its own calls this first.
    protected void OnEnable()
    {
        noneFound = false;
    }
}
