using System;
using System.Collections;
using System.Globalization;
using System.IO;
using VeltoEngine;

// Shares a screenshot with a short text through one of the two social services. Its wait for the
// screenshot is the work a progress overlay shows.
public class ShareService : SceneSingleton<ShareService>, IProgressSource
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

    // The sentence, the score the run ended with in the game's number culture and the current mode's
    // name, joined as they are. A mode without a name adds nothing: its number would run on into the
    // score's digits. The run's measures go on after its end, so its score is the one kept then.
    public string BuildShareText()
    {
        LevelController level = LevelController.InstanceIfExists;
        RunTracker tracker = RunTracker.InstanceIfExists;
        int score = level != null ? level.runScore
                                  : tracker != null && tracker.run != null ? tracker.run.ComputeScore() : 0;
        CharacterAppearance appearance = CharacterAppearance.Instance;
        string mode = appearance != null && Enum.IsDefined(typeof(GameMode), appearance.currentMode)
                          ? appearance.currentMode.ToString()
                          : string.Empty;
        return LocalizationTable.Get(useTextB ? textKeyB : textKeyA) +
               score.ToString(NumberFormat, LanguageSelector.numberCulture) + mode;
    }

    public void ShareToServiceA()
    {
        Share(0);
    }

    public void ShareToServiceB()
    {
        Share(1);
    }

    // The results' share button: not while another of the screen's buttons is under way (the menu's
    // reload), and its wait holds them in turn.
    private void Share(int service)
    {
        if (!ScreenButtons.TakesTapIn((int)GameState.Results))
            return;
        StartCoroutine(ShareScreenshot(service));
    }

    public const string UnavailableTitleA = "share_unavailable_title_a";
    public const string UnavailableTitleB = "share_unavailable_title_b";
    public const string UnavailableHintKey = "share_unavailable_hint";
    public const string OkKey = "ok";
    public const string PathFormat = "{0}/{1}";
    // The least time a share waits for its screenshot, in seconds of unscaled time.
    public const float ScreenshotWait = 0.2F;

    // The frame whose picture the share waits for (-1: none), and when the wait began.
    private int m_CaptureFrame = -1;
    private float m_WaitStart;

    // From the capture until the share sheet has the post.
    public bool Sharing
    {
        get { return m_CaptureFrame >= 0; }
    }

    // Waiting, once the captured frame is drawn: an overlay shown for the wait is not in the picture.
    public bool InProgress
    {
        get { return m_CaptureFrame >= 0 && Time.frameCount > m_CaptureFrame; }
    }

    // How much of the least wait has passed.
    public float Progress
    {
        get { return InProgress ? Mathf.Clamp01((Time.unscaledTime - m_WaitStart) / ScreenshotWait) : 0F; }
    }

    // The share sheets' receivers go with the first scene's services object on a reload; the scene
    // that comes in makes them again.
    private new void OnEnable()
    {
        base.OnEnable();
        if (!Application.isPlaying)
            return;
        ServiceManagerBase.ensureManager(typeof(TwitterManager));
        ServiceManagerBase.ensureManager(typeof(FacebookManager));
    }

    private void OnDisable()
    {
        m_CaptureFrame = -1;
    }

    private static bool ServiceAvailable(int service, int check)
    {
        if (service == 0)
            return check == 0 ? TwitterBinding.isTweetSheetSupported() : TwitterBinding.canUserTweet();
        return FacebookBinding.canUserUseFacebookComposer();
    }

    private bool ExplainUnavailable(string titleKey, string textKey)
    {
        DialogManager dialog = DialogManager.Instance;
        // Nobody waits for its answer: its button closes it.
        if (dialog != null)
            dialog.ShowNotice(LocalizationTable.Get(titleKey), LocalizationTable.Get(textKey),
                              LocalizationTable.Get(UnavailableHintKey));
        return false;
    }

    private bool CheckAvailable(int service)
    {
        if (service == 0)
        {
            if (!ServiceAvailable(0, 0))
                return ExplainUnavailable(UnavailableTitleA, unavailableKeyA);
            if (!ServiceAvailable(0, 1))
                return ExplainUnavailable(UnavailableTitleA, unavailableKeyB);
            return true;
        }
        if (!ServiceAvailable(1, 0))
            return ExplainUnavailable(UnavailableTitleB, unavailableKeyC);
        return true;
    }

    // Captures a screenshot, waits until the file is written and free, posts it with the share text
    // through the chosen service and removes it.
    public IEnumerator ShareScreenshot(int service)
    {
        if (!CheckAvailable(service))
            yield break;
        string path = string.Format(PathFormat, Application.persistentDataPath, screenshotNameB);
        Application.CaptureScreenshot(screenshotNameB);
        m_CaptureFrame = Time.frameCount;
        m_WaitStart = Time.unscaledTime;
        float end = m_WaitStart + ScreenshotWait;
        while (Time.unscaledTime < end || !File.Exists(path) || IsFileLocked(path))
            yield return null;
        m_CaptureFrame = -1;
        string text = BuildShareText();
        if (service == 0)
            TwitterBinding.showTweetComposer(text, path, screenshotNameA);
        else
            FacebookBinding.showFacebookComposer(text, path, screenshotNameA);
        try
        {
            File.Delete(path);
        }
        catch (Exception error)
        {
            Debug.LogError("ShareService: could not delete " + path + ": " + error.Message);
        }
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
