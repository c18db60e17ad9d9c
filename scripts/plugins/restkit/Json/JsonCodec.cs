using System;

// The one JSON entry point of the service scripts. It never raises on bad text or values: it
// returns null and logs one message.
public static class JsonCodec
{
    // True selects the token codec; nothing in the program clears it.
    public static bool useTokenCodec;

    static JsonCodec()
    {
        useTokenCodec = true;
    }

    public static object readValue(string json)
    {
        if (useTokenCodec)
            return JsonTokenCodec.readValue(json);
        object value;
        try
        {
            value = JsonBasicReader.read(json);
        }
        catch (Exception)
        {
            value = null;
        }
        if (value == null)
            JsonTokenCodec.logDecodeFailure(json, RestKitConstants.NoValueRead, 0);
        return value;
    }

    // The same as readValue.
    public static object readText(string json)
    {
        return readValue(json);
    }

    public static T readValueAs<T>(string json, string rootKey = null)
    {
        if (useTokenCodec)
            return JsonTokenCodec.readAs<T>(json, rootKey);
        return (T)(object)ObjectDecoder.decodeText<T>(json, rootKey);
    }

    public static T readObjectAs<T>(object value, string rootKey = null)
    {
        return JsonTokenCodec.convertTo<T>(value, rootKey);
    }

    public static string writeValue(object value)
    {
        string json = useTokenCodec ? JsonTokenCodec.writeValue(value) : JsonBasicWriter.write(value);
        if (json == null)
            logWriteFailure(value);
        return json;
    }

    public static string writeValueSecondary(object value)
    {
        string json = JsonBasicWriter.write(value);
        if (json == null)
            logWriteFailure(value);
        return json;
    }

    private static void logWriteFailure(object value)
    {
        KitUtilities.logValue(RestKitConstants.EncodeFailed);
        string text;
        try
        {
            text = value.ToString();
        }
        catch (Exception error)
        {
            text = value.GetType().FullName + " (" + error.Message + ")";
        }
        KitUtilities.logValue(text);
    }
}
