using System;
using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    // The graph client against the test's loopback server (VELTO_GRAPH_SERVER, the configured graph
    // base): Start sends, the test pumps until Pending passes, Finish delivers and compares.
    public static class GraphChecks
    {
        private static SteppedGraphClient s_Client;
        private static readonly List<string> s_Results = new List<string>();
        private static readonly List<string> s_Log = new List<string>();

        private static Action<string, object> Into(string name)
        {
            return (error, result) => s_Results.Add(name + ": " + (error != null ? "error" : "ok") + " " +
                                                    (result == null ? "null" : result.GetType().Name));
        }

        public static void Start(CheckTable table)
        {
            string server = Environment.GetEnvironmentVariable("VELTO_GRAPH_SERVER");
            s_Results.Clear();
            s_Log.Clear();
            SteppedGraphClient client = s_Client = new SteppedGraphClient { baseUrl = server, checkSessionBeforeRequests = false };
            client.accessToken = "TOK";

            client.getMe((error, profile) => s_Results.Add("me: " + (profile == null ? "null" : profile.name + " " + profile.location.name)));
            client.postMessage("hi", Into("feed"));
            client.graphRequest("mine", RequestVerb.Get, new Dictionary<string, object> { { "access_token", "MINE" } },
                                Into("mine"));
            client.graphRequest("put", RequestVerb.Put, Into("put"));
            table.Equal("put adds method", client.started[client.started.Count - 1].parameters["method"], "Put");
            // A URL on another host gets no token (the same server under another name).
            s_Log.AddRange(LogRecorder.During(() => client.graphRequest(server.Replace("127.0.0.1", "localhost") + "elsewhere",
                                                                        Into("elsewhere"))));
            FacebookGraphClient.GraphBatchPart me = new FacebookGraphClient.GraphBatchPart("me", "get");
            FacebookGraphClient.GraphBatchPart feed = new FacebookGraphClient.GraphBatchPart("me/feed", "post");
            feed.addParameter("message", "a&b=c d");
            client.batchRequest(new[] { me, feed }, Into("batch"));
            table.Equal("batch parameter", client.started[client.started.Count - 1].parameters["batch"],
                        "[{\"method\":\"GET\",\"relative_url\":\"me\"},{\"method\":\"POST\",\"relative_url\":\"me/feed\"," +
                        "\"body\":\"message=a%26b%3Dc%20d\"}]");
            client.postScore(10, posted => s_Results.Add("score 10: " + posted));
            client.postScore(11, posted => s_Results.Add("score 11: " + posted));
            client.getScores("42", Into("scores"));
            client.extendAccessToken("app", "dummy-secret", expires =>
                s_Results.Add("extended: " + (expires.HasValue &&
                                              Math.Abs((expires.Value - DateTime.Now.AddSeconds(60)).TotalSeconds) < 10)));
            client.getAppAccessToken("app", "dummy-secret", token => s_Results.Add("app token: " + (token ?? "null")));
            client.getAppAccessToken("bad", "dummy-secret", token => s_Results.Add("bad app token: " + (token ?? "null")));
            client.getSessionPermissionsOnServer((error, granted) =>
                s_Results.Add("permissions: " + (granted == null ? "null" : string.Join(",", granted.ToArray()))));
            client.checkSessionValidityOnServer(valid => s_Results.Add("valid: " + valid));

            int sent = client.started.Count;
            string[] log = LogRecorder.During(() =>
            {
                client.getScores("../me", Into("escaped"));
                client.getScores("1?x", Into("escaped"));
                client.postImageToAlbum(new byte[] { 1 }, "c", "a/b", Into("escaped"));
                client.graphRequest("me/../../x", Into("escaped"));
                client.graphRequest("me#x", Into("escaped"));
            });
            table.Equal("ids that change the path are refused", client.started.Count - sent, 0);
            table.Equal("each refusal logged", log.Length, 5);

            FacebookGraphClient nullToken = new SteppedGraphClient { baseUrl = server };
            nullToken.accessToken = null;
            log = LogRecorder.During(() => nullToken.extendAccessToken("app", "s", expires => s_Results.Add("never")));
            table.Equal("extending without a token", log.Length == 1 && log[0].StartsWith("Error:"), true);
            table.Equal("nothing sent without a token", ((SteppedGraphClient)nullToken).started.Count, 0);
            RequestCoroutine added = (RequestCoroutine)nullToken.send("me", RequestVerb.Get, null, null);
            table.Bool("a null token is still added", added.parameters.ContainsKey("access_token") &&
                                                      added.parameters["access_token"] == null, true);

            FacebookGraphClient remote = new SteppedGraphClient { baseUrl = "http://example.invalid/" };
            remote.accessToken = "TOK";
            log = LogRecorder.During(() => remote.getAppAccessToken("app", "s", token => s_Results.Add("remote: " + token)));
            table.Equal("no secret over plain http", string.Join("|", s_Results.ToArray()), "remote: ");
            s_Results.Clear();
            table.Bool("refusal logged", log.Length == 1 && log[0].Contains("https"), true);
        }

        public static void Pending(CheckTable table)
        {
            int pending = 0;
            foreach (RequestCoroutine routine in s_Client.started)
                pending += routine.request.isDone ? 0 : 1;
            table.Equal("pending", pending, 0);
        }

        public static void Finish(CheckTable table)
        {
            foreach (RequestCoroutine routine in s_Client.started)
                routine.MoveNext();
            s_Results.Sort(StringComparer.Ordinal);
            table.Equal("results", string.Join("\n", s_Results.ToArray()), string.Join("\n", new[]
            {
                "app token: APP",
                "bad app token: null",
                "batch: ok JsonList",
                "elsewhere: ok JsonMap",
                "extended: True",
                "feed: ok JsonMap",
                "me: Ann Oslo",
                "mine: ok JsonMap",
                "permissions: email,publish_stream",
                "put: ok JsonMap",
                "score 10: True",
                "score 11: False",
                "scores: ok JsonMap",
                "valid: True",
            }));
            table.Equal("token replaced", s_Client.accessToken, "TOK");
            table.Equal("the single client's token replaced", FacebookGraphClient.instance.accessToken, "NEW");
            table.Equal("app token kept", s_Client.appAccessToken, "APP");
            table.Bool("refused token logged", string.Join("|", s_Log.ToArray()).Contains("is not sent to localhost"), true);
        }
    }
}
