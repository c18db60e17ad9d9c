using System;
using System.Collections.Generic;
using VeltoEngine;

namespace ServicesScenes
{
    // Points the graph client at the test's server (VELTO_GRAPH_SERVER), asks for the profile before
    // logging in (the login comes first), then posts and sends a batch once the session is open;
    // prints one "fb: " line per outcome and the profile record's text form.
    public class FacebookProbe : MonoBehaviour
    {
        private static void Say(string text)
        {
            Console.WriteLine("fb: " + text);
        }

        private static string Keys(object value)
        {
            IDictionary<string, object> map = value as IDictionary<string, object>;
            if (map != null)
                return "map " + string.Join(",", new List<string>(map.Keys).ToArray());
            IList<object> list = value as IList<object>;
            return list != null ? "list of " + list.Count : "text " + value;
        }

        private void Start()
        {
            FacebookGraphClient.defaultBaseUrl = Environment.GetEnvironmentVariable("VELTO_GRAPH_SERVER");
            FacebookBinding.init();
            Say("after init token '" + FacebookGraphClient.instance.accessToken + "', logged in " + FacebookBinding.isLoggedIn());
            FacebookManager.onSessionOpened += SessionOpened;
            FacebookGraphClient.instance.getMe((error, me) =>
            {
                if (error != null)
                {
                    Say("me failed " + error);
                    return;
                }
                Say("me " + me.name + " of " + me.location.name);
                Console.WriteLine(me.ToString());
            });
        }

        private void SessionOpened()
        {
            Say("session opened, token " + FacebookGraphClient.instance.accessToken);
            FacebookGraphClient.instance.postMessage("hi", (error, result) => Say("posted " + (error ?? Keys(result))));
            FacebookGraphClient.GraphBatchPart me = new FacebookGraphClient.GraphBatchPart("me", "GET");
            FacebookGraphClient.GraphBatchPart feed = new FacebookGraphClient.GraphBatchPart("me/feed", "POST");
            feed.addParameter("message", "a&b");
            FacebookGraphClient.instance.batchRequest(new[] { me, feed },
                                                      (error, result) => Say("batch " + (error ?? Keys(result))));
        }
    }
}
