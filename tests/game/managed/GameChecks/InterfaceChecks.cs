using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The effect registry and the small interface behaviours.
    public static class InterfaceChecks
    {
        private static EffectStep Named(string name, GameObject target)
        {
            EffectStep step = new EffectStep();
            step.name = name;
            step.target = target;
            step.duration = 1F;
            return step;
        }

        public static void Interface(CheckTable table)
        {
            TweenEngine.ClearPool();
            TweenEngine.Init();
            List<GameObject> made = new List<GameObject>();
            GameObject host = new GameObject("registry");
            made.Add(host);
            GameObject first = new GameObject("first");
            GameObject second = new GameObject("second");
            made.Add(first);
            made.Add(second);

            EffectRegistry registry = host.AddComponentOfType<EffectRegistry>();
            table.Bool("an empty registry finds nothing and TriggerFirst does nothing", registry.Find("a") == null, true);
            registry.TriggerFirst();
            registry.entries = new EffectStep[0];
            registry.TriggerFirst();
            registry.entries = new EffectStep[] { null, Named("pop", first), Named("pop", second) };
            table.Bool("duplicate names: the first wins", registry.Find("pop") == registry.entries[1], true);
            table.Bool("names compare by case", registry.Find("Pop") == null, true);
            registry.TriggerByName("pop");
            table.Bool("TriggerByName starts only the first of a name",
                       TweenEngine.HasActiveTween(first) && !TweenEngine.HasActiveTween(second), true);
            registry.TriggerByName("missing");

            GameDirector director = host.AddComponentOfType<GameDirector>();
            GameDirector.Instance = director;
            List<string> played = new List<string>();
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                played.Add(id + " " + volume + " " + delay);
                return null;
            };
            UISoundEvents sounds = host.AddComponentOfType<UISoundEvents>();
            sounds.sound1 = "tap";
            sounds.sound2 = "";
            sounds.sound3 = "back";
            sounds.PlaySound1();
            sounds.PlaySound2();
            sounds.PlaySound3();
            table.Equal("an empty second sound plays nothing", string.Join("|", played.ToArray()), "tap 1 0|back 1 0");

            GameStateController states = host.AddComponentOfType<GameStateController>();
            GameStateController.Instance = states;
            HudController hud = host.AddComponentOfType<HudController>();
            HudController.Instance = hud;
            StateSwitchButton button = host.AddComponentOfType<StateSwitchButton>();
            button.fromState = (int)GameState.Menu;
            // A state without entry actions: entering a run would start its coroutines.
            button.toState = (int)GameState.Screen3;
            states.state = GameState.Menu;
            hud.blockers.Add(first);
            button.OnClick();
            table.Int("a click while an animation runs is ignored", (int)states.state, (int)GameState.Menu);
            hud.blockers.Clear();
            states.state = GameState.Results;
            button.OnClick();
            table.Int("a click in another state is ignored", (int)states.state, (int)GameState.Results);
            states.state = GameState.Menu;
            button.OnClick();
            table.Int("a click in the state switches at once", (int)states.state, (int)GameState.Screen3);
            // The switch holds the menu's buttons for its fade: a second press in it is ignored.
            float now = 100F;
            System.Func<float> realTime = ScreenClock.realTime;
            ScreenClock.realTime = () => now;
            states.state = GameState.Menu;
            button.OnClick();
            states.state = GameState.Menu;
            now += 0.1F;
            button.OnClick();
            table.Int("a click within the last one's transition is ignored", (int)states.state, (int)GameState.Menu);
            now += 1F;
            button.useTransition = true;
            button.transitionTime = 0F;
            button.OnClick();
            table.Bool("with a transition, even of 0 s, the controller's delayed switch runs",
                       states.delayedSwitches == 1, true);
            ScreenClock.realTime = realTime;

            CallbackRelay relay = host.AddComponentOfType<CallbackRelay>();
            int relayed = 0;
            relay.callback = new UICallbackBinding(() => relayed++);
            relay.Relay();
            table.Int("the relay runs its callback", relayed, 1);

            GameObject tinted = new GameObject("tinted");
            made.Add(tinted);
            UIWidget widget = tinted.AddComponentOfType<UIWidget>();
            SkyCycle sky = tinted.AddComponentOfType<SkyCycle>();
            SkyCycle.Instance = sky;
            DayNightTint tint = tinted.AddComponentOfType<DayNightTint>();
            tint.SendMessage("Start");
            table.Bool("the tint finds its widget and the sky", tint.widget == widget && tint.sky == sky, true);
            tint.SendMessage("Update");
            table.Same("by day", widget.color, new Color(0F, 0F, 0F, 0.8F));
            sky.starsShown = true;
            tint.SendMessage("Update");
            table.Same("with the stars shown, in the next frame", widget.color, new Color(1F, 1F, 1F, 0.6F));
            SkyCycle.Instance = null;

            foreach (GameObject o in made)
                Object.DestroyImmediate(o);
            GameDirector.Instance = null;
            GameStateController.Instance = null;
            HudController.Instance = null;
            TweenEngine.ClearPool();
        }
    }
}
