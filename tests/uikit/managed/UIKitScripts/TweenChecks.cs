using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Records what the base hands it.
    public class ProbeTween : UIPropertyTween
    {
        public float lastEased = -1F;
        public bool lastFinished;
        public int samples;

        protected override void ApplySample(float eased, bool finished)
        {
            lastEased = eased;
            lastFinished = finished;
            samples++;
        }
    }

    // Counts the finished message it is sent.
    public class FinishedReceiver : MonoBehaviour
    {
        public int messages;

        public int privateCalls;

        public void OnTweenDone(UIPropertyTween t)
        {
            messages++;
        }

        // Code hands over its own private method, as behaviours do with their handlers.
        public void Listen(UIPropertyTween t)
        {
            t.AddFinishedCallback(CountPrivately);
        }

        private void CountPrivately()
        {
            privateCalls++;
        }
    }

    // Property tweens: the factor, the easing, the finished notifications and the components.
    public static class TweenChecks
    {
        // One update moves the factor by step (scaled clock, time scale 1): the duration is chosen from
        // this frame's delta.
        private static ProbeTween Probe(string name, UITweenStyle style, float start, float step)
        {
            GameObject go = UIScene.Object(name, null);
            ProbeTween t = go.AddComponentOfType<ProbeTween>();
            t.useRealTime = true;
            t.style = style;
            t.curve = null;
            t.duration = UIUnscaledClock.frameDelta / Mathf.Abs(step);
            t.factor = start;
            t.Run(step > 0F);
            return t;
        }

        private struct FactorCase
        {
            public string name;
            public UITweenStyle style;
            public float start;
            public float step;
            public float factor;
            public int direction;
            public bool enabled;

            public FactorCase(string name, UITweenStyle style, float start, float step, float factor, int direction,
                              bool enabled)
            {
                this.name = name;
                this.style = style;
                this.start = start;
                this.step = step;
                this.factor = factor;
                this.direction = direction;
                this.enabled = enabled;
            }
        }

        public static void Factor(CheckTable table)
        {
            FactorCase[] cases = {
                new FactorCase("loop 0.9 + 0.3", UITweenStyle.Loop, 0.9F, 0.3F, 0.2F, 1, true),
                new FactorCase("loop backward 0.1 - 0.3 wraps", UITweenStyle.Loop, 0.1F, -0.3F, 0.8F, -1, true),
                new FactorCase("ping-pong 0.8 + 0.5 reflects at 1", UITweenStyle.PingPong, 0.8F, 0.5F, 0.7F, -1, true),
                new FactorCase("ping-pong 0.2 - 0.5 reflects at 0", UITweenStyle.PingPong, 0.2F, -0.5F, 0.3F, 1, true),
                new FactorCase("ping-pong 0.2 - 1.5 (-1.3)", UITweenStyle.PingPong, 0.2F, -1.5F, 0.3F, 1, true),
                new FactorCase("once past 1 finishes at 1", UITweenStyle.Once, 0.9F, 0.3F, 1F, 1, false),
                new FactorCase("once backward past 0 finishes at 0", UITweenStyle.Once, 0.1F, -0.3F, 0F, -1, false),
                new FactorCase("once inside 0..1 runs on", UITweenStyle.Once, 0.2F, 0.3F, 0.5F, 1, true),
            };
            for (int i = 0; i < cases.Length; i++)
            {
                FactorCase c = cases[i];
                ProbeTween t = Probe(c.name, c.style, c.start, c.step);
                table.Near(c.name + ": factor", t.factor, c.factor, 0.0001F);
                table.Near(c.name + ": sampled", t.lastEased, c.factor, 0.0001F);
                table.Int(c.name + ": direction", t.direction, c.direction);
                table.Bool(c.name + ": enabled", t.enabled, c.enabled);
                table.Bool(c.name + ": finished sample", t.lastFinished, !c.enabled);
            }

            // A backward loop keeps going round instead of sticking at the start.
            ProbeTween back = Probe("loop backward, many frames", UITweenStyle.Loop, 0.55F, -0.3F);
            for (int i = 0; i < 10; i++)
                back.Update();
            table.Bool("a backward loop stays inside 0..1 and is never stuck at 0",
                       back.factor > 0F && back.factor < 1F && back.enabled, true);

            // Duration 0: the first update finishes whatever the factor, and disables.
            GameObject go = UIScene.Object("zero", null);
            ProbeTween zero = go.AddComponentOfType<ProbeTween>();
            zero.curve = null;
            zero.duration = 0F;
            int finishes = 0;
            zero.AddFinishedCallback(delegate { finishes++; });
            zero.Update();
            table.Bool("duration 0: disabled after the first update", zero.enabled, false);
            table.Bool("duration 0: the sample is the finished one", zero.lastFinished, true);
            table.Int("duration 0: notified once", finishes, 1);
            table.Same("duration 0 from the start keeps the rate of 1000", zero.rate, 1000F);

            // The delay: nothing is sampled until it has passed.
            ProbeTween waiting = go.AddComponentOfType<ProbeTween>();
            waiting.delay = 5F;
            waiting.samples = 0;
            waiting.Update();
            waiting.Update();
            table.Int("a pending delay samples nothing", waiting.samples, 0);
            UIScene.Clear();
        }

        public static void Easing(CheckTable table)
        {
            GameObject go = UIScene.Object("easing", null);
            ProbeTween t = go.AddComponentOfType<ProbeTween>();
            t.curve = null;
            t.method = UITweenMethod.BounceAtEnd;
            table.Near("bounce at end, 0.3636: above 1", t.Ease(0.3636F), 1.0008F, 0.0003F);
            table.Near("bounce at end: the first arc peaks at 1.0008", t.Ease(0.363635F), 1.0008F, 0.00005F);
            table.Near("bounce at end, 1", t.Ease(1F), 1F, 0.0001F);
            table.Same("bounce at end, 0", t.Ease(0F), 0F);
            t.method = UITweenMethod.BounceAtStart;
            table.Near("bounce at start mirrors it at 0.6364", t.Ease(0.6364F), 1F - UIPropertyTween.BounceCurve(0.3636F),
                       0.000001F);
            t.method = UITweenMethod.EaseInOut;
            t.strongerEasing = true;
            table.Same("ease in-out, stronger, 0", t.Ease(0F), 0F);
            table.Near("ease in-out, stronger, 0.5", t.Ease(0.5F), 0.5F, 0.000001F);
            table.Near("ease in-out, stronger, 1", t.Ease(1F), 1F, 0.000001F);
            t.strongerEasing = false;
            table.Near("ease in-out, 0.25", t.Ease(0.25F), 0.25F - 1F / 6.2831855F, 0.000001F);
            t.method = UITweenMethod.EaseIn;
            table.Near("ease in, 0.5", t.Ease(0.5F), 1F - Mathf.Sin(0.7853982F), 0.000001F);
            t.method = UITweenMethod.EaseOut;
            t.strongerEasing = true;
            table.Near("ease out, stronger, 0.5", t.Ease(0.5F), 1F - (1F - 0.70710677F) * (1F - 0.70710677F), 0.000001F);
            t.method = UITweenMethod.Linear;
            t.curve = UIPropertyTween.DefaultCurve();
            table.Near("the default curve is the identity at 0.3", t.Ease(0.3F), 0.3F, 0.0001F);
            UIScene.Clear();
        }

        public static void Callbacks(CheckTable table)
        {
            GameObject go = UIScene.Object("callbacks", null);
            ProbeTween t = go.AddComponentOfType<ProbeTween>();
            t.curve = null;
            int plain = 0;
            int once = 0;
            t.AddFinishedCallback(delegate { plain++; });
            UICallbackBinding oneShot = new UICallbackBinding(delegate { once++; });
            oneShot.fireOnce = true;
            t.AddFinishedCallback(oneShot);
            for (int i = 0; i < 2; i++)
            {
                t = UIPropertyTween.Begin<ProbeTween>(go, 0F);
                t.Update();
            }
            table.Equal("two finishes: plain, one-shot", plain + " " + once, "2 1");

            // A callback that adds another: the new one is kept, listed before the re-added old one.
            List<string> order = new List<string>();
            ProbeTween adder = UIScene.Object("adder", null).AddComponentOfType<ProbeTween>();
            adder.duration = 0F;
            adder.SetFinishedCallback(delegate
            {
                order.Add("old");
                if (order.Count == 1)
                    adder.AddFinishedCallback(delegate { order.Add("new"); });
            });
            adder.Update();
            adder.enabled = true;
            adder.Update();
            table.Equal("a callback added while notifying runs next time, first", string.Join(" ", order.ToArray()),
                        "old new old");

            // A tween finishing inside another's notifications stays silent, message included.
            GameObject outerGo = UIScene.Object("outer", null);
            ProbeTween outer = outerGo.AddComponentOfType<ProbeTween>();
            ProbeTween inner = UIScene.Object("inner", null).AddComponentOfType<ProbeTween>();
            FinishedReceiver receiver = outerGo.AddComponentOfType<FinishedReceiver>();
            outer.duration = 0F;
            inner.duration = 0F;
            int innerCalls = 0;
            inner.AddFinishedCallback(delegate { innerCalls++; });
            inner.finishedReceiver = outerGo;
            inner.finishedMessage = "OnTweenDone";
            outer.AddFinishedCallback(delegate { inner.Update(); });
            outer.Update();
            table.Bool("the nested tween finished", inner.enabled, false);
            table.Equal("and notified nobody", innerCalls + " " + receiver.messages, "0 0");
            table.Bool("the marker is clear afterwards", UIPropertyTween.notifyingTween == null, true);
            inner.enabled = true;
            inner.Update();
            table.Equal("on its own it notifies callbacks and the message", innerCalls + " " + receiver.messages, "1 1");

            // A behaviour's private method handed over as a delegate runs, also after the list was renewed.
            FinishedReceiver listener = UIScene.Object("listener", null).AddComponentOfType<FinishedReceiver>();
            ProbeTween heard = listener.gameObject.AddComponentOfType<ProbeTween>();
            listener.Listen(heard);
            for (int i = 0; i < 2; i++)
                UIPropertyTween.Begin<ProbeTween>(listener.gameObject, 0F).Update();
            table.Int("a private handler given by code runs at each finish", listener.privateCalls, 2);

            // A throwing callback is logged; the marker is still cleared and the next one runs.
            ProbeTween throwing = UIScene.Object("throwing", null).AddComponentOfType<ProbeTween>();
            throwing.duration = 0F;
            int after = 0;
            throwing.AddFinishedCallback(delegate { throw new System.InvalidOperationException("tween callback failed"); });
            throwing.AddFinishedCallback(delegate { after++; });
            throwing.Update();
            table.Int("the callback after a throwing one runs", after, 1);
            table.Bool("and the marker is clear", UIPropertyTween.notifyingTween == null, true);

            // Begin reuses only group 0.
            GameObject grouped = UIScene.Object("grouped", null);
            ProbeTween g2 = grouped.AddComponentOfType<ProbeTween>();
            g2.group = 2;
            ProbeTween begun = UIPropertyTween.Begin<ProbeTween>(grouped, 1F);
            table.Int("Begin beside a group-2 tween adds a second component", grouped.GetComponents<ProbeTween>().Length, 2);
            table.Bool("and returns the new one", begun != g2 && begun.group == 0, true);
            table.Bool("Begin again reuses the group-0 one",
                       UIPropertyTween.Begin<ProbeTween>(grouped, 1F) == begun, true);

            // Begin resets the run but keeps the settings it does not own.
            begun.method = UITweenMethod.EaseOut;
            begun.delay = 0.5F;
            begun.style = UITweenStyle.PingPong;
            begun.finishedMessage = "x";
            begun.RunBackward();
            UIPropertyTween.Begin<ProbeTween>(grouped, 0.25F);
            table.Equal("Begin: style, direction, factor, message, rate",
                        begun.style + " " + begun.direction + " " + begun.factor + " " + (begun.finishedMessage == null) +
                            " " + begun.rate, "Once 1 0 True 4");
            table.Equal("Begin keeps method and delay", begun.method + " " + begun.delay, "EaseOut 0.5");
            table.Bool("Begin on no object gives null", UIPropertyTween.Begin<ProbeTween>(null, 1F) == null, true);

            // Rewind shows the start of the current direction.
            begun.curve = null;
            begun.method = UITweenMethod.Linear;
            begun.RunBackward();
            begun.Rewind();
            table.Equal("Rewind of a backward tween: factor 1, shown, not started",
                        begun.factor + " " + begun.lastEased + " " + begun.hasStarted, "1 1 False");
            begun.factor = 0.5F;
            begun.ToggleDirection();
            table.Int("ToggleDirection with a factor above 0 flips", begun.direction, 1);
            begun.factor = 0F;
            begun.RunBackward();
            begun.factor = 0F;
            begun.ToggleDirection();
            table.Int("ToggleDirection at 0 goes forward", begun.direction, 1);
            UIScene.Clear();
        }
    }
}
