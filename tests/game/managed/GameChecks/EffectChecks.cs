using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Effect steps, tracks and sequences, and the pages built on them; tweens are stepped by hand.
    public static class EffectChecks
    {
        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            s_Made.Add(made);
            return made;
        }

        private static void Reset()
        {
            if (TweenEngine.holderObject != null)
                Object.DestroyImmediate(TweenEngine.holderObject);
            TweenEngine.ClearPool();
            TweenEngine.Init();
            Time.timeScale = 1F;
        }

        private static void Finish()
        {
            Reset();
            foreach (GameObject made in s_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
            s_Made.Clear();
            HudController.Instance = null;
            GameCamera.Instance = null;
            GameDirector.Instance = null;
        }

        private static void Step(float delta)
        {
            TweenEngine.scaledDelta = delta;
            TweenEngine.realDelta = delta;
            TweenEngine.StepSlots();
        }

        private static EffectTrack Window(float start, float end, float width, bool pingPong)
        {
            EffectTrack track = new EffectTrack();
            track.windowStart = start;
            track.windowEnd = end;
            track.width = width;
            track.pingPong = pingPong;
            return track;
        }

        private static HudController MakeHud()
        {
            HudController hud = Make("hud").AddComponentOfType<HudController>();
            HudController.Instance = hud;
            return hud;
        }

        public static void Factors(CheckTable table)
        {
            // window start, end, width, ping-pong, progress, targets, index -> factor
            object[,] cases =
            {
                { 0F, 1F, 0.5F, false, 0.25F, 1, 0, 0.5F },    // one target: no stagger
                { 0F, 1F, 0.5F, false, 0.25F, 2, 1, 0F },      // second of two starts at half
                { 0F, 1F, 0.5F, false, 0.75F, 2, 1, 0.5F },
                { 0F, 1F, 0.5F, false, 0.6F, 2, 0, 1F },
                { 0.5F, 0.5F, 1F, false, 0.5F, 1, 0, 0F },     // empty window: 0 at its start
                { 0.5F, 0.5F, 1F, false, 0.5001F, 1, 0, 1F },  // and 1 just above
                { 0.2F, 0.6F, 1F, false, 0.4F, 1, 0, 0.5F },
                { 0.2F, 0.6F, 1F, false, 0.7F, 1, 0, 1F },
                { 0F, 1F, 1F, true, 0.5F, 1, 0, 1F },          // ping-pong peaks mid-window
                { 0F, 1F, 1F, true, 0.25F, 1, 0, 0.5F },
                { 0F, 1F, 1F, true, 1F, 1, 0, 0F },            // and is back at its end
                { 0F, 1F, 1F, true, 1.5F, 1, 0, 0F },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                EffectTrack track = Window((float)cases[i, 0], (float)cases[i, 1], (float)cases[i, 2], (bool)cases[i, 3]);
                float p = (float)cases[i, 4];
                int n = (int)cases[i, 5];
                int index = (int)cases[i, 6];
                table.Near("window " + cases[i, 0] + ".." + cases[i, 1] + " width " + cases[i, 2] +
                               (track.pingPong ? " ping-pong" : "") + " at " + p + ", target " + index + " of " + n,
                           track.TargetFactor(p, n, index), (float)cases[i, 7], 1e-5F);
            }

            EffectTrack fresh = new EffectTrack();
            table.Bool("a new track is enabled over the whole progress, linear",
                       fresh.enabled && fresh.windowEnd == 1F && fresh.width == 1F && fresh.ease == 1, true);
        }

        public static void Tracks(CheckTable table)
        {
            Reset();
            GameObject a = Make("a");
            GameObject b = Make("b");
            a.transform.localPosition = new Vector3(7F, 7F, 7F);
            b.transform.localPosition = new Vector3(9F, 9F, 9F);
            EffectTrack track = Window(0F, 1F, 0.5F, false);
            track.flags = EffectTrack.FlagPosition | EffectTrack.FlagScale;
            track.positionTargets = new Transform[] { a.transform, null, b.transform };
            track.positionRange = new MinMaxVector2(Vector2.zero, new Vector2(10F, 0F));
            track.basePosition = new Vector2(1F, 2F);
            track.perTargetOffset = new MinMaxVector2(new Vector2(0F, 1F), new Vector2(0F, 1F));
            track.scaleRange = new MinMaxVector2(Vector2.zero, Vector2.one);
            track.skipAtZero = true;

            track.Apply(0.25F);
            table.Bool("Apply finds the targets' elements first", track.initialised && track.positionElements.Length == 3,
                       true);
            table.Same("the first target is half way", a.transform.localPosition, new Vector3(6F, 2F, 0F));
            table.Same("and half scaled", a.transform.localScale, new Vector3(0.5F, 0.5F, 0F));
            table.Same("a target before its turn keeps its authored place", b.transform.localPosition,
                       new Vector3(9F, 9F, 9F));
            track.Apply(1F);
            table.Same("the last target ends at the range end plus its offset", b.transform.localPosition,
                       new Vector3(11F, 4F, 0F));

            track.enabled = false;
            track.Apply(0F);
            table.Same("a disabled track changes nothing", b.transform.localPosition, new Vector3(11F, 4F, 0F));

            HudController hud = MakeHud();
            hud.scaledSize = new Vector2(100F, 200F);
            EffectTrack screen = new EffectTrack();
            screen.flags = EffectTrack.FlagPosition;
            screen.scaleByScreen = true;
            screen.positionTargets = new Transform[] { a.transform };
            screen.positionRange = new MinMaxVector2(Vector2.zero, new Vector2(0.5F, -0.5F));
            screen.Apply(1F);
            table.Same("a screen-scaled range", a.transform.localPosition, new Vector3(50F, -100F, 0F));

            StatsScene stats = new StatsScene();
            stats.tracker.run.distance = 10;
            CounterLabel counter = Make("counter").AddComponentOfType<CounterLabel>();
            counter.stat = new StatRef();
            counter.stat.kind = 1;
            counter.useNumberFormat = false;
            counter.labels = new UITextLabel[] { Make("count text").AddComponentOfType<UITextLabel>() };
            EffectTrack values = new EffectTrack();
            values.flags = EffectTrack.FlagValue;
            values.valueTargets = new CounterLabel[] { counter, null };
            values.skipAtOne = true;
            values.Apply(0.5F);
            table.Same("a value target's multiplier follows the progress", counter.multiplier, 0.5F);
            table.Equal("and its texts count up", counter.labels[0].text, "5");
            values.Apply(1F);
            table.Bool("skipAtOne leaves a finished target alone",
                       counter.multiplier == 0.5F && counter.labels[0].text == "5", true);
            stats.Clear();

            UIWidget widget = Make("widget").AddComponentOfType<UIWidget>();
            EffectTrack colours = new EffectTrack();
            colours.flags = EffectTrack.FlagAlpha | EffectTrack.FlagColour;
            colours.colourTargets = new UIWidget[] { widget };
            colours.alphaFrom = 0F;
            colours.alphaTo = 1F;
            colours.colourFrom = Color.black;
            colours.colourTo = Color.white;
            colours.flags = EffectTrack.FlagAlpha;
            colours.Apply(0.5F);
            table.Same("the colour list takes the alpha range", widget.opacity, 0.5F);
            colours.flags = EffectTrack.FlagAlpha | EffectTrack.FlagColour;
            colours.Apply(0.25F);
            table.Same("the colour flag comes last and sets the whole colour", widget.color,
                       new Color(0.25F, 0.25F, 0.25F, 1F));
            Finish();
        }

        public static void Steps(CheckTable table)
        {
            Reset();
            HudController hud = MakeHud();
            GameDirector director = Make("director").AddComponentOfType<GameDirector>();
            GameDirector.Instance = director;
            List<string> played = new List<string>();
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                played.Add(id + " " + volume + " " + (parent == null) + " " + delay);
                return null;
            };

            GameObject owner = Make("owner");
            GameObject moved = Make("moved");
            EffectTrack track = new EffectTrack();
            track.flags = EffectTrack.FlagPosition;
            track.positionTargets = new Transform[] { moved.transform };
            track.positionRange = new MinMaxVector2(Vector2.zero, new Vector2(10F, 0F));

            EffectStep first = new EffectStep();
            first.name = "first";
            first.target = owner;
            first.tracks = new EffectTrack[] { track };
            first.duration = 1F;
            first.delay = 0.5F;
            first.soundDelay = 0.25F;
            first.sound = "whoosh";
            first.registerBusy = true;
            int started = 0;
            first.onStart = new UICallbackBinding(() => started++);

            EffectStep second = new EffectStep();
            second.target = owner;
            second.duration = 1F;
            second.registerBusy = true;
            second.sound = "";

            EffectSequence sequence = new EffectSequence();
            sequence.steps = new EffectStep[] { first, second };
            table.Same("a sequence lasts its delays and durations", sequence.TotalDuration(), 2.5F);
            sequence.Play();
            table.Bool("Play links the steps", first.next == second && second.next == null, true);
            table.Int("the start callback ran", started, 1);
            table.Equal("the sound plays at full volume after the delay and sound delay", string.Join("|", played.ToArray()),
                        "whoosh 1 True 0.75");
            table.Bool("the target is busy", hud.blockers.Contains(owner), true);
            table.Same("the step starts at 0", first.progress, 0F);
            Step(0.5F);
            Step(0.5F);
            table.Near("after the delay the progress runs on", first.progress, 0.5F, 1e-4F);
            table.Near("and drives its tracks", moved.transform.localPosition.x, 5F, 1e-3F);
            Step(0.6F);
            table.Same("the first step completes", first.progress, 1F);
            table.Bool("its successor starts, with no sound of its own", played.Count == 1 && second.progress == 0F, true);
            table.Int("the owner is listed once", hud.blockers.Count, 1);
            Step(0.5F);
            table.Bool("the second step runs although it has no sound",
                       TweenEngine.HasActiveTween(owner) && second.progress < 1F && hud.blockers.Count == 1, true);
            Step(0.6F);
            table.Bool("the last step ends and leaves the busy list", second.progress == 1F && hud.blockers.Count == 0, true);

            EffectSequence empty = new EffectSequence();
            empty.Play();
            empty.steps = new EffectStep[0];
            empty.Play();
            table.Same("a sequence without steps does nothing and lasts 0", empty.TotalDuration(), 0F);

            // Scrubbing previews the chain at a point of its total length.
            first.progress = second.progress = 0F;
            sequence.scrub = 0.6F;
            sequence.UpdateScrub();
            table.Bool("scrubbing at 1.5 s of 2.5 s ends the first step and leaves the second at 0",
                       first.progress == 1F && second.progress == 0F && sequence.appliedScrub == 0.6F, true);
            Finish();
        }

        public static void Untargeted(CheckTable table)
        {
            Reset();
            EffectStep step = new EffectStep();
            step.name = "lonely";
            step.duration = 1F;
            step.Trigger();
            table.Same("a step without a target applies its start", step.progress, 0F);
            Finish();
        }

        public static void Pages(CheckTable table)
        {
            Reset();
            HudController hud = MakeHud();
            hud.defaultFadeTime = 0.5F;
            GameCamera camera = Make("camera").AddComponentOfType<GameCamera>();
            camera.backgroundBlur = camera.gameObject.AddComponentOfType<BackgroundBlur>();
            camera.backgroundBlur.enabled = false;
            GameCamera.Instance = camera;

            GameObject screen = Make("screen");
            screen.SetActive(false);
            Page page = new Page();
            page.target = screen;
            page.registerBusy = true;
            page.useBackgroundWeight = true;
            page.driveCameraMenu = true;
            page.useSideOffset = true;
            page.sideOffset = new Vector3(1F, 2F, 3F);
            table.Bool("a new page uses the default duration and deactivates when hidden",
                       page.useDefaultDuration && page.deactivateWhenHidden, true);
            table.Same("its duration is the interface's default", page.PageDuration(), 0.5F);

            page.Show(0F);
            table.Bool("Show(0) activates the page at full progress", screen.activeSelf && page.progress == 1F, true);
            table.Int("with no busy entry", hud.blockers.Count, 0);
            table.Bool("no tween either", TweenEngine.HasActiveTween(screen), false);
            table.Bool("the blur is enabled at full weight", camera.backgroundBlur.enabled &&
                       camera.backgroundBlur.Strength == 1F, true);
            table.Bool("the camera takes the menu offset", camera.useSideMenuOffset && camera.menuAmount == 1F &&
                       camera.sideMenuOffset == new Vector3(1F, 2F, 3F), true);
            page.Hide(0F);
            table.Bool("Hide(0) applies 0 and releases the blur", page.progress == 0F &&
                       camera.backgroundBlur.requests.Count == 0, true);
            table.Bool("and deactivates the page while playing", screen.activeSelf, !Application.isPlaying);

            page.Show(-1F);
            table.Bool("a timed show starts just above 0 and is busy", page.progress == 0.001F &&
                       hud.blockers.Contains(screen), true);
            // A tween applies the value of the time run before each step.
            Step(0.25F);
            Step(0.25F);
            table.Near("it runs on the default duration", page.progress, 0.5F, 1e-3F);
            page.Hide(1F);
            Step(0.25F);
            Step(0.25F);
            table.Near("a hide starts from the current progress", page.progress, 0.375F, 1e-3F);
            Step(0.3F);
            table.Bool("the interrupted show ends nothing: the page stays busy while hiding",
                       hud.blockers.Contains(screen) && page.progress < 0.375F, true);
            Step(1F);
            table.Bool("and ends hidden, no longer busy", page.progress == 0F && hud.blockers.Count == 0, true);

            // Two pages: the strength is the larger weight; removing one leaves the other's.
            Page other = new Page();
            other.target = Make("other");
            other.useBackgroundWeight = true;
            page.SetBackgroundWeight(0.3F);
            other.SetBackgroundWeight(0.7F);
            table.Same("two requests: the larger weight", camera.backgroundBlur.Strength, 0.7F);
            other.ClearBackgroundWeight();
            table.Same("the other page's request is left", camera.backgroundBlur.Strength, 0.3F);
            page.SetBackgroundWeight(0.4F);
            table.Int("a page keeps one request", camera.backgroundBlur.requests.Count, 1);

            // A page shown over a full background takes full weight at once.
            other.SetBackgroundWeight(1F);
            page.Show(1F);
            table.Same("a page over a full background does not dip", page.weightEntry.weight, 1F);

            PageHolder holder = Make("holder").AddComponentOfType<PageHolder>();
            holder.page = other;
            EffectStep marked = new EffectStep();
            marked.target = holder.gameObject;
            marked.duration = 1F;
            EffectSequence named = new EffectSequence();
            named.name = "intro";
            named.steps = new EffectStep[] { marked };
            holder.sequences = new EffectSequence[] { null, named };
            holder.PlaySequence("Intro");
            table.Bool("a name no sequence bears plays nothing", TweenEngine.HasActiveTween(holder.gameObject), false);
            holder.PlaySequence("intro");
            table.Bool("the named sequence plays", TweenEngine.HasActiveTween(holder.gameObject), true);
            holder.enabled = false;
            table.Bool("disabling the holder removes its page's request",
                       other.weightEntry == null && camera.backgroundBlur.requests.Count == 1, true);

            GameCamera.Instance = null;
            Object.DestroyImmediate(camera.gameObject);
            page.SetBackgroundWeight(0.5F);
            table.Same("with no camera a weight request is ignored", page.weightEntry.weight, 1F);
            Finish();
        }
    }
}
