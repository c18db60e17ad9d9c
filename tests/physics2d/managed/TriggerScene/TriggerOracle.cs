using System;
using System.Collections.Generic;
using VeltoEngine;

namespace TriggerScene
{
    // Hears the 2D trigger messages of its game object for the oracle.
    public class TriggerListener : MonoBehaviour
    {
        private void OnTriggerEnter2D(Collider2D other)
        {
            TriggerOracle.Hear(gameObject, other, 0);
        }

        private void OnTriggerStay2D(Collider2D other)
        {
            TriggerOracle.Hear(gameObject, other, 1);
        }

        private void OnTriggerExit2D(Collider2D other)
        {
            TriggerOracle.Hear(gameObject, other, 2);
        }
    }

    // Random seeds of boxes (some triggers, on the ground or on bodies of their own, dynamic or
    // kinematic) changed in their fixed steps as scripts change them: boxes made, destroyed at once
    // (a static one's collider, or a whole box), rigidbodies added to them (triggers among them) or
    // destroyed, kinematic switches, moves, triggers made solid and back. Each box's listener counts
    // what it hears per other collider: one enter opens a pair, stays need it open, one exit closes
    // it; a pair whose collider is destroyed ends without a word. Logs "oracle fault seed S step N:
    // ..." for each seed that breaks that, then "oracle: S seeds, E enters, T stays, X exits, F
    // faults". Seeds: VELTO_TRIGGER_ORACLE_SEEDS, else 520; steps a seed: 24.
    public class TriggerOracle : MonoBehaviour
    {
        private struct Heard
        {
            public int receiver;
            public int other;
            public int kind;
        }

        private static readonly List<Heard> s_Heard = new List<Heard>();
        private const int kSteps = 24;
        private int m_Seeds = 520;
        private int m_Seed;
        private int m_Step;
        private System.Random m_Random;
        private readonly List<GameObject> m_Boxes = new List<GameObject>();
        private readonly Dictionary<long, int> m_Open = new Dictionary<long, int>();
        // Pairs of a box on or holding others when one of them went: no longer counted.
        private readonly HashSet<long> m_Unknown = new HashSet<long>();
        // The boxes above each box as the step's changes began: a box moved off one and destroyed in
        // one step ends the pairs it had through it.
        private readonly Dictionary<int, List<int>> m_Above = new Dictionary<int, List<int>>();
        // For the pairs that go on over a kinematic switch: the box of each collider, the step of
        // each box's last switch (its own body's, or the body it hangs on) and of its last other
        // change, and the step each listener last heard a pair end.
        private readonly Dictionary<int, int> m_BoxOfCollider = new Dictionary<int, int>();
        private readonly Dictionary<int, int> m_Switched = new Dictionary<int, int>();
        private readonly Dictionary<int, int> m_Changed = new Dictionary<int, int>();
        private readonly Dictionary<long, int> m_Ended = new Dictionary<long, int>();
        private string m_Changes = "";
        private string m_Fault = "";
        private int m_Faults;
        private readonly int[] m_Totals = new int[3];
        private bool m_Done;

        public static void Hear(GameObject receiver, Collider2D other, int kind)
        {
            Heard heard;
            heard.receiver = receiver.GetInstanceID();
            heard.other = other.GetInstanceID();
            heard.kind = kind;
            s_Heard.Add(heard);
        }

        private static long Key(int receiver, int other)
        {
            return ((long)receiver << 32) ^ (uint)other;
        }

        private int Pick(int count)
        {
            return m_Random.Next(count);
        }

        private float Place()
        {
            return 0.5f * (Pick(7) - 3);
        }

        private static Rigidbody2D BodyOf(GameObject box)
        {
            return box.GetComponent<Rigidbody2D>();
        }

        private static BoxCollider2D ColliderOf(GameObject box)
        {
            return box.GetComponent<BoxCollider2D>();
        }

        private void AddBody(GameObject box, bool kinematic)
        {
            Rigidbody2D body = box.AddComponentOfType<Rigidbody2D>();
            body.gravityScale = Pick(4) == 0 ? 1 : 0;
            body.isKinematic = kinematic;
            int sleep = Pick(3);
            if (sleep != 0)
                body.sleepMode = sleep == 1 ? RigidbodySleepMode2D.NeverSleeps : RigidbodySleepMode2D.AsleepAtStart;
        }

        // Whether `onto` may take `box` as a child: not the box itself nor one below it.
        private static bool MayHold(GameObject onto, GameObject box)
        {
            for (Transform at = onto.transform; at != null; at = at.parent)
                if (at == box.transform)
                    return false;
            return true;
        }

        private void Make()
        {
            GameObject box = new GameObject("box" + m_Boxes.Count);
            box.transform.position = new Vector3(Place(), 0.5f * Pick(3), 0);
            box.AddComponentOfType<TriggerListener>();
            int carrier = Pick(3);
            if (carrier != 0 && Pick(2) == 0)
                AddBody(box, carrier == 2);
            BoxCollider2D collider = box.AddComponentOfType<BoxCollider2D>();
            collider.isTrigger = Pick(2) == 0;
            m_BoxOfCollider[collider.GetInstanceID()] = box.GetInstanceID();
            if (carrier != 0 && BodyOf(box) == null)
                AddBody(box, carrier == 2);
            GameObject onto = m_Boxes.Count > 0 ? m_Boxes[Pick(m_Boxes.Count)] : null;
            if (onto != null && Pick(4) == 0)
                box.transform.parent = onto.transform;
            m_Boxes.Add(box);
        }

        // The pairs of a box's collider (and of those on it) end without a word as it goes. A box
        // alone is no longer in them; around boxes held by others the counts are left uncounted.
        private void EndPairsOf(GameObject box, bool withChildren)
        {
            HashSet<int> ids = new HashSet<int>();
            Transform[] below = withChildren ? box.GetComponentsInChildren<Transform>() : new Transform[] {box.transform};
            bool alone = box.transform.parent == null && box.transform.childCount == 0;
            foreach (Transform at in below)
            {
                List<int> above;
                if (m_Above.TryGetValue(at.gameObject.GetInstanceID(), out above) && above.Count > 0)
                {
                    alone = false;
                    foreach (int id in above)
                        ids.Add(id);
                }
                ids.Add(at.gameObject.GetInstanceID());
                BoxCollider2D collider = ColliderOf(at.gameObject);
                if (collider != null)
                    ids.Add(collider.GetInstanceID());
            }
            for (Transform at = box.transform.parent; at != null; at = at.parent)
                ids.Add(at.gameObject.GetInstanceID());
            List<long> ended = new List<long>();
            foreach (KeyValuePair<long, int> entry in m_Open)
                if (ids.Contains((int)(entry.Key >> 32)) || ids.Contains((int)(entry.Key & 0xffffffff)))
                    ended.Add(entry.Key);
            foreach (long key in ended)
            {
                m_Open[key] = 0;
                if (!alone)
                    m_Unknown.Add(key);
            }
        }

        // How many pairs with one other collider a listener may be in at once: one a collider its
        // body holds.
        private int Holds(int receiver)
        {
            foreach (GameObject box in m_Boxes)
            {
                if (box == null || box.GetInstanceID() != receiver)
                    continue;
                Rigidbody2D body = BodyOf(box);
                int held = 0;
                if (body != null)
                    foreach (GameObject other in m_Boxes)
                        if (other != null && ColliderOf(other) != null && ColliderOf(other).attachedRigidbody == body)
                            ++held;
                return Math.Max(1, held);
            }
            return 1;
        }

        private void Change()
        {
            int i = Pick(m_Boxes.Count);
            GameObject box = m_Boxes[i];
            int kind = Pick(9);
            m_Changes += " " + kind + "/" + i;
            if (box == null)
            {
                if (kind == 0)
                    Make();
                return;
            }
            Rigidbody2D body = BodyOf(box);
            BoxCollider2D collider = ColliderOf(box);
            foreach (Transform at in box.GetComponentsInChildren<Transform>())
                (kind == 2 ? m_Switched : m_Changed)[at.gameObject.GetInstanceID()] = m_Step;
            switch (kind)
            {
            case 0:
                Make();
                break;
            case 1: // a rigidbody added (a trigger's too), or destroyed
                if (body == null)
                    AddBody(box, Pick(3) == 0);
                else
                    DestroyImmediate(body);
                break;
            case 2:
                if (body != null)
                    body.isKinematic = !body.isKinematic;
                break;
            case 3: // a static collider destroyed at once, elsewhere or not
                if (collider != null && body == null)
                {
                    EndPairsOf(box, false);
                    DestroyImmediate(collider);
                }
                break;
            case 4: // the box and those on it
                EndPairsOf(box, true);
                DestroyImmediate(box);
                break;
            case 5:
                box.transform.position = new Vector3(Place(), 0.5f * Pick(3), 0);
                break;
            case 6:
                if (collider != null)
                    collider.isTrigger = !collider.isTrigger;
                break;
            case 7: // onto another box, or off it, where it stands
            {
                GameObject onto = m_Boxes[Pick(m_Boxes.Count)];
                box.transform.parent = onto != null && Pick(3) != 0 && MayHold(onto, box) ? onto.transform : null;
                break;
            }
            default: // a collider back on a box that lost it
                if (collider == null)
                {
                    collider = box.AddComponentOfType<BoxCollider2D>();
                    collider.isTrigger = Pick(2) == 0;
                    m_BoxOfCollider[collider.GetInstanceID()] = box.GetInstanceID();
                }
                break;
            }
        }

        // What the last step's messages did to the open counts.
        private void Check()
        {
            Dictionary<long, int[]> tally = new Dictionary<long, int[]>();
            foreach (Heard heard in s_Heard)
            {
                long key = Key(heard.receiver, heard.other);
                int[] counts;
                if (!tally.TryGetValue(key, out counts))
                {
                    counts = new int[3];
                    tally[key] = counts;
                }
                counts[heard.kind]++;
                m_Totals[heard.kind]++;
            }
            s_Heard.Clear();
            foreach (KeyValuePair<long, int[]> entry in tally)
            {
                if (m_Unknown.Contains(entry.Key))
                    continue;
                int open;
                m_Open.TryGetValue(entry.Key, out open);
                int[] counts = entry.Value;
                int now = open + counts[0] - counts[2];
                int held = Holds((int)(entry.Key >> 32));
                string what = null;
                if (counts[0] > held || now > held)
                    what = "a second enter";
                else if (now < 0 || counts[2] > open + counts[0])
                    what = "an exit with no open enter";
                else if (counts[1] > 0 && open + counts[0] == 0)
                    what = "a stay with no open enter";
                m_Open[entry.Key] = now;
                // Ended after a switch one step and begun again the next, nothing else changed and
                // neither box moved.
                int box = (int)(entry.Key >> 32);
                int otherBox;
                m_BoxOfCollider.TryGetValue((int)(entry.Key & 0xffffffff), out otherBox);
                int endedAt;
                if (counts[2] > 0)
                    m_Ended[entry.Key] = m_Step;
                else if (counts[0] > 0 && m_Ended.TryGetValue(entry.Key, out endedAt) && endedAt == m_Step - 1 &&
                         (StepOf(m_Switched, box) == m_Step - 2 || StepOf(m_Switched, otherBox) == m_Step - 2) &&
                         StepOf(m_Changed, box) < m_Step - 2 && StepOf(m_Changed, otherBox) < m_Step - 2 &&
                         StepOf(m_Switched, box) < m_Step - 1 && StepOf(m_Switched, otherBox) < m_Step - 1 &&
                         AtItsPlace(box) && AtItsPlace(otherBox) && what == null && m_Fault.Length == 0)
                    what = "an exit and an enter a step later over a kinematic switch";
                if (what != null && m_Fault.Length == 0)
                    m_Fault = what + " at " + (int)(entry.Key >> 32) + " of " + (int)(entry.Key & 0xffffffff) +
                              ": " + counts[0] + " " + counts[1] + " " + counts[2] + ", open " + open + ", after" +
                              m_Changes;
            }
        }

        // A box where it was put (on the half-unit grid): one pushed or falling may leave a pair and
        // come back by itself.
        private bool AtItsPlace(int id)
        {
            foreach (GameObject box in m_Boxes)
                if (box != null && box.GetInstanceID() == id)
                {
                    Vector3 at = box.transform.position;
                    return at.x * 2 == (int)(at.x * 2) && at.y * 2 == (int)(at.y * 2);
                }
            return false;
        }

        private static int StepOf(Dictionary<int, int> steps, int box)
        {
            int step;
            return steps.TryGetValue(box, out step) ? step : -10;
        }

        private void BeginSeed()
        {
            m_BoxOfCollider.Clear();
            m_Switched.Clear();
            m_Changed.Clear();
            m_Ended.Clear();
            m_Random = new System.Random(m_Seed);
            m_Open.Clear();
            m_Unknown.Clear();
            m_Fault = "";
            int count = 4 + Pick(8);
            for (int i = 0; i < count; ++i)
                Make();
        }

        private void EndSeed()
        {
            foreach (GameObject box in m_Boxes)
                if (box != null)
                    DestroyImmediate(box);
            m_Boxes.Clear();
            if (m_Fault.Length != 0)
            {
                if (++m_Faults <= 20)
                    Debug.Log("oracle fault seed " + m_Seed + " step " + m_Step + ": " + m_Fault);
            }
        }

        private void Start()
        {
            string asked = Environment.GetEnvironmentVariable("VELTO_TRIGGER_ORACLE_SEEDS");
            if (!string.IsNullOrEmpty(asked))
                m_Seeds = int.Parse(asked);
            m_Seed = 1;
            BeginSeed();
        }

        private void FixedUpdate()
        {
            if (m_Done)
                return;
            Check();
            if (m_Fault.Length != 0 || m_Step == kSteps)
            {
                EndSeed();
                s_Heard.Clear();
                if (m_Seed == m_Seeds)
                {
                    m_Done = true;
                    Debug.Log("oracle: " + m_Seeds + " seeds, " + m_Totals[0] + " enters, " + m_Totals[1] +
                              " stays, " + m_Totals[2] + " exits, " + m_Faults + " faults");
                    return;
                }
                ++m_Seed;
                m_Step = 0;
                BeginSeed();
                return;
            }
            m_Changes = "";
            m_Above.Clear();
            foreach (GameObject box in m_Boxes)
                if (box != null)
                {
                    List<int> above = new List<int>();
                    for (Transform at = box.transform.parent; at != null; at = at.parent)
                        above.Add(at.gameObject.GetInstanceID());
                    m_Above[box.GetInstanceID()] = above;
                }
            for (int n = Pick(3); n > 0; --n)
                Change();
            ++m_Step;
        }
    }
}
