using VeltoEngine;

// What a pointing popup shows and where it points.
[System.Serializable]
public class PopupContent
{
    public string titleKey;
    public string bodyKey;
    public string targetName;
    public Transform target;
    public UICallbackBinding[] onShow;
    public int anchorMode;
    public int screenAnchor;
    public bool anchorToPlayer;
    public bool findTargetByName;
    public int arrowSide;
    public Vector3 screenOffset;
    public Vector3 worldOffset;
    public float distance;
    public int width = 200;
    public Vector2 extraPadding;
    public Vector2 extraMargin;
    public bool followWhileRunning = true;
    public bool snapToWholeUnits = true;
    public bool fadeOutsideView = true;
    public bool touchable = true;
    public bool blockScreen = true;
    public float showDelay;
    public bool autoHide;
    public float autoHideTime;
    public bool hasIcon;
    public bool slowTime;
}

// A rounded box with a title, an optional second line and icon, and an arrow pointing at a world
// object or out of one of nine screen positions. It scales in and out, stays inside the screen
// (bending or shrinking its arrow when pushed off its anchor), fades while its target is out of
// view, can block touches, hide itself after a while and slow the game while shown. Positions are
// UI units with the origin at the screen centre, kept whole so the box draws pixel-aligned.
public class PopupPanel : MonoBehaviour
{
    public const int UiLayer = 20;

    public GameObject root;
    public UIWidget background;
    public UITextLabel titleLabel;
    public UIWidget arrow;
    public UITextLabel bodyLabel;
    public Transform iconFrame;
    public UIWidget icon;
    public Vector2 padding = new Vector2(20F, 20F);
    public Vector2 margin = new Vector2(30F, 30F);
    public float tweenTime = 0.2F;
    public int showEase = 27;
    public int hideEase = 26;
    public float slowTimeScale = 0.003F;
    public float widgetAlphaFactor = 0.9F;
    public bool hideWhenFaded = true;

    [System.NonSerialized] public PopupContent content;
    [System.NonSerialized] public TimeScaleSlot timeSlot;
    [System.NonSerialized] public TutorialItem afterHideOwner;
    [System.NonSerialized] public int afterHideStep;
    [System.NonSerialized] public int afterHideAction;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public GameObject bodyObject;
    [System.NonSerialized] public GameObject iconObject;
    [System.NonSerialized] public Transform backgroundTransform;
    [System.NonSerialized] public Transform titleTransform;
    [System.NonSerialized] public Transform arrowTransform;
    [System.NonSerialized] public Transform bodyTransform;
    [System.NonSerialized] public BoxCollider blocker;
    [System.NonSerialized] public Camera anchorCamera;
    [System.NonSerialized] public bool shown;
    [System.NonSerialized] public bool layoutDirty;
    [System.NonSerialized] public bool repositionRequested;
    [System.NonSerialized] public float alpha = 1F;
    [System.NonSerialized] public float alphaMultiplier = 1F;
    [System.NonSerialized] public bool tweening;
    [System.NonSerialized] public float autoHideLeft;
    // Real time the automatic hide has not counted yet: less than one 60-frames-a-second frame.
    [System.NonSerialized] public float autoHideClock;
    [System.NonSerialized] public int arrowLength;
    [System.NonSerialized] public Vector3 lastPlacement;
    [System.NonSerialized] public Vector2 halfUiSize;
    [System.NonSerialized] public Vector2 usableHalfSize;

    private bool m_Started;
    // The paused screen stands over the run: a popup shown during it waits there unseen and untouched
    // (a tutorial message up as the run came back paused), and comes back as the run goes on.
    private bool m_UnderPause;
    private bool m_BlockerBeforePause;
    private int m_TweenId = -1;
    private GameObject m_TweenObject;

    private void Start()
    {
        CacheParts();
    }

    // Also run by Show when it comes before the engine's start message (a panel shown the frame it is made).
    public void CacheParts()
    {
        m_Started = true;
        cachedTransform = transform;
        if (arrow != null)
        {
            arrowLength = arrow.width;
            arrowTransform = arrow.transform;
        }
        if (bodyLabel != null)
        {
            bodyObject = bodyLabel.gameObject;
            bodyTransform = bodyLabel.transform;
        }
        if (icon != null)
            iconObject = icon.gameObject;
        if (background != null)
        {
            backgroundTransform = background.transform;
            blocker = background.GetComponent<Collider>() as BoxCollider;
        }
        if (titleLabel != null)
            titleTransform = titleLabel.transform;
    }

    // The screen's size in the popups' own units, which their root's scale under the interface camera
    // sets (a unit is half a point at every screen scale), whatever height the pages are laid out for;
    // the page layout's size without such a root.
    private Vector2 UiScreenSize()
    {
        float own = OwnUnitsPerPixel();
        if (own > 0F)
            return new Vector2((float)Screen.width * own, (float)Screen.height * own);
        HudController hud = HudController.Instance;
        if (hud != null && hud.scaledSize.x > 0F && hud.scaledSize.y > 0F)
            return hud.scaledSize;
        return new Vector2((float)Screen.width, (float)Screen.height);
    }

    // Popup units a screen pixel.
    private float UiScale()
    {
        float own = OwnUnitsPerPixel();
        if (own > 0F)
            return own;
        HudController hud = HudController.Instance;
        return hud != null ? hud.uiScale : 1F;
    }

    // 0 where the panel has no root under an orthographic camera.
    private float OwnUnitsPerPixel()
    {
        Transform parent = transform.parent;
        float height = (float)Screen.height;
        if (parent == null || !(height > 0F) || !(parent.lossyScale.y > 0F))
            return 0F;
        Camera cam = UIKitTools.CameraSeeingLayer(gameObject.layer);
        if (cam == null || !cam.orthographic)
            return 0F;
        return 2F * cam.orthographicSize / (parent.lossyScale.y * height);
    }

    private static string Localised(string key)
    {
        if (key != null && LocalizationTable.Exists(key))
            return LocalizationTable.Get(key);
        return key;
    }

    public static Vector3 Truncate(Vector3 v)
    {
        return new Vector3((float)(int)v.x, (float)(int)v.y, (float)(int)v.z);
    }

    public Vector2 Padding()
    {
        return content != null ? padding + content.extraPadding : padding;
    }

    public Vector2 Margin()
    {
        return content != null ? margin + content.extraMargin : margin;
    }

    public void SetTitle(string key)
    {
        if (titleLabel != null)
            titleLabel.text = Localised(key);
        if (content != null)
            content.titleKey = key;
        layoutDirty = true;
    }

    public void SetBody(string key)
    {
        if (bodyLabel != null)
            bodyLabel.text = Localised(key);
        if (content != null)
            content.bodyKey = key;
        layoutDirty = true;
    }

    public void SetAlpha(float a)
    {
        alpha = a;
        float v = m_UnderPause ? 0F : a * alphaMultiplier;
        if (background != null)
            background.opacity = v * widgetAlphaFactor;
        if (titleLabel != null)
            titleLabel.opacity = v;
        if (arrow != null)
            arrow.opacity = v * widgetAlphaFactor;
        if (bodyLabel != null)
            bodyLabel.opacity = v * widgetAlphaFactor / 2F;
        if (icon != null)
            icon.opacity = v;
    }

    public float GetAlpha()
    {
        return alpha;
    }

    public void SetAlphaMultiplier(float m)
    {
        alphaMultiplier = m;
        SetAlpha(alpha);
    }

    public float GetAlphaMultiplier()
    {
        return alphaMultiplier;
    }

    public void Reset()
    {
        content = null;
        afterHideOwner = null;
        afterHideStep = 0;
        SetAlpha(1F);
        SetAlphaMultiplier(1F);
        afterHideAction = 0;
        hideWhenFaded = true;
    }

    public void Show()
    {
        if (content == null)
        {
            Debug.LogError("PopupPanel " + name + ": shown without content");
            return;
        }
        if (!m_Started)
            CacheParts();
        if (background == null || titleLabel == null || arrow == null)
        {
            Debug.LogError("PopupPanel " + name + ": needs its box, title and arrow to be shown");
            return;
        }
        shown = true;
        if (content.slowTime)
        {
            SlotRegistry slots = SlotRegistry.Instance;
            timeSlot = slots != null ? slots.AcquireFor(root) : null;
            if (timeSlot != null)
                timeSlot.StartTransition(Time.timeScale, slowTimeScale, 20F);
        }
        halfUiSize = UiScreenSize() / 2F;
        if (content.snapToWholeUnits)
        {
            Vector3 snapped = Truncate(new Vector3(halfUiSize.x, halfUiSize.y, 0F));
            halfUiSize = new Vector2(snapped.x, snapped.y);
        }
        SetTitle(content.titleKey);
        SetBody(content.bodyKey);
        if (content.anchorMode == 1)
        {
            if (content.anchorToPlayer)
            {
                Player player = (Player)FindObjectOfType(typeof(Player));
                content.target = player != null ? player.transform : null;
            }
            else if (content.findTargetByName)
            {
                GameObject found = GameObject.Find(content.targetName);
                content.target = found != null ? found.transform : null;
            }
            anchorCamera = PickCamera();
        }
        repositionRequested = true;
        if (content.autoHide)
        {
            autoHideLeft = content.autoHideTime;
            autoHideClock = 0F;
        }
        Transform scaled = root != null ? root.transform : cachedTransform;
        if (Application.isPlaying)
        {
            if (content.onShow != null)
            {
                foreach (UICallbackBinding binding in content.onShow)
                {
                    if (binding != null)
                        binding.Execute();
                }
            }
            tweening = true;
            scaled.localScale = Vector3.zero;
            TweenDescriptor tween = StartScale(scaled, Vector3.one, showEase, false);
            if (tween != null)
                tween.SetDelay(content.showDelay);
        }
        else
        {
            CancelScale();
            scaled.localScale = Vector3.one;
        }
    }

    // One scale tween at a time: a panel the pool freed while it scaled out can be shown again at
    // once, and the old hide must not end the new show.
    private TweenDescriptor StartScale(Transform scaled, Vector3 to, int ease, bool hideAfter)
    {
        CancelScale();
        TweenDescriptor tween = TweenEngine.ScaleTo(scaled.gameObject, to, tweenTime);
        if (tween == null)
        {
            scaled.localScale = to;
            OnTweenDone(hideAfter);
            return null;
        }
        m_TweenId = tween.UniqueId();
        m_TweenObject = scaled.gameObject;
        tween.SetRealTimeClock(true);
        tween.SetEase(ease);
        tween.SetOnDoneWithParam(OnTweenDone, hideAfter);
        return tween;
    }

    private void CancelScale()
    {
        // By its object too: a tween made this frame has not begun yet.
        if (m_TweenId >= 0 && m_TweenObject != null)
            TweenEngine.Cancel(m_TweenObject, m_TweenId);
        m_TweenId = -1;
        m_TweenObject = null;
    }

    public void OnTweenDone(object hideAfter)
    {
        m_TweenId = -1;
        tweening = false;
        if (!(hideAfter is bool))
        {
            Debug.LogError("PopupPanel " + name + ": the tween ended with an argument that is not a bool");
            return;
        }
        if ((bool)hideAfter)
        {
            if (root != null)
                root.SetActive(false);
            Reset();
            shown = false;
        }
    }

    public void Hide(bool animate)
    {
        if (Time.timeScale == 0F || tweening)
            return;
        tweening = true;
        if (content != null && content.slowTime && timeSlot != null)
        {
            timeSlot.StartTransition(timeSlot.scale, 1F, 10F);
            timeSlot.owner = null;
        }
        // The root is what the tweens scale, so it is also what an immediate hide shrinks.
        if (Application.isPlaying && animate)
            StartScale(root != null ? root.transform : transform, Vector3.zero, hideEase, true);
        else
            TakeDown();
        if (afterHideAction == 2 && afterHideOwner != null)
        {
            afterHideOwner.ContinueMessages(afterHideStep);
        }
        else if (afterHideAction == 1)
        {
            Player player = (Player)FindObjectOfType(typeof(Player));
            if (player != null)
                player.Press();
        }
    }

    // Down at once, whatever the clock or a running scale tween, and without its after-hide action:
    // for a popup whose moment is over (its run ended, a newer message took its place).
    public void HideNow()
    {
        if (content != null && content.slowTime && timeSlot != null)
        {
            timeSlot.StartTransition(timeSlot.scale, 1F, 10F);
            timeSlot.owner = null;
        }
        TakeDown();
    }

    private void TakeDown()
    {
        CancelScale();
        (root != null ? root.transform : transform).localScale = Vector3.zero;
        if (root != null)
            root.SetActive(false);
        Reset();
        tweening = false;
        shown = false;
    }

    public Camera PickCamera()
    {
        if (content != null && content.target != null && content.target.gameObject.layer == UiLayer)
            return UICamera.eventCamera;
        return Camera.main;
    }

    public Vector3 AnchorPoint()
    {
        Vector3 p = Vector3.zero;
        if (content.anchorMode == 1)
        {
            if (content.target == null)
                return Vector3.zero;
            Vector3 w = content.target.position + content.worldOffset;
            if (anchorCamera == null)
                anchorCamera = PickCamera();
            if (anchorCamera != null)
            {
                p = anchorCamera.WorldToScreenPoint(w);
                p.z = 0F;
            }
            p = p * UiScale();
            p = p - new Vector3(halfUiSize.x, halfUiSize.y, 0F);
            p = p + content.screenOffset;
            bool uiCamera = anchorCamera != null && anchorCamera == UICamera.eventCamera;
            if (content.fadeOutsideView && !uiCamera && Application.isPlaying)
            {
                FadeByDistance(GameCamera.DistanceOutsideViewX(w.x, false));
                if (alphaMultiplier <= 0F && hideWhenFaded && root != null)
                    root.SetActive(false);
            }
            else
            {
                SetAlphaMultiplier(1F);
            }
        }
        else if (content.anchorMode == 0)
        {
            // The offset moves a screen-anchored popup off its anchor as it moves a world-anchored one.
            p = ScreenAnchorPoint(content.screenAnchor, halfUiSize) + content.screenOffset;
        }
        if (content.snapToWholeUnits)
            p = Truncate(p);
        repositionRequested = false;
        return p;
    }

    // Fully faded one ground spacing beyond the view's edge.
    private void FadeByDistance(float d)
    {
        GameWorld world = GameWorld.Instance;
        float spacing = world != null ? world.LookAheadNow() : 0F;
        if (spacing > 0F)
            SetAlphaMultiplier(1F - d / spacing);
        else
            SetAlphaMultiplier(d > 0F ? 0F : 1F);
    }

    // Bottom left, left, top left, top, top right, right, bottom right, bottom, centre; anything else
    // bottom left.
    public static Vector3 ScreenAnchorPoint(int anchor, Vector2 h)
    {
        switch (anchor)
        {
            case 1: return new Vector3(-h.x, 0F, 0F);
            case 2: return new Vector3(-h.x, h.y, 0F);
            case 3: return new Vector3(0F, h.y, 0F);
            case 4: return new Vector3(h.x, h.y, 0F);
            case 5: return new Vector3(h.x, 0F, 0F);
            case 6: return new Vector3(h.x, -h.y, 0F);
            case 7: return new Vector3(0F, -h.y, 0F);
            case 8: return Vector3.zero;
            default: return new Vector3(-h.x, -h.y, 0F);
        }
    }

    private void Update()
    {
        StepFrame();
    }

    // One frame: follow the anchor, lay out after a text change, fit the blocker, count the auto-hide.
    public void StepFrame()
    {
        StepFrame(Time.unscaledDeltaTime);
    }

    // One frame of `realDt` seconds of real time.
    public void StepFrame(float realDt)
    {
        if (!shown || content == null)
            return;
        GameStateController states = GameStateController.Instance;
        bool underPause = states != null && states.state == GameState.Paused;
        if (underPause != m_UnderPause)
        {
            m_UnderPause = underPause;
            SetAlpha(alpha);
            if (blocker != null)
            {
                if (underPause)
                    m_BlockerBeforePause = blocker.enabled;
                blocker.enabled = !underPause && m_BlockerBeforePause;
            }
        }
        usableHalfSize = halfUiSize - Margin();
        // A resized box places its texts and arrow again, even where the anchor has not moved.
        bool resized = false;
        if (layoutDirty)
        {
            LayoutBox();
            resized = true;
            repositionRequested = true;
        }
        if ((Time.timeScale > 0F && content.followWhileRunning) || repositionRequested)
        {
            Vector3 a = AnchorPoint();
            Vector2 p = Padding();
            Vector2 m = Margin();
            Vector3 sum = a + content.worldOffset + new Vector3(p.x, p.y, 0F) + new Vector3(m.x, m.y, 0F);
            if (alphaMultiplier > 0F && (sum != lastPlacement || resized))
            {
                Place(a);
                lastPlacement = sum;
            }
        }
        if (blocker != null && !m_UnderPause)
        {
            if (content.blockScreen && content.touchable)
            {
                FitBlocker();
                blocker.enabled = true;
            }
            else if (!content.touchable)
            {
                blocker.enabled = false;
            }
        }
        // A fixed step for each 1/60 s the frame lasted, as a 60-frames-a-second display counts one a
        // frame: the message stays as long at any frame rate.
        if (content.autoHide)
        {
            autoHideClock += realDt;
            int steps = Mathf.FloorToInt(autoHideClock * 60F + 0.01F);
            autoHideClock -= steps / 60F;
            for (; steps > 0; steps--)
                autoHideLeft -= Time.fixedDeltaTime;
            if (autoHideLeft <= 0F)
                Hide(true);
        }
    }

    // A collider centred on the screen centre, 1.05 screens each way.
    public void FitBlocker()
    {
        Vector3 offset = backgroundTransform.localPosition + cachedTransform.localPosition;
        SetCollider(new Vector2(-offset.x, -offset.y), halfUiSize * 2.1F);
    }

    public void SetCollider(Vector2 centre, Vector2 size)
    {
        if (blocker == null)
            return;
        blocker.center = new Vector3(centre.x, centre.y, 0F);
        blocker.size = new Vector3(size.x, size.y, 0F);
    }

    private static UIWidgetPivot BoxPivot(int side)
    {
        switch (side)
        {
            case 0: return UIWidgetPivot.Left;
            case 1: return UIWidgetPivot.Right;
            case 2: return UIWidgetPivot.Top;
            default: return UIWidgetPivot.Bottom;
        }
    }

    // Sizes the box round its texts in whole units, both sides even.
    public void LayoutBox()
    {
        Vector2 pad = Padding();
        int padX = (int)pad.x;
        int padY = (int)pad.y;
        background.pivot = BoxPivot(content.arrowSide);
        content.width = Mathf.Min(content.width, 2 * (int)usableHalfSize.x);
        int boxWidth = content.width;
        if (content.hasIcon && icon != null)
            boxWidth = boxWidth + icon.width + padX;
        titleLabel.width = content.width - 2 * padX;
        titleLabel.MarkDirty();
        Vector4 extents = titleLabel.drawExtents;
        float textHeight = extents.w - extents.y;
        int boxHeight = (int)textHeight + 2 * padY;
        if (bodyLabel != null && !string.IsNullOrEmpty(bodyLabel.text))
            boxHeight = boxHeight + (int)bodyLabel.extentSize.y + padY / 2;
        if (content.hasIcon && icon != null && boxHeight <= icon.height + 2 * padY)
            boxHeight = icon.height + 2 * padY;
        if ((boxHeight & 1) != 0)
            boxHeight = boxHeight + 1;
        if ((boxWidth & 1) != 0)
            boxWidth = boxWidth + 1;
        background.SetSize(boxWidth, boxHeight);
        layoutDirty = false;
    }

    // Puts the panel at the anchor, keeps the box inside the margins, then turns and scales the arrow:
    // toward the anchor normally, to the box's side when the anchor lies beyond it, flipped when the
    // anchor is past the screen edge, shrinking near corners and edges.
    public void Place(Vector3 anchor)
    {
        Vector3 up = new Vector3(0F, 1F, 0F);
        Vector3 right = new Vector3(1F, 0F, 0F);
        int side = content.arrowSide;
        Vector3 dir;
        Vector3 perp;
        float a0, a1, a2, a3;
        switch (side)
        {
            case 0:
                dir = right; perp = up; a0 = 0F; a1 = 90F; a2 = 180F; a3 = -90F;
                break;
            case 1:
                dir = -right; perp = up; a0 = 180F; a1 = 90F; a2 = 0F; a3 = -90F;
                break;
            case 2:
                dir = -up; perp = right; a0 = -90F; a1 = 0F; a2 = 90F; a3 = 180F;
                break;
            default:
                dir = up; perp = right; a0 = 90F; a1 = 0F; a2 = -90F; a3 = 180F;
                break;
        }
        bool sideways = side == 0 || side == 1;
        Vector2 size = new Vector2((float)background.width, (float)background.height);
        float len = tweening ? (float)(arrowLength + 1) : (float)arrowLength;
        Vector3 pos = anchor + dir * (float)(int)content.distance;
        Vector3 boxOffset = dir * (float)arrowLength;
        Vector3 arrowPos = dir * len;
        Vector3 unclamped = pos;
        Vector2 half = sideways ? new Vector2(size.y, size.x) / 2F : size / 2F;
        pos = Truncate(pos);
        boxOffset = Truncate(boxOffset);

        Vector3 shift = new Vector3(Overshoot(pos.x, pos.x, halfUiSize.x), Overshoot(pos.y, pos.y, halfUiSize.y), 0F);
        pos -= shift;

        Vector3[] corners = background.cornersLocal;
        Vector3 bottomLeft = corners[0];
        Vector3 topLeft = corners[1];
        Vector3 topRight = corners[2];
        Vector3 lo = bottomLeft + pos + boxOffset;
        Vector3 hi = topRight + pos + boxOffset;
        Vector3 shift2 = new Vector3(Overshoot(lo.x, hi.x, usableHalfSize.x), Overshoot(lo.y, hi.y, usableHalfSize.y), 0F);
        boxOffset -= shift2;

        float slide, halfBox, signedSlide, cornerLimit, along, across, edge, innerEdge;
        if (sideways)
        {
            arrowPos -= right * shift2.x;
            slide = Mathf.Abs(shift2.y);
            halfBox = (float)(int)(size.y / 2F);
            signedSlide = shift2.y;
            cornerLimit = (float)(int)(size.y / 2F - len * 1.5F);
            along = Mathf.Abs(boxOffset.y);
            across = unclamped.x;
            edge = usableHalfSize.x;
            innerEdge = usableHalfSize.x - size.x - len;
        }
        else
        {
            arrowPos -= up * shift2.y;
            slide = Mathf.Abs(shift2.x);
            halfBox = (float)(int)(size.x / 2F);
            signedSlide = shift2.x;
            cornerLimit = (float)(int)(size.x / 2F - len * 1.5F);
            along = Mathf.Abs(boxOffset.x);
            across = unclamped.y;
            edge = usableHalfSize.y;
            innerEdge = usableHalfSize.y - size.y - len;
        }
        float sign = side == 2 || side == 1 ? 1F : -1F;
        float scale = 1F;
        float angle;
        if (halfBox < slide)
        {
            if (signedSlide >= 0F)
            {
                angle = a1;
                arrowPos = boxOffset + perp * half.x + dir * half.y;
            }
            else
            {
                angle = a3;
                arrowPos = boxOffset - perp * half.x + dir * half.y;
            }
            scale = (Mathf.Abs(signedSlide) - half.x) * 0.02F;
        }
        else
        {
            angle = a2;
            if (cornerLimit < along)
                scale = Mathf.Clamp01(1F - (along - cornerLimit) / len);
            float v = -sign * across;
            if (v > edge)
            {
                angle = a0;
                arrowPos += dir * half.y * 2F;
                scale = scale * (v - edge) * 0.007F;
            }
            else if (v > innerEdge)
            {
                scale = scale * (1F - (v - innerEdge) * 0.03F);
            }
        }
        arrowTransform.localRotation = Quaternion.AngleAxis(angle, new Vector3(0F, 0F, 1F));
        scale = Mathf.Clamp01(scale);
        arrowTransform.localScale = new Vector3(scale, scale, scale);

        Vector2 pad = Padding();
        titleTransform.localPosition = topLeft + boxOffset - up * pad.y + right * pad.x;
        bool hasBody = bodyLabel != null && !string.IsNullOrEmpty(bodyLabel.text);
        if (bodyObject != null)
            bodyObject.SetActive(hasBody);
        if (hasBody)
        {
            Vector3 titleCorner = titleLabel.cornersLocal[0];
            bodyTransform.localPosition = titleCorner + titleTransform.localPosition +
                                          right * (float)(titleLabel.width / 2) -
                                          up * ((float)(int)bodyLabel.extentSize.y + pad.y / 2F);
        }
        if (!content.hasIcon)
        {
            if (iconObject != null)
                iconObject.SetActive(false);
            if (bodyLabel != null)
            {
                bodyLabel.pivot = UIWidgetPivot.Bottom;
                bodyLabel.alignment = 2;
            }
            titleLabel.alignment = 2;
        }
        else
        {
            if (iconObject != null)
                iconObject.SetActive(true);
            if (iconFrame != null)
                iconFrame.localPosition = topLeft + boxOffset - new Vector3(pad.x, pad.y, 0F);
            titleLabel.alignment = 1;
            float iconWidth = icon != null ? (float)icon.width : 0F;
            titleTransform.localPosition += right * (iconWidth + pad.x);
            if (bodyLabel != null)
            {
                bodyLabel.alignment = 1;
                bodyLabel.pivot = UIWidgetPivot.TopLeft;
                bodyTransform.localPosition = titleTransform.localPosition -
                                              up * ((float)titleLabel.height + pad.y / 2F);
            }
        }
        cachedTransform.localPosition = pos;
        arrowTransform.localPosition = arrowPos;
        backgroundTransform.localPosition = boxOffset;
    }

    // How far [lo, hi] reaches past ±limit: negative past the low side, positive past the high one.
    private static float Overshoot(float lo, float hi, float limit)
    {
        if (lo < -limit)
            return lo + limit;
        if (hi > limit)
            return hi - limit;
        return 0F;
    }
}
