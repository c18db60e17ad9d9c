using System.Collections;
using System.Collections.Generic;
using VeltoEngine;

public enum UIRaycastMode
{
    PhysicsWorld3D = 0,
    WidgetsByDepth3D = 1,
    PhysicsWorld2D = 2,
    WidgetsByDepth2D = 3,
}

public enum UIInputScheme
{
    Mouse = 0,
    Touch = 1,
    Controller = 2,
}

public enum UIClickMode
{
    NoClick = 0,
    AlwaysClick = 1,
    ClickIfStill = 2,
}

// Turns mouse, touches, keys and a controller into named notifications for the object under the
// pointer or the selection. Only the first active UI camera handles input; it raycasts through all
// of them, highest camera depth first. Event state is static so receivers can read it anywhere.
public class UICamera : MonoBehaviour
{
    public delegate void ObjectHook(GameObject go);
    public delegate bool ObjectFilter(GameObject go);
    public delegate void FlagHook(GameObject go, bool state);
    public delegate void FloatHook(GameObject go, float value);
    public delegate void VectorHook(GameObject go, Vector2 delta);
    public delegate void PairHook(GameObject go, GameObject dragged);
    public delegate void KeyHook(GameObject go, KeyCode key);
    public delegate void MoveHook(Vector2 delta);
    public delegate void Notice();
    public delegate bool KeyQuery(KeyCode key);
    public delegate float AxisQuery(string name);

    // One record per mouse button, per touch and one for keys and controller.
    public class MouseOrTouch
    {
        public Camera pressedCamera;
        public GameObject previousTarget;
        public GameObject target;
        public GameObject pressedTarget;
        public GameObject dragTarget;
        public Vector2 position;
        public Vector2 previousPosition;
        public Vector2 delta;
        public Vector2 totalDelta;
        public float pressTime;
        public float lastClickTime;
        public UIClickMode clickMode = UIClickMode.AlwaysClick;
        public bool isNew = true;
        public bool pressActive;
        public bool dragActive;
        // The press went over to its target from the object the touch began on (the finger slid onto
        // it, or the screen changed under a held finger): its release is no tap of that target.
        public bool carried;
        public int pressFrame;
        // When the touch began, on the touches' clock (that of Time.unscaledTime); NaN for a press
        // without a time of its own.
        public float pressAt = float.NaN;

        public bool overUI
        {
            get { return target && target != fallbackTarget && HasRoot(target); }
        }
    }

    public struct DepthEntry
    {
        public int depth;
        public RaycastHit hit;
        public Vector3 point;
        public GameObject target;
    }

    public const float DoubleClickWindow = 0.35F;
    public const float AxisThreshold = 0.75F;
    public const float AxisRepeatDelay = 0.25F;
    public const float HoverRaycastInterval = 0.02F;
    public const int ControllerPointerId = -100;

    public UIRaycastMode raycastMode = UIRaycastMode.WidgetsByDepth3D;
    public bool colliderOwnsEvents;
    public int receiverLayers = -1;
    public bool showDebugOverlay;
    public bool mouseInput = true;
    public bool touchInput = true;
    public bool multiTouch = true;
    public bool keyboardInput = true;
    public bool controllerInput = true;
    public bool tooltipStaysWhileOver = true;
    public float tooltipWait = 1F;
    public float mouseDragDistance = 4F;
    public float mouseClickDistance = 10F;
    public float touchDragDistance = 40F;
    public float touchClickDistance = 40F;
    public float rayLength = -1F;
    public string scrollAxis = UIKitConstants.ScrollAxisName;
    public string verticalAxis = UIKitConstants.VerticalAxisName;
    public string horizontalAxis = UIKitConstants.HorizontalAxisName;
    public KeyCode confirmKey1 = KeyCode.Return;
    public KeyCode confirmKey2 = KeyCode.JoystickButton0;
    public KeyCode backKey1 = KeyCode.Escape;
    public KeyCode backKey2 = KeyCode.JoystickButton1;
    public GameObject tooltipTarget;
    public float tooltipDueTime;
    public float nextHoverRaycastTime;
    private Camera ownCameraCache;

    public static GrowList<UICamera> activeCameras = new GrowList<UICamera>();
    public static KeyQuery keyDownQuery = Input.GetKeyDown;
    public static KeyQuery keyUpQuery = Input.GetKeyUp;
    public static KeyQuery keyHeldQuery = Input.GetKey;
    public static AxisQuery axisQuery = Input.GetAxis;
    public static Notice screenChanged;
    public static Notice extraInputHook;
    public static bool tooltipsEnabled = true;
    public static Vector2 lastPointerPosition;
    public static Vector3 lastHitPoint;
    public static RaycastHit lastRaycastHit;
    public static UICamera processingCamera;
    public static Camera eventCamera;
    public static UIInputScheme inputScheme = UIInputScheme.Mouse;
    public static int pointerId = -1;
    public static KeyCode eventKey = KeyCode.None;
    public static MouseOrTouch currentPointer;
    public static bool textInputFocused;
    public static GameObject fallbackTarget;
    // While a modal is up only the objects under its roots take the pointer: a tap on one of its
    // buttons reaches that button whatever lies under it, and nothing outside the modal gets a tap.
    public static GrowList<GameObject> modalRoots = new GrowList<GameObject>();
    public static GameObject rayHitObject;
    public static GameObject pendingSelection;
    public static UIInputScheme pendingScheme = UIInputScheme.Controller;
    public static MouseOrTouch[] mouseButtons = { new MouseOrTouch(), new MouseOrTouch(), new MouseOrTouch() };
    public static MouseOrTouch controllerPointer = new MouseOrTouch();
    public static Dictionary<int, MouseOrTouch> touchPointers = new Dictionary<int, MouseOrTouch>();
    public static GameObject hoverTarget;
    public static float nextAxisRepeatTime;
    public static int lastScreenWidth;
    public static int lastScreenHeight;
    public static bool dragNotifying;
    public static GrowList<DepthEntry> hitCandidates = new GrowList<DepthEntry>();
    public static Plane planeFor2D = new Plane(new Vector3(0F, 0F, -1F), 0F);

    public static ObjectHook clickHook;
    // Whether a finished tap on an object is a click; without a filter every one is.
    public static ObjectFilter clickFilter;

    // Whether the release being delivered now is a tap on `target`: the touch began on the object it
    // presses, and the click filter takes it. A control that acts on its press's release asks this.
    public static bool ReleaseTaps(GameObject target)
    {
        if (currentPointer != null && currentPointer.carried)
            return false;
        return clickFilter == null || clickFilter(target);
    }
    public static ObjectHook doubleClickHook;
    public static FlagHook hoverHook;
    public static FlagHook pressHook;
    public static FlagHook selectHook;
    public static FloatHook scrollHook;
    public static VectorHook dragHook;
    public static ObjectHook dragStartHook;
    public static PairHook dragOverHook;
    public static PairHook dragOutHook;
    public static ObjectHook dragEndHook;
    public static PairHook dropHook;
    public static KeyHook keyHook;
    public static FlagHook tooltipHook;
    public static MoveHook pointerMoveHook;

    private static GameObject observer;
    private static GameObject selected;
    private static bool dispatching;
    // Whether an end-of-frame step still has a request to apply: a click that selects at once
    // withdraws it, so a press and release in one frame keep their selection.
    private static bool selectionStepDue;

    public static GameObject eventObserver
    {
        get { return observer; }
        set { observer = value; }
    }

    public static GameObject selection
    {
        get { return selected; }
        set { RequestSelection(value, inputScheme); }
    }

    public Camera ownCamera
    {
        get
        {
            if (!ownCameraCache)
                ownCameraCache = GetComponent<Camera>();
            return ownCameraCache;
        }
    }

    public bool isEventHandler
    {
        get { return firstActiveUICamera == this; }
    }

    public static UICamera firstActiveUICamera
    {
        get
        {
            for (int i = 0; i < activeCameras.count; i++)
            {
                UICamera cam = activeCameras[i];
                if (UIKitTools.IsLive(cam))
                    return cam;
            }
            return null;
        }
    }

    public static Camera firstEventCamera
    {
        get
        {
            UICamera cam = firstActiveUICamera;
            return cam ? cam.ownCamera : null;
        }
    }

    public static Ray pointerRay
    {
        get
        {
            if (!eventCamera || currentPointer == null)
                return new Ray();
            return eventCamera.ScreenPointToRay(currentPointer.position);
        }
    }

    public static bool pointerOverUI
    {
        get
        {
            if (currentPointer != null)
                return currentPointer.overUI;
            if (!rayHitObject || rayHitObject == fallbackTarget)
                return false;
            return HasRoot(rayHitObject);
        }
    }

    // Whether a pointer at this screen point would be over the interface, asked ahead of the cameras'
    // own handling of the frame's pointers: what the answer's raycast found is put back as it was.
    public static bool OverUIAt(Vector2 screenPoint)
    {
        GameObject hitObject = rayHitObject;
        Camera camera = eventCamera;
        Vector3 hitPoint = lastHitPoint;
        RaycastHit hit = lastRaycastHit;
        bool over = RaycastScreenPoint(new Vector3(screenPoint.x, screenPoint.y, 0F)) && rayHitObject &&
                    rayHitObject != fallbackTarget && HasRoot(rayHitObject);
        rayHitObject = hitObject;
        eventCamera = camera;
        lastHitPoint = hitPoint;
        lastRaycastHit = hit;
        return over;
    }

    public static int pressedPointerCount
    {
        get { return CountRecords(true); }
    }

    public static int draggingPointerCount
    {
        get { return CountRecords(false); }
    }

    private static int CountRecords(bool pressed)
    {
        int n = 0;
        foreach (MouseOrTouch m in touchPointers.Values)
        {
            if (pressed ? m.pressedTarget : m.dragTarget)
                n++;
        }
        for (int i = 0; i < mouseButtons.Length; i++)
        {
            if (pressed ? mouseButtons[i].pressedTarget : mouseButtons[i].dragTarget)
                n++;
        }
        if (pressed ? controllerPointer.pressedTarget : controllerPointer.dragTarget)
            n++;
        return n;
    }

    private static bool HasRoot(GameObject go)
    {
        return UIKitTools.FindComponentUpwards<UIScaleRoot>(go) != null;
    }

    public static bool IsPressedObject(GameObject go)
    {
        if (!go)
            return false;
        foreach (MouseOrTouch m in touchPointers.Values)
        {
            if (m.pressedTarget == go)
                return true;
        }
        for (int i = 0; i < mouseButtons.Length; i++)
        {
            if (mouseButtons[i].pressedTarget == go)
                return true;
        }
        return controllerPointer.pressedTarget == go;
    }

    public static bool IsHighlightedObject(GameObject go)
    {
        if (inputScheme == UIInputScheme.Mouse)
            return rayHitObject == go;
        if (inputScheme == UIInputScheme.Controller)
            return selected == go;
        return false;
    }

    // Mouse buttons answer -1..-3 and the keys and controller -100; other negative ids have no record.
    public static MouseOrTouch PointerForId(int id)
    {
        if (id == ControllerPointerId)
            return controllerPointer;
        if (id < 0)
        {
            int button = -id - 1;
            return button < mouseButtons.Length ? mouseButtons[button] : null;
        }
        MouseOrTouch record;
        if (!touchPointers.TryGetValue(id, out record))
        {
            record = new MouseOrTouch();
            record.pressTime = UIUnscaledClock.now;
            record.isNew = true;
            touchPointers.Add(id, record);
        }
        return record;
    }

    public static void ForgetPointer(int id)
    {
        touchPointers.Remove(id);
    }

    public static MouseOrTouch MouseButtonPointer(int button)
    {
        return mouseButtons[button];
    }

    public static UICamera CameraForLayer(int layer)
    {
        int bit = 1 << (layer & 31);
        for (int i = 0; i < activeCameras.count; i++)
        {
            Camera cam = activeCameras[i].ownCamera;
            if (cam && (cam.cullingMask & bit) != 0)
                return activeCameras[i];
        }
        return null;
    }

    public static int CompareByCameraDepth(UICamera a, UICamera b)
    {
        float da = a.ownCamera ? a.ownCamera.depth : 0F;
        float db = b.ownCamera ? b.ownCamera.depth : 0F;
        if (da < db)
            return 1;
        if (da > db)
            return -1;
        return 0;
    }

    public static Rigidbody RigidbodyRootOf(Transform t)
    {
        while (t)
        {
            if (t.GetComponent<UIPanel>())
                return null;
            Rigidbody body = t.GetComponent<Rigidbody>();
            if (body)
                return body;
            t = t.parent;
        }
        return null;
    }

    public static Rigidbody2D Rigidbody2DRootOf(Transform t)
    {
        while (t)
        {
            if (t.GetComponent<UIPanel>())
                return null;
            Rigidbody2D body = t.GetComponent<Rigidbody2D>();
            if (body)
                return body;
            t = t.parent;
        }
        return null;
    }

    public static int KeyDirection(KeyCode up, KeyCode down)
    {
        if (keyDownQuery(up))
            return 1;
        if (keyDownQuery(down))
            return -1;
        return 0;
    }

    public static int KeyDirection(KeyCode up1, KeyCode up2, KeyCode down1, KeyCode down2)
    {
        if (keyDownQuery(up1) || keyDownQuery(up2))
            return 1;
        if (keyDownQuery(down1) || keyDownQuery(down2))
            return -1;
        return 0;
    }

    public static int AxisDirection(string name)
    {
        float t = UIUnscaledClock.now;
        if (nextAxisRepeatTime < t && !string.IsNullOrEmpty(name))
        {
            float v = axisQuery(name);
            if (v > AxisThreshold)
            {
                nextAxisRepeatTime = t + AxisRepeatDelay;
                return 1;
            }
            if (v < -AxisThreshold)
            {
                nextAxisRepeatTime = t + AxisRepeatDelay;
                return -1;
            }
        }
        return 0;
    }

    // A notification sent while another one is being delivered is dropped.
    public static void Dispatch(GameObject go, string message, object argument)
    {
        if (dispatching)
            return;
        if (!go || !go.activeInHierarchy)
            return;
        dispatching = true;
        try
        {
            go.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
            if (observer && observer != go)
                observer.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            dispatching = false;
        }
    }

    public static void RequestSelection(GameObject go, UIInputScheme scheme)
    {
        if (pendingSelection)
        {
            pendingSelection = go;
            return;
        }
        if (go == selected)
            return;
        pendingSelection = go;
        pendingScheme = scheme;
        if (activeCameras.count == 0)
            return;
        UICamera runner = go ? CameraForLayer(go.layer) : activeCameras[0];
        if (!runner)
            runner = activeCameras[0];
        if (!runner)
            return;
        selectionStepDue = true;
        // A camera that cannot run the step now changes the selection at once rather than leave
        // the request pending for good.
        if (UIKitTools.IsLive(runner))
            runner.StartCoroutine(runner.SelectionStep());
        else
            runner.ApplyPendingSelection();
    }

    private IEnumerator SelectionStep()
    {
        yield return new WaitForEndOfFrame();
        ApplyPendingSelection();
    }

    // The end-of-frame selection change; public so a host without coroutines can finish the frame.
    public void ApplyPendingSelection()
    {
        if (!selectionStepDue)
            return;
        selectionStepDue = false;
        if (selectHook != null)
            selectHook(selected, false);
        Dispatch(selected, UIKitConstants.SelectNotification, false);
        selected = pendingSelection;
        pendingSelection = null;
        if (selected)
        {
            processingCamera = this;
            eventCamera = ownCameraCache ? ownCameraCache : ownCamera;
            inputScheme = pendingScheme;
            textInputFocused = selected.GetComponent<UITextInput>() != null;
            if (selectHook != null)
                selectHook(selected, true);
            Dispatch(selected, UIKitConstants.SelectNotification, true);
            processingCamera = null;
        }
        else
        {
            textInputFocused = false;
        }
    }

    // The platform decides which inputs exist.
    public virtual void Awake()
    {
        lastScreenWidth = Screen.width;
        lastScreenHeight = Screen.height;
        int platform = (int)Application.platform;
        if (platform == 11 || platform == 8 || platform == 21 || platform == 22)
        {
            touchInput = true;
            if (platform == 8)
            {
                mouseInput = false;
                keyboardInput = false;
                controllerInput = false;
            }
        }
        else if (platform == 9 || platform == 10)
        {
            mouseInput = false;
            touchInput = false;
            keyboardInput = false;
            controllerInput = true;
        }
        Vector3 mouse = Input.mousePosition;
        mouseButtons[0].position = mouse;
        mouseButtons[1].position = mouseButtons[0].position;
        mouseButtons[1].previousPosition = mouseButtons[0].position;
        mouseButtons[2].position = mouseButtons[0].position;
        mouseButtons[2].previousPosition = mouseButtons[0].position;
        lastPointerPosition = mouseButtons[0].position;
    }

    public virtual void OnEnable()
    {
        if (!activeCameras.Includes(this))
            activeCameras.Add(this);
        activeCameras.SortBy(CompareByCameraDepth);
    }

    public virtual void OnDisable()
    {
        activeCameras.RemoveFirst(this);
    }

    public virtual void Start()
    {
        Camera cam = ownCamera;
        if (cam && raycastMode != UIRaycastMode.PhysicsWorld3D &&
            cam.transparencySortMode != TransparencySortMode.Orthographic)
            cam.transparencySortMode = TransparencySortMode.Orthographic;
        if (Application.isPlaying)
        {
            if (!fallbackTarget)
            {
                UIScaleRoot root = UIKitTools.FindComponentUpwards<UIScaleRoot>(gameObject);
                if (root)
                    fallbackTarget = root.gameObject;
                else
                    fallbackTarget = transform.parent ? transform.parent.gameObject : gameObject;
            }
            if (cam)
                cam.eventMask = 0;
        }
        if (isEventHandler)
            UIDebugOverlay.showHoverPath = showDebugOverlay;
    }

    public virtual void Update()
    {
        if (!isEventHandler)
            return;
        processingCamera = this;
        try
        {
            if (touchInput)
                HandleTouches();
            else if (mouseInput)
                HandleMouse();
            if (extraInputHook != null)
                extraInputHook();
            if (mouseInput && selected)
            {
                if (backKey1 != KeyCode.None && keyDownQuery(backKey1))
                {
                    inputScheme = UIInputScheme.Controller;
                    eventKey = backKey1;
                    selection = null;
                }
                else if (backKey2 != KeyCode.None && keyDownQuery(backKey2))
                {
                    inputScheme = UIInputScheme.Controller;
                    eventKey = backKey2;
                    selection = null;
                }
            }
            if (!selected)
                textInputFocused = false;
            else
                HandleKeysAndController();
            if (mouseInput && hoverTarget)
            {
                float scroll = string.IsNullOrEmpty(scrollAxis) ? 0F : axisQuery(scrollAxis);
                if (scroll != 0F)
                {
                    if (scrollHook != null)
                        scrollHook(hoverTarget, scroll);
                    Dispatch(hoverTarget, UIKitConstants.ScrollNotification, scroll);
                }
                if (tooltipsEnabled && tooltipDueTime != 0F &&
                    (tooltipDueTime < UIUnscaledClock.now || keyHeldQuery(KeyCode.LeftShift) ||
                     keyHeldQuery(KeyCode.RightShift)))
                {
                    tooltipTarget = hoverTarget;
                    SetTooltipVisible(true);
                }
            }
        }
        finally
        {
            processingCamera = null;
        }
    }

    public virtual void LateUpdate()
    {
        if (!isEventHandler)
            return;
        int w = Screen.width;
        int h = Screen.height;
        if (w == lastScreenWidth && h == lastScreenHeight)
            return;
        lastScreenWidth = w;
        lastScreenHeight = h;
        UIScaleRoot.Broadcast(UIKitConstants.ScreenChangedBroadcast);
        if (screenChanged != null)
            screenChanged();
    }

    // Going into the background lets go of every held pointer; coming back finds none held. A touch
    // still down then is cancelled, as a phone's system cancels the touches at a resign: it presses
    // nothing until it ends, and its release taps nothing.
    public virtual void OnApplicationPause(bool paused)
    {
        if (!paused)
            return;
        for (int i = 0; i < Input.touchCount; i++)
        {
            int id = Input.GetTouch(i).touchId;
            if (!s_CancelledTouches.Contains(id))
                s_CancelledTouches.Add(id);
        }
        ReleaseAll();
    }

    // The engine's ids of the touches held at the last resign that have not ended since.
    private static readonly List<int> s_CancelledTouches = new List<int>();

    // Whether the touch is one held through a resign: true until its end, which is its last frame. A
    // touch that begins is a new one (its id taken again after the held one ended unseen, while away),
    // and so is any after a frame that had the cancelled touch no more.
    private static bool Cancelled(Touch touch)
    {
        if (!s_CancelledTouches.Contains(touch.touchId))
            return false;
        if (touch.phase == TouchPhase.Began)
        {
            s_CancelledTouches.Remove(touch.touchId);
            return false;
        }
        if (touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled)
            s_CancelledTouches.Remove(touch.touchId);
        return true;
    }

    private static void ForgetCancelledTouchesGone()
    {
        for (int k = s_CancelledTouches.Count - 1; k >= 0; k--)
        {
            bool present = false;
            for (int i = 0; i < Input.touchCount && !present; i++)
                present = Input.GetTouch(i).touchId == s_CancelledTouches[k];
            if (!present)
                s_CancelledTouches.RemoveAt(k);
        }
    }

    private bool tooltipShown
    {
        get { return tooltipTarget != null; }
    }

    private void HideShownTooltip()
    {
        if (tooltipTarget)
            SetTooltipVisible(false);
    }

    public void SetTooltipVisible(bool show)
    {
        tooltipDueTime = 0F;
        if (tooltipHook != null)
            tooltipHook(tooltipTarget, show);
        Dispatch(tooltipTarget, UIKitConstants.TooltipNotification, show);
        if (!show)
            tooltipTarget = null;
    }

    private void FindTarget(Vector2 position)
    {
        if (!RaycastScreenPoint(new Vector3(position.x, position.y, 0F)))
        {
            rayHitObject = fallbackTarget;
            if (!rayHitObject)
                rayHitObject = observer;
        }
    }

    public void HandleMouse()
    {
        MouseOrTouch first = mouseButtons[0];
        Vector3 mouse = Input.mousePosition;
        Vector2 now = new Vector2(mouse.x, mouse.y);
        lastPointerPosition = now;
        first.delta = now - first.position;
        first.position = now;
        bool moved = first.delta.lengthSquared > 0.001F;
        for (int i = 1; i < 3; i++)
        {
            mouseButtons[i].position = first.position;
            mouseButtons[i].delta = first.delta;
        }
        bool justPressed = false;
        bool pressed = false;
        for (int i = 0; i < 3; i++)
        {
            if (Input.GetMouseButtonDown(i))
            {
                inputScheme = UIInputScheme.Mouse;
                justPressed = true;
                pressed = true;
            }
            else if (Input.GetMouseButton(i))
            {
                inputScheme = UIInputScheme.Mouse;
                pressed = true;
            }
        }
        if (pressed || moved || nextHoverRaycastTime < UIUnscaledClock.now)
        {
            nextHoverRaycastTime = UIUnscaledClock.now + HoverRaycastInterval;
            FindTarget(now);
            for (int i = 0; i < 3; i++)
                mouseButtons[i].target = rayHitObject;
        }
        bool highlightChanged = first.previousTarget != first.target;
        if (highlightChanged)
            inputScheme = UIInputScheme.Mouse;
        if (pressed)
        {
            tooltipDueTime = 0F;
        }
        else if (moved && (!tooltipStaysWhileOver || highlightChanged))
        {
            if (tooltipDueTime != 0F)
                tooltipDueTime = UIUnscaledClock.now + tooltipWait;
            else if (tooltipShown)
                SetTooltipVisible(false);
        }
        if (moved && pointerMoveHook != null)
        {
            currentPointer = first;
            pointerMoveHook(first.delta);
            currentPointer = null;
        }
        if ((justPressed || !pressed) && hoverTarget && highlightChanged)
        {
            inputScheme = UIInputScheme.Mouse;
            currentPointer = first;
            HideShownTooltip();
            if (hoverHook != null)
                hoverHook(hoverTarget, false);
            Dispatch(hoverTarget, UIKitConstants.HoverNotification, false);
            hoverTarget = null;
        }
        for (int i = 0; i < 3; i++)
        {
            bool down = Input.GetMouseButtonDown(i);
            bool up = Input.GetMouseButtonUp(i);
            HandleMouseButton(i, down, up);
        }
        if (!pressed && highlightChanged)
        {
            inputScheme = UIInputScheme.Mouse;
            tooltipDueTime = UIUnscaledClock.now + tooltipWait;
            hoverTarget = first.target;
            currentPointer = first;
            if (hoverHook != null)
                hoverHook(hoverTarget, true);
            Dispatch(hoverTarget, UIKitConstants.HoverNotification, true);
        }
        currentPointer = null;
        first.previousTarget = first.target;
        mouseButtons[1].previousTarget = first.target;
        mouseButtons[2].previousTarget = first.target;
    }

    // One mouse button's step of the mouse pass: its press, movement and release.
    public void HandleMouseButton(int button, bool down, bool up)
    {
        MouseOrTouch record = mouseButtons[button];
        if (down || up)
            inputScheme = UIInputScheme.Mouse;
        currentPointer = record;
        pointerId = -1 - button;
        eventKey = KeyCode.Mouse0 + button;
        if (down)
            record.pressedCamera = eventCamera;
        else if (record.pressedTarget)
            eventCamera = record.pressedCamera;
        HandlePointer(down, up);
        eventKey = KeyCode.None;
    }

    // When the screen last changed under the touches, on their clock: a screen changed by a step of a
    // long frame later than a press in it, where the frame saw the press first.
    private static float s_ScreenChangedAt = float.NegativeInfinity;

    // How much later than a press a screen that came by the next frame may have changed and still be
    // the one the press began on: two 1/60 s frames, with a margin for the clock's rounding.
    private const float MaxLaidOutLag = 2.5F / 60F;

    // Tells the camera the screen changed at `at`, on the touches' clock.
    public static void NoteScreenChange(float at)
    {
        s_ScreenChangedAt = at;
    }

    public void HandleTouches()
    {
        int count = Input.touchCount;
        inputScheme = UIInputScheme.Touch;
        if (s_CancelledTouches.Count > 0)
            ForgetCancelledTouchesGone();
        for (int i = 0; i < count; i++)
        {
            Touch touch = Input.GetTouch(i);
            if (Cancelled(touch))
                continue;
            if (touch.phase == TouchPhase.Began)
                PointerForId(multiTouch ? touch.touchId : 1).pressAt = Input.GetTouchTime(i);
            HandleTouch(multiTouch ? touch.touchId : 1, (int)touch.phase, touch.position, touch.tapCount);
            if (!multiTouch)
                break;
        }
        if (count == 0 && mouseInput)
            HandleMouse();
    }

    // One engine touch: phase as the engine numbers it (0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled).
    public void HandleTouch(int id, int phase, Vector2 position, int tapCount)
    {
        inputScheme = UIInputScheme.Touch;
        pointerId = id;
        MouseOrTouch record = PointerForId(id);
        currentPointer = record;
        bool pressed = phase == 0 || record.isNew;
        bool released = phase == 3 || phase == 4;
        record.isNew = false;
        record.delta = pressed ? Vector2.zero : position - record.position;
        record.position = position;
        FindTarget(position);
        record.previousTarget = record.target;
        record.target = rayHitObject;
        lastPointerPosition = position;
        if (pressed)
            record.pressedCamera = eventCamera;
        else if (record.pressedTarget)
            eventCamera = record.pressedCamera;
        if (tapCount > 1)
            record.lastClickTime = UIUnscaledClock.now;
        HandlePointer(pressed, released);
        if (released)
            ForgetPointer(id);
        record.previousTarget = null;
        currentPointer = null;
    }

    // Mouse button 0 processed as touch 1, without a touch record.
    public void HandleMouseAsTouch()
    {
        MouseOrTouch record = mouseButtons[0];
        currentPointer = record;
        pointerId = 1;
        inputScheme = UIInputScheme.Touch;
        bool pressed = Input.GetMouseButtonDown(0);
        bool released = Input.GetMouseButtonUp(0);
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        if (pressed)
            record.pressTime = UIUnscaledClock.now;
        record.delta = pressed ? Vector2.zero : position - record.position;
        record.position = position;
        FindTarget(position);
        record.previousTarget = record.target;
        record.target = rayHitObject;
        lastPointerPosition = position;
        if (pressed)
            record.pressedCamera = eventCamera;
        else if (record.pressedTarget)
            eventCamera = record.pressedCamera;
        HandlePointer(pressed, released);
        record.previousTarget = null;
        currentPointer = null;
    }

    public void HandlePointer(bool pressed, bool released)
    {
        MouseOrTouch p = currentPointer;
        if (p == null)
            return;
        float drag, click;
        if (inputScheme == UIInputScheme.Mouse)
        {
            drag = mouseDragDistance;
            click = mouseClickDistance;
        }
        else
        {
            drag = touchDragDistance;
            click = touchClickDistance;
        }
        drag *= drag;
        click *= click;

        if (pressed)
        {
            HideShownTooltip();
            p.pressActive = true;
            if (pressHook != null)
                pressHook(p.pressedTarget, false);
            Dispatch(p.pressedTarget, UIKitConstants.PressNotification, false);
            p.pressedTarget = p.target;
            p.dragTarget = p.target;
            p.clickMode = UIClickMode.ClickIfStill;
            p.totalDelta = Vector2.zero;
            p.dragActive = false;
            // A screen that a step of the touch's frame changed later than the touch is not the one it
            // began on.
            p.carried = s_ScreenChangedAt - p.pressAt > MaxLaidOutLag;
            p.pressFrame = Time.frameCount;
            if (pressHook != null)
                pressHook(p.pressedTarget, true);
            Dispatch(p.pressedTarget, UIKitConstants.PressNotification, true);
            if (p.pressedTarget != selected)
            {
                HideShownTooltip();
                inputScheme = UIInputScheme.Touch;
                RequestSelection(p.pressedTarget, UIInputScheme.Touch);
            }
        }
        else if (p.pressedTarget && (p.delta != Vector2.zero || p.target != p.previousTarget))
        {
            p.totalDelta += p.delta;
            float m = p.totalDelta.lengthSquared;
            bool newlyStarted = false;
            if (!p.dragActive && p.target != p.previousTarget)
            {
                if (p.pressedTarget != rayHitObject)
                {
                    p.totalDelta = Vector2.zero;
                    p.delta = Vector2.zero;
                    if (pressHook != null)
                        pressHook(p.pressedTarget, false);
                    Dispatch(p.pressedTarget, UIKitConstants.PressNotification, false);
                    p.previousTarget = p.pressedTarget;
                    p.pressedTarget = rayHitObject;
                    p.dragTarget = rayHitObject;
                    // The touch began on the screen its frame laid out: a target that changed under the
                    // unmoved finger by the next frame is the one it began on, unless the screen changed
                    // later than that frame would have laid it out after the touch.
                    p.carried = p.carried || m > 0F || Time.frameCount > p.pressFrame + 1 ||
                                s_ScreenChangedAt - p.pressAt > MaxLaidOutLag;
                    if (pressHook != null)
                        pressHook(p.pressedTarget, true);
                    Dispatch(p.pressedTarget, UIKitConstants.PressNotification, true);
                }
                p.dragActive = true;
                p.delta = p.totalDelta;
                dragNotifying = true;
                if (dragStartHook != null)
                    dragStartHook(p.dragTarget);
                Dispatch(p.dragTarget, UIKitConstants.DragStartNotification, null);
                if (dragOverHook != null)
                    dragOverHook(p.previousTarget, p.dragTarget);
                Dispatch(p.previousTarget, UIKitConstants.DragOverNotification, p.dragTarget);
                dragNotifying = false;
            }
            else if (!p.dragActive && m > drag)
            {
                newlyStarted = true;
                p.dragActive = true;
                p.delta = p.totalDelta;
            }
            if (p.dragActive)
            {
                HideShownTooltip();
                dragNotifying = true;
                bool wasNoClick = p.clickMode == UIClickMode.NoClick;
                if (newlyStarted)
                {
                    if (dragStartHook != null)
                        dragStartHook(p.dragTarget);
                    Dispatch(p.dragTarget, UIKitConstants.DragStartNotification, null);
                    if (dragOverHook != null)
                        dragOverHook(p.previousTarget, p.dragTarget);
                    Dispatch(p.target, UIKitConstants.DragOverNotification, p.dragTarget);
                }
                else if (p.target != p.previousTarget)
                {
                    if (dragOutHook != null)
                        dragOutHook(p.previousTarget, p.dragTarget);
                    Dispatch(p.previousTarget, UIKitConstants.DragOutNotification, p.dragTarget);
                    if (dragOverHook != null)
                        dragOverHook(p.previousTarget, p.dragTarget);
                    Dispatch(p.target, UIKitConstants.DragOverNotification, p.dragTarget);
                }
                if (dragHook != null)
                    dragHook(p.dragTarget, p.delta);
                Dispatch(p.dragTarget, UIKitConstants.DragNotification, p.delta);
                p.previousTarget = p.target;
                dragNotifying = false;
                if (wasNoClick)
                    p.clickMode = UIClickMode.NoClick;
                else if (p.clickMode == UIClickMode.ClickIfStill && m > click)
                    p.clickMode = UIClickMode.NoClick;
            }
        }

        if (released)
        {
            p.pressActive = false;
            HideShownTooltip();
            if (p.pressedTarget)
            {
                if (p.dragActive)
                {
                    if (dragOutHook != null)
                        dragOutHook(p.previousTarget, p.dragTarget);
                    Dispatch(p.previousTarget, UIKitConstants.DragOutNotification, p.dragTarget);
                    if (dragEndHook != null)
                        dragEndHook(p.dragTarget);
                    Dispatch(p.dragTarget, UIKitConstants.DragEndNotification, null);
                }
                if (pressHook != null)
                    pressHook(p.pressedTarget, false);
                Dispatch(p.pressedTarget, UIKitConstants.PressNotification, false);
                if (inputScheme == UIInputScheme.Mouse)
                {
                    if (hoverHook != null)
                        hoverHook(p.target, true);
                    Dispatch(p.target, UIKitConstants.HoverNotification, true);
                }
                hoverTarget = p.target;
                bool candidate = p.dragTarget == p.target ||
                                 (inputScheme != UIInputScheme.Controller && p.clickMode != UIClickMode.NoClick &&
                                  p.totalDelta.lengthSquared < drag);
                if (candidate)
                {
                    selectionStepDue = false;
                    if (p.pressedTarget != selected)
                    {
                        pendingSelection = null;
                        selected = p.pressedTarget;
                        if (selectHook != null)
                            selectHook(selected, true);
                        Dispatch(selected, UIKitConstants.SelectNotification, true);
                    }
                    else
                    {
                        pendingSelection = null;
                    }
                    if (p.clickMode != UIClickMode.NoClick && p.pressedTarget == p.target &&
                        ReleaseTaps(p.pressedTarget))
                    {
                        float t = UIUnscaledClock.now;
                        if (clickHook != null)
                            clickHook(p.pressedTarget);
                        Dispatch(p.pressedTarget, UIKitConstants.ClickNotification, null);
                        if (t < p.lastClickTime + DoubleClickWindow)
                        {
                            if (doubleClickHook != null)
                                doubleClickHook(p.pressedTarget);
                            Dispatch(p.pressedTarget, UIKitConstants.DoubleClickNotification, null);
                        }
                        p.lastClickTime = t;
                    }
                }
                else if (p.dragActive)
                {
                    if (dropHook != null)
                        dropHook(p.target, p.dragTarget);
                    Dispatch(p.target, UIKitConstants.DropNotification, p.dragTarget);
                }
            }
            p.dragActive = false;
            p.carried = false;
            p.pressedTarget = null;
            p.dragTarget = null;
        }
    }

    public void HandleKeysAndController()
    {
        pointerId = ControllerPointerId;
        currentPointer = controllerPointer;
        bool down = false;
        bool up = false;
        if (confirmKey1 != KeyCode.None && keyDownQuery(confirmKey1))
        {
            eventKey = confirmKey1;
            down = true;
        }
        if (confirmKey2 != KeyCode.None && keyDownQuery(confirmKey2))
        {
            eventKey = confirmKey2;
            down = true;
        }
        if (confirmKey1 != KeyCode.None && keyUpQuery(confirmKey1))
        {
            eventKey = confirmKey1;
            up = true;
        }
        if (confirmKey2 != KeyCode.None && keyUpQuery(confirmKey2))
        {
            eventKey = confirmKey2;
            up = true;
        }
        if (down || up)
        {
            inputScheme = UIInputScheme.Controller;
            controllerPointer.previousTarget = controllerPointer.target;
            controllerPointer.target = selected;
            HandlePointer(down, up);
            controllerPointer.previousTarget = null;
        }
        int vertical = 0;
        int horizontal = 0;
        if (keyboardInput)
        {
            if (textInputFocused)
            {
                vertical += KeyDirection(KeyCode.UpArrow, KeyCode.DownArrow);
                horizontal += KeyDirection(KeyCode.RightArrow, KeyCode.LeftArrow);
            }
            else
            {
                vertical += KeyDirection(KeyCode.W, KeyCode.UpArrow, KeyCode.S, KeyCode.DownArrow);
                horizontal += KeyDirection(KeyCode.D, KeyCode.RightArrow, KeyCode.A, KeyCode.LeftArrow);
            }
        }
        if (controllerInput)
        {
            if (!string.IsNullOrEmpty(verticalAxis))
                vertical += AxisDirection(verticalAxis);
            if (!string.IsNullOrEmpty(horizontalAxis))
                horizontal += AxisDirection(horizontalAxis);
        }
        if (vertical != 0)
        {
            inputScheme = UIInputScheme.Controller;
            SendKey(vertical > 0 ? KeyCode.UpArrow : KeyCode.DownArrow);
        }
        if (horizontal != 0)
        {
            inputScheme = UIInputScheme.Controller;
            SendKey(horizontal > 0 ? KeyCode.RightArrow : KeyCode.LeftArrow);
        }
        if (keyboardInput && keyDownQuery(KeyCode.Tab))
        {
            eventKey = KeyCode.Tab;
            inputScheme = UIInputScheme.Controller;
            SendKey(KeyCode.Tab);
        }
        if (backKey1 != KeyCode.None && keyDownQuery(backKey1))
        {
            eventKey = backKey1;
            inputScheme = UIInputScheme.Controller;
            SendKey(KeyCode.Escape);
        }
        if (backKey2 != KeyCode.None && keyDownQuery(backKey2))
        {
            eventKey = backKey2;
            inputScheme = UIInputScheme.Controller;
            SendKey(KeyCode.Escape);
        }
        currentPointer = null;
        eventKey = KeyCode.None;
    }

    private static void SendKey(KeyCode key)
    {
        if (keyHook != null)
            keyHook(selected, key);
        Dispatch(selected, UIKitConstants.KeyNotification, key);
    }

    // A pause releases every held pointer without a click.
    public void ReleaseAll()
    {
        MouseOrTouch saved = currentPointer;
        if (touchInput)
        {
            List<int> released = new List<int>();
            foreach (KeyValuePair<int, MouseOrTouch> pair in touchPointers)
            {
                if (!pair.Value.pressedTarget)
                    continue;
                inputScheme = UIInputScheme.Touch;
                pointerId = pair.Key;
                currentPointer = pair.Value;
                currentPointer.clickMode = UIClickMode.NoClick;
                HoldStill(currentPointer);
                HandlePointer(false, true);
                released.Add(pair.Key);
            }
            for (int i = 0; i < released.Count; i++)
                ForgetPointer(released[i]);
        }
        if (mouseInput)
        {
            for (int i = 0; i < 3; i++)
            {
                if (!mouseButtons[i].pressedTarget)
                    continue;
                inputScheme = UIInputScheme.Mouse;
                pointerId = -1 - i;
                eventKey = KeyCode.Mouse0 + i;
                currentPointer = mouseButtons[i];
                currentPointer.clickMode = UIClickMode.NoClick;
                HoldStill(currentPointer);
                HandlePointer(false, true);
            }
            eventKey = KeyCode.None;
        }
        if (controllerInput && controllerPointer.pressedTarget)
        {
            inputScheme = UIInputScheme.Controller;
            pointerId = ControllerPointerId;
            currentPointer = controllerPointer;
            controllerPointer.target = selected;
            controllerPointer.clickMode = UIClickMode.NoClick;
            HoldStill(controllerPointer);
            HandlePointer(false, true);
        }
        currentPointer = saved;
    }

    // A pause is no movement: without this the release would first take the record's last delta,
    // or a touch's cleared previous target, for a step and start a drag. The object under the
    // pointer is the one a drag was last over.
    private static void HoldStill(MouseOrTouch record)
    {
        record.delta = Vector2.zero;
        record.previousTarget = record.target;
    }

    public static bool IsInsideClipping(Vector3 worldPoint, GameObject go)
    {
        UIPanel panel = UIKitTools.FindComponentUpwards<UIPanel>(go);
        while (panel)
        {
            if (!panel.IsPointVisible(worldPoint))
                return false;
            Transform above = panel.transform.parent;
            panel = above ? UIKitTools.FindComponentUpwards<UIPanel>(above.gameObject) : null;
        }
        return true;
    }

    public static bool IsInsideClipping(DepthEntry entry)
    {
        return IsInsideClipping(entry.point, entry.target);
    }

    // A modal's roots take the pointer from everything else until it ends, while one of them is active:
    // a modal whose roots were all hidden without ending it holds no tap back.
    public static void BeginModal(GameObject root)
    {
        if (root && !modalRoots.Includes(root))
            modalRoots.Add(root);
    }

    public static void EndModal(GameObject root)
    {
        modalRoots.RemoveFirst(root);
    }

    // Whether `go` may take the pointer with the modals up now: with none, anything (null included);
    // else only what lies under one of their active roots. A root destroyed with its scene ends its modal.
    public static bool UnderModal(GameObject go)
    {
        bool up = false;
        for (int i = modalRoots.count - 1; i >= 0; i--)
        {
            if (!modalRoots[i])
                modalRoots.EraseAt(i);
            else if (modalRoots[i].activeInHierarchy)
                up = true;
        }
        if (!up)
            return true;
        if (!go)
            return false;
        for (int i = 0; i < modalRoots.count; i++)
            if (modalRoots[i].activeInHierarchy && go.transform.IsChildOf(modalRoots[i].transform))
                return true;
        return false;
    }

    // False for objects the pointer must pass through: a hidden widget, a rejecting hit test, an
    // element faded out, or anything outside the modal up now.
    private static bool Accepts(GameObject go, Vector3 point)
    {
        if (!UnderModal(go))
            return false;
        UIWidget w = go.GetComponent<UIWidget>();
        if (w)
        {
            if (!w.isVisible)
                return false;
            if (w.hitTestCallback != null && !w.hitTestCallback(point))
                return false;
            return true;
        }
        UIElementBase element = UIKitTools.FindComponentUpwards<UIElementBase>(go);
        return !(element && element.cumulativeAlpha < 0.001F);
    }

    private static int CompareCandidates(DepthEntry a, DepthEntry b)
    {
        return b.depth.CompareTo(a.depth);
    }

    public static bool RaycastScreenPoint(Vector3 screenPoint)
    {
        for (int c = 0; c < activeCameras.count; c++)
        {
            UICamera uiCam = activeCameras[c];
            if (!UIKitTools.IsLive(uiCam))
                continue;
            Camera cam = uiCam.ownCamera;
            if (!cam)
                continue;
            eventCamera = cam;
            Vector3 v = cam.ScreenToViewportPoint(screenPoint);
            if (float.IsNaN(v.x) || float.IsNaN(v.y) || v.x < 0F || v.x > 1F || v.y < 0F || v.y > 1F)
                continue;
            Ray ray = cam.ScreenPointToRay(screenPoint);
            int mask = cam.cullingMask & uiCam.receiverLayers;
            float length = uiCam.rayLength > 0F ? uiCam.rayLength : cam.farClipPlane - cam.nearClipPlane;
            switch (uiCam.raycastMode)
            {
                case UIRaycastMode.PhysicsWorld3D:
                    if (RaycastNearest(ray, length, mask))
                    {
                        lastHitPoint = lastRaycastHit.point;
                        rayHitObject = lastRaycastHit.collider.gameObject;
                        if (!uiCam.colliderOwnsEvents)
                        {
                            Rigidbody body = RigidbodyRootOf(rayHitObject.transform);
                            if (body)
                                rayHitObject = body.gameObject;
                        }
                        return true;
                    }
                    break;
                case UIRaycastMode.WidgetsByDepth3D:
                    if (RaycastWidgets3D(ray, length, mask))
                        return true;
                    break;
                case UIRaycastMode.PhysicsWorld2D:
                {
                    float enter;
                    if (planeFor2D.IntersectRay(ray, out enter))
                    {
                        Vector3 p = ray.PointAt(enter);
                        Collider2D hit = Physics2D.OverlapPoint(new Vector2(p.x, p.y), mask);
                        if (hit && UnderModal(hit.gameObject))
                        {
                            lastHitPoint = p;
                            rayHitObject = hit.gameObject;
                            if (!uiCam.colliderOwnsEvents)
                            {
                                Rigidbody2D body = Rigidbody2DRootOf(rayHitObject.transform);
                                if (body)
                                    rayHitObject = body.gameObject;
                            }
                            return true;
                        }
                    }
                    break;
                }
                case UIRaycastMode.WidgetsByDepth2D:
                    if (RaycastWidgets2D(ray, mask))
                        return true;
                    break;
            }
        }
        return false;
    }

    // The nearest collider on the ray, or with a modal up the nearest of the modal's: a modal's button
    // drawn over a nearer row still takes the tap.
    private static bool RaycastNearest(Ray ray, float length, int mask)
    {
        if (UnderModal(null))
            return Physics.Raycast(ray, out lastRaycastHit, length, mask);
        RaycastHit[] hits = Physics.RaycastAll(ray, length, mask);
        int nearest = -1;
        for (int i = 0; i < hits.Length; i++)
            if (UnderModal(hits[i].collider.gameObject) && (nearest < 0 || hits[i].distance < hits[nearest].distance))
                nearest = i;
        if (nearest < 0)
            return false;
        lastRaycastHit = hits[nearest];
        return true;
    }

    private static bool RaycastWidgets3D(Ray ray, float length, int mask)
    {
        RaycastHit[] hits = Physics.RaycastAll(ray, length, mask);
        if (hits.Length > 1)
        {
            for (int i = 0; i < hits.Length; i++)
            {
                GameObject go = hits[i].collider.gameObject;
                if (!Accepts(go, hits[i].point))
                    continue;
                int depth = UIKitTools.HitTestDepth(go);
                if (depth == int.MaxValue)
                    continue;
                DepthEntry entry = new DepthEntry();
                entry.depth = depth;
                entry.hit = hits[i];
                entry.point = hits[i].point;
                entry.target = go;
                hitCandidates.Add(entry);
            }
            return PickCandidate(true);
        }
        if (hits.Length == 1)
        {
            GameObject go = hits[0].collider.gameObject;
            if (Accepts(go, hits[0].point) && IsInsideClipping(hits[0].point, go))
            {
                lastRaycastHit = hits[0];
                lastHitPoint = hits[0].point;
                rayHitObject = go;
                return true;
            }
        }
        return false;
    }

    private static bool RaycastWidgets2D(Ray ray, int mask)
    {
        float enter;
        if (!planeFor2D.IntersectRay(ray, out enter))
            return false;
        lastHitPoint = ray.PointAt(enter);
        Collider2D[] hits = Physics2D.OverlapPointAll(new Vector2(lastHitPoint.x, lastHitPoint.y), mask);
        if (hits.Length > 1)
        {
            for (int i = 0; i < hits.Length; i++)
            {
                GameObject go = hits[i].gameObject;
                if (!Accepts(go, lastHitPoint))
                    continue;
                int depth = UIKitTools.HitTestDepth(go);
                if (depth == int.MaxValue)
                    continue;
                DepthEntry entry = new DepthEntry();
                entry.depth = depth;
                entry.point = lastHitPoint;
                entry.target = go;
                hitCandidates.Add(entry);
            }
            return PickCandidate(false);
        }
        if (hits.Length == 1)
        {
            GameObject go = hits[0].gameObject;
            if (Accepts(go, lastHitPoint) && IsInsideClipping(lastHitPoint, go))
            {
                rayHitObject = go;
                return true;
            }
        }
        return false;
    }

    private static bool PickCandidate(bool withHit)
    {
        hitCandidates.SortBy(CompareCandidates);
        for (int i = 0; i < hitCandidates.count; i++)
        {
            DepthEntry entry = hitCandidates[i];
            if (!IsInsideClipping(entry))
                continue;
            if (withHit)
                lastRaycastHit = entry.hit;
            rayHitObject = entry.target;
            lastHitPoint = entry.point;
            hitCandidates.ResetCount();
            return true;
        }
        hitCandidates.ResetCount();
        return false;
    }
}
