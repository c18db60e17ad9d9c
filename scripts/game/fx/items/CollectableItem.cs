using VeltoEngine;

// A pickup placed from the pools: its spinner follows the effect hub's turn, the magnet can pull it to
// the player, and on collection it plays its feedback, counts, and by its kind adds to a run counter or
// bursts into ten fragments that fly out and can be collected in turn.
public class CollectableItem : MonoBehaviour
{
    public const string PlayerTag = "Player";
    private const int BurstFragments = 10;
    private const float BurstStepDegrees = 36F;
    private const float CollectableFromValue = 0.8F;

    public GameObject[] visuals;
    public int[] allowedStates;
    public Transform spinner;
    public string[] collectSounds;
    public string effectName;
    public UICallbackBinding onCollected;
    public StatRef statistic;
    public FlashEffect flash;
    public int kind;
    public bool registerWithMagnet;
    public float attractBaseSpeed = 10F;
    public float attractAcceleration = 8F;
    public float maxAttractFactor = 100F;
    public float attractSpread = 2F;
    public float burstDuration = 2F;
    public float burstSpeed = 20F;
    // The level controller's entry this pickup reports on collection (none when empty).
    public string pickupKey;

    public GameObject cachedObject;
    public Transform cachedTransform;
    public ParticleSystem particles;
    public Transform playerTransform;
    public Transform hubTransform;
    public Renderer spinnerRenderer;
    public Transform flashTransform;
    public Vector3 flashLocalPosition;
    public bool collected;
    public bool attracting;
    public Vector3 burstDirection;
    public float attractSpeed;
    public float attractFactor;

    private Collider2D m_Collider;

    private void Start()
    {
        Prepare();
    }

    public void Prepare()
    {
        cachedObject = gameObject;
        cachedTransform = transform;
        m_Collider = GetComponent<Collider2D>();
        Player player = Player.Instance;
        playerTransform = player != null ? player.transform : null;
        EffectHub hub = EffectHub.Instance;
        if (spinner != null)
        {
            spinnerRenderer = spinner.GetComponent<Renderer>();
            hubTransform = hub != null ? hub.transform : null;
        }
        particles = GetComponent<ParticleSystem>();
        if (registerWithMagnet && hub != null && hub.entries != null && hub.entries.Length > 0)
        {
            MagnetPowerUp magnet = hub.entries[0] as MagnetPowerUp;
            if (magnet != null)
                magnet.AddTarget(cachedObject);
        }
        if (flash != null)
        {
            flashTransform = flash.transform;
            flashLocalPosition = flashTransform.localPosition;
        }
    }

    private void Update()
    {
        if (spinner != null && spinnerRenderer != null && hubTransform != null && spinnerRenderer.isVisible)
            spinner.localRotation = hubTransform.localRotation;
        if (m_Stepper != null)
            m_Stepper.Update();
    }

    // The magnet's pull moves it once a ride step while the ride runs (WorldStepper): it meets the rider
    // in the physics steps where the 1/60 s frames' pull had it.
    private WorldStepper m_Stepper;

    private void Attract(float dt)
    {
        if (!attracting || playerTransform == null)
            return;
        if (attractFactor < maxAttractFactor)
            attractFactor += dt * attractAcceleration;
        cachedTransform.position = MoveTowards(cachedTransform.position, playerTransform.position,
                                               attractFactor * attractSpeed * dt);
    }

    // Never past the target.
    private static Vector3 MoveTowards(Vector3 from, Vector3 to, float step)
    {
        Vector3 d = to - from;
        float distance = Vector3.Distance(from, to);
        if (distance <= step || distance == 0F)
            return to;
        return from + d / distance * step;
    }

    private void OnTriggerEnter2D(Collider2D other)
    {
        if (collected || other == null || !other.CompareTag(PlayerTag))
            return;
        if (InAllowedState())
            Collect();
    }

    public bool InAllowedState()
    {
        GameStateController states = GameStateController.Instance;
        if (allowedStates == null || states == null)
            return false;
        foreach (int state in allowedStates)
        {
            if ((int)states.state == state)
                return true;
        }
        return false;
    }

    public void Collect()
    {
        // An item placed in a physics step (a rope's item hung at a ride step run there) can be touched
        // in that step, before its Start.
        if (cachedObject == null)
            Prepare();
        collected = true;
        attracting = false;
        if (particles != null)
            particles.Play();
        if (flash != null)
            flash.Play();
        if (visuals != null)
        {
            foreach (GameObject visual in visuals)
                if (visual != null)
                    visual.SetActive(false);
        }
        GameDirector director = GameDirector.Instance;
        if (collectSounds != null && director != null)
        {
            foreach (string sound in collectSounds)
                director.PlaySoundAt(sound, cachedTransform.position);
        }
        EffectHub hub = EffectHub.Instance;
        if (!string.IsNullOrEmpty(effectName) && hub != null)
            hub.TriggerByName(effectName);
        if (onCollected != null)
            onCollected.Execute();
        if (statistic != null)
            statistic.AddToCounters(1);
        if (!string.IsNullOrEmpty(pickupKey))
        {
            LevelController level = LevelController.InstanceIfExists;
            if (level != null)
                level.CollectPickup(pickupKey, true);
        }
        if (kind == 1 || kind == 2)
            CountPickup(kind);
        else if (kind == 4)
            BurstAll();
    }

    // Kinds 1 and 2 each have a run counter; both add to the profile's lifetime pickup count.
    private static void CountPickup(int kind)
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker == null)
            return;
        RunStats run = tracker.run;
        if (run != null && kind == 1)
            run.countA = unchecked(run.countA + 1);
        else if (run != null)
            run.countB = unchecked(run.countB + 1);
        if (tracker.profile != null)
            tracker.profile.Stat13 = unchecked(tracker.profile.ownStat13 + 1);
    }

    private void BurstAll()
    {
        ItemSpawner spawner = ItemSpawner.Instance;
        ItemPoolManager pools = ItemPoolManager.Instance;
        if (spawner == null || pools == null || spawner.runCleanupRule == null)
            return;
        Quaternion along = Quaternion.LookRotation(new Vector3(1F, 0F, 0F));
        for (int i = -BurstFragments / 2; i < BurstFragments / 2; i++)
        {
            GameObject fragment = pools.SpawnRuleChoice(spawner.runCleanupRule.ruleIndex, 0, cachedTransform.position,
                                                        along, false, false, true);
            CollectableItem item = fragment != null ? fragment.GetComponent<CollectableItem>() : null;
            if (item != null)
                item.Burst(BurstStepDegrees * i);
        }
    }

    public void Burst(float angle)
    {
        if (cachedObject == null)
            Prepare();
        burstDirection = Quaternion.AngleAxis(angle, new Vector3(0F, 0F, 1F)) * new Vector3(0F, 1F, 0F);
        if (m_Collider != null)
            m_Collider.enabled = false;
        TweenEngine.TweenValue(cachedObject, BurstStep, 1F, 0F, burstDuration);
        StartAttract();
    }

    public void BurstStep(float v)
    {
        cachedTransform.position += burstDirection * burstSpeed * Time.deltaTime * v;
        if (m_Collider != null && !m_Collider.enabled && v <= CollectableFromValue)
            m_Collider.enabled = true;
    }

    public void StartAttract()
    {
        attracting = true;
        attractFactor = 0F;
        attractSpeed = attractBaseSpeed + Random.Range(1F - attractSpread, 1F + attractSpread);
    }

    // A pooled item comes back uncollected and whole.
    private void OnEnable()
    {
        if (m_Stepper == null)
            m_Stepper = new WorldStepper(Attract);
        m_Stepper.Enable();
        ResetState();
    }

    private void OnDisable()
    {
        if (m_Stepper != null)
            m_Stepper.Disable();
        ResetVisuals();
    }

    public void ResetState()
    {
        collected = false;
        attracting = false;
        if (flash != null && flashTransform != null)
            flashTransform.localPosition = flashLocalPosition;
    }

    public void ResetVisuals()
    {
        if (cachedObject != null)
            TweenEngine.Cancel(cachedObject);
        if (particles != null && particles.isPlaying)
        {
            particles.Stop();
            particles.Clear();
        }
        if (visuals != null)
        {
            foreach (GameObject visual in visuals)
                if (visual != null)
                    visual.SetActive(true);
        }
    }
}
