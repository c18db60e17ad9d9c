using System;
using System.Collections.Generic;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    public static class EventChecks
    {
        private static GameCenterManager Manager()
        {
            GameCenterManager.onPlayerDidLogOut += Nothing;
            GameCenterManager.onPlayerDidLogOut -= Nothing;
            return (GameCenterManager)GameObject.Find("GameCenterManager").GetComponent(typeof(GameCenterManager));
        }

        private static void Nothing()
        {
        }

        public static void Events(CheckTable table)
        {
            GameCenterManager manager = Manager();
            List<string> seen = new List<string>();

            Action<List<GameCenterScore>> scores = list => seen.Add("scores " + list.Count);
            GameCenterManager.onRetrieveScoresDidLoad += scores;
            manager.retrieveScoresDidLoad("[]");
            GameCenterManager.onRetrieveScoresDidLoad -= scores;
            manager.retrieveScoresDidLoad("[]");
            table.Equal("empty score list, then unsubscribed", string.Join("|", seen.ToArray()), "scores 0");

            seen.Clear();
            Action<List<GameCenterLeaderboard>> boards = list =>
                seen.Add(string.Join(",", list.ConvertAll(b => b.title + "=" + b.category).ToArray()));
            GameCenterManager.onCategoriesDidLoad += boards;
            manager.categoriesDidLoad("{\"T1\":\"a\",\"T2\":\"b\"}");
            GameCenterManager.onCategoriesDidLoad -= boards;
            table.Equal("two leaderboards", string.Join("|", seen.ToArray()), "T1=a,T2=b");

            seen.Clear();
            Action<IList<object>> ids = list =>
            {
                List<string> texts = new List<string>();
                foreach (object item in list)
                    texts.Add(item.GetType().Name + " " + item);
                seen.Add(list.Count + ": " + string.Join(",", texts.ToArray()));
            };
            GameCenterManager.onSelectChallengeablePlayerIDsDidFinish += ids;
            manager.selectChallengeablePlayerIDsDidFinish("[\"p1\",\"p2\"]");
            GameCenterManager.onSelectChallengeablePlayerIDsDidFinish -= ids;
            table.Equal("two strings", string.Join("|", seen.ToArray()), "2: String p1,String p2");

            seen.Clear();
            Action signedIn = () => seen.Add("signed in");
            GameCenterManager.onPlayerDidAuthenticate += signedIn;
            manager.playerDidAuthenticate("Any Alias");
            GameCenterManager.onPlayerDidAuthenticate -= signedIn;
            table.Equal("sign-in has no argument", string.Join("|", seen.ToArray()), "signed in");

            seen.Clear();
            Action<GameCenterChallenge> selected = c => seen.Add(c.issuingPlayerID + " " + c.state);
            GameCenterManager.onLocalPlayerDidSelectChallenge += selected;
            manager.localPlayerDidSelectChallenge("{\"issuingPlayerID\":\"G:9\",\"state\":2}");
            GameCenterManager.onLocalPlayerDidSelectChallenge -= selected;
            table.Equal("one challenge", string.Join("|", seen.ToArray()), "G:9 Completed");

            // Subscribers run in order; one that raises stops the later ones and the error leaves
            // the callback.
            seen.Clear();
            Action<string> first = t => seen.Add("a " + t);
            Action<string> failing = t => { throw new InvalidOperationException("handler b"); };
            Action<string> third = t => seen.Add("c " + t);
            GameCenterManager.onReportScoreDidFinish += first;
            GameCenterManager.onReportScoreDidFinish += failing;
            GameCenterManager.onReportScoreDidFinish += third;
            string raised = "nothing";
            try
            {
                manager.reportScoreDidFinish("lb1");
            }
            catch (InvalidOperationException e)
            {
                raised = e.Message;
            }
            GameCenterManager.onReportScoreDidFinish -= first;
            GameCenterManager.onReportScoreDidFinish -= failing;
            GameCenterManager.onReportScoreDidFinish -= third;
            table.Equal("a throwing handler stops the rest", string.Join("|", seen.ToArray()), "a lb1");
            table.Equal("its error leaves the callback", raised, "handler b");

            // A payload that does not parse raises out of the callback; the event is not raised.
            seen.Clear();
            Action<List<GameCenterPlayer>> players = list => seen.Add("players");
            GameCenterManager.onLoadPlayerDataDidLoad += players;
            raised = "nothing";
            try
            {
                manager.loadPlayerDataDidLoad("[1]");
            }
            catch (Exception e)
            {
                raised = e.GetType().Name;
            }
            GameCenterManager.onLoadPlayerDataDidLoad -= players;
            table.Equal("bad payload raises", raised, "InvalidCastException");
            table.Int("bad payload raises no event", seen.Count, 0);

            // No subscriber: nothing happens, even for text that would not parse.
            manager.loadPlayerDataDidLoad("not json");
            manager.loadPlayerDataDidFail("error");
            table.Bool("no subscriber, nothing raised", true, true);

            // The bridge's other posts have no receiver here.
            table.Equal("no gameCenterDisabled", typeof(GameCenterManager).GetMethod("gameCenterDisabled"), null);
            table.Equal("no retrieveMatchesBestScoresDidFail",
                        typeof(GameCenterManager).GetMethod("retrieveMatchesBestScoresDidFail"), null);
        }

        // Every callback method takes one text and has its static event "on" + its name.
        public static void EventTable(CheckTable table)
        {
            List<string> callbacks = new List<string>();
            foreach (MethodInfo method in typeof(GameCenterManager).GetMethods(BindingFlags.Public | BindingFlags.Instance |
                                                                               BindingFlags.DeclaredOnly))
            {
                ParameterInfo[] parameters = method.GetParameters();
                if (method.ReturnType == typeof(void) && parameters.Length == 1 && parameters[0].ParameterType == typeof(string))
                    callbacks.Add(method.Name);
            }
            table.Int("32 callbacks", callbacks.Count, 32);
            int matched = 0;
            foreach (string name in callbacks)
            {
                string eventName = "on" + char.ToUpperInvariant(name[0]) + name.Substring(1);
                EventInfo info = typeof(GameCenterManager).GetEvent(eventName, BindingFlags.Public | BindingFlags.Static);
                if (info != null)
                    matched++;
                else
                    table.Equal("event of " + name, "missing", eventName);
            }
            table.Int("32 static events, one per callback", matched, 32);
            table.Int("no other events", typeof(GameCenterManager).GetEvents(BindingFlags.Public | BindingFlags.Static).Length, 32);
            table.Int("no instance fields",
                      typeof(GameCenterManager).GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
                                                          BindingFlags.DeclaredOnly).Length, 0);

            // Each argument kind reaches its subscribers (one callback per kind).
            GameCenterManager manager = Manager();
            string[][] cases =
            {
                new[] {"loadProfilePhotoDidFail", "G:1, Me, failed", "String G:1, Me, failed"},
                new[] {"playerDidLogOut", "", "none"},
                new[] {"achievementsDidLoad", "[{\"identifier\":\"a\"},{\"identifier\":\"b\"}]", "GameCenterAchievement 2"},
                new[] {"achievementMetadataDidLoad", "[{\"identifier\":\"a\"}]", "GameCenterAchievementMetadata 1"},
                new[] {"challengesLoaded", "[]", "GameCenterChallenge 0"},
                new[] {"loadPlayerDataDidLoad", "[{\"playerId\":\"G:1\"}]", "GameCenterPlayer 1"},
                new[] {"challengeIssuedSuccessfully", "[\"G:2\"]", "Object 1"},
                new[] {"remotePlayerDidCompleteChallenge", "{\"message\":\"m\"}", "GameCenterChallenge m"},
            };
            foreach (string[] c in cases)
            {
                string heard = "not raised";
                EventInfo info = typeof(GameCenterManager).GetEvent("on" + char.ToUpperInvariant(c[0][0]) + c[0].Substring(1));
                Delegate handler = Handler(info.EventHandlerType, value => heard = value);
                info.AddEventHandler(null, handler);
                typeof(GameCenterManager).GetMethod(c[0]).Invoke(manager, new object[] { c[1] });
                info.RemoveEventHandler(null, handler);
                table.Equal("raises on" + c[0], heard, c[2]);
            }
        }

        private static Delegate Handler(Type type, Action<string> heard)
        {
            if (type == typeof(Action))
                return (Action)(() => heard("none"));
            if (type == typeof(Action<string>))
                return (Action<string>)(t => heard("String " + t));
            if (type == typeof(Action<GameCenterChallenge>))
                return (Action<GameCenterChallenge>)(c => heard("GameCenterChallenge " + c.message));
            if (type == typeof(Action<IList<object>>))
                return (Action<IList<object>>)(l => heard("Object " + l.Count));
            Type element = type.GetGenericArguments()[0].GetGenericArguments()[0];
            MethodInfo make = typeof(EventChecks).GetMethod("ListHandler", BindingFlags.NonPublic | BindingFlags.Static)
                                  .MakeGenericMethod(element);
            return (Delegate)make.Invoke(null, new object[] { heard });
        }

        private static Action<List<T>> ListHandler<T>(Action<string> heard)
        {
            return list => heard(typeof(T).Name + " " + list.Count);
        }
    }
}
