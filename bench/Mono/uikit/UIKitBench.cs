using System.Collections.Generic;
using System.Text;

namespace UIKitBench
{
    // The toolkit's growable list and a plain List<T> doing the same work; each returns a value built
    // from every entry, so that the JIT keeps the work.
    public static class Lists
    {
        private static GrowList<int> grow = new GrowList<int>();
        private static List<int> list = new List<int>();

        public static int GrowAdd(int count)
        {
            grow = new GrowList<int>();
            for (int i = 0; i < count; i++)
                grow.Add(i);
            return grow.count;
        }

        public static int ListAdd(int count)
        {
            list = new List<int>();
            for (int i = 0; i < count; i++)
                list.Add(i);
            return list.Count;
        }

        public static int GrowIterate()
        {
            int sum = 0;
            for (int i = 0; i < grow.count; i++)
                sum += grow[i];
            return sum;
        }

        public static int ListIterate()
        {
            int sum = 0;
            for (int i = 0; i < list.Count; i++)
                sum += list[i];
            return sum;
        }

        // From the end, as the toolkit empties its lists.
        public static int GrowRemove()
        {
            int sum = 0;
            while (grow.count > 0)
                sum += grow.TakeLast();
            return sum;
        }

        public static int ListRemove()
        {
            int sum = 0;
            while (list.Count > 0)
            {
                int last = list.Count - 1;
                sum += list[last];
                list.RemoveAt(last);
            }
            return sum;
        }
    }

    // Lookups of every key of a table of `keys` rows in two languages: through the localisation table
    // with its variant check, and in a plain dictionary of the same texts.
    public static class Lookups
    {
        private static string[] names;
        private static Dictionary<string, string> plain;

        public static bool Load(int keys)
        {
            StringBuilder csv = new StringBuilder("KEY,English,French\n");
            names = new string[keys];
            plain = new Dictionary<string, string>();
            for (int i = 0; i < keys; i++)
            {
                names[i] = "key" + i;
                csv.Append(names[i]).Append(",Text ").Append(i).Append(",Texte ").Append(i).Append('\n');
                plain.Add(names[i], "Text " + i);
            }
            LocalizationTable.customLoader = name => null;
            return LocalizationTable.LoadCsvTable(Encoding.UTF8.GetBytes(csv.ToString())) &&
                   LocalizationTable.SelectColumn("English") && LocalizationTable.Get(names[0]) == "Text 0";
        }

        public static int TableGet(int rounds)
        {
            int length = 0;
            for (int r = 0; r < rounds; r++)
                for (int i = 0; i < names.Length; i++)
                    length += LocalizationTable.Get(names[i]).Length;
            return length;
        }

        public static int DictionaryGet(int rounds)
        {
            int length = 0;
            string text;
            for (int r = 0; r < rounds; r++)
                for (int i = 0; i < names.Length; i++)
                    length += plain.TryGetValue(names[i], out text) ? text.Length : names[i].Length;
            return length;
        }
    }
}
