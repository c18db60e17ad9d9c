using System;
using System.Collections.Generic;
using VeltoEngine.Events;

namespace VeltoEngine.UI
{
    // A single- or multi-line text input: its data, content presets, character rules and editing
    // operations. Focus, keys and the device keyboard, and the drawing, are in the other two parts.
    // A field's text is never printed, logged or shown in a text form: hidden input holds passwords.
    public partial class TextEntryField : FocusableControl
    {
        public enum TextContentKind
        {
            FreeText = 0,
            SpellChecked = 1,
            WholeNumber = 2,
            FractionalNumber = 3,
            LettersAndDigits = 4,
            PersonName = 5,
            MailAddress = 6,
            Masked = 7,
            MaskedDigits = 8,
            Tailored = 9,
        }

        public enum TextInputKind
        {
            Plain = 0,
            Corrected = 1,
            Hidden = 2,
        }

        public enum CharacterRule
        {
            Unchecked = 0,
            SignedInteger = 1,
            SignedDecimal = 2,
            AsciiLetterOrDigit = 3,
            PersonalName = 4,
            MailAddressChars = 5,
        }

        public enum LineMode
        {
            OneLine = 0,
            MultiLineEnterCommits = 1,
            MultiLineEnterBreaks = 2,
        }

        public enum KeyOutcome
        {
            KeepEditing = 0,
            EndEditing = 1,
        }

        [Serializable]
        public class EditEndedEvent : ScriptEvent<string>
        {
        }

        [Serializable]
        public class TextChangedEvent : ScriptEvent<string>
        {
        }

        // Returns the character to insert, or 0 to reject it.
        public delegate char CharacterFilter(string text, int index, char added);

        private const string kDecimalPoint = ".";
        private const string kApostrophe = "'";
        private const string kMailSymbols = "!#$%&'*+-/=?^_`{|}~";

        private static TouchScreenKeyboard s_DeviceKeyboard;
        private static readonly char[] s_WordSeparators = {' ', '.', ','};

        [SerializeField]
        private TextGraphic m_TextLabel;
        [SerializeField]
        private Graphic m_PlaceholderGraphic;
        [SerializeField]
        private EditEndedEvent m_OnEditEnded = new EditEndedEvent();
        [SerializeField]
        private TextChangedEvent m_OnTextChanged = new TextChangedEvent();
        private CharacterFilter m_CharacterFilter;
        [SerializeField]
        private string m_StoredText = string.Empty;
        private RectTransform m_CaretRectTransform;
        private UIVertex[] m_CaretQuad;
        private TextGenerator m_LayoutGenerator;
        private CanvasRenderer m_CaretRenderer;
        private readonly List<UIVertex> m_GeometryBuffer = new List<UIVertex>();
        private Coroutine m_BlinkRoutine;
        private Coroutine m_DragRoutine;
        private string m_TextBeforeEdit = string.Empty;
        private readonly Event m_PendingEvent = new Event();
        [SerializeField]
        private TextContentKind m_ContentKind = TextContentKind.FreeText;
        [SerializeField]
        private TextInputKind m_InputKind = TextInputKind.Plain;
        [SerializeField]
        private char m_MaskCharacter = '*';
        [SerializeField]
        private int m_KeyboardLayout;
        [SerializeField]
        private LineMode m_LineMode = LineMode.OneLine;
        [SerializeField]
        private bool m_HideDeviceInputBox;
        [SerializeField]
        private CharacterRule m_CharacterRule = CharacterRule.Unchecked;
        [SerializeField]
        private int m_MaxLength;
        [SerializeField]
        private Color m_SelectionTint = new Color32(168, 206, 255, 192);
        [SerializeField]
        private float m_BlinkRate = 1.7F;
        private int m_AnchorIndex;
        private int m_CaretIndex;
        private bool m_Editing;
        private bool m_ActivatePending;
        private bool m_DragSelecting;
        private bool m_DragOutside;
        private bool m_CaretShown;
        private float m_BlinkStart;
        private int m_VisibleStart;
        private int m_VisibleEnd;
        private bool m_Abandoned;
        private bool m_PressLatched;
        // A high surrogate typed alone, waiting for its low half.
        private char m_PendingHigh;

        protected TextEntryField() {}

        public TextGraphic textLabel
        {
            get { return m_TextLabel; }
            set { PropertyAssign.AssignReference(ref m_TextLabel, value); }
        }

        public Graphic placeholderGraphic
        {
            get { return m_PlaceholderGraphic; }
            set { PropertyAssign.AssignReference(ref m_PlaceholderGraphic, value); }
        }

        public EditEndedEvent onEditEnded
        {
            get { return m_OnEditEnded; }
            set { PropertyAssign.AssignReference(ref m_OnEditEnded, value); }
        }

        public TextChangedEvent onTextChanged
        {
            get { return m_OnTextChanged; }
            set { PropertyAssign.AssignReference(ref m_OnTextChanged, value); }
        }

        public CharacterFilter characterFilter
        {
            get { return m_CharacterFilter; }
            set { PropertyAssign.AssignReference(ref m_CharacterFilter, value); }
        }

        public Color selectionTint
        {
            get { return m_SelectionTint; }
            set { PropertyAssign.AssignColor(ref m_SelectionTint, value); }
        }

        public int maxLength
        {
            get { return m_MaxLength; }
            set { PropertyAssign.AssignValue(ref m_MaxLength, value); }
        }

        public char maskCharacter
        {
            get { return m_MaskCharacter; }
            set { PropertyAssign.AssignValue(ref m_MaskCharacter, value); }
        }

        public float blinkRate
        {
            get { return m_BlinkRate; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_BlinkRate, value) && m_Editing)
                    EnsureBlinking();
            }
        }

        public TextContentKind contentKind
        {
            get { return m_ContentKind; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_ContentKind, value))
                    ApplyContentKind();
            }
        }

        public LineMode lineMode
        {
            get { return m_LineMode; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_LineMode, value))
                    MakeTailoredUnless(TextContentKind.FreeText, TextContentKind.SpellChecked);
            }
        }

        public TextInputKind inputKind
        {
            get { return m_InputKind; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_InputKind, value))
                    MakeTailored();
            }
        }

        public int keyboardLayout
        {
            get { return m_KeyboardLayout; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_KeyboardLayout, value))
                    MakeTailored();
            }
        }

        public CharacterRule characterRule
        {
            get { return m_CharacterRule; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_CharacterRule, value))
                    MakeTailored();
            }
        }

        // Where the device keyboard shows its own text box, the field draws no caret.
        public bool hideDeviceInputBox
        {
            get
            {
                int platform = (int)Application.platform;
                if (platform == 8 || platform == 11 || platform == 22)
                    return m_HideDeviceInputBox;
                return true;
            }
            set { PropertyAssign.AssignValue(ref m_HideDeviceInputBox, value); }
        }

        // The on-screen keyboard of whichever field is editing, or null.
        public static TouchScreenKeyboard deviceKeyboard { get { return s_DeviceKeyboard; } }

        public bool editing { get { return m_Editing; } }
        public bool abandoned { get { return m_Abandoned; } }
        public bool spansLines { get { return m_LineMode == LineMode.MultiLineEnterCommits || m_LineMode == LineMode.MultiLineEnterBreaks; } }
        public int visibleStart { get { return m_VisibleStart; } }
        public int visibleEnd { get { return m_VisibleEnd; } }

        private static bool KeyboardSupported { get { return TouchScreenKeyboard.supportedOnPlatform; } }

        private static string CompositionText
        {
            get
            {
                string composition = Input.compositionString;
                return composition ?? string.Empty;
            }
        }

        public string enteredText
        {
            get
            {
                if (s_DeviceKeyboard != null && s_DeviceKeyboard.active && KeyboardSupported)
                    return s_DeviceKeyboard.text ?? string.Empty;
                return m_StoredText ?? string.Empty;
            }
            set
            {
                string text = value ?? string.Empty;
                if (enteredText == text)
                    return;
                m_StoredText = text;
                if (s_DeviceKeyboard != null)
                    s_DeviceKeyboard.text = text;
                // Both stored ends are held inside the new text, the caret as well as the anchor.
                if (text.Length < m_AnchorIndex)
                    m_AnchorIndex = text.Length;
                if (text.Length < m_CaretIndex)
                    m_CaretIndex = text.Length;
                RaiseTextChangedAndRefresh();
            }
        }

        // The ends of the selection with the input method's composition, always inside the text.
        public int anchorPos
        {
            get { return Mathf.Clamp(m_AnchorIndex + CompositionText.Length, 0, enteredText.Length); }
            set { m_AnchorIndex = Mathf.Clamp(value, 0, enteredText.Length); }
        }

        public int caretPos
        {
            get { return Mathf.Clamp(m_CaretIndex + CompositionText.Length, 0, enteredText.Length); }
            set { m_CaretIndex = Mathf.Clamp(value, 0, enteredText.Length); }
        }

        public bool HasSelection { get { return anchorPos != caretPos; } }

        public string SelectedText
        {
            get
            {
                int a = anchorPos;
                int c = caretPos;
                if (a == c)
                    return string.Empty;
                // Whole characters, as a cut takes them out.
                string text = enteredText;
                int from = TextElements.Floor(text, Mathf.Min(a, c));
                return text.Substring(from, TextElements.Ceiling(text, Mathf.Max(a, c)) - from);
            }
        }

        private void ApplyContentKind()
        {
            switch (m_ContentKind)
            {
                case TextContentKind.FreeText: SetPreset(m_LineMode, TextInputKind.Plain, 0, CharacterRule.Unchecked); break;
                case TextContentKind.SpellChecked: SetPreset(m_LineMode, TextInputKind.Corrected, 0, CharacterRule.Unchecked); break;
                case TextContentKind.WholeNumber: SetPreset(LineMode.OneLine, TextInputKind.Plain, 4, CharacterRule.SignedInteger); break;
                case TextContentKind.FractionalNumber: SetPreset(LineMode.OneLine, TextInputKind.Plain, 2, CharacterRule.SignedDecimal); break;
                case TextContentKind.LettersAndDigits: SetPreset(LineMode.OneLine, TextInputKind.Plain, 1, CharacterRule.AsciiLetterOrDigit); break;
                case TextContentKind.PersonName: SetPreset(LineMode.OneLine, TextInputKind.Plain, 0, CharacterRule.PersonalName); break;
                case TextContentKind.MailAddress: SetPreset(LineMode.OneLine, TextInputKind.Plain, 7, CharacterRule.MailAddressChars); break;
                case TextContentKind.Masked: SetPreset(LineMode.OneLine, TextInputKind.Hidden, 0, CharacterRule.Unchecked); break;
                case TextContentKind.MaskedDigits: SetPreset(LineMode.OneLine, TextInputKind.Hidden, 4, CharacterRule.SignedInteger); break;
            }
        }

        private void SetPreset(LineMode lines, TextInputKind input, int layout, CharacterRule rule)
        {
            m_LineMode = lines;
            m_InputKind = input;
            m_KeyboardLayout = layout;
            m_CharacterRule = rule;
        }

        private void MakeTailored()
        {
            if (m_ContentKind != TextContentKind.Tailored)
                contentKind = TextContentKind.Tailored;
        }

        private void MakeTailoredUnless(params TextContentKind[] kinds)
        {
            if (m_ContentKind == TextContentKind.Tailored || Array.IndexOf(kinds, m_ContentKind) >= 0)
                return;
            MakeTailored();
        }

        protected void SelectEverything()
        {
            anchorPos = enteredText.Length;
            caretPos = 0;
        }

        protected void JumpToEnd(bool shift)
        {
            int p = enteredText.Length;
            if (shift)
            {
                caretPos = p;
            }
            else
            {
                anchorPos = p;
                caretPos = anchorPos;
            }
            RefreshLabel();
        }

        protected void JumpToStart(bool shift)
        {
            if (shift)
            {
                caretPos = 0;
            }
            else
            {
                anchorPos = 0;
                caretPos = anchorPos;
            }
            RefreshLabel();
        }

        // A word starts after a separator; a mark that joins the separator into one character keeps
        // the step off its inside: past it stepping right, before the separator stepping left.
        private int NextWordStart()
        {
            string text = enteredText;
            int from = caretPos + 1;
            if (from < text.Length)
            {
                int found = text.IndexOfAny(s_WordSeparators, from);
                if (found >= 0)
                    return TextElements.Ceiling(text, found + 1);
            }
            return text.Length;
        }

        private int PreviousWordStart()
        {
            int from = caretPos - 2;
            if (from < 0)
                return 0;
            string text = enteredText;
            return TextElements.Floor(text, text.LastIndexOfAny(s_WordSeparators, from) + 1);
        }

        protected void StepRight(bool shift, bool word)
        {
            if (HasSelection && !shift)
            {
                int right = Mathf.Max(anchorPos, caretPos);
                anchorPos = right;
                caretPos = right;
                return;
            }
            int p = word ? NextWordStart() : TextElements.Next(enteredText, caretPos);
            if (!shift)
                anchorPos = p;
            caretPos = p;
        }

        protected void StepLeft(bool shift, bool word)
        {
            if (HasSelection && !shift)
            {
                int left = Mathf.Min(anchorPos, caretPos);
                anchorPos = left;
                caretPos = left;
                return;
            }
            int p = word ? PreviousWordStart() : TextElements.Previous(enteredText, caretPos);
            if (!shift)
                anchorPos = p;
            caretPos = p;
        }

        protected void StepDown(bool shift)
        {
            if (HasSelection && !shift)
            {
                int right = Mathf.Max(anchorPos, caretPos);
                anchorPos = right;
                caretPos = right;
            }
            int p = spansLines ? CharBelow(caretPos) : enteredText.Length;
            caretPos = p;
            if (!shift)
                anchorPos = p;
        }

        protected void StepUp(bool shift)
        {
            if (HasSelection && !shift)
            {
                int left = Mathf.Min(anchorPos, caretPos);
                anchorPos = left;
                caretPos = left;
            }
            int p = spansLines ? CharAbove(caretPos) : 0;
            if (!shift)
                anchorPos = p;
            caretPos = p;
        }

        private TextGenerator layoutGenerator
        {
            get
            {
                if (m_LayoutGenerator == null)
                    m_LayoutGenerator = new TextGenerator();
                return m_LayoutGenerator;
            }
        }

        private static readonly List<UILineInfo> s_Lines = new List<UILineInfo>();
        private static readonly List<UICharInfo> s_Characters = new List<UICharInfo>();

        private static int LineStart(TextGenerator generator, int line)
        {
            generator.GetLines(s_Lines);
            return s_Lines[line].startCharIdx;
        }

        private static int LineHeight(TextGenerator generator, int line)
        {
            generator.GetLines(s_Lines);
            return s_Lines[line].height;
        }

        private static float CursorX(TextGenerator generator, int index)
        {
            generator.GetCharacters(s_Characters);
            return s_Characters[index].cursorPos.x;
        }

        private static float CharWidth(TextGenerator generator, int index)
        {
            generator.GetCharacters(s_Characters);
            return s_Characters[index].charWidth;
        }

        private int LineOfCharacter(int i, TextGenerator generator)
        {
            if (!spansLines)
                return 0;
            int count = generator.lineCount;
            for (int line = 0; line < count - 1; line++)
            {
                if (LineStart(generator, line + 1) > i)
                    return line;
            }
            return Mathf.Max(count - 1, 0);
        }

        private static int FirstCharOfLine(TextGenerator generator, int line)
        {
            int count = generator.lineCount;
            if (count == 0)
                return 0;
            return LineStart(generator, Mathf.Clamp(line, 0, count - 1));
        }

        private static int EndOfLine(TextGenerator generator, int line)
        {
            line = Mathf.Max(line, 0);
            if (line + 1 < generator.lineCount)
                return LineStart(generator, line + 1);
            return generator.visibleCharacterCount;
        }

        private int CharAbove(int i)
        {
            TextGenerator generator = layoutGenerator;
            if (i >= generator.visibleCharacterCount)
                return 0;
            float x = CursorX(generator, i);
            int line = LineOfCharacter(i, generator);
            if (line <= 0)
                return 0;
            int lineStart = LineStart(generator, line);
            for (int c = LineStart(generator, line - 1); c < lineStart - 1; c++)
            {
                if (CursorX(generator, c) >= x)
                    return c;
            }
            return lineStart - 1;
        }

        private int CharBelow(int i)
        {
            TextGenerator generator = layoutGenerator;
            if (i < generator.visibleCharacterCount)
            {
                float x = CursorX(generator, i);
                int line = LineOfCharacter(i, generator);
                if (line + 1 < generator.lineCount)
                {
                    int end = EndOfLine(generator, line + 1);
                    for (int c = LineStart(generator, line + 1); c < end; c++)
                    {
                        if (CursorX(generator, c) >= x)
                            return c;
                    }
                    return end;
                }
            }
            return enteredText.Length;
        }

        protected void EraseSelection()
        {
            if (RemoveSelection())
                RaiseTextChangedAndRefresh();
        }

        // Takes the selected text out without telling anyone; false when nothing was selected. An
        // end inside a character takes in the whole character.
        private bool RemoveSelection()
        {
            if (!HasSelection)
                return false;
            string text = enteredText;
            int a = anchorPos;
            int c = caretPos;
            int from = TextElements.Floor(text, Mathf.Min(a, c));
            int to = TextElements.Ceiling(text, Mathf.Max(a, c));
            m_StoredText = text.Remove(from, to - from);
            if (from != Mathf.Min(a, c) || to != Mathf.Max(a, c))
            {
                anchorPos = from;
                caretPos = from;
            }
            else if (a > c)
            {
                anchorPos = c;
            }
            else
            {
                caretPos = a;
            }
            return true;
        }

        private static bool PairAt(string text, int i)
        {
            return i >= 0 && i + 1 < text.Length && char.IsHighSurrogate(text[i]) && char.IsLowSurrogate(text[i + 1]);
        }

        // Erasing takes what a reader sees as one character: a letter with its marks, an emoji
        // sequence, a flag.
        protected void EraseAfter()
        {
            if (HasSelection)
            {
                EraseSelection();
                return;
            }
            string text = enteredText;
            int at = TextElements.Floor(text, anchorPos);
            if (at != anchorPos)
            {
                anchorPos = at;
                caretPos = at;
            }
            if (at < text.Length)
            {
                m_StoredText = text.Remove(at, TextElements.Next(text, at) - at);
                RaiseTextChangedAndRefresh();
            }
        }

        protected void EraseBefore()
        {
            if (HasSelection)
            {
                EraseSelection();
                return;
            }
            string text = enteredText;
            int at = TextElements.Ceiling(text, anchorPos);
            if (at > 0)
            {
                int from = TextElements.Previous(text, at);
                m_StoredText = text.Remove(from, at - from);
                anchorPos = from;
                caretPos = from;
                RaiseTextChangedAndRefresh();
            }
        }

        // A high surrogate typed alone waits for its low half, so that the text and its change
        // events never hold half a character.
        protected void InsertCharacter(char c)
        {
            char high = m_PendingHigh;
            m_PendingHigh = (char)0;
            if (char.IsHighSurrogate(c))
                m_PendingHigh = c;
            else if (char.IsLowSurrogate(c) && high != 0)
                InsertUnits(new string(new[] {high, c}));
            else
                InsertUnits(c.ToString());
        }

        // Inserts whole characters, all or nothing within the length limit; a low surrogate alone only
        // completes a high one right before the caret. False when the limit left them out.
        private bool InsertUnits(string units)
        {
            // Typing over a selection is one edit: one change event.
            bool erased = RemoveSelection();
            string text = enteredText;
            int at = TextElements.Ceiling(text, Mathf.Clamp(m_AnchorIndex, 0, text.Length));
            bool lowAlone = units.Length == 1 && char.IsLowSurrogate(units[0]);
            bool dropped = lowAlone && !(at > 0 && char.IsHighSurrogate(text[at - 1]));
            bool over = !lowAlone && m_MaxLength > 0 && text.Length + units.Length > m_MaxLength;
            if (dropped || over)
            {
                if (erased)
                    RaiseTextChangedAndRefresh();
                return !over;
            }
            int step = at - Mathf.Clamp(m_AnchorIndex, 0, text.Length);
            m_StoredText = text.Insert(at, units);
            int next = anchorPos + step + units.Length;
            anchorPos = next;
            caretPos = next;
            RaiseTextChanged();
            return true;
        }

        private char Filtered(string text, int index, char c)
        {
            if (m_CharacterFilter != null)
                return m_CharacterFilter(text, index, c);
            if (m_CharacterRule != CharacterRule.Unchecked)
                return FilterCharacter(text, index, c);
            return c;
        }

        public virtual void TypeCharacter(char c)
        {
            if (KeyboardSupported)
                return;
            c = Filtered(enteredText, anchorPos, c);
            if (c != 0)
                InsertCharacter(c);
        }

        // Typed or pasted text goes in one character at a time, each whole or not at all, up to the
        // first that does not fit the length limit: no letter is left without its marks, no emoji
        // sequence goes in part, and no character after one left out goes in.
        public virtual void TypeText(string s)
        {
            if (KeyboardSupported || s == null)
                return;
            InsertText(s, false);
        }

        // With shownOnly, a character with a unit the label's font cannot show is left out whole.
        // Characters are cut as the field's text would cut them: units that go on the character before
        // the caret (the rest of one a text event of an earlier frame began) are one character with
        // it, so they go in as far as that character ends, whole or not at all, as they would have
        // in one event.
        private void InsertText(string s, bool shownOnly)
        {
            m_PendingHigh = (char)0;
            int i = 0;
            if (HasSelection)
                m_LeftOut.Forget();
            else
                i = m_LeftOut.TakeContinuation(enteredText, CaretAtCharacter(), s);
            while (i < s.Length)
            {
                int start = i;
                int end = NextInContext(s, i);
                bool shown = true;
                for (int k = i; shownOnly && k < end; k++)
                    shown = shown && IsDisplayableChar(s[k]);
                string typed = shown ? FilteredCharacter(s, i, end) : string.Empty;
                i = end;
                if (typed.Length > 0 && !InsertUnits(typed))
                {
                    m_LeftOut.Note(enteredText, CaretAtCharacter(), s.Substring(start));
                    return;
                }
            }
        }

        private int CaretAtCharacter()
        {
            string text = enteredText;
            return TextElements.Ceiling(text, Mathf.Clamp(m_AnchorIndex, 0, text.Length));
        }

        // The end of the character of s that starts at i, as the text before the caret would go on with
        // s from i (with a selection, which typing replaces, s alone).
        // What the length limit left out of the text typed last, while the text stays as it left it.
        private readonly LeftOutUnits m_LeftOut = new LeftOutUnits();

        private int NextInContext(string s, int i)
        {
            string text = enteredText;
            if (HasSelection)
                return TextElements.Next(s, i);
            int at = TextElements.Ceiling(text, Mathf.Clamp(m_AnchorIndex, 0, text.Length));
            string joined = text.Substring(0, at) + s.Substring(i);
            return Mathf.Min(s.Length, i + TextElements.Next(joined, at) - at);
        }

        // The units of s from start to end that the filter keeps, as typed at the caret: both halves
        // of a surrogate pair or neither; control characters and lone surrogates are no characters.
        private string FilteredCharacter(string s, int start, int end)
        {
            string text = enteredText;
            int at = Mathf.Clamp(anchorPos, 0, text.Length);
            string kept = string.Empty;
            for (int i = start; i < end; i++)
            {
                string before = text.Insert(at, kept);
                if (PairAt(s, i) && i + 1 < end)
                {
                    char high = Filtered(before, at + kept.Length, s[i]);
                    char low = char.IsHighSurrogate(high) ? Filtered(before.Insert(at + kept.Length, high.ToString()), at + kept.Length + 1, s[i + 1]) : (char)0;
                    if (char.IsLowSurrogate(low))
                        kept += new string(new[] {high, low});
                    i++;
                }
                else if (s[i] > 31 && !char.IsSurrogate(s[i]))
                {
                    char c = Filtered(before, at + kept.Length, s[i]);
                    if (c != 0 && !char.IsSurrogate(c))
                        kept += c;
                }
            }
            return kept;
        }

        protected void RaiseTextChanged()
        {
            if (m_OnTextChanged != null)
                m_OnTextChanged.Raise(enteredText);
        }

        protected void RaiseEditEnded()
        {
            if (m_OnEditEnded != null)
                m_OnEditEnded.Raise(m_StoredText);
        }

        protected void RaiseTextChangedAndRefresh()
        {
            RaiseTextChanged();
            RefreshLabel();
        }

        private static bool IsAsciiLetterOrDigit(char c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        }

        protected char FilterCharacter(string text, int index, char c)
        {
            if (m_CharacterRule == CharacterRule.Unchecked || !enabled)
                return c;
            text = text ?? string.Empty;
            switch (m_CharacterRule)
            {
                case CharacterRule.SignedInteger:
                case CharacterRule.SignedDecimal:
                    if (index == 0 && text.Length > 0 && text[0] == '-')
                        return (char)0;
                    if (c >= '0' && c <= '9')
                        return c;
                    if (c == '-' && index == 0)
                        return c;
                    if (m_CharacterRule == CharacterRule.SignedDecimal && c == '.' && !text.Contains(kDecimalPoint))
                        return c;
                    return (char)0;
                case CharacterRule.AsciiLetterOrDigit:
                    return IsAsciiLetterOrDigit(c) ? c : (char)0;
                case CharacterRule.PersonalName:
                {
                    char before;
                    char after;
                    Neighbours(text, index, out before, out after);
                    if (char.IsLetter(c))
                    {
                        if (char.IsLower(c) && before == ' ')
                            return char.ToUpper(c);
                        if (char.IsUpper(c) && before != ' ' && before != '\'')
                            return char.ToLower(c);
                        return c;
                    }
                    if (c == '\'')
                        return before != ' ' && before != '\'' && after != '\'' && !text.Contains(kApostrophe) ? c : (char)0;
                    if (c == ' ')
                        return before != ' ' && before != '\'' && after != ' ' && after != '\'' ? c : (char)0;
                    return (char)0;
                }
                case CharacterRule.MailAddressChars:
                {
                    if (IsAsciiLetterOrDigit(c))
                        return c;
                    if (c == '@')
                        return text.IndexOf('@') < 0 ? c : (char)0;
                    if (kMailSymbols.IndexOf(c) >= 0)
                        return c;
                    if (c == '.')
                    {
                        char before;
                        char after;
                        Neighbours(text, index, out before, out after);
                        return before != '.' && after != '.' ? c : (char)0;
                    }
                    return (char)0;
                }
            }
            return (char)0;
        }

        // The character at the insertion index and the one after it; a space and a line feed for an empty text.
        private static void Neighbours(string text, int index, out char before, out char after)
        {
            if (text.Length == 0)
            {
                before = ' ';
                after = '\n';
                return;
            }
            before = text[Mathf.Clamp(index, 0, text.Length - 1)];
            after = text[Mathf.Clamp(index + 1, 0, text.Length - 1)];
        }
    }
}
