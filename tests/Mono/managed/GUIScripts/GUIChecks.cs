using System;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;

namespace GUIScripts
{
    // The text editing model over the pasteboard stand-in and the GUI event, and the slider's event
    // handling, one table of checks per group.
    public static class GUIChecks
    {
        public static string[] Run(string group)
        {
            // "Walk 0061.D83D.DC69...": the stops of each operation over that text, for the caller to
            // hold against its own boundaries.
            if (group.StartsWith("Walk "))
                return Walk(group.Substring(5));
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "WordBoundaries": WordBoundaries(table); break;
                case "Editing": Editing(table); break;
                case "Pasteboard": Pasteboard(table); break;
                case "Slider": Slider(table); break;
                case "Keys": Keys(table); break;
                case "Drawing": Drawing(table); break;
                case "Measuring": Measuring(table); break;
                case "SliderEvents": SliderEvents(table); break;
                case "Characters": Characters(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }

        private static TextEditor Editor(string text, int cursor, int anchor)
        {
            TextEditor editor = new TextEditor();
            editor.content.text = text;
            editor.cursorIndex = cursor;
            editor.anchorIndex = anchor;
            return editor;
        }

        private static string State(TextEditor editor)
        {
            return editor.content.text + "|" + editor.cursorIndex + "," + editor.anchorIndex;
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
            clamp.controlId = 5;
            clamp.ClampIndices();
            Same(table, "clamp", clamp, "abc|3,0");
            table.Int("clamp the secondary cursor", clamp.altCursorIndex, 3);
            table.Raises<IndexOutOfRangeException>("index past the text", () => Editor("ab", 5, 5).PreviousWordEnd(5));
            table.Bool("no operation for 8", Editor("ab", 0, 0).Perform((TextEditOp)8), false);
        }

        // Code units in hex, so that a split character shows.
        private static string Units(string s)
        {
            string[] units = new string[s.Length];
            for (int i = 0; i < s.Length; i++)
                units[i] = ((int)s[i]).ToString("X4");
            return string.Join(" ", units);
        }

        // One row per operation, "NAME: I I I", the cursor (or, for the deletes forward, the length
        // erased) after each time it runs, from the end or the start of the text until it stops moving.
        private static string[] Walk(string hex)
        {
            string text = "";
            foreach (string unit in hex.Split('.'))
                text += (char)int.Parse(unit, System.Globalization.NumberStyles.HexNumber);
            object[][] walks = {
                new object[] {"backspace", TextEditOp.DeleteBackward, text.Length},
                new object[] {"left", TextEditOp.CursorLeft, text.Length},
                new object[] {"right", TextEditOp.CursorRight, 0},
                new object[] {"delete", TextEditOp.DeleteForward, 0},
                new object[] {"word left", TextEditOp.CursorWordLeft, text.Length},
                new object[] {"word right", TextEditOp.CursorWordRight, 0},
                new object[] {"previous word end", TextEditOp.CursorPrevWordEnd, text.Length},
                new object[] {"next word start", TextEditOp.CursorNextWordStart, 0},
                new object[] {"delete word backward", TextEditOp.DeleteWordBackward, text.Length},
                new object[] {"delete word forward", TextEditOp.DeleteWordForward, 0},
            };
            System.Collections.Generic.List<string> rows = new System.Collections.Generic.List<string>();
            foreach (object[] walk in walks)
            {
                TextEditor editor = Editor(text, (int)walk[2], (int)walk[2]);
                editor.controlId = -1;
                string stops = "";
                for (int i = 0; i < 64; i++)
                {
                    string before = State(editor);
                    editor.Perform((TextEditOp)walk[1]);
                    if (State(editor) == before)
                        break;
                    TextEditOp op = (TextEditOp)walk[1];
                    bool forward = op == TextEditOp.DeleteForward || op == TextEditOp.DeleteWordForward;
                    int at = forward ? text.Length - editor.content.text.Length : editor.cursorIndex;
                    stops += " " + at;
                }
                rows.Add(walk[0] + ":" + stops);
            }
            // Selecting the word at each unit: both ends.
            string words = "";
            for (int i = 0; i < text.Length; i++)
            {
                TextEditor editor = Editor(text, i, i);
                editor.controlId = -1;
                editor.SelectWordAtCursor();
                words += " " + editor.anchorIndex + " " + editor.cursorIndex;
            }
            rows.Add("select word:" + words);
            return rows.ToArray();
        }

        // What a reader sees as one character is erased, stepped over and cut whole. Each row: text,
        // cursor, anchor, operation, text after and cursor after.
        private static void Characters(CheckTable table)
        {
            const string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
            const string thumb = "\U0001F44D\U0001F3FD";
            const string flags = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA";
            const string accents = "e\u0301\u0323";
            object[][] cases = {
                new object[] {"a" + family, 12, 12, TextEditOp.DeleteBackward, "a", 1},
                new object[] {"a" + family, 4, 4, TextEditOp.DeleteBackward, "a", 1},
                new object[] {family + "b", 0, 0, TextEditOp.DeleteForward, "b", 0},
                new object[] {family + "b", 5, 5, TextEditOp.DeleteForward, "b", 0},
                new object[] {"x" + thumb, 5, 5, TextEditOp.DeleteBackward, "x", 1},
                new object[] {flags, 8, 8, TextEditOp.DeleteBackward, "\U0001F1EB\U0001F1F7", 4},
                new object[] {"a" + accents, 4, 4, TextEditOp.DeleteBackward, "a", 1},
                new object[] {"\u1100\u1161\u11A8!", 3, 3, TextEditOp.DeleteBackward, "!", 0},
                new object[] {"a\r\nb", 3, 3, TextEditOp.DeleteBackward, "ab", 1},
                new object[] {"a" + family + "b", 1, 1, TextEditOp.CursorRight, "a" + family + "b", 12},
                new object[] {"a" + family + "b", 12, 12, TextEditOp.CursorLeft, "a" + family + "b", 1},
                new object[] {flags, 0, 0, TextEditOp.ExtendRight, flags, 4},
                new object[] {"a" + accents, 4, 4, TextEditOp.ExtendLeft, "a" + accents, 1},
                new object[] {"a" + family + "b", 3, 1, TextEditOp.DeleteBackward, "ab", 1},
                // A cursor inside a character (between a letter and its marks, inside an emoji): the
                // word and line erases take that character whole.
                new object[] {"x" + accents + " y", 2, 2, TextEditOp.DeleteWordBackward, " y", 0},
                new object[] {"x" + accents + " y", 2, 2, TextEditOp.DeleteWordForward, "xy", 1},
                new object[] {"a" + family + " b", 5, 5, TextEditOp.DeleteWordForward, "ab", 1},
                new object[] {"a" + family + "b", 5, 5, TextEditOp.DeleteToLineStart, "b", 0},
                new object[] {"x\n" + accents + "y", 3, 3, TextEditOp.DeleteToLineStart, "x\ny", 2},
            };
            foreach (object[] row in cases)
            {
                TextEditor editor = Editor((string)row[0], (int)row[1], (int)row[2]);
                // Not the keyboard's control: a clamp does not focus it and select everything.
                editor.controlId = -1;
                editor.Perform((TextEditOp)row[3]);
                table.Equal(Units((string)row[0]) + " at " + row[1] + "," + row[2] + " " + row[3],
                            Units(editor.content.text) + " | " + editor.cursorIndex, Units((string)row[4]) + " | " + row[5]);
            }

            // A selection that ends inside a character copies and cuts all of it.
            TextEditor cut = Editor("a" + thumb + "b", 2, 0);
            cut.Perform(TextEditOp.CutText);
            table.Equal("cut to the middle of a skin-toned emoji", Units(GUIUtility.systemCopyBuffer) + " | " + Units(cut.content.text),
                        Units("a" + thumb) + " | " + Units("b"));

            // A cursor inside a character types after it.
            TextEditor inside = Editor("a" + accents + "b", 2, 2);
            inside.controlId = -1;
            inside.InsertChar('x');
            table.Equal("typed with the cursor between a letter and its marks", Units(inside.content.text) + " | " + inside.cursorIndex,
                        Units("a" + accents + "xb") + " | 5");

            // A selection moved to a secondary cursor inside a character goes after it.
            TextEditor moved = Editor("ab" + accents + "c", 0, 1);
            moved.altCursorIndex = 3;
            moved.MoveSelectionToAlt();
            table.Equal("moved to a secondary cursor between a letter and its marks", Units(moved.content.text) + " | " + moved.cursorIndex,
                        Units("b" + accents + "ac") + " | 5");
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
        private static Event KeyEvent(string key)
        {
            Event e = Event.KeyEventFromString(key);
            Event.current = e;
            return e;
        }

        private static void Keys(CheckTable table)
        {
            TextEditor editor = Editor("abc", 2, 2);
            Event left = KeyEvent("left");
            EventModifiers plain = left.modifiers;
            left.modifiers = plain | EventModifiers.Modifier32;
            table.Bool("bit 32 finds the plain binding", editor.HandleKey(left), true);
            Same(table, "left moved the cursor", editor, "abc|1,1");
            table.Int("the event keeps its modifiers", (int)left.modifiers, (int)(plain | EventModifiers.Modifier32));

            Event shiftRight = KeyEvent("#right");
            table.Bool("shift right is bound", editor.HandleKey(shiftRight), true);
            Same(table, "shift right extends", editor, "abc|2,1");
            table.Bool("backspace is bound", editor.HandleKey(KeyEvent("backspace")), true);
            Same(table, "backspace deletes the selection", editor, "ac|1,1");
            table.Bool("shift backspace is bound too", editor.HandleKey(KeyEvent("#backspace")), true);
            Same(table, "shift backspace deletes backwards", editor, "c|0,0");
            table.Bool("an unbound key", editor.HandleKey(KeyEvent("f5")), false);
            Same(table, "an unbound key changes nothing", editor, "c|0,0");

            // This player reports the device platform: the second set of bindings.
            TextEditor words = Editor("one two", 7, 7);
            table.Bool("control left is bound", words.HandleKey(KeyEvent("^left")), true);
            Same(table, "control left moves a word", words, "one two|4,4");
            words.HandleKey(KeyEvent("%up"));
            Same(table, "command up goes a paragraph back", words, "one two|0,0");
            words.HandleKey(KeyEvent("^a"));
            Same(table, "control a selects all", words, "one two|0,7");
            GUIUtility.systemCopyBuffer = "";
            words.HandleKey(KeyEvent("^c"));
            table.Bool("control c copies", GUIUtility.systemCopyBuffer == "one two", true);
            words.HandleKey(KeyEvent("%right"));
            Same(table, "command right with a selection goes right", words, "one two|7,7");
        }

        private static void SetFocus(int id)
        {
            GUIUtility.keyboardControl = id;
        }

        // Inside a GUI call with a style that measures nothing (no font here): drawing, placement
        // and focus keep the state they must keep.
        private static void Drawing(CheckTable table)
        {
            GUI.skin = ScriptableObject.CreateInstance<GUISkin>();
            GUIStyle style = new GUIStyle();
            style.contentOffset = new Vector2(3F, 4F);
            TextEditor editor = Editor("hello\nworld", 8, 8);
            editor.drawStyle = style;
            editor.area = new Rect(10F, 20F, 200F, 40F);
            editor.viewOffset = new Vector2(0F, 0F);
            editor.DrawWithCursor("*****\n*****");
            table.Bool("drawing restores the text", editor.content.text == "hello\nworld", true);
            table.Same("drawing restores the content offset", style.contentOffset, new Vector2(3F, 4F));
            table.Same("drawing leaves a zero clip offset", style.clipOffset, new Vector2(0F, 0F));
            editor.altCursorIndex = 2;
            editor.DrawWithCursor("hello\nworld");
            table.Bool("a secondary cursor draws and restores", editor.content.text == "hello\nworld", true);

            TextEditor place = Editor("hello\nworld", 4, 4);
            place.drawStyle = style;
            place.area = editor.area;
            place.controlId = 99;
            Event.current = new Event();
            place.PlaceCursorAt(new Vector2(1F, 1F));
            Same(table, "placing collapses on the index under the point", place, "hello\nworld|0,0");
            place.cursorIndex = 8;
            Event shift = new Event();
            shift.modifiers = EventModifiers.Modifier1;
            Event.current = shift;
            place.PlaceCursorAt(new Vector2(1F, 1F));
            Same(table, "shift keeps the cursor when placing", place, "hello\nworld|8,0");

            // Drag selection by words and by lines; the point is over index 0.
            TextEditor drag = Editor("ab cd\nef gh", 7, 7);
            drag.drawStyle = style;
            drag.area = editor.area;
            drag.controlId = 99;
            drag.SetDragByUnits(true);
            drag.SetDragUnit(DragSnapUnit.Words);
            drag.DragSelectTo(new Vector2(0F, 0F));
            Same(table, "drag by words backwards", drag, "ab cd\nef gh|0,8");
            drag.dragOriginIndex = 6;
            drag.SetDragUnit(DragSnapUnit.Lines);
            drag.DragSelectTo(new Vector2(0F, 0F));
            Same(table, "drag by lines backwards", drag, "ab cd\nef gh|0,5");
            drag.cursorIndex = 4;
            drag.SetDragByUnits(false);
            drag.DragSelectTo(new Vector2(0F, 0F));
            Same(table, "a plain drag moves only the cursor", drag, "ab cd\nef gh|0,5");

            // Focus follows the keyboard control on the clamp step.
            TextEditor focus = Editor("abc", 1, 1);
            focus.controlId = 41;
            SetFocus(41);
            focus.ClampIndices();
            table.Bool("focus gained on clamp", focus.focused, true);
            Same(table, "a single-line field selects all on focus", focus, "abc|0,3");
            focus.viewOffset = new Vector2(5F, 0F);
            SetFocus(0);
            focus.ClampIndices();
            table.Bool("focus lost on clamp", focus.focused, false);
            table.Same("losing focus resets the view offset", focus.viewOffset, new Vector2(0F, 0F));

            TextEditor fits = Editor("m", 1, 1);
            fits.drawStyle = style;
            fits.area = new Rect(0F, 0F, 50F, 20F);
            fits.viewOffset = new Vector2(9F, 9F);
            fits.RefreshScroll();
            table.Same("a text that fits needs no offset", fits.viewOffset, new Vector2(0F, 0F));
        }

        // With the one loaded font on the skin: vertical and visual-line moves, placement, drags
        // and scrolling follow the style's measuring of "hello\nworld" (6 starts the second line).
        private static void Measuring(CheckTable table)
        {
            VeltoEngine.Object[] fonts = Resources.FindObjectsOfTypeAll(typeof(Font));
            table.Bool("a loaded font", fonts.Length >= 1, true);
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.font = (Font)fonts[fonts.Length - 1];
            GUI.skin = skin;
            GUIStyle style = new GUIStyle();
            Rect area = new Rect(10F, 20F, 200F, 60F);
            TextEditor place = Editor("hello\nworld", 0, 0);
            place.drawStyle = style;
            place.area = area;
            place.controlId = 99;
            Event.current = new Event();
            Vector2 second = style.GetCursorPixelPosition(area, place.content, 8);
            table.Bool("the second line lies lower", second.y > style.GetCursorPixelPosition(area, place.content, 2).y, true);
            place.PlaceCursorAt(second);
            Same(table, "place the cursor at a point", place, "hello\nworld|8,8");
            table.Bool("the point is over no selection", place.IsPointOverSelection(second), false);
            table.Int("visual line start of the second line", place.VisualLineStart(8), 6);
            table.Int("visual line end of the second line", place.VisualLineEnd(8), 11);
            table.Int("visual line end of the first line", place.VisualLineEnd(2), 5);
            place.Perform(TextEditOp.CursorUp);
            table.Bool("up goes to the first line", place.cursorIndex < 6 && place.cursorIndex == place.anchorIndex, true);
            place.Perform(TextEditOp.CursorDown);
            table.Bool("down comes back to the second line", place.cursorIndex >= 6, true);
            place.cursorIndex = place.anchorIndex = 8;
            place.Perform(TextEditOp.ExtendUp);
            table.Bool("extend up keeps the anchor", place.cursorIndex < 6 && place.anchorIndex == 8, true);
            place.cursorIndex = place.anchorIndex = 8;
            place.Perform(TextEditOp.CursorVisualLineStart);
            Same(table, "cursor to the visual line start", place, "hello\nworld|6,6");
            place.Perform(TextEditOp.SelectVisualLineEnd);
            Same(table, "select to the visual line end", place, "hello\nworld|11,6");
            place.PlaceAltCursorAt(style.GetCursorPixelPosition(area, place.content, 3));
            table.Int("the secondary cursor at a point", place.altCursorIndex, 3);

            TextEditor drag = Editor("ab cd\nef gh", 7, 7);
            drag.drawStyle = style;
            drag.area = area;
            drag.controlId = 99;
            drag.SetDragByUnits(true);
            drag.SetDragUnit(DragSnapUnit.Words);
            drag.DragSelectTo(style.GetCursorPixelPosition(area, drag.content, 10));
            Same(table, "drag by words forwards", drag, "ab cd\nef gh|11,6");
            drag.dragOriginIndex = 6;
            drag.SetDragUnit(DragSnapUnit.Lines);
            drag.DragSelectTo(style.GetCursorPixelPosition(area, drag.content, 8));
            Same(table, "drag by lines forwards", drag, "ab cd\nef gh|11,0");
            drag.SetDragByUnits(false);
            drag.DragSelectTo(style.GetCursorPixelPosition(area, drag.content, 4));
            Same(table, "a plain drag moves only the cursor", drag, "ab cd\nef gh|4,0");

            // A long single line scrolls to keep the cursor in view; the start scrolls back.
            TextEditor scroll = Editor(new string('m', 200), 200, 200);
            scroll.drawStyle = style;
            scroll.area = new Rect(0F, 0F, 50F, 20F);
            scroll.controlId = 99;
            scroll.RefreshScroll();
            Vector2 end = style.GetCursorPixelPosition(new Rect(0F, 0F, 50F, 20F), scroll.content, 200);
            table.Bool("the line is wider than the field", end.x > 50F, true);
            table.Same("the cursor at the end is in view", scroll.viewOffset.x, end.x - 50F);
            scroll.Perform(TextEditOp.CursorTextStart);
            table.Same("the text start scrolls back", scroll.viewOffset.x, 0F);
            GUI.skin = null;
        }

        // The slider's clock reads this time in place of the local time.
        private static DateTime s_Now;

        private static void SetClock(bool injected)
        {
            FieldInfo source = typeof(LocalClock).GetField("s_TimeSource", BindingFlags.NonPublic | BindingFlags.Static);
            source.SetValue(null, injected ? (Func<DateTime>)(() => s_Now) : null);
        }

        private static Event MouseEvent(EventType type, float x)
        {
            Event e = new Event();
            e.type = type;
            e.mousePosition = new Vector2(x, 10F);
            Event.current = e;
            return e;
        }

        private static float Run(EventType type, float x, float value, float extent, float start, float end)
        {
            MouseEvent(type, x);
            GUIStyle style = GUIStyle.emptyStyle;
            return new SliderHandler(new Rect(0F, 0F, 200F, 20F), value, extent, start, end, style, style, true, 7).Process();
        }

        private static void SliderEvents(CheckTable table)
        {
            GUIUtility.hotControl = 0;
            table.Same("no styles: the value", Handler(20F, 0F, 0F, 100F).Process(), 20F);

            // Plain slider, 2 px per value: the thumb of 20 sits at 40.
            table.Same("a press on the thumb returns the value", Run(EventType.MouseDown, 41F, 20F, 0F, 0F, 100F), 20F);
            table.Int("the press takes the hot control", GUIUtility.hotControl, 7);
            SliderDragState state = (SliderDragState)GUIUtility.GetControlState(typeof(SliderDragState), 7);
            table.Bool("the press starts a drag", state.dragging, true);
            table.Same("a drag of 10 px adds 5", Run(EventType.MouseDrag, 51F, 20F, 0F, 0F, 100F), 25F);
            table.Same("a drag clamps", Run(EventType.MouseDrag, 400F, 20F, 0F, 0F, 100F), 100F);
            table.Same("a release keeps the value", Run(EventType.MouseUp, 51F, 25F, 0F, 0F, 100F), 25F);
            table.Int("the release frees the hot control", GUIUtility.hotControl, 0);
            table.Same("a drag without the hot control", Run(EventType.MouseDrag, 80F, 25F, 0F, 0F, 100F), 25F);
            table.Same("a press on the track jumps", Run(EventType.MouseDown, 100F, 20F, 0F, 0F, 100F), 50F);
            table.Same("the jump drags from there", Run(EventType.MouseDrag, 110F, 50F, 0F, 0F, 100F), 55F);
            Run(EventType.MouseUp, 110F, 55F, 0F, 0F, 100F);
            table.Same("a press outside the track", Run(EventType.MouseDown, 300F, 20F, 0F, 0F, 100F), 20F);
            table.Same("start equal to end: a press keeps the value", Run(EventType.MouseDown, 100F, 3F, 0F, 3F, 3F), 3F);
            table.Int("start equal to end: no hot control", GUIUtility.hotControl, 0);
            table.Same("a thin thumb is hit within 12 px", Run(EventType.MouseDown, 45F, 20F, 0F, 0F, 100F), 20F);
            Run(EventType.MouseUp, 45F, 20F, 0F, 0F, 100F);

            // Scroll bar of extent 4 over 0 .. 100: the thumb of 10 covers 20 .. 28.
            SetClock(true);
            try
            {
                DateTime start = new DateTime(2026, 1, 1, 12, 0, 0);
                s_Now = start;
                table.Near("a press past the thumb pages", Run(EventType.MouseDown, 150F, 10F, 4F, 0F, 100F), 13.6F, 1E-5F);
                table.Int("the page press takes the hot control", GUIUtility.hotControl, 7);
                s_Now = start.AddMilliseconds(249);
                table.Same("no repeat before 250 ms", Run(EventType.Repaint, 150F, 13.6F, 4F, 0F, 100F), 13.6F);
                s_Now = start.AddMilliseconds(250);
                table.Near("a repeat at 250 ms", Run(EventType.Repaint, 150F, 13.6F, 4F, 0F, 100F), 17.2F, 1E-5F);
                s_Now = start.AddMilliseconds(279);
                table.Same("no repeat within 30 ms", Run(EventType.Repaint, 150F, 17.2F, 4F, 0F, 100F), 17.2F);
                s_Now = start.AddMilliseconds(280);
                table.Near("then every 30 ms", Run(EventType.Repaint, 150F, 17.2F, 4F, 0F, 100F), 20.8F, 1E-5F);
                s_Now = start.AddMilliseconds(400);
                table.Same("the other side does not repeat", Run(EventType.Repaint, 5F, 20.8F, 4F, 0F, 100F), 20.8F);
                table.Same("the thumb under the pointer stops", Run(EventType.Repaint, 43F, 20.8F, 4F, 0F, 100F), 20.8F);
                table.Int("and frees the hot control", GUIUtility.hotControl, 0);
                table.Near("a reversed bar pages with direction -1",
                           Run(EventType.MouseDown, 199F, 5F, 4F, 10F, 0F), 1.4F, 1E-5F);
                Run(EventType.MouseUp, 199F, 1.4F, 4F, 10F, 0F);
            }
            finally
            {
                SetClock(false);
                GUIUtility.hotControl = 0;
            }
        }
    }
}
