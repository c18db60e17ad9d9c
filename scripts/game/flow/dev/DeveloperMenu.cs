#if VELTO_DEV_MENU
using System.Text;
using VeltoEngine;

// The developer overlay: screen scaling to a fixed reference width, a frames-per-second meter, debug
// switches other scripts read, a mirrored camera mode, a log mailer and the frame of the paged menu.
// Built into development builds only.
public partial class DeveloperMenu : SceneSingleton<DeveloperMenu>
{
    public const string BlurObjectName = "BackgroundBlur";
    public const string MailTo = "mailto:";
    public const string MailRecipient = "dev@velto.invalid";
    public const string MailSubject = "?subject=";
    public const string MailBody = "&body=";
    public const string SubjectFormat = "[Velto] {0}";
    public const string EscapedSpace = "+";
    public const string MailSpace = "%20";
    public const string RedactedId = "[device]";
    public const string FooterFormat = "{0} / {1}";

    public GUISkin skin;
    public GameObject infoObject;
    public GameObject weatherObject;
    public Behaviour debugBehaviour;
    public GameObject mainPanel;
    public GameObject[] extraPanels;
    public int pageCount;
    public int referenceWidth = 900;
    public GameState returnState;
    public float fpsInterval = 0.5F;

    public bool showDeviceInfo;
    public bool showWorldInfo;
    public bool showQuickBar;
    public bool showMessageLog = true;
    public bool levelDebugSwitch;
    public bool spareSwitch1;
    public bool spareSwitch2;
    public bool quickChoiceA;
    public bool quickChoiceB;
    public bool quickChoiceC;

    [System.NonSerialized] public string title;
    [System.NonSerialized] public BackgroundBlur blurEffect;
    [System.NonSerialized] public StringBuilder log = new StringBuilder();
    [System.NonSerialized] public Vector2 mainScroll;
    [System.NonSerialized] public Vector2 logScroll;
    [System.NonSerialized] public int page;
    [System.NonSerialized] public Vector3 guiScale;
    [System.NonSerialized] public float virtualWidth;
    [System.NonSerialized] public float virtualHeight;
    [System.NonSerialized] public float fps;
    [System.NonSerialized] public float fpsAccumulator;
    [System.NonSerialized] public int fpsFrames;
    [System.NonSerialized] public float fpsTimeLeft;
    [System.NonSerialized] public bool mirrored;
    // The last URL handed to the opener.
    [System.NonSerialized] public string lastMailUrl;

    private void Start()
    {
        fpsTimeLeft = fpsInterval;
        FindBlurEffect();
    }

    private void OnLevelWasLoaded(int level)
    {
        FindBlurEffect();
    }

    private void Update()
    {
        CountFrame(Time.deltaTime, Time.timeScale);
    }

    // A paused frame (no time passed) is left out: it would make the average not a number.
    public void CountFrame(float deltaTime, float timeScale)
    {
        if (deltaTime <= 0F)
            return;
        fpsTimeLeft -= deltaTime;
        fpsAccumulator += timeScale / deltaTime;
        fpsFrames += 1;
        if (fpsTimeLeft > 0F)
            return;
        fps = Mathf.Round(fpsAccumulator / fpsFrames);
        fpsTimeLeft = fpsInterval;
        fpsAccumulator = 0F;
        fpsFrames = 0;
    }

    public void ComputeScale()
    {
        ComputeScale(Screen.width, Screen.height);
    }

    public void ComputeScale(float width, float height)
    {
        virtualWidth = width;
        virtualHeight = height;
        float scale = width / referenceWidth;
        guiScale = new Vector3(scale, scale, 1F);
        virtualWidth = width / guiScale.x;
        virtualHeight = height / guiScale.y;
    }

    public string GetLog()
    {
        return log.ToString();
    }

    public void AppendLog(string text)
    {
        log.Append(text);
    }

    public void ShowExtraPanels()
    {
        SetPanels(true);
    }

    public void HideExtraPanels()
    {
        SetPanels(false);
    }

    public void ShowMainPanel()
    {
        if (mainPanel != null)
            mainPanel.SetActive(true);
    }

    public void HideAllPanels()
    {
        SetPanels(false);
        if (mainPanel != null)
            mainPanel.SetActive(false);
    }

    private void SetPanels(bool on)
    {
        if (extraPanels == null)
            return;
        foreach (GameObject panel in extraPanels)
        {
            if (panel != null)
                panel.SetActive(on);
        }
    }

    public void ToggleMirror()
    {
        ToggleMirror(Camera.main);
    }

    public void ToggleMirror(Camera main)
    {
        if (main == null)
            return;
        main.projectionMatrix = main.projectionMatrix * Matrix4x4.FromScale(new Vector3(-1F, 1F, 1F));
        mirrored = !mirrored;
    }

    public void FindBlurEffect()
    {
        GameObject holder = GameObject.Find(BlurObjectName);
        blurEffect = holder != null ? holder.GetComponent<BackgroundBlur>() : null;
    }

    // The device's and the saved records' identifiers never leave in a mail.
    public static string WithoutIdentifiers(string text)
    {
        if (string.IsNullOrEmpty(text))
            return text ?? "";
        string result = Redact(text, SystemInfo.deviceUniqueIdentifier);
        RunTracker tracker = RunTracker.InstanceIfExists;
        StatProfile profile = tracker != null ? tracker.profile : null;
        if (profile == null)
            return result;
        result = Redact(result, profile.DeviceId);
        if (profile.OtherDevices != null)
        {
            foreach (StatProfile other in profile.OtherDevices)
            {
                if (other != null)
                    result = Redact(result, other.DeviceId);
            }
        }
        return result;
    }

    private static string Redact(string text, string id)
    {
        return string.IsNullOrEmpty(id) ? text : text.Replace(id, RedactedId);
    }

    public static string EscapeForMail(string text)
    {
        return WWW.UrlEscape(text ?? "").Replace(EscapedSpace, MailSpace);
    }

    public static string MailUrl(string subject, string body)
    {
        return MailTo + MailRecipient + MailSubject +
               EscapeForMail(string.Format(SubjectFormat, WithoutIdentifiers(subject))) + MailBody +
               EscapeForMail(WithoutIdentifiers(body));
    }

    // The shell's opener takes only web and mail addresses, and logs instead of opening when headless.
    public void SendMail(string subject, string body)
    {
        lastMailUrl = MailUrl(subject, body);
        Application.OpenURL(lastMailUrl);
    }

    // The corner button: opens the menu unless a page transition runs.
    public void OnCornerButton()
    {
        HudController hud = HudController.Instance;
        if (hud != null && hud.HasBlockers())
            return;
        GameStateController states = GameStateController.Instance;
        if (states != null)
            states.SetState(GameState.Paused);
    }

    public void OnCloseButton()
    {
        GameStateController states = GameStateController.Instance;
        if (states != null)
            states.SetState(returnState);
        if (!showDeviceInfo && !showWorldInfo && !showQuickBar)
            enabled = false;
    }

    public int ClampPage()
    {
        if (page < 1)
            page = 1;
        if (page > pageCount)
            page = pageCount;
        return page;
    }

    private static GameState CurrentState()
    {
        GameStateController states = GameStateController.Instance;
        return states != null ? states.state : GameState.None;
    }

    private void OnGUI()
    {
        ComputeScale();
        GUI.depth = 0;
        GUI.matrix = Matrix4x4.TRS(Vector3.zero, Quaternion.identity, guiScale);
        GUI.skin = skin;
        GUI.contentColor = Color.white;
        GameState state = CurrentState();
        GUILayout.BeginColumn("box", GUILayout.FixedWidthOption(virtualWidth), GUILayout.FixedHeightOption(virtualHeight));
        if ((showDeviceInfo || showWorldInfo) && state != GameState.Paused)
            GUILayout.Label(InfoText(), "label");
        if (showQuickBar && state != GameState.Paused)
            DrawQuickBar();
        if (state == GameState.Playing && !quickChoiceA && !quickChoiceC)
        {
            if (GUI.Button(new Rect(virtualWidth - 160F, 0F, 160F, 80F), "", "label"))
                OnCornerButton();
        }
        if (state != GameState.Paused)
        {
            GUILayout.EndColumn();
            return;
        }
        DrawHeader();
        mainScroll = GUILayout.BeginScrollArea(mainScroll, "box");
        if (page >= 1)
            DrawPage(page);
        GUILayout.EndScrollArea();
        GUILayout.BeginRow();
        GUILayout.FlexibleGap();
        GUILayout.Label(string.Format(FooterFormat, page, pageCount));
        GUILayout.FlexibleGap();
        GUILayout.EndRow();
        GUILayout.EndColumn();
    }

    public string InfoText()
    {
        string text = "";
        if (showDeviceInfo)
        {
            DeviceSetup device = DeviceSetup.Instance;
            text = (device != null ? device.deviceName : "") + "\n";
            text = text + fps + " fps";
        }
        if (showWorldInfo)
        {
            GameWorld world = GameWorld.Instance;
            text += world != null ? world.ToString() : "";
        }
        return text;
    }

    private void DrawHeader()
    {
        ClampPage();
        GUILayout.BeginRow();
        GUILayout.Gap(80F);
        GUILayout.Gap(80F);
        if (page >= 2)
        {
            if (GUILayout.Button("<", GUILayout.FixedHeightOption(50F), GUILayout.FixedWidthOption(60F)))
                page -= 1;
        }
        else
        {
            GUILayout.Gap(80F);
        }
        GUILayout.FlexibleGap();
        GUILayout.Label("- " + title + " -");
        GUILayout.FlexibleGap();
        if (page < pageCount)
        {
            if (GUILayout.Button(">", GUILayout.FixedHeightOption(50F), GUILayout.FixedWidthOption(60F)))
                page += 1;
        }
        else
        {
            GUILayout.Gap(80F);
        }
        GUILayout.Gap(80F);
        if (GUILayout.Button("X", GUILayout.FixedHeightOption(50F), GUILayout.FixedWidthOption(60F)))
            OnCloseButton();
        GUILayout.EndRow();
    }
}
#endif
