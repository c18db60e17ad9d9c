using System;
using System.Collections;
using VeltoEngine;

namespace GameScenes
{
    // Loads every further level of the build in turn and prints what each holds, then stops.
    public class LevelWalkProbe : MonoBehaviour
    {
        private IEnumerator Start()
        {
            DontDestroyOnLoad(gameObject);
            yield return null;
            for (int level = 1; level < Application.levelCount; level++)
            {
                Application.LoadLevel(level);
                yield return null;
                yield return null;
                int behaviours = FindObjectsOfType(typeof(MonoBehaviour)).Length;
                Console.WriteLine("level walk: " + Application.loadedLevelName + " loaded, " + behaviours + " behaviours");
            }
            Console.WriteLine("level walk: done");
        }
    }
}
