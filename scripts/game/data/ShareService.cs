using System;
using System.Collections;
using System.Globalization;
using System.IO;
using VeltoEngine;

// Shares a screenshot with a short text through one of the two social services.
public class ShareService : SceneSingleton<ShareService>
{
    public const string NumberFormat = "#,0";

    public string textKeyA = "share_text_a";
    public string textKeyB = "share_text_b";
    public string screenshotNameA = "share_a.png";
    public string screenshotNameB = "share_b.png";
    public string unavailableKeyA;
    public string unavailableKeyB;
    public string unavailableKeyC;
    public bool useTextB;

    // The sentence, the run's score and the current mode's name, joined as they are.
    public string BuildShareText()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        int score = tracker != null && tracker.run != null ? tracker.run.ComputeScore() : 0;
        CharacterAppearance appearance = CharacterAppearance.Instance;
        string mode = appearance != null ? appearance.currentMode.ToString() : string.Empty;
        return LocalizationTable.Get(useTextB ? textKeyB : textKeyA) +
               score.ToString(NumberFormat, CultureInfo.InvariantCulture) + mode;
    }

    public void ShareToServiceA()
    {
        StartCoroutine(ShareScreenshot(0));
    }

    public void ShareToServiceB()
    {
        StartCoroutine(ShareScreenshot(1));
    }

    // Captures and posts the screenshot; the steps come with the share coroutines.
    public IEnumerator ShareScreenshot(int service)
    {
        yield break;
    }

    public virtual bool IsFileLocked(string path)
    {
        try
        {
            using (new FileStream(path, FileMode.Open, FileAccess.ReadWrite, FileShare.None))
            {
            }
            return false;
        }
        catch (Exception error)
        {
            Debug.Log("ShareService: " + path + " cannot be opened: " + error.Message);
            return true;
        }
    }
}
