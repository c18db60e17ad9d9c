using System;
using System.Text;
using System.Text.RegularExpressions;

// What the request debug log may show: tokens, secrets, OAuth parameters, cookies and
// authorization headers are replaced by a mark, in URLs, form-encoded or JSON bodies and headers.
public static class RequestLogRedaction
{
    public const string Mark = "[redacted]";

    private static readonly Regex s_FormPair =
        new Regex(@"(^|[?&\s])([^=&?\s]+)=([^&\s#]*)", RegexOptions.CultureInvariant);
    private static readonly Regex s_JsonPair =
        new Regex("(\"([^\"\\\\]+)\"\\s*:\\s*)\"((?:[^\"\\\\]|\\\\.)*)\"", RegexOptions.CultureInvariant);

    // Names whose values never reach the log: access_token, client_secret, oauth_*, fb_exchange_token...
    public static bool isSecretName(string name)
    {
        string lower = Uri.UnescapeDataString(name).ToLowerInvariant();
        return lower.StartsWith("oauth_", StringComparison.Ordinal) || lower.Contains("token") ||
               lower.Contains("secret") || lower.Contains("password") || lower == "signature";
    }

    public static bool isSecretHeader(string name)
    {
        string lower = name == null ? string.Empty : name.ToLowerInvariant();
        return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie" ||
               lower == "set-cookie";
    }

    public static string redactUrl(string url)
    {
        return redactText(url);
    }

    public static string redactText(string text)
    {
        if (string.IsNullOrEmpty(text))
            return text;
        string redacted = s_FormPair.Replace(text, match => isSecretName(match.Groups[2].Value)
            ? match.Groups[1].Value + match.Groups[2].Value + "=" + Mark : match.Value);
        return s_JsonPair.Replace(redacted, match => isSecretName(match.Groups[2].Value)
            ? match.Groups[1].Value + "\"" + Mark + "\"" : match.Value);
    }

    public static string redactHeader(string name, string value)
    {
        return isSecretHeader(name) ? Mark : value;
    }
}
