using System;
using System.Globalization;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace GameScenes
{
    public class SceneKeeper : PersistentSingleton<SceneKeeper>
    {
    }

    // Prints a table of easing values, clock texts and range draws after a fixed seed, then adds a
    // second keeper to a scene that holds one and reports what is left a frame later.
    public class HelpersProbe : MonoBehaviour
    {
        private int m_Frame;
        private SceneKeeper m_First;
        private GameObject m_Late;
        private GameObject m_Pauser;

        private static void Say(string text)
        {
            Console.WriteLine("game: " + text);
        }

        private static string Text(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        private void Start()
        {
            int[] types = {1, 4, 15, 24, 27, 31, 32};
            float[] times = {0F, 0.25F, 0.5F, 1F};
            foreach (int type in types)
            {
                string[] row = new string[times.Length];
                for (int i = 0; i < times.Length; i++)
                    row[i] = Text(EasingCurves.EvaluateRange(type, 0F, 10F, times[i]));
                Say("ease " + type + ": " + string.Join(" ", row));
            }
            Say("curve 2: " + Text(EasingCurves.Evaluate(2, 0F, 10F, 1F, 2F)));
            float[] angles = {0F, 90F, 180F, 270F, 300F};
            foreach (float angle in angles)
                Say("clock " + Text(angle) + ": " + EasingCurves.ClockTimeText(angle));
            VeltoEngine.Random.seed = 7;
            MinMaxInt count = new MinMaxInt(0, 10);
            MinMaxFloat delay = new MinMaxFloat(1F, 2F);
            MinRangeVector2 offset = new MinRangeVector2(new Vector2(-1F, 0F), new Vector2(2F, 1F));
            for (int i = 0; i < 3; i++)
            {
                Vector2 o = offset.GetValue();
                Say("draw " + i + ": " + count.GetRandom() + " " + Text(delay.GetRandom()) + " (" + Text(o.x) + ", " +
                    Text(o.y) + ")");
            }
            m_First = SceneKeeper.Instance;
            Say("scene keeper is the instance " + (m_First != null && m_First.gameObject.name == "Keeper"));
            m_Pauser = new GameObject("pauser");
            SlotRegistry.Instance.AcquireFor(gameObject).scale = 0.5F;
            SlotRegistry.Instance.AcquireFor(m_Pauser).scale = 0.2F;
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 1)
            {
                m_Late = new GameObject("late keeper");
                m_Late.AddComponentOfType<SceneKeeper>();
                Say("late copy alive in its frame " + (m_Late != null));
            }
            else if (m_Frame == 2)
            {
                Say("keepers " + Object.FindObjectsOfType(typeof(SceneKeeper)).Length + ", late copy gone " +
                    (m_Late == null) + ", first kept " + ((object)SceneKeeper.Instance == (object)m_First));
                Say("time scale " + Text(Time.timeScale));
                // Its owner goes with the slot left at 0: the game must not stay paused.
                SlotRegistry.Instance.AcquireFor(m_Pauser).scale = 0F;
                Destroy(m_Pauser);
            }
            else if (m_Frame == 4)
            {
                Say("time scale after the pauser went " + Text(Time.timeScale));
            }
        }
    }
}
