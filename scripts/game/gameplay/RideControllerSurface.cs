using VeltoEngine;
using PlayerState = Player.PlayerState;

// Surface following: the probes down from just ahead of the character, the step along the surface,
// the take-off test, landing detection in the air, and the rail depth and grind bookkeeping.
public partial class RideController
{
    public const string TargetKey = "target_landing";
    public const string TargetSound = "target_landing";
    public const string ShortGrindKey = "grind_short";
    public const string LongGrindKey = "grind_long";
    public const string LostGroundText = "RideController: no ground below, back onto the last surface at ";
    public const string BadRailPrefix = "RideController: the ride segment ";
    public const string BadRailSuffix = " has no width; its depth is not followed";

    private RideSegment m_ReportedRail;

    private float Lift
    {
        get { return BodySize.y / 2F + (player != null ? player.hoverOffset : 0F); }
    }

    private Vector3 BaseOf(Vector3 centre)
    {
        Vector3 up = body != null ? body.up : Vector3.up;
        return centre - up * (BodySize.y / 2F);
    }

    // Fills a sample from a ray hit; exactly vertical walls count as no surface when asked.
    private static GroundSample FromHit(RaycastHit2D hit, float length, float lift, bool skipWalls)
    {
        GroundSample sample = new GroundSample();
        if (hit.collider == null)
            return sample;
        Vector2 normal = hit.normal;
        if (skipWalls && (normal == new Vector2(1F, 0F) || normal == new Vector2(-1F, 0F)))
            return sample;
        sample.hit = true;
        sample.point = hit.point;
        sample.normal = normal;
        Vector3 tangent = Vector3.Cross(new Vector3(normal.x, normal.y, 0F), Vector3.forward);
        sample.tangent = new Vector2(tangent.x, tangent.y);
        sample.angle = EasingCurves.DirectionAngle(tangent);
        sample.height = hit.fraction * length - lift;
        sample.hitObject = hit.collider.gameObject;
        return sample;
    }

    public GroundSample ProbeAhead(Vector3 origin, float forward, int mask, Transform frame, float lift, float length)
    {
        Vector3 up = frame != null ? frame.up : Vector3.up;
        Vector3 right = frame != null ? frame.right : Vector3.right;
        Vector3 start = origin + up * lift + right * forward;
        RaycastHit2D hit = Physics2D.Raycast(new Vector2(start.x, start.y), new Vector2(-up.x, -up.y), length, mask);
        GroundSample sample = FromHit(hit, length, lift, true);
        if (sample.hit)
            lastSurface = sample;
        return sample;
    }

    public GroundSample ProbeDown(Vector3 origin, int mask, float lift)
    {
        Vector3 start = origin + Vector3.up * lift;
        RaycastHit2D hit = Physics2D.Raycast(new Vector2(start.x, start.y), new Vector2(0F, -1F), 1000F, mask);
        return FromHit(hit, 1000F, lift, false);
    }

    // The track's ground ahead where it is not built yet: a frame's ride steps run before the frame's
    // world lays and builds the ground the view has come to, so a long frame's later steps may reach
    // past the built end before it is built; they ride the track's line, as the ground built on it.
    private GroundSample GroundToComeAhead(Vector3 origin, float forward, Transform frame, float lift, float length)
    {
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        Vector3 up = frame != null ? frame.up : Vector3.up;
        Vector3 right = frame != null ? frame.right : Vector3.right;
        Vector3 start = origin + up * lift + right * forward;
        if (builder == null || !(start.x > builder.lastPoint.x))
            return new GroundSample();
        GroundSample track = GameWorld.SampleGround(start);
        if (!track.hit || track.height < 0F || track.height > length)
            return new GroundSample();
        track.height -= lift;
        lastSurface = track;
        return track;
    }

    public Vector3 StepAlongSurface(Vector3 current, GroundSample sample, float step, float lift)
    {
        Vector3 point = new Vector3(sample.point.x, sample.point.y, 0F);
        Vector3 normal = new Vector3(sample.normal.x, sample.normal.y, 0F);
        Vector3 tangent = new Vector3(sample.tangent.x, sample.tangent.y, 0F);
        Vector3 target = point + normal * lift;
        if (current.x >= target.x)
            target = current + tangent.normalized * step;
        if (target.y >= current.y || (player != null && player.variantFlag))
        {
            Vector3 ahead = target + tangent * 3F;
            target = current + (ahead - current).normalized * step;
        }
        return current + (target - current).normalized * step;
    }

    // The time a frame of dt rides. The body's position is read once a physics step and each frame
    // rides on from it, so of frames shorter than a step only the last before the next step moves
    // it. At 60 frames a second over 50 steps the ride covers 5/6 of its speed: a frame of a step or
    // longer rides that share of its time, and a shorter one at least a 1/60 s frame's ride, which
    // it rides for the step.
    public static float RideTime(float dt)
    {
        float step = Time.fixedDeltaTime;
        if (!(step > 0F))
            return dt;
        float share = Mathf.Min(1F, 1F / 60F / step);
        return dt < step ? Mathf.Max(dt, step * share) : dt * share;
    }

    // The velocity a launch leaves with: the body's, as it was read at the last physics step. A frame
    // longer than 1/60 s rides on from that step's position in pieces, so a launch in it leaves as the
    // last piece ridden moved; one that has not ridden since its landing, along the surface at the
    // ride's speed, where the body's is still the landing's.
    internal Vector3 RideVelocity()
    {
        // The frame's as the ride last saw it: a hit reported from a physics step reads that step's time.
        float dt = m_RideDt;
        if (!IsKinematic || dt * 60F <= 1.01F)
            return player.velocity;
        if (m_RodeSinceLanding)
            return m_PieceVelocity;
        if (!surface.hit)
            return player.velocity;
        Vector3 tangent = new Vector3(surface.tangent.x, surface.tangent.y, 0F);
        return tangent.normalized * (driveSpeed * RideTime(dt) / dt);
    }

    public bool CanTakeOff(float angle)
    {
        MinMaxFloat range = player.variantFlag ? takeOffAngleRangeVariant : takeOffAngleRange;
        float limit = range.Lerp(player.normalizedSpeed);
        return limit < Mathf.AngleDifference(player.rideSurface.angle, angle);
    }

    public void FollowSurface(float speed, float dt)
    {
        if (player == null || cachedTransform == null)
            return;
        m_RideDt = dt;
        if (IsKinematic)
            FollowWhileRiding(speed, dt);
        else
            WatchWhileFlying(dt);
        player.ground = groundBelow;
        player.rideSurface = surface;
        FollowRailDepth(dt);
    }

    private void FollowWhileRiding(float speed, float dt)
    {
        Vector3 p = player.position;
        Vector3 b = BaseOf(p);
        int mask = onRail ? (player.railMask.value | player.groundMask.value) : player.groundMask.value;
        Transform frame = player.variantFlag && !onRail ? null : body;
        // A frame longer than 1/60 s rides in 1/60 s pieces, each probing ahead by its own ride: a probe a
        // whole long frame ahead would see past a rise to the crest and take off into the rise.
        int pieces = EasingCurves.FrameParts(dt);
        float step = speed * RideTime(dt) / pieces;
        float turnRate = player.variantFlag ? bodyTurnRateVariant : bodyTurnRate;
        for (int piece = 0; piece < pieces; piece++)
        {
            surface = ProbeAhead(b, step, mask, frame, 10F, 20F);
            if (!surface.hit && !onRail)
                surface = GroundToComeAhead(b, step, frame, 10F, 20F);
            bool detach = !surface.hit || (onRail && surface.height > 2F + player.hoverOffset) ||
                          (detachGuard <= 0F && surface.height > -0.5F && CanTakeOff(surface.angle));
            if (detach)
            {
                Launch(Vector3.zero, PlayerState.Air);
                player.rideSurface = surface;
            }
            if (launching)
            {
                cachedTransform.position = p + RideVelocity() * (dt * (pieces - piece) / pieces);
                return;
            }
            if (!IsKinematic)
                return;
            Vector3 from = p;
            p = StepAlongSurface(p, surface, step, Lift);
            cachedTransform.position = p;
            m_PieceVelocity = (p - from) * (pieces / dt);
            m_RodeSinceLanding = true;
            // The next piece's take-off test compares with this one's surface, as the next frame's would.
            if (pieces > 1)
                player.rideSurface = surface;
            b = BaseOf(p);
            if (body != null)
            {
                Vector3 tangent = new Vector3(surface.tangent.x, surface.tangent.y, 0F);
                EasingCurves.TurnToDirection(body, tangent, turnRate, 0F, dt / pieces);
            }
        }
        if (onRail && surface.height >= groundBelow.height)
        {
            SetState(PlayerState.Riding);
            onRail = false;
            Land();
            LevelController level = LevelController.InstanceIfExists;
            int n = level != null ? level.BankChain() : 0;
            if (n > 0)
                AddBoost(n);
        }
        if (onRail)
        {
            groundBelow = ProbeDown(BaseOf(cachedTransform.position), player.groundMask.value, 1F);
        }
        else
        {
            groundBelow = surface;
            groundBelow.height = 0F;
        }
        if (surface.hitObject != null)
        {
            bool was = onTargetSurface;
            onTargetSurface = surface.hitObject.CompareTag(Player.TargetTag);
            if (onTargetSurface && !was)
                ReachTarget();
        }
    }

    private void ReachTarget()
    {
        LevelController level = LevelController.InstanceIfExists;
        if (level != null)
            level.CollectPickup(TargetKey, true);
        CountStat(53, 1);
        StatProfile profile = Profile;
        if (profile != null)
            profile.Stat70 = profile.ownStat70 + 1;
        if (player.variantFlag)
            return;
        AudioObject sound = PlaySound(TargetSound, player.normalizedSpeed + 0.2F);
        if (sound != null)
            sound.pitch = 0.8F;
    }

    private void WatchWhileFlying(float dt)
    {
        Vector3 b = BaseOf(body != null ? body.position : cachedTransform.position);
        groundBelow = ProbeDown(b, player.groundMask.value, 15F);
        GameState game = GameStateNow;
        if (!groundBelow.hit && (game == GameState.Results || game == GameState.MissionReview))
        {
            // The run is decided and the world builds no more ground: the wreck stops where it ends.
            if (rigidBody != null)
            {
                rigidBody.gravityScale = 0F;
                rigidBody.velocity = Vector2.zero;
                rigidBody.angularVelocity = 0F;
            }
        }
        else if (!groundBelow.hit && player.respawning)
        {
            // The respawn carries the body back onto its ground: past the ground's end it may fall.
        }
        else if (!groundBelow.hit && AboveGroundToCome(b))
        {
            // In the air past the built ground's end over the track's: it is built as the view comes.
        }
        else if (!groundBelow.hit && PastTheStepLaidNext(b, Mathf.Max(dt, FrameFlight)))
        {
            // A long frame carried it past the track's end before the tutorial laid its next step.
        }
        else if (!groundBelow.hit)
        {
            // Below the ground, or its ground is gone: back onto the ground's height at its x where
            // the track still has it built, else onto the last surface seen ahead.
            Debug.LogWarning(LostGroundText + Time.time);
            GroundSample track = GameWorld.SampleGround(b);
            GroundChunkBuilder builder = GroundChunkBuilder.Instance;
            bool built = builder != null && b.x <= builder.lastPoint.x;
            GroundSample onto = track.hit && built ? track : lastSurface;
            Vector2 back = onto.point + onto.normal * Lift;
            cachedTransform.position = new Vector3(back.x, back.y, cachedTransform.position.z);
            player.ResetDrawing();
        }
        GroundSample rail = ProbeDown(b, player.railMask.value, 14F);
        if (rail.hit)
        {
            if (!onRail && rail.height > 0F)
                onRail = true;
            if (onRail)
            {
                if (groundBelow.height < rail.height || player.state == PlayerState.Crashed ||
                    (rail.height <= 0F && !IsLandingGood(rail.angle)))
                    onRail = false;
                surface = rail;
            }
        }
        if (!rail.hit || !onRail)
        {
            onRail = false;
            surface = groundBelow;
            if (0F < grindLength && grindLength <= shortGrindLength)
                Player.Collect(ShortGrindKey);
            player.detachReturnLatched = false;
        }
        // No surface below (in the air past the ground's end) is no landing.
        bool landed = surface.hit && ((!onRail && surface.height <= player.hoverOffset) || (onRail && surface.height <= 0F));
        if (landingGuard > 0F || (player.overPit && !onRail))
            landed = false;
        if (landed)
        {
            Land();
            FollowSurface(driveSpeed, dt);
        }
        if (player.state == PlayerState.Crashed && body != null)
            EasingCurves.TurnToDirection(body, player.velocity, AirTurnRate, 0F, dt);
    }

    // Whether the track has ground below the base that is not built yet (a long frame may carry the
    // rider past the built end, or a tutorial's next step may not be laid yet).
    private static bool AboveGroundToCome(Vector3 b)
    {
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        if (builder == null || !(b.x > builder.lastPoint.x))
            return false;
        GroundSample track = GameWorld.SampleGround(b);
        return track.hit && track.height >= 0F;
    }

    // Whether the tutorial lays the track's ground in steps and the base has passed the track's end by
    // no more than a frame's flight: the next step is laid as the view reaches the end, which a rider
    // crossing it in a long frame may outrun.
    private bool PastTheStepLaidNext(Vector3 b, float dt)
    {
        KeypointTrack track = GameWorld.track;
        if (track == null || !GameWorld.TutorialRuns() || !(b.x > track.End.x))
            return false;
        return b.x - track.End.x <= Mathf.Abs(player.velocity.x) * dt + 1F;
    }

    public void FollowRailDepth(float dt)
    {
        if (body == null)
            return;
        Vector3 target = Vector3.zero;
        if (onRail && depthRail != null && depthRail.width > 0F)
        {
            float x = cachedTransform.position.x;
            float t = (x - (depthRail.rightEdge.x - depthRail.width)) / depthRail.width;
            target.z = Mathf.Lerp(depthRail.leftEdge.z, depthRail.rightEdge.z, t);
        }
        body.localPosition = Vector3.Lerp(body.localPosition, target, EasingCurves.EaseFactor(4F, dt));
    }

    public void UpdateDepthRail()
    {
        UpdateDepthRail(Time.deltaTime);
    }

    public void UpdateDepthRail(float dt)
    {
        if (depthRail != null && depthRail.rightEdge.x < cachedTransform.position.x)
        {
            depthRail.riding = false;
            depthRail = null;
        }
        else if (onRail && depthRail == null && surface.hitObject != null)
        {
            RideSegment found = (RideSegment)surface.hitObject.GetComponent(typeof(RideSegment));
            if (found != null)
                depthRail = Usable(found.Root());
        }
        else if (onRail && depthRail != null && player.state == PlayerState.Rail)
        {
            depthRail.Ride(RideNow);
            grindLength += player.speed * dt;
        }
        else
        {
            grindLength = 0F;
        }
        if (grindLength > grindAwardLength)
        {
            grindLength = 0F;
            AddBoost(1);
            Player.Collect(LongGrindKey);
        }
    }

    // A segment without width cannot place the body along it: reported once, then ridden flat.
    private RideSegment Usable(RideSegment segment)
    {
        if (segment != null && !(segment.width > 0F) && m_ReportedRail != segment)
        {
            m_ReportedRail = segment;
            Debug.LogError(BadRailPrefix + segment.name + BadRailSuffix);
        }
        return segment;
    }

    public void SnapToSurface()
    {
        surface = ProbeDown(BaseOf(body != null ? body.position : cachedTransform.position), player.groundMask.value, 10F);
        if (!surface.hit)
            return;
        if (body != null)
            EasingCurves.TurnToDirection(body, new Vector3(surface.tangent.x, surface.tangent.y, 0F), 0F, 0F, false);
        Vector2 at = surface.point + surface.normal * (BodySize.y / 2F);
        cachedTransform.position = new Vector3(at.x, at.y, 0F);
        player.position = cachedTransform.position;
        player.ResetDrawing();
        player.ground = surface;
        player.rideSurface = surface;
    }

    public void RefreshFromTrack()
    {
        if (Time.timeScale <= 0F)
            return;
        Vector3 up = body != null ? body.up : Vector3.up;
        surface = GameWorld.SampleGround(cachedTransform.position - up * (BodySize.y / 2F));
    }
}
