using System;
using VeltoEngine;

namespace AnimationScripts
{
    // Makes its scene at start: a generated sine second looping on an AudioSource, and an Animation
    // with three clips built from curves ("walk" has an event at 0.5 s). It evaluates the curves,
    // plays, cross-fades and blends, and prints the states; each line starts "clips: ".
    public class ClipDemo : MonoBehaviour
    {
        const int kRate = 8000;
        // Animated by a curve on this class: the scene's own behaviour animates through its script.
        public float speed;
        Animation m_Animation;
        AudioSource m_Source;
        int m_Frames;

        static void Say(string text)
        {
            Console.WriteLine("clips: " + text);
        }

        void Start()
        {
            // Frames of a fixed 1/60 s, so that the run is the same on every machine.
            Time.captureFramerate = 60;

            float[] samples = new float[kRate];
            for (int i = 0; i < kRate; ++i)
                samples[i] = (float)(0.5 * Math.Sin(2.0 * Math.PI * 440.0 * i / kRate));
            AudioClip tone = AudioClip.Create("tone", kRate, 1, kRate, false, false);
            tone.SetData(samples, 0);
            m_Source = gameObject.AddComponentOfType<AudioSource>();
            m_Source.clip = tone;
            m_Source.loop = true;
            m_Source.Play();
            Say("audio " + tone.name + " " + tone.samples + " playing " + m_Source.isPlaying);

            AnimationClip own = new AnimationClip();
            own.SetCurve("", typeof(ClipDemo), "speed", AnimationCurve.CreateLinear(0F, 0F, 1F, 4F));
            gameObject.SampleAnimation(own, 0.5F);
            Say("own field speed " + speed);

            AnimationCurve bob = AnimationCurve.CreateLinear(0F, 0F, 1F, 0.5F);
            AnimationCurve stride = AnimationCurve.CreateLinear(0F, 0F, 1F, 2F);
            AnimationCurve lift = AnimationCurve.CreateSmoothStep(0F, 0F, 1F, 1F);
            Say("curves " + bob.Evaluate(0.5F) + " " + stride.Evaluate(0.25F) + " " + lift.Evaluate(0.25F));

            AnimationClip idle = new AnimationClip();
            idle.SetCurve("", typeof(Transform), "localPosition.y", bob);
            idle.wrapMode = WrapMode.Loop;
            AnimationClip walk = new AnimationClip();
            walk.SetCurve("", typeof(Transform), "localPosition.x", stride);
            AnimationEvent step = new AnimationEvent();
            step.time = 0.5F;
            step.functionName = "OnStep";
            step.stringParameter = "left";
            walk.AddEvent(step);
            AnimationClip wave = new AnimationClip();
            wave.SetCurve("", typeof(Transform), "localPosition.z", lift);

            m_Animation = gameObject.AddComponentOfType<Animation>();
            m_Animation.AddClip(idle, "idle");
            m_Animation.AddClip(walk, "walk");
            m_Animation.AddClip(wave, "wave");
            Say("clips " + m_Animation.GetClipCount() + " walk length " + walk.length);
            m_Animation.Play("idle");
        }

        void PrintStates()
        {
            string line = "frame " + m_Frames;
            foreach (AnimationState state in m_Animation)
                line += " | " + state.name + " " + state.enabled + " w " + state.weight.ToString("0.00") + " t " +
                        state.time.ToString("0.00");
            Say(line);
        }

        void Update()
        {
            ++m_Frames;
            if (m_Frames == 12)
            {
                PrintStates();
                m_Animation.CrossFade("walk", 0.25F);
            }
            if (m_Frames == 24)
                PrintStates();
            if (m_Frames == 48)
            {
                PrintStates();
                m_Animation.Blend("wave", 1F, 0.1F);
            }
            if (m_Frames == 90)
            {
                PrintStates();
                Vector3 p = transform.localPosition;
                Say("end " + p.x.ToString("0.00") + " " + p.z.ToString("0.00") + " playing walk " +
                    m_Animation.IsPlaying("walk") + " audio " + m_Source.isPlaying);
            }
        }

        void OnStep(AnimationEvent e)
        {
            Say("event " + e.functionName + " " + e.stringParameter + " at " + e.time + " from " + e.animationState.name +
                " frame " + m_Frames + " audio " + m_Source.isPlaying + " " + (m_Source.timeSamples > 0));
        }
    }
}
