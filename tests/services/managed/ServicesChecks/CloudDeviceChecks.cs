using System;
using System.Collections.Generic;
using System.IO;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    // The iCloud scripts on the iPhone player against the host's cloud emulation.
    public static class CloudDeviceChecks
    {
        private static string Shown(object value)
        {
            return value == null ? "null" : "'" + value + "'";
        }

        // Every operation once, in the order the test's table lists the native calls.
        public static void CallEveryOperation()
        {
            iCloudBinding.Synchronize();
            iCloudBinding.UbiquityIdentityToken();
            iCloudBinding.RemoveObjectForKey("k");
            iCloudBinding.HasKey("k");
            iCloudBinding.StringForKey("k");
            iCloudBinding.AllKeys();
            iCloudBinding.RemoveAll();
            iCloudBinding.SetString("v", "k");
            iCloudBinding.DictionaryForKey("d");
            iCloudBinding.SetDictionary("{\"a\":1}", "d");
            iCloudBinding.DoubleForKey("f");
            iCloudBinding.SetDouble(0.5, "f");
            iCloudBinding.IntForKey("i");
            iCloudBinding.SetInt(-7, "i");
            iCloudBinding.BoolForKey("b");
            iCloudBinding.SetBool(true, "b");
            iCloudBinding.DocumentStoreAvailable();
            iCloudBinding.DocumentsDirectory();
            iCloudBinding.IsFileInCloud("save.txt");
            iCloudBinding.IsFileDownloaded("save.txt");
            iCloudBinding.AddFile("save.txt");
            iCloudBinding.EvictFile("save.txt");
            // Refused in the script: no native call.
            iCloudBinding.AddFile("../save.txt");
            iCloudBinding.SetString(null, "n");
        }

        public static void Binding(CheckTable table)
        {
            table.Bool("on the iPhone player", Application.platform == RuntimePlatform.IPhonePlayer, true);
            CallEveryOperation();
        }

        public static void Store(CheckTable table)
        {
            iCloudBinding.SetInt(7, "k");
            table.Int("int round trip", iCloudBinding.IntForKey("k"), 7);
            table.Int("unset int", iCloudBinding.IntForKey("never set"), 0);
            iCloudBinding.SetDouble(0.1, "d");
            table.Same("double narrowed to single precision", iCloudBinding.DoubleForKey("d"), 0.1f);
            table.Equal("string of a number key", Shown(iCloudBinding.StringForKey("k")), "null");
            table.Equal("unset string", Shown(iCloudBinding.StringForKey("never set")), "null");
            iCloudBinding.SetString("text", "s");
            table.Equal("string round trip", iCloudBinding.StringForKey("s"), "text");
            table.Int("int of a string key", iCloudBinding.IntForKey("s"), 0);
            iCloudBinding.SetBool(true, "b");
            table.Bool("bool round trip", iCloudBinding.BoolForKey("b"), true);
            table.Bool("unset bool", iCloudBinding.BoolForKey("never set"), false);

            iCloudBinding.SetDictionary("[1]", "x");
            table.Bool("a list is not stored as a dictionary", iCloudBinding.HasKey("x"), false);
            iCloudBinding.SetDictionary("{\"n\":2,\"sub\":{\"w\":\"z\"}}", "x");
            IDictionary<string, object> map = iCloudBinding.DictionaryForKey("x");
            table.Equal("dictionary round trip", map == null ? "null" : map.mapToText(), "{\"n\":2,\"sub\":{\"w\":\"z\"}}");
            table.Equal("dictionary of a number key", Shown(iCloudBinding.DictionaryForKey("k")), "null");

            List<string> keys = new List<string>();
            foreach (object key in iCloudBinding.AllKeys())
                keys.Add((string)key);
            table.Equal("all keys", string.Join(",", keys.ToArray()), "b,d,k,s,x");
            iCloudBinding.RemoveObjectForKey("s");
            table.Bool("removed", iCloudBinding.HasKey("s"), false);

            string token = iCloudBinding.UbiquityIdentityToken();
            table.Bool("token present", !string.IsNullOrEmpty(token), true);
            table.Bool("token without <, > or space", token.IndexOfAny(new[] { '<', '>', ' ' }) < 0, true);
            table.Bool("synchronize", iCloudBinding.Synchronize(), true);

            iCloudBinding.RemoveAll();
            table.Int("remove all", iCloudBinding.AllKeys().Count, 0);
        }

        public static void Documents(CheckTable table)
        {
            table.Bool("store available", iCloudBinding.DocumentStoreAvailable(), true);
            string cloud = iCloudBinding.DocumentsDirectory();
            string local = Application.persistentDataPath;
            table.Bool("cloud folder exists", Directory.Exists(cloud), true);
            table.Bool("cloud prefs flag", CloudPrefs.documentStoreAvailable, true);
            table.Bool("the store uses the cloud folder", DocumentStore.folder is CloudDocumentFolder, true);
            table.Equal("store folder", DocumentStore.folder.directory, cloud);

            // A new name is written locally and handed over; written again, it is replaced in the cloud.
            CloudDocumentFolder folder = new CloudDocumentFolder(cloud);
            table.Bool("first write", folder.writeText("profile.txt", "one"), true);
            table.Bool("moved out of the local folder", File.Exists(Path.Combine(local, "profile.txt")), false);
            table.Equal("in the cloud folder", File.ReadAllText(Path.Combine(cloud, "profile.txt")), "one");
            table.Bool("in the cloud", iCloudBinding.IsFileInCloud("profile.txt"), true);
            table.Bool("second write", folder.writeText("profile.txt", "two"), true);
            table.Equal("overwritten in the cloud", folder.readText("profile.txt"), "two");
            table.Bool("still nothing local", File.Exists(Path.Combine(local, "profile.txt")), false);
            table.Bool("bytes", folder.writeBytes("b.bin", new byte[] { 3 }), true);
            string[] files = folder.listFiles();
            Array.Sort(files, StringComparer.Ordinal);
            table.Equal("full paths", string.Join("|", files), Path.Combine(cloud, "b.bin") + "|" + Path.Combine(cloud, "profile.txt"));

            // Evicted, the file is in the cloud but not here until the download finishes.
            iCloudBinding.EvictFile("profile.txt");
            table.Bool("evicted still in the cloud", iCloudBinding.IsFileInCloud("profile.txt"), true);
            table.Bool("evicted not downloaded", iCloudBinding.IsFileDownloaded("profile.txt"), false);
            table.Bool("add of a missing local file", iCloudBinding.AddFile("missing.txt"), false);

            // The cloud-mirrored preferences write both stores and read only the cloud one.
            CloudPrefs.setInt("both", 3);
            table.Int("mirrored to player prefs", PlayerPrefs.GetInt("both"), 3);
            table.Int("read from the cloud", CloudPrefs.getInt("both"), 3);
            PlayerPrefs.SetInt("prefs only", 5);
            table.Int("player prefs never read", CloudPrefs.getInt("prefs only"), 0);
            CloudPrefs.setBool("flag", true);
            table.Int("bool mirrored as 1", PlayerPrefs.GetInt("flag"), 1);
            CloudPrefs.setFloat("f", 0.25f);
            table.Same("float", CloudPrefs.getFloat("f"), 0.25f);
            CloudPrefs.removeObjectForKey("both");
            table.Bool("removed from both", CloudPrefs.hasKey("both") || PlayerPrefs.HasKey("both"), false);
        }
    }
}
