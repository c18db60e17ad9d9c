using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using VeltoEngine;

// One row of the information table.
[Serializable]
public class InfoEntry
{
    public string title;
    public string key;
    public string link;
    public bool openAsAppLink;
}

// One row of the statistics table: a profile property read by name.
[Serializable]
public class StatEntry
{
    public string property;
    public string key;
    public string unit;
}

// The main menu: a horizontally scrolled row of pages, swiped or tapped into place, with the
// settings switches and the mission, statistics, scores and information tables.
public class MenuCarousel : SceneSingleton<MenuCarousel>
{
    public const string ItemsChild = "Items";
    public const string NoPagePrefix = "MenuCarousel: no MenuPage on ";
    public const string ClickSound = "menu_click";
    public const string PlaceholderGoal = "-";
    public const string AllGoalsSuffix = " *";
    public const string TitleKey = "menu.level";
    public const string ScoreRowFormat = "{0}. {1}";
    public const string StatFormat = "{0} {1}";
    public const string SwitchLogPrefix = "Settings: ";
    public const string TitlesLogPrefix = "Menu pages: ";

    public List<MenuPage> items = new List<MenuPage>();
    public RowList statsTable = new RowList();
    public RowList missionTable = new RowList();
    public RowList scoresTable = new RowList();
    public RowList infoTable = new RowList();
    public InfoEntry[] infoEntries = new InfoEntry[0];
    public StatEntry[] statEntries = new StatEntry[0];
    public UIOnOffSwitch soundToggle;
    public UIOnOffSwitch musicToggle;
    public UIOnOffSwitch cloudToggle;
    public UIOnOffSwitch boostWarningToggle;
    // The switches' faces: sound on, sound off, music on, music off, boost warning on, off.
    public GameObject[] switchFaces = new GameObject[0];
    public GameObject cloudButton;
    public UIGridLayout grid;
    public UIPanel sidePanel;
    public UIPanel mainPanel;
    public UIPanel stripPanel;
    public Transform stripMarker;
    public Transform content;
    public UIGridLayout pageSizer;
    public UITextLabel missionTitle;
    public UIAtlasSprite[] missionStars = new UIAtlasSprite[3];
    public GameObject allGoalsBadge;
    public GameObject levelBadge;
    public GameObject secondListBadge;
    public GameObject messageGroup;
    public GameObject signInButton;
    public GameObject leaderboardButton;
    public GameObject rowsGroup;
    public UITextLabel scoresMessage;
    public string signInKey;
    public string noScoreKey;
    public string noFriendsKey;
    public bool splitMode;
    public bool hideHiddenItems;
    public bool driveStrip;
    public bool fadeNeighbours;
    public bool itemPanelsOnlyWhenVisible;
    public UIClipKind clipping;
    public int itemGap = 80;
    public Transform stripContainer;
    public float springStrength = 10F;
    public int appliedIndex;
    public int index;
    public bool jumpedForState6;
    public bool jumpedForState12;
    public int indexForState6;
    public int indexForState12 = 1;
    public float lastContentX = -1F;
    public Vector3 pressPosition;
    public bool dragDecided;
    public bool initialised;
    public float pageWidth;

    private readonly Dictionary<string, Texture> photos = new Dictionary<string, Texture>();
    // The strip's titles as last logged.
    private string[] loggedTitles;

    private static GameState State
    {
        get
        {
            GameStateController states = GameStateController.Instance;
            return states != null ? states.state : GameState.None;
        }
    }

    private static StatProfile Profile
    {
        get
        {
            RunTracker tracker = RunTracker.InstanceIfExists;
            return tracker != null ? tracker.profile : null;
        }
    }

    private static Vector2 UISize
    {
        get
        {
            HudController hud = HudController.Instance;
            if (hud != null && hud.scaledSize.x > 0F && hud.scaledSize.y > 0F)
                return hud.scaledSize;
            return AssetTierSwitcher.UISize();
        }
    }

    private static string Number(int value)
    {
        return value.ToString(ShopCheckout.NumberFormat, LanguageSelector.numberCulture);
    }

    private static void SetActive(GameObject target, bool on)
    {
        if (target != null)
            target.SetActive(on);
    }

    public UIClipKind Clipping
    {
        get { return clipping; }
        set
        {
            clipping = value;
            if (mainPanel != null)
                mainPanel.clipping = value;
            if (stripPanel != null)
                stripPanel.clipping = value;
            foreach (MenuPage item in items)
            {
                if (item != null && item.itemPanel != null)
                    item.itemPanel.clipping = value;
            }
        }
    }

    public int Index
    {
        get { return index; }
        set
        {
            int last = items.Count - 1;
            int clamped = value < 0 ? 0 : (value > last ? last : value);
            if (clamped < 0)
                clamped = 0;
            index = clamped;
            if (clamped != appliedIndex && !Application.isPlaying)
            {
                appliedIndex = clamped;
                ShowIndex(clamped);
            }
        }
    }

    private void Start()
    {
        if (soundToggle != null)
            soundToggle.changedCallbacks.Add(new UICallbackBinding(OnSoundSwitched));
        if (musicToggle != null)
            musicToggle.changedCallbacks.Add(new UICallbackBinding(OnMusicSwitched));
        if (boostWarningToggle != null)
            boostWarningToggle.changedCallbacks.Add(new UICallbackBinding(OnBoostWarningSwitched));
        foreach (MenuPage item in items)
        {
            if (item != null && item.clickTarget != null)
                UIDelegateListener.Attach(item.clickTarget.gameObject).onTap += OnItemClicked;
        }
        Refresh();
        initialised = true;
    }

    private new void OnEnable()
    {
        base.OnEnable();
        UICamera.clickFilter = TakesClick;
        // A press the menu saw go down before it was last hidden is no longer its own.
        pressing = false;
        pressPage = -1;
        if (initialised)
            Refresh();
    }

    private void OnDisable()
    {
        if (UICamera.clickFilter == (UICamera.ObjectFilter)TakesClick)
            UICamera.clickFilter = null;
    }

    // While the menu is held (the row changing pages, a transition under way) no control on the row
    // or its strip takes a tap: a switch, a character or a link may be one the sliding row brought
    // under the finger.
    private bool TakesClick(GameObject target)
    {
        if (target == null || !gameObject.activeInHierarchy || !ScreenButtons.MenuHeld())
            return true;
        foreach (UIPanel panel in new[] {mainPanel, stripPanel})
            if (panel != null && target.transform.IsChildOf(panel.transform))
                return false;
        return true;
    }

    public void Rebuild()
    {
        items.Clear();
        Transform holder = content != null ? content.Find(ItemsChild) : null;
        if (holder != null)
        {
            List<Transform> children = new List<Transform>();
            foreach (Transform child in holder)
                children.Add(child);
            CompareInfo compare = CultureInfo.CurrentCulture.CompareInfo;
            children.Sort((a, b) => compare.Compare(a.name, b.name));
            foreach (Transform child in children)
            {
                MenuPage page = child.GetComponent<MenuPage>();
                if (page == null)
                {
                    Debug.LogWarning(NoPagePrefix + child.name);
                    continue;
                }
                page.Init();
                items.Add(page);
            }
        }
        lastContentX = -1F;
        FillTables();
    }

    public void Refresh()
    {
        GameDirector director = GameDirector.Instance;
        if (director != null)
        {
            if (soundToggle != null)
                soundToggle.value = director.soundOn;
            if (musicToggle != null)
                musicToggle.value = director.musicOn;
            ShowSwitchFaces(0, director.soundOn);
            ShowSwitchFaces(2, director.musicOn);
        }
        ProfileStore store = ProfileStore.Instance;
        if (cloudToggle != null && store != null)
            cloudToggle.value = store.cloudEnabled;
        bool warning = BoostWarningOn;
        if (boostWarningToggle != null)
            boostWarningToggle.value = warning;
        ShowSwitchFaces(4, warning);
        GameState state = State;
        splitMode = state == GameState.Screen6;
        SetActive(cloudButton, iCloudBinding.DocumentStoreAvailable());
        if (!jumpedForState6 && state == GameState.Screen6)
        {
            index = indexForState6;
            jumpedForState6 = true;
        }
        else if (!jumpedForState12 && state == GameState.Screen12)
        {
            index = indexForState12;
            jumpedForState12 = true;
        }
        if (grid != null)
        {
            grid.Arrange();
            foreach (Transform child in grid.GetChildList())
                child.localPosition = UIKitTools.RoundVector3(child.localPosition);
        }
        lastContentX = -1F;
        FillTables();
    }

    // A switch changes the director's setting only once the menu has read the settings into the
    // switches, so a switch starting up never overwrites the saved preference.
    public void OnSoundSwitched()
    {
        GameDirector director = GameDirector.Instance;
        if (director != null)
            Switched(soundToggle, "sound", 0, director.soundOn, director.SetSoundOn);
    }

    public void OnMusicSwitched()
    {
        GameDirector director = GameDirector.Instance;
        if (director != null)
            Switched(musicToggle, "music", 2, director.musicOn, director.SetMusicOn);
    }

    // The boost warning is the profile's setting: the player reads it as a run starts.
    private static bool BoostWarningOn
    {
        get
        {
            StatProfile profile = Profile;
            return profile != null && profile.ownStat05 == 1;
        }
    }

    public void OnBoostWarningSwitched()
    {
        Switched(boostWarningToggle, "boost warning", 4, BoostWarningOn, SetBoostWarning);
    }

    private static void SetBoostWarning(bool on)
    {
        StatProfile profile = Profile;
        if (profile == null)
            return;
        profile.Stat05 = on ? 1 : 0;
        Player player = Player.Instance;
        if (player != null)
            player.boostWarningEnabled = on;
        ProfileStore store = ProfileStore.Instance;
        if (store != null)
            store.Save();
    }

    private void Switched(UIOnOffSwitch toggle, string what, int firstFace, bool current, System.Action<bool> set)
    {
        if (toggle == null)
            return;
        bool on = toggle.value;
        if (initialised && current != on)
        {
            set(on);
            current = on;
            Debug.Log(SwitchLogPrefix + what + " " + (on ? "on" : "off"));
        }
        ShowSwitchFaces(firstFace, current);
    }

    private void ShowSwitchFaces(int first, bool on)
    {
        if (switchFaces == null || first + 1 >= switchFaces.Length)
            return;
        SetActive(switchFaces[first], on);
        SetActive(switchFaces[first + 1], !on);
    }

    private void FillTables()
    {
        FillMission();
        FillStats();
        FillScores();
        FillInfo();
        Vector2 size = UISize;
        Layout(size.x, size.y);
    }

    // The size of the last layout.
    public Vector2 laidOutSize;

    public void Layout(float w, float h)
    {
        // A glide begun on the row as it was (a snap before the first layout, a tap before a turn of the
        // screen) still heads for its page once the pages stand a new width apart.
        int glidePage = GlidingTo();
        laidOutSize = new Vector2(w, h);
        Vector2 ui = UISize;
        float pw = w;
        if (splitMode)
        {
            pw = w * 2F / 3F;
            if (sidePanel != null)
            {
                sidePanel.baseClipRegion = new Vector4(0F, 0F, ui.x, ui.y);
                sidePanel.clipOffset = Vector2.zero;
            }
        }
        if (sidePanel != null)
            sidePanel.gameObject.SetActive(splitMode);
        if (mainPanel != null)
            mainPanel.baseClipRegion = new Vector4(0F, 0F, pw, h);
        if (stripPanel != null)
            stripPanel.baseClipRegion = new Vector4(0F, 0F, pw, 200F);
        pageWidth = pw;
        if (pageSizer != null)
            pageSizer.cellMargin = new Vector2(pw, pageSizer.cellMargin.y);
        for (int i = 0; i < items.Count; i++)
        {
            MenuPage item = items[i];
            if (item == null)
                continue;
            // Without a page sizer the pages stand a page's width apart.
            if (pageSizer == null)
                item.transform.localPosition = new Vector3((float)i * pw, 0F, 0F);
            // Split, a page is drawn at the row's width, so that it fits beside the side panel.
            float pageScale = w > 0F ? pw / w : 1F;
            item.transform.localScale = new Vector3(pageScale, pageScale, 1F);
            if (item.element != null)
            {
                item.element.width = (int)(w * 0.6666667F);
                item.element.height = (int)h;
            }
            if (item.hasInnerPanel)
            {
                if (item.inner != null)
                    item.inner.localPosition = new Vector3(0F, h / 2F - 50F, 0F);
                if (item.itemPanel != null)
                {
                    item.itemPanel.baseClipRegion = new Vector4(0F, -h / 2F, pw, h - 100F);
                    item.itemPanel.clipOffset = new Vector2(0F, 10F);
                }
            }
        }
        ShowIndex(index);
        if (glidePage >= 0)
            MoveTo(glidePage);
        if (pageSizer != null)
            pageSizer.Arrange();
        missionTable.FitWidths();
        foreach (UIPanel panel in new[] {mainPanel, sidePanel})
        {
            if (panel == null)
                continue;
            panel.MarkAllBatchesDirty();
            panel.RequestRebuild();
            panel.Refresh();
        }
        LayoutStrip();
        UpdateScroll();
    }

    // How far the row is shifted right of the first page's place: split, the page stands beside the
    // side panel, centred in the rest of the screen.
    private float RowOffset()
    {
        return splitMode ? laidOutSize.x / 6F : 0F;
    }

    // The page width of the last layout, or the screen's before there was one.
    private float PageStep()
    {
        if (pageWidth > 0F)
            return pageWidth;
        float w = UISize.x;
        return splitMode ? w * 2F / 3F : w;
    }

    // The page a glide of the row in flight is heading for, or -1: the one it brings to the middle of the
    // view where the pages stand now.
    private int GlidingTo()
    {
        UIPanelSpring glide = mainPanel != null ? mainPanel.GetComponent<UIPanelSpring>() : null;
        if (glide == null || !glide.enabled)
            return -1;
        float middle = RowOffset() - glide.targetPosition.x;
        int page = -1;
        float nearest = float.MaxValue;
        for (int i = 0; i < items.Count; i++)
        {
            if (items[i] == null)
                continue;
            float d = Mathf.Abs(items[i].transform.localPosition.x - middle);
            if (d < nearest)
            {
                nearest = d;
                page = i;
            }
        }
        return page;
    }

    // Places the row on page i at once. The pages, the glides to them and the scroll's reading of the
    // row all use the one page width and offset of the last layout.
    public void ShowIndex(int i)
    {
        index = i;
        float w = PageStep();
        float off = RowOffset();
        if (mainPanel != null)
            mainPanel.clipOffset = new Vector2((float)i * w - 0.1F, 0F);
        if (content != null)
            content.localPosition = new Vector3(off - (float)i * w - 0.1F, 0F, 0F);
        lastContentX = -1F;
    }

    private static float HalfLabel(MenuPage item)
    {
        if (item.label == null)
            return 0F;
        return (float)(item.label.width / 2) * item.label.transform.localScale.x;
    }

    public void LayoutStrip()
    {
        float x = 0F;
        for (int i = 0; i < items.Count; i++)
        {
            MenuPage item = items[i];
            if (item == null)
                continue;
            if (i > 0)
            {
                x += (float)itemGap + HalfLabel(item);
                MenuPage previous = items[i - 1];
                if (previous != null)
                    previous.spacingToNext = x - (previous.clickTarget != null ? previous.clickTarget.localPosition.x : 0F);
            }
            if (item.clickTarget != null)
                item.clickTarget.localPosition = new Vector3(x, 0F, 0F);
            x += HalfLabel(item);
            item.Refresh();
        }
    }

    private void LateUpdate()
    {
        SettleBetweenPages();
        UpdateScroll();
        LogTitlesWhenChanged();
    }

    // The strip's titles, in the language they are shown in, each time one of them changes.
    private void LogTitlesWhenChanged()
    {
        bool changed = loggedTitles == null || loggedTitles.Length != items.Count;
        for (int i = 0; !changed && i < items.Count; i++)
            changed = Title(items[i]) != loggedTitles[i];
        if (!changed)
            return;
        loggedTitles = new string[items.Count];
        for (int i = 0; i < items.Count; i++)
            loggedTitles[i] = Title(items[i]);
        Debug.Log(TitlesLogPrefix + string.Join(" | ", loggedTitles));
    }

    private static string Title(MenuPage item)
    {
        return item != null && item.label != null ? item.label.text : string.Empty;
    }

    // Whether the row rests on the menu page, the one the split menu shows alone.
    public bool OnMenuPage()
    {
        return index == indexForState6 && (content == null || content.localPosition.x == lastContentX);
    }

    public void UpdateScroll()
    {
        if (!gameObject.activeInHierarchy || content == null || content.localPosition.x == lastContentX)
            return;
        Vector2 ui = UISize;
        float x = content.localPosition.x - RowOffset();
        if (!(pageWidth > 0F))
            return;
        // The row moved since the last update (not a new layout): a page is coming in.
        if (lastContentX != -1F)
        {
            FirstRunHint hint = FirstRunHint.Instance;
            if (hint != null)
                hint.HideHint();
        }
        int idx = (int)(-x / pageWidth);
        index = appliedIndex = idx;
        float frac = (-x % pageWidth) / pageWidth;
        float acc = 0F;
        for (int i = 0; i < items.Count; i++)
        {
            MenuPage item = items[i];
            if (item == null)
                continue;
            item.visible = (i == idx && frac < 0.95F) || (i == idx + 1 && frac > 0.05F);
            // Split, the pages stand closer than their width: a hidden neighbour would show beside the row.
            item.gameObject.SetActive(!(hideHiddenItems || splitMode) || !Application.isPlaying || item.visible);
            if (item.itemPanel != null)
                item.itemPanel.gameObject.SetActive(itemPanelsOnlyWhenVisible);
            if (i < idx)
                acc += item.spacingToNext;
            if (item.label == null)
                continue;
            if (splitMode)
            {
                // The split menu shows its one page: the neighbours' titles would run off the row.
                item.label.opacity = i == idx ? 1F : 0F;
            }
            else if (!fadeNeighbours)
            {
                item.label.opacity = 1F;
            }
            else
            {
                float b = i == idx ? 1F : 0.15F;
                float k = i == idx ? 0.85F : (i == idx + 1 ? -0.85F : 0F);
                item.label.opacity = b - k * frac;
            }
        }
        float extra = idx >= 0 && idx < items.Count && items[idx] != null ? items[idx].spacingToNext * frac : 0F;
        ShowTitlesInWindow(acc + extra, ui.x);
        if (driveStrip)
        {
            if (stripPanel != null)
                stripPanel.clipOffset = new Vector2(acc + extra, 0F);
            float b = splitMode ? PageStep() : 0F;
            if (stripMarker != null)
                stripMarker.localPosition = new Vector3(b / 4F - acc - extra, ui.y / 2F - 60F, 0F);
        }
        lastContentX = content.localPosition.x;
    }

    // The strip shows the titles a 9:16 screen shows, however wide the screen: on a wider one a title
    // wholly outside the 9:16 width goes, where it would show cut at the screen's edge.
    private void ShowTitlesInWindow(float scrolled, float screenWidth)
    {
        float window = AssetTierSwitcher.DesignUIWidth();
        bool wide = !splitMode && screenWidth > window + 1F;
        for (int i = 0; i < items.Count; i++)
        {
            MenuPage item = items[i];
            if (item == null || item.label == null)
                continue;
            bool shown = true;
            if (wide && item.clickTarget != null)
            {
                float centre = item.clickTarget.localPosition.x - scrolled;
                float half = HalfLabel(item);
                shown = centre + half > -window / 2F && centre - half < window / 2F;
            }
            if (item.label.enabled != shown)
                item.label.enabled = shown;
        }
    }

    private void OnItemClicked(GameObject clicked)
    {
        // A title tapped while the row changes pages may be one the sliding strip brought under the
        // finger: it waits, as the menu's buttons do, for the page change to end.
        if (ScreenButtons.MenuHeld())
            return;
        for (int i = 0; i < items.Count; i++)
        {
            MenuPage item = items[i];
            if (item == null || item.clickTarget == null || item.clickTarget.gameObject != clicked)
                continue;
            GameDirector director = GameDirector.Instance;
            if (director != null)
                director.PlaySound(ClickSound, 1F, null, 0F);
            MoveTo(i);
            return;
        }
    }

    // A press on the row stops its glide, and a press that never became a drag (a second tap on an
    // arrow's place as the row slides under it) left the row between two pages until the next page
    // change: once nothing moves the row any more, it goes on to the page it was going to, or the
    // page nearest it, until it stands within half a pixel of it.
    private void SettleBetweenPages()
    {
        if (mainPanel == null || content == null || items.Count == 0 || !(pageWidth > 0F) ||
            Input.GetMouseButton(0) || !gameObject.activeInHierarchy)
            return;
        if (pressing)
        {
            pressing = false;
            EndPress();
        }
        float step = PageStep();
        UIPanelSpring glide = mainPanel.GetComponent<UIPanelSpring>();
        if (glide != null && glide.enabled)
        {
            // The page the glide heads for: where a press that stops it leaves the row going.
            glidePage = Mathf.Clamp(Mathf.RoundToInt((RowOffset() - glide.targetPosition.x) / step), 0, items.Count - 1);
            return;
        }
        UIDragScroller scroller = mainPanel.GetComponent<UIDragScroller>();
        if (scroller != null && scroller.momentum.lengthSquared > 1e-4F)
            return;
        float along = RowOffset() - content.localPosition.x;
        int page = glidePage >= 0 && glidePage < items.Count ? glidePage
                                                             : Mathf.Clamp(Mathf.RoundToInt(along / step), 0, items.Count - 1);
        glidePage = -1;
        if (Mathf.Abs(along - (float)page * step) >= HalfPixel())
            MoveTo(page);
    }

    [NonSerialized] private int glidePage = -1;

    // A press that ended while the row was changing pages (it caught the row on its way, or a control
    // started a change under it). Without a drag it was a tap on the page the row brought under the
    // finger or on a control that refused it: the row goes on to the page it was going to, where the
    // row's snapping would take it to the page nearest the place the press stopped it. A drag takes
    // the row its own way, but one along the change's way takes it no shorter than that page.
    private void EndPress()
    {
        int heading = moves != movesAtPress ? movedTo : pressPage;
        if (heading < 0 || heading >= items.Count)
            return;
        if (pressTravel <= DragDistance())
        {
            // A control that took the tap has already set the row going.
            if (moves == movesAtPress)
            {
                glidePage = heading;
                MoveTo(heading);
            }
            return;
        }
        int snapped = GlidingTo();
        if (snapped < 0)
            return;
        // A drag to the left brings in the pages after.
        int way = releasePosition.x < pressPosition.x ? 1 : -1;
        bool along = ((float)heading * PageStep() - pressAlong) * (float)way > 0F;
        if (along && (snapped - heading) * way < 0)
        {
            glidePage = heading;
            MoveTo(heading);
        }
    }

    // The page a glide was taking the row to when the current press began (-1: none), and how far in
    // pixels the pointer has gone from where it was pressed.
    [NonSerialized] private int pressPage = -1;
    [NonSerialized] private float pressTravel;
    [NonSerialized] private bool pressing;
    // Where along the row it stood when the press began, and where the pointer left it.
    [NonSerialized] private float pressAlong;
    [NonSerialized] private Vector3 releasePosition;
    // Moves begun by the carousel's controls, their count when the current press began and the page
    // of the last.
    [NonSerialized] private int moves;
    [NonSerialized] private int movesAtPress;
    [NonSerialized] private int movedTo = -1;

    // How far in pixels a pointer goes before the interface takes its press for a drag.
    private static float DragDistance()
    {
        UICamera kit = UICamera.firstActiveUICamera;
        if (kit == null)
            return 40F;
        return UICamera.inputScheme == UIInputScheme.Mouse ? kit.mouseDragDistance : kit.touchDragDistance;
    }

    // Whether the row is changing pages: a glide or a coast moves it, or it stands half a screen pixel
    // or more from the page it rests on (a press on it stopped it on its way). The change ends once the
    // row stands within half a pixel of the page it comes to, when nothing on screen moves any more.
    public bool ChangingPage()
    {
        if (mainPanel == null || content == null || items.Count == 0 || !(pageWidth > 0F) ||
            !gameObject.activeInHierarchy)
            return false;
        float step = PageStep();
        float along = RowOffset() - content.localPosition.x;
        float rest;
        UIPanelSpring glide = mainPanel.GetComponent<UIPanelSpring>();
        if (glide != null && glide.enabled)
        {
            rest = RowOffset() - glide.targetPosition.x;
        }
        else
        {
            UIDragScroller scroller = mainPanel.GetComponent<UIDragScroller>();
            if (scroller != null && scroller.momentum.lengthSquared > 1e-4F)
                return true;
            rest = (float)Mathf.Clamp(Mathf.RoundToInt(along / step), 0, items.Count - 1) * step;
        }
        return Mathf.Abs(along - rest) >= HalfPixel();
    }

    // Half a pixel of the screen in interface units.
    private static float HalfPixel()
    {
        Vector2 ui = UISize;
        return Screen.height > 0 && ui.y > 0F ? 0.5F * ui.y / (float)Screen.height : 0.5F;
    }

    // Springs the row to item i.
    public void MoveTo(int i)
    {
        if (mainPanel == null || i < 0 || i >= items.Count)
            return;
        moves++;
        movedTo = i;
        UIPanelSpring.Begin(mainPanel.gameObject, new Vector3(RowOffset() - (float)i * PageStep(), 0F, 0F),
                            springStrength);
    }

    private void Update()
    {
        if (Input.GetMouseButtonDown(0))
        {
            pressPosition = Input.mousePosition;
            pressTravel = 0F;
            // The page the row was on its way to when the press came, if it was changing pages.
            pressPage = ChangingPage() ? glidePage : -1;
            movesAtPress = moves;
            pressing = true;
            pressAlong = content != null ? RowOffset() - content.localPosition.x : 0F;
        }
        if (Input.GetMouseButton(0) || Input.GetMouseButtonUp(0))
        {
            releasePosition = Input.mousePosition;
            pressTravel = Mathf.Max(pressTravel, (releasePosition - pressPosition).length);
        }
        if (Input.GetMouseButton(0) && !dragDecided)
        {
            Vector3 d = Input.mousePosition - pressPosition;
            float ax = d.x < 0F ? -d.x : d.x;
            float ay = d.y < 0F ? -d.y : d.y;
            if (ax != ay)
            {
                int direction = ax > ay ? 1 : -1;
                dragDecided = true;
                foreach (MenuPage item in items)
                {
                    if (item != null && item.element != null && item.itemPanel != null && item.inner != null)
                        item.element.depth = direction;
                }
            }
        }
        if (Input.GetMouseButtonUp(0))
            dragDecided = false;
    }

    public void FillMission()
    {
        RowList table = missionTable;
        table.used = 0;
        MissionBoard board = MissionBoard.Instance;
        bool finished = board == null || board.AllSetsDone();
        int completed = 0;
        if (!finished)
        {
            table.SetAllVisible(true);
            SetActive(table.emptyNotice, false);
            SetActive(secondListBadge, false);
            MissionSet set = board.CurrentSet();
            for (int i = 0; i < 3; i++)
            {
                Mission goal = set != null && set.missions != null && i < set.missions.Length ? set.missions[i] : null;
                bool done = goal != null && goal.completed;
                if (done)
                    completed++;
                table.AddRow(goal != null ? goal.DisplayText() : PlaceholderGoal, done);
            }
            for (int i = 0; i < missionStars.Length; i++)
            {
                if (missionStars[i] == null)
                    continue;
                missionStars[i].gameObject.SetActive(true);
                missionStars[i].color = i < completed ? new Color(0F, 0F, 0F, 0.8F) : new Color(0F, 0F, 0F, 0.2F);
            }
        }
        else
        {
            table.SetAllVisible(false);
            foreach (UIAtlasSprite star in missionStars)
            {
                if (star != null)
                    star.gameObject.SetActive(false);
            }
            SetActive(table.emptyNotice, true);
            SetActive(secondListBadge, board != null && board.useStarterSets == 1);
        }
        int cursor = board != null ? board.cursor : 0;
        SetActive(levelBadge, cursor != 0);
        if (missionTitle != null)
        {
            string title = LocalizationTable.GetFormatted(TitleKey, cursor + 1);
            missionTitle.text = completed == 3 ? title + AllGoalsSuffix : title;
        }
        SetActive(allGoalsBadge, completed == 3);
        table.Finish();
        FitMissionBlock();
    }

    // The missions panel's width in the page's units, and the room kept free at each of its sides.
    public float missionPanelWidth = 580F;
    public float missionPanelMargin = 40F;

    // The panel's title and rows as one block centred in the panel, shrunk where a language's longest
    // row would run past the margins: a longer translation keeps the room the shorter ones have.
    public void FitMissionBlock()
    {
        List<UITextLabel> labels = new List<UITextLabel>();
        if (missionTitle != null)
            labels.Add(missionTitle);
        for (int i = 0; i < missionTable.used && i < missionTable.rows.Count; i++)
        {
            ListRow row = missionTable.rows[i];
            if (row != null && row.nameLabel != null && row.rowObject != null && row.rowObject.activeSelf)
                labels.Add(row.nameLabel);
        }
        float widest = 0F;
        foreach (UITextLabel label in labels)
        {
            label.transform.localScale = Vector3.one;
            label.Relayout();
            widest = Mathf.Max(widest, label.printedSize.x);
        }
        if (!(widest > 0F))
            return;
        float room = missionPanelWidth - 2F * missionPanelMargin;
        float scale = widest > room ? room / widest : 1F;
        foreach (UITextLabel label in labels)
            label.transform.localScale = new Vector3(scale, scale, 1F);
        float left = Mathf.Round(-widest * scale / 2F);
        if (missionTitle != null)
        {
            Vector3 p = missionTitle.transform.localPosition;
            missionTitle.transform.localPosition = new Vector3(left, p.y, p.z);
        }
        if (missionTable.container != null)
        {
            Vector3 p = missionTable.container.localPosition;
            missionTable.container.localPosition = new Vector3(left, p.y, p.z);
        }
    }

    // Reads a public int property of the profile by name; anything else reads as 0.
    public static int ReadStat(StatProfile profile, string property)
    {
        if (profile == null || string.IsNullOrEmpty(property))
            return 0;
        PropertyInfo info = typeof(StatProfile).GetProperty(property, BindingFlags.Public | BindingFlags.Instance);
        if (info == null || info.PropertyType != typeof(int) || info.GetIndexParameters().Length != 0 ||
            info.GetGetMethod() == null)
        {
            Debug.LogWarning("MenuCarousel: the profile has no number " + property);
            return 0;
        }
        return (int)info.GetValue(profile, null);
    }

    public void FillStats()
    {
        RowList table = statsTable;
        table.used = 0;
        StatProfile profile = Profile;
        foreach (StatEntry entry in statEntries)
        {
            if (entry == null)
                continue;
            string value = string.Format(StatFormat, Number(ReadStat(profile, entry.property)), entry.unit);
            table.AddRow(LocalizationTable.Get(entry.key), value, false, null, false);
        }
        table.Finish();
    }

    // A photo is read from its file once, not at every refill.
    private Texture Photo(GameCenterPlayer player)
    {
        Texture photo;
        if (photos.TryGetValue(player.playerId ?? string.Empty, out photo) && photo != null)
            return photo;
        photo = player.photoTexture;
        if (photo != null)
            photos[player.playerId ?? string.Empty] = photo;
        return photo;
    }

    // Aliases are outside text: shown as they are, never as markup.
    public void FillScores()
    {
        RowList table = scoresTable;
        // A menu without a scores page has no rows to fill.
        if (table == null || table.rowPrefab == null)
            return;
        table.used = 0;
        GameCenterService service = GameCenterService.Instance;
        bool authenticated = service != null && service.IsAuthenticated();
        if (service != null && service.leaderboardAScores.Count > 0 && authenticated)
        {
            SetActive(messageGroup, false);
            SetActive(leaderboardButton, true);
            SetActive(rowsGroup, true);
            SetActive(signInButton, false);
            List<GameCenterScore> scores = service.leaderboardAScores;
            for (int i = 0; i < scores.Count; i++)
            {
                GameCenterScore score = scores[i];
                if (score == null)
                    continue;
                GameCenterPlayer player = service.FindPlayer(score.playerId);
                string alias = player != null ? player.alias : score.alias;
                ListRow row = table.AddRow(string.Format(ScoreRowFormat, i + 1, alias),
                                           score.value.ToString(ShopCheckout.NumberFormat, LanguageSelector.numberCulture),
                                           false, null, false);
                if (row == null)
                    continue;
                if (row.nameLabel != null)
                    row.nameLabel.parseMarkup = false;
                if (row.valueLabel != null)
                    row.valueLabel.parseMarkup = false;
                if (player != null)
                {
                    Texture photo = Photo(player);
                    row.SetPicture(photo != null ? photo : service.defaultPlayerPicture);
                }
            }
        }
        else
        {
            SetActive(messageGroup, true);
            SetActive(rowsGroup, false);
            if (!authenticated)
            {
                if (scoresMessage != null)
                    scoresMessage.text = LocalizationTable.Get(signInKey);
                SetActive(signInButton, service == null || !service.IsGameCenterEnabled());
                SetActive(leaderboardButton, false);
            }
            else
            {
                StatProfile profile = Profile;
                int best = profile != null ? profile.Stat15 : 0;
                if (scoresMessage != null)
                    scoresMessage.text = LocalizationTable.Get(best < 1 ? noScoreKey : noFriendsKey);
                SetActive(signInButton, false);
                SetActive(leaderboardButton, true);
            }
        }
        table.Finish();
    }

    public void FillInfo()
    {
        RowList table = infoTable;
        table.used = 0;
        foreach (InfoEntry entry in infoEntries)
        {
            if (entry != null)
                table.AddRow(entry.title, LocalizationTable.Get(entry.key), false, entry.link, entry.openAsAppLink);
        }
        table.Finish();
        FitInfoBlock();
    }

    // The information panel's width inside its frame in the page's units, and the room kept free at each
    // of its sides: the rows' link arrows stand in the right one.
    public float infoPanelWidth = 660F;
    public float infoPanelMargin = 70F;

    // The information rows' titles and descriptions as one block centred in the panel, each kind shrunk
    // where a language's longest would run past the margins; the rows and their arrows stay in place.
    public void FitInfoBlock()
    {
        List<ListRow> rows = new List<ListRow>();
        for (int i = 0; i < infoTable.used && i < infoTable.rows.Count; i++)
        {
            ListRow row = infoTable.rows[i];
            if (row != null && row.rowObject != null && row.rowObject.activeSelf)
                rows.Add(row);
        }
        float room = infoPanelWidth - 2F * infoPanelMargin;
        float names = FitInfoLabels(rows, true, room);
        float values = FitInfoLabels(rows, false, room);
        float widest = Mathf.Max(names, values);
        if (!(widest > 0F))
            return;
        float left = Mathf.Round(-widest / 2F);
        float origin = infoTable.container != null ? infoTable.container.localPosition.x : 0F;
        foreach (ListRow row in rows)
        {
            float x = left - origin - (row.rowTransform != null ? row.rowTransform.localPosition.x : 0F);
            foreach (UITextLabel label in new UITextLabel[] {row.nameLabel, row.valueLabel})
            {
                if (label == null)
                    continue;
                Vector3 p = label.transform.localPosition;
                label.transform.localPosition = new Vector3(x, p.y, p.z);
            }
        }
    }

    // The rows' name or value labels at one scale that keeps the widest within `room`; its width after.
    private static float FitInfoLabels(List<ListRow> rows, bool names, float room)
    {
        float widest = 0F;
        foreach (ListRow row in rows)
        {
            UITextLabel label = names ? row.nameLabel : row.valueLabel;
            if (label == null)
                continue;
            label.transform.localScale = Vector3.one;
            label.Relayout();
            if (!string.IsNullOrEmpty(label.text))
                widest = Mathf.Max(widest, label.printedSize.x);
        }
        if (!(widest > room))
            return widest;
        float scale = room / widest;
        foreach (ListRow row in rows)
        {
            UITextLabel label = names ? row.nameLabel : row.valueLabel;
            if (label != null)
                label.transform.localScale = new Vector3(scale, scale, 1F);
        }
        return room;
    }
}
