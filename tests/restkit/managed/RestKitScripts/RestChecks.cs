using System;
using System.Collections;
using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace RestKitScripts
{
    // The REST client against the test's loopback server (VELTO_REST_SERVER): Start sends every
    // case and takes each coroutine's first step, the test pumps the connections until Pending
    // passes, and Finish takes the second steps and compares what the handlers got.
    public static class RestChecks
    {
        private sealed class Case
        {
            public string name;
            public RequestCoroutine routine;
            public string error;
            public object result;
            public bool called;
        }

        private static readonly List<Case> s_Cases = new List<Case>();
        private static readonly List<string> s_Log = new List<string>();

        private static void Send(RestClient client, string name, string path, RequestVerb verb,
                                 Dictionary<string, object> parameters, bool withHandler = true)
        {
            Case c = new Case { name = name };
            Action<string, object> handler = (error, result) =>
            {
                c.called = true;
                c.error = error;
                c.result = result;
            };
            c.routine = (RequestCoroutine)client.send(path, verb, parameters, withHandler ? handler : null);
            c.routine.MoveNext();
            s_Cases.Add(c);
        }

        public static void Start(CheckTable table)
        {
            string server = Environment.GetEnvironmentVariable("VELTO_REST_SERVER");
            s_Cases.Clear();
            s_Log.Clear();
            RestClient client = new RestClient { baseUrl = server + "api/" };
            RestClient forced = new RestClient { baseUrl = server + "api/", forceJsonResponse = true };
            RestClient debug = new RestClient { baseUrl = server + "api/", debugRequests = true };

            Send(client, "json", "/me", RequestVerb.Get, new Dictionary<string, object> { { "a", "b" } });
            Send(client, "spaced json", "spaced", RequestVerb.Get, null);
            Send(forced, "forced json", "plain", RequestVerb.Get, new Dictionary<string, object>());
            Send(client, "query", "search?q=1", RequestVerb.Get,
                 new Dictionary<string, object> { { "n", 5 }, { "x y", "&=" } });
            Send(client, "absolute", server + "x", RequestVerb.Get, null);
            Send(client, "http prefix", "httpstats/x", RequestVerb.Get, null);
            Send(client, "error", "missing", RequestVerb.Get, null);
            Send(client, "cut answer", "cut", RequestVerb.Get, null);
            Send(client, "redirect", "moved", RequestVerb.Get, null);
            Send(client, "no handler", "quiet", RequestVerb.Get, null, false);
            Send(client, "empty form", "form", RequestVerb.Post, new Dictionary<string, object>());
            Send(client, "fields", "fields", RequestVerb.Post,
                 new Dictionary<string, object> { { "k", "v&w" }, { "n", 3 }, { "skip", null } });
            Send(client, "put", "updated", RequestVerb.Put, new Dictionary<string, object> { { "k", "v" } });
            s_Log.AddRange(LogRecorder.During(() => Send(debug, "debug", "secret?access_token=SECRET1&x=1",
                                                         RequestVerb.Get,
                                                         new Dictionary<string, object> { { "client_secret", "SECRET2" } })));
            foreach (Case c in s_Cases)
                table.Equal("started " + c.name, c.routine.state, 1);
            table.Bool("the yielded value is the request", s_Cases[0].routine.Current is WWW, true);
        }

        // Passes once every request has finished.
        public static void Pending(CheckTable table)
        {
            int pending = 0;
            foreach (Case c in s_Cases)
                pending += c.routine.request.isDone ? 0 : 1;
            table.Equal("pending", pending, 0);
        }

        private static Case Named(string name)
        {
            foreach (Case c in s_Cases)
                if (c.name == name)
                    return c;
            throw new ArgumentException(name);
        }

        private static string Result(string name)
        {
            Case c = Named(name);
            if (!c.called)
                return "not called";
            return (c.error == null ? "no error" : "error") + " | " + Show.Of(c.result);
        }

        public static void Finish(CheckTable table)
        {
            s_Log.AddRange(LogRecorder.During(() =>
            {
                foreach (Case c in s_Cases)
                    table.Bool("second step ends " + c.name, c.routine.MoveNext(), false);
            }));
            foreach (Case c in s_Cases)
                table.Equal("finished " + c.name, c.routine.state, -1);
            table.Equal("json decoded", Result("json"), "no error | {}");
            table.Equal("json after white space is text", Result("spaced json"), "no error | \" {}\"");
            table.Equal("forced json", Result("forced json"), "no error | [Int64 1]");
            table.Equal("query text", Result("query"), "no error | \"query\"");
            table.Equal("error only", Named("error").error != null && Named("error").result == null, true);
            table.Equal("a cut answer is an error", Result("cut answer"),
                        "error | null");
            table.Bool("the cut is named", Named("cut answer").error != null && Named("cut answer").error.Contains("cut short"), true);
            table.Equal("redirect followed", Result("redirect"), "no error | \"arrived\"");
            table.Bool("null handler", Named("no handler").called, false);

            string log = string.Join("\n", s_Log.ToArray());
            table.Bool("debug log has the request", log.Contains("REST request: ") && log.Contains("x=1"), true);
            table.Bool("debug log has the response", log.Contains("REST response: "), true);
            foreach (string secret in new[] { "SECRET1", "SECRET2", "SECRET3", "CRUMB1" })
                table.Equal("debug log hides " + secret, string.Join("|", s_Log.FindAll(line => line.Contains(secret)).ToArray()), "");
            table.Bool("debug log marks what it hid", log.Contains(RequestLogRedaction.Mark), true);
            try
            {
                s_Cases[0].routine.Reset();
                table.Equal("reset", "allowed", "NotSupportedException");
            }
            catch (NotSupportedException)
            {
                table.Equal("reset", "NotSupportedException", "NotSupportedException");
            }
        }

        public static void Redaction(CheckTable table)
        {
            string[][] cases =
            {
                new[] { "http://h/p?access_token=T&a=1", "http://h/p?access_token=[redacted]&a=1" },
                new[] { "client_secret=S&oauth_signature=X&code=c", "client_secret=[redacted]&oauth_signature=[redacted]&code=c" },
                new[] { "{\"access_token\": \"T\", \"name\":\"n\"}", "{\"access_token\": \"[redacted]\", \"name\":\"n\"}" },
                new[] { "plain text", "plain text" },
            };
            foreach (string[] c in cases)
                table.Equal("redacted " + c[0], RequestLogRedaction.redactText(c[0]), c[1]);
            table.Equal("cookie header", RequestLogRedaction.redactHeader("SET-COOKIE", "sid=1"), RequestLogRedaction.Mark);
            table.Equal("other header", RequestLogRedaction.redactHeader("CONTENT-TYPE", "text/plain"), "text/plain");
            table.Bool("only http:// and https:// are absolute",
                       RestClient.isAbsoluteUrl("HTTPS://h/") && RestClient.isAbsoluteUrl("http://h") &&
                       !RestClient.isAbsoluteUrl("httpstats/x") && !RestClient.isAbsoluteUrl("http:/x"), true);
            table.Equal("put header", new RestClient().headersForVerb(RequestVerb.Put).Count, 1);
            table.Equal("no header for get", new RestClient().headersForVerb(RequestVerb.Get), null);
        }
    }
}
