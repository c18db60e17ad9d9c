using System;
using System.Collections.Generic;
using System.Text;
using VeltoEngine;

namespace RestKitScenes
{
    // Decodes a payload as the service bridge sends it, prints the decoded tree ("json: " lines),
    // re-encodes it and logs it indented; then outside texts that must fail without ending the run.
    public class JsonProbe : MonoBehaviour
    {
        private const string kPayload =
            "{\"players\":[{\"playerId\":\"G:1\",\"alias\":\"Ann \\u00e9\",\"isFriend\":true}," +
            "{\"playerId\":\"G:2\",\"alias\":\"Bo\",\"isFriend\":false}],\"count\":2,\"ratio\":0.5,\"next\":null}";

        private static void Say(string text)
        {
            Console.WriteLine("json: " + text);
        }

        private static void Print(string indent, string key, object value)
        {
            IDictionary<string, object> map = value as IDictionary<string, object>;
            IList<object> list = value as IList<object>;
            string head = indent + (key != null ? key + " = " : "");
            if (map != null)
            {
                Say(head + "map of " + map.Count);
                foreach (KeyValuePair<string, object> entry in map)
                    Print(indent + "  ", entry.Key, entry.Value);
            }
            else if (list != null)
            {
                Say(head + "list of " + list.Count);
                for (int i = 0; i < list.Count; i++)
                    Print(indent + "  ", "[" + i + "]", list[i]);
            }
            else
            {
                Say(head + (value == null ? "null" : value.GetType().Name + " " + value));
            }
        }

        private void Start()
        {
            object decoded = JsonCodec.readValue(kPayload);
            Print("", null, decoded);
            string encoded = JsonCodec.writeValue(decoded);
            Say("encoded " + encoded);
            Say("same text " + (encoded == kPayload.Replace("\\u00e9", "\u00e9")));
            KitUtilities.logValue(decoded);

            StringBuilder deep = new StringBuilder();
            for (int i = 0; i < 3000; i++)
                deep.Append('[');
            Say("deep text " + (JsonCodec.readValue(deep.ToString()) == null ? "refused" : "read"));
            Dictionary<string, object> self = new Dictionary<string, object>();
            self["self"] = self;
            Say("self reference " + (JsonCodec.writeValue(self) ?? "refused"));
            Say("not a number " + (JsonCodec.writeValue(double.NaN) ?? "refused"));
            ServiceError error = ServiceError.CreateFromText("{\"code\":9223372036854775807,\"message\":\"m\"}");
            Say("error code " + error.code + " message " + error.message);
            Say("done");
        }
    }
}
