using VeltoEngine;
using PlayerState = Player.PlayerState;

// The touch in ride mode (jump, double jump, spin), the landing judged by angle, crashes, and the
// reactions to the character's trigger and collision contacts.
public partial class RideController
{
    public const string ObstacleTag = "Obstacle";
    public const string PitTag = "Pit";
    public const string DeadlyTag = "Deadly";
    public const string LandingTag = "Landing";
    public const string DoubleJumpSound = "double_jump";
    public const string VariantLandingSound = "variant_landing";
    public const string CrashLandingSound = "crash_landing";
    public const string DeadlySound = "deadly";
    public const string DeepImpactSound = "impact_deep";
    public const string ImpactSound = "impact";
    public const string CrashLandingHint = "hint_crash_landing";
    public const string PitHint = "hint_pit";
    public const string DeadlyHint = "hint_deadly";
    public const string ImpactHint = "hint_impact";
    public const string UnsavedPitText = "RideController: no keypoint under the pit at x ";
    // Less than a frame of 1/60 s: a frame this far past the air control's start takes it up.
    public const float AirControlSlack = 0.015F;
    public const string PushBackText = "RideController: pushed back from the pit wall at frame ";

    public void OnPress()
    {
        if (player == null || !IsKinematic || player.state == PlayerState.Respawning || launching || startLocked)
            return;
        Vector3 up = body != null ? body.up : Vector3.up;
        Vector3 right = body != null ? body.right : Vector3.right;
        Vector3 v;
        if (player.state == PlayerState.Waiting)
            v = right * startLaunch.x + up * startLaunch.y;
        else if (onTargetSurface)
            v = right * targetJumpRight + up * JumpSpeed;
        else
            v = up * JumpSpeed;
        Launch(v, PlayerState.Air);
        jumped = true;
        sinceJump = 0F;
    }

    public void OnRelease()
    {
        if (GameStateNow == GameState.Playing && CanDoubleJump && doubleJumpArmed && sinceJump <= 1F && !doubleJumped &&
            (player.state == PlayerState.Air || player.state == PlayerState.Spinning) && !IsKinematic && holdTime <= 0.2F)
        {
            PlaySound(DoubleJumpSound, 1F);
            Launch(Vector3.up * DoubleJumpSpeed, PlayerState.Air);
            doubleJumped = true;
        }
        holdTime = 0F;
        if (jumped && !doubleJumpArmed)
            doubleJumpArmed = true;
    }

    public void UpdateHold(bool held)
    {
        UpdateHold(held, Time.deltaTime);
    }

    public void UpdateHold(bool held, float dt)
    {
        if (held)
            holdTime += dt;
        if (player.state == PlayerState.Crashed || player.state == PlayerState.Respawning)
            return;
        if (!IsKinematic && Time.timeScale > 0F && !airControlReady && RideNow - airControlFrom >= AirControlSlack)
        {
            // The control starts at its time, taken up by the first frame a little past it: a long
            // frame steers only for its share past that time, and loses none of it.
            airControlReady = true;
            dt = Mathf.Min(dt, RideNow - airControlFrom);
        }
        if (!IsKinematic && airControlReady && Time.timeScale > 0F)
        {
            if (held)
            {
                player.state = PlayerState.Spinning;
                rigidBody.drag = SpinDrag;
                if (body != null)
                    body.rotation = body.rotation * Quaternion.Euler(Vector3.forward * (180F * dt * SpinRate));
                spinFrame = Time.frameCount;
                spinStep = rideSteps;
                spinTime = RideNow;
            }
            else
            {
                player.state = PlayerState.Air;
                rigidBody.drag = AirDrag;
                if (body != null)
                    EasingCurves.TurnToDirection(body, player.velocity, AirTurnRate, 0F, dt);
            }
        }
        if (!held && startLocked && IsKinematic && player.state != PlayerState.Waiting)
            startLocked = false;
    }

    // A landing in a frame's physics steps comes before the frame's spin. A frame of 1/60 s lands on
    // at most that frame's spin short; a longer one spins first through the whole 1/60 s frames it
    // had passed before the landing's step, so it lands on the angle short frames would.
    public void SpinToLanding(float now)
    {
        // The spin came at the last frame, or at the last ride step where frames between steps ride none.
        bool lastSpun = spinFrame == Time.frameCount - 1 || spinStep == rideSteps;
        if (player.state != PlayerState.Spinning || IsKinematic || body == null || !lastSpun)
            return;
        int frames = Mathf.FloorToInt((now - spinTime) * 60F - 0.01F);
        if (frames <= 0)
            return;
        float dt = frames / 60F;
        body.rotation = body.rotation * Quaternion.Euler(Vector3.forward * (180F * dt * SpinRate));
        spinTime += dt;
        player.ReadBodyAngle();
    }

    public bool IsLandingGood(float surfaceAngle)
    {
        return Mathf.Abs(Mathf.AngleDifference(surfaceAngle, player.bodyAngle)) < LandingTolerance;
    }

    public void Land()
    {
        SpinToLanding(RideNow);
        detachGuard = detachGuardTime;
        m_RodeSinceLanding = false;
        jumped = false;
        doubleJumped = false;
        doubleJumpArmed = false;
        // Measured once per launch: a landing after a respawn or a slide off has no jump to record.
        if (launchPoint != Vector3.zero)
        {
            RecordJump(cachedTransform.position.x - launchPoint.x);
            launchPoint = Vector3.zero;
        }
        player.targetTilt = 0.3F;
        player.tilt = 0.3F;
        player.sampleIndex = 0;
        if (player.variantFlag && player.state != PlayerState.Unused)
            PlaySound(VariantLandingSound, 1F);
        landingSpeed = player.speed;
        driveSpeed = player.speed;
        if ((!player.variantFlag || onRail) && body != null)
            body.rotation = Quaternion.AngleAxis(surface.angle, -body.forward);
        if (player.state == PlayerState.Air || player.state == PlayerState.Spinning)
        {
            bool good = IsLandingGood(player.rideSurface.angle);
            LevelController level = LevelController.InstanceIfExists;
            if (onRail)
            {
                SetState(PlayerState.Rail);
            }
            else if (good)
            {
                int n = level != null ? level.BankChain() : 0;
                if (n > 0)
                    AddBoost(n);
                SetState(PlayerState.Riding);
                Player.RaiseLandingResolved(true);
            }
            else
            {
                if (player.leftPit)
                    player.leftPit = false;
                if (level != null)
                {
                    level.CancelChain();
                    level.chainCount = 1;
                }
                if (player.variantFlag)
                {
                    SetState(PlayerState.Riding);
                }
                else
                {
                    Crash(Vector3.zero, false);
                    PlaySound(CrashLandingSound, 1F);
                    ShowHint(CrashLandingHint);
                    RunStats run = Run;
                    if (run != null)
                        run.crashCount += 1;
                    StatProfile profile = Profile;
                    if (profile != null)
                        profile.Stat24 = profile.ownStat24 + 1;
                }
                Player.RaiseLandingResolved(false);
            }
            if (good)
                CountGoodLanding();
        }
        else if (player.state == PlayerState.Crashed)
        {
            SetState(PlayerState.Waiting);
            Player.RaiseLandingResolved(false);
        }
        else if (!IsKinematic)
        {
            // A rider put back by a respawn comes down already in the Riding state: it rides on from here,
            // otherwise the next surface step would land it again and again.
            SetKinematic(true);
        }
        if (body != null)
            player.bodyAngle = 360F - body.localEulerAngles.z;
        flipCount = 0;
        flipPhase = 0;
        bounceCount = 0;
        if (GameStateNow == GameState.RunOver)
            ShowRunOverPanel();
        player.UpdateContactStatus();
        Player.RaiseStatusCue();
    }

    // The longest jump in whole units; a shorter or backward jump leaves the record.
    public void RecordJump(float distance)
    {
        int n = Truncate(distance);
        StatProfile profile = Profile;
        if (profile != null && n > profile.Stat23)
            profile.Stat23 = n;
    }

    private void CountGoodLanding()
    {
        StatProfile profile = Profile;
        if (player.leftPit)
        {
            player.leftPit = false;
            CountStat(6, 1);
            if (profile != null)
                profile.Stat14 = profile.ownStat14 + 1;
        }
        if (flipCount > 0)
        {
            CountStat(10, flipCount);
            RunTracker tracker = RunTracker.InstanceIfExists;
            if (tracker != null)
                tracker.heldRecord = unchecked(tracker.heldRecord + flipCount);
            if (profile != null)
                profile.Stat17 = profile.ownStat17 + 1;
        }
    }

    public void Crash(Vector3 push, bool keepRunning)
    {
        GameStateController game = GameStateController.Instance;
        if (!keepRunning && game != null && game.state == GameState.Playing)
            game.SetState(GameState.RunOver);
        GameCamera camera = GameCamera.Instance;
        if (camera != null)
            camera.Shake(0.6F, 0.4F);
        if (push != Vector3.zero || player.overPit)
        {
            Launch(push, PlayerState.Crashed);
            player.LaunchDetachable(crashThrow + push, crashSpin, true, Vector3.zero);
        }
        else
        {
            SetState(PlayerState.Waiting);
            player.LaunchDetachable(crashThrowStanding, crashSpin, false, Vector3.zero);
        }
        float min = Player.SpeedRange.min;
        floorSpeed = min;
        cruiseFloor = min;
        boostFloor = min;
        landingSpeed = min;
        driveSpeed = min;
        flipCount = 0;
        flipPhase = 0;
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker != null)
            tracker.heldRecord = 0;
    }

    private void OnTriggerEnter2D(Collider2D other)
    {
        HandleTrigger(other);
    }

    private void OnTriggerStay2D(Collider2D other)
    {
        HandleTrigger(other);
    }

    private void OnCollisionEnter2D(Collision2D contact)
    {
        HandleCollision(contact);
    }

    private void OnCollisionStay2D(Collision2D contact)
    {
        HandleCollision(contact);
    }

    public void HandleTrigger(Collider2D other)
    {
        if (other == null || player == null)
            return;
        if (GameStateNow == GameState.Playing)
        {
            if (other.CompareTag(ObstacleTag))
            {
                BreakableProp obstacle = (BreakableProp)other.gameObject.GetComponent(typeof(BreakableProp));
                if (obstacle == null)
                    return;
                HitObstacle(obstacle);
            }
            else if (!onRail && other.CompareTag(PitTag))
            {
                FallIntoPit(other);
            }
            else if (other.CompareTag(DeadlyTag))
            {
                Crash(Vector3.up * 10F, false);
                PlaySound(DeadlySound, 1F);
                ShowHint(DeadlyHint);
            }
        }
        if (other.CompareTag(PitTag) && !onRail)
        {
            pitSeen = true;
            pitSeenAt = other.transform.position;
            WatchTheFall(other.transform.position);
        }
    }

    private void HitObstacle(BreakableProp obstacle)
    {
        PlayerState s = player.state;
        if (landingGuard <= 0F && obstacle.canHit && (s == PlayerState.Air || s == PlayerState.Spinning || s == PlayerState.Rail))
        {
            obstacle.Hit();
            if (s == PlayerState.Rail)
            {
                Vector3 up = body != null ? body.up : Vector3.up;
                Launch(up * JumpSpeed, PlayerState.Air);
            }
            else
            {
                Vector2 now = rigidBody.velocity;
                Vector3 v = Vector3.Reflect(new Vector3(now.x, now.y, 0F), Vector3.up);
                v.x = v.x > 0F ? v.x : 0F;
                v.y = v.y > 0F ? v.y : 0F;
                v = v * obstacle.bounceFactor + (Vector3.up + Vector3.right) * JumpSpeed / 3F;
                rigidBody.velocity = new Vector2(v.x, v.y);
                landingGuard = landingGuardTime;
            }
            bounceCount += 1;
        }
        else if (obstacle.canBreak && player.flashVisible)
        {
            obstacle.Break();
            GameCamera camera = GameCamera.Instance;
            if (camera != null)
                camera.Shake(0.4F, 0.3F);
        }
        else if (obstacle.canTouch && !player.variantFlag && s != PlayerState.Crashed && s != PlayerState.Waiting)
        {
            if (player.controlMode == 1)
                player.SwitchControlMode(0);
            obstacle.Touch();
            Crash(Vector3.up * 10F, false);
            ShowHint(obstacle.hintText);
        }
    }

    private void FallIntoPit(Collider2D other)
    {
        other.enabled = false;
        CountStat(50, 1);
        StatProfile profile = Profile;
        if (profile != null)
            profile.Stat67 = profile.ownStat67 + 1;
        bool saved = false;
        if (HasShield)
        {
            float x = cachedTransform.position.x;
            int i = GameWorld.FindKeypointIndex(x);
            if (i == -1)
            {
                Debug.Log(UnsavedPitText + x);
            }
            else
            {
                Keypoint k = GameWorld.track.keypoints[i];
                Vector3 q = new Vector3(k.end.x + 5F, k.end.y, 0F);
                GroundSample s = GameWorld.RaycastGround(q, true, 10F);
                if (!s.hit)
                    s = GameWorld.SampleGround(q);
                if (s.hit)
                    q = new Vector3(s.point.x, s.point.y, 0F);
                // Only a real shield is spent.
                if (Shields > 0)
                    Shields -= 1;
                player.Respawn(q);
                saved = true;
            }
        }
        if (!saved)
        {
            GameStateController game = GameStateController.Instance;
            if (game != null)
                game.SetState(GameState.RunOver);
            ShowHint(PitHint);
        }
    }

    // The view watches the fall from above the pit. Once the run is decided (run over, and the results
    // or mission review shown over the ride) it holds on the ground's line, centred on the pit's rim
    // nearest the rider: over the pit's middle the hole filled the view. The results may come before
    // the wreck reaches the pit, and the fall is watched every frame it is in the pit.
    // The view held at once: over the pit's middle, where the view may still stand as the run ends
    // (a jump into the pit, a crash in the air over it), the hole fills the view.
    private void WatchTheFall(Vector3 at)
    {
        GameCamera camera = GameCamera.Instance;
        if (camera == null)
            return;
        GameState game = GameStateNow;
        bool decided = game == GameState.RunOver || game == GameState.Results || game == GameState.MissionReview;
        if (decided)
            at.x = NearestRim(at.x, cachedTransform.position.x);
        if (camera.anchor != null)
            camera.anchor.position = at + Vector3.up * 30F;
        camera.BeginTransition(false, 3F, camera.DesignToCameraFov(camera.designZoneFov));
        if (decided && !viewHeldOverPit)
        {
            viewHeldOverPit = true;
            camera.HoldAtAnchor();
        }
    }

    // The pit the rider last met (its trigger's place), and whether the view holds at its rim.
    [System.NonSerialized] private bool pitSeen;
    [System.NonSerialized] private Vector3 pitSeenAt;
    [System.NonSerialized] private bool viewHeldOverPit;

    // Once the run is decided with the rider over or in a pit, however it ended (the pit's trigger, a
    // crash in the air over it, a jump into it), the view holds at the rim nearest the rider.
    public void HoldViewOverPit()
    {
        if (viewHeldOverPit || player == null || onRail)
            return;
        float x = cachedTransform.position.x;
        int i = GameWorld.FindKeypointIndex(x);
        if (i < 0 || !GameWorld.track.keypoints[i].isPit)
            return;
        Keypoint k = GameWorld.track.keypoints[i];
        float middle = k.end.x - k.size.x / 2F;
        if (pitSeen && GameWorld.FindKeypointIndex(pitSeenAt.x) == i)
            WatchTheFall(pitSeenAt);
        else
            WatchTheFall(new Vector3(middle, Mathf.Min(GameWorld.GetGroundHeight(k.end.x - k.size.x - 0.01F),
                                                       GameWorld.GetGroundHeight(k.end.x + 0.01F)) - 30F, 0F));
    }

    // The x of the rim of the pit at pitX nearest to x, a little onto its ground so that the ground's
    // line runs across more than half the view; pitX where the track has no keypoint there.
    private static float NearestRim(float pitX, float x)
    {
        int i = GameWorld.FindKeypointIndex(pitX);
        if (i < 0)
            return pitX;
        Keypoint k = GameWorld.track.keypoints[i];
        float left = k.end.x - k.size.x;
        return Mathf.Abs(x - left) <= Mathf.Abs(x - k.end.x) ? left - RimViewShift : k.end.x + RimViewShift;
    }

    private const float RimViewShift = 1.5F;

    public void HandleCollision(Collision2D contact)
    {
        if (contact == null || player == null)
            return;
        if (player.controlMode == 1)
        {
            player.SwitchControlMode(0);
            GroundSample below = ProbeDown(cachedTransform.position, player.groundMask.value, 10F);
            player.ground = below;
            player.rideSurface = below;
        }
        GameObject other = contact.gameObject;
        bool landingSurface = other != null && (other.CompareTag(LandingTag) || other.CompareTag(Player.TargetTag));
        if (landingSurface && !player.overPit && landingGuard <= 0F && player.state != PlayerState.Riding && player.state != PlayerState.Waiting)
        {
            Land();
        }
        else if (player.overPit && landingGuard <= 0F && player.state != PlayerState.Crashed)
        {
            bool overAfter = GameStateNow == GameState.RunOver;
            bool shielded = HasShield;
            Vector3 up = body != null ? body.up : Vector3.up;
            Crash(up * 10F, shielded || player.respawning);
            GameDirector director = GameDirector.Instance;
            if (player.effectiveHeight < -10F)
            {
                if (director != null)
                    director.PlaySound(DeepImpactSound, 1F, null, 0F);
            }
            else
            {
                PlaySound(ImpactSound, 1F);
            }
            if (!shielded && !overAfter)
                ShowHint(ImpactHint);
        }
        else if (player.overPit && landingGuard <= 0F && player.state == PlayerState.Crashed && player.effectiveHeight > -1F)
        {
            rigidBody.AddForce(new Vector2(-pushBackForce, 0F));
            Debug.Log(PushBackText + Time.frameCount);
        }
        if (GameStateNow == GameState.RunOver)
            ShowRunOverPanel();
    }

    private static void ShowHint(string id)
    {
        HintText hint = HintText.Instance;
        if (hint != null)
            hint.ShowHint(id);
    }

    public static void ShowRunOverPanel()
    {
        HintText hint = HintText.Instance;
        if (hint != null && hint.root != null)
            hint.root.SetActive(true);
    }

    // Toward zero, saturating, a value that is not a number giving 0.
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
