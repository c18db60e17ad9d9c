using System;
using System.Collections.Generic;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace ServicesChecks
{
    // The demo screens' base (sizes, double tap, toggles, log capture) and the event loggers.
    public static class DemoChecks
    {
        public class DemoProbe : DemoGuiBase
        {
            public void Tap(float time) { registerTap(time); }
            public bool ConsoleShown { get { return consoleVisible; } }
            public bool State(string label) { return toggleButtonState(label); }
            public void Step() { Update(); }
            public string Captured { get { return capturedLog.ToString(); } }
            public void Destroyed() { OnDestroy(); }
        }

        public static void Gui(CheckTable table)
        {
            int[,] screens = { { 2048, 1536, 140, 40 }, { 1136, 640, 70, 25 }, { 480, 320, 30, 15 }, { 960, 640, 70, 25 },
                               { 1536, 2048, 140, 40 }, { 959, 959, 30, 15 } };
            for (int i = 0; i < screens.GetLength(0); i++)
            {
                float height;
                int font;
                int w = screens[i, 0], h = screens[i, 1];
                DemoGuiBase.sizesFor(DemoGuiBase.isHighResolution(w, h, false), DemoGuiBase.isLargeScreen(w, h), out height, out font);
                table.Equal(w + "x" + h, height + "/" + font, screens[i, 2] + "/" + screens[i, 3]);
            }
            float forcedHeight;
            int forcedFont;
            DemoGuiBase.sizesFor(DemoGuiBase.isHighResolution(480, 320, true), false, out forcedHeight, out forcedFont);
            table.Equal("forced high resolution", forcedHeight + "/" + forcedFont, "70/25");

            GameObject holder = new GameObject("demo");
            DemoProbe probe = holder.AddComponentOfType<DemoProbe>();
            probe.Tap(1.0f);
            table.Bool("one tap", probe.ConsoleShown, false);
            probe.Tap(1.1f);
            table.Bool("two taps 0.1 s apart show the console", probe.ConsoleShown, true);
            probe.Tap(1.3f);
            table.Bool("a tap 0.2 s later does not toggle", probe.ConsoleShown, true);
            probe.Tap(1.4f);
            table.Bool("the next double tap hides it", probe.ConsoleShown, false);
            table.Bool("a new toggle label starts off", probe.State("new label"), false);

            probe.Step();
            Debug.Log("captured line");
            table.Bool("the log is captured", probe.Captured.Contains("captured line\n"), true);
            probe.Destroyed();
            Debug.Log("after destroy");
            table.Bool("not after destroy", probe.Captured.Contains("after destroy"), false);
            Object.DestroyImmediate(holder);
        }

        // The handlers of a manager's events that belong to target, by event.
        private static List<string> Subscribed(Type manager, object target)
        {
            List<string> names = new List<string>();
            foreach (EventInfo info in manager.GetEvents(BindingFlags.Public | BindingFlags.Static))
            {
                FieldInfo field = manager.GetField(info.Name, BindingFlags.NonPublic | BindingFlags.Static);
                Delegate handlers = field == null ? null : (Delegate)field.GetValue(null);
                if (handlers == null)
                    continue;
                foreach (Delegate handler in handlers.GetInvocationList())
                {
                    if (ReferenceEquals(handler.Target, target))
                        names.Add(info.Name);
                }
            }
            return names;
        }

        public static void Loggers(CheckTable table)
        {
            GameObject holder = new GameObject("loggers");
            GameCenterEventLogger logger = holder.AddComponentOfType<GameCenterEventLogger>();
            List<string> events = Subscribed(typeof(GameCenterManager), logger);
            table.Int("Game Center events subscribed", events.Count, 30);
            table.Bool("not the challengeable-player selection",
                       events.Contains("onSelectChallengeablePlayerIDsDidFail") || events.Contains("onSelectChallengeablePlayerIDsDidFinish"), false);
            GameCenterManager manager = (GameCenterManager)Object.FindObjectOfType(typeof(GameCenterManager));
            string players = "[{\"playerId\":\"G:1\",\"alias\":\"a\"},{\"playerId\":\"G:2\",\"alias\":\"b\"}]";
            string[] lines = LogRecorder.During(() => manager.loadPlayerDataDidLoad(players));
            table.Equal("a message, then one line per player", lines.Length + " " + (lines.Length == 3 ? lines[2] : ""),
                        "3 Log: <Player> playerId: G:2, alias: b, displayName: , isFriend: False");
            lines = LogRecorder.During(() => manager.reportScoreDidFinish("lb"));
            table.Equal("the event's text follows the message", string.Join("|", lines), "Log: reportScoreDidFinish: lb");
            lines = LogRecorder.During(() => manager.challengeIssuedSuccessfully("[\"G:1\"]"));
            table.Bool("the list as indented JSON", lines.Length == 2 && lines[1].Contains("\"G:1\""), true);
            logger.enabled = false;
            table.Int("disabled, no handler left", Subscribed(typeof(GameCenterManager), logger).Count, 0);
            table.Int("disabled, nothing logged", LogRecorder.During(() => manager.loadPlayerDataDidLoad(players)).Length, 0);

            iCloudEventLogger cloudLogger = holder.AddComponentOfType<iCloudEventLogger>();
            table.Int("iCloud events subscribed", Subscribed(typeof(iCloudManager), cloudLogger).Count, 4);
            iCloudManager cloud = (iCloudManager)Object.FindObjectOfType(typeof(iCloudManager));
            table.Int("a message, then one line per key", LogRecorder.During(() => cloud.keyValueStoreDidChange("[\"a\",\"b\"]")).Length, 3);
            table.Int("one line per document",
                      LogRecorder.During(() => cloud.documentStoreUpdated("[{\"filename\":\"a\"},{\"filename\":\"b\"}]")).Length, 2);
            cloudLogger.enabled = false;
            table.Int("iCloud logger disabled", Subscribed(typeof(iCloudManager), cloudLogger).Count, 0);
            Object.DestroyImmediate(holder);
        }

        public class SharingProbe : SharingDemo
        {
            public static bool Place() { return placePopover(); }
        }

        // The social services' loggers: which events they take, what they write, and nothing once disabled.
        public static void ServiceLoggers(CheckTable table)
        {
            GameObject holder = new GameObject("service loggers");
            FacebookEventLogger facebookLogger = holder.AddComponentOfType<FacebookEventLogger>();
            List<string> events = Subscribed(typeof(FacebookManager), facebookLogger);
            table.Int("Facebook events subscribed", events.Count, 11);
            table.Bool("not the session opening", events.Contains("onSessionOpening"), false);
            FacebookManager facebook = (FacebookManager)Object.FindObjectOfType(typeof(FacebookManager));
            string[][] facebookCases = {
                new[] { "session", "Log: Successfully logged in to Facebook" },
                new[] { "graph", "Log: graphRequestCompleted|Log: {\n\t\"id\": 5\n}" },
                new[] { "composer", "Log: facebookComposerCompleted did succeed: False" },
                new[] { "error", "Log: graphRequestFailed: ServiceError: gone" },
            };
            Action[] facebookCalls = {
                () => facebook.sessionOpened("token"),
                () => facebook.graphRequestCompleted("{\"id\":5}"),
                () => facebook.facebookComposerCompleted("0"),
                () => facebook.graphRequestFailed("gone"),
            };
            for (int i = 0; i < facebookCalls.Length; i++)
                table.Equal(facebookCases[i][0], string.Join("|", LogRecorder.During(facebookCalls[i])), facebookCases[i][1]);
            facebookLogger.enabled = false;
            table.Int("Facebook logger disabled", Subscribed(typeof(FacebookManager), facebookLogger).Count, 0);

            TwitterEventLogger twitterLogger = holder.AddComponentOfType<TwitterEventLogger>();
            table.Int("Twitter events subscribed", Subscribed(typeof(TwitterManager), twitterLogger).Count, 5);
            // The facade hears the logins too; what it remembered stays as it was.
            string rememberedName = TwitterFacade.lastLoggedInUsername;
            TwitterManager twitter = (TwitterManager)Object.FindObjectOfType(typeof(TwitterManager));
            table.Equal("Twitter login", string.Join("|", LogRecorder.During(() => twitter.loginSucceeded("ann"))),
                        "Log: Successfully logged in to Twitter: ann");
            table.Equal("Twitter request", string.Join("|", LogRecorder.During(() => twitter.requestSucceeded("[1]"))),
                        "Log: requestSucceeded|Log: [1]");
            table.Equal("Twitter sheet", string.Join("|", LogRecorder.During(() => twitter.tweetSheetCompleted("1"))),
                        "Log: tweetSheetCompleted did succeed: True");
            twitterLogger.enabled = false;
            table.Int("Twitter logger disabled", Subscribed(typeof(TwitterManager), twitterLogger).Count, 0);
            table.Int("disabled, nothing logged", LogRecorder.During(() => twitter.loginSucceeded("ann")).Length, 0);
            TwitterFacade.lastLoggedInUsername = rememberedName;
            Object.DestroyImmediate(holder);
        }

        // The screens' guards: a screenshot not yet written, a share without a touch, the token kept off
        // the screen, missing credentials.
        public static void ServiceScreens(CheckTable table)
        {
            string[] lines = null;
            byte[] bytes = new byte[0];
            lines = LogRecorder.During(() => bytes = FacebookFacadeDemo.screenshotBytes("not-written-yet.png"));
            table.Bool("no screenshot: nothing to post", bytes == null, true);
            table.Bool("no screenshot: an error naming the file",
                       lines.Length == 1 && lines[0].StartsWith("Error: ") && lines[0].Contains("not-written-yet.png"), true);

            bool placed = true;
            lines = LogRecorder.During(() => placed = SharingProbe.Place());
            table.Bool("no touch down: nothing shared", placed, false);
            table.Bool("no touch down: an error", lines.Length == 1 && lines[0].StartsWith("Error: "), true);

            float[,] points = { { 100f, 300f, 480f, 50f, 90f }, { 0f, 0f, 320f, 0f, 160f }, { 640f, 960f, 960f, 320f, 0f } };
            for (int i = 0; i < points.GetLength(0); i++)
            {
                Vector2 point = SharingDemo.popoverPoint(points[i, 0], points[i, 1], points[i, 2]);
                table.Equal("popover " + i, point.x + "," + point.y, points[i, 3] + "," + points[i, 4]);
            }

            string longToken = "EAAB" + new string('x', 36);
            string[,] tokens = { { null, "none" }, { "", "none" }, { "T1", "... (2 characters)" },
                                 { longToken, "EAABx... (40 characters)" } };
            for (int i = 0; i < tokens.GetLength(0); i++)
                table.Equal("masked token " + i, FacebookFacadeDemo.maskedToken(tokens[i, 0]), tokens[i, 1]);

            string key = TwitterFacadeDemo.consumerKey;
            TwitterFacadeDemo.consumerKey = string.Empty;
            bool have = true;
            lines = LogRecorder.During(() => have = TwitterFacadeDemo.haveCredentials());
            TwitterFacadeDemo.consumerKey = key;
            table.Bool("no consumer key: not initialised", have, false);
            table.Bool("no consumer key: an error", lines.Length == 1 && lines[0].StartsWith("Error: "), true);
        }
    }
}
