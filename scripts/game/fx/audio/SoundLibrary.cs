using System;
using System.Collections.Generic;
using VeltoEngine;

public enum VariantKind
{
    Clip = 0,
    ItemReference = 1
}

public enum SoundLoopMode
{
    NoLoop = 0,
    LoopClip = 1,
    LoopSequence = 2,
    LoopClipAndSequence = 3,
    SequenceHoldLast = 4
}

public enum VariantPickMode
{
    NoChoice = 0,
    Random = 1,
    RandomNoRepeat = 2,
    Sequence = 3,
    SequenceRandomStart = 4,
    All = 5,
    TwoDifferent = 6,
    PerObjectSequence = 7
}

// A named group of sound items; its volume scales every item below it and below its child categories.
[Serializable]
public class SoundCategory
{
    internal const string NoOwnerWarning = "SoundCategory: cannot resolve the parent category without a controller: ";
    internal const string DuplicatePrefix = "Sound library: the audio ID '";
    internal const string DuplicateSuffix = "' is registered twice; the first item is kept";

    public string name;
    public string parentName;
    [NonSerialized] private SoundCategory m_Parent;
    public GameObject templateOverride;
    public SoundItem[] items = new SoundItem[0];
    [NonSerialized] public AudioKitController owner;
    [SerializeField] private float m_Volume = 1F;

    public SoundCategory()
    {
    }

    public SoundCategory(AudioKitController owner)
    {
        this.owner = owner;
    }

    public float volume
    {
        get { return m_Volume; }
        set
        {
            m_Volume = value;
            foreach (AudioObject playing in BehaviourRegistry.GetAll<AudioObject>())
            {
                if (playing != null && IsSameOrDescendant(playing.category, this))
                    playing.ApplyVolume();
            }
        }
    }

    public float TotalVolume()
    {
        SoundCategory parent = Parent;
        return parent != null ? m_Volume * parent.TotalVolume() : m_Volume;
    }

    public SoundCategory Parent
    {
        get
        {
            if (string.IsNullOrEmpty(parentName))
                return null;
            if (m_Parent == null)
            {
                if (owner == null)
                {
                    Debug.LogWarning(NoOwnerWarning + name);
                    return null;
                }
                m_Parent = owner.FindOwnCategory(parentName);
            }
            return m_Parent;
        }
        set
        {
            m_Parent = value;
            parentName = value != null ? value.name : null;
        }
    }

    public void RegisterItems(Dictionary<string, SoundItem> table)
    {
        if (items == null)
            return;
        foreach (SoundItem item in items)
        {
            if (item == null)
                continue;
            item.Initialise(this);
            if (table == null)
                continue;
            string id = item.id ?? "";
            if (table.ContainsKey(id))
                Debug.LogWarning(DuplicatePrefix + id + DuplicateSuffix);
            else
                table.Add(id, item);
        }
    }

    public int IndexOfItem(SoundItem item)
    {
        if (items == null)
            return -1;
        return Array.IndexOf(items, item);
    }

    public void AddItem(SoundItem item)
    {
        ArrayUtil.Append(ref items, item);
        AudioKitController main = AudioKitController.InstanceIfExists;
        if (main != null)
            main.MarkItemTableStale();
    }

    public static bool IsSameOrDescendant(SoundCategory candidate, SoundCategory target)
    {
        // A bounded walk: a category tree that names itself as an ancestor must not hang the game.
        for (int depth = 0; candidate != null && depth < 64; depth++, candidate = candidate.Parent)
        {
            if (candidate == target)
                return true;
        }
        return false;
    }

    internal bool IsNamedOrDescendantOf(string categoryName)
    {
        SoundCategory candidate = this;
        for (int depth = 0; candidate != null && depth < 64; depth++, candidate = candidate.Parent)
        {
            if (string.Equals(candidate.name, categoryName, StringComparison.Ordinal))
                return true;
        }
        return false;
    }
}

// A sound the game asks for by its ID: one or more variants and how they are chosen and played.
[Serializable]
public class SoundItem
{
    public string id;
    public SoundVariant[] variants;
    [NonSerialized] private SoundCategory m_Category;
    public SoundLoopMode loopMode = SoundLoopMode.NoLoop;
    public int sequenceLength;
    public float sequenceOverlap;
    public float sequenceRandomGap;
    public bool sceneBound = true;
    public float volume = 1F;
    public VariantPickMode pickMode = VariantPickMode.RandomNoRepeat;
    public float minInterval = 0.1F;
    public int instanceLimit;
    public float delay;
    public bool useOwnDistances;
    public float minDistance = 1F;
    public float maxDistance = 500F;
    [NonSerialized] public int lastChosen = -1;
    [NonSerialized] public double lastStartTime = -1.0;

    public SoundCategory category
    {
        get { return m_Category; }
        set { m_Category = value; }
    }

    public void Initialise(SoundCategory owner)
    {
        m_Category = owner;
        NormaliseWeights();
    }

    public void NormaliseWeights()
    {
        if (variants == null)
            return;
        float sum = 0F;
        for (int i = 0; i < variants.Length; i++)
        {
            SoundVariant variant = variants[i];
            if (variant == null)
                continue;
            variant.item = this;
            if (variant.IsValid())
                sum += variant.weight;
            variant.index = i;
        }
        if (sum <= 0F)
            return;
        float cumulative = 0F;
        foreach (SoundVariant variant in variants)
        {
            if (variant == null || !variant.IsValid())
                continue;
            cumulative += variant.weight / sum;
            variant.cumulativeWeight = cumulative;
        }
    }

    public void ResetChoice()
    {
        if (loopMode == SoundLoopMode.LoopClipAndSequence)
            loopMode = SoundLoopMode.LoopSequence;
        lastChosen = -1;
    }
}

// One way an item can sound: a clip with its playback settings, or another item played in its place.
[Serializable]
public class SoundVariant
{
    internal const string ClipPrefix = "Clip: ";
    internal const string ReferencePrefix = "Item: ";

    public VariantKind kind = VariantKind.Clip;
    public AudioClip clip;
    public string referencedId;
    [NonSerialized] private SoundItem m_Item;
    public float weight = 1F;
    public float volume = 1F;
    public float semitoneShift;
    public float pan;
    public float delay;
    public float pitchJitter;
    public float volumeJitter;
    public float delayJitter;
    public float clipEnd;
    public float clipStart;
    public float fadeIn;
    public float fadeOut;
    public bool randomStart;
    [NonSerialized] private float m_CumulativeWeight = -1F;
    [NonSerialized] public int index;

    public SoundItem item
    {
        get { return m_Item; }
        set { m_Item = value; }
    }

    public float cumulativeWeight
    {
        get { return m_CumulativeWeight; }
        set { m_CumulativeWeight = value; }
    }

    public bool IsValid()
    {
        switch (kind)
        {
            case VariantKind.Clip: return clip != null;
            case VariantKind.ItemReference: return !string.IsNullOrEmpty(referencedId);
            default: return false;
        }
    }

    public override string ToString()
    {
        if (kind == VariantKind.Clip)
            return ClipPrefix + (clip != null ? clip.name : "");
        return ReferencePrefix + referencedId;
    }
}
