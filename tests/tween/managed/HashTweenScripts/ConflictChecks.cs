using System.Collections;
using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    public static class ConflictChecks
    {
        static Hash Audio(GameObject target, float time)
        {
            Hash.AnimateAudioTo(target, 0.5F, 2F, time);
            Hash tween = HashRig.Newest(target);
            HashRig.Start(tween);
            return tween;
        }

        public static void Run(CheckTable table)
        {
            GameObject speaker = HashRig.Make("speaker");
            AudioSource source = (AudioSource)speaker.AddComponentOfType(typeof(AudioSource));
            source.volume = 1F;
            source.pitch = 1F;
            Hash older = Audio(speaker, 1F);
            Hash same = Audio(speaker, 1F);
            table.Bool("identical: the new one retires", same.retired, true);
            table.Bool("identical: the older runs on", older.running, true);
            table.Bool("identical: the older keeps its table", Hash.liveTweenTables.Contains(older.options), true);

            Hash longer = Audio(speaker, 2F);
            table.Bool("other time: the older retires", older.retired, true);
            table.Bool("other time: the new one runs", longer.running, true);
            table.Int("one audio table left", Hash.CountTweens("audio"), 1);

            // Volume and pitch move together; the end is exact.
            longer.progress = 0.5F;
            longer.applyStep();
            table.Same("volume halfway", source.volume, 0.75F);
            table.Same("pitch halfway", source.pitch, 1.5F);
            longer.easeFunction = (start, end, t) => start;
            longer.progress = 1F;
            longer.applyStep();
            table.Same("volume at the end", source.volume, 0.5F);
            table.Same("pitch at the end", source.pitch, 2F);

            // A value tween never conflicts, nor does anything after one on the object.
            GameObject valued = HashRig.Make("valued");
            Hashtable value = Hash.MakeOptions("from", 0F, "to", 1F, "onupdate", "Missing", "oncomplete", "AlsoMissing", "time", 0.05F);
            Hash.AnimateValue(valued, (Hashtable)value.Clone());
            Hash firstValue = HashRig.Newest(valued);
            HashRig.Start(firstValue);
            Hash.AnimateValue(valued, (Hashtable)value.Clone());
            Hash secondValue = HashRig.Newest(valued);
            HashRig.Start(secondValue);
            table.Bool("value tweens both run", firstValue.running && secondValue.running, true);
            // Methods the object lacks: no error.
            HashRig.RunFrames(firstValue, 20);
            table.Bool("ran out without a receiver", firstValue.retired, true);

            GameObject facer = HashRig.Make("facer");
            Hash.AnimateFacingTo(facer, new Vector3(0F, 0F, 3F), 1F);
            Hash faceTo = HashRig.Newest(facer);
            HashRig.Start(faceTo);
            Hash.AnimateColorTo(facer, Color.red, 1F);
            Hash colour = HashRig.Newest(facer);
            HashRig.Start(colour);
            table.Bool("another kind: both run", faceTo.running && colour.running, true);
        }

        // A callback that is no method name: one error, and the table leaves the registry too.
        public static void CallbackNotText(CheckTable table)
        {
            GameObject called = HashRig.Make("called");
            Hash.AnimateColorTo(called, Hash.MakeOptions("color", Color.red, "onstart", 5F));
            Hash tween = HashRig.Newest(called);
            HashRig.Start(tween);
            table.Bool("not running", tween.running, false);
            table.Int("registry empty", Hash.CountTweens(), 0);
        }
    }
}
