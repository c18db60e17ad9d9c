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
    }
}
