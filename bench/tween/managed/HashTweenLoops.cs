using System.Collections;
using VeltoEngine;

namespace TweenBench
{
    // 1 000 audio sources whose volume and pitch move each frame two ways: by running option-table
    // audio tweens (their frame driver: step, callback check, progress), and by a plain loop that
    // lerps as many sources between the same ends.
    public static class HashTweenLoops
    {
        static HashTweenComponent[] s_Tweens;
        static AudioSource[] s_Plain;
        static float s_Progress;

        public static int Prepare(int count)
        {
            HashTweenComponent.liveTweenTables.Clear();
            s_Tweens = new HashTweenComponent[count];
            s_Plain = new AudioSource[count];
            int started = 0;
            for (int i = 0; i < count; i++)
            {
                GameObject tweened = new GameObject("tweened");
                tweened.AddComponentOfType<AudioSource>();
                // Ping-pong forever, so that every frame of the benchmark steps a running tween.
                HashTweenComponent.AnimateAudioTo(tweened, HashTweenComponent.MakeOptions("volume", 0F, "pitch", 2F,
                                                                                         "time", 1000F, "loop", "backandforth"));
                HashTweenComponent tween = tweened.GetComponent<HashTweenComponent>();
                tween.BeginTween();
                if (tween.running)
                    started++;
                s_Tweens[i] = tween;
                s_Plain[i] = new GameObject("lerped").AddComponentOfType<AudioSource>();
            }
            return started;
        }

        public static int StepTweens(int frames)
        {
            int running = 0;
            for (int f = 0; f < frames; f++)
            {
                for (int i = 0; i < s_Tweens.Length; i++)
                    s_Tweens[i].DriveFrame();
            }
            for (int i = 0; i < s_Tweens.Length; i++)
                running += s_Tweens[i].running ? 1 : 0;
            return running;
        }

        public static int LerpPlain(int frames)
        {
            for (int f = 0; f < frames; f++)
            {
                s_Progress = s_Progress + Time.deltaTime / 1000F;
                for (int i = 0; i < s_Plain.Length; i++)
                {
                    s_Plain[i].volume = Mathf.Lerp(1F, 0F, s_Progress);
                    s_Plain[i].pitch = Mathf.Lerp(1F, 2F, s_Progress);
                }
            }
            return s_Plain.Length;
        }
    }
}
