using System.Collections;
using VeltoEngine;
using PlayerState = Player.PlayerState;

// The player's primary movement: rides the ground and rails on a kinematic body at a speed of its
// own, hands the body to physics in the air, and keeps the run's trick bookkeeping (flips, boost
// levels, grinds). Surface following is in RideControllerSurface.cs, jumps, landings and contacts
// in RideControllerAir.cs.
public partial class RideController : MonoBehaviour
{
    public const string LowFlipKey = "flip_low";
    public const string SingleFlipKey = "flip_single";
    public const string DoubleFlipKey = "flip_double";
    public const string TripleFlipKey = "flip_triple";
    public const string QuadrupleFlipKey = "flip_quadruple";
    public const string ZoneKey = "zone_boost";
    public const string BoostSoundA = "boost_a";
    public const string BoostSoundB = "boost_b";
    public const string BoostSoundC = "boost_c";
    public const string VariantJumpSound = "variant_jump";

    public GroundSample surface;
    public GroundSample groundBelow;
    public GroundSample lastSurface;
    public RideSegment depthRail;
    public Player player;
    public Transform body;
    public Rigidbody2D rigidBody;
    public Transform cachedTransform;
    public int maxBoostLevel = 12;
    public float floorCatchUpRate = 10F;
    public float boostRiseRate = 100F;
    public float boostFallRate = 5F;
    public float floorSpeed;
    public MinMaxFloat boostFactorRange = new MinMaxFloat(0.4F, 1F);
    public MinMaxFloat cruiseFactorRange = new MinMaxFloat(0F, 0.4F);
    public float cruiseFloor;
    public float boostFloor;
    public int boostLevel;
    public float normalizedFloor;
    public float boostTimer;
    public float zoneAcceleration = 1.4F;
    public float driveSpeed;
    public bool wasInZone;
    public float landingSpeed;
    public float slopeSpeed;
    public MinRangeFloat stopRate = new MinRangeFloat(false, 4F, -2F);
    public Vector3 startLaunch = new Vector3(20F, 5F, 0F);
    public float targetJumpRight = 5F;
    public float startLockTime = 1.5F;
    public bool startLocked;
    public Vector3 launchPoint;
    public bool onTargetSurface;
    public bool launching;
    public float holdTime;
    public bool jumped;
    public bool doubleJumpArmed;
    public bool doubleJumped;
    public float airControlDelay = 0.1F;
    public float lowFlipHeight = 7F;
    public bool airControlReady;
    public float airControlFrom;
    // The frame and the game time of the last spin by a held touch.
    public int spinFrame = int.MinValue;
    // The ride step of the last spin (rideSteps as it ran).
    [System.NonSerialized] public int spinStep = int.MinValue;
    public float spinTime;
    public int flipPhase;
    public int flipCount;
    // The body angle the flip detector saw last.
    private float m_FlipAngle = float.NaN;
    // Whether the body has ridden the surface since it last landed or took off, and the last ride
    // piece's velocity.
    private bool m_RodeSinceLanding;
    private Vector3 m_PieceVelocity;
    private float m_RideDt;
    public float landingGuardTime = 0.2F;
    public float detachGuardTime = 0.08F;
    public float landingGuard;
    public float detachGuard;
    public int bounceCount;
    public float hoverHeight = 1.6F;
    public float hoverBobSpeed = 0.6F;
    public float hoverBobAmplitude = 1F;
    public float hoverRate = 3F;
    public MinMaxFloat takeOffAngleRange = new MinMaxFloat(15F, 5F);
    public MinMaxFloat takeOffAngleRangeVariant = new MinMaxFloat(7F, 3F);
    public float bodyTurnRate = 20F;
    public float bodyTurnRateVariant = 5F;
    public MinRangeFloat boostVolumeRange = new MinRangeFloat(false, 0.3F, 0.7F);
    public MinRangeFloat boostPitchRange = new MinRangeFloat(false, 0.6F, 0.8F);
    public Vector2 burstScaleRange = new Vector2(0F, 10F);
    public Vector2 burstAlphaRange = new Vector2(1F, 0F);
    public float burstDuration = 0.3F;
    public Vector3 crashThrow = new Vector3(0F, 17F, 0F);
    public Vector3 crashThrowStanding = new Vector3(5F, 20F, 0F);
    public float crashSpin = -150F;
    public float shortGrindLength = 4F;
    public float grindAwardLength = 60F;
    public float grindLength;
    public bool onRail;
    public float sinceJump;
    public float pushBackForce = 100F;

    public static MinMaxFloat BoostDurationRange { get { return TuningRecord.Selected.BoostDurationRange; } }
    public static float BoostBonus { get { return TuningRecord.Selected.BoostBonus; } }
    public static float Acceleration { get { return TuningRecord.Selected.Acceleration; } }
    public static float SlopeSpeedFactor { get { return TuningRecord.Selected.SlopeSpeedFactor; } }
    public static float JumpSpeed { get { return TuningRecord.Selected.JumpSpeed; } }
    public static bool CanDoubleJump { get { return TuningRecord.Selected.CanDoubleJump; } }
    public static float DoubleJumpSpeed { get { return TuningRecord.Selected.DoubleJumpSpeed; } }
    public static float SpinRate { get { return TuningRecord.Selected.SpinRate; } }
    public static float AirTurnRate { get { return TuningRecord.Selected.AirTurnRate; } }
    public static int LandingTolerance { get { return TuningRecord.Selected.LandingTolerance; } }
    public static float AirDrag { get { return TuningRecord.Selected.AirDrag; } }
    public static float SpinDrag { get { return TuningRecord.Selected.SpinDrag; } }

    public static int Shields
    {
        get { return TuningRecord.Selected.Shields; }
        set { TuningRecord.Selected.Shields = value; }
    }

    public static Vector2 BodySize
    {
        get
        {
            ModeSwitch entry = ModeSwitch.Selected;
            return entry != null && entry.mainSprite != null ? entry.mainSprite.size : Vector2.one;
        }
    }

    public static bool HasShield
    {
        get { return Shields > 0; }
    }

    private void Awake()
    {
        Prepare();
    }

    public void Prepare()
    {
        player = Player.Instance;
        body = player != null ? player.body : null;
        rigidBody = (Rigidbody2D)GetComponent(typeof(Rigidbody2D));
        cachedTransform = transform;
    }

    // Before the first ride and again after flight hands control back.
    private void OnEnable()
    {
        float min = Player.SpeedRange.min;
        floorSpeed = min;
        cruiseFloor = min;
    }

    private void Update()
    {
        PlanCadence();
        if (Time.timeScale <= 0F)
            return;
        if (m_UpdateSteps > 0 && player != null)
            player.RunWaitingRespawn();
        for (int i = 0; i < m_UpdateSteps; i++)
        {
            EnterUpdateStep(i);
            if (player != null)
                player.RespawnRideStep(rideClock, m_UpdateStepDt);
            Step(m_UpdateStepDt);
            rideSteps++;
            // The run's launch due at this step comes after its ride, as at a step run from a physics
            // step; a press or release that waited for it comes with the frame's touch (Player.Hold).
            if (player != null)
                player.RunLaunchDue(m_StepTime);
            if (player != null)
                player.NoteRideStep(rideClock, rideSteps);
            // Each step builds the ground after its ride and the camera follows it; the frame's last
            // step's camera follows after the frame's updates (GameCamera.LateUpdate), as at 1/60 s.
            if (GroundStep != null)
                GroundStep(m_UpdateStepDt);
            RunStepChecks();
            if (i < m_UpdateSteps - 1)
                GameCamera.FollowRideStep(m_UpdateStepDt);
            LeaveStep();
        }
    }

    // One frame of the ride by dt.
    public void Step(float dt)
    {
        if (player == null)
            return;
        GameState game = GameStateNow;
        if ((game == GameState.MissionReview || game == GameState.RunOver || game == GameState.Results) &&
            (player.state == PlayerState.Riding || player.state == PlayerState.Rail))
            SetState(PlayerState.Waiting);
        if (game == GameState.MissionReview || game == GameState.RunOver || game == GameState.Results)
            HoldViewOverPit();
        driveSpeed = ComputeSpeed(driveSpeed, dt);
        player.hoverOffset = UpdateHover(player.hoverOffset, dt);
        if (player.state != PlayerState.Respawning)
            FollowSurface(driveSpeed, dt);
        UpdateDepthRail(dt);
        DetectFlip(player.bodyAngle);
        sinceJump += dt;
        detachGuard -= dt;
        landingGuard -= dt;
    }

    public void DetectFlip(float angle)
    {
        int flips = FlipWindows.Sweep(ref flipPhase, m_FlipAngle, angle);
        m_FlipAngle = angle;
        for (; flips > 0; flips--)
        {
            flipCount += 1;
            RunStats run = Run;
            if (run != null)
                run.countE += 1;
            Player.Collect(FlipKey(flipCount));
        }
    }

    public string FlipKey(int count)
    {
        switch (count)
        {
            case 1: return groundBelow.height <= lowFlipHeight ? LowFlipKey : SingleFlipKey;
            case 2: return DoubleFlipKey;
            case 3: return TripleFlipKey;
            case 4: return QuadrupleFlipKey;
            default: return SingleFlipKey;
        }
    }

    public void SetState(PlayerState newState)
    {
        if (player == null || newState == player.state)
            return;
        switch (newState)
        {
            case PlayerState.Waiting:
                SetKinematic(true);
                SetBoostLevel(0, 0);
                StartRoutine(new TimedFlagRoutine(this, on => startLocked = on, startLockTime, true));
                break;
            case PlayerState.Riding:
            case PlayerState.Rail:
                SetKinematic(true);
                break;
            case PlayerState.Air:
            case PlayerState.Spinning:
                SetKinematic(false);
                if (player.detachable != null)
                    player.detachable.SetActive(false);
                airControlReady = false;
                airControlFrom = RideNow + airControlDelay;
                break;
            case PlayerState.Crashed:
                SetKinematic(false);
                player.state = PlayerState.Crashed;
                if (body != null)
                    EasingCurves.TurnToDirection(body, player.velocity, 100F, 0F, true);
                break;
        }
        player.state = newState;
    }

    private void SetKinematic(bool on)
    {
        if (rigidBody == null)
            return;
        if (rigidBody.isKinematic != on)
            m_RodeSinceLanding = false;
        rigidBody.isKinematic = on;
    }

    internal bool IsKinematic
    {
        get { return rigidBody == null || rigidBody.isKinematic; }
    }

    public float ComputeSpeed(float speed, float dt)
    {
        if (player.contactStatus == 2)
        {
            if (!wasInZone)
            {
                CountStat(24, 1);
                StatProfile profile = Profile;
                if (profile != null)
                    profile.Stat52 = profile.ownStat52 + 1;
                float t = SetBoostLevel(boostLevel + 1, 1);
                boostTimer = BoostDurationRange.Lerp(t);
                Player.RaisePushBack(1);
                Player.Collect(ZoneKey);
            }
            player.Flash(maxBoostLevel != 0 ? (float)(boostLevel / maxBoostLevel) : 0F);
            speed += zoneAcceleration * slopeSpeed * dt;
        }
        wasInZone = player.contactStatus == 2;
        boostTimer -= dt;
        if (boostTimer > 0F && floorSpeed < boostFloor)
            floorSpeed = Mathf.StepTowards(floorSpeed, boostFloor, dt * boostRiseRate);
        if (boostTimer <= 0F && floorSpeed != cruiseFloor)
            floorSpeed = Mathf.StepTowards(floorSpeed, cruiseFloor, dt * boostFallRate);
        float target;
        float rate;
        if (player.state == PlayerState.Waiting || player.state == PlayerState.Respawning)
        {
            target = 0F;
            rate = stopRate.Lerp(player.normalizedSpeed);
        }
        else
        {
            if (0F < surface.angle && surface.angle < 90F)
                slopeSpeed = Player.SpeedRange.Lerp(surface.angle / 70F);
            target = Mathf.Max(landingSpeed, slopeSpeed * SlopeSpeedFactor);
            rate = Acceleration;
            if (speed < floorSpeed)
                speed = Mathf.Lerp(speed, floorSpeed, EasingCurves.EaseFactor(floorCatchUpRate, dt));
        }
        if (landingSpeed > 0F)
            landingSpeed = 0F;
        return Mathf.Lerp(speed, target, EasingCurves.EaseFactor(rate, dt));
    }

    public float LoseBoost(int levels)
    {
        return SetBoostLevel(boostLevel - levels, 0);
    }

    public void AddBoost(int levels)
    {
        Player.RaisePushBack(levels);
        float t = SetBoostLevel(boostLevel + levels, levels);
        float v = boostVolumeRange.Lerp(t);
        AudioObject first = PlaySound(BoostSoundA, v);
        AudioObject second = PlaySound(BoostSoundB, v);
        CharacterAppearance catalogue = CharacterAppearance.Instance;
        if (catalogue != null && catalogue.selected == 3)
            PlaySound(BoostSoundC, v);
        float pitch = boostPitchRange.Lerp(v);
        if (first != null)
            first.pitch = pitch;
        if (second != null)
            second.pitch = pitch;
        if (player != null)
        {
            player.PlayBurst(burstScaleRange.x * v, burstScaleRange.y * v, burstAlphaRange.x * v, burstAlphaRange.y * v,
                             burstDuration);
            player.Flash(t);
        }
        boostTimer = BoostDurationRange.Lerp(t);
    }

    public float SetBoostLevel(int level, int gained)
    {
        float a = (gained - 1) / 9F;
        float b = maxBoostLevel != 0 ? (float)boostLevel / maxBoostLevel : 0F;
        boostLevel = Mathf.Clamp(level, 0, maxBoostLevel);
        float c = cruiseFactorRange.Lerp(maxBoostLevel != 0 ? (float)boostLevel / maxBoostLevel : 0F);
        float t = Mathf.Clamp01(a + b * 0.5F);
        float d = boostFactorRange.Lerp(t) + BoostBonus;
        MinMaxFloat range = Player.SpeedRange;
        cruiseFloor = range.Lerp(c);
        boostFloor = range.Lerp(d);
        return t;
    }

    public float UpdateHover(float offset, float dt)
    {
        if (onRail)
            return 0F;
        float target;
        if (player.variantFlag)
        {
            target = hoverHeight + Mathf.Bounce(RideNow * hoverBobSpeed, hoverBobAmplitude * 2F) - hoverBobAmplitude;
            if (!IsKinematic)
                offset = hoverHeight + player.velocity.y / Player.SpeedRange.max * hoverHeight * 2F;
        }
        else
        {
            offset = 0F;
            target = 0F;
        }
        offset = Mathf.Lerp(offset, target, EasingCurves.EaseFactor(hoverRate, dt));
        return Mathf.Clamp(offset, 0F, hoverHeight * 2F);
    }

    public void Launch(Vector3 velocity, PlayerState nextState)
    {
        StartRoutine(new LaunchRoutine(this, velocity, nextState));
    }

    public void ResetRun()
    {
        wasInZone = false;
        boostTimer = 0F;
        cruiseFloor = 0F;
        boostFloor = 0F;
        floorSpeed = 0F;
        slopeSpeed = 0F;
        landingSpeed = 0F;
        flipCount = 0;
        flipPhase = 0;
        bounceCount = 0;
        landingGuard = 0F;
        onRail = false;
    }

    public void ClearRail()
    {
        onRail = false;
    }

    public void ResetFlips()
    {
        flipCount = 0;
        flipPhase = 0;
        m_FlipAngle = float.NaN;
        launchPoint = Vector3.zero;
    }

    // Coroutines run through the engine while playing; tests step the returned routine themselves.
    public IEnumerator lastRoutine;

    private void StartRoutine(IEnumerator routine)
    {
        lastRoutine = routine;
        if (Application.isPlaying && enabled && gameObject.activeInHierarchy)
            StartCoroutine(routine);
    }

    internal static GameState GameStateNow
    {
        get
        {
            GameStateController game = GameStateController.Instance;
            return game != null ? game.state : GameState.None;
        }
    }

    internal static RunStats Run
    {
        get
        {
            RunTracker tracker = RunTracker.InstanceIfExists;
            return tracker != null ? tracker.run : null;
        }
    }

    internal static StatProfile Profile
    {
        get
        {
            RunTracker tracker = RunTracker.InstanceIfExists;
            return tracker != null ? tracker.profile : null;
        }
    }

    // Raises the run counter a stat kind addresses.
    internal static void CountStat(int kind, int amount)
    {
        if (Run == null)
            return;
        StatRef stat = new StatRef();
        stat.scope = 0;
        stat.kind = kind;
        stat.SetRun(unchecked(stat.GetRun() + amount));
    }

    internal AudioObject PlaySound(string soundId, float volume)
    {
        GameDirector director = GameDirector.Instance;
        return director != null ? director.PlaySound(soundId, volume, cachedTransform, 0F) : null;
    }

    private sealed class LaunchRoutine : IEnumerator
    {
        private readonly RideController m_Owner;
        private readonly Vector3 m_Velocity;
        private readonly PlayerState m_NextState;
        private int m_Step;

        public LaunchRoutine(RideController owner, Vector3 velocity, PlayerState nextState)
        {
            m_Owner = owner;
            m_Velocity = velocity;
            m_NextState = nextState;
        }

        public object Current { get; private set; }

        public void Reset()
        {
        }

        public bool MoveNext()
        {
            RideController r = m_Owner;
            if (m_Step == 0)
            {
                m_Step = 1;
                Vector3 v = r.RideVelocity() + m_Velocity;
                if (r.rigidBody != null)
                    r.rigidBody.velocity = new Vector2(v.x, v.y);
                r.launching = true;
                Current = new WaitForFixedUpdate();
                return true;
            }
            if (m_Step != 1)
                return false;
            m_Step = 2;
            Current = null;
            r.launching = false;
            Player.RaiseSecondaryCue();
            r.launchPoint = r.cachedTransform.position;
            r.SetState(m_NextState);
            r.landingGuard = r.landingGuardTime;
            if (r.player.variantFlag && m_Velocity != Vector3.zero)
                r.PlaySound(VariantJumpSound, 1F);
            CountStat(11, 1);
            StatProfile profile = Profile;
            if (profile != null)
                profile.Stat31 = profile.ownStat31 + 1;
            return false;
        }
    }

    // Sets the flag, then clears it once the time has passed on the ride's clock.
    private sealed class TimedFlagRoutine : IEnumerator
    {
        private readonly System.Action<bool> m_Set;
        private readonly float m_Duration;
        private readonly bool m_During;
        private double m_EndTime;
        private int m_Step;

        public TimedFlagRoutine(RideController owner, System.Action<bool> set, float duration, bool during)
        {
            m_Set = set;
            m_Duration = duration;
            m_During = during;
        }

        public object Current { get { return null; } }

        public void Reset()
        {
        }

        public bool MoveNext()
        {
            if (m_Step == 0)
            {
                m_Step = 1;
                m_Set(m_During);
                m_EndTime = StepDeadline(m_Duration);
            }
            if (!StepReached(m_EndTime))
                return true;
            m_Set(!m_During);
            return false;
        }
    }
}
