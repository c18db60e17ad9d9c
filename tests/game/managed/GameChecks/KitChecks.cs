using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    public class Entry
    {
        public int value = 9;
    }

    public class NeverRegistered : RegisteredBehaviour
    {
    }

    public static class KitChecks
    {
        // Ten live audio objects, three handed back to their pool (the pool re-sends the destroy message).
        public static void Registry(CheckTable table)
        {
            AudioObject[] live = new AudioObject[10];
            for (int i = 0; i < live.Length; i++)
                live[i] = new GameObject("audio " + i).AddComponentOfType<AudioObject>();
            table.Int("ten registered", BehaviourRegistry.Count<AudioObject>(), 10);
            for (int i = 0; i < 3; i++)
                live[i].SendMessage("OnDestroy");
            table.Int("three released: GetAll lists seven", BehaviourRegistry.GetAll<AudioObject>().Length, 7);
            table.Int("by type object too", BehaviourRegistry.GetAll(typeof(AudioObject)).Length, 7);
            table.Bool("a released object is not listed",
                       Array.IndexOf(BehaviourRegistry.GetAll<AudioObject>(), live[0]) < 0, true);
            live[0].SendMessage("Awake");
            table.Int("a reused object is listed again", BehaviourRegistry.Count<AudioObject>(), 8);
            table.Int("the root class holds nothing", BehaviourRegistry.GetAll(typeof(RegisteredBehaviour)).Length, 0);
            table.Int("a class never registered: empty", BehaviourRegistry.GetAll<NeverRegistered>().Length, 0);
            table.Int("and counts 0", BehaviourRegistry.Count<NeverRegistered>(), 0);
            foreach (AudioObject audio in live)
                Object.DestroyImmediate(audio.gameObject);
            table.Int("all destroyed: none left", BehaviourRegistry.Count<AudioObject>(), 0);
        }

        public static void Arrays(CheckTable table)
        {
            int[] values = null;
            table.Int("append to none returns the item", ArrayUtil.Append(ref values, 3), 3);
            ArrayUtil.Append(ref values, 4);
            table.Equal("appended last", string.Join(",", Array.ConvertAll(values, v => v.ToString())), "3,4");
            int[] before = values;
            ArrayUtil.RemoveAt(ref values, -1);
            ArrayUtil.RemoveAt(ref values, 2);
            table.Bool("a bad index changes nothing", (object)values == before && values.Length == 2, true);
            ArrayUtil.RemoveAt(ref values, 0);
            table.Equal("removed", string.Join(",", Array.ConvertAll(values, v => v.ToString())), "4");
            Entry[] entries = null;
            Entry made = ArrayUtil.AppendNew(ref entries);
            table.Bool("AppendNew stores the new element", entries.Length == 1 && entries[0] == made && made.value == 9,
                       true);
            Entry[] none = null;
            ArrayUtil.RemoveAt(ref none, 0);
            table.Bool("removing from none warns and leaves none", none == null, true);
        }

        public static void Clock(CheckTable table)
        {
            double first = RealTimeClock.Now;
            double second = RealTimeClock.Now;
            table.Bool("the clock never goes back", second >= first && first >= 0.0, true);
            table.Bool("a forward step counts", RealTimeClock.Step(3.0, 5.5) == 2.5, true);
            table.Bool("a backward step counts as none", RealTimeClock.Step(5.0, 3.0) == 0.0, true);
        }

        private static float At(VolumeFader fader, double now, out bool finished)
        {
            fader.now = now;
            return fader.Get(out finished);
        }

        public static void Fader(CheckTable table)
        {
            bool finished;
            VolumeFader fader = new VolumeFader();
            table.Same("a new fader passes everything", fader.Get(out finished), 1F);
            table.Bool("not fading", fader.IsFadingOut() || fader.IsFadingIn() || finished, false);

            fader.now = 1.0;
            fader.FadeOut(0F, 0F);
            table.Same("a zero fade-out has not begun at its start", fader.Get(out finished), 1F);
            table.Same("once the clock moved it is silent", At(fader, 1.01, out finished), 0F);
            table.Bool("and finished", finished, true);

            // Half of a 2 s fade-out done, re-requested as 0.5 s: no jump, silent 0.5 s later.
            fader.Reset();
            fader.FadeOut(2F, 0F);
            table.Same("half done", At(fader, 1.0, out finished), 0.5F);
            fader.FadeOut(0.5F, 0F);
            table.Same("re-timed: continues from the factor reached", At(fader, 1.0, out finished), 0.5F);
            table.Same("a quarter second on", At(fader, 1.25, out finished), 0.25F);
            table.Same("silent at the earlier end", At(fader, 1.5, out finished), 0F);
            table.Bool("and finished", finished, true);

            fader.Reset();
            fader.FadeOut(2F, 0F);
            fader.now = 1.0;
            fader.FadeOut(3F, 0F);
            table.Bool("a longer request changes nothing", fader.fadeOutStart == 0.0 && fader.fadeOutLength == 2F,
                       true);

            fader.Reset();
            fader.FadeIn(1F, 5.0);
            table.Same("a fade-in starting later is silent until then", At(fader, 4.0, out finished), 0F);
            table.Same("half way in", At(fader, 5.5, out finished), 0.5F);
            fader.Reset();
            table.Bool("reset clears the fades", fader.fadeInLength == -1F && fader.fadeOutStart == -1.0 &&
                                                 fader.now == 0.0, true);
        }
    }
}
