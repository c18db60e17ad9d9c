using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("VeltoEngine.UI")]
[assembly: InternalsVisibleTo("VeltoUIKit")]

namespace VeltoEngine
{
    // The boundaries of what a reader sees as one character (grapheme clusters: a letter with its
    // marks, an emoji with its modifiers and joined parts, a flag), so that the text fields erase,
    // cut and step over each whole.
    internal static class TextElements
    {
        // The first boundary after index (the length at the end).
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Next(string text, int index);

        // The last boundary before index (0 at the start).
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Previous(string text, int index);

        // index when it is a boundary, else the start of the character it is inside.
        internal static int Floor(string text, int index)
        {
            if (text == null || index <= 0)
                return 0;
            if (index >= text.Length)
                return text.Length;
            int before = Previous(text, index);
            return Next(text, before) == index ? index : before;
        }

        // index when it is a boundary, else the end of the character it is inside.
        internal static int Ceiling(string text, int index)
        {
            int floor = Floor(text, index);
            return floor == index ? index : Next(text, floor);
        }

        // The length of the longest start of text that has at most limit units and ends between
        // two characters.
        internal static int Cut(string text, int limit)
        {
            if (text == null)
                return 0;
            return limit >= text.Length ? text.Length : Floor(text, limit);
        }

        // Cut for a text that may go on from held, what a field held before an on-screen keyboard
        // changed it: a unit that joins held's last character and leaves no room for the whole of it
        // does not take that character, or any of held, back out.
        internal static int Cut(string text, int limit, string held)
        {
            int cut = Cut(text, limit);
            if (held != null && cut < held.Length && held.Length <= limit && text != null &&
                text.StartsWith(held, System.StringComparison.Ordinal))
                return held.Length;
            return cut;
        }
    }

    // Units a field's length limit left out, typed at a caret of a text that has not changed since:
    // later typing that goes on the character they began is left out with them, so that a character
    // whose pieces come in several text events is never put in without its middle.
    internal sealed class LeftOutUnits
    {
        private string m_Text;
        private int m_Caret;
        private string m_Units;

        internal void Forget()
        {
            m_Text = null;
            m_Units = null;
        }

        // Units left out at caret of text (that text as it is left); more go on from those before.
        internal void Note(string text, int caret, string units)
        {
            if (string.IsNullOrEmpty(units))
                return;
            if (m_Units != null && m_Text == text && m_Caret == caret)
            {
                m_Units += units;
                return;
            }
            m_Text = text;
            m_Caret = caret;
            m_Units = units;
        }

        // How many leading units of typed, typed at caret of text, go on the character the left-out
        // units began (0 when text or the caret changed since, or typed starts a character). Those
        // are left out too; with none, what was left out is forgotten.
        internal int TakeContinuation(string text, int caret, string typed)
        {
            int taken = 0;
            if (m_Units != null && !string.IsNullOrEmpty(typed) && text == m_Text && caret == m_Caret &&
                caret >= 0 && caret <= text.Length)
            {
                string context = text.Substring(0, caret) + m_Units;
                int end = TextElements.Ceiling(context + typed, context.Length) - context.Length;
                taken = end < typed.Length ? end : typed.Length;
            }
            if (taken > 0)
                m_Units += typed.Substring(0, taken);
            else if (!string.IsNullOrEmpty(typed))
                Forget();
            return taken;
        }
    }
}
