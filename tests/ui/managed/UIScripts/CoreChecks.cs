using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.UI;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    public static class CoreChecks
    {
        public static void Pools(CheckTable table)
        {
            int taken = 0;
            RecyclePool<List<int>> pool = new RecyclePool<List<int>>(list => taken++, list => list.Clear());
            List<int> first = pool.Take();
            table.Int("take on an empty pool creates", pool.createdCount, 1);
            table.Int("and lends it", pool.lentCount, 1);
            first.Add(7);
            pool.GiveBack(first);
            table.Int("given back: idle", pool.idleCount, 1);
            List<int> again = pool.Take();
            table.Bool("take after give back returns the same item", (object)again == (object)first, true);
            table.Int("without creating one", pool.createdCount, 1);
            table.Int("cleared by the give-back action", again.Count, 0);
            table.Int("the take action ran on every take", taken, 2);

            List<Component> components = ComponentListPool.Take();
            components.Add(new GameObject("pooled").transform);
            Object.DestroyImmediate(components[0].gameObject);
            ComponentListPool.GiveBack(components);
            table.Int("a component list handed back full comes out empty", ComponentListPool.Take().Count, 0);
            List<Canvas> canvases = CanvasListPool.Take();
            canvases.Add(null);
            CanvasListPool.GiveBack(canvases);
            table.Int("and a canvas list", CanvasListPool.Take().Count, 0);
        }

        // The host counts the logged error.
        public static void GivenBackTwice(CheckTable table)
        {
            RecyclePool<List<int>> pool = new RecyclePool<List<int>>(null, list => list.Clear());
            List<int> item = pool.Take();
            pool.GiveBack(item);
            pool.GiveBack(item);
            table.Int("the second give back is refused", pool.idleCount, 1);
            List<int> a = pool.Take();
            List<int> b = pool.Take();
            table.Bool("two later takes get different items", (object)a != (object)b, true);
            table.Int("the second one is new", pool.createdCount, 2);

            // An item given back under another is refused as well.
            pool.GiveBack(a);
            pool.GiveBack(b);
            pool.GiveBack(a);
            table.Int("a buried item given back again is refused", pool.idleCount, 2);
            table.Bool("and the next two takes differ", (object)pool.Take() != (object)pool.Take(), true);
        }

        public static void Assign(CheckTable table)
        {
            Color stored = new Color(1F, 0F, 0F, 1F);
            table.Bool("colour differing only in alpha: stored", PropertyAssign.AssignColor(ref stored, new Color(1F, 0F, 0F, 0.5F)), true);
            table.Same("and it is the new one", stored, new Color(1F, 0F, 0F, 0.5F));
            table.Bool("the same colour: not stored", PropertyAssign.AssignColor(ref stored, new Color(1F, 0F, 0F, 0.5F)), false);

            int number = 3;
            table.Bool("value: same", PropertyAssign.AssignValue(ref number, 3), false);
            table.Bool("value: other", PropertyAssign.AssignValue(ref number, 4), true);
            table.Int("value stored", number, 4);

            string text = null;
            table.Bool("reference: null over null", PropertyAssign.AssignReference(ref text, null), false);
            table.Bool("reference: a value over null", PropertyAssign.AssignReference(ref text, "a"), true);
            table.Bool("reference: an equal value", PropertyAssign.AssignReference(ref text, "a"), false);
            table.Bool("reference: null over a value", PropertyAssign.AssignReference(ref text, null), true);
            table.Bool("reference: null stored", text == null, true);
        }

        public static void ColorBlocks(CheckTable table)
        {
            ColorBlock block = ColorBlock.Defaults;
            table.Same("idle", block.idleColor, new Color(1F, 1F, 1F, 1F));
            table.Same("hover r is 245/255", block.hoverColor.r, 245F / 255F);
            table.Same("held", block.heldColor, new Color(200F / 255F, 200F / 255F, 200F / 255F, 1F));
            table.Same("inactive a is 128/255", block.inactiveColor.a, 128F / 255F);
            table.Same("tint scale", block.tintScale, 1F);
            table.Same("fade seconds", block.fadeSeconds, 0.1F);
            block.hoverColor = Color.black;
            table.Same("each call gives its own block", ColorBlock.Defaults.hoverColor.r, 245F / 255F);

            StateTriggerNames names = new StateTriggerNames();
            string[] all = {names.idleTrigger, names.hoverTrigger, names.heldTrigger, names.inactiveTrigger};
            table.Equal("four distinct default trigger names", new HashSet<string>(all).Count + " " + string.Join(",", all),
                        "4 Normal,Highlighted,Pressed,Disabled");
        }

        private static ColorTransition Transition(ColorTransitionChannels channels, ColorSink sink)
        {
            ColorTransition transition = new ColorTransition();
            transition.fromColor = new Color(1F, 0F, 0F, 1F);
            transition.toColor = new Color(0F, 1F, 0F, 0F);
            transition.channels = channels;
            transition.seconds = 1F;
            if (sink != null)
                transition.AddColorListener(sink.Take);
            return transition;
        }

        public static void Transitions(CheckTable table)
        {
            object[][] cases = {
                new object[] {ColorTransitionChannels.AlphaOnly, 0.5F, new Color(1F, 0F, 0F, 0.5F)},
                new object[] {ColorTransitionChannels.RgbOnly, 0.5F, new Color(0.5F, 0.5F, 0F, 1F)},
                new object[] {ColorTransitionChannels.AllChannels, 0.5F, new Color(0.5F, 0.5F, 0F, 0.5F)},
                new object[] {ColorTransitionChannels.AllChannels, 2F, new Color(0F, 1F, 0F, 0F)},
                new object[] {ColorTransitionChannels.AllChannels, -1F, new Color(1F, 0F, 0F, 1F)},
            };
            foreach (object[] row in cases)
            {
                ColorSink sink = new ColorSink();
                Transition((ColorTransitionChannels)row[0], sink).ApplyProgress((float)row[1]);
                table.Int(row[0] + " at " + row[1] + ": one colour", sink.seen.Count, 1);
                table.Same(row[0] + " at " + row[1], sink.seen.Count > 0 ? sink.seen[0] : new Color(-1F, -1F, -1F, -1F), (Color)row[2]);
            }
            ColorTransition silent = Transition(ColorTransitionChannels.AllChannels, null);
            table.Bool("without a callback there is no target", silent.HasTarget(), false);
            silent.ApplyProgress(0.5F);

            // An inactive host shows the end at once; nothing is left running.
            GameObject hostObject = new GameObject("transition host");
            TransitionHost host = hostObject.AddComponentOfType<TransitionHost>();
            hostObject.SetActive(false);
            ColorSink ended = new ColorSink();
            TransitionRunner<ColorTransition> runner = new TransitionRunner<ColorTransition>();
            runner.Attach(host);
            runner.Begin(Transition(ColorTransitionChannels.AllChannels, ended));
            table.Equal("inactive host: the end colour at once", ended.seen.Count == 1 ? ended.seen[0].ToString() : ended.seen.Count + " colours",
                        new Color(0F, 1F, 0F, 0F).ToString());
            Object.DestroyImmediate(hostObject);

            // The coroutine's first step already adds one frame time; a zero duration ends at once.
            ColorSink instant = new ColorSink();
            ColorTransition zero = Transition(ColorTransitionChannels.AllChannels, instant);
            zero.seconds = 0F;
            System.Collections.IEnumerator steps = TransitionRunner<ColorTransition>.Animate(zero);
            table.Bool("zero seconds: one step", steps.MoveNext(), false);
            table.Int("which applies the end", instant.seen.Count, 1);
            System.Collections.IEnumerator none = TransitionRunner<ColorTransition>.Animate(silent);
            table.Bool("no target: the coroutine ends at once", none.MoveNext(), false);

            // The host counts the warning of the runner without a host.
            new TransitionRunner<ColorTransition>().Begin(Transition(ColorTransitionChannels.AllChannels, new ColorSink()));
        }
    }
}
