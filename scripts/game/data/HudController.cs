using System.Collections;
using System.Collections.Generic;
using VeltoEngine;
using PlayerState = Player.PlayerState;

// The root of the in-game interface: keeps it scaled to the screen, turns touches into the player's
// press, release and hold during a run, shows the busy screen while the profile store syncs, and
// recolours two widget groups when the screen fader switches its background.
public class HudController : SceneSingleton<HudController>
{
    internal const string PaletteStep = "SetPalette";

    public UIScaleRoot uiRoot;
    public Behaviour touchBlocker;
    public PageHolder overlay;
    public PageHolder busyScreen;
    public UITextLabel runLabel;
    public List<GameObject> blockers = new List<GameObject>();
    public SkyCycle screenFader;
    public List<UIWidget> widgetsA = new List<UIWidget>();
    public List<UIWidget> widgetsB = new List<UIWidget>();
    public bool busyShown;
    public bool touchHeld;
    // Where the touch in progress began, once its start was seen.
    private bool touchTracked;
    private bool touchBeganOnWidget;
    public float defaultFadeTime = 0.5F;
    public Vector2 screenSize;
    public Vector2 scaledSize;
    public float uiScale = 1F;
    public float aspect;
    public float paletteFadeTime = 1.0F;
    public bool lightPalette;
    public Color darkColourA = new Color(0F, 0F, 0F, 0.8F);
    public Color lightColourA = new Color(1F, 1F, 1F, 0.6F);
    public Color darkColourB = new Color(0F, 0F, 0F, 0.6F);
    public Color lightColourB = new Color(1F, 1F, 1F, 0.4F);

    // Every show or hide request in order, "holder show duration delay" (read by the checks).
    public List<string> fadeRequests = new List<string>();

    private void Awake()
    {
        Instance = this;
        MenuCarousel menu = MenuCarousel.Instance;
        if (menu != null)
        {
            menu.jumpedForState6 = false;
            menu.jumpedForState12 = false;
        }
        screenFader = SkyCycle.Instance;
    }

    private void Start()
    {
        Relayout();
        screenFader = SkyCycle.Instance;
        SetGroupColour(widgetsA, darkColourA);
        SetGroupColour(widgetsB, darkColourB);
    }

    private static void SetGroupColour(List<UIWidget> widgets, Color colour)
    {
        if (widgets == null)
            return;
        foreach (UIWidget widget in widgets)
        {
            if (widget != null)
                widget.color = colour;
        }
    }

    public void FadeScreen(PageHolder target, bool show, float duration, float delay)
    {
        fadeRequests.Add((target != null ? target.name : "none") + " " + show + " " + duration + " " + delay);
        if (target == null)
            return;
        // No delay means no wait at all, not even a frame.
        if (delay > 0F)
            StartCoroutine(ShowOrHideAfterDelay(target, show, duration, delay));
        else
            ShowOrHide(target, show, duration);
    }

    private static void ShowOrHide(PageHolder target, bool show, float duration)
    {
        if (target == null || target.page == null)
            return;
        if (show)
            target.page.Show(duration);
        else
            target.page.Hide(duration);
    }

    public void FadeOverlay(bool show, float duration, float delay)
    {
        FadeScreen(overlay, show, duration, delay);
    }

    public void SetRunLabel(string text)
    {
        GameStateController states = GameStateController.Instance;
        if (runLabel != null && states != null && states.state == GameState.Playing)
            runLabel.text = text;
    }

    // Shows or hides the holder's page after `delay` seconds of game time; no delay, no wait.
    public IEnumerator ShowOrHideAfterDelay(PageHolder target, bool show, float duration, float delay)
    {
        if (delay > 0F)
            yield return new WaitForSeconds(delay);
        Page page = target != null ? target.page : null;
        if (page == null)
            yield break;
        if (show)
            page.Show(duration);
        else
            page.Hide(duration);
    }

    public bool HasBlockers()
    {
        return blockers.Count > 0;
    }

    public void Relayout()
    {
        screenSize = new Vector2(Screen.width, Screen.height);
        AssetTierSwitcher tiers = AssetTierSwitcher.Instance;
        if (tiers != null)
            tiers.ApplyScreenHeight(screenSize.y);
        if (uiRoot != null && screenSize.y > 0F)
        {
            uiScale = (float)uiRoot.designHeight / screenSize.y;
            scaledSize = screenSize * uiScale;
            aspect = screenSize.x / screenSize.y;
        }
        MenuCarousel menu = MenuCarousel.Instance;
        if (menu != null && menu.gameObject.activeSelf)
            menu.Layout(scaledSize.x, scaledSize.y);
    }

    private void Update()
    {
        if (Screen.width != screenSize.x || Screen.height != screenSize.y)
            Relayout();
        if (Application.isPlaying)
        {
            if (touchBlocker != null)
                touchBlocker.enabled = blockers.Count == 0;
            RouteFrameTouches(UICamera.pointerOverUI);
            ProfileStore store = ProfileStore.Instance;
            UpdateBusyScreen(store != null && store.syncPending);
        }
        UpdatePalette();
    }

    // The busy screen follows the profile store's pending sync, shown or hidden once per change.
    public void UpdateBusyScreen(bool pending)
    {
        if (pending && !busyShown)
        {
            busyShown = true;
            FadeScreen(busyScreen, true, -1F, 0F);
        }
        else if (!pending && busyShown)
        {
            busyShown = false;
            FadeScreen(busyScreen, false, -1F, 0F);
        }
    }

    // The frame's touch events, earliest first: whether each began (else ended), and how long before
    // the frame's clock it happened. A touch is seen at the frame after it, and two taps in one frame's
    // span (one ending as the next begins, which the mouse holds as one press) are two taps. While the
    // ride runs, a touch that ended in the frame it began in is heard to end in that frame at its own
    // time, as a frame of 1/60 s would have heard it by the ride step after its begin: its end, which
    // the next frame's touches show, is then none.
    private readonly List<bool> m_EventDown = new List<bool>();
    private readonly List<double> m_EventAge = new List<double>();
    private readonly List<Vector2> m_EventPosition = new List<Vector2>();
    private readonly List<double> m_EventStamp = new List<double>();
    // Whether the frame's events are its own (an end heard early, or one heard in the frame before left
    // out) rather than as the mouse saw them.
    private bool m_OwnEvents;

    // The fingers and times of the ends heard early in the frame `s_HeldEndsFrame`, and in the one before.
    private static readonly List<int> s_HeldEndFingers = new List<int>();
    private static readonly List<float> s_HeldEndTimes = new List<float>();
    private static readonly List<int> s_HeardEndFingers = new List<int>();
    private static readonly List<float> s_HeardEndTimes = new List<float>();
    private static int s_HeldEndsFrame = int.MinValue;
    private static bool s_HearsHeldEnds;

    // Once a frame, at its first read: the ends heard early in the frame before, and whether this
    // frame's are (only while the ride runs; everywhere else a touch's end comes in the next frame).
    private static void TurnHeldEnds()
    {
        int frame = Time.frameCount;
        if (s_HeldEndsFrame == frame)
            return;
        s_HeardEndFingers.Clear();
        s_HeardEndTimes.Clear();
        if (s_HeldEndsFrame == frame - 1)
        {
            s_HeardEndFingers.AddRange(s_HeldEndFingers);
            s_HeardEndTimes.AddRange(s_HeldEndTimes);
        }
        s_HeldEndFingers.Clear();
        s_HeldEndTimes.Clear();
        s_HeldEndsFrame = frame;
        Player player = Player.Instance;
        GameStateController states = GameStateController.Instance;
        s_HearsHeldEnds = player != null && player.CadenceRide != null && Time.timeScale > 0F && states != null &&
                          states.state == GameState.Playing;
    }

    // Whether touch i's end was heard in the frame before: it is no event of this frame.
    public static bool EndHeardBefore(int i, Touch touch)
    {
        TurnHeldEnds();
        if (touch.phase != TouchPhase.Ended && touch.phase != TouchPhase.Canceled)
            return false;
        float at = Input.GetTouchTime(i);
        for (int k = 0; k < s_HeardEndFingers.Count; k++)
            if (s_HeardEndFingers[k] == touch.touchId && s_HeardEndTimes[k] == at)
                return true;
        return false;
    }

    // Whether touch i, begun in this frame, is heard to end in it too, and the end's time. Not while
    // another finger is down: as the mouse sees it, a second finger's tap is neither press nor release.
    public static bool HearsHeldEnd(int i, Touch touch, out float at)
    {
        TurnHeldEnds();
        at = 0F;
        if (!s_HearsHeldEnds || touch.phase != TouchPhase.Began)
            return false;
        at = Input.GetTouchHeldEndTime(i);
        if (!(at >= 0F) || AnotherFingerDown(i))
            return false;
        if (!s_HeldEndFingers.Contains(touch.touchId))
        {
            s_HeldEndFingers.Add(touch.touchId);
            s_HeldEndTimes.Add(at);
        }
        return true;
    }

    // Whether a touch of the frame other than i is down at its end.
    private static bool AnotherFingerDown(int i)
    {
        int count = Input.touchCount;
        for (int k = 0; k < count; k++)
        {
            if (k == i)
                continue;
            TouchPhase phase = Input.GetTouch(k).phase;
            if (phase != TouchPhase.Ended && phase != TouchPhase.Canceled && !(Input.GetTouchHeldEndTime(k) >= 0F))
                return true;
        }
        return false;
    }

    private void ReadTouchEvents()
    {
        m_EventDown.Clear();
        m_EventAge.Clear();
        m_EventPosition.Clear();
        m_EventStamp.Clear();
        m_OwnEvents = false;
        int count = Input.touchCount;
        for (int i = 0; i < count; i++)
        {
            Touch touch = Input.GetTouch(i);
            TouchPhase phase = touch.phase;
            if (phase != TouchPhase.Began && phase != TouchPhase.Ended && phase != TouchPhase.Canceled)
                continue;
            if (EndHeardBefore(i, touch))
            {
                m_OwnEvents = true;
                continue;
            }
            float stamp = Input.GetTouchTime(i);
            AddTouchEvent(phase == TouchPhase.Began, Time.unscaledTimeAsDouble - stamp, stamp, touch.position);
            float end;
            if (HearsHeldEnd(i, touch, out end))
            {
                m_OwnEvents = true;
                AddTouchEvent(false, Time.unscaledTimeAsDouble - end, end, touch.position);
            }
        }
    }

    // An event in its place, earliest first (of two at one time, the one added first).
    private void AddTouchEvent(bool down, double age, double stamp, Vector2 position)
    {
        int at = 0;
        while (at < m_EventAge.Count && m_EventAge[at] >= age)
            at++;
        m_EventDown.Insert(at, down);
        m_EventAge.Insert(at, age);
        m_EventPosition.Insert(at, position);
        m_EventStamp.Insert(at, stamp);
    }

    // The frame's touch through RouteTouch, an event at a time, each with its own stamp.
    private void RouteFrameTouches(bool overWidget)
    {
        ReadTouchEvents();
        int events = Mathf.Max(1, m_EventAge.Count);
        for (int i = 0; i < events; i++)
        {
            bool buttonDown, wentDown, wentUp;
            EventTouch(i, out buttonDown, out wentDown, out wentUp);
            s_RoutedStamp = i < m_EventStamp.Count ? (float)m_EventStamp[i] : float.NaN;
            RouteTouch(buttonDown, wentDown, wentUp, overWidget);
        }
        s_RoutedStamp = float.NaN;
    }

    // The stamp of the touch event RouteFrameTouches routes (NaN outside one, or for a frame with none).
    private static float s_RoutedStamp = float.NaN;

    public static bool RoutedTouchStamp(out float stamp)
    {
        stamp = s_RoutedStamp;
        return !float.IsNaN(stamp);
    }

    // The touch as the frame's event i shows it: with one touch event or none as the mouse saw it, with
    // several each in its order, the last held as the mouse is. Where the frame's events are its own,
    // each as it is, and none as the mouse holds without a press or release.
    private void EventTouch(int i, out bool buttonDown, out bool wentDown, out bool wentUp)
    {
        if (m_OwnEvents)
        {
            bool any = i < m_EventAge.Count;
            buttonDown = any ? m_EventDown[i] : Input.GetMouseButton(0);
            wentDown = any && m_EventDown[i];
            wentUp = any && !m_EventDown[i];
            return;
        }
        bool one = m_EventAge.Count <= 1;
        buttonDown = one || i == m_EventAge.Count - 1 ? Input.GetMouseButton(0) : m_EventDown[i];
        wentDown = one ? Input.GetMouseButtonDown(0) : m_EventDown[i];
        wentUp = one ? Input.GetMouseButtonUp(0) : !m_EventDown[i];
    }

    public enum TouchAction
    {
        Press,
        Release,
        Hold,
    }

    // One frame of the touch: exactly one of Press, Release and Hold reaches the player. A touch that
    // began on a widget (a tap on a HUD button) is the widget's: its end is no release for the rider.
    public TouchAction RouteTouch(bool buttonDown, bool wentDown, bool wentUp, bool overWidget)
    {
        TouchAction action = DecideTouch(buttonDown, wentDown, wentUp, overWidget, ref touchTracked,
                                         ref touchBeganOnWidget, out touchHeld);
        Player player = Player.Instance;
        if (player == null)
            return action;
        if (action == TouchAction.Press)
            player.Press();
        else if (action == TouchAction.Release)
            player.Release();
        else
            player.Hold(touchHeld);
        return action;
    }

    private static TouchAction DecideTouch(bool buttonDown, bool wentDown, bool wentUp, bool overWidget,
                                           ref bool tracked, ref bool beganOnWidget, out bool held)
    {
        if (wentDown)
        {
            tracked = true;
            beganOnWidget = overWidget;
        }
        bool widgetTouch = tracked ? beganOnWidget : overWidget;
        if (wentUp || (!buttonDown && !wentDown))
            tracked = false;
        GameStateController states = GameStateController.Instance;
        TutorialController tutorial = TutorialController.Instance;
        Player player = Player.Instance;
        held = buttonDown && !overWidget && states != null && states.state == GameState.Playing &&
               Time.timeScale > 0F &&
               (tutorial == null || !tutorial.touchRestricted || (player != null && player.state == PlayerState.Waiting));
        return held && wentDown ? TouchAction.Press
               : !held && wentUp && !widgetTouch ? TouchAction.Release : TouchAction.Hold;
    }

    // The frame's presses and releases for the rider, read before its physics steps: a ride step run
    // from a physics step hears each at its own time, as a frame of 1/60 s would, where the update
    // phase's routing comes after them all. That routing still runs and finds them heard. The widget
    // under the touch is asked of the interface ahead of its own handling of the frame. As there, one
    // event is taken as the mouse saw it: a second finger's begin or end while one is down is none.
    public void RouteBeforePhysics(Player player)
    {
        ReadTouchEvents();
        if (m_EventAge.Count == 0)
            return;
        bool tracked = touchTracked;
        bool beganOnWidget = touchBeganOnWidget;
        bool overWidget = UICamera.OverUIAt(m_EventPosition[m_EventPosition.Count - 1]);
        for (int i = 0; i < m_EventAge.Count; i++)
        {
            bool buttonDown, wentDown, wentUp, held;
            EventTouch(i, out buttonDown, out wentDown, out wentUp);
            TouchAction action = DecideTouch(buttonDown, wentDown, wentUp, overWidget, ref tracked,
                                             ref beganOnWidget, out held);
            if (action != TouchAction.Hold)
                player.HearBeforePhysics(action == TouchAction.Press, m_EventAge[i], m_EventStamp[i]);
        }
    }

    public void UpdatePalette()
    {
        bool light = screenFader != null && screenFader.lightBackground;
        if (light && !lightPalette)
        {
            lightPalette = true;
            TweenEngine.TweenValue(gameObject, (System.Action<float>)SetPalette, 1F, 0F, paletteFadeTime);
        }
        else if (!light && lightPalette)
        {
            lightPalette = false;
            TweenEngine.TweenValue(gameObject, (System.Action<float>)SetPalette, 0F, 1F, paletteFadeTime);
        }
    }

    public void SetPalette(float t)
    {
        SetGroupColour(widgetsA, Color.Lerp(lightColourA, darkColourA, t));
        SetGroupColour(widgetsB, Color.Lerp(lightColourB, darkColourB, t));
    }
}
