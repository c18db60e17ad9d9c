using System;
using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    public static class TwitterChecks
    {
        private static TwitterManager Manager()
        {
            TwitterManager.noop();
            return (TwitterManager)GameObject.Find("TwitterManager").GetComponent(typeof(TwitterManager));
        }

        // With the natives recording: the binding's calls, in the order the test's table lists them.
        public static void Binding(CheckTable table)
        {
            TwitterBinding.init("dummy-key", "dummy-secret");
            TwitterBinding.performRequest("GET", "1.1/account/settings.json", null);
            TwitterBinding.performRequest("POST", "p", new Dictionary<string, string> { { "a", "b" } });
            TwitterBinding.postStatusUpdate("hello");
            TwitterBinding.postStatusUpdate("pic", "/tmp/none.png");
            TwitterBinding.postStatusUpdate("raw", new byte[] { 1, 2, 3, 4, 5 });
            TwitterBinding.getHomeTimeline();
            TwitterBinding.showTweetComposer("m");
            TwitterBinding.showTweetComposer("m", "/i.png", "http://l");
            TwitterBinding.showLoginDialog();
            TwitterBinding.logout();
            table.Bool("logged in", TwitterBinding.isLoggedIn(), false);
            table.Equal("name from the native", TwitterBinding.loggedInUsername(), "stored_user");
        }

        public static void Events(CheckTable table)
        {
            TwitterManager manager = Manager();
            List<string> seen = new List<string>();
            Action<bool> sheet = posted => seen.Add(posted ? "posted" : "not posted");
            TwitterManager.onTweetSheetCompleted += sheet;
            foreach (string payload in new[] { "1", "0", "true", "" })
                manager.tweetSheetCompleted(payload);
            TwitterManager.onTweetSheetCompleted -= sheet;
            table.Equal("sheet payloads", string.Join("|", seen.ToArray()), "posted|not posted|not posted|not posted");

            string[] log = LogRecorder.During(() => manager.requestSucceeded("{bad"));
            table.Equal("no subscriber: nothing decoded", log.Length, 0);
            seen.Clear();
            Action<object> succeeded = value => seen.Add(value == null ? "null" : value.GetType().Name);
            Action<string> failed = text => seen.Add("failed " + text);
            Action<string> loginFailed = text => seen.Add("login failed " + text);
            TwitterManager.onRequestSucceeded += succeeded;
            TwitterManager.onRequestFailed += failed;
            TwitterManager.onLoginFailed += loginFailed;
            manager.requestSucceeded("[1]");
            LogRecorder.During(() => manager.requestSucceeded("{bad"));
            manager.requestFailed("User is not logged in");
            manager.loginFailed("cancelled");
            TwitterManager.onRequestSucceeded -= succeeded;
            TwitterManager.onRequestFailed -= failed;
            TwitterManager.onLoginFailed -= loginFailed;
            table.Equal("request events", string.Join("|", seen.ToArray()),
                        "JsonList|null|failed User is not logged in|login failed cancelled");

            // A throwing handler stops the ones after it: the events are invoked directly.
            seen.Clear();
            Action<string> throwing = name => { throw new InvalidOperationException("handler"); };
            Action<string> after = name => seen.Add("after");
            TwitterManager.onLoginFailed += throwing;
            TwitterManager.onLoginFailed += after;
            string raised = "nothing";
            try
            {
                manager.loginFailed("x");
            }
            catch (InvalidOperationException e)
            {
                raised = e.Message;
            }
            TwitterManager.onLoginFailed -= throwing;
            TwitterManager.onLoginFailed -= after;
            table.Equal("direct invoke", raised + " " + seen.Count, "handler 0");

            // The facade keeps the name of the last login event, also after logout; before one it
            // does not ask the native side, which reports a stored login.
            table.Bool("native login", TwitterBinding.isLoggedIn(), true);
            table.Equal("facade before", TwitterFacade.loggedInUsername(), null);
            manager.loginSucceeded("ann");
            TwitterFacade.logout();
            table.Equal("facade keeps the name after logout", TwitterFacade.loggedInUsername(), "ann");
            manager.loginSucceeded("bob");
            table.Equal("facade follows the next login", TwitterFacade.lastLoggedInUsername, "bob");
        }

        public static void Elsewhere(CheckTable table)
        {
            TwitterBinding.init("k", "s");
            TwitterBinding.postStatusUpdate("s");
            TwitterBinding.performRequest("GET", "p", null);
            TwitterFacade.showLoginDialog();
            table.Bool("logged in", TwitterBinding.isLoggedIn(), false);
            table.Equal("name", TwitterBinding.loggedInUsername(), "");
            table.Bool("sheet", TwitterBinding.isTweetSheetSupported() || TwitterBinding.canUserTweet(), false);
        }
    }
}
