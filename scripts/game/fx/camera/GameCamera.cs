using VeltoEngine;
using PlayerState = Player.PlayerState;

// The game's camera: follows the player ahead and above, widens with speed and lift, re-frames inside
// marked stretches, slows time inside slow stretches and publishes the visible bounds of the play
// plane and of the far layer. Field-of-view settings are authored for 16:9 and converted.
public class GameCamera : SceneSingleton<GameCamera>
{
    public Transform anchor;
    public Transform companion;
    public Player controller;
    public Transform target;
    public Camera measureCamera;
    public BackgroundBlur backgroundBlur;
    public float targetViewportX = 0.2F;
    public float companionZ = -7F;
    public float liftFovFactor = 3F;
    public float liftOffsetFactor = 0.5F;
    public float maxLiftOffset = 16F;
    public float timeScaleSmoothing = 5F;
    public float fovSmoothing = 1F;
    public Vector3 offsetSmoothing = new Vector3(0.5F, 0.5F, 1F);
    public float fastDropFactor = 10F;
    public Vector2 zoneEnterRange = new Vector2(-50F, -40F);
    public Vector2 zoneExitRange = new Vector2(0F, 10F);
    public float zoneTargetFactor = 0.2F;
    public Vector2 slowZoneRange = new Vector2(0F, 5F);
    public MinMaxFloat slowTimeRange = new MinMaxFloat(1F, 0.3F);
    public bool holdFov;
    public MinMaxFloat designFovRange = new MinMaxFloat(18F, 27F);
    public float designStartFov = 20F;
    public float designMenuFov = 27F;
    public float designZoneFov = 29F;
    public float pullbackDistance = 40F;
    public int transitionEase;
    public int menuEase;
    public Vector3 menuOffset = new Vector3(0F, 50F, 0F);
    public bool useSideMenuOffset;
    public Vector3 sideMenuOffset = new Vector3(-50F, 0F, 0F);
    public float menuAmount;

    public GameObject cameraObject;
    public Camera mainCamera;
    public Transform cameraTransform;
    public TimeScaleSlot timeSlot;
    public MinMaxFloat fovRange;
    public float startFov;
    public float menuFov;
    public float zoneFov;
    public float zoneFactor;
    public bool following;
    public float transitionProgress;
    public float savedFov;
    public Vector3 savedCameraPosition;
    public Vector3 savedCompanionPosition;
    // Until the first transition the camera keeps its place under its parent, which the opening
    // fly-in moves; from then on it is placed in the world.
    public bool transitionBegun;
    public Vector3 sceneLocalPosition;
    // Where the followed object was when a transition to following began: the blend starts from the
    // saved place moved on with it, so a fast start never leaves the view behind.
    public Vector3 followStart;
    public float fovTarget;
    public Vector3 cameraGoal;
    public Vector3 companionGoal;
    public float baseZ;
    // Starts at normal speed: from 0 the game would crawl out of slow motion at every start.
    public float timeScaleRequest = 1F;
    public Vector3 offset = new Vector3(1F, 0F, 0F);
    public float farViewWidth = 40F;
    public float maxFarViewWidth;
    public Bounds nearView;
    // The followed target's x when nearView was measured (NaN while nothing is followed).
    [System.NonSerialized] public float nearViewTargetX = float.NaN;
    // Where the view framed the rider when nearView was measured (a ride step's follow frames where the
    // step left it), and whether the view followed it then.
    [System.NonSerialized] public Vector3 nearViewDrawnRider;
    [System.NonSerialized] public bool nearViewFramesRider;
    public Bounds farView;

    private const float DegToRad = 0.017453292F;
    private const float RadToDeg = 57.29578F;

    // The converted fields of view depend on the camera's own aspect ratio.
    private float OwnAspect()
    {
        Camera own = GetComponent<Camera>();
        if (own == null)
            own = mainCamera;
        return own != null ? own.aspect : 1.7777778F;
    }

    public void ComputeFovs()
    {
        fovRange = new MinMaxFloat(DesignToCameraFov(designFovRange.min), DesignToCameraFov(designFovRange.max));
        startFov = DesignToCameraFov(designStartFov);
        menuFov = DesignToCameraFov(designMenuFov);
        zoneFov = DesignToCameraFov(designZoneFov);
    }

    public float DesignToCameraFov(float designFov)
    {
        return DesignToFov(designFov, OwnAspect());
    }

    // The vertical field of view on a screen of the given aspect that keeps the 16:9 horizontal extent.
    public static float DesignToFov(float designFov, float aspect)
    {
        float h = Mathf.Atan(Mathf.Tan(designFov * DegToRad / 2F) * 16F / 9F);
        return 2F * Mathf.Atan(Mathf.Tan(h) / aspect) * RadToDeg;
    }

    public static float CameraToDesignFov(float fov, float aspect)
    {
        float h = Mathf.Atan(Mathf.Tan(fov * DegToRad / 2F) * aspect);
        return 2F * Mathf.Atan(Mathf.Tan(h) / 1.7777778F) * RadToDeg;
    }

    private Transform CameraTransform()
    {
        if (cameraTransform == null)
            cameraTransform = transform;
        return cameraTransform;
    }

    // The camera that draws the view: this object may carry it or move it as a child, so views are
    // measured from where it is.
    private Transform ViewTransform()
    {
        return mainCamera != null ? mainCamera.transform : CameraTransform();
    }

    // A viewport point at a distance, as an offset from the measure camera, wherever that sits.
    private Vector3 MeasureOffset(Vector3 viewportPoint)
    {
        Vector3 at = measureCamera.ViewportToWorldPoint(viewportPoint);
        Vector3 origin = measureCamera.transform.position;
        return new Vector3(at.x - origin.x, at.y - origin.y, at.z);
    }

    public Bounds ViewBoundsAt(float distance, float fov)
    {
        Vector3 centre = ViewTransform().position;
        centre.z = 0F;
        if (measureCamera == null)
            return new Bounds(centre, Vector3.zero);
        measureCamera.fieldOfView = fov;
        Vector3 corner = MeasureOffset(new Vector3(0F, 0F, distance));
        Bounds view = new Bounds(centre, Vector3.zero);
        view.extents = new Vector3(-corner.x, -corner.y, 0F);
        return view;
    }

    public Bounds WidestViewBoundsAt(float distance)
    {
        return ViewBoundsAt(distance, Mathf.Max(zoneFov, fovRange.max));
    }

    // The published bounds of the live camera; empty bounds at the origin without one.
    private static Bounds PublishedView(bool far)
    {
        GameCamera live = Instance;
        if (live == null)
            return new Bounds(Vector3.zero, Vector3.zero);
        return far ? live.farView : live.nearView;
    }

    public static bool IsXInsideBounds(float x, bool far, bool openRight)
    {
        Bounds view = PublishedView(far);
        if (openRight)
            return x > view.min.x;
        return view.min.x < x && x < view.max.x;
    }

    public static bool IsInsideView(float x, float y, bool far, float margin)
    {
        Bounds view = PublishedView(far);
        return IsInsideBox(view.min, view.max, x, y, margin);
    }

    private static bool IsInsideBox(Vector3 min, Vector3 max, float x, float y, float margin)
    {
        return min.x - margin <= x && x <= max.x + margin && min.y - margin <= y && y <= max.y + margin;
    }

    // Whether a point is in the near view as the camera frames the rider, placed at the rider's last ride
    // step rather than where the frame drew it: what wakes as the view reaches it then wakes at one ride
    // step at any frame time. Without a followed rider, the published view.
    public static bool IsInsideRideStepView(float x, float y, float margin)
    {
        GameCamera live = Instance;
        if (live == null || !live.nearViewFramesRider || live.controller == null)
            return IsInsideView(x, y, false, margin);
        Vector3 shift = live.controller.stepPosition - live.nearViewDrawnRider;
        return IsInsideBox(live.nearView.min + shift, live.nearView.max + shift, x, y, margin);
    }

    public static float DistanceOutsideViewX(float x, bool far)
    {
        Bounds view = PublishedView(far);
        if (x < view.min.x)
            return view.min.x - x;
        if (x > view.max.x)
            return x - view.max.x;
        return 0F;
    }

    // Shakes asked for so far (read by checks).
    [System.NonSerialized] public int shakes;

    public void Shake(float amount, float time)
    {
        shakes++;
        GameObject shaken = cameraObject != null ? cameraObject : gameObject;
        HashTweenComponent.StopTweens(shaken);
        shaken.transform.rotation = Quaternion.identity;
        HashTweenComponent.AnimateRotationShake(shaken,
            HashTweenComponent.MakeOptions(HashTweenTexts.Amount, new Vector3(amount, amount, amount),
                                           HashTweenTexts.Time, time, HashTweenTexts.Local, true));
    }

    // Transitions asked for so far, taken or not (read by checks).
    [System.NonSerialized] public int transitions;

    public void BeginTransition(bool follow, float duration, float fov)
    {
        transitions++;
        if (follow == following)
            return;
        following = follow;
        GameObject owner = cameraObject != null ? cameraObject : gameObject;
        TweenEngine.Cancel(owner);
        savedFov = mainCamera != null ? mainCamera.fieldOfView : 0F;
        savedCameraPosition = CameraTransform().position;
        savedCompanionPosition = companion != null ? companion.position : Vector3.zero;
        transitionBegun = true;
        followStart = target != null ? DrawnTargetPosition() : Vector3.zero;
        transitionProgress = 0F;
        if (!follow)
            fovTarget = fov == 0F ? startFov : fov;
        TweenDescriptor tween = TweenEngine.TweenValue(owner, SetTransitionProgress, 0F, 1F, duration);
        // The tween reports the eased ratio, which a zero-length tween leaves at 0: the end sets 1.
        if (tween != null)
            tween.SetEase(transitionEase).SetOnDone(EndTransition);
    }

    // Stands at the anchor now, the blend to it done: a view that must show something at once (the
    // pit's rim as a run ends over the pit).
    public void HoldAtAnchor()
    {
        if (following || anchor == null)
            return;
        TweenEngine.Cancel(cameraObject != null ? cameraObject : gameObject);
        Transform own = CameraTransform();
        savedCameraPosition = new Vector3(anchor.position.x, anchor.position.y, own.position.z);
        savedCompanionPosition = anchor.position;
        transitionBegun = true;
        transitionProgress = 1F;
    }

    private void EndTransition()
    {
        transitionProgress = 1F;
    }

    public void SetTransitionProgress(float value)
    {
        transitionProgress = value;
    }

    private static GameState CurrentState()
    {
        GameStateController states = GameStateController.Instance;
        return states != null ? states.state : GameState.None;
    }

    private float FarDepth()
    {
        ItemSpawner spawner = ItemSpawner.Instance;
        return spawner != null ? spawner.farDepth : 40F;
    }

    private void Start()
    {
        cameraObject = gameObject;
        // Another scene's camera may carry the main camera's tag too: a camera the scene names wins.
        if (mainCamera == null)
            mainCamera = Camera.main;
        cameraTransform = transform;
        ComputeFovs();
        if (mainCamera != null)
        {
            mainCamera.fieldOfView = startFov;
            mainCamera.transparencySortMode = TransparencySortMode.Orthographic;
        }
        fovTarget = startFov;
        baseZ = cameraTransform.position.z;
        // Until the first transition the camera and its companion stay where the scene puts them.
        sceneLocalPosition = cameraTransform.localPosition;
        savedCameraPosition = cameraGoal = cameraTransform.position;
        if (companion != null)
            savedCompanionPosition = companionGoal = companion.position;
        savedFov = startFov;
        ItemSpawner spawner = ItemSpawner.Instance;
        float margin = spawner != null ? spawner.horizontalMargin : 2F;
        Bounds widest = ViewBoundsAt(pullbackDistance - ViewTransform().position.z + FarDepth(),
                                     Mathf.Max(zoneFov, fovRange.max));
        maxFarViewWidth = (widest.extents.x + margin) * 2F;
        SlotRegistry slots = SlotRegistry.Instance;
        if (slots != null)
            timeSlot = slots.AcquireFor(cameraObject);
    }

    // Where the followed target is drawn: the rider is drawn between its ride steps (Player.DrawnPosition),
    // and the view frames it there; the slow zones, the time they ask for and the near view's reach
    // read where it rides. A ride step's follow frames where the step left the rider.
    private Vector3 DrawnTargetPosition()
    {
        if (controller != null && target == controller.cachedTransform && !m_FollowingStep)
            return controller.DrawnPosition;
        return target.position;
    }

    // Whether the follow running is a ride step's.
    private bool m_FollowingStep;

    // The ride whose steps the camera follows, if it runs them now.
    private RideController StepsFollowed()
    {
        Player rider = controller != null ? controller : Player.Instance;
        RideController ride = rider != null ? rider.CadenceRide : null;
        return ride != null && Time.timeScale > 0F ? ride : null;
    }

    // After the player's update: the camera frames where the player is this frame. While the ride runs
    // its steps, the views and the time the ride reads follow those steps, each after its own, and a
    // frame between two steps follows none: the frame's last update-phase step follows here, after the
    // frame's updates, as a 1/60 s frame's camera does, and the camera is drawn on with the drawn rider.
    // A frame whose ride steps it followed one by one follows by what is left of the frame.
    private void LateUpdate()
    {
        RideController ride = StepsFollowed();
        if (ride != null)
        {
            if (ride.PlannedThisFrame && ride.UpdateSteps > 0)
                FollowStep(ride.UpdateStepDt);
            DrawWithRider();
            return;
        }
        float dt = Time.deltaTime;
        if (m_StepFollowFrame == Time.frameCount)
            dt = (float)System.Math.Max(0.0, dt - m_StepFollowed);
        FollowAndMeasure(dt);
    }

    // The frame that followed ride steps one by one, and the game time it followed so far.
    private int m_StepFollowFrame = int.MinValue;
    private double m_StepFollowed;

    // After a ride step but the frame's last in its update phase (RideController.GroundStep, and every
    // step run from a physics step): the camera follows the rider by the step and lays its views, as a
    // 1/60 s frame's does after its ride step, so that what the next step reads of them (the ground built
    // ahead of the far view, the slow zones' time) is what a 1/60 s frame's would read.
    public static void FollowRideStep(float dt)
    {
        GameCamera live = Instance;
        if (live == null || !live.enabled || !live.gameObject.activeInHierarchy)
            return;
        live.FollowStep(dt);
    }

    private void FollowStep(float dt)
    {
        TakeDrawingBack();
        if (m_StepFollowFrame != Time.frameCount)
        {
            m_StepFollowFrame = Time.frameCount;
            m_StepFollowed = 0.0;
        }
        m_StepFollowed += dt;
        m_FollowingStep = true;
        FollowAndMeasure(dt);
        m_FollowingStep = false;
    }

    // Between ride steps the rider is drawn on from where its last step left it (Player.drawOffset): the
    // camera that follows it is drawn on by as much, from the frame's late update to its end, and stands
    // where its step laid it for everything else.
    private Vector3 m_DrawnShift;
    private bool m_DrawRoutineRunning;

    private void DrawWithRider()
    {
        TakeDrawingBack();
        if (!following || controller == null || target != controller.cachedTransform || !transitionBegun)
            return;
        Vector3 shift = controller.drawOffset;
        if (shift == Vector3.zero)
            return;
        shift.z = 0F;
        m_DrawnShift = shift;
        CameraTransform().position += shift;
        if (companion != null)
            companion.position += shift;
        if (!m_DrawRoutineRunning)
        {
            m_DrawRoutineRunning = true;
            StartCoroutine(TakeDrawingBackAtFrameEnd());
        }
    }

    private System.Collections.IEnumerator TakeDrawingBackAtFrameEnd()
    {
        yield return new WaitForEndOfFrame();
        m_DrawRoutineRunning = false;
        TakeDrawingBack();
    }

    private void TakeDrawingBack()
    {
        if (m_DrawnShift == Vector3.zero)
            return;
        CameraTransform().position -= m_DrawnShift;
        if (companion != null)
            companion.position -= m_DrawnShift;
        m_DrawnShift = Vector3.zero;
    }

    private void OnDisable()
    {
        m_DrawRoutineRunning = false;
        TakeDrawingBack();
    }

    private void FollowAndMeasure(float dt)
    {
        Follow(dt);
        float depth = ViewTransform().position.z;
        float fov = mainCamera != null ? mainCamera.fieldOfView : fovTarget;
        nearView = ViewBoundsAt(-depth, fov);
        nearViewTargetX = following && target != null ? target.position.x : float.NaN;
        nearViewFramesRider = following && controller != null && target == controller.cachedTransform;
        nearViewDrawnRider = nearViewFramesRider ? DrawnTargetPosition() : Vector3.zero;
        farView = ViewBoundsAt(-depth + FarDepth(), fov);
        farViewWidth = 2F * farView.extents.x;
    }

    // The right edge of the near view as this frame will draw it, seen before the view follows the target
    // this frame: the view moves along with the target, which a long frame carries far.
    public float NearViewEdgeNow()
    {
        float edge = nearView.max.x;
        if (!following || target == null || float.IsNaN(nearViewTargetX))
            return edge;
        return edge + (target.position.x - nearViewTargetX);
    }

    // Zone framing of one segment at px: 0 outside, ramps in before its start and out after its end.
    public float ZoneWeight(float start, float end, float px)
    {
        if (start + zoneEnterRange.x < px && px <= start + zoneEnterRange.y)
            return (px - (start + zoneEnterRange.x)) / (zoneEnterRange.y - zoneEnterRange.x);
        if (start + zoneEnterRange.y < px && px <= end + zoneExitRange.x)
            return 1F;
        if (end + zoneExitRange.x < px && px <= end + zoneExitRange.y)
            return 1F - (px - (end + zoneExitRange.x)) / (zoneExitRange.y - zoneExitRange.x);
        return 0F;
    }

    // A rider fallen into a pit, or an anchor below the pit's rims, would take the view down under the
    // ground, where the layers end: the view stays no lower than the ground's height there (across a
    // pit, its rims'), less the lift offset it rides with.
    private void KeepAboveGround(Transform own)
    {
        float x = following && target != null ? DrawnTargetPosition().x : own.position.x;
        Keypoint k;
        float ground = GameWorld.GetGroundHeight(x, out k);
        if (k.size.x == 0F)
            return;
        Vector3 p = own.position;
        float floor = ground - (ViewTransform().position.y - p.y) - (following ? offset.y : 0F);
        if (p.y < floor)
        {
            p.y = floor;
            own.position = p;
        }
    }

    public void Follow(float dt)
    {
        float request = 1F;
        Transform own = CameraTransform();
        GameState state = CurrentState();
        if (!following)
        {
            if (anchor != null)
            {
                cameraGoal = new Vector3(anchor.position.x, anchor.position.y, own.position.z);
                companionGoal = anchor.position;
            }
            if (state == GameState.Intro || state == GameState.Menu || state == GameState.Screen12)
                fovTarget = startFov;
        }
        else if (controller != null && target != null)
        {
            float speed01 = controller.normalizedSpeed;
            float baseFov = fovRange.Lerp(speed01);
            float lift = controller.viewLift;
            float extra = controller.extraViewLift;
            float xf = 1F;
            float yo = controller.viewLift * liftOffsetFactor;
            zoneFactor = 0F;
            KeypointTrack segments = GameWorld.track;
            if (state == GameState.Playing && segments != null && segments.keypoints != null)
            {
                float px = target.position.x;
                int last = Mathf.Min(segments.lastIndex, segments.keypoints.Length - 1);
                for (int i = 0; i <= last; i++)
                {
                    Keypoint segment = segments.keypoints[i];
                    if (!segment.secondFlag)
                        continue;
                    float end = segment.end.x;
                    float start = end - segment.size.x;
                    zoneFactor = Mathf.Max(zoneFactor, ZoneWeight(start, end, px));
                    if (segment.thirdFlag && controller.state != PlayerState.Flight && controller.state != PlayerState.Respawning &&
                        start + slowZoneRange.x < px && px <= end + slowZoneRange.y)
                        request = slowTimeRange.Lerp(segment.size.x / 35F * (speed01 + 0.5F));
                }
            }
            float fov = Mathf.Clamp(baseFov + (lift + extra) * liftFovFactor, fovRange.min, fovRange.max);
            yo = Mathf.Clamp(yo, 0F, maxLiftOffset);
            fov = Mathf.Lerp(fov, zoneFov, zoneFactor);
            xf = Mathf.Lerp(1F, zoneTargetFactor, zoneFactor);
            yo = Mathf.Lerp(yo, 0F, zoneFactor);
            fovTarget = Mathf.Lerp(fovTarget, fov, EasingCurves.EaseFactor(fovSmoothing, dt));
            float k = offset.y >= yo ? fastDropFactor : 1F;
            offset.x = Mathf.Lerp(offset.x, xf, EasingCurves.EaseFactor(offsetSmoothing.x, dt));
            offset.y = Mathf.Lerp(offset.y, yo, EasingCurves.EaseFactor(offsetSmoothing.y, k, dt));
            offset.z = Mathf.Lerp(offset.z, pullbackDistance * speed01, EasingCurves.EaseFactor(offsetSmoothing.z, dt));
            Vector3 p = Vector3.zero;
            if (measureCamera != null)
            {
                measureCamera.fieldOfView = fovTarget;
                p = MeasureOffset(new Vector3(targetViewportX, 0F, -ViewTransform().position.z));
            }
            Vector3 drawn = DrawnTargetPosition();
            cameraGoal = new Vector3(drawn.x - p.x * offset.x, drawn.y - offset.y, baseZ - offset.z);
            companionGoal = drawn;
        }
        timeScaleRequest = Mathf.Lerp(timeScaleRequest, Mathf.Clamp(request, slowTimeRange.max, slowTimeRange.min),
                                      EasingCurves.EaseFactor(timeScaleSmoothing, dt));
        Vector3 carried = following && target != null ? DrawnTargetPosition() - followStart : Vector3.zero;
        if (transitionBegun)
        {
            own.position = Vector3.Lerp(savedCameraPosition + carried, cameraGoal, transitionProgress);
            KeepAboveGround(own);
        }
        else
            own.localPosition = sceneLocalPosition;
        if (!holdFov && mainCamera != null)
            mainCamera.fieldOfView = Mathf.Lerp(savedFov, fovTarget, transitionProgress);
        if (Time.timeScale > 0F && timeSlot != null)
            timeSlot.scale = timeScaleRequest;
        if (companion != null && transitionBegun)
        {
            Vector3 c = Vector3.Lerp(savedCompanionPosition + carried, companionGoal, transitionProgress);
            c.z = companionZ;
            companion.position = c;
        }
        if (menuAmount > 0F)
        {
            GameStateController states = GameStateController.Instance;
            if (states != null && states.inGameDisplay != null)
                states.inGameDisplay.SetActive(false);
            float e = EasingCurves.EvaluateRange(menuEase, 0F, 1F, menuAmount);
            Vector3 v = useSideMenuOffset ? sideMenuOffset : menuOffset;
            own.position += v * e;
            if (companion != null)
                companion.position += v * e;
            if (mainCamera != null)
                mainCamera.fieldOfView = Mathf.Lerp(mainCamera.fieldOfView, menuFov, e);
        }
    }
}
