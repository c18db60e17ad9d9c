using System.Collections;
using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    public static class ValueChecks
    {
        static Hash Value(GameObject target, object from, object to, params object[] more)
        {
            Hashtable options = Hash.MakeOptions(more);
            options["from"] = from;
            options["to"] = to;
            options["onupdate"] = "Updated";
            Hash.AnimateValue(target, options);
            return HashRig.Newest(target);
        }

        public static void Run(CheckTable table)
        {
            GameObject target = HashRig.Make("valued");
            target.AddComponentOfType(typeof(TweenProbe));
            Hash tween = Value(target, 0F, 10F, "time", 1F, "oncomplete", "Completed");
            table.Equal("variant", tween.variant, HashTweenTexts.FloatVariant);
            table.Equal("linear when no ease", tween.easeKind, Hash.EaseKind.Linear);
            HashRig.Start(tween);
            int frames = HashRig.RunFrames(tween, 200);
            table.Bool("ends within 62 frames", frames >= 60 && frames <= 62, true);
            table.Bool("first value is the start", TweenProbe.Values[0].Equals(0F), true);
            bool rising = true;
            for (int i = 1; i < TweenProbe.Values.Count; i++)
                rising &= (float)TweenProbe.Values[i] >= (float)TweenProbe.Values[i - 1];
            table.Bool("values rise", rising, true);
            table.Equal("last value is exactly the end", TweenProbe.Values[TweenProbe.Values.Count - 1], 10F);
            table.Equal("completion after the table left", string.Join(",", TweenProbe.Log.ToArray()),
                        "complete valued tables 0");
            table.Bool("retired", tween.retired, true);

            // One step at chosen progress values.
            Hash stepped = Value(HashRig.Make("stepped"), 0F, 10F);
            HashRig.Start(stepped);
            float[] progress = {0.25F, 0.5F, 1F};
            float[] expected = {2.5F, 5F, 10F};
            for (int i = 0; i < progress.Length; i++)
            {
                stepped.progress = progress[i];
                stepped.applyStep();
                table.Equal("parameter at " + progress[i], stepped.options[HashTweenTexts.UpdateParam], expected[i]);
            }
            // A curve that misses the end: only progress exactly 1 snaps.
            stepped.easeFunction = (start, end, value) => 10.5F;
            stepped.progress = 1F;
            stepped.applyStep();
            table.Equal("exact end at 1", stepped.options["onupdateparam"], 10F);
            stepped.progress = 0.9999999F;
            stepped.applyStep();
            table.Equal("no snap below 1", stepped.options["onupdateparam"], 10.5F);

            Hash fast = Value(HashRig.Make("fast"), 0F, 10F, "time", 9F, "speed", 5F);
            HashRig.Start(fast);
            table.Same("speed sets the time", fast.duration, 2F);
            Hash fast2 = Value(HashRig.Make("fast2"), new Vector2(0F, 0F), new Vector2(3F, 4F), "speed", 5);
            HashRig.Start(fast2);
            table.Same("Vector2 speed", fast2.duration, 1F);

            Hash rect = Value(HashRig.Make("rect"), new Rect(0F, 0F, 10F, 10F), new Rect(10F, 10F, 0F, 0F));
            HashRig.Start(rect);
            rect.progress = 0.5F;
            rect.applyStep();
            table.Same("rect at 0.5", (Rect)rect.options["onupdateparam"], new Rect(5F, 5F, 5F, 5F));

            Hash colour = Value(HashRig.Make("colour"), new Color(0F, 0F, 0F, 0F), new Color(1F, 0.5F, 0F, 1F));
            HashRig.Start(colour);
            colour.progress = 0.5F;
            colour.applyStep();
            table.Same("colour at 0.5", (Color)colour.options["onupdateparam"], new Color(0.5F, 0.25F, 0F, 0.5F));

            Hash vector = Value(HashRig.Make("vector"), Vector3.zero, new Vector3(2F, 4F, 6F));
            HashRig.Start(vector);
            vector.progress = 0.5F;
            vector.applyStep();
            table.Same("Vector3 at 0.5", (Vector3)vector.options["onupdateparam"], new Vector3(1F, 2F, 3F));

            table.Equal("integer from is a float tween", Value(HashRig.Make("int"), 3, 5).variant, HashTweenTexts.FloatVariant);
            table.Equal("Vector2 variant", fast2.variant, HashTweenTexts.Vector2Variant);
            table.Equal("Vector3 variant", vector.variant, HashTweenTexts.Vector3Variant);
            table.Equal("colour variant", colour.variant, HashTweenTexts.ColorVariant);
            table.Equal("rect variant", rect.variant, HashTweenTexts.RectVariant);
        }

        public static void WithoutCallback(CheckTable table)
        {
            Hash.AnimateValue(HashRig.Make("valued"), Hash.MakeOptions("from", 0F, "to", 1F));
            table.Int("nothing launched", Hash.CountTweens(), 0);
        }

        public static void OfBadType(CheckTable table)
        {
            Value(HashRig.Make("valued"), "zero", "one");
            table.Int("nothing launched", Hash.CountTweens(), 0);
        }

        // Punch leaves no curve: the tween reports once and retires instead of failing every frame.
        public static void PunchEase(CheckTable table)
        {
            Hash tween = Value(HashRig.Make("valued"), 0F, 1F, "ease", Hash.EaseKind.Punch);
            table.Bool("no curve", tween.easeFunction == null, true);
            HashRig.Start(tween);
            table.Bool("not running", tween.running, false);
            table.Int("registry empty", Hash.CountTweens(), 0);
        }
    }
}
