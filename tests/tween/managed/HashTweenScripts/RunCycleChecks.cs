using System.Collections;
using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    public static class RunCycleChecks
    {
        static Hash Value(GameObject target, params object[] more)
        {
            Hashtable options = Hash.MakeOptions(more);
            options["from"] = 0F;
            options["to"] = 1F;
            options["onupdate"] = "Updated";
            Hash.AnimateValue(target, options);
            return HashRig.Newest(target);
        }

        static int Count(string prefix)
        {
            int count = 0;
            foreach (string line in TweenProbe.Log)
                count += line.StartsWith(prefix) ? 1 : 0;
            return count;
        }

        public static void Run(CheckTable table)
        {
            GameObject instant = HashRig.Make("instant");
            instant.AddComponentOfType(typeof(TweenProbe));
            Hash zero = Value(instant, "time", 0F);
            HashRig.Start(zero);
            int frames = HashRig.RunFrames(zero, 10);
            table.Int("time 0: two driver calls", frames, 2);
            table.Int("time 0: two values", TweenProbe.Values.Count, 2);
            table.Equal("time 0: progress 0 first", TweenProbe.Values[0], 0F);
            table.Equal("time 0: then the end", TweenProbe.Values[1], 1F);

            GameObject swing = HashRig.Make("swing");
            swing.AddComponentOfType(typeof(TweenProbe));
            Hash pingPong = Value(swing, "time", 0.25F, "loop", "backandforth", "onstart", "Started", "oncomplete", "Completed");
            HashRig.Start(pingPong);
            TweenProbe.Values.Clear();
            HashRig.RunFrames(pingPong, 60);
            int starts = Count("start swing");
            int completes = Count("complete swing");
            table.Bool("back and forth: several runs", completes >= 3, true);
            table.Int("back and forth: a start per run", starts, completes + 1);
            table.Bool("back and forth: still registered", Hash.CountTweens() == 1, true);
            pingPong.RetireTween();

            // Each run's end value alternates between the ends.
            GameObject turns = HashRig.Make("turns");
            Hash alternating = Value(turns, "time", 0.1F, "loop", Hash.LoopKind.BackAndForth);
            HashRig.Start(alternating);
            bool wasBackwards = alternating.backwards;
            int runs = 0;
            for (int frame = 0; frame < 100 && runs < 3; frame++)
            {
                alternating.DriveFrame();
                if (alternating.backwards != wasBackwards)
                {
                    runs++;
                    wasBackwards = alternating.backwards;
                    table.Equal("run " + runs + " ends at", alternating.options["onupdateparam"], runs % 2 == 1 ? 1F : 0F);
                }
            }
            alternating.RetireTween();

            GameObject again = HashRig.Make("again");
            Hash repeat = Value(again, "time", 0.1F, "loop", "Repeat");
            HashRig.Start(repeat);
            for (int frame = 0; frame < 8; frame++)
                repeat.DriveFrame();
            table.Bool("repeat: still running", repeat.running, true);
            table.Same("repeat: restarted from 0", repeat.progress < 0.5F ? 0F : 1F, 0F);
            repeat.RetireTween();

            GameObject idle = HashRig.Make("idle");
            Hash three = Value(idle, "time", 0.1F, "loop", (Hash.LoopKind)3);
            HashRig.Start(three);
            HashRig.RunFrames(three, 100);
            table.Bool("loop 3: not running", three.running, false);
            table.Bool("loop 3: not retired", three.retired, false);
            table.Int("loop 3: table stays", Hash.CountTweens(), 1);
            table.Bool("loop 3: component stays", HashRig.Newest(idle) == three, true);
            three.RetireTween();

            // Real time counts from the last recorded reading: a first step after 2 s of waiting
            // takes a 4 s tween about halfway.
            GameObject clocked = HashRig.Make("clocked");
            Hash real = Value(clocked, "time", 4F, "realtime", true);
            HashRig.Start(real);
            real.realTimeAtLastStep = Time.realtimeSinceStartup - 2F;
            real.DriveFrame();
            table.Near("real time: the wait counts", real.progress, 0.5F, 0.05F);
            Hash scaled = Value(HashRig.Make("scaled"), "time", 4F);
            HashRig.Start(scaled);
            scaled.realTimeAtLastStep = Time.realtimeSinceStartup - 2F;
            scaled.DriveFrame();
            table.Same("game time: one frame", scaled.progress, Time.deltaTime / 4F);
            real.RetireTween();
            scaled.RetireTween();

            // Re-enabled after a pause: at once while running, through the rest of the delay before it.
            GameObject held = HashRig.Make("held");
            Hash paused = Value(held, "time", 1F);
            HashRig.Start(paused);
            paused.paused = true;
            paused.enabled = false;
            paused.enabled = true;
            table.Bool("resumed: no longer paused", paused.paused, false);
            table.Bool("resumed: no delay wait", paused.resumeAfterDelay, false);
            paused.startDelay = 0.5F;
            paused.paused = true;
            paused.enabled = false;
            paused.enabled = true;
            table.Bool("resumed in the delay: waits the rest", paused.resumeAfterDelay, true);
            paused.RetireTween();

            // A facing turn about y only, brought to the near side.
            GameObject facer = HashRig.Make("facer");
            facer.transform.eulerAngles = new Vector3(0F, 10F, 0F);
            Hash.AnimateFacingTo(facer, Hash.MakeOptions("looktarget", new Vector3(-1F, 5F, 5.67128F), "axis", "y", "time", 0.1F,
                                                         "ease", "Linear"));
            Hash facing = HashRig.Newest(facer);
            HashRig.Start(facing);
            table.Near("end yaw on the near side", facing.vector3Slots[1].y, -10F, 0.01F);
            table.Near("pitch kept", facing.vector3Slots[1].x, 0F, 1e-4F);
            HashRig.RunFrames(facing, 100);
            table.Near("faced", facer.transform.eulerAngles.y, 350F, 0.01F);

            // Warm-up: a move of no distance in no time ends within two frames where it began.
            GameObject warm = HashRig.Make("warm");
            warm.transform.position = new Vector3(1F, 2F, 3F);
            Hash.WarmUp(warm);
            Hash warmUp = HashRig.Newest(warm);
            HashRig.Start(warmUp);
            table.Int("warm-up: frames", HashRig.RunFrames(warmUp, 10), 2);
            table.Same("warm-up: in place", warm.transform.position, new Vector3(1F, 2F, 3F));
            table.Bool("warm-up: retired", warmUp.retired, true);

            GameObject moved = HashRig.Make("moved");
            moved.transform.position = new Vector3(1F, 1F, 1F);
            Hash.AnimatePositionBy(moved, Hash.MakeOptions("amount", new Vector3(3F, 4F, 0F), "speed", 2F, "ease", "linear"));
            Hash moveBy = HashRig.Newest(moved);
            HashRig.Start(moveBy);
            table.Same("move by: speed sets the time", moveBy.duration, 2.5F);
            HashRig.RunFrames(moveBy, 400);
            table.Near("move by: arrives", moved.transform.position, new Vector3(4F, 5F, 1F), 1e-4F);

            // A moving tween with a look target turns toward it a damped step each late update.
            GameObject walker = HashRig.Make("walker");
            Hash.AnimatePositionBy(walker, Hash.MakeOptions("amount", new Vector3(10F, 0F, 0F), "facepath", true, "time", 1F));
            Hash walk = HashRig.Newest(walker);
            HashRig.Start(walk);
            table.Same("face path: the end is the look target", (Vector3)walk.options["looktarget"], new Vector3(10F, 0F, 0F));
            typeof(Hash).GetMethod("LateUpdate", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .Invoke(walk, null);
            float x = 2F * Time.deltaTime / 0.0075F;
            float share = (1F + x) / (1F + x + 0.48F * x * x + 0.235F * x * x * x);
            table.Near("late look: a damped share of the turn", walker.transform.eulerAngles.y, 90F - 90F * share, 0.05F);
            walk.RetireTween();
            GameObject looker = HashRig.Make("looker");
            Hash.ApproachLook(looker, Hash.MakeOptions("looktarget", new Vector3(10F, 10F, 0F), "axis", "y"));
            table.Near("approach look about y: no pitch", looker.transform.eulerAngles.x, 0F, 1e-4F);
            table.Bool("approach look about y: some yaw", looker.transform.eulerAngles.y > 1F, true);

            // Facing from, about y only: faces the point at once, then turns back.
            GameObject turner = HashRig.Make("turner");
            Hash.AnimateFacingFrom(turner, Hash.MakeOptions("looktarget", new Vector3(5F, 3F, 5F), "axis", "y", "time", 0.1F,
                                                            "ease", "linear"));
            table.Near("facing from: turned at once", turner.transform.eulerAngles, new Vector3(0F, 45F, 0F), 1e-3F);
            Hash turnBack = HashRig.Newest(turner);
            table.Equal("facing from: a rotation back", turnBack.kind + "/" + turnBack.variant, "rotate/to");
            HashRig.Start(turnBack);
            HashRig.RunFrames(turnBack, 100);
            table.Near("facing from: back where it faced", turner.transform.eulerAngles, Vector3.zero, 1e-3F);

            // The component's own table goes with its object; a registry walk drops a dead target.
            GameObject doomed = HashRig.Make("doomed");
            Value(doomed, "time", 1F);
            table.Int("registered", Hash.CountTweens(), 1);
            Object.DestroyImmediate(doomed);
            table.Int("gone with its object", Hash.liveTweenTables.Count, 0);
            GameObject dead = HashRig.Make("dead");
            Hashtable orphan = Hash.MakeOptions("target", dead, "kind", "value", "variant", "float", "id", "orphan");
            Hash.liveTweenTables.Add(orphan);
            Object.DestroyImmediate(dead);
            table.Int("dead target by kind", Hash.CountTweens("value"), 0);
            table.Int("dead target dropped", Hash.liveTweenTables.Count, 0);

            GameObject kinds = HashRig.Make("kinds");
            Value(kinds, "time", 1F);
            Hash.AnimateColorTo(kinds, Color.red, 1F);
            table.Int("count all", Hash.CountTweens(), 2);
            table.Int("count by kind", Hash.CountTweens("VALUE"), 1);
            table.Int("count by kind and variant", Hash.CountTweens("colorto"), 1);
            table.Int("count by a longer text", Hash.CountTweens("colortoo"), 0);
        }

        // A filler that finds no source retires the tween before it runs: no frame touches a null source.
        public static void NoAudioSource(CheckTable table)
        {
            GameObject silent = HashRig.Make("silent");
            Hash.AnimateAudioTo(silent, 0.5F, 1F, 1F);
            Hash tween = HashRig.Newest(silent);
            HashRig.Start(tween);
            table.Bool("not running", tween.running, false);
            table.Int("registry empty", Hash.CountTweens(), 0);
            tween.DriveFrame();
            table.Bool("still not running", tween.running, false);
        }

        public static void UnknownKind(CheckTable table)
        {
            GameObject odd = HashRig.Make("odd");
            Hash.LaunchTween(odd, Hash.MakeOptions("kind", "wobble", "variant", "to"));
            Hash tween = HashRig.Newest(odd);
            HashRig.Start(tween);
            table.Bool("not running", tween.running, false);
            table.Int("registry empty", Hash.CountTweens(), 0);
        }

        // A component added by hand finds no table: it reports and goes.
        public static void NoOptions(CheckTable table)
        {
            GameObject bare = HashRig.Make("bare");
            Hash added = (Hash)bare.AddComponentOfType(typeof(Hash));
            table.Bool("retired", added.retired, true);
            table.Bool("no table", added.options == null, true);
            added.DriveFrame();
            table.Bool("never runs", added.running, false);
        }

        public static void FacingWithoutTarget(CheckTable table)
        {
            GameObject facer = HashRig.Make("facer");
            Hash.LaunchTween(facer, Hash.MakeOptions("kind", "look", "variant", "to"));
            Hash tween = HashRig.Newest(facer);
            HashRig.Start(tween);
            table.Bool("not running", tween.running, false);
            table.Int("registry empty", Hash.CountTweens(), 0);
        }
    }
}
