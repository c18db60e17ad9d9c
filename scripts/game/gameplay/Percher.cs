using VeltoEngine;

public enum PercherState
{
    None = 0,
    Perched = 1,
    Fleeing = 2,
    Returning = 3,
}

public enum PercherFacing
{
    Left = 0,
    Right = 1,
}

// A scenery creature that sits on a perch or on the ground, takes flight when something enters its
// trigger during play, flies off and later glides back home.
public class Percher : MonoBehaviour
{
    public const string FleeSound = "percher_flee";
    public const float LandDelay = 0.2F;
    public const int GlideEase = 4;

    public StatRef statistic;
    public GameObject cachedGameObject;
    public Transform cachedTransform;
    public SpriteQuad quad;
    public PerchPoint perch;
    public PercherState state;
    public bool landOnEnable;
    public bool randomizeOnEnable;
    public float speed;
    public float startleDelay;
    public float flapFrameRate;
    public float returnDelay;
    public float returnDuration;
    public Vector2 flightDirection;
    public Vector3 homePosition;
    public PercherFacing facing;
    public MinRangeFloat speedRange = new MinRangeFloat(1F, 1F);
    public MinRangeFloat startleDelayRange = new MinRangeFloat(0F, 0.3F);
    public MinRangeFloat flapFrameRateRange = new MinRangeFloat(18F, 4F);
    public MinRangeFloat returnDelayRange = new MinRangeFloat(1F, 1F);
    public MinRangeFloat returnDurationRange = new MinRangeFloat(4F, 2F);
    public MinRangeFloat spareRange = new MinRangeFloat(1F, 0.3F);
    public MinRangeVector2 flightDirectionRange = new MinRangeVector2(new Vector2(-1F, 4.5F), new Vector2(7F, 0F));
    public Vector3 startOffset;
    public MinRangeFloat flapTimeRange = new MinRangeFloat(0.2F, 0.8F);
    public MinRangeFloat restTimeRange = new MinRangeFloat(3F, 2F);
    public float altMaskChance = 0.7F;
    public bool flapping;
    public float idleTimer;
    public Vector3 lastPosition;
    public bool counted;

    // Its own numbers, seeded where the ground lays it out, so that other perchers taking flight leave its draws.
    private readonly RandomStream random = new RandomStream(0);

    private void Awake()
    {
        cachedGameObject = gameObject;
        cachedTransform = transform;
        quad = (SpriteQuad)GetComponent(typeof(SpriteQuad));
        if (quad != null)
            quad.Refresh();
    }

    private void OnEnable()
    {
        if (m_Stepper == null)
            m_Stepper = new WorldStepper(Step);
        m_Stepper.Enable();
        random.SetSeed(RandomStream.SeedAt(2, cachedGameObject.transform.position));
        TweenEngine.Cancel(cachedGameObject);
        state = PercherState.None;
        SetState(PercherState.Perched);
        counted = false;
        if (m_Land == null)
        {
            m_Land = new StepCallQueue(this, Land);
            m_FlyAway = new StepCallQueue(this, FlyAway);
            m_ReturnHome = new StepCallQueue(this, ReturnHome);
        }
        if (landOnEnable)
            m_Land.After(LandDelay);
        homePosition = cachedTransform.position;
        if (randomizeOnEnable)
            Randomize();
        if (startOffset != Vector3.zero)
        {
            cachedTransform.position = cachedTransform.position + startOffset;
            m_ReturnHome.After(returnDelay);
        }
    }

    private void OnDisable()
    {
        if (m_Stepper != null)
            m_Stepper.Disable();
        TweenEngine.Cancel(cachedGameObject);
        if (perch != null)
            perch.occupant = null;
        if (m_Land != null)
        {
            m_Land.Cancel();
            m_FlyAway.Cancel();
            m_ReturnHome.Cancel();
        }
    }

    // Its landing, flight and return come at the ride steps their times reach (StepCall), as its flight
    // moves once a step.
    private StepCallQueue m_Land;
    private StepCallQueue m_FlyAway;
    private StepCallQueue m_ReturnHome;

    // The flights startles have made due.
    public int FlightsDue
    {
        get { return m_FlyAway != null ? m_FlyAway.Count : 0; }
    }

    private void OnTriggerEnter2D(Collider2D other)
    {
        Startle(other);
    }

    private void OnTriggerStay2D(Collider2D other)
    {
        Startle(other);
    }

    private void OnTriggerExit2D(Collider2D other)
    {
        if (state == PercherState.Fleeing && m_ReturnHome != null)
            m_ReturnHome.After(returnDelay);
    }

    // Writing None at once makes a second startle before take-off a no-op.
    public void Startle(Collider2D other)
    {
        if (state != PercherState.Perched && state != PercherState.Returning)
            return;
        GameStateController game = GameStateController.Instance;
        if (game == null || game.state != GameState.Playing)
            return;
        state = PercherState.None;
        if (m_FlyAway != null)
            m_FlyAway.After(startleDelay);
    }

    public void FlyAway()
    {
        StepProbe.Note("flight", cachedTransform.position.x);
        SetState(PercherState.Fleeing);
    }

    // Returns asked for, for the developer tools' checks.
    public int returnsHome;

    public void ReturnHome()
    {
        StepProbe.Note("return", cachedTransform.position.x);
        returnsHome++;
        SetState(PercherState.Returning);
        TweenDescriptor glide = TweenEngine.Move(cachedGameObject, homePosition, returnDuration);
        if (glide != null)
            glide.SetEase(GlideEase);
    }

    public void Land()
    {
        StepProbe.Note("perch", cachedTransform.position.x);
        PerchRegistry registry = PerchRegistry.Instance;
        Vector3 here = cachedTransform.position;
        perch = registry != null ? registry.Claim(here, cachedGameObject) : null;
        float halfHeight = quad != null ? quad.size.y / 2F : 0F;
        if (perch != null)
        {
            cachedTransform.position = perch.GetPosition() + new Vector3(0F, halfHeight, 0F);
        }
        else
        {
            float draw = random.value;
            GroundSample sample = GameWorld.RaycastGround(here, draw < altMaskChance, 100F);
            if (sample.hit)
            {
                Vector2 p = sample.point + sample.normal * halfHeight;
                cachedTransform.position = new Vector3(p.x, p.y, 0F);
            }
        }
        homePosition = cachedTransform.position;
        SetState(PercherState.Perched);
        if (quad != null)
        {
            quad.enabled = false;
            quad.enabled = true;
        }
    }

    public void Randomize()
    {
        SetFacing(random.value <= 0.5F ? PercherFacing.Right : PercherFacing.Left);
        speed = speedRange.GetValue(random);
        startleDelay = startleDelayRange.GetValue(random);
        flapFrameRate = flapFrameRateRange.GetValue(random);
        returnDelay = returnDelayRange.GetValue(random);
        returnDuration = returnDurationRange.GetValue(random);
        flightDirection = flightDirectionRange.GetValue(random);
    }

    public void SetState(PercherState next)
    {
        if (next == state)
            return;
        if (next == PercherState.Perched)
        {
            if (quad != null)
                quad.SetFrame(0, Vector2.zero);
        }
        else if (next == PercherState.Fleeing)
        {
            TweenEngine.Cancel(cachedGameObject);
            if (GameCamera.IsXInsideBounds(cachedTransform.position.x, true, false))
            {
                GameDirector director = GameDirector.Instance;
                if (director != null)
                    director.PlaySound(FleeSound, 1F, cachedTransform, 0F);
            }
        }
        state = next;
    }

    public void SetFacing(PercherFacing value)
    {
        facing = value;
        if (quad != null)
            quad.SetFlip(value == PercherFacing.Left);
    }

    public PercherFacing Facing
    {
        get { return facing; }
    }

    // A flight the rider meets in the physics steps moves once a ride step while the ride runs, as the
    // critters do (WorldStepper).
    private void Update()
    {
        m_Stepper.Update();
    }

    private WorldStepper m_Stepper;

    // One frame, or one ride step, by dt.
    public void Step(float dt)
    {
        if (Time.timeScale <= 0F)
            return;
        Vector3 here = cachedTransform.position;
        if (!counted && state == PercherState.Fleeing && GameCamera.IsInsideView(here.x, here.y, false, 0F))
        {
            counted = true;
            if (statistic != null)
                statistic.AddToCounters(1);
        }
        if (state == PercherState.Fleeing)
        {
            here = here + (Vector3)flightDirection * speed * dt;
            cachedTransform.position = here;
        }
        if (state == PercherState.Returning && here == homePosition)
            SetState(PercherState.Perched);
        if (!GameCamera.IsXInsideBounds(here.x, true, false))
            return;
        if (state == PercherState.Fleeing || state == PercherState.Returning)
        {
            AnimateFlap();
            SetFacing(here.x >= lastPosition.x ? PercherFacing.Right : PercherFacing.Left);
            lastPosition = here;
        }
        else if (state == PercherState.Perched)
        {
            idleTimer -= dt;
            if (idleTimer <= 0F)
            {
                if (flapping)
                {
                    flapping = false;
                    if (quad != null)
                        quad.SetFrame(0, Vector2.zero);
                    idleTimer = restTimeRange.GetValue(random);
                }
                else
                {
                    flapping = true;
                    idleTimer = flapTimeRange.GetValue(random);
                }
            }
            if (flapping)
                AnimateFlap();
        }
    }

    public void AnimateFlap()
    {
        if (quad == null)
            return;
        float frames = quad.grid.x * quad.grid.y;
        float cell = frames > 0F ? (Time.time * flapFrameRate) % frames : 0F;
        quad.SetFrame((int)cell, Vector2.zero);
    }
}
