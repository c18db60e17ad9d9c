using System.Collections.Generic;

// JSON text to and from the decoded list and map forms, for the service scripts.
public static class JsonTextConversions
{
    public static IList<object> textToList(this string json)
    {
        return JsonCodec.readValue(json) as IList<object>;
    }

    public static IDictionary<string, object> textToMap(this string json)
    {
        return JsonCodec.readValue(json) as IDictionary<string, object>;
    }

    public static string listToText(this IList<object> list)
    {
        return JsonCodec.writeValue(list);
    }

    public static string mapToText(this IDictionary<string, object> map)
    {
        return JsonCodec.writeValue(map);
    }
}
