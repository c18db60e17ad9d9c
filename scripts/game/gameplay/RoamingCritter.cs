using System.Collections;
using VeltoEngine;

public enum RoamingCritterState
{
    None = 0,
    Choose = 1,
    Standing = 2,
    Waking = 3,
    Lying = 4,
    Walking = 5,
    Jumping = 6,
    Tumbling = 7,
    KnockedDown = 8,
    GettingUp = 9,
}

public enum RoamingCritterFacing
{
    Left = 0,
    Right = 1,
}

// An animal on the generated ground: stands, glances, bleats and lies down, walks along the
// surface, jumps narrow pits and steep slopes under physics and lies down before wide pits.
public class RoamingCritter : MonoBehaviour
{
    public const int StandingFrame = 8;
    public const int BleatFrame = 10;
    public const int HalfLyingFrame = 11;
    public const int LyingFrame = 12;
    public const int TumbleFrame = 7;
    public const float WidePit = 16F;

    public Color[] colours;
    public string noticeSound;
    public string footstepSound;
    public string wakeSound;
    public string overtakenSound;
    public string lieDownSound;
    public string bleatSound;
    public ParticleSystem walkDust;
    public ParticleSystem tumbleDust;
    public SpriteQuad quad;
    public Transform body;
    public GroundSample ground;
    public GameObject cachedGameObject;
    public Transform cachedTransform;
    public Rigidbody2D body2D;
    public RoamingCritterState state;
    public bool idling;
    public bool randomizeOnEnable = true;
    public float walkSpeed = 15F;
    public float wakeDelay;
    public RoamingCritterFacing facing;
    public Color colour;
    public float groundInset = -0.05F;
    public float stepInterval = 0.2F;
    public MinRangeVector3 jumpVelocityA;
    public MinRangeVector3 jumpVelocityB;
    public float steepSlope = 50F;
    public Vector2 frameGrid = new Vector2(8F, 1F);
    public float cycleScale = 1F;
    public float tumbleTurn = 50F;
    public float jumpFrameRate = 30F;
    public int firstJumpFrame = 3;
    public int jumpFrameCount = 4;
    public MinMaxFloat bleatWaitRange = new MinMaxFloat(4F, 15F);
    public MinMaxFloat lookWaitRange = new MinMaxFloat(1F, 2F);
    public MinMaxFloat glanceRange = new MinMaxFloat(0.5F, 1F);
    public MinMaxFloat lieTimeRange = new MinMaxFloat(10F, 25F);
    public MinMaxFloat standTimeRange = new MinMaxFloat(10F, 25F);
    public float glanceChance = 0.8F;

    public bool inView;
    public bool noticed;
    public bool playerBehind;
    public RoamingCritterState initialState;
    public Vector3 lastPosition;
    public float depth;
    public Vector3 motion;
    public Vector3 stepEnd;
    public Vector3 stepStart;
    public float stepT;
    public float jumpAnimTime;
    public bool pendingKnock;
    public float idleTimer;
    public float modeTimer;
    public bool looking;
    public int lookSide;
    public int frame;
    public float walked;
    public Vector2 size;
    public bool footstepDone;

    private bool m_Prepared;

    // Its own numbers, seeded where the ground lays it out, so that other critters waking leave its draws.
    private readonly RandomStream random = new RandomStream(0);

    private void Awake()
    {
        Prepare();
    }

    public void Prepare()
    {
        initialState = state;
        cachedGameObject = gameObject;
        cachedTransform = transform;
        body2D = (Rigidbody2D)GetComponent(typeof(Rigidbody2D));
        if (quad != null)
        {
            quad.Refresh();
            size = new Vector2(quad.size.x, quad.size.y + 2F * groundInset);
        }
        random.SetSeed(RandomStream.Critters.NextSeed());
        depth = random.Range(0F, 0.1F);
        walked = random.Range(0F, 8F);
        m_Prepared = true;
    }

    private void OnEnable()
    {
        if (m_Stepper == null)
            m_Stepper = new WorldStepper(RideStep);
        m_Stepper.Enable();
        if (!m_Prepared)
            return;
        random.SetSeed(RandomStream.SeedAt(1, cachedTransform.position));
        if (randomizeOnEnable)
            Randomize();
        state = RoamingCritterState.None;
        SetState(initialState, false);
        SetColour(colour);
        SetFacing(facing);
        noticed = false;
        playerBehind = true;
        stepEnd = stepStart = cachedTransform.position;
        if (body != null)
            body.rotation = Quaternion.identity;
        SnapToGround();
        modeTimer = lieTimeRange.GetRandom(random);
        idleTimer = bleatWaitRange.GetRandom(random);
        looking = random.value < 0.5F;
        lookSide = random.value <= 0.5F ? 1 : 0;
        GroundProbe.Note("critter", cachedTransform.position, walkSpeed + modeTimer);
    }

    private void Start()
    {
        LeftNearPit();
    }

    // Once, at its Start or at a contact before it (a critter placed in a physics step, at a ride step
    // run there, meets the ground and the pits in that step before its Start): one laid by a pit goes.
    private bool LeftNearPit()
    {
        if (m_Started)
            return false;
        m_Started = true;
        if (!GameWorld.IsNearPit(cachedTransform.position.x, 0F))
            return false;
        cachedGameObject.SetActive(false);
        if (quad != null)
            quad.Hide();
        return true;
    }

    private bool m_Started;

    public void Randomize()
    {
        if (colours != null && colours.Length > 0)
            SetColour(colours[random.Range(0, colours.Length)]);
        SetFacing(random.value <= 0.5F ? RoamingCritterFacing.Right : RoamingCritterFacing.Left);
        walkSpeed = random.Range(10F, 20F);
        wakeDelay = random.Range(0F, 0.5F);
    }

    public void SetColour(Color value)
    {
        colour = value;
        if (quad != null)
            quad.set_color(value);
    }

    public Color GetColour()
    {
        return colour;
    }

    public void SetFacing(RoamingCritterFacing value)
    {
        facing = value;
        if (quad != null)
            quad.SetFlip(value == RoamingCritterFacing.Left);
    }

    public RoamingCritterFacing Facing
    {
        get { return facing; }
    }

    public Vector3 GetFeet()
    {
        Vector3 up = body != null ? body.up : Vector3.up;
        return cachedTransform.position - up * (size.y / 2F);
    }

    public void SnapToGround()
    {
        GroundSample sample = GameWorld.SampleGround(GetFeet());
        if (!sample.hit)
            return;
        Vector2 p = sample.point + sample.normal * (size.y / 2F);
        cachedTransform.position = new Vector3(p.x, p.y, 0F);
        stepEnd = cachedTransform.position;
        if (body != null)
            body.rotation = Quaternion.AngleAxis(sample.angle, -cachedTransform.forward);
    }

    public void SetPhysics(bool kinematic, bool snap)
    {
        if (body2D == null)
            return;
        if (kinematic)
        {
            if (!body2D.isKinematic)
            {
                body2D.isKinematic = true;
                if (snap)
                    SnapToGround();
            }
        }
        else if (body2D.isKinematic)
        {
            body2D.isKinematic = false;
        }
    }

    public void Jump(Vector3 velocity)
    {
        if (state == RoamingCritterState.Jumping)
            return;
        StepProbe.Note("critter jump", cachedTransform.position.x);
        SetState(RoamingCritterState.Jumping, true);
        if (body2D != null)
            body2D.velocity = (Vector2)(motion.normalized * walkSpeed + velocity);
    }

    // Knocks the critter down; during a jump it waits until the jump has ended.
    public void Knock()
    {
        StepProbe.Note("knock", cachedTransform.position.x);
        if (state == RoamingCritterState.Jumping)
            pendingKnock = true;
        else
            SetState(RoamingCritterState.KnockedDown, true);
    }

    private void OnCollisionEnter2D(Collision2D contact)
    {
        if (LeftNearPit())
            return;
        Land();
    }

    // The first contact of a jump: walk on on a gentle slope, tumble when falling onto a steep one.
    public void Land()
    {
        if (state != RoamingCritterState.Jumping)
            return;
        float a = ground.angle;
        if (a < steepSlope || a > 180F)
        {
            if (!GameWorld.IsNearPit(cachedTransform.position.x, 0F))
                SetState(RoamingCritterState.Walking, true);
        }
        else if (a > steepSlope && a < 180F && body2D != null && body2D.velocity.y < 0F)
        {
            SetState(RoamingCritterState.Tumbling, true);
        }
    }

    // A second after it meets a pit, at the ride step that time reaches (StepCall).
    private void OnTriggerEnter2D(Collider2D other)
    {
        if (LeftNearPit() || other == null || !other.CompareTag(RideController.PitTag))
            return;
        if (m_Knocks == null)
            m_Knocks = new StepCallQueue(this, Knock);
        m_Knocks.After(1F);
    }

    private StepCallQueue m_Knocks;

    // Calls of WakeAll, for the flow's Player run.
    public static int wakeRequests;

    public static void WakeAll()
    {
        wakeRequests++;
        Object[] found = FindObjectsOfType(typeof(RoamingCritter));
        foreach (Object o in found)
        {
            RoamingCritter critter = o as RoamingCritter;
            if (critter != null && critter.gameObject.activeInHierarchy)
                critter.SetState(RoamingCritterState.Waking, true);
        }
    }

    public void SetState(RoamingCritterState next, bool animate)
    {
        if (next == state)
            return;
        if (state == RoamingCritterState.Tumbling && tumbleDust != null)
            tumbleDust.Stop();
        if (state == RoamingCritterState.Walking && walkDust != null)
            walkDust.Stop();
        if (state == RoamingCritterState.Lying)
        {
            if (next == RoamingCritterState.KnockedDown)
            {
                state = next;
                return;
            }
            if (next != RoamingCritterState.Waking)
            {
                Run(GetUpRoutine(next));
                state = RoamingCritterState.GettingUp;
                return;
            }
        }
        switch (next)
        {
            case RoamingCritterState.Choose:
                idling = true;
                SetState(random.value <= 0.5F ? RoamingCritterState.Lying : RoamingCritterState.Standing, false);
                return;
            case RoamingCritterState.Standing:
                ShowFrame(StandingFrame);
                SetPhysics(true, true);
                break;
            case RoamingCritterState.Waking:
                initialState = RoamingCritterState.Walking;
                SetPhysics(true, true);
                Run(WakeRoutine());
                break;
            case RoamingCritterState.Lying:
            case RoamingCritterState.KnockedDown:
                SetPhysics(true, true);
                if (animate)
                    Run(LieDownRoutine());
                else
                    ShowFrame(LyingFrame);
                break;
            case RoamingCritterState.Walking:
                idling = false;
                SetPhysics(true, false);
                SetFacing(RoamingCritterFacing.Right);
                frame = 7;
                stepEnd = stepStart = cachedTransform.position;
                stepT = 1F;
                break;
            case RoamingCritterState.Jumping:
                SetPhysics(false, true);
                ShowFrame(firstJumpFrame);
                jumpFrameCount = random.Range(3, 6);
                jumpAnimTime = firstJumpFrame;
                break;
            case RoamingCritterState.Tumbling:
                SetPhysics(false, true);
                if (tumbleDust != null)
                    tumbleDust.Play();
                ShowFrame(TumbleFrame);
                break;
        }
        state = next;
    }

    private void Update()
    {
        m_LateDt = -1F;
        m_Stepper.Update();
    }

    private WorldStepper m_Stepper;

    // Once a ride step while the ride runs (WorldStepper): its movement, then its notice of the rider,
    // its idle and walk and their sounds (LateStep), which its next step's jump reads. The frame's last
    // step leaves those to the late update, after the world's other movers, where a 1/60 s frame has
    // them; without the ride's cadence the frame's late update has them.
    private void RideStep(float dt)
    {
        Step(dt);
        if (!RideController.CadenceRunning || RideController.InLastUpdateStep)
            m_LateDt = dt;
        else
            LateStep(dt);
    }

    // The late update's share of the frame's steps, none where the frame held no step for it.
    private float m_LateDt = -1F;

    private void OnDisable()
    {
        m_Stepper.Disable();
    }

    // Movement of one frame, or one ride step, by dt.
    public void Step(float dt)
    {
        if (Time.timeScale <= 0F)
            return;
        Vector3 here = cachedTransform.position;
        inView = GameCamera.IsInsideRideStepView(here.x, here.y, 3F);
        StepAlongGround(dt);
        here = cachedTransform.position;
        if (state == RoamingCritterState.Walking && ground.hit)
        {
            float aheadX = here.x + 25F - wakeDelay * 40F;
            Keypoint ahead = GameWorld.GetKeypointAt(aheadX);
            if (ahead.isPit && ahead.size.x > WidePit)
                SetState(RoamingCritterState.Lying, true);
            else if (ground.keypoint.isPit)
                Jump(jumpVelocityA.GetValue(random));
            else if (ground.angle > steepSlope && ground.angle < 90F && frame == 3)
                Jump(jumpVelocityB.GetValue(random));
        }
        if (state == RoamingCritterState.Tumbling && (ground.angle < steepSlope || ground.angle > 180F) &&
            body2D != null && body2D.velocity.length <= walkSpeed)
            SetState(RoamingCritterState.Walking, true);
        if (pendingKnock && state != RoamingCritterState.Jumping)
        {
            pendingKnock = false;
            Knock();
        }
        if (cachedGameObject.activeSelf && quad != null)
            quad.SyncBatchedTransform();
    }

    public void StepAlongGround(float dt)
    {
        if (state != RoamingCritterState.Walking && state != RoamingCritterState.Jumping &&
            state != RoamingCritterState.Tumbling)
            return;
        stepT += dt / stepInterval;
        if (stepT >= 1F)
        {
            float step = walkSpeed * stepInterval;
            if (facing == RoamingCritterFacing.Left)
                step = -step;
            stepStart = stepEnd;
            ground = GameWorld.SampleGround(stepStart + new Vector3(step, 0F, 0F));
            KeypointTrack track = GameWorld.track;
            if (state == RoamingCritterState.Walking && track != null && stepStart.x + step > track.End.x)
            {
                // No ground is generated there yet: it waits at the ground's end instead of walking on
                // into the air.
                stepEnd = stepStart;
            }
            else if (ground.hit)
            {
                Vector2 p = ground.point + ground.normal * (size.y / 2F);
                Vector3 towards = new Vector3(p.x, p.y, stepStart.z) - stepStart;
                stepEnd = stepStart + towards.normalized * (step < 0F ? -step : step);
                if (quad != null)
                {
                    quad.shadowAnchor = new Vector3(ground.point.x, ground.point.y, 0F);
                    quad.shadowUp = new Vector3(ground.normal.x, ground.normal.y, 0F);
                    quad.shadowRight = new Vector3(ground.tangent.x, ground.tangent.y, 0F);
                }
            }
            else
            {
                stepEnd = stepStart + new Vector3(step, 0F, 0F);
            }
            stepT -= 1F;
        }
        if (state != RoamingCritterState.Walking)
            return;
        Vector3 at = Vector3.Lerp(stepStart, stepEnd, stepT);
        cachedTransform.position = new Vector3(at.x, at.y, depth);
        if (body != null)
            EasingCurves.TurnToDirection(body, (Vector3)ground.tangent, 15F, 0F, true);
    }

    private void LateUpdate()
    {
        if (m_LateDt >= 0F)
            LateStep(m_LateDt);
        m_LateDt = -1F;
    }

    // Animation and sounds of one frame, or one ride step, by dt.
    public void LateStep(float dt)
    {
        if (Time.timeScale <= 0F)
            return;
        float ownX = cachedTransform.position.x;
        Player player = Player.Instance;
        if (player != null)
        {
            float playerX = player.transform.position.x;
            if (!playerBehind && playerX < ownX)
            {
                playerBehind = true;
                PlaySound(overtakenSound);
            }
            else if (playerBehind && playerX >= ownX)
            {
                playerBehind = false;
            }
        }
        if (!inView)
            return;
        if (!noticed)
        {
            noticed = true;
            GameStateController game = GameStateController.Instance;
            if (game != null && game.state == GameState.Playing)
            {
                StepProbe.Note("notice", cachedTransform.position.x);
                PlaySound(noticeSound);
                // One laid out during the run was not there for the run's wake call: it wakes as
                // the rider first sees it.
                if (idling)
                    SetState(RoamingCritterState.Waking, true);
            }
        }
        if (state == RoamingCritterState.Walking)
            WalkAnimate();
        else if (idling)
            IdleBehaviour(dt);
        if (state == RoamingCritterState.Tumbling)
        {
            if (body != null)
                EasingCurves.TurnToDirection(body, (Vector3)ground.tangent, 8F, tumbleTurn, true);
        }
        else if (state == RoamingCritterState.Jumping)
        {
            if (body != null)
                EasingCurves.TurnToDirection(body, new Vector3(1F, 0F, 0F), 2F, 0F, true);
            if (jumpAnimTime < firstJumpFrame + jumpFrameCount)
            {
                jumpAnimTime = jumpAnimTime + dt * jumpFrameRate;
                int frames = (int)frameGrid.x * (int)frameGrid.y;
                frame = frames > 0 ? (int)(jumpAnimTime % frames) : 0;
                if (frame >= frames)
                    frame = 0;
                ShowFrame(frame);
            }
        }
    }

    public void WalkAnimate()
    {
        Vector3 here = cachedTransform.position;
        motion = here - lastPosition;
        walked = walked + motion.length;
        lastPosition = here;
        int frames = (int)frameGrid.x * (int)frameGrid.y;
        frame = frames > 0 ? (int)((walked * cycleScale) % frames) : 0;
        ShowFrame(frame);
        if (frame == 1)
        {
            if (!footstepDone)
            {
                if (walkDust != null)
                    walkDust.Play();
                PlaySound(footstepSound);
                footstepDone = true;
            }
        }
        else
        {
            footstepDone = false;
        }
    }

    public void IdleBehaviour(float dt)
    {
        idleTimer -= dt;
        modeTimer -= dt;
        if (state == RoamingCritterState.Standing)
        {
            if (idleTimer <= 0F)
            {
                if (looking)
                {
                    if (random.value <= glanceChance)
                    {
                        idleTimer = glanceRange.GetRandom(random);
                        lookSide = 1 - lookSide;
                        ShowFrame(StandingFrame + lookSide);
                    }
                    else
                    {
                        idleTimer = bleatWaitRange.GetRandom(random);
                        looking = false;
                        ShowFrame(BleatFrame);
                        PlaySound(bleatSound);
                    }
                }
                else
                {
                    idleTimer = lookWaitRange.GetRandom(random);
                    looking = true;
                    lookSide = random.value <= 0.5F ? 1 : 0;
                    ShowFrame(StandingFrame + lookSide);
                }
            }
            if (modeTimer <= 0F)
            {
                modeTimer = standTimeRange.GetRandom(random);
                SetState(RoamingCritterState.Lying, true);
            }
        }
        else if (state == RoamingCritterState.Lying && modeTimer <= 0F)
        {
            modeTimer = lieTimeRange.GetRandom(random);
            SetState(RoamingCritterState.Standing, true);
        }
    }

    public IEnumerator LieDownRoutine()
    {
        ShowFrame(StandingFrame);
        yield return RideController.StepDeadline(0.3F);
        ShowFrame(HalfLyingFrame);
        yield return RideController.StepDeadline(0.1F);
        ShowFrame(LyingFrame);
        PlaySound(lieDownSound);
    }

    public IEnumerator GetUpRoutine(RoamingCritterState target)
    {
        ShowFrame(LyingFrame);
        yield return RideController.StepDeadline(0.2F);
        ShowFrame(HalfLyingFrame);
        PlaySound(lieDownSound);
        PlaySound(noticeSound);
        yield return RideController.StepDeadline(0.2F);
        ShowFrame(StandingFrame);
        yield return RideController.StepDeadline(0.3F);
        SetState(target, true);
    }

    public IEnumerator WakeRoutine()
    {
        yield return RideController.StepDeadline(wakeDelay);
        ShowFrame(facing == RoamingCritterFacing.Right ? StandingFrame + 1 : StandingFrame);
        yield return RideController.StepDeadline(0.75F);
        SetState(RoamingCritterState.Walking, true);
        PlaySound(wakeSound);
    }

    // Its lying down, getting up and waking go on at the ride steps their waits reach (StepRoutine), as
    // its walk does: a long frame's later steps walk it.
    private void Run(IEnumerator routine)
    {
        if (cachedGameObject != null && cachedGameObject.activeInHierarchy && enabled)
            StepRoutine.Start(this, routine);
    }

    private void ShowFrame(int index)
    {
        frame = index;
        if (quad != null)
            quad.SetFrame(index, Vector2.zero);
    }

    private void PlaySound(string id)
    {
        if (string.IsNullOrEmpty(id))
            return;
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(id, 1F, cachedTransform, 0F);
    }
}
