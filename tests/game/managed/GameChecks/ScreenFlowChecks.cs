using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The screens of the states: found by their names in the levels added to the first scene, and the
    // results screen's rows filled from the committed run.
    public static class ScreenFlowChecks
    {
        private static PageHolder Holder(FlowScene scene, string name, out GameObject root)
        {
            PageHolder holder = scene.Screen(name);
            root = new GameObject(name + " root");
            scene.made.Add(root);
            root.SetActive(false);
            holder.page = new Page();
            holder.page.target = root;
            return holder;
        }

        public static void StateScreens(CheckTable table)
        {
            FlowScene scene = new FlowScene();
            try
            {
                GameStateController game = scene.game;
                GameObject menuRoot, resultsRoot, namedRunOverRoot, authoredRoot;
                PageHolder menu = Holder(scene, GameStateController.MenuScreenName, out menuRoot);
                PageHolder results = Holder(scene, GameStateController.ResultsScreenName, out resultsRoot);
                Holder(scene, GameStateController.RunOverScreenName, out namedRunOverRoot);
                PageHolder authored = Holder(scene, "authored run over", out authoredRoot);
                game.stateScreens[(int)GameState.RunOver] = authored;

                // The menu came up before its level was in: its screen shows once it is found.
                game.state = GameState.Menu;
                game.FindSceneObjects();
                table.Bool("the menu's screen is found", game.stateScreens[(int)GameState.Menu] == menu, true);
                table.Bool("and shows at once in the menu", menuRoot.activeSelf, true);
                table.Same("fully", menu.page.progress, 1F);
                table.Bool("the results' screen is found", game.stateScreens[(int)GameState.Results] == results, true);
                table.Bool("and stays hidden", resultsRoot.activeSelf, false);
                table.Bool("a screen the scene gave is kept", game.stateScreens[(int)GameState.RunOver] == authored,
                           true);
                table.Bool("a state without a screen of its name has none",
                           game.stateScreens[(int)GameState.Paused] == null, true);

                // The states switch them as any screen.
                scene.hud.fadeRequests.Clear();
                game.SetState(GameState.Playing);
                game.SetState(GameState.RunOver);
                game.SetState(GameState.Results);
                table.Equal("left and entered in turn", string.Join("|", scene.hud.fadeRequests.ToArray()),
                            GameStateController.MenuScreenName + " False 0 0|authored run over True -1 0|" +
                                "authored run over False 0 0|" + GameStateController.ResultsScreenName +
                                " True -1 0");
                table.Bool("the results show", resultsRoot.activeSelf, true);
                table.Bool("the named run over screen never did", namedRunOverRoot.activeSelf, false);

                // A screen already known is not shown again by a later look-up.
                resultsRoot.SetActive(false);
                game.FindSceneObjects();
                table.Bool("a second look-up shows nothing", resultsRoot.activeSelf, false);
            }
            finally
            {
                scene.Clear();
            }
        }

        public static void ResultsRows(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            try
            {
                ResultsScreen results = scene.Add<ResultsScreen>("results");
                ResultsScreen.Instance = results;
                results.distanceLabel = scene.Add<UITextLabel>("distance");
                results.scoreLabel = scene.Add<UITextLabel>("score");
                results.bestLabel = scene.Add<UITextLabel>("best");
                results.recordBadge = new GameObject("badge");
                scene.made.Add(results.recordBadge);
                results.recordBadge.SetActive(false);
                scene.tracker.ResetRun();
                RunStats run = scene.tracker.run;
                scene.profile.Stat15 = 80;
                run.distance = 120;
                run.countA = 3;
                scene.level.score = 55;

                scene.tracker.CommitRun();
                table.Equal("the run's distance", results.distanceLabel.text, "120 m");
                table.Equal("its score", results.scoreLabel.text, "205");
                table.Equal("the best distance has taken the run in", results.bestLabel.text, "120 m");
                table.Bool("a first score is a new record", results.recordBadge.activeSelf, true);

                run.distance = 90;
                run.countA = 0;
                scene.tracker.CommitRun();
                table.Equal("a shorter run", results.distanceLabel.text, "90 m");
                table.Equal("keeps the best", results.bestLabel.text, "120 m");
                table.Bool("and sets no record", results.recordBadge.activeSelf, false);

                // Without a run tracker the rows read 0 and nothing fails.
                ResultsScreen alone = scene.Add<ResultsScreen>("alone");
                alone.scoreLabel = results.scoreLabel;
                Object.DestroyImmediate(scene.tracker.gameObject);
                alone.SetNewRecord(false);
                table.Equal("no tracker, no score", alone.scoreLabel.text, "0");
            }
            finally
            {
                ResultsScreen.Instance = null;
                scene.Clear();
            }
        }
    }
}
