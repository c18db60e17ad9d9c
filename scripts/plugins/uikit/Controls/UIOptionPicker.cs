using System.Collections;
using System.Collections.Generic;
using VeltoEngine;

public delegate void UIOptionChangedHandler(string value);

// A drop-down list of text options: the chosen text, its change notification, and a popup of option
// labels opened under or above the control.
public class UIOptionPicker : UIComponentBase
{
    public enum PopupPlacement
    {
        Automatic = 0,
        AboveControl = 1,
        BelowControl = 2,
    }

    public enum OpenTrigger
    {
        Tap = 0,
        SecondaryTap = 1,
        DoubleTap = 2,
        ByCode = 3,
    }

    private const int RightMouseButton = -2;
    private const float PopupSeconds = 0.15F;
    private const float MarkerSeconds = 0.1F;

    public UISpriteAtlas skinAtlas;
    public UIKitFont glyphFont;
    public Font engineFont;
    public string panelSpriteName;
    public string markerSpriteName;
    public List<string> options = new List<string>();
    public List<object> optionData = new List<object>();
    public List<UICallbackBinding> selectionChangedCallbacks = new List<UICallbackBinding>();
    [SerializeField] protected string selectedOption;
    public UIPanel hostPanel;
    public GameObject popupRoot;
    public UIAtlasSprite popupBackground;
    public UIAtlasSprite popupMarker;
    public UITextLabel markedLabel;
    public List<UITextLabel> optionLabels = new List<UITextLabel>();
    public GameObject legacyReceiver;
    public string legacyMessage = UIKitConstants.PickerLegacyMessage;
    public UIKitFont legacyFont;
    public UITextLabel legacyTargetLabel;
    private UIOptionChangedHandler selectionHandler;
    public int textSize = 16;
    public FontStyle textStyle = FontStyle.Normal;
    public PopupPlacement placement = PopupPlacement.Automatic;
    public int textAlignment = 1;
    public Vector2 optionPadding = new Vector2(4F, 4F);
    public Color optionTextColor = Color.white;
    public Color popupColor = Color.white;
    public Color markerColor = new Color(225F / 255F, 200F / 255F, 150F / 255F, 1F);
    public bool animatePopup = true;
    public bool localizeOptions;
    public OpenTrigger openTrigger = OpenTrigger.Tap;
    public float backgroundInset;
    public float legacyTextScale;
    public bool preferEngineFont;
    public bool markerFollowing;

    public static UIOptionPicker activeSender;

    public UIOptionChangedHandler legacySelectionHandler
    {
        get { return selectionHandler; }
        set { selectionHandler = value; }
    }

    public string value
    {
        get { return selectedOption; }
        set
        {
            selectedOption = value;
            if (!string.IsNullOrEmpty(value))
                NotifySelectionChanged();
        }
    }

    public string chosenText
    {
        get { return value; }
        set { this.value = value; }
    }

    public object selectedData
    {
        get
        {
            int i = options.IndexOf(selectedOption);
            return i >= 0 && i < optionData.Count ? optionData[i] : null;
        }
    }

    public bool popupShown
    {
        get { return popupRoot; }
    }

    public void ClearOptions()
    {
        options.Clear();
        optionData.Clear();
    }

    public void AddOption(string text)
    {
        AddOption(text, null);
    }

    public void AddOption(string text, object data)
    {
        options.Add(text);
        optionData.Add(data);
    }

    public Object anyFont
    {
        get
        {
            if (engineFont)
                return engineFont;
            if (glyphFont)
                return glyphFont;
            return legacyFont;
        }
        set
        {
            Font f = value as Font;
            UIKitFont g = value as UIKitFont;
            if (f)
            {
                engineFont = f;
                glyphFont = null;
                legacyFont = null;
            }
            else if (g)
            {
                glyphFont = g;
                engineFont = null;
                legacyFont = null;
            }
        }
    }

    public bool hasFont
    {
        get { return glyphFont || engineFont; }
    }

    public int effectiveTextSize
    {
        get { return engineFont || !glyphFont ? textSize : glyphFont.nativeSize; }
    }

    public float effectiveTextScale
    {
        get
        {
            if (engineFont || !glyphFont)
                return 1F;
            return (float)textSize / (float)glyphFont.nativeSize;
        }
    }

    public bool ownsKeyInput
    {
        get
        {
            UIKeyFocusNode node = GetComponent<UIKeyFocusNode>();
            return !node || !node.enabled;
        }
        set
        {
            UIKeyFocusNode node = GetComponent<UIKeyFocusNode>();
            if (node)
                node.enabled = !value;
        }
    }

    public void NotifySelectionChanged()
    {
        if (activeSender == this)
            return;
        UIOptionPicker previous = activeSender;
        activeSender = this;
        // A failing handler must not leave this picker marked as sending: it would refuse every later change.
        try
        {
            if (selectionHandler != null)
            {
                try
                {
                    selectionHandler(selectedOption);
                }
                catch (System.Exception e)
                {
                    Debug.LogException(e, this);
                }
            }
            if (UICallbackBinding.AnyBound(selectionChangedCallbacks))
                UICallbackBinding.ExecuteAll(selectionChangedCallbacks);
            else if (legacyReceiver && !string.IsNullOrEmpty(legacyMessage))
                UIKitTools.SendDataMessage(legacyReceiver, legacyMessage, selectedOption, true, this);
        }
        finally
        {
            activeSender = previous;
        }
    }

    public void OnEnable()
    {
        if (UICallbackBinding.AnyBound(selectionChangedCallbacks))
        {
            legacyReceiver = null;
            legacyMessage = null;
        }
        if (legacyFont)
        {
            if (legacyFont.isDynamic)
            {
                engineFont = legacyFont.dynamicFont;
                textStyle = legacyFont.dynamicFontStyle;
                preferEngineFont = true;
            }
            else if (!glyphFont)
            {
                glyphFont = legacyFont;
                preferEngineFont = false;
            }
            legacyFont = null;
        }
        if (legacyTextScale != 0F)
        {
            textSize = glyphFont ? Mathf.RoundToInt((float)glyphFont.nativeSize * legacyTextScale) : 16;
            legacyTextScale = 0F;
        }
        if (!engineFont && glyphFont && glyphFont.isDynamic)
        {
            engineFont = glyphFont.dynamicFont;
            glyphFont = null;
        }
    }

    public void OnValidate()
    {
        Font oldEngine = engineFont;
        UIKitFont oldGlyph = glyphFont;
        engineFont = null;
        glyphFont = null;
        if (oldEngine && (!oldGlyph || !preferEngineFont))
        {
            engineFont = oldEngine;
            preferEngineFont = true;
        }
        else if (oldGlyph)
        {
            if (oldGlyph.isDynamic)
            {
                engineFont = oldGlyph.dynamicFont;
                textStyle = oldGlyph.dynamicFontStyle;
                textSize = oldGlyph.nativeSize;
                preferEngineFont = true;
            }
            else
            {
                glyphFont = oldGlyph;
                preferEngineFont = false;
            }
        }
        else
        {
            preferEngineFont = true;
        }
    }

    public void Start()
    {
        if (legacyTargetLabel)
        {
            UICallbackBinding.Append(selectionChangedCallbacks, legacyTargetLabel.ShowCurrentChoice);
            legacyTargetLabel = null;
        }
        if (!Application.isPlaying)
            return;
        if (string.IsNullOrEmpty(selectedOption))
        {
            if (options.Count > 0)
                value = options[0];
        }
        else
        {
            string s = selectedOption;
            selectedOption = null;
            value = s;
        }
    }

    public void OnTap()
    {
        if (openTrigger == OpenTrigger.DoubleTap || openTrigger == OpenTrigger.ByCode)
            return;
        if (openTrigger == OpenTrigger.SecondaryTap && UICamera.pointerId != RightMouseButton)
            return;
        OpenPopup();
    }

    public void OnDoubleTap()
    {
        if (openTrigger == OpenTrigger.DoubleTap)
            OpenPopup();
    }

    public void OnKeyInput(KeyCode key)
    {
        if (!UIKitTools.IsLive(this) || !ownsKeyInput)
            return;
        int i = markedLabel ? optionLabels.IndexOf(markedLabel) : 0;
        if (i < 0)
            i = 0;
        if (key == KeyCode.UpArrow)
        {
            if (i > 0)
                ChooseLabel(optionLabels[i - 1], false);
        }
        else if (key == KeyCode.DownArrow)
        {
            if (i + 1 < optionLabels.Count)
                ChooseLabel(optionLabels[i + 1], false);
        }
        else if (key == KeyCode.Escape)
        {
            OnSelectChange(false);
        }
    }

    public void OnSelectChange(bool selected)
    {
        if (!selected)
            ClosePopup();
    }

    public void OnDisable()
    {
        ClosePopup();
    }

    public void OnLanguageChanged()
    {
        if (localizeOptions)
            NotifySelectionChanged();
    }

    // --- popup ---

    private UITextLabel LabelOf(GameObject go)
    {
        return go ? go.GetComponent<UITextLabel>() : null;
    }

    private void OnOptionHover(GameObject go, bool over)
    {
        if (over)
            MoveMarkerTo(LabelOf(go), false);
    }

    private void OnOptionPress(GameObject go, bool down)
    {
        if (down)
            ChooseLabel(LabelOf(go), true);
    }

    private void OnOptionTap(GameObject go)
    {
        ClosePopup();
    }

    public Vector3 MarkerTargetPosition()
    {
        if (!markedLabel || !popupMarker || popupMarker.GetRecord() == null)
            return Vector3.zero;
        Vector4 border = popupMarker.insets;
        float p = skinAtlas ? skinAtlas.pixelScale : 1F;
        Vector3 shift = new Vector3(-border.x * p, border.w * p, 1F);
        return markedLabel.cachedTransform.localPosition + shift;
    }

    public void MoveMarkerTo(UITextLabel label, bool instant)
    {
        if (!popupMarker)
            return;
        markedLabel = label;
        if (popupMarker.GetRecord() == null)
            return;
        Vector3 p = MarkerTargetPosition();
        if (instant || !animatePopup)
        {
            popupMarker.cachedTransform.localPosition = p;
            return;
        }
        UIPositionTween tween = UIPositionTween.Begin(popupMarker.gameObject, MarkerSeconds, p);
        if (tween)
            tween.method = UITweenMethod.EaseOut;
        if (!markerFollowing && gameObject.activeInHierarchy)
        {
            markerFollowing = true;
            StartCoroutine(FollowMarker());
        }
    }

    private IEnumerator FollowMarker()
    {
        while (popupMarker)
        {
            UIPositionTween tween = popupMarker.GetComponent<UIPositionTween>();
            if (!tween || !tween.enabled)
                break;
            tween.to = MarkerTargetPosition();
            yield return null;
        }
        markerFollowing = false;
    }

    public void ChooseLabel(UITextLabel label, bool instant)
    {
        MoveMarkerTo(label, instant);
        UIDelegateListener listener = label ? label.GetComponent<UIDelegateListener>() : null;
        if (listener)
            value = listener.parameter as string;
        UISoundTrigger[] sounds = GetComponents<UISoundTrigger>();
        for (int i = 0; i < sounds.Length; i++)
        {
            if (sounds[i].soundTrigger == UISoundTrigger.SoundTrigger.Tap)
                UIKitTools.PlayOneShotSound(sounds[i].clip, sounds[i].volume, sounds[i].pitch);
        }
    }

    private void Fade(UIWidget w, Color to)
    {
        UIColorTween tween = UIColorTween.Begin(w.gameObject, PopupSeconds, to);
        if (tween)
            tween.method = UITweenMethod.EaseOut;
    }

    public void FadeInWidget(UIWidget w)
    {
        Color c = w.color;
        w.color = new Color(c.r, c.g, c.b, 0F);
        Fade(w, c);
    }

    public void SlideInWidget(UIWidget w, bool above, float bottom)
    {
        Transform t = w.cachedTransform;
        Vector3 p = t.localPosition;
        t.localPosition = above ? new Vector3(p.x, bottom, p.z) : new Vector3(p.x, 0F, p.z);
        UIPositionTween tween = UIPositionTween.Begin(w.gameObject, PopupSeconds, p);
        if (tween)
            tween.method = UITweenMethod.EaseOut;
    }

    public void AnimateWidget(UIWidget w, bool above, float bottom)
    {
        FadeInWidget(w);
        SlideInWidget(w, above, bottom);
    }

    public void GrowBackground(UIWidget w, bool above, float bottom)
    {
        float line = (float)effectiveTextSize * effectiveTextScale;
        float m = line + backgroundInset * 2F;
        Transform t = w.cachedTransform;
        t.localScale = new Vector3(1F, m / (float)w.height, 1F);
        UIScaleTween grow = UIScaleTween.Begin(w.gameObject, PopupSeconds, Vector3.one);
        if (grow)
            grow.method = UITweenMethod.EaseOut;
        if (!above)
            return;
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(p.x, p.y - (float)w.height + m, p.z);
        UIPositionTween slide = UIPositionTween.Begin(w.gameObject, PopupSeconds, p);
        if (slide)
            slide.method = UITweenMethod.EaseOut;
    }

    public void OpenPopup()
    {
        if (!UIKitTools.IsLive(this) || popupRoot || !skinAtlas || !hasFont || options.Count == 0)
        {
            OnSelectChange(false);
            return;
        }
        optionLabels.Clear();
        Transform t = transform;
        if (!hostPanel)
            hostPanel = UIPanel.FindForTransform(t, false);
        if (!hostPanel)
            return;
        ownsKeyInput = true;
        Bounds b = UIGeometryMath.RelativeWidgetBounds(t.parent, t);

        popupRoot = new GameObject(UIKitConstants.PickerPopupName);
        popupRoot.layer = gameObject.layer;
        Transform root = popupRoot.transform;
        root.parent = t.parent;
        root.localPosition = b.min;
        root.localRotation = Quaternion.identity;
        root.localScale = Vector3.one;

        popupBackground = UIKitTools.CreateAtlasSprite(popupRoot, skinAtlas, panelSpriteName);
        popupBackground.pivot = UIWidgetPivot.TopLeft;
        popupBackground.depth = UIKitTools.NextWidgetDepth(hostPanel.gameObject);
        popupBackground.color = popupColor;
        Vector4 border = popupBackground.insets;
        float bl = border.x;
        float bb = border.y;
        backgroundInset = bb;
        popupBackground.cachedTransform.localPosition = new Vector3(0F, bb, 0F);

        popupMarker = UIKitTools.CreateAtlasSprite(popupRoot, skinAtlas, markerSpriteName);
        popupMarker.pivot = UIWidgetPivot.TopLeft;
        popupMarker.color = markerColor;
        UISpriteData markerRecord = popupMarker.GetRecord();
        if (markerRecord == null)
        {
            // Without the marker's sprite the popup cannot be laid out; leave nothing half built behind.
            Debug.LogWarning(UIKitTools.HierarchyPath(gameObject) + UIKitConstants.PickerNoMarkerWarning + markerSpriteName + "'",
                             this);
            ClosePopup();
            return;
        }

        float h = popupMarker.insets.w;
        int s = effectiveTextSize;
        float k = effectiveTextScale;
        float line = (float)s * k;
        float x = 0F;
        float y = -optionPadding.y;
        if (!options.Contains(selectedOption))
            selectedOption = null;

        for (int i = 0; i < options.Count; i++)
        {
            string o = options[i];
            UITextLabel label = UIKitTools.CreateWidget<UITextLabel>(popupRoot);
            label.name = i.ToString(System.Globalization.CultureInfo.InvariantCulture);
            label.pivot = UIWidgetPivot.TopLeft;
            label.glyphFont = glyphFont;
            label.engineFont = engineFont;
            label.fontSize = textSize;
            label.textStyle = textStyle;
            label.text = localizeOptions ? LocalizationTable.Get(o) : o;
            label.color = optionTextColor;
            float lx = bl + optionPadding.x - label.pivotOffset.x;
            label.cachedTransform.localPosition = new Vector3(lx, y, -1F);
            label.fitMode = UILabelFit.GrowBoth;
            label.alignment = textAlignment;
            y = y - line;
            y = y - optionPadding.y;
            x = Mathf.Max(x, label.printedSize.x);
            UIDelegateListener listener = UIDelegateListener.Attach(label.gameObject);
            listener.onHover = OnOptionHover;
            listener.onPress = OnOptionPress;
            listener.onTap = OnOptionTap;
            listener.parameter = o;
            if (o == selectedOption || (i == 0 && string.IsNullOrEmpty(selectedOption)))
                MoveMarkerTo(label, true);
            optionLabels.Add(label);
        }

        float pad = bl + optionPadding.x;
        x = Mathf.Max(x, b.size.x * k - pad * 2F);
        Vector3 c = new Vector3(x / 2F, -(float)s / 2F, 0F);
        Vector3 z = new Vector3(x, line + optionPadding.y, 1F);
        for (int i = 0; i < optionLabels.Count; i++)
        {
            UITextLabel label = optionLabels[i];
            UIKitTools.EnsureWidgetCollider(label.gameObject);
            label.autoFitCollider = false;
            BoxCollider box = label.GetComponent<BoxCollider>();
            if (box)
            {
                box.center = new Vector3(c.x, c.y, box.center.z);
                box.size = z;
            }
            else
            {
                BoxCollider2D box2D = label.GetComponent<BoxCollider2D>();
                if (box2D)
                {
                    box2D.center = new Vector2(c.x, c.y);
                    box2D.size = new Vector2(z.x, z.y);
                }
            }
        }

        int w = Mathf.RoundToInt(x);
        x = x + pad * 2F;
        y = y - bb;
        popupBackground.width = Mathf.RoundToInt(x);
        popupBackground.height = Mathf.RoundToInt(-y + bb);
        for (int i = 0; i < optionLabels.Count; i++)
        {
            optionLabels[i].fitMode = UILabelFit.ShrinkToFit;
            optionLabels[i].width = w;
        }

        float f = 2F * skinAtlas.pixelScale;
        popupMarker.width = Mathf.RoundToInt(x - pad * 2F + popupMarker.insets.x * f);
        popupMarker.height = Mathf.RoundToInt(line + h * f);

        bool above = placement == PopupPlacement.AboveControl;
        if (placement == PopupPlacement.Automatic)
        {
            Camera cam = UIKitTools.CameraSeeingLayer(gameObject.layer);
            above = cam && cam.WorldToViewportPoint(t.position).y < 0.5F;
        }
        if (animatePopup)
        {
            float bottom = y + line;
            AnimateWidget(popupMarker, above, bottom);
            for (int i = 0; i < optionLabels.Count; i++)
                AnimateWidget(optionLabels[i], above, bottom);
            FadeInWidget(popupBackground);
            GrowBackground(popupBackground, above, bottom);
        }
        if (above)
            root.localPosition = new Vector3(b.min.x, b.max.y - y - bb, b.min.z);
    }

    public void ClosePopup()
    {
        if (!popupRoot)
            return;
        optionLabels.Clear();
        ownsKeyInput = false;
        if (animatePopup && Application.isPlaying)
        {
            UIWidget[] widgets = popupRoot.GetComponentsInChildren<UIWidget>();
            for (int i = 0; i < widgets.Length; i++)
            {
                Color c = widgets[i].color;
                Fade(widgets[i], new Color(c.r, c.g, c.b, 0F));
            }
            Collider[] colliders = popupRoot.GetComponentsInChildren<Collider>();
            for (int i = 0; i < colliders.Length; i++)
                colliders[i].enabled = false;
            Collider2D[] colliders2D = popupRoot.GetComponentsInChildren<Collider2D>();
            for (int i = 0; i < colliders2D.Length; i++)
                colliders2D[i].enabled = false;
            Object.Destroy(popupRoot, PopupSeconds);
        }
        else
        {
            UIKitTools.DestroySafe(popupRoot);
        }
        popupBackground = null;
        popupMarker = null;
        popupRoot = null;
    }
}
