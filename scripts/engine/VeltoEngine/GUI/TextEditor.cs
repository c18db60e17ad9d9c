using System;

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
    // The operations that measure or draw through the field's style (vertical and visual-line
    // movement, placing the cursor at a point, the scroll offset, drawing, key bindings over GUI
    // events) come with the GUI classes; Perform logs them as not available until then.
    public class TextEditor
    {
        private string m_Text = "";
        public string undoText;
        public int cursorIndex;
        public int anchorIndex;
        public int controlId;
        public Rect area;
        public bool isMultiline;
        public bool columnRemembered;
        public bool isPassword;
        public bool focused;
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

        private const string kNotImplemented = "Text edit operation not available: ";

        public TextEditor()
        {
            viewOffset = new Vector2(0F, 0F);
        }

        // The edited text; null reads as empty.
        public string text
        {
            get { return m_Text; }
            set { m_Text = value != null ? value : ""; }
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

        private int SelectionStart { get { return cursorIndex < anchorIndex ? cursorIndex : anchorIndex; } }
        private int SelectionEnd { get { return cursorIndex > anchorIndex ? cursorIndex : anchorIndex; } }

        private void CollapseTo(int index)
        {
            cursorIndex = index;
            anchorIndex = index;
        }

        public string SelectedString()
        {
            int length = m_Text.Length;
            if (cursorIndex > length)
                cursorIndex = length;
            if (anchorIndex > length)
                anchorIndex = length;
            if (cursorIndex == anchorIndex)
                return "";
            return m_Text.Substring(SelectionStart, SelectionEnd - SelectionStart);
        }

        public bool ClipboardHasText()
        {
            string copied = GUIUtility.systemCopyBuffer;
            return copied != null && copied.Length != 0;
        }

        public bool DeleteSelected()
        {
            int length = m_Text.Length;
            if (cursorIndex > length)
                cursorIndex = length;
            if (anchorIndex > length)
                anchorIndex = length;
            if (cursorIndex == anchorIndex)
                return false;
            int start = SelectionStart;
            m_Text = m_Text.Remove(start, SelectionEnd - start);
            CollapseTo(start);
            ForgetColumn();
            return true;
        }

        public void ReplaceSelected(string replace)
        {
            DeleteSelected();
            m_Text = m_Text.Insert(cursorIndex, replace);
            CollapseTo(cursorIndex + replace.Length);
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
            int position = altCursorIndex;
            string moved = SelectedString();
            m_Text = m_Text.Insert(position, moved);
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

        // Keeps both indices inside the text; the secondary cursor is lowered to the text's end.
        public void ClampIndices()
        {
            int length = m_Text.Length;
            cursorIndex = cursorIndex < 0 ? 0 : (cursorIndex > length ? length : cursorIndex);
            anchorIndex = anchorIndex < 0 ? 0 : (anchorIndex > length ? length : anchorIndex);
            if (altCursorIndex > length)
                altCursorIndex = length;
        }

        // The scroll offset follows the cursor through the style's measuring, which comes with the
        // GUI classes; until then it stays where it is.
        public void RefreshScroll() {}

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
            undoText = m_Text;
            undoCursorIndex = cursorIndex;
            undoAnchorIndex = anchorIndex;
        }

        public void RestoreSnapshot()
        {
            text = undoText;
            cursorIndex = undoCursorIndex;
            anchorIndex = undoAnchorIndex;
            RefreshScroll();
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

        public int NextSeparator(int index)
        {
            int length = m_Text.Length;
            while (index < length && !IsWordCharacter(m_Text[index]))
                index++;
            while (index < length && IsWordCharacter(m_Text[index]))
                index++;
            return index;
        }

        public int PreviousSeparator(int index)
        {
            index--;
            while (index > 0 && !IsWordCharacter(m_Text[index]))
                index--;
            while (index >= 0 && IsWordCharacter(m_Text[index]))
                index--;
            return index + 1;
        }

        // A run of one class, then the spaces after it; a tab or line feed is a word start of its own.
        public int NextWordStart(int p)
        {
            int length = m_Text.Length;
            if (p == length)
                return p;
            CharKind kind = CharacterKindOf(m_Text[p]);
            if (kind != CharKind.WhiteSpace)
            {
                p++;
                while (p < length && CharacterKindOf(m_Text[p]) == kind)
                    p++;
            }
            else if (m_Text[p] == '\t' || m_Text[p] == '\n')
                return p + 1;
            if (p == length)
                return p;
            if (m_Text[p] == ' ')
            {
                while (p < length && CharacterKindOf(m_Text[p]) == CharKind.WhiteSpace)
                    p++;
            }
            return p;
        }

        public int PreviousWordEnd(int p)
        {
            if (p == 0)
                return 0;
            p--;
            while (p > 0 && m_Text[p] == ' ')
                p--;
            CharKind kind = CharacterKindOf(m_Text[p]);
            if (kind == CharKind.WhiteSpace)
                return p;
            while (p > 0 && CharacterKindOf(m_Text[p - 1]) == kind)
                p--;
            return p;
        }

        // The end of the run of one class through p, towards direction (-1 or +1).
        public int RunEnd(int p, int direction)
        {
            int length = m_Text.Length;
            if (p < 0 || p >= length)
                return p;
            CharKind kind = CharacterKindOf(m_Text[p]);
            int i = p;
            while (true)
            {
                i += direction;
                if (i < 0)
                    return 0;
                if (i >= length)
                    return length;
                if (CharacterKindOf(m_Text[i]) != kind)
                    return direction == 1 ? i : i + 1;
            }
        }

        // The index after the last line feed at or before index (0 when none, or index < 0).
        private int LineStartFrom(int index)
        {
            return index < 0 ? 0 : m_Text.LastIndexOf('\n', index) + 1;
        }

        // ---- Selection helpers

        public void SelectWordAtCursor()
        {
            ForgetColumn();
            anchorIndex = cursorIndex;
            int length = m_Text.Length;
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
            int length = m_Text.Length;
            if (cursorIndex < length)
            {
                int lineFeed = m_Text.IndexOf('\n', cursorIndex);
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
                case TextEditOp.CursorLineStart: CursorLineStart(); break;
                case TextEditOp.CursorLineEnd: CursorLineEnd(); break;
                case TextEditOp.CursorTextStart: CursorTextStart(); break;
                case TextEditOp.CursorTextEnd: CursorTextEnd(); break;
                case TextEditOp.CursorWordLeft: CursorWordLeft(); break;
                case TextEditOp.CursorWordRight: CursorWordRight(); break;
                case TextEditOp.CursorParagraphForward: CursorParagraphForward(); break;
                case TextEditOp.CursorParagraphBackward: CursorParagraphBackward(); break;
                case TextEditOp.CursorNextWordStart: CursorNextWordStart(); break;
                case TextEditOp.CursorPrevWordEnd: CursorPrevWordEnd(); break;
                case TextEditOp.ExtendLeft: ExtendLeft(); break;
                case TextEditOp.ExtendRight: ExtendRight(); break;
                case TextEditOp.ExtendToTextStart: ExtendToTextStart(); break;
                case TextEditOp.ExtendToTextEnd: ExtendToTextEnd(); break;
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
                cursorIndex = cursorIndex - 1 < 0 ? 0 : cursorIndex - 1;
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
                cursorIndex++;
                ClampIndices();
                anchorIndex = cursorIndex;
            }
            else
                CollapseTo(SelectionEnd);
            RefreshScroll();
        }

        public void CursorLineStart()
        {
            int start = SelectionStart;
            int lineFeed = start > 0 ? m_Text.LastIndexOf('\n', start - 1) : -1;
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
            int lineFeed = m_Text.IndexOf('\n', end);
            if (lineFeed != -1)
            {
                CollapseTo(lineFeed);
                return;
            }
            CollapseTo(m_Text.Length);
            RefreshScroll();
        }

        public void CursorTextStart()
        {
            CollapseTo(0);
            RefreshScroll();
        }

        public void CursorTextEnd()
        {
            CollapseTo(m_Text.Length);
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
            int length = m_Text.Length;
            if (cursorIndex < length)
            {
                int lineFeed = m_Text.IndexOf('\n', cursorIndex + 1);
                CollapseTo(lineFeed == -1 ? length : lineFeed);
            }
            RefreshScroll();
        }

        public void CursorParagraphBackward()
        {
            cursorIndex = SelectionStart;
            if (cursorIndex > 1)
                CollapseTo(m_Text.LastIndexOf('\n', cursorIndex - 2) + 1);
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
            cursorIndex = cursorIndex - 1 < 0 ? 0 : cursorIndex - 1;
            RefreshScroll();
        }

        public void ExtendRight()
        {
            if (wordJustSelected && cursorIndex < anchorIndex)
                SwapEnds();
            wordJustSelected = false;
            int length = m_Text.Length;
            cursorIndex = cursorIndex + 1 > length ? length : cursorIndex + 1;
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
            cursorIndex = m_Text.Length;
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
                cursorIndex = m_Text.LastIndexOf('\n', cursorIndex - 2) + 1;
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
            int length = m_Text.Length;
            if (cursorIndex < length)
            {
                int lineFeed = m_Text.IndexOf('\n', cursorIndex + 1);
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
            else if (cursorIndex < m_Text.Length)
            {
                m_Text = m_Text.Remove(cursorIndex, 1);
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
                m_Text = m_Text.Remove(cursorIndex - 1, 1);
                CollapseTo(cursorIndex - 1);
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
                int start = PreviousWordEnd(cursorIndex);
                if (start != cursorIndex)
                {
                    m_Text = m_Text.Remove(start, cursorIndex - start);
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
                int end = NextWordStart(cursorIndex);
                if (cursorIndex < m_Text.Length)
                {
                    m_Text = m_Text.Remove(cursorIndex, end - cursorIndex);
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
                int start = LineStartFrom(cursorIndex - 1);
                if (start != cursorIndex)
                {
                    m_Text = m_Text.Remove(start, cursorIndex - start);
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
            anchorIndex = m_Text.Length;
            ForgetColumn();
        }

        public void Deselect()
        {
            anchorIndex = cursorIndex;
            ForgetColumn();
        }
    }
}
