using System;
using System.Collections;
using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace HashTweenScripts
{
    // The option-table tween component's check groups, each a table of what script code computed
    // against what is expected.
    public static class HashTweenChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            HashRig.Fresh();
            try
            {
                switch (group)
                {
                    case "Curves": CurveChecks.Run(table); break;
                    case "Defaults": OptionChecks.Defaults(table); break;
                    case "Options": OptionChecks.Options(table); break;
                    case "OddOptionList": OptionChecks.OddOptionList(table); break;
                    case "UnknownLoop": OptionChecks.UnknownLoop(table); break;
                    case "UnknownEase": OptionChecks.UnknownEase(table); break;
                    case "EaseOutOfRange": OptionChecks.EaseOutOfRange(table); break;
                    case "ValueTweens": ValueChecks.Run(table); break;
                    case "ValueWithoutCallback": ValueChecks.WithoutCallback(table); break;
                    case "ValueOfBadType": ValueChecks.OfBadType(table); break;
                    case "PunchEaseOnValue": ValueChecks.PunchEase(table); break;
                    case "ColorTweens": ColorChecks.Run(table); break;
                    case "RunCycle": RunCycleChecks.Run(table); break;
                    case "NoAudioSource": RunCycleChecks.NoAudioSource(table); break;
                    case "UnknownKind": RunCycleChecks.UnknownKind(table); break;
                    case "NoOptions": RunCycleChecks.NoOptions(table); break;
                    case "FacingWithoutTarget": RunCycleChecks.FacingWithoutTarget(table); break;
                    case "Conflicts": ConflictChecks.Run(table); break;
                    case "CallbackNotText": ConflictChecks.CallbackNotText(table); break;
                    case "Overlay": OverlayChecks.Run(table); break;
                    case "FadeWithoutOverlay": OverlayChecks.FadeWithoutOverlay(table); break;
                    case "TransformTargets": TransformChecks.Targets(table); break;
                    case "AxisOfWrongType": TransformChecks.AxisOfWrongType(table); break;
                    case "PathSlots": TransformChecks.PathSlots(table); break;
                    case "SinglePointPath": TransformChecks.SinglePointPath(table); break;
                    case "BadPath": TransformChecks.BadPath(table); break;
                    case "Splines": TransformChecks.Splines(table); break;
                    case "PolylineHandles": TransformChecks.PolylineHandles(table); break;
                    case "SplineHandles": TransformChecks.SplineHandles(table); break;
                    case "TransformSteps": TransformChecks.Steps(table); break;
                    case "RigidBodySteps": TransformChecks.RigidBody(table); break;
                    case "ShakeAndPunch": TransformChecks.ShakeAndPunch(table); break;
                    case "FromForms": TransformChecks.FromForms(table); break;
                    case "Registry": RegistryChecks.Run(table); break;
                    case "PausedDelay": RegistryChecks.PausedDelay(table); break;
                    case "GuiLayers": GuiLayerChecks.Run(table); break;
                    case "GuiButtons": GuiLayerChecks.Buttons(table); break;
                    case "GuiLayerFull": GuiLayerChecks.LayerFull(table); break;
                    case "GuiBadDepth": GuiLayerChecks.BadDepth(table); break;
                    case "Approach": ApproachChecks.Run(table); break;
                    case "ApproachFrozen": ApproachChecks.Frozen(table); break;
                    case "ApproachNoAudio": ApproachChecks.NoAudio(table); break;
                    default: throw new ArgumentException("no such group: " + group);
                }
            }
            finally
            {
                HashRig.Cleanup();
            }
            return table.Rows;
        }
    }

    // Objects made by a group go when it ends; the registry and the defaults start clean.
    public static class HashRig
    {
        static readonly List<Object> s_Made = new List<Object>();

        public static void Fresh()
        {
            HashTweenComponent.liveTweenTables.Clear();
            HashTweenComponent.screenFadeObject = null;
            TweenDefaults.duration = 1F;
            TweenDefaults.startDelay = 0F;
            TweenDefaults.easeKind = HashTweenComponent.EaseKind.ExponentialOut;
            TweenDefaults.smoothingFraction = 0.05F;
            TweenProbe.Log.Clear();
            TweenProbe.Values.Clear();
        }

        public static GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            s_Made.Add(made);
            return made;
        }

        public static T Keep<T>(T made) where T : Object
        {
            s_Made.Add(made);
            return made;
        }

        public static HashTweenComponent[] Tweens(GameObject target)
        {
            Component[] found = target.GetComponents(typeof(HashTweenComponent));
            HashTweenComponent[] tweens = new HashTweenComponent[found.Length];
            for (int i = 0; i < found.Length; i++)
                tweens[i] = (HashTweenComponent)found[i];
            return tweens;
        }

        // The newest tween on the object that has not retired.
        public static HashTweenComponent Newest(GameObject target)
        {
            HashTweenComponent[] tweens = Tweens(target);
            for (int i = tweens.Length - 1; i >= 0; i--)
            {
                if (!tweens[i].retired)
                    return tweens[i];
            }
            return null;
        }

        // The engine's Start message: the delay wait or the start at once.
        public static IEnumerator Start(HashTweenComponent tween)
        {
            IEnumerator run = (IEnumerator)typeof(HashTweenComponent)
                .GetMethod("Start", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .Invoke(tween, null);
            run.MoveNext();
            return run;
        }

        // Frames until the tween is neither running nor waiting to restart, at most a limit.
        public static int RunFrames(HashTweenComponent tween, int limit)
        {
            int frames = 0;
            while (tween.running && frames < limit)
            {
                tween.DriveFrame();
                frames++;
            }
            return frames;
        }

        public static void Cleanup()
        {
            foreach (Object made in s_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
            s_Made.Clear();
            HashTweenComponent.liveTweenTables.Clear();
            HashTweenComponent.screenFadeObject = null;
            TweenDefaults.duration = 1F;
            TweenDefaults.easeKind = HashTweenComponent.EaseKind.ExponentialOut;
        }
    }

    // Records the callbacks it receives.
    public class TweenProbe : MonoBehaviour
    {
        public static readonly List<string> Log = new List<string>();
        public static readonly List<object> Values = new List<object>();

        void Started() { Log.Add("start " + name); }
        void Completed() { Log.Add("complete " + name + " tables " + HashTweenComponent.liveTweenTables.Count); }
        void Updated(object value)
        {
            Values.Add(value);
        }
    }
}
