using System.Collections;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The game state controller with the controllers it consults, and the HUD; gone afterwards.
    internal sealed class FlowScene
    {
        public readonly List<GameObject> made = new List<GameObject>();
        public GameStateController game;
        public TutorialController tutorial;
        public MissionBoard board;
        public HudController hud;
        public DeveloperMenu developer;

        public T Add<T>(string name) where T : Component
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            return holder.AddComponentOfType<T>();
        }

        public FlowScene()
        {
            Time.timeScale = 1F;
            game = Add<GameStateController>("game");
            GameStateController.Instance = game;
            game.timeSlot = new TimeScaleSlot();
            tutorial = Add<TutorialController>("tutorial");
            TutorialController.Instance = tutorial;
            tutorial.ready = true;
            board = Add<MissionBoard>("board");
            MissionBoard.Instance = board;
            hud = Add<HudController>("hud");
            HudController.Instance = hud;
            developer = Add<DeveloperMenu>("developer");
            developer.enabled = false;
            DeveloperMenu.Instance = developer;
        }

        public PageHolder Screen(string name)
        {
            return Add<PageHolder>(name);
        }

        public static void StepTweens(float seconds, int steps)
        {
            for (int i = 0; i < steps; i++)
            {
                TweenEngine.scaledDelta = seconds / steps;
                TweenEngine.realDelta = seconds / steps;
                TweenEngine.StepSlots();
            }
        }

        public void Clear()
        {
            GameStateController.Instance = null;
            TutorialController.Instance = null;
            MissionBoard.Instance = null;
            HudController.Instance = null;
            DeveloperMenu.Instance = null;
            foreach (GameObject holder in made)
                if (holder != null)
                    Object.DestroyImmediate(holder);
            if (TweenEngine.holderObject != null)
                Object.DestroyImmediate(TweenEngine.holderObject);
            TweenEngine.ClearPool();
            TweenEngine.Init();
        }
    }

    public static class RunFlowChecks
    {
        public static void States(CheckTable table)
        {
            FlowScene scene = new FlowScene();
            try
            {
                GameStateController game = scene.game;
                game.state = GameState.Screen4;
                scene.board.standardSets = new MissionSet[0];
                game.SetState(GameState.MissionReview);
                table.Int("a mission review without news ends in the results", (int)game.state, (int)GameState.Results);
                game.state = GameState.Screen4;
                Mission done = new Mission();
                done.completed = true;
                MissionSet withNews = new MissionSet();
                withNews.missions = new Mission[] {done};
                scene.board.standardSets = new MissionSet[] {withNews};
                scene.board.cursor = 0;
                game.SetState(GameState.MissionReview);
                table.Int("with news the review shows", (int)game.state, (int)GameState.MissionReview);

                game.SetState(GameState.MissionReview);
                table.Int("the current state again changes nothing (one warning)", (int)game.state,
                          (int)GameState.MissionReview);

                game.exitGuards[(int)GameState.MissionReview] =
                    new StateExitGuard {predicate = next => next != GameState.Screen3};
                game.SetState(GameState.Screen3);
                table.Int("a guard refuses its next state (one warning)", (int)game.state, (int)GameState.MissionReview);
                game.SetState(GameState.Screen11);
                table.Int("and lets the others through", (int)game.state, (int)GameState.Screen11);
                game.exitGuards[(int)GameState.Screen11] = new StateExitGuard();
                game.SetState(GameState.Screen12);
                table.Int("a guard without a predicate allows everything", (int)game.state, (int)GameState.Screen12);

                // The run over is refused while a block flag is up, without a warning.
                string[] blocks = {"tutorial", "developer switch", "none"};
                int[] expected = {(int)GameState.Playing, (int)GameState.Playing, (int)GameState.RunOver};
                for (int i = 0; i < blocks.Length; i++)
                {
                    game.state = GameState.Playing;
                    scene.tutorial.blockRunOver = i == 0;
                    scene.developer.levelDebugSwitch = i == 1;
                    game.SetState(GameState.RunOver);
                    table.Int("run over with block " + blocks[i], (int)game.state, expected[i]);
                }

                // Pausing: only from a run does the game stand still; the return state is kept.
                GameState[] from = {GameState.Playing, GameState.Menu};
                float[] scales = {0F, 1F};
                for (int i = 0; i < from.Length; i++)
                {
                    game.state = from[i];
                    game.timeSlot.scale = 1F;
                    scene.developer.enabled = false;
                    game.SetState(GameState.Paused);
                    table.Same("pause from " + from[i] + ": slot scale", game.timeSlot.scale, scales[i]);
                    table.Int("pause from " + from[i] + ": return state", (int)game.returnState, (int)from[i]);
                    table.Int("pause from " + from[i] + ": the developer menu's copy", (int)scene.developer.returnState,
                              (int)from[i]);
                    table.Bool("pause from " + from[i] + ": the overlay is on", scene.developer.enabled, true);
                }

                // Back to the run from the pause: no new run.
                Behaviour gameplay = scene.Add<SwitchProbe>("gameplay");
                gameplay.enabled = false;
                game.gameplayBehaviour = gameplay;
                scene.tutorial.ready = false;
                game.state = GameState.Paused;
                game.SetState(GameState.Playing);
                table.Bool("playing from the pause enables the gameplay", gameplay.enabled, true);
                table.Int("but starts no tutorial", scene.tutorial.startRequests, 0);

                // Each state's screen is hidden at once on leaving and shown on entering.
                game.state = GameState.Screen3;
                game.stateScreens[(int)GameState.Screen3] = scene.Screen("screen three");
                game.stateScreens[(int)GameState.Screen4] = scene.Screen("screen four");
                scene.hud.fadeRequests.Clear();
                game.SetState(GameState.Screen4);
                table.Equal("screens hidden then shown", string.Join("|", scene.hud.fadeRequests.ToArray()),
                            "screen three False 0 0|screen four True -1 0");

                // A restart while a reload runs ends at once.
                game.reloading = true;
                IEnumerator restart = game.RestartLevel(1F, GameState.Menu);
                table.Bool("a second restart ends at once", restart.MoveNext(), false);
                table.Int("and blocks no touches", scene.hud.blockers.Count, 0);
            }
            finally
            {
                scene.Clear();
            }
        }

        public static void Intro(CheckTable table)
        {
            FlowScene scene = new FlowScene();
            try
            {
                GameStateController game = scene.game;
                GameObject rig = new GameObject("intro rig");
                scene.made.Add(rig);
                game.introRig = rig.transform;
                GameObject backdrop = new GameObject("backdrop");
                scene.made.Add(backdrop);
                game.menuBackdrop = backdrop;

                game.SetState(GameState.Intro);
                table.Same("the fly-in starts high", rig.transform.position, new Vector3(25F, 65F, 0F));
                FlowScene.StepTweens(7F, 7);
                table.Int("half way it is still the intro", (int)game.state, (int)GameState.Intro);
                FlowScene.StepTweens(7.5F, 8);
                table.Near("it ends low", rig.transform.position, new Vector3(25F, 6F, 0F), 1e-4F);
                table.Int("and its end enters the menu", (int)game.state, (int)GameState.Menu);
                table.Bool("which hides the backdrop", backdrop.activeSelf, false);

                // The skip: not before 2 s of real time, and only once.
                game.state = GameState.Intro;
                float now = 1.9F;
                game.realClock = () => now;
                rig.transform.position = new Vector3(25F, 65F, 0F);
                game.SkipIntro();
                table.Bool("a skip at 1.9 s does nothing", game.introSkipped, false);
                now = 2.5F;
                game.SkipIntro();
                table.Bool("a skip at 2.5 s skips", game.introSkipped, true);
                FlowScene.StepTweens(0.6F, 3);
                table.Near("the skipped fly-in ends in half a second", rig.transform.position,
                           new Vector3(25F, 6F, 0F), 1e-4F);
                table.Int("in the menu", (int)game.state, (int)GameState.Menu);
                rig.transform.position = new Vector3(0F, 0F, 0F);
                game.state = GameState.Intro;
                game.SkipIntro();
                FlowScene.StepTweens(0.6F, 3);
                table.Same("a second skip moves nothing", rig.transform.position, new Vector3(0F, 0F, 0F));
                table.Int("and switches nothing", (int)game.state, (int)GameState.Intro);
            }
            finally
            {
                scene.Clear();
            }
        }

        // Scene tables shorter than the state list: reported once, and the missing entries are empty.
        public static void ShortTables(CheckTable table)
        {
            FlowScene scene = new FlowScene();
            try
            {
                GameStateController game = scene.game;
                game.stateScreens = new PageHolder[3];
                game.exitGuards = new StateExitGuard[2];
                game.ValidateTables();
                game.state = GameState.Playing;
                game.SetState(GameState.Paused);
                table.Int("the state past the tables is entered", (int)game.state, (int)GameState.Paused);
                table.Same("and its actions run", game.timeSlot.scale, 0F);
                table.Bool("no guard for it", game.CurrentExitGuard() == null, true);
                game.SetState(GameState.Menu);
                table.Int("and it is left again", (int)game.state, (int)GameState.Menu);
            }
            finally
            {
                scene.Clear();
            }
        }

        private static string Frames(HudController hud, bool[,] frames)
        {
            List<string> actions = new List<string>();
            for (int i = 0; i < frames.GetLength(0); i++)
            {
                HudController.TouchAction action = hud.RouteTouch(frames[i, 0], frames[i, 1], frames[i, 2], frames[i, 3]);
                actions.Add(action == HudController.TouchAction.Press ? "press"
                            : action == HudController.TouchAction.Release ? "release"
                            : hud.touchHeld ? "hold1" : "hold0");
            }
            return string.Join(" ", actions.ToArray());
        }

        public static void Touches(CheckTable table)
        {
            FlowScene scene = new FlowScene();
            try
            {
                HudController hud = scene.hud;
                scene.game.state = GameState.Playing;
                // down, went down, went up, over a widget
                bool[,] tap = {{true, true, false, false}, {true, false, false, false}, {false, false, true, false},
                               {false, false, false, false}};
                bool[,] onWidget = {{true, true, false, true}, {true, false, false, true}, {false, false, true, true}};
                table.Equal("a tap presses, holds and releases", Frames(hud, tap), "press hold1 release hold0");
                // A tap on a HUD button is the button's: the rider gets no release, which would make a
                // double jump in the air.
                table.Equal("a touch on a widget never presses or releases", Frames(hud, onWidget), "hold0 hold0 hold0");
                bool[,] tapOnWidget = {{false, true, false, true}, {false, false, true, true}};
                table.Equal("nor does a tap that ends where it began", Frames(hud, tapOnWidget), "hold0 hold0");
                bool[,] offWidget = {{true, true, false, false}, {true, false, false, true}, {false, false, true, true}};
                table.Equal("a touch that began on the screen still releases over a widget", Frames(hud, offWidget),
                            "press hold0 release");
                Time.timeScale = 0F;
                table.Equal("at time scale 0 only the mouse-up releases", Frames(hud, tap),
                            "hold0 hold0 release hold0");
                Time.timeScale = 1F;
                scene.game.state = GameState.Menu;
                table.Equal("outside a run no touch is held", Frames(hud, tap), "hold0 hold0 release hold0");
                scene.game.state = GameState.Playing;
                scene.tutorial.touchRestricted = true;
                Player player = scene.Add<Player>("player");
                Player.Instance = player;
                Player.PlayerState[] playerStates = {Player.PlayerState.Waiting, Player.PlayerState.Air};
                string[] restricted = {"press hold1 release hold0", "hold0 hold0 release hold0"};
                for (int i = 0; i < playerStates.Length; i++)
                {
                    player.state = playerStates[i];
                    table.Equal("a restricted tutorial with the player in state " + playerStates[i], Frames(hud, tap),
                                restricted[i]);
                }
                Player.Instance = null;
                scene.tutorial.touchRestricted = false;

                // The busy screen: shown once while a sync is pending, hidden once after.
                hud.busyScreen = scene.Screen("busy");
                hud.fadeRequests.Clear();
                bool[] pending = {true, true, false, false, true};
                foreach (bool p in pending)
                    hud.UpdateBusyScreen(p);
                table.Equal("the busy screen follows each change of the sync", string.Join("|", hud.fadeRequests.ToArray()),
                            "busy True -1 0|busy False -1 0|busy True -1 0");

                // The palette: one tween per change of the fader's background, between the two colours.
                UIWidget widget = scene.Add<UIWidget>("widget");
                hud.widgetsA.Add(widget);
                hud.SetPalette(0.5F);
                table.Near("group A half way", widget.color.r, 0.5F, 1e-5F);
                table.Near("its alpha half way", widget.color.a, 0.7F, 1e-5F);
                SkyCycle fader = scene.Add<SkyCycle>("fader");
                hud.screenFader = fader;
                fader.lightBackground = true;
                hud.UpdatePalette();
                hud.UpdatePalette();
                FlowScene.StepTweens(1.2F, 4);
                table.Near("the light background fades to the light palette", widget.color.a, 0.6F, 1e-5F);
                table.Bool("and stays there", hud.lightPalette, true);
            }
            finally
            {
                scene.Clear();
            }
        }
    }

    // A plain behaviour to switch on and off.
    public class SwitchProbe : MonoBehaviour
    {
    }
}
