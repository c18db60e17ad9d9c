using VeltoEngine;

namespace TweenBench
{
    // 1 000 objects moved each frame two ways: by running position tweens of the engine's pool,
    // and by a plain loop that lerps as many transforms between the same ends.
    public static class TweenLoops
    {
        const float FrameDelta = 0.016F;
        const float Duration = 2F;
        static Transform[] s_Plain;
        static Vector3[] s_From;
        static Vector3[] s_To;
        static float s_Elapsed;
        static float s_Direction = 1F;

        // The pool holds one spare slot (its last is never handed out).
        public static int Prepare(int count)
        {
            TweenEngine.ClearPool();
            TweenEngine.Init(count + 2);
            s_Plain = new Transform[count];
            s_From = new Vector3[count];
            s_To = new Vector3[count];
            int started = 0;
            for (int i = 0; i < count; i++)
            {
                GameObject tweened = new GameObject("tweened");
                if (TweenEngine.Move(tweened, new Vector3((float)i, 1F, 2F), Duration).SetLoopPingPong() != null)
                    started++;
                s_Plain[i] = new GameObject("lerped").transform;
                s_From[i] = Vector3.zero;
                s_To[i] = new Vector3((float)i, 1F, 2F);
            }
            TweenEngine.scaledDelta = FrameDelta;
            TweenEngine.realDelta = FrameDelta;
            return started;
        }

        // The update's pass over the pool, once per frame.
        public static int StepTweens(int frames)
        {
            for (int f = 0; f < frames; f++)
                TweenEngine.StepSlots();
            return TweenEngine.usedBound;
        }

        // The same motion written out: one ratio per frame, ping-pong at the ends.
        public static int LerpPlain(int frames)
        {
            for (int f = 0; f < frames; f++)
            {
                s_Elapsed = s_Elapsed + FrameDelta * s_Direction;
                if (s_Elapsed > Duration || s_Elapsed < 0F)
                {
                    s_Direction = -s_Direction;
                    s_Elapsed = s_Elapsed > Duration ? Duration : 0F;
                }
                float t = s_Elapsed / Duration;
                for (int i = 0; i < s_Plain.Length; i++)
                    s_Plain[i].position = Vector3.Lerp(s_From[i], s_To[i], t);
            }
            return s_Plain.Length;
        }
    }
}
