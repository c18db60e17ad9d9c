using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text;
using Object = VeltoEngine.Object;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    public class LanguageListener : MonoBehaviour
    {
        public static int heard;

        public void OnLanguageChanged()
        {
            heard++;
        }
    }

    // The text-asset reader and the localisation table; the host counts what they log.
    public static class LocalizationChecks
    {
        private static byte[] Bytes(string text)
        {
            return Encoding.UTF8.GetBytes(text);
        }

        // Line breaks shown, cells joined by '|'.
        private static string Shown(GrowList<string> cells)
        {
            if (cells == null)
                return "none";
            string[] shown = new string[cells.count];
            for (int i = 0; i < cells.count; i++)
                shown[i] = cells[i].Replace("\r", "<CR>").Replace("\n", "<LF>");
            return string.Join("|", shown);
        }

        private static string Rows(string data)
        {
            UITextAssetReader reader = new UITextAssetReader(Bytes(data));
            List<string> rows = new List<string>();
            for (GrowList<string> row = reader.NextCsvRow(); row != null; row = reader.NextCsvRow())
                rows.Add(Shown(row));
            return string.Join(" / ", rows.ToArray());
        }

        public static void CsvRows(CheckTable table)
        {
            string[,] cases =
            {
                {"plain cells", "a,b,c", "a|b|c"},
                {"a trailing comma adds no cell", "key,text,", "key|text"},
                {"comma, doubled quote and line break in one cell", "k,\"x, \"\"y\"\"\nz\",w", "k|x, \"y\"<LF>z|w"},
                {"CR LF inside quotes adds an empty line", "k,\"x\r\ny\"", "k|x<LF><LF>y"},
                {"leading tabs of a row are dropped", "\t\tk,v", "k|v"},
                {"the escape becomes a line break", "k,one\\ntwo", "k|one<LF>two"},
                {"blank lines between rows are skipped", "a,1\r\n\r\n\n\tb,2\n", "a|1 / b|2"},
                {"CR alone ends a line", "a,1\rb,2", "a|1 / b|2"},
                {"a closing quote ends the line", "k,\"q\"", "k|q"},
                {"an opening quote at the end of a line goes on", "k,\"\nx\",y", "k|<LF>x|y"},
                {"blank lines stay inside quotes", "k,\"a\n\n\nb\"\nn,m", "k|a<LF><LF><LF>b / n|m"},
                {"empty cells between commas", "k,,v", "k||v"},
                {"UTF-8 text", "k,\u00e9t\u00e9,\u65e5\u672c", "k|\u00e9t\u00e9|\u65e5\u672c"},
                {"only blank lines", "\r\n\n", ""},
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                table.Equal(cases[i, 0], Rows(cases[i, 1]), cases[i, 2]);

            UITextAssetReader lines = new UITextAssetReader(Bytes("a\r\nb"));
            table.Equal("NextLine stops at CR", lines.NextLine(false), "a");
            table.Equal("so the LF is an empty line", lines.NextLine(false), "");
            table.Equal("the last line runs to the end", lines.NextLine(false), "b");
            table.Bool("then nothing is left", lines.HasMore, false);
            table.Equal("and NextLine gives nothing", lines.NextLine(), null);
            table.Bool("a reader without data has no more", new UITextAssetReader((byte[])null).HasMore, false);
        }

        // Each case logs one warning.
        public static void CsvOpenQuote(CheckTable table)
        {
            table.Equal("an open quote at the end keeps the row", Rows("a,1\nk,\"abc"), "a|1 / k|abc");
            table.Equal("an open quote over lines keeps them", Rows("k,\"one\ntwo"), "k|one<LF>two");
            byte[] header = Bytes("KEY,English,\"French\nhello,Hello,Bonjour");
            GrowList<string> read = new UITextAssetReader(header).NextCsvRow();
            table.Equal("an open quote in the header keeps the cells read", Shown(read),
                        "KEY|English|French<LF>hello,Hello,Bonjour");
        }

        public static void KeyValues(CheckTable table)
        {
            string data = "// a comment\n greeting = Hello there \nno separator\n=no key\nno value=\n" +
                          "sum=1=1\nlines=one\\ntwo\ngreeting=again\r\n\tlast=x";
            Dictionary<string, string> pairs = new UITextAssetReader(Bytes(data)).ReadKeyValuePairs();
            table.Int("pairs read", pairs.Count, 4);
            table.Equal("key and value trimmed", pairs["greeting"], "Hello there");
            table.Equal("split at the first '='", pairs["sum"], "1=1");
            table.Equal("the escape becomes a line break", pairs["lines"], "one\ntwo");
            table.Equal("leading tabs dropped", pairs["last"], "x");
            table.Bool("comment skipped", pairs.ContainsKey("// a comment"), false);
            table.Bool("line without a value skipped", pairs.ContainsKey("no value"), false);
        }

        private const string Csv = "\uFEFFKeys,English,French\n" +
                                   "greet,Hello,Bonjour\n" +
                                   "greet" + UIKitConstants.VariantSuffix + ",Hi,Salut\n" +
                                   "short,Short\n" +
                                   "bye,Bye,Au revoir\n" +
                                   "bye,Duplicate,Doublon\n" +
                                   "score,Score {0} of {1},Points {0} sur {1}\n" +
                                   "brace,Score {0,Points {0\n" +
                                   "lone\n";

        private static readonly List<string> asked = new List<string>();

        // The table's state as at start, the stored choice and the loader's log cleared.
        private static void ResetTable(string storedLanguage, string csv, string flatLanguage, string flat)
        {
            const BindingFlags statics = BindingFlags.NonPublic | BindingFlags.Static;
            Type type = typeof(LocalizationTable);
            type.GetField("isLoaded", statics).SetValue(null, false);
            type.GetField("languageNames", statics).SetValue(null, new string[0]);
            type.GetField("flatTexts", statics).SetValue(null, new Dictionary<string, string>());
            type.GetField("rows", statics).SetValue(null, new Dictionary<string, string[]>());
            type.GetField("languageColumn", statics).SetValue(null, -1);
            type.GetField("currentLanguage", statics).SetValue(null, "");
            if (storedLanguage == null)
                PlayerPrefs.DeleteKey(UIKitConstants.LanguagePreferenceKey);
            else
                PlayerPrefs.SetString(UIKitConstants.LanguagePreferenceKey, storedLanguage);
            asked.Clear();
            LocalizationTable.customLoader = name =>
            {
                asked.Add(name);
                if (name == UIKitConstants.TableResourceName)
                    return csv == null ? null : Bytes(csv);
                return name == flatLanguage ? Bytes(flat) : null;
            };
        }

        private static string Stored()
        {
            return PlayerPrefs.GetString(UIKitConstants.LanguagePreferenceKey, "(none)");
        }

        public static void Table(CheckTable table)
        {
            ResetTable(null, Csv, null, null);
            GameObject listener = new GameObject("language listener");
            listener.AddComponentOfType<LanguageListener>();
            LanguageListener.heard = 0;

            table.Equal("unknown key gives the key", LocalizationTable.Get("missing"), "missing");
            table.Equal("loaded once through the loader", string.Join(",", asked.ToArray()), UIKitConstants.TableResourceName);
            table.Equal("no stored choice: the default", LocalizationTable.CurrentLanguage, UIKitConstants.DefaultLanguage);
            table.Int("selecting a column tells the scene", LanguageListener.heard, 1);
            table.Equal("the variant wins", LocalizationTable.Get("greet"), "Hi");
            table.Equal("a short row gives its text", LocalizationTable.Get("short"), "Short");
            table.Equal("header key gives the selected language", LocalizationTable.Get(UIKitConstants.HeaderKey), "English");
            table.Equal("duplicate key: the first row wins", LocalizationTable.Get("bye"), "Bye");
            table.Equal("languages from the header", string.Join(",", LocalizationTable.LanguageList), "English,French");
            table.Bool("Exists by variant", LocalizationTable.Exists("greet"), true);
            table.Bool("Exists of a key alone in its row", LocalizationTable.Exists("lone"), false);
            table.Equal("Translate is Get", LocalizationTable.Translate("bye"), "Bye");
            table.Equal("GetFormatted", LocalizationTable.GetFormatted("score", 3, 5), "Score 3 of 5");
            table.Equal("a stray brace shows the text unformatted", LocalizationTable.GetFormatted("brace", 3), "Score {0");
            table.Equal("an unknown key formats as itself", LocalizationTable.GetFormatted("{0} left", 2), "2 left");

            LocalizationTable.CurrentLanguage = "French";
            table.Equal("after switching: the variant", LocalizationTable.Get("greet"), "Salut");
            table.Equal("after switching: header key", LocalizationTable.Get(UIKitConstants.HeaderKey), "French");
            table.Equal("a row too short for the column gives the key", LocalizationTable.Get("short"), "short");
            table.Equal("the choice is stored", Stored(), "French");
            table.Int("the switch tells the scene", LanguageListener.heard, 2);
            table.Int("switching does not reload", asked.Count, 1);

            // Refused (one error each): the texts and the choice stay.
            LocalizationTable.CurrentLanguage = "German";
            LocalizationTable.CurrentLanguage = "../French";
            table.Bool("ApplyLanguage of an unknown language fails", LocalizationTable.ApplyLanguage("Klingon"), false);
            table.Equal("refused languages keep the choice", LocalizationTable.CurrentLanguage, "French");
            table.Equal("and the texts", LocalizationTable.Get("greet"), "Salut");
            table.Equal("and the stored choice", Stored(), "French");
            table.Int("nothing else was loaded", asked.Count, 1);
            Object.DestroyImmediate(listener);
        }

        public static void StoredChoice(CheckTable table)
        {
            ResetTable("French", Csv, null, null);
            table.Equal("a stored language is applied at the first lookup", LocalizationTable.Get("bye"), "Au revoir");

            // A stored name that is no column (one warning each): the default, and no resource of that name.
            ResetTable("../../Library/Preferences/secret", Csv, null, null);
            table.Equal("a stored path is not a language", LocalizationTable.Get("bye"), "Bye");
            table.Equal("the default is taken", LocalizationTable.CurrentLanguage, "English");
            table.Equal("only the table was asked for", string.Join(",", asked.ToArray()), UIKitConstants.TableResourceName);
            ResetTable("German", "KEY,French,Spanish\nbye,Au revoir,Adios\n", null, null);
            table.Equal("no default column: the first language", LocalizationTable.Get("bye"), "Au revoir");
        }

        public static void FlatForm(CheckTable table)
        {
            ResetTable("French", null, "French", "bye = Au revoir\ngreet=Bonjour\ngreet" + UIKitConstants.VariantSuffix + "=Salut");
            table.Equal("the language's own file", LocalizationTable.Get("bye"), "Au revoir");
            table.Equal("the table, then the language's file", string.Join(",", asked.ToArray()),
                        UIKitConstants.TableResourceName + ",French");
            table.Equal("with its variants", LocalizationTable.Get("greet"), "Salut");
            table.Equal("its one language", string.Join(",", LocalizationTable.LanguageList), "French");
            table.Bool("Exists", LocalizationTable.Exists("bye"), true);

            // Without a table only the engine's language names are loaded: a warning for the stored
            // name, an error for the asked one.
            ResetTable("Secret", null, "Secret", "bye=leaked");
            table.Equal("an unknown stored name loads no file", LocalizationTable.Get("bye"), "bye");
            table.Bool("an unknown name is not loaded", LocalizationTable.LoadTable("../Secret"), false);
            table.Bool("and the loader was not asked for either", asked.Contains("Secret") || asked.Contains("../Secret"), false);

            ResetTable("English", null, null, null);
            table.Equal("nothing to load: keys come back", LocalizationTable.Get("bye"), "bye");
            table.Bool("an empty language clears the choice", LocalizationTable.ApplyLanguage(""), false);
            table.Bool("and the stored preference", PlayerPrefs.HasKey(UIKitConstants.LanguagePreferenceKey), false);

            LocalizationTable.SetFlat("Spanish", Bytes("bye=Adios"));
            table.Equal("SetFlat takes over", LocalizationTable.Get("bye"), "Adios");
            table.Equal("and stores its language", Stored(), "Spanish");
            ResetTable(null, null, null, null);
            LocalizationTable.customLoader = null;
        }

        // Three refused paths and a missing file: one error each.
        public static void TextFiles(CheckTable table)
        {
            string folder = Path.Combine(Application.dataPath, "uikit-text-probe");
            Directory.CreateDirectory(folder);
            string file = Path.Combine(folder, "texts.csv");
            File.WriteAllText(file, "KEY,English\nk,v\n");
            try
            {
                UITextAssetReader inside = UITextAssetReader.FromFile(file);
                table.Equal("a file in the Data folder", Shown(inside.NextCsvRow()), "KEY|English");
                table.Equal("read to its end", Shown(inside.NextCsvRow()), "k|v");
                table.Bool("by its full path", UITextAssetReader.FromFile(Path.GetFullPath(file)).HasMore, true);
                string stepping = Path.Combine(Application.dataPath, "uikit-text-probe/../uikit-text-probe/texts.csv");
                table.Bool("a parent step that stays inside", UITextAssetReader.FromFile(stepping).HasMore, true);
                table.Bool("outside the Data folder: nothing read", UITextAssetReader.FromFile("/etc/hostname").HasMore, false);
                string escaping = Path.Combine(Application.dataPath, "../CMakeCache.txt");
                table.Bool("a parent step out of the folder", UITextAssetReader.FromFile(escaping).HasMore, false);
                // Beside the Data folder, with its name as a prefix.
                table.Bool("a folder whose name starts alike", UITextAssetReader.FromFile(Application.dataPath + "Other/x.csv").HasMore, false);
                table.Bool("a missing file: nothing read",
                           UITextAssetReader.FromFile(Path.Combine(folder, "missing.csv")).HasMore, false);
            }
            finally
            {
                File.Delete(file);
                Directory.Delete(folder);
            }
        }
    }
}
