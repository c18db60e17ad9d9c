using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using System.Threading;
using VeltoEngine;
using Object = VeltoEngine.Object;

public enum RequestVerb
{
    Get = 0,
    Post = 1,
    Put = 2,
}

// The base of the script-side web-service clients: a path, a verb and parameters become one engine
// web request, run as a coroutine on a persistent object, and the result (decoded when it is JSON)
// goes to a completion handler.
public class RestClient
{
    private const string kSurrogateName = "RestClientSurrogate";
    private const string kQueryStart = "?";
    private const string kParameterSeparator = "&";
    private const string kPathSeparator = "/";
    private const string kQueryFormat = "{0}{1}={2}{3}";
    private const string kContentTypeHeader = "content-type";
    private const string kJsonFragment = "/json";
    private const string kScriptFragment = "/javascript";
    private const string kPutHeaderName = "X-HTTP-Method-Override";
    private const string kPutHeaderValue = "PUT";

    public string baseUrl;
    private GameObject m_SurrogateGameObject;
    private MonoBehaviour m_SurrogateBehaviour;
    public bool debugRequests;
    public bool forceJsonResponse;

    public RestClient() {}

    public virtual void processResponse(WWW request, Action<string, object> completionHandler)
    {
        string error = request.error;
        if (!string.IsNullOrEmpty(error))
        {
            completionHandler(error, null);
            return;
        }
        string text = request.responseText;
        if (isResponseJson(request))
        {
            object decoded = JsonCodec.readValue(text);
            completionHandler(null, decoded ?? text);
            return;
        }
        completionHandler(null, text);
    }

    public virtual Dictionary<string, string> headersForVerb(RequestVerb verb)
    {
        if (verb != RequestVerb.Put)
            return null;
        Dictionary<string, string> headers = new Dictionary<string, string>();
        headers.Add(kPutHeaderName, kPutHeaderValue);
        return headers;
    }

    public virtual WWW processRequest(string path, RequestVerb verb, Dictionary<string, object> parameters)
    {
        // Web requests only post: a put says what it is in the override header.
        return startRequest(buildUrl(path, verb, parameters), verb, parameters, headersForVerb(verb));
    }

    public virtual IEnumerator send(string path, RequestVerb verb, Dictionary<string, object> parameters,
                                    Action<string, object> completionHandler)
    {
        return new RequestCoroutine(this, path, verb, parameters, completionHandler);
    }

    public virtual GameObject surrogateGameObject
    {
        get
        {
            if (m_SurrogateGameObject == null)
            {
                m_SurrogateGameObject = GameObject.Find(kSurrogateName);
                if (m_SurrogateGameObject == null)
                {
                    m_SurrogateGameObject = new GameObject(kSurrogateName);
                    Object.DontDestroyOnLoad(m_SurrogateGameObject);
                }
            }
            return m_SurrogateGameObject;
        }
        set { m_SurrogateGameObject = value; }
    }

    public MonoBehaviour surrogateBehaviour
    {
        get
        {
            if (m_SurrogateBehaviour == null)
                m_SurrogateBehaviour = surrogateGameObject.AddComponentOfType<SurrogateBehaviour>();
            return m_SurrogateBehaviour;
        }
        set { m_SurrogateBehaviour = value; }
    }

    public void get(string path, Action<string, object> completionHandler)
    {
        get(path, null, completionHandler);
    }

    public void get(string path, Dictionary<string, object> parameters, Action<string, object> completionHandler)
    {
        startRoutine(send(path, RequestVerb.Get, parameters, completionHandler));
    }

    public void post(string path, Action<string, object> completionHandler)
    {
        post(path, null, completionHandler);
    }

    public void post(string path, Dictionary<string, object> parameters, Action<string, object> completionHandler)
    {
        startRoutine(send(path, RequestVerb.Post, parameters, completionHandler));
    }

    public void put(string path, Action<string, object> completionHandler)
    {
        put(path, null, completionHandler);
    }

    public void put(string path, Dictionary<string, object> parameters, Action<string, object> completionHandler)
    {
        startRoutine(send(path, RequestVerb.Put, parameters, completionHandler));
    }

    // Every request coroutine starts here, on the surrogate behaviour.
    protected virtual void startRoutine(IEnumerator routine)
    {
        surrogateBehaviour.StartCoroutine_Auto(routine);
    }

    public bool isResponseJson(WWW request)
    {
        bool json = forceJsonResponse;
        if (!json)
        {
            foreach (KeyValuePair<string, string> header in request.parsedHeaders)
            {
                if (header.Key.ToLowerInvariant() != kContentTypeHeader || header.Value == null)
                    continue;
                string value = header.Value.ToLowerInvariant();
                if (value.Contains(kJsonFragment) || value.Contains(kScriptFragment))
                    json = true;
            }
        }
        if (json)
        {
            string text = request.responseText;
            json = text.StartsWith("[", StringComparison.Ordinal) || text.StartsWith("{", StringComparison.Ordinal);
        }
        return json;
    }

    // Only "http://" and "https://" make a path absolute: "httpstats/x" is relative.
    public static bool isAbsoluteUrl(string path)
    {
        return path != null && (path.StartsWith("http://", StringComparison.OrdinalIgnoreCase) ||
                                path.StartsWith("https://", StringComparison.OrdinalIgnoreCase));
    }

    // The URL a request for the path goes to, before any query.
    public string resolveUrl(string path)
    {
        return isAbsoluteUrl(path) ? path : baseUrl + path;
    }

    protected string buildUrl(string path, RequestVerb verb, Dictionary<string, object> parameters)
    {
        StringBuilder url = new StringBuilder(resolveUrl(path));
        if (verb == RequestVerb.Get && parameters != null && parameters.Count > 0)
        {
            string separator = path != null && path.Contains(kQueryStart) ? kParameterSeparator : kQueryStart;
            foreach (KeyValuePair<string, object> pair in parameters)
            {
                string value = pair.Value as string;
                if (value == null)
                    continue;
                url.AppendFormat(kQueryFormat, separator, WWW.UrlEscape(pair.Key), WWW.UrlEscape(value), string.Empty);
                separator = kParameterSeparator;
            }
        }
        return url.ToString();
    }

    // Starts the engine request: a form for every verb but Get; headers when given.
    protected WWW startRequest(string url, RequestVerb verb, Dictionary<string, object> parameters,
                               Dictionary<string, string> headers)
    {
        WebForm form = null;
        if (verb != RequestVerb.Get)
        {
            form = new WebForm();
            if (parameters != null)
            {
                foreach (KeyValuePair<string, object> pair in parameters)
                {
                    if (pair.Value is string)
                        form.AddTextField(pair.Key, (string)pair.Value);
                    else if (pair.Value is byte[])
                        form.AddBinaryField(pair.Key, (byte[])pair.Value, null, null);
                }
            }
        }
        if (debugRequests)
            Debug.Log("REST request: " + RequestLogRedaction.redactUrl(url));
        if (headers != null && headers.Count > 0)
        {
            if (form == null)
                return new WWW(url, null, headers);
            Dictionary<string, string> all = form.requestHeaders;
            foreach (KeyValuePair<string, string> header in headers)
                all[header.Key] = header.Value;
            return new WWW(url, form.body, all);
        }
        return form != null ? new WWW(url, form) : new WWW(url);
    }

    internal void logResponse(WWW request)
    {
        Debug.Log("REST error: " + request.error);
        Debug.Log("REST response: " + RequestLogRedaction.redactText(request.responseText));
        StringBuilder block = new StringBuilder("REST response headers:");
        foreach (KeyValuePair<string, string> header in request.parsedHeaders)
            block.AppendFormat("\n{0}: {1}", header.Key, RequestLogRedaction.redactHeader(header.Key, header.Value));
        Debug.Log(block.ToString());
    }
}

// One request from send to its result: the first step starts the web request and yields it; the
// engine resumes the coroutine when it is done, and the second step delivers the result and
// releases the request.
public class RequestCoroutine : IEnumerator, IDisposable
{
    public string path;
    public Dictionary<string, object> parameters;
    public WWW request;
    public Action<string, object> completionHandler;
    public RestClient client;
    private object m_Current;
    public RequestVerb verb;
    private bool m_Disposing;
    private int m_State;

    public RequestCoroutine(RestClient client, string path, RequestVerb verb, Dictionary<string, object> parameters,
                            Action<string, object> completionHandler)
    {
        this.client = client;
        this.path = path;
        this.verb = verb;
        this.parameters = parameters;
        this.completionHandler = completionHandler;
    }

    public object Current
    {
        get { return m_Current; }
    }

    public int state
    {
        get { return m_State; }
    }

    public bool MoveNext()
    {
        switch (m_State)
        {
            case 0:
                if (path != null && path.StartsWith("/", StringComparison.Ordinal))
                    path = path.Substring(1);
                request = client.processRequest(path, verb, parameters);
                m_Current = request;
                if (!m_Disposing)
                    m_State = 1;
                return true;
            case 1:
                m_State = -1;
                try
                {
                    if (client.debugRequests)
                        client.logResponse(request);
                    if (completionHandler != null)
                        client.processResponse(request, completionHandler);
                }
                finally
                {
                    request.Dispose();
                }
                return false;
            default:
                return false;
        }
    }

    public void Dispose()
    {
        m_Disposing = true;
        m_State = -1;
    }

    public void Reset()
    {
        throw new NotSupportedException();
    }
}

// The host of the request coroutines; raises its event on the application pause message.
public class SurrogateBehaviour : MonoBehaviour
{
    private Action<bool> m_Paused;

    public event Action<bool> onApplicationPause
    {
        add
        {
            Action<bool> current = m_Paused, seen;
            do
            {
                seen = current;
                current = Interlocked.CompareExchange(ref m_Paused, (Action<bool>)Delegate.Combine(seen, value), seen);
            } while (current != seen);
        }
        remove
        {
            Action<bool> current = m_Paused, seen;
            do
            {
                seen = current;
                current = Interlocked.CompareExchange(ref m_Paused, (Action<bool>)Delegate.Remove(seen, value), seen);
            } while (current != seen);
        }
    }

    private void OnApplicationPause(bool paused)
    {
        Action<bool> handlers = m_Paused;
        if (handlers != null)
            handlers(paused);
    }
}
