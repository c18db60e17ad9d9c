using System;
using VeltoEngine;

namespace SceneProbes
{
    // Sends its agent to (17, 0, 15) and prints the path state every 10 frames, then where and
    // when it arrived.
    public class AgentWalkProbe : MonoBehaviour
    {
        NavMeshAgent m_Agent;
        int m_Frame;
        bool m_Arrived;

        static void Say(string text)
        {
            Console.WriteLine("probe: " + text);
        }

        void Start()
        {
            m_Agent = GetComponent<NavMeshAgent>();
            m_Agent.speed = 10.0F;
            m_Agent.acceleration = 40.0F;
            bool sent = m_Agent.SetDestination(new Vector3(17, 0, 15));
            Say("start " + sent + " " + m_Agent.pathPending);
        }

        void Update()
        {
            ++m_Frame;
            if (m_Arrived)
                return;
            bool pending = m_Agent.pathPending;
            float remaining = m_Agent.remainingDistance;
            if (m_Frame % 10 == 0)
                Say("frame " + m_Frame + " " + pending + " " + m_Agent.hasPath + " " + remaining.ToString("F2") + " " +
                    m_Agent.path.corners.Length);
            if (pending || remaining > 0.05F)
                return;
            m_Arrived = true;
            Vector3 at = transform.position;
            Say("arrived " + m_Frame + " " + at.x.ToString("F2") + " " + at.y.ToString("F2") + " " + at.z.ToString("F2"));
        }
    }
}
