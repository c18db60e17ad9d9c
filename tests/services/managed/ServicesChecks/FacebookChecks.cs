using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    // A graph client whose request coroutines the checks step by hand.
    public sealed class SteppedGraphClient : FacebookGraphClient
    {
        public readonly List<RequestCoroutine> started = new List<RequestCoroutine>();

        protected override void startRoutine(IEnumerator routine)
        {
            RequestCoroutine request = (RequestCoroutine)routine;
            started.Add(request);
            request.MoveNext();
        }
    }

    public static class FacebookChecks
    {
        // Set by the test binary: the recorded answer of a native while the natives record.
        [DllImport("__Internal")]
        private static extern void ServicesTestSetRecordedAnswer(string nativeName, string answer);

        private static FacebookManager Manager()
        {
            FacebookManager.onSessionOpened += Nothing;
            FacebookManager.onSessionOpened -= Nothing;
            return (FacebookManager)GameObject.Find("FacebookManager").GetComponent(typeof(FacebookManager));
        }

        private static void Nothing()
        {
        }

        public static void Records(CheckTable table)
        {
            object me = JsonCodec.readValue("{\"id\":\"42\",\"name\":\"Ann Lee\",\"first_name\":\"Ann\",\"timezone\":2," +
                                            "\"verified\":true,\"location\":{\"id\":\"7\",\"name\":\"Oslo\"},\"extra\":1}");
            FacebookMeResult record = JsonCodec.readObjectAs<FacebookMeResult>(me);
            table.Equal("profile fields", record.id + "|" + record.first_name + "|" + record.timezone + "|" + record.verified,
                        "42|Ann|2|True");
            table.Equal("nested record", record.location.name, "Oslo");
            string text = record.ToString();
            table.Bool("text form is indented JSON", text.StartsWith("{") && text.Contains("\"first_name\": \"Ann\"") &&
                                                     text.Contains("\n"), true);
            FacebookFriendsResult friends = JsonCodec.readObjectAs<FacebookFriendsResult>(JsonCodec.readValue(
                "{\"data\":[{\"id\":\"1\",\"name\":\"a\"},{\"id\":\"2\",\"name\":\"b\"}],\"paging\":{\"next\":\"n2\"}}"));
            table.Equal("friends", friends.data.Count + " " + friends.data[1].name + " " + friends.paging.next, "2 b n2");
            table.Equal("a new friends list is empty", new FacebookFriendsResult().data.Count, 0);
            table.Bool("an empty record has a text form", new FacebookMeResult().ToString().Length > 0, true);
        }

        public static void Events(CheckTable table)
        {
            FacebookManager manager = Manager();
            FacebookBinding.isLoggedIn();
            List<string> seen = new List<string>();
            Action opening = () => seen.Add("opening " + FacebookGraphClient.instance.accessToken);
            Action opened = () => seen.Add("opened " + FacebookGraphClient.instance.accessToken);
            FacebookGraphClient.instance.accessToken = "OLD";
            FacebookManager.onSessionOpening += opening;
            FacebookManager.onSessionOpened += opened;
            manager.sessionOpened("T2");
            FacebookManager.onSessionOpening -= opening;
            FacebookManager.onSessionOpened -= opened;
            // The binding's own opening handler has copied the native token ("" while recording) first.
            table.Equal("opening before the token, opened after", string.Join("|", seen.ToArray()), "opening |opened T2");
            FacebookGraphClient.instance.accessToken = "OLD";
            manager.sessionOpened("T3");
            table.Equal("token stored without subscribers", FacebookGraphClient.instance.accessToken, "T3");

            seen.Clear();
            Action<bool> composer = posted => seen.Add(posted ? "posted" : "not posted");
            FacebookManager.onFacebookComposerCompleted += composer;
            foreach (string payload in new[] { "1", "0", "x", "" })
                manager.facebookComposerCompleted(payload);
            FacebookManager.onFacebookComposerCompleted -= composer;
            table.Equal("composer payloads", string.Join("|", seen.ToArray()), "posted|not posted|not posted|not posted");

            string[] log = LogRecorder.During(() => manager.graphRequestCompleted("{not json"));
            table.Equal("no subscriber: nothing decoded", log.Length, 0);
            seen.Clear();
            Action<object> graph = value => seen.Add(value is IDictionary<string, object> ? "map" : "other");
            FacebookManager.onGraphRequestCompleted += graph;
            manager.graphRequestCompleted("{\"id\":\"1\"}");
            FacebookManager.onGraphRequestCompleted -= graph;
            table.Equal("graph result decoded", string.Join("|", seen.ToArray()), "map");

            ServiceError error = null;
            Action<ServiceError> failed = e => error = e;
            FacebookManager.onLoginFailed += failed;
            manager.loginFailed("Unknown Error");
            FacebookManager.onLoginFailed -= failed;
            table.Equal("plain-text login failure", error == null ? "none" : error.ToString(), "ServiceError: Unknown Error");
            FacebookManager.onDialogFailedWithError += failed;
            manager.dialogFailedWithError("{\"code\":5,\"domain\":\"d\",\"message\":\"m\"}");
            FacebookManager.onDialogFailedWithError -= failed;
            table.Equal("JSON dialog failure", error.code + " " + error.domain + " " + error.message, "5 d m");

            IDictionary<string, object> shared = new Dictionary<string, object>();
            Action<IDictionary<string, object>> share = map => shared = map;
            FacebookManager.onShareDialogSucceeded += share;
            manager.shareDialogSucceeded("[1]");
            table.Equal("share result that is not an object", shared, null);
            manager.shareDialogSucceeded("{\"postId\":\"p\"}");
            FacebookManager.onShareDialogSucceeded -= share;
            table.Equal("share result", shared == null ? "null" : shared["postId"], "p");

            seen.Clear();
            Action<string> url = text => seen.Add("url " + text);
            FacebookManager.onDialogCompletedWithUrl += url;
            manager.dialogCompletedWithUrl("");
            FacebookManager.onDialogCompletedWithUrl -= url;
            table.Equal("dialog url kept as sent", string.Join("|", seen.ToArray()), "url ");
        }

        private static string Calls(IList<string> calls)
        {
            return string.Join(" ; ", new List<string>(calls).ToArray());
        }

        // With the natives recording: FacebookBinding's operations and the login-then-continue helper.
        public static void Binding(CheckTable table)
        {
            FacebookManager manager = Manager();
            FacebookBinding.login();
            FacebookBinding.loginWithRequestedPermissions(null);
            FacebookBinding.loginWithRequestedPermissions(new[] { "email", "user_likes" }, "lite");
            FacebookBinding.loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(new[] { "a" });
            string[] log = LogRecorder.During(() => FacebookBinding.reauthorizeWithReadPermissions(null));
            table.Equal("null reauthorize list refused", log.Length, 1);
            FacebookBinding.reauthorizeWithPublishPermissions(new[] { "p" }, FacebookBinding.DefaultAudience.Friends);
            FacebookBinding.setSessionLoginBehavior(FacebookBinding.LoginBehavior.LoginForcingWebView);
            FacebookBinding.logEvent("plain", null);
            FacebookBinding.logEvent("empty", new Dictionary<string, object>());
            FacebookBinding.logEvent("sum", 2.5, null);
            FacebookBinding.logEvent("sum", 2.5, new Dictionary<string, object> { { "k", 1 } });
            FacebookBinding.showFacebookComposer("m");
            FacebookBinding.logout();
            table.Equal("logout clears the client token", FacebookGraphClient.instance.accessToken, "");
            table.Equal("permissions from the native", FacebookBinding.getSessionPermissions().Count, 0);

            // A graph request while logged out: login first, the publish permission next, then the request.
            FacebookBinding.graphRequest("me/feed", "POST", new Dictionary<string, object> { { "message", "hi" } });
            table.Bool("a helper waits", FacebookBinding.LoginContinuation.current != null, true);
            manager.sessionOpened("T1");
            manager.reauthorizationSucceeded("");
            table.Bool("the helper is done", FacebookBinding.LoginContinuation.current == null, true);
            manager.sessionOpened("T1");
            manager.reauthorizationSucceeded("");

            // A failed login drops the request.
            FacebookBinding.showDialog("feed", new Dictionary<string, object>());
            manager.loginFailed("{\"message\":\"no\"}");
            manager.sessionOpened("T1");
            table.Bool("dropped after a failed login", FacebookBinding.LoginContinuation.current == null, true);

            // The publish permission already granted: the request runs right after the session opens.
            ServicesTestSetRecordedAnswer("_facebookGetSessionPermissions", "[\"basic_info\",\"publish_stream\"]");
            FacebookBinding.graphRequest("me", "GET", new Dictionary<string, object>());
            manager.sessionOpened("T1");
            table.Equal("granted permissions", FacebookBinding.getSessionPermissions().Count, 2);

            // Logged in: the request goes at once, without a helper.
            ServicesTestSetRecordedAnswer("_facebookIsLoggedIn", "1");
            FacebookBinding.graphRequest("me", "GET", new Dictionary<string, object>());
            table.Bool("no helper when logged in", FacebookBinding.LoginContinuation.current == null, true);
        }

        // Off the device: defaults, and no native is called.
        public static void Elsewhere(CheckTable table)
        {
            FacebookBinding.init();
            table.Equal("token after init", FacebookGraphClient.instance.accessToken, "");
            table.Bool("logged in", FacebookBinding.isLoggedIn(), false);
            table.Equal("launch url", FacebookBinding.getAppLaunchUrl(), "");
            table.Equal("permissions", FacebookBinding.getSessionPermissions().Count, 0);
            table.Bool("composer", FacebookBinding.canUserUseFacebookComposer(), false);
            FacebookBinding.login();
            FacebookBinding.graphRequest("me", "GET", new Dictionary<string, object>());
            FacebookBinding.logEvent("e", null);
            table.Bool("no helper off the device", FacebookBinding.LoginContinuation.current == null, true);
            FacebookFacade.login();
            table.Bool("facade logged in", FacebookFacade.isLoggedIn(), false);
        }

        public static void Signatures(CheckTable table)
        {
            SignatureChecks.Check(table, typeof(FacebookBinding), new[]
            {
                "void _facebookInit()",
                "string _facebookGetAppLaunchUrl()",
                "void _facebookSetSessionLoginBehavior(int)",
                "void _facebookEnableFrictionlessRequests()",
                "void _facebookRenewCredentialsForAllFacebookAccounts()",
                "bool _facebookIsLoggedIn()",
                "string _facebookGetFacebookAccessToken()",
                "string _facebookGetSessionPermissions()",
                "void _facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(string, string)",
                "void _facebookLoginWithRequestedPermissions(string, string)",
                "void _facebookReauthorizeWithReadPermissions(string)",
                "void _facebookReauthorizeWithPublishPermissions(string, int)",
                "void _facebookLogout()",
                "void _facebookShowDialog(string, string)",
                "void _facebookGraphRequest(string, string, string)",
                "bool _facebookCanUserUseFacebookComposer()",
                "void _facebookShowFacebookComposer(string, string, string)",
                "void _facebookShowFacebookShareDialog(string)",
                "void _facebookSetAppVersion(string)",
                "void _facebookLogEvent(string)",
                "void _facebookLogEventWithParameters(string, string)",
                "void _facebookLogEventAndValueToSum(string, double)",
                "void _facebookLogEventAndValueToSumWithParameters(string, double, string)",
            });
            SignatureChecks.Check(table, typeof(TwitterBinding), new[]
            {
                "void _twitterInit(string, string)",
                "bool _twitterIsLoggedIn()",
                "string _twitterLoggedInUsername()",
                "void _twitterShowOauthLoginDialog()",
                "void _twitterLogout()",
                "void _twitterPostStatusUpdateWithImage(string, string)",
                "void _twitterPostStatusUpdateWithRawImage(string, byte[], int)",
                "void _twitterPerformRequest(string, string, string)",
                "bool _twitterIsTweetSheetSupported()",
                "bool _twitterCanUserTweet()",
                "void _twitterShowTweetComposer(string, string, string)",
            });
        }
    }

    // Each platform-invoke native of a binding, as its import declares it.
    public static class SignatureChecks
    {
        private static string TypeName(Type type)
        {
            if (type == typeof(void)) return "void";
            if (type == typeof(bool)) return "bool";
            if (type == typeof(int)) return "int";
            if (type == typeof(double)) return "double";
            if (type == typeof(string)) return "string";
            if (type == typeof(byte[])) return "byte[]";
            return type.Name;
        }

        public static void Check(CheckTable table, Type binding, string[] expected)
        {
            Dictionary<string, string> found = new Dictionary<string, string>();
            foreach (MethodInfo method in binding.GetMethods(BindingFlags.NonPublic | BindingFlags.Static))
            {
                object[] imports = method.GetCustomAttributes(typeof(DllImportAttribute), false);
                if (imports.Length == 0)
                    continue;
                List<string> parameters = new List<string>();
                foreach (ParameterInfo parameter in method.GetParameters())
                    parameters.Add(TypeName(parameter.ParameterType));
                found[method.Name] = TypeName(method.ReturnType) + " " + method.Name + "(" +
                                     string.Join(", ", parameters.ToArray()) + ")" +
                                     (((DllImportAttribute)imports[0]).Value == "__Internal" ? "" : " not internal");
            }
            table.Int(binding.Name + " natives", found.Count, expected.Length);
            foreach (string signature in expected)
            {
                string name = signature.Substring(signature.IndexOf(' ') + 1, signature.IndexOf('(') - signature.IndexOf(' ') - 1);
                string actual;
                table.Equal(name, found.TryGetValue(name, out actual) ? actual : "missing", signature);
            }
        }
    }
}
