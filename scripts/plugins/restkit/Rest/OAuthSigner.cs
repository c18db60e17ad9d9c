using System;
using System.Collections.Generic;
using System.IO;
using System.Security.Cryptography;
using System.Text;
using Debug = VeltoEngine.Debug;

// Signs requests by OAuth 1.0 with HMAC-SHA1: keeps one consumer's protocol parameters, builds the
// signature base string, signs it and formats the authorization header; can also run the token
// exchange itself. Not safe to share between threads.
public class OAuthSigner
{
    private const string kPrefix = "oauth_";
    private const string kSecretSuffix = "_secret";
    private const string kSignatureMethod = "HMAC-SHA1";
    private const string kVersion = "1.0";
    private const string kHeaderScheme = "OAuth";
    private const string kHeaderPairFormat = "{0}=\"{1}\", ";
    private const string kRealmFormat = "realm=\"{0}\", ";
    private const string kParameterPairFormat = "{0}={1}&";

    private static readonly DateTime epoch = new DateTime(1970, 1, 1, 0, 0, 0, 0, DateTimeKind.Utc);
    private static readonly string unreservedCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~";

    private readonly SortedDictionary<string, string> parameters =
        new SortedDictionary<string, string>(StringComparer.Ordinal);
    private readonly RandomNumberGenerator random;

    // The token exchange blocks its thread; a server that stops answering ends it after this long.
    public int exchangeTimeoutMilliseconds = 30000;

    public OAuthSigner()
    {
        random = RandomNumberGenerator.Create();
        parameters["consumer_key"] = string.Empty;
        parameters["consumer_secret"] = string.Empty;
        parameters["token"] = string.Empty;
        parameters["token_secret"] = string.Empty;
        parameters["signature"] = string.Empty;
        parameters["timestamp"] = newTimestamp();
        parameters["nonce"] = newNonce();
        parameters["signature_method"] = kSignatureMethod;
        parameters["version"] = kVersion;
        parameters["verifier"] = string.Empty;
    }

    public OAuthSigner(string consumerKey, string consumerSecret, string token, string tokenSecret) : this()
    {
        this["consumer_key"] = consumerKey;
        this["consumer_secret"] = consumerSecret;
        this["token"] = token;
        this["token_secret"] = tokenSecret;
    }

    public string this[string name]
    {
        get
        {
            string value;
            if (name == null || !parameters.TryGetValue(name, out value))
                throw new ArgumentException("There is no OAuth parameter named " + name, "name");
            return value;
        }
        set
        {
            if (name == null || !parameters.ContainsKey(name))
                throw new ArgumentException("There is no OAuth parameter named " + name, "name");
            parameters[name] = value ?? string.Empty;
        }
    }

    public string newTimestamp()
    {
        return toUnixTime(DateTime.UtcNow).ToString(System.Globalization.CultureInfo.InvariantCulture);
    }

    // Letters a-z one time in three, digits otherwise; from the cryptographic generator, since a
    // guessable nonce lets a request be replayed.
    public string newNonce()
    {
        StringBuilder nonce = new StringBuilder(8);
        for (int i = 0; i < 8; i++)
        {
            if (below(3) == 0)
                nonce.Append((char)('a' + below(26)));
            else
                nonce.Append((char)('0' + below(10)));
        }
        return nonce.ToString();
    }

    // A uniform integer in [0, bound), without modulo bias.
    private int below(int bound)
    {
        byte[] one = new byte[1];
        int limit = 256 - 256 % bound;
        do
            random.GetBytes(one);
        while (one[0] >= limit);
        return one[0] % bound;
    }

    public void renewNonceAndTimestamp()
    {
        parameters["nonce"] = newNonce();
        parameters["timestamp"] = newTimestamp();
    }

    public string generateAuthorizationHeader(string url, string method)
    {
        return generateAuthorizationHeader(url, method, null);
    }

    public string generateAuthorizationHeader(string url, string method, string realm)
    {
        return generateAuthorizationHeader(url, method, realm, null);
    }

    // The form body's parameters are signed with the query's: pass the body a form post sends.
    public string generateAuthorizationHeader(string url, string method, string realm, string formBody)
    {
        if (string.IsNullOrEmpty(parameters["consumer_key"]))
            throw new ArgumentException("consumer_key is empty");
        if (string.IsNullOrEmpty(parameters["signature_method"]))
            throw new ArgumentException("signature_method is empty");
        sign(url, method, formBody);
        StringBuilder list = new StringBuilder();
        foreach (KeyValuePair<string, string> pair in parameters)
        {
            if (pair.Value.Length > 0 && !pair.Key.EndsWith(kSecretSuffix, StringComparison.Ordinal))
                list.AppendFormat(kHeaderPairFormat, kPrefix + pair.Key, percentEncode(pair.Value));
        }
        string joined = list.ToString().TrimEnd(' ').TrimEnd(',');
        StringBuilder header = new StringBuilder(kHeaderScheme).Append(' ');
        if (realm != null)
            header.AppendFormat(kRealmFormat, realm);
        return header.Append(joined).ToString();
    }

    public string generateAuthorizationHeaderWithRenewal(string url, string method, string realm = null)
    {
        renewNonceAndTimestamp();
        return generateAuthorizationHeader(url, method, realm);
    }

    public string signatureBaseString(string url, string method)
    {
        return signatureBaseString(url, method, null);
    }

    // The path as the request sends it: Uri.AbsolutePath unescapes %7E and the like, and the server
    // signs the bytes it received. A path that is not sendable as written goes as Uri escapes it.
    private static string requestPath(Uri uri, string url)
    {
        int scheme = url.IndexOf("://", StringComparison.Ordinal);
        int start = url.IndexOfAny(new char[] {'/', '?', '#'}, scheme < 0 ? 0 : scheme + 3);
        if (start < 0 || url[start] != '/')
            return uri.AbsolutePath;
        int end = url.IndexOfAny(new char[] {'?', '#'}, start);
        string path = end < 0 ? url.Substring(start) : url.Substring(start, end - start);
        foreach (char c in path)
            if (c <= ' ' || c >= 0x7F || "\"<>\\^`{|}".IndexOf(c) >= 0)
                return uri.AbsolutePath;
        return path;
    }

    public string signatureBaseString(string url, string method, string formBody)
    {
        Uri uri = new Uri(url);
        StringBuilder normalized = new StringBuilder();
        normalized.Append(uri.Scheme).Append("://").Append(uri.Host);
        bool defaultPort = (uri.Scheme == "http" && uri.Port == 80) || (uri.Scheme == "https" && uri.Port == 443);
        if (!defaultPort)
            normalized.Append(':').Append(uri.Port);
        normalized.Append(requestPath(uri, url));

        // Each name and value is decoded, then encoded on its own, and the pairs sorted by encoded
        // name, then value: reserved characters and repeated names sign as the server checks them.
        List<KeyValuePair<string, string>> pairs = new List<KeyValuePair<string, string>>();
        List<KeyValuePair<string, string>> requestPairs = queryPairs(uri.Query, true);
        requestPairs.AddRange(queryPairs(formBody, true));
        foreach (KeyValuePair<string, string> pair in requestPairs)
        {
            string name = formDecode(pair.Key);
            if (name == kPrefix + "signature")
                continue;
            pairs.Add(new KeyValuePair<string, string>(percentEncode(name), percentEncode(formDecode(pair.Value))));
        }
        foreach (KeyValuePair<string, string> pair in parameters)
        {
            if (pair.Value.Length == 0 || pair.Key.EndsWith(kSecretSuffix, StringComparison.Ordinal) ||
                pair.Key == "signature")
                continue;
            pairs.Add(new KeyValuePair<string, string>(percentEncode(kPrefix + pair.Key), percentEncode(pair.Value)));
        }
        pairs.Sort((a, b) =>
        {
            int byName = string.CompareOrdinal(a.Key, b.Key);
            return byName != 0 ? byName : string.CompareOrdinal(a.Value, b.Value);
        });
        StringBuilder joined = new StringBuilder();
        foreach (KeyValuePair<string, string> pair in pairs)
            joined.AppendFormat(kParameterPairFormat, pair.Key, pair.Value);
        string list = joined.ToString().TrimEnd('&');
        return method + "&" + percentEncode(normalized.ToString()) + "&" + percentEncode(list);
    }

    public string sign(string url, string method)
    {
        return sign(url, method, null);
    }

    public string sign(string url, string method, string formBody)
    {
        if (parameters["signature_method"] != kSignatureMethod)
            throw new NotSupportedException("The signature method " + parameters["signature_method"] +
                                            " is not supported");
        string key = percentEncode(parameters["consumer_secret"]) + "&" + percentEncode(parameters["token_secret"]);
        using (HMACSHA1 hmac = new HMACSHA1(Encoding.ASCII.GetBytes(key)))
        {
            byte[] hash = hmac.ComputeHash(Encoding.ASCII.GetBytes(signatureBaseString(url, method, formBody)));
            parameters["signature"] = Convert.ToBase64String(hash);
        }
        return parameters["signature"];
    }

    // The query's pairs in order, repeated names kept, empty pieces skipped. For a listing the
    // protocol parameters are skipped and a value ends at a second '='; for signing every pair
    // counts and its value is all that follows the first '='.
    private static List<KeyValuePair<string, string>> queryPairs(string query, bool signing)
    {
        List<KeyValuePair<string, string>> pairs = new List<KeyValuePair<string, string>>();
        if (string.IsNullOrEmpty(query))
            return pairs;
        if (query.StartsWith("?", StringComparison.Ordinal))
            query = query.Substring(1);
        foreach (string piece in query.Split('&'))
        {
            if (piece.Length == 0 || (!signing && piece.StartsWith(kPrefix, StringComparison.Ordinal)))
                continue;
            int equals = piece.IndexOf('=');
            if (equals < 0)
                pairs.Add(new KeyValuePair<string, string>(piece, string.Empty));
            else
            {
                int next = signing ? -1 : piece.IndexOf('=', equals + 1);
                string value = next < 0 ? piece.Substring(equals + 1) : piece.Substring(equals + 1, next - equals - 1);
                pairs.Add(new KeyValuePair<string, string>(piece.Substring(0, equals), value));
            }
        }
        return pairs;
    }

    // Form decoding: '+' is a space, then percent escapes.
    internal static string formDecode(string text)
    {
        return Uri.UnescapeDataString(text.Replace('+', ' '));
    }

    // Runs the token exchange and stores the token and its secret; false (and a logged error) when
    // it failed, the stored token left as it was.
    public bool acquireRequestToken(string url, string method)
    {
        renewNonceAndTimestamp();
        return exchange(url, method, false);
    }

    public bool acquireAccessToken(string url, string method, string verifier)
    {
        renewNonceAndTimestamp();
        this["verifier"] = verifier;
        return exchange(url, method, true);
    }

    private bool exchange(string url, string method, bool accessToken)
    {
        try
        {
            if (!isSecureUrl(url))
            {
                Debug.LogError("OAuth token exchange refused: " + url + " is not an https URL");
                return false;
            }
            string header = generateAuthorizationHeader(url, method);
            string body = BlockingHttpRequest.send(new Uri(url), method, header, exchangeTimeoutMilliseconds);
            OAuthTokenResponse token = new OAuthTokenResponse(body);
            string value;
            if (!token.values.TryGetValue("oauth_token", out value))
            {
                Debug.LogError("OAuth token exchange with " + hostOf(url) + " returned no token");
                return false;
            }
            parameters["token"] = value;
            string secret;
            bool hasSecret = token.values.TryGetValue("oauth_token_secret", out secret);
            if (hasSecret || accessToken)
                parameters["token_secret"] = secret ?? string.Empty;
            return true;
        }
        catch (Exception error)
        {
            Debug.LogError("OAuth token exchange with " + hostOf(url) + " failed: " + error.Message);
            return false;
        }
    }

    private static string hostOf(string url)
    {
        Uri uri;
        return Uri.TryCreate(url, UriKind.Absolute, out uri) ? uri.Host : "(no URL)";
    }

    // Secrets travel over https only; plain http is accepted for the loopback address alone.
    public static bool isSecureUrl(string url)
    {
        Uri uri;
        if (url == null || !Uri.TryCreate(url, UriKind.Absolute, out uri))
            return false;
        if (uri.Scheme == Uri.UriSchemeHttps)
            return true;
        return uri.Scheme == Uri.UriSchemeHttp && uri.IsLoopback;
    }

    public static string percentEncode(string text)
    {
        if (text == null)
            return string.Empty;
        StringBuilder encoded = new StringBuilder(text.Length);
        foreach (byte b in Encoding.UTF8.GetBytes(text))
        {
            if (b < 128 && unreservedCharacters.IndexOf((char)b) >= 0)
                encoded.Append((char)b);
            else
                encoded.Append('%').Append(b.ToString("X2"));
        }
        return encoded.ToString();
    }

    public static SortedDictionary<string, string> parseQuery(string query)
    {
        SortedDictionary<string, string> map = new SortedDictionary<string, string>(StringComparer.Ordinal);
        foreach (KeyValuePair<string, string> pair in queryPairs(query, false))
            map[pair.Key] = pair.Value;
        return map;
    }

    // Name=value pairs of a URL's query or of a form-encoded body, decoded; pieces without "=" are skipped.
    public static Dictionary<string, string> parseQueryString(string text)
    {
        Dictionary<string, string> map = new Dictionary<string, string>();
        if (text == null)
            return map;
        string[] halves = text.Split('?');
        string query = halves.Length == 2 ? halves[1] : text;
        foreach (string piece in query.Split('&'))
        {
            int equals = piece.IndexOf('=');
            if (equals <= 0)
                continue;
            map[formDecode(piece.Substring(0, equals))] = formDecode(piece.Substring(equals + 1));
        }
        return map;
    }

    public static byte[] formatParameters(IDictionary<string, string> map)
    {
        StringBuilder text = new StringBuilder();
        foreach (KeyValuePair<string, string> pair in map)
        {
            if (!string.IsNullOrEmpty(pair.Value))
                text.AppendFormat(kParameterPairFormat, percentEncode(pair.Key), percentEncode(pair.Value));
        }
        return Encoding.UTF8.GetBytes(text.ToString().TrimEnd(' ', ',', '&'));
    }

    public SortedDictionary<string, string> mergeParameters(IDictionary<string, string> map)
    {
        SortedDictionary<string, string> merged = new SortedDictionary<string, string>(StringComparer.Ordinal);
        foreach (KeyValuePair<string, string> pair in map)
            merged[pair.Key] = pair.Value;
        foreach (KeyValuePair<string, string> pair in parameters)
        {
            if (pair.Value.Length > 0 && !pair.Key.EndsWith(kSecretSuffix, StringComparison.Ordinal))
                merged[kPrefix + pair.Key] = pair.Value;
        }
        return merged;
    }

    public static long toUnixTime(DateTime date)
    {
        return (long)Math.Round((date.ToUniversalTime() - epoch).TotalSeconds);
    }

    public static DateTime fromUnixTime(long seconds)
    {
        return epoch.AddSeconds(seconds);
    }
}

// A token exchange's response body: form-encoded name=value pairs, decoded.
public class OAuthTokenResponse
{
    public string responseText { get; set; }
    public Dictionary<string, string> values { get; private set; }

    public OAuthTokenResponse(string text)
    {
        responseText = text;
        values = new Dictionary<string, string>();
        if (text == null)
            return;
        foreach (string piece in text.Split('&'))
        {
            if (piece.Length == 0)
                continue;
            int equals = piece.IndexOf('=');
            string name = equals < 0 ? piece : piece.Substring(0, equals);
            string value = equals < 0 ? string.Empty : piece.Substring(equals + 1);
            values[OAuthSigner.formDecode(name)] = OAuthSigner.formDecode(value);
        }
    }

    public string this[string name]
    {
        get
        {
            string value;
            return values.TryGetValue(name, out value) ? value : null;
        }
    }
}
