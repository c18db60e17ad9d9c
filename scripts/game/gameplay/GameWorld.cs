using System;
using System.Collections;
using System.Collections.Generic;
using VeltoEngine;
using Random = VeltoEngine.Random;

[Serializable]
public class TerrainPiece
{
    public string name = "Piece";
    public bool used = true;
    public MinRangeVector2 size;
    public MinRangeFloat scale;
    public int curve;
    public float stepScale = 1F;
}

[Serializable]
public class TerrainStyle
{
    public string name = "Style";
    public TerrainPiece[] pieces;
    public bool enabled = true;
    public MinRangeFloat duration;
    public bool piecesInOrder;
}

[Serializable]
public class TerrainPattern
{
    public string name = "Pattern";
    public Keypoint[] keypoints;
    public bool used = true;
    public bool reportSpan;

    public bool HasPit()
    {
        if (keypoints == null)
            return false;
        for (int i = 0; i < keypoints.Length; i++)
            if (keypoints[i].isPit)
                return true;
        return false;
    }
}

// What a ground query found under a position.
public struct GroundSample
{
    public bool hit;
    public Keypoint keypoint;
    public GameObject hitObject;
    public float height;
    public float angle;
    public Vector2 point;
    public Vector2 normal;
    public Vector2 tangent;

    public Vector2 Point
    {
        get { return new Vector2(point.x, point.y); }
        set { point.x = value.x; point.y = value.y; }
    }

    public Vector2 Normal
    {
        get { return new Vector2(normal.x, normal.y); }
        set { normal.x = value.x; normal.y = value.y; }
    }

    public Vector2 Tangent
    {
        get { return new Vector2(tangent.x, tangent.y); }
        set { tangent.x = value.x; tangent.y = value.y; }
    }
}

// The level's generator of the running ground and everybody's ground queries.
public class GameWorld : SceneSingleton<GameWorld>
{
    public Keypoint[] startKeypoints;
    public Keypoint[] secondaryStartKeypoints;
    public TerrainStyle[] styles;
    public TerrainPattern[] patterns;
    public int[] recentPatterns;
    public List<Vector3> pendingPoints = new List<Vector3>();
    public List<Vector3> pointBuffer = new List<Vector3>();
    public Transform cameraTransform;
    public float runStartX;
    public float startWidth;
    public Vector2 trackOrigin;
    public int styleIndex;
    public float nextStyleX;
    public MinRangeFloat patternSpacing;
    public int patternMemory = 5;
    public float nextPatternX;
    public bool styleSwitching = true;
    public bool patternInsertion = true;
    public int builtIndex;
    public float lookAheadCache;
    public int groundLayerMask;
    public int groundLayerMaskAlt;

    // The run's start under the name the statistics read.
    public float levelStartX
    {
        get { return runStartX; }
        set { runStartX = value; }
    }

    // Skeleton: spawning is always allowed and no pattern keypoint keeps the spawn rules away yet.
    public bool spawnReady = true;

    public bool IsNearPatternKeypoint(float x, float clearance)
    {
        return false;
    }

    public static KeypointTrack track;

    // The end-of-ground call waits one generation pass (a frame, or a ride step of a long frame) after
    // the one that built the ground.
    private bool placePending;
    private float placePendingX;
    private int placePendingFrame;
    private int placePendingPass;
    private int generationPass;
    // The frame whose ride steps built the ground.
    private int steppedFrame = int.MinValue;
    private Transform playerTransform;
    private bool generationReported;

    private void Awake()
    {
        Instance = this;
        // The ground draws from streams of its own, so that what else draws as the frames come (critters
        // waking, sounds, the sky) leaves the run's layout where the run's seed lays it.
        RandomStream.BeginRun();
    }

    // Scene data errors are reported once at Start; at run time a missing entry is treated as empty.
    private void ValidateSceneData()
    {
        generationReported = !HasPieces(CurrentStyle);
        if (styles == null || styles.Length == 0)
            Debug.LogError("GameWorld " + name + ": no terrain style, the ground is not generated beyond its start");
        else
            for (int i = 0; i < styles.Length; i++)
                if (styles[i] == null || !HasPieces(styles[i]))
                    Debug.LogError("GameWorld " + name + ": terrain style " + i + " has no pieces, or a missing one");
        if (patternInsertion && (patterns == null || patterns.Length == 0))
            Debug.LogError("GameWorld " + name + ": pattern insertion is on but there is no pattern");
    }

    private static bool HasPieces(TerrainStyle style)
    {
        if (style == null || style.pieces == null || style.pieces.Length == 0)
            return false;
        for (int i = 0; i < style.pieces.Length; i++)
            if (style.pieces[i] == null)
                return false;
        return true;
    }

    private void Start()
    {
        ValidateSceneData();
        track = new KeypointTrack(trackOrigin);
        GameCamera gameCamera = GameCamera.Instance;
        cameraTransform = gameCamera != null ? gameCamera.transform : null;
        transform.position = Vector3.zero;
        Transform player = PlayerTransform();
        runStartX = player != null ? player.position.x : 0F;
        startWidth = 0F;
        if (startKeypoints != null)
            for (int i = 0; i < startKeypoints.Length; i++)
                startWidth = startWidth + startKeypoints[i].size.x;
        if (secondaryStartKeypoints != null)
            for (int i = 0; i < secondaryStartKeypoints.Length; i++)
                startWidth = startWidth + secondaryStartKeypoints[i].size.x;
        InitMarkers(startWidth);
        if (startKeypoints == null)
            startKeypoints = new Keypoint[0];
        AppendKeypoints(ref startKeypoints, true);
        m_MarkerChecks = RideController.InvokeOnGameClock(this, "CheckMarkersOnFrame", CheckMarkers, 10F, 5F);
        recentPatterns = new int[patternMemory > 0 ? patternMemory : 0];
        for (int i = 0; i < recentPatterns.Length; i++)
            recentPatterns[i] = -1;
    }

    private Transform PlayerTransform()
    {
        if (playerTransform == null)
        {
            Player player = (Player)FindObjectOfType(typeof(Player));
            if (player != null)
                playerTransform = player.transform;
        }
        return playerTransform;
    }

    private static bool InGeneratingState()
    {
        GameStateController states = GameStateController.Instance;
        return states != null && (states.state == GameState.Playing || states.state == GameState.RunOver);
    }

    internal static bool TutorialRuns()
    {
        TutorialController tutorial = TutorialController.Instance;
        return tutorial != null && tutorial.blockRunOver;
    }

    // Look-aheads a frame longer than 1/60 s builds at most: a third of a second moves the view about
    // half of one. The ring of chunks spans the far view however many are built, as none is built
    // once the built end is past it.
    private const int MaxBuildsPerFrame = 2;

    private new void OnEnable()
    {
        base.OnEnable();
        RideController.GroundStep += GenerateAtRideStep;
    }

    private void OnDisable()
    {
        RideController.GroundStep -= GenerateAtRideStep;
    }

    // While the ride runs its steps, each builds after its ride (GenerateAtRideStep), and a frame
    // between two steps builds nothing; without them (flying, paused, no ride) a frame builds once.
    private void Update()
    {
        if (steppedFrame == Time.frameCount)
            return;
        Player player = Player.Instance;
        if (player != null && player.CadenceRide != null && Time.timeScale > 0F)
            return;
        GenerateFrame(Time.deltaTime, false);
    }

    // After each ride step (RideController.GroundStep): what a 1/60 s frame builds after its ride step,
    // before the physics steps after it, from the view as it framed the step before, so that the ground
    // a physics step meets and the items laid along it come at the ride steps they come at in 1/60 s
    // frames.
    private void GenerateAtRideStep(float dt)
    {
        steppedFrame = Time.frameCount;
        GenerateFrame(dt, true);
    }

    public void GenerateFrame(float dt)
    {
        GenerateFrame(dt, false);
    }

    // A frame of dt, or a ride step (`atStep`): the tutorial's step check, then the ground and its items
    // built ahead of the view.
    public void GenerateFrame(float dt, bool atStep)
    {
        ItemPoolManager.building++;
        try
        {
            Generate(dt, atStep);
        }
        finally
        {
            ItemPoolManager.building--;
        }
    }

    private void Generate(float dt, bool atStep)
    {
        generationPass++;
        if (placePending && (placePendingFrame != Time.frameCount || (atStep && placePendingPass != generationPass)))
            PlaceNow();
        if (!InGeneratingState() || track == null)
            return;
        bool tutorialRuns = TutorialRuns();
        if (tutorialRuns)
        {
            TutorialController.Instance.CheckStep();
            // The frame the tutorial ends builds the run's ground on from its last step at once.
            tutorialRuns = TutorialRuns();
        }
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        GameCamera gameCamera = GameCamera.Instance;
        if (builder == null || gameCamera == null || gameCamera.farView.max.x < builder.lastPoint.x)
            return;
        TrimBehindPlayer();
        // A frame longer than 1/60 s can carry the view past the look-ahead it builds: it builds one more
        // while the view is past the built end, as the short frames over the same ride would.
        int passes = Mathf.Min(MaxBuildsPerFrame, EasingCurves.FrameParts(dt));
        bool runOver = GameStateController.Instance.state == GameState.RunOver;
        for (int pass = 0; pass < passes && gameCamera.farView.max.x >= builder.lastPoint.x; pass++)
        {
            // Once the run is over the view holds over the rider, and a fall's speed may widen it past
            // the ring's span: it builds on only while the chunk a build takes over is out of the near
            // view, as that chunk may hold the ground the rider lies on.
            if (runOver && builder.BuiltFromXAfterNextBuild() > gameCamera.nearView.min.x)
                return;
            float before = builder.lastPoint.x;
            BuildAhead(builder, tutorialRuns, dt > RideController.CadenceStep * 1.001F);
            if (!(builder.lastPoint.x > before))
                return;
        }
    }

    // One look-ahead of ground past the built end, and the items along it; `placeNow` in a pass longer
    // than a ride step.
    private void BuildAhead(GroundChunkBuilder builder, bool tutorialRuns, bool placeNow)
    {
        int from = builtIndex;
        float limitX = builder.lastPoint.x + LookAheadStep();
        ItemSpawner spawner = ItemSpawner.Instance;
        float reachX = limitX + (spawner != null ? spawner.maxSpawnAhead : 0F);
        WalkKeypoints(reachX, tutorialRuns);
        if (builtIndex > from)
        {
            List<Vector3> points = BuildPoints(ref track.keypoints, from, builtIndex, false, true, false, 2F, false);
            for (int i = 0; i < points.Count; i++)
                pendingPoints.Add(points[i]);
            if (spawner != null)
            {
                List<Vector3> placement = BuildPoints(ref track.keypoints, from, builtIndex, false, false, true,
                                                      spawner.pathPointSpacing, true);
                spawner.SpawnAlongPath(placement);
            }
        }
        FlushPendingPoints(limitX);
        SchedulePlace(builder.lastPoint.x);
        // A frame longer than a ride step carries the ride past the view it built for before the next
        // frame: its items are placed in it (one built at a ride step places them at the next).
        if (placeNow)
            PlaceNow();
    }

    // Moves builtIndex to the first keypoint that reaches reachX, generating keypoints as needed. It
    // stops at the track's last keypoint when nothing may or can be generated (a tutorial, a style
    // without pieces, a full track), so a bad scene never makes it spin.
    private void WalkKeypoints(float reachX, bool tutorialRuns)
    {
        if (float.IsNaN(reachX))
            return;
        bool generate = !tutorialRuns && HasPieces(CurrentStyle);
        if (!generate && !tutorialRuns && !generationReported)
        {
            generationReported = true;
            Debug.LogError("GameWorld " + name + ": the current terrain style has no pieces, the ground ends at x " +
                           track.End.x);
        }
        while (builtIndex < KeypointTrack.Capacity - 1)
        {
            Keypoint k = generate ? track.GetOrCreate(builtIndex) : track.keypoints[builtIndex];
            if (!track.Has(builtIndex) || !(k.end.x < reachX))
                return;
            if (builtIndex + 1 > track.lastIndex)
            {
                if (!generate)
                    return;
                track.GetOrCreate(builtIndex + 1);
                if (!track.Has(builtIndex + 1))
                    return;
            }
            builtIndex += 1;
        }
    }

    // What a started PlaceAfterFrame does, without a coroutine object per generation step.
    private void SchedulePlace(float x)
    {
        if (placePending)
            PlaceNow();
        placePending = true;
        placePendingX = x;
        placePendingFrame = Time.frameCount;
        placePendingPass = generationPass;
    }

    private void PlaceNow()
    {
        placePending = false;
        ItemSpawner spawner = ItemSpawner.Instance;
        if (spawner != null)
            spawner.SpawnQueuedItems(placePendingX);
    }

    public IEnumerator PlaceAfterFrame(float x)
    {
        yield return null;
        ItemSpawner spawner = ItemSpawner.Instance;
        if (spawner != null)
            spawner.SpawnQueuedItems(x);
    }

    // The ground generation's look-ahead, fixed at its first use.
    public float LookAheadStep()
    {
        if (lookAheadCache == 0F)
            lookAheadCache = MeasureLookAhead();
        return lookAheadCache;
    }

    // The look-ahead for readers: the generation's once fixed, else the present view's, which it does
    // not fix (a reader early in a run would otherwise fix it from the camera as it still moves in, and
    // the ground would be generated at other frames).
    public float LookAheadNow()
    {
        return lookAheadCache != 0F ? lookAheadCache : MeasureLookAhead();
    }

    // One chunk's share of the far view's width; 0 until the view is measured.
    private float MeasureLookAhead()
    {
        GameCamera gameCamera = GameCamera.Instance;
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        if (gameCamera == null || builder == null || !(gameCamera.farViewWidth > 0F))
            return 0F;
        // A ring of fewer than two chunks has no look-ahead; the builder reports it at Awake.
        int gaps = builder.chunkCount - 1;
        if (gaps < 1)
            gaps = 1;
        return gameCamera.farViewWidth / (float)gaps;
    }

    public void InitMarkers(float x)
    {
        nextPatternX = x + patternSpacing.GetValue(RandomStream.Ground);
        TerrainStyle first = styles != null && styles.Length > 0 ? styles[0] : null;
        nextStyleX = x + (first != null ? first.duration.GetValue(RandomStream.Ground) : 0F);
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        if (zones != null)
            zones.currentZoneEnd = x + zones.defaultLength.GetValue(RandomStream.Ground);
        PursuitDirector pursuit = PursuitDirector.Instance;
        if (pursuit != null)
            pursuit.nextPursuitX = x + pursuit.firstPursuitDistance;
    }

    // The markers' check every 5 s, on the ride's steps while they run.
    private RideController.RepeatOnSteps m_MarkerChecks;

    public void CheckMarkersOnFrame()
    {
        if (m_MarkerChecks != null)
            m_MarkerChecks.AtFrame();
    }

    private void OnDestroy()
    {
        if (m_MarkerChecks != null)
            m_MarkerChecks.Stop();
    }

    public void CheckMarkers()
    {
        if (TutorialRuns() || cameraTransform == null)
            return;
        float cameraX = cameraTransform.position.x;
        if (patternInsertion && nextPatternX < cameraX)
            InsertRandomPattern();
        if (styleSwitching && nextStyleX < cameraX)
            PickNextStyle();
    }

    public void InsertRandomPattern()
    {
        if (patterns == null || patterns.Length == 0)
            return;
        PursuitDirector pursuit = PursuitDirector.Instance;
        float pitX = pursuit != null ? pursuit.pitX : 0F;
        bool pitAllowed = cameraTransform != null && pitX < cameraTransform.position.x;
        int chosen = 0;
        for (int i = 0; i < 100; i++)
        {
            int r = RandomStream.Ground.Range(0, patterns.Length);
            if (IsRecentPattern(r))
                continue;
            if (patterns[r] == null || !patterns[r].HasPit() || pitAllowed)
            {
                chosen = r;
                break;
            }
        }
        RememberPattern(chosen);
        InsertPattern(patterns[chosen]);
    }

    public void InsertRandomPitPattern()
    {
        if (patterns == null || patterns.Length == 0)
            return;
        int chosen = 0;
        for (int i = 0; i < 100; i++)
        {
            int r = RandomStream.Ground.Range(0, patterns.Length);
            if (patterns[r] != null && patterns[r].HasPit() && !IsRecentPattern(r))
            {
                chosen = r;
                break;
            }
        }
        RememberPattern(chosen);
        InsertPattern(patterns[chosen]);
    }

    // A missing pattern inserts nothing but still re-arms the marker.
    public void InsertPattern(TerrainPattern pattern)
    {
        if (pattern != null && pattern.keypoints != null)
        {
            AppendKeypoints(ref pattern.keypoints, false);
            ItemSpawner spawner = ItemSpawner.Instance;
            if (pattern.reportSpan && pattern.keypoints.Length > 0 && spawner != null)
                spawner.AddBlockedRange(pattern.keypoints[0].StartX,
                                        pattern.keypoints[pattern.keypoints.Length - 1].end.x);
        }
        float endX = track != null ? track.End.x : 0F;
        nextPatternX = endX + patternSpacing.GetValue(RandomStream.Ground);
    }

    public void AppendKeypoints(ref Keypoint[] keypoints, bool initial)
    {
        if (track == null || keypoints == null)
            return;
        ItemSpawner spawner = ItemSpawner.Instance;
        if (initial)
        {
            TrimBehindPlayer();
            track.CutBack(builtIndex);
            if (spawner != null)
                spawner.RemoveQueuedBeyond(track.End.x);
        }
        int from = builtIndex;
        int last = track.AppendAll(ref keypoints);
        if (spawner != null)
        {
            spawner.SpawnPatternsAtKeypoints(keypoints);
            for (int i = 0; i < keypoints.Length; i++)
                if (keypoints[i].isPit)
                    spawner.DecorateKeypoint(keypoints[i]);
        }
        if (!initial)
            return;
        builtIndex = last;
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        if (builder != null)
            builder.BuildRange(from, builtIndex);
        if (spawner != null)
        {
            List<Vector3> placement = BuildPoints(ref track.keypoints, from, builtIndex, false, false, true,
                                                  spawner.pathPointSpacing, true);
            spawner.SpawnAlongPath(placement);
        }
        // The items of the ground just built are placed a frame later, as Update places those of the
        // ground it adds; otherwise they would wait until the camera reaches the end of this ground.
        if (builder != null)
            SchedulePlace(builder.lastPoint.x);
    }

    public void TrimBehindPlayer()
    {
        Transform player = PlayerTransform();
        if (track == null || player == null)
            return;
        int i = FindKeypointIndex(player.position.x);
        if (i == -1)
            return;
        // A tutorial step sends a failed rider back to its start: its ground stays on the track, from
        // the keypoint before it, so that a rider a little behind the start still has ground. So does
        // the ground a respawn is carrying the rider back to, though the tutorial ended on the way.
        TutorialController tutorial = TutorialRuns() ? TutorialController.Instance : null;
        TutorialStep step = tutorial != null ? tutorial.CurrentStep() : null;
        Player rider = Player.Instance;
        if (step != null)
            KeepGroundFrom(ref i, step.startPoint.x);
        if (rider != null && rider.respawning)
            KeepGroundFrom(ref i, rider.respawnTarget.x);
        track.RemoveFirst(i);
        builtIndex = builtIndex - i > 0 ? builtIndex - i : 0;
    }

    private void KeepGroundFrom(ref int i, float x)
    {
        while (i > 0 && !(track.keypoints[i].end.x <= x))
            i--;
    }

    // A rider sent back behind the ground ring's oldest chunk (a tutorial step's start after a long
    // failed try) needs that ground again: the built ground from the keypoint under x on becomes one chunk.
    public void BuildGroundBackTo(float x)
    {
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        if (track == null || builder == null || !(x < builder.BuiltFromX()) || !(x < builder.lastPoint.x))
            return;
        // The first keypoint reaching x: a target on the track's first start has none containing it.
        int i = 0;
        while (i <= track.lastIndex && track.keypoints[i].end.x < x)
            i++;
        if (i > track.lastIndex)
            return;
        List<Vector3> points = new List<Vector3>();
        if (i == 0)
        {
            // The first keypoint's own points come from a keypoint ending where it starts.
            Keypoint[] head = new Keypoint[2];
            head[0].end = track.keypoints[0].StartPoint;
            head[1] = track.keypoints[0];
            points.AddRange(BuildPoints(ref head, 0, 1, false, true, false, 2F, false));
        }
        points.AddRange(BuildPoints(ref track.keypoints, i > 0 ? i - 1 : 0, builtIndex, false, true, false, 2F, false));
        // Up to where the ring's ground ends: the pending points are still to come.
        float pendingX = pendingPoints.Count > 0 ? pendingPoints[0].x : float.PositiveInfinity;
        int n = points.Count;
        while (n > 0 && !(points[n - 1].x < pendingX))
            n--;
        points.RemoveRange(n, points.Count - n);
        if (n > 0 && points[n - 1].z == 0F && points[n - 1].x < builder.lastPoint.x)
            points.Add(builder.lastPoint);
        if (points.Count >= 2)
            builder.RebuildRing(ref points);
    }

    public void FlushPendingPoints(float limitX)
    {
        pointBuffer.Clear();
        for (int i = pendingPoints.Count - 1; i >= 0; i--)
        {
            if (pendingPoints[i].x <= limitX)
            {
                pointBuffer.Insert(0, pendingPoints[i]);
                pendingPoints.RemoveAt(i);
            }
        }
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        if (pointBuffer.Count == 0 || builder == null)
            return;
        pointBuffer.Insert(0, builder.lastPoint);
        builder.BuildFromPoints(ref pointBuffer, null, null, null);
    }

    public TerrainStyle CurrentStyle
    {
        get
        {
            if (styles == null || styleIndex < 0 || styleIndex >= styles.Length)
                return null;
            return styles[styleIndex];
        }
    }

    public void PickNextStyle()
    {
        if (styles == null || styles.Length == 0)
            return;
        int candidate = styleIndex;
        for (int i = 0; i < 100 && candidate == styleIndex; i++)
        {
            int r = RandomStream.Ground.Range(0, styles.Length);
            if (styles[r] != null && styles[r].enabled)
                candidate = r;
        }
        SetStyle(candidate);
    }

    public void SetStyle(int index)
    {
        if (styles == null || index < 0 || index >= styles.Length || styles[index] == null)
            return;
        float endX = track != null ? track.End.x : 0F;
        nextStyleX = endX + styles[index].duration.GetValue(RandomStream.Ground);
        styleIndex = index;
    }

    public void RememberPattern(int index)
    {
        if (recentPatterns == null || recentPatterns.Length == 0)
            return;
        for (int k = 0; k + 1 < recentPatterns.Length; k++)
            recentPatterns[k] = recentPatterns[k + 1];
        recentPatterns[recentPatterns.Length - 1] = index;
    }

    public bool IsRecentPattern(int index)
    {
        if (recentPatterns == null)
            return false;
        for (int k = 0; k < recentPatterns.Length; k++)
            if (recentPatterns[k] == index)
                return true;
        return false;
    }

    // The ground points of keypoints from..to as a polyline in pointBuffer (shared: use it before the next
    // call). Each keypoint gives its start point and its inner points, never its end unless appendLast.
    public List<Vector3> BuildPoints(ref Keypoint[] keypoints, int from, int to, bool appendLast, bool markPitWidth,
                                     bool fixedStep, float step, bool tagZ)
    {
        pointBuffer.Clear();
        if (keypoints == null || keypoints.Length == 0)
            return pointBuffer;
        if (from < 0)
            from = 0;
        if (to >= keypoints.Length)
            to = keypoints.Length - 1;
        if (from > to)
            return pointBuffer;
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        float setting = builder != null ? (float)builder.stepSetting : 2F;
        Keypoint prev = keypoints[from];
        for (int k = from + 1; k <= to; k++)
        {
            Keypoint cur = keypoints[k];
            Vector3 p = new Vector3(prev.end.x, prev.end.y, 0F);
            if (cur.isPit)
            {
                if (markPitWidth)
                    p.z = cur.size.x;
                else if (tagZ)
                    p.z = (float)cur.pointTag;
                pointBuffer.Add(p);
            }
            else
            {
                float stepLength = setting;
                if (fixedStep)
                    stepLength = step;
                else if (cur.stepScale != 0F)
                    stepLength = stepLength * cur.stepScale;
                float z = tagZ ? (float)cur.pointTag : 0F;
                int n = StepCount(cur.size.x, stepLength);
                float dx = n > 0 ? cur.size.x / n : 0F;
                for (int s = 1; s <= n; s++)
                {
                    p.z = z;
                    pointBuffer.Add(p);
                    p = new Vector3(prev.end.x + s * dx, EasingCurves.Evaluate(cur.curve, prev.end.y, cur.size.y, s, n), 0F);
                }
            }
            prev = cur;
        }
        if (appendLast)
            pointBuffer.Add(new Vector3(keypoints[to].end.x, keypoints[to].end.y, 0F));
        return pointBuffer;
    }

    // A width-0 keypoint has no steps; a zero or bad step length gives one step over the whole width.
    private static int StepCount(float width, float stepLength)
    {
        if (!(width > 0F))
            return 0;
        if (!(stepLength > 0F))
            return 1;
        float q = width / stepLength;
        if (!(q > 1F))
            return 1;
        if (q >= 1000000F)
            return 1000000;
        return Mathf.CeilToInt(q);
    }

    public static bool Contains(float x, Keypoint k)
    {
        return k.end.x - k.size.x < x && x <= k.end.x;
    }

    public static int FindKeypointIndex(float x)
    {
        if (track == null)
            return -1;
        for (int i = 0; i <= track.lastIndex; i++)
            if (Contains(x, track.keypoints[i]))
                return i;
        return -1;
    }

    public static bool IsInKeypoint(float x, int index)
    {
        if (track == null || index < 0 || index >= KeypointTrack.Capacity)
            return false;
        return Contains(x, track.keypoints[index]);
    }

    public static Keypoint GetKeypointAt(float x)
    {
        if (track != null)
            for (int i = 0; i <= track.lastIndex; i++)
                if (x < track.keypoints[i].end.x)
                    return track.keypoints[i];
        return new Keypoint();
    }

    public static float GetGroundHeight(float x)
    {
        Keypoint k;
        return GetGroundHeight(x, out k);
    }

    public static float GetGroundHeight(float x, out Keypoint k)
    {
        k = GetKeypointAt(x);
        if (k.size.x == 0F)
            return 0F;
        float startY = k.end.y - k.size.y;
        float startX = k.end.x - k.size.x;
        return EasingCurves.Evaluate(k.curve, startY, k.size.y, x - startX, k.size.x);
    }

    public static bool IsNearPit(float x, float margin)
    {
        if (track == null)
            return false;
        for (int i = 0; i <= track.lastIndex; i++)
        {
            Keypoint k = track.keypoints[i];
            if (k.isPit && k.end.x - k.size.x - margin < x && x < k.end.x + margin)
                return true;
        }
        return false;
    }

    public static bool HasPit()
    {
        if (track == null)
            return false;
        for (int i = 0; i <= track.lastIndex; i++)
            if (track.keypoints[i].isPit)
                return true;
        return false;
    }

    public static GroundSample SampleGround(Vector3 position)
    {
        GroundSample sample = new GroundSample();
        Keypoint k;
        float h = GetGroundHeight(position.x, out k);
        // No keypoint under x is no ground; flat ground at height 0 (the start's) is ground.
        if (k.size.x == 0F)
            return sample;
        sample.point = new Vector2(position.x, h);
        sample.keypoint = k;
        sample.hit = true;
        sample.height = position.y - h;
        float backX = position.x - 0.1F;
        Vector2 back = new Vector2(backX, GetGroundHeight(backX));
        sample.tangent = (sample.point - back).normalized;
        sample.normal = new Vector2(-sample.tangent.y, sample.tangent.x);
        sample.angle = EasingCurves.DirectionAngle(sample.tangent);
        return sample;
    }

    public static GroundSample RaycastGround(Vector3 position, bool useAltMask, float lift)
    {
        GroundSample sample = new GroundSample();
        GameWorld world = Instance;
        int mask = world == null ? 0 : (useAltMask ? world.groundLayerMaskAlt : world.groundLayerMask);
        Vector2 origin = new Vector2(position.x, position.y + lift);
        RaycastHit2D hit = Physics2D.Raycast(origin, new Vector2(0F, -1F), 1000F, mask);
        if (hit.collider == null)
            return sample;
        sample.hit = true;
        sample.point = hit.point;
        sample.height = hit.fraction * 1000F - lift;
        sample.normal = hit.normal;
        sample.tangent = new Vector2(hit.normal.y, -hit.normal.x);
        sample.angle = EasingCurves.DirectionAngle(sample.tangent);
        sample.hitObject = hit.collider.gameObject;
        return sample;
    }
}
