using VeltoEngine;
using PlayerState = Player.PlayerState;

// One pickup type of the level: kind 0 counts into the chain, 1 scores at once, 2 is only announced.
[System.Serializable]
public class PickupDefinition
{
    public Object reserved;
    public string key;
    public string nameKey;
    public int kind;
    public bool rewardsPlayer;
    public int value;
}

// The run's score: collected pickups add points at once or into a chain that is banked at
// max(count, 1) times its value, or cancelled.
public class LevelController : PersistentSingleton<LevelController>
{
    internal const string UnknownPickup = "LevelController: no pickup with the key ";
    internal const string NoChainSounds = "LevelController: the chain sound list is empty; chain pickups play no sound";

    public delegate void PickupHandler(int index);
    public delegate void ChainHandler(bool banked, int multiplier, int total);

    public static event PickupHandler PickupCollected;
    public static event ChainHandler ChainChanged;

    public PickupDefinition[] pickups = new PickupDefinition[0];
    public string[] chainSounds = new string[0];
    public string pickupSound;
    public string bankSoundLow;
    public string bankSoundHigh;
    public int score;
    public int runScore;
    public int chainValue;
    public int chainCount;
    public int groupMaskA;
    public int groupMaskB;
    public int groupMaskC;
    public int groupMaskD;
    public int keepPlayerFlagMask;
    public bool soundOn = true;

    private bool m_ReportedNoChainSounds;
    private Player m_Player;

    private void Start()
    {
        ValidateSounds();
        ResetCounters();
    }

    private void OnLevelWasLoaded(int level)
    {
        ResetCounters();
    }

    // Scene data may leave the list empty: reported once, and chain pickups then play nothing.
    private void ValidateSounds()
    {
        if ((chainSounds == null || chainSounds.Length == 0) && !m_ReportedNoChainSounds)
        {
            m_ReportedNoChainSounds = true;
            Debug.LogError(NoChainSounds);
        }
    }

    public void ResetCounters()
    {
        score = 0;
        runScore = 0;
        chainValue = 0;
        chainCount = 0;
    }

    public PickupDefinition FindPickup(string key)
    {
        if (pickups != null)
        {
            foreach (PickupDefinition entry in pickups)
            {
                if (entry != null && string.CompareOrdinal(entry.key, key) == 0)
                    return entry;
            }
        }
        Debug.LogError(UnknownPickup + key);
        return null;
    }

    public PickupDefinition CollectPickup(string key, bool countIt)
    {
        PickupDefinition entry = FindPickup(key);
        if (entry == null)
            return null;
        int index = System.Array.LastIndexOf(pickups, entry);
        if (entry.kind == 1)
        {
            // Scored at once, outside any chain: a rising line of its own.
            score = unchecked(score + entry.value);
            ShowPickup(entry, true);
        }
        else if (entry.kind == 0)
        {
            if (m_Player == null)
                m_Player = (Player)FindObjectOfType(typeof(Player));
            Player player = m_Player;
            if ((keepPlayerFlagMask & (1 << (index & 31))) == 0 && player != null)
                player.chainFlag = false;
            bool counts = player != null && player.state == PlayerState.Riding ? countIt : true;
            if (counts)
            {
                chainValue = unchecked(chainValue + entry.value);
                chainCount += 1;
                if (soundOn)
                    PlayChainSound();
            }
            else
            {
                score = unchecked(score + entry.value);
                if (soundOn)
                    Play(pickupSound);
            }
            ShowPickup(entry, !counts);
            if (entry.rewardsPlayer && player != null)
                player.PlayBurst(5F, 0F, 0F, 0.3F, 0.3F);
        }
        PickupHandler collected = PickupCollected;
        if (collected != null)
            collected(index);
        return entry;
    }

    // The pitch rises by 1 each time the chain has gone once through the sound list.
    private void PlayChainSound()
    {
        int length = chainSounds != null ? chainSounds.Length : 0;
        if (length == 0)
        {
            ValidateSounds();
            return;
        }
        AudioObject sound = Play(chainSounds[chainCount % length]);
        if (sound != null)
            sound.pitch = 1 + chainCount / length;
    }

    private static AudioObject Play(string soundId)
    {
        GameDirector director = GameDirector.Instance;
        return director != null && !string.IsNullOrEmpty(soundId) ? director.PlaySound(soundId, 1F, null, 0F) : null;
    }

    private static void ShowPickup(PickupDefinition entry, bool uncounted)
    {
        PickupTextFeed feed = PickupTextFeed.Instance;
        if (feed != null)
            feed.ShowPickup(LocalizationTable.Get(entry.nameKey), entry.value, uncounted, false);
    }

    public void AddPickupValue(object source)
    {
        if (source == null)
            return;
        PickupDefinition entry = source as PickupDefinition;
        int points = entry != null ? entry.value : ValueOf(source);
        chainValue = unchecked(chainValue + points);
        PickupTextFeed feed = PickupTextFeed.Instance;
        if (feed != null)
            feed.RefreshCounter(false);
    }

    // The integer "value" field of any other source.
    private static int ValueOf(object source)
    {
        System.Reflection.FieldInfo field = source.GetType().GetField("value");
        return field != null && field.FieldType == typeof(int) ? (int)field.GetValue(source) : 0;
    }

    public int BankChain()
    {
        int multiplier = 0;
        int total = 0;
        if (chainValue > 0)
        {
            multiplier = Mathf.Max(chainCount, 1);
            total = unchecked(multiplier * chainValue);
            PickupTextFeed feed = PickupTextFeed.Instance;
            if (feed != null)
                feed.EndStreak(true);
            score = unchecked(score + total);
            RunTracker tracker = RunTracker.InstanceIfExists;
            if (tracker != null && tracker.run != null)
            {
                tracker.run.bestChainTotal = Mathf.Max(tracker.run.bestChainTotal, total);
                tracker.run.bestMultiplier = Mathf.Max(tracker.run.bestMultiplier, multiplier);
            }
            StatProfile profile = tracker != null ? tracker.profile : null;
            if (profile != null)
            {
                if (total > profile.Stat41)
                    profile.Stat41 = total;
                if (multiplier > profile.Stat42)
                    profile.Stat42 = multiplier;
            }
            if (soundOn)
                Play(multiplier <= 2 ? bankSoundLow : bankSoundHigh);
            chainValue = 0;
            chainCount = 0;
        }
        ChainHandler changed = ChainChanged;
        if (changed != null)
            changed(true, multiplier, total);
        return multiplier;
    }

    public void CancelChain()
    {
        if (chainValue > 0)
        {
            chainValue = 0;
            chainCount = 0;
            PickupTextFeed feed = PickupTextFeed.Instance;
            if (feed != null)
                feed.EndStreak(false);
        }
        ChainHandler changed = ChainChanged;
        if (changed != null)
            changed(false, 0, 0);
    }
}
