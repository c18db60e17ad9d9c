using System;
using VeltoEngine;

namespace AnimatorScripts
{
    // Prints its frame count and its object's position every `every` frames, after the animators
    // have moved it; first the human scale of its Animator, if it has a human one.
    public class PositionPrinter : MonoBehaviour
    {
        public int every = 1;
        int m_Frame;

        void Start()
        {
            Animator animator = GetComponent<Animator>();
            if (animator != null && animator.isHuman)
                Console.WriteLine("human scale: " + animator.humanScale.ToString("F4"));
        }

        void LateUpdate()
        {
            ++m_Frame;
            if (every > 0 && m_Frame % every != 0)
                return;
            Vector3 p = transform.position;
            Console.WriteLine("position: " + m_Frame + " " + p.x.ToString("F4") + " " + p.y.ToString("F4") + " " +
                              p.z.ToString("F4"));
        }
    }
}
