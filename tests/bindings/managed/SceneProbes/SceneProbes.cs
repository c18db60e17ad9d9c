using System;
using System.Collections;
using VeltoEngine;
using Object = VeltoEngine.Object;
using Random = VeltoEngine.Random;

namespace SceneProbes
{
    // The batch-mode scene's script: a small hierarchy, a coroutine, a repeating invoke, the
    // seeded random sequence and a preferences round trip, each line "probe: <frame> <what>".
    public class HierarchyProbe : MonoBehaviour
    {
        static void Say(string text)
        {
            Console.WriteLine("probe: " + Time.frameCount + " " + text);
        }

        static string V(Vector3 v)
        {
            return EngineString.Format("({0:F2},{1:F2},{2:F2})", v.x, v.y, v.z);
        }

        void Start()
        {
            GameObject root = new GameObject("Root");
            root.transform.position = new Vector3(1, 2, 3);
            string[] names = { "First", "Second", "Third" };
            for (int i = 0; i < names.Length; ++i)
            {
                GameObject child = new GameObject(names[i]);
                child.transform.parent = root.transform;
                child.transform.localPosition = new Vector3(i + 1, 0, 0);
            }
            root.transform.GetChild(2).SetAsFirstSibling();
            Say("root " + root.ToString());
            string order = "";
            for (int i = 0; i < root.transform.childCount; ++i)
            {
                Transform child = root.transform.GetChild(i);
                order += " " + child.name + V(child.position);
            }
            Say("children" + order);

            StartCoroutine(Steps());
            InvokeRepeating("Tick", 0.0F, 0.001F);

            Random.seed = 42;
            string values = "";
            for (int i = 0; i < 10; ++i)
                values += " " + Random.value.ToString("R");
            Say("random" + values);

            PlayerPrefs.SetInt("probe.count", 7);
            PlayerPrefs.SetString("probe.name", "velto");
            PlayerPrefs.Save();
            Say("prefs " + PlayerPrefs.GetInt("probe.count") + " " + PlayerPrefs.GetString("probe.name"));
        }

        IEnumerator Steps()
        {
            for (int step = 1; step <= 3; ++step)
            {
                Say("coroutine " + step);
                yield return null;
            }
        }

        void Tick()
        {
            Say("tick");
        }
    }

    // The lifecycle scene's script: the log levels and console text, a coroutine, an invoke, and a
    // destroyed object seen before and after its destruction took effect, each line "life: <frame> <what>".
    public class LifecycleProbe : MonoBehaviour
    {
        GameObject m_Victim;
        GameObject m_Other;
        int m_VictimID;

        static void Say(string text)
        {
            Console.WriteLine("life: " + Time.frameCount + " " + text);
        }

        void Start()
        {
            Debug.Log("life: log");
            Debug.LogWarning("life: warning");
            Debug.LogError("life: error");
            Console.Write("life: console ");
            Console.Write("text\n");
            StartCoroutine(Steps());
            Invoke("Later", 0.0F);
            Say("invoking " + IsInvoking("Later"));
            m_Victim = new GameObject("Victim");
            m_Other = new GameObject("Other");
            m_VictimID = m_Victim.GetInstanceID();
        }

        IEnumerator Steps()
        {
            for (int step = 1; step <= 3; ++step)
            {
                Say("coroutine " + step);
                yield return null;
            }
        }

        void Later()
        {
            Say("invoked");
        }

        void Update()
        {
            int frame = Time.frameCount;
            if (frame == 5)
            {
                Object.Destroy(m_Victim);
                Object.Destroy(m_Other);
                Say("destroy requested " + (m_Victim == null) + " " + m_Victim.Equals("x"));
            }
            else if (frame == 6)
            {
                Say("destroyed " + (m_Victim == null) + " " + (m_Victim.GetInstanceID() == m_VictimID) + " " +
                    m_Victim.GetInstanceID() + " " + (m_Victim == m_Other) + " " + m_Victim.Equals("x"));
            }
        }
    }
}
