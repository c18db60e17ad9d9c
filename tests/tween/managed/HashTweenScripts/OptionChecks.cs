using System.Collections;
using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    public static class OptionChecks
    {
        // A facing tween: its entry point adds no ease, so the defaults show.
        static Hash Facing(GameObject target, params object[] more)
        {
            Hashtable options = Hash.MakeOptions(more);
            options[HashTweenTexts.LookTarget] = new Vector3(0F, 0F, 5F);
            Hash.AnimateFacingTo(target, options);
            return HashRig.Newest(target);
        }

        public static void Defaults(CheckTable table)
        {
            GameObject target = HashRig.Make("defaults");
            Hash first = Facing(target);
            table.Same("duration", first.duration, 1F);
            table.Equal("ease", first.easeKind, Hash.EaseKind.ExponentialOut);
            table.Bool("curve", first.easeFunction == (Hash.EaseCurve)Hash.ExponentialOut, true);
            table.Same("delay", first.startDelay, 0F);
            table.Equal("loop", first.loopKind, Hash.LoopKind.Once);
            table.Equal("space", first.moveSpace, Space.Self);
            table.Equal("colour property", first.colorPropertyKind, Hash.ColorProperty._Color);
            table.Bool("local", first.useLocalSpace, false);
            table.Bool("real time", first.stepInRealTime, false);
            HashRig.Start(first);
            table.Bool("no delay: running at once", first.running, true);

            TweenDefaults.duration = 2F;
            Hash second = Facing(HashRig.Make("later"));
            table.Same("new default duration", second.duration, 2F);
            table.Same("running tween keeps its time", first.duration, 1F);

            table.Same("smoothing time", TweenDefaults.smoothingTime, 0.05F);
            TweenDefaults.smoothingFraction = 0.5F;
            table.Same("smoothing time stays", TweenDefaults.smoothingTime, 0.05F);
            table.Same("overlay depth", TweenDefaults.overlayDepth, 999999);
            table.Same("up axis", TweenDefaults.upAxis, new Vector3(0F, 1F, 0F));
            table.Same("draw colour", TweenDefaults.drawColor, Color.white);
            table.Same("path look-ahead", TweenDefaults.pathLookAhead, 0.05F);
        }

        public static void Options(CheckTable table)
        {
            GameObject target = HashRig.Make("options");
            Hash upper = Facing(target, "Time", 3F, "LOOP", "repeat", "Ease", "linear", "space", "WORLD");
            table.Same("mixed-case key", upper.duration, 3F);
            table.Equal("loop by name", upper.loopKind, Hash.LoopKind.Repeat);
            table.Equal("ease by name", upper.easeKind, Hash.EaseKind.Linear);
            table.Equal("space by name", upper.moveSpace, Space.World);
            Hash byValue = Facing(HashRig.Make("values"), "ease", Hash.EaseKind.BounceOut, "loop", Hash.LoopKind.BackAndForth,
                                  "colorproperty", Hash.ColorProperty._TintColor);
            table.Equal("ease value", byValue.easeKind, Hash.EaseKind.BounceOut);
            table.Equal("loop value", byValue.loopKind, Hash.LoopKind.BackAndForth);
            table.Equal("colour property value", byValue.colorPropertyKind, Hash.ColorProperty._TintColor);

            Hashtable caller = Hash.MakeOptions("time", 2, "delay", 0.5, HashTweenTexts.LookTarget, Vector3.one);
            Hash.AnimateFacingTo(target, caller);
            Hash numbers = HashRig.Newest(target);
            table.Same("int time is a float", numbers.duration, 2F);
            table.Same("double delay is a float", numbers.startDelay, 0.5F);
            table.Bool("caller's time is a float", caller["time"] is float, true);
            table.Bool("caller's delay is a float", caller["delay"] is float, true);

            // The newer tween of one object finds its own table first.
            table.Same("older keeps its own table", upper.duration, 3F);
            table.Bool("newest at the front", Hash.liveTweenTables[0] == numbers.options, true);

            table.Int("id length", numbers.tweenId.Length, 15);
            bool inAlphabet = true;
            foreach (char c in numbers.tweenId)
                inAlphabet &= HashTweenTexts.IdAlphabet.IndexOf(c) >= 0;
            table.Bool("id alphabet", inAlphabet, true);
            table.Int("alphabet size", HashTweenTexts.IdAlphabet.Length, 61);
            table.Bool("ids differ", numbers.tweenId != upper.tweenId, true);
            table.Equal("target option", numbers.options[HashTweenTexts.Target], target);

            Hashtable twice = Hash.MakeOptions("time", 1F, "time", 4F);
            table.Int("a key given twice", twice.Count, 1);
            table.Equal("later value wins", twice["time"], 4F);
        }

        public static void OddOptionList(CheckTable table)
        {
            GameObject target = HashRig.Make("odd");
            Hashtable odd = Hash.MakeOptions("time", 1F, "delay");
            table.Bool("odd list gives null", odd == null, true);
            Hash.AnimateAudioTo(target, odd);
            table.Int("nothing launched", Hash.CountTweens(), 0);
            table.Int("no component", HashRig.Tweens(target).Length, 0);
        }

        public static void UnknownLoop(CheckTable table)
        {
            Hash looped = Facing(HashRig.Make("looped"), "loop", "sideways");
            table.Equal("no loop", looped.loopKind, Hash.LoopKind.Once);
        }

        public static void UnknownEase(CheckTable table)
        {
            Hash eased = Facing(HashRig.Make("eased"), "ease", "wobbly");
            table.Equal("default ease", eased.easeKind, Hash.EaseKind.ExponentialOut);
            table.Bool("default curve", eased.easeFunction == (Hash.EaseCurve)Hash.ExponentialOut, true);
        }

        public static void EaseOutOfRange(CheckTable table)
        {
            Hash eased = Facing(HashRig.Make("eased"), "ease", (Hash.EaseKind)40);
            table.Equal("default ease", eased.easeKind, Hash.EaseKind.ExponentialOut);
            HashRig.Start(eased);
            table.Bool("runs", eased.running, true);
        }
    }
}
