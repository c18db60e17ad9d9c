using System;
using System.Collections.Generic;
using VeltoEngine;

// On-screen buttons for the cloud-mirrored preferences and the document file store; each logs
// its result.
public class iCloudDemoScreen : DemoGuiBase
{
    private const string kMenuScene = "DemoMenu";
    private string testDocument;

    public iCloudDemoScreen()
    {
        testDocument = "demo-document.txt";
    }

    private void OnGUI()
    {
        beginColumn();

        if (button("Synchronize"))
            Debug.Log("synchronize: " + CloudPrefs.synchronize());
        if (button("Get Identity Token"))
            Debug.Log("identity token: " + iCloudBinding.UbiquityIdentityToken());
        if (button("Set and Get Values"))
        {
            CloudPrefs.setInt("demo-int", 29);
            CloudPrefs.setString("demo-string", "a demo string");
            CloudPrefs.setBool("demo-bool", true);
            CloudPrefs.setFloat("demo-float", 2.5f);
            Debug.Log("int: " + CloudPrefs.getInt("demo-int") + ", string: " + CloudPrefs.getString("demo-string") +
                      ", bool: " + CloudPrefs.getBool("demo-bool") + ", float: " + CloudPrefs.getFloat("demo-float"));
        }
        if (button("Set and Get Dictionary"))
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            map["level"] = 4;
            map["name"] = "demo";
            CloudPrefs.setDictionary("demo-dictionary", map);
            KitUtilities.logValue(CloudPrefs.getDictionary("demo-dictionary"));
        }
        if (button("Log All Values"))
        {
            foreach (object key in CloudPrefs.allKeys())
            {
                string name = (string)key;
                string text = CloudPrefs.getString(name);
                Debug.Log(name + ": " + (text ?? CloudPrefs.getFloat(name).ToString()));
            }
        }
        if (button("Remove All"))
            CloudPrefs.removeAll();

        beginRightColumn();

        if (button("Is Document Store Available"))
            Debug.Log("document store available: " + CloudPrefs.documentStoreAvailable);
        if (button("Is File in the Cloud"))
            Debug.Log("in the cloud: " + iCloudBinding.IsFileInCloud(testDocument) + ", downloaded: " +
                      iCloudBinding.IsFileDownloaded(testDocument));
        if (button("Write Document"))
        {
            write("some demo text " + randomDigit(16));
            write("other demo text");
        }
        if (button("Read Document"))
        {
            string text = DocumentStore.readText(testDocument);
            Debug.Log("document: " + (text == null ? "none" : string.Join("", text.Split('\n'))));
        }
        if (button("Evict Document"))
            iCloudBinding.EvictFile(testDocument);

        endColumn();

        if (bottomCenterButton("Back", 340f))
            Application.LoadLevelAsync(kMenuScene);
    }

    private static int randomDigit(int count)
    {
        return VeltoEngine.Random.Range(0, count);
    }

    private void write(string text)
    {
        try
        {
            Debug.Log("wrote " + testDocument + ": " + DocumentStore.writeText(testDocument, text));
        }
        catch (Exception e)
        {
            Debug.LogError("could not write " + testDocument + ": " + e.Message);
        }
    }
}
