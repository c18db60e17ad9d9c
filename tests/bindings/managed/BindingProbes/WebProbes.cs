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

    // The text against the managed decoder on the body's bytes, then the managed heap's growth
    // while the text is made, over the body's size.
    public static string TextAgainstBytes()
    {
        string text = s_Request.responseText;
        string decoded = Encoding.UTF8.GetString(s_Request.bytes);
        return (text == decoded ? "same" : "differs") + "|" + text.Length + "|" +
               (ReferenceEquals(text, s_Request.responseText) ? "kept" : "again");
    }

    public static string TextGrowth()
    {
        int size = s_Request.size;
        long before = GC.GetTotalMemory(true);
        string text = s_Request.responseText;
        long after = GC.GetTotalMemory(false);
        GC.KeepAlive(text);
        return ((after - before) / (double)size).ToString("F1");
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

    // A clip from a download: one asked for while the bytes arrive (streamed), one once complete,
    // and the refusals.
    static WWW s_Audio;
    static AudioClip s_Streamed;

    public static string AudioStart(string url)
    {
        s_Audio = new WWW(url);
        s_Streamed = s_Audio.GetAudioClip(false, true, AudioType.WAV);
        return (s_Streamed != null) + "|" + s_Audio.isDone;
    }

    public static string AudioDone()
    {
        return s_Audio.isDone ? "yes" : "no";
    }

    static string Describe(AudioClip clip)
    {
        if (clip == null)
            return "null";
        float[] data = new float[4];
        clip.GetData(data, 0);
        return clip.name + ":" + clip.samples + ":" + clip.channels + ":" + clip.frequency + ":" +
               data[1].ToString("R");
    }

    public static string AudioRead()
    {
        AudioClip whole = s_Audio.GetAudioClip(false);
        WWW untyped = new WWW(s_Audio.url.Replace(".wav", ""));
        AudioClip unknown = untyped.GetAudioClip(false, false);
        // A streamed clip opens its sound when asked whether it is ready.
        bool streamedReady = s_Streamed.isReadyToPlay;
        string result = Describe(whole) + "|" + whole.isReadyToPlay + "|" + streamedReady + " " +
                        Describe(s_Streamed) + "|" + (unknown == null);
        untyped.Dispose();
        s_Audio.Dispose();
        return result;
    }

    public static string OggStart(string url)
    {
        s_Audio = new WWW(url);
        return (s_Audio.oggVorbis == null) + "|" + s_Audio.isDone;
    }

    // Whole Ogg files decode; streaming one is refused.
    public static string OggRead()
    {
        string result = Describe(s_Audio.oggVorbis) + "|" + (s_Audio.GetAudioClip(false, true) == null);
        s_Audio.Dispose();
        return result;
    }

    public static string CachedAudio(string url)
    {
        WWW cached = WWW.LoadCachedOrDownload(url, 1);
        string result = (cached.GetAudioClip(false) == null) + "|" + (cached.oggVorbis == null);
        cached.Dispose();
        return result;
    }

    // The caches' index, "name:bytes used:expires" joined with ",".
    public static string CacheIndex()
    {
        List<string> parts = new List<string>();
        foreach (CacheIndex entry in Caching.index)
            parts.Add(entry.name + ":" + entry.bytesUsed + ":" + entry.expires);
        return string.Join(",", parts.ToArray());
    }

    public static string CleanNamed(string name)
    {
        return Caching.CleanNamedCache(name).ToString();
    }

    public static string MarkNoBackup(string url)
    {
        Caching.SetNoBackupFlag(url, 2);
        Caching.SetNoBackupFlag(url, 3);
        return "marked";
    }

    public static string MarkPath(string path)
    {
        iPhone.SetNoBackupFlag(path);
        return "marked";
    }

    public static string UnmarkPath(string path)
    {
        iPhone.ResetNoBackupFlag(path);
        return "unmarked";
    }

    public static string UnmarkNoBackup(string url)
    {
        Caching.ResetNoBackupFlag(url, 2);
        return "unmarked";
    }

    // A coroutine that waits for a download: its steps are logged in s_Steps.
    public static string s_Steps = "";

    public static System.Collections.IEnumerator WaitFor(string url)
    {
        WWW request = new WWW(url);
        s_Steps += "asked " + request.isDone;
        yield return request;
        s_Steps += "|resumed " + request.isDone + " " + request.bytes.Length;
        request.Dispose();
    }

    public static string StartWait(MonoBehaviour behaviour, string url)
    {
        s_Steps = "";
        behaviour.StartCoroutine(WaitFor(url));
        return s_Steps;
    }

    public static string Steps()
    {
        return s_Steps;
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
