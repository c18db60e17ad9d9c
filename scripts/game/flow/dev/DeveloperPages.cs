#if VELTO_DEV_MENU
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using VeltoEngine;

// The menu's pages: forms over live game objects. A page whose object is missing says so and draws
// nothing else.
public partial class DeveloperMenu
{
    public const string PanelStyle = "box";
    public const string ValueStyle = "label";
    public const string LogStyle = "box";
    public const string TextStyle = "label";
    public const string NoRecords = "No saved records";
    public const string RecordCountFormat = "{0} records\n";
    public const string RecordLineFormat = "{0}: {1}{2}\n";
    public const string ThisDevice = " (this device)";
    public const string OwnFieldPrefix = "own";
    public const string HiddenPropertyPart = "Internal";
    public const string NumberFormat = "#,0";
    public const string Missing = "not in this scene";

    private void Missing_(string what)
    {
        GUILayout.Label(what + ": " + Missing);
    }

    public void DrawPage(int number)
    {
        switch (number)
        {
            case 1: DrawGameCenterPage(); break;
            case 2: DrawRecordsPage(); break;
            case 3: DrawCloudLogPage(); break;
            case 4: DrawCloudFilesPage(); break;
            case 5: DrawSwitchesPage(); break;
            case 6: DrawRampPage(); break;
            case 7: DrawGoalsPage(); break;
            case 8: DrawLanguagePage(); break;
            case 9: DrawSkyPage(); break;
            case 10: DrawCarouselPage(); break;
            case 11: DrawBlurPage(); break;
            case 12: DrawQualityPage(); break;
            case 13: DrawCharacterPage(); break;
            case 14: DrawPursuitPage(); break;
            default: title = "Page " + number; break;
        }
    }

    private void BeginCentred()
    {
        GUILayout.BeginRow();
        GUILayout.Gap(200F);
        GUILayout.BeginColumn(PanelStyle);
    }

    private void EndCentred()
    {
        GUILayout.EndColumn();
        GUILayout.Gap(200F);
        GUILayout.EndRow();
    }

    private static void ValueRow(string caption, string value)
    {
        GUILayout.BeginRow();
        GUILayout.Label(caption);
        GUILayout.Label(value, ValueStyle);
        GUILayout.EndRow();
    }

    private void TextArea(string text, params GUILayoutOption[] options)
    {
        logScroll = GUILayout.BeginScrollArea(logScroll, LogStyle, options);
        GUILayout.Label(text, TextStyle);
        GUILayout.EndScrollArea();
    }

    private static int TruncateToInt(float v)
    {
        if (float.IsNaN(v))
            return 0;
        if (v >= 2147483647F)
            return int.MaxValue;
        if (v <= -2147483648F)
            return int.MinValue;
        return (int)v;
    }

    // --- page 1: Game Center ---

    public static readonly string[] ConsentChoices = { "Declined", "Not asked", "Accepted" };
    public const string TestAchievement = "test_achievement";

    private void DrawGameCenterPage()
    {
        title = "Game Center";
        GameCenterService service = GameCenterService.Instance;
        if (service == null)
        {
            Missing_("GameCenterService");
            return;
        }
        RunTracker tracker = RunTracker.InstanceIfExists;
        StatProfile profile = tracker != null ? tracker.profile : null;
        TextArea(service.GetLog(), GUILayout.FixedHeightOption(virtualHeight / 2F));
        GUILayout.BeginRow();
        GUILayout.BeginColumn();
        GUILayout.Label(service.playerAlias ?? "", LogStyle);
        GUILayout.Toggle(GameCenterBinding.IsPlayerAuthenticated(), "Signed in");
        GUILayout.Label("Consent");
        if (profile != null)
            profile.Stat49 = GUILayout.ChoiceGrid(Mathf.Clamp(profile.Stat49 + 1, 0, 2), ConsentChoices, 3) - 1;
        if (GUILayout.Button("Sign in"))
            service.StartSignIn();
        if (GUILayout.Button("Load achievements"))
            service.LoadAchievements();
        if (GUILayout.Button("Report achievement"))
            service.ReportAchievement(TestAchievement, 100);
        if (GUILayout.Button("Reset achievements"))
            GameCenterBinding.ResetAchievements();
        GUILayout.EndColumn();
        GUILayout.BeginColumn();
        if (GUILayout.Button("Clear log"))
            service.ClearLog();
        if (GUILayout.Button("Top scores"))
            service.RetrieveTopScores();
        if (GUILayout.Button("Friends"))
            service.RetrieveFriends(true);
        GUILayout.EndColumn();
        GUILayout.EndRow();
    }

    // --- page 13: the character ---

    public static string CharacterValues(TuningRecord r)
    {
        StringBuilder text = new StringBuilder();
        object[] values =
        {
            r.SpeedRange, r.FlashDurationRange, r.BoostDurationRange, r.Acceleration, r.SlopeSpeedFactor, r.BoostBonus,
            r.JitterPosition, r.LandingTolerance, r.JumpSpeed, r.DoubleJumpSpeed, r.SpinRate, r.AirTurnRate,
            r.gravityScale,
        };
        foreach (object value in values)
            text.Append(value).Append("\n");
        return text.ToString();
    }

    public const string CharacterLegend = "Character\nSpeed\nFlash\nBoost\nAcceleration\nSlope\nBoost bonus\n" +
                                          "Jitter\nLanding\nJump\nDouble jump\nSpin\nAir turn\nGravity\n";

    private void DrawCharacterPage()
    {
        title = "Character";
        CharacterAppearance characters = CharacterAppearance.Instance;
        if (characters == null || characters.views == null || characters.views.Length == 0)
        {
            Missing_("CharacterAppearance");
            return;
        }
        BeginCentred();
        string[] names = new string[characters.views.Length];
        for (int i = 0; i < names.Length; i++)
        {
            ModeSwitch view = characters.views[i];
            names[i] = view != null && view.catalog != null && view.catalog.displayName != null ? view.catalog.displayName
                                                                                                : i.ToString();
        }
        characters.Select(GUILayout.ChoiceGrid(Mathf.Clamp(characters.selected, 0, names.Length - 1), names, 3));
        ModeSwitch selected = characters.views[Mathf.Clamp(characters.selected, 0, names.Length - 1)];
        GUILayout.BeginRow();
        GUILayout.Label(CharacterLegend);
        if (selected != null && selected.catalog != null)
            GUILayout.Label(names[characters.selected] + "\n" + CharacterValues(selected.catalog));
        GUILayout.EndRow();
        EndCentred();
    }

    // --- page 14: the pursuits ---

    private void DrawPursuitPage()
    {
        title = "Pursuits";
        PursuitDirector pursuits = PursuitDirector.Instance;
        if (pursuits == null)
        {
            Missing_("PursuitDirector");
            return;
        }
        BeginCentred();
        pursuits.pursuitsEnabled = GUILayout.Toggle(pursuits.pursuitsEnabled, "Pursuits");
        GUILayout.BeginRow();
        if (GUILayout.Button("Start one now"))
            pursuits.StartPursuit();
        GUILayout.EndRow();
        ValueRow("First at", pursuits.firstPursuitDistance.ToString());
        pursuits.firstPursuitDistance = GUILayout.HSlider(pursuits.firstPursuitDistance, 0F, 10000F);
        MinRangeFloat gap = pursuits.pursuitGap;
        ValueRow("Gap", gap.min + " - " + (gap.min + gap.range));
        gap.min = GUILayout.HSlider(gap.min, 0F, 10000F);
        gap.range = GUILayout.HSlider(gap.range, 0F, 10000F);
        pursuits.pursuitGap = gap;
        GUILayout.Label("Next at " + pursuits.nextPursuitX);
        EndCentred();
    }

    // --- page 2: the saved records side by side ---

    public static List<StatProfile> SavedRecords()
    {
        List<StatProfile> records = new List<StatProfile>();
        ProfileStore store = ProfileStore.Instance;
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (store == null)
            return records;
        if (store.loaded && tracker != null && tracker.profile != null)
            records.Add(tracker.profile);
        if (store.otherDevices != null)
            records.AddRange(store.otherDevices);
        return records;
    }

    private static string Spaces(int n)
    {
        return n > 0 ? new string(' ', n) : "";
    }

    private static string RightAligned(string text, int width)
    {
        return Spaces(width - text.Length) + text;
    }

    public static void BuildRecordsTable(StringBuilder log, List<StatProfile> records, StatProfile current)
    {
        log.Length = 0;
        if (records.Count == 0)
        {
            log.Append(NoRecords);
        }
        else
        {
            log.Append(string.Format(RecordCountFormat, records.Count));
            for (int i = 0; i < records.Count; i++)
            {
                string model = records[i] != null ? records[i].DeviceModel : "";
                bool own = current != null && model == current.DeviceModel;
                log.Append(string.Format(RecordLineFormat, i + 1, model, own ? ThisDevice : ""));
            }
        }
        log.Append("\n");
        if (records.Count == 0)
            return;
        log.Append(Spaces(29));
        for (int i = 0; i < records.Count; i++)
            log.Append("#").Append(i + 1).Append(Spaces(8));
        log.Append("own\n");
        log.Append(new string('-', (records.Count + 1) * 11 + 28)).Append("\n");
        foreach (PropertyInfo property in typeof(StatProfile).GetProperties(BindingFlags.Public | BindingFlags.Instance))
        {
            if (property.PropertyType != typeof(int) || property.GetIndexParameters().Length > 0 ||
                property.Name.Contains(HiddenPropertyPart))
                continue;
            string name = EasingCurves.PrettifyName(property.Name);
            log.Append(name).Append(Spaces(28 - name.Length));
            foreach (StatProfile record in records)
            {
                string value = record != null ? property.GetValue(record, null).ToString() : "";
                log.Append(" |").Append(RightAligned(value, 9));
            }
            FieldInfo own = typeof(StatProfile).GetField(OwnFieldPrefix + property.Name);
            if (own == null || records[0] == null)
                continue;
            log.Append(" |").Append(RightAligned(own.GetValue(records[0]).ToString(), 9)).Append("\n");
        }
    }

    private void DrawRecordsPage()
    {
        title = "Saved records";
        RunTracker tracker = RunTracker.InstanceIfExists;
        BuildRecordsTable(log, SavedRecords(), tracker != null ? tracker.profile : null);
        TextArea(log.ToString());
        ProfileStore store = ProfileStore.Instance;
        GUILayout.BeginRow();
        GUILayout.FlexibleGap();
        if (GUILayout.Button("Sync") && store != null)
            store.Sync();
        if (GUILayout.Button("Save") && store != null)
            store.Save();
        GUILayout.EndRow();
    }

    // --- pages 3 and 4: the cloud copies ---

    public const string CloudLogSubject = "Cloud log";

    private static void SyncAndSaveButtons(ProfileStore store)
    {
        if (GUILayout.Button("Sync"))
            store.Sync();
        if (GUILayout.Button("Save"))
            store.Save();
    }

    private void DrawCloudLogPage()
    {
        title = "Cloud log";
        ProfileStore store = ProfileStore.Instance;
        if (store == null)
        {
            Missing_("ProfileStore");
            return;
        }
        TextArea(store.GetLog());
        GUILayout.BeginRow();
        if (GUILayout.Button("Clear"))
            store.ClearLog();
        spareSwitch1 = GUILayout.Toggle(spareSwitch1, "Spare");
        if (GUILayout.Button("Send"))
            SendMail(CloudLogSubject, store.GetLog());
        SyncAndSaveButtons(store);
        GUILayout.EndRow();
    }

    public static string StoredRecordsStatus(ProfileStore store, List<StatProfile> records, bool playing)
    {
        StringBuilder status = new StringBuilder("Records: ");
        if (!playing)
            return status.ToString();
        if (!store.loaded && store.CountFiles() == 0)
            return status.Append("nothing stored").ToString();
        if (!store.loaded)
            return status.Append("not loaded").ToString();
        if (records.Count == 0)
            return "No records";
        foreach (StatProfile record in records)
        {
            string model = record != null && record.DeviceModel != null ? record.DeviceModel : "";
            status.Append(model).Append(Spaces(30 - model.Length));
            status.Append(record != null ? record.SavedAt.ToString() : "").Append("\n");
        }
        return status.ToString();
    }

    private void FilesColumn(ProfileStore store, string text, bool cloud)
    {
        TextArea(text);
        Rect r = GUILayoutUtility.LastReservedRect();
        if (GUI.Button(new Rect(r.x + r.width - 25F, r.y - 15F, 40F, 40F), "x"))
            store.ListFiles(!cloud);
    }

    private void DrawCloudFilesPage()
    {
        title = "Cloud files";
        ProfileStore store = ProfileStore.Instance;
        if (store == null)
        {
            Missing_("ProfileStore");
            return;
        }
        string cloudText = "Cloud:\n" + store.ListFiles(false);
        string localText = "Local:\n" + store.ListFiles(true);
        string status = StoredRecordsStatus(store, SavedRecords(), Application.isPlaying);
        float half = (virtualWidth - 75F) * 0.5F;
        GUILayout.BeginRow();
        GUILayout.BeginColumn(GUILayout.FixedWidthOption(half));
        FilesColumn(store, cloudText, true);
        TextArea(status);
        GUILayout.EndColumn();
        GUILayout.BeginColumn(GUILayout.FixedWidthOption(half));
        FilesColumn(store, localText, false);
        SyncAndSaveButtons(store);
        if (GUILayout.Button("Reset profile"))
            store.ResetProfile();
        store.autoSync = GUILayout.Toggle(store.autoSync, "Auto save");
        GUILayout.EndColumn();
        GUILayout.EndRow();
    }

    // --- page 9: the sky ---

    private static readonly string[] Directions = { "Forward", "Backward" };

    private void DrawSkyPage()
    {
        title = "Sky";
        SkyCycle sky = SkyCycle.Instance;
        if (sky == null)
        {
            Missing_("SkyCycle");
            return;
        }
        GUILayout.BeginRow();
        GUILayout.BeginColumn(PanelStyle);
        GUILayout.Label("Direction");
        sky.rotationDirection = GUILayout.ChoiceGrid(sky.rotationDirection != 0 ? 1 : 0, Directions, 2) == 1 ? 1 : 0;
        GUILayout.Label("Time of day");
        sky.timeOfDay = GUILayout.HSlider(sky.timeOfDay, 0F, 360F);
        GUILayout.Label("Cycle speed");
        sky.cycleSpeed = GUILayout.HSlider(sky.cycleSpeed, -10000F, 10000F);
        if (GUILayout.Button("Fast"))
            sky.cycleSpeed = 200F;
        if (GUILayout.Button("Stop"))
            sky.cycleSpeed = 0F;
        GUILayout.EndColumn();
        GUILayout.BeginColumn(PanelStyle, GUILayout.FixedWidthOption((virtualWidth - 75F) * 0.4F));
        GUILayout.Label("Weather");
        WeatherLayer[] layers = sky.weatherLayers ?? new WeatherLayer[0];
        for (int i = 1; i < layers.Length; i++)
        {
            if (layers[i] == null)
                continue;
            GUILayout.Label((layers[i].name ?? "") + (i == sky.currentWeather ? " *" : ""));
            layers[i].intensity = GUILayout.HSlider(layers[i].intensity, 0F, 0.8F);
        }
        sky.weatherEnabled = GUILayout.Toggle(sky.weatherEnabled, "Weather on");
        if (weatherObject != null)
            weatherObject.SetActive(GUILayout.Toggle(weatherObject.activeSelf, "Weather object"));
        GUILayout.EndColumn();
        GUILayout.EndRow();
    }

    // --- page 10: the main menu carousel ---

    // The clipping kinds are not numbered 0..n-1, so grid cells map through the list of values.
    private static readonly UIClipKind[] ClipKinds = (UIClipKind[])System.Enum.GetValues(typeof(UIClipKind));
    public static readonly string[] ClipNames = System.Enum.GetNames(typeof(UIClipKind));

    public static int ClippingCell(UIClipKind kind)
    {
        int cell = System.Array.IndexOf(ClipKinds, kind);
        return cell >= 0 ? cell : 0;
    }

    public static UIClipKind ClippingFromCell(int cell, UIClipKind current)
    {
        return cell >= 0 && cell < ClipKinds.Length ? ClipKinds[cell] : current;
    }

    private void DrawCarouselPage()
    {
        title = "Carousel";
        BeginCentred();
        GUILayout.Label("Main menu carousel");
        MenuCarousel carousel = MenuCarousel.Instance;
        if (carousel != null)
        {
            UIClipKind current = carousel.Clipping;
            carousel.Clipping = ClippingFromCell(GUILayout.ChoiceGrid(ClippingCell(current), ClipNames, 2), current);
            carousel.hideHiddenItems = GUILayout.Toggle(carousel.hideHiddenItems, "Hide hidden items");
            carousel.driveStrip = GUILayout.Toggle(carousel.driveStrip, "Drive strip");
            carousel.fadeNeighbours = GUILayout.Toggle(carousel.fadeNeighbours, "Fade neighbours");
            carousel.itemPanelsOnlyWhenVisible = GUILayout.Toggle(carousel.itemPanelsOnlyWhenVisible,
                                                                  "Item panels only when visible");
        }
        EndCentred();
    }

    // --- page 11: the background blur ---

    private static readonly string[] QualityNames = { "Low", "Medium", "High", "Best" };
    private static readonly string[] Variants = { "Plain", "Tinted" };

    private int IntSlider(string caption, int value, float max)
    {
        ValueRow(caption, value.ToString());
        return TruncateToInt(GUILayout.HSlider(value, 0F, max));
    }

    private void DrawBlurPage()
    {
        title = "Blur";
        BackgroundBlur blur = blurEffect;
        if (blur == null)
        {
            Missing_(BlurObjectName);
            return;
        }
        BeginCentred();
        blur.effectOn = GUILayout.Toggle(blur.effectOn, "Blur on");
        blur.enabled = blur.effectOn;
        if (!blur.effectOn)
            GUI.enabled = false;
        ValueRow("Base size", blur.baseSize.ToString());
        blur.baseSize = GUILayout.HSlider(blur.baseSize, 0F, 30F);
        blur.scaleByScreen = GUILayout.Toggle(blur.scaleByScreen, "Scale by screen");
        blur.scaleByAmount = GUILayout.Toggle(blur.scaleByAmount, "Scale by amount");
        blur.useQualitySteps = GUILayout.Toggle(blur.useQualitySteps, "Quality steps");
        if (blur.useQualitySteps)
        {
            GUILayout.Label("Quality");
            blur.qualityLevel = GUILayout.ChoiceGrid(blur.qualityLevel, QualityNames, 4);
            GUI.enabled = false;
        }
        blur.downsample = IntSlider("Downsample", blur.downsample, 5F);
        blur.iterations = IntSlider("Iterations", blur.iterations, 5F);
        ValueRow("Spread", blur.spread.ToString());
        blur.spread = GUILayout.HSlider(blur.spread, 0F, 20F);
        if (blur.useQualitySteps && blur.effectOn)
            GUI.enabled = true;
        GUILayout.Label("Variant");
        blur.blurVariant = GUILayout.ChoiceGrid(blur.blurVariant != 0 ? 1 : 0, Variants, 2) == 1 ? 1 : 0;
        blur.resultFilterMode = GUILayout.ChoiceGrid(blur.resultFilterMode, System.Enum.GetNames(typeof(FilterMode)), 3);
        blur.downsampleWithMaterial = GUILayout.Toggle(blur.downsampleWithMaterial, "Downsample by material");
        blur.autoRate = GUILayout.Toggle(blur.autoRate, "Automatic rate");
        if (blur.autoRate)
        {
            blur.frozenRate = IntSlider("Frozen rate", blur.frozenRate, 60F);
            blur.steadyRate = IntSlider("Steady rate", blur.steadyRate, 60F);
            blur.blendingRate = IntSlider("Blending rate", blur.blendingRate, 60F);
            GUI.enabled = false;
        }
        blur.refreshRate = IntSlider("Refresh rate", blur.refreshRate, 60F);
        if (!blur.effectOn || blur.autoRate)
            GUI.enabled = true;
        EndCentred();
    }

    // --- page 5: the switches ---

    private void DrawSwitchesPage()
    {
        title = "Switches";
        RunTracker tracker = RunTracker.InstanceIfExists;
        StatProfile profile = tracker != null ? tracker.profile : null;
        GUILayout.BeginRow();
        GUILayout.BeginColumn(PanelStyle);
        showMessageLog = GUILayout.Toggle(showMessageLog, "Message log");
        showDeviceInfo = GUILayout.Toggle(showDeviceInfo, "Device info");
        showWorldInfo = GUILayout.Toggle(showWorldInfo, "World info");
        if (infoObject != null)
            infoObject.SetActive(GUILayout.Toggle(infoObject.activeSelf, "Info object"));
        TutorialController options = TutorialController.Instance;
        if (options != null)
        {
            options.ready = GUILayout.Toggle(options.ready, "Tutorial ready");
            if (profile != null)
                profile.Stat44 = options.ready ? 1 : 0;
        }
        GUILayout.EndColumn();
        GUILayout.BeginColumn(PanelStyle);
        levelDebugSwitch = GUILayout.Toggle(levelDebugSwitch, "Level debug");
        showQuickBar = GUILayout.Toggle(showQuickBar, "Quick bar");
        if (debugBehaviour != null)
            debugBehaviour.enabled = GUILayout.Toggle(debugBehaviour.enabled, "Debug behaviour");
        spareSwitch2 = GUILayout.Toggle(spareSwitch2, "Spare");
        Player router = Player.Instance;
        if (router != null)
        {
            router.boostWarningEnabled = GUILayout.Toggle(router.boostWarningEnabled, "Boost warning");
            if (profile != null)
                profile.Stat05 = router.boostWarningEnabled ? 1 : 0;
        }
        GUILayout.EndColumn();
        GUILayout.EndRow();
    }

    // --- page 6: the difficulty ramp ---

    // The slider moves the distance in whole thousands between 1000 and 50000.
    public static float RampDistanceFromSlider(float v)
    {
        return TruncateToInt(Mathf.Clamp(v, 1F, 50F)) * 1000;
    }

    // The maximum never falls below the minimum nor rises above 100.
    public static MinRangeInt CountFromSliders(float minimum, float maximum)
    {
        int min = TruncateToInt(minimum);
        int range = TruncateToInt(maximum) - min;
        range = Mathf.Clamp(min + range, min, 100) - min;
        return new MinRangeInt(false, min, range);
    }

    private MinRangeInt CountSliders(string caption, MinRangeInt count)
    {
        ValueRow(caption, string.Format("{0} - {1}", count.min * 2, (count.min + count.range) * 2));
        float min = GUILayout.HSlider(count.min, 2F, 100F);
        float max = GUILayout.HSlider(count.min + count.range, 2F, 100F);
        MinRangeInt result = CountFromSliders(min, max);
        result.randomize = count.randomize;
        return result;
    }

    private void DrawRampPage()
    {
        title = "Difficulty";
        DifficultyRamp ramp = DifficultyRamp.Instance;
        if (ramp == null)
        {
            Missing_("DifficultyRamp");
            return;
        }
        BeginCentred();
        Player router = Player.Instance;
        float x = router != null ? router.transform.position.x : 0F;
        MinRangeInt now = ramp.CurrentCount();
        float share = ramp.rampDistance > 0F ? Mathf.Clamp01(x / ramp.rampDistance) : 0F;
        GUILayout.BeginRow(LogStyle);
        GUILayout.Label("Now");
        GUILayout.Label(string.Format("{0} ({1}%): {2} - {3}",
                                      TruncateToInt(x).ToString(NumberFormat, LanguageSelector.numberCulture),
                                      TruncateToInt(share * 100F), now.min * 2, (now.min + now.range) * 2), ValueStyle);
        GUILayout.EndRow();
        ramp.startCount = CountSliders("Start", ramp.startCount);
        ramp.endCount = CountSliders("End", ramp.endCount);
        ValueRow("Distance", ramp.rampDistance.ToString(NumberFormat, LanguageSelector.numberCulture));
        ramp.rampDistance = RampDistanceFromSlider(GUILayout.HSlider(ramp.rampDistance / 1000F, 1F, 50F));
        EndCentred();
    }

    // --- page 7: the level goals ---

    private static void ResetGoals(MissionBoard board)
    {
        MissionSet set = board.CurrentSet();
        if (set == null || set.missions == null)
            return;
        foreach (Mission goal in set.missions)
        {
            if (goal != null)
                goal.completed = false;
        }
    }

    private void DrawGoalsPage()
    {
        title = "Goals";
        MissionBoard board = MissionBoard.Instance;
        if (board == null)
        {
            Missing_("MissionBoard");
            return;
        }
        BeginCentred();
        GUILayout.Label("Level " + board.cursor);
        GUILayout.BeginRow();
        if (GUILayout.Button("-") && board.cursor > 0)
        {
            board.cursor -= 1;
            ResetGoals(board);
        }
        if (GUILayout.Button("+") && !board.AllSetsDone())
        {
            board.cursor += 1;
            ResetGoals(board);
        }
        GUILayout.EndRow();
        MissionSet set = board.CurrentSet();
        if (set != null && set.missions != null)
        {
            foreach (Mission goal in set.missions)
            {
                if (goal != null)
                    goal.completed = GUILayout.Toggle(goal.completed, goal.ToString());
            }
        }
        else
        {
            GUILayout.Label(LocalizationTable.Get("level_all_done"));
        }
        EndCentred();
    }

    // --- page 8: the language ---

    private void DrawLanguagePage()
    {
        title = "Language";
        LanguageSelector languages = LanguageSelector.Instance;
        if (languages == null || languages.supportedLanguages == null)
        {
            Missing_("LanguageSelector");
            return;
        }
        BeginCentred();
        SystemLanguage[] list = languages.supportedLanguages;
        string[] names = new string[list.Length];
        int selected = 0;
        for (int i = 0; i < list.Length; i++)
        {
            names[i] = list[i].ToString();
            if (list[i] == languages.language)
                selected = i;
        }
        int chosen = GUILayout.ChoiceGrid(selected, names, 2);
        if (chosen != selected && chosen >= 0 && chosen < list.Length)
            languages.SetLanguage(list[chosen]);
        EndCentred();
    }

    // --- page 12: the device quality ---

    public static float AntiAliasingSliderValue(int level)
    {
        return level > 0 ? Mathf.Log(level, 2F) : 0F;
    }

    // Below 2 samples there is no antialiasing: 0, never 1.
    public static int AntiAliasingFromSlider(float v)
    {
        int samples = TruncateToInt(Mathf.Pow(2F, v));
        return samples < 2 ? 0 : samples;
    }

    private void DrawQualityPage()
    {
        title = "Quality";
        DeviceSetup device = DeviceSetup.Instance;
        if (device == null)
        {
            Missing_("DeviceSetup");
            return;
        }
        if (device.activeProfile == null)
            device.activeProfile = new DeviceProfile();
        DeviceProfile profile = device.activeProfile;
        GUILayout.BeginRow();
        if (device.profiles != null)
        {
            foreach (DeviceProfile preset in device.profiles)
            {
                if (preset != null && GUILayout.Button(preset.name ?? ""))
                {
                    device.activeProfile = preset.Copy();
                    device.ApplyProfile();
                    profile = device.activeProfile;
                }
            }
        }
        GUILayout.EndRow();
        GUILayout.BeginRow();
        GUILayout.BeginColumn(PanelStyle);
        profile.effectsOn = GUILayout.Toggle(profile.effectsOn, "Effects");
        profile.extrasOn = GUILayout.Toggle(profile.extrasOn, "Shadows");
        profile.targetFrameRate = GUILayout.Toggle(Application.targetFrameRate == 30, "30 fps") ? 30 : 60;
        profile.effectFlagA = GUILayout.Toggle(profile.effectFlagA, "Scene switch");
        GUILayout.EndColumn();
        GUILayout.BeginColumn(PanelStyle, GUILayout.FixedWidthOption((virtualWidth - 75F) * 0.6F));
        ValueRow("Spare", profile.spareValue.ToString());
        profile.spareValue = TruncateToInt(GUILayout.HSlider(profile.spareValue, 0F, 300F));
        ValueRow("Antialiasing", QualitySettings.antiAliasing + "x");
        float v = GUILayout.HSlider(AntiAliasingSliderValue(QualitySettings.antiAliasing), 0F, 3F);
        profile.antiAliasing = AntiAliasingFromSlider(v);
        GUILayout.EndColumn();
        GUILayout.EndRow();
        if (Application.isPlaying)
            device.ApplyProfile();
    }
}
#endif
