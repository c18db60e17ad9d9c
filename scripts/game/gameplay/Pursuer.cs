using System.Collections;
using VeltoEngine;
using PlayerState = Player.PlayerState;

public enum PursuerMode
{
    Inactive = 0,
    Warning = 1,
    Chasing = 2,
    Stopping = 3,
    Stopped = 4,
}

// A creature that runs along the ground behind the player, keeps a short gap and bites when it
// catches up. It steps over the ground by ray casts and is drawn as a rig of batched quads; an
// indicator popup shows a warning, then the distance to the player.
public class Pursuer : MonoBehaviour
{
    public const string WarningText = "pursuit_warning";
    public const string UnitSuffix = "m";
    public const string BiteSound = "pursuer_bite";
    public const string FootstepSound = "pursuer_step";
    public const string ColourProperty = "_Color";
    public const string RefreshRoutineName = "RefreshPartsRoutine";
    public const int StandingFrame = 8;
    public const int StartedKind = 7;
    public const float IndicatorWidth = 170F;
    public const float IndicatorGrowth = 85F;
    public const float BiteTime = 0.8F;
    public const float BiteEffectTime = 0.5F;
    public const float JawAngle = -65F;

    public PursuerVariant variant;
    public PopupContent indicatorContent;
    public GroundSample ground;
    public GameObject biteEffectA;
    public GameObject biteEffectB;
    public GameObject idleObject;
    public GameObject chaseObject;
    public Transform bodyPart;
    public Transform chainPart1;
    public Transform chainPart2;
    public Transform headPart;
    public Transform jaw;
    public SpriteQuad quad;
    public ParticleSystem dust;
    public Light biteFlash;
    public SpriteQuad[] groundQuads;
    public Vector2[] frameOffsets;
    public float[] frameAngles;
    public Material material;
    public SpriteQuad secondQuad;
    public QuadMeshBuilder meshBuilder;
    public StreamerRibbon[] tintTargets;
    public PopupPanel indicator;
    public Transform cachedTransform;
    public Transform playerTransform;
    public GameCamera gameCamera;
    public PursuerMode mode;
    public float startSpeed = 15F;
    public float speedBlendRate = 6F;
    public MinMaxFloat catchUpRange = new MinMaxFloat(1F, 5F);
    public float slowDownSpeed = 15F;
    public float stopSpeed = 4F;
    public float offscreenBoost = 2.5F;
    public float speed;
    public float gapToPlayer;
    public bool behindCamera;
    public float pushbackPerUnit = 8F;
    public float pushbackTime = 2F;
    public float baseGap = 1F;
    public float gapBySpeed = 4F;
    public float gapBySlope = 0.2F;
    public float pushbackGap;
    public float pushbackTimer;
    public bool pushback;
    public bool escapeCheck;
    public float biteRange = 2F;
    public float biteHeadAngle = -100F;
    public float biteRate = 15F;
    public bool biting;
    public float biteCooldown;
    public float biteCountdown;
    public float indicatorInterval = 0.5F;
    public float indicatorTimer;
    public float stepInterval = 0.1F;
    public Vector2 frameGrid = new Vector2(8F, 1F);
    public float cycleScale = 0.4F;
    public float cycleRate = 30F;
    public float cycleBlend = 0.5F;
    public float partFollowRate = 20F;
    public float chainRate1 = 5F;
    public float chainRate2 = 5F;
    public float chainRate3 = 5F;
    public float chainRate4 = 5F;
    public float headUpAngle = 75F;
    public float headDownAngle = -20F;
    public float headRate = 10F;
    public float headRange = 8F;
    public float lowPlayerHeight = 6F;
    public int frame;
    public float cyclePhase;
    public float headAngle;
    public Quaternion chainRotation1 = Quaternion.identity;
    public Quaternion chainRotation2 = Quaternion.identity;
    public Quaternion chainRotation3 = Quaternion.identity;
    public Quaternion chainRotation4 = Quaternion.identity;
    public Vector3 position;
    public Vector3 lastPosition;
    public Vector3 stepFrom;
    public Vector3 stepTo;
    public float stepT;
    public bool seen;
    public Vector2 size;
    public bool footstepDone;

    private void Awake()
    {
        Prepare();
    }

    public void Prepare()
    {
        cachedTransform = transform;
        Player player = Player.Instance;
        playerTransform = player != null ? player.transform : null;
        gameCamera = GameCamera.Instance;
        if (quad != null)
            size = quad.size;
    }

    private void OnEnable()
    {
        if (m_Stepper == null)
            m_Stepper = new WorldStepper(Step);
        m_Stepper.Enable();
        Player.PushBack += OnPlayerPush;
        // The variant comes first: the reset takes its bite delay from it.
        PursuitDirector director = PursuitDirector.Instance;
        if (director != null)
        {
            director.pursuer = this;
            variant = director.NextVariant();
        }
        ResetPursuit();
        ApplyLook();
        // A pursuer placed by a running pursuit's starting ground shows itself at once.
        if (director != null && director.active && !director.started)
            Activate();
    }

    private void OnDisable()
    {
        m_Stepper.Disable();
        Player.PushBack -= OnPlayerPush;
        HideIndicator();
        seen = false;
    }

    public void ResetPursuit()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        gapToPlayer = 0F;
        SetMode(0);
        biteCountdown = variant != null ? variant.biteDelay : 0F;
        position = cachedTransform.position;
        stepFrom = position;
        stepTo = position;
        stepT = 1F;
    }

    public void SetMode(int newMode)
    {
        if ((PursuerMode)newMode == mode)
            return;
        if (newMode == (int)PursuerMode.Warning)
        {
            // Without content there is nothing for the indicator to show.
            PopupPool pool = PopupPool.Instance;
            indicator = pool != null && indicatorContent != null ? pool.ShowPooled(indicatorContent, false) : null;
            if (indicator != null)
            {
                indicator.hideWhenFaded = false;
                if (indicator.content != null)
                    indicator.content.distance = 0F;
            }
            new StatRef {scope = 0, kind = StartedKind}.AddToCounters(1);
            PursuitDirector director = PursuitDirector.Instance;
            if (director != null)
                director.OnPursuitStarted();
        }
        bool chasing = newMode >= (int)PursuerMode.Chasing;
        if (idleObject != null)
            idleObject.SetActive(!chasing);
        if (chaseObject != null)
            chaseObject.SetActive(chasing);
        if (chasing && enabled && gameObject.activeInHierarchy)
            StartCoroutine(RefreshRoutineName);
        mode = (PursuerMode)newMode;
    }

    public void Stop(bool escaped)
    {
        SetMode((int)PursuerMode.Stopping);
        PursuitDirector director = PursuitDirector.Instance;
        if (director != null)
            director.OnPursuitEnded(escaped);
    }

    public void Activate()
    {
        if (mode == PursuerMode.Inactive)
            SetMode((int)PursuerMode.Warning);
    }

    // A push-back counts only once the pursuer has been on screen.
    public void OnPlayerPush(int units)
    {
        if (!seen)
            return;
        pushbackGap = (gapToPlayer > 0F ? gapToPlayer : 0F) + pushbackPerUnit * units;
        pushbackTimer = pushbackTime;
        pushback = true;
    }

    public Vector3 GetFeet()
    {
        Transform t = cachedTransform != null ? cachedTransform : transform;
        return position - t.up * (size.y / 2F);
    }

    public void HideIndicator()
    {
        if (indicator == null)
            return;
        indicator.Hide(true);
        indicator = null;
    }

    private void Update()
    {
        m_Stepper.Update();
    }

    private WorldStepper m_Stepper;

    // One frame of the pursuit by dt. A frame longer than 1/60 s runs as that many short ones (a
    // second's worth at most) against the rider where the frame leaves it, so the gait's steps, the
    // speed and the bite's count come as at 1/60 s.
    public void Step(float dt)
    {
        // The warning and the distance belong to the run: once it is over they go at once, as the
        // pool's hide-all takes a panel down, since a hide waits while the clock stands.
        if (indicator != null)
        {
            GameStateController game = GameStateController.Instance;
            if (game != null && game.state != GameState.Playing)
            {
                if (indicator.root != null)
                    indicator.root.SetActive(false);
                HideIndicator();
            }
        }
        Player player = Player.Instance;
        if (Time.timeScale <= 0F || player == null || float.IsNaN(player.speed))
            return;
        if (playerTransform == null)
            playerTransform = player.transform;
        int parts = EasingCurves.FrameParts(dt);
        float part = parts > 1 ? dt / parts : dt;
        for (int i = 0; i < parts && (i == 0 || gameObject.activeInHierarchy); i++)
            StepPart(player, part);
        if (chaseObject != null && chaseObject.activeInHierarchy && quad != null && quad.batch != null)
        {
            quad.SyncBatchedTransform();
            if (groundQuads != null)
                foreach (SpriteQuad q in groundQuads)
                {
                    if (q == null)
                        continue;
                    q.SyncBatchedTransform();
                    q.shadowAnchor = new Vector3(ground.point.x, ground.point.y, 0F);
                    q.shadowUp = new Vector3(ground.normal.x, ground.normal.y, 0F);
                    q.shadowRight = new Vector3(ground.tangent.x, ground.tangent.y, 0F);
                }
        }
    }

    private void StepPart(Player player, float dt)
    {
        float ownX = cachedTransform.position.x;
        gapToPlayer = playerTransform.position.x - ownX;
        behindCamera = ownX + size.x < NearViewMinX();
        float playerHeight = player.ground.height;
        if (!biting)
        {
            bool headUp = playerHeight <= lowPlayerHeight && gapToPlayer > 0F && gapToPlayer <= headRange;
            headAngle = Mathf.Lerp(headAngle, headUp ? headUpAngle : headDownAngle,
                                   EasingCurves.EaseFactor(headRate, dt));
        }
        // The modes run in order, so a switch takes effect within the frame.
        if (mode == PursuerMode.Warning && behindCamera)
            SetMode((int)PursuerMode.Chasing);
        if (mode == PursuerMode.Chasing)
            Chase(player, playerHeight, dt);
        if (mode == PursuerMode.Stopping)
        {
            speed = Mathf.Lerp(speed, 0F, EasingCurves.EaseFactor(2F, dt));
            if (speed <= stopSpeed)
                SetMode((int)PursuerMode.Stopped);
            HideIndicator();
        }
        if (mode == PursuerMode.Stopped)
        {
            speed = 0F;
            ShowFrame(StandingFrame);
            if (behindCamera)
            {
                Transform parent = cachedTransform.parent;
                (parent != null ? parent.gameObject : gameObject).SetActive(false);
            }
        }
        if (mode == PursuerMode.Chasing || mode == PursuerMode.Stopping)
        {
            StepAlongGround(dt);
            Animate(dt);
        }
        UpdateIndicator(dt);
    }

    private void Chase(Player player, float playerHeight, float dt)
    {
        if (!behindCamera)
            seen = true;
        if (escapeCheck && variant != null && gapToPlayer > variant.escapeDistance && seen)
        {
            Stop(true);
            return;
        }
        if (player.overPit || GameWorld.IsNearPit(cachedTransform.position.x, 30F))
        {
            Stop(false);
            return;
        }
        if (!biting)
        {
            if (biteCooldown <= 0F && gapToPlayer > 0F && gapToPlayer <= biteRange && playerHeight <= lowPlayerHeight)
            {
                if (biteCountdown > 0F)
                    biteCountdown -= dt;
                else
                    StartCoroutine(BiteRoutine());
            }
            else
            {
                biteCountdown = variant != null ? variant.biteDelay : 0F;
            }
            if (biteCooldown > 0F)
                biteCooldown -= dt;
        }
        float target = player.state == PlayerState.Waiting && speed < startSpeed ? startSpeed : player.speed + CatchUpTerm(gapToPlayer, dt);
        if (target <= stopSpeed)
            target = 0F;
        speed = Mathf.Lerp(speed, target, EasingCurves.EaseFactor(speedBlendRate, dt));
    }

    public float CatchUpTerm(float gap, float dt)
    {
        Player player = Player.Instance;
        if (pushback)
        {
            float term = gap < pushbackGap ? -slowDownSpeed : 0F;
            if (pushbackTimer <= 0F && gap > pushbackGap)
                pushback = false;
            pushbackTimer -= dt;
            return term;
        }
        float h = player != null ? player.ground.height : 0F;
        PlayerState state = player != null ? player.state : PlayerState.Waiting;
        float desired;
        bool plain = false;
        if (state == PlayerState.Riding || state == PlayerState.Rail || h <= 5F)
        {
            desired = state == PlayerState.Rail ? baseGap + gapBySpeed : baseGap;
            plain = state != PlayerState.Rail;
        }
        else
        {
            desired = baseGap + gapBySpeed * Mathf.Clamp(h - 5F, 0F, 20F) / 20F;
        }
        if (!plain && ground.angle > 0F && ground.angle < 90F)
            desired = desired + ground.angle * gapBySlope;
        float error = desired - gap;
        float factor = Mathf.Clamp01(catchUpRange.InverseLerp(error < 0F ? -error : error));
        if (gap > desired)
        {
            float catchUp = variant != null ? variant.catchUpSpeed : 0F;
            float boost = cachedTransform.position.x + size.x < FarViewMinX() ? offscreenBoost : 1F;
            return catchUp * factor * boost;
        }
        if (gap < desired)
            return -slowDownSpeed * factor;
        return 0F;
    }

    public void StepAlongGround(float dt)
    {
        stepT += dt / stepInterval;
        if (stepT >= 1F)
        {
            float step = speed * stepInterval;
            stepFrom = position;
            ground = GameWorld.RaycastGround(GetFeet() + new Vector3(step, 0F, 0F), false, 10F);
            if (ground.hit)
                stepTo = (Vector3)(ground.point + ground.normal * (size.y / 2F));
            else
                stepTo = stepFrom + new Vector3(step, 0F, 0F);
            stepT = dt / stepInterval;
        }
        position = Vector3.Lerp(stepFrom, stepTo, stepT);
        cachedTransform.position = position;
        EasingCurves.TurnToDirection(cachedTransform, (Vector3)ground.tangent, 15F, 0F, dt);
    }

    public void Animate(float dt)
    {
        if (speed <= stopSpeed)
        {
            ShowFrame(StandingFrame);
            return;
        }
        float moved = (position - lastPosition).length;
        cyclePhase = cyclePhase + Mathf.Lerp(moved, cycleRate * dt, cycleBlend);
        float frames = frameGrid.x * frameGrid.y;
        frame = Truncate(Modulo(cyclePhase * cycleScale, frames));
        ShowFrame(frame);
        if (bodyPart != null)
        {
            if (frameOffsets != null && frame >= 0 && frame < frameOffsets.Length)
                bodyPart.localPosition = Vector3.Lerp(bodyPart.localPosition, (Vector3)frameOffsets[frame],
                                                      EasingCurves.EaseFactor(partFollowRate, dt));
            if (frameAngles != null && frame >= 0 && frame < frameAngles.Length)
                bodyPart.localRotation = Quaternion.Slerp(bodyPart.localRotation,
                                                          Quaternion.AngleAxis(frameAngles[frame], Vector3.forward),
                                                          EasingCurves.EaseFactor(partFollowRate, dt));
            chainRotation1 = Quaternion.Slerp(chainRotation1, bodyPart.rotation,
                                              EasingCurves.EaseFactor(chainRate1, dt));
        }
        chainRotation2 = Quaternion.Slerp(chainRotation2, chainRotation1, EasingCurves.EaseFactor(chainRate2, dt));
        chainRotation3 = Quaternion.Slerp(chainRotation3, chainRotation2, EasingCurves.EaseFactor(chainRate3, dt));
        chainRotation4 = Quaternion.Slerp(chainRotation4, chainRotation3, EasingCurves.EaseFactor(chainRate4, dt));
        if (chainPart1 != null)
            chainPart1.rotation = chainRotation2;
        if (chainPart2 != null)
            chainPart2.rotation = chainRotation3;
        if (headPart != null)
            headPart.rotation = chainRotation4 * Quaternion.AngleAxis(headAngle, Vector3.forward);
        if (frame == 1)
        {
            if (!footstepDone)
            {
                if (dust != null)
                    dust.Play();
                PlaySound(FootstepSound);
                footstepDone = true;
            }
        }
        else
        {
            footstepDone = false;
        }
        lastPosition = position;
    }

    public IEnumerator BiteRoutine()
    {
        biting = true;
        SetShown(biteEffectA, true);
        SetShown(biteEffectB, true);
        if (biteFlash != null)
            biteFlash.intensity = 1F;
        PlaySound(BiteSound);
        float elapsed = 0F;
        do
        {
            float dt = Time.deltaTime;
            headAngle = Mathf.Lerp(headAngle, biteHeadAngle, EasingCurves.EaseFactor(biteRate, dt));
            if (jaw != null)
                jaw.localRotation = Quaternion.Slerp(jaw.localRotation, Quaternion.AngleAxis(JawAngle, Vector3.forward),
                                                     EasingCurves.EaseFactor(biteRate, dt));
            if (biteFlash != null)
                biteFlash.intensity = Mathf.Lerp(biteFlash.intensity, 0F, EasingCurves.EaseFactor(biteRate, dt));
            if (elapsed > BiteEffectTime)
            {
                SetShown(biteEffectA, false);
                SetShown(biteEffectB, false);
            }
            if (biteEffectB != null && jaw != null)
            {
                biteEffectB.transform.parent = jaw;
                biteEffectB.transform.rotation = jaw.rotation;
            }
            elapsed += dt;
            yield return null;
        }
        while (elapsed < BiteTime);
        if (jaw != null)
            chainRotation4 = jaw.rotation;
        biting = false;
        biteCooldown = variant != null ? variant.biteCooldown : 0F;
    }

    public IEnumerator RefreshPartsRoutine()
    {
        yield return null;
        if (groundQuads == null)
            yield break;
        foreach (SpriteQuad q in groundQuads)
        {
            if (q != null)
                q.BringToFront();
            yield return null;
        }
    }

    public void UpdateIndicator(float dt)
    {
        if (indicator == null || indicator.content == null)
            return;
        PopupContent content = indicator.content;
        content.distance = Mathf.StepTowards(content.distance, IndicatorWidth, IndicatorGrowth * dt);
        if (mode == PursuerMode.Warning)
        {
            indicator.SetTitle(WarningText);
            return;
        }
        float alphaTarget = cachedTransform.position.x < NearViewMinX() ? 1F : 0F;
        indicator.SetAlpha(Mathf.StepTowards(indicator.GetAlpha(), alphaTarget, dt * 5F));
        indicatorTimer -= dt;
        if (indicatorTimer > 0F)
            return;
        indicatorTimer = indicatorInterval;
        float playerX = playerTransform != null ? playerTransform.position.x : 0F;
        int gap = unchecked(Truncate(playerX) - Truncate(cachedTransform.position.x));
        indicator.SetTitle(gap.ToString() + UnitSuffix);
    }

    public void ApplyLook()
    {
        if (variant == null)
            return;
        if (material != null)
            material.SetColor(ColourProperty, variant.tintColour);
        if (quad != null)
            quad.set_color(variant.quadColour);
        if (secondQuad != null)
            secondQuad.set_color(variant.quadColour);
        if (meshBuilder != null)
            meshBuilder.color = variant.tintColour;
        if (tintTargets != null)
            foreach (StreamerRibbon target in tintTargets)
                if (target != null)
                    target.SetColor(variant.tintColour);
    }

    private void ShowFrame(int index)
    {
        if (quad != null)
            quad.SetFrame(index, Vector2.zero);
    }

    private float NearViewMinX()
    {
        return gameCamera != null ? gameCamera.nearView.min.x : float.NegativeInfinity;
    }

    private float FarViewMinX()
    {
        return gameCamera != null ? gameCamera.farView.min.x : float.NegativeInfinity;
    }

    private void PlaySound(string id)
    {
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(id, 1F, cachedTransform, 0F);
    }

    private static void SetShown(GameObject target, bool shown)
    {
        if (target != null)
            target.SetActive(shown);
    }

    private static float Modulo(float value, float length)
    {
        return length > 0F ? value % length : 0F;
    }

    private static int Truncate(float value)
    {
        if (float.IsNaN(value))
            return 0;
        if (value >= 2147483647F)
            return int.MaxValue;
        if (value <= -2147483648F)
            return int.MinValue;
        return (int)value;
    }
}
