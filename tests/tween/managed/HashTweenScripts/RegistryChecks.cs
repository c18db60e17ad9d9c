using System.Collections;
using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    // Pausing, resuming, counting and stopping tweens by object, kind, name and across the registry.
    public static class RegistryChecks
    {
        static Hash Move(GameObject target, params object[] more)
        {
            Hashtable options = Hash.MakeOptions(more);
            options["amount"] = Vector3.one;
            Hash.AnimatePositionBy(target, options);
            Hash tween = HashRig.Newest(target);
            HashRig.Start(tween);
            return tween;
        }

        public static void Run(CheckTable table)
        {
            Hash[] three = { Move(HashRig.Make("one")), Move(HashRig.Make("two")), Move(HashRig.Make("three")) };
            Hash.StopTweens();
            table.Int("stop all: registry empty", Hash.liveTweenTables.Count, 0);
            table.Bool("stop all: every tween retired", three[0].retired && three[1].retired && three[2].retired, true);

            GameObject mover = HashRig.Make("mover");
            Hash by = Move(mover);
            Hash.AnimatePositionTo(mover, Hash.MakeOptions("position", Vector3.one, "time", 2F));
            HashRig.Start(HashRig.Newest(mover));
            Hash.AnimateScaleTo(mover, Hash.MakeOptions("scale", Vector3.one));
            HashRig.Start(HashRig.Newest(mover));
            // kind text, count on the object
            object[,] kinds = { { "move", 2 }, { "MOVETO", 1 }, { "moveby", 1 }, { "scale", 1 }, { "movebyandmore", 0 }, { "rotate", 0 } };
            for (int i = 0; i < kinds.GetLength(0); i++)
            {
                table.Int("count on the object, kind " + kinds[i, 0], Hash.CountTweens(mover, (string)kinds[i, 0]), (int)kinds[i, 1]);
                table.Int("count in the registry, kind " + kinds[i, 0], Hash.CountTweens((string)kinds[i, 0]), (int)kinds[i, 1]);
            }
            table.Int("count on the object", Hash.CountTweens(mover), 3);

            Hash.PauseTweens(mover, "move");
            table.Bool("paused by kind: disabled", by.enabled, false);
            table.Bool("paused by kind: flagged", by.paused, true);
            table.Int("paused tweens still counted", Hash.CountTweens(), 3);
            Hash.ResumeTweens(mover, "moveby");
            table.Bool("resumed by kind: enabled", by.enabled, true);
            table.Bool("resumed by kind: flag cleared", by.paused, false);
            Hash.StopTweens(mover, "scale");
            table.Int("stopped by kind: two left", Hash.CountTweens(), 2);

            GameObject parent = HashRig.Make("parent");
            GameObject child = HashRig.Make("child");
            child.transform.parent = parent.transform;
            Hash inChild = Move(child);
            Hash.PauseTweens(parent);
            table.Bool("pause without children leaves the child", inChild.paused, false);
            Hash.PauseTweens(parent, true);
            table.Bool("pause with children reaches the child", inChild.paused, true);
            Hash.StopTweens(parent, true);
            table.Bool("stop with children reaches the child", inChild.retired, true);

            Hash upper = Move(HashRig.Make("upper"), "name", "A");
            Hash lower = Move(HashRig.Make("lower"), "name", "a");
            Hash.StopTweensByName("A");
            table.Bool("by name: stops A", upper.retired, true);
            table.Bool("by name: leaves a", lower.retired, false);

            // An object destroyed before its tween retired (as by a level load) leaves its table.
            GameObject gone = new GameObject("gone");
            Hashtable orphan = Hash.MakeOptions("kind", "move", "variant", "by", "target", gone, "id", "orphan");
            Object.DestroyImmediate(gone);
            Hash.liveTweenTables.Insert(0, orphan);
            Hash.PauseTweens();
            table.Bool("registry pause skips a dead target", Hash.liveTweenTables.Contains(orphan), false);
            table.Bool("registry pause reaches the others", lower.paused, true);
            Hash.ResumeTweens();
            table.Bool("registry resume", lower.paused, false);
            Hash.liveTweenTables.Insert(0, orphan);
            Hash.StopTweens();
            table.Int("registry stop with a dead target: empty", Hash.liveTweenTables.Count, 0);
            table.Bool("registry stop with a dead target: the others stop", lower.retired, true);
        }

        // The delay already waited stays waited.
        public static void PausedDelay(CheckTable table)
        {
            GameObject waiter = HashRig.Make("waiter");
            Hash.AnimatePositionBy(waiter, Hash.MakeOptions("amount", Vector3.one, "delay", 2F));
            Hash tween = HashRig.Newest(waiter);
            tween.delayStartTime = Time.time - 1F;
            Hash.PauseTweens(waiter);
            Hash.PauseTweens();
            table.Near("paused after 1 s of 2: 1 s left", tween.startDelay, 1F, 1e-4F);
            Hash.ResumeTweens(waiter);
            table.Bool("resumed: waits for the rest", tween.resumeAfterDelay, true);
            table.Bool("resumed: enabled", tween.enabled, true);
        }
    }
}
