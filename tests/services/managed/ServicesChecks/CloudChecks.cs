using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    // The iCloud binding's defaults off the device, the manager's events and the document store.
    public static class CloudChecks
    {
        private static string Shown(object value)
        {
            return value == null ? "null" : "'" + value + "'";
        }

        public static void Elsewhere(CheckTable table)
        {
            table.Bool("not the iPhone player", Application.platform != RuntimePlatform.IPhonePlayer, true);
            IList<object> keys = iCloudBinding.AllKeys();
            table.Bool("keys not null", keys != null, true);
            table.Int("keys empty", keys.Count, 0);
            table.Bool("a new list each call", !ReferenceEquals(keys, iCloudBinding.AllKeys()), true);
            IDictionary<string, object> map = iCloudBinding.DictionaryForKey("d");
            table.Bool("map not null", map != null, true);
            table.Int("map empty", map.Count, 0);
            table.Bool("a new map each call", !ReferenceEquals(map, iCloudBinding.DictionaryForKey("d")), true);
            table.Equal("string is empty", Shown(iCloudBinding.StringForKey("k")), "''");
            table.Equal("token is empty", Shown(iCloudBinding.UbiquityIdentityToken()), "''");
            table.Equal("folder is empty", Shown(iCloudBinding.DocumentsDirectory()), "''");
            table.Int("int", iCloudBinding.IntForKey("k"), 0);
            table.Same("double", iCloudBinding.DoubleForKey("k"), 0f);
            table.Bool("store unavailable", iCloudBinding.DocumentStoreAvailable(), false);
            table.Bool("add file", iCloudBinding.AddFile("a"), false);
            table.Bool("cloud prefs flag", CloudPrefs.documentStoreAvailable, false);
        }

        public static void Events(CheckTable table)
        {
            List<iCloudDocument> documents = null;
            IList<object> changed = null;
            int identity = 0, entitlements = 0;
            Action<List<iCloudDocument>> onDocuments = d => documents = d;
            Action<IList<object>> onChanged = k => changed = k;
            Action onIdentity = () => ++identity;
            Action onEntitlements = () => ++entitlements;
            iCloudManager.onDocumentStoreUpdated += onDocuments;
            iCloudManager.onKeyValueStoreDidChange += onChanged;
            iCloudManager.onUbiquityIdentityDidChange += onIdentity;
            iCloudManager.onEntitlementsMissing += onEntitlements;
            try
            {
                iCloudManager manager = (iCloudManager)FindReceiver();
                table.Equal("receiver object", manager == null ? "missing" : manager.gameObject.name, "iCloudManager");
                manager.documentStoreUpdated("[]");
                table.Int("empty document list", documents == null ? -1 : documents.Count, 0);
                manager.documentStoreUpdated("[{\"filename\":\"a\",\"isDownloaded\":true}]");
                table.Int("one document", documents.Count, 1);
                table.Equal("filename", documents[0].filename, "a");
                table.Bool("downloaded", documents[0].isDownloaded, true);
                table.Equal("missing date is the zero date-time", documents[0].contentChangedDate, new DateTime());
                manager.documentStoreUpdated("[{\"filename\":\"b\",\"isDownloaded\":\" FALSE \",\"contentChangedDate\":86400.5}]");
                table.Bool("bool word in any case", documents[0].isDownloaded, false);
                table.Equal("date", documents[0].contentChangedDate,
                            new DateTime(1970, 1, 2, 0, 0, 0, 500, DateTimeKind.Utc));
                manager.keyValueStoreDidChange("[\"k\"]");
                table.Equal("changed keys", changed == null ? "null" : changed.Count + ":" + changed[0], "1:k");
                manager.keyValueStoreDidChange("{}");
                table.Bool("not a list gives null", changed == null, true);
                manager.ubiquityIdentityDidChange("whatever");
                manager.entitlementsMissing("");
                table.Int("identity", identity, 1);
                table.Int("entitlements", entitlements, 1);
            }
            finally
            {
                iCloudManager.onDocumentStoreUpdated -= onDocuments;
                iCloudManager.onKeyValueStoreDidChange -= onChanged;
                iCloudManager.onUbiquityIdentityDidChange -= onIdentity;
                iCloudManager.onEntitlementsMissing -= onEntitlements;
            }
        }

        // Subscribing has run the class's static initialiser, which creates the receiver.
        private static object FindReceiver()
        {
            return VeltoEngine.Object.FindObjectOfType(typeof(iCloudManager));
        }

        private static string Raised(Func<object> action)
        {
            try
            {
                return Shown(action());
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        // Off the device the store is the persistent data folder.
        public static void Documents(CheckTable table)
        {
            string folder = Application.persistentDataPath;
            table.Equal("local folder", DocumentStore.folder.directory, folder);
            table.Bool("write", DocumentStore.writeText("save.txt", "one"), true);
            table.Bool("overwrite", DocumentStore.writeText("save.txt", "two"), true);
            table.Equal("read", DocumentStore.readText("save.txt"), "two");
            table.Bool("bytes", DocumentStore.writeBytes("b.bin", new byte[] { 1, 2 }), true);
            table.Equal("read bytes", BitConverter.ToString(DocumentStore.readBytes("b.bin")), "01-02");
            table.Equal("missing reads null", Shown(DocumentStore.readText("none")), "null");
            List<string> files = new List<string>(DocumentStore.listFiles());
            table.Bool("full paths", files.Contains(Path.Combine(folder, "save.txt")), true);
            table.Bool("no temporary file", files.Exists(f => f.EndsWith(".velto-partial")), false);
            table.Bool("exists", DocumentStore.exists("save.txt"), true);
            table.Bool("delete", DocumentStore.delete("save.txt"), true);
            table.Bool("gone", DocumentStore.exists("save.txt"), false);
            DocumentStore.delete("b.bin");

            // Names from scripts or from other devices never leave the folder: a folder one level
            // down, with a file beside it that the names below would reach.
            string inner = Path.Combine(folder, "docs");
            Directory.CreateDirectory(inner);
            LocalDocumentFolder docs = new LocalDocumentFolder(inner);
            File.WriteAllText(Path.Combine(folder, "outside.txt"), "keep");
            string[] badNames = { "../outside.txt", "..", ".", "", null, "a/b", "a\\b", "/etc/passwd", "x.velto-partial" };
            foreach (string name in badNames)
            {
                string shown = Shown(name);
                string[] log = LogRecorder.During(() => docs.writeText(name, "bad"));
                table.Bool("write refused " + shown, docs.writeText(name, "bad"), false);
                table.Bool("logged " + shown, log.Length == 1 && log[0].StartsWith("Error:") && log[0].Contains(inner), true);
                table.Bool("delete refused " + shown, docs.delete(name), false);
                table.Equal("read refused " + shown, Raised(() => docs.readText(name)), "null");
                table.Bool("bytes refused " + shown, docs.writeBytes(name, new byte[1]), false);
                table.Bool("exists refused " + shown, docs.exists(name), false);
            }
            table.Equal("outside untouched", File.ReadAllText(Path.Combine(folder, "outside.txt")), "keep");
            table.Int("nothing written inside", docs.listFiles().Length, 0);
            File.Delete(Path.Combine(folder, "outside.txt"));
            Directory.Delete(inner);

            // A write that cannot happen reaches the caller, logged with the path, and keeps the old file.
            DocumentStore.writeText("kept.txt", "old");
            string blocker = Path.Combine(folder, "kept.txt.velto-partial");
            Directory.CreateDirectory(blocker);
            string[] failLog = null;
            string raised = "nothing";
            failLog = LogRecorder.During(() =>
            {
                try
                {
                    DocumentStore.writeText("kept.txt", "new");
                }
                catch (Exception e)
                {
                    raised = e.GetType().Name;
                }
            });
            Directory.Delete(blocker);
            table.Bool("failed write raises", raised != "nothing", true);
            table.Bool("failure logged with the path",
                       failLog.Length == 1 && failLog[0].Contains(Path.Combine(folder, "kept.txt")), true);
            table.Equal("old content kept", DocumentStore.readText("kept.txt"), "old");
            DocumentStore.delete("kept.txt");

            // An interrupted write's temporary file is removed when a folder is opened.
            File.WriteAllText(Path.Combine(folder, "p.txt.velto-partial"), "half");
            new LocalDocumentFolder(folder);
            table.Bool("leftover removed", File.Exists(Path.Combine(folder, "p.txt.velto-partial")), false);
        }

        private static string TypeName(Type type)
        {
            if (type == typeof(void)) return "void";
            if (type == typeof(bool)) return "bool";
            if (type == typeof(int)) return "int";
            if (type == typeof(float)) return "float";
            if (type == typeof(double)) return "double";
            if (type == typeof(string)) return "string";
            return type.Name;
        }

        // Each native as the bridge exports it: bool as 4 bytes, strings UTF-8, the value before the key.
        public static void Signatures(CheckTable table)
        {
            string[] expected =
            {
                "bool _iCloudSynchronize()", "string _iCloudUbiquityIdentityToken()",
                "void _iCloudRemoveObjectForKey(string)", "bool _iCloudHasKey(string)",
                "string _iCloudStringForKey(string)", "string _iCloudAllKeys()", "void _iCloudRemoveAll()",
                "void _iCloudSetString(string, string)", "string _iCloudDictionaryForKey(string)",
                "void _iCloudSetDictionary(string, string)", "float _iCloudDoubleForKey(string)",
                "void _iCloudSetDouble(double, string)", "int _iCloudIntForKey(string)",
                "void _iCloudSetInt(int, string)", "bool _iCloudBoolForKey(string)",
                "void _iCloudSetBool(bool, string)", "bool _iCloudDocumentStoreAvailable()",
                "string _iCloudDocumentsDirectory()", "bool _iCloudIsFileInCloud(string)",
                "bool _iCloudIsFileDownloaded(string)", "bool _iCloudAddFile(string)", "void _iCloudEvictFile(string)",
            };
            Dictionary<string, string> found = new Dictionary<string, string>();
            foreach (MethodInfo method in typeof(iCloudBinding).GetMethods(BindingFlags.NonPublic | BindingFlags.Static))
            {
                object[] imports = method.GetCustomAttributes(typeof(DllImportAttribute), false);
                if (imports.Length == 0)
                    continue;
                List<string> parameters = new List<string>();
                foreach (ParameterInfo parameter in method.GetParameters())
                    parameters.Add(TypeName(parameter.ParameterType));
                found[method.Name] = TypeName(method.ReturnType) + " " + method.Name + "(" + string.Join(", ", parameters.ToArray()) +
                                     ")" + (((DllImportAttribute)imports[0]).Value == "__Internal" ? "" : " not internal");
            }
            table.Int("22 natives", found.Count, expected.Length);
            foreach (string signature in expected)
            {
                string name = signature.Substring(signature.IndexOf(' ') + 1, signature.IndexOf('(') - signature.IndexOf(' ') - 1);
                string actual;
                table.Equal(name, found.TryGetValue(name, out actual) ? actual : "missing", signature);
            }
            table.Int("22 operations", typeof(iCloudBinding).GetMethods(BindingFlags.Public | BindingFlags.Static |
                                                                        BindingFlags.DeclaredOnly).Length, 22);
        }
    }
}
