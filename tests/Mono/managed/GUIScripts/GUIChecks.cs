using System;
using ScriptChecks;
using VeltoEngine;

namespace GUIScripts
{
    // The text editing model over the pasteboard stand-in, one table of checks per group.
    public static class GUIChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "WordBoundaries": WordBoundaries(table); break;
                case "Editing": Editing(table); break;
                case "Pasteboard": Pasteboard(table); break;
                case "Slider": Slider(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }

        private static TextEditor Editor(string text, int cursor, int anchor)
        {
            TextEditor editor = new TextEditor();
            editor.text = text;
            editor.cursorIndex = cursor;
            editor.anchorIndex = anchor;
            return editor;
        }

        private static string State(TextEditor editor)
        {
            return editor.text + "|" + editor.cursorIndex + "," + editor.anchorIndex;
        }

        private static void Same(CheckTable table, string name, TextEditor editor, string expected)
        {
            string actual = State(editor);
            table.Bool(name + ": " + actual + " (expected " + expected + ")", actual == expected, true);
        }

        private static void WordBoundaries(CheckTable table)
        {
            table.Int("next word start of \"ab  cd\" from 0", Editor("ab  cd", 0, 0).NextWordStart(0), 4);
            table.Int("next word start of \"ab\\ncd\" from 2", Editor("ab\ncd", 0, 0).NextWordStart(2), 3);
            table.Int("next word start of \"ab\\ncd\" from 0", Editor("ab\ncd", 0, 0).NextWordStart(0), 2);
            table.Int("next word start at the end", Editor("ab", 0, 0).NextWordStart(2), 2);
            table.Int("next word start over symbols", Editor("a..b", 0, 0).NextWordStart(1), 3);
            table.Int("previous word end of \"ab  cd\" from 4", Editor("ab  cd", 0, 0).PreviousWordEnd(4), 0);
            table.Int("previous word end from 0", Editor("ab", 0, 0).PreviousWordEnd(0), 0);
            table.Int("previous word end stops at a line feed", Editor("ab\n  cd", 0, 0).PreviousWordEnd(5), 2);
            table.Int("next separator", Editor("  ab cd", 0, 0).NextSeparator(0), 4);
            table.Int("previous separator", Editor("ab cd  ", 0, 0).PreviousSeparator(7), 3);
            table.Int("previous separator from 0", Editor("ab", 0, 0).PreviousSeparator(0), 0);
            table.Int("run end forwards", Editor("ab cd", 0, 0).RunEnd(0, 1), 2);
            table.Int("run end backwards", Editor("ab cd", 0, 0).RunEnd(4, -1), 3);
            table.Int("run end to the start", Editor("ab", 0, 0).RunEnd(1, -1), 0);
            table.Int("run end outside the text", Editor("ab", 0, 0).RunEnd(5, 1), 5);
            table.Int("apostrophe is letter-like", (int)Editor("", 0, 0).CharacterKindOf('\''), 0);
            table.Int("tab is white space", (int)Editor("", 0, 0).CharacterKindOf('\t'), 3);
            table.Int("comma is a symbol", (int)Editor("", 0, 0).CharacterKindOf(','), 1);
        }

        private static void Editing(CheckTable table)
        {
            TextEditor empty = Editor("", 0, 0);
            empty.SelectWordAtCursor();
            Same(table, "word at cursor of an empty text", empty, "|0,0");
            table.Bool("empty: word not marked selected", empty.wordJustSelected, false);
            empty.Perform(TextEditOp.CursorTextEnd);
            Same(table, "text end of an empty text", empty, "|0,0");
            table.Bool("backspace at 0", empty.Perform(TextEditOp.DeleteBackward), false);

            TextEditor lines = Editor("ab\ncd", 4, 4);
            lines.viewOffset = new Vector2(3F, 4F);
            lines.Perform(TextEditOp.CursorLineStart);
            Same(table, "line start in the second line", lines, "ab\ncd|3,3");
            table.Same("line start keeps the view offset", lines.viewOffset, new Vector2(3F, 4F));
            lines.cursorIndex = lines.anchorIndex = 1;
            lines.Perform(TextEditOp.CursorLineStart);
            Same(table, "line start in the first line", lines, "ab\ncd|0,0");
            lines.Perform(TextEditOp.CursorLineEnd);
            Same(table, "line end stops at the line feed", lines, "ab\ncd|2,2");

            TextEditor word = Editor("one two three", 5, 5);
            word.SelectWordAtCursor();
            Same(table, "word at cursor", word, "one two three|7,4");
            word.Perform(TextEditOp.ExtendLeft);
            Same(table, "extend left after a word swaps first", word, "one two three|3,7");
            word.Perform(TextEditOp.ExtendLeft);
            Same(table, "a second extend left does not swap", word, "one two three|2,7");

            TextEditor edit = Editor("ab cd", 5, 5);
            table.Bool("delete word backward", edit.Perform(TextEditOp.DeleteWordBackward), true);
            Same(table, "after delete word backward", edit, "ab |3,3");
            edit.cursorIndex = edit.anchorIndex = 0;
            table.Bool("delete word forward", edit.Perform(TextEditOp.DeleteWordForward), true);
            Same(table, "after delete word forward", edit, "|0,0");
            TextEditor line = Editor("ab\ncd", 5, 5);
            table.Bool("delete to line start", line.Perform(TextEditOp.DeleteToLineStart), true);
            Same(table, "after delete to line start", line, "ab\n|3,3");

            TextEditor paragraph = Editor("a\nb\nc", 0, 0);
            paragraph.Perform(TextEditOp.CursorParagraphForward);
            Same(table, "paragraph forward", paragraph, "a\nb\nc|1,1");
            paragraph.cursorIndex = paragraph.anchorIndex = 4;
            paragraph.Perform(TextEditOp.CursorParagraphBackward);
            Same(table, "paragraph backward", paragraph, "a\nb\nc|2,2");

            TextEditor replace = Editor("hello", 1, 4);
            replace.ReplaceSelected("EY");
            Same(table, "replace the selection", replace, "hEYo|3,3");
            table.Bool("replace marks the layout dirty", replace.layoutDirty, true);
            replace.SnapshotForUndo();
            replace.InsertChar('!');
            replace.RestoreSnapshot();
            Same(table, "undo snapshot", replace, "hEYo|3,3");

            TextEditor alt = Editor("abcdef", 0, 2);
            alt.altCursorIndex = 4;
            alt.MoveSelectionToAlt();
            Same(table, "move the selection to the secondary cursor", alt, "cdabef|4,4");

            TextEditor single = Editor("abc", 1, 1);
            single.GainFocus();
            Same(table, "single-line focus selects all", single, "abc|0,3");
            table.Bool("focused", single.focused, true);
            TextEditor multi = Editor("abc", 2, 2);
            multi.isMultiline = true;
            multi.GainFocus();
            Same(table, "multi-line focus goes to the start", multi, "abc|0,0");

            TextEditor clamp = Editor("abc", 9, -2);
            clamp.altCursorIndex = 7;
            clamp.ClampIndices();
            Same(table, "clamp", clamp, "abc|3,0");
            table.Int("clamp the secondary cursor", clamp.altCursorIndex, 3);
            table.Raises<IndexOutOfRangeException>("index past the text", () => Editor("ab", 5, 5).PreviousWordEnd(5));
            table.Bool("no operation for 8", Editor("ab", 0, 0).Perform((TextEditOp)8), false);
        }

        private static void Pasteboard(CheckTable table)
        {
            GUIUtility.systemCopyBuffer = "";
            TextEditor editor = Editor("abc", 1, 1);
            table.Bool("paste with an empty pasteboard", editor.Perform(TextEditOp.PasteText), false);
            Same(table, "empty paste changes nothing", editor, "abc|1,1");
            table.Bool("no text on the pasteboard", editor.ClipboardHasText(), false);

            TextEditor copy = Editor("hello world", 0, 5);
            copy.Perform(TextEditOp.CopyText);
            table.Bool("copied", GUIUtility.systemCopyBuffer == "hello", true);
            table.Bool("paste", editor.Perform(TextEditOp.PasteText), true);
            Same(table, "after paste", editor, "ahellobc|6,6");

            TextEditor password = Editor("secret", 0, 6);
            password.isPassword = true;
            table.Bool("cut in a password field", password.Perform(TextEditOp.CutText), false);
            password.Perform(TextEditOp.CopyText);
            table.Bool("password copies nothing", GUIUtility.systemCopyBuffer == "hello", true);
            Same(table, "password keeps its text", password, "secret|0,6");

            TextEditor cut = Editor("cut me", 0, 4);
            table.Bool("cut", cut.Perform(TextEditOp.CutText), true);
            Same(table, "after cut", cut, "me|0,0");
            table.Bool("cut text on the pasteboard", GUIUtility.systemCopyBuffer == "cut ", true);
            GUIUtility.systemCopyBuffer = null;
            table.Bool("null empties the pasteboard", GUIUtility.systemCopyBuffer == "", true);
        }

        private static SliderHandler Handler(float value, float extent, float start, float end)
        {
            return new SliderHandler(new Rect(0F, 0F, 200F, 20F), value, extent, start, end, null, null, true, 7);
        }

        private static void Slider(CheckTable table)
        {
            SliderHandler plain = Handler(20F, 0F, 0F, 100F);
            SliderDragState state = new SliderDragState();
            plain.StartDrag(state, 40F, plain.ClampedValue());
            table.Bool("a drag starts", state.dragging, true);
            table.Same("drag of 10 px at 2 px per value", plain.DragValue(state, 50F, 2F), 25F);
            table.Same("drags clamp to the range", plain.DragValue(state, 400F, 2F), 100F);
            table.Same("value under the pointer", plain.ValueUnderMouse(50F, 10F, 2F), 22.5F);

            SliderHandler bar = Handler(10F, 4F, 0F, 100F);
            table.Near("page past the thumb", bar.PageMovementValue(150F, 30F), 13.6F, 1E-5F);
            table.Near("page before the thumb", bar.PageMovementValue(5F, 30F), 6.4F, 1E-5F);
            table.Same("page clamps at the far end", Handler(95F, 4F, 0F, 100F).PageMovementValue(150F, 30F), 96F);
            SliderHandler reversed = Handler(5F, 4F, 10F, 0F);
            table.Near("reversed slider pages with direction -1", reversed.PageMovementValue(150F, 30F), 1.4F, 1E-5F);
            table.Same("reversed slider clamps to 0 .. 10 - extent", Handler(9F, 4F, 10F, 0F).ClampedValue(), 6F);
            table.Same("start equal to end keeps the value", Handler(3F, 0F, 3F, 3F).ClampedValue(), 3F);

            Rect hit = SliderHandler.ThumbHitRect(new Rect(10F, 0F, 4F, 20F));
            table.Same("a narrow thumb is hit within 12 px", hit, new Rect(6F, 0F, 12F, 20F));
            DateTime now = new DateTime(2026, 1, 1, 12, 0, 0);
            table.Int("first repeat after 250 ms", (int)(SliderHandler.FirstRepeatTime(now) - now).TotalMilliseconds, 250);
            table.Int("then every 30 ms", (int)(SliderHandler.NextRepeatTime(now) - now).TotalMilliseconds, 30);
            table.Bool("local clock", (LocalClock.currentTime - DateTime.Now).TotalSeconds < 1.0, true);
        }
    }
}
