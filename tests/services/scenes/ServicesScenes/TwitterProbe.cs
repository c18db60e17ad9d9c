using System;
using System.Collections.Generic;
using VeltoEngine;

namespace ServicesScenes
{
    // Drives the Twitter facade against the host's emulation: a request before the login fails,
    // the login's name is kept by the facade (also after logout), a status post and the composer
    // answer; prints one "tw: " line per event.
    public class TwitterProbe : MonoBehaviour
    {
        private static void Say(string text)
        {
            Console.WriteLine("tw: " + text);
        }

        private void Start()
        {
            TwitterFacade.init("dummy-key", "dummy-secret");
            TwitterManager.onLoginSucceeded += LoggedIn;
            TwitterManager.onRequestFailed += text => Say("request failed: " + text);
            TwitterManager.onRequestSucceeded += Succeeded;
            TwitterManager.onTweetSheetCompleted += posted => Say("sheet posted " + posted);
            Say("before login '" + (TwitterFacade.loggedInUsername() ?? "null") + "'");
            TwitterFacade.performRequest("GET", "1.1/statuses/home_timeline.json", null);
        }

        private void LoggedIn(string name)
        {
            Say("logged in " + name + ", facade " + TwitterFacade.loggedInUsername());
            TwitterFacade.postStatusUpdate("hello");
            TwitterFacade.postStatusUpdate("with a picture", "/nonexistent/shot.png");
        }

        private void Succeeded(object result)
        {
            IDictionary<string, object> map = result as IDictionary<string, object>;
            object sent;
            IDictionary<string, object> parameters =
                map != null && map.TryGetValue("parameters", out sent) ? sent as IDictionary<string, object> : null;
            Say("posted " + (parameters != null ? parameters["status"] : "?") + " to " + (map != null ? map["path"] : "?"));
            TwitterFacade.logout();
            Say("after logout facade " + TwitterFacade.loggedInUsername() + ", logged in " + TwitterFacade.isLoggedIn());
            TwitterBinding.showTweetComposer("sheet");
        }

        private int m_Frame;

        private void Update()
        {
            // The login once the first request has failed.
            if (++m_Frame == 5)
                TwitterFacade.showLoginDialog();
        }
    }
}
