using System.Collections.Generic;
using System.Text;
using VeltoEngine;

public enum UITextInputType
{
    Standard = 0,
    AutoCorrect = 1,
    Password = 2,
}

public enum UITextValidation
{
    NoValidation = 0,
    Integer = 1,
    Decimal = 2,
    Alphanumeric = 3,
    LowercaseAlphanumeric = 4,
    PersonName = 5,
}

// Turns a text label into an editable field: value, caret and selection, validation, a character
// limit, saving under a preferences key and the on-screen keyboard of touch devices.
public class UITextInput : MonoBehaviour
{
    public delegate char Validator(string text, int position, char ch);

    public UITextLabel label;
    public UITextInputType inputType = UITextInputType.Standard;
    public int keyboardType;
    public bool hideKeyboardInput;
    public UITextValidation validation = UITextValidation.NoValidation;
    public Validator validator;
    public int characterLimit;
    public bool selectAllOnFocus = true;
    public string saveKey;
    public bool loadSaved = true;
    public Color activeTextColor = Color.white;
    public Color defaultColor = Color.white;
    public Color caretColor = new Color(1F, 1F, 1F, 0.8F);
    public Color selectionColor = new Color(1F, 0.8745098F, 0.5529412F, 0.5F);
    public List<UICallbackBinding> submitCallbacks = new List<UICallbackBinding>();
    public List<UICallbackBinding> changeCallbacks = new List<UICallbackBinding>();

    [SerializeField] private string fieldValue = "";
    [SerializeField] private string fieldDefaultText = "";

    [System.NonSerialized] private bool needsInit = true;
    [System.NonSerialized] private UIWidgetPivot defaultPivot = UIWidgetPivot.Left;
    [System.NonSerialized] private int selStart;
    [System.NonSerialized] private int selEnd;
    [System.NonSerialized] private string keyboardText = "";
    // What the length limit left out of the text typed last, while the value stays as it left it.
    [System.NonSerialized] private readonly LeftOutUnits leftOut = new LeftOutUnits();
    [System.NonSerialized] private UITextureWidget caretWidget;
    [System.NonSerialized] private UITextureWidget highlightWidget;
    [System.NonSerialized] private Texture2D blankTexture;
    [System.NonSerialized] private float nextBlink;
    [System.NonSerialized] private float lastAlpha;
    [System.NonSerialized] private int selectFrame = -1;

    public static UITextInput selectedInput;
    public static UITextInput notifyingInput;
    public static TouchScreenKeyboard keyboard;
    static bool waitingForKeyboard;
    static int drawOffset;
    static string lastComposition = "";

    const int KeyLeftShift = 304;
    const int KeyRightShift = 303;

    public string value
    {
        get
        {
            if (needsInit)
                PrepareFromLabel();
            return fieldValue;
        }
        set { Set(value); }
    }

    public string defaultText
    {
        get { return fieldDefaultText; }
        set
        {
            if (needsInit)
                PrepareFromLabel();
            fieldDefaultText = value;
            UpdateLabel();
        }
    }

    public bool isSelected
    {
        get { return selectedInput == this; }
        set
        {
            if (value)
                UICamera.selection = gameObject;
            else if (selectedInput == this)
                UICamera.selection = null;
        }
    }

    public void RemoveFocus()
    {
        isSelected = false;
    }

    bool KeyboardOwnsEditing
    {
        get { return keyboard != null && !TouchScreenKeyboard.hideInput; }
    }

    bool KeyboardInputHidden
    {
        get { return hideKeyboardInput && label && label.lineLimit == 1 && inputType != UITextInputType.Password; }
    }

    int Clamp(int index)
    {
        int n = fieldValue != null ? fieldValue.Length : 0;
        return index < 0 ? 0 : (index > n ? n : index);
    }

    public int cursorPosition
    {
        get
        {
            if (KeyboardOwnsEditing)
                return value.Length;
            return isSelected ? Clamp(selEnd) : value.Length;
        }
        set
        {
            if (!isSelected || KeyboardOwnsEditing)
                return;
            selEnd = Clamp(value);
            UpdateLabel();
        }
    }

    public int selectionEnd
    {
        get { return cursorPosition; }
        set { cursorPosition = value; }
    }

    public int selectionStart
    {
        get
        {
            if (KeyboardOwnsEditing)
                return 0;
            return isSelected ? Clamp(selStart) : value.Length;
        }
        set
        {
            if (!isSelected || KeyboardOwnsEditing)
                return;
            selStart = Clamp(value);
            UpdateLabel();
        }
    }

    public UITextureWidget caret
    {
        get { return caretWidget; }
    }

    // A selection end inside a character (a letter with its marks, an emoji sequence, a flag) takes
    // in the whole character; a caret inside one stands after it, so typing there keeps it.
    int SelectionLow
    {
        get
        {
            int a = Clamp(Mathf.Min(selStart, selEnd));
            return a == Clamp(Mathf.Max(selStart, selEnd)) ? TextElements.Ceiling(fieldValue, a) : TextElements.Floor(fieldValue, a);
        }
    }

    int SelectionHigh
    {
        get { return TextElements.Ceiling(fieldValue, Clamp(Mathf.Max(selStart, selEnd))); }
    }

    static bool PairAt(string s, int i)
    {
        return i >= 0 && i + 1 < s.Length && char.IsHighSurrogate(s[i]) && char.IsLowSurrogate(s[i + 1]);
    }

    public string TextBeforeSelection
    {
        get
        {
            string v = value;
            if (string.IsNullOrEmpty(v))
                return "";
            return v.Substring(0, SelectionLow);
        }
    }

    public string TextAfterSelection
    {
        get
        {
            string v = value;
            if (string.IsNullOrEmpty(v))
                return "";
            return v.Substring(SelectionHigh);
        }
    }

    public string SelectedText
    {
        get
        {
            string v = value;
            if (string.IsNullOrEmpty(v) || selStart == selEnd)
                return "";
            int a = SelectionLow;
            return v.Substring(a, SelectionHigh - a);
        }
    }

    public void Start()
    {
        if (loadSaved && !string.IsNullOrEmpty(saveKey))
            LoadValue();
        else
            Set(fieldValue.Replace(UIKitConstants.InputEscapedNewLine, "\n"));
    }

    public void OnDisable()
    {
        Cleanup();
    }

    public virtual void Cleanup()
    {
        if (highlightWidget)
            highlightWidget.enabled = false;
        if (caretWidget)
            caretWidget.enabled = false;
        if (blankTexture)
        {
            UIKitTools.DestroySafe(blankTexture);
            blankTexture = null;
        }
    }

    // The value of a password field is never written to the preferences.
    public void SaveValue()
    {
        SaveValue(fieldValue);
    }

    public void SaveValue(string text)
    {
        if (string.IsNullOrEmpty(saveKey) || inputType == UITextInputType.Password)
            return;
        if (string.IsNullOrEmpty(text))
            PlayerPrefs.DeleteKey(saveKey);
        else
            PlayerPrefs.SetString(saveKey, text);
    }

    public void LoadValue()
    {
        if (string.IsNullOrEmpty(saveKey))
            return;
        string v = fieldValue.Replace(UIKitConstants.InputEscapedNewLine, "\n");
        fieldValue = "";
        if (inputType != UITextInputType.Password && PlayerPrefs.HasKey(saveKey))
            v = PlayerPrefs.GetString(saveKey);
        Set(v);
    }

    public void Set(string v)
    {
        Set(v, null);
    }

    // held: the value the on-screen keyboard's text goes on from, kept whole by the limit's cut.
    void Set(string v, string held)
    {
        if (needsInit)
            PrepareFromLabel();
        drawOffset = 0;
        if (v != null && (int)Application.platform == 22)
            v = v.Replace(UIKitConstants.InputPlatformReplaced, UIKitConstants.InputPlatformReplacement);
        string whole = held != null ? ValidateText(v, null, false) : null;
        v = ValidateText(v, held);
        if (whole != null && whole.Length > v.Length && whole.StartsWith(v, System.StringComparison.Ordinal))
            leftOut.Note(v, v.Length, whole.Substring(v.Length));
        if (isSelected && keyboard != null && keyboardText != v)
        {
            keyboard.text = v;
            keyboardText = v;
        }
        if (v == fieldValue)
            return;
        fieldValue = v;
        loadSaved = false;
        if (isSelected)
        {
            selStart = v.Length;
            selEnd = v.Length;
        }
        else
        {
            SaveValue(v);
        }
        UpdateLabel();
        NotifyChange();
    }

    public string ValidateText(string s)
    {
        return ValidateText(s, null);
    }

    string ValidateText(string s, string held)
    {
        return ValidateText(s, held, true);
    }

    string ValidateText(string s, string held, bool cut)
    {
        if (string.IsNullOrEmpty(s))
            return "";
        StringBuilder b = new StringBuilder(s.Length);
        for (int i = 0; i < s.Length; i += UnitLength(s, i))
            AppendValidated(b, s, i);
        string v = b.ToString();
        // The cut keeps every character whole.
        if (cut && characterLimit > 0 && v.Length > characterLimit)
            v = v.Substring(0, TextElements.Cut(v, characterLimit, held));
        return v;
    }

    // A surrogate pair is one character of two code units; any other code unit is one.
    static int UnitLength(string s, int i)
    {
        return PairAt(s, i) ? 2 : 1;
    }

    // Validates the character at i (both halves of a pair) and appends what is kept. A pair is kept
    // whole or not at all, and a lone surrogate never.
    void AppendValidated(StringBuilder b, string s, int i)
    {
        char c = s[i];
        if (PairAt(s, i))
        {
            char high = ValidateOne(b.ToString(), b.Length, c);
            if (!char.IsHighSurrogate(high))
                return;
            char low = ValidateOne(b.ToString() + high, b.Length + 1, s[i + 1]);
            if (!char.IsLowSurrogate(low))
                return;
            b.Append(high);
            b.Append(low);
            return;
        }
        if (char.IsSurrogate(c))
            return;
        char v = ValidateOne(b.ToString(), b.Length, c);
        if (v != 0 && !char.IsSurrogate(v))
            b.Append(v);
    }

    char ValidateOne(string text, int position, char c)
    {
        if (validator != null)
            return validator(text, position, c);
        if (validation != UITextValidation.NoValidation)
            return ValidateChar(text, position, c);
        return c;
    }

    public char ValidateChar(string text, int position, char c)
    {
        if (validation == UITextValidation.NoValidation || !enabled)
            return c;
        switch (validation)
        {
            case UITextValidation.Integer:
            case UITextValidation.Decimal:
                if (c >= '0' && c <= '9')
                    return c;
                if (c == '-' && position == 0 && text.IndexOf(UIKitConstants.InputMinus, System.StringComparison.Ordinal) < 0)
                    return c;
                if (c == '.' && validation == UITextValidation.Decimal &&
                    text.IndexOf(UIKitConstants.InputPoint, System.StringComparison.Ordinal) < 0)
                    return c;
                return (char)0;
            case UITextValidation.Alphanumeric:
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                    return c;
                return (char)0;
            case UITextValidation.LowercaseAlphanumeric:
                if (c >= 'A' && c <= 'Z')
                    return (char)(c - 'A' + 'a');
                if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                    return c;
                return (char)0;
            case UITextValidation.PersonName:
                return ValidateNameChar(text, position, c);
        }
        return (char)0;
    }

    static char ValidateNameChar(string text, int position, char c)
    {
        int n = text.Length;
        char prev = n == 0 ? ' ' : text[position < 0 ? 0 : (position > n - 1 ? n - 1 : position)];
        int after = position + 1;
        char next = n == 0 ? '\n' : text[after < 0 ? 0 : (after > n - 1 ? n - 1 : after)];
        char apostrophe = UIKitConstants.InputApostrophe[0];
        if (c >= 'a' && c <= 'z')
            return prev == ' ' ? (char)(c - 'a' + 'A') : c;
        if (c >= 'A' && c <= 'Z')
            return prev == ' ' || prev == apostrophe ? c : (char)(c - 'A' + 'a');
        if (c == apostrophe)
        {
            if (prev != ' ' && prev != apostrophe && next != apostrophe &&
                text.IndexOf(UIKitConstants.InputApostrophe, System.StringComparison.Ordinal) < 0)
                return c;
            return (char)0;
        }
        if (c == ' ')
        {
            if (prev != ' ' && prev != apostrophe && next != ' ' && next != apostrophe)
                return c;
            return (char)0;
        }
        return (char)0;
    }

    // Inserts a character (a letter with its marks, an emoji sequence, a flag) at a time, each whole
    // or not at all, up to the first that does not fit the limit: no later one goes in past it.
    public virtual void Insert(string text)
    {
        string left = TextBeforeSelection;
        string right = TextAfterSelection;
        StringBuilder b = new StringBuilder(left);
        string refused = null;
        if (text != null)
        {
            // What goes on a character the limit left out of the text typed last is left out too.
            int i = 0;
            if (Clamp(selStart) != Clamp(selEnd))
                leftOut.Forget();
            else
                i = leftOut.TakeContinuation(fieldValue, left.Length, text);
            while (i < text.Length)
            {
                // Cut as the value cuts it: units that go on the character before (the rest of one an
                // earlier frame's text began) end where that character ends, whole or not at all.
                string before = b.ToString();
                int end = i + TextElements.Next(before + text.Substring(i), before.Length) - before.Length;
                if (end > text.Length)
                    end = text.Length;
                if (text[i] == '\b')
                {
                    // The final value is built from the captured parts, so a backspace here takes back
                    // the last character built so far.
                    string built = b.ToString();
                    b.Length = TextElements.Previous(built, built.Length);
                    i++;
                    continue;
                }
                if (characterLimit > 0 && b.Length + right.Length + end - i > characterLimit)
                {
                    refused = text.Substring(i);
                    break;
                }
                for (; i < end; i += UnitLength(text, i))
                    AppendValidated(b, text, i);
            }
        }
        selStart = b.Length;
        selEnd = b.Length;
        for (int i = 0; i < right.Length; i += UnitLength(right, i))
            AppendValidated(b, right, i);
        fieldValue = b.ToString();
        if (refused != null)
            leftOut.Note(fieldValue, selStart, refused);
        UpdateLabel();
        NotifyChange();
    }

    public void Backspace()
    {
        string v = value;
        if (string.IsNullOrEmpty(v))
            return;
        selStart = Clamp(selStart);
        selEnd = Clamp(selEnd);
        if (selStart == selEnd)
        {
            if (selEnd == 0)
                return;
            // The character before the caret goes whole; a caret inside one takes all of it.
            selEnd = TextElements.Previous(v, TextElements.Ceiling(v, selEnd));
        }
        Insert("");
    }

    public void Submit()
    {
        if (!UIKitTools.IsLive(this))
            return;
        if (notifyingInput == null)
        {
            notifyingInput = this;
            UICallbackBinding.ExecuteAll(submitCallbacks);
            notifyingInput = null;
        }
        SaveValue(fieldValue);
    }

    void NotifyChange()
    {
        if (notifyingInput == null && UICallbackBinding.AnyBound(changeCallbacks))
        {
            notifyingInput = this;
            UICallbackBinding.ExecuteAll(changeCallbacks);
            notifyingInput = null;
        }
    }

    void PrepareFromLabel()
    {
        if (!needsInit || !label)
            return;
        needsInit = false;
        fieldDefaultText = label.text;
        defaultColor = label.color;
        label.parseMarkup = false;
        if (label.alignment == 4)
        {
            label.alignment = 1;
            Debug.LogWarning(UIKitConstants.InputJustifiedWarning, this);
        }
        defaultPivot = label.pivot;
        UpdateLabel();
    }

    public void OnSelectChange(bool selected)
    {
        if (selected)
        {
            selectedInput = this;
            if (needsInit)
                PrepareFromLabel();
            if (label && UIKitTools.IsLive(this))
                selectFrame = Time.frameCount;
            return;
        }
        if (needsInit)
            PrepareFromLabel();
        if (label && UIKitTools.IsLive(this))
        {
            if (keyboard != null)
            {
                waitingForKeyboard = false;
                keyboard.active = false;
                keyboard = null;
            }
            if (string.IsNullOrEmpty(fieldValue))
            {
                label.text = fieldDefaultText;
                label.color = defaultColor;
            }
            else
            {
                label.text = fieldValue;
            }
            Input.imeCompositionMode = IMECompositionMode.Auto;
            RestoreLabelPivot();
        }
        if (selectedInput == this)
            selectedInput = null;
        UpdateLabel();
    }

    public virtual void Update()
    {
        if (selectedInput != this)
            return;
        if (needsInit)
            PrepareFromLabel();
        if (waitingForKeyboard)
        {
            if (keyboard != null && !keyboard.active)
                return;
            waitingForKeyboard = false;
        }
        if (selectFrame != -1 && Time.frameCount > selectFrame)
        {
            selectFrame = -1;
            Activate();
            if (string.IsNullOrEmpty(Input.inputString))
                return;
        }
        if (keyboard != null)
        {
            ReadKeyboard();
        }
        else
        {
            string c = Input.compositionString ?? "";
            if (c.Length == 0)
            {
                // The characters typed between two keys go in together, so that the limit keeps
                // the first ones that fit and none after them.
                string typed = Input.inputString ?? "";
                StringBuilder run = new StringBuilder();
                for (int i = 0; i < typed.Length; i = TextElements.Next(typed, i))
                {
                    char ch = typed[i];
                    if (ch >= ' ' && (ch < '\uF700' || ch > '\uF703'))
                    {
                        run.Append(typed, i, TextElements.Next(typed, i) - i);
                        continue;
                    }
                    if (run.Length > 0)
                    {
                        Insert(run.ToString());
                        run.Length = 0;
                    }
                    if (ch == '\b')
                    {
                        Backspace();
                    }
                    else if (ch == '\n' || ch == '\r')
                    {
                        // Return (a line feed, or a carriage return with or without one) submits; a
                        // one-line field also lets go of the focus and takes no more keys.
                        Submit();
                        if (!label || label.lineLimit == 1)
                        {
                            isSelected = false;
                            return;
                        }
                    }
                }
                if (run.Length > 0)
                    Insert(run.ToString());
            }
            if (c != lastComposition)
            {
                selEnd = c.Length == 0 ? selStart : Clamp(fieldValue.Length + c.Length);
                lastComposition = c;
                UpdateLabel();
                NotifyChange();
            }
        }
        if (caretWidget && nextBlink < UIUnscaledClock.now)
        {
            nextBlink = UIUnscaledClock.now + 0.5F;
            caretWidget.enabled = !caretWidget.enabled;
        }
        if (isSelected && label && label.cumulativeAlpha != lastAlpha)
            UpdateLabel();
    }

    void Activate()
    {
        selEnd = fieldValue.Length;
        drawOffset = 0;
        selStart = selectAllOnFocus ? 0 : selEnd;
        if (label)
            label.color = activeTextColor;
        int platform = (int)Application.platform;
        // A device without an on-screen keyboard types through the frame's input string.
        if ((platform == 8 || platform == 11 || (platform >= 18 && platform <= 22)) &&
            TouchScreenKeyboard.supportedOnPlatform)
        {
            bool hidden = KeyboardInputHidden;
            TouchScreenKeyboard.hideInput = hidden;
            if (inputType == UITextInputType.Password)
            {
                keyboard = TouchScreenKeyboard.Show(fieldValue, (TouchScreenKeyboardType)0, false, false, true);
                selStart = selEnd;
            }
            else if (hidden)
            {
                keyboard = TouchScreenKeyboard.Show(UIKitConstants.KeyboardSentinel, (TouchScreenKeyboardType)keyboardType,
                                                    false, false, false, false, fieldDefaultText);
                keyboard.text = UIKitConstants.KeyboardSentinel;
            }
            else
            {
                bool multi = label && label.lineLimit != 1;
                keyboard = TouchScreenKeyboard.Show(fieldValue, (TouchScreenKeyboardType)keyboardType,
                                                    inputType == UITextInputType.AutoCorrect, multi, false, false,
                                                    fieldDefaultText);
                selStart = selEnd;
            }
            waitingForKeyboard = true;
        }
        else
        {
            Vector3 corner = label ? label.cornersWorld[0] : transform.position;
            UICamera cam = UICamera.processingCamera;
            Vector3 screen = cam && cam.ownCamera ? cam.ownCamera.WorldToScreenPoint(corner) : corner;
            Input.imeCompositionMode = IMECompositionMode.On;
            Input.compositionCursorPos = new Vector2(screen.x, (float)Screen.height - screen.y);
        }
        UpdateLabel();
    }

    void ReadKeyboard()
    {
        string t = keyboard.text ?? "";
        if (KeyboardInputHidden)
        {
            if (t != UIKitConstants.KeyboardSentinel)
            {
                if (t.Length > 0)
                    Insert(t.Substring(1));
                else
                    Backspace();
                keyboard.text = UIKitConstants.KeyboardSentinel;
            }
        }
        else if (t != keyboardText)
        {
            // Typed on from the value: what goes on a character the limit left out is left out too.
            string v = fieldValue;
            if (t.StartsWith(v, System.StringComparison.Ordinal) && t.Length > v.Length)
            {
                int taken = leftOut.TakeContinuation(v, v.Length, t.Substring(v.Length));
                if (taken > 0)
                    t = t.Remove(v.Length, taken);
            }
            else
            {
                leftOut.Forget();
            }
            keyboardText = t;
            Set(t, v);
            if (keyboard != null && keyboard.text != fieldValue)
            {
                keyboard.text = fieldValue;
                keyboardText = fieldValue;
            }
        }
        if (keyboard != null && (keyboard.done || !keyboard.active))
        {
            bool cancelled = keyboard.wasCanceled;
            if (!cancelled)
                Submit();
            keyboard = null;
            isSelected = false;
            keyboardText = "";
        }
    }

    public void OnPressChange(bool pressed)
    {
        if (!pressed || !isSelected || !label || !PointerScheme())
            return;
        int index = CharacterIndexAtPointer();
        selectionEnd = index;
        if (!Input.GetKey((KeyCode)KeyLeftShift) && !Input.GetKey((KeyCode)KeyRightShift))
            selectionStart = index;
    }

    public void OnDragMove(Vector2 delta)
    {
        if (!label || !PointerScheme())
            return;
        selectionEnd = CharacterIndexAtPointer();
    }

    static bool PointerScheme()
    {
        return UICamera.inputScheme == UIInputScheme.Mouse || UICamera.inputScheme == UIInputScheme.Touch;
    }

    int CharacterIndexAtPointer()
    {
        Vector3[] c = label.cornersWorld;
        Vector3 normal = Vector3.Cross(c[1] - c[0], c[2] - c[0]);
        Ray ray = UICamera.pointerRay;
        float facing = Vector3.Dot(ray.direction, normal);
        if (facing == 0F)
            return 0;
        float distance = Vector3.Dot(c[0] - ray.origin, normal) / facing;
        if (distance < 0F)
            return 0;
        Vector3 hit = ray.origin + ray.direction * distance;
        return label.CharacterIndexAt(hit, false) + drawOffset;
    }

    public void UpdateLabel()
    {
        if (!label)
            return;
        if (needsInit)
            PrepareFromLabel();
        bool selected = isSelected;
        string composition = Input.compositionString ?? "";
        bool empty = string.IsNullOrEmpty(fieldValue) && composition.Length == 0;
        label.color = empty && !selected ? defaultColor : activeTextColor;
        string d;
        if (empty)
        {
            d = selected ? "" : fieldDefaultText;
            RestoreLabelPivot();
        }
        else
        {
            d = DisplayedValue();
            if (selected && composition.Length > 0)
            {
                int at = Mathf.Min(d.Length, cursorPosition);
                d = d.Insert(at, composition);
            }
            if (selected && label.fitMode == UILabelFit.ClipToBox && label.lineLimit == 1)
            {
                int caretIndex = Clamp(selEnd);
                int o = label.FitOffset(d);
                if (o == 0)
                {
                    drawOffset = 0;
                    RestoreLabelPivot();
                }
                else if (caretIndex < drawOffset)
                {
                    drawOffset = caretIndex;
                    PinLabel(0);
                }
                else if (o < drawOffset)
                {
                    drawOffset = o;
                    PinLabel(0);
                }
                else
                {
                    int o2 = label.FitOffset(d.Substring(0, Mathf.Min(caretIndex, d.Length)));
                    if (o2 > drawOffset)
                    {
                        drawOffset = o2;
                        PinLabel(2);
                    }
                }
                if (drawOffset != 0)
                    d = d.Substring(Mathf.Min(drawOffset, d.Length));
            }
            else
            {
                drawOffset = 0;
                RestoreLabelPivot();
            }
        }
        label.text = d;
        if (selected && (keyboard == null || TouchScreenKeyboard.hideInput))
            DrawCaret();
        else
            Cleanup();
    }

    string DisplayedValue()
    {
        if (inputType != UITextInputType.Password)
            return fieldValue;
        UIKitFont font = label.kitFont;
        UIGlyphTable data = font ? font.bitmapData : null;
        string mask = data != null && data.HasGlyphs && data.FindGlyph('*') == null ? UIKitConstants.PasswordMaskFallback
                                                                                    : UIKitConstants.PasswordMask;
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < fieldValue.Length; i++)
            b.Append(mask);
        return b.ToString();
    }

    void DrawCaret()
    {
        int s = Clamp(selStart) - drawOffset;
        int e = Clamp(selEnd) - drawOffset;
        if (!blankTexture)
        {
            blankTexture = new Texture2D(2, 2, (TextureFormat)5, false);
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 2; x++)
                    blankTexture.SetPixel(x, y, Color.white);
            blankTexture.Apply();
        }
        if (s != e)
            highlightWidget = Overlay(highlightWidget, UIKitConstants.InputHighlightName);
        caretWidget = Overlay(caretWidget, UIKitConstants.InputCaretName);
        label.BuildCaretAndSelection(s, e, caretWidget.meshData, s != e ? highlightWidget.meshData : null, caretColor,
                                     selectionColor);
        if (highlightWidget)
            highlightWidget.enabled = s != e && highlightWidget.meshData.HasVertices;
        nextBlink = UIUnscaledClock.now + 0.5F;
        lastAlpha = label.cumulativeAlpha;
    }

    UITextureWidget Overlay(UITextureWidget w, string name)
    {
        if (!w)
        {
            w = UIKitTools.CreateWidget<UITextureWidget>(label.gameObject);
            w.name = name;
            w.mainTexture = blankTexture;
            w.refillOnChange = false;
            w.pivot = label.pivot;
            w.AnchorTo(label.cachedTransform);
        }
        else
        {
            w.pivot = label.pivot;
            w.mainTexture = blankTexture;
            w.MarkDirty();
            w.enabled = true;
        }
        return w;
    }

    void PinLabel(int column)
    {
        int row = (int)defaultPivot / 3;
        label.pivot = (UIWidgetPivot)(row * 3 + column);
    }

    void RestoreLabelPivot()
    {
        if (label && label.pivot != defaultPivot)
            label.pivot = defaultPivot;
    }
}
