using System;
using VeltoEngine;

namespace AnimatorScripts
{
    // Each frame poses its own object (which has an Animator) and a plain one with the same clip at
    // the next of a few times, and prints the time and both x positions; at start, no clip at all.
    public class ClipPoser : MonoBehaviour
    {
        public AnimationClip clip;
        public GameObject plain;
        int m_Frame;

        void Start()
        {
            try
            {
                gameObject.SampleAnimation(null, 0.5F);
                Console.WriteLine("poser: no clip, nothing thrown");
            }
            catch (Exception e)
            {
                Console.WriteLine("poser: no clip, " + e.GetType().Name + " at " + transform.localPosition.x.ToString("F2"));
            }
        }

        void Update()
        {
            float[] times = { 0.25F, 0.75F, 1.5F };
            if (m_Frame >= times.Length)
                return;
            float time = times[m_Frame++];
            gameObject.SampleAnimation(clip, time);
            plain.SampleAnimation(clip, time);
            Console.WriteLine("poser: " + time.ToString("F2") + " " + transform.localPosition.x.ToString("F2") + " " +
                              plain.transform.localPosition.x.ToString("F2"));
        }
    }
}
