using System;
using System.Collections.Generic;
using System.Globalization;

// How Game Center records read their fields from a decoded JSON object.
internal static class GameCenterRecordFields
{
    private static readonly DateTime kEpoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    public static string text(IDictionary<string, object> map, string key)
    {
        object value;
        return map.TryGetValue(key, out value) ? value as string : null;
    }

    public static bool flag(IDictionary<string, object> map, string key)
    {
        object value;
        return map.TryGetValue(key, out value) && (bool)value;
    }

    // A number's text form, or null when the key is missing.
    public static string number(IDictionary<string, object> map, string key)
    {
        object value;
        if (!map.TryGetValue(key, out value))
            return null;
        return Convert.ToString(value, CultureInfo.InvariantCulture);
    }

    public static long int64(IDictionary<string, object> map, string key)
    {
        string value = number(map, key);
        return value == null ? 0L : long.Parse(value, CultureInfo.InvariantCulture);
    }

    public static ulong uint64(IDictionary<string, object> map, string key)
    {
        string value = number(map, key);
        return value == null ? 0UL : ulong.Parse(value, CultureInfo.InvariantCulture);
    }

    public static int int32(IDictionary<string, object> map, string key)
    {
        string value = number(map, key);
        return value == null ? 0 : int.Parse(value, CultureInfo.InvariantCulture);
    }

    public static uint uint32(IDictionary<string, object> map, string key)
    {
        string value = number(map, key);
        return value == null ? 0U : uint.Parse(value, CultureInfo.InvariantCulture);
    }

    public static float single(IDictionary<string, object> map, string key)
    {
        string value = number(map, key);
        return value == null ? 0f : float.Parse(value, CultureInfo.InvariantCulture);
    }

    // Seconds since 1970-01-01 00:00 UTC; a missing key is the zero date-time.
    public static DateTime date(IDictionary<string, object> map, string key)
    {
        string value = number(map, key);
        if (value == null)
            return new DateTime();
        return kEpoch.AddSeconds(double.Parse(value, CultureInfo.InvariantCulture));
    }

    public static List<T> parseList<T>(string json, Func<IDictionary<string, object>, T> make)
    {
        IList<object> items = json.textToList();
        List<T> records = new List<T>(items.Count);
        foreach (object item in items)
            records.Add(make((IDictionary<string, object>)item));
        return records;
    }
}
