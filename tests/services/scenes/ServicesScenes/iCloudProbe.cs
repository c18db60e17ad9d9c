using System;
using System.Collections.Generic;
using System.IO;
using VeltoEngine;

namespace ServicesScenes
{
    // Writes cloud preferences, a dictionary and a document, lists the documents, then plays
    // another device that changes the store file, and prints one "cloud: " line per event.
    public class iCloudProbe : MonoBehaviour
    {
        private int m_Frame;

        private static void Say(string text)
        {
            Console.WriteLine("cloud: " + text);
        }

        private void Start()
        {
            iCloudManager.onKeyValueStoreDidChange += keys =>
            {
                List<string> names = new List<string>();
                foreach (object key in keys)
                    names.Add((string)key);
                Say("changed elsewhere " + string.Join(",", names.ToArray()) + ", k now " + CloudPrefs.getInt("k") +
                    ", fromOther " + CloudPrefs.getString("fromOther"));
            };
            iCloudManager.onDocumentStoreUpdated += documents =>
            {
                List<string> names = documents.ConvertAll(d => d.filename + " downloaded " + d.isDownloaded +
                                                               " dated " + (d.contentChangedDate.Year > 2000));
                Say("documents " + documents.Count + " [" + string.Join(" | ", names.ToArray()) + "]");
            };
            Say("store available " + CloudPrefs.documentStoreAvailable);
            CloudPrefs.setInt("k", 7);
            Dictionary<string, object> settings = new Dictionary<string, object>();
            settings["level"] = 3;
            settings["name"] = "ann";
            CloudPrefs.setDictionary("settings", settings);
            Say("write " + DocumentStore.writeText("test.txt", "hello"));
            string cloud = iCloudBinding.DocumentsDirectory();
            foreach (string path in DocumentStore.listFiles())
                Say("listed " + Path.GetFileName(path) + " in the cloud folder " + (Path.GetDirectoryName(path) == cloud));
            Say("k " + CloudPrefs.getInt("k") + ", player prefs " + PlayerPrefs.GetInt("k") + ", settings " +
                (CloudPrefs.getDictionary("settings") == null ? "null" : CloudPrefs.getDictionary("settings").mapToText()));
            Say("read " + DocumentStore.readText("test.txt"));
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame != 10)
                return;
            // Another device's sync replaces the store file in one step.
            string store = Path.Combine(Path.GetDirectoryName(iCloudBinding.DocumentsDirectory()), "KeyValueStore.json");
            File.WriteAllText(store + ".other", "{\"fromOther\":\"yes\",\"k\":8,\"settings\":{\"level\":3,\"name\":\"ann\"}}");
            File.Replace(store + ".other", store, null);
            Say("another device wrote the store");
        }
    }
}
