using System;
using System.Runtime.CompilerServices;
using VeltoEngine;

namespace SceneProbes
{
    // A script that needs a camera beside it: the engine adds one with the script.
    [RequiresComponents(typeof(Camera))]
    public class NeedsHelper : MonoBehaviour
    {
    }

    [SingleInstanceComponent]
    public class SingleBase : MonoBehaviour
    {
    }

    public class SingleDerived : SingleBase
    {
    }

    // The settings scene's script: game objects, the screen, quality levels, crash reports, console
    // output and one Update that throws a wrapped exception, each line "settings: <what>".
    public class SettingsProbe : MonoBehaviour
    {
        int m_Updates;

        static void Say(string text)
        {
            Console.WriteLine("settings: " + text);
        }

        void Start()
        {
            GameObject fresh = new GameObject();
            Say("object " + fresh.name + " " + fresh.GetComponents(typeof(Component)).Length);
            GameObject needs = new GameObject("Needs");
            needs.AddComponentOfType(typeof(NeedsHelper));
            Say("required " + (needs.GetComponent(typeof(Camera)) != null) + " " +
                needs.GetComponents(typeof(Component)).Length);
            GameObject single = new GameObject("Single");
            single.AddComponentOfType(typeof(SingleBase));
            Component second = single.AddComponentOfType(typeof(SingleDerived));
            Say("single " + (second == null) + " " + single.GetComponents(typeof(Component)).Length);

            Say("screen " + Screen.width + "x" + Screen.height + " modes " + Screen.resolutions.Length + " refresh " +
                Screen.currentResolution.refreshRate);
            Screen.autorotateToPortrait = true;
            Screen.autorotateToPortraitUpsideDown = true;
            Screen.autorotateToLandscapeLeft = true;
            Screen.autorotateToLandscapeRight = true;
            Screen.autorotateToLandscapeLeft = false;
            Say("autorotate " + Screen.autorotateToPortrait + " " + Screen.autorotateToPortraitUpsideDown + " " +
                Screen.autorotateToLandscapeLeft + " " + Screen.autorotateToLandscapeRight);
            Screen.sleepTimeout = -1;
            int never = Screen.sleepTimeout;
            Screen.sleepTimeout = 30;
            Say("sleep " + never + " " + Screen.sleepTimeout);

            QualitySettings.SetQualityLevel(-5);
            int low = QualitySettings.GetQualityLevel();
            QualitySettings.SetQualityLevel(99);
            Say("quality " + low + " " + QualitySettings.GetQualityLevel() + " of " + QualitySettings.names.Length);
            QualitySettings.shadowCascades = 3;
            int three = QualitySettings.shadowCascades;
            QualitySettings.shadowCascades = 0;
            int zero = QualitySettings.shadowCascades;
            QualitySettings.shadowCascades = 9;
            QualitySettings.shadowDistance = -20F;
            Say("cascades " + three + " " + zero + " " + QualitySettings.shadowCascades + " distance " +
                QualitySettings.shadowDistance);
            QualitySettings.maxQueuedFrames = 50;
            int high = QualitySettings.maxQueuedFrames;
            QualitySettings.maxQueuedFrames = -7;
            Say("queued " + high + " " + QualitySettings.maxQueuedFrames);

            CrashReport[] reports = CrashReport.reports;
            string listed = "";
            for (int i = 0; i < reports.Length; i++)
                listed += " [" + reports[i].time.ToString("yyyy-MM-dd HH:mm:ss") + " " +
                          (reports[i].text == null ? "null" : reports[i].text.Trim()) + "]";
            CrashReport last = CrashReport.lastReport;
            Say("crashes" + listed + " last " + (last == null ? "none" : last.text.Trim()));

            Console.WriteLine("hello");
        }

        void Update()
        {
            m_Updates++;
            if (m_Updates == 2)
                Throw();
            if (m_Updates == 3)
                Say("update goes on");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        void Throw()
        {
            try
            {
                Inner();
            }
            catch (ArgumentException inner)
            {
                throw new Exception("outer", inner);
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        void Inner()
        {
            throw new ArgumentException("inner");
        }
    }
}
