using System.Collections.Generic;
using VeltoEngine;
using PlayerState = Player.PlayerState;

// A named effect of the level (magnet, shield, ...): once activated it stays on for a time that grows
// with its upgrade level, tints the screen through its tint slot and switches itself off.
public class PowerUp : MonoBehaviour
{
    internal const string NoTintSlot = "PowerUp: no tint slot is free for ";
    public const int DefaultMaxLevel = 5;

    public string id;
    public TintOverlay.TintSlot tintSlot;
    public int maxLevel = DefaultMaxLevel;
    public float baseDuration = 8F;
    public float durationPerLevel = 4F;
    public float duration = 10F;
    public new bool active;
    public float remaining;
    public float remainingFraction;
    public Color tint;
    public int tintIndex;
    public int level;
    public int activations;

    // The length of the current frame's step; a negative value reads the frame time.
    private float stepOverride = -1F;

    protected float StepTime
    {
        get { return stepOverride >= 0F ? stepOverride : Time.deltaTime; }
    }

    private void Start()
    {
        ResetState();
    }

    // Its time and the magnet's pull run once a ride step while the ride runs (WorldStepper): what it
    // pulls meets the rider in the physics steps, and its end comes at the step its time reaches.
    private void OnEnable()
    {
        if (m_Stepper == null)
            m_Stepper = new WorldStepper(TickBy);
        m_Stepper.Enable();
    }

    private void OnDisable()
    {
        if (m_Stepper != null)
            m_Stepper.Disable();
    }

    private void Update()
    {
        m_Stepper.Update();
    }

    private WorldStepper m_Stepper;

    // One frame of the given length (the checks).
    public void TickBy(float dt)
    {
        stepOverride = dt;
        Tick();
        stepOverride = -1F;
    }

    public virtual void Deactivate()
    {
        if (!active)
            return;
        if (tintSlot != null)
        {
            tintSlot.color = Color.black;
            tintSlot.weight = 0F;
        }
        active = false;
        remaining = 0F;
        remainingFraction = 0F;
    }

    public virtual bool Activate()
    {
        activations++;
        duration = baseDuration + durationPerLevel * GetLevel();
        if (tintSlot != null)
        {
            tintSlot.color = tint;
            tintSlot.weight = 1F;
        }
        else
        {
            Debug.Log(NoTintSlot + name);
        }
        active = true;
        remaining = duration;
        return true;
    }

    public virtual void Tick()
    {
        if (active && remaining > 0F)
        {
            remaining -= StepTime;
            remainingFraction = remaining / duration;
        }
        if (active && remaining <= 0F)
            Deactivate();
    }

    public virtual void ResetState()
    {
        Init();
        active = false;
        remaining = 0F;
    }

    public virtual void Init()
    {
        TintOverlay overlay = TintOverlay.Instance;
        tintSlot = overlay != null ? overlay.Register(gameObject, tintIndex) : null;
    }

    public virtual void SetLevel(int value)
    {
        level = value;
    }

    public virtual int GetLevel()
    {
        return level;
    }

    protected static StatProfile RunProfile()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        return tracker != null ? tracker.profile : null;
    }

    // The named effect object's flash, with the object switched off. A switched-off object cannot be
    // found by name again, so one found before is kept.
    protected static FlashEffect FindEffect(string objectName, ref GameObject effectObject)
    {
        if (effectObject == null)
            effectObject = GameObject.Find(objectName);
        if (effectObject == null)
            return null;
        FlashEffect effect = effectObject.GetComponent<FlashEffect>();
        effectObject.SetActive(false);
        return effect;
    }
}

// One pickup the magnet may pull.
public class MagnetTarget
{
    public GameObject gameObject;
    public Transform transform;
    public CollectableItem item;
}

// Pulls the registered pickups within range toward the player while on.
public class MagnetPowerUp : PowerUp
{
    public const string Id = "Magnet";
    public const string LoopSound = "magnet_loop";
    public const string EffectName = "MagnetEffect";

    public float pullRange = 20F;
    public List<MagnetTarget> targets = new List<MagnetTarget>();
    public Transform playerTransform;
    public GameObject effectObject;
    public FlashEffect effect;

    public void AddTarget(GameObject target)
    {
        if (target == null)
            return;
        targets.Add(new MagnetTarget
        {
            gameObject = target, transform = target.transform, item = target.GetComponent<CollectableItem>()
        });
    }

    public override int GetLevel()
    {
        StatProfile profile = RunProfile();
        return profile != null ? profile.Stat09 : 0;
    }

    // A magnet bought in the shop comes on at the start of each run.
    public static void ArmRun()
    {
        StatProfile profile = RunProfile();
        EffectHub hub = EffectHub.Instance;
        if (profile != null && profile.Stat09 > 0 && hub != null)
            hub.TriggerByName(Id);
    }

    public override void Init()
    {
        base.Init();
        Prepare();
    }

    private void Prepare()
    {
        targets.Clear();
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.StopSound(LoopSound);
        Player player = Player.Instance;
        playerTransform = player != null ? player.transform : null;
        effect = FindEffect(EffectName, ref effectObject);
    }

    public override bool Activate()
    {
        base.Activate();
        if (effectObject != null && !effectObject.activeSelf)
        {
            if (effect != null)
                effect.Play();
            GameDirector director = GameDirector.Instance;
            if (director != null)
                director.PlaySound(LoopSound, 1F, playerTransform, 0F);
        }
        return true;
    }

    public override void Tick()
    {
        base.Tick();
        if (!active || playerTransform == null)
            return;
        Vector3 at = playerTransform.position;
        foreach (MagnetTarget target in targets)
        {
            if (target.gameObject == null || target.item == null || !target.gameObject.activeSelf)
                continue;
            if (target.item.attracting || target.item.collected)
                continue;
            if (Vector3.Distance(target.transform.position, at) <= pullRange)
                target.item.StartAttract();
        }
    }

    public override void Deactivate()
    {
        base.Deactivate();
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.StopSound(LoopSound);
        if (effect != null)
            effect.Stop();
    }
}

// Shields the player while on; the shield glows stronger the nearer the player rides to the ground.
public class ShieldPowerUp : PowerUp
{
    public const string ShieldSound = "shield_loop";
    public const string EffectName = "ShieldEffect";

    public float soundScale = 1.5F;
    public float strength;
    public Player player;
    public GameObject effectObject;
    public FlashEffect effect;
    public AudioObject sound;

    public override int GetLevel()
    {
        StatProfile profile = RunProfile();
        return profile != null ? profile.Stat10 : 0;
    }

    // A shield bought in the shop saves the rider from one pit in every run, and a spare shield from
    // a pack guards one run more; called as a run starts. A spare left over from the last run stays.
    public static void ArmRun()
    {
        StatProfile profile = RunProfile();
        if (profile == null)
            return;
        int guard = profile.Stat10 > 0 ? 1 : 0;
        int spares = profile.Stat11;
        // Nothing bought: the rider's shields stay as they are.
        if (guard == 0 && spares <= 0)
            return;
        if (RideController.Shields < guard)
            RideController.Shields = guard;
        if (spares > 0 && RideController.Shields < guard + 1)
        {
            RideController.Shields += 1;
            profile.Stat11 = spares - 1;
        }
    }

    public override void Init()
    {
        base.Init();
        Prepare();
    }

    private void Prepare()
    {
        player = Player.Instance;
        effect = FindEffect(EffectName, ref effectObject);
    }

    public override bool Activate()
    {
        base.Activate();
        if (effectObject != null && !effectObject.activeSelf)
        {
            if (player != null)
                player.variantFlag = true;
            if (effect != null)
                effect.Play();
            GameDirector director = GameDirector.Instance;
            if (director != null)
                sound = director.PlaySound(ShieldSound, 1F, player != null ? player.transform : null, 0F);
        }
        return true;
    }

    public override void Tick()
    {
        base.Tick();
        if (effectObject == null || !effectObject.activeSelf)
        {
            if (sound != null)
                sound.Stop(0F);
            sound = null;
            return;
        }
        float target = 0F;
        if (active && player != null && player.state != PlayerState.Spinning && player.state != PlayerState.Flight)
            target = Mathf.Clamp(1F - player.ground.height / 7F, 0.01F, 1F);
        strength = Mathf.Lerp(strength, target, StepTime * 4F);
        if (effect != null)
        {
            effect.SetTrailTime(strength * 0.2F);
            effect.ApplyColour(strength);
            effect.SetEmissionRate(strength * 15F);
        }
        if (sound != null)
        {
            GameDirector director = GameDirector.Instance;
            bool audible = director != null && director.soundOn;
            sound.volume = audible ? strength * soundScale : 0F;
        }
    }

    public override void Deactivate()
    {
        if (!active)
            return;
        base.Deactivate();
        if (player != null)
        {
            player.variantFlag = false;
            if (player.state == PlayerState.Riding && player.primaryController != null)
                player.primaryController.Launch(Vector3.zero, PlayerState.Air);
        }
        if (effect != null)
            effect.Stop();
    }
}

// The index of one spawn rule of the item spawner, set in the scene.
public class SpawnEntryIndex : MonoBehaviour
{
    public int index;
}

// Widens one spawn rule's group range while on and puts the saved range back afterwards; a spawn
// zone's own copy of that rule is widened and put back with it.
public class SpawnRangePowerUp : PowerUp
{
    public SpawnEntryIndex entryRef;
    public MinRangeInt boostedRange = new MinRangeInt(true, 0, 15);
    public MinRangeInt savedRange = new MinRangeInt(true, 0, 0);

    // The zones' copies widened by the last activation, and their own ranges.
    private readonly List<SpawnRule> zoneCopies = new List<SpawnRule>();
    private readonly List<MinRangeInt> zoneRanges = new List<MinRangeInt>();

    public override int GetLevel()
    {
        return 5;
    }

    private SpawnRule Entry()
    {
        ItemSpawner spawner = ItemSpawner.Instance;
        if (spawner == null || spawner.rules == null || entryRef == null)
            return null;
        int i = entryRef.index;
        return i >= 0 && i < spawner.rules.Length ? spawner.rules[i] : null;
    }

    // A second pickup while on only lengthens the time: the rule's own range is saved once.
    public override bool Activate()
    {
        bool wasActive = active;
        base.Activate();
        SpawnRule rule = Entry();
        if (rule != null)
        {
            if (!wasActive)
                savedRange = rule.groupSize;
            rule.groupSize = boostedRange;
            WidenZoneCopies(rule);
        }
        return true;
    }

    // Only a range this power-up replaced is written back: the saved one is empty before the first
    // activation.
    public override void Deactivate()
    {
        bool wasActive = active;
        base.Deactivate();
        SpawnRule rule = Entry();
        if (wasActive && rule != null)
            rule.groupSize = savedRange;
        if (wasActive)
            for (int i = 0; i < zoneCopies.Count; i++)
                zoneCopies[i].groupSize = zoneRanges[i];
        zoneCopies.Clear();
        zoneRanges.Clear();
    }

    // A zone that names the rule holds a copy of its own; the zones that do not share the rule itself.
    private void WidenZoneCopies(SpawnRule rule)
    {
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        if (zones == null || zones.zones == null)
            return;
        int index = entryRef.index;
        foreach (SpawnZone zone in zones.zones)
        {
            SpawnRule copy = zone != null && zone.rules != null && index < zone.rules.Length ? zone.rules[index] : null;
            if (copy == null || copy == rule || zoneCopies.Contains(copy))
                continue;
            zoneCopies.Add(copy);
            zoneRanges.Add(copy.groupSize);
            copy.groupSize = boostedRange;
        }
    }
}
