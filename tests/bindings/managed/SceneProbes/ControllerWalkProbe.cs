using System;
using VeltoEngine;

namespace SceneProbes
{
    // Walks five character controllers (radius 0.5, step offset 0.3, slope limit 45) into a
    // staircase of 0.25 steps, a 0.8 step and ramps of 30, 46 and 50 degrees, each in its own lane,
    // with SimpleMove at 3 units per second, and prints where each stands after 100 frames.
    public class ControllerWalkProbe : MonoBehaviour
    {
        CharacterController[] m_Walkers;
        int m_Frame;

        static void Say(string text)
        {
            Console.WriteLine("probe: " + text);
        }

        static BoxCollider Box(string name, Vector3 position, Vector3 size, Quaternion rotation)
        {
            GameObject made = new GameObject(name);
            made.transform.position = position;
            made.transform.rotation = rotation;
            BoxCollider box = made.AddComponentOfType<BoxCollider>();
            box.size = size;
            return box;
        }

        // A ramp rising along +x from its foot at (1, 0, z).
        static void Ramp(float degrees, float z)
        {
            float a = degrees * (float)Math.PI / 180.0F;
            float c = (float)Math.Cos(a);
            float s = (float)Math.Sin(a);
            Box("Ramp" + degrees, new Vector3(1.0F + 5.0F * c + 0.5F * s, 5.0F * s - 0.5F * c, z),
                new Vector3(10, 1, 4), Quaternion.AngleAxis(degrees, new Vector3(0, 0, 1)));
        }

        static CharacterController Walker(string name, float z)
        {
            GameObject made = new GameObject(name);
            made.transform.position = new Vector3(0, 1.1F, z);
            return made.AddComponentOfType<CharacterController>();
        }

        void Start()
        {
            Time.captureFramerate = 50;
            Box("Floor", new Vector3(0, -0.5F, 0), new Vector3(60, 1, 60), Quaternion.identity);
            for (int i = 0; i < 5; ++i)
                Box("Stair" + i, new Vector3(4.3F + 0.6F * i, 0.125F * (i + 1), -12), new Vector3(6, 0.25F * (i + 1), 4),
                    Quaternion.identity);
            Box("HighStep", new Vector3(3, 0.4F, -6), new Vector3(2, 0.8F, 4), Quaternion.identity);
            Ramp(30, 0);
            Ramp(46, 6);
            Ramp(50, 12);
            m_Walkers = new CharacterController[] { Walker("stairs", -12), Walker("step0.8", -6), Walker("slope30", 0),
                                                    Walker("slope46", 6), Walker("slope50", 12) };
        }

        void Update()
        {
            ++m_Frame;
            foreach (CharacterController walker in m_Walkers)
                walker.SimpleMove(new Vector3(3, 0, 0));
            if (m_Frame != 100)
                return;
            foreach (CharacterController walker in m_Walkers)
            {
                Vector3 at = walker.transform.position;
                Say("walk " + walker.name + " " + at.x.ToString("F2") + " " + at.y.ToString("F2") + " " +
                    walker.isGrounded + " " + walker.stepOffset.ToString("F1") + " " + walker.slopeLimit.ToString("F0"));
            }
        }
    }
}
