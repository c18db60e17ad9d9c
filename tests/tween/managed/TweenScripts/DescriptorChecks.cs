using ScriptChecks;
using VeltoEngine;

namespace TweenScripts
{
    // The descriptor's defaults, loop settings, pause and delay.
    public static class DescriptorChecks
    {
        public static void Run(CheckTable table)
        {
            TweenDescriptor d = new TweenDescriptor();
            d.elapsed = 3F;
            d.direction = 0F;
            d.ease = TweenEase.BackIn;
            d.onDone = () => {};
            d.duration = 7F;
            d.Reset();
            table.Bool("Reset: in use", d.inUse, true);
            table.Same("Reset: elapsed", d.elapsed, 0F);
            table.Same("Reset: direction", d.direction, 1F);
            table.Equal("Reset: ease", d.ease, TweenEase.Linear);
            table.Equal("Reset: loop mode", d.loopMode, TweenEase.LoopOnce);
            table.Bool("Reset: callbacks cleared", d.onDone == null, true);
            table.Same("Reset: duration kept", d.duration, 7F);

            // SetLoopCount on a fresh descriptor: (count, loop mode after).
            int[] counts = {1, 0, 2, -1};
            TweenEase[] modes = {TweenEase.LoopOnce, TweenEase.LoopOnce, TweenEase.LoopRestart, TweenEase.LoopRestart};
            for (int i = 0; i < counts.Length; i++)
            {
                TweenDescriptor fresh = new TweenDescriptor();
                fresh.Reset();
                fresh.SetLoopCount(counts[i]);
                table.Equal("SetLoopCount(" + counts[i] + ") mode", fresh.loopMode, modes[i]);
                table.Int("SetLoopCount(" + counts[i] + ") count", fresh.loopsLeft, counts[i]);
            }
            TweenDescriptor pingPong = new TweenDescriptor();
            pingPong.Reset();
            table.Int("SetLoopPingPong on a fresh descriptor", pingPong.SetLoopPingPong().loopsLeft, -1);
            table.Equal("SetLoopCount(2) keeps ping-pong", pingPong.SetLoopCount(2).loopMode, TweenEase.LoopPingPong);
            TweenDescriptor counted = new TweenDescriptor();
            counted.Reset();
            table.Int("SetLoopPingPong after SetLoopCount(4)", counted.SetLoopCount(4).SetLoopPingPong().loopsLeft, 4);

            TweenDescriptor paused = new TweenDescriptor();
            paused.Reset();
            paused.direction = -1F;
            paused.Pause();
            paused.Pause();
            table.Same("Pause twice keeps the first direction", paused.pausedDirection, -1F);
            paused.Resume();
            table.Same("Resume", paused.direction, -1F);
            TweenDescriptor unpaused = new TweenDescriptor();
            unpaused.Reset();
            unpaused.direction = 0.5F;
            unpaused.Resume();
            table.Same("Resume without Pause", unpaused.direction, 1F);

            Time.timeScale = 0.5F;
            TweenDescriptor delayed = new TweenDescriptor();
            delayed.Reset();
            table.Same("SetDelay(2) at time scale 0.5", delayed.SetDelay(2F).delay, 1F);
            table.Same("SetDelay(2) on the real-time clock", delayed.SetRealTimeClock(true).SetDelay(2F).delay, 2F);
            Time.timeScale = 1F;

            TweenDescriptor from = new TweenDescriptor();
            from.to = new Vector3(5F, 0F, 0F);
            from.SetFrom(new Vector3(1F, 0F, 0F)).SetTo(new Vector3(9F, 0F, 0F));
            table.Same("SetFrom before SetTo keeps the old delta", from.delta, new Vector3(4F, 0F, 0F));
            table.Bool("SetFrom marks the start taken", from.started, true);

            table.Bool("text names the kind", new TweenDescriptor().ToString().Contains("MoveX"), true);
        }
    }
}
