using System;
using System.Collections.Generic;
using System.Globalization;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    public static class RecordChecks
    {
        private static string Utc(DateTime date)
        {
            return date.ToString("yyyy-MM-dd HH:mm:ss.FFF", CultureInfo.InvariantCulture) + " " + date.Kind;
        }

        public static void Records(CheckTable table)
        {
            table.Int("empty score list", GameCenterScore.parseList("[]").Count, 0);

            List<GameCenterScore> scores = GameCenterScore.parseList(
                "[{\"category\":\"lb1\",\"formattedValue\":\"42 pts\",\"playerId\":\"G:1\",\"value\":5000000000," +
                "\"context\":\"18446744073709551615\",\"date\":86400.5,\"rank\":3,\"maxRange\":25}," +
                "{\"alias\":\"Ann\",\"isFriend\":true,\"context\":\"7\",\"date\":0}]");
            table.Int("two scores", scores.Count, 2);
            GameCenterScore score = scores[0];
            table.Equal("placeholder alias", score.alias, GameCenterScore.kUnknownAlias);
            table.Int("placeholder is 9 characters", score.alias.Length, 9);
            table.Bool("isFriend missing is false", score.isFriend, false);
            table.Equal("context is the largest unsigned", score.context, UInt64.MaxValue);
            table.Equal("64-bit value", score.value, 5000000000L);
            table.Equal("date 86400.5", Utc(score.date), "1970-01-02 00:00:00.5 Utc");
            table.Equal("date 0", Utc(scores[1].date), "1970-01-01 00:00:00 Utc");
            table.Int("rank", score.rank, 3);
            table.Int("maxRange", score.maxRange, 25);
            table.Equal("alias given", scores[1].alias, "Ann");
            table.Bool("isFriend given", scores[1].isFriend, true);
            table.Equal("missing string is null", scores[1].category, null);
            table.Equal("missing date is the zero date", Utc(new GameCenterScore(new Dictionary<string, object>()).date),
                        Utc(new DateTime()));
            table.Equal("score text form", score.ToString(),
                        "<Score> category: lb1, formattedValue: 42 pts, date: " + score.date + ", rank: 3, alias: Anonymous, " +
                        "maxRange: 25, value: 5000000000, context: 18446744073709551615");

            List<GameCenterLeaderboard> boards = GameCenterLeaderboard.parseList("{\"T1\":\"a\",\"T2\":\"b\",\"T0\":3}");
            table.Equal("leaderboards in text order",
                        string.Join(";", boards.ConvertAll(b => b.title + "=" + (b.category ?? "null")).ToArray()),
                        "T1=a;T2=b;T0=null");
            table.Equal("leaderboard text form", boards[0].ToString(), "<Leaderboard> category: a, title: T1");

            List<GameCenterPlayer> players = GameCenterPlayer.parseList(
                "[{\"playerId\":\"G:123\",\"alias\":\"Me\",\"displayName\":7,\"isFriend\":false}]");
            GameCenterPlayer player = players[0];
            table.Equal("non-string leaves null", player.displayName, null);
            table.Equal("player text form", player.ToString(),
                        "<Player> playerId: G:123, alias: Me, displayName: , isFriend: False");
            table.Equal("photo path", player.photoFilePath, Application.persistentDataPath + "/G123.png");

            List<GameCenterAchievement> achievements = GameCenterAchievement.parseList(
                "[{\"identifier\":\"a1\",\"hidden\":true,\"completed\":false,\"lastReportedDate\":60,\"percentComplete\":12.5}]");
            table.Equal("achievement text form", achievements[0].ToString(),
                        "<Achievement> identifier: a1, hidden: True, completed: False, percentComplete: 12.5, lastReportedDate: " +
                        achievements[0].lastReportedDate);
            table.Equal("achievement date", Utc(achievements[0].lastReportedDate), "1970-01-01 00:01:00 Utc");

            List<GameCenterAchievementMetadata> metadata = GameCenterAchievementMetadata.parseList(
                "[{\"identifier\":\"a1\",\"title\":\"T\",\"achievedDescription\":\"done\",\"unachievedDescription\":\"not yet\"," +
                "\"hidden\":false,\"maximumPoints\":10}]");
            table.Equal("metadata text form", metadata[0].ToString(),
                        "<AchievementMetadata> identifier: a1, hidden: False, maximumPoints: 10, title: T, " +
                        "achievedDescription: done, unachievedDescription: not yet");

            List<GameCenterChallenge> challenges = GameCenterChallenge.parseList(
                "[{\"issuingPlayerID\":\"G:1\",\"receivingPlayerID\":\"G:2\",\"message\":\"beat it\",\"state\":1," +
                "\"score\":{\"value\":9,\"context\":\"0\"},\"issueDate\":1,\"hash\":4294967295}," +
                "{\"achievement\":{\"identifier\":\"a1\"},\"state\":3}]");
            table.Int("two challenges", challenges.Count, 2);
            table.Equal("state", challenges[0].state, ChallengeStatus.Pending);
            table.Equal("nested score", challenges[0].score.value, 9L);
            table.Equal("no nested achievement", challenges[0].achievement, null);
            table.Equal("hash is unsigned 32-bit", challenges[0].hash, UInt32.MaxValue);
            table.Equal("nested achievement", challenges[1].achievement.identifier, "a1");
            table.Equal("declined", challenges[1].state, ChallengeStatus.Declined);
            table.Bool("challenge text form has its nested record",
                       challenges[1].ToString().Contains("<Achievement> identifier: a1"), true);
        }

        private static string Failure(Action action)
        {
            try
            {
                action();
                return "parsed";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        // The parsers assume the bridge's payloads: anything else raises, and no list is made.
        public static void BadPayloads(CheckTable table)
        {
            string[][] cases =
            {
                new[] {"not JSON", "scores", "{bad", "NullReferenceException"},
                new[] {"a map, not a list", "scores", "{\"a\":1}", "NullReferenceException"},
                new[] {"element not an object", "scores", "[1]", "InvalidCastException"},
                new[] {"bool key not a boolean", "players", "[{\"isFriend\":\"yes\"}]", "InvalidCastException"},
                new[] {"bool key null", "players", "[{\"isFriend\":null}]", "NullReferenceException"},
                new[] {"number that does not parse", "scores", "[{\"rank\":\"x\"}]", "FormatException"},
                new[] {"date that does not parse", "achievements", "[{\"lastReportedDate\":\"soon\"}]", "FormatException"},
                new[] {"nested score not an object", "challenges", "[{\"score\":5}]", "InvalidCastException"},
                new[] {"leaderboards not a map", "leaderboards", "[]", "NullReferenceException"},
            };
            foreach (string[] c in cases)
            {
                string kind = c[1], json = c[2];
                string result = null;
                LogRecorder.During(() => result = Failure(() =>
                {
                    switch (kind)
                    {
                        case "scores": GameCenterScore.parseList(json); break;
                        case "players": GameCenterPlayer.parseList(json); break;
                        case "achievements": GameCenterAchievement.parseList(json); break;
                        case "challenges": GameCenterChallenge.parseList(json); break;
                        case "leaderboards": GameCenterLeaderboard.parseList(json); break;
                    }
                }));
                table.Equal(c[0], result, c[3]);
            }
        }

        // Photo file names keep plain name characters only, so an id cannot reach outside the folder.
        public static void PhotoNames(CheckTable table)
        {
            string[][] cases =
            {
                new[] {"G:123", "G123.png"},
                new[] {"G:1_a-B", "G1_a-B.png"},
                new[] {"../../etc/passwd", "______etc_passwd.png"},
                new[] {"..", "__.png"},
                new[] {"a/b\\c", "a_b_c.png"},
                new[] {"/abs", "_abs.png"},
                new[] {"sp ace\u00e9", "sp_ace__.png"},
                new[] {"", ".png"},
            };
            foreach (string[] c in cases)
                table.Equal("name of " + c[0], GameCenterPlayer.photoFileName(c[0]), c[1]);
            GameCenterPlayer sneaky = new GameCenterPlayer(new Dictionary<string, object> { { "playerId", "../x" } });
            table.Equal("path stays in the folder", sneaky.photoFilePath, Application.persistentDataPath + "/___x.png");
            table.Bool("no photo file", sneaky.photoFileExists, false);
            table.Equal("no texture without the file", sneaky.photoTexture, null);
            // A photo file whose read fails (EIO: a link to the process's memory, read at address 0).
            string unreadable = sneaky.photoFilePath;
            if (symlink("/proc/self/mem", unreadable) == 0)
            {
                bool shown = true;
                try
                {
                    shown = sneaky.photoTexture != null;
                }
                catch (Exception)
                {
                }
                System.IO.File.Delete(unreadable);
                table.Bool("no texture of a photo that cannot be read, and no exception", shown, false);
            }
        }

        [System.Runtime.InteropServices.DllImport("libc", EntryPoint = "symlink")]
        private static extern int symlink(string target, string path);
    }
}
