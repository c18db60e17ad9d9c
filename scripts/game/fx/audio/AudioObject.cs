using System;
using System.Collections;
using VeltoEngine;

// One playing sound of the audio kit on one or two audio sources: delayed or DSP-exact starts, fades on
// the kit clock, holds that keep scheduled starts exact, looping sequences handed between the sources,
// end detection and the way back to the pool.
public class AudioObject : RegisteredBehaviour
{
    internal const string NoClipError = "AudioObject: nothing to play, no clip on ";
    internal const string NoVariantWarning = "AudioObject: cannot fade out at the end without a variant";
    internal const string UnknownIdPrefix = "AudioObject: no sound item has the ID '";
    internal const string UnknownIdSuffix = "'";
    private const double OutOfReach = 9000000000.0;

    private SoundVariant m_PrimaryVariant;
    private SoundVariant m_SecondaryVariant;
    private Action<AudioObject> m_OnFinished;
    private VolumeFader primaryFader;
    private VolumeFader secondaryFader;
    [NonSerialized] public AudioKitController owner;
    private AudioSource m_PrimarySource;
    private AudioSource m_SecondarySource;
    private string m_SoundId;
    private SoundCategory m_Category;
    [NonSerialized] public float itemVolume = 1F;
    private float primaryFadeVolume = 1F;
    private float secondaryFadeVolume = 1F;
    [NonSerialized] public float requestVolume = 1F;
    private bool held;
    private bool m_EndCheckSuspended;
    private double m_LocalTime;
    private double m_LocalStartTime = -1.0;
    private double localScheduledStart = -1.0;
    private double m_StartedAtKitTime = -1.0;
    private double m_ScheduledDspTime = -1.0;
    [NonSerialized] public bool idle = true;
    private bool stopRequested;
    private int sequencePartsStarted;
    private bool m_StopAfterFadeOut = true;
    private bool holdFadeRunning;
    private double dspDelayLeft = -1.0;
    [NonSerialized] public bool isTrack;
    [NonSerialized] public float savedMinDistance = 1F;
    [NonSerialized] public float savedMaxDistance = 500F;
    [NonSerialized] public int sequenceIndex = -1;
    private bool primaryWasPlaying;
    private bool secondaryWasPlaying;

    // --- properties ---

    public string soundId
    {
        get { return m_SoundId; }
        set { m_SoundId = value; }
    }

    public SoundCategory category
    {
        get { return m_Category; }
        set { m_Category = value; }
    }

    public SoundVariant primaryVariant
    {
        get { return m_PrimaryVariant; }
        set { m_PrimaryVariant = value; }
    }

    public Action<AudioObject> onFinished
    {
        get { return m_OnFinished; }
        set { m_OnFinished = value; }
    }

    public SoundItem item
    {
        get { return m_PrimaryVariant != null ? m_PrimaryVariant.item : null; }
    }

    private float categoryVolume
    {
        get { return m_Category != null ? m_Category.TotalVolume() : 1F; }
    }

    public float volume
    {
        get { return categoryVolume * itemVolume; }
        set
        {
            float c = categoryVolume;
            itemVolume = c > 0F ? value / c : value;
            ApplyVolume();
        }
    }

    public float itemOwnVolume
    {
        get { return requestVolume > 0F ? itemVolume / requestVolume : itemVolume; }
        set
        {
            itemVolume = value * requestVolume;
            ApplyVolume();
        }
    }

    public float volumeTotalWithoutFade
    {
        get
        {
            AudioKitController controller = m_Category != null && m_Category.owner != null ? m_Category.owner : owner;
            return controller != null ? volume * controller.masterVolume : volume;
        }
    }

    public float volumeTotal
    {
        get { return volumeTotalWithoutFade * primaryFadeVolume; }
    }

    public float pitch
    {
        get { return m_PrimarySource != null ? m_PrimarySource.pitch : 1F; }
        set
        {
            if (m_PrimarySource != null)
                m_PrimarySource.pitch = value;
        }
    }

    private float clipStart
    {
        get { return m_PrimaryVariant != null ? m_PrimaryVariant.clipStart : 0F; }
    }

    private float clipEnd
    {
        get { return m_PrimaryVariant != null ? m_PrimaryVariant.clipEnd : 0F; }
    }

    public float PlayableLength
    {
        get
        {
            if (clipEnd > 0F)
                return clipEnd - clipStart;
            AudioClip clip = m_PrimarySource != null ? m_PrimarySource.clip : null;
            return clip != null ? clip.length - clipStart : 0F;
        }
    }

    public float Position
    {
        get { return m_PrimarySource != null ? m_PrimarySource.time - clipStart : 0F; }
        set
        {
            if (m_PrimarySource != null)
                m_PrimarySource.time = value + clipStart;
        }
    }

    public float TimeLeft
    {
        get { return PlayableLength - Position; }
    }

    public double localStartTime
    {
        get { return m_LocalStartTime; }
    }

    public double startedAtKitTime
    {
        get { return m_StartedAtKitTime; }
    }

    public double localTime
    {
        get { return m_LocalTime; }
    }

    public double scheduledDspTime
    {
        get { return m_ScheduledDspTime; }
        set
        {
            m_ScheduledDspTime = value;
            if (m_PrimarySource != null)
                m_PrimarySource.SetScheduledStartTime(value);
        }
    }

    public bool stopAfterFadeOut
    {
        get { return m_StopAfterFadeOut; }
        set { m_StopAfterFadeOut = value; }
    }

    public bool endCheckSuspended
    {
        set { m_EndCheckSuspended = value; }
    }

    public bool IsFadingOut
    {
        get { return primaryFader != null && primaryFader.IsFadingOut(); }
    }

    public bool IsFadingIn
    {
        get { return primaryFader != null && primaryFader.IsFadingIn(); }
    }

    public AudioSource primarySource
    {
        get { return m_PrimarySource; }
    }

    public AudioSource secondarySource
    {
        get { return m_SecondarySource; }
    }

    public static float VolumeCurve(float v)
    {
        return (float)Math.Pow(v, 1.6);
    }

    public static float SemitonesToRatio(float semitones)
    {
        return (float)Math.Pow(2.0, semitones / 12.0);
    }

    public static float RatioToSemitones(float ratio)
    {
        return (float)(Math.Log(ratio) / Math.Log(2.0) * 12.0);
    }

    // --- life cycle ---

    protected override void Awake()
    {
        base.Awake();
        if (primaryFader == null)
        {
            primaryFader = new VolumeFader();
            secondaryFader = new VolumeFader();
        }
        primaryFader.Reset();
        secondaryFader.Reset();
        AudioSource own = GetComponent<AudioSource>();
        if (m_PrimarySource == null)
            m_PrimarySource = own;
        else if (m_SecondarySource != null && m_PrimarySource != own)
            SwapSources();
        ResetState();
        owner = AudioKitController.InstanceIfExists;
    }

    protected override void OnDestroy()
    {
        base.OnDestroy();
        SoundItem played = item;
        if (played != null && played.useOwnDistances && m_PrimarySource != null)
        {
            m_PrimarySource.minDistance = savedMinDistance;
            m_PrimarySource.maxDistance = savedMaxDistance;
        }
        ClearReferences();
    }

    // The music holds its channels: at priority 0 no play of another sound, at the default 128, can
    // take them. Released, the sources get their own priority back.
    internal const int HeldChannelPriority = 0;
    private int m_OwnPriority = -1;

    internal void HoldChannels(bool hold)
    {
        if (m_PrimarySource == null || hold == (m_OwnPriority >= 0))
            return;
        if (hold)
            m_OwnPriority = m_PrimarySource.priority;
        int priority = hold ? HeldChannelPriority : m_OwnPriority;
        if (!hold)
            m_OwnPriority = -1;
        m_PrimarySource.priority = priority;
        if (m_SecondarySource != null)
            m_SecondarySource.priority = priority;
    }

    private void ResetState()
    {
        HoldChannels(false);
        ClearReferences();
        m_LocalTime = 0.0;
        if (m_PrimarySource != null)
            m_PrimarySource.playOnAwake = false;
        if (m_SecondarySource != null)
            m_SecondarySource.playOnAwake = false;
        sequenceIndex = -1;
        primaryFader.Reset();
        secondaryFader.Reset();
        m_LocalStartTime = -1.0;
        localScheduledStart = -1.0;
        m_StartedAtKitTime = -1.0;
        m_ScheduledDspTime = -1.0;
        primaryFadeVolume = 1F;
        secondaryFadeVolume = 1F;
        requestVolume = 1F;
        idle = true;
        stopRequested = false;
        held = false;
        m_EndCheckSuspended = false;
        isTrack = false;
        holdFadeRunning = false;
        primaryWasPlaying = false;
        secondaryWasPlaying = false;
        sequencePartsStarted = 0;
        m_StopAfterFadeOut = true;
        dspDelayLeft = -1.0;
        itemVolume = 1F;
    }

    private void ClearReferences()
    {
        owner = null;
        if (m_PrimarySource != null)
            m_PrimarySource.clip = null;
        if (m_SecondarySource != null)
        {
            m_SecondarySource.playOnAwake = false;
            m_SecondarySource.clip = null;
        }
        m_PrimaryVariant = null;
        m_Category = null;
        m_OnFinished = null;
    }

    // --- starting ---

    private bool CheckClip()
    {
        if (m_PrimarySource != null && m_PrimarySource.clip != null)
            return true;
        Debug.LogError(NoClipError + name);
        return false;
    }

    public void StartAfter(float delay)
    {
        if (!CheckClip())
            return;
        m_PrimarySource.PlayDelayed(delay);
        m_ScheduledDspTime = -1.0;
        localScheduledStart = m_LocalTime + delay;
        m_StartedAtKitTime = AudioKitController.kitTime + delay;
        OnStarted();
    }

    public void StartAtDsp(double time)
    {
        if (!CheckClip())
            return;
        m_ScheduledDspTime = time;
        double d = time - AudioSettings.dspTime;
        localScheduledStart = m_LocalTime + d;
        m_StartedAtKitTime = AudioKitController.kitTime + d;
        m_PrimarySource.PlayScheduled(time);
        OnStarted();
    }

    private void OnStarted()
    {
        idle = false;
        m_LocalStartTime = m_LocalTime;
        held = false;
        primaryWasPlaying = false;
        secondaryWasPlaying = false;
        primaryFader.Reset();
        primaryFader.now = m_LocalTime;
    }

    // --- fades and stops ---

    public void FadeIn(float length)
    {
        if (localScheduledStart > 0.0 && localScheduledStart > m_LocalTime)
            primaryFader.FadeIn(length, localScheduledStart);
        else
            primaryFader.FadeIn(length, m_LocalTime);
        ApplyFaders();
    }

    public void FadeOut(float length)
    {
        FadeOut(length, 0F);
    }

    public void FadeOut(float length, float fadeDelay)
    {
        if (length < 0F)
            length = VariantFadeOut();
        if (length > 0F || fadeDelay > 0F)
        {
            primaryFader.FadeOut(length, fadeDelay);
        }
        else if (m_StopAfterFadeOut && !holdFadeRunning)
        {
            StopNow();
        }
        else
        {
            primaryFader.FadeOut(0F, fadeDelay);
        }
    }

    // A never-started object has no variant to take the fade from: it stops at once.
    private float VariantFadeOut()
    {
        return m_PrimaryVariant != null ? m_PrimaryVariant.fadeOut : 0F;
    }

    public void Stop()
    {
        Stop(-1F, 0F);
    }

    public void Stop(float fadeOutLength)
    {
        Stop(fadeOutLength, 0F);
    }

    public void Stop(float fadeOutLength, float fadeDelay)
    {
        if (held && !holdFadeRunning)
        {
            fadeOutLength = 0F;
            fadeDelay = 0F;
        }
        if (fadeDelay > 0F)
        {
            StartCoroutine(StopLater(fadeOutLength, fadeDelay));
            return;
        }
        stopRequested = true;
        if (fadeOutLength < 0F)
            fadeOutLength = VariantFadeOut();
        if (fadeOutLength == 0F)
        {
            StopNow();
            return;
        }
        FadeOut(fadeOutLength, 0F);
        if (m_SecondarySource != null && m_SecondarySource.isPlaying)
        {
            SwapSources();
            FadeOut(fadeOutLength, 0F);
            SwapSources();
        }
    }

    private IEnumerator StopLater(float fadeOutLength, float fadeDelay)
    {
        yield return new WaitForSeconds(fadeDelay);
        if (!idle)
            Stop(fadeOutLength);
    }

    private void StopNow()
    {
        primaryFader.Reset();
        secondaryFader.Reset();
        primaryFader.now = m_LocalTime;
        secondaryFader.now = m_LocalTime;
        if (m_PrimarySource != null)
            m_PrimarySource.Stop();
        if (m_SecondarySource != null)
            m_SecondarySource.Stop();
        held = false;
        primaryWasPlaying = false;
        secondaryWasPlaying = false;
    }

    // --- hold and resume ---

    public void Hold()
    {
        Hold(0F);
    }

    public void Hold(float fadeOutLength)
    {
        if (held)
            return;
        held = true;
        if (fadeOutLength > 0F)
        {
            holdFadeRunning = true;
            FadeOut(fadeOutLength, 0F);
            StartCoroutine(HoldLater(fadeOutLength));
        }
        else
        {
            HoldNow();
        }
    }

    private IEnumerator HoldLater(float wait)
    {
        yield return new WaitForSeconds(wait);
        // A resume during the fade cancels the pause.
        if (held)
            HoldNow();
    }

    // Game scripts with no coroutine scheduler (the checks) finish a hold fade through this.
    public void FinishHoldFade()
    {
        if (held && holdFadeRunning)
            HoldNow();
    }

    private void HoldNow()
    {
        if (m_ScheduledDspTime > 0.0)
        {
            dspDelayLeft = m_ScheduledDspTime - AudioSettings.dspTime;
            scheduledDspTime = OutOfReach;
        }
        primaryWasPlaying = PauseIfPlaying(m_PrimarySource);
        secondaryWasPlaying = PauseIfPlaying(m_SecondarySource);
        if (holdFadeRunning)
        {
            holdFadeRunning = false;
            primaryFader.Reset();
            primaryFader.now = m_LocalTime;
        }
    }

    // A source scheduled for later counts as playing: it must start again on resume.
    private bool PauseIfPlaying(AudioSource source)
    {
        if (source == null)
            return false;
        bool waiting = source == m_PrimarySource && dspDelayLeft > 0.0;
        if (!source.isPlaying && !waiting)
            return false;
        source.Pause();
        return true;
    }

    public void Resume()
    {
        Resume(0F);
    }

    public void Resume(float fadeInLength)
    {
        if (!held)
            return;
        ResumeNow();
        if (fadeInLength > 0F)
            FadeIn(fadeInLength);
        holdFadeRunning = false;
    }

    private void ResumeNow()
    {
        held = false;
        if (secondaryWasPlaying && m_SecondarySource != null)
            m_SecondarySource.Play();
        if (dspDelayLeft > 0.0 && primaryWasPlaying)
        {
            double t = AudioSettings.dspTime + dspDelayLeft;
            m_StartedAtKitTime = AudioKitController.kitTime + dspDelayLeft;
            localScheduledStart = m_LocalTime + dspDelayLeft;
            m_PrimarySource.PlayScheduled(t);
            m_ScheduledDspTime = t;
            dspDelayLeft = -1.0;
        }
        else if (primaryWasPlaying && m_PrimarySource != null)
        {
            m_PrimarySource.Play();
        }
    }

    public bool IsHeld(bool countFadingToHold)
    {
        return countFadingToHold ? held : held && !holdFadeRunning;
    }

    public bool IsSounding()
    {
        return (m_PrimarySource != null && m_PrimarySource.isPlaying) ||
               (m_SecondarySource != null && m_SecondarySource.isPlaying);
    }

    public bool BelongsToCategory(string categoryName)
    {
        return m_Category != null && m_Category.IsNamedOrDescendantOf(categoryName);
    }

    public AudioObject ChainSound(string audioId, float volume, float startTime)
    {
        return AudioKitController.ChainSound(audioId, this, volume, startTime);
    }

    public void StartItemHere(string audioId, float delay, float volume, float startTime)
    {
        SoundItem found = AudioKitController.FindItem(audioId);
        if (found == null)
        {
            Debug.LogWarning(UnknownIdPrefix + audioId + UnknownIdSuffix);
            return;
        }
        AudioKitController kit = owner ?? AudioKitController.InstanceIfExists;
        if (kit != null)
            kit.StartItem(found, volume, transform.position, transform.parent, delay, startTime, this, 0.0);
    }

    // --- each frame ---

    private void Update()
    {
        Tick(AudioKitController.kitDeltaTime);
    }

    public void Tick(double kitDelta)
    {
        if (idle)
            return;
        if (!held || holdFadeRunning)
        {
            if (kitDelta > 0.0)
                m_LocalTime += kitDelta;
            primaryFader.now = m_LocalTime;
            secondaryFader.now = m_LocalTime;
        }
        if (m_ScheduledDspTime > 0.0 && localScheduledStart < m_LocalTime)
            m_ScheduledDspTime = -1.0;
        // The application's pause holds every source: one that stands still meanwhile has not ended.
        if (!held && !m_EndCheckSuspended && !AudioListener.pause)
        {
            bool secondaryPlaying = m_SecondarySource != null && m_SecondarySource.isPlaying;
            bool primaryPlaying = m_PrimarySource != null && m_PrimarySource.isPlaying;
            if (!primaryPlaying && !secondaryPlaying && m_ScheduledDspTime <= 0.0)
            {
                bool finished = true;
                if (!stopRequested && m_OnFinished != null)
                {
                    m_OnFinished(this);
                    finished = !IsSounding();
                }
                if (isTrack)
                {
                    AudioKitController main = AudioKitController.InstanceIfExists;
                    if (main != null)
                        main.OnTrackEnded(this);
                }
                if (finished)
                {
                    Retire();
                    return;
                }
            }
            else
            {
                SoundItem playing = item;
                if (!stopRequested && playing != null && InSequenceMode() && !secondaryPlaying &&
                    TimeLeft < 1.0F + Math.Max(0F, playing.sequenceOverlap) && m_ScheduledDspTime < 0.0)
                    ScheduleNextPart();
                if (m_PrimarySource != null && !m_PrimarySource.loop)
                {
                    if (isTrack && owner != null && owner.overlapTracks &&
                        PlayableLength - owner.MusicFadeOutTime < Position)
                    {
                        AudioKitController main = AudioKitController.InstanceIfExists;
                        if (main != null)
                            main.OnTrackEnded(this);
                    }
                    else
                    {
                        FadeOutAtEnd();
                        if (secondaryPlaying)
                        {
                            SwapSources();
                            FadeOutAtEnd();
                            SwapSources();
                        }
                    }
                }
            }
        }
        ApplyFaders();
    }

    private bool InSequenceMode()
    {
        SoundItem playing = item;
        if (playing == null)
            return false;
        switch (playing.loopMode)
        {
            case SoundLoopMode.LoopSequence:
            case SoundLoopMode.LoopClipAndSequence:
                return true;
            case SoundLoopMode.SequenceHoldLast:
                return m_PrimarySource != null && !m_PrimarySource.loop;
            default:
                return false;
        }
    }

    private void FadeOutAtEnd()
    {
        if (m_PrimaryVariant == null)
        {
            Debug.LogWarning(NoVariantWarning);
            return;
        }
        float fadeOut = m_PrimaryVariant.fadeOut;
        if (!primaryFader.IsFadingOut() && fadeOut > 0F && Position > PlayableLength - fadeOut)
            FadeOut(fadeOut, 0F);
    }

    private void ApplyFaders()
    {
        bool finished;
        float factor = primaryFader.Get(out finished);
        if (finished)
        {
            if (stopRequested)
            {
                StopNow();
                return;
            }
            if (!InSequenceMode())
            {
                if (m_StopAfterFadeOut && !holdFadeRunning)
                    StopNow();
                return;
            }
        }
        if (factor != primaryFadeVolume)
        {
            primaryFadeVolume = factor;
            ApplyPrimaryVolume();
        }
        if (m_SecondarySource == null)
            return;
        bool secondaryFinished;
        float second = secondaryFader.Get(out secondaryFinished);
        if (secondaryFinished)
        {
            m_SecondarySource.Stop();
            return;
        }
        if (second != secondaryFadeVolume)
        {
            secondaryFadeVolume = second;
            ApplySecondaryVolume();
        }
    }

    public void ApplyVolume()
    {
        ApplyPrimaryVolume();
        ApplySecondaryVolume();
    }

    private void ApplyPrimaryVolume()
    {
        if (m_PrimarySource != null)
            m_PrimarySource.volume = VolumeCurve(volumeTotalWithoutFade * primaryFadeVolume);
    }

    private void ApplySecondaryVolume()
    {
        if (m_SecondarySource != null)
            m_SecondarySource.volume = VolumeCurve(volumeTotalWithoutFade * secondaryFadeVolume);
    }

    // --- sequences ---

    private bool ScheduleNextPart()
    {
        SoundItem playing = item;
        int n = playing.sequenceLength;
        if (n > 0 && n <= sequencePartsStarted + 1)
            return false;
        double offset = -playing.sequenceOverlap;
        if (playing.sequenceRandomGap > 0F)
            offset += VeltoEngine.Random.Range(0F, playing.sequenceRandomGap);
        double t = AudioSettings.dspTime + TimeLeft + offset;
        SwapSources();
        AudioKitController kit = owner ?? AudioKitController.InstanceIfExists;
        if (kit != null)
            kit.StartItem(playing, requestVolume, Vector3.zero, null, 0F, 0F, this, t);
        sequencePartsStarted += 1;
        if (playing.loopMode == SoundLoopMode.SequenceHoldLast)
        {
            int m = n > 0 ? n : (playing.variants != null ? playing.variants.Length : 0);
            if (m <= sequencePartsStarted + 1 && m_PrimarySource != null)
                m_PrimarySource.loop = true;
        }
        return true;
    }

    private void SwapSources()
    {
        if (m_SecondarySource == null)
            m_SecondarySource = CreateSecondarySource();
        AudioSource source = m_PrimarySource;
        m_PrimarySource = m_SecondarySource;
        m_SecondarySource = source;
        VolumeFader fader = primaryFader;
        primaryFader = secondaryFader;
        secondaryFader = fader;
        SoundVariant variant = m_PrimaryVariant;
        m_PrimaryVariant = m_SecondaryVariant;
        m_SecondaryVariant = variant;
        float fade = primaryFadeVolume;
        primaryFadeVolume = secondaryFadeVolume;
        secondaryFadeVolume = fade;
    }

    private AudioSource CreateSecondarySource()
    {
        AudioSource made = gameObject.AddComponentOfType<AudioSource>();
        AudioSource from = m_PrimarySource;
        if (from != null)
        {
            made.rolloffMode = from.rolloffMode;
            made.minDistance = from.minDistance;
            made.maxDistance = from.maxDistance;
            made.dopplerLevel = from.dopplerLevel;
            made.spread = from.spread;
            made.panLevel = from.panLevel;
            made.velocityUpdateMode = from.velocityUpdateMode;
            made.ignoreListenerVolume = from.ignoreListenerVolume;
            made.priority = from.priority;
            made.bypassEffects = from.bypassEffects;
            made.ignoreListenerPause = from.ignoreListenerPause;
        }
        made.playOnAwake = false;
        return made;
    }

    private void Retire()
    {
        if (IsSounding())
            StopNow();
        HoldChannels(false);
        PoolManager.Destroy(gameObject);
        idle = true;
    }
}
