using System;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;

// The hub of the audio kit: the sound library, its lookup table, the kit's own clock (it runs while
// the game's time scale is 0), sub-controllers that add their categories, and the global volumes.
public class AudioKitController : SingletonBehaviour<AudioKitController>
{
    internal const string UnknownIdPrefix = "Audio kit: no sound item has the ID '";
    internal const string UnknownIdSuffix = "'";
    internal const string UnknownCategoryVolume = "Audio kit: no sound category is named ";
    internal const string UnknownCategoryRemove = "Audio kit: cannot delete the sound category, none is named ";
    internal const string MissingTemplate = "Audio kit: the controller has no sound template";
    internal const string TemplateWithoutPooled = "Audio kit: the sound template carries no PooledObject; sounds are not preloaded";
    internal const string TemplateWithoutAudioObject = "Audio kit: the sound template carries no AudioObject";
    internal const string NoSubControllersPrefix = "Audio kit: ";
    internal const string NoSubControllersSuffix = " was never attached as a sub-controller";

    public GameObject soundTemplate;
    public SoundCategory[] categories = new SoundCategory[0];
    public string[] trackList;
    public bool keepAcrossScenes;
    public bool poolSoundObjects = true;
    public bool startSilentSounds;
    public float musicFadeTime;
    public bool splitMusicFades;
    public float musicFadeInTime;
    public float musicFadeOutTime;
    public bool loopTrackList;
    public bool shuffleTrackList;
    public bool overlapTracks;
    public float trackGap = 1F;
    [SerializeField] private bool m_MusicOn = true;
    public bool isSubController;
    public bool blockNewSounds;
    [SerializeField] private float m_MasterVolume = 1F;

    [NonSerialized] private AudioListener listenerCache;
    [NonSerialized] private Dictionary<string, SoundItem> itemTable;
    [NonSerialized] private bool itemTableValid;
    [NonSerialized] private List<AudioKitController> subControllers;

    public static double kitTime;
    public static double lastWallTime = -1.0;
    public static double kitDeltaTime = -1.0;

    public AudioKitController()
    {
        SetSingletonType(typeof(AudioKitController));
    }

    public override bool IsSingletonCandidate
    {
        get { return !isSubController; }
    }

    public float MusicFadeInTime
    {
        get { return splitMusicFades ? musicFadeInTime : musicFadeTime; }
    }

    public float MusicFadeOutTime
    {
        get { return splitMusicFades ? musicFadeOutTime : musicFadeTime; }
    }

    protected override void Awake()
    {
        base.Awake();
        if (isSubController)
        {
            AudioKitController main = InstanceIfExists;
            if (main != null && main != this)
                main.AttachSubController(this);
            return;
        }
        AdvanceKitClock();
        if (keepAcrossScenes)
            DontDestroyOnLoad(gameObject);
        if (soundTemplate == null)
            Debug.LogError(MissingTemplate);
        else
            RegisterTemplate(soundTemplate);
        EnsureItemTable();
        if (trackHistory == null)
        {
            trackHistory = new List<int>();
            trackListRunning = false;
        }
    }

    protected override void OnDestroy()
    {
        base.OnDestroy();
        if (isSubController)
        {
            AudioKitController main = InstanceIfExists;
            if (main != null && main != this)
                main.DetachSubController(this);
        }
    }

    private void Update()
    {
        if (!isSubController)
            AdvanceKitClock();
    }

    // --- the kit clock ---

    public static void AdvanceKitClock()
    {
        AdvanceKitClock(RealTimeClock.Now, Time.maximumDeltaTime);
    }

    // A step longer than a frame may be (a suspension) is dropped, and so is a step back.
    public static void AdvanceKitClock(double now, float maximumDeltaTime)
    {
        if (lastWallTime >= 0.0)
        {
            kitDeltaTime = now - lastWallTime;
            if (kitDeltaTime < 0.0 || kitDeltaTime > maximumDeltaTime + 0.01F)
                kitDeltaTime = 0.0;
            else
                kitTime += kitDeltaTime;
        }
        else
        {
            kitDeltaTime = 0.0;
            kitTime = 0.0;
        }
        lastWallTime = now;
    }

    // --- templates and the lookup table ---

    private void RegisterTemplate(GameObject template)
    {
        if (poolSoundObjects)
        {
            if (template.GetComponent<PooledObject>() == null)
                Debug.LogWarning(TemplateWithoutPooled);
            else
                PoolManager.Preload(template, transform);
        }
        if (template.GetComponent<AudioObject>() == null)
            Debug.LogError(TemplateWithoutAudioObject);
    }

    public void MarkItemTableStale()
    {
        itemTableValid = false;
    }

    public void EnsureItemTable()
    {
        if (isSubController)
            return;
        itemTable = new Dictionary<string, SoundItem>(StringComparer.Ordinal);
        AddCategoriesOf(this);
        if (subControllers != null)
        {
            foreach (AudioKitController sub in subControllers)
            {
                if (sub != null)
                    AddCategoriesOf(sub);
            }
        }
        itemTableValid = true;
    }

    private void AddCategoriesOf(AudioKitController controller)
    {
        if (controller.categories == null)
            return;
        foreach (SoundCategory category in controller.categories)
        {
            if (category == null)
                continue;
            category.owner = controller;
            category.RegisterItems(itemTable);
            if (category.templateOverride != null)
                RegisterTemplate(category.templateOverride);
        }
    }

    public SoundItem FindItemHere(string audioId)
    {
        if (!itemTableValid || itemTable == null)
            EnsureItemTable();
        SoundItem item;
        if (itemTable == null || audioId == null || !itemTable.TryGetValue(audioId, out item))
            return null;
        return item;
    }

    public static SoundItem FindItem(string audioId)
    {
        AudioKitController main = Instance;
        return main != null ? main.FindItemHere(audioId) : null;
    }

    public static bool HasItem(string audioId)
    {
        return FindItem(audioId) != null;
    }

    internal SoundCategory FindOwnCategory(string categoryName)
    {
        if (categories == null)
            return null;
        foreach (SoundCategory category in categories)
        {
            if (category != null && string.Equals(category.name, categoryName, StringComparison.Ordinal))
                return category;
        }
        return null;
    }

    public static SoundCategory FindCategory(string categoryName)
    {
        AudioKitController main = Instance;
        if (main == null)
            return null;
        SoundCategory found = main.FindOwnCategory(categoryName);
        if (found != null || main.subControllers == null)
            return found;
        foreach (AudioKitController sub in main.subControllers)
        {
            found = sub != null ? sub.FindOwnCategory(categoryName) : null;
            if (found != null)
                return found;
        }
        return null;
    }

    public static SoundCategory CreateCategory(string categoryName)
    {
        AudioKitController main = Instance;
        if (main == null)
            return null;
        SoundCategory category = new SoundCategory(main);
        category.name = categoryName;
        ArrayUtil.Append(ref main.categories, category);
        main.MarkItemTableStale();
        return category;
    }

    public static void DeleteCategory(string categoryName)
    {
        AudioKitController main = Instance;
        if (main == null)
            return;
        int index = -1;
        for (int i = 0; main.categories != null && i < main.categories.Length; i++)
        {
            if (main.categories[i] != null && string.Equals(main.categories[i].name, categoryName, StringComparison.Ordinal))
            {
                index = i;
                break;
            }
        }
        if (index < 0)
            Debug.LogError(UnknownCategoryRemove + categoryName);
        else
            ArrayUtil.RemoveAt(ref main.categories, index);
        main.MarkItemTableStale();
    }

    public static SoundItem CreateClipItem(SoundCategory category, AudioClip clip, string audioId)
    {
        SoundItem item = new SoundItem();
        item.id = audioId;
        SoundVariant variant = new SoundVariant();
        variant.clip = clip;
        item.variants = new SoundVariant[] { variant };
        if (category != null)
            category.AddItem(item);
        AudioKitController main = InstanceIfExists;
        if (main != null)
            main.MarkItemTableStale();
        return item;
    }

    public static bool DeleteItem(string audioId)
    {
        AudioKitController main = Instance;
        SoundItem item = main != null ? main.FindItemHere(audioId) : null;
        if (item == null || item.category == null)
            return false;
        int index = item.category.IndexOfItem(item);
        if (index < 0)
            return false;
        ArrayUtil.RemoveAt(ref item.category.items, index);
        if (main.itemTableValid)
            main.itemTable.Remove(audioId);
        return true;
    }

    public static AudioListener FindListener()
    {
        AudioKitController main = Instance;
        if (main == null)
            return null;
        if (main.listenerCache == null)
            main.listenerCache = FindObjectOfType(typeof(AudioListener)) as AudioListener;
        return main.listenerCache;
    }

    public static AudioKitController OwningController(SoundItem item)
    {
        if (item != null && item.category != null && item.category.owner != null)
            return item.category.owner;
        return InstanceIfExists;
    }

    // --- sub-controllers ---

    public void AttachSubController(AudioKitController sub)
    {
        if (subControllers == null)
            subControllers = new List<AudioKitController>();
        subControllers.Add(sub);
        MarkItemTableStale();
    }

    public void DetachSubController(AudioKitController sub)
    {
        if (subControllers == null)
        {
            Debug.LogWarning(NoSubControllersPrefix + (sub != null ? sub.name : "none") + NoSubControllersSuffix);
            return;
        }
        subControllers.Remove(sub);
        MarkItemTableStale();
    }

    // --- volumes ---

    public float masterVolume
    {
        get { return m_MasterVolume; }
        set
        {
            if (m_MasterVolume == value)
                return;
            m_MasterVolume = value;
            foreach (AudioObject playing in BehaviourRegistry.GetAll<AudioObject>())
            {
                if (playing != null)
                    playing.ApplyVolume();
            }
        }
    }

    public static float GetMasterVolume()
    {
        AudioKitController main = Instance;
        return main != null ? main.masterVolume : 0F;
    }

    public static void SetMasterVolume(float volume)
    {
        AudioKitController main = Instance;
        if (main == null)
            return;
        main.masterVolume = volume;
        if (main.subControllers == null)
            return;
        foreach (AudioKitController sub in main.subControllers)
        {
            if (sub != null)
                sub.masterVolume = volume;
        }
    }

    public static float CategoryVolumeOf(string categoryName)
    {
        SoundCategory category = FindCategory(categoryName);
        if (category == null)
        {
            Debug.LogWarning(UnknownCategoryVolume + categoryName);
            return 0F;
        }
        return category.volume;
    }

    public static void ChangeCategoryVolume(string categoryName, float volume)
    {
        AudioKitController main = Instance;
        if (main == null)
            return;
        bool found = false;
        SoundCategory own = main.FindOwnCategory(categoryName);
        if (own != null)
        {
            own.volume = volume;
            found = true;
        }
        if (main.subControllers != null)
        {
            foreach (AudioKitController sub in main.subControllers)
            {
                SoundCategory category = sub != null ? sub.FindOwnCategory(categoryName) : null;
                if (category != null)
                {
                    category.volume = volume;
                    found = true;
                }
            }
        }
        if (!found)
            Debug.LogWarning(UnknownCategoryVolume + categoryName);
    }

    // --- variant choice ---

    public static SoundVariant[] ChooseVariants(SoundItem item, AudioObject reuseObject)
    {
        return ChooseVariants(item, item != null ? item.pickMode : VariantPickMode.RandomNoRepeat, reuseObject);
    }

    public static SoundVariant[] ChooseVariants(SoundItem item, VariantPickMode mode, AudioObject reuseObject)
    {
        if (item == null || item.variants == null || item.variants.Length == 0)
            return null;
        int last = reuseObject != null ? reuseObject.sequenceIndex : item.lastChosen;
        int n = item.variants.Length;
        int index = 0;
        if (n > 1 && Enum.IsDefined(typeof(VariantPickMode), mode))
        {
            switch (mode)
            {
                case VariantPickMode.NoChoice:
                    return null;
                case VariantPickMode.Random:
                    index = PickWeighted(item, true, last);
                    break;
                case VariantPickMode.RandomNoRepeat:
                    index = PickWeighted(item, false, last);
                    break;
                case VariantPickMode.Sequence:
                    index = (last + 1) % n;
                    break;
                case VariantPickMode.SequenceRandomStart:
                    index = last == -1 ? VeltoEngine.Random.Range(0, n) : (last + 1) % n;
                    break;
                case VariantPickMode.All:
                    return (SoundVariant[])item.variants.Clone();
                case VariantPickMode.TwoDifferent:
                    SoundVariant first = ChooseOneVariant(item, VariantPickMode.RandomNoRepeat, reuseObject);
                    SoundVariant second = ChooseOneVariant(item, VariantPickMode.RandomNoRepeat, reuseObject);
                    return new SoundVariant[] { first, second };
                case VariantPickMode.PerObjectSequence:
                    index = reuseObject != null ? (last + 1) % n : 0;
                    break;
            }
        }
        if (index < 0)
            index = 0;
        if (reuseObject != null)
            reuseObject.sequenceIndex = index;
        item.lastChosen = index;
        return new SoundVariant[] { item.variants[index] };
    }

    public static SoundVariant ChooseOneVariant(SoundItem item, VariantPickMode mode, AudioObject reuseObject)
    {
        SoundVariant[] chosen = ChooseVariants(item, mode, reuseObject);
        return chosen != null && chosen.Length > 0 ? chosen[0] : null;
    }

    public static int PickWeighted(SoundItem item, bool allowRepeat, int last)
    {
        return PickWeighted(item, allowRepeat, last, -1F);
    }

    // r below 0 draws it; tests pass the draw to see each branch.
    public static int PickWeighted(SoundItem item, bool allowRepeat, int last, float r)
    {
        SoundVariant[] variants = item.variants;
        int n = variants.Length;
        float excluded = 0F;
        if (!allowRepeat && last >= 0 && last < n)
        {
            excluded = variants[last].cumulativeWeight;
            if (last >= 1)
                excluded -= variants[last - 1].cumulativeWeight;
        }
        float total = allowRepeat ? 1F : 1F - excluded;
        if (r < 0F)
            r = VeltoEngine.Random.Range(0F, total);
        for (int i = 0; i < n - 1; i++)
        {
            float w = variants[i].cumulativeWeight;
            if (!allowRepeat)
            {
                if (i == last)
                    continue;
                if (i > last)
                    w -= excluded;
            }
            if (r < w)
                return i;
        }
        return n - 1;
    }

    // --- queries over the playing objects ---

    private static bool Counts(AudioObject playing, bool includeHeld)
    {
        if (playing == null || playing.idle)
            return false;
        return includeHeld ? playing.IsSounding() || playing.IsHeld(true) : playing.IsSounding() && !playing.IsHeld(true);
    }

    public static AudioObject[] FindActiveObjects(bool includeHeld)
    {
        return FindActiveObjects(null, includeHeld);
    }

    public static AudioObject[] FindActiveObjects(string audioId, bool includeHeld)
    {
        List<AudioObject> found = new List<AudioObject>();
        foreach (AudioObject playing in BehaviourRegistry.GetAll<AudioObject>())
        {
            if (Counts(playing, includeHeld) && (audioId == null || string.Equals(playing.soundId, audioId, StringComparison.Ordinal)))
                found.Add(playing);
        }
        return found.ToArray();
    }

    public static AudioObject[] FindActiveObjectsInCategory(string categoryName, bool includeHeld)
    {
        List<AudioObject> found = new List<AudioObject>();
        foreach (AudioObject playing in FindActiveObjects(includeHeld))
        {
            if (playing.BelongsToCategory(categoryName))
                found.Add(playing);
        }
        return found.ToArray();
    }

    public static int CountActiveObjects(string audioId, bool includeHeld)
    {
        return FindActiveObjects(audioId, includeHeld).Length;
    }

    public static bool IsSoundActive(string audioId)
    {
        return CountActiveObjects(audioId, false) > 0;
    }

    // --- stopping and holding ---

    public static bool StopSound(string audioId)
    {
        return StopSound(audioId, -1F);
    }

    public static bool StopSound(string audioId, float fadeOut)
    {
        if (FindItem(audioId) == null)
        {
            Debug.LogWarning(UnknownIdPrefix + audioId + UnknownIdSuffix);
            return false;
        }
        AudioObject[] playing = FindActiveObjects(audioId, false);
        foreach (AudioObject one in playing)
        {
            if (fadeOut < 0F)
                one.Stop();
            else
                one.Stop(fadeOut);
        }
        return playing.Length > 0;
    }

    public static void StopEverything()
    {
        StopEverything(-1F);
    }

    public static void StopEverything(float fadeOut)
    {
        EndMusic(fadeOut);
        foreach (AudioObject playing in FindActiveObjects(false))
            playing.Stop(fadeOut);
    }

    public static void HoldEverything(float fadeOut)
    {
        HoldMusic(fadeOut);
        foreach (AudioObject playing in FindActiveObjects(false))
            playing.Hold(fadeOut);
    }

    public static void ResumeEverything(float fadeIn)
    {
        ResumeMusic(fadeIn);
        AudioKitController main = InstanceIfExists;
        AudioObject music = CurrentMusicObject();
        foreach (AudioObject playing in FindActiveObjects(true))
        {
            if (!playing.IsHeld(true))
                continue;
            if (playing == music && main != null && !main.musicOn)
                continue;
            playing.Resume(fadeIn);
        }
    }

    public static void HoldCategorySounds(string categoryName, float fadeOut)
    {
        AudioObject music = CurrentMusicObject();
        if (music != null && music.category != null && string.Equals(music.category.name, categoryName, StringComparison.Ordinal))
            HoldMusic(fadeOut);
        foreach (AudioObject playing in FindActiveObjectsInCategory(categoryName, false))
            playing.Hold(fadeOut);
    }

    public static void ResumeCategorySounds(string categoryName, float fadeIn)
    {
        AudioObject music = CurrentMusicObject();
        if (music != null && music.category != null && string.Equals(music.category.name, categoryName, StringComparison.Ordinal))
            ResumeMusic(fadeIn);
        foreach (AudioObject playing in FindActiveObjectsInCategory(categoryName, true))
        {
            if (playing.IsHeld(true))
                playing.Resume(fadeIn);
        }
    }

    public static void ReleaseSoundsFrom(GameObject target)
    {
        if (target == null)
            return;
        foreach (AudioObject playing in target.GetComponentsInChildren<AudioObject>(true))
            playing.transform.parent = null;
    }

    // --- the play path ---

    internal const string NoListenerWarning = "Audio kit: no audio listener in the scene; the sound is not played";
    internal const string EmptyReferencePrefix = "Audio kit: the item '";
    internal const string EmptyReferenceSuffix = "' has a variant that names no item";
    internal const string ObjectNamePrefix = "Sound ";

    private static bool InFrontOfListener(out Vector3 position)
    {
        AudioListener listener = FindListener();
        if (listener == null)
        {
            Debug.LogWarning(NoListenerWarning);
            position = Vector3.zero;
            return false;
        }
        position = listener.transform.position + listener.transform.forward;
        return true;
    }

    public static AudioObject StartSound(string audioId)
    {
        return StartSound(audioId, 1F, 0F, 0F);
    }

    public static AudioObject StartSound(string audioId, float volume, float delay, float startTime)
    {
        Vector3 position;
        AudioKitController main = Instance;
        if (main == null || !InFrontOfListener(out position))
            return null;
        return main.StartById(audioId, volume, position, null, delay, startTime, 0.0);
    }

    public static AudioObject StartSoundOn(string audioId, Transform parentTransform)
    {
        return StartSoundOn(audioId, parentTransform, 1F, 0F, 0F);
    }

    public static AudioObject StartSoundOn(string audioId, Transform parentTransform, float volume, float delay, float startTime)
    {
        AudioKitController main = Instance;
        if (main == null || parentTransform == null)
            return null;
        return main.StartById(audioId, volume, parentTransform.position, parentTransform, delay, startTime, 0.0);
    }

    public static AudioObject StartSoundAt(string audioId, Vector3 worldPosition, Transform parentTransform)
    {
        return StartSoundAt(audioId, worldPosition, parentTransform, 1F, 0F, 0F);
    }

    public static AudioObject StartSoundAt(string audioId, Vector3 worldPosition, Transform parentTransform, float volume,
                                           float delay, float startTime)
    {
        AudioKitController main = Instance;
        return main != null ? main.StartById(audioId, volume, worldPosition, parentTransform, delay, startTime, 0.0) : null;
    }

    public static AudioObject ScheduleSound(string audioId, double dspTime, Vector3 worldPosition, Transform parentTransform,
                                            float volume, float startTime)
    {
        AudioKitController main = Instance;
        return main != null ? main.StartById(audioId, volume, worldPosition, parentTransform, 0F, startTime, dspTime) : null;
    }

    public static AudioObject ChainSound(string audioId, AudioObject playingObject, float volume, float startTime)
    {
        if (playingObject == null)
            return null;
        double dspTime = AudioSettings.dspTime;
        if (playingObject.IsSounding())
            dspTime += playingObject.TimeLeft;
        return ScheduleSound(audioId, dspTime, playingObject.transform.position, playingObject.transform.parent, volume,
                             startTime);
    }

    public AudioObject StartById(string audioId, float volume, Vector3 worldPosition, Transform parentTransform, float delay,
                                 float startTime, double dspTime)
    {
        if (blockNewSounds)
            return null;
        SoundItem item = FindItemHere(audioId);
        if (item == null)
        {
            Debug.LogWarning(UnknownIdPrefix + audioId + UnknownIdSuffix);
            return null;
        }
        if (item.lastStartTime > 0.0 && dspTime == 0.0 && kitTime < item.lastStartTime + item.minInterval)
            return null;
        if (item.instanceLimit > 0)
            StopOldestOver(item, audioId);
        return StartItem(item, volume, worldPosition, parentTransform, delay, startTime, null, dspTime);
    }

    private static void StopOldestOver(SoundItem item, string audioId)
    {
        AudioObject[] playing = FindActiveObjects(audioId, false);
        if (playing.Length < item.instanceLimit)
            return;
        bool atLimit = playing.Length == item.instanceLimit;
        AudioObject oldest = null;
        foreach (AudioObject one in playing)
        {
            if (atLimit && one.IsFadingOut)
                continue;
            if (oldest == null || one.startedAtKitTime < oldest.startedAtKitTime)
                oldest = one;
        }
        if (oldest != null)
            oldest.Stop(atLimit ? 0.2F : 0F);
    }

    public AudioObject StartItem(SoundItem item, float volume, Vector3 worldPosition, Transform parentTransform, float delay,
                                 float startTime, AudioObject reuseObject, double dspTime)
    {
        item.lastStartTime = kitTime;
        SoundVariant[] chosen = ChooseVariants(item, reuseObject);
        if (chosen == null || chosen.Length == 0)
            return null;
        AudioObject last = null;
        foreach (SoundVariant variant in chosen)
        {
            if (variant == null)
                continue;
            AudioObject started = StartVariant(variant, volume, worldPosition, parentTransform, delay, startTime, reuseObject,
                                               dspTime);
            if (started == null)
                continue;
            started.soundId = item.id;
            if (item.useOwnDistances && started.primarySource != null)
            {
                started.savedMinDistance = started.primarySource.minDistance;
                started.savedMaxDistance = started.primarySource.maxDistance;
                started.primarySource.minDistance = item.minDistance;
                started.primarySource.maxDistance = item.maxDistance;
            }
            last = started;
            // The run's log names each sound with its frame, so a recorded mix can be checked.
            System.Console.WriteLine("Sound " + item.id + " clip " + variant.clip.name + " frame " + Time.frameCount);
        }
        return last;
    }

    public AudioObject StartVariant(SoundVariant variant, float volume, Vector3 worldPosition, Transform parentTransform,
                                    float delay, float startTime, AudioObject reuseObject, double dspTime)
    {
        SoundItem item = variant.item;
        if (variant.kind == VariantKind.ItemReference)
        {
            if (string.IsNullOrEmpty(variant.referencedId))
            {
                Debug.LogWarning(EmptyReferencePrefix + (item != null ? item.id : "") + EmptyReferenceSuffix);
                return null;
            }
            return StartById(variant.referencedId, volume, worldPosition, parentTransform, delay, startTime, dspTime);
        }
        if (variant.clip == null || item == null)
            return null;
        float v = variant.volume * item.volume * volume;
        if (variant.volumeJitter != 0F)
            v = Mathf.Clamp01(v + VeltoEngine.Random.Range(-variant.volumeJitter, variant.volumeJitter));
        float vc = v * (item.category != null ? item.category.TotalVolume() : 1F);
        AudioKitController owning = OwningController(item) ?? this;
        if (!owning.startSilentSounds && (vc <= 0F || masterVolume <= 0F))
            return null;
        GameObject template = item.category != null && item.category.templateOverride != null
            ? item.category.templateOverride
            : owning.soundTemplate != null ? owning.soundTemplate : soundTemplate;

        AudioObject target = reuseObject;
        if (target == null)
        {
            if (template == null)
                return null;
            GameObject made;
            if (item.sceneBound)
            {
                made = owning.poolSoundObjects
                    ? PoolManager.Instantiate(template, worldPosition, Quaternion.identity)
                    : PoolManager.InstantiateWithoutPool(template, worldPosition, Quaternion.identity);
            }
            else
            {
                made = PoolManager.InstantiateWithoutPool(template, worldPosition, Quaternion.identity);
                if (made != null)
                    DontDestroyOnLoad(made);
            }
            if (made == null)
                return null;
            made.transform.parent = parentTransform != null ? parentTransform : transform;
            // The template is kept inactive so that it never plays itself.
            made.SetActive(true);
            target = made.GetComponent<AudioObject>();
            if (target == null)
                return null;
            target.primaryVariant = variant;
            target.sequenceIndex = item.lastChosen;
        }
        else
        {
            target.primaryVariant = variant;
        }
        if (target.owner == null)
            target.owner = this;
        AudioSource source = target.primarySource;
        if (source == null)
            return null;
        source.clip = variant.clip;
        target.gameObject.name = ObjectNamePrefix + variant.clip.name;
        source.pitch = AudioObject.SemitonesToRatio(variant.semitoneShift);
        source.pan = variant.pan;
        if (variant.randomStart)
            startTime = VeltoEngine.Random.Range(0F, target.PlayableLength);
        source.time = startTime + variant.clipStart;
        source.loop = item.loopMode == SoundLoopMode.LoopClip || item.loopMode == SoundLoopMode.LoopClipAndSequence;
        target.itemVolume = v;
        target.requestVolume = volume;
        target.category = item.category;
        target.ApplyVolume();
        if (variant.pitchJitter != 0F)
            source.pitch *= AudioObject.SemitonesToRatio(VeltoEngine.Random.Range(-variant.pitchJitter, variant.pitchJitter));
        if (variant.delayJitter > 0F)
            delay += VeltoEngine.Random.Range(0F, variant.delayJitter);
        float totalDelay = delay + variant.delay + item.delay;
        if (dspTime > 0.0)
            target.StartAtDsp(dspTime + totalDelay);
        else
            target.StartAfter(totalDelay);
        if (variant.fadeIn > 0F)
            target.FadeIn(variant.fadeIn);
        return target;
    }

    // --- music and the playlist ---

    internal const string NoListenerMusicWarning = "Audio kit: no audio listener in the scene; the music is not played";

    public static PooledReference<AudioObject> musicHolder = new PooledReference<AudioObject>();
    public static List<int> trackHistory;
    public static bool trackListRunning;

    public static AudioObject CurrentMusicObject()
    {
        return musicHolder.Get();
    }

    public static AudioObject StartMusic(string audioId)
    {
        return StartMusic(audioId, 1F, 0F, 0F);
    }

    public static AudioObject StartMusic(string audioId, float volume)
    {
        return StartMusic(audioId, volume, 0F, 0F);
    }

    public static AudioObject StartMusic(string audioId, float volume, float delay)
    {
        return StartMusic(audioId, volume, delay, 0F);
    }

    public static AudioObject StartMusic(string audioId, float volume, float delay, float startTime)
    {
        trackListRunning = false;
        AudioKitController main = Instance;
        if (main == null)
            return null;
        AudioListener listener = FindListener();
        if (listener == null)
        {
            Debug.LogWarning(NoListenerMusicWarning);
            return null;
        }
        Vector3 position = listener.transform.position + listener.transform.forward;
        return main.StartMusicCore(audioId, position, null, volume, delay, startTime);
    }

    public static AudioObject StartMusicAt(string audioId, Vector3 worldPosition, Transform parentTransform, float volume,
                                           float delay, float startTime)
    {
        trackListRunning = false;
        AudioKitController main = Instance;
        return main != null ? main.StartMusicCore(audioId, worldPosition, parentTransform, volume, delay, startTime) : null;
    }

    public static AudioObject StartMusicOn(string audioId, Transform parentTransform, float volume, float delay, float startTime)
    {
        trackListRunning = false;
        AudioKitController main = Instance;
        if (main == null || parentTransform == null)
            return null;
        return main.StartMusicCore(audioId, parentTransform.position, parentTransform, volume, delay, startTime);
    }

    public AudioObject StartMusicCore(string audioId, Vector3 worldPosition, Transform parentTransform, float volume,
                                      float delay, float startTime)
    {
        if (!musicOn)
            return null;
        AudioObject current = CurrentMusicObject();
        bool hadMusic = current != null;
        if (hadMusic)
            current.Stop(MusicFadeOutTime);
        AudioObject started = StartById(audioId, volume, worldPosition, parentTransform, delay, startTime, 0.0);
        if (started != null)
            started.HoldChannels(true);
        musicHolder.Set(started, true);
        if (started != null && hadMusic && MusicFadeInTime > 0F)
            started.FadeIn(MusicFadeInTime);
        return CurrentMusicObject();
    }

    public static bool EndMusic()
    {
        return EndMusic(0F);
    }

    public static bool EndMusic(float fadeOut)
    {
        AudioObject current = CurrentMusicObject();
        if (current == null)
            return false;
        current.Stop(fadeOut);
        musicHolder.Reset();
        return true;
    }

    public static bool HoldMusic(float fadeOut)
    {
        AudioObject current = CurrentMusicObject();
        if (current == null)
            return false;
        current.Hold(fadeOut);
        return true;
    }

    public static bool ResumeMusic(float fadeIn)
    {
        AudioKitController main = InstanceIfExists;
        if (main == null || !main.musicOn)
            return false;
        AudioObject current = CurrentMusicObject();
        if (current == null || !current.IsHeld(true))
            return false;
        current.Resume(fadeIn);
        return true;
    }

    public static bool IsMusicHeld()
    {
        AudioObject current = CurrentMusicObject();
        return current != null && current.IsHeld(true);
    }

    public static bool MusicOn
    {
        get
        {
            AudioKitController main = InstanceIfExists;
            return main != null && main.musicOn;
        }
        set
        {
            AudioKitController main = Instance;
            if (main != null)
                main.musicOn = value;
        }
    }

    // Switching off holds the current music, switching on again starts it where it was.
    public bool musicOn
    {
        get { return m_MusicOn; }
        set
        {
            if (m_MusicOn == value)
                return;
            m_MusicOn = value;
            AudioObject current = CurrentMusicObject();
            if (current == null)
                return;
            if (value)
            {
                if (current.IsHeld(true))
                    current.StartAfter(0F);
            }
            else
            {
                current.Hold(0F);
            }
        }
    }

    public static int AppendTrack(string audioId)
    {
        AudioKitController main = Instance;
        if (main == null)
            return 0;
        ArrayUtil.Append(ref main.trackList, audioId);
        return main.trackList.Length;
    }

    public static string[] CopyTrackList()
    {
        AudioKitController main = Instance;
        return main != null && main.trackList != null ? (string[])main.trackList.Clone() : new string[0];
    }

    public static void ReplaceTrackList(string[] tracks)
    {
        AudioKitController main = Instance;
        if (main != null)
            main.trackList = tracks != null ? (string[])tracks.Clone() : new string[0];
    }

    public static void ClearTrackList()
    {
        AudioKitController main = Instance;
        if (main != null)
            main.trackList = null;
    }

    public static bool IsTrackListRunning()
    {
        return trackListRunning;
    }

    public static AudioObject StartTrackList()
    {
        AudioKitController main = Instance;
        if (main == null)
            return null;
        History.Clear();
        return main.NextTrack(0F);
    }

    public static AudioObject NextTrack()
    {
        AudioKitController main = Instance;
        return main != null && trackListRunning ? main.NextTrack(0F) : null;
    }

    public static AudioObject PreviousTrack()
    {
        AudioKitController main = Instance;
        return main != null && trackListRunning ? main.PreviousTrack(0F) : null;
    }

    public AudioObject NextTrack(float delay)
    {
        return StartTrackAt(NextTrackIndex(), delay);
    }

    public AudioObject PreviousTrack(float delay)
    {
        return StartTrackAt(PreviousTrackIndex(), delay);
    }

    private static List<int> History
    {
        get
        {
            if (trackHistory == null)
                trackHistory = new List<int>();
            return trackHistory;
        }
    }

    public AudioObject StartTrackAt(int index, float delay)
    {
        if (index < 0 || trackList == null || index >= trackList.Length)
            return null;
        History.Add(index);
        trackListRunning = true;
        AudioObject started = null;
        AudioListener listener = FindListener();
        if (listener == null)
            Debug.LogWarning(NoListenerMusicWarning);
        else
            started = StartMusicCore(trackList[index], listener.transform.position + listener.transform.forward, null, 1F,
                                     delay, 0F);
        if (started != null)
        {
            started.isTrack = true;
            if (started.primarySource != null)
                started.primarySource.loop = false;
        }
        return started;
    }

    public int NextTrackIndex()
    {
        int count = trackList != null ? trackList.Length : 0;
        if (count == 0)
            return -1;
        if (count == 1)
            return 0;
        List<int> history = History;
        if (!shuffleTrackList)
        {
            if (history.Count == 0)
                return 0;
            int next = history[history.Count - 1] + 1;
            if (next >= count)
                return loopTrackList ? 0 : -1;
            return next;
        }
        int k = history.Count;
        if (loopTrackList)
        {
            int m = Mathf.Clamp(count / 4, 2, 10);
            if (k > count - m)
                k = Math.Max(1, count - m);
        }
        else if (k >= count)
        {
            return -1;
        }
        HashSet<int> recent = new HashSet<int>();
        for (int i = history.Count - k; i < history.Count; i++)
            recent.Add(history[i]);
        List<int> candidates = new List<int>();
        for (int i = 0; i < count; i++)
        {
            if (!recent.Contains(i))
                candidates.Add(i);
        }
        if (candidates.Count == 0)
            return -1;
        return candidates[VeltoEngine.Random.Range(0, candidates.Count)];
    }

    public int PreviousTrackIndex()
    {
        int count = trackList != null ? trackList.Length : 0;
        if (count == 0)
            return -1;
        if (count == 1)
            return 0;
        List<int> history = History;
        if (!shuffleTrackList)
        {
            if (history.Count < 2)
                return loopTrackList ? count - 1 : -1;
            int p = history[history.Count - 1] - 1;
            history.RemoveRange(history.Count - 2, 2);
            if (p < 0)
                return loopTrackList ? count - 1 : -1;
            return p;
        }
        if (history.Count < 2)
            return -1;
        int previous = history[history.Count - 2];
        history.RemoveRange(history.Count - 2, 2);
        return previous;
    }

    public void OnTrackEnded(AudioObject ended)
    {
        if (ended == null)
            return;
        ended.isTrack = false;
        if (trackListRunning && ended == CurrentMusicObject())
        {
            if (NextTrack(trackGap) == null)
                trackListRunning = false;
        }
    }
}
