using System;
using System.Collections.Generic;

namespace VeltoEngine
{
    public enum DragSnapUnit : byte
    {
        Words = 0,
        Lines = 1,
    }

    public enum CharKind
    {
        LetterLike = 0,
        Symbol = 1,
        WhiteSpace = 3,
    }

    // The operations the key bindings name; 8, 9, 24 and 25 have none.
    public enum TextEditOp
    {
        CursorLeft = 0,
        CursorRight = 1,
        CursorUp = 2,
        CursorDown = 3,
        CursorLineStart = 4,
        CursorLineEnd = 5,
        CursorTextStart = 6,
        CursorTextEnd = 7,
        CursorVisualLineStart = 10,
        CursorVisualLineEnd = 11,
        CursorWordLeft = 12,
        CursorWordRight = 13,
        CursorParagraphForward = 14,
        CursorParagraphBackward = 15,
        CursorNextWordStart = 16,
        CursorPrevWordEnd = 17,
        ExtendLeft = 18,
        ExtendRight = 19,
        ExtendUp = 20,
        ExtendDown = 21,
        ExtendToTextStart = 22,
        ExtendToTextEnd = 23,
        SelectVisualLineStart = 26,
        SelectVisualLineEnd = 27,
        ExtendVisualLineStart = 28,
        ExtendVisualLineEnd = 29,
        ExtendWordLeft = 30,
        ExtendWordRight = 31,
        ExtendPrevWordEnd = 32,
        ExtendNextWordStart = 33,
        ExtendParagraphBackward = 34,
        ExtendParagraphForward = 35,
        DeleteForward = 36,
        DeleteBackward = 37,
        DeleteWordBackward = 38,
        DeleteWordForward = 39,
        DeleteToLineStart = 40,
        CutText = 41,
        CopyText = 42,
        PasteText = 43,
        SelectWhole = 44,
        Deselect = 45,
    }

    // The editing model behind a text field: the text, a cursor and an anchor (the selection lies
    // between them), word, line and paragraph movement, deletion, the pasteboard's cut, copy and
    // paste, a one-level undo snapshot and a secondary insertion cursor.
    //
    // Measuring and drawing go through the field's style (drawStyle); the key bindings are one
    // table shared by every editor.
    public class TextEditor
    {
        public GUIContent contentItem = new GUIContent();
        public GUIStyle drawStyle = GUIStyle.emptyStyle;
        public string undoText;
        public int cursorIndex;
        public int anchorIndex;
        public int controlId;
        public Rect area;
        public bool isMultiline;
        public bool columnRemembered;
        public bool isPassword;
        public bool focused;
        // What an entry's length limit left out of the keyboard's text, while the entry keeps its text.
        internal readonly LeftOutUnits leftOut = new LeftOutUnits();
        public Vector2 viewOffset;
        public bool layoutDirty;
        public Vector2 cursorPixel;
        public Vector2 anchorPixel;
        public bool dragByUnits;
        public int dragOriginIndex;
        public DragSnapUnit dragUnit;
        public bool wordJustSelected;
        public int altCursorIndex = -1;
        public int undoCursorIndex;
        public int undoAnchorIndex;
        // The on-screen keyboard a GUI text entry opened for this field, or null.
        public TouchScreenKeyboard keyboard;

        private const string kNotImplemented = "Text edit operation not available: ";

        public TextEditor()
        {
            viewOffset = new Vector2(0F, 0F);
        }

        // The content holding the edited text; null puts an empty one in its place.
        public GUIContent content
        {
            get { return contentItem; }
            set { contentItem = value != null ? value : new GUIContent(); }
        }

        // The content's text; a null text reads as empty.
        private string EditedText
        {
            get
            {
                string current = contentItem.text;
                return current != null ? current : "";
            }
            set { contentItem.text = value; }
        }

        public void GainFocus()
        {
            if (isMultiline)
            {
                cursorIndex = 0;
                anchorIndex = 0;
            }
            else
                SelectWhole();
            focused = true;
        }

        public void LoseFocus()
        {
            focused = false;
            viewOffset = new Vector2(0F, 0F);
        }

        public void ForgetColumn()
        {
            columnRemembered = false;
            altCursorIndex = -1;
        }

        public bool HasSelection()
        {
            return cursorIndex != anchorIndex;
        }

        // The selection's ends, taken out to whole characters.
        private int SelectionStart { get { return TextElements.Floor(EditedText, cursorIndex < anchorIndex ? cursorIndex : anchorIndex); } }
        private int SelectionEnd { get { return TextElements.Ceiling(EditedText, cursorIndex > anchorIndex ? cursorIndex : anchorIndex); } }

        private void CollapseTo(int index)
        {
            cursorIndex = index;
            anchorIndex = index;
        }

        public string SelectedString()
        {
            int length = EditedText.Length;
            if (cursorIndex > length)
                cursorIndex = length;
            if (anchorIndex > length)
                anchorIndex = length;
            if (cursorIndex == anchorIndex)
                return "";
            return EditedText.Substring(SelectionStart, SelectionEnd - SelectionStart);
        }

        public bool ClipboardHasText()
        {
            string copied = GUIUtility.systemCopyBuffer;
            return copied != null && copied.Length != 0;
        }

        public bool DeleteSelected()
        {
            int length = EditedText.Length;
            if (cursorIndex > length)
                cursorIndex = length;
            if (anchorIndex > length)
                anchorIndex = length;
            if (cursorIndex == anchorIndex)
                return false;
            int start = SelectionStart;
            EditedText = EditedText.Remove(start, SelectionEnd - start);
            CollapseTo(start);
            ForgetColumn();
            return true;
        }

        // A cursor inside a character (placed between a letter and its mark, or inside an emoji) types
        // after it, so that the character stays whole.
        public void ReplaceSelected(string replace)
        {
            DeleteSelected();
            int at = TextElements.Ceiling(EditedText, cursorIndex);
            EditedText = EditedText.Insert(at, replace);
            CollapseTo(at + replace.Length);
            ForgetColumn();
            RefreshScroll();
            layoutDirty = true;
        }

        public void InsertChar(char c)
        {
            ReplaceSelected(c.ToString());
        }

        public void MoveSelectionToAlt()
        {
            if (altCursorIndex == -1)
                return;
            // Inside a character, the text goes after it.
            int position = TextElements.Ceiling(EditedText, altCursorIndex);
            string moved = SelectedString();
            EditedText = EditedText.Insert(position, moved);
            if (position < cursorIndex)
            {
                cursorIndex += moved.Length;
                anchorIndex += moved.Length;
            }
            DeleteSelected();
            CollapseTo(position);
            ForgetColumn();
            RefreshScroll();
        }

        // Notices focus moving to or away from the field, then keeps both indices inside the text;
        // the secondary cursor is lowered to the text's end.
        public void ClampIndices()
        {
            int keyboard = GUIUtility.keyboardControl;
            if (focused && controlId != keyboard)
                LoseFocus();
            if (!focused && controlId == keyboard)
                GainFocus();
            int length = EditedText.Length;
            cursorIndex = cursorIndex < 0 ? 0 : (cursorIndex > length ? length : cursorIndex);
            anchorIndex = anchorIndex < 0 ? 0 : (anchorIndex > length ? length : anchorIndex);
            if (altCursorIndex > length)
                altCursorIndex = length;
        }

        private Rect LocalArea()
        {
            return new Rect(0F, 0F, area.width, area.height);
        }

        // Keeps the cursor inside the field: the view offset follows the cursor's pixel position.
        public void RefreshScroll()
        {
            GUIStyle style = drawStyle;
            cursorPixel = style.GetCursorPixelPosition(LocalArea(), contentItem, cursorIndex);
            RectOffset padding = style.padding;
            Rect inner = padding.Remove(area);
            float contentWidth = style.CalcSize(contentItem).x;
            float contentHeight = style.CalcHeight(contentItem, area.width);
            float left = padding.left;
            float top = padding.top;
            float bottom = padding.bottom;
            float lineHeight = style.lineHeight;
            Vector2 offset = viewOffset;
            if (contentWidth < area.width)
                offset.x = 0F;
            else
            {
                if (cursorPixel.x + 1F > offset.x + inner.width)
                    offset.x = cursorPixel.x - inner.width;
                if (cursorPixel.x < offset.x + left)
                    offset.x = cursorPixel.x - left;
            }
            if (contentHeight < inner.height)
                offset.y = 0F;
            else
            {
                if (cursorPixel.y + lineHeight > offset.y + inner.height + top)
                    offset.y = cursorPixel.y - inner.height - top + lineHeight;
                if (cursorPixel.y < offset.y + top)
                    offset.y = cursorPixel.y - top;
            }
            if (offset.y > 0F && contentHeight - offset.y < inner.height)
                offset.y = contentHeight - inner.height - top - bottom;
            if (offset.y < 0F)
                offset.y = 0F;
            viewOffset = offset;
        }

        public void RefreshScrollIfDirty()
        {
            if (!layoutDirty)
                return;
            RefreshScroll();
            layoutDirty = false;
        }

        public void SetDragByUnits(bool value)
        {
            dragByUnits = value;
            dragOriginIndex = cursorIndex;
        }

        public void SetDragUnit(DragSnapUnit unit)
        {
            dragUnit = unit;
        }

        public void SnapshotForUndo()
        {
            undoText = EditedText;
            undoCursorIndex = cursorIndex;
            undoAnchorIndex = anchorIndex;
        }

        // The names the GUI text entries use for the three steps above.
        public void RememberState()
        {
            SnapshotForUndo();
        }

        public void ClampCursor()
        {
            ClampIndices();
        }

        public void RefreshScrollIfNeeded()
        {
            RefreshScrollIfDirty();
        }

        public void RestoreSnapshot()
        {
            EditedText = undoText;
            cursorIndex = undoCursorIndex;
            anchorIndex = undoAnchorIndex;
            RefreshScroll();
        }

        // ---- Measuring through the style

        // The pixel positions of both ends, unless outside code marked them current.
        private void TakePixelPositions()
        {
            if (columnRemembered)
                return;
            cursorPixel = drawStyle.GetCursorPixelPosition(area, contentItem, cursorIndex);
            anchorPixel = drawStyle.GetCursorPixelPosition(area, contentItem, anchorIndex);
        }

        private int IndexAtPoint(Vector2 point)
        {
            return drawStyle.GetCursorStringIndex(area, contentItem, point + viewOffset);
        }

        public int VisualLineStart(int index)
        {
            Vector2 pixel = drawStyle.GetCursorPixelPosition(area, contentItem, index);
            pixel.x = 0F;
            return drawStyle.GetCursorStringIndex(area, contentItem, pixel);
        }

        public int VisualLineEnd(int index)
        {
            Vector2 pixel = drawStyle.GetCursorPixelPosition(area, contentItem, index);
            pixel.x = pixel.x + 5000F;
            return drawStyle.GetCursorStringIndex(area, contentItem, pixel);
        }

        public void PlaceCursorAt(Vector2 point)
        {
            anchorIndex = IndexAtPoint(point);
            Event current = Event.current;
            bool shift = current != null && (current.modifiers & EventModifiers.Modifier1) != 0;
            if (!shift)
                cursorIndex = anchorIndex;
            ClampIndices();
            RefreshScroll();
        }

        public void PlaceAltCursorAt(Vector2 point)
        {
            altCursorIndex = IndexAtPoint(point);
            ClampIndices();
            RefreshScroll();
        }

        public bool IsPointOverSelection(Vector2 point)
        {
            int index = IndexAtPoint(point);
            return index > SelectionStart && index < SelectionEnd;
        }

        public void DragSelectTo(Vector2 point)
        {
            int p = IndexAtPoint(point);
            int length = EditedText.Length;
            if (!dragByUnits)
                cursorIndex = p;
            else if (dragUnit == DragSnapUnit.Words)
            {
                if (p < dragOriginIndex)
                {
                    cursorIndex = RunEnd(p, -1);
                    anchorIndex = RunEnd(dragOriginIndex, 1);
                }
                else
                {
                    if (p >= length)
                        p = length - 1;
                    cursorIndex = RunEnd(p, 1);
                    anchorIndex = RunEnd(dragOriginIndex - 1, -1);
                }
            }
            else if (p < dragOriginIndex)
            {
                cursorIndex = p > 0 ? LineStartFrom(p - 2) : 0;
                int last = dragOriginIndex < length ? dragOriginIndex : length - 1;
                anchorIndex = last < 0 ? -1 : EditedText.LastIndexOf('\n', last);
            }
            else
            {
                if (p < length)
                {
                    int lineFeed = p + 1 < length ? EditedText.IndexOf('\n', p + 1) : -1;
                    cursorIndex = lineFeed == -1 ? length : lineFeed + 1;
                }
                else
                    cursorIndex = length;
                anchorIndex = LineStartFrom(dragOriginIndex - 2);
            }
            RefreshScroll();
        }

        // Draws the field with the cursor and selection; text is what the field shows (a password
        // field's mask). The content's text, the style's offsets and the clip are put back after.
        public void DrawWithCursor(string shownText)
        {
            string kept = contentItem.text;
            int cursor = cursorIndex;
            string composition = Input.compositionString;
            bool composing = composition != null && composition.Length != 0;
            if (composing)
            {
                contentItem.text = shownText.Substring(0, cursorIndex) + composition + shownText.Substring(anchorIndex);
                cursor = cursorIndex + composition.Length;
            }
            else
                contentItem.text = shownText;
            GUIStyle style = drawStyle;
            cursorPixel = style.GetCursorPixelPosition(LocalArea(), contentItem, cursor);
            RefreshScroll();
            Vector2 keptOffset = style.contentOffset;
            style.contentOffset = keptOffset - viewOffset;
            style.Internal_clipOffset = viewOffset;
            Input.compositionCursorPos = cursorPixel + new Vector2(area.x, area.y + style.lineHeight) - viewOffset;
            if (composing)
                style.DrawWithTextSelection(area, contentItem, controlId, cursorIndex, cursorIndex + composition.Length, true);
            else
                style.DrawWithTextSelection(area, contentItem, controlId, cursorIndex, anchorIndex);
            if (altCursorIndex != -1)
                style.DrawCursor(area, contentItem, controlId, altCursorIndex);
            style.contentOffset = keptOffset;
            style.Internal_clipOffset = new Vector2(0F, 0F);
            contentItem.text = kept;
        }

        // ---- Key bindings

        private static Dictionary<Event, TextEditOp> s_Keyactions;

        private static void MapKey(string key, TextEditOp operation)
        {
            s_Keyactions[Event.KeyEventFromString(key)] = operation;
        }

        private static void InitKeyActions()
        {
            if (s_Keyactions != null)
                return;
            s_Keyactions = new Dictionary<Event, TextEditOp>();
            MapKey("left", TextEditOp.CursorLeft);
            MapKey("right", TextEditOp.CursorRight);
            MapKey("up", TextEditOp.CursorUp);
            MapKey("down", TextEditOp.CursorDown);
            MapKey("#left", TextEditOp.ExtendLeft);
            MapKey("#right", TextEditOp.ExtendRight);
            MapKey("#up", TextEditOp.ExtendUp);
            MapKey("#down", TextEditOp.ExtendDown);
            MapKey("delete", TextEditOp.DeleteForward);
            MapKey("backspace", TextEditOp.DeleteBackward);
            MapKey("#backspace", TextEditOp.DeleteBackward);
            int platform = (int)Application.platform;
            if (platform == 0 || platform == 1 || platform == 3 || platform == 4)
            {
                MapKey("%left", TextEditOp.CursorVisualLineStart);
                MapKey("%right", TextEditOp.CursorVisualLineEnd);
                MapKey("&left", TextEditOp.CursorWordLeft);
                MapKey("&right", TextEditOp.CursorWordRight);
                MapKey("&up", TextEditOp.CursorParagraphBackward);
                MapKey("&down", TextEditOp.CursorParagraphForward);
                MapKey("^left", TextEditOp.CursorVisualLineStart);
                MapKey("^right", TextEditOp.CursorVisualLineEnd);
                MapKey("%up", TextEditOp.CursorTextStart);
                MapKey("%down", TextEditOp.CursorTextEnd);
                MapKey("#home", TextEditOp.ExtendToTextStart);
                MapKey("#end", TextEditOp.ExtendToTextEnd);
                MapKey("#%left", TextEditOp.SelectVisualLineStart);
                MapKey("#%right", TextEditOp.SelectVisualLineEnd);
                MapKey("#^up", TextEditOp.ExtendParagraphBackward);
                MapKey("#^down", TextEditOp.ExtendParagraphForward);
                MapKey("#&left", TextEditOp.ExtendWordLeft);
                MapKey("#&right", TextEditOp.ExtendWordRight);
                MapKey("#&up", TextEditOp.ExtendParagraphBackward);
                MapKey("#&down", TextEditOp.ExtendParagraphForward);
                MapKey("#^left", TextEditOp.SelectVisualLineStart);
                MapKey("#^right", TextEditOp.SelectVisualLineEnd);
                MapKey("#%up", TextEditOp.ExtendToTextStart);
                MapKey("#%down", TextEditOp.ExtendToTextEnd);
                MapKey("%a", TextEditOp.SelectWhole);
                MapKey("%x", TextEditOp.CutText);
                MapKey("%c", TextEditOp.CopyText);
                MapKey("%v", TextEditOp.PasteText);
                MapKey("^d", TextEditOp.DeleteForward);
                MapKey("^h", TextEditOp.DeleteBackward);
                MapKey("^b", TextEditOp.CursorLeft);
                MapKey("^f", TextEditOp.CursorRight);
                MapKey("^a", TextEditOp.CursorLineStart);
                MapKey("^e", TextEditOp.CursorLineEnd);
                MapKey("&delete", TextEditOp.DeleteWordForward);
                MapKey("&backspace", TextEditOp.DeleteWordBackward);
                MapKey("%backspace", TextEditOp.DeleteToLineStart);
            }
            else
            {
                MapKey("home", TextEditOp.CursorVisualLineStart);
                MapKey("end", TextEditOp.CursorVisualLineEnd);
                MapKey("^left", TextEditOp.CursorWordLeft);
                MapKey("^right", TextEditOp.CursorWordRight);
                MapKey("%up", TextEditOp.CursorParagraphBackward);
                MapKey("%down", TextEditOp.CursorParagraphForward);
                MapKey("%left", TextEditOp.CursorPrevWordEnd);
                MapKey("%right", TextEditOp.CursorNextWordStart);
                MapKey("^up", TextEditOp.CursorParagraphBackward);
                MapKey("^down", TextEditOp.CursorParagraphForward);
                MapKey("#%left", TextEditOp.ExtendPrevWordEnd);
                MapKey("#%right", TextEditOp.ExtendNextWordStart);
                MapKey("#^up", TextEditOp.ExtendParagraphBackward);
                MapKey("#^down", TextEditOp.ExtendParagraphForward);
                MapKey("#home", TextEditOp.ExtendVisualLineStart);
                MapKey("#end", TextEditOp.ExtendVisualLineEnd);
                MapKey("^delete", TextEditOp.DeleteWordForward);
                MapKey("^backspace", TextEditOp.DeleteWordBackward);
                MapKey("%backspace", TextEditOp.DeleteToLineStart);
                MapKey("^a", TextEditOp.SelectWhole);
                MapKey("^x", TextEditOp.CutText);
                MapKey("^c", TextEditOp.CopyText);
                MapKey("^v", TextEditOp.PasteText);
                MapKey("#delete", TextEditOp.CutText);
                MapKey("^insert", TextEditOp.CopyText);
                MapKey("#insert", TextEditOp.PasteText);
            }
        }

        // Runs the operation bound to the event's key; modifier bit 32 is ignored by the lookup.
        public bool HandleKey(Event e)
        {
            InitKeyActions();
            EventModifiers kept = e.modifiers;
            e.modifiers = kept & ~EventModifiers.Modifier32;
            TextEditOp operation;
            if (s_Keyactions.TryGetValue(e, out operation))
            {
                Perform(operation);
                e.modifiers = kept;
                RefreshScroll();
                return true;
            }
            e.modifiers = kept;
            return false;
        }

        // ---- Character classes and word boundaries

        private static bool IsWordCharacter(char c)
        {
            return char.IsLetterOrDigit(c) || c == '\'';
        }

        public CharKind CharacterKindOf(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharKind.WhiteSpace;
            return IsWordCharacter(c) ? CharKind.LetterLike : CharKind.Symbol;
        }

        // The unit at index belongs to a character (a letter with its marks, an emoji sequence, a
        // flag) that words take whole: it has the class of the character's first unit, so that no
        // word boundary falls inside one.
        private char CharacterStartingAt(int index)
        {
            string text = EditedText;
            return text[TextElements.Floor(text, index)];
        }

        private bool IsWordCharacterAt(int index)
        {
            return IsWordCharacter(CharacterStartingAt(index));
        }

        private CharKind KindAt(int index)
        {
            return CharacterKindOf(CharacterStartingAt(index));
        }

        public int NextSeparator(int index)
        {
            int length = EditedText.Length;
            while (index < length && !IsWordCharacterAt(index))
                index++;
            while (index < length && IsWordCharacterAt(index))
                index++;
            return index;
        }

        public int PreviousSeparator(int index)
        {
            index--;
            while (index > 0 && !IsWordCharacterAt(index))
                index--;
            while (index >= 0 && IsWordCharacterAt(index))
                index--;
            return index + 1;
        }

        // A run of one class, then the spaces after it; a tab or line feed is a word start of its own.
        public int NextWordStart(int p)
        {
            int length = EditedText.Length;
            if (p == length)
                return p;
            CharKind kind = KindAt(p);
            if (kind != CharKind.WhiteSpace)
            {
                p++;
                while (p < length && KindAt(p) == kind)
                    p++;
            }
            else if (EditedText[p] == '\t' || EditedText[p] == '\n')
                return p + 1;
            if (p == length)
                return p;
            if (EditedText[p] == ' ')
            {
                while (p < length && KindAt(p) == CharKind.WhiteSpace)
                    p++;
            }
            return p;
        }

        public int PreviousWordEnd(int p)
        {
            if (p == 0)
                return 0;
            p--;
            while (p > 0 && EditedText[p] == ' ')
                p--;
            CharKind kind = KindAt(p);
            if (kind == CharKind.WhiteSpace)
                return p;
            while (p > 0 && KindAt(p - 1) == kind)
                p--;
            return p;
        }

        // The end of the run of one class through p, towards direction (-1 or +1).
        public int RunEnd(int p, int direction)
        {
            int length = EditedText.Length;
            if (p < 0 || p >= length)
                return p;
            CharKind kind = KindAt(p);
            int i = p;
            while (true)
            {
                i += direction;
                if (i < 0)
                    return 0;
                if (i >= length)
                    return length;
                if (KindAt(i) != kind)
                    return direction == 1 ? i : i + 1;
            }
        }

        // The index after the last line feed at or before index (0 when none, or index < 0).
        private int LineStartFrom(int index)
        {
            return index < 0 ? 0 : EditedText.LastIndexOf('\n', index) + 1;
        }

        // ---- Selection helpers

        public void SelectWordAtCursor()
        {
            ForgetColumn();
            anchorIndex = cursorIndex;
            int length = EditedText.Length;
            if (length == 0)
                return;
            int index = cursorIndex >= length ? length - 1 : cursorIndex;
            cursorIndex = RunEnd(index, 1);
            anchorIndex = RunEnd(index, -1);
            wordJustSelected = true;
            RefreshScroll();
        }

        public void SelectParagraphAtCursor()
        {
            ForgetColumn();
            int length = EditedText.Length;
            if (cursorIndex < length)
            {
                int lineFeed = EditedText.IndexOf('\n', cursorIndex);
                cursorIndex = lineFeed == -1 ? length : lineFeed + 1;
            }
            if (anchorIndex != 0)
                anchorIndex = LineStartFrom(anchorIndex - 1);
            RefreshScroll();
        }

        // ---- Operations

        public bool Perform(TextEditOp operation)
        {
            switch (operation)
            {
                case TextEditOp.CursorLeft: CursorLeft(); break;
                case TextEditOp.CursorRight: CursorRight(); break;
                case TextEditOp.CursorUp: CursorUp(); break;
                case TextEditOp.CursorDown: CursorDown(); break;
                case TextEditOp.CursorLineStart: CursorLineStart(); break;
                case TextEditOp.CursorLineEnd: CursorLineEnd(); break;
                case TextEditOp.CursorTextStart: CursorTextStart(); break;
                case TextEditOp.CursorTextEnd: CursorTextEnd(); break;
                case TextEditOp.CursorVisualLineStart: CursorVisualLineStart(); break;
                case TextEditOp.CursorVisualLineEnd: CursorVisualLineEnd(); break;
                case TextEditOp.CursorWordLeft: CursorWordLeft(); break;
                case TextEditOp.CursorWordRight: CursorWordRight(); break;
                case TextEditOp.CursorParagraphForward: CursorParagraphForward(); break;
                case TextEditOp.CursorParagraphBackward: CursorParagraphBackward(); break;
                case TextEditOp.CursorNextWordStart: CursorNextWordStart(); break;
                case TextEditOp.CursorPrevWordEnd: CursorPrevWordEnd(); break;
                case TextEditOp.ExtendLeft: ExtendLeft(); break;
                case TextEditOp.ExtendRight: ExtendRight(); break;
                case TextEditOp.ExtendUp: ExtendUp(); break;
                case TextEditOp.ExtendDown: ExtendDown(); break;
                case TextEditOp.ExtendToTextStart: ExtendToTextStart(); break;
                case TextEditOp.ExtendToTextEnd: ExtendToTextEnd(); break;
                case TextEditOp.SelectVisualLineStart: SelectVisualLineStart(); break;
                case TextEditOp.SelectVisualLineEnd: SelectVisualLineEnd(); break;
                case TextEditOp.ExtendVisualLineStart: ExtendVisualLineStart(); break;
                case TextEditOp.ExtendVisualLineEnd: ExtendVisualLineEnd(); break;
                case TextEditOp.ExtendWordLeft: ExtendWordLeft(); break;
                case TextEditOp.ExtendWordRight: ExtendWordRight(); break;
                case TextEditOp.ExtendPrevWordEnd: ExtendPrevWordEnd(); break;
                case TextEditOp.ExtendNextWordStart: ExtendNextWordStart(); break;
                case TextEditOp.ExtendParagraphBackward: ExtendParagraphBackward(); break;
                case TextEditOp.ExtendParagraphForward: ExtendParagraphForward(); break;
                case TextEditOp.DeleteForward: return DeleteForward();
                case TextEditOp.DeleteBackward: return DeleteBackward();
                case TextEditOp.DeleteWordBackward: return DeleteWordBackward();
                case TextEditOp.DeleteWordForward: return DeleteWordForward();
                case TextEditOp.DeleteToLineStart: return DeleteToLineStart();
                case TextEditOp.CutText: return CutText();
                case TextEditOp.CopyText: CopyText(); break;
                case TextEditOp.PasteText: return PasteText();
                case TextEditOp.SelectWhole: SelectWhole(); break;
                case TextEditOp.Deselect: Deselect(); break;
                default:
                    Debug.Log(kNotImplemented + ((int)operation).ToString());
                    break;
            }
            return false;
        }

        public void CursorLeft()
        {
            if (!HasSelection())
            {
                cursorIndex = TextElements.Previous(EditedText, cursorIndex);
                anchorIndex = cursorIndex;
            }
            else
                CollapseTo(SelectionStart);
            ForgetColumn();
            RefreshScroll();
        }

        public void CursorRight()
        {
            ForgetColumn();
            if (!HasSelection())
            {
                cursorIndex = TextElements.Next(EditedText, cursorIndex);
                ClampIndices();
                anchorIndex = cursorIndex;
            }
            else
                CollapseTo(SelectionEnd);
            RefreshScroll();
        }

        public void CursorUp()
        {
            CollapseTo(SelectionEnd);
            TakePixelPositions();
            float y = cursorPixel.y - 1F;
            CollapseTo(drawStyle.GetCursorStringIndex(area, contentItem, new Vector2(cursorPixel.x, y)));
            if (cursorIndex <= 0)
                ForgetColumn();
            RefreshScroll();
        }

        public void CursorDown()
        {
            CollapseTo(SelectionStart);
            TakePixelPositions();
            float y = cursorPixel.y + drawStyle.lineHeight + 5F;
            CollapseTo(drawStyle.GetCursorStringIndex(area, contentItem, new Vector2(cursorPixel.x, y)));
            if (cursorIndex == EditedText.Length)
                ForgetColumn();
            RefreshScroll();
        }

        public void ExtendUp()
        {
            TakePixelPositions();
            float y = cursorPixel.y - 1F;
            cursorIndex = drawStyle.GetCursorStringIndex(area, contentItem, new Vector2(cursorPixel.x, y));
            RefreshScroll();
        }

        public void ExtendDown()
        {
            TakePixelPositions();
            float y = cursorPixel.y + drawStyle.lineHeight + 5F;
            cursorIndex = drawStyle.GetCursorStringIndex(area, contentItem, new Vector2(cursorPixel.x, y));
            RefreshScroll();
        }

        public void CursorVisualLineStart()
        {
            CollapseTo(VisualLineStart(SelectionStart));
            RefreshScroll();
        }

        public void CursorVisualLineEnd()
        {
            CollapseTo(VisualLineEnd(SelectionEnd));
            RefreshScroll();
        }

        public void SelectVisualLineStart()
        {
            ForgetColumn();
            if (cursorIndex < anchorIndex)
                cursorIndex = VisualLineStart(cursorIndex);
            else
            {
                int cursor = cursorIndex;
                cursorIndex = VisualLineStart(anchorIndex);
                anchorIndex = cursor;
            }
            RefreshScroll();
        }

        public void SelectVisualLineEnd()
        {
            ForgetColumn();
            if (cursorIndex > anchorIndex)
                cursorIndex = VisualLineEnd(cursorIndex);
            else
            {
                int cursor = cursorIndex;
                cursorIndex = VisualLineEnd(anchorIndex);
                anchorIndex = cursor;
            }
            RefreshScroll();
        }

        public void ExtendVisualLineStart()
        {
            ForgetColumn();
            cursorIndex = VisualLineStart(cursorIndex);
            RefreshScroll();
        }

        public void ExtendVisualLineEnd()
        {
            ForgetColumn();
            cursorIndex = VisualLineEnd(cursorIndex);
            RefreshScroll();
        }

        public void CursorLineStart()
        {
            int start = SelectionStart;
            int lineFeed = start > 0 ? EditedText.LastIndexOf('\n', start - 1) : -1;
            if (lineFeed != -1)
            {
                CollapseTo(lineFeed + 1);
                return;
            }
            CollapseTo(0);
            RefreshScroll();
        }

        public void CursorLineEnd()
        {
            int end = SelectionEnd;
            int lineFeed = EditedText.IndexOf('\n', end);
            if (lineFeed != -1)
            {
                CollapseTo(lineFeed);
                return;
            }
            CollapseTo(EditedText.Length);
            RefreshScroll();
        }

        public void CursorTextStart()
        {
            CollapseTo(0);
            RefreshScroll();
        }

        public void CursorTextEnd()
        {
            CollapseTo(EditedText.Length);
            RefreshScroll();
        }

        public void CursorWordLeft()
        {
            cursorIndex = SelectionStart;
            CollapseTo(PreviousSeparator(cursorIndex));
            RefreshScroll();
        }

        public void CursorWordRight()
        {
            cursorIndex = SelectionEnd;
            CollapseTo(NextSeparator(cursorIndex));
            ForgetColumn();
            RefreshScroll();
        }

        public void CursorParagraphForward()
        {
            cursorIndex = SelectionEnd;
            int length = EditedText.Length;
            if (cursorIndex < length)
            {
                int lineFeed = EditedText.IndexOf('\n', cursorIndex + 1);
                CollapseTo(lineFeed == -1 ? length : lineFeed);
            }
            RefreshScroll();
        }

        public void CursorParagraphBackward()
        {
            cursorIndex = SelectionStart;
            if (cursorIndex > 1)
                CollapseTo(EditedText.LastIndexOf('\n', cursorIndex - 2) + 1);
            else
                CollapseTo(0);
            RefreshScroll();
        }

        public void CursorNextWordStart()
        {
            ForgetColumn();
            if (HasSelection())
            {
                CursorRight();
                return;
            }
            CollapseTo(NextWordStart(cursorIndex));
            RefreshScroll();
        }

        public void CursorPrevWordEnd()
        {
            ForgetColumn();
            if (HasSelection())
            {
                CursorLeft();
                return;
            }
            CollapseTo(PreviousWordEnd(cursorIndex));
            RefreshScroll();
        }

        public void ExtendLeft()
        {
            if (wordJustSelected && cursorIndex > anchorIndex)
                SwapEnds();
            wordJustSelected = false;
            cursorIndex = TextElements.Previous(EditedText, cursorIndex);
            RefreshScroll();
        }

        public void ExtendRight()
        {
            if (wordJustSelected && cursorIndex < anchorIndex)
                SwapEnds();
            wordJustSelected = false;
            cursorIndex = TextElements.Next(EditedText, cursorIndex);
            RefreshScroll();
        }

        private void SwapEnds()
        {
            int cursor = cursorIndex;
            cursorIndex = anchorIndex;
            anchorIndex = cursor;
        }

        public void ExtendToTextStart()
        {
            cursorIndex = 0;
            RefreshScroll();
        }

        public void ExtendToTextEnd()
        {
            cursorIndex = EditedText.Length;
            RefreshScroll();
        }

        public void ExtendWordLeft()
        {
            ForgetColumn();
            int anchor = anchorIndex;
            bool after = cursorIndex > anchorIndex;
            anchorIndex = cursorIndex;
            CursorWordLeft();
            anchorIndex = anchor;
            if (after)
            {
                cursorIndex = cursorIndex > anchorIndex ? cursorIndex : anchorIndex;
                return;
            }
            RefreshScroll();
        }

        public void ExtendWordRight()
        {
            ForgetColumn();
            int anchor = anchorIndex;
            bool before = cursorIndex < anchorIndex;
            anchorIndex = cursorIndex;
            CursorWordRight();
            anchorIndex = anchor;
            if (before)
            {
                cursorIndex = cursorIndex < anchorIndex ? cursorIndex : anchorIndex;
                return;
            }
            RefreshScroll();
        }

        public void ExtendPrevWordEnd()
        {
            ForgetColumn();
            cursorIndex = PreviousWordEnd(cursorIndex);
            RefreshScroll();
        }

        public void ExtendNextWordStart()
        {
            ForgetColumn();
            cursorIndex = NextWordStart(cursorIndex);
            RefreshScroll();
        }

        public void ExtendParagraphBackward()
        {
            ForgetColumn();
            bool after = cursorIndex > anchorIndex;
            if (cursorIndex > 1)
            {
                cursorIndex = EditedText.LastIndexOf('\n', cursorIndex - 2) + 1;
                if (after && cursorIndex < anchorIndex)
                    cursorIndex = anchorIndex;
            }
            else
                CollapseTo(0);
            RefreshScroll();
        }

        public void ExtendParagraphForward()
        {
            ForgetColumn();
            bool before = cursorIndex < anchorIndex;
            int length = EditedText.Length;
            if (cursorIndex < length)
            {
                int lineFeed = EditedText.IndexOf('\n', cursorIndex + 1);
                cursorIndex = lineFeed == -1 ? length : lineFeed;
                if (before && cursorIndex > anchorIndex)
                    cursorIndex = anchorIndex;
            }
            RefreshScroll();
        }

        public bool DeleteForward()
        {
            bool changed = false;
            if (HasSelection())
                changed = DeleteSelected();
            else if (cursorIndex < EditedText.Length)
            {
                // The character the cursor is before, or inside, goes whole.
                int start = TextElements.Floor(EditedText, cursorIndex);
                EditedText = EditedText.Remove(start, TextElements.Next(EditedText, start) - start);
                CollapseTo(start);
                changed = true;
            }
            RefreshScroll();
            return changed;
        }

        public bool DeleteBackward()
        {
            bool changed = false;
            if (HasSelection())
                changed = DeleteSelected();
            else if (cursorIndex > 0)
            {
                int end = TextElements.Ceiling(EditedText, cursorIndex);
                int start = TextElements.Previous(EditedText, end);
                EditedText = EditedText.Remove(start, end - start);
                CollapseTo(start);
                ForgetColumn();
                changed = true;
            }
            RefreshScroll();
            return changed;
        }

        public bool DeleteWordBackward()
        {
            bool changed = false;
            if (HasSelection())
                changed = DeleteSelected();
            else
            {
                // A cursor inside a character erases from its end, so that it goes whole.
                int end = TextElements.Ceiling(EditedText, cursorIndex);
                int start = PreviousWordEnd(end);
                if (start != end)
                {
                    EditedText = EditedText.Remove(start, end - start);
                    CollapseTo(start);
                    changed = true;
                }
            }
            RefreshScroll();
            return changed;
        }

        public bool DeleteWordForward()
        {
            bool changed = false;
            if (HasSelection())
                changed = DeleteSelected();
            else
            {
                // A cursor inside a character erases from its start, so that it goes whole.
                int start = TextElements.Floor(EditedText, cursorIndex);
                int end = NextWordStart(start);
                if (start < EditedText.Length)
                {
                    EditedText = EditedText.Remove(start, end - start);
                    CollapseTo(start);
                    changed = true;
                }
            }
            RefreshScroll();
            return changed;
        }

        public bool DeleteToLineStart()
        {
            bool changed = false;
            if (HasSelection())
                changed = DeleteSelected();
            else
            {
                int end = TextElements.Ceiling(EditedText, cursorIndex);
                int start = LineStartFrom(end - 1);
                if (start != end)
                {
                    EditedText = EditedText.Remove(start, end - start);
                    CollapseTo(start);
                    changed = true;
                }
            }
            RefreshScroll();
            return changed;
        }

        public bool CutText()
        {
            if (isPassword)
                return false;
            CopyText();
            bool changed = DeleteSelected();
            RefreshScroll();
            return changed;
        }

        public void CopyText()
        {
            if (HasSelection() && !isPassword)
                GUIUtility.systemCopyBuffer = SelectedString();
            RefreshScroll();
        }

        public bool PasteText()
        {
            string copied = GUIUtility.systemCopyBuffer;
            if (copied == null || copied.Length == 0)
                return false;
            ReplaceSelected(copied);
            return true;
        }

        public void SelectWhole()
        {
            cursorIndex = 0;
            anchorIndex = EditedText.Length;
            ForgetColumn();
        }

        public void Deselect()
        {
            anchorIndex = cursorIndex;
            ForgetColumn();
        }
    }
}
