using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace VeltoEngine
{
    // The script-side handle of one web request. The native request starts in the constructor;
    // scripts poll it and read the results once isDone is true.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class WWW : IDisposable
    {
        // The native request, owned by this object until DestroyWWW.
        internal IntPtr m_Ptr;
        // The UTF-8 text of the finished body once asked for: decoded once however often it is read.
        string m_Text;

        // The key under which parsedHeaders keeps the status line.
        public const string StatusHeaderKey = "STATUS";
        const string ContentTypeKey = "CONTENT-TYPE";

        // The fixed texts of the form helpers are 7-bit ASCII.
        public static Encoding DefaultTextEncoding
        {
            get { return Encoding.ASCII; }
        }

        public static Encoding defaultTextEncoding
        {
            get { return Encoding.ASCII; }
        }

        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        public WWW(string url, WebForm form)
        {
            InitWWW(url, form.body, FlattenHeaders(form.requestHeaders));
        }

        public WWW(string url, byte[] postData)
        {
            InitWWW(url, postData, null);
        }

        public WWW(string url, byte[] postData, Hashtable headers)
        {
            InitWWW(url, postData, FlattenHeaders(headers));
        }

        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            InitWWW(url, postData, FlattenHeaders(headers));
        }

        // A request through the download cache.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern WWW(string url, int version, uint crc);

        public static WWW LoadCachedOrDownload(string url, int version)
        {
            return LoadCachedOrDownload(url, version, 0);
        }

        public static WWW LoadCachedOrDownload(string url, int version, uint crc)
        {
            return new WWW(url, version, crc);
        }

        public static Texture2D FetchTexture(string url)
        {
            return new WWW(url).readableTexture;
        }

        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool enforceWebSecurityRestrictions();

        public bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public float uploadProgress
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public int bytesDownloaded
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public int size
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public string url
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture2D GetTexture(bool markNonReadable);

        public Texture2D readableTexture
        {
            get { return GetTexture(false); }
        }

        public Texture2D nonReadableTexture
        {
            get { return GetTexture(true); }
        }

        // Replaces the texture's contents with the downloaded image.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType);

        public AudioClip GetAudioClip(bool threeD, bool stream)
        {
            return GetAudioClip(threeD, stream, (AudioType)0);
        }

        public AudioClip GetAudioClip(bool threeD)
        {
            return GetAudioClip(threeD, false);
        }

        public AudioClip defaultAudioClip
        {
            get { return GetAudioClip(true); }
        }

        public AudioClip oggVorbis
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadVeltoWeb();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetURL(string url);

        public Dictionary<string, string> parsedHeaders
        {
            get
            {
                if (!isDone)
                    throw new VeltoException("WWW is not finished downloading yet");
                return ParseResponseHeaders(responseHeadersString);
            }
        }

        public string responseText
        {
            get
            {
                if (!isDone)
                    throw new VeltoException("WWW is not ready downloading yet");
                if (m_Text != null)
                    return m_Text;
                Encoding encoding = ResponseTextEncoding();
                // UTF-8 is decoded from the request's own bytes, without a copy of the body first.
                if (encoding is UTF8Encoding)
                {
                    m_Text = GetUtf8Text();
                    if (m_Text != null)
                        return m_Text;
                }
                byte[] body = bytes;
                return encoding.GetString(body, 0, body.Length);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern string GetUtf8Text();

        public string legacyText
        {
            get { return responseText; }
        }

        // The charset of the content-type header; UTF-8 on every other path.
        public Encoding ResponseTextEncoding()
        {
            string contentType;
            if (!parsedHeaders.TryGetValue(ContentTypeKey, out contentType))
                return Encoding.UTF8;
            int charset = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
            if (charset == -1)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', charset);
            if (equals == -1)
                return Encoding.UTF8;
            // Cut at the next parameter first: a quoted name followed by parameters would keep its
            // closing quote otherwise.
            string name = contentType.Substring(equals + 1);
            int semicolon = name.IndexOf(';');
            if (semicolon > -1)
                name = name.Substring(0, semicolon);
            name = name.Trim().Trim('\'', '"').Trim();
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (Exception)
            {
                Debug.Log("Unsupported encoding: '" + PrintableText(name) + "'");
            }
            return Encoding.UTF8;
        }

        // The server's text with its control characters written as \xHH, so that it starts no line
        // of its own in the log.
        static string PrintableText(string text)
        {
            StringBuilder printable = new StringBuilder(text.Length);
            foreach (char c in text)
            {
                if (c < 0x20 || c == 0x7F)
                    printable.Append("\\x").Append(((int)c).ToString("X2"));
                else
                    printable.Append(c);
            }
            return printable.ToString();
        }

        public static Dictionary<string, string> ParseResponseHeaders(string headers)
        {
            if (headers == null)
                throw new ArgumentNullException("headers", "The response headers are null.");
            Dictionary<string, string> parsed = new Dictionary<string, string>();
            StringReader reader = new StringReader(headers);
            bool first = true;
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (first)
                {
                    first = false;
                    if (line.StartsWith("HTTP/", StringComparison.Ordinal))
                    {
                        parsed[StatusHeaderKey] = line;
                        continue;
                    }
                }
                int separator = line.IndexOf(": ", StringComparison.Ordinal);
                if (separator == -1)
                    continue;
                string name = line.Substring(0, separator).ToUpperInvariant();
                parsed[name] = line.Substring(separator + 2);
            }
            return parsed;
        }

        public static string[] FlattenHeaders(Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (DictionaryEntry entry in headers)
            {
                flat[i++] = entry.Key.ToString();
                flat[i++] = entry.Value.ToString();
            }
            return flat;
        }

        public static string[] FlattenHeaders(Dictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (KeyValuePair<string, string> entry in headers)
            {
                flat[i++] = entry.Key;
                flat[i++] = entry.Value;
            }
            return flat;
        }

        public static string UrlEscape(string s)
        {
            return UrlEscape(s, Encoding.UTF8);
        }

        public static string UrlEscape(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s == "")
                return "";
            if (e == null)
                return null;
            return WebTranscoder.UrlEncode(s, e);
        }

        public static string UrlUnescape(string s)
        {
            return UrlUnescape(s, Encoding.UTF8);
        }

        public static string UrlUnescape(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s.IndexOf('%') == -1 && s.IndexOf('+') == -1)
                return s;
            return WebTranscoder.UrlDecode(s, e);
        }
    }
}
