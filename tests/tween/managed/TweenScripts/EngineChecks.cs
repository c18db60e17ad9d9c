using System;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace TweenScripts
{
    // The pool, the per-frame update and its clocks, loops, rotations and completions.
    public static class EngineChecks
    {
        public static void Slots(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("slots", Vector3.zero);
            TweenDescriptor first = TweenEngine.MoveToX(cube, 1F, 1F);
            table.Int("first start: slot", first.slot, 0);
            table.Int("first start: id", first.Id(), 65536);
            int[] ids = new int[10];
            ids[0] = first.Id();
            for (int i = 1; i < 10; i++)
                ids[i] = TweenEngine.MoveToX(cube, 1F, 1F).Id();
            table.Int("ten starts: search bound", TweenEngine.usedBound, 10);
            TweenEngine.Cancel(cube, ids[5]);
            table.Int("after cancelling slot 5: the next start", TweenEngine.MoveToX(cube, 1F, 1F).slot, 5);
            TweenEngine.Cancel(cube, ids[9]);
            table.Int("after cancelling the topmost: search bound", TweenEngine.usedBound, 9);
            table.Int("after cancelling the topmost: search start", TweenEngine.searchStart, 0);
            table.Int("and the next start takes the free slot", TweenEngine.MoveToX(cube, 1F, 1F).slot, 9);
            table.Bool("the old id of slot 9 is stale", TweenEngine.FindById(ids[9]) == null, true);

            // One slot restarted far beyond 16 bits of starts: ids stay positive and keep decoding.
            Rig.Fresh();
            bool allPositive = true;
            bool allDecode = true;
            int last = 0;
            for (int start = 1; start <= 40000; start++)
            {
                TweenDescriptor d = TweenEngine.MoveToX(cube, 1F, 1F);
                last = d.Id();
                allPositive &= last > 0;
                allDecode &= (last & 0xFFFF) == 0 && (last >> 16) == d.generation && TweenEngine.HasActiveTween(last);
                if (start == 32768)
                    table.Int("start 32768 wraps to generation 1", last, 65536);
                TweenEngine.Cancel(cube, last);
            }
            table.Bool("40000 starts: every id positive", allPositive, true);
            table.Bool("40000 starts: every id names its running tween", allDecode, true);
            table.Int("40000 starts: last generation", last >> 16, 40000 - 32767);
            int live = TweenEngine.MoveToX(cube, 1F, 1F).Id();
            Rig.Step(0.1F);
            TweenEngine.Cancel(live);
            table.Bool("Cancel by id after the wrap", TweenEngine.HasActiveTween(live), false);
        }

        public static void PoolExhausted(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("pool", Vector3.zero);
            int started = 0;
            for (int i = 0; i < 399; i++)
            {
                if (TweenEngine.MoveToX(cube, 1F, 1F) != null)
                    started++;
            }
            table.Int("399 tweens run at once", started, 399);
            table.Bool("the 400th plain start", TweenEngine.MoveToX(cube, 1F, 1F) == null, true);
            table.Int("the 400th option start", TweenEngine.MoveToX(cube, 1F, 1F, new object[0]), -1);
            TweenEngine.Cancel(cube);
            table.Bool("after cancelling all: starts again", TweenEngine.MoveToX(cube, 1F, 1F) != null, true);
        }

        public static void Clock(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("clock", Vector3.zero);
            // (elapsed before, step, finished, x after)
            float[] steps = {0.2F, 0.1F};
            bool[] finishes = {true, false};
            float[] xs = {10F, 9F};
            for (int i = 0; i < steps.Length; i++)
            {
                cube.transform.position = Vector3.zero;
                TweenDescriptor d = TweenEngine.MoveToX(cube, 10F, 1F);
                Rig.Step(0F);
                d.elapsed = 0.9F;
                Rig.Step(steps[i]);
                table.Bool("elapsed 0.9 + " + steps[i] + ": finished", !d.inUse, finishes[i]);
                table.Near("elapsed 0.9 + " + steps[i] + ": x", cube.transform.position.x, xs[i], 1e-5F);
                TweenEngine.Cancel(cube);
            }

            Rig.Fresh();
            TweenDescriptor zero = TweenEngine.MoveToX(cube, 4F, 0F);
            cube.transform.position = new Vector3(2F, 0F, 0F);
            Rig.Step(0.1F);
            table.Bool("duration 0: done in one step", zero.inUse, false);
            table.Same("duration 0: start value applied", cube.transform.position.x, 2F);

            TweenDescriptor back = TweenEngine.MoveToX(cube, 12F, 1F).SetLoopPingPong();
            Rig.Step(0F);
            back.direction = -1F;
            back.elapsed = 0.05F;
            Rig.Step(0.1F);
            table.Same("backward pass ends at the smallest normal float", back.elapsed, 1.17549435e-38F);
            table.Near("backward pass applies the start value", cube.transform.position.x, 2F, 1e-6F);
            table.Same("and turns forward", back.direction, 1F);
            TweenEngine.Cancel(cube);

            // Real-time tweens advance by at most 0.2 s per frame.
            TweenDescriptor real = TweenEngine.MoveToX(cube, 1F, 10F).SetRealTimeClock(true);
            TweenEngine.lastFrame = -1;
            TweenEngine.lastRealTime = Time.realtimeSinceStartup - 1.5F;
            TweenEngine.StepAll();
            table.Same("a real delta of 1.5 s is cut to", TweenEngine.realDelta, 0.2F);
            table.Same("real-time tween elapsed", real.elapsed, 0.2F);
            float before = real.elapsed;
            TweenEngine.StepAll();
            table.Same("a second pass in the same frame does nothing", real.elapsed, before);
            TweenEngine.Cancel(cube);

            // Delays: paused on the scaled clock they stand still, on the frame clock they count frames.
            TweenDescriptor pausedDelay = TweenEngine.MoveToX(cube, 1F, 1F).SetDelay(0.5F);
            pausedDelay.Pause();
            Rig.Step(0.1F);
            table.Same("paused scaled delay stands", pausedDelay.delay, 0.5F);
            TweenDescriptor frames = TweenEngine.MoveToX(cube, 1F, 5F).SetFrameClock(true).SetDelay(3F);
            Rig.Step(0.1F);
            table.Same("frame-clock delay counts one per update", frames.delay, 2F);
            TweenEngine.Cancel(cube);

            // The step in which a delay runs out applies nothing; the next takes the start.
            cube.transform.position = Vector3.zero;
            TweenDescriptor late = TweenEngine.MoveToX(cube, 10F, 1F).SetDelay(0.15F);
            Rig.Step(0.1F);
            Rig.Step(0.1F);
            table.Bool("delay run out: not started yet", late.started, false);
            Rig.Step(0.5F);
            table.Bool("then started", late.started, true);
            table.Near("and moving from the start", cube.transform.position.x, 0F, 1e-6F);
            Rig.Step(0.5F);
            table.Near("half way", cube.transform.position.x, 5F, 1e-5F);
            TweenEngine.Cancel(cube);
        }

        public static void Loops(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("loops", Vector3.zero);
            int done = 0;
            TweenDescriptor d = TweenEngine.MoveToX(cube, 10F, 1F).SetLoopPingPong().SetLoopCount(3).SetOnDone(() => done++);
            Rig.Step(0F);
            string seen = "";
            for (int i = 0; i < 7 && d.inUse; i++)
            {
                Rig.Step(0.6F);
                seen += (d.inUse ? d.direction + "/" + d.loopsLeft : "done") + " ";
            }
            table.Equal("ping-pong of three passes (direction/loops left after each step)", seen.Trim(),
                        "1/3 -1/2 -1/2 1/1 1/1 done");
            table.Int("completion called once", done, 1);
            table.Near("ends at the end value", cube.transform.position.x, 10F, 1e-5F);

            // Endless tweens: a value tween reports every pass, a move never.
            int valueDone = 0;
            int moveDone = 0;
            TweenEngine.TweenValue(cube, v => {}, 0F, 1F, 1F).SetLoopRestart().SetOnDone(() => valueDone++);
            TweenEngine.MoveToY(cube, 1F, 1F).SetLoopRestart().SetOnDone(() => moveDone++);
            for (int i = 0; i < 6; i++)
                Rig.Step(0.6F);
            table.Int("endless value tween: one report per pass", valueDone, 3);
            table.Int("endless move tween: none", moveDone, 0);
            table.Bool("restart with no count keeps running", TweenEngine.HasActiveTween(cube), true);
            TweenEngine.Cancel(cube);
        }

        public static void Rotations(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("turn", Vector3.zero);
            // RotateX, RotateY and RotateZ from 350 to 10 turn through 0, by 20 degrees.
            string[] axes = {"X", "Y", "Z"};
            for (int axis = 0; axis < 3; axis++)
            {
                Vector3 start = Vector3.zero;
                start[axis] = 350F;
                cube.transform.eulerAngles = start;
                TweenDescriptor d = axis == 0 ? TweenEngine.RotateToX(cube, 10F, 1F)
                                  : axis == 1 ? TweenEngine.RotateToY(cube, 10F, 1F) : TweenEngine.RotateToZ(cube, 10F, 1F);
                Rig.Step(0F);
                table.Near("Rotate" + axes[axis] + " from 350 to 10: end", d.to.x, 370F, 1e-3F);
                table.Near("Rotate" + axes[axis] + " turns through 0 by", d.delta.x, 20F, 1e-3F);
                Rig.Step(0.5F);
                Rig.Step(0.6F);
                table.Near("Rotate" + axes[axis] + " ends at 10", cube.transform.eulerAngles[axis], 10F, 1e-3F);
            }

            // A pivot away from the origin: the final step turns the start pose once, position too.
            cube.transform.eulerAngles = Vector3.zero;
            cube.transform.position = Vector3.zero;
            TweenEngine.RotateAboutAxis(cube, Vector3.up, 90F, 1F).SetPivotPoint(new Vector3(1F, 0F, 0F));
            Rig.Step(0F);
            Rig.Step(0.3F);
            Rig.Step(0.3F);
            Rig.Step(0.6F);
            table.Near("about a pivot: end position", cube.transform.position, new Vector3(1F, 0F, 1F), 1e-4F);
            table.Near("about a pivot: end angle", cube.transform.eulerAngles.y, 90F, 1e-3F);

            cube.transform.eulerAngles = Vector3.zero;
            cube.transform.position = new Vector3(3F, 0F, 0F);
            TweenEngine.RotateAboutAxis(cube, Vector3.up, 90F, 1F);
            Rig.Step(0F);
            Rig.Step(0.3F);
            Rig.Step(0.8F);
            table.Near("about its own origin: position kept", cube.transform.position, new Vector3(3F, 0F, 0F), 1e-4F);
            table.Near("about its own origin: end angle", cube.transform.eulerAngles.y, 90F, 1e-3F);
        }

        public static void Completion(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("completion", Vector3.zero);
            GameObject doomed = Rig.Make("doomed", Vector3.zero);
            int called = 0;
            TweenDescriptor delayed = TweenEngine.MoveToX(doomed, 1F, 1F).SetDelay(1F).SetOnDone(() => called++);
            Object.DestroyImmediate(doomed);
            Rig.Step(0.1F);
            table.Bool("destroyed while delayed: released", delayed.inUse, false);
            table.Int("destroyed while delayed: no completion", called, 0);

            TweenDescriptor reused = null;
            TweenDescriptor first = TweenEngine.CallAfter(0.1F, () => { reused = TweenEngine.MoveToX(cube, 1F, 1F); });
            int firstSlot = first.slot;
            Rig.Step(0.2F);
            table.Bool("a completion callback may start a tween", reused != null, true);
            table.Int("which gets the slot just released", reused != null ? reused.slot : -1, firstSlot);
            table.Bool("and runs", reused != null && reused.inUse, true);
            TweenEngine.Cancel(cube);

            // A callback that cancels its own tween and starts another in the freed slot: the rest
            // of the step leaves the new tween alone.
            TweenDescriptor successor = null;
            TweenDescriptor endless = null;
            endless = TweenEngine.TweenValue(cube, v => {}, 0F, 1F, 0.1F).SetLoopPingPong().SetOnDone(() =>
            {
                endless.Release();
                successor = TweenEngine.MoveToX(cube, 1F, 1F).SetLoopPingPong();
            });
            Rig.Step(0.2F);
            table.Bool("a pass-end callback's new tween takes the slot", successor != null && successor == endless, true);
            table.Same("and keeps its direction", successor != null ? successor.direction : 0F, 1F);
            TweenEngine.Cancel(cube);
            TweenDescriptor stepper = null;
            TweenDescriptor replaced = null;
            stepper = TweenEngine.TweenValue(cube, v =>
            {
                stepper.Release();
                replaced = TweenEngine.MoveToX(cube, 1F, 1F);
            }, 0F, 1F, 1F);
            Rig.Step(0.5F);
            table.Same("a step callback's new tween is not advanced", replaced != null ? replaced.elapsed : -1F, 0F);
            TweenEngine.Cancel(cube);

            object got = null;
            TweenEngine.CallAfter(0.1F, o => got = o).SetDoneParam("payload");
            Rig.Step(0.2F);
            table.Equal("completion with its parameter", got, "payload");
        }

        // A step callback that throws in slot 0 every frame: logged once per step, released, and the
        // tweens after it keep running.
        public static void FaultyStep(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("after the faulty one", Vector3.zero);
            GameObject bad = Rig.Make("faulty", Vector3.zero);
            int faulty = TweenEngine.TweenValue(bad, v => { throw new InvalidOperationException("step probe failed"); },
                                                0F, 1F, 1F).Id();
            TweenEngine.MoveToX(cube, 10F, 1F);
            Rig.Step(0F);
            table.Bool("the faulty tween is released", TweenEngine.HasActiveTween(faulty), false);
            Rig.Step(0.5F);
            Rig.Step(0.5F);
            table.Near("the next slot still steps", cube.transform.position.x, 5F, 1e-5F);
            int other = TweenEngine.MoveToZ(cube, 10F, 1F).Id();
            table.Bool("a later start runs beside it", TweenEngine.HasActiveTween(other), true);
            TweenEngine.Cancel(cube);
        }
    }
}
