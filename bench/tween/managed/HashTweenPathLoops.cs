using System.Collections;
using VeltoEngine;

namespace TweenBench
{
    // 500 objects moving along 6-point paths (8 control points) two ways: by running option-table
    // path tweens (their frame driver), and by a plain loop that evaluates the same Catmull-Rom
    // curves by hand and places as many objects.
    public static class HashTweenPathLoops
    {
        static HashTweenComponent[] s_Tweens;
        static Transform[] s_Plain;
        static Vector3[][] s_Controls;
        static float s_Progress;

        public static int Prepare(int count)
        {
            HashTweenComponent.liveTweenTables.Clear();
            s_Tweens = new HashTweenComponent[count];
            s_Plain = new Transform[count];
            s_Controls = new Vector3[count][];
            int started = 0;
            for (int i = 0; i < count; i++)
            {
                Vector3[] path = new Vector3[6];
                for (int p = 0; p < path.Length; p++)
                    path[p] = new Vector3(p * 2F, (p % 2) * 3F, i * 0.1F);
                GameObject tweened = new GameObject("pathed");
                tweened.transform.position = path[0];
                HashTweenComponent.AnimatePositionTo(tweened, HashTweenComponent.MakeOptions("path", path, "time", 1000F,
                                                                                            "loop", "backandforth", "ease", "linear"));
                HashTweenComponent tween = tweened.GetComponent<HashTweenComponent>();
                tween.BeginTween();
                if (tween.running && tween.vector3Slots.Length == 8)
                    started++;
                s_Tweens[i] = tween;
                s_Controls[i] = (Vector3[])tween.vector3Slots.Clone();
                s_Plain[i] = new GameObject("placed").transform;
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

        public static int PlacePlain(int frames)
        {
            for (int f = 0; f < frames; f++)
            {
                s_Progress = s_Progress + Time.deltaTime / 1000F;
                for (int i = 0; i < s_Plain.Length; i++)
                    s_Plain[i].position = Sample(s_Controls[i], s_Progress);
            }
            return s_Plain.Length;
        }

        static Vector3 Sample(Vector3[] c, float t)
        {
            int sections = c.Length - 3;
            int k = Mathf.Min((int)(t * sections), sections - 1);
            float u = t * sections - k;
            Vector3 a = c[k], b = c[k + 1], e = c[k + 2], d = c[k + 3];
            return 0.5F * ((-a + 3F * b - 3F * e + d) * (u * u * u) + (2F * a - 5F * b + 4F * e - d) * (u * u) + (-a + e) * u + 2F * b);
        }
    }
}
