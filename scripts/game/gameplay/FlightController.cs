using VeltoEngine;

// The player's flight (control mode 1): a dynamic body pushed forward all the time, turned upward
// while the screen is held, scoring every stretch of distance and every flip.
public class FlightController : MonoBehaviour
{
    public const string PressSound = "flight_press";
    public const string PickupTag = "FlightPickup";
    public const string PickupKey = "flight_pickup";
    public const string MarkPickupKey = "flight_mark";
    public const string FlipKey = "flight_flip";

    public Transform scaleReference;
    public StatRef flipStat;
    public StatRef distanceStat;
    public StatRef lowFlightStat;
    public StatRef pickupStat;
    public Transform cachedTransform;
    public Transform body;
    public Rigidbody2D rigidBody;
    public Player player;
    public PickupDefinition markPickup;
    public float flightDrag = 0.3F;
    public float forwardAcceleration = 2.0F;
    public float maxTurnRate = 300.0F;
    public float turnRamp = 10.0F;
    public float stretchGain = 1.0F;
    public float stretchBlend = 5.0F;
    public float markSpacing;
    public float turnRate;
    public Vector3 turnVelocity;
    public float nextMark;
    public int flipPhase;
    // The body angle the flip detector saw last.
    private float m_FlipAngle = float.NaN;

    private void Awake()
    {
        Prepare();
    }

    public void Prepare()
    {
        player = Player.Instance;
        body = player != null ? player.body : null;
        cachedTransform = transform;
        rigidBody = GetComponent<Rigidbody2D>();
        LevelController level = LevelController.InstanceIfExists;
        markPickup = level != null ? level.FindPickup(MarkPickupKey) : null;
    }

    private static ModeSwitch Entry()
    {
        return ModeSwitch.Selected;
    }

    private void OnEnable()
    {
        ModeSwitch entry = Entry();
        if (entry != null)
        {
            entry.SetOn(true);
            if (entry.fadeElements != null)
            {
                foreach (StreamerRibbon streamer in entry.fadeElements)
                {
                    if (streamer == null)
                        continue;
                    streamer.segmentLength = 0F;
                    streamer.strength = 0F;
                    streamer.TweenStrength(0F, 1F, 2F);
                }
            }
        }
        if (rigidBody != null)
        {
            rigidBody.isKinematic = false;
            rigidBody.drag = flightDrag;
        }
    }

    private void OnDisable()
    {
        ModeSwitch entry = Entry();
        if (entry == null)
            return;
        entry.SetOn(false);
        if (entry.trailParticles != null)
            entry.trailParticles.Stop();
        if (entry.effectObject != null)
        {
            entry.effectObject.active = false;
            entry.effectObject.SetInputs(1F, 1F);
        }
    }

    private void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float dt)
    {
        if (Time.timeScale <= 0F || player == null || rigidBody == null)
            return;
        rigidBody.velocity = rigidBody.velocity + new Vector2(forwardAcceleration * dt, 0F);
        ModeSwitch entry = Entry();
        if (entry != null && entry.stretchTarget != null && scaleReference != null)
        {
            Vector3 s = scaleReference.localScale;
            float k = 1F + stretchGain * (turnRate / maxTurnRate * player.normalizedSpeed);
            s.y = Mathf.Lerp(s.y, k, stretchBlend);
            entry.stretchTarget.localScale = s;
        }
        float t = player.normalizedSpeed - 0.5F;
        player.SetFlash(t > 0F ? t : 0F, 0.1F);
        if (body != null)
            EasingCurves.TurnToDirection(body, rigidBody.velocity, 10F, 0F, true);
        if (player.primaryController != null)
        {
            player.ground = player.primaryController.ProbeDown(cachedTransform.position, player.groundMask, 10F);
            player.rideSurface = player.ground;
        }
        CountMarks();
        DetectFlip(player.bodyAngle);
    }

    public void CountMarks()
    {
        float x = cachedTransform.position.x;
        if (!(nextMark < x))
            return;
        nextMark = x + markSpacing;
        int amount = (int)markSpacing;
        LevelController level = LevelController.InstanceIfExists;
        if (player.ground.height < 5F && level != null && level.chainCount > 0)
        {
            level.AddPickupValue(markPickup);
            if (lowFlightStat != null)
                lowFlightStat.AddToCounters(amount);
        }
        if (distanceStat != null)
            distanceStat.AddToCounters(amount);
    }

    public void DetectFlip(float angle)
    {
        int flips = FlipWindows.Sweep(ref flipPhase, m_FlipAngle, angle);
        m_FlipAngle = angle;
        for (; flips > 0; flips--)
        {
            LevelController level = LevelController.InstanceIfExists;
            if (level != null)
                level.CollectPickup(FlipKey, false);
            if (flipStat != null)
                flipStat.AddToCounters(1);
        }
    }

    private void OnTriggerEnter2D(Collider2D other)
    {
        if (!enabled || other == null || !other.CompareTag(PickupTag))
            return;
        other.enabled = false;
        LevelController level = LevelController.InstanceIfExists;
        if (level != null)
            level.CollectPickup(PickupKey, false);
        if (pickupStat != null)
            pickupStat.AddToCounters(1);
    }

    public void OnPress()
    {
        GameDirector director = GameDirector.Instance;
        if (director != null && player != null)
            director.PlaySound(PressSound, Mathf.Max(0.5F, player.normalizedSpeed), cachedTransform, 0F);
    }

    public void OnRelease()
    {
        ModeSwitch entry = Entry();
        if (entry != null && entry.trailParticles != null)
            entry.trailParticles.Stop();
    }

    public void UpdateHold(bool held)
    {
        UpdateHold(held, Time.deltaTime);
    }

    public void UpdateHold(bool held, float dt)
    {
        if (rigidBody == null || player == null)
            return;
        float angle = player.bodyAngle;
        if (held || (angle > 90F && angle <= 270F))
        {
            Vector2 v = rigidBody.velocity;
            turnVelocity = new Vector3(v.x, v.y, 0F);
            turnRate = Mathf.Lerp(turnRate, maxTurnRate, EasingCurves.EaseFactor(turnRamp, dt));
            float a = dt * turnRate * (0.5F + player.normalizedSpeed / 2F);
            turnVelocity = Quaternion.AngleAxis(a, Vector3.forward) * turnVelocity;
            rigidBody.velocity = new Vector2(turnVelocity.x, turnVelocity.y);
        }
        else
        {
            turnRate = 0F;
        }
        ModeSwitch entry = Entry();
        if (entry == null)
            return;
        if (held && entry.trailParticles != null && !entry.trailParticles.isPlaying)
            entry.trailParticles.Play();
        AudioLoopBlender effect = entry.effectObject;
        if (effect != null)
        {
            if (held && !effect.active)
                effect.active = true;
            else if (!held && effect.active)
                effect.active = false;
            effect.SetInputs(1F, 1F);
        }
    }
}
