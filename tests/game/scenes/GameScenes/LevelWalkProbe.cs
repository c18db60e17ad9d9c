using System;
using System.Collections;
using VeltoEngine;

namespace GameScenes
{
    // Loads every further level of the build in turn and prints what each holds and every error or
    // exception logged while it loads and runs two frames, then stops.
    public class LevelWalkProbe : MonoBehaviour
    {
        private int m_Faults;

        private void Awake()
        {
            Application.RegisterLogCallback(OnLog);
        }

        private void OnLog(string condition, string stackTrace, LogType type)
        {
            if (type == LogType.Error || type == LogType.Exception || type == LogType.Assert)
            {
                m_Faults++;
                Console.WriteLine("level walk fault: " + type + " " + condition + " " + stackTrace.Replace("\n", " / "));
            }
        }

        private IEnumerator Start()
        {
            DontDestroyOnLoad(gameObject);
            yield return null;
            yield return null;
            Console.WriteLine("level walk: " + Application.loadedLevelName + " ran, " + m_Faults + " faults");
            for (int level = 1; level < Application.levelCount; level++)
            {
                m_Faults = 0;
                Application.LoadLevel(level);
                yield return null;
                yield return null;
                int behaviours = FindObjectsOfType(typeof(MonoBehaviour)).Length;
                Console.WriteLine("level walk: " + Application.loadedLevelName + " loaded, " + behaviours + " behaviours, " +
                                  m_Faults + " faults");
            }
            Console.WriteLine("level walk: done");
        }
    }
}
