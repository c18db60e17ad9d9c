using System;
using System.Collections.Generic;
using System.Globalization;

// A failed platform-service operation, built from the bridge's error text: a JSON object with
// "code", "domain", "message" and "userInfo", or a plain message.
public class ServiceError
{
    private const string kGenericMessage = "Unknown error";
    private const string kTextForm = "ServiceError: {0}";

    private bool fromPlainText;

    public string message { get; set; }
    public string domain { get; set; }
    public int code { get; set; }
    public IDictionary<string, object> userInfo { get; set; }

    public ServiceError() {}

    // Never raises: a code that is not a 32-bit integer (platforms send 64-bit codes) reads as -1.
    public static ServiceError CreateFromText(string text)
    {
        ServiceError error = new ServiceError();
        if (text == null || !text.StartsWith("{", StringComparison.Ordinal))
        {
            error.message = text;
            error.fromPlainText = true;
            return error;
        }
        IDictionary<string, object> map = JsonCodec.readValue(text) as IDictionary<string, object>;
        if (map == null)
        {
            error.message = kGenericMessage;
            return error;
        }
        error.message = textOf(map, "message");
        error.domain = textOf(map, "domain");
        string code = textOf(map, "code");
        int parsed;
        error.code = code != null && int.TryParse(code, NumberStyles.Integer, CultureInfo.InvariantCulture,
                                                  out parsed) ? parsed : -1;
        object userInfo;
        map.TryGetValue("userInfo", out userInfo);
        error.userInfo = userInfo as IDictionary<string, object>;
        return error;
    }

    private static string textOf(IDictionary<string, object> map, string key)
    {
        object value;
        if (!map.TryGetValue(key, out value))
            return null;
        return value == null ? null : Convert.ToString(value, CultureInfo.InvariantCulture);
    }

    public override string ToString()
    {
        if (fromPlainText)
            return string.Format(kTextForm, message);
        try
        {
            string formatted = JsonFormatter.formatText(JsonCodec.writeValue(this));
            if (formatted != null)
                return string.Format(kTextForm, formatted);
        }
        catch (Exception)
        {
        }
        return string.Format(kTextForm, message);
    }
}
