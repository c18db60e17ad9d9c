using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace RestKitScripts
{
    // Decoded values as text that names each value's kind: Int64 12, Double 1000, "text", [..], {..}.
    public static class Show
    {
        public static string Of(object value)
        {
            StringBuilder text = new StringBuilder();
            Append(value, text);
            return text.ToString();
        }

        private static void Append(object value, StringBuilder text)
        {
            if (value == null)
            {
                text.Append("null");
                return;
            }
            string s = value as string;
            if (s != null)
            {
                text.Append('"').Append(s).Append('"');
                return;
            }
            IDictionary<string, object> map = value as IDictionary<string, object>;
            if (map != null)
            {
                text.Append('{');
                bool first = true;
                foreach (KeyValuePair<string, object> entry in map)
                {
                    text.Append(first ? "" : ", ").Append(entry.Key).Append(": ");
                    Append(entry.Value, text);
                    first = false;
                }
                text.Append('}');
                return;
            }
            IDictionary other = value as IDictionary;
            if (other != null)
            {
                text.Append('{');
                bool first = true;
                foreach (DictionaryEntry entry in other)
                {
                    text.Append(first ? "" : ", ").Append(entry.Key).Append(": ");
                    Append(entry.Value, text);
                    first = false;
                }
                text.Append('}');
                return;
            }
            IEnumerable list = value as IEnumerable;
            if (list != null)
            {
                text.Append('[');
                bool first = true;
                foreach (object item in list)
                {
                    text.Append(first ? "" : ", ");
                    Append(item, text);
                    first = false;
                }
                text.Append(']');
                return;
            }
            text.Append(value.GetType().Name).Append(' ');
            text.Append(string.Format(CultureInfo.InvariantCulture, "{0}", value));
        }

        // UTF-16 units in hex, for surrogate checks.
        public static string Units(string s)
        {
            if (s == null)
                return "null";
            StringBuilder text = new StringBuilder();
            foreach (char c in s)
                text.Append(text.Length > 0 ? " " : "").Append(((int)c).ToString("X4"));
            return text.ToString();
        }
    }
}
