using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Text;
using VeltoEngine;
using Object = VeltoEngine.Object;

// The social network's graph service over HTTP. The session's access token goes with every request
// to the configured graph host, as a bearer header, never in a URL and never to another host.
public class FacebookGraphClient : RestClient
{
    // Settings: tests point the base at a loopback server before the first use of instance.
    public static string defaultBaseUrl = "https://graph.facebook.com/";
    public static string pictureUrlFormat = "https://graph.facebook.com/{0}/picture?type=large";

    private const string kTokenKey = "access_token";
    private const string kBindingClass = "FacebookBinding";
    private const string kTokenPath = "oauth/access_token";
    private const string kExchangeGrant = "fb_exchange_token";
    private const string kScoresSuffix = "/scores";
    private const string kMyScoresPath = "me/scores";
    private const string kTokenPrefix = "access_token=";

    public string accessToken;
    public string appAccessToken;
    public bool checkSessionBeforeRequests;

    private static FacebookGraphClient s_Instance;

    public static FacebookGraphClient instance
    {
        get
        {
            if (s_Instance == null)
                s_Instance = new FacebookGraphClient();
            return s_Instance;
        }
    }

    public FacebookGraphClient()
    {
        baseUrl = defaultBaseUrl;
        debugRequests = false;
        forceJsonResponse = true;
        checkSessionBeforeRequests = true;
    }

    // One entry of a batch request.
    public class GraphBatchPart
    {
        public Dictionary<string, string> parameters = new Dictionary<string, string>();
        public Dictionary<string, object> entry = new Dictionary<string, object>();

        public GraphBatchPart(string relativeUrl, string httpMethod)
        {
            entry.Add("method", httpMethod == null ? null : httpMethod.ToUpperInvariant());
            entry.Add("relative_url", relativeUrl);
        }

        public void addParameter(string key, string value)
        {
            parameters[key] = value;
        }

        // The body is form-encoded: a value holding '&' or '=' stays one value.
        public Dictionary<string, object> toDictionary()
        {
            if (parameters.Count > 0)
            {
                StringBuilder body = new StringBuilder();
                foreach (KeyValuePair<string, string> pair in parameters)
                {
                    if (body.Length > 0)
                        body.Append('&');
                    body.Append(OAuthSigner.percentEncode(pair.Key)).Append('=').Append(OAuthSigner.percentEncode(pair.Value));
                }
                entry["body"] = body.ToString();
            }
            return entry;
        }
    }

    public override IEnumerator send(string path, RequestVerb verb, Dictionary<string, object> parameters,
                                     Action<string, object> completionHandler)
    {
        if (parameters == null)
            parameters = new Dictionary<string, object>();
        if (!parameters.ContainsKey(kTokenKey))
            parameters[kTokenKey] = accessToken;
        if (verb != RequestVerb.Get && verb != RequestVerb.Post)
            parameters["method"] = verb.ToString();
        return base.send(path, verb, parameters, completionHandler);
    }

    public override WWW processRequest(string path, RequestVerb verb, Dictionary<string, object> parameters)
    {
        Dictionary<string, object> sent = parameters != null ? new Dictionary<string, object>(parameters)
                                                             : new Dictionary<string, object>();
        object token;
        sent.TryGetValue(kTokenKey, out token);
        sent.Remove(kTokenKey);
        string url = buildUrl(path, verb, sent);
        Dictionary<string, string> headers = null;
        string text = token as string;
        if (!string.IsNullOrEmpty(text))
        {
            if (isGraphUrl(url))
                headers = new Dictionary<string, string> { { "Authorization", "Bearer " + text } };
            else
                Debug.LogWarning("Facebook: the access token is not sent to " + hostOf(url) +
                                 ", which is not the graph host");
        }
        return startRequest(url, verb, sent, headers);
    }

    // The token goes only to the configured graph host, and only over https (plain http to the
    // loopback address is for tests).
    public bool isGraphUrl(string url)
    {
        Uri target, graph;
        if (!Uri.TryCreate(url, UriKind.Absolute, out target) || !Uri.TryCreate(baseUrl, UriKind.Absolute, out graph))
            return false;
        return target.Scheme == graph.Scheme && string.Equals(target.Host, graph.Host, StringComparison.OrdinalIgnoreCase) &&
               target.Port == graph.Port && OAuthSigner.isSecureUrl(url);
    }

    private static string hostOf(string url)
    {
        Uri uri;
        return Uri.TryCreate(url, UriKind.Absolute, out uri) ? uri.Host : "\"" + url + "\"";
    }

    // An id as one path segment; null (and a logged error) for one that would change the path.
    public static string pathSegment(string id)
    {
        if (string.IsNullOrEmpty(id) || id == "." || id == ".." || id.IndexOfAny(new[] { '/', '?', '#', '\\' }) >= 0)
        {
            Debug.LogError("Facebook: \"" + id + "\" is not a valid graph id; the request is not sent");
            return null;
        }
        return Uri.EscapeDataString(id);
    }

    private static bool isValidGraphPath(string path)
    {
        if (path == null)
            return false;
        if (isAbsoluteUrl(path))
            return true;
        string route = path;
        int query = route.IndexOf('?');
        if (query >= 0)
            route = route.Substring(0, query);
        if (path.IndexOf('#') >= 0 || route.IndexOf('\\') >= 0)
            return false;
        foreach (string segment in route.Split('/'))
        {
            if (segment == ".." || segment == ".")
                return false;
        }
        return true;
    }

    public void useSurrogate(GameObject gameObject, MonoBehaviour behaviour)
    {
        Object.DontDestroyOnLoad(gameObject);
        surrogateGameObject = gameObject;
        surrogateBehaviour = behaviour;
    }

    public void graphRequest(string path, Action<string, object> completion)
    {
        graphRequest(path, RequestVerb.Get, null, completion);
    }

    public void graphRequest(string path, RequestVerb verb, Action<string, object> completion)
    {
        graphRequest(path, verb, null, completion);
    }

    public void graphRequest(string path, RequestVerb verb, Dictionary<string, object> parameters,
                             Action<string, object> completion)
    {
        if (!isValidGraphPath(path))
        {
            Debug.LogError("Facebook: the graph path \"" + path + "\" leaves the graph service; the request is not sent");
            return;
        }
        if (sessionCheckPasses())
        {
            startRoutine(send(path, verb, parameters, completion));
            return;
        }
        try
        {
            Type binding = GetType().Assembly.GetType(kBindingClass);
            MethodInfo runAfterLogin = binding == null ? null
                : binding.GetMethod("runAfterLogin", BindingFlags.Static | BindingFlags.NonPublic);
            if (runAfterLogin == null)
                return;
            Action continuation = () => startRoutine(send(path, verb, parameters, completion));
            runAfterLogin.Invoke(null, new object[] { verb == RequestVerb.Post, continuation });
        }
        catch (Exception)
        {
        }
    }

    private bool sessionCheckPasses()
    {
        if (!checkSessionBeforeRequests)
            return true;
        try
        {
            Type binding = GetType().Assembly.GetType(kBindingClass);
            MethodInfo isLoggedIn = binding == null ? null
                : binding.GetMethod("isLoggedIn", BindingFlags.Static | BindingFlags.Public, null, Type.EmptyTypes, null);
            if (isLoggedIn == null)
                return true;
            return (bool)isLoggedIn.Invoke(null, null);
        }
        catch (Exception)
        {
            return true;
        }
    }

    public void batchRequest(IEnumerable<GraphBatchPart> parts, Action<string, object> completion)
    {
        List<object> entries = new List<object>();
        foreach (GraphBatchPart part in parts)
            entries.Add(part.toDictionary());
        Dictionary<string, object> parameters = new Dictionary<string, object>();
        parameters.Add("batch", JsonCodec.writeValue(entries));
        startRoutine(send(string.Empty, RequestVerb.Post, parameters, completion));
    }

    public void fetchProfileImageForUserId(string userId, Action<Texture2D> completion)
    {
        string id = pathSegment(userId);
        if (id == null)
            return;
        startRoutine(downloadImage(string.Format(pictureUrlFormat, id), completion));
    }

    private static IEnumerator downloadImage(string url, Action<Texture2D> completion)
    {
        WWW download = new WWW(url);
        yield return download;
        try
        {
            if (!string.IsNullOrEmpty(download.error))
            {
                Debug.Log("Facebook: the profile image download failed: " + download.error);
                if (completion != null)
                    completion(null);
            }
            else if (completion != null)
                completion(download.readableTexture);
        }
        finally
        {
            download.Dispose();
        }
    }

    public void postMessage(string message, Action<string, object> completion)
    {
        Dictionary<string, object> parameters = new Dictionary<string, object> { { "message", message } };
        graphRequest("me/feed", RequestVerb.Post, parameters, completion);
    }

    public void postMessageWithLink(string message, string link, string linkName, Action<string, object> completion)
    {
        Dictionary<string, object> parameters = new Dictionary<string, object>
            { { "message", message }, { "link", link }, { "name", linkName } };
        graphRequest("me/feed", RequestVerb.Post, parameters, completion);
    }

    public void postMessageWithLinkAndLinkToImage(string message, string link, string linkName, string linkToImage,
                                                  string caption, Action<string, object> completion)
    {
        Dictionary<string, object> parameters = new Dictionary<string, object>
            { { "message", message }, { "link", link }, { "name", linkName }, { "picture", linkToImage },
              { "caption", caption } };
        graphRequest("me/feed", RequestVerb.Post, parameters, completion);
    }

    public void postImage(byte[] image, string message, Action<string, object> completion)
    {
        Dictionary<string, object> parameters = new Dictionary<string, object>
            { { "picture", image }, { "message", message } };
        graphRequest("me/photos", RequestVerb.Post, parameters, completion);
    }

    public void postImageToAlbum(byte[] image, string caption, string albumId, Action<string, object> completion)
    {
        string album = pathSegment(albumId);
        if (album == null)
            return;
        Dictionary<string, object> parameters = new Dictionary<string, object>
            { { "picture", image }, { "message", caption } };
        graphRequest(album, RequestVerb.Post, parameters, completion);
    }

    public void getMe(Action<string, FacebookMeResult> completion)
    {
        graphRequest("me", typedAdapter(completion));
    }

    public void getFriends(Action<string, FacebookFriendsResult> completion)
    {
        graphRequest("me/friends", typedAdapter(completion));
    }

    private static Action<string, object> typedAdapter<T>(Action<string, T> completion) where T : class
    {
        return (error, result) =>
        {
            if (completion == null)
                return;
            if (error != null)
                completion(error, null);
            else
                completion(null, JsonCodec.readObjectAs<T>(result));
        };
    }

    // The secret is sent in a POST body over https only and never logged; it belongs on a server
    // of the game's own where one exists.
    private bool canSendSecret()
    {
        string url = resolveUrl(kTokenPath);
        if (OAuthSigner.isSecureUrl(url))
            return true;
        Debug.LogError("Facebook: the application secret is only sent over https, not to " + hostOf(url));
        return false;
    }

    public void extendAccessToken(string appId, string appSecret, Action<DateTime?> completion)
    {
        if (accessToken == null)
        {
            Debug.LogError("Facebook: extendAccessToken needs an access token first (log in)");
            return;
        }
        if (!canSendSecret())
        {
            if (completion != null)
                completion(null);
            return;
        }
        Dictionary<string, object> parameters = new Dictionary<string, object>
            { { "client_id", appId }, { "client_secret", appSecret }, { "grant_type", kExchangeGrant },
              { kExchangeGrant, accessToken } };
        post(kTokenPath, parameters, (error, result) =>
        {
            string text = result as string;
            if (text != null && text.StartsWith(kTokenPrefix, StringComparison.Ordinal))
            {
                Dictionary<string, string> values = OAuthSigner.parseQueryString(text);
                string token, expires;
                values.TryGetValue("access_token", out token);
                instance.accessToken = token;
                double seconds = 0;
                if (values.TryGetValue("expires", out expires))
                    double.TryParse(expires, NumberStyles.Float, CultureInfo.InvariantCulture, out seconds);
                if (completion != null)
                    completion(DateTime.Now.AddSeconds(seconds));
                return;
            }
            Debug.LogError("Facebook: extending the access token failed: " +
                           RequestLogRedaction.redactText(text ?? error));
            if (completion != null)
                completion(null);
        });
    }

    public void checkSessionValidityOnServer(Action<bool> completion)
    {
        get("me", (error, result) =>
        {
            if (completion != null)
                completion(error == null && result is IDictionary<string, object>);
        });
    }

    public void getSessionPermissionsOnServer(Action<string, List<string>> completion)
    {
        get("me/permissions", (error, result) =>
        {
            if (completion == null)
                return;
            IDictionary<string, object> map = result as IDictionary<string, object>;
            if (error != null || map == null)
            {
                completion(error, null);
                return;
            }
            List<string> granted = new List<string>();
            object data;
            IList<object> list = map.TryGetValue("data", out data) ? data as IList<object> : null;
            IDictionary<string, object> first = list != null && list.Count > 0 ? list[0] as IDictionary<string, object> : null;
            if (first != null)
            {
                foreach (KeyValuePair<string, object> pair in first)
                {
                    if (pair.Value != null && Convert.ToString(pair.Value, CultureInfo.InvariantCulture) == "1")
                        granted.Add(pair.Key);
                }
            }
            completion(null, granted);
        });
    }

    public void getAppAccessToken(string appId, string appSecret, Action<string> completion)
    {
        if (!canSendSecret())
        {
            if (completion != null)
                completion(null);
            return;
        }
        Dictionary<string, object> parameters = new Dictionary<string, object>
            { { "client_id", appId }, { "client_secret", appSecret }, { "grant_type", "client_credentials" } };
        post(kTokenPath, parameters, (error, result) =>
        {
            string text = result as string;
            string token = null;
            if (text != null && text.StartsWith(kTokenPrefix, StringComparison.Ordinal))
            {
                OAuthSigner.parseQueryString(text).TryGetValue("access_token", out token);
                appAccessToken = token;
            }
            if (completion != null)
                completion(token);
        });
    }

    public void postScore(int score, Action<bool> completion)
    {
        Dictionary<string, object> parameters = new Dictionary<string, object>
            { { "score", score.ToString(CultureInfo.InvariantCulture) } };
        post(kMyScoresPath, parameters, (error, result) =>
        {
            if (completion != null)
                completion(error == null && result is string &&
                           string.Equals((string)result, "true", StringComparison.OrdinalIgnoreCase));
        });
    }

    public void getScores(string userId, Action<string, object> completion)
    {
        string user = pathSegment(userId);
        if (user == null)
            return;
        graphRequest(user + kScoresSuffix, RequestVerb.Get, null, completion);
    }
}
