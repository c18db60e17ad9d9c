using System.Collections.Generic;
using VeltoEngine;

// The instance of T that the scene already holds; never creates one. A destroyed instance reads as
// null, so the next read searches again. A search that finds none is remembered until a level
// loads, a T wakes, a T made or asleep then is active, or the instance is written, so a scene
// without a T is not searched every read.
public class SceneSingleton<T> : MonoBehaviour where T : MonoBehaviour
{
    private static T instance;
    private static bool noneFound;
    // The level and its age when the search found none: a later load changes one or the other.
    private static int noneLevel;
    private static float noneLevelAge;
    // Every T made, active or not (its own messages may hide this base's): one that comes into the
    // scene after a search found none, which the search would now find, makes the next read search.
    private static readonly List<SceneSingleton<T>> made = new List<SceneSingleton<T>>();
    private static int pruneAt = 8;
    // Whether this one was in the scene when the last search found none.
    private bool activeAtNoneFound;

    protected SceneSingleton()
    {
        lock (made)
            made.Add(this);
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
                    NoteWhoIsActive();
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
        if (noneFound && (Application.loadedLevel != noneLevel || Time.timeSinceLevelLoad < noneLevelAge))
            noneFound = false;
        if (noneFound && AnyCameIn())
            noneFound = false;
        return noneFound;
    }

    private static bool InScene(SceneSingleton<T> candidate)
    {
        return candidate.gameObject.activeInHierarchy;
    }

    // Drops the destroyed; the list is walked only while the scene holds no T, or as it doubles.
    private static void Prune()
    {
        lock (made)
        {
            made.RemoveAll(candidate => candidate == null);
            pruneAt = System.Math.Max(8, made.Count * 2);
        }
    }

    private static void NoteWhoIsActive()
    {
        Prune();
        lock (made)
        {
            foreach (SceneSingleton<T> candidate in made)
                candidate.activeAtNoneFound = InScene(candidate);
        }
    }

    private static bool AnyCameIn()
    {
        if (made.Count >= pruneAt)
            Prune();
        lock (made)
        {
            foreach (SceneSingleton<T> candidate in made)
            {
                if (candidate != null && !candidate.activeAtNoneFound && InScene(candidate))
                    return true;
            }
        }
        return false;
    }

    // Whichever instance the engine finds first, not necessarily this one.
    private void Awake()
    {
        noneFound = false;
        instance = (T)FindObjectOfType(typeof(T));
    }
}
