using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    // The host records what the natives receive while these run; the test compares the record.
    public static class BindingChecks
    {
        // Every operation once, in the order the test's table lists the native calls.
        public static void CallEveryOperation()
        {
            GameCenterBinding.AuthenticateLocalPlayer();
            GameCenterBinding.IsPlayerAuthenticated();
            GameCenterBinding.PlayerAlias();
            GameCenterBinding.PlayerIdentifier();
            GameCenterBinding.IsUnderage();
            GameCenterBinding.RetrieveFriends(true, false);
            GameCenterBinding.LoadPlayerData(new[] { "a", "b" }, false, true);
            GameCenterBinding.LoadPlayerData(new string[0], true, true);
            GameCenterBinding.LoadProfilePhotoForLocalPlayer();
            GameCenterBinding.ShowGameCenterViewController(1);
            GameCenterBinding.ShowGameCenterViewController(0, 1, "lb");
            GameCenterBinding.LoadLeaderboardLeaderboardTitles();
            GameCenterBinding.ReportScore(5, "lb");
            GameCenterBinding.ReportScore(-5000000000L, UInt64.MaxValue, "lb");
            GameCenterBinding.ShowLeaderboardWithTimeScope(0);
            GameCenterBinding.ShowLeaderboardWithTimeScopeAndLeaderboardId(1, "lb");
            GameCenterBinding.RetrieveScores(false, 2, 1, 25);
            GameCenterBinding.RetrieveScoresForLeaderboard(true, 1, 3, 4, "lb");
            GameCenterBinding.RetrieveScoresForPlayerId("G:1");
            GameCenterBinding.RetrieveScoresForPlayerIdAndLeaderboard("G:1", "lb");
            GameCenterBinding.RetrieveScoresForPlayerIds(new[] { "G:1", "G:2" }, null);
            GameCenterBinding.ReportAchievement("ach", 12.5f);
            GameCenterBinding.GetAchievements();
            GameCenterBinding.ResetAchievements();
            GameCenterBinding.ShowAchievements();
            GameCenterBinding.RetrieveAchievementMetadata();
            GameCenterBinding.ShowCompletionBannerForAchievements();
            GameCenterBinding.ConfigureChallengeBanners(true, false, true);
            GameCenterBinding.LoadReceivedChallenges();
            GameCenterBinding.IssueScoreChallenge(7, -1, "lb", new[] { "p1" }, "beat me");
            GameCenterBinding.SelectChallengeablePlayerIDsForAchievement("ach", new[] { "p1", "p2" });
            GameCenterBinding.IssueAchievementChallenge("ach", new[] { "p1" }, null);
        }

        private static string Raised(Action action)
        {
            try
            {
                action();
                return "nothing";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        public static void OnDevice(CheckTable table)
        {
            table.Equal("platform", Application.platform, RuntimePlatform.IPhonePlayer);
            CallEveryOperation();
            // The recording host answers false and "".
            table.Bool("authenticated from the native", GameCenterBinding.IsPlayerAuthenticated(), false);
            table.Equal("alias from the native", GameCenterBinding.PlayerAlias(), "");
            // A null list fails before any native is called.
            table.Equal("null ids", Raised(() => GameCenterBinding.LoadPlayerData(null, false, false)), "ArgumentNullException");
            table.Equal("null challenge ids",
                        Raised(() => GameCenterBinding.SelectChallengeablePlayerIDsForAchievement("a", null)),
                        "ArgumentNullException");
        }

        public static void Elsewhere(CheckTable table)
        {
            table.Bool("not the iPhone player", Application.platform != RuntimePlatform.IPhonePlayer, true);
            table.Bool("available everywhere", GameCenterBinding.IsAvailable(), true);
            table.Bool("not authenticated", GameCenterBinding.IsPlayerAuthenticated(), false);
            table.Bool("not underage", GameCenterBinding.IsUnderage(), false);
            table.Equal("alias is empty, not null", GameCenterBinding.PlayerAlias() == null ? "null" : "'" + GameCenterBinding.PlayerAlias() + "'", "''");
            table.Equal("identifier is empty, not null",
                        GameCenterBinding.PlayerIdentifier() == null ? "null" : "'" + GameCenterBinding.PlayerIdentifier() + "'", "''");
            table.Equal("every operation quietly", Raised(CallEveryOperation), "nothing");
            // Nothing is joined elsewhere, so a null list passes.
            table.Equal("null ids elsewhere", Raised(() => GameCenterBinding.LoadPlayerData(null, false, false)), "nothing");
        }

        private static string TypeName(Type type)
        {
            if (type == typeof(void)) return "void";
            if (type == typeof(bool)) return "bool";
            if (type == typeof(int)) return "int";
            if (type == typeof(long)) return "long";
            if (type == typeof(ulong)) return "ulong";
            if (type == typeof(float)) return "float";
            if (type == typeof(string)) return "string";
            return type.Name;
        }

        // Each native as the bridge exports it: bool is 4 bytes, strings UTF-8, 64-bit score and context.
        public static void Signatures(CheckTable table)
        {
            string[] expected =
            {
                "void _gameCenterAuthenticateLocalPlayer()",
                "bool _gameCenterIsPlayerAuthenticated()",
                "string _gameCenterPlayerAlias()",
                "string _gameCenterPlayerIdentifier()",
                "bool _gameCenterIsUnderage()",
                "void _gameCenterRetrieveFriends(bool, bool)",
                "void _gameCenterLoadPlayerData(string, bool, bool)",
                "void _gameCenterLoadProfilePhotoForLocalPlayer()",
                "void _gameCenterShowGameCenterViewController(int, int, string)",
                "void _gameCenterLoadLeaderboardLeaderboardTitles()",
                "void _gameCenterReportScore(long, ulong, string)",
                "void _gameCenterShowLeaderboardWithTimeScope(int)",
                "void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(int, string)",
                "void _gameCenterRetrieveScores(bool, int, int, int)",
                "void _gameCenterRetrieveScoresForLeaderboard(bool, int, int, int, string)",
                "void _gameCenterRetrieveScoresForPlayerId(string)",
                "void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(string, string)",
                "void _gameCenterRetrieveScoresForPlayerIds(string, string)",
                "void _gameCenterReportAchievement(string, float)",
                "void _gameCenterGetAchievements()",
                "void _gameCenterResetAchievements()",
                "void _gameCenterShowAchievements()",
                "void _gameCenterRetrieveAchievementMetadata()",
                "void _gameCenterShowCompletionBannerForAchievements()",
                "void _gameCenterConfigureChallengeBanners(bool, bool, bool)",
                "void _gameCenterLoadReceivedChallenges()",
                "void _gameCenterIssueScoreChallenge(long, long, string, string, string)",
                "void _gameCenterSelectChallengeablePlayerIDsForAchievement(string, string)",
                "void _gameCenterIssueAchievementChallenge(string, string, string)",
            };
            Dictionary<string, string> found = new Dictionary<string, string>();
            foreach (MethodInfo method in typeof(GameCenterBinding).GetMethods(BindingFlags.NonPublic | BindingFlags.Static))
            {
                object[] imports = method.GetCustomAttributes(typeof(DllImportAttribute), false);
                if (imports.Length == 0)
                    continue;
                List<string> parameters = new List<string>();
                foreach (ParameterInfo parameter in method.GetParameters())
                    parameters.Add(TypeName(parameter.ParameterType));
                found[method.Name] = TypeName(method.ReturnType) + " " + method.Name + "(" + string.Join(", ", parameters.ToArray()) +
                                     ")" + (((DllImportAttribute)imports[0]).Value == "__Internal" ? "" : " not internal");
            }
            table.Int("29 natives", found.Count, expected.Length);
            foreach (string signature in expected)
            {
                string name = signature.Substring(signature.IndexOf(' ') + 1, signature.IndexOf('(') - signature.IndexOf(' ') - 1);
                string actual;
                table.Equal(name, found.TryGetValue(name, out actual) ? actual : "missing", signature);
            }
            table.Int("32 operations", typeof(GameCenterBinding).GetMethods(BindingFlags.Public | BindingFlags.Static |
                                                                            BindingFlags.DeclaredOnly).Length, 32);
        }
    }
}
