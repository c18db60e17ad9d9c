using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using VeltoEngine;
using static ProbeAnswers;

// WWW and Caching from script code: each probe answers what it saw joined with "|". The requests a
// test pumps are kept in statics between calls.
public static class WebProbes
{
    static WWW s_Request;
    static List<WWW> s_Kept = new List<WWW>();

    // The native InitWWW with a header array as given (the managed constructors always pair them).
    static WWW InitRaw(string url, byte[] postData, string[] headers)
    {
        WWW request = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
        MethodInfo init = typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance);
        init.Invoke(request, new object[] {url, postData, headers});
        s_Kept.Add(request);
        return request;
    }

    public static string SendRequests(string baseUrl)
    {
        InitRaw(baseUrl + "/pair", null, new string[] {"X-A", "1", "X-B"});
        InitRaw(baseUrl + "/version", null, new string[] {"X-Velto-Version", "mine"});
        InitRaw(baseUrl + "/get", null, null);
        InitRaw(baseUrl + "/post", new byte[0], null);
        return "sent";
    }

    // The kept requests hold their native requests until disposed (no finalizer runs at exit).
    public static string DisposeKept()
    {
        foreach (WWW request in s_Kept)
            request.Dispose();
        s_Kept.Clear();
        return "disposed";
    }

    public static string AllDone()
    {
        foreach (WWW request in s_Kept)
            if (!request.isDone)
                return "no";
        return "yes";
    }

    public static string Start(string url)
    {
        s_Request = new WWW(url);
        return s_Request.isDone + "|" + s_Request.bytes.Length + "|" + s_Request.size + "|" +
               CatchFullName(() => { string text = s_Request.responseText; });
    }

    public static string IsDone()
    {
        return s_Request.isDone ? "yes" : "no";
    }

    public static string Read()
    {
        Dictionary<string, string> headers = s_Request.parsedHeaders;
        string type;
        headers.TryGetValue("CONTENT-TYPE", out type);
        return (s_Request.error ?? "null") + "|" + s_Request.responseText + "|" + type + "|" +
               s_Request.ResponseTextEncoding().WebName + "|" + s_Request.bytes.Length + "|" +
               s_Request.progress.ToString("R");
    }

    public static string Dispose()
    {
        WWW request = s_Request;
        request.Dispose();
        request.Dispose();
        return CatchFullName(() => { byte[] b = request.bytes; }) + "|" + CatchFullName(() => { bool d = request.isDone; });
    }

    public static string ParseHeaders()
    {
        Dictionary<string, string> parsed = WWW.ParseResponseHeaders(
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=\"iso-8859-1\"; x=1\r\nX-A:b\n");
        List<string> keys = new List<string>(parsed.Keys);
        keys.Sort(StringComparer.Ordinal);
        return string.Join(",", keys.ToArray()) + "|" + parsed[WWW.StatusHeaderKey] + "|" + parsed["CONTENT-TYPE"] +
               "|" + CatchFullName(() => WWW.ParseResponseHeaders(null));
    }

    public static string Escapes()
    {
        string abc = "abc";
        return ReferenceEquals(WWW.UrlUnescape(abc), abc) + "|" + (WWW.UrlEscape("", null) == "") + "|" +
               WWW.UrlEscape("a b&c") + "|" + WWW.UrlUnescape("a%20b+c") + "|" + (WWW.UrlEscape(null) == null);
    }

    public static string CachingCalls()
    {
        Caching.expirationDelay = 20000000;
        return Caching.expirationDelay + "|" + Caching.DeleteFromCache("http://x/y") + "|" +
               Caching.GetVersionFromCache("http://x/y") + "|" + Caching.enabled + "|" +
               Caching.IsVersionCached("http://x/never.velto", 1);
    }

    // The texture of a request whose native side the test made; the native pointer is taken off
    // again so that the managed object never releases it. Answers the texture's instance id.
    public static string TextureOfNativeRequest(string pointer)
    {
        WWW request = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
        FieldInfo field = typeof(WWW).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
        field.SetValue(request, new IntPtr(long.Parse(pointer)));
        Texture2D texture = request.GetTexture(false);
        field.SetValue(request, IntPtr.Zero);
        return texture.GetInstanceID().ToString();
    }
}
